/*
 * Turns the pieces listed in a theme file into one RGBA atlas, drawn from formulas instead of
 * source images. readPieces collects ids and regions through the engine's property reader.
 * paintAtlas then drops repeats, checks the layout, and looks up a painter by id in the skin or
 * image table. A painter describes its shapes as signed distance functions and layers them on a
 * Canvas of premultiplied floats the size of the piece. The canvas is copied into the atlas as
 * straight-alpha bytes, and after the last copy bleed spreads colour into the transparent pixels
 * around the pieces.
 */
#include "ThemePainter.h"

#include "core/Properties.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>

namespace themegen
{

namespace
{

// Straight-alpha colour, each channel 0 to 1.
struct Color
{
    // Canvas::layer indexes the channels from the address of r, so r, g and b must stay adjacent
    // and in this order.
    float r, g, b, a;
};

// Takes 0xRRGGBBAA, so alpha is the lowest byte: 0x2f6fed1f is a blue with alpha 31 / 255, about
// 0.12.
Color rgba(unsigned int hex)
{
    return {((hex >> 24) & 0xff) / 255.0f, ((hex >> 16) & 0xff) / 255.0f, ((hex >> 8) & 0xff) / 255.0f,
            (hex & 0xff) / 255.0f};
}

// The palette: dark text, blue accents, grey borders on light surfaces.
const Color INK = rgba(0x1f2933ff);
const Color ACCENT = rgba(0x2f6fedff);
const Color ACCENT_DARK = rgba(0x1e56c8ff);
const Color HOVER_BORDER = rgba(0x5f8feaff);
const Color BORDER = rgba(0x8d99a8ff);
const Color BORDER_STRONG = rgba(0x6b7785ff);
const Color BORDER_LIGHT = rgba(0xc8cfd8ff);
const Color WHITE = rgba(0xffffffff);
// With alpha 0 this adds nothing once premultiplied, so it serves as "no fill" or "no border".
const Color CLEAR = rgba(0x00000000);
const Color TRACK = rgba(0xb3bdc9ff);
const Color SCROLL_BAR = rgba(0x6b7785b4);

// A signed distance in pixels: negative inside the shape.
using Shape = std::function<float(float x, float y)>;

// Measures from a core box shrunk by radius on each side, then subtracts the radius again, which
// rounds the corners. For a 20 by 20 box with radius 4, the corner pixel centre (0.5, 0.5) gives
// qx = qy = 3.5, so the distance is 4.95 - 4 = 0.95 and the pixel stays clear. The edge pixel (10,
// 0.5) gives 3.5 - 4 = -0.5 and is fully covered.
float roundedBox(float x, float y, float left, float top, float right, float bottom, float radius)
{
    const float cx = (left + right) * 0.5f;
    const float cy = (top + bottom) * 0.5f;
    const float qx = std::fabs(x - cx) - ((right - left) * 0.5f - radius);
    const float qy = std::fabs(y - cy) - ((bottom - top) * 0.5f - radius);
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    // The first term is zero inside the core box and the second is zero outside it, so one
    // expression serves both cases.
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

float disc(float x, float y, float cx, float cy, float radius)
{
    return std::hypot(x - cx, y - cy) - radius;
}

// Unsigned distance to the line from a to b, so a stroke needs half its thickness subtracted. The
// ends must differ, because the projection divides by the squared length.
float segment(float x, float y, float ax, float ay, float bx, float by)
{
    const float dx = bx - ax;
    const float dy = by - ay;
    // Clamping t to 0..1 makes points beyond an end measure to that end, which gives strokes round
    // ends.
    const float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(x - ax - t * dx, y - ay - t * dy);
}

// Signed distance to a closed polygon (points in order), by its edges and the even-odd rule.
float polygon(float x, float y, const std::vector<std::pair<float, float>>& points)
{
    float distance = 1e9f;
    bool inside = false;
    // Starting j at the last point includes the closing edge. With no points the loop does not
    // run, and the result is a large positive distance that paints nothing.
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++)
    {
        const auto& a = points[j];
        const auto& b = points[i];
        distance = std::min(distance, segment(x, y, a.first, a.second, b.first, b.second));
        // Comparing both ends with the same strict test counts a vertex shared by two edges once,
        // and it skips horizontal edges, whose height would make the divisor below zero.
        if ((b.second > y) != (a.second > y) &&
            x < (a.first - b.first) * (y - b.second) / (a.second - b.second) + b.first)
            inside = !inside;
    }
    return inside ? -distance : distance;
}

// How much of the pixel whose centre lies at that distance the shape covers.
float coverage(float distance)
{
    // A ramp one pixel wide that smooths edges: distance -0.5 gives 1, 0 gives 0.5, and 0.5 or
    // more gives 0.
    return std::clamp(0.5f - distance, 0.0f, 1.0f);
}

// One piece being painted: premultiplied colour, composited layer over layer.
class Canvas
{
public:
    Canvas(int width, int height)
        : w(float(width)), h(float(height)), _width(width), _pixels(size_t(width) * height * 4, 0.0f)
    {
    }

