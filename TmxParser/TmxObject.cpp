/*
 * Reads one map object: its attributes, then any shape children, then its properties. The shapes
 * are tested independently and created only when their element is present. The ellipse is derived
 * from the object's own rectangle, so the attributes must be read before it.
 */
#include "TmxObject.h"

#include "TmxXml.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace Tmx
{

namespace
{

// x + width / 2 can pass INT_MAX on a hostile map; clamp rather than overflow.
int clampedSum(int a, int b)
{
    // The sum is formed in 64 bits: 2147483000 + 1000 comes out as 2147483647.
    return static_cast<int>(std::clamp<int64_t>(int64_t(a) + b, INT_MIN, INT_MAX));
}

}

TmxObject::TmxObject() = default;
TmxObject::~TmxObject() = default;

void TmxObject::parse(const TiXmlElement* objectElement)
{
    if (const char* name = objectElement->Attribute("name"))
        _name = name;
    // "class" is consulted only when "type" is absent; an empty "type" still wins.
    if (const char* type = objectElement->Attribute("type"))
        _type = type;
    else if (const char* objectClass = objectElement->Attribute("class"))
        _type = objectClass;
    readInt(objectElement, "x", _x);
    readInt(objectElement, "y", _y);
    readInt(objectElement, "width", _width);
    readInt(objectElement, "height", _height);
    readInt(objectElement, "gid", _gid);

    if (objectElement->FirstChildElement("ellipse"))
    {
        _ellipse = std::make_unique<TmxEllipse>();
        // Halves are truncated: x 10 and width 5 give radius 2 and centre 12.
        _ellipse->radiusX = _width / 2;
        _ellipse->radiusY = _height / 2;
        _ellipse->centerX = clampedSum(_x, _ellipse->radiusX);
        _ellipse->centerY = clampedSum(_y, _ellipse->radiusY);
    }
    if (const TiXmlElement* polygonElement = objectElement->FirstChildElement("polygon"))
    {
        _polygon = std::make_unique<TmxPolygon>();
        _polygon->parse(polygonElement);
    }
    if (const TiXmlElement* polylineElement = objectElement->FirstChildElement("polyline"))
    {
        _polyline = std::make_unique<TmxPolyline>();
        _polyline->parse(polylineElement);
    }
    _properties.parse(objectElement->FirstChildElement("properties"));
}

}
