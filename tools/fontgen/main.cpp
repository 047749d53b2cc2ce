// fontgen: rasterises the printable ASCII characters (32 to 126) of a TrueType
// font at several pixel sizes into 8-bit alpha atlases and writes them as one
// font record of a scene bundle, the font being the bundle's first object.
//
//   fontgen FONT.ttf OUT.gpb [SIZE...]      (sizes default to 16 20 24 48 96 192)
//
// A size is the line height in pixels: the engine draws every glyph cell
// "size" pixels high and moves down "size" pixels per line, so the face is
// scaled until its ascender-to-descender span fits in that height.
#include "BundleWriter.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

const unsigned int FIRST_CHARACTER = 32;
const unsigned int LAST_CHARACTER = 126;
const uint32_t MAX_ATLAS_SIDE = 8192;

struct Cell
{
    unsigned int x = 0;
    unsigned int y = 0;
    unsigned int advance = 0;
    // The rendered glyph and where it sits relative to the cell's pen and baseline.
    std::vector<unsigned char> bitmap;
    unsigned int bitmapWidth = 0;
    unsigned int bitmapRows = 0;
    int left = 0;
    int top = 0;
};

uint32_t nextPowerOfTwo(uint64_t value)
{
    uint64_t p = 1;
    while (p < value)
        p <<= 1;
    return static_cast<uint32_t>(std::min<uint64_t>(p, UINT32_MAX));
}

// Cells in rows of width atlasWidth; returns the height used, or 0 when a cell is wider than the atlas.
uint64_t layout(std::vector<Cell>& cells, uint32_t atlasWidth, unsigned int cellHeight, unsigned int padding)
{
    unsigned int x = padding;
    unsigned int y = padding;
    for (Cell& cell : cells)
    {
        if (cell.advance + 2 * padding > atlasWidth)
            return 0;
        if (x + cell.advance + padding > atlasWidth)
        {
            x = padding;
            y += cellHeight + 2 * padding;
        }
        cell.x = x;
        cell.y = y;
        x += cell.advance + 2 * padding;
    }
    return uint64_t(y) + cellHeight + padding;
}

bool rasterise(FT_Face face, unsigned int size, gameplay::BundleWriter::FontSize& out)
{
    // Scale the em so that ascender minus descender fills the line height.
    const double span = double(face->ascender) - double(face->descender);
    const double emPixels = size * double(face->units_per_EM) / span;
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(emPixels * 64.0), 72, 72) != 0)
    {
        fprintf(stderr, "fontgen: cannot set size %u\n", size);
        return false;
    }
    const int baseline = static_cast<int>(double(face->ascender) * emPixels / face->units_per_EM + 0.5);
    // Room between cells, so that linear filtering and the smaller mipmap levels do not mix neighbours.
    const unsigned int padding = 2 + size / 16;

    std::vector<Cell> cells;
    for (unsigned int c = FIRST_CHARACTER; c <= LAST_CHARACTER; ++c)
    {
        if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0)
        {
            fprintf(stderr, "fontgen: cannot render character %u\n", c);
            return false;
        }
        const FT_GlyphSlot slot = face->glyph;
        Cell cell;
        cell.advance = static_cast<unsigned int>(std::max<long>(1, (slot->advance.x + 32) >> 6));
        cell.bitmapWidth = slot->bitmap.width;
        cell.bitmapRows = slot->bitmap.rows;
        cell.left = slot->bitmap_left;
        cell.top = slot->bitmap_top;
        cell.bitmap.resize(size_t(cell.bitmapWidth) * cell.bitmapRows);
        for (unsigned int row = 0; row < cell.bitmapRows; ++row)
        {
            const unsigned char* src = slot->bitmap.buffer + int64_t(row) * slot->bitmap.pitch;
            std::copy(src, src + cell.bitmapWidth, cell.bitmap.begin() + size_t(row) * cell.bitmapWidth);
        }
        cells.push_back(std::move(cell));
    }

    // The smallest power-of-two atlas (mipmapped textures want one); squarer wins a tie.
    uint32_t bestWidth = 0;
    uint32_t bestHeight = 0;
    for (uint32_t width = 16; width <= MAX_ATLAS_SIDE; width *= 2)
    {
        const uint64_t used = layout(cells, width, size, padding);
        if (used == 0 || used > MAX_ATLAS_SIDE)
            continue;
        const uint32_t height = nextPowerOfTwo(used);
        const uint64_t area = uint64_t(width) * height;
        const uint64_t bestArea = uint64_t(bestWidth) * bestHeight;
        if (bestWidth == 0 || area < bestArea || (area == bestArea && width <= height))
        {
            bestWidth = width;
            bestHeight = height;
        }
    }
    if (bestWidth == 0)
    {
        fprintf(stderr, "fontgen: size %u does not fit an atlas of %u texels\n", size, MAX_ATLAS_SIDE);
        return false;
    }
    layout(cells, bestWidth, size, padding);

    out.size = size;
    out.width = bestWidth;
    out.height = bestHeight;
    out.texels.assign(size_t(bestWidth) * bestHeight, 0);
    out.format = 0;
    for (unsigned int c = FIRST_CHARACTER; c <= LAST_CHARACTER; ++c)
        out.characterSet.push_back(static_cast<char>(c));

    for (size_t i = 0; i < cells.size(); ++i)
    {
        const Cell& cell = cells[i];
        // Row 0 of the texture is the atlas's top row, so v grows downwards like the rows.
        for (unsigned int row = 0; row < cell.bitmapRows; ++row)
        {
            const int y = int(cell.y) + baseline - cell.top + int(row);
            // Ink outside the padded cell is dropped rather than spilt into a neighbour.
            if (y < int(cell.y) - int(padding) || y >= int(cell.y + size + padding))
                continue;
            for (unsigned int col = 0; col < cell.bitmapWidth; ++col)
            {
                const int x = int(cell.x) + cell.left + int(col);
                if (x < int(cell.x) - int(padding) || x >= int(cell.x + cell.advance + padding))
                    continue;
                unsigned char& texel = out.texels[size_t(y) * bestWidth + size_t(x)];
                texel = std::max(texel, cell.bitmap[size_t(row) * cell.bitmapWidth + col]);
            }
        }
        gameplay::BundleWriter::Glyph glyph;
        glyph.code = FIRST_CHARACTER + static_cast<uint32_t>(i);
        glyph.width = cell.advance;
        glyph.u1 = float(cell.x) / bestWidth;
        glyph.v1 = float(cell.y) / bestHeight;
        glyph.u2 = float(cell.x + cell.advance) / bestWidth;
        glyph.v2 = float(cell.y + size) / bestHeight;
        out.glyphs.push_back(glyph);
    }
    return true;
}

