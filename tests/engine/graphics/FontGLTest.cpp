/*
 * Checks text measuring, layout and drawing through real GL with a synthetic font whose glyphs are
 * all 10 wide, so the expected positions can be worked out by hand. Each font is built from one
 * shared glyph table and one solid texture; a test then draws or measures, and reads back queued
 * vertices, recorded draw calls, uniforms or pixels. Text stays queued in the sprite batch of the
 * size variant that was picked until finish(), so vertex checks come before that call and pixel
 * checks after it. The last tests load a real font bundle instead, and are skipped when it has not
 * been generated.
 */
#include "graphics/Effect.h"
#include "core/FileSystem.h"
#include "graphics/Font.h"
#include "graphics/Material.h"
#include "graphics/MeshBatch.h"
#include "graphics/Pass.h"
#include "graphics/SpriteBatch.h"
#include "graphics/Technique.h"
#include "graphics/Texture.h"

#include "DrawingFixture.h"
#include "AllocationCount.h"
#include "GLDrawRecorder.h"
#include "LogCapture.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

using gameplay::Font;
using gameplay::FileSystem;
using gameplay::MeshBatch;
using gameplay::SpriteBatch;
using gameplay::Texture;
using gameplay::Vector4;
using gameplay::test::GLContext;
using gameplay::test::LogCapture;
using Strings = std::vector<std::string>;

namespace
{

// Characters 32 to 126, each 10 pixels wide at the font's size; u1 tells glyphs apart.
std::vector<Font::Glyph> glyphTable()
{
    // The count covers both ends: 126 - 32 + 1 = 95.
    std::vector<Font::Glyph> glyphs(95);
    for (unsigned int i = 0; i < glyphs.size(); ++i)
        glyphs[i] = Font::Glyph{32 + i, 10, {i / 100.0f, 1.0f, i / 100.0f + 0.01f, 0.0f}};
    // The v coordinates run from 1 to 0 and are the same for all glyphs, so u1 alone identifies
    // one: 'a' is code 97, index 65, u1 0.65.
    return glyphs;
}

// Inverse of the table's numbering, used to tell which character a quad came from. It holds for
// characters 32 to 126.
float u1Of(char c)
{
    return (c - 32) / 100.0f;
}

// Fixture that owns the texture and the fonts made through make(). A test that calls Font::create
// itself must release that font or push it onto fonts.
class FontTest : public gameplay::test::DrawingFixture
{
protected:
    // The surface is 256 x 64 pixels, which leaves room for three lines of size 20 in the picture
    // tests.
    FontTest() : DrawingFixture(256, 64) {}

    void SetUp() override
    {
        DrawingFixture::SetUp();
        // A skip or fatal failure in the base set-up does not stop this function by itself, and
        // without this return the texture would be created with no usable GL context.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Every texel is 255, so a glyph's whole quad is painted in the text colour and pixel
        // tests can compare exact values right up to its edges.
        std::vector<unsigned char> texels(16 * 16, 255);
        texture = Texture::create(Texture::ALPHA, 16, 16, texels.data(), true);
        // A fatal assertion, since every font here is built on this texture; when it fails in
        // SetUp the test body is not run.
        ASSERT_NE(texture, nullptr);
    }

    void TearDown() override
    {
        // gtest calls TearDown even after a skipped or failed SetUp, so the list may be empty and
        // the texture null.
        for (Font* font : fonts)
            font->release();
        if (texture)
            texture->release();
    }

    // Returns a font that the fixture releases in TearDown, or null if creation was refused.
    // Callers must not release the result themselves.
    Font* make(unsigned int size, Font::Format format = Font::BITMAP)
    {
        const std::vector<Font::Glyph> glyphs = glyphTable();
        Font* font = Font::create("Test", Font::PLAIN, size, glyphs.data(), static_cast<int>(glyphs.size()),
                                  texture, format);
        // A refused font must not reach the list, because TearDown calls release() on each entry
        // without a null check.
        if (font)
            fonts.push_back(font);
        return font;
    }

    // A font of the first size with the others as variants.
    Font* makeWithVariants(std::vector<unsigned int> sizes)
    {
        // The list must have at least one size. The first one becomes the main font, whose own
        // size is the one that size 0 stands for.
        Font* font = make(sizes[0]);
        for (size_t i = 1; i < sizes.size(); ++i)
        {
            const std::vector<Font::Glyph> glyphs = glyphTable();
            // The variant is handed straight to the main font and is not added to fonts, so the
            // fixture never releases it separately.
            font->addSizeVariant(Font::create("Test", Font::PLAIN, sizes[i], glyphs.data(), 95, texture,
                                              Font::BITMAP));
        }
        return font;
    }

