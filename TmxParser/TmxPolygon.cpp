/*
 * Replaces the polygon's points with those parsed from its element.
 */
#include "TmxPolygon.h"

#include "TmxXml.h"

namespace Tmx
{

void TmxPolygon::parse(const TiXmlElement* polygonElement)
{
    _points = parsePoints(polygonElement->Attribute("points"));
}

}
