/*
 * Turns the data of a tile layer into a flat list of gids and builds cells from that list on
 * demand. The parse step reads the attributes, takes the cell count from the map's budget and
 * hands the data element to one of three decoders, chosen by its encoding. The decoders append to
 * _gids in row-major order and stop at _cellCount, so the list may be shorter than the layer but
 * not longer. Looking up a cell needs the map's tileset index, which is built after the map's
 * children are read; until then a stored gid resolves to no tileset.
 */
#include "TmxLayer.h"

#include "TmxMap.h"
#include "TmxTileset.h"
#include "TmxUtil.h"
#include "TmxXml.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace Tmx
{

namespace
{

// Bytes 05 00 00 80 give 0x80000005: tile gid 5 with the horizontal flip bit. Each byte is widened
// before its shift, since b[3] << 24 on a plain int could run into the sign bit.
uint32_t littleEndianGid(const unsigned char* b)
{
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}

// Takes every char value, negative ones included, and does not depend on the locale, unlike
// std::isspace.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Reads a gid the way "%u" would: leading blanks, an optional sign, then digits;
// no digits read as 0, and values past 32 bits saturate.
unsigned readGid(const char* p, const char* end)
{
    while (p < end && isSpace(*p))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
    {
        negative = *p == '-';
        ++p;
    }
    uint64_t value = 0;
    while (p < end && *p >= '0' && *p <= '9')
    {
        // Clamping at every digit keeps value within 32 bits, so the next multiplication by 10
        // cannot overflow 64 bits however long the number is.
        value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(*p - '0'), UINT32_MAX);
        ++p;
    }
    const unsigned gid = static_cast<unsigned>(value);
    // Negation wraps modulo 2^32, so "-1" becomes 0xFFFFFFFF.
    return negative ? 0u - gid : gid;
}

}

TmxLayer::TmxLayer(TmxMap* map) : _map(map)
{
}

bool TmxLayer::parse(const TiXmlElement* layerElement)
{
    _name = attributeText(layerElement, "name");
    readInt(layerElement, "width", _width);
    readInt(layerElement, "height", _height);
    if (const char* opacity = layerElement->Attribute("opacity"))
        _opacity = static_cast<float>(std::atof(opacity));
    if (const char* visible = layerElement->Attribute("visible"))
        _visible = std::atoi(visible) != 0;
    _properties.parse(layerElement->FirstChildElement("properties"));

    if (_width < 0 || _height < 0)
    {
        _map->setError(TMX_ERROR_XML, "Layer '" + _name + "' has a size of " + std::to_string(_width) + " x " +
                                          std::to_string(_height) + " tiles; a size cannot be negative.");
        return false;
    }
    // 64 bits: two large ints multiply past 32 bits long before the budget says no.
    const int64_t count = static_cast<int64_t>(_width) * _height;
    // Must come before anything is sized by count: the later reserve calls rely on _cellCount
    // having passed the budget.
    if (!_map->reserveCells(count))
    {
        _map->setError(TMX_ERROR_XML, "Layer '" + _name + "' has " + std::to_string(_width) + " x " +
                                          std::to_string(_height) + " cells; a map of " +
                                          std::to_string(_map->getTextLength()) + " bytes holds at most " +
                                          std::to_string(_map->getCellBudget()) + " cells.");
        return false;
    }
    _cellCount = static_cast<size_t>(count);
    // Taken now because tilesets that follow this layer in the map must not claim its gids.
    _tilesetCount = _map->getNumTilesets();
    // Set before the data is looked at, so the map keeps the layer even if its compression turns
    // out to be unknown.
    _hasCells = true;

    const TiXmlElement* dataElement = layerElement->FirstChildElement("data");
    if (!dataElement)
        return true;

    const std::string encoding = attributeText(dataElement, "encoding");
    if (encoding == "base64")
        _encoding = TMX_DATA_BASE64;
    else if (encoding == "csv")
        _encoding = TMX_DATA_CSV;

    // An unknown compression would otherwise be read as raw gids and give garbage.
    const std::string compression = attributeText(dataElement, "compression");
    if (compression == "zlib")
        _compression = TMX_ZLIB;
    else if (compression == "gzip")
        _compression = TMX_GZIP;
    else if (!compression.empty())
    {
        _map->setError(TMX_ERROR_XML, "Layer '" + _name + "' uses the compression '" + compression +
                                          "'; known are 'zlib' and 'gzip'.");
        return false;
    }

    switch (_encoding)
    {
    case TMX_DATA_CSV:
        parseCsv(elementText(dataElement));
        break;
    case TMX_DATA_BASE64:
        parseBase64(elementText(dataElement));
        break;
    case TMX_DATA_XML:
        parseXml(dataElement);
        break;
    }
    return true;
}

void TmxLayer::parseXml(const TiXmlElement* dataElement)
{
    for (const TiXmlElement* tile = dataElement->FirstChildElement("tile"); tile;
         tile = tile->NextSiblingElement("tile"))
    {
        const char* gid = tile->Attribute("gid");
        // A tile without a gid still takes a cell, as 0; skipping it would shift every later tile
        // by one place.
        if (!addGid(gid ? readGid(gid, gid + std::strlen(gid)) : 0u))
            return;
    }
}