    // Copies the queued vertices out of the batch, four per glyph. Being a copy, the result stays
    // valid when the batch is finished and filled again, which lets tests compare two draws.
    static std::vector<SpriteBatch::QuadVertex> quads(const SpriteBatch* batch)
    {
        const MeshBatch* mesh = batch->getMeshBatch();
        const auto* v = reinterpret_cast<const SpriteBatch::QuadVertex*>(mesh->getVertices());
        return std::vector<SpriteBatch::QuadVertex>(v, v + mesh->getVertexCount());
    }

    Texture* texture = nullptr;
    std::vector<Font*> fonts;
};

// Width is that of the widest line, height the number of lines times the size. "ab c" at 20 gives
// 12 + 12 + 10 + 12 = 46; "abc\nd" gives max(36, 12) = 36 by 2 x 20 = 40. An empty string measures
// 0 by 0, but a string of characters without glyphs still counts as one line.
TEST_F(FontTest, MeasuresAdvancesAndLines)
{
    Font* font = make(20);
    ASSERT_NE(font, nullptr);
    struct Row
    {
        const char* text;
        unsigned int size;
        unsigned int width, height;
    };
    const Row rows[] = {
        {"", 20, 0, 0},
        {" ", 17, 8, 17},                // space: half the size, rounded down
        {"\t", 17, 32, 17},              // tab: four spaces
        {"a", 20, 12, 20},               // 10 wide plus trunc(20 x 0.125)
        {"a", 10, 6, 10},                // scaled: floor(5 + 1)
        {"a", 0, 12, 20},                // 0 is the font's own size
        {"ab c", 20, 46, 20},
        {"a\n", 20, 12, 40},             // a newline adds a line even with nothing after it
        {"x\ry", 20, 24, 20},            // carriage return neither breaks nor adds width
        {"abc\nd", 20, 36, 40},
        {"\x01\x1f\x7f\x80\xff", 20, 0, 20}, // no glyphs: nothing to measure
    };
    for (const Row& row : rows)
    {
        // Neither 99 is an expected result, so an output that measureText leaves unwritten shows
        // up as a failure, even in the rows that expect 0.
        unsigned int width = 99, height = 99;
        font->measureText(row.text, row.size, &width, &height);
        EXPECT_EQ(width, row.width) << '"' << row.text << "\" at " << row.size;
        EXPECT_EQ(height, row.height) << '"' << row.text << "\" at " << row.size;
    }
}

// Traces the pen from x 3: 'a' advances 12 to 15, \x01 nothing, the space 10 to 25, where 'b'
// lands. The newline returns to x 3 and adds 20 to y, and the tab adds 4 x 10, which puts 'c' at
// 43, 25.
TEST_F(FontTest, DrawsGlyphQuadsFromThePenAndSkipsCharactersWithoutGlyphs)
{
    Font* font = make(20);
    font->drawText("a\x01 b\x80\n\tc", 3, 5, Vector4(1, 0, 0, 1));
    const auto v = quads(font->getSpriteBatch());
    // Three glyphs of four vertices each: spaces, tabs, newlines and characters without glyphs
    // queue no quad.
    ASSERT_EQ(v.size(), 12u);
    struct Expect
    {
        char c;
        float x, y;
    };
    const Expect expected[] = {{'a', 3, 5}, {'b', 25, 5}, {'c', 43, 25}};
    for (int i = 0; i < 3; ++i)
    {
        // Vertex 4 * i is the corner of quad i at the pen position, and 4 * i + 3 is the one
        // diagonally opposite, so their difference is the quad's size.
        EXPECT_FLOAT_EQ(v[4 * i].u, u1Of(expected[i].c)) << i;
        EXPECT_EQ(v[4 * i].x, expected[i].x) << i;
        EXPECT_EQ(v[4 * i].y, expected[i].y) << i;
        // The quad is width x scale wide and one size high.
        EXPECT_EQ(v[4 * i + 3].x - v[4 * i].x, 10.0f) << i;
        EXPECT_EQ(v[4 * i + 3].y - v[4 * i].y, 20.0f) << i;
    }
}

// Each line is laid out from its last character to its first, still advancing to the right from x
// 0, so "ab" puts 'b' at 0 and 'a' at 12. The order of the lines themselves does not change.
TEST_F(FontTest, RightToLeftWalksEachLineFromItsEnd)
{
    Font* font = make(20);
    font->drawText("ab\ncd", 0, 0, Vector4::one(), 0, true);
    const auto v = quads(font->getSpriteBatch());
    ASSERT_EQ(v.size(), 16u);
    const char order[] = {'b', 'a', 'd', 'c'};
    const float xs[] = {0, 12, 0, 12};
    const float ys[] = {0, 0, 20, 20};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(v[4 * i].u, u1Of(order[i])) << i;
        EXPECT_EQ(v[4 * i].x, xs[i]) << i;
        EXPECT_EQ(v[4 * i].y, ys[i]) << i;
    }
}

