/*
 * Turns two channels of float samples into an Ogg Vorbis file with libvorbis and libogg. Samples
 * go in by chunks; the analysis cuts them into blocks, blocks become packets, and packets gather
 * in the Ogg stream until a page is ready for the disk. The header packets have to precede the
 * audio, and the end mark has to come before the last flush. Once a page fails to write, the
 * remaining output is skipped, but the file is still closed.
 */
#include "OggWriter.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <cstring>

namespace musicgen
{

namespace
{

// The encoder's state, torn down in reverse order of set-up however far it got.
class Encoder
{
public:
    // These two need no flag: they are set up here, so the destructor can clear them however early
    // write returns.
    Encoder()
    {
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
    }

    ~Encoder()
    {
        if (streamStarted)
            ogg_stream_clear(&stream);
        if (blockStarted)
            vorbis_block_clear(&block);
        if (dspStarted)
            vorbis_dsp_clear(&dsp);
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }

    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    ogg_stream_state stream;
    // Each flag is set right after its init call, so an early return from write clears just what
    // exists.
    bool dspStarted = false;
    bool blockStarted = false;
    bool streamStarted = false;
};

bool writePage(std::FILE* file, const ogg_page& page)
{
    return std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), file) ==
               static_cast<size_t>(page.header_len) &&
           std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), file) == static_cast<size_t>(page.body_len);
}

// Moves every finished block through the encoder into pages on disk.
bool drain(Encoder& encoder, std::FILE* file)
{
    ogg_packet packet;
    ogg_page page;
    while (vorbis_analysis_blockout(&encoder.dsp, &encoder.block) == 1)
    {
        vorbis_analysis(&encoder.block, nullptr);
        vorbis_bitrate_addblock(&encoder.block);
        while (vorbis_bitrate_flushpacket(&encoder.dsp, &packet))
        {
            ogg_stream_packetin(&encoder.stream, &packet);
            // Gives a page only once enough data has gathered; the rest waits in the stream for
            // later packets or the final flush.
            while (ogg_stream_pageout(&encoder.stream, &page))
            {
                if (!writePage(file, page))
                    return false;
            }
        }
    }
    return true;
}

}

bool OggWriter::write(const std::string& path, unsigned int sampleRate, const std::vector<float>& left,
                      const std::vector<float>& right, float quality)
{
    if (left.size() != right.size())
    {
        std::fprintf(stderr, "musicgen: channels differ in length (%zu and %zu samples)\n", left.size(),
                     right.size());
        return false;
    }
    Encoder encoder;
    if (vorbis_encode_init_vbr(&encoder.info, 2, static_cast<long>(sampleRate), quality) != 0)
    {
        std::fprintf(stderr, "musicgen: vorbis refuses %u Hz stereo at quality %g\n", sampleRate, quality);
        return false;
    }
    vorbis_comment_add_tag(&encoder.comment, "ENCODER", "musicgen");
    vorbis_analysis_init(&encoder.dsp, &encoder.info);
    encoder.dspStarted = true;
    vorbis_block_init(&encoder.dsp, &encoder.block);
    encoder.blockStarted = true;
    ogg_stream_init(&encoder.stream, 0x6d757369);
    encoder.streamStarted = true;

    // Opened only after the encoder has accepted the settings, because "wb" empties an existing
    // file.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
    {
        std::fprintf(stderr, "musicgen: cannot write '%s': %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = true;

    // The three headers come first, on pages of their own.
    ogg_packet identification;
    ogg_packet comments;
    ogg_packet codebooks;
    vorbis_analysis_headerout(&encoder.dsp, &encoder.comment, &identification, &comments, &codebooks);
    ogg_stream_packetin(&encoder.stream, &identification);
    ogg_stream_packetin(&encoder.stream, &comments);
    ogg_stream_packetin(&encoder.stream, &codebooks);
    ogg_page page;
    // Flushing forces out a part-filled page, so the audio starts on a fresh page as Vorbis in Ogg
    // requires.
    while (ok && ogg_stream_flush(&encoder.stream, &page))
        ok = writePage(file, page);

    const size_t CHUNK = 4096;
    // 10000 samples go in as 4096, 4096 and 1808; draining after each chunk keeps the encoder from
    // piling up the whole song.
    for (size_t at = 0; ok && at < left.size(); at += CHUNK)
    {
        const size_t count = std::min(CHUNK, left.size() - at);
        float** buffer = vorbis_analysis_buffer(&encoder.dsp, static_cast<int>(count));
        std::copy(left.begin() + static_cast<long>(at), left.begin() + static_cast<long>(at + count), buffer[0]);
        std::copy(right.begin() + static_cast<long>(at), right.begin() + static_cast<long>(at + count), buffer[1]);
        vorbis_analysis_wrote(&encoder.dsp, static_cast<int>(count));
        ok = drain(encoder, file);
    }
    // The end of the stream, marked so the decoder trims the last block to the samples given.
    vorbis_analysis_wrote(&encoder.dsp, 0);
    ok = ok && drain(encoder, file);
    // Packets too few to fill a page are still held in the stream at this point.
    while (ok && ogg_stream_flush(&encoder.stream, &page))
        ok = writePage(file, page);

    // Closing writes out what stdio still buffers, so a full disk may show up only here.
    if (std::fclose(file) != 0)
        ok = false;
    if (!ok)
        std::fprintf(stderr, "musicgen: writing '%s' failed\n", path.c_str());
    return ok;
}

}
