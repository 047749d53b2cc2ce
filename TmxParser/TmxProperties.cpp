/*
 * Keeps properties as text and converts a value only when a typed getter asks for it. parse merges
 * into the map, so entries from an earlier call stay unless a new one has their name.
 */
#include "TmxProperties.h"

#include "TmxXml.h"

#include <cstdlib>

namespace Tmx
{

void TmxProperties::parse(const TiXmlElement* propertiesElement)
{
    if (!propertiesElement)
        return;
    for (const TiXmlElement* property = propertiesElement->FirstChildElement("property"); property;
         property = property->NextSiblingElement("property"))
        _list[attributeText(property, "name")] = attributeText(property, "value");
}

std::string TmxProperties::getText(const std::string& name) const
{
    // Looking up with find, unlike operator[], never inserts an empty entry and works in a const
    // method.
    auto it = _list.find(name);
    return it == _list.end() ? std::string("No such property!") : it->second;
}

int TmxProperties::getInt(const std::string& name) const
{
    auto it = _list.find(name);
    // "12abc" reads as 12. A result of 0 is ambiguous, so has() must tell an absent name from a
    // stored zero.
    return it == _list.end() ? 0 : std::atoi(it->second.c_str());
}

float TmxProperties::getFloat(const std::string& name) const
{
    auto it = _list.find(name);
    return it == _list.end() ? 0.0f : static_cast<float>(std::atof(it->second.c_str()));
}

bool TmxProperties::has(const std::string& name) const
{
    return _list.find(name) != _list.end();
}

}
