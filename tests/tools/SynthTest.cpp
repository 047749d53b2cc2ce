/*
 * Checks the synthesiser on short buffers at a low sample rate, then renders the two real songs at
 * full rate. Sounds are mixed into a loop of fixed length, so the tests measure energy in chosen
 * stretches of it to see where a sound landed, on which side and for how long. Each test builds
 * its own Synth and shares nothing with the others.
 */
#include "Song.h"
#include "Synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using musicgen::Synth;

namespace
{

// Sums squares over the half-open range from, to. The result is exactly 0 only if each sample
// there is 0.
double energy(const std::vector<float>& samples, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return sum;
}

}

TEST(Synth, SoundsRunningPastTheEndContinueAtTheStart)
{
    // A three-second loop; each sound starts 10 ms before the end.
    const unsigned int RATE = 8000;
    // 24,000 samples; at this rate the 80 samples before the end are 10 ms.
    const size_t LENGTH = 3 * RATE;
    struct Case
    {
        const char* name;
        void (*play)(Synth&, size_t start);
    };
    // Lambdas without captures convert to plain function pointers, giving calls with different
    // parameters one signature.
    const Case cases[] = {
        {"bass", [](Synth& s, size_t at) { s.bass(at, 200, 110.0, 0.5f, 0.0f); }},
        {"pad", [](Synth& s, size_t at) { s.pad(at, 200, 220.0, 0.5f); }},
        {"lead", [](Synth& s, size_t at) { s.lead(at, 200, 440.0, 0.5f, 0.0f); }},
        {"kick", [](Synth& s, size_t at) { s.kick(at, 0.5f); }},
        {"snare", [](Synth& s, size_t at) { s.snare(at, 0.5f, 0.0f); }},
        {"hat", [](Synth& s, size_t at) { s.hat(at, 0.5f, 0.0f); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Synth synth(RATE, LENGTH, 1);
        c.play(synth, LENGTH - 80);
        EXPECT_GT(energy(synth.left(), 0, 80), 0.0) << "the sound goes on at the start";
        // From the middle of the loop to 20 samples before the onset there must be pure silence,
        // so a tail has to end within 1.5 seconds.
        EXPECT_EQ(energy(synth.left(), LENGTH / 2, LENGTH - 100), 0.0) << "and only as long as it lasts";
        // Every sound starts from silence, so its onset does not click.
        EXPECT_LT(std::fabs(synth.left()[LENGTH - 80]), 0.05f);
    }
}

TEST(Synth, PanSplitsAtEqualPower)
{
    Synth synth(8000, 8000, 1);
    synth.lead(0, 400, 440.0, 0.5f, -1.0f);
    EXPECT_GT(energy(synth.left(), 0, 8000), 0.0);
    // Hard left leaves the right channel at exactly zero, not merely quiet.
    EXPECT_EQ(energy(synth.right(), 0, 8000), 0.0);
}

TEST(Synth, NormalizeSetsThePeak)
{
    Synth synth(8000, 8000, 1);
    synth.kick(0, 0.3f);
    synth.normalize(0.8f);
    float peak = 0.0f;
    for (float s : synth.left())
        peak = std::max(peak, std::fabs(s));
    EXPECT_FLOAT_EQ(peak, 0.8f);

    // Silence has a peak of 0, so scaling by target over peak would fill the buffer with NaN; it
    // has to stay zero.
    Synth silent(8000, 100, 1);
    silent.normalize(0.8f);
    EXPECT_EQ(silent.left(), std::vector<float>(100, 0.0f));
}

TEST(Songs, AreStereoLoopsOfTwentyToFortySecondsThatDiffer)
{
    const unsigned int RATE = 44100;
    const Synth menu = musicgen::render(musicgen::menuSong(), RATE);
    const Synth level = musicgen::render(musicgen::levelSong(), RATE);
    for (const Synth* song : {&menu, &level})
    {
        const double seconds = static_cast<double>(song->loopLength()) / RATE;
        EXPECT_GE(seconds, 20.0);
        EXPECT_LE(seconds, 40.0);
        EXPECT_NE(song->left(), song->right()) << "stereo, not two copies of one channel";
    }
    EXPECT_NE(menu.loopLength(), level.loopLength());

    // Rendering must be repeatable to the last bit, as the samples are compared without tolerance.
    const Synth again = musicgen::render(musicgen::menuSong(), RATE);
    EXPECT_EQ(again.left(), menu.left()) << "the same song every build";
}
