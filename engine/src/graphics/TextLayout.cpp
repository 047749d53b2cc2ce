// Text laid out in a rectangle, without GL: the walk over tokens and delimiters with alignment,
// wrapping and right-to-left lines, and what it serves (placing glyphs, measuring, index lookups).
#include "graphics/TextLayout.h"
#include "math/Truncate.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace gameplay
{

namespace
{

bool isLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

bool isDelimiter(char c)
{
    return c == ' ' || c == '\t' || isLineBreak(c);
}

unsigned int tokenLength(const char* text)
{
    return static_cast<unsigned int>(std::strcspn(text, " \r\n\t"));
}

// The parts of a justification; a part of 0 counts as left, or top.
int horizontalPart(Font::Justify justify)
{
    const int part = justify & 0x0F;
    return part ? part : Font::ALIGN_LEFT;
}

int verticalPart(Font::Justify justify)
{
    const int part = justify & 0xF0;
    return part ? part : Font::ALIGN_TOP;
}

}

// What a walk reports, in walking order; a false return stops the walk.
class TextLayout::Listener
{
public:
    virtual ~Listener() = default;

    // Before a tab, space or line break takes effect.
    virtual bool delimiter(unsigned int, int, int) { return true; }

    // After the delimiters before a token, at its first character in walking order.
    virtual bool tokenStart(unsigned int, int, int) { return true; }

    // Before a token's character moves the pen; glyph is null for a character without one.
    virtual bool character(unsigned int, const Font::Glyph*, int, int, float, bool) { return true; }

    // The delimiters ran into the end of the text.
    virtual void endOfDelimiters(unsigned int, int, int) {}

    // Any other end: the end of the text after a token, a line below the area, a cut last line.
    virtual void end(unsigned int, int, int) {}
};

// Stops at the first cell that holds a point, or at a character index.
class TextLayout::Finder : public TextLayout::Listener
{
public:
    Finder(const Vector2* point, unsigned int index, unsigned int length, unsigned int size, int half, int spacing,
           const TextLayout& layout)
        : _point(point), _index(index), _length(length), _size(static_cast<float>(size)),
          _half(static_cast<float>(half)), _spacing(static_cast<float>(spacing)), _layout(layout)
    {
    }

    bool delimiter(unsigned int i, int x, int y) override { return !test(i, x, y, _half); }

    // By index, a token's first character answers at the pen before the token, as a caret after
    // the delimiters, but only once its glyph is drawn: not when it is cut at the right edge or
    // its line does not show.
    bool tokenStart(unsigned int i, int x, int y) override
    {
        if (_point)
            return !test(i, x, y, _spacing);
        if (i == _index)
        {
            _startsToken = true;
            _tokenStart.set(static_cast<float>(x), static_cast<float>(y));
        }
        return true;
    }

    bool character(unsigned int i, const Font::Glyph* glyph, int x, int y, float width, bool visible) override
    {
        if (!_point)
        {
            if (i != _index || !visible)
                return true;
            hit(i, x, y);
            if (_startsToken)
                location = _tokenStart;
            return false;
        }
        // A character without a glyph takes no room: only its index finds it.
        const float cell = glyph ? static_cast<float>(_layout.advance(width)) : 0.0f;
        return !test(i, x, y, cell);
    }

    // A point past the last delimiters finds the end; an index only when it is the end's.
    void endOfDelimiters(unsigned int i, int x, int y) override
    {
        if (_point || i == _index)
            hit(i, x, y);
    }

    // By index, only the end of the text: a walk that ends at a token below the area never drew it.
    void end(unsigned int i, int x, int y) override
    {
        if (_point || i == _length)
            test(i, x, y, _spacing);
    }

    int result = -1;
    Vector2 location;

private:
    bool test(unsigned int i, int x, int y, float width)
    {
        const bool found = _point ? static_cast<float>(x) <= _point->x && _point->x < x + width &&
                                        static_cast<float>(y) <= _point->y && _point->y < y + _size
                                  : i == _index;
        if (found)
            hit(i, x, y);
        return found;
    }

    void hit(unsigned int i, int x, int y)
    {
        result = static_cast<int>(i);
        location.set(static_cast<float>(x), static_cast<float>(y));
    }

    const Vector2* _point;
    unsigned int _index;
    unsigned int _length;
    // Whether the character at the index begins a token, and where the pen stood before it.
    bool _startsToken = false;
    Vector2 _tokenStart;
    float _size;
    float _half;
    float _spacing;
    const TextLayout& _layout;
};

TextLayout::TextLayout(const Font::Glyph* glyphs, int glyphCount, unsigned int fontSize, float spacing,
                       unsigned int size)
    : _glyphs(glyphs), _glyphCount(glyphs ? glyphCount : 0),
      _size(std::min(size ? size : fontSize, static_cast<unsigned int>(PIXEL_LIMIT))),
      _scale(fontSize ? static_cast<float>(_size) / static_cast<float>(fontSize) : 1.0f),
      _spacing(truncateWithin(static_cast<float>(_size) * spacing, PIXEL_LIMIT))
{
}

int TextLayout::movePen(int pen, long long step)
{
    return static_cast<int>(std::max<long long>(-PEN_LIMIT, std::min<long long>(pen + step, PEN_LIMIT)));
}

unsigned int TextLayout::getSize() const
{
    return _size;
}

const Font::Glyph* TextLayout::glyphOf(char c) const
{
    // Characters are signed: bytes 128 and above fall below 32 and have no glyph.
    const int index = static_cast<int>(static_cast<signed char>(c)) - 32;
    if (index < 0 || index >= _glyphCount)
        return nullptr;
    return &_glyphs[index];
}

float TextLayout::glyphWidth(const Font::Glyph& glyph) const
{
    return std::min(static_cast<float>(glyph.width) * _scale, static_cast<float>(PIXEL_LIMIT));
}

int TextLayout::advance(float width) const
{
    return truncateWithin(std::floor(width + static_cast<float>(_spacing)), PIXEL_LIMIT);
}

unsigned int TextLayout::space() const
{
    return _size / 2;
}

// A measured width within 0 and PIXEL_LIMIT: a negative spacing may take advances below 0.
static unsigned int clampWidth(long long width)
{
    return static_cast<unsigned int>(std::max(0LL, std::min<long long>(width, TextLayout::PIXEL_LIMIT)));
}

unsigned int TextLayout::measureToken(const char* text, unsigned int length) const
{
    long long width = 0;
    for (unsigned int i = 0; i < length; ++i)
    {
        const char c = text[i];
        if (c == '\t')
            width += 4 * space();
        else if (c == ' ')
            width += space();
        else if (const Font::Glyph* glyph = glyphOf(c))
            width += advance(glyphWidth(*glyph));
    }
    return clampWidth(width);
}

TextLayout::WrappedLine TextLayout::wrapLines(const char* text, float width,
                                              const std::function<void(const WrappedLine&)>& lineEnd) const
{
    WrappedLine line{0, 0, false, false};
    long long pending = 0;
    bool afterBreak = false;
    for (const char* p = text; *p;)
    {
        const char c = *p;
        if (c == '\t' || c == ' ')
        {
            pending += c == '\t' ? 4 * space() : space();
            ++line.count;
            ++p;
        }
        else if (isLineBreak(c))
        {
            line.byBreak = true;
            line.firstBreak = !afterBreak;
            lineEnd(line);
            afterBreak = true;
            line = WrappedLine{0, 0, false, false};
            pending = 0;
            ++p;
        }
        else
        {
            const unsigned int length = tokenLength(p);
            const unsigned int tokenWidth = measureToken(p, length);
            pending += line.width;
            if (static_cast<float>(pending + tokenWidth) > width)
            {
                line.byBreak = false;
                lineEnd(line);
                line = WrappedLine{0, 0, false, false};
                pending = 0;
            }
            line.width = clampWidth(pending + tokenWidth);
            line.count += length;
            pending = 0;
            afterBreak = false;
            p += length;
        }
    }
    return line;
}

// An area the pixel walk can hold: finite, and small enough that its int pixels and their sums stay in range.
static bool isPixelArea(const Rectangle& area)
{
    const float limit = 16777216.0f;
    return std::fabs(area.x) < limit && std::fabs(area.y) < limit && std::fabs(area.width) < limit &&
           std::fabs(area.height) < limit;
}

TextLayout::Lines TextLayout::measureLines(const char* text, const Rectangle& area, Font::Justify justify,
                                           bool wrap, bool rightToLeft) const
{
    Lines lines;
    lines.penY = static_cast<int>(area.y);
    const int horizontal = horizontalPart(justify);
    const int vertical = verticalPart(justify);
    if (vertical == Font::ALIGN_TOP && horizontal == Font::ALIGN_LEFT && !rightToLeft)
        return lines;

    const int size = static_cast<int>(_size);
    auto record = [&](unsigned int width, unsigned int length) {
        const int offset = static_cast<int>(area.width - static_cast<float>(width));
        if (horizontal == Font::ALIGN_RIGHT)
            lines.starts.push_back(static_cast<int>(static_cast<float>(offset) + area.x));
        else if (horizontal == Font::ALIGN_HCENTER)
            lines.starts.push_back(static_cast<int>(static_cast<float>(offset / 2) + area.x));
        if (rightToLeft)
            lines.lengths.push_back(length);
    };

    if (!wrap)
    {
        // The walk takes a line start at the beginning and at every run of
        // line breaks, so a text that opens with a newline has an empty first
        // line here too.
        const char* p = text;
        for (;;)
        {
            const unsigned int length = static_cast<unsigned int>(std::strcspn(p, "\n"));
            record(measureToken(p, length), length);
            p += length;
            if (!*p)
                break;
            for (; *p == '\n'; ++p)
                lines.penY = movePen(lines.penY, size);
        }
    }
    else
    {
        const WrappedLine last = wrapLines(text, area.width, [&](const WrappedLine& line) {
            lines.penY = movePen(lines.penY, size);
            // The delimiter before a token that did not fit belongs to no
            // line; a token that opens a line leaves that line empty. Only
            // the first break of a run ends a line, as in the walk.
            if (!line.byBreak)
                record(line.width, line.count == 0 ? 0 : line.count - 1);
            else if (line.firstBreak)
                record(line.width, line.count);
        });
        record(last.width, last.count);
    }

    const int remaining = static_cast<int>((area.height - static_cast<float>(_size)) -
                                           static_cast<float>(static_cast<int>(lines.penY - area.y)));
    if (vertical == Font::ALIGN_BOTTOM)
        lines.penY = static_cast<int>(area.y + static_cast<float>(remaining));
    else if (vertical == Font::ALIGN_VCENTER)
        lines.penY = static_cast<int>(area.y + static_cast<float>(remaining / 2));
    else if (vertical == Font::ALIGN_TOP)
        lines.penY = static_cast<int>(area.y);
    return lines;
}

void TextLayout::walk(const char* text, const Rectangle& area, Font::Justify justify, bool wrap, bool rightToLeft,
                      int topLimit, Listener& listener) const
{
    const Lines lines = measureLines(text, area, justify, wrap, rightToLeft);
    const int size = static_cast<int>(_size);
    const int half = static_cast<int>(space());
    const float right = area.x + area.width;
    // Lines start at the area's x taken to a whole pixel; a glyph left of
    // that is not shown.
    const int left = static_cast<int>(area.x);
    const float lastLineY = area.y + (area.height - static_cast<float>(_size));
    const unsigned int length = static_cast<unsigned int>(std::strlen(text));

    size_t nextStart = 0;
    auto lineStart = [&]() {
        return nextStart < lines.starts.size() ? lines.starts[nextStart++] : static_cast<int>(area.x);
    };
    int penX = lineStart();
    int penY = lines.penY;
    // Every line break of a run returns to the line start its first break took.
    int breakX = penX;
    // Characters placed on the current right-to-left line.
    unsigned int count = 0;

    auto delimiter = [&](unsigned int i, bool& firstBreak) {
        if (!listener.delimiter(i, penX, penY))
            return false;
        if (text[i] == '\t' || text[i] == ' ')
        {
            penX = movePen(penX, text[i] == '\t' ? 4 * half : half);
            ++count;
            return true;
        }
        penY = movePen(penY, size);
        if (firstBreak)
            breakX = lineStart();
        firstBreak = false;
        penX = breakX;
        count = 0;
        return true;
    };

    auto wrapToken = [&](unsigned int firstChar, unsigned int tokenChars, bool lineFull) {
        const unsigned int width = measureToken(text + firstChar, tokenChars);
        if ((wrap && right < static_cast<float>(static_cast<long long>(penX) + width)) || lineFull)
        {
            penY = movePen(penY, size);
            count = tokenChars;
            penX = lineStart();
        }
    };

    // A token's character; cut reports a glyph that would cross the right edge.
    auto character = [&](unsigned int i, bool hidden, bool& cut) {
        const Font::Glyph* glyph = glyphOf(text[i]);
        if (!glyph)
            return listener.character(i, nullptr, penX, penY, 0.0f, !hidden && left <= penX);
        const float width = glyphWidth(*glyph);
        if (right < static_cast<float>(static_cast<int>(width) + penX))
        {
            cut = true;
            return true;
        }
        if (!listener.character(i, glyph, penX, penY, width, !hidden && left <= penX))
            return false;
        penX = movePen(penX, advance(width));
        return true;
    };

    if (length == 0)
    {
        listener.end(0, penX, penY);
        return;
    }

    if (!rightToLeft)
    {
        unsigned int cursor = 0;
        for (;;)
        {
            bool firstBreak = true;
            for (; isDelimiter(text[cursor]); ++cursor)
            {
                if (!delimiter(cursor, firstBreak))
                    return;
            }
            if (cursor == length)
            {
                listener.endOfDelimiters(length, penX, penY);
                return;
            }
            if (!listener.tokenStart(cursor, penX, penY))
                return;

            const unsigned int chars = tokenLength(text + cursor);
            wrapToken(cursor, chars, false);
            const bool hidden = penY < topLimit;
            if (!hidden && static_cast<float>(penY) > lastLineY)
            {
                listener.end(cursor, penX, penY);
                return;
            }
            bool cut = false;
            for (unsigned int i = cursor; i < cursor + chars && !cut; ++i)
            {
                if (!character(i, hidden, cut))
                    return;
            }
            if (cut)
            {
                // The rest of the line is dropped.
                const char* newline = std::strchr(text + cursor, '\n');
                if (!newline)
                {
                    listener.end(length, penX, penY);
                    return;
                }
                cursor = static_cast<unsigned int>(newline - text);
                continue;
            }
            cursor += chars;
            if (cursor == length)
            {
                listener.end(length, penX, penY);
                return;
            }
        }
    }

    // Right to left: the measured lines are walked one at a time from their
    // last character back to their first. Measured lengths need not match
    // what the walk meets, so a line is kept inside the text and never empty
    // where the text goes on.
    size_t nextLength = 0;
    auto takeLength = [&]() -> unsigned int {
        if (lines.lengths.empty())
            return 0;
        const unsigned int entry = lines.lengths[std::min(nextLength, lines.lengths.size() - 1)];
        if (nextLength < lines.lengths.size())
            ++nextLength;
        return entry;
    };
    unsigned int begin = 0;
    unsigned int lineLength = std::min(takeLength(), length);
    unsigned int cursor = lineLength - 1;

    // Over the delimiters after the current line, forwards, to the end of the next line.
    auto nextLine = [&]() {
        begin += lineLength;
        bool firstBreak = true;
        for (; isDelimiter(text[begin]); ++begin)
        {
            if (!delimiter(begin, firstBreak))
                return false;
        }
        if (begin == length)
        {
            listener.endOfDelimiters(length, penX, penY);
            return false;
        }
        // An entry of 0 is a line without characters, and this one has some.
        unsigned int entry = takeLength();
        while (entry == 0 && nextLength < lines.lengths.size())
            entry = takeLength();
        lineLength = std::min(entry, length - begin);
        if (lineLength == 0)
            lineLength = static_cast<unsigned int>(std::strcspn(text + begin, "\r\n"));
        cursor = begin + lineLength - 1;
        return true;
    };

    if (lineLength == 0 && !nextLine())
        return;
    for (;;)
    {
        // Delimiters backwards; the line's first character closes the line.
        bool firstBreak = true;
        bool lineDone = false;
        while (!lineDone && isDelimiter(text[cursor]))
        {
            if (!delimiter(cursor, firstBreak))
                return;
            if (cursor == begin)
                lineDone = true;
            else
                --cursor;
        }
        if (lineDone)
        {
            if (!nextLine())
                return;
            continue;
        }
        if (!listener.tokenStart(cursor, penX, penY))
            return;

        unsigned int first = cursor;
        while (first > begin && !isDelimiter(text[first - 1]))
            --first;
        const unsigned int chars = cursor - first + 1;
        count += chars;
        wrapToken(first, chars, lineLength < count);
        const bool hidden = penY < topLimit;
        if (!hidden && static_cast<float>(penY) > lastLineY)
        {
            listener.end(cursor, penX, penY);
            return;
        }
        bool cut = false;
        for (unsigned int i = cursor + 1; i-- > first && !cut;)
        {
            if (!character(i, hidden, cut))
                return;
        }
        if (cut || first == begin)
        {
            if (!nextLine())
                return;
            continue;
        }
        cursor = first - 1;
    }
}

void TextLayout::layout(const char* text, const Rectangle& area, Font::Justify justify, bool wrap,
                        bool rightToLeft, Top top, const std::function<void(const Placement&)>& place) const
{
    if (!isPixelArea(area))
        return;
    class Emitter : public Listener
    {
    public:
        explicit Emitter(const std::function<void(const Placement&)>& place) : _place(place) {}

        bool character(unsigned int i, const Font::Glyph* glyph, int x, int y, float width, bool visible) override
        {
            if (glyph && visible)
                _place(Placement{x, y, width, glyph, i});
            return true;
        }

    private:
        const std::function<void(const Placement&)>& _place;
    };

    Emitter emitter(place);
    const int topLimit = top == KEEP_LINE_ABOVE ? static_cast<int>(area.y - static_cast<float>(_size))
                                                : static_cast<int>(area.y);
    walk(text ? text : "", area, justify, wrap, rightToLeft, topLimit, emitter);
}

int TextLayout::find(const char* text, const Rectangle& area, const Vector2* location, unsigned int index,
                     Vector2* outLocation, Font::Justify justify, bool wrap, bool rightToLeft) const
{
    if (!isPixelArea(area))
        return -1;
    if (!text)
        text = "";
    Finder finder(location, index, static_cast<unsigned int>(std::strlen(text)), _size, static_cast<int>(space()),
                  _spacing, *this);
    // An index is found where drawing would draw it, which keeps a line less than one above the top.
    const int topLimit = location ? INT_MIN : static_cast<int>(area.y - static_cast<float>(_size));
    walk(text, area, justify, wrap, rightToLeft, topLimit, finder);
    if (finder.result >= 0 && outLocation)
        *outLocation = finder.location;
    return finder.result;
}

int TextLayout::getIndexAtLocation(const char* text, const Rectangle& area, const Vector2& location,
                                   Vector2* outLocation, Font::Justify justify, bool wrap, bool rightToLeft) const
{
    return find(text, area, &location, 0, outLocation, justify, wrap, rightToLeft);
}

int TextLayout::getLocationAtIndex(const char* text, const Rectangle& area, unsigned int index,
                                   Vector2* outLocation, Font::Justify justify, bool wrap, bool rightToLeft) const
{
    return find(text, area, nullptr, index, outLocation, justify, wrap, rightToLeft);
}

Rectangle TextLayout::measure(const char* text, const Rectangle& area, Font::Justify justify, bool wrap,
                              bool ignoreClip) const
{
    if (!isPixelArea(area))
        return Rectangle();
    if (!text || !*text)
        return Rectangle();

    const int horizontal = horizontalPart(justify);
    const int vertical = verticalPart(justify);
    const int size = static_cast<int>(_size);

    // One record per line; blank[i] tells whether line i is blank. A blank
    // line's x never wins the smallest.
    struct Line
    {
        int x;
        unsigned int width;
    };
    std::vector<Line> records;
    std::vector<bool> blank;
    auto record = [&](unsigned int width) {
        int offset = 0;
        if (horizontal == Font::ALIGN_RIGHT)
            offset = static_cast<int>(area.width - static_cast<float>(width));
        else if (horizontal == Font::ALIGN_HCENTER)
            offset = static_cast<int>(area.width - static_cast<float>(width)) / 2;
        records.push_back(Line{static_cast<int>(area.x) + offset, width});
    };
    auto blankLine = [&]() {
        blank.push_back(true);
        records.push_back(Line{INT_MAX, 0});
    };

    // Many lines of a large size pass the int range: the sums are in 64 bits.
    long long bottom = static_cast<long long>(area.y + static_cast<float>(_size));
    if (wrap)
    {
        const WrappedLine last = wrapLines(text, area.width, [&](const WrappedLine& line) {
            bottom += size;
            if (line.byBreak && line.width == 0)
            {
                blankLine();
            }
            else
            {
                blank.push_back(false);
                record(line.width);
            }
        });
        record(last.width);
    }
    else
    {
        // Line first, as the layout measures it; an unwrapped text measures
        // one line more than it has.
        const char* p = text;
        for (;;)
        {
            const unsigned int length = static_cast<unsigned int>(std::strcspn(p, "\n"));
            record(measureToken(p, length));
            p += length;
            if (!*p)
                break;
            long long run = 0;
            for (; *p == '\n'; ++p)
                ++run;
            blank.push_back(false);
            bottom += run * size;
            for (long long i = 1; i < run; ++i)
                blankLine();
        }
        bottom += size;
    }

    long long height = static_cast<long long>(static_cast<float>(bottom) - area.y);
    const long long remaining = static_cast<long long>(area.height - static_cast<float>(height));
    long long y = static_cast<int>(area.y);
    if (vertical == Font::ALIGN_VCENTER)
        y += remaining / 2;
    else if (vertical == Font::ALIGN_BOTTOM)
        y += remaining;

    // Lines outside the area are left out, as the walk leaves them out: a line
    // above the area's top, or one that does not fit above its bottom. Blank
    // lines next to them go too. An unwrapped text's extra line has no
    // record: it is the first to go below.
    const int flagCount = static_cast<int>(blank.size());
    const int lineCount = static_cast<int>(records.size()) + 1;
    const int extraLines = wrap ? 0 : 1;
    // A count of lines, at most one more than the text has.
    auto lines = [&](double count) { return static_cast<int>(std::max(0.0, std::min(count, double(lineCount)))); };
    int first = 0;
    int hidden = 0;
    int hiddenRecords = 0;
    auto hideBelow = [&]() {
        const double below = static_cast<double>(y) + height - (static_cast<double>(area.y) + area.height);
        hidden = lines(std::ceil(below / size - 1e-6));
        hiddenRecords = std::max(0, hidden - extraLines);
        if (hidden == 0)
            return;
        for (int i = std::max(0, flagCount - hiddenRecords); i < flagCount && blank[i]; ++i)
            height -= size;
        height -= static_cast<long long>(hidden) * size;
    };
    if (!ignoreClip)
    {
        if (static_cast<float>(y) < area.y)
        {
            first = lines(std::ceil((area.y - static_cast<float>(y)) / size - 1e-6));
            for (int i = first; i < flagCount && blank[i]; ++i)
            {
                y += size;
                height -= size;
            }
            y += static_cast<long long>(size) * first;
            height -= static_cast<long long>(size) * first;
        }
        hideBelow();
    }

    int minX = INT_MAX;
    unsigned int maxWidth = 0;
    const int end = static_cast<int>(records.size()) - hiddenRecords;
    for (int i = first; i < end; ++i)
    {
        minX = std::min(minX, records[i].x);
        maxWidth = std::max(maxWidth, records[i].width);
    }
    // Nothing drawn (no line shows, or only empty ones): an empty rectangle at the area's origin.
    if (first >= end || maxWidth == 0)
        return Rectangle(area.x, area.y, 0.0f, 0.0f);
    height = std::max(height, 0LL);

    if (ignoreClip)
        return Rectangle(static_cast<float>(minX), static_cast<float>(y), static_cast<float>(maxWidth),
                         static_cast<float>(height));
    return Rectangle(std::max(static_cast<float>(minX), area.x), std::max(static_cast<float>(y), area.y),
                     std::min(static_cast<float>(maxWidth), area.width),
                     std::min(static_cast<float>(height), area.height));
}

}
