#include "scene/Bundle.h"
#include "BundleWriter.h"
#include "core/FileSystem.h"
#include "graphics/Font.h"
#include "graphics/TextLayout.h"
#include "GLContext.h"
#include "LogCapture.h"
#include "MathPrint.h"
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

// Two glyphs (space and '!') whose widths tell the sizes apart, over a 32 x 2 texture (no
// glyph is wider than its texture) whose first texel tells them apart too.
BundleWriter::FontSize fontSize(uint32_t size, uint32_t format = 0)
{
    BundleWriter::FontSize s;
    s.size = size;
    s.characterSet = " !";
    s.glyphs = {{32, size / 4, 0.0f, 0.0f, 0.5f, 1.0f}, {33, size / 2, 0.5f, 0.0f, 1.0f, 1.0f}};
    s.width = 32;
    s.height = 2;
    for (unsigned int i = 0; i < s.width * s.height; ++i)
        s.texels.push_back(static_cast<uint8_t>(i == 0 ? size : i * 4));
    s.format = format;
    return s;
}

std::vector<unsigned char> texelsOf(const Font* font)
{
    Texture* texture = font->getSpriteBatch()->getSampler()->getTexture();
    std::vector<unsigned char> texels(size_t(texture->getWidth()) * texture->getHeight());
    glBindTexture(GL_TEXTURE_2D, texture->getHandle());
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
        log.clear();
        BundleWriter w(1, row.minor);
        ASSERT_TRUE(w.addFont("f", "Family", Font::BOLD, row.sizes));
        const std::string path = files.path() + "v" + std::to_string(row.minor) + ".gpb";
        ASSERT_TRUE(w.save(path));

        Bundle* bundle = Bundle::create(path.c_str());
        ASSERT_NE(bundle, nullptr);
        Font* font = bundle->loadFont("f");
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
    EXPECT_FALSE(font->isCharacterSupported(127));

    for (unsigned int size : {25u, 213u})
    {
        Font* variant = font->findClosestSize(static_cast<int>(size));
        Texture* texture = variant->getSpriteBatch()->getSampler()->getTexture();
        const unsigned int w = texture->getWidth();
        const unsigned int h = texture->getHeight();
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
    EXPECT_STREQ(bundle->getObjectId(0), font->getId());
    EXPECT_EQ(bundle->getVersionMinor(), 4u);
    bundle->release();
    font->release();
    EXPECT_TRUE(log.errors().empty()) << log.text();
}

// Glyph widths, drawing sizes and spacings that leave the ranges the layout counts in: a glyph
// wider than its texture is refused when read; a wide glyph drawn far larger than its font, and
// a spacing that takes advances below 0, lay out and measure within clamped bounds.
TEST_F(BundleFontTest, GlyphWidthsSizesAndSpacingsOutOfRangeAreRefusedOrClamped)
{
    const unsigned int limit = gameplay::TextLayout::PIXEL_LIMIT;
    struct Row
    {
        const char* what;
        uint32_t glyphWidth;
        uint32_t textureWidth;
        uint32_t fontSize;
        unsigned int drawSize;
        float spacing;
        std::string error;
        // What measureText gives for "!!!" at drawSize, and in a 100 x 100 area, ignoring it.
        unsigned int width, height;
        gameplay::Rectangle bounds;
    };
    const std::string path = files.path() + "f.gpb";
    const Row rows[] = {
        {"a glyph wider than its texture", 0x80000000u, 4, 16, 16, 0.125f,
         "loadFont -- Glyph 1 of font 'f' is 2147483648 pixels wide, wider than its texture (4) in bundle '" + path +
             "'.",
         0, 0, {}},
        {"a glyph as wide as its texture, drawn at the largest size", 32, 32, 1, 0x7fffffffu, 0.125f, "", limit, limit,
         gameplay::Rectangle(0, 0, float(limit), float(2 * limit))},
        {"a spacing that takes the pen back", 1, 4, 8, 8, -0.5f, "", 0, 8, gameplay::Rectangle(0, 0, 0, 0)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        log.clear();
        BundleWriter::FontSize size = fontSize(row.fontSize);
        size.glyphs[1].width = row.glyphWidth;
        size.width = row.textureWidth;
        size.height = 1;
        size.texels.assign(row.textureWidth, 255);
        BundleWriter w(1, 4);
        ASSERT_TRUE(w.addFont("f", "Family", 0, {size}));
        ASSERT_TRUE(w.save(path));
        Bundle* bundle = Bundle::create(path.c_str());
        ASSERT_NE(bundle, nullptr);
        Font* font = bundle->loadFont("f");
        bundle->release();
        if (!row.error.empty())
        {
            EXPECT_EQ(font, nullptr);
            EXPECT_EQ(log.errors(), std::vector<std::string>{row.error});
            continue;
        }
        ASSERT_NE(font, nullptr) << log.text();
        font->setCharacterSpacing(row.spacing);

        unsigned int width = 0;
        unsigned int height = 0;
        font->measureText("!!!", row.drawSize, &width, &height);
        EXPECT_EQ(width, row.width);
        EXPECT_EQ(height, row.height);
        const gameplay::Rectangle area(0, 0, 100, 100);
        gameplay::Rectangle bounds;
        font->measureText("!!!", area, row.drawSize, &bounds, Font::ALIGN_TOP_LEFT, false, true);
        EXPECT_EQ(bounds, row.bounds);
        // Every other layout walk of the same text and size runs clean under the sanitizers.
        for (bool wrap : {false, true})
        {
            font->measureText("!!! !!!\n!", area, row.drawSize, &bounds, Font::ALIGN_BOTTOM_RIGHT, wrap, false);
            gameplay::Vector2 location;
            font->getIndexAtLocation("!!! !!!", area, row.drawSize, gameplay::Vector2(50, 50), &location,
                                     Font::ALIGN_VCENTER_HCENTER, wrap, false);
            font->getLocationAtIndex("!!! !!!", area, row.drawSize, &location, 5, Font::ALIGN_TOP_LEFT, wrap, true);
            font->drawText("!!! !!!", area, gameplay::Vector4::one(), row.drawSize, Font::ALIGN_TOP_LEFT, wrap, false);
            delete font->createText("!!!\n!!!", area, gameplay::Vector4::one(), row.drawSize, Font::ALIGN_TOP_LEFT,
                                    wrap, false);
        }
        font->drawText("!!!\t!\n!", 10, 10, gameplay::Vector4::one(), row.drawSize);
        font->finish();
        EXPECT_TRUE(log.errors().empty()) << log.text();
        font->release();
    }
}

namespace
{

// A bundle of one-size fonts, each id with its size, in this order; "n" names a node reference too.
std::string fontBundle(const std::vector<std::pair<std::string, uint32_t>>& fonts, bool node = false)
{
    BundleWriter w(1, 4);
    if (node)
        w.addReference("n", BundleWriter::NODE, 15);
    for (const auto& font : fonts)
        w.addFont(font.first, "Family", 0, {fontSize(font.second)});
    return w.bytes();
}

}

// Fonts made by path and id while another font of the bundle lives read
// their record where the file has it now: the same font, or the same
// errors, as the bundle read afresh gives.
TEST_F(BundleFontTest, AFontOfABundleAnotherFontOfWhichLivesIsReadAsTheFileIsNow)
{
    struct Row
    {
        const char* what;
        std::string after;
        const char* id;
        // 0: no font.
        unsigned int size;
    };
    const std::string before = fontBundle({{"a", 12}, {"b", 24}}, true);
    const Row rows[] = {
        {"the file as it was", before, "b", 24},
        {"its records in the other order", fontBundle({{"b", 24}, {"a", 12}}, true), "b", 24},
        {"a font put before the others", fontBundle({{"c", 36}, {"a", 12}, {"b", 24}}, true), "b", 24},
        {"the record changed in place", fontBundle({{"a", 12}, {"b", 28}}, true), "b", 28},
        {"the id gone", fontBundle({{"a", 12}, {"c", 24}}, true), "b", 0},
        // Its size, header and b's entry as they were: a full read finds the first b.
        {"an earlier entry given the id b, over a's record", fontBundle({{"b", 12}, {"b", 24}}, true), "b", 12},
        {"an id the bundle lacks", before, "z", 0},
        {"the id of a node", before, "n", 0},
    };
    const std::string path = files.path() + "fonts.gpb";
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        files.write("fonts.gpb", row.after);
        log.clear();
        Font* fresh = Font::create(path.c_str(), row.id);
        const std::vector<std::string> freshErrors = log.errors();
        EXPECT_EQ(fresh ? fresh->getSize() : 0u, row.size);
        if (fresh)
            fresh->release();

        files.write("fonts.gpb", before);
        Font* kept = Font::create(path.c_str(), "a");
        ASSERT_NE(kept, nullptr) << log.text();
        files.rewrite("fonts.gpb", row.after);
        log.clear();
        Font* font = Font::create(path.c_str(), row.id);
        EXPECT_EQ(log.errors(), freshErrors);
        EXPECT_EQ(font ? font->getSize() : 0u, row.size);
        if (font)
        {
            EXPECT_STREQ(font->getId(), row.id);
            EXPECT_EQ(Font::create(path.c_str(), row.id), font) << "cached";
            font->release();
            font->release();
        }
        EXPECT_EQ(Font::create(path.c_str()), kept) << "the first made of the path";
        kept->release();
        kept->release();
    }
}

// 4,000 fonts of one bundle, each made by id (seconds when each read the
// bundle's reference table): each from its own record, each once.
TEST_F(BundleFontTest, ManyFontsOfOneBundleAreEachReadFromTheirRecord)
{
    const unsigned int count = 4000;
    BundleWriter w(1, 4);
    for (unsigned int i = 0; i < count; ++i)
        ASSERT_TRUE(w.addFont("f" + std::to_string(i), "Family" + std::to_string(i), 0, {fontSize(8 + i % 50)}));
    const std::string path = files.write("many.gpb", w.bytes());

    std::vector<Font*> fonts;
    for (unsigned int i = 0; i < count; ++i)
    {
        fonts.push_back(Font::create(path.c_str(), ("f" + std::to_string(i)).c_str()));
        ASSERT_NE(fonts.back(), nullptr) << i << log.text();
        EXPECT_EQ(fonts.back()->getFamily(), "Family" + std::to_string(i));
        EXPECT_EQ(fonts.back()->getSize(), 8 + i % 50);
    }
    EXPECT_EQ(Font::create(path.c_str(), "f3999"), fonts.back());
    EXPECT_EQ(Font::create(path.c_str()), fonts.front());
    fonts.back()->release();
    fonts.front()->release();
    for (Font* font : fonts)
        font->release();
    EXPECT_TRUE(log.messages().empty()) << log.text();
}