    /**
     * Paints a shape: inside it, a band borderWidth wide along its edge in
     * border, the rest in fill (either may be clear), over what is there.
     */
    void layer(const Shape& shape, const Color& fill, const Color& border = CLEAR, float borderWidth = 0.0f)
    {
        for (size_t i = 0; i < _pixels.size() / 4; ++i)
        {
            // Shapes are sampled at pixel centres, so the first pixel of a row lies at 0.5.
            const float x = float(i % _width) + 0.5f;
            const float y = float(i / _width) + 0.5f;
            const float d = shape(x, y);
            const float outer = coverage(d);
            if (outer <= 0.0f)
                continue;
            // The fill covers the shape shrunk by borderWidth. With a width of 1, the pixel at d =
            // -0.5 has inner 0 and is pure border, while the next at -1.5 has inner 1 and is pure
            // fill. A width of 1.5 makes that second pixel half of each. Without a border, inner
            // is 1 and the border colour drops out.
            const float inner = borderWidth > 0.0f ? coverage(d + borderWidth) : 1.0f;
            float source[4];
            for (int c = 0; c < 3; ++c)
            {
                // Both colours are multiplied by their alpha before mixing, so a clear fill or
                // border does not tint the blend with its black.
                const float f = (&fill.r)[c] * fill.a;
                const float b = (&border.r)[c] * border.a;
                source[c] = (b + (f - b) * inner) * outer;
            }
            source[3] = (border.a + (fill.a - border.a) * inner) * outer;
            // Source-over compositing; since the values are premultiplied, the same formula serves
            // colour and alpha.
            float* target = &_pixels[i * 4];
            for (int c = 0; c < 4; ++c)
                target[c] = source[c] + target[c] * (1.0f - source[3]);
        }
    }

    /** Writes the piece into the atlas at (x, y) with straight alpha. */
    void copyTo(Picture& atlas, int x, int y) const
    {
        const int height = int(_pixels.size() / 4 / _width);
        for (int row = 0; row < height; ++row)
        {
            for (int column = 0; column < _width; ++column)
            {
                const float* p = &_pixels[(size_t(row) * _width + column) * 4];
                unsigned char* out = &atlas.rgba[((size_t(y) + row) * atlas.width + x + column) * 4];
                const float alpha = std::clamp(p[3], 0.0f, 1.0f);
                // Dividing by alpha undoes the premultiplication. Fully transparent pixels have no
                // colour to recover and get black, which bleed may replace later.
                for (int c = 0; c < 3; ++c)
                    out[c] = alpha > 0.0f ? toByte(p[c] / alpha) : 0;
                out[3] = toByte(alpha);
            }
        }
    }

    const float w;
    const float h;

private:
    static unsigned char toByte(float value)
    {
        // Rounds to nearest instead of truncating, so 0.5 becomes 128.
        return static_cast<unsigned char>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
    }

