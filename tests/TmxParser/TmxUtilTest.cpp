// base64 both ways and the growing inflater.
#include "TmxTestSupport.h"
#include "TmxUtil.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace
{

using Tmx::base64Decode;
using Tmx::base64Encode;
using Tmx::decompressGzip;

struct Base64Row
{
    const char* bytes;
    const char* text;
};

// RFC 4648, section 10.
const Base64Row RFC_VECTORS[] = {
    {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
};

TEST(TmxBase64, EncodesAndDecodesTheStandardVectors)
{
    for (const Base64Row& row : RFC_VECTORS)
    {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(base64Encode(row.bytes, std::string(row.bytes).size()), row.text);
        EXPECT_EQ(base64Decode(row.text), row.bytes);
    }
}

TEST(TmxBase64, RoundTripsEveryByteValueAtEveryTailLength)
{
    std::string bytes;
    for (int i = 0; i < 256 + 3; ++i)
    {
        ASSERT_EQ(base64Decode(base64Encode(bytes.data(), bytes.size())), bytes) << "length " << bytes.size();
        bytes.push_back(static_cast<char>(i * 7 + 3));
    }
}

TEST(TmxBase64, DecodingStopsAtTheFirstCharacterOutsideTheAlphabet)
{
    const Base64Row rows[] = {
        {"foo", "Zm9v YmFy"},   // a space ends the data
        {"foo", "Zm9v\nYmFy"},  // so does a line break
        {"", "=Zm9v"},          // and a leading '='
        {"", " Zm9v"},
        {"f", "Zg"},            // no padding: missing characters are zero bits
        {"fo", "Zm8"},
        {"foo", "Zm9vY"},       // a lone final character gives nothing
        {"foo", "Zm9v*YmFy"},
    };
    for (const Base64Row& row : rows)
        EXPECT_EQ(base64Decode(row.text), row.bytes) << row.text;
}

std::string payload(size_t length)
{
    std::string bytes;
    for (size_t i = 0; i < length; ++i)
        bytes.push_back(static_cast<char>((i * 31) % 251));
    return bytes;
}

TEST(TmxDecompressGzip, InflatesZlibAndGzipWhateverSizeWasExpected)
{
    const std::string bytes = payload(5000);
    for (int windowBits : {15, 31})
    {
        const std::string packed = tmxtest::deflateBytes(bytes, windowBits);
        // Exact, too small (the buffer doubles, even from nothing) and too large (trimmed to what came out).
        for (size_t expected : {size_t(5000), size_t(1), size_t(0), size_t(4096), size_t(9000)})
        {
            SCOPED_TRACE("windowBits " + std::to_string(windowBits) + ", expected " + std::to_string(expected));
            std::optional<std::string> out = decompressGzip(packed.data(), packed.size(), expected);
            ASSERT_TRUE(out);
            EXPECT_EQ(*out, bytes);
        }
    }
}

TEST(TmxDecompressGzip, RefusesDamagedTruncatedAndTrailedStreams)
{
    const std::string bytes = payload(3000);
    for (int windowBits : {15, 31})
    {
        const std::string packed = tmxtest::deflateBytes(bytes, windowBits);
        // Every cut stops before the end marker: each must fail, not grow forever.
        for (size_t cut = 0; cut < packed.size(); ++cut)
            EXPECT_FALSE(decompressGzip(packed.data(), cut, 16)) << "cut at " << cut;
        const std::string trailed = packed + "xy";
        EXPECT_FALSE(decompressGzip(trailed.data(), trailed.size(), bytes.size()));
    }
    const std::string garbage = "not a zlib stream at all";
    EXPECT_FALSE(decompressGzip(garbage.data(), garbage.size(), 64));
}

}