// With variants 10 and 20, asking for 14 is 4 away from one and 6 from the other, so 10 wins; 15
// is 5 from both and goes to 20. Sizes beyond either end go to the nearest one, and 0 means the
// main font's own size.
TEST_F(FontTest, SizesPickTheNearestVariantWithTiesToTheLarger)
{
    Font* font = makeWithVariants({10, 20});
    ASSERT_EQ(font->getSizeCount(), 2u);
    EXPECT_EQ(font->getSize(0), 10u);
    EXPECT_EQ(font->getSize(1), 20u);

    const struct
    {
        unsigned int asked, chosen;
    } rows[] = {{0, 10}, {10, 10}, {14, 10}, {15, 20}, {16, 20}, {100, 20}, {1, 10}};
    for (const auto& row : rows)
    {
        EXPECT_EQ(font->findClosestSize(static_cast<int>(row.asked))->getSize(), row.chosen) << row.asked;
        // The batch lookup has to agree with findClosestSize for the same request, otherwise text
        // would be queued in one batch while callers inspect another.
        EXPECT_EQ(font->getSpriteBatch(row.asked), font->findClosestSize(static_cast<int>(row.asked))->getSpriteBatch())
            << row.asked;
    }

    // Spacing belongs to each variant: the main font's change leaves size 20 alone.
    font->setCharacterSpacing(0.5f);
    // Size 20 keeps the default spacing: 10 + trunc(20 x 0.125) = 12. The main font now gives 10 +
    // trunc(10 x 0.5) = 15.
    unsigned int width = 0, height = 0;
    font->measureText("a", 20, &width, &height);
    EXPECT_EQ(width, 12u);
    font->measureText("a", 10, &width, &height);
    EXPECT_EQ(width, 15u);
}

// A variant's batch is started by the first text drawn into it, not by the font's start(), and
// finish() on the main font also ends the batches of its variants.
TEST_F(FontTest, FinishDrawsEveryStartedVariantAndNothingElse)
{
    Font* font = makeWithVariants({10, 20});
    SpriteBatch* small = font->getSpriteBatch(10);
    SpriteBatch* large = font->getSpriteBatch(20);
    // A start and finish with nothing drawn between them must leave both batches stopped.
    font->start();
    font->finish();
    EXPECT_FALSE(small->isStarted());
    EXPECT_FALSE(large->isStarted());

    // No start() comes before this call: drawText starts the batch it needs, and it must leave the
    // small one untouched.
    font->drawText("a", 0, 0, Vector4::one(), 20);
    EXPECT_FALSE(small->isStarted());
    EXPECT_TRUE(large->isStarted());
    EXPECT_EQ(large->getMeshBatch()->getVertexCount(), 4u);
    font->finish();
    EXPECT_FALSE(large->isStarted());

    // Size 0 and the own size queue the same quads.
    font->drawText("ab", 2, 3, Vector4::one(), 0);
    // Copied before finish(), while the vertices are still queued; the second draw then reuses the
    // same batch.
    const auto atZero = quads(small);
    font->finish();
    font->drawText("ab", 2, 3, Vector4::one(), 10);
    const auto atOwn = quads(small);
    font->finish();
    ASSERT_EQ(atZero.size(), atOwn.size());
    // Compares position and texture coordinates. The three-iterator std::equal reads as many
    // elements from the second range as the first has, which is why the sizes are asserted equal
    // beforehand.
    EXPECT_TRUE(std::equal(atZero.begin(), atZero.end(), atOwn.begin(), [](const auto& p, const auto& q) {
        return p.x == q.x && p.y == q.y && p.u == q.u && p.v == q.v;
    }));
}

// The table covers 32 to 126, so the checks sit on both sides of each end, followed by values far
// outside it.
TEST_F(FontTest, SupportsCharactersOfItsGlyphTableOnly)
{
    Font* font = make(20);
    EXPECT_FALSE(font->isCharacterSupported(31));
    EXPECT_TRUE(font->isCharacterSupported(32));
    EXPECT_TRUE(font->isCharacterSupported(126));
    EXPECT_FALSE(font->isCharacterSupported(127));
    EXPECT_FALSE(font->isCharacterSupported(-96));
    // Far below the table, where subtracting its first character would overflow.
    EXPECT_FALSE(font->isCharacterSupported(INT_MIN));
    // The highest value for which subtracting 32 still overflows: INT_MIN + 31 - 32 lies one below
    // INT_MIN, and a wrapped result would be a large positive number.
    EXPECT_FALSE(font->isCharacterSupported(INT_MIN + 31));
    EXPECT_FALSE(font->isCharacterSupported(INT_MAX));
}

