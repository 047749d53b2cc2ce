#ifndef GAMEPLAY_FONT_H_
#define GAMEPLAY_FONT_H_

#include "core/Ref.h"
#include "graphics/SpriteBatch.h"
#include "math/Rectangle.h"
#include "math/Vector2.h"
#include "math/Vector4.h"

#include <string>
#include <vector>

namespace gameplay
{

class MaterialParameter;
class TextLayout;
class Texture;

/**
 * Text of 8-bit characters drawn as quads of one alpha glyph texture through
 * a sprite batch.
 *
 * A font is made for one pixel size and may carry size variants, each with
 * its own glyphs, texture and batch; every sized call picks the variant
 * nearest the size asked for (ties go to the larger) and scales it. Glyph i
 * stands for character 32 + i; other characters draw nothing. Fonts come
 * from scene bundles and are shared through a cache by bundle path and id.
 * Drawing queues quads; nothing reaches the screen before finish().
 *
 * Text can also be laid out inside a rectangle: aligned, wrapped at word
 * boundaries, kept between the rectangle's top and bottom, cut at its right
 * edge, optionally clipped to a second rectangle, and with lines read right
 * to left. createText lays such text out once for drawing many times.
 */
class Font : public Ref
{
    // The bundle reader fills in path, id and the size variants.
    friend class Bundle;

public:
    enum Format
    {
        BITMAP = 0,
        DISTANCE_FIELD = 1
    };

    enum Style
    {
        PLAIN = 0,
        BOLD = 1,
        ITALIC = 2,
        BOLD_ITALIC = 4
    };

    /** Low four bits: horizontal alignment; bits 4 to 7: vertical. A zero part means left, or top. */
    enum Justify
    {
        ALIGN_LEFT = 0x01,
        ALIGN_HCENTER = 0x02,
        ALIGN_RIGHT = 0x04,
        ALIGN_TOP = 0x10,
        ALIGN_VCENTER = 0x20,
        ALIGN_BOTTOM = 0x40,
        ALIGN_TOP_LEFT = ALIGN_TOP | ALIGN_LEFT,
        ALIGN_VCENTER_LEFT = ALIGN_VCENTER | ALIGN_LEFT,
        ALIGN_BOTTOM_LEFT = ALIGN_BOTTOM | ALIGN_LEFT,
        ALIGN_TOP_HCENTER = ALIGN_TOP | ALIGN_HCENTER,
        ALIGN_VCENTER_HCENTER = ALIGN_VCENTER | ALIGN_HCENTER,
        ALIGN_BOTTOM_HCENTER = ALIGN_BOTTOM | ALIGN_HCENTER,
        ALIGN_TOP_RIGHT = ALIGN_TOP | ALIGN_RIGHT,
        ALIGN_VCENTER_RIGHT = ALIGN_VCENTER | ALIGN_RIGHT,
        ALIGN_BOTTOM_RIGHT = ALIGN_BOTTOM | ALIGN_RIGHT
    };

    /** One glyph exactly as a bundle stores it (24 bytes). */
    class Glyph
    {
    public:
        /** The character code; carried, never consulted (the table index decides). */
        unsigned int code;
        /** Advance width in pixels at the font's own size. */
        unsigned int width;
        /** Texture rectangle u1, v1 (top left), u2, v2 (bottom right). */
        float uvs[4];
    };

    /**
     * Text laid out once by createText, whose quads drawText(Text*) queues
     * again without layout, on the batch of the font that made it. The quads
     * keep the positions of the moment they were made.
     */
    class Text
    {
        friend class Font;

    public:
        /** Text of a string alone: no quads and no font, so drawing it does nothing. */
        explicit Text(const char* text);

        /** Releases the font. */
        ~Text();

        const char* getText();

    private:
        Text(const Text&) = delete;
        Text& operator=(const Text&) = delete;

        std::string _text;
        unsigned int _vertexCount;
        std::vector<SpriteBatch::QuadVertex> _vertices;
        unsigned int _indexCount;
        std::vector<unsigned short> _indices;
        Font* _font;
    };

    /**
     * The cached font of that bundle path and id, or else the one loaded from
     * the bundle; a null id means the bundle's first object (and, in the
     * cache, the first font of that path). One reference for the caller; null
     * after logging on failure.
     */
    static Font* create(const char* path, const char* id = nullptr);

    /**
     * One size variant over a glyph table (copied) and texture (a reference
     * is taken; the caller keeps its own). Null, after logging, for size 0,
     * missing glyphs or texture, or when the effect or batch cannot be made.
     */
    static Font* create(const char* family, Style style, unsigned int size, const Glyph* glyphs, int glyphCount,
                        Texture* texture, Format format);

    /** Does nothing: batches start with the first drawing call. */
    void start();

    /** Draws what was queued on this font and on each of its size variants. */
    void finish();

    /**
     * Queues text with its top-left corner at (x, y), in pixels. size 0 means
     * the font's own size. Newline and carriage return start a new line at x.
     * No clipping, no wrapping.
     */
    void drawText(const char* text, int x, int y, const Vector4& color, unsigned int size = 0,
                  bool rightToLeft = false);

