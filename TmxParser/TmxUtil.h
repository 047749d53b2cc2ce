#ifndef TMX_TMXUTIL_H_
#define TMX_TMXUTIL_H_

#include <cstddef>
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

/**
 * Inflates one zlib or gzip stream (the header tells which). The output starts
 * at expectedSize bytes and doubles while the stream needs more. Returns nothing
 * for a damaged stream, one that stops before its end marker, or one followed by
 * more bytes; otherwise exactly the inflated bytes.
 */
std::optional<std::string> decompressGzip(const void* input, size_t inputLength, size_t expectedSize);

}

#endif
