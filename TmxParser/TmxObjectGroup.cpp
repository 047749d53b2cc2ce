/*
 * Loads one object layer from XML and then serves its objects by index. Each "object" child is
 * parsed into a TmxObject that the group alone owns, so a pointer from getObject stays good only
 * while the group lives.
 */
#include "TmxObjectGroup.h"

#include "TmxXml.h"

namespace Tmx
{

TmxObjectGroup::TmxObjectGroup() = default;
TmxObjectGroup::~TmxObjectGroup() = default;

// The element itself must not be null. A missing "properties" child is fine: the null it yields is
// accepted by TmxProperties::parse. A second call would append its objects to the first ones.
void TmxObjectGroup::parse(const TiXmlElement* objectGroupElement)
{
    _name = attributeText(objectGroupElement, "name");
    readInt(objectGroupElement, "width", _width);
    readInt(objectGroupElement, "height", _height);
    readInt(objectGroupElement, "visible", _visible);
    _properties.parse(objectGroupElement->FirstChildElement("properties"));
    for (const TiXmlElement* objectElement = objectGroupElement->FirstChildElement("object"); objectElement;
         objectElement = objectElement->NextSiblingElement("object"))
    {
        auto object = std::make_unique<TmxObject>();
        object->parse(objectElement);
        _objects.push_back(std::move(object));
    }
}

const TmxObject* TmxObjectGroup::getObject(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < _objects.size() ? _objects[static_cast<size_t>(index)].get()
                                                                        : nullptr;
}

}
