/*
 * A small made-up glyph table with round widths lets text layout be checked by hand calculation,
 * without a font file or GL. Placement is written out as strings of characters and positions,
 * while measuring is compared as rectangles. The lookups between character index and location
 * share the Case type with the drawing walk, so tests can demand that what is drawn, what is found
 * by index and what is found by point agree. The remaining tests cover scaled metrics and areas
 * too far out for pixel arithmetic.
 */
#include "graphics/TextLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using gameplay::Font;
using gameplay::Rectangle;
using gameplay::TextLayout;
using gameplay::Vector2;

namespace
{

// Characters 32 to 126 of a font made for 20 pixels: 10 wide, 'i' 5 and 'm' 16.
// With the default spacing (0.125) at size 20 they advance 12, 7 and 18; a
// space advances 10 and a tab 40.
std::vector<Font::Glyph> glyphTable()
{
    // One glyph for each code from 32 to 126, stored at index code - 32: a space is at 0 and '~'
    // at 94. MetricsOfTheSizeAskedFor relies on this order.
    std::vector<Font::Glyph> glyphs(95);
    for (unsigned int i = 0; i < glyphs.size(); ++i)
    {
        const char c = static_cast<char>(32 + i);
        const unsigned int width = c == 'i' ? 5 : c == 'm' ? 16 : 10;
        glyphs[i] = Font::Glyph{32 + i, width, {0, 1, 1, 0}};
    }
    return glyphs;
}

// Every layout is given a pointer into this table, so it has to live as long as the tests run and
// must not be resized.
const std::vector<Font::Glyph> GLYPHS = glyphTable();

// The 20 passed along is the size the glyphs were made for, while the parameter is the size
// wanted; 0 selects the font's own size.
TextLayout layoutAt(unsigned int size = 20)
{
    return TextLayout(GLYPHS.data(), static_cast<int>(GLYPHS.size()), 20, 0.125f, size);
}

// The placed glyphs as "<char><x>,<y>" separated by spaces.
std::string placed(const char* text, const Rectangle& area, int justify, bool wrap, bool rightToLeft,
                   TextLayout::Top top = TextLayout::KEEP_LINE_ABOVE, unsigned int size = 20)
{
    std::string out;
    // The int is cast back to the enum here, so the tables can also hold 0 or half of a
    // justification.
    layoutAt(size).layout(text, area, static_cast<Font::Justify>(justify), wrap, rightToLeft, top,
                          [&](const TextLayout::Placement& p) {
                              if (!out.empty())
                                  out += ' ';
                              out += static_cast<char>(p.glyph->code);
                              out += std::to_string(p.x) + "," + std::to_string(p.y);
                              // Checks on the side that the reported index points at the character
                              // that was placed, which the string alone would not show for right
                              // to left text.
                              EXPECT_EQ(text[p.index], static_cast<char>(p.glyph->code));
                          });
    return out;
}

// Five lines of 20 fit exactly, and a line has room for eight characters of advance 12.
const Rectangle AREA(0, 0, 100, 100);

}

