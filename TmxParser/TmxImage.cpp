/*
 * Copies the attributes of an image element into plain fields; the picture itself is not opened
 * here.
 */
#include "TmxImage.h"

#include "TmxXml.h"

namespace Tmx
{

void TmxImage::parse(const TiXmlElement* imageElement)
{
    _source = attributeText(imageElement, "source");
    readInt(imageElement, "width", _width);
    readInt(imageElement, "height", _height);
    if (const char* trans = imageElement->Attribute("trans"))
        _transparentColor = trans;
}

}
