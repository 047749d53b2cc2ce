// Fonts: size variants and the nearest one per call, queued glyph quads through a sprite batch,
// laid-out text inside rectangles, prepared texts, measuring and index/location lookups.
#include "graphics/Font.h"

#include "scene/Bundle.h"
#include "graphics/Effect.h"
#include "app/Game.h"
#include "core/Logger.h"
#include "graphics/Material.h"
#include "graphics/MaterialParameter.h"
#include "graphics/TextLayout.h"
#include "graphics/Texture.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace gameplay
{

namespace
{

const char* const FONT_VSH = "res/shaders/font.vert";
const char* const FONT_FSH = "res/shaders/font.frag";

// Sprites a font's batch holds before it first grows.
const unsigned int FONT_BATCH_CAPACITY = 128;

struct JustifyName
{
    const char* name;
    Font::Justify value;
};

const JustifyName JUSTIFY_NAMES[] = {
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

bool isLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

bool isDelimiter(char c)
{
    return c == ' ' || c == '\t' || isLineBreak(c);
}

// Prepared text joins its quads into one strip with 16-bit indices.
const unsigned int MAX_TEXT_VERTICES = 65536;

// A sprite batch holds at most 65,535 indices (about 10,900 quads): a longer
// prepared text is queued in chunks of this many quads, each drawn before the
// next one is queued.
const unsigned int TEXT_CHUNK_QUADS = 4096;

// The strip indices of count quads from vertex 0, as a prepared text joins them.
std::vector<unsigned short> stripIndices(unsigned int count)
{
    std::vector<unsigned short> indices;
    indices.reserve(count ? 6 * count - 2 : 0);
    for (unsigned int quad = 0; quad < count; ++quad)
    {
        const unsigned short first = static_cast<unsigned short>(4 * quad);
        if (quad > 0)
            indices.insert(indices.end(), {indices.back(), first});
        for (unsigned short i = 0; i < 4; ++i)
            indices.push_back(static_cast<unsigned short>(first + i));
    }
    return indices;
}

}

/**
 * The fonts made by Font::create(path, id), by bundle path and id, holding no
 * references: each font leaves as it goes. While fonts of a path live, the
 * places of the font records of its bundle are kept too, so that the next
 * font of that bundle is read without its reference table being read again.
 */
class FontCache
{
public:
    /** The font of path and id, with a null id the first made of path, with one more reference; null when none. */
    Font* take(const std::string& path, const char* id)
    {
        const auto entry = _paths.find(path);
        if (entry == _paths.end())
            return nullptr;
        Font* font = nullptr;
        if (!id)
        {
            font = entry->second.inOrder.begin()->second;
        }
        else
        {
            const auto found = entry->second.byId.find(id);
            if (found == entry->second.byId.end())
                return nullptr;
            font = found->second.font;
        }
        font->addRef();
        return font;
    }

    /**
     * The bundle to read the font id of path from: opened at its record when
     * fonts of the path told where, else read in full, and then placesFrom
     * is set: the places of the path are to be taken from it. Null when the
     * file cannot be read.
     */
    Bundle* open(const std::string& path, const char* id, bool* placesFrom) const
    {
        const auto entry = _paths.find(path);
        if (entry != _paths.end() && id)
        {
            if (Bundle* bundle = Bundle::reopen(path, entry->second.places, id, Bundle::FONT))
            {
                *placesFrom = false;
                return bundle;
            }
        }
        *placesFrom = true;
        return Bundle::create(path.c_str());
    }

    /** Caches font; with placesFrom, its bundle, read in full, tells where the font records of its path are. */
    void add(Font* font, const Bundle* placesFrom)
    {
        Entry& entry = _paths[font->getPath()];
        if (!entry.byId.emplace(font->getId(), Cached{font, _made}).second)
            return;
        entry.inOrder.emplace(_made++, font);
        if (placesFrom)
            entry.places = placesFrom->findPlaces(Bundle::FONT);
    }

    void remove(const Font* font)
    {
        const auto entry = _paths.find(font->getPath());
        if (entry == _paths.end())
            return;
        // Size variants carry their font's path and id.
        const auto found = entry->second.byId.find(font->getId());
        if (found == entry->second.byId.end() || found->second.font != font)
            return;
        entry->second.inOrder.erase(found->second.order);
        entry->second.byId.erase(found);
        if (entry->second.byId.empty())
            _paths.erase(entry);
    }

private:
    struct Cached
    {
        Font* font;
        uint64_t order;
    };

    struct Entry
    {
        std::unordered_map<std::string, Cached> byId;
        // For a null id: the first made.
        std::map<uint64_t, Font*> inOrder;
        Bundle::Places places;
    };

    std::unordered_map<std::string, Entry> _paths;
    uint64_t _made = 0;
};

namespace
{

FontCache fontCache;

}

static_assert(sizeof(Font::Glyph) == 24, "a glyph is kept exactly as a bundle stores it");

Font::Font()
    : _format(BITMAP), _style(PLAIN), _size(0), _spacing(0.125f), _glyphs(nullptr), _glyphCount(0),
      _texture(nullptr), _batch(nullptr), _cutoffParam(nullptr)
{
}

Font::~Font()
{
    fontCache.remove(this);
    delete _batch;
    delete[] _glyphs;
    if (_texture)
        _texture->release();
    for (Font* variant : _sizes)
        variant->release();
}

Font* Font::create(const char* path, const char* id)
{
    if (!path)
    {
        GP_WARN("Failed to load font bundle '%s'.", "");
        return nullptr;
    }

    if (Font* cached = fontCache.take(path, id))
        return cached;

    bool placesFrom = false;
    Bundle* bundle = fontCache.open(path, id, &placesFrom);
    if (!bundle)
    {
        GP_WARN("Failed to load font bundle '%s'.", path);
        return nullptr;
    }

    std::string fontId;
    if (id)
    {
        fontId = id;
    }
    else
    {
        const char* first = bundle->getObjectId(0);
        if (!first)
        {
            GP_WARN("Failed to load font without explicit id; the first object in the font bundle has a null id.");
            bundle->release();
            return nullptr;
        }
        fontId = first;
    }

    Font* font = bundle->loadFont(fontId.c_str());
    if (font)
        fontCache.add(font, placesFrom ? bundle : nullptr);
    bundle->release();
    return font;
}

Font* Font::create(const char* family, Style style, unsigned int size, const Glyph* glyphs, int glyphCount,
                   Texture* texture, Format format)
{
    // Every metric divides by the size.
    if (size == 0)
    {
        GP_WARN("Font size must be greater than 0.");
        return nullptr;
    }
    if (!texture || glyphCount < 0 || (glyphCount > 0 && !glyphs))
    {
        GP_WARN("Font needs a texture and a glyph table (%d glyphs).", glyphCount);
        return nullptr;
    }

    Effect* effect =
        Effect::createFromFile(FONT_VSH, FONT_FSH, format == DISTANCE_FIELD ? "DISTANCE_FIELD" : nullptr);
    if (!effect)
    {
        GP_WARN("Failed to create effect for font.");
        return nullptr;
    }

    // The batch's pass holds the effect; the font keeps no reference of its own.
    SpriteBatch* batch = SpriteBatch::create(texture, effect, FONT_BATCH_CAPACITY);
    effect->release();
    if (!batch)
    {
        GP_WARN("Failed to create batch for font.");
        return nullptr;
    }

    Texture::Sampler* sampler = batch->getSampler();
    sampler->setFilterMode(Texture::LINEAR_MIPMAP_LINEAR, Texture::LINEAR);
    sampler->setWrapMode(Texture::CLAMP, Texture::CLAMP);

    texture->addRef();
    Font* font = new Font();
    font->_format = format;
    font->_family = family ? family : "";
    font->_style = style;
    font->_size = size;
    font->_texture = texture;
    font->_batch = batch;
    font->_glyphCount = glyphCount;
    if (glyphCount > 0)
    {
        font->_glyphs = new Glyph[static_cast<size_t>(glyphCount)];
        std::memcpy(font->_glyphs, glyphs, sizeof(Glyph) * static_cast<size_t>(glyphCount));
    }
    return font;
}

void Font::start()
{
}

void Font::finish()
{
    if (_batch->isStarted())
        _batch->finish();
    for (Font* variant : _sizes)
    {
        if (variant->_batch->isStarted())
            variant->_batch->finish();
    }
}

Font* Font::findClosestSize(int size)
{
    if (size == static_cast<int>(_size) || size == 0)
        return this;

    // In 64 bits: a size from a script may be any int.
    Font* best = this;
    long long bestDistance = std::llabs(static_cast<long long>(size) - _size);
    for (Font* variant : _sizes)
    {
        const long long distance = std::llabs(static_cast<long long>(size) - variant->_size);
        if (distance < bestDistance || (distance == bestDistance && variant->_size > best->_size))
        {
            best = variant;
            bestDistance = distance;
        }
    }
    return best;
}

void Font::addSizeVariant(Font* variant)
{
    if (!variant)
    {
        GP_WARN("A size variant must be a font.");
        return;
    }
    // A variant that holds this font, however deep: neither of the two would ever be freed.
    if (variant->holds(this))
    {
        GP_WARN("A size variant must be another font, one that does not hold this one among its sizes.");
        // The caller's reference was handed over all the same.
        variant->release();
        return;
    }
    _sizes.push_back(variant);
}

bool Font::holds(const Font* font) const
{
    // A list, not recursion, however long a chain of variants a script makes; each font once, however many
    // fonts share it as a variant.
    std::vector<const Font*> left{this};
    std::unordered_set<const Font*> seen{this};
    while (!left.empty())
    {
        const Font* next = left.back();
        left.pop_back();
        if (next == font)
            return true;
        for (const Font* size : next->_sizes)
        {
            if (seen.insert(size).second)
                left.push_back(size);
        }
    }
    return false;
}

void Font::prepareBatch()
{
    if (_batch->isStarted())
        return;
    Game* game = Game::getInstance();
    if (game)
    {
        const Rectangle& viewport = game->getViewport();
        if (!viewport.isEmpty())
        {
            Matrix projection;
            Matrix::createOrthographicOffCenter(viewport.x, viewport.width, viewport.height, viewport.y, 0, 1,
                                                &projection);
            _batch->setProjectionMatrix(projection);
        }
    }
    _batch->start();
}

TextLayout Font::layout(unsigned int size) const
{
    return TextLayout(_glyphs, _glyphCount, _size, _spacing, size);
}

void Font::setCutoff()
{
    if (_format != DISTANCE_FIELD)
        return;
    if (!_cutoffParam)
        _cutoffParam = _batch->getMaterial()->getParameter("u_cutoff");
    if (_cutoffParam)
        _cutoffParam->setValue(Vector2(1.0f, 1.0f));
}

void Font::drawText(const char* text, int x, int y, const Vector4& color, unsigned int size, bool rightToLeft)
{
    if (!text)
        return;
    if (size == 0)
        size = _size;
    Font* font = findClosestSize(static_cast<int>(size));
    if (font != this)
    {
        font->drawText(text, x, y, color, size, rightToLeft);
        return;
    }

    prepareBatch();
    const TextLayout metrics = layout(size);
    const int half = static_cast<int>(metrics.space());
    const int lineHeight = static_cast<int>(metrics.getSize());
    int penX = x;
    int penY = y;
    // Set once, before the first glyph: setting a vector value allocates.
    bool cutoffSet = false;

    auto put = [&](char c) {
        switch (c)
        {
        case '\t':
            penX = TextLayout::movePen(penX, 4 * half);
            return;
        case ' ':
            penX = TextLayout::movePen(penX, half);
            return;
        case '\n':
        case '\r':
            penY = TextLayout::movePen(penY, lineHeight);
            penX = x;
            return;
        default:
            break;
        }
        const Glyph* g = metrics.glyphOf(c);
        if (!g)
            return;
        const float width = metrics.glyphWidth(*g);
        if (!cutoffSet)
        {
            setCutoff();
            cutoffSet = true;
        }
        _batch->draw(static_cast<float>(penX), static_cast<float>(penY), width, static_cast<float>(lineHeight),
                     g->uvs[0], g->uvs[1], g->uvs[2], g->uvs[3], color);
        penX = TextLayout::movePen(penX, metrics.advance(width));
    };

    if (!rightToLeft)
    {
        for (const char* p = text; *p; ++p)
            put(*p);
        return;
    }

    // Right to left, line by line: the delimiters before a line act forwards,
    // then the line's characters are walked from its end.
    const char* cursor = text;
    while (*cursor)
    {
        while (*cursor && isDelimiter(*cursor))
            put(*cursor++);
        const char* lineStart = cursor;
        while (*cursor && !isLineBreak(*cursor))
            ++cursor;
        for (const char* p = cursor; p != lineStart;)
            put(*--p);
    }
}

void Font::drawText(const char* text, int x, int y, float red, float green, float blue, float alpha,
                    unsigned int size, bool rightToLeft)
{
    drawText(text, x, y, Vector4(red, green, blue, alpha), size, rightToLeft);
}

void Font::measureText(const char* text, unsigned int size, unsigned int* width, unsigned int* height)
{
    if (size == 0)
        size = _size;
    const TextLayout metrics = findClosestSize(static_cast<int>(size))->layout(size);

    unsigned int w = 0;
    // Many lines of a large size pass the unsigned range: counted in 64 bits, the result clamped.
    unsigned long long h = 0;
    if (text && *text)
    {
        h = metrics.getSize();
        const char* line = text;
        for (;;)
        {
            const char* end = std::strchr(line, '\n');
            const unsigned int length =
                static_cast<unsigned int>(end ? end - line : static_cast<std::ptrdiff_t>(std::strlen(line)));
            w = std::max(w, metrics.measureToken(line, length));
            if (!end)
                break;
            h += metrics.getSize();
            line = end + 1;
        }
    }
    if (width)
        *width = w;
    if (height)
        *height = static_cast<unsigned int>(std::min<unsigned long long>(h, UINT_MAX));
}

void Font::drawText(const char* text, const Rectangle& area, const Vector4& color, unsigned int size,
                    Justify justify, bool wrap, bool rightToLeft, const Rectangle* clip)
{
    if (size == 0)
        size = _size;
    Font* font = findClosestSize(static_cast<int>(size));
    font->prepareBatch();
    const float height = static_cast<float>(size);
    // Set once, before the first glyph: setting a vector value allocates.
    font->setCutoff();
    font->layout(size).layout(text, area, justify, wrap, rightToLeft, TextLayout::KEEP_LINE_ABOVE,
                              [&](const TextLayout::Placement& glyph) {
                                  const float* uvs = glyph.glyph->uvs;
                                  const float x = static_cast<float>(glyph.x);
                                  const float y = static_cast<float>(glyph.y);
                                  if (clip)
                                      font->_batch->draw(x, y, glyph.width, height, uvs[0], uvs[1], uvs[2], uvs[3],
                                                         color, *clip);
                                  else
                                      font->_batch->draw(x, y, glyph.width, height, uvs[0], uvs[1], uvs[2], uvs[3],
                                                         color);
                              });
}

Font::Text* Font::createText(const char* text, const Rectangle& area, const Vector4& color, unsigned int size,
                             Justify justify, bool wrap, bool rightToLeft, const Rectangle* clip)
{
    if (size == 0)
        size = _size;
    Font* font = findClosestSize(static_cast<int>(size));
    Text* prepared = new Text(text);
    font->addRef();
    prepared->_font = font;
    const size_t length = prepared->_text.size();
    prepared->_vertices.resize(4 * length);
    prepared->_indices.resize(length ? 6 * length - 2 : 0);

    font->layout(size).layout(
        prepared->_text.c_str(), area, justify, wrap, rightToLeft, TextLayout::DROP_LINE_ABOVE,
        [&](const TextLayout::Placement& glyph) {
            const unsigned int first = prepared->_vertexCount;
            if (first + 4 > MAX_TEXT_VERTICES)
                return;
            float x = static_cast<float>(glyph.x);
            float y = static_cast<float>(glyph.y);
            float width = glyph.width;
            float height = static_cast<float>(size);
            float u1 = glyph.glyph->uvs[0], v1 = glyph.glyph->uvs[1], u2 = glyph.glyph->uvs[2],
                  v2 = glyph.glyph->uvs[3];
            if (clip && !SpriteBatch::clipQuad(*clip, x, y, width, height, u1, v1, u2, v2))
                return;
            SpriteBatch::writeQuad(x, y, width, height, u1, v1, u2, v2, color, &prepared->_vertices[first]);

            // Quads join into one strip through degenerate triangles.
            unsigned short* index = &prepared->_indices[prepared->_indexCount];
            if (first > 0)
            {
                const unsigned short last = index[-1];
                *index++ = last;
                *index++ = static_cast<unsigned short>(first);
            }
            for (unsigned int i = 0; i < 4; ++i)
                *index++ = static_cast<unsigned short>(first + i);
            prepared->_indexCount = static_cast<unsigned int>(index - prepared->_indices.data());
            prepared->_vertexCount = first + 4;
        });
    return prepared;
}

void Font::drawText(Text* text)
{
    if (!text || !text->_font)
        return;
    Font* font = text->_font;
    font->prepareBatch();
    const unsigned int quads = text->_vertexCount / 4;
    if (quads <= TEXT_CHUNK_QUADS)
    {
        font->_batch->draw(text->_vertices.data(), text->_vertexCount, text->_indices.data(), text->_indexCount);
        return;
    }
    static const std::vector<unsigned short> chunkIndices = stripIndices(TEXT_CHUNK_QUADS);
    for (unsigned int quad = 0; quad < quads; quad += TEXT_CHUNK_QUADS)
    {
        // What the batch holds is drawn first, so each chunk finds it empty.
        font->_batch->finish();
        font->prepareBatch();
        const unsigned int count = std::min(TEXT_CHUNK_QUADS, quads - quad);
        font->_batch->draw(&text->_vertices[4 * static_cast<size_t>(quad)], 4 * count, chunkIndices.data(),
                           6 * count - 2);
    }
}

void Font::measureText(const char* text, const Rectangle& clip, unsigned int size, Rectangle* out, Justify justify,
                       bool wrap, bool ignoreClip)
{
    if (!out)
        return;
    if (size == 0)
        size = _size;
    *out = findClosestSize(static_cast<int>(size))->layout(size).measure(text, clip, justify, wrap, ignoreClip);
}

int Font::getIndexAtLocation(const char* text, const Rectangle& area, unsigned int size, const Vector2& inLocation,
                             Vector2* outLocation, Justify justify, bool wrap, bool rightToLeft)
{
    if (size == 0)
        size = _size;
    return findClosestSize(static_cast<int>(size))
        ->layout(size)
        .getIndexAtLocation(text, area, inLocation, outLocation, justify, wrap, rightToLeft);
}

int Font::getLocationAtIndex(const char* text, const Rectangle& area, unsigned int size, Vector2* outLocation,
                             unsigned int destIndex, Justify justify, bool wrap, bool rightToLeft)
{
    if (size == 0)
        size = _size;
    return findClosestSize(static_cast<int>(size))
        ->layout(size)
        .getLocationAtIndex(text, area, destIndex, outLocation, justify, wrap, rightToLeft);
}

Font::Text::Text(const char* text)
    : _text(text ? text : ""), _vertexCount(0), _indexCount(0), _font(nullptr)
{
}

Font::Text::~Text()
{
    if (_font)
        _font->release();
}

const char* Font::Text::getText()
{
    return _text.c_str();
}

unsigned int Font::getSize(unsigned int index) const
{
    if (index == 0)
        return _size;
    if (index - 1 >= _sizes.size())
    {
        GP_WARN("Size index %u is not below the size count %u.", index, getSizeCount());
        return 0;
    }
    return _sizes[index - 1]->_size;
}

unsigned int Font::getSizeCount() const
{
    return static_cast<unsigned int>(_sizes.size()) + 1;
}

Font::Format Font::getFormat() const
{
    return _format;
}

float Font::getCharacterSpacing() const
{
    return _spacing;
}

void Font::setCharacterSpacing(float spacing)
{
    _spacing = spacing;
}

bool Font::isCharacterSupported(int character) const
{
    // Compared before subtracting: a character near INT_MIN would overflow.
    return character >= 32 && character - 32 < _glyphCount;
}

SpriteBatch* Font::getSpriteBatch(unsigned int size) const
{
    if (size == 0)
        return _batch;
    return const_cast<Font*>(this)->findClosestSize(static_cast<int>(size))->_batch;
}

Font::Justify Font::getJustify(const char* justify)
{
    if (!justify)
        return ALIGN_TOP_LEFT;
    for (const JustifyName& entry : JUSTIFY_NAMES)
    {
        if (std::strcmp(entry.name, justify) == 0)
            return entry.value;
    }
    GP_WARN("Invalid alignment string: '%s'. Defaulting to ALIGN_TOP_LEFT.", justify);
    return ALIGN_TOP_LEFT;
}

const char* Font::getPath() const
{
    return _path.c_str();
}

const char* Font::getId() const
{
    return _id.c_str();
}

const char* Font::getFamily() const
{
    return _family.c_str();
}

Font::Style Font::getStyle() const
{
    return _style;
}

}