TEST(TextLayoutTest, PlacesGlyphsInTheArea)
{
    // The last two members have default values, so only rows about the top edge or another size
    // need to spell them out.
    struct Row
    {
        const char* name;
        const char* text;
        Rectangle area;
        int justify;
        bool wrap;
        bool rightToLeft;
        // Glyphs are listed in the order the layout hands them out, so the order counts as well as
        // the positions: "ab" right to left gives b before a.
        std::string expected;
        // Decides about a line that begins less than one line above the area. Three lines aligned
        // to the bottom of 30 pixels start at -30, -10 and 10: the first is never placed, the
        // second only with KEEP_LINE_ABOVE, the third in both modes.
        TextLayout::Top top = TextLayout::KEEP_LINE_ABOVE;
        unsigned int size = 20;
    };
    // Positions follow from summed advances. "abcd efgh" takes 48 + 10 + 48 = 106 pixels, so it
    // fits 106 and wraps at 105. At size 10 a letter is 5 wide plus trunc(1.25) = 1, which puts b
    // at 6 and c at 6 + 6 + 5 = 17. "abi" is 31 wide and starts at trunc(69 / 2) = 34. "abcd"
    // right aligned in 30 pixels starts at 30 - 48 = -18, so a and b lie left of the area and c is
    // the first glyph placed, at 6.
    const Row rows[] = {
        {"justify 0 is top left, lines start at (int)x and show their first glyph", "ab\ncd",
         Rectangle(5.5f, 3.7f, 200, 100), 0, false, false, "a5,3 b17,3 c5,23 d17,23"},
        {"tab and space advances", "a\tb c", AREA, Font::ALIGN_TOP_LEFT, false, false, "a0,0 b52,0 c74,0"},
        {"characters without glyphs take no room", "a\x01\x1f\x7f\x80\xff" "b", AREA, Font::ALIGN_TOP_LEFT, false,
         false, "a0,0 b12,0"},
        {"scaled to the size asked for", "ab c", AREA, Font::ALIGN_TOP_LEFT, false, false, "a0,0 b6,0 c17,0",
         TextLayout::KEEP_LINE_ABOVE, 10},
        {"a line that ends at the right edge stays", "abcd efgh", Rectangle(0, 0, 106, 100), Font::ALIGN_TOP_LEFT,
         true, false, "a0,0 b12,0 c24,0 d36,0 e58,0 f70,0 g82,0 h94,0"},
        {"one pixel less wraps the word", "abcd efgh", Rectangle(0, 0, 105, 100), Font::ALIGN_TOP_LEFT, true, false,
         "a0,0 b12,0 c24,0 d36,0 e0,20 f12,20 g24,20 h36,20"},
        {"without wrap the line is cut at the edge", "abcd efgh", Rectangle(0, 0, 100, 100), Font::ALIGN_TOP_LEFT,
         false, false, "a0,0 b12,0 c24,0 d36,0 e58,0 f70,0 g82,0"},
        {"a word wider than the line starts lower and is cut", "abcdef g\nh", Rectangle(0, 0, 50, 100),
         Font::ALIGN_TOP_LEFT, true, false, "a0,20 b12,20 c24,20 d36,20 h0,40"},
        {"bottom: two lines of 20 in 100", "a\nb", AREA, Font::ALIGN_BOTTOM_LEFT, false, false, "a0,60 b0,80"},
        {"centred: a 31 pixel line in 100 starts at 34", "abi", AREA, Font::ALIGN_TOP_HCENTER, false, false,
         "a34,0 b46,0 i58,0"},
        {"wrapped and centred", "abc def", Rectangle(0, 0, 50, 100), Font::ALIGN_TOP_HCENTER, true, false,
         "a7,0 b19,0 c31,0 d7,20 e19,20 f31,20"},
        {"right aligned wider than the area: glyphs left of it are not drawn", "abcd", Rectangle(0, 0, 30, 100),
         Font::ALIGN_TOP_RIGHT, false, false, "c6,0 d18,0"},
        {"drawing keeps a line starting less than a line above", "a\nb\nc", Rectangle(0, 0, 100, 30),
         Font::ALIGN_BOTTOM_LEFT, false, false, "b0,-10 c0,10"},
        {"prepared text drops it", "a\nb\nc", Rectangle(0, 0, 100, 30), Font::ALIGN_BOTTOM_LEFT, false, false,
         "c0,10", TextLayout::DROP_LINE_ABOVE},
        {"lines below the area end the walk", "a\nb\nc", Rectangle(0, 0, 100, 30), Font::ALIGN_TOP_LEFT, false,
         false, "a0,0"},
        {"centred text that opens with a newline", "\nabc", AREA, Font::ALIGN_TOP_HCENTER, false, false,
         "a32,20 b44,20 c56,20"},
        {"the same, wrapped", "\nabc", AREA, Font::ALIGN_TOP_HCENTER, true, false, "a32,20 b44,20 c56,20"},
        {"spaces on a blank line do not indent the next", "a\n  \nb", AREA, Font::ALIGN_TOP_LEFT, false, false,
         "a0,0 b0,40"},
        {"carriage return breaks the line", "a\rb", AREA, Font::ALIGN_TOP_LEFT, false, false, "a0,0 b0,20"},
        {"right to left: each line from its end", "ab\ncd", AREA, Font::ALIGN_TOP_LEFT, false, true,
         "b0,0 a12,0 d0,20 c12,20"},
        {"right to left, wrapped", "abc def", Rectangle(0, 0, 50, 100), Font::ALIGN_TOP_LEFT, true, true,
         "c0,0 b12,0 a24,0 f0,20 e12,20 d24,20"},
        {"right to left, right aligned", "ab cd", AREA, Font::ALIGN_TOP_RIGHT, false, true,
         "d42,0 c54,0 b76,0 a88,0"},
        {"right to left: a leading space ends up last", " a", AREA, Font::ALIGN_TOP_LEFT, false, true, "a0,0"},
        {"right to left: a trailing space ends up first", "a ", AREA, Font::ALIGN_TOP_LEFT, false, true, "a10,0"},
        {"right to left: text that opens with a newline", "\nabc", AREA, Font::ALIGN_TOP_HCENTER, false, true,
         "c32,20 b44,20 a56,20"},
        {"right to left: blank lines", "ab\n\n\ncd", AREA, Font::ALIGN_TOP_LEFT, false, true,
         "b0,0 a12,0 d0,60 c12,60"},
        {"right to left: lines as left to right after a cut word", "ab\nmmmm\ncd\nefg", Rectangle(0, 0, 50, 100),
         Font::ALIGN_TOP_LEFT, true, true, "b0,0 a12,0 m0,40 m18,40 d0,60 c12,60 g0,80 f12,80 e24,80"},
        {"left to right of the same", "ab\nmmmm\ncd\nefg", Rectangle(0, 0, 50, 100), Font::ALIGN_TOP_LEFT, true,
         false, "a0,0 b12,0 m0,40 m18,40 c0,60 d12,60 e0,80 f12,80 g24,80"},
        {"empty text", "", AREA, Font::ALIGN_BOTTOM_HCENTER, true, false, ""},
        {"empty text right to left", "", AREA, Font::ALIGN_TOP_LEFT, false, true, ""},
        {"empty text right to left, wrapped", "", AREA, Font::ALIGN_BOTTOM_RIGHT, true, true, ""},
        {"only line breaks right to left", "\n\r\n", AREA, Font::ALIGN_TOP_HCENTER, false, true, ""},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(placed(row.text, row.area, row.justify, row.wrap, row.rightToLeft, row.top, row.size),
                  row.expected)
            << row.name;
    }
}

