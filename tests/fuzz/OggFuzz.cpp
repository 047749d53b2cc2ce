// Feeds arbitrary bytes to the Ogg Vorbis loader, uploading into a loopback device's buffer.
#include "audio/AudioBuffer.h"
#include "AudioFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return gameplay::fuzz::loadIntoBuffer(data, size, [](gameplay::Stream* stream, ALuint buffer) {
        gameplay::AudioBuffer::loadOgg(stream, buffer);
    });
}
