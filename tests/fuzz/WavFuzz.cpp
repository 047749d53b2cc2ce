// Feeds arbitrary bytes to the WAV loader, uploading into a loopback device's buffer.
#include "audio/AudioBuffer.h"
#include "AudioFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return gameplay::fuzz::loadIntoBuffer(data, size, [](gameplay::Stream* stream, ALuint buffer) {
        // As AudioBuffer::create does: the 12-byte RIFF header is read first.
        char header[12];
        if (stream->read(header, 1, sizeof(header)) == sizeof(header))
            gameplay::AudioBuffer::loadWav(stream, buffer);
    });
}
