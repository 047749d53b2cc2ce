// Feeds arbitrary bytes to the WAV loader, uploading into a loopback device's buffer.
#include "AudioBuffer.h"
#include "AudioController.h"
#include "Logger.h"
#include "MemoryStream.h"
#include "openal.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace
{

void discard(gameplay::Logger::Level, const char*)
{
}

// A loopback device needs no sound card and never mixes unless asked.
bool openAudio()
{
    static gameplay::AudioController controller;
    gameplay::Logger::set(gameplay::Logger::LEVEL_ERROR, discard);
    gameplay::Logger::set(gameplay::Logger::LEVEL_WARN, discard);
    controller.initialize(nullptr, gameplay::AudioController::LOOPBACK_DEVICE);
    return controller.hasContext();
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = openAudio();
    if (!ready)
        return 0;

    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    std::unique_ptr<gameplay::Stream> stream(gameplay::MemoryStream::create(data, size));
    // As AudioBuffer::create does: the 12-byte RIFF header is read first.
    char header[12];
    if (stream->read(header, 1, sizeof(header)) == sizeof(header))
        gameplay::AudioBuffer::loadWav(stream.get(), buffer);
    alDeleteBuffers(1, &buffer);
    return 0;
}
