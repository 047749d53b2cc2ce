#include "TmxTileset.h"

#include "TmxMap.h"
#include "TmxXml.h"

#include <cstdint>

namespace Tmx
{

TmxTileset::TmxTileset(TmxMap* map) : _map(map)
{
}

bool TmxTileset::parse(const TiXmlElement* tilesetElement)
{
    readInt(tilesetElement, "firstgid", _firstGid);
    readInt(tilesetElement, "tilewidth", _tileWidth);
    readInt(tilesetElement, "tileheight", _tileHeight);
    readInt(tilesetElement, "margin", _margin);
    readInt(tilesetElement, "spacing", _spacing);
    _name = attributeText(tilesetElement, "name");

    if (const TiXmlElement* imageElement = tilesetElement->FirstChildElement("image"))
    {
        _image = std::make_unique<TmxImage>();
        _image->parse(imageElement);
    }

    // Without an image or a tile size there is no grid to cut; a negative size
    // counts as no grid too.
    if (_image && _tileWidth > 0 && _tileHeight > 0 && _image->getWidth() > 0 && _image->getHeight() > 0)
    {
        const int64_t columns = _image->getWidth() / _tileWidth;
        const int64_t rows = _image->getHeight() / _tileHeight;
        const int64_t count = columns * rows;
        if (!_map->reserveTiles(count))
        {
            _map->setError(TMX_ERROR_XML, "Tileset '" + _name + "' cuts its image into " + std::to_string(columns) +
                                              " x " + std::to_string(rows) + " tiles; a map holds at most " +
                                              std::to_string(TmxMap::MAX_TILES) + " tiles.");
            return false;
        }
        _tiles.reserve(static_cast<size_t>(count));
        for (int64_t id = 0; id < count; ++id)
            _tiles.emplace_back(static_cast<int>(id));
    }

    for (const TiXmlElement* tileElement = tilesetElement->FirstChildElement("tile"); tileElement;
         tileElement = tileElement->NextSiblingElement("tile"))
    {
        // A tile without an id, or one outside the grid, has nothing to attach to.
        int id = -1;
        readInt(tileElement, "id", id);
        if (id < 0 || static_cast<size_t>(id) >= _tiles.size())
            continue;
        _tiles[static_cast<size_t>(id)].parse(tileElement);
    }

    _properties.parse(tilesetElement->FirstChildElement("properties"));
    return true;
}

const TmxTile* TmxTileset::getTile(int id) const
{
    // The grid's tile i has id i: a tile element only adds to the tile of its own id.
    if (id < 0 || static_cast<size_t>(id) >= _tiles.size())
        return nullptr;
    return &_tiles[static_cast<size_t>(id)];
}

}
