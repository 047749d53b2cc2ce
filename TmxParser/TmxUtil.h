#ifndef TMX_TMXUTIL_H_
#define TMX_TMXUTIL_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace Tmx
{

/**
 * Decodes standard base64. Decoding stops at the first '=' or at the first
 * character outside the alphabet (a blank too); a final group of two or three
 * characters gives one or two bytes, a single one gives nothing.
 */
std::string base64Decode(const std::string& text);
std::string base64Decode(const char* text, size_t length);

/** Encodes standard base64, padded with '=' to a multiple of four characters. */
std::string base64Encode(const void* bytes, size_t length);

/** How inflatePieces ended. */
enum class InflateEnd
{
    COMPLETE,           // the end marker was met and every input byte used
    COMPLETE_WITH_MORE, // the end marker was met before the input's end
    STOPPED,            // the most bytes asked for were inflated before the end marker
    FAILED              // a damaged stream, one that stops before its end marker, or one past 1 GB
};

/**
 * Inflates one zlib stream (or, with anyHeader, a zlib or a gzip one: the
 * header tells which) and hands the bytes to take piece by piece as they come,
 * so nothing holds them all. It stops after most bytes, reading no further
 * into the stream than they need.
 */
InflateEnd inflatePieces(const void* input, size_t inputLength, bool anyHeader, size_t most,
                         const std::function<void(const unsigned char* bytes, size_t length)>& take);

/**
 * Inflates one zlib or gzip stream (the header tells which); expectedSize is
 * the room reserved first. Returns nothing for a damaged stream, one that stops
 * before its end marker, or one followed by more bytes; otherwise exactly the
 * inflated bytes.
 */
std::optional<std::string> decompressGzip(const void* input, size_t inputLength, size_t expectedSize);

}

#endif
