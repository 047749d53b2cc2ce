/*
 * Feeds PNG bytes and raw pixel arrays to Image and compares size, format, pixels and log text
 * with exact expectations. PngWriter supplies the good pictures; substr cuts, a flipped bit and
 * withSize turn one good 2 x 2 picture into bad ones. The two table tests open a new LogCapture
 * for each load, so messages from one case can't count in the next. Images expected to load are
 * held in ImageRef, which releases them even when an ASSERT leaves the test early.
 */
#include "graphics/Image.h"
#include "LogCapture.h"
#include "PngWriter.h"
#include "TempDir.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using gameplay::Image;
using gameplay::test::LogCapture;
using gameplay::test::PngWriter;
using gameplay::test::TempDir;

namespace
{

typedef std::vector<unsigned char> Bytes;

// Holds an image's reference for the test's scope.
struct ImageRef
{
    // Takes over the reference that a create call returned and adds none, so the destructor's
    // single release balances it.
    explicit ImageRef(Image* image) : image(image) {}
    ~ImageRef()
    {
        // A load that failed leaves null here, with nothing to release.
        if (image)
            image->release();
    }
    // Doesn't check for null, so the tests assert on the image member before they use the arrow.
    Image* operator->() const { return image; }
    Image* image;
};

// Copies width x height x 4 bytes for RGBA and x 3 otherwise, counting on rows without padding: 3
// x 2 RGB is 18 bytes. The image must not be null.
Bytes pixelsOf(const Image* image)
{
    const size_t bytes = size_t(image->getWidth()) * image->getHeight() * (image->getFormat() == Image::RGBA ? 4 : 3);
    return Bytes(image->getPixels(), image->getPixels() + bytes);
}

// A 2 x 2 RGBA picture: red over blue.
std::string redOverBlue()
{
    PngWriter png(2, 2, PNG_COLOR_TYPE_RGB_ALPHA);
    png.pixels = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    return png.encode();
}

// The same file with another size in its header and a CRC to match.
std::string withSize(std::string png, uint32_t width, uint32_t height)
{
    // The PNG signature takes bytes 0 to 7. The header chunk follows with 4 bytes of length and 4
    // of type, which puts the width at 16 and the height at 20.
    const size_t ihdr = 8;
    for (int i = 0; i < 4; ++i)
    {
        // Highest byte first, as PNG stores numbers: 16385 becomes 0, 0, 0x40, 0x01.
        png[ihdr + 8 + i] = static_cast<char>(width >> (24 - 8 * i));
        png[ihdr + 12 + i] = static_cast<char>(height >> (24 - 8 * i));
    }
    // With the old CRC libpng would stop at the header, and the size checks would never be
    // reached.
    gameplay::test::fixChunkCrc(png, ihdr);
    return png;
}

std::string greyPng(int colorType)
{
    // One pixel; the two bytes below are enough for either grey type, one sample or grey plus
    // alpha.
    PngWriter png(1, 1, colorType);
    png.pixels = {7, 9};
    return png.encode();
}

}

