/*
 * Replaces the polyline's points with those parsed from its element.
 */
#include "TmxPolyline.h"

#include "TmxXml.h"

namespace Tmx
{

void TmxPolyline::parse(const TiXmlElement* polylineElement)
{
    _points = parsePoints(polylineElement->Attribute("points"));
}

}
