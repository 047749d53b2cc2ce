/*
 * Writes font bundles with BundleWriter, loads them through Bundle::loadFont and checks the style,
 * format, sizes, glyph widths and texels that come back. fontSize makes the input for one size and
 * texelsOf fetches the loaded texture from GL, so both ends of the path are compared. Another test
 * gives the second size a texture too wide for GL and expects no font at all, and the last loads
 * the generated font by its path. A GL context has to be current before a font is loaded, since
 * its glyphs live in a texture.
 */
#include "scene/Bundle.h"
#include "BundleWriter.h"
#include "core/FileSystem.h"
#include "graphics/Font.h"
#include "GLContext.h"
#include "LogCapture.h"
#include "graphics/SpriteBatch.h"
#include "TempDir.h"
#include "graphics/Texture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using gameplay::Bundle;
using gameplay::BundleWriter;
using gameplay::FileSystem;
using gameplay::Font;
using gameplay::Texture;
using gameplay::test::GLContext;
using gameplay::test::LogCapture;
using gameplay::test::TempDir;

namespace
{

// Two glyphs (space and '!') whose widths tell the sizes apart, over a 4 x 2 texture.
BundleWriter::FontSize fontSize(uint32_t size, uint32_t format = 0)
{
    BundleWriter::FontSize s;
    s.size = size;
    s.characterSet = " !";
    // Integer division keeps the widths whole: size 12 gives 3 and 6, size 24 gives 6 and 12.
    s.glyphs = {{32, size / 4, 0.0f, 0.0f, 0.5f, 1.0f}, {33, size / 2, 0.5f, 0.0f, 1.0f, 1.0f}};
    s.width = 4;
    s.height = 2;
    // One byte per texel, 4 x 2 = 8 in all. The first byte carries the size, so the texture of
    // another size would not compare equal.
    s.texels = {static_cast<uint8_t>(size), 1, 2, 3, 4, 5, 6, 255};
    s.format = format;
    return s;
}

// Reads level 0 of the texture behind the font's own sprite batch. It leaves that texture bound
// and the pack alignment at 1.
std::vector<unsigned char> texelsOf(const Font* font)
{
    Texture* texture = font->getSpriteBatch()->getSampler()->getTexture();
    std::vector<unsigned char> texels(size_t(texture->getWidth()) * texture->getHeight());
    glBindTexture(GL_TEXTURE_2D, texture->getHandle());
    // The buffer holds exactly width x height bytes. With a larger alignment GL would pad rows
    // whose width is not a multiple of it and write past the end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_ALPHA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

class BundleFontTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GP_REQUIRE_GL(gl);
        // The engine's shaders and the generated font live in the build's resource folder;
        // the test's own bundles go to the temporary folder by absolute path.
        FileSystem::setResourcePath(GAMEPLAY_TEST_RESOURCE_DIR);
    }

    // Declared first and so destroyed last: members go in reverse order, and the context outlives
    // the other two.
    GLContext gl{16, 16};
    TempDir files;
    LogCapture log;
};

}

TEST_F(BundleFontTest, FontRecordsOfEachVersionReadBack)
{
    struct Row
    {
        uint8_t minor;
        std::vector<BundleWriter::FontSize> sizes;
        Font::Format format;
    };
    const Row rows[] = {
        // Before 1.3 there is no format field, before 1.4 no size count.
        {2, {fontSize(12)}, Font::BITMAP},
        {3, {fontSize(12, Font::DISTANCE_FIELD)}, Font::DISTANCE_FIELD},
        {4, {fontSize(12), fontSize(24), fontSize(48)}, Font::BITMAP},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(int(row.minor));
        // The log belongs to the fixture, so without this an error of one row would also fail the
        // rows after it.
        log.clear();
        BundleWriter w(1, row.minor);
        ASSERT_TRUE(w.addFont("f", "Family", Font::BOLD, row.sizes));
        const std::string path = files.path() + "v" + std::to_string(row.minor) + ".gpb";
        ASSERT_TRUE(w.save(path));

        Bundle* bundle = Bundle::create(path.c_str());
        ASSERT_NE(bundle, nullptr);
        Font* font = bundle->loadFont("f");
        // Released before the font is looked at: the checks below run on a font whose bundle the
        // test no longer holds, and a failed assertion, which returns at once, leaves no bundle
        // behind.
        bundle->release();
        ASSERT_NE(font, nullptr) << log.text();

        EXPECT_STREQ(font->getFamily(), "Family");
        EXPECT_EQ(font->getStyle(), Font::BOLD);
        EXPECT_EQ(font->getFormat(), row.format);
        EXPECT_STREQ(font->getPath(), path.c_str());
        EXPECT_STREQ(font->getId(), "f");
        ASSERT_EQ(font->getSizeCount(), row.sizes.size());
        for (unsigned int i = 0; i < row.sizes.size(); ++i)
        {
            EXPECT_EQ(font->getSize(i), row.sizes[i].size);
            // '!' advances its width plus an eighth of the size: each variant brought its own glyphs.
            unsigned int width = 0;
            unsigned int height = 0;
            font->measureText("!", row.sizes[i].size, &width, &height);
            // For 12 that is 6 + 1 = 7 (12 / 8 drops its fraction), for 24 it is 12 + 3 = 15 and
            // for 48 it is 24 + 6 = 30.
            EXPECT_EQ(width, row.sizes[i].size / 2 + row.sizes[i].size / 8) << "size " << row.sizes[i].size;
        }
        EXPECT_TRUE(font->isCharacterSupported('!'));
        EXPECT_FALSE(font->isCharacterSupported('"'));
        EXPECT_EQ(texelsOf(font), row.sizes[0].texels);
        EXPECT_TRUE(log.errors().empty()) << log.text();
        font->release();
    }
}

