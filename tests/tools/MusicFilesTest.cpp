// The game's two songs as the build made them: decoded as the engine decodes them.
#include <vorbis/vorbisfile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace
{

// A whole song in memory. Its defaults also stand for a file that couldn't be opened: no channels,
// no samples.
struct Decoded
{
    long rate = 0;
    int channels = 0;
    // Interleaved, -1 to 1.
    std::vector<float> samples;

    // A frame is one sample per channel. The zero check keeps a failed decode from dividing by
    // zero.
    size_t frames() const { return channels ? samples.size() / static_cast<size_t>(channels) : 0; }
    // Frame 3 of channel 1 in stereo is sample 3 * 2 + 1 = 7. Nothing checks the range, so callers
    // stay below frames().
    float at(size_t frame, int channel) const { return samples[frame * static_cast<size_t>(channels) + channel]; }
};

// A file that won't open is recorded as a failure and comes back empty; the tests' own ASSERTs
// then stop before using it.
Decoded decode(const std::string& path)
{
    Decoded decoded;
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0)
    {
        ADD_FAILURE() << "cannot open " << path;
        return decoded;
    }
    const vorbis_info* info = ov_info(&file, -1);
    decoded.rate = info->rate;
    decoded.channels = info->channels;
    std::vector<char> buffer(16384);
    int section = 0;
    long got = 0;
    // Asks for little-endian, 16-bit, signed samples. The result is a byte count that may fall
    // short of the buffer; 0 means the end and a negative value an error, and both end the loop.
    while ((got = ov_read(&file, buffer.data(), static_cast<int>(buffer.size()), 0, 2, 1, &section)) > 0)
    {
        for (long i = 0; i + 1 < got; i += 2)
        {
            // The masks undo sign extension where char is signed. Bytes 0x00, 0x80 join to 0x8000,
            // read as -32768, which scales to -1.
            const std::int16_t value = static_cast<std::int16_t>((buffer[static_cast<size_t>(i)] & 0xff) |
                                                                 ((buffer[static_cast<size_t>(i) + 1] & 0xff) << 8));
            decoded.samples.push_back(value / 32768.0f);
        }
    }
    // Also closes the file that ov_fopen opened.
    ov_clear(&file);
    return decoded;
}

double rms(const Decoded& song, int channel)
{
    double sum = 0.0;
    for (size_t f = 0; f < song.frames(); ++f)
        sum += static_cast<double>(song.at(f, channel)) * song.at(f, channel);
    return std::sqrt(sum / static_cast<double>(song.frames()));
}

// Decodes both songs once for the suite; the tests share them and must only read.
class MusicFiles : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        menu = new Decoded(decode(RESOURCE_DIR "MenuSong.ogg"));
        level = new Decoded(decode(RESOURCE_DIR "LevelSong.ogg"));
    }

    static void TearDownTestSuite()
    {
        delete menu;
        delete level;
    }

    static Decoded* menu;
    static Decoded* level;
};

Decoded* MusicFiles::menu = nullptr;
Decoded* MusicFiles::level = nullptr;

}

TEST_F(MusicFiles, AreStereoLoopsOfTwentyToFortySeconds)
{
    for (const Decoded* song : {menu, level})
    {
        ASSERT_EQ(song->channels, 2);
        ASSERT_GT(song->rate, 0);
        const double seconds = static_cast<double>(song->frames()) / static_cast<double>(song->rate);
        EXPECT_GE(seconds, 20.0);
        EXPECT_LE(seconds, 40.0);
        // Each channel is measured by itself, so a song with one silent side fails.
        EXPECT_GT(rms(*song, 0), 0.05);
        EXPECT_GT(rms(*song, 1), 0.05);
    }
}

TEST_F(MusicFiles, TheTwoSongsDiffer)
{
    // Keeps the average below from dividing by zero frames.
    ASSERT_FALSE(menu->samples.empty());
    ASSERT_FALSE(level->samples.empty());
    EXPECT_NE(menu->frames(), level->frames());
    // Over the length they share, the songs are unrelated: far from equal sample by sample.
    const size_t frames = std::min(menu->frames(), level->frames());
    double difference = 0.0;
    for (size_t f = 0; f < frames; ++f)
        difference += std::fabs(menu->at(f, 0) - level->at(f, 0));
    EXPECT_GT(difference / static_cast<double>(frames), 0.05);
}

TEST_F(MusicFiles, LoopsJoinWithoutAClick)
{
    for (const Decoded* song : {menu, level})
    {
        // The loop below reads back to last - 64, which would wrap around in a very short song.
        ASSERT_GT(song->frames(), 1000u);
        const size_t last = song->frames() - 1;
        for (int channel = 0; channel < 2; ++channel)
        {
            // The step from the last sample to the first is no bigger than the steps around it.
            float steepest = 0.0f;
            for (size_t f = 0; f < 64; ++f)
            {
                steepest = std::max(steepest, std::fabs(song->at(f + 1, channel) - song->at(f, channel)));
                steepest = std::max(steepest, std::fabs(song->at(last - f, channel) - song->at(last - f - 1, channel)));
            }
            const float join = std::fabs(song->at(0, channel) - song->at(last, channel));
            // The floor of 0.01 is for quiet ends: a steepest step of 0.02 allows a join of 0.03,
            // but one of 0.001 still allows 0.01.
            EXPECT_LE(join, std::max(1.5f * steepest, 0.01f)) << "channel " << channel;
        }
    }
}