// Two lines, "aa" (24 wide) over "bbb" (36), in (10, 20, 100, 80).
TEST(TextLayoutTest, EveryJustification)
{
    // The y is that of the first line; the second follows 20 pixels lower.
    struct Row
    {
        int justify;
        int firstX, secondX, y;
    };
    // Right alignment starts at 10 + 100 - 24 = 86 and 10 + 100 - 36 = 74, centring at 10 + 76 / 2
    // = 48 and 10 + 64 / 2 = 42. The two lines take 40 of the 80 pixels in height, so the first is
    // at 20, 20 + 20 = 40 or 20 + 40 = 60.
    const Row rows[] = {
        {Font::ALIGN_TOP_LEFT, 10, 10, 20},       {Font::ALIGN_TOP_HCENTER, 48, 42, 20},
        {Font::ALIGN_TOP_RIGHT, 86, 74, 20},      {Font::ALIGN_VCENTER_LEFT, 10, 10, 40},
        {Font::ALIGN_VCENTER_HCENTER, 48, 42, 40}, {Font::ALIGN_VCENTER_RIGHT, 86, 74, 40},
        {Font::ALIGN_BOTTOM_LEFT, 10, 10, 60},    {Font::ALIGN_BOTTOM_HCENTER, 48, 42, 60},
        {Font::ALIGN_BOTTOM_RIGHT, 86, 74, 60},
        // A missing part counts as left, or top.
        {0, 10, 10, 20},                          {Font::ALIGN_RIGHT, 86, 74, 20},
        {Font::ALIGN_BOTTOM, 10, 10, 60},
    };
    const Rectangle area(10, 20, 100, 80);
    for (const Row& row : rows)
    {
        const std::string x1 = std::to_string(row.firstX), x2 = std::to_string(row.secondX);
        const std::string y1 = std::to_string(row.y), y2 = std::to_string(row.y + 20);
        // Glyphs on a line are 12 apart, so each line is described by its start alone.
        const std::string expected = "a" + x1 + "," + y1 + " a" + std::to_string(row.firstX + 12) + "," + y1 +
                                     " b" + x2 + "," + y2 + " b" + std::to_string(row.secondX + 12) + "," + y2 +
                                     " b" + std::to_string(row.secondX + 24) + "," + y2;
        // Both lines are far narrower than the 100 pixels, so wrapping must not change a thing.
        // The two calls take different settings to the same answer.
        EXPECT_EQ(placed("aa\nbbb", area, row.justify, false, false), expected) << row.justify;
        EXPECT_EQ(placed("aa\nbbb", area, row.justify, true, false), expected) << row.justify << " wrapped";
    }
}

