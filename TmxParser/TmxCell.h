#ifndef TMX_TMXCELL_H_
#define TMX_TMXCELL_H_

namespace Tmx
{

/** One cell of a tile layer: which tile of which tileset, and how it is flipped. */
struct TmxCell
{
    /** Index into the map's tilesets; -1 when no tileset covers the gid. */
    int tilesetIndex = 0;
    /** The tile within that tileset (the masked gid itself when there is none). */
    unsigned id = 0;
    /** The raw value from the file, flip bits included. */
    unsigned gid = 0;
    bool flippedHorizontally = false;
    bool flippedVertically = false;
    bool flippedDiagonally = false;
};

}

#endif
