#ifndef TMX_TMXPOINT_H_
#define TMX_TMXPOINT_H_

#include <vector>

namespace Tmx
{

/** A point of a polygon or polyline, relative to its object. */
struct TmxPoint
{
    int x = 0;
    int y = 0;
};

/**
 * Reads a "points" attribute: pieces "x,y" separated by runs of blanks. Tiled
 * writes fractions, so each number is read as a decimal and truncated toward
 * zero; a piece that is not two numbers in int range is skipped. Null gives none.
 */
std::vector<TmxPoint> parsePoints(const char* text);

}

#endif
