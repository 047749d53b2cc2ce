#ifndef TMX_TMXPOLYLINE_H_
#define TMX_TMXPOLYLINE_H_

#include "TmxPoint.h"

#include <vector>

class TiXmlElement;

namespace Tmx
{

/** An open line through its points; the race track is one. */
class TmxPolyline
{
public:
    /** Reads the "points" attribute of a "polyline" element; an absent one gives no points. */
    void parse(const TiXmlElement* polylineElement);

    const std::vector<TmxPoint>& getPoints() const { return _points; }
    int getNumPoints() const { return static_cast<int>(_points.size()); }

private:
    std::vector<TmxPoint> _points;
};

}

#endif