    void drawText(const char* text, int x, int y, float red, float green, float blue, float alpha,
                  unsigned int size = 0, bool rightToLeft = false);

    /**
     * Queues text laid out inside area: aligned by justify, wrapped at word
     * boundaries when wrap is set, with each line's characters in reverse
     * order when rightToLeft is set. Glyphs that would cross the right edge
     * cut the rest of their line; a line that starts up to one line above
     * the area is still drawn, lines below it are not. With clip, every
     * glyph is clipped to it.
     */
    void drawText(const char* text, const Rectangle& area, const Vector4& color, unsigned int size = 0,
                  Justify justify = ALIGN_TOP_LEFT, bool wrap = true, bool rightToLeft = false,
                  const Rectangle* clip = nullptr);

    /**
     * Lays text out as drawText(text, area, ...) does, except that lines
     * starting above the area are left out, and keeps the quads for
     * drawText(Text*). The caller owns the result. Text longer than 16384
     * glyphs keeps its first 16384.
     */
    Text* createText(const char* text, const Rectangle& area, const Vector4& color, unsigned int size = 0,
                     Justify justify = ALIGN_TOP_LEFT, bool wrap = true, bool rightToLeft = false,
                     const Rectangle* clip = nullptr);

    /**
     * Queues prepared text on the batch of the font that made it, whatever
     * font this is; null text does nothing. A text of more quads than a
     * batch holds goes in chunks: the batch draws what it holds before each.
     */
    void drawText(Text* text);

    /**
     * The bounds of text laid out in the area clip, into out: (0, 0, 0, 0)
     * for an empty text. Unless ignoreClip, lines outside the area are left
     * out and the bounds kept inside it. Unwrapped text measures one line
     * taller than it is.
     */
    void measureText(const char* text, const Rectangle& clip, unsigned int size, Rectangle* out,
                     Justify justify = ALIGN_TOP_LEFT, bool wrap = true, bool ignoreClip = false);

    /**
     * The index (byte offset) of the character whose cell holds inLocation
     * in text laid out in area, with the cell's top-left in outLocation (may
     * be null); -1, leaving outLocation alone, when there is none. A point
     * past text that ends in delimiters finds the end of the text.
     */
    int getIndexAtLocation(const char* text, const Rectangle& area, unsigned int size, const Vector2& inLocation,
                           Vector2* outLocation, Justify justify = ALIGN_TOP_LEFT, bool wrap = true,
                           bool rightToLeft = false);

    /**
     * Writes the top-left of the character at destIndex (a byte offset; the
     * text's length is the end) and returns destIndex; -1, leaving
     * outLocation alone, when that character is not laid out.
     */
    int getLocationAtIndex(const char* text, const Rectangle& area, unsigned int size, Vector2* outLocation,
                           unsigned int destIndex, Justify justify = ALIGN_TOP_LEFT, bool wrap = true,
                           bool rightToLeft = false);

    /** Width of the widest line and height of all lines; 0 by 0 for an empty or null string. */
    void measureText(const char* text, unsigned int size, unsigned int* width, unsigned int* height);

    /** Index 0: this font's size; index i: the i-th variant's (i below getSizeCount()). */
    unsigned int getSize(unsigned int index = 0) const;

    /** The number of variants plus one. */
    unsigned int getSizeCount() const;

    Format getFormat() const;

    /** Extra advance after each glyph, as a fraction of the drawing size; this variant only. */
    float getCharacterSpacing() const;

    void setCharacterSpacing(float spacing);

    bool isCharacterSupported(int character) const;

    /** Size 0: this font's batch; otherwise the nearest variant's. */
    SpriteBatch* getSpriteBatch(unsigned int size = 0) const;

    /** The alignment of that name; ALIGN_TOP_LEFT for null, or, with a warning, for an unknown name. */
    static Justify getJustify(const char* justify);

    /** The bundle path and object id the font was loaded from; "" for fonts made directly. */
    const char* getPath() const;
    const char* getId() const;

    const char* getFamily() const;
    Style getStyle() const;

    /** The variant a size draws with (this font for 0 or its own size). */
    Font* findClosestSize(int size);

    /**
     * Appends a size variant and takes over the caller's reference to it; the
     * bundle reader calls it for every size after the first. Null, this font
     * itself and a font that holds this one among its sizes (the two would
     * hold each other) are refused with a warning, the reference released
     * all the same.
     */
    void addSizeVariant(Font* variant);

private:
    /** Whether font is this one or among its size variants, however deep. */
    bool holds(const Font* font) const;

    Font();
    ~Font() override;

    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Starts the batch with a projection of the game's current viewport.
    void prepareBatch();

    // Layout with this variant's glyphs at size (0: the own size).
    TextLayout layout(unsigned int size) const;

    void setCutoff();

    Format _format;
    std::string _path;
    std::string _id;
    std::string _family;
    Style _style;
    unsigned int _size;
    std::vector<Font*> _sizes;
    float _spacing;
    Glyph* _glyphs;
    int _glyphCount;
    Texture* _texture;
    SpriteBatch* _batch;
    MaterialParameter* _cutoffParam;
};

}

#endif