TEST(TextLayoutTest, MeasuresBoundsInTheArea)
{
    // The expected rectangle spans from the leftmost line start and is as wide as the widest line
    // that counts.
    struct Row
    {
        const char* name;
        const char* text;
        Rectangle area;
        int justify;
        bool wrap;
        // When set, lines outside the area count as well, so the result can be taller than the
        // area or start above it.
        bool ignoreClip;
        Rectangle expected;
    };
    const Rectangle square(0, 0, 200, 200);
    const Rectangle short50(0, 0, 100, 50);
    // "abc" is 36 wide, so centred in 200 it starts at 164 / 2 = 82. Four lines aligned to the
    // bottom of 50 pixels start at -30, -10, 10 and 30. Measuring leaves out both that start above
    // the area, giving y 10 and height 40, and with the clip ignored it gives y -30 and height 80.
    // This differs from drawing, which keeps the line at -10. The extra line of unwrapped text
    // shows only where the area has room for it.
    const Row rows[] = {
        {"empty", "", square, Font::ALIGN_TOP_LEFT, true, false, Rectangle(0, 0, 0, 0)},
        {"unwrapped text measures a line more", "abc", square, Font::ALIGN_TOP_LEFT, false, false,
         Rectangle(0, 0, 36, 40)},
        {"wrapped", "abc", square, Font::ALIGN_TOP_LEFT, true, false, Rectangle(0, 0, 36, 20)},
        {"centred", "abc", square, Font::ALIGN_TOP_HCENTER, true, false, Rectangle(82, 0, 36, 20)},
        {"right", "abc", square, Font::ALIGN_TOP_RIGHT, true, false, Rectangle(164, 0, 36, 20)},
        {"bottom", "abc", square, Font::ALIGN_BOTTOM_LEFT, true, false, Rectangle(0, 180, 36, 20)},
        {"vertically centred", "abc", square, Font::ALIGN_VCENTER_LEFT, true, false, Rectangle(0, 90, 36, 20)},
        {"wrapped into two lines", "abc def", Rectangle(0, 0, 50, 100), Font::ALIGN_TOP_LEFT, true, false,
         Rectangle(0, 0, 36, 40)},
        {"blank line", "a\n\nb", square, Font::ALIGN_TOP_LEFT, true, false, Rectangle(0, 0, 12, 60)},
        {"widest line, leftmost start", "ab\nabcd", square, Font::ALIGN_TOP_HCENTER, true, false,
         Rectangle(76, 0, 48, 40)},
        {"lines below the area are left out", "a\nbb\nc\nd", short50, Font::ALIGN_TOP_LEFT, true, false,
         Rectangle(0, 0, 24, 40)},
        {"unless the clip is ignored", "a\nbb\nc\nd", short50, Font::ALIGN_TOP_LEFT, true, true,
         Rectangle(0, 0, 24, 80)},
        {"lines above the area are left out", "aaa\nb\nc\nd", short50, Font::ALIGN_BOTTOM_LEFT, true, false,
         Rectangle(0, 10, 12, 40)},
        {"and kept when the clip is ignored", "aaa\nb\nc\nd", short50, Font::ALIGN_BOTTOM_LEFT, true, true,
         Rectangle(0, -30, 36, 80)},
        {"one line that just fits", "abc", Rectangle(0, 0, 100, 20), Font::ALIGN_TOP_LEFT, false, false,
         Rectangle(0, 0, 36, 20)},
        {"two lines that just fit", "abc\nd", Rectangle(0, 0, 100, 40), Font::ALIGN_TOP_LEFT, true, false,
         Rectangle(0, 0, 36, 40)},
        {"two unwrapped lines that just fit", "abc\nd", Rectangle(0, 0, 100, 40), Font::ALIGN_TOP_LEFT, false,
         false, Rectangle(0, 0, 36, 40)},
        {"a line that starts a whole line above the area", "a\nbb\nc", Rectangle(0, 0, 100, 40),
         Font::ALIGN_BOTTOM_LEFT, true, false, Rectangle(0, 0, 24, 40)},
        {"nothing fits", "abc", Rectangle(5, 7, 100, 10), Font::ALIGN_TOP_LEFT, true, false, Rectangle(5, 7, 0, 0)},
        // No glyph in view: an empty rectangle at the area's origin.
        {"only line breaks", "\n\n\n", Rectangle(5, 7, 100, 100), Font::ALIGN_TOP_RIGHT, false, false,
         Rectangle(5, 7, 0, 0)},
        {"only line breaks, wrapped", "\n\n\n", Rectangle(5, 7, 100, 100), Font::ALIGN_TOP_RIGHT, true, true,
         Rectangle(5, 7, 0, 0)},
        {"only the empty lines between two show", "a\n\n\n\n\n\nb", Rectangle(5, 7, 100, 40),
         Font::ALIGN_VCENTER_LEFT, true, false, Rectangle(5, 7, 0, 0)},
        {"only the empty lines after a line above show", "aaa\n\n\n\n", Rectangle(5, 7, 100, 40),
         Font::ALIGN_BOTTOM_LEFT, true, false, Rectangle(5, 7, 0, 0)},
    };
    for (const Row& row : rows)
    {
        const Rectangle out = layoutAt().measure(row.text, row.area, static_cast<Font::Justify>(row.justify),
                                                 row.wrap, row.ignoreClip);
        // Exact comparison works because the values here are whole pixels.
        EXPECT_EQ(out.x, row.expected.x) << row.name;
        EXPECT_EQ(out.y, row.expected.y) << row.name;
        EXPECT_EQ(out.width, row.expected.width) << row.name;
        EXPECT_EQ(out.height, row.expected.height) << row.name;
    }
}