void TmxLayer::parseCsv(const char* text)
{
    const char* p = text;
    while (*p && _gids.size() < _cellCount)
    {
        // Each piece ends at a comma or at the terminating NUL. Skipped pieces take no cell, so
        // "1,,2" fills two cells, not three.
        const char* pieceEnd = std::strchr(p, ',');
        if (!pieceEnd)
            pieceEnd = p + std::strlen(p);
        const char* first = p;
        while (first < pieceEnd && isSpace(*first))
            ++first;
        // Empty and blank pieces (",," or a line break after the last comma) hold no gid.
        if (first < pieceEnd)
            addGid(readGid(first, pieceEnd));
        p = *pieceEnd ? pieceEnd + 1 : pieceEnd;
    }
}

void TmxLayer::parseBase64(const char* text)
{
    if (_cellCount == 0)
        return;
    // Tiled puts a line break and indentation around the text; decoding stops at the first blank.
    const char* first = text;
    while (isSpace(*first))
        ++first;
    const char* last = first + std::strlen(first);
    while (last > first && isSpace(last[-1]))
        --last;
    const std::string bytes = base64Decode(first, static_cast<size_t>(last - first));

    switch (_compression)
    {
    case TMX_GZIP:
        inflateCells(bytes, true);
        break;
    case TMX_ZLIB:
        inflateCells(bytes, false);
        break;
    case TMX_UNCOMPRESSED:
        fillFromBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        break;
    }
}

// Splits a stored gid into tileset, tile and flips. With first gids 1 and 5, gid 0x80000007 is
// masked to 7, falls to tileset 1 and becomes tile 7 - 5 = 2, flipped horizontally. The lookup
// covers only the first _tilesetCount tilesets, and an index it returns is within the map's list,
// so getTileset does not give null here.
TmxCell TmxLayer::getCell(size_t index) const
{
    TmxCell cell;
    if (index >= _gids.size())
        return cell;
    const unsigned gid = _gids[index];
    const unsigned masked = gid & TmxMap::GID_MASK;
    cell.tilesetIndex = _map->findTilesetIndexAmong(static_cast<int>(gid), _tilesetCount);
    cell.id = cell.tilesetIndex < 0
                  ? masked
                  : masked - static_cast<unsigned>(_map->getTileset(cell.tilesetIndex)->getFirstGid());
    cell.gid = gid;
    cell.flippedHorizontally = (gid & 0x80000000u) != 0;
    cell.flippedVertically = (gid & 0x40000000u) != 0;
    cell.flippedDiagonally = (gid & 0x20000000u) != 0;
    return cell;
}

std::optional<TmxCell> TmxLayer::getCell(int x, int y) const
{
    if (x < 0 || y < 0 || x >= _width || y >= _height)
        return std::nullopt;
    // In a layer 10 cells wide, (3, 2) is index 23. Widening before the multiplication keeps large
    // layers from overflowing int.
    return getCell(static_cast<size_t>(y) * static_cast<size_t>(_width) + static_cast<size_t>(x));
}

void TmxLayer::fillFromBytes(const unsigned char* bytes, size_t length)
{
    // One to three bytes left over at the end form no gid and are dropped.
    const size_t count = std::min(_cellCount, length / 4);
    _gids.reserve(count);
    for (size_t i = 0; i < count; ++i)
        addGid(littleEndianGid(bytes + 4 * i));
}

void TmxLayer::inflateCells(const std::string& bytes, bool gzip)
{
    _gids.reserve(_cellCount);
    // A gid split between two pieces waits here for the rest of its bytes.
    unsigned char pending[4];
    size_t pendingLength = 0;
    // Called once per inflated piece, whose length need not be a multiple of four. A first piece
    // of 10 bytes yields two gids and leaves 2 bytes pending; the next piece's first 2 bytes
    // complete the third gid before its remaining bytes are read in groups of four.
    const auto take = [&](const unsigned char* data, size_t length) {
        while (pendingLength > 0 && length > 0)
        {
            pending[pendingLength++] = *data++;
            --length;
            if (pendingLength == 4)
            {
                addGid(littleEndianGid(pending));
                pendingLength = 0;
            }
        }
        // Gids past the last cell are ignored.
        const size_t whole = std::min(length / 4, _cellCount - std::min(_cellCount, _gids.size()));
        for (size_t i = 0; i < whole; ++i)
            _gids.push_back(littleEndianGid(data + 4 * i));
        // While cells are still free, whole covered every full group, so at most three bytes
        // remain and pending cannot overflow. Once the cells are full, the rest is dropped.
        for (size_t i = 4 * whole; i < length && _gids.size() < _cellCount; ++i)
            pending[pendingLength++] = data[i];
    };
    // A zlib stream is read as far as the cells need; a gzip stream to its end, which it must reach.
    const InflateEnd end = inflatePieces(bytes.data(), bytes.size(), gzip, gzip ? SIZE_MAX : _cellCount * 4, take);
    const bool read = gzip ? end == InflateEnd::COMPLETE : end != InflateEnd::FAILED;
    // Drops gids decoded before the damage was found. Swapping with an empty vector also releases
    // the reserved memory, which clear() would keep.
    if (!read)
        std::vector<uint32_t>().swap(_gids);
}

bool TmxLayer::addGid(uint32_t gid)
{
    if (_gids.size() >= _cellCount)
        return false;
    _gids.push_back(gid);
    return true;
}

}
