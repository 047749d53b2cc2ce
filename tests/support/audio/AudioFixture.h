#ifndef GAMEPLAY_TEST_AUDIOFIXTURE_H_
#define GAMEPLAY_TEST_AUDIOFIXTURE_H_

#include "audio/AudioController.h"
#include "LogCapture.h"
#include "TestGame.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gameplay
{
namespace test
{

/** Root-mean-square level of each output channel over some rendered frames. */
struct Level
{
    float left;
    float right;

    float both() const { return left > right ? left : right; }
};

/** Loud enough to be a source playing, and quiet enough to be none. */
constexpr float AUDIBLE = 0.05f;
constexpr float SILENT = 1e-4f;

/**
 * A running test game whose audio controller mixes through an OpenAL Soft
 * loopback device: time passes only in listen(), which renders exactly the
 * frames asked for, so no sound card and no waiting are needed.
 */
class AudioFixture : public GameFixture
{
protected:
    void SetUp() override;

    /** Renders frames at AudioController::LOOPBACK_FREQUENCY and measures them. */
    Level listen(unsigned int frames = 1024);

    /** Renders and drops frames (past the short ramps OpenAL Soft puts on changes). */
    void skip(unsigned int frames);

    AudioController* controller = nullptr;
};

/** Little-endian bytes of a number. */
std::string le16(uint32_t value);
std::string le32(uint32_t value);

/** A RIFF chunk: id, size, body and the pad byte after an odd body. */
std::string chunk(const std::string& id, const std::string& body);

/** The body of a "fmt " chunk: format tag, channels, rate, bits, then extra bytes. */
std::string fmtBody(uint32_t format, uint32_t channels, uint32_t rate, uint32_t bits, const std::string& extra = "");

/** "RIFF", the size, "WAVE", then the chunks as given. */
std::string riff(const std::string& chunks);

/** 16-bit samples of a sine at 441 Hz, amplitude 0.5, each frame on every channel. */
std::string sine16(unsigned int frames, unsigned int channels);

/** A 16-bit PCM WAV of a sine at 44100 Hz. */
std::string toneWav(unsigned int frames, unsigned int channels);

/**
 * An Ogg Vorbis file of a sine encoded with libvorbisenc. With claimFrames
 * the last page's granule position says that many frames instead.
 */
std::string toneOgg(unsigned int frames, int channels, long rate = 44100, int64_t claimFrames = -1);

}
}

#endif
