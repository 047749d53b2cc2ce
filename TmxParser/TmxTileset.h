#ifndef TMX_TMXTILESET_H_
#define TMX_TMXTILESET_H_

#include "TmxImage.h"
#include "TmxProperties.h"
#include "TmxTile.h"

#include <memory>
#include <string>
#include <vector>

class TiXmlElement;

namespace Tmx
{

class TmxMap;

/**
 * A tileset: one image cut into a grid of tiles, numbered from firstGid on.
 *
 * A tile exists for every cell of the image grid (margin and spacing are not
 * taken into account), so tile ids index getTiles() directly. A tileset without
 * an image or with a tile size of 0 has no grid and so no tiles.
 */
class TmxTileset
{
public:
    /** The map records errors and holds the budget of tiles that all its tilesets share. */
    explicit TmxTileset(TmxMap* map);

    /** Returns false after recording an error on the map when the image grid is too big to hold. */
    bool parse(const TiXmlElement* tilesetElement);

    int getFirstGid() const { return _firstGid; }
    const std::string& getName() const { return _name; }
    int getTileWidth() const { return _tileWidth; }
    int getTileHeight() const { return _tileHeight; }
    int getMargin() const { return _margin; }
    int getSpacing() const { return _spacing; }
    /** Null when the tileset has no "image" child. */
    const TmxImage* getImage() const { return _image.get(); }
    const std::vector<TmxTile>& getTiles() const { return _tiles; }
    /** The first tile with that id, or null. */
    const TmxTile* getTile(int id) const;
    const TmxProperties& getProperties() const { return _properties; }

private:
    TmxMap* _map;
    int _firstGid = 0;
    std::string _name;
    int _tileWidth = 0;
    int _tileHeight = 0;
    int _margin = 0;
    int _spacing = 0;
    std::unique_ptr<TmxImage> _image;
    std::vector<TmxTile> _tiles;
    TmxProperties _properties;
};

}

#endif
