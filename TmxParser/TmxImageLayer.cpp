/*
 * Reads an image layer from its XML element: attributes first, then the optional image child and
 * the properties.
 */
#include "TmxImageLayer.h"

#include "TmxXml.h"

#include <cstdlib>

namespace Tmx
{

TmxImageLayer::TmxImageLayer(TmxMap* map) : _map(map)
{
}

void TmxImageLayer::parse(const TiXmlElement* imageLayerElement)
{
    _name = attributeText(imageLayerElement, "name");
    readInt(imageLayerElement, "width", _width);
    readInt(imageLayerElement, "height", _height);
    // Converted only when present, so a missing attribute leaves the layer opaque rather than
    // setting 0.
    if (const char* opacity = imageLayerElement->Attribute("opacity"))
        _opacity = static_cast<float>(std::atof(opacity));
    if (const char* visible = imageLayerElement->Attribute("visible"))
        _visible = std::atoi(visible) != 0;
    if (const TiXmlElement* imageElement = imageLayerElement->FirstChildElement("image"))
    {
        // Created only here, so a null image means that the child was absent.
        _image = std::make_unique<TmxImage>();
        _image->parse(imageElement);
    }
    _properties.parse(imageLayerElement->FirstChildElement("properties"));
}

}