// A texture GL refuses ends the load, and the sizes made before it go too.
TEST_F(BundleFontTest, AFailedTextureReleasesTheSizesAlreadyMade)
{
    BundleWriter::FontSize huge = fontSize(24);
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    huge.width = static_cast<uint32_t>(maxSize) * 2;
    huge.height = 1;
    // The texel count still equals width x height, so the record itself is consistent and only the
    // width is out of GL's range.
    huge.texels.assign(huge.width, 0);
    BundleWriter w(1, 4);
    ASSERT_TRUE(w.addFont("f", "Family", 0, {fontSize(12), huge}));
    const std::string path = files.path() + "huge.gpb";
    ASSERT_TRUE(w.save(path));

    Texture* probe = Texture::create(Texture::ALPHA, 1, 1, nullptr);
    ASSERT_NE(probe, nullptr);
    const GLuint firstSizeTexture = probe->getHandle() + 1;
    probe->release();

    Bundle* bundle = Bundle::create(path.c_str());
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->loadFont("f"), nullptr);
    bundle->release();
    // Has to be an ASSERT, as back() on an empty list is undefined. Only the last error is
    // compared, so earlier ones do not matter.
    ASSERT_FALSE(log.errors().empty());
    EXPECT_EQ(log.errors().back(), "loadFont -- Failed to create texture for font 'f'.");
    EXPECT_FALSE(glIsTexture(firstSizeTexture)) << "the first size's texture is still alive";
}

// The game asks for the first font of res/Font.gpb, whatever its id.
TEST_F(BundleFontTest, TheGeneratedGameFontLoadsByPathAlone)
{
    Font* font = Font::create("res/Font.gpb");
    ASSERT_NE(font, nullptr) << log.text();
    EXPECT_STREQ(font->getFamily(), "DejaVu Sans");
    const std::vector<unsigned int> sizes = {16, 20, 24, 48, 96, 192};
    ASSERT_EQ(font->getSizeCount(), sizes.size());
    for (unsigned int i = 0; i < sizes.size(); ++i)
        EXPECT_EQ(font->getSize(i), sizes[i]);
    EXPECT_TRUE(font->isCharacterSupported(' '));
    EXPECT_TRUE(font->isCharacterSupported('~'));
    // Printable ASCII runs from 32 (space) to 126 ('~'); 127 is the first code past it.
    EXPECT_FALSE(font->isCharacterSupported(127));

    for (unsigned int size : {25u, 213u})
    {
        Font* variant = font->findClosestSize(static_cast<int>(size));
        Texture* texture = variant->getSpriteBatch()->getSampler()->getTexture();
        const unsigned int w = texture->getWidth();
        const unsigned int h = texture->getHeight();
        // w & (w - 1) clears the lowest set bit, which leaves 0 for a power of two: 256 & 255 is
        // 0, but 192 & 191 is 128. Zero would pass that test too, hence the separate w > 0 and h >
        // 0.
        EXPECT_TRUE(w > 0 && (w & (w - 1)) == 0 && h > 0 && (h & (h - 1)) == 0) << w << " x " << h;
        EXPECT_TRUE(texture->isMipmapped());
    }

    // Digits share one advance in DejaVu Sans, so a time string measures as the sum of its parts.
    unsigned int one = 0;
    unsigned int four = 0;
    unsigned int height = 0;
    font->measureText("0", 48, &one, &height);
    font->measureText("1234", 48, &four, &height);
    EXPECT_GT(one, 0u);
    EXPECT_EQ(four, 4 * one);
    EXPECT_EQ(height, 48u);

    Bundle* bundle = Bundle::create("res/Font.gpb");
    ASSERT_NE(bundle, nullptr);
    // The font was created without an id, so its id is compared with that of the bundle's first
    // object.
    EXPECT_STREQ(bundle->getObjectId(0), font->getId());
    EXPECT_EQ(bundle->getVersionMinor(), 4u);
    bundle->release();
    font->release();
    EXPECT_TRUE(log.errors().empty()) << log.text();
}