    int _width;
    std::vector<float> _pixels;
};

using Painter = std::function<void(Canvas&)>;

// A rounded frame filling the whole piece: the shape of every skin.
Painter frame(const Color& fill, const Color& border, float borderWidth, float radius)
{
    // The colours and sizes are captured by value because the painter is kept in a static table
    // long after the arguments are gone.
    return [=](Canvas& canvas) {
        const float w = canvas.w;
        const float h = canvas.h;
        canvas.layer([=](float x, float y) { return roundedBox(x, y, 0.0f, 0.0f, w, h, radius); }, fill, border,
                     borderWidth);
    };
}

// The largest disc centred in the piece.
Shape centredDisc(const Canvas& canvas, float inset = 0.0f)
{
    const float cx = canvas.w * 0.5f;
    const float cy = canvas.h * 0.5f;
    // The inset shrinks the radius: in a 16 by 16 piece, an inset of 4 leaves a disc of radius 4
    // instead of 8.
    const float radius = std::min(cx, cy) - inset;
    return [=](float x, float y) { return disc(x, y, cx, cy, radius); };
}

// A half disc whose flat side lies along the edge its centre is on, as long as that edge.
Painter cap(float cxFraction, float cyFraction, const Color& color)
{
    // The disc is centred on an edge of the piece, so half of it falls outside the canvas and is
    // cut off. With fractions (1, 0.5), an 8 by 16 piece gets a centre at (8, 8) and radius 8,
    // leaving the left half disc.
    return [=](Canvas& canvas) {
        const float cx = canvas.w * cxFraction;
        const float cy = canvas.h * cyFraction;
        // The flat side is horizontal when the centre lies on the top or bottom edge.
        const float radius = (cyFraction == 0.5f ? canvas.h : canvas.w) * 0.5f;
        canvas.layer([=](float x, float y) { return disc(x, y, cx, cy, radius); }, color);
    };
}

Painter solid(const Color& color)
{
    return [=](Canvas& canvas) {
        const float w = canvas.w;
        const float h = canvas.h;
        canvas.layer([=](float x, float y) { return roundedBox(x, y, 0.0f, 0.0f, w, h, 0.0f); }, color);
    };
}

const std::map<std::string, Painter>& skinPainters()
{
    // Built on the first call and kept until exit, so the pointers findPainter returns into it
    // stay valid. The keys must match the ids in the theme file exactly. A clear fill leaves just
    // a ring, and a zero border width leaves a plain tint.
    static const std::map<std::string, Painter> painters = {
        {"form", frame(rgba(0xf4f6f9ff), rgba(0xa7b1bdff), 1.0f, 4.0f)},
        {"container", frame(rgba(0xeaeef3ff), BORDER_LIGHT, 1.0f, 4.0f)},
        {"button", frame(rgba(0xe3e8efff), BORDER, 1.0f, 4.0f)},
        {"buttonHover", frame(rgba(0xeef3faff), HOVER_BORDER, 1.0f, 4.0f)},
        {"buttonActive", frame(rgba(0xc9d7ecff), ACCENT_DARK, 1.0f, 4.0f)},
        {"buttonFocus", frame(rgba(0xe3e8efff), ACCENT, 2.0f, 4.0f)},
        {"buttonDisabled", frame(rgba(0xeef0f3ff), BORDER_LIGHT, 1.0f, 4.0f)},
        {"textBox", frame(WHITE, BORDER, 1.0f, 3.0f)},
        {"textBoxHover", frame(WHITE, HOVER_BORDER, 1.0f, 3.0f)},
        {"textBoxFocus", frame(WHITE, ACCENT, 2.0f, 3.0f)},
        {"textBoxDisabled", frame(rgba(0xf1f3f5ff), BORDER_LIGHT, 1.0f, 3.0f)},
        {"focusRing", frame(CLEAR, ACCENT, 2.0f, 4.0f)},
        {"hoverFill", frame(rgba(0x2f6fed1f), CLEAR, 0.0f, 4.0f)},
        {"activeFill", frame(rgba(0x2f6fed3d), CLEAR, 0.0f, 4.0f)},
    };
    return painters;
}

const std::map<std::string, Painter>& imagePainters()
{
    static const std::map<std::string, Painter> painters = {
        {"checked",
         [](Canvas& canvas) {
             frame(ACCENT, ACCENT_DARK, 1.0f, 3.0f)(canvas);
             const float w = canvas.w;
             const float h = canvas.h;
             // Half the tick's thickness, scaled with the piece but kept from getting too thin: a
             // width of 20 gives 1.2, while a width of 12 would give 0.72 and is raised to 0.9.
             const float half = std::max(0.9f, w * 0.06f);
             canvas.layer(
                 [=](float x, float y) {
                     // The smaller of two distances is the union of the two strokes, so they join
                     // without a seam.
                     return std::min(segment(x, y, w * 0.24f, h * 0.52f, w * 0.42f, h * 0.70f),
                                     segment(x, y, w * 0.42f, h * 0.70f, w * 0.77f, h * 0.30f)) -
                            half;
                 },
                 WHITE);
         }},
        {"unchecked", frame(WHITE, BORDER_STRONG, 1.5f, 3.0f)},
        {"selected",
         [](Canvas& canvas) {
             canvas.layer(centredDisc(canvas), WHITE, ACCENT, 1.5f);
             // Painted second so that the dot lands on top of the white disc; the inset of a
             // quarter of the shorter side makes it half the disc's diameter.
             canvas.layer(centredDisc(canvas, std::min(canvas.w, canvas.h) * 0.25f), ACCENT);
         }},
        {"unselected", [](Canvas& canvas) { canvas.layer(centredDisc(canvas), WHITE, BORDER_STRONG, 1.5f); }},
        {"track", solid(TRACK)},
        {"minCap", cap(1.0f, 0.5f, TRACK)},
        {"maxCap", cap(0.0f, 0.5f, TRACK)},
        {"marker", [](Canvas& canvas) { canvas.layer(centredDisc(canvas), ACCENT, ACCENT_DARK, 1.5f); }},
        {"textCaret", solid(INK)},
        {"outer", [](Canvas& canvas) { canvas.layer(centredDisc(canvas), rgba(0x1f29331f), rgba(0x1f293373), 2.0f); }},
        {"inner", [](Canvas& canvas) { canvas.layer(centredDisc(canvas), rgba(0x2f6fede6), ACCENT_DARK, 2.0f); }},
        {"scrollBarTopCap", cap(0.5f, 1.0f, SCROLL_BAR)},
        {"verticalScrollBar", solid(SCROLL_BAR)},
        {"scrollBarBottomCap", cap(0.5f, 0.0f, SCROLL_BAR)},
        {"scrollBarLeftCap", cap(1.0f, 0.5f, SCROLL_BAR)},
        {"horizontalScrollBar", solid(SCROLL_BAR)},
        {"scrollBarRightCap", cap(0.0f, 0.5f, SCROLL_BAR)},
        {"cursor",
         [](Canvas& canvas) {
             // An arrow drawn for a 12 x 20 piece, scaled to the piece: white, outlined in black.
             const float sx = canvas.w / 12.0f;
             const float sy = canvas.h / 20.0f;
             std::vector<std::pair<float, float>> arrow = {{1.0f, 1.0f},  {1.0f, 16.0f}, {4.6f, 12.8f},
                                                           {7.0f, 18.6f}, {9.2f, 17.7f}, {6.8f, 12.0f},
                                                           {11.0f, 12.0f}};
             for (auto& p : arrow)
                 p = {p.first * sx, p.second * sy};
             // The points are scaled, but the outline stays 1.2 pixels wide at whatever size the
             // piece has.
             canvas.layer([arrow](float x, float y) { return polygon(x, y, arrow); }, WHITE, INK, 1.2f);
         }},
    };
    return painters;
}

// The skin flag picks the table, so a skin and an image may share an id and still be painted
// differently. Returns null for an unknown id.
const Painter* findPainter(const Piece& piece)
{
    const std::map<std::string, Painter>& painters = piece.skin ? skinPainters() : imagePainters();
    const auto found = painters.find(piece.id);
    return found == painters.end() ? nullptr : &found->second;
}

// Four whole numbers, as the theme reads them ("%f,%f,%f,%f", missing ones 0).
bool readRegion(const gameplay::Properties* space, Piece& piece, std::string& error)
{
    float region[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // A missing region, or text that does not parse, leaves the remaining values at 0; a width or
    // height of 0 is then rejected below.
    if (const char* text = space->getString("region"))
        std::sscanf(text, "%f,%f,%f,%f", &region[0], &region[1], &region[2], &region[3]);
    int* fields[4] = {&piece.x, &piece.y, &piece.width, &piece.height};
    for (int i = 0; i < 4; ++i)
    {
        // The negated comparison also rejects NaN, for which a plain "too large" test would be
        // false. The bound keeps the conversion to int in range. Negative positions pass here and
        // are refused by the padding check in paintAtlas.
        if (!(std::fabs(region[i]) < 65536.0f) || region[i] != std::floor(region[i]))
        {
            error = "the region of '" + piece.id + "' is not four whole numbers of pixels";
            return false;
        }
        *fields[i] = static_cast<int>(region[i]);
    }
    if (piece.width <= 0 || piece.height <= 0)
    {
        error = "the region of '" + piece.id + "' has no area";
        return false;
    }
    return true;
}

// The piece is appended only once its region has been read, so a failure adds nothing to the list.
bool addPiece(const gameplay::Properties* space, bool skin, std::vector<Piece>& pieces, std::string& error)
{
    Piece piece;
    piece.id = space->getId();
    piece.skin = skin;
    if (!readRegion(space, piece, error))
        return false;
    pieces.push_back(piece);
    return true;
}

// Smallest power of two not below value: 256 stays 256 and 257 becomes 512. The value must be
// positive, since a negative one would turn into a huge unsigned number.
unsigned int powerOfTwo(int value)
{
    unsigned int p = 1;
    while (p < static_cast<unsigned int>(value))
        p <<= 1;
    return p;
}

bool sameArea(const Piece& a, const Piece& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Gives each transparent pixel the colour of its painted neighbours, ring by ring.
void bleed(Picture& atlas)
{
    const int w = int(atlas.width);
    const int h = int(atlas.height);
    std::vector<unsigned char> known(size_t(w) * h);
    for (size_t i = 0; i < known.size(); ++i)
        known[i] = atlas.rgba[i * 4 + 3] > 0;
    for (int ring = 0; ring < 8; ++ring)
    {
        // Newly coloured pixels are recorded in a copy, so they do not act as sources until the
        // next ring. Otherwise colour would run right and down in scan order. Across a four-pixel
        // gap, ring one fills the outer two pixels and ring two the inner two, each from its own
        // side.
        std::vector<unsigned char> next = known;
        for (int y = 0; y < h; ++y)
        {
            for (int x = 0; x < w; ++x)
            {
                if (known[size_t(y) * w + x])
                    continue;
                int sum[3] = {0, 0, 0};
                int count = 0;
                for (int dy = -1; dy <= 1; ++dy)
                {
                    for (int dx = -1; dx <= 1; ++dx)
                    {
                        const int nx = x + dx;
                        const int ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h || !known[size_t(ny) * w + nx])
                            continue;
                        const unsigned char* p = &atlas.rgba[(size_t(ny) * w + nx) * 4];
                        for (int c = 0; c < 3; ++c)
                            sum[c] += p[c];
                        ++count;
                    }
                }
                if (count == 0)
                    continue;
                unsigned char* p = &atlas.rgba[(size_t(y) * w + x) * 4];
                // Adding half the count rounds the average to nearest: a sum of 5 over 2
                // neighbours gives 3.
                for (int c = 0; c < 3; ++c)
                    p[c] = static_cast<unsigned char>((sum[c] + count / 2) / count);
                next[size_t(y) * w + x] = 1;
            }
        }
        known.swap(next);
    }
}

}

bool readPieces(const char* themePath, std::vector<Piece>& pieces, std::string& error)
{
    std::unique_ptr<gameplay::Properties> root(gameplay::Properties::create(themePath));
    if (!root)
    {
        error = std::string("cannot read '") + (themePath ? themePath : "") + "' as a property file";
        return false;
    }
    gameplay::Properties* theme = root.get();
    // An unnamed root stands for the file itself, so the theme is looked for in its first
    // namespace.
    if (theme->getNamespace()[0] == '\0')
        theme = theme->getNextNamespace();
    if (!theme || std::strcmp(theme->getNamespace(), "theme") != 0)
    {
        error = std::string("'") + themePath + "' holds no theme namespace";
        return false;
    }
    // getNextNamespace advances a cursor kept in the object, so it is reset to start at the first
    // child.
    theme->rewind();
    // Namespaces other than the three handled here are passed over without an error. Pieces are
    // appended in file order, and those read before a failure remain in the list.
    while (gameplay::Properties* child = theme->getNextNamespace())
    {
        const char* name = child->getNamespace();
        bool ok = true;
        if (std::strcmp(name, "image") == 0)
        {
            ok = addPiece(child, false, pieces, error);
        }
        else if (std::strcmp(name, "skin") == 0)
        {
            ok = addPiece(child, true, pieces, error);
        }
        else if (std::strcmp(name, "imageList") == 0)
        {
            // After a failure the short circuit stops further pieces from being added, so the
            // first error message is kept.
            while (const gameplay::Properties* image = child->getNextNamespace())
                ok = ok && addPiece(image, false, pieces, error);
        }
        if (!ok)
            return false;
    }
    return true;
}

// Uses the same lookup as paintAtlas, so the two agree on which ids are known.
bool canPaint(const Piece& piece)
{
    return findPainter(piece) != nullptr;
}

bool paintAtlas(const std::vector<Piece>& pieces, Picture& atlas, std::string& error)
{
    // Each distinct piece once; a list that inherits another repeats its entries.
    std::vector<Piece> distinct;
    for (const Piece& piece : pieces)
    {
        // Id, kind and region must all match. The same id in a different region counts as another
        // piece and is painted there too.
        const bool repeated = std::any_of(distinct.begin(), distinct.end(), [&piece](const Piece& other) {
            return other.id == piece.id && other.skin == piece.skin && sameArea(other, piece);
        });
        if (!repeated)
            distinct.push_back(piece);
    }

    // Starting at 1 gives an empty list a 1 by 1 atlas.
    int right = 1;
    int bottom = 1;
    // The checks finish before the atlas is touched, so a failure leaves it as the caller passed
    // it. They also guarantee that the painter lookup in the later loop finds something.
    for (size_t i = 0; i < distinct.size(); ++i)
    {
        const Piece& piece = distinct[i];
        const char* kind = piece.skin ? "skin" : "image";
        if (!findPainter(piece))
        {
            error = std::string("no painter for the ") + kind + " '" + piece.id + "'";
            return false;
        }
        if (piece.x < PIECE_PADDING || piece.y < PIECE_PADDING)
        {
            error = std::string("the ") + kind + " '" + piece.id + "' lies closer than " +
                    std::to_string(PIECE_PADDING) + " pixels to the atlas's top or left edge";
            return false;
        }
        for (size_t j = 0; j < i; ++j)
        {
            const Piece& other = distinct[j];
            const int gap = 2 * PIECE_PADDING;
            // Two pieces clash when they are closer than the gap on both axes. A piece at x = 2
            // with width 10 ends at 12, so a neighbour in the same row may start at 16 but not at
            // 15.
            if (piece.x < other.x + other.width + gap && other.x < piece.x + piece.width + gap &&
                piece.y < other.y + other.height + gap && other.y < piece.y + piece.height + gap)
            {
                error = "'" + piece.id + "' and '" + other.id + "' lie closer than " + std::to_string(gap) +
                        " pixels";
                return false;
            }
        }
        // The padding is counted on the far sides as well, so the last piece keeps its free border
        // inside the atlas.
        right = std::max(right, piece.x + piece.width + PIECE_PADDING);
        bottom = std::max(bottom, piece.y + piece.height + PIECE_PADDING);
    }

    atlas.width = powerOfTwo(right);
    atlas.height = powerOfTwo(bottom);
    // Clears the whole atlas to transparent, which is how bleed later tells unpainted pixels from
    // painted ones.
    atlas.rgba.assign(size_t(atlas.width) * atlas.height * 4, 0);
    for (const Piece& piece : distinct)
    {
        Canvas canvas(piece.width, piece.height);
        (*findPainter(piece))(canvas);
        canvas.copyTo(atlas, piece.x, piece.y);
    }
    // Runs after the last copy, because bleeding piece by piece would let the first one's colour
    // spread into the space around a neighbour not yet painted.
    bleed(atlas);
    return true;
}

}