namespace
{

// One set of layout arguments, shared by drawing and both lookups, so that they cannot drift apart
// within a test.
struct Case
{
    const char* text;
    Rectangle area;
    int justify;
    bool wrap;
    bool rightToLeft;
};

// Labels a failure with the text and settings; the area is left out, so cases that differ in it
// alone read the same.
std::string describe(const Case& c)
{
    return std::string("\"") + c.text + "\" justify " + std::to_string(c.justify) + (c.wrap ? " wrap" : "") +
           (c.rightToLeft ? " rtl" : "");
}

// Shared by the two tests that compare drawing with lookups. It uses AREA, which has to stay
// defined above it, as globals of one source file are initialised from top to bottom.
const Case LAYOUTS[] = {
    {"ab cd\tef", Rectangle(0, 0, 200, 100), Font::ALIGN_TOP_LEFT, false, false},
    {"abc def ghi", Rectangle(0, 0, 50, 100), Font::ALIGN_TOP_LEFT, true, false},
    {"abc def ghi", Rectangle(3, 7, 50, 100), Font::ALIGN_BOTTOM_HCENTER, true, false},
    {"abc def ghi", Rectangle(0, 0, 50, 100), Font::ALIGN_VCENTER_RIGHT, true, true},
    {"a\n\n b\n", AREA, Font::ALIGN_TOP_LEFT, false, false},
    {"a\n\n b\n", AREA, Font::ALIGN_TOP_HCENTER, true, true},
    {"ab\ncd\r\nef ", AREA, Font::ALIGN_TOP_RIGHT, false, true},
    {"  mim mmm i ", Rectangle(0, 0, 60, 100), Font::ALIGN_TOP_LEFT, true, false},
    {"  mim mmm i ", Rectangle(0, 0, 60, 100), Font::ALIGN_BOTTOM_RIGHT, true, true},
    {"abcdef\ng", Rectangle(0, 0, 50, 100), Font::ALIGN_TOP_LEFT, false, false},
};

// Gives the index for a point, or -1. The location of the character found is written only if the
// caller passes somewhere to put it.
int indexAt(const Case& c, const Vector2& point, Vector2* location = nullptr)
{
    return layoutAt().getIndexAtLocation(c.text, c.area, point, location, static_cast<Font::Justify>(c.justify),
                                         c.wrap, c.rightToLeft);
}

// The opposite direction: returns the index itself when it can be shown and -1 when it cannot. It
// must pass the same settings as indexAt, or the round trip below would compare two different
// layouts.
int locationOf(const Case& c, unsigned int index, Vector2* location)
{
    return layoutAt().getLocationAtIndex(c.text, c.area, index, location, static_cast<Font::Justify>(c.justify),
                                         c.wrap, c.rightToLeft);
}

}

