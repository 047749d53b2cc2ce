#include "TmxUtil.h"

#include <zlib.h>

#include <climits>
#include <cstdint>

namespace Tmx
{

namespace
{

const char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct DecodeTable
{
    signed char values[256];

    DecodeTable()
    {
        for (signed char& v : values)
            v = -1;
        for (int i = 0; i < 64; ++i)
            values[static_cast<unsigned char>(ALPHABET[i])] = static_cast<signed char>(i);
    }
};

// No layer needs more than 4 bytes for each of 2^26 cells; anything past this is
// a stream that inflates without end.
const size_t MAX_INFLATED = size_t(1) << 30;

}

std::string base64Decode(const std::string& text)
{
    return base64Decode(text.data(), text.size());
}

std::string base64Decode(const char* text, size_t length)
{
    static const DecodeTable table;
    std::string bytes;
    bytes.reserve(length / 4 * 3 + 2);

    uint32_t group = 0;
    int count = 0;
    for (size_t i = 0; i < length; ++i)
    {
        const int value = table.values[static_cast<unsigned char>(text[i])];
        if (value < 0)
            break;
        group = group << 6 | static_cast<uint32_t>(value);
        if (++count == 4)
        {
            bytes.push_back(static_cast<char>(group >> 16));
            bytes.push_back(static_cast<char>(group >> 8 & 0xff));
            bytes.push_back(static_cast<char>(group & 0xff));
            group = 0;
            count = 0;
        }
    }
    // A final group of two or three characters: the missing ones count as zero bits.
    if (count >= 2)
    {
        group <<= 6 * (4 - count);
        bytes.push_back(static_cast<char>(group >> 16));
        if (count == 3)
            bytes.push_back(static_cast<char>(group >> 8 & 0xff));
    }
    return bytes;
}

std::string base64Encode(const void* bytes, size_t length)
{
    const unsigned char* in = static_cast<const unsigned char*>(bytes);
    std::string text;
    text.reserve((length + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= length; i += 3)
    {
        const uint32_t group = uint32_t(in[i]) << 16 | uint32_t(in[i + 1]) << 8 | in[i + 2];
        text.push_back(ALPHABET[group >> 18]);
        text.push_back(ALPHABET[group >> 12 & 63]);
        text.push_back(ALPHABET[group >> 6 & 63]);
        text.push_back(ALPHABET[group & 63]);
    }
    if (i < length)
    {
        const bool two = i + 1 < length;
        const uint32_t group = uint32_t(in[i]) << 16 | (two ? uint32_t(in[i + 1]) << 8 : 0u);
        text.push_back(ALPHABET[group >> 18]);
        text.push_back(ALPHABET[group >> 12 & 63]);
        text.push_back(two ? ALPHABET[group >> 6 & 63] : '=');
        text.push_back('=');
    }
    return text;
}

std::optional<std::string> decompressGzip(const void* input, size_t inputLength, size_t expectedSize)
{
    if (inputLength > UINT_MAX || expectedSize > MAX_INFLATED)
        return std::nullopt;

    z_stream stream = {};
    stream.next_in = static_cast<Bytef*>(const_cast<void*>(input));
    stream.avail_in = static_cast<uInt>(inputLength);
    // 15 + 32: a window of 32 KB, and the zlib or the gzip header is detected.
    if (inflateInit2(&stream, 15 + 32) != Z_OK)
        return std::nullopt;
    struct StreamEnd
    {
        z_stream& stream;
        ~StreamEnd() { inflateEnd(&stream); }
    } streamEnd{stream};

    // Doubling from zero would never make room.
    std::string output(expectedSize > 0 ? expectedSize : 64, '\0');
    stream.next_out = reinterpret_cast<Bytef*>(&output[0]);
    stream.avail_out = static_cast<uInt>(output.size());
    for (;;)
    {
        const int result = inflate(&stream, Z_SYNC_FLUSH);
        if (result == Z_STREAM_END)
        {
            // Bytes after the stream are not part of any layer data we know.
            if (stream.avail_in != 0)
                return std::nullopt;
            output.resize(stream.total_out);
            return output;
        }
        if (result != Z_OK && result != Z_BUF_ERROR)
            return std::nullopt;
        // Room is left, so the input ran out before the end marker: more room would not help.
        if (stream.avail_out != 0)
            return std::nullopt;
        const size_t used = output.size();
        if (used > MAX_INFLATED / 2)
            return std::nullopt;
        output.resize(used * 2);
        stream.next_out = reinterpret_cast<Bytef*>(&output[used]);
        stream.avail_out = static_cast<uInt>(used);
    }
}

}