// Names must match exactly, including case. An unknown name logs a warning and falls back to
// ALIGN_TOP_LEFT, while null gives the same default silently.
TEST_F(FontTest, JustifyNames)
{
    const struct
    {
        const char* name;
        Font::Justify value;
    } rows[] = {
        {"ALIGN_LEFT", Font::ALIGN_LEFT},
        {"ALIGN_HCENTER", Font::ALIGN_HCENTER},
        {"ALIGN_RIGHT", Font::ALIGN_RIGHT},
        {"ALIGN_TOP", Font::ALIGN_TOP},
        {"ALIGN_VCENTER", Font::ALIGN_VCENTER},
        {"ALIGN_BOTTOM", Font::ALIGN_BOTTOM},
        {"ALIGN_TOP_LEFT", Font::ALIGN_TOP_LEFT},
        {"ALIGN_VCENTER_LEFT", Font::ALIGN_VCENTER_LEFT},
        {"ALIGN_BOTTOM_LEFT", Font::ALIGN_BOTTOM_LEFT},
        {"ALIGN_TOP_HCENTER", Font::ALIGN_TOP_HCENTER},
        {"ALIGN_VCENTER_HCENTER", Font::ALIGN_VCENTER_HCENTER},
        {"ALIGN_BOTTOM_HCENTER", Font::ALIGN_BOTTOM_HCENTER},
        {"ALIGN_TOP_RIGHT", Font::ALIGN_TOP_RIGHT},
        {"ALIGN_VCENTER_RIGHT", Font::ALIGN_VCENTER_RIGHT},
        {"ALIGN_BOTTOM_RIGHT", Font::ALIGN_BOTTOM_RIGHT},
    };
    LogCapture log;
    for (const auto& row : rows)
        EXPECT_EQ(Font::getJustify(row.name), row.value) << row.name;
    EXPECT_EQ(Font::getJustify(nullptr), Font::ALIGN_TOP_LEFT);
    // Checked before the bad names are tried, because the capture keeps collecting and the later
    // comparison expects exactly two warnings.
    EXPECT_TRUE(log.warnings().empty());

    EXPECT_EQ(Font::getJustify("align_top_left"), Font::ALIGN_TOP_LEFT);
    EXPECT_EQ(Font::getJustify("ALIGN_CENTER"), Font::ALIGN_TOP_LEFT);
    EXPECT_EQ(log.warnings(),
              (Strings{"getJustify -- Invalid alignment string: 'align_top_left'. Defaulting to ALIGN_TOP_LEFT.",
                       "getJustify -- Invalid alignment string: 'ALIGN_CENTER'. Defaulting to ALIGN_TOP_LEFT."}));
    // Pins the numeric values of two combined constants; renumbering the enum would pass the name
    // table above, which compares constants with themselves.
    EXPECT_EQ(Font::ALIGN_VCENTER_HCENTER, 34);
    EXPECT_EQ(Font::ALIGN_BOTTOM_RIGHT, 68);
}

// A refused creation must not keep a reference to the texture, and a successful one must give all
// of its references back when the font is released.
TEST_F(FontTest, CreationRefusesSizeZeroAndKeepsTheCallersTexture)
{
    const unsigned int before = texture->getRefCount();
    LogCapture log;
    EXPECT_EQ(make(0), nullptr);
    EXPECT_EQ(log.warnings(), (Strings{"create -- Font size must be greater than 0."}));
    EXPECT_EQ(texture->getRefCount(), before);

    const std::vector<Font::Glyph> glyphs = glyphTable();
    // Created directly instead of through make(), because the test releases this font itself and
    // TearDown would otherwise release it a second time.
    Font* font = Font::create("Test", Font::PLAIN, 20, glyphs.data(), 95, texture, Font::BITMAP);
    ASSERT_NE(font, nullptr);
    // How many references a live font holds is left open; the exact comparison comes after
    // release(), when the count must be back at its starting value.
    EXPECT_GT(texture->getRefCount(), before);
    EXPECT_EQ(font->getCharacterSpacing(), 0.125f);
    EXPECT_EQ(font->getSpriteBatch()->getSampler()->getTexture(), texture);
    font->release();
    EXPECT_EQ(texture->getRefCount(), before);
}