// A character with a glyph is found by its index exactly when drawing the text draws it: not
// when it is cut at the right edge (also the first of its word), left of the area, on a line
// that does not show above or below it. Within a word it is found where it is drawn.
TEST(TextLayoutTest, AnIndexIsFoundExactlyWhenItsGlyphIsDrawn)
{
    std::vector<Case> layouts(std::begin(LAYOUTS), std::end(LAYOUTS));
    // Cases with much to hide: words cut at the right edge in both directions, glyphs left of the
    // area, and lines below or above it.
    const Case more[] = {
        {"abc defgh", Rectangle(0, 0, 50, 100), Font::ALIGN_TOP_LEFT, false, false},
        {"abc defgh", Rectangle(0, 0, 50, 100), Font::ALIGN_TOP_LEFT, false, true},
        {"abcdefgh ij", Rectangle(0, 0, 50, 100), Font::ALIGN_TOP_RIGHT, false, false},
        {"a\nb\nc\nd", Rectangle(0, 0, 100, 50), Font::ALIGN_TOP_LEFT, false, false},
        {"a\nb\nc\nd\ne", Rectangle(0, 0, 100, 40), Font::ALIGN_BOTTOM_LEFT, true, false},
        {"ab cd ef gh", Rectangle(0, 0, 40, 30), Font::ALIGN_VCENTER_HCENTER, true, true},
    };
    layouts.insert(layouts.end(), std::begin(more), std::end(more));
    for (const Case& c : layouts)
    {
        SCOPED_TRACE(describe(c));
        // Positions by character index. A character absent from the map was not drawn, and that is
        // what the lookup is held against.
        std::map<unsigned int, Vector2> drawn;
        layoutAt().layout(c.text, c.area, static_cast<Font::Justify>(c.justify), c.wrap, c.rightToLeft,
                          TextLayout::KEEP_LINE_ABOVE, [&](const TextLayout::Placement& p) {
                              drawn[p.index] = Vector2(static_cast<float>(p.x), static_cast<float>(p.y));
                          });
        const std::string text = c.text;
        for (unsigned int i = 0; i < text.size(); ++i)
        {
            // Spaces are laid out but never handed to the drawing callback, so for them the
            // comparison would mean nothing; the same goes for characters without a glyph.
            if (!layoutAt().glyphOf(text[i]) || text[i] == ' ')
                continue;
            // A position that none of these layouts gives, so a location left unwritten cannot
            // match by chance.
            Vector2 location(-1000, -1000);
            const int result = locationOf(c, i, &location);
            const auto glyph = drawn.find(i);
            EXPECT_EQ(result, glyph == drawn.end() ? -1 : static_cast<int>(i)) << "index " << i;
            // A word's first character is found at the pen before the word, as a caret after the space.
            const bool startsWord = i == 0 || text[i - 1] == ' ' || text[i - 1] == '\n';
            const bool endsWord = i + 1 == text.size() || text[i + 1] == ' ' || text[i + 1] == '\n';
            // Both ends of a word are left out because right to left its last character is the
            // first one drawn. Their index is still checked above.
            if (glyph != drawn.end() && !startsWord && !endsWord)
            {
                EXPECT_EQ(location.x, glyph->second.x) << "index " << i;
                EXPECT_EQ(location.y, glyph->second.y) << "index " << i;
            }
        }
    }
}

// Every character that is laid out is found again at its own location, and a
// point inside a drawn glyph finds that glyph.
TEST(TextLayoutTest, IndexAndLocationRoundTrip)
{
    for (const Case& c : LAYOUTS)
    {
        SCOPED_TRACE(describe(c));
        const unsigned int length = static_cast<unsigned int>(std::string(c.text).size());
        unsigned int found = 0;
        // The length itself is included: it stands for the caret after the last character.
        for (unsigned int i = 0; i <= length; ++i)
        {
            Vector2 location(-1000, -1000);
            const int result = locationOf(c, i, &location);
            // Characters that are cut off or on a hidden line have no location to go back from.
            if (result < 0)
                continue;
            ++found;
            EXPECT_EQ(result, static_cast<int>(i));
            Vector2 back;
            // The location of a character must lead back to the same index, and the lookup by
            // point must report the very same location.
            EXPECT_EQ(indexAt(c, location, &back), static_cast<int>(i)) << "index " << i;
            EXPECT_EQ(back.x, location.x) << "index " << i;
            EXPECT_EQ(back.y, location.y) << "index " << i;
        }
        // Without this the loop could pass by skipping everything, as it would if each lookup
        // returned -1.
        EXPECT_GT(found, length / 2);

        layoutAt().layout(c.text, c.area, static_cast<Font::Justify>(c.justify), c.wrap, c.rightToLeft,
                          TextLayout::KEEP_LINE_ABOVE, [&](const TextLayout::Placement& p) {
                              // The middle of the glyph, and half way down its 20 pixel line, well
                              // away from the borders where a neighbour could be meant.
                              const Vector2 inside(p.x + p.width / 2, p.y + 10.0f);
                              EXPECT_EQ(indexAt(c, inside), static_cast<int>(p.index)) << "glyph at " << p.x;
                          });
    }
}

