#ifndef GAMEPLAY_FUZZ_AUDIOFUZZ_H_
#define GAMEPLAY_FUZZ_AUDIOFUZZ_H_

// What the audio loaders' fuzz targets share: a loopback device, which needs
// no sound card and never mixes unless asked, and one buffer per input.
#include "audio/AudioController.h"
#include "FuzzLog.h"
#include "core/MemoryStream.h"
#include "audio/openal.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace gameplay
{
namespace fuzz
{

inline bool openLoopbackAudio()
{
    static AudioController controller;
    silenceLog();
    controller.initialize(nullptr, AudioController::LOOPBACK_DEVICE);
    return controller.hasContext();
}

/** Runs load(stream, buffer) over the input with a fresh OpenAL buffer. */
template <typename Load>
int loadIntoBuffer(const uint8_t* data, size_t size, Load load)
{
    static const bool ready = openLoopbackAudio();
    if (!ready)
        return 0;
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    std::unique_ptr<Stream> stream(MemoryStream::create(data, size));
    load(stream.get(), buffer);
    alDeleteBuffers(1, &buffer);
    return 0;
}

}
}

#endif
