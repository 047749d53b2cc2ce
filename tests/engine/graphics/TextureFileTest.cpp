/*
 * Builds PVR and DDS texture files as byte strings in memory and runs them through the TextureFile
 * readers. Each test walks a table of rows: a row's bytes go through one reader, and the resulting
 * texture, or the null result and its logged errors, is compared with what the row expects. Filled
 * level data shows where a level starts and ends, distinct byte values in a pixel show channel
 * order, and single-field edits of a valid file show which check refused it. The expected errors
 * are compared as exact text, so rewording a reader's message means changing the table too.
 */
#include "graphics/TextureFile.h"

#include "core/MemoryStream.h"

#include "LogCapture.h"
#include "TextureFileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using gameplay::MemoryStream;
using gameplay::TextureFile;
using gameplay::test::LogCapture;
using namespace gameplay::test;
using Strings = std::vector<std::string>;
using Sizes = std::vector<unsigned long long>;

namespace
{

// Picks which of the two readers a row's bytes are given to.
enum Kind
{
    PVR,
    DDS
};

// The stream dies when this returns, yet callers go on to read level data from the texture, so a
// loaded texture must not depend on its stream. A refused file comes back as a null pointer.
std::unique_ptr<TextureFile> read(Kind kind, const std::string& bytes)
{
    // The length is passed explicitly because file bytes contain zeros, and an empty string has to
    // arrive as a stream of 0 bytes.
    std::unique_ptr<MemoryStream> stream(MemoryStream::create(bytes.data(), bytes.size()));
    // These file names reappear in the expected error texts, so changing them here breaks the
    // refusal table.
    return kind == PVR ? TextureFile::createCompressedPVRTC(stream.get(), "t.pvr")
                       : TextureFile::createCompressedDDS(stream.get(), "t.dds");
}

// Level i filled with the byte 'a' + i, so each level's data shows where it came from.
std::string levels(const Sizes& sizes)
{
    std::string data;
    // Levels follow one another with no gap, in the order given: sizes {64, 32} give 64 bytes of
    // 'a' and then 32 of 'b'.
    for (size_t i = 0; i < sizes.size(); ++i)
        data += std::string(static_cast<size_t>(sizes[i]), static_cast<char>('a' + i));
    return data;
}

// Mask tables list red, green, blue, alpha in that order. Pixels are little-endian, so a mask of
// 0x000000FF means the channel is the first byte in the file and 0x00FF0000 means the third; here
// red comes first.
const uint32_t ABGR[4] = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000};
const uint32_t ARGB[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
const uint32_t XRGB[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
const uint32_t XBGR[4] = {0x000000FF, 0x0000FF00, 0x00FF0000, 0};
// Same values as XBGR, just as BGR below equals XRGB; what separates the pairs is the bit count
// passed along with them, 24 instead of 32.
const uint32_t RGB_IN_ORDER[4] = {0x000000FF, 0x0000FF00, 0x00FF0000, 0};
const uint32_t BGR[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
// Blue is byte 0, red byte 1 and green byte 2, an order that is neither forward nor reversed. It
// loads at 24 bits, while GRB_32, equally mixed, is refused at 32.
const uint32_t GBR[4] = {0x0000FF00, 0x00FF0000, 0x000000FF, 0};
const uint32_t RGB565[4] = {0xF800, 0x07E0, 0x001F, 0};
const uint32_t GRB_32[4] = {0x0000FF00, 0x000000FF, 0x00FF0000, 0xFF000000};

// Rows are packed with no padding between them, so a 24-bit image 3 pixels wide takes 9 bytes a
// row.
std::string pixels(const std::string& pixel, size_t count)
{
    std::string out;
    for (size_t i = 0; i < count; ++i)
        out += pixel;
    return out;
}

}

TEST(TextureFileTest, ReadsEveryHeaderVariantAndItsLevels)
{
    // At 4 bits per pixel, 256 x 256 takes 256 * 256 / 2 = 32768 bytes and each halving quarters
    // that until 8 x 8 takes 32. Smaller levels stay at 32, the size of 2 x 2 blocks of 8 bytes.
    const Sizes pvr256 = {32768, 8192, 2048, 512, 128, 32, 32, 32, 32};
    // DXT1 stores 4 x 4 pixel blocks of 8 bytes, rounding partial blocks up: 100 x 60 is 25 x 15
    // blocks, 3000 bytes, and 50 x 30 is 13 x 8 blocks, 832 bytes.
    const Sizes dxt1 = {3000, 832};
    // Made with one level and then zeroed in place, since asking ddsFile for 0 levels gives a file
    // without the mipmap-count flag, a separate case checked at the end of this test.
    std::string zeroLevels = ddsFile(4, 4, 1, "DXT1", levels({8}));
    setField(zeroLevels, DDS_MIPMAP_COUNT, 0);
    struct Row
    {
        const char* name;
        Kind kind;
        std::string bytes;
        TextureFile::Format format;
        unsigned int width, height;
        Sizes sizes;
    };
    // The legacy count leaves out the base level, so 2 there means three levels, whereas the v3
    // and DDS counts include it. Block formats round up: 5 x 4 in DXT3 is 2 x 1 blocks of 16
    // bytes, 32 in all, and a 1 x 1 ETC1 texture still fills one 8-byte block. The uncompressed 3
    // x 3 level is 27 bytes, with no row padding.
    const Row rows[] = {
        {"v3, 4 bpp with alpha, 9 levels down to the 2 x 2 block minimum, after meta data", PVR,
         pvr3File(3, 256, 256, 9, levels(pvr256), 20), TextureFile::PVRTC_RGBA_4BPP, 256, 256, pvr256},
        {"v3, 2 bpp", PVR, pvr3File(0, 64, 32, 1, levels({512})), TextureFile::PVRTC_RGB_2BPP, 64, 32, {512}},
        {"v3, 2 bpp with alpha", PVR, pvr3File(1, 16, 16, 2, levels({64, 32})), TextureFile::PVRTC_RGBA_2BPP, 16,
         16, {64, 32}},
        {"v3, 4 bpp", PVR, pvr3File(2, 8, 4, 1, levels({32})), TextureFile::PVRTC_RGB_4BPP, 8, 4, {32}},
        {"v3, a mipmap count of 0 is one level", PVR, pvr3File(2, 8, 8, 0, levels({32})),
         TextureFile::PVRTC_RGB_4BPP, 8, 8, {32}},
        {"legacy, 2 bpp, mipmap count 0", PVR, pvrLegacyFile(2, false, 8, 8, 0, 32, levels({32})),
         TextureFile::PVRTC_RGB_2BPP, 8, 8, {32}},
        {"legacy, 4 bpp with alpha, 3 levels", PVR, pvrLegacyFile(4, true, 16, 16, 2, 192, levels({128, 32, 32})),
         TextureFile::PVRTC_RGBA_4BPP, 16, 16, {128, 32, 32}},
        {"legacy, 2 bpp with alpha, data beyond the levels", PVR,
         pvrLegacyFile(2, true, 16, 8, 0, 40, levels({32}) + "zzzzzzzz"), TextureFile::PVRTC_RGBA_2BPP, 16, 8, {32}},
        {"legacy, 4 bpp", PVR, pvrLegacyFile(4, false, 4, 4, 0, 32, levels({32})), TextureFile::PVRTC_RGB_4BPP, 4, 4,
         {32}},
        {"DXT1, 100 x 60, 2 levels", DDS, ddsFile(100, 60, 2, "DXT1", levels(dxt1)), TextureFile::DXT1, 100, 60,
         dxt1},
        {"DXT3", DDS, ddsFile(5, 4, 1, "DXT3", levels({32})), TextureFile::DXT3, 5, 4, {32}},
        {"DXT5, full chain", DDS, ddsFile(8, 8, 4, "DXT5", levels({64, 16, 16, 16})), TextureFile::DXT5, 8, 8,
         {64, 16, 16, 16}},
        {"ATC", DDS, ddsFile(4, 4, 1, "ATC ", levels({8})), TextureFile::ATC_RGB, 4, 4, {8}},
        {"ATCA", DDS, ddsFile(4, 4, 1, "ATCA", levels({16})), TextureFile::ATC_RGBA_EXPLICIT_ALPHA, 4, 4, {16}},
        {"ATCI", DDS, ddsFile(4, 4, 1, "ATCI", levels({16})), TextureFile::ATC_RGBA_INTERPOLATED_ALPHA, 4, 4, {16}},
        {"ETC1", DDS, ddsFile(1, 1, 1, "ETC1", levels({8})), TextureFile::ETC1, 1, 1, {8}},
        {"a mipmap count of 0 is one level", DDS, zeroLevels, TextureFile::DXT1, 4, 4, {8}},
        {"32-bit", DDS, ddsRgbFile(4, 2, 2, 32, ABGR, levels({32, 8})), TextureFile::RGBA, 4, 2, {32, 8}},
        {"24-bit, odd width", DDS, ddsRgbFile(3, 3, 2, 24, RGB_IN_ORDER, levels({27, 3})), TextureFile::RGB, 3, 3,
         {27, 3}},
    };
    for (const Row& row : rows)
    {
        // Created anew for each row and before the read, so the check at the end of the loop sees
        // just this row's messages.
        LogCapture log;
        const std::unique_ptr<TextureFile> file = read(row.kind, row.bytes);
        // An assertion rather than an expectation, because the lines below dereference the file; a
        // failure here ends the test and skips the remaining rows.
        ASSERT_NE(file, nullptr) << row.name << ": " << log.text();
        EXPECT_EQ(file->getFormat(), row.format) << row.name;
        EXPECT_EQ(file->isCompressed(), row.format != TextureFile::RGB && row.format != TextureFile::RGBA) << row.name;
        EXPECT_EQ(file->getWidth(), row.width) << row.name;
        EXPECT_EQ(file->getHeight(), row.height) << row.name;
        // Must stop the test on a mismatch, as the loop below indexes row.sizes by the file's own
        // level count.
        ASSERT_EQ(file->getLevelCount(), row.sizes.size()) << row.name;
        unsigned int width = row.width, height = row.height;
        for (unsigned int i = 0; i < file->getLevelCount(); ++i)
        {
            const TextureFile::Level level = file->getLevel(i);
            EXPECT_EQ(level.size, row.sizes[i]) << row.name << " level " << i;
            EXPECT_EQ(level.width, width) << row.name << " level " << i;
            EXPECT_EQ(level.height, height) << row.name << " level " << i;
            // The first byte exposes a level that starts too early and the last byte one that runs
            // too far. In the 100 x 60 file, level 1 must begin at byte 3000, where 'a' turns into
            // 'b'.
            EXPECT_EQ(level.data[0], 'a' + i) << row.name << " level " << i;
            EXPECT_EQ(level.data[level.size - 1], 'a' + i) << row.name << " level " << i;
            // Sides halve rounding down and stop at 1, so 3 x 3 is followed by 1 x 1.
            width = std::max(width / 2, 1u);
            height = std::max(height / 2, 1u);
        }
        // Checks messages rather than just errors: a file that loads must log nothing.
        EXPECT_TRUE(log.messages().empty()) << row.name << ": " << log.text();
    }

    // Without the mipmap-count flag the count field is not read.
    std::string unflagged = ddsFile(8, 8, 0, "DXT1", levels({32}));
    // If the count were read, the four levels would need 32 + 8 + 8 + 8 = 56 bytes and the file,
    // holding 32, would be refused.
    setField(unflagged, DDS_MIPMAP_COUNT, 4);
    const std::unique_ptr<TextureFile> one = read(DDS, unflagged);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->getLevelCount(), 1u);
}

// Pixels come out red, green, blue (and alpha) whatever the masks' order.
TEST(TextureFileTest, ReordersUncompressedChannels)
{
    // The levels in the test above are filled with one repeated byte, which looks the same in any
    // channel order, so channel order needs pixels of its own.
    struct Row
    {
        const char* name;
        unsigned int bitCount;
        const uint32_t* masks;
        // Built from a C string literal, which ends at the first zero byte, so pixel values here
        // must be non-zero. They also differ from one another, so that a swap of two channels
        // shows.
        std::string pixel;
        std::string expected;
    };
    // Red is taken from the byte its mask selects, and so on: for GBR, the bytes 0a 14 1e have red
    // in byte 1, green in byte 2 and blue in byte 0, giving 14 1e 0a.
    const Row rows[] = {
        {"A8B8G8R8 is stored R, G, B, A", 32, ABGR, "\x0a\x14\x1e\x28", "\x0a\x14\x1e\x28"},
        {"A8R8G8B8 is stored B, G, R, A", 32, ARGB, "\x0a\x14\x1e\x28", "\x1e\x14\x0a\x28"},
        {"X8R8G8B8 keeps byte 3", 32, XRGB, "\x0a\x14\x1e\x28", "\x1e\x14\x0a\x28"},
        {"X8B8G8R8", 32, XBGR, "\x0a\x14\x1e\x28", "\x0a\x14\x1e\x28"},
        {"24-bit in order", 24, RGB_IN_ORDER, "\x0a\x14\x1e", "\x0a\x14\x1e"},
        {"R8G8B8 is stored B, G, R", 24, BGR, "\x0a\x14\x1e", "\x1e\x14\x0a"},
        {"24-bit in any order", 24, GBR, "\x0a\x14\x1e", "\x14\x1e\x0a"},
    };
    for (const Row& row : rows)
    {
        // 3 x 2 and 1 x 1: every pixel of every level is rewritten.
        const std::string data = pixels(row.pixel, 6 + 1);
        // The file's bytes are a temporary that is gone after this statement, so the level reads
        // below rely on data the texture itself keeps.
        const std::unique_ptr<TextureFile> file = read(DDS, ddsRgbFile(3, 2, 2, row.bitCount, row.masks, data));
        ASSERT_NE(file, nullptr) << row.name;
        const TextureFile::Level first = file->getLevel(0);
        const TextureFile::Level last = file->getLevel(1);
        // Comparing whole strings checks the level size as well: six pixels make 24 bytes at 32
        // bits and 18 at 24 bits.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.data), first.size), pixels(row.expected, 6))
            << row.name;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(last.data), last.size), row.expected) << row.name;
    }
}

