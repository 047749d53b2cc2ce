/*
 * Converts between base64 text and bytes, and inflates zlib or gzip data. Both base64 directions
 * work through a 24-bit group, which is three bytes or four characters of six bits. inflatePieces
 * does all the inflating through one fixed buffer and passes each filled part to a callback;
 * decompressGzip is that same loop with a callback that collects the parts into a string.
 */
#include "TmxUtil.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>

namespace Tmx
{

namespace
{

// A character's index here is its six-bit value, so the order must not change: the encoder indexes
// it and DecodeTable inverts it.
const char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct DecodeTable
{
    // Indexed by the character as unsigned, since a plain char may be negative. -1 marks what is
    // outside the alphabet, '=' included, and so ends decoding.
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
    // Enough for a partial last group too: 7 characters reserve 5 bytes, the 3 + 2 they decode to.
    bytes.reserve(length / 4 * 3 + 2);

    uint32_t group = 0;
    int count = 0;
    for (size_t i = 0; i < length; ++i)
    {
        const int value = table.values[static_cast<unsigned char>(text[i])];
        if (value < 0)
            break;
        // The first character ends up in the highest bits: "TWFu" has the values 19, 22, 5 and 46,
        // which make 0x4D616E, the bytes of "Man".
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
        // Moves the bits to where a full group would have them: by 6 for three characters, by 12
        // for two. "TWE" becomes 0x4D6100 and gives "Ma".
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
        // One or two bytes are left over. The single byte "M" (0x4D) gives the values 19 and 16,
        // so "TQ==".
        const bool two = i + 1 < length;
        const uint32_t group = uint32_t(in[i]) << 16 | (two ? uint32_t(in[i + 1]) << 8 : 0u);
        text.push_back(ALPHABET[group >> 18]);
        text.push_back(ALPHABET[group >> 12 & 63]);
        text.push_back(two ? ALPHABET[group >> 6 & 63] : '=');
        text.push_back('=');
    }
    return text;
}

// Pieces reach take before the outcome is known, so after FAILED the caller has to discard what it
// was given. The buffer is reused, so take must copy any bytes it wants to keep.
InflateEnd inflatePieces(const void* input, size_t inputLength, bool anyHeader, size_t most,
                         const std::function<void(const unsigned char* bytes, size_t length)>& take)
{
    // avail_in is an unsigned int; a longer input would be cut short by the cast below.
    if (inputLength > UINT_MAX)
        return InflateEnd::FAILED;

    // Zeroing leaves the allocator fields null, which makes zlib use its own.
    z_stream stream = {};
    stream.next_in = static_cast<Bytef*>(const_cast<void*>(input));
    stream.avail_in = static_cast<uInt>(inputLength);
    // A window of 32 KB; + 32: the zlib or the gzip header is detected.
    if (inflateInit2(&stream, anyHeader ? 15 + 32 : 15) != Z_OK)
        return InflateEnd::FAILED;
    // Frees zlib's state on every return below, and when take or an allocation throws. It is
    // declared after inflateInit2 has succeeded, so a failed start is not ended.
    struct StreamEnd
    {
        z_stream& stream;
        ~StreamEnd() { inflateEnd(&stream); }
    } streamEnd{stream};

    const size_t PIECE = 1 << 16;
    std::unique_ptr<unsigned char[]> piece(new unsigned char[PIECE]);
    size_t total = 0;
    for (;;)
    {
        // Tested before inflating, so a most of 0 stops here at once. With 100000, the rounds get
        // room for 65536 and then 34464 bytes.
        if (total == most)
            return InflateEnd::STOPPED;
        // Room for no more than is asked for, so nothing past it is read.
        const size_t room = std::min(PIECE, most - total);
        stream.next_out = piece.get();
        stream.avail_out = static_cast<uInt>(room);
        const int result = inflate(&stream, Z_NO_FLUSH);
        // Z_BUF_ERROR only says that no progress was possible, so it is left to the check at the
        // end of the loop.
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
            return InflateEnd::FAILED;
        const size_t produced = room - stream.avail_out;
        total += produced;
        // Checked before take is called, so the piece that crosses the limit is never handed over.
        if (total > MAX_INFLATED)
            return InflateEnd::FAILED;
        if (produced > 0)
            take(piece.get(), produced);
        if (result == Z_STREAM_END)
            return stream.avail_in == 0 ? InflateEnd::COMPLETE : InflateEnd::COMPLETE_WITH_MORE;
        // Room was left, so the input ran out before the end marker.
        if (result == Z_BUF_ERROR || stream.avail_out != 0)
            return InflateEnd::FAILED;
    }
}

std::optional<std::string> decompressGzip(const void* input, size_t inputLength, size_t expectedSize)
{
    // Refused before reserve, so an oversized expectation cannot cause a huge allocation.
    if (expectedSize > MAX_INFLATED)
        return std::nullopt;
    std::string output;
    output.reserve(expectedSize);
    // SIZE_MAX sets no limit of its own; MAX_INFLATED still ends the loop.
    const InflateEnd end = inflatePieces(input, inputLength, true, SIZE_MAX,
                                         [&output](const unsigned char* bytes, size_t length) {
                                             output.append(reinterpret_cast<const char*>(bytes), length);
                                         });
    if (end != InflateEnd::COMPLETE)
        return std::nullopt;
    return output;
}

}