// The u_cutoff uniform exists in the shader of a distance field font and not in that of a bitmap
// font. Its value is read back from GL after a draw, so the test covers the upload and not just
// the material parameter.
TEST_F(FontTest, DistanceFieldFontsSetTheCutoffForEachGlyph)
{
    Font* font = make(20, Font::DISTANCE_FIELD);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getFormat(), Font::DISTANCE_FIELD);
    // Follows the batch's material down to the compiled effect of its first pass.
    gameplay::Effect* effect = font->getSpriteBatch()->getMaterial()->getTechnique()->getPassByIndex(0)->getEffect();
    ASSERT_NE(effect->getUniform("u_cutoff"), nullptr);

    font->drawText("a", 0, 0, Vector4::one());
    font->finish();
    // finish() issues the draw and leaves the program current, so GL can be asked for it here.
    // Nothing else may be drawn before the uniform is read.
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    // Starts at 0, so a query that writes nothing cannot pass for the expected 1.
    GLfloat cutoff[2] = {0, 0};
    glGetUniformfv(static_cast<GLuint>(program),
                   glGetUniformLocation(static_cast<GLuint>(program), "u_cutoff"), cutoff);
    EXPECT_EQ(cutoff[0], 1.0f);
    EXPECT_EQ(cutoff[1], 1.0f);

    // Bitmap fonts compile without the define.
    Font* bitmap = make(20);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->getSpriteBatch()->getMaterial()->getTechnique()->getPassByIndex(0)->getEffect()->getUniform(
                  "u_cutoff"),
              nullptr);
}

// "abc def" in a 60-pixel-wide area: two lines of 36 pixels, each starting at
// 20 + (60 - 36) / 2 = 32; glyphs 10 wide with 2 pixels between them.
TEST_F(FontTest, WrappedCentredTextLandsOnItsLines)
{
    Font* font = make(20);
    ASSERT_NE(font, nullptr);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // On one line the text would be 36 + 10 + 36 = 82 wide, more than 60, so it breaks at the
    // space. The lines then start at y 4 and 24.
    font->drawText("abc def", gameplay::Rectangle(20, 4, 60, 56), Vector4(1, 0, 0, 1), 20, Font::ALIGN_TOP_HCENTER,
                   true);
    font->finish();
    const std::string picture = savePicture("Font_wrappedCentred");

    const GLContext::Pixel red{255, 0, 0, 255};
    const GLContext::Pixel black{0, 0, 0, 255};
    for (unsigned int line = 0; line < 2; ++line)
    {
        const unsigned int y = 4 + 20 * line;
        for (unsigned int glyph = 0; glyph < 3; ++glyph)
        {
            const unsigned int x = 32 + 12 * glyph;
            // Samples the middle, then a point in the first column near the top and one in the
            // last column near the bottom, so a quad that is shifted or too small fails as well as
            // a missing one.
            EXPECT_EQ(at(x + 5, y + 10), red) << "line " << line << " glyph " << glyph << picture;
            EXPECT_EQ(at(x, y + 1), red) << "line " << line << " glyph " << glyph << picture;
            EXPECT_EQ(at(x + 9, y + 18), red) << "line " << line << " glyph " << glyph << picture;
            // The gap after the glyph.
            EXPECT_EQ(at(x + 10, y + 10), black) << "line " << line << " glyph " << glyph << picture;
        }
        // The line occupies x 32 to 67 including the spacing after its last glyph, so 31 and 68
        // are the first columns outside it.
        EXPECT_EQ(at(31, y + 10), black) << "left of line " << line << picture;
        EXPECT_EQ(at(58 + 10, y + 10), black) << "right of line " << line << picture;
    }
    // Column 37 runs through the first glyph of both lines. Row 2 is above the area's top at 4,
    // and row 46 is below the second line, which ends at row 43.
    EXPECT_EQ(at(37, 2), black) << picture;
    EXPECT_EQ(at(37, 46), black) << picture;
}

// A prepared text holds its own quads and a reference to the font that made it, so it can be drawn
// repeatedly and through any font. The reference is given back when the text is deleted.
TEST_F(FontTest, PreparedTextKeepsItsQuadsAndItsFont)
{
    Font* font = make(20);
    Font* other = make(20);
    ASSERT_NE(other, nullptr);
    const gameplay::Rectangle area(0, 0, 200, 64);
    const unsigned int references = font->getRefCount();
    Font::Text* text = font->createText("ab c", area, Vector4(0, 1, 0, 1));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->getText(), "ab c");
    EXPECT_EQ(font->getRefCount(), references + 1);

    // Drawn through another font, it still goes to the batch of the font that made it.
    other->drawText(text);
    EXPECT_FALSE(other->getSpriteBatch()->isStarted());
    const MeshBatch* mesh = font->getSpriteBatch()->getMeshBatch();
    // "ab c" has three visible glyphs, the space having no quad: 3 x 4 = 12 vertices. As one strip
    // they take 3 x 4 indices plus 2 for each of the two joins, 16 in all.
    ASSERT_EQ(mesh->getVertexCount(), 12u);
    ASSERT_EQ(mesh->getIndexCount(), 16u);
    const std::vector<unsigned short> strip(mesh->getIndices(), mesh->getIndices() + 16);
    // The repeated indices 3, 4 and 7, 8 form triangles without area, which join separate quads
    // into a single strip without drawing anything between them.
    EXPECT_EQ(strip, (std::vector<unsigned short>{0, 1, 2, 3, 3, 4, 4, 5, 6, 7, 7, 8, 8, 9, 10, 11}));
    const auto prepared = quads(font->getSpriteBatch());
    font->finish();

    // The same quads as drawing into the area.
    font->drawText("ab c", area, Vector4(0, 1, 0, 1));
    const auto drawn = quads(font->getSpriteBatch());
    font->finish();
    ASSERT_EQ(prepared.size(), drawn.size());
    for (size_t i = 0; i < drawn.size(); ++i)
    {
        EXPECT_EQ(prepared[i].x, drawn[i].x) << i;
        EXPECT_EQ(prepared[i].y, drawn[i].y) << i;
        EXPECT_EQ(prepared[i].u, drawn[i].u) << i;
        EXPECT_EQ(prepared[i].g, 1.0f) << i;
    }
    // The text is deleted while the font is still alive, and the count returning to its earlier
    // value shows that the text took exactly one reference.
    delete text;
    EXPECT_EQ(font->getRefCount(), references);

    // A text of a string alone draws nothing.
    Font::Text bare("ab");
    EXPECT_STREQ(bare.getText(), "ab");
    font->drawText(&bare);
    font->drawText(static_cast<Font::Text*>(nullptr));
    EXPECT_FALSE(font->getSpriteBatch()->isStarted());
}

