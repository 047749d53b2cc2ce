#ifndef TMX_TMXLAYER_H_
#define TMX_TMXLAYER_H_

#include "TmxCell.h"
#include "TmxProperties.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TiXmlElement;

namespace Tmx
{

class TmxMap;

enum TmxDataEncoding
{
    TMX_DATA_XML = 0,
    TMX_DATA_BASE64 = 1,
    TMX_DATA_CSV = 2
};

enum TmxDataCompression
{
    TMX_UNCOMPRESSED = 0,
    TMX_ZLIB = 1,
    TMX_GZIP = 2
};

/**
 * A tile layer: width x height cells, row-major.
 *
 * Data that supplies fewer gids than cells leaves the rest as they start
 * (tileset 0, tile 0, no flips); gids beyond the last cell are ignored.
 * Only the decoded gids are stored, four bytes each; a cell is built from its
 * gid and the tilesets read before the layer whenever it is asked for.
 */
class TmxLayer
{
public:
    /** The map gives the tilesets that cells refer to, records errors and bounds the cells of all layers. */
    explicit TmxLayer(TmxMap* map);

    /**
     * Reads the attributes, makes the cells and decodes the first "data" child.
     * Returns false after recording an error on the map when the size is negative
     * or past the map's cell budget (nothing is kept then), or when the data
     * names a compression this reader does not know (the cells keep their start values).
     */
    bool parse(const TiXmlElement* layerElement);

    /** Fills cells from "tile" children, one gid each, in order. */
    void parseXml(const TiXmlElement* dataElement);
    /** Fills cells from comma-separated gids. */
    void parseCsv(const char* text);
    /** Fills cells from base64 little-endian gids, inflated first when the layer is compressed. */
    void parseBase64(const char* text);

    const TmxMap* getMap() const { return _map; }
    const std::string& getName() const { return _name; }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    float getOpacity() const { return _opacity; }
    bool isVisible() const { return _visible; }
    int getZOrder() const { return _zOrder; }
    void setZOrder(int zOrder) { _zOrder = zOrder; }
    const TmxProperties& getProperties() const { return _properties; }
    TmxDataEncoding getEncoding() const { return _encoding; }
    TmxDataCompression getCompression() const { return _compression; }

    /** width x height; 0 for a layer refused for its size. */
    size_t getCellCount() const { return _cellCount; }
    /** Cell index of the row-major order (cell (x, y) at y * width + x); a start cell past the end. */
    TmxCell getCell(size_t index) const;
    /** Nothing outside the layer. */
    std::optional<TmxCell> getCell(int x, int y) const;
    /** False only for a layer refused for its size: it has no cells at all. */
    bool hasCells() const { return _hasCells; }

private:
    /** Appends the next cell's gid; false once every cell has one. */
    bool addGid(uint32_t gid);
    void fillFromBytes(const unsigned char* bytes, size_t length);
    /**
     * Inflates the gids straight into the cells. A zlib stream stops once every
     * cell has one; a gzip stream is read to its end. A damaged stream leaves
     * no cell filled.
     */
    void inflateCells(const std::string& bytes, bool gzip);

    TmxMap* _map;
    std::string _name;
    int _width = 0;
    int _height = 0;
    float _opacity = 1.0f;
    bool _visible = true;
    int _zOrder = 0;
    TmxProperties _properties;
    size_t _cellCount = 0;
    /** The gids the data gave, for the first cells in order. */
    std::vector<uint32_t> _gids;
    /** How many of the map's tilesets came before this layer: only those name its cells' tiles. */
    int _tilesetCount = 0;
    TmxDataEncoding _encoding = TMX_DATA_XML;
    TmxDataCompression _compression = TMX_UNCOMPRESSED;
    bool _hasCells = false;
};

}

#endif
