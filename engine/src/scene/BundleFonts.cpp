// Font records of bundles: the record read in full first (each size's glyphs and texels, checked
// against the file), so that loadFont makes no texture for a record that fails; then a texture and a
// font for each size, the first size holding the others as its variants.
#include "scene/Bundle.h"

#include "core/Logger.h"
#include "core/Stream.h"
#include "graphics/Font.h"
#include "graphics/Texture.h"

#include <limits>

namespace gameplay
{

namespace
{

const uint64_t GLYPH_SIZE = 24;

static_assert(sizeof(Font::Glyph) == GLYPH_SIZE, "glyphs are read straight into Font::Glyph");

bool isStyle(unsigned int style)
{
    return style == Font::PLAIN || style == Font::BOLD || style == Font::ITALIC || style == Font::BOLD_ITALIC;
}

}

struct Bundle::FontRecord
{
    struct Size
    {
        unsigned int size = 0;
        std::vector<Font::Glyph> glyphs;
        unsigned int width = 0;
        unsigned int height = 0;
        std::vector<unsigned char> texels;
        unsigned int format = 0;
    };

    std::string family;
    unsigned int style = 0;
    std::vector<Size> sizes;
};

Font* Bundle::loadFont(const char* id)
{
    if (!id)
        id = "";
    if (!seekTo(id, FONT))
    {
        GP_ERROR("Failed to load ref for font '%s'.", id);
        return nullptr;
    }

    FontRecord record;
    if (!readFont(id, record))
        return nullptr;

    Font* first = nullptr;
    for (FontRecord::Size& size : record.sizes)
    {
        Texture* texture =
            Texture::create(Texture::ALPHA, size.width, size.height, size.texels.data(), true);
        std::vector<unsigned char>().swap(size.texels);
        if (!texture)
        {
            GP_ERROR("Failed to create texture for font '%s'.", id);
            if (first)
                first->release();
            return nullptr;
        }
        Font* font = Font::create(record.family.c_str(), static_cast<Font::Style>(record.style), size.size,
                                  size.glyphs.data(), static_cast<int>(size.glyphs.size()), texture,
                                  static_cast<Font::Format>(size.format));
        texture->release();
        // A size that cannot be made is passed over; Font::create has said why.
        if (!font)
            continue;
        font->_path = _path;
        font->_id = id;
        if (!first)
            first = font;
        else
            first->addSizeVariant(font);
    }
    return first;
}

bool Bundle::readFont(const char* id, FontRecord& record)
{
    if (!readString(record.family) || record.family.empty())
    {
        GP_ERROR_AS("loadFont", "Failed to read font family for font '%s'.", id);
        return false;
    }
    // Unknown codes count as unreadable: they have no Font::Style or Font::Format.
    if (!read(&record.style) || !isStyle(record.style))
    {
        GP_ERROR_AS("loadFont", "Failed to read style for font '%s'.", id);
        return false;
    }

    unsigned int sizeCount = 1;
    if (_versionMinor >= 4 && !read(&sizeCount))
    {
        GP_ERROR_AS("loadFont", "Failed to read font size count for font '%s'.", id);
        return false;
    }

    // Sizes are appended as they are read, so a large count in a short file allocates nothing.
    for (unsigned int i = 0; i < sizeCount; ++i)
    {
        record.sizes.emplace_back();
        FontRecord::Size& size = record.sizes.back();

        if (!read(&size.size))
        {
            GP_ERROR_AS("loadFont", "Failed to read size for font '%s'.", id);
            return false;
        }
        std::string characterSet;
        if (!readString(characterSet))
            return false;

        unsigned int glyphCount = 0;
        if (!read(&glyphCount))
        {
            GP_ERROR_AS("loadFont", "Failed to read glyph count for font '%s'.", id);
            return false;
        }
        if (glyphCount == 0)
        {
            GP_ERROR_AS("loadFont", "Invalid glyph count (must be greater than 0) for font '%s'.", id);
            return false;
        }
        if (glyphCount > static_cast<unsigned int>(std::numeric_limits<int>::max()) ||
            glyphCount * GLYPH_SIZE > remaining())
        {
            GP_ERROR_AS("loadFont", "Failed to read glyphs for font '%s'.", id);
            return false;
        }
        size.glyphs.resize(glyphCount);
        if (_stream->read(size.glyphs.data(), GLYPH_SIZE, glyphCount) != glyphCount)
        {
            GP_ERROR_AS("loadFont", "Failed to read glyphs for font '%s'.", id);
            return false;
        }

        unsigned int byteCount = 0;
        if (!read(&size.width))
        {
            GP_ERROR_AS("loadFont", "Failed to read texture width for font '%s'.", id);
            return false;
        }
        if (!read(&size.height))
        {
            GP_ERROR_AS("loadFont", "Failed to read texture height for font '%s'.", id);
            return false;
        }
        // A glyph is a piece of its texture: a wider one is no glyph, and its width, scaled to a
        // drawing size, would leave every range the layout counts in.
        for (size_t g = 0; g < size.glyphs.size(); ++g)
        {
            if (size.glyphs[g].width > size.width)
            {
                GP_ERROR_AS("loadFont", "Glyph %zu of font '%s' is %u pixels wide, wider than its texture (%u) in "
                            "bundle '%s'.",
                            g, id, size.glyphs[g].width, size.width, _path.c_str());
                return false;
            }
        }
        if (!read(&byteCount))
        {
            GP_ERROR_AS("loadFont", "Failed to read texture byte count for font '%s'.", id);
            return false;
        }
        // In 64 bits: a 32-bit product wraps and lets a small byte count pass for a huge texture.
        if (uint64_t(byteCount) != uint64_t(size.width) * size.height)
        {
            GP_ERROR_AS("loadFont", "Invalid texture byte count for font '%s'.", id);
            return false;
        }
        if (byteCount > remaining())
        {
            GP_ERROR_AS("loadFont", "Failed to read texture data for font '%s'.", id);
            return false;
        }
        size.texels.resize(byteCount);
        if (_stream->read(size.texels.data(), 1, byteCount) != byteCount)
        {
            GP_ERROR_AS("loadFont", "Failed to read texture data for font '%s'.", id);
            return false;
        }

        if (_versionMinor >= 3)
        {
            unsigned int format = 0;
            if (!read(&format))
            {
                GP_ERROR_AS("loadFont", "Failed to font format'%u'.", 0u);
                return false;
            }
            if (format != Font::BITMAP && format != Font::DISTANCE_FIELD)
            {
                GP_ERROR_AS("loadFont", "Failed to font format'%u'.", format);
                return false;
            }
            size.format = format;
        }
    }
    return true;
}

}