TEST(TextLayoutTest, LookupsAtTheEdges)
{
    const Rectangle narrow(0, 0, 50, 100);
    // A row tests one direction only; the sign of the index tells which.
    struct Row
    {
        const char* name;
        Case layout;
        int index;        // looked up by index when >= 0
        Vector2 point;    // otherwise by point
        int expected;
        Vector2 location; // written when expected >= 0
    };
    // The text is 36 wide. A point at 37 still finds the end, index 3, but one at 90 finds
    // nothing.
    const Case endsInToken{"abc", AREA, Font::ALIGN_TOP_LEFT, false, false};
    // The trailing space makes the difference: the end is at 36 + 10 = 46 and is found even from a
    // point far to the right and below.
    const Case endsInSpace{"abc ", AREA, Font::ALIGN_TOP_LEFT, false, false};
    // Four letters take 48 of the 50 pixels, so e and f are cut. They still count as characters:
    // the line break is index 6, at the pen position 48, and g is index 7 on the next line.
    const Case cut{"abcdef\ng", narrow, Font::ALIGN_TOP_LEFT, false, false};
    // Index 4 has two places. By index it is the caret after the space, at 36 + 10 = 46 on the
    // first line, while a point on the drawn d finds it at (0, 20).
    const Case wrapped{"abc def", narrow, Font::ALIGN_TOP_LEFT, true, false};
    const Case empty{"", AREA, Font::ALIGN_TOP_HCENTER, true, false};
    // Drawn as c, b, a from the left, so index 0 is at 24 and index 2 at 0.
    const Case rtl{"abc", AREA, Font::ALIGN_TOP_LEFT, false, true};
    // Each break ends a line of its own: the second break is at the start of line two and the
    // space at the start of line three, y = 40.
    const Case run{"a\n\n b", AREA, Font::ALIGN_TOP_LEFT, false, false};
    // The literal is split because b is a hexadecimal digit and would otherwise be read as part of
    // the escape. The character has no width, so index 1 and index 2 share x = 12, and a point
    // there finds the later one.
    const Case noGlyph{"a\x01" "b", AREA, Font::ALIGN_TOP_LEFT, false, false};
    // Only the first line fits into 30 pixels: the second would end at 40, so even a point inside
    // the area at y = 25 finds nothing.
    const Case tall{"a\nb\nc", Rectangle(0, 0, 100, 30), Font::ALIGN_TOP_LEFT, false, false};
    const Row rows[] = {
        {"past a text that ends in a token", endsInToken, -1, Vector2(90, 5), -1, Vector2()},
        {"at the end of it", endsInToken, -1, Vector2(37, 5), 3, Vector2(36, 0)},
        {"the end by index", endsInToken, 3, Vector2(), 3, Vector2(36, 0)},
        {"an index past the end", endsInToken, 4, Vector2(), -1, Vector2()},
        {"past a text that ends in a space finds the end", endsInSpace, -1, Vector2(90, 50), 4, Vector2(46, 0)},
        {"a glyph cut at the right edge", cut, 4, Vector2(), -1, Vector2()},
        {"a glyph cut at the right edge before the end", Case{"abcdef\n", narrow, Font::ALIGN_TOP_LEFT, false, false},
         4, Vector2(), -1, Vector2()},
        {"a glyph cut at the right edge, right to left", Case{"abcdef", narrow, Font::ALIGN_TOP_LEFT, false, true},
         1, Vector2(), -1, Vector2()},
        {"the line break where the cut line ends", cut, 6, Vector2(), 6, Vector2(48, 0)},
        {"the line after a cut counts every character", cut, 7, Vector2(), 7, Vector2(0, 20)},
        {"a wrapped word's first character stays at the end of the line above", wrapped, 4, Vector2(), 4,
         Vector2(46, 0)},
        {"its glyph on the next line", wrapped, -1, Vector2(5, 25), 4, Vector2(0, 20)},
        {"empty text: the caret at the line start", empty, 0, Vector2(), 0, Vector2(50, 0)},
        {"right to left: the first character is drawn last", rtl, 0, Vector2(), 0, Vector2(24, 0)},
        {"right to left: the last character is drawn first", rtl, 2, Vector2(), 2, Vector2(0, 0)},
        {"a space after line breaks of one run", run, 3, Vector2(), 3, Vector2(0, 40)},
        {"the second break of a run", run, 2, Vector2(), 2, Vector2(0, 20)},
        {"a character without a glyph, by index", noGlyph, 1, Vector2(), 1, Vector2(12, 0)},
        {"takes no room", noGlyph, -1, Vector2(12, 5), 2, Vector2(12, 0)},
        {"a line below the area", tall, 4, Vector2(), -1, Vector2()},
        {"a point below the area", tall, -1, Vector2(5, 25), -1, Vector2()},
    };
    for (const Row& row : rows)
    {
        // A failed lookup has to leave the caller's location alone, and a value no row expects
        // makes a stray write visible.
        const Vector2 untouched(-7, -7);
        Vector2 location = untouched;
        const int result = row.index >= 0 ? locationOf(row.layout, static_cast<unsigned int>(row.index), &location)
                                          : indexAt(row.layout, row.point, &location);
        EXPECT_EQ(result, row.expected) << row.name;
        const Vector2 expected = row.expected >= 0 ? row.location : untouched;
        EXPECT_EQ(location.x, expected.x) << row.name;
        EXPECT_EQ(location.y, expected.y) << row.name;
    }
}

