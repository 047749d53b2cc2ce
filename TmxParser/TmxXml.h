#ifndef TMX_TMXXML_H_
#define TMX_TMXXML_H_

// Small readers over TinyXML shared by the element parsers; an absent
// attribute or text never reaches a std::string as null.
#include <tinyxml.h>

#include <string>

namespace Tmx
{

inline std::string attributeText(const TiXmlElement* element, const char* name)
{
    const char* value = element->Attribute(name);
    return value ? std::string(value) : std::string();
}

/** Leaves target unchanged when the attribute is absent or not a number. */
inline void readInt(const TiXmlElement* element, const char* name, int& target)
{
    element->QueryIntAttribute(name, &target);
}

inline const char* elementText(const TiXmlElement* element)
{
    const char* text = element->GetText();
    return text ? text : "";
}

}

#endif