// Rows come out bottom first; every PNG kind the engine takes ends as 8-bit RGB or RGBA.
TEST(ImageTest, DecodesPngKindsBottomRowFirst)
{
    struct Case
    {
        const char* name;
        std::function<PngWriter()> make;
        Image::Format format;
        unsigned int width, height;
        // Expected bytes, bottom row first and tightly packed, as pixelsOf returns them.
        Bytes pixels;
    };
    const Case cases[] = {
        {"rgba", [] {
             PngWriter png(2, 2, PNG_COLOR_TYPE_RGB_ALPHA);
             png.pixels = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
             return png;
         },
         Image::RGBA, 2, 2, {0, 0, 255, 255, 0, 0, 255, 255, 255, 0, 0, 255, 255, 0, 0, 255}},
        // Rows of 9 bytes: no padding to 4.
        {"rgb odd width", [] {
             PngWriter png(3, 2, PNG_COLOR_TYPE_RGB);
             // The top row is 1 to 9, so the expected bytes open with 10, where the lower row
             // starts.
             png.pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
             return png;
         },
         Image::RGB, 3, 2, {10, 11, 12, 13, 14, 15, 16, 17, 18, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        // One bit per index: unpacked, then looked up.
        {"palette", [] {
             PngWriter png(2, 2, PNG_COLOR_TYPE_PALETTE, 1);
             png.palette = {255, 0, 0, 0, 0, 255};
             // The leftmost pixel is the highest bit. 0x40 holds indices 0, 1 (red, blue); 0x80
             // holds 1, 0 (blue, red) and, as the lower row, comes out first.
             png.pixels = {0x40, 0x80};
             return png;
         },
         Image::RGB, 2, 2, {0, 0, 255, 255, 0, 0, 255, 0, 0, 0, 0, 255}},
        {"palette with transparency", [] {
             PngWriter png(2, 1, PNG_COLOR_TYPE_PALETTE, 8);
             png.palette = {255, 0, 0, 0, 0, 255};
             // One alpha per palette entry, red opaque and blue clear, which makes the result
             // RGBA. Indices 1, 0 then give blue with alpha 0 and red with 255.
             png.paletteAlpha = {255, 0};
             png.pixels = {1, 0};
             return png;
         },
         Image::RGBA, 2, 1, {0, 0, 255, 0, 255, 0, 0, 255}},
        // 16-bit samples keep their high byte.
        {"rgb 16 bit", [] {
             PngWriter png(1, 2, PNG_COLOR_TYPE_RGB, 16);
             // Two bytes per sample, high byte first: the lower row 0x1234, 0x5678, 0x9abc comes
             // out first, as 0x12, 0x56, 0x9a.
             png.pixels = {0xff, 0xff, 0x00, 0x10, 0x80, 0x7f, 0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc};
             return png;
         },
         Image::RGB, 1, 2, {0x12, 0x56, 0x9a, 0xff, 0x00, 0x80}},
        {"rgba interlaced", [] {
             PngWriter png(3, 3, PNG_COLOR_TYPE_RGB_ALPHA);
             png.interlaced = true;
             // Each byte's value is its own offset, 0 to 35, so a pixel that deinterlacing puts in
             // the wrong place shows up.
             for (unsigned char i = 0; i < 36; ++i)
                 png.pixels.push_back(i);
             return png;
         },
         Image::RGBA, 3, 3, [] {
             Bytes expected;
             // Rows hold 12 bytes, so the expected values run 24 to 35, then 12 to 23, then 0 to
             // 11.
             for (int row = 2; row >= 0; --row)
                 for (unsigned char i = 0; i < 12; ++i)
                     expected.push_back(static_cast<unsigned char>(row * 12 + i));
             return expected;
         }()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string bytes = c.make().encode();
        // Tells a picture that was never written from one that failed to decode.
        ASSERT_FALSE(bytes.empty());
        LogCapture log;
        ImageRef image(Image::createFromMemory(bytes.data(), bytes.size(), c.name));
        ASSERT_NE(image.image, nullptr) << log.text();
        EXPECT_EQ(image->getFormat(), c.format);
        EXPECT_EQ(image->getWidth(), c.width);
        EXPECT_EQ(image->getHeight(), c.height);
        EXPECT_EQ(pixelsOf(image.image), c.pixels);
        // Success has to be silent: a stray warning fails the case too.
        EXPECT_EQ(log.text(), "");
    }
}

TEST(ImageTest, FileAndMemoryGiveTheSameImage)
{
    TempDir files;
    const std::string bytes = redOverBlue();
    files.write("res/pic.png", bytes);

    ImageRef fromFile(Image::create("res/pic.png"));
    ImageRef fromMemory(Image::createFromMemory(bytes.data(), bytes.size()));

    ASSERT_NE(fromFile.image, nullptr);
    ASSERT_NE(fromMemory.image, nullptr);
    EXPECT_EQ(pixelsOf(fromFile.image), pixelsOf(fromMemory.image));
}

// Each bad file, through both paths: the exact error, and libpng's own reason
// as a warning when libpng was the one that stopped.
TEST(ImageTest, BadPngFilesLogWhyAndGiveNull)
{
    const std::string good = redOverBlue();
    // The search finds the chunk's type; its length field lies 4 bytes earlier, and that is where
    // the chunk starts.
    const size_t idat = good.find("IDAT") - 4;
    std::string corruptHeader = good;
    // The last of the four width bytes is the lowest, so 2 becomes 3.
    corruptHeader[16 + 3] ^= 0x01; // the width, with the CRC left as it was

    // Logged wherever libpng stops, not just during set-up: the cases cut inside the pixel data
    // expect it as well.
    const std::string setUp = "Failed to set up error handling for reading PNG file 'bad.png'.";
    const std::string notPng = "Failed to load file 'bad.png'; not a valid PNG.";
    struct Case
    {
        const char* name;
        std::string bytes;
        std::string error;
        std::string warning; // a part of the warning; "" for none
    };
    // The first three fail the signature check, so no libpng warning is due. A cut at idat + 12
    // leaves the chunk's length, type and 4 data bytes; the last 12 bytes of a PNG are its whole
    // end chunk. Width 0x7fffffff is over libpng's own default limit of a million, while 16385 and
    // 100000 are under it and reach the engine's limit.
    const Case cases[] = {
        {"empty", "", notPng, ""},
        {"signature cut short", good.substr(0, 7), notPng, ""},
        {"jpeg", std::string("\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01", 12), notPng, ""},
        {"signature only", good.substr(0, 8), setUp, "Error reading PNG."},
        {"cut inside the pixel data", good.substr(0, idat + 12), setUp, "Error reading PNG."},
        {"no end chunk", good.substr(0, good.size() - 12), setUp, "Error reading PNG."},
        {"corrupt header", corruptHeader, setUp, "CRC error"},
        {"width beyond libpng's limit", withSize(good, 0x7fffffffu, 2), setUp,
         "Invalid IHDR data (after 'Image width exceeds user limit in IHDR')"},
        {"grey", greyPng(PNG_COLOR_TYPE_GRAY), "Unsupported PNG color type (0) for image file 'bad.png'.", ""},
        {"grey and alpha", greyPng(PNG_COLOR_TYPE_GRAY_ALPHA),
         "Unsupported PNG color type (4) for image file 'bad.png'.", ""},
        {"too wide", withSize(good, 16385, 2), "Image 'bad.png' is 16385x2 pixels; the limit is 16384 per side.", ""},
        // 4e10 bytes: more than 32 bits can count.
        {"stride times height overflows", withSize(good, 100000, 100000),
         "Image 'bad.png' is 100000x100000 pixels; the limit is 16384 per side.", ""},
    };
    TempDir files;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        files.write("bad.png", c.bytes);
        for (const char* path : {"file", "memory"})
        {
            SCOPED_TRACE(path);
            const bool file = std::strcmp(path, "file") == 0;
            LogCapture log;
            Image* image = file ? Image::create("bad.png") : Image::createFromMemory(c.bytes.data(), c.bytes.size(), "bad.png");
            EXPECT_EQ(image, nullptr);
            // Both paths are given the name 'bad.png', so their messages differ just in this
            // prefix.
            const std::string caller = file ? "create -- " : "createFromMemory -- ";
            EXPECT_EQ(log.errors(), std::vector<std::string>{caller + c.error});
            if (c.warning.empty())
            {
                EXPECT_TRUE(log.warnings().empty());
            }
            else
            {
                // Must stop here on a mismatch, because the lines below index the first warning.
                ASSERT_EQ(log.warnings().size(), 1u);
                // The opening and the reason are searched for separately, which leaves the rest of
                // the warning's wording free.
                EXPECT_NE(log.warnings()[0].find(caller + "libpng stopped reading 'bad.png': "), std::string::npos)
                    << log.warnings()[0];
                EXPECT_NE(log.warnings()[0].find(c.warning), std::string::npos) << log.warnings()[0];
            }
        }
    }
}

TEST(ImageTest, MissingFileOrNoBytes)
{
    TempDir files;
    LogCapture log;

    EXPECT_EQ(Image::create("missing.png"), nullptr);
    // A null pointer is refused whatever the size; with no name passed, the message says
    // '<memory>'.
    EXPECT_EQ(Image::createFromMemory(nullptr, 10), nullptr);

    EXPECT_EQ(log.errors(), (std::vector<std::string>{
                                "create -- Failed to open image file 'missing.png'.",
                                "createFromMemory -- No bytes for image '<memory>' (10 bytes asked for).",
                            }));
}

TEST(ImageTest, TheSizeLimitAdmitsItsOwnValue)
{
    // One row is enough to reach the limit in width and keeps the picture to 16384 x 3 bytes.
    PngWriter png(Image::MAX_SIZE, 1, PNG_COLOR_TYPE_RGB);
    const std::string bytes = png.encode();

    ImageRef image(Image::createFromMemory(bytes.data(), bytes.size()));

    ASSERT_NE(image.image, nullptr);
    EXPECT_EQ(image->getWidth(), Image::MAX_SIZE);
}

TEST(ImageTest, CreateFromSizeCopiesDataOrRefuses)
{
    // Exactly 4 x 4 RGBA pixels. The largest value is 63 * 3 = 189, so no byte wraps and all
    // differ.
    Bytes data(64);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<unsigned char>(i * 3);

    ImageRef copied(Image::create(4, 4, Image::RGBA, data.data()));
    ASSERT_NE(copied.image, nullptr);
    // If the image kept the caller's pointer, its first byte would now read 99.
    data[0] = 99;
    EXPECT_EQ(copied->getPixels()[0], 0);
    EXPECT_EQ(copied->getPixels()[63], 63 * 3);

    // Without data the contents are left unchecked; format and size still have to hold.
    ImageRef blank(Image::create(4, 4, Image::RGB));
    ASSERT_NE(blank.image, nullptr);
    EXPECT_EQ(blank->getFormat(), Image::RGB);
    EXPECT_EQ(blank->getWidth() * blank->getHeight(), 16u);

    // A size of zero is accepted and gives an image, not null.
    ImageRef empty(Image::create(0, 0, Image::RGBA));
    EXPECT_NE(empty.image, nullptr);

    LogCapture log;
    EXPECT_EQ(Image::create(16385, 1, Image::RGBA), nullptr);
    // Here the height alone is out of range, and it has to be printed unsigned.
    EXPECT_EQ(Image::create(1, 0xffffffffu, Image::RGB), nullptr);
    // The size is valid, so this call gets as far as the format check.
    EXPECT_EQ(Image::create(1, 1, static_cast<Image::Format>(7)), nullptr);
    EXPECT_EQ(log.errors(), (std::vector<std::string>{
                                "create -- Image size 16385x1 is too large; the limit is 16384 per side.",
                                "create -- Image size 1x4294967295 is too large; the limit is 16384 per side.",
                                "create -- Unsupported image format (7).",
                            }));
}