std::string objectId(const std::string& family)
{
    std::string id;
    for (char c : family)
    {
        if (c != ' ')
            id.push_back(c);
    }
    return id.empty() ? std::string("font") : id;
}

}

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        fprintf(stderr, "usage: fontgen FONT.ttf OUT.gpb [SIZE...]\n");
        return 2;
    }
    std::vector<unsigned int> sizes;
    for (int i = 3; i < argc; ++i)
    {
        char* end = nullptr;
        const long size = strtol(argv[i], &end, 10);
        if (*end != '\0' || size < 4 || size > 1024)
        {
            fprintf(stderr, "fontgen: size '%s' is not a number from 4 to 1024\n", argv[i]);
            return 2;
        }
        sizes.push_back(static_cast<unsigned int>(size));
    }
    if (sizes.empty())
        sizes = {16, 20, 24, 48, 96, 192};

    FT_Library library;
    if (FT_Init_FreeType(&library) != 0)
    {
        fprintf(stderr, "fontgen: cannot start FreeType\n");
        return 1;
    }
    FT_Face face;
    if (FT_New_Face(library, argv[1], 0, &face) != 0 || !FT_IS_SCALABLE(face))
    {
        fprintf(stderr, "fontgen: cannot open scalable font '%s'\n", argv[1]);
        FT_Done_FreeType(library);
        return 1;
    }

    const std::string family = face->family_name ? face->family_name : "";
    std::vector<gameplay::BundleWriter::FontSize> records(sizes.size());
    bool ok = !family.empty();
    if (!ok)
        fprintf(stderr, "fontgen: '%s' has no family name\n", argv[1]);
    for (size_t i = 0; ok && i < sizes.size(); ++i)
        ok = rasterise(face, sizes[i], records[i]);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!ok)
        return 1;

    // Version 1.4: the first to hold several sizes in one font record.
    gameplay::BundleWriter writer(1, 4);
    const uint32_t plain = 0;
    writer.addFont(objectId(family), family, plain, records);
    if (!writer.save(argv[2]))
    {
        fprintf(stderr, "fontgen: cannot write '%s'\n", argv[2]);
        return 1;
    }
    return 0;
}
