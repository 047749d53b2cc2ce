/*
 * Builds audio test inputs in memory as byte strings and measures what the controller mixes. The
 * WAV helpers nest: sample bytes go into a data chunk, format fields into a "fmt " chunk, and riff
 * wraps both, each size field being taken from the finished string it describes. The Ogg helper
 * runs the encoder's whole path from sample buffer to block, packet and page. listen and skip use
 * the controller that SetUp stores, so SetUp has to succeed first.
 */
#include "AudioFixture.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace gameplay
{
namespace test
{

void AudioFixture::SetUp()
{
    // A failed ASSERT returns from SetUp at once, so when run() fails the controller stays null.
    ASSERT_EQ(run(), 0);
    controller = game->getAudioController();
    controller->initialize(nullptr, AudioController::LOOPBACK_DEVICE);
    ASSERT_TRUE(controller->hasContext());
}

Level AudioFixture::listen(unsigned int frames)
{
    // Samples are interleaved in pairs: frame i has its left sample at 2 * i and its right one at
    // 2 * i + 1.
    std::vector<float> samples(2 * frames);
    EXPECT_TRUE(controller->renderLoopback(samples.data(), frames));
    double left = 0.0, right = 0.0;
    for (unsigned int i = 0; i < frames; ++i)
    {
        left += samples[2 * i] * samples[2 * i];
        right += samples[2 * i + 1] * samples[2 * i + 1];
    }
    // frames must be above 0, as 0.0 / 0 gives NaN levels. A steady sine of amplitude 0.5 measures
    // about 0.354.
    return Level{static_cast<float>(std::sqrt(left / frames)), static_cast<float>(std::sqrt(right / frames))};
}

void AudioFixture::skip(unsigned int frames)
{
    std::vector<float> samples(2 * frames);
    controller->renderLoopback(samples.data(), frames);
}

std::string le16(uint32_t value)
{
    // The braces build a string of exactly two characters, zero bytes included. 44100 is 0xAC44
    // and gives the bytes 44 AC.
    return std::string{static_cast<char>(value & 0xff), static_cast<char>((value >> 8) & 0xff)};
}

std::string le32(uint32_t value)
{
    return le16(value & 0xffff) + le16(value >> 16);
}

std::string chunk(const std::string& id, const std::string& body)
{
    // The size field leaves out the pad byte: a 3-byte body is recorded as 3 and takes 4 + 4 + 3 +
    // 1 = 12 bytes. The id has to be four characters long.
    std::string bytes = id + le32(static_cast<uint32_t>(body.size())) + body;
    if (body.size() % 2)
        bytes += '\0';
    return bytes;
}

std::string fmtBody(uint32_t format, uint32_t channels, uint32_t rate, uint32_t bits, const std::string& extra)
{
    // Bytes per frame: 2 channels of 16 bits give 4, so 44100 Hz gives 176400 bytes per second.
    // Multiplying first keeps 2 channels of 4 bits at 1 instead of 0.
    const uint32_t align = channels * bits / 8;
    return le16(format) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits) + extra;
}

std::string riff(const std::string& chunks)
{
    // The 4 counts "WAVE"; the size covers neither "RIFF" nor itself.
    return "RIFF" + le32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

std::string sine16(unsigned int frames, unsigned int channels)
{
    std::string bytes;
    for (unsigned int i = 0; i < frames; ++i)
    {
        // 441 Hz at 44100 Hz repeats every 100 frames, with the peak of 16383 at frame 25.
        const int sample = static_cast<int>(16383.0 * std::sin(2.0 * M_PI * 441.0 * i / 44100.0));
        for (unsigned int c = 0; c < channels; ++c)
            bytes += le16(static_cast<uint16_t>(static_cast<int16_t>(sample)));
    }
    return bytes;
}

std::string toneWav(unsigned int frames, unsigned int channels)
{
    return riff(chunk("fmt ", fmtBody(1, channels, 44100, 16)) + chunk("data", sine16(frames, channels)));
}

std::string toneOgg(unsigned int frames, int channels, long rate, int64_t claimFrames)
{
    vorbis_info info;
    vorbis_info_init(&info);
    // When the encoder refuses the settings, only info has been set up, so it is all there is to
    // clear.
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.4f) != 0)
    {
        vorbis_info_clear(&info);
        ADD_FAILURE() << "vorbisenc refused " << channels << " channels at " << rate << " Hz";
        return std::string();
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);

    std::string bytes;
    ogg_page page;
    // The granule position fills header bytes 6 to 13, low byte first. The page checksum covers
    // them, so without a new one a reader would drop the page as damaged.
    auto append = [&](bool last) {
        if (last && claimFrames >= 0)
        {
            // Claim another length in the granule position, then seal the page again.
            for (int i = 0; i < 8; ++i)
                page.header[6 + i] = static_cast<unsigned char>(static_cast<uint64_t>(claimFrames) >> (8 * i));
            ogg_page_checksum_set(&page);
        }
        bytes.append(reinterpret_cast<const char*>(page.header), page.header_len);
        bytes.append(reinterpret_cast<const char*>(page.body), page.body_len);
    };

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    // Flushing here ends the header pages, so the audio packets begin on a page of their own, as
    // Vorbis in Ogg requires.
    while (ogg_stream_flush(&stream, &page))
        append(false);

    const unsigned int chunkFrames = 1024;
    // The condition lets one round run with count 0, which ends the stream: 2500 frames go in as
    // 1024, 1024, 452 and 0.
    for (unsigned int done = 0; done <= frames;)
    {
        const unsigned int count = std::min(chunkFrames, frames - done);
        if (count == 0)
        {
            // Writing 0 frames marks the end of the input; the last packet then carries the
            // end-of-stream flag that append is told about.
            vorbis_analysis_wrote(&dsp, 0);
            done = frames + 1;
        }
        else
        {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (unsigned int i = 0; i < count; ++i)
            {
                // The phase counts from the start of the tone, not of the chunk, so chunks join
                // without a jump.
                const float sample = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 441.0 * (done + i) / rate));
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = sample;
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            done += count;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet))
            {
                ogg_stream_packetin(&stream, &packet);
                // A page per packet: the claim on the last page is then not its first audio page.
                while (ogg_stream_flush(&stream, &page))
                    append(ogg_page_eos(&page) != 0);
            }
        }
    }
    while (ogg_stream_flush(&stream, &page))
        append(ogg_page_eos(&page) != 0);

    // info is cleared last, because the encoder state still refers to it while it is being
    // cleared.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return bytes;
}

}
}