// A prepared text of more glyphs than one sprite batch holds (about 10,900)
// is drawn whole, in strips the batch takes.
TEST_F(FontTest, PreparedTextLongerThanABatchIsDrawnWhole)
{
    Font* font = make(20);
    ASSERT_NE(font, nullptr);
    const unsigned int glyphs = 12000;
    const std::string line(glyphs, 'a');
    std::unique_ptr<Font::Text> text(
        font->createText(line.c_str(), gameplay::Rectangle(0, 0, 1e6f, 64), Vector4::one(), 20, Font::ALIGN_TOP_LEFT,
                         false));
    ASSERT_NE(text, nullptr);
    // Left queued on purpose: the long text has to follow glyphs already in the batch without
    // losing them.
    font->drawText("before", gameplay::Rectangle(0, 0, 200, 64), Vector4::one());

    LogCapture log;
    // Must exist before anything is flushed. Since the six earlier glyphs are still queued at this
    // point, their draw call is recorded too.
    gameplay::test::DrawRecorder draws;
    font->drawText(text.get());
    font->finish();
    EXPECT_EQ(log.text(), "");
    // Each strip of n quads has 6n - 2 indices; the six glyphs queued before come first.
    unsigned int quads = 0;
    for (const gameplay::test::DrawCall& call : draws.calls())
    {
        EXPECT_EQ(call.mode, static_cast<GLenum>(GL_TRIANGLE_STRIP));
        // Inverts the index count of a strip: six quads have 6 x 6 - 2 = 34 indices, and (34 + 2)
        // / 6 gives 6 again.
        quads += (static_cast<unsigned int>(call.count) + 2) / 6;
    }
    EXPECT_EQ(quads, glyphs + 6);
    EXPECT_GT(draws.calls().size(), 2u);
}

