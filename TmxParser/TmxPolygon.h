#ifndef TMX_TMXPOLYGON_H_
#define TMX_TMXPOLYGON_H_

#include "TmxPoint.h"

#include <vector>

class TiXmlElement;

namespace Tmx
{

/** A closed shape: the last point joins the first. */
class TmxPolygon
{
public:
    /** Reads the "points" attribute of a "polygon" element; an absent one gives no points. */
    void parse(const TiXmlElement* polygonElement);

    const std::vector<TmxPoint>& getPoints() const { return _points; }
    int getNumPoints() const { return static_cast<int>(_points.size()); }

private:
    std::vector<TmxPoint> _points;
};

}

#endif
