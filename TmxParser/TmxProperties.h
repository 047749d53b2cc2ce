#ifndef TMX_TMXPROPERTIES_H_
#define TMX_TMXPROPERTIES_H_

#include <map>
#include <string>

class TiXmlElement;

namespace Tmx
{

/** A set of named string properties, kept sorted by name. */
class TmxProperties
{
public:
    /**
     * Adds every "property" child of a "properties" element; a later property with
     * the same name replaces the value. An absent name or value reads as empty.
     */
    void parse(const TiXmlElement* propertiesElement);

    /** The value, or "No such property!" when the name is absent. */
    std::string getText(const std::string& name) const;
    /** The value through atoi: 0 for an absent name or a non-number. */
    int getInt(const std::string& name) const;
    /** The value through atof: 0 for an absent name or a non-number. */
    float getFloat(const std::string& name) const;
    bool has(const std::string& name) const;
    bool empty() const { return _list.empty(); }

    const std::map<std::string, std::string>& getList() const { return _list; }

private:
    std::map<std::string, std::string> _list;
};

}

#endif
