/*
 * Loads a TMX document from a file or a string and builds the map's tilesets, layers and object
 * groups from it. Both entry points pad the text with NULs and meet in TmxMap::parse, which walks
 * the XML and then indexes the tilesets for gid lookups. The children of the map element are
 * handled in document order, and this order matters: a layer sees only the tilesets before it, and
 * drawing order follows position. Layers and tilesets draw on shared budgets and report errors
 * through the map, and a failed one ends the walk.
 */
#include "TmxMap.h"

#include "TmxXml.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace Tmx
{

namespace
{

template <typename T>
const T* at(const std::vector<std::unique_ptr<T>>& list, int index)
{
    return index >= 0 && static_cast<size_t>(index) < list.size() ? list[static_cast<size_t>(index)].get() : nullptr;
}

}

TmxMap::TmxMap() = default;
TmxMap::~TmxMap() = default;

void TmxMap::parseFile(const std::string& fileName)
{
    _fileName = fileName;
    const size_t slash = fileName.rfind('/');
    // "maps/town.tmx" gives "maps/", and a bare "town.tmx" gives an empty path.
    _filePath = slash == std::string::npos || slash == 0 ? std::string() : fileName.substr(0, slash + 1);

    FILE* file = std::fopen(fileName.c_str(), "rb");
    if (!file)
    {
        setError(TMX_ERROR_OPEN_FAILED, "Could not open the file.");
        return;
    }
    // Stays -1 when seeking to the end fails, so the check below rejects that case together with
    // an empty file.
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    if (size <= 0 || std::fseek(file, 0, SEEK_SET) != 0)
    {
        std::fclose(file);
        setError(TMX_ERROR_FILE_SIZE, "The size of the file is invalid.");
        return;
    }

    // A directory opens too, and reports a size near LONG_MAX: read in pieces
    // rather than allocating what the size claims, then demand the whole file.
    std::string text;
    // Reserving only address space: pages are touched as the bytes arrive.
    text.reserve(static_cast<size_t>(std::min<long>(size, long(1) << 26)) + TEXT_PADDING + 1);
    const size_t piece = 1 << 16;
    size_t got = 0;
    // Ends on a short read or once more bytes than size have arrived, so a file that grew is
    // noticed too. For a file of exactly 65536 bytes the first read fills the piece and a second
    // one returns 0.
    for (;;)
    {
        text.resize(got + piece);
        const size_t n = std::fread(&text[got], 1, piece, file);
        got += n;
        if (n < piece || got > static_cast<size_t>(size))
            break;
    }
    std::fclose(file);
    text.resize(got);
    if (got != static_cast<size_t>(size))
    {
        setError(TMX_ERROR_FILE_SIZE, "The size of the file is invalid.");
        return;
    }
    // The padding is not counted in the length passed on, so it does not enlarge the cell budget.
    text.append(TEXT_PADDING, '\0');
    parse(text.c_str(), got);
}

void TmxMap::parseText(const std::string& text)
{
    std::string padded;
    padded.reserve(text.size() + TEXT_PADDING);
    padded.append(text).append(TEXT_PADDING, '\0');
    parse(padded.c_str(), text.size());
}

void TmxMap::parse(const char* text, size_t length)
{
    parseMap(text, length);
    // Runs even when parseMap stopped at an error, so that the layers kept until then can still
    // find their tilesets.
    indexTilesets();
}

void TmxMap::parseMap(const char* text, size_t length)
{
    _textLength = length;
    // Must be set before any layer is parsed. Up to 4064 bytes of text get the minimum of 4194304
    // cells, 10000 bytes get 10320000, and anything above 65027 bytes gets MAX_CELLS. Comparing by
    // division first keeps the product from overflowing.
    _cellBudget = length > static_cast<size_t>(MAX_CELLS / CELLS_PER_BYTE)
                      ? MAX_CELLS
                      : std::max(MIN_CELL_BUDGET, static_cast<int64_t>(length) * CELLS_PER_BYTE);

    TiXmlDocument document;
    document.Parse(text);
    if (document.Error())
    {
        setError(TMX_ERROR_XML, document.ErrorDesc());
        return;
    }

    const TiXmlElement* mapElement = document.FirstChildElement("map");
    if (!mapElement)
    {
        setError(TMX_ERROR_XML, "No map element.");
        return;
    }

    mapElement->QueryDoubleAttribute("version", &_version);
    readInt(mapElement, "width", _width);
    readInt(mapElement, "height", _height);
    readInt(mapElement, "tilewidth", _tileWidth);
    readInt(mapElement, "tileheight", _tileHeight);
    const std::string orientation = attributeText(mapElement, "orientation");
    // Any other value, or none, leaves the orthogonal default.
    if (orientation == "orthogonal")
        _orientation = TMX_ORIENTATION_ORTHOGONAL;
    else if (orientation == "isometric")
        _orientation = TMX_ORIENTATION_ISOMETRIC;
    else if (orientation == "staggered")
        _orientation = TMX_ORIENTATION_STAGGERED;

    // Layers, image layers and object groups share one drawing order.
    int zOrder = 0;
    for (const TiXmlElement* child = mapElement->FirstChildElement(); child; child = child->NextSiblingElement())
    {
        const std::string& name = child->ValueStr();
        if (name == "properties")
            _properties.parse(child);
        else if (name == "tileset")
        {
            auto tileset = std::make_unique<TmxTileset>(this);
            // The failed tileset is not added, and nothing after it is read.
            if (!tileset->parse(child))
                return;
            _tilesets.push_back(std::move(tileset));
        }
        else if (name == "layer")
        {
            auto layer = std::make_unique<TmxLayer>(this);
            const bool parsed = layer->parse(child);
            // A layer refused for its size has no cells to match it; one with an
            // unknown compression keeps its cells as they start.
            if (!layer->hasCells())
                return;
            layer->setZOrder(zOrder++);
            _layers.push_back(std::move(layer));
            if (!parsed)
                return;
        }
        else if (name == "imagelayer")
        {
            auto imageLayer = std::make_unique<TmxImageLayer>(this);
            imageLayer->parse(child);
            imageLayer->setZOrder(zOrder++);
            _imageLayers.push_back(std::move(imageLayer));
        }
        else if (name == "objectgroup")
        {
            auto objectGroup = std::make_unique<TmxObjectGroup>();
            objectGroup->parse(child);
            objectGroup->setZOrder(zOrder++);
            _objectGroups.push_back(std::move(objectGroup));
        }
    }
}

// Starts at the leaf of the last allowed tileset and, if its first gid is too large, searches
// leftwards. With first gids 1, 100, 50, 200 the leaves are nodes 4 to 7. Gid 30 fails at node 7
// (200) and node 6 (50), climbs to node 3, steps to node 2 (least 1) and descends to node 4, which
// is tileset 0. Gid 60 stops at node 6, tileset 2.
int TmxMap::findTilesetIndexAmong(int gid, int tilesetCount) const
{
    const int masked = static_cast<int>(static_cast<unsigned>(gid) & GID_MASK);
    const size_t end = std::min(_tilesets.size(), static_cast<size_t>(std::max(tilesetCount, 0)));
    if (end == 0 || _leastFirstGids.empty())
        return -1;
    size_t node = _tilesetLeaves + end - 1;
    if (_leastFirstGids[node] > masked)
    {
        // Back over the runs before the one reached so far, each wholly before end, to the first whose least
        // first gid the gid reaches: the answer is its last tileset that it reaches.
        for (;;)
        {
            // An even node is a left child with nothing before it under its parent, so the climb
            // goes on until a left sibling exists. Reaching the root means that no earlier tileset
            // is left.
            while (node > 1 && node % 2 == 0)
                node /= 2;
            if (node == 1)
                return -1;
            --node;
            if (_leastFirstGids[node] <= masked)
                break;
        }
        // Trying the right child first finds the last match, also among equal first gids.
        while (node < _tilesetLeaves)
            node = _leastFirstGids[2 * node + 1] <= masked ? 2 * node + 1 : 2 * node;
    }
    return static_cast<int>(node - _tilesetLeaves);
}

// The leaf count is rounded up to a power of two: three tilesets get 4 leaves in 8 nodes, with
// node 0 unused. The INT_MAX in spare leaves is above any masked gid, so they are not chosen.
void TmxMap::indexTilesets()
{
    _tilesetLeaves = 1;
    while (_tilesetLeaves < _tilesets.size())
        _tilesetLeaves *= 2;
    _leastFirstGids.assign(2 * _tilesetLeaves, std::numeric_limits<int>::max());
    for (size_t i = 0; i < _tilesets.size(); ++i)
        _leastFirstGids[_tilesetLeaves + i] = _tilesets[i]->getFirstGid();
    // Goes from high nodes to low, because both children must be final before their parent is
    // computed.
    for (size_t k = _tilesetLeaves; k-- > 1;)
        _leastFirstGids[k] = std::min(_leastFirstGids[2 * k], _leastFirstGids[2 * k + 1]);
}

const TmxTileset* TmxMap::findTileset(int gid) const
{
    return getTileset(findTilesetIndex(gid));
}

const TmxTileset* TmxMap::getTileset(int index) const
{
    return at(_tilesets, index);
}

const TmxLayer* TmxMap::getLayer(int index) const
{
    return at(_layers, index);
}

const TmxImageLayer* TmxMap::getImageLayer(int index) const
{
    return at(_imageLayers, index);
}

const TmxObjectGroup* TmxMap::getObjectGroup(int index) const
{
    return at(_objectGroups, index);
}

// Each call replaces the previous error, so a step that records one has to stop for the first to
// be kept.
void TmxMap::setError(uint16_t code, const std::string& text)
{
    _errorCode = code;
    _errorText = text;
}

bool TmxMap::reserveCells(int64_t count)
{
    // Comparing with what is left, rather than adding first, avoids overflow and keeps _cellsUsed
    // within the budget. After a layer of 4000000 cells, a budget of 4194304 has 194304 left and
    // refuses a 500 x 500 layer.
    if (count < 0 || count > _cellBudget - _cellsUsed)
        return false;
    _cellsUsed += count;
    return true;
}

bool TmxMap::reserveTiles(int64_t count)
{
    if (count < 0 || count > MAX_TILES - _tilesUsed)
        return false;
    _tilesUsed += count;
    return true;
}

}
