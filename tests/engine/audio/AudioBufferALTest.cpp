/*
 * Checks that WAV and Ogg Vorbis data reaches an OpenAL buffer with the right size and format or
 * is refused with the exact message, and that AudioBuffer::create() shares buffers by path. For
 * the table tests, load() runs one loader over bytes in memory and reads the buffer's attributes
 * back before deleting it. The inputs are put together by helpers, so a single field can be wrong
 * or a file can end in the middle of it. The sharing tests write real files and balance each
 * successful create() with a release().
 */
#include "audio/AudioBuffer.h"
#include "AudioFixture.h"
#include "core/MemoryStream.h"
#include "audio/openal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace gameplay
{
namespace test
{
namespace
{

using Strings = std::vector<std::string>;

/** What a loader left in a fresh OpenAL buffer, and what it logged. */
struct Loaded
{
    bool ok = false;
    // The -1 here and below means not read back, so a failed query cannot pass for the 0 of an
    // empty buffer.
    ALint size = -1;
    ALint channels = -1;
    ALint bits = -1;
    ALint frequency = -1;
    Strings errors;
};

// Names the loader that load() calls directly, without create() choosing one from the file's
// header.
enum Loader
{
    WAV,
    OGG
};

Loaded load(Loader loader, const std::string& bytes)
{
    Loaded loaded;
    ALuint buffer = 0;
    // A new buffer for each call, so a size of 0 afterwards means that the loader uploaded
    // nothing.
    alGenBuffers(1, &buffer);
    // alGetError() also clears the error it returns, so one left by earlier work shows up here and
    // is not blamed on the loader.
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    std::unique_ptr<Stream> stream(MemoryStream::create(bytes.data(), bytes.size()));
    LogCapture log;
    if (loader == WAV)
    {
        // create() has read the 12-byte RIFF header before handing over.
        char header[12];
        stream->read(header, 1, sizeof(header));
        loaded.ok = AudioBuffer::loadWav(stream.get(), buffer);
    }
    else
    {
        // Unlike loadWav(), this loader gets the stream from its very first byte.
        loaded.ok = AudioBuffer::loadOgg(stream.get(), buffer);
    }
    loaded.errors = log.errors();
    alGetBufferi(buffer, AL_SIZE, &loaded.size);
    alGetBufferi(buffer, AL_CHANNELS, &loaded.channels);
    alGetBufferi(buffer, AL_BITS, &loaded.bits);
    alGetBufferi(buffer, AL_FREQUENCY, &loaded.frequency);
    alDeleteBuffers(1, &buffer);
    return loaded;
}

class AudioBufferTest : public AudioFixture
{
};

// The first argument is the audio format, where 1 is PCM, followed by channels, sample rate and
// bits per sample.
const std::string FMT16 = chunk("fmt ", fmtBody(1, 1, 44100, 16));
// 100 mono frames of 16 bits make 200 bytes, the size most loading cases below expect.
const std::string DATA = chunk("data", sine16(100, 1));
// A valid file with an 18-byte format chunk, cut short at every field below.
const std::string FMT18_FILE = riff(chunk("fmt ", fmtBody(1, 1, 44100, 16, le16(0))) + DATA);

struct WavCase
{
    // Failing cases leave out the last three values: the test then expects an empty buffer and
    // does not look at channels or bits.
    WavCase(const char* name, const std::string& bytes, const std::string& error, ALint size = 0,
            ALint channels = 0, ALint bits = 0)
        : name(name), bytes(bytes), error(error), size(size), channels(channels), bits(bits)
    {
    }

    const char* name;
    std::string bytes;
    std::string error;  // empty: loads
    ALint size;
    ALint channels;
    ALint bits;
};

// Sizes are the bytes uploaded. 100 stereo frames of 16 bits make 400, and two stray bytes after
// them are half a frame and dropped. A data chunk that claims 201 bytes where 200 follow fails as
// a whole instead of being shortened.
TEST_F(AudioBufferTest, WavFilesLoadOrFailWithTheirMessage)
{
    // The cut cases go by the offsets in FMT18_FILE: chunk id at 12, chunk size 16, audio format
    // 20, channels 22, sample rate 24, bytes per second 28, block align 32, bit depth 34,
    // extension size 36, data id 38, data size 42 and samples from 46. Keeping 35 bytes thus
    // leaves one of the two bytes of the bit depth.
    const WavCase cases[] = {
        {"16-byte fmt", riff(FMT16 + DATA), "", 200, 1, 16},
        {"18-byte fmt skips its 2 extension bytes", FMT18_FILE, "", 200, 1, 16},
        {"stereo", riff(chunk("fmt ", fmtBody(1, 2, 44100, 16)) + chunk("data", sine16(100, 2))), "", 400, 2, 16},
        {"8-bit mono with a pad byte after odd data",
         riff(chunk("fmt ", fmtBody(1, 1, 22050, 8)) + chunk("data", std::string(101, '\x80'))), "", 101, 1, 8},
        {"fact and LIST before data",
         riff(FMT16 + chunk("fact", le32(100)) + chunk("LIST", "INFOISFT" + le32(4) + "test") + DATA), "", 200, 1,
         16},
        {"odd LIST chunk and its pad byte", riff(FMT16 + chunk("LIST", "INFOx") + DATA), "", 200, 1, 16},
        {"odd chunk without its pad byte at the very end",
         riff(FMT16 + DATA) + "LIST" + le32(1) + "x", "", 200, 1, 16},
        {"part frame at the end is dropped",
         riff(chunk("fmt ", fmtBody(1, 2, 44100, 16)) + chunk("data", sine16(100, 2) + "\x01\x02")), "", 400, 2, 16},
        {"LIST first", riff(chunk("LIST", "INFO") + FMT16 + DATA),
         "loadWav -- Failed to verify the magic value for the wave file format."},
        {"not PCM", riff(chunk("fmt ", fmtBody(3, 1, 44100, 16)) + DATA),
         "loadWav -- Unsupported audio file format (must be a valid PCM format)."},
        {"24-bit stereo", riff(chunk("fmt ", fmtBody(1, 2, 44100, 24)) + DATA),
         "loadWav -- Incompatible wave file format: (2, 24)"},
        {"fmt chunk of 14 bytes", riff(chunk("fmt ", fmtBody(1, 1, 44100, 16).substr(0, 14)) + DATA),
         "loadWav -- Failed to read the wave file's format chunk; it has 14 bytes, at least 16 are needed."},
        {"no data chunk", riff(FMT16), "loadWav -- Failed to load wave file; file appears to have no data."},
        {"fact but no data", riff(FMT16 + chunk("fact", le32(0))),
         "loadWav -- Failed to load wave file; file appears to have no data."},
        {"data size of nearly 4 GiB", riff(FMT16) + "data" + le32(0xfffffff0u) + "abcd",
         "loadWav -- Failed to load wave file; file is missing data."},
        {"data size one byte past the end", riff(FMT16) + "data" + le32(201) + sine16(100, 1),
         "loadWav -- Failed to load wave file; file is missing data."},
        {"chunk size past the end", riff(FMT16) + "LIST" + le32(1000) + "abc",
         "loadWav -- Failed to seek past 'LIST' chunk in wave file."},
        {"chunk cut in its size", riff(FMT16) + "LIST" + "\x01",
         "loadWav -- Failed to read size of 'LIST' chunk from wave file."},
        {"3 channels", riff(chunk("fmt ", fmtBody(1, 3, 44100, 16)) + chunk("data", sine16(10, 3))),
         "loadWav -- alBufferData(buffer, format, data, dataSize, frequency): 40962"},
        {"cut in the chunk header", FMT18_FILE.substr(0, 16),
         "loadWav -- Failed to verify the magic value for the wave file format."},
        {"cut in the audio format", FMT18_FILE.substr(0, 21),
         "loadWav -- Unsupported audio file format (must be a valid PCM format)."},
        {"cut in the channel count", FMT18_FILE.substr(0, 23),
         "loadWav -- Failed to read the wave file's channel count."},
        {"cut in the sample rate", FMT18_FILE.substr(0, 27),
         "loadWav -- Failed to read the wave file's sample frequency."},
        {"cut in the block align", FMT18_FILE.substr(0, 33),
         "loadWav -- Failed to read past the wave file's block size and bytes-per-second."},
        {"cut in the bit depth", FMT18_FILE.substr(0, 35), "loadWav -- Failed to read the wave file's bit depth."},
        {"cut in the extension", FMT18_FILE.substr(0, 37), "loadWav -- Failed to read extension size from wave file."},
        {"cut after the fmt chunk", FMT18_FILE.substr(0, 38),
         "loadWav -- Failed to load wave file; file appears to have no data."},
        {"cut in the data id", FMT18_FILE.substr(0, 40), "loadWav -- Failed to read next section type from wave file."},
        {"cut in the data size", FMT18_FILE.substr(0, 45),
         "loadWav -- Failed to read size of data section from wave file."},
        {"cut in the data", FMT18_FILE.substr(0, 50), "loadWav -- Failed to load wave file; file is missing data."},
    };
    for (const WavCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Loaded loaded = load(WAV, c.bytes);
        if (c.error.empty())
        {
            EXPECT_TRUE(loaded.ok);
            EXPECT_EQ(loaded.errors, Strings{});
            EXPECT_EQ(loaded.size, c.size);
            EXPECT_EQ(loaded.channels, c.channels);
            EXPECT_EQ(loaded.bits, c.bits);
        }
        else
        {
            EXPECT_FALSE(loaded.ok);
            // Exactly one message: a failure that is reported twice, or followed by a second
            // error, does not pass.
            EXPECT_EQ(loaded.errors, Strings{c.error});
            // A refused file leaves the buffer empty; nothing is uploaded before the failure is
            // found.
            EXPECT_EQ(loaded.size, 0);
        }
    }
}

TEST_F(AudioBufferTest, OggFilesDecodeWholeToSixteenBitMonoOrStereo)
{
    struct Case
    {
        int channels;
        long rate;
        unsigned int frames;
    };
    for (const Case& c : {Case{1, 44100, 4410}, Case{2, 22050, 3000}})
    {
        SCOPED_TRACE(c.channels);
        const Loaded loaded = load(OGG, toneOgg(c.frames, c.channels, c.rate));
        EXPECT_TRUE(loaded.ok);
        EXPECT_EQ(loaded.errors, Strings{});
        // Two bytes for each sample: 4410 mono frames give 8820 bytes and 3000 stereo frames
        // 12000.
        EXPECT_EQ(loaded.size, static_cast<ALint>(c.frames * c.channels * 2));
        EXPECT_EQ(loaded.channels, c.channels);
        EXPECT_EQ(loaded.bits, 16);
        EXPECT_EQ(loaded.frequency, c.rate);
    }
}

TEST_F(AudioBufferTest, OggFilesThatCannotBeDecodedFailWithTheirMessage)
{
    // A stereo frame takes 4 bytes, so 2^29 frames make 2^31 bytes, one more than a signed 32-bit
    // size can hold. The first case shows that the right opening mark is not enough without Vorbis
    // data behind it.
    const struct
    {
        const char* name;
        std::string bytes;
        std::string error;
    } cases[] = {
        {"not Vorbis", "OggS" + std::string(60, 'x'), "loadOgg -- Failed to open ogg file."},
        {"3 channels", toneOgg(1000, 3),
         "loadOgg -- Failed to read ogg file; 3 channels are not supported, only 1 or 2."},
        // 2^40 frames overflow a 32-bit block size; they are refused before anything is allocated.
        {"2^40 frames claimed", toneOgg(1000, 2, 44100, int64_t(1) << 40),
         "loadOgg -- Filed to read ogg file; unable to read any data."},
        {"2^29 stereo frames claimed (2 GiB)", toneOgg(1000, 2, 44100, int64_t(1) << 29),
         "loadOgg -- Filed to read ogg file; unable to read any data."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Loaded loaded = load(OGG, c.bytes);
        EXPECT_FALSE(loaded.ok);
        EXPECT_EQ(loaded.errors, Strings{c.error});
        EXPECT_EQ(loaded.size, 0);
    }
}

TEST_F(AudioBufferTest, AnOggDecodeShorterThanItsClaimUploadsOnlyTheDecodedFrames)
{
    const unsigned int frames = 3000;
    // Far more than the 3000 frames really encoded: an upload sized by the claim would be 400000
    // bytes.
    const int64_t claimed = 100000;
    const Loaded loaded = load(OGG, toneOgg(frames, 2, 44100, claimed));
    EXPECT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.errors, Strings{});
    // The decoder may give the tail of the last block, but never the undecoded rest of the claim.
    EXPECT_GE(loaded.size, static_cast<ALint>(frames * 4));
    // Leaves room for one more block. The largest Vorbis block has 8192 samples, so the limit is
    // 12000 + 32768 = 44768 bytes.
    EXPECT_LT(loaded.size, static_cast<ALint>(frames * 4 + 8192 * 4));
    // Only whole stereo frames of 4 bytes may be uploaded.
    EXPECT_EQ(loaded.size % 4, 0);
}

TEST_F(AudioBufferTest, CreateFailsOnFilesThatAreNoSoundWithTheirMessage)
{
    // 8 bytes are fewer than the 12 that create() reads as the header.
    files.write("short.wav", "RIFF1234");
    // The lengths are given because the text contains zero bytes; without the 10 the string would
    // end after the fourth character.
    files.write("id3.mp3", std::string("ID3\x03\0\0\0\0\0\x10", 10) + std::string(32, '\0'));
    // The header is valid, so the file gets as far as loadWav(), whose message is then the only
    // one; create() adds none.
    files.write("bad.wav", riff(chunk("LIST", "INFO")));
    const struct
    {
        const char* path;
        Strings errors;
    } cases[] = {
        {"missing.wav", {"create -- Failed to load audio file missing.wav."}},
        {"short.wav", {"create -- Invalid header for audio file short.wav."}},
        {"id3.mp3", {"create -- Unsupported audio file: id3.mp3"}},
        {"bad.wav", {"loadWav -- Failed to verify the magic value for the wave file format."}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        LogCapture log;
        EXPECT_EQ(AudioBuffer::create(c.path), nullptr);
        EXPECT_EQ(log.errors(), c.errors);
    }
}

TEST_F(AudioBufferTest, BuffersAreSharedByPathWhileTheyLive)
{
    files.write("tone.wav", toneWav(100, 1));
    AudioBuffer* first = AudioBuffer::create("tone.wav");
    ASSERT_NE(first, nullptr);

    // The cached buffer comes back without the file being read again.
    std::remove((files.path() + "tone.wav").c_str());
    // The file is gone by now, so a buffer can only come from the cache.
    AudioBuffer* second = AudioBuffer::create("tone.wav");
    EXPECT_EQ(second, first);
    // create() adds a reference to the buffer it finds, so both pointers have to be released.
    EXPECT_EQ(first->getRefCount(), 2u);

    files.write("tone.wav", toneWav(100, 1));
    // Paths are compared as written: "./tone.wav" is the same file but gets a buffer of its own.
    // It has to be read for that, which is why the file was written again.
    AudioBuffer* other = AudioBuffer::create("./tone.wav");
    EXPECT_NE(other, first);
    other->release();

    second->release();
    first->release();

    // Gone from the cache with its last reference: the path is read again, and now fails.
    std::remove((files.path() + "tone.wav").c_str());
    // Opened only now, so it holds nothing but the error of the create() below.
    LogCapture log;
    EXPECT_EQ(AudioBuffer::create("tone.wav"), nullptr);
    EXPECT_EQ(log.errors(), Strings{"create -- Failed to load audio file tone.wav."});
}

// A scene of many sounds, each of a file of its own and each named twice: every
// second create finds the first's buffer, whatever the number of buffers alive.
TEST_F(AudioBufferTest, ManyBuffersAreEachSharedByTheirOwnPath)
{
    const int count = 20000;
    // Four frames are enough, as the test compares only which buffer comes back, not its sound.
    const std::string tone = toneWav(4, 1);
    std::vector<AudioBuffer*> made;
    for (int i = 0; i < count; ++i)
    {
        const std::string name = "tone" + std::to_string(i) + ".wav";
        files.write(name, tone);
        made.push_back(AudioBuffer::create(name.c_str()));
        ASSERT_NE(made.back(), nullptr) << name;
    }
    // Asks again for the even-numbered half. Releasing at once puts the count back to the one
    // reference held in made.
    for (int i = 0; i < count; i += 2)
    {
        const std::string name = "tone" + std::to_string(i) + ".wav";
        AudioBuffer* again = AudioBuffer::create(name.c_str());
        EXPECT_EQ(again, made[i]) << name;
        again->release();
    }
    // Released from the middle out, then the rest: each leaves only its own entry.
    for (int i = count / 2; i < count; ++i)
        made[i]->release();
    // The upper half is gone by now. Had one of those releases removed a wrong entry, create()
    // would read the file, which still exists, and return a new buffer instead of made[i].
    for (int i = 0; i < count / 2; ++i)
    {
        const std::string name = "tone" + std::to_string(i) + ".wav";
        EXPECT_EQ(AudioBuffer::create(name.c_str()), made[i]) << name;
        // Two releases: one for the create() just above and one for the reference held since the
        // first loop.
        made[i]->release();
        made[i]->release();
    }
}

}
}
}