// A refused file must give a null texture and exactly the listed errors, in order.
TEST(TextureFileTest, RefusesBrokenAndHostileFiles)
{
    // The outer PVR reader logs this after the inner reader's own error, so most PVR rows expect
    // two messages. Files too short to hold a version fail before that step and expect one; DDS
    // rows expect one too.
    const std::string readPvr = "createCompressedPVRTC -- Failed to read texture data from PVR file 't.pvr'.";
    // Starts from a valid file, 8 x 8 at 4 bits per pixel with its 32 bytes of data, and
    // overwrites one field, so the refusal can be traced to that field. The two helpers below do
    // the same for their formats.
    auto pvr3With = [](size_t field, uint32_t value) {
        std::string file = pvr3File(2, 8, 8, 1, std::string(32, 'a'));
        setField(file, field, value);
        return file;
    };
    auto legacyWith = [](size_t field, uint32_t value) {
        std::string file = pvrLegacyFile(4, false, 8, 8, 0, 32, std::string(32, 'a'));
        setField(file, field, value);
        return file;
    };
    auto ddsWith = [](size_t field, uint32_t value) {
        std::string file = ddsFile(8, 8, 1, "DXT1", std::string(32, 'a'));
        setField(file, field, value);
        return file;
    };
    // 3832 bytes is exactly the two levels' 3000 + 832, so dropping the last byte makes the
    // smallest possible shortage.
    const std::string dxt1 = ddsFile(100, 60, 2, "DXT1", std::string(3832, 'a'));
    struct Row
    {
        const char* name;
        Kind kind;
        std::string bytes;
        Strings errors;
    };
    // Limits are tested just past their edge: 16385 pixels a side, a fifth level where 8 x 8
    // allows four (8, 4, 2, 1), or 33 bytes of meta data with 32 bytes after the header. Huge
    // values test the arithmetic: the legacy count 0xFFFFFFFF plus the base level must come out as
    // 4294967296, where a 32-bit sum would wrap to 0. The last row's 15 levels from 16384 x 16384
    // add up to 1431655764 bytes, which must be refused when no data follows.
    const Row rows[] = {
        {"empty PVR", PVR, "", {"createCompressedPVRTC -- Failed to read PVR version."}},
        {"three bytes", PVR, "PVR", {"createCompressedPVRTC -- Failed to read PVR version."}},
        {"v3 header cut short", PVR, pvr3File(2, 8, 8, 1, "").substr(0, 51),
         {"readCompressedPVRTC -- Failed to read PVR header data for file 't.pvr'.", readPvr}},
        {"v3 channel-described format", PVR, pvr3With(PVR3_PIXEL_FORMAT_HIGH, 7),
         {"readCompressedPVRTC -- Unsupported pixel format in PVR file 't.pvr'. (MSB == 7 != 0)", readPvr}},
        {"v3 format past PVRTC", PVR, pvr3With(PVR3_PIXEL_FORMAT, 4),
         {"readCompressedPVRTC -- Unsupported pixel format value (4) in PVR file 't.pvr'.", readPvr}},
        {"v3 width 0", PVR, pvr3With(PVR3_WIDTH, 0),
         {"readCompressedPVRTC -- Texture size 0x8 in PVR file 't.pvr' is not 1 to 16384 pixels a side.", readPvr}},
        {"v3 height past 16384", PVR, pvr3With(PVR3_HEIGHT, 16385),
         {"readCompressedPVRTC -- Texture size 8x16385 in PVR file 't.pvr' is not 1 to 16384 pixels a side.",
          readPvr}},
        {"v3 more levels than halvings", PVR, pvr3With(PVR3_MIPMAP_COUNT, 5),
         {"readCompressedPVRTC -- PVR file 't.pvr' has 5 mipmap levels; a 8x8 texture has at most 4.", readPvr}},
        {"v3 level count of 2^32 - 1", PVR, pvr3With(PVR3_MIPMAP_COUNT, 0xFFFFFFFF),
         {"readCompressedPVRTC -- PVR file 't.pvr' has 4294967295 mipmap levels; a 8x8 texture has at most 4.",
          readPvr}},
        {"v3 meta data past the end", PVR, pvr3With(PVR3_METADATA_SIZE, 33),
         {"readCompressedPVRTC -- Failed to seek past header meta data in PVR file 't.pvr'.", readPvr}},
        {"v3 meta data of 2^32 - 1", PVR, pvr3With(PVR3_METADATA_SIZE, 0xFFFFFFFF),
         {"readCompressedPVRTC -- Failed to seek past header meta data in PVR file 't.pvr'.", readPvr}},
        {"v3 data one byte short", PVR, pvr3File(2, 8, 8, 1, std::string(31, 'a')),
         {"readCompressedPVRTC -- PVR file 't.pvr' has 31 bytes of texture data; its levels need 32.", readPvr}},
        {"v3 levels past the data", PVR, pvr3File(2, 16, 16, 3, std::string(128 + 32, 'a')),
         {"readCompressedPVRTC -- PVR file 't.pvr' has 160 bytes of texture data; its levels need 192.", readPvr}},
        {"legacy header cut short", PVR, pvrLegacyFile(4, false, 8, 8, 0, 0, "").substr(0, 40),
         {"readCompressedPVRTCLegacy -- Failed to read file header for pvrtc file 't.pvr'.", readPvr}},
        {"legacy without its tag", PVR, legacyWith(PVR_LEGACY_TAG, 0x21525651),
         {"readCompressedPVRTCLegacy -- Failed to load pvrtc file 't.pvr': invalid header.", readPvr}},
        {"legacy 8 bits per pixel", PVR, legacyWith(PVR_LEGACY_BITS_PER_PIXEL, 8),
         {"readCompressedPVRTCLegacy -- Failed to load pvrtc file 't.pvr': invalid pvrtc compressed texture format "
          "flags.",
          readPvr}},
        {"legacy side of 2^31", PVR, legacyWith(PVR_LEGACY_WIDTH, 0x80000000),
         {"readCompressedPVRTCLegacy -- Texture size 2147483648x8 in pvrtc file 't.pvr' is not 1 to 16384 pixels a "
          "side.",
          readPvr}},
        {"legacy mipmap count of 2^32 - 1", PVR, legacyWith(PVR_LEGACY_MIPMAP_COUNT, 0xFFFFFFFF),
         {"readCompressedPVRTCLegacy -- pvrtc file 't.pvr' has 4294967296 mipmap levels; a 8x8 texture has at most "
          "4.",
          readPvr}},
        {"legacy data size below its levels", PVR, legacyWith(PVR_LEGACY_DATA_SIZE, 31),
         {"readCompressedPVRTCLegacy -- pvrtc file 't.pvr' gives 31 bytes of texture data; its levels need 32.",
          readPvr}},
        {"legacy data size past the end", PVR, legacyWith(PVR_LEGACY_DATA_SIZE, 0xFFFFFFF0),
         {"readCompressedPVRTCLegacy -- pvrtc file 't.pvr' gives 4294967280 bytes of texture data; the file has 32.",
          readPvr}},
        {"empty DDS", DDS, "", {"createCompressedDDS -- Failed to read DDS file 't.dds': invalid DDS magic number."}},
        {"another magic", DDS, "DDX " + ddsFile(8, 8, 1, "DXT1", std::string(32, 'a')).substr(4),
         {"createCompressedDDS -- Failed to read DDS file 't.dds': invalid DDS magic number."}},
        {"header cut short", DDS, ddsFile(8, 8, 1, "DXT1", "").substr(0, 127),
         {"createCompressedDDS -- Failed to read header for DDS file 't.dds'."}},
        {"unknown FourCC", DDS, ddsFile(8, 8, 1, "DXT2", std::string(64, 'a')),
         {"createCompressedDDS -- Unsupported compressed texture format (844388420) for DDS file 't.dds'."}},
        {"neither FourCC nor RGB", DDS, ddsWith(DDS_PIXEL_FLAGS, 0x200),
         {"createCompressedDDS -- Failed to create texture from DDS file 't.dds': unsupported flags (512)."}},
        {"R5G6B5", DDS, ddsRgbFile(4, 4, 1, 16, RGB565, std::string(32, 'a')),
         {"createCompressedDDS -- Failed to create texture from uncompressed DDS file 't.dds': Unsupported color "
          "format (must be one of R8G8B8, A8R8G8B8, A8B8G8R8, X8R8G8B8, X8B8G8R8."}},
        {"32-bit, green first", DDS, ddsRgbFile(4, 4, 1, 32, GRB_32, std::string(64, 'a')),
         {"createCompressedDDS -- Failed to create texture from uncompressed DDS file 't.dds': Unsupported color "
          "format (must be one of R8G8B8, A8R8G8B8, A8B8G8R8, X8R8G8B8, X8B8G8R8."}},
        {"width 0", DDS, ddsWith(DDS_WIDTH, 0),
         {"createCompressedDDS -- Texture size 0x8 in DDS file 't.dds' is not 1 to 16384 pixels a side."}},
        {"height of 2^32 - 1", DDS, ddsWith(DDS_HEIGHT, 0xFFFFFFFF),
         {"createCompressedDDS -- Texture size 8x4294967295 in DDS file 't.dds' is not 1 to 16384 pixels a side."}},
        {"more levels than halvings", DDS, ddsWith(DDS_MIPMAP_COUNT, 5),
         {"createCompressedDDS -- DDS file 't.dds' has 5 mipmap levels; a 8x8 texture has at most 4."}},
        {"data one byte short", DDS, dxt1.substr(0, dxt1.size() - 1),
         {"createCompressedDDS -- DDS file 't.dds' has 3831 bytes of texture data; its levels need 3832."}},
        {"the largest texture without its data", DDS, ddsRgbFile(16384, 16384, 15, 32, ABGR, ""),
         {"createCompressedDDS -- DDS file 't.dds' has 0 bytes of texture data; its levels need 1431655764."}},
    };
    for (const Row& row : rows)
    {
        LogCapture log;
        // Nothing is dereferenced here, so an expectation is enough and the remaining rows still
        // run after a failure.
        EXPECT_EQ(read(row.kind, row.bytes), nullptr) << row.name;
        // Compares the full list, so an extra, missing or reordered error fails the row.
        EXPECT_EQ(log.errors(), row.errors) << row.name;
    }
}
