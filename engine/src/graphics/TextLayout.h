#ifndef GAMEPLAY_TEXTLAYOUT_H_
#define GAMEPLAY_TEXTLAYOUT_H_

#include "graphics/Font.h"
#include "math/Rectangle.h"
#include "math/Vector2.h"

#include <functional>
#include <vector>

namespace gameplay
{

/**
 * Lays 8-bit text out inside a rectangle with the glyphs of one font size
 * variant: alignment, word wrap, the area's top and bottom, right-to-left
 * lines; measures laid-out text and maps between points and character indices.
 *
 * It only computes. Placed glyphs come out through a callback and Font turns
 * them into sprite quads, so a layout made from a bare glyph table needs no
 * GL. Pen positions are whole pixels; every line is `size` high. Delimiters
 * are tab, space, newline and carriage return; a token is a run of anything
 * else. Character indices are byte offsets into the text, the end of the
 * text being its length.
 *
 * Sizes, glyph widths and spacings come from files and callers: a size, a
 * drawn width, an advance and a measured width are kept within PIXEL_LIMIT
 * (a measured width also above 0), and the pen within PEN_LIMIT of the
 * origin, so that no sum leaves the range of its type.
 */
class TextLayout
{
public:
    /** One glyph as laid out: top-left corner, drawn width (its height is the size), glyph and index. */
    struct Placement
    {
        int x;
        int y;
        float width;
        const Font::Glyph* glyph;
        unsigned int index;
    };

    /** The largest size, drawn width, advance and measured width, in pixels: far beyond any area. */
    static constexpr int PIXEL_LIMIT = 1 << 24;

    /** How far from the origin the pen goes, in pixels; nothing is drawn that far. */
    static constexpr int PEN_LIMIT = 1 << 30;

    /** The pen at pen moved by step, within PEN_LIMIT. */
    static int movePen(int pen, long long step);

    /** What happens to a line that starts above the area. */
    enum Top
    {
        /** Drawing keeps a line that starts less than one line above the top. */
        KEEP_LINE_ABOVE,
        /** Prepared text keeps only lines that start inside. */
        DROP_LINE_ABOVE
    };

    /**
     * A layout at size (0 means fontSize) over a table of glyphCount glyphs
     * for characters 32 upward, made for fontSize pixels, with spacing as the
     * extra advance per glyph in parts of the size. The table is not copied.
     */
    TextLayout(const Font::Glyph* glyphs, int glyphCount, unsigned int fontSize, float spacing, unsigned int size);

    unsigned int getSize() const;

    /**
     * Lays text out in area and hands every glyph that shows to place, in
     * walking order. Glyphs that would cross the right edge cut the rest of
     * their line; lines below the area end the walk.
     */
    void layout(const char* text, const Rectangle& area, Font::Justify justify, bool wrap, bool rightToLeft,
                Top top, const std::function<void(const Placement&)>& place) const;

    /**
     * The bounds of the text laid out in area (0, 0, 0, 0 when it is empty);
     * unless ignoreClip, lines outside the area are left out and the bounds
     * kept inside it.
     */
    Rectangle measure(const char* text, const Rectangle& area, Font::Justify justify, bool wrap,
                      bool ignoreClip) const;

    /**
     * The index of the character whose cell holds location, with the
     * cell's top-left in outLocation (may be null); -1, leaving outLocation
     * alone, when no cell holds it. A point past text that ends in
     * delimiters finds the end of the text.
     */
    int getIndexAtLocation(const char* text, const Rectangle& area, const Vector2& location, Vector2* outLocation,
                           Font::Justify justify, bool wrap, bool rightToLeft) const;

    /**
     * Writes the top-left of the character at index (the pen at the end for
     * the text's length) and returns index; -1, leaving outLocation alone,
     * when that character is not laid out (cut at the right edge, below the
     * area, or past the end). A character with a glyph is found exactly when
     * drawing the text into the area draws it, where it is drawn.
     */
    int getLocationAtIndex(const char* text, const Rectangle& area, unsigned int index, Vector2* outLocation,
                           Font::Justify justify, bool wrap, bool rightToLeft) const;

    /** Sum of the advances of text[0..length), tabs and spaces included; from 0 to PIXEL_LIMIT. */
    unsigned int measureToken(const char* text, unsigned int length) const;

    /** The glyph of a character, or null; characters are signed 8-bit values. */
    const Font::Glyph* glyphOf(char c) const;

    /** The width a glyph is drawn at this size. */
    float glyphWidth(const Font::Glyph& glyph) const;

    /** How far the pen moves past a glyph drawn width wide; within PIXEL_LIMIT either way. */
    int advance(float width) const;

    /** The advance of a space; a tab is four of them. */
    unsigned int space() const;

private:
    class Listener;
    class Finder;

    // Where lines start and how long they are, measured before the walk.
    struct Lines
    {
        std::vector<int> starts;
        std::vector<unsigned int> lengths;
        int penY;
    };

    // A line as word wrap ends it: its width without the tabs and spaces
    // after its last token, its characters with them, and how it ended.
    struct WrappedLine
    {
        unsigned int width;
        unsigned int count;
        // Ended by a line break (else by a token that did not fit).
        bool byBreak;
        // The first break of a run of delimiters.
        bool firstBreak;
    };

    // Word wrap in a line width wide: every line that ends goes to lineEnd;
    // the last line is returned.
    WrappedLine wrapLines(const char* text, float width,
                          const std::function<void(const WrappedLine&)>& lineEnd) const;

    Lines measureLines(const char* text, const Rectangle& area, Font::Justify justify, bool wrap,
                       bool rightToLeft) const;

    void walk(const char* text, const Rectangle& area, Font::Justify justify, bool wrap, bool rightToLeft,
              int topLimit, Listener& listener) const;

    int find(const char* text, const Rectangle& area, const Vector2* location, unsigned int index,
             Vector2* outLocation, Font::Justify justify, bool wrap, bool rightToLeft) const;

    const Font::Glyph* _glyphs;
    int _glyphCount;
    unsigned int _size;
    float _scale;
    int _spacing;
};

}

#endif