TEST(TextLayoutTest, MetricsOfTheSizeAskedFor)
{
    // Size 0 falls back to the 20 pixels the table was made for.
    const TextLayout own = layoutAt(0);
    EXPECT_EQ(own.getSize(), 20u);
    EXPECT_EQ(own.measureToken("a m\ti", 5), 12u + 10 + 18 + 40 + 7);
    // Pointers are compared, so the result has to be the entry in the table itself and not a copy.
    EXPECT_EQ(own.glyphOf(' '), &GLYPHS[0]);
    EXPECT_EQ(own.glyphOf('~'), &GLYPHS[94]);
    // Code 127 is the first one past the table. '\xe9' is negative where char is signed, so it
    // must not be used as an index unchecked.
    EXPECT_EQ(own.glyphOf('\x7f'), nullptr);
    EXPECT_EQ(own.glyphOf('\xe9'), nullptr);

    const TextLayout odd = layoutAt(17);
    // Half of 17 is 8.5, cut to 8, and a tab is four of these whole spaces, 32, not the 34 that
    // four times 8.5 would give.
    EXPECT_EQ(odd.space(), 8u);
    EXPECT_EQ(odd.measureToken("\t", 1), 32u);
    // 10 x 17 / 20 = 8.5 wide, plus trunc(17 x 0.125) = 2.
    EXPECT_FLOAT_EQ(odd.glyphWidth(GLYPHS[1]), 8.5f);
    // 8.5 + 2 = 10.5, cut to 10: the fraction is dropped after the spacing has been added.
    EXPECT_EQ(odd.advance(8.5f), 10);
}

// A control scrolled or sized far out hands areas no int pixel can hold: nothing is placed, found or measured.
TEST(TextLayoutTest, AreasBeyondPixelRangeLayNothingOut)
{
    // Comparisons with NaN are false, so a range check has to ask whether a value is inside;
    // asking whether it is outside would let NaN through.
    const float nan = std::nanf("");
    // The bad value sits in each of the four members in turn, once as NaN. Even 3e9 is above the
    // largest 32 bit int, 2147483647, and converting such a float to int is undefined in C++.
    const Rectangle areas[] = {Rectangle(0, -1.2e15f, 100, 100), Rectangle(3e9f, 0, 100, 100),
                               Rectangle(0, 0, 1e20f, 100), Rectangle(0, 0, 100, -1e30f), Rectangle(nan, 0, 100, 100)};
    for (const Rectangle& area : areas)
    {
        // Justification takes part in working out the start of a line, so left, right and centred
        // positions are each tried with the bad values.
        for (int justify : {Font::ALIGN_TOP_LEFT, Font::ALIGN_BOTTOM_RIGHT, Font::ALIGN_VCENTER_HCENTER})
        {
            EXPECT_EQ("", placed("ab\ncd", area, justify, true, false)) << area.x << " " << area.y;
            EXPECT_EQ(-1, layoutAt().getIndexAtLocation("ab", area, Vector2(5, 5), nullptr,
                                                        static_cast<Font::Justify>(justify), true, false));
            EXPECT_TRUE(layoutAt().measure("ab", area, static_cast<Font::Justify>(justify), true, false).isEmpty());
        }
    }
}