// Prepared and direct drawing differ at the top edge. In the first row three lines of 20 are
// aligned to the bottom of a 30-high area and start at y -30, -10 and 10: the prepared text keeps
// the last one alone, while direct drawing also shows the part of the second that reaches into the
// area. With an explicit clip both give the same count.
TEST_F(FontTest, PreparedTextLeavesOutLinesAboveAndGlyphsOutsideTheClip)
{
    Font* font = make(20);
    struct Row
    {
        const char* name;
        const char* text;
        gameplay::Rectangle area;
        Font::Justify justify;
        bool clipped;
        gameplay::Rectangle clip;
        unsigned int prepared, drawn;
    };
    const Row rows[] = {
        {"a line starting above the area", "a\nb\nc", gameplay::Rectangle(0, 0, 100, 30), Font::ALIGN_BOTTOM_LEFT,
         false, gameplay::Rectangle(), 1, 2},
        {"a glyph wholly outside the clip", "ab", gameplay::Rectangle(0, 0, 100, 30), Font::ALIGN_TOP_LEFT, true,
         gameplay::Rectangle(11, 0, 100, 100), 1, 1},
        {"every glyph outside the clip", "ab", gameplay::Rectangle(0, 0, 100, 30), Font::ALIGN_TOP_LEFT, true,
         gameplay::Rectangle(50, 50, 10, 10), 0, 0},
    };
    for (const Row& row : rows)
    {
        // A null clip is passed for the row without one, because its empty rectangle would
        // otherwise be taken as a clip.
        const gameplay::Rectangle* clip = row.clipped ? &row.clip : nullptr;
        std::unique_ptr<Font::Text> text(
            font->createText(row.text, row.area, Vector4::one(), 20, row.justify, true, false, clip));
        font->drawText(text.get());
        EXPECT_EQ(font->getSpriteBatch()->getMeshBatch()->getVertexCount(), 4 * row.prepared) << row.name;
        // No quads means no indices; the formula 6n - 2 would wrap around in unsigned arithmetic
        // for n = 0.
        EXPECT_EQ(font->getSpriteBatch()->getMeshBatch()->getIndexCount(),
                  row.prepared ? 6 * row.prepared - 2 : 0)
            << row.name;
        // Empties the batch so that the counts after the direct draw do not include the prepared
        // quads.
        font->finish();
        font->drawText(row.text, row.area, Vector4::one(), 20, row.justify, true, false, clip);
        EXPECT_EQ(font->getSpriteBatch()->getMeshBatch()->getVertexCount(), 4 * row.drawn) << row.name;
        font->finish();
    }

    // A clipped glyph keeps the part inside, with its share of the texture.
    const gameplay::Rectangle clip(5, 0, 100, 100);
    std::unique_ptr<Font::Text> text(
        font->createText("a", gameplay::Rectangle(0, 0, 100, 30), Vector4::one(), 20, Font::ALIGN_TOP_LEFT, true,
                         false, &clip));
    font->drawText(text.get());
    const auto v = quads(font->getSpriteBatch());
    font->finish();
    ASSERT_EQ(v.size(), 4u);
    // The glyph spans x 0 to 10 and the clip begins at 5, so half of it is left. The texture
    // coordinate moves by the same half of the glyph's 0.01 share: 0.65 + 0.005.
    EXPECT_EQ(v[0].x, 5.0f);
    EXPECT_EQ(v[3].x, 10.0f);
    EXPECT_FLOAT_EQ(v[0].u, u1Of('a') + 0.005f);
}

TEST_F(FontTest, AreaOperationsUseTheNearestVariant)
{
    // Glyphs are 10 wide in both tables: at size 20 the 20 variant advances
    // 12, where the 10 font scaled up would advance 22.
    Font* font = makeWithVariants({10, 20});
    const gameplay::Rectangle area(0, 0, 200, 60);
    font->drawText("ab", area, Vector4::one(), 20);
    // The main font has size 10, and its batch must stay idle when the size 20 variant takes the
    // text.
    EXPECT_FALSE(font->getSpriteBatch()->isStarted());
    const auto v = quads(font->getSpriteBatch(20));
    font->finish();
    ASSERT_EQ(v.size(), 8u);
    // Vertex 4 is the first corner of 'b', so its x is the advance of 'a'.
    EXPECT_EQ(v[4].x, 12.0f);

    gameplay::Rectangle bounds;
    font->measureText("ab", area, 20, &bounds);
    EXPECT_EQ(bounds.width, 24.0f);
    EXPECT_EQ(bounds.height, 20.0f);
    // Size 0 is the main font's own size, 10, where a glyph advances 10 + trunc(10 x 0.125) = 11,
    // hence 22 for two.
    font->measureText("ab", area, 0, &bounds, Font::ALIGN_TOP_LEFT, false);
    EXPECT_EQ(bounds.width, 22.0f);
    EXPECT_EQ(bounds.height, 20.0f);

    gameplay::Vector2 location;
    // Index 1 is 'b', which starts after one advance of 12 at size 20.
    EXPECT_EQ(font->getLocationAtIndex("ab", area, 20, &location, 1), 1);
    EXPECT_EQ(location.x, 12.0f);
    // At the own size 'b' starts at 11, so x 12 already falls inside it. The location returned is
    // where that character starts, not the point that was asked about.
    EXPECT_EQ(font->getIndexAtLocation("ab", area, 0, gameplay::Vector2(12, 5), &location), 1);
    EXPECT_EQ(location.x, 11.0f);

    std::unique_ptr<Font::Text> text(font->createText("ab", area, Vector4::one(), 20));
    font->drawText(text.get());
    EXPECT_TRUE(font->getSpriteBatch(20)->isStarted());
    EXPECT_FALSE(font->getSpriteBatch()->isStarted());
    font->finish();
}

// The cutoff is a vector value, and setting one allocates: it is set once
// per draw, so a long line costs no more allocations than a short one.
TEST_F(FontTest, DistanceFieldCutoffIsSetOncePerDraw)
{
    // A distance field font is needed here, since it is the kind whose shader has the cutoff.
    Font* font = make(20, Font::DISTANCE_FIELD);
    ASSERT_NE(font, nullptr);
    font->start();
    // The batch's arrays grow to the longest line and the parameter exists from here on.
    font->drawText("abcdefghijklmnopqrstuvwxyz", 0, 0, Vector4::one());
    font->finish();

    auto allocationsFor = [font](const char* text) {
        // start() comes before the counter exists and finish() after it has been read, so only the
        // allocations of drawText itself are compared.
        font->start();
        gameplay::test::AllocationCount count;
        font->drawText(text, 0, 0, Vector4::one());
        const unsigned long allocations = count.allocations();
        font->finish();
        return allocations;
    };
    EXPECT_EQ(allocationsFor("abcdefghijklmnopqrstuvwxyz"), allocationsFor("a"));
    // Equal counts alone would also allow a constant but larger cost; this limits a draw to the
    // one allocation for the cutoff.
    EXPECT_LE(allocationsFor("a"), 1u);
}

