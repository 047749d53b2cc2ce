#ifndef TMX_TMXMAP_H_
#define TMX_TMXMAP_H_

#include "TmxImageLayer.h"
#include "TmxLayer.h"
#include "TmxObjectGroup.h"
#include "TmxProperties.h"
#include "TmxTileset.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tmx
{

enum TmxOrientation
{
    TMX_ORIENTATION_ORTHOGONAL = 1,
    TMX_ORIENTATION_ISOMETRIC = 2,
    TMX_ORIENTATION_STAGGERED = 3
};

enum TmxError : uint16_t
{
    TMX_ERROR_NONE = 0,
    TMX_ERROR_OPEN_FAILED = 0x0101,
    TMX_ERROR_XML = 0x0201,
    TMX_ERROR_FILE_SIZE = 0x0401
};

/**
 * A Tiled TMX map: tilesets, tile layers, image layers and object groups.
 *
 * The reader never logs: it records the first error in getErrorCode() and
 * getErrorText() and stops there, keeping what it had read. A map is filled once.
 */
class TmxMap
{
public:
    /** A bit more than an 8192 x 8192 map; cells of all layers count together. */
    static constexpr int64_t MAX_CELLS = int64_t(1) << 26;
    /**
     * zlib inflates a byte into at most 1032, so no layer data fills more than
     * this many cells per byte of the map's text; a map may declare no more.
     */
    static constexpr int64_t CELLS_PER_BYTE = 1032;
    /** However small the text, its layers may have this many cells (those no data reaches stay blank). */
    static constexpr int64_t MIN_CELL_BUDGET = int64_t(1) << 22;
    /** Pre-created tiles of all tilesets together. */
    static constexpr int64_t MAX_TILES = int64_t(1) << 20;
    /** Clears the horizontal, vertical and diagonal flip bits of a gid. */
    static constexpr unsigned GID_MASK = 0x1fffffffu;

    TmxMap();
    ~TmxMap();
    TmxMap(const TmxMap&) = delete;
    TmxMap& operator=(const TmxMap&) = delete;

    /**
     * Reads the file at that path (used as given) and parses it. Records 0x0101
     * when it cannot be opened, 0x0401 when it is empty or cannot be read whole
     * (a directory, for one).
     */
    void parseFile(const std::string& fileName);
    /**
     * Parses TMX text; records 0x0201 with TinyXML's description for bad XML, and
     * for layers with more cells than the budget the text's size allows.
     */
    void parseText(const std::string& text);

    /** The last tileset whose firstGid is at most the gid without its flip bits; -1 for none. */
    int findTilesetIndex(int gid) const { return findTilesetIndexAmong(gid, getNumTilesets()); }
    /** The tileset findTilesetIndex names, or null. */
    const TmxTileset* findTileset(int gid) const;

    const std::string& getFileName() const { return _fileName; }
    /** The folder of the file name including its '/', or empty. */
    const std::string& getFilePath() const { return _filePath; }
    double getVersion() const { return _version; }
    TmxOrientation getOrientation() const { return _orientation; }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    int getTileWidth() const { return _tileWidth; }
    int getTileHeight() const { return _tileHeight; }
    const TmxProperties& getProperties() const { return _properties; }

    int getNumTilesets() const { return static_cast<int>(_tilesets.size()); }
    /** Null outside the list; so are the other indexed getters. */
    const TmxTileset* getTileset(int index) const;
    int getNumLayers() const { return static_cast<int>(_layers.size()); }
    const TmxLayer* getLayer(int index) const;
    int getNumImageLayers() const { return static_cast<int>(_imageLayers.size()); }
    const TmxImageLayer* getImageLayer(int index) const;
    int getNumObjectGroups() const { return static_cast<int>(_objectGroups.size()); }
    const TmxObjectGroup* getObjectGroup(int index) const;

    uint16_t getErrorCode() const { return _errorCode; }
    const std::string& getErrorText() const { return _errorText; }
    bool hasError() const { return _errorCode != TMX_ERROR_NONE; }

private:
    friend class TmxLayer;
    friend class TmxTileset;

    /**
     * TinyXML steps over a whole UTF-8 sequence at once, so text that ends inside
     * one carries it this far past the end; the text it parses is followed by as many NULs.
     */
    static constexpr size_t TEXT_PADDING = 4;

    /** Parses length bytes of text that TEXT_PADDING NULs follow, then indexes the tilesets. */
    void parse(const char* text, size_t length);
    void parseMap(const char* text, size_t length);
    /** findTilesetIndex among the first tilesetCount tilesets only. */
    int findTilesetIndexAmong(int gid, int tilesetCount) const;
    /** The first gids of the tilesets, for lookups in logarithmic time whatever their order. */
    void indexTilesets();
    void setError(uint16_t code, const std::string& text);
    /** Takes count cells from the map's budget; false (nothing taken) when it would run out. */
    bool reserveCells(int64_t count);
    int64_t getCellBudget() const { return _cellBudget; }
    size_t getTextLength() const { return _textLength; }
    bool reserveTiles(int64_t count);

    std::string _fileName;
    std::string _filePath;
    double _version = 0.0;
    TmxOrientation _orientation = TMX_ORIENTATION_ORTHOGONAL;
    int _width = 0;
    int _height = 0;
    int _tileWidth = 0;
    int _tileHeight = 0;
    std::vector<std::unique_ptr<TmxLayer>> _layers;
    std::vector<std::unique_ptr<TmxImageLayer>> _imageLayers;
    std::vector<std::unique_ptr<TmxObjectGroup>> _objectGroups;
    std::vector<std::unique_ptr<TmxTileset>> _tilesets;
    uint16_t _errorCode = TMX_ERROR_NONE;
    std::string _errorText;
    TmxProperties _properties;
    /**
     * A tree of the least firstGid over each run of tilesets: the leaves, from
     * _tilesetLeaves on, hold each tileset's (then INT_MAX), node k the least
     * of nodes 2k and 2k + 1. A cell's tileset is the last of the layer's tilesets
     * whose firstGid is at most the gid: a path up and down the tree, not a walk
     * of the list per cell.
     */
    std::vector<int> _leastFirstGids;
    size_t _tilesetLeaves = 0;
    size_t _textLength = 0;
    int64_t _cellBudget = 0;
    int64_t _cellsUsed = 0;
    int64_t _tilesUsed = 0;
};

}

#endif