// The generated game font, read through the bundle.
class GameFontTest : public FontTest
{
protected:
    void SetUp() override
    {
        FontTest::SetUp();
        // Returning from the base SetUp does not end this one, so its skip or failure has to be
        // checked again here.
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!FileSystem::fileExists("res/Font.gpb"))
            GTEST_SKIP() << "res/Font.gpb has not been generated in the build's resource folder";
    }
};

// Creating a font from a path that is already loaded returns the same object with one more
// reference, whether its id is given or left out. Every create therefore needs its own release.
TEST_F(GameFontTest, BundleFontsAreSharedByPathAndId)
{
    Font* font = Font::create("res/Font.gpb");
    ASSERT_NE(font, nullptr);
    const unsigned int count = font->getRefCount();
    EXPECT_STREQ(font->getPath(), "res/Font.gpb");
    Font* again = Font::create("res/Font.gpb", font->getId());
    EXPECT_EQ(again, font);
    EXPECT_EQ(font->getRefCount(), count + 1);
    Font* anyId = Font::create("res/Font.gpb");
    EXPECT_EQ(anyId, font);
    anyId->release();
    again->release();

    EXPECT_GT(font->getSizeCount(), 1u);
    // The sizes of a bundle font are listed in strictly ascending order, so no size appears twice.
    for (unsigned int i = 1; i < font->getSizeCount(); ++i)
        EXPECT_GT(font->getSize(i), font->getSize(i - 1));
    font->release();

    LogCapture log;
    EXPECT_EQ(Font::create("res/Missing.gpb"), nullptr);
    const Strings warnings = log.warnings();
    // Searches the list instead of comparing it whole, because a missing file may cause other
    // warnings besides this one.
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), "create -- Failed to load font bundle 'res/Missing.gpb'."),
              warnings.end());
}

// Draws with the real font and scans the whole surface, checking that the text stays in the cell
// measureText predicted and is not upside down.
TEST_F(GameFontTest, TextLandsInItsTopLeftRectangle)
{
    Font* font = Font::create("res/Font.gpb");
    ASSERT_NE(font, nullptr);
    // Handing the font to the fixture gets it released even when a fatal assertion ends the test
    // early.
    fonts.push_back(font);

    const char* const text = "TIME: 12.5";
    const int x = 10, y = 20;
    const unsigned int size = 24;
    unsigned int width = 0, height = 0;
    font->measureText(text, size, &width, &height);
    ASSERT_GT(width, 0u);
    ASSERT_EQ(height, size);

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    font->drawText(text, x, y, Vector4(1, 1, 0, 1), size);
    font->finish();
    const std::string picture = savePicture("Font_time");

    // Every lit pixel lies in the text's cell; something is lit.
    unsigned int lit = 0, outside = 0;
    unsigned int periodTop = gl.height(), periodBottom = 0;
    unsigned int periodLeft = 0;
    // The width of the text before the period gives the column where the period starts. height is
    // overwritten here, after its one use above.
    font->measureText("TIME: 12", size, &periodLeft, &height);
    for (unsigned int py = 0; py < gl.height(); ++py)
    {
        for (unsigned int px = 0; px < gl.width(); ++px)
        {
            const GLContext::Pixel p = at(px, py);
            if (p.r < 128)
                continue;
            ++lit;
            // The text is yellow on black, so a lit pixel with any blue in it did not get its
            // colour from the text.
            EXPECT_EQ(p.b, 0) << px << ", " << py;
            const bool inside = px >= static_cast<unsigned int>(x) && px < x + width &&
                                py >= static_cast<unsigned int>(y) && py < y + size;
            if (!inside)
                ++outside;
            // The period, between "2" and "5".
            if (px >= x + periodLeft && px < x + periodLeft + size / 4)
            {
                periodTop = std::min(periodTop, py);
                periodBottom = std::max(periodBottom, py);
            }
        }
    }
    // Without this a blank picture would pass the check for pixels outside the cell.
    EXPECT_GT(lit, 50u) << picture;
    EXPECT_EQ(outside, 0u) << picture;
    // Upright: the period sits in the lower half of the cell.
    EXPECT_GE(periodTop, y + size / 2) << picture;
    EXPECT_LT(periodBottom, y + size) << picture;
}

}
