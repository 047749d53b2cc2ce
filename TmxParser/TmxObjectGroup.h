#ifndef TMX_TMXOBJECTGROUP_H_
#define TMX_TMXOBJECTGROUP_H_

#include "TmxObject.h"
#include "TmxProperties.h"

#include <memory>
#include <string>
#include <vector>

class TiXmlElement;

namespace Tmx
{

/** A layer of free objects: shapes, points and placed tiles. */
class TmxObjectGroup
{
public:
    TmxObjectGroup();
    ~TmxObjectGroup();

    void parse(const TiXmlElement* objectGroupElement);

    const std::string& getName() const { return _name; }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    /** The "visible" attribute as an integer; 1 when absent, as Tiled leaves it out for visible groups. */
    int getVisibility() const { return _visible; }
    int getZOrder() const { return _zOrder; }
    void setZOrder(int zOrder) { _zOrder = zOrder; }
    const TmxProperties& getProperties() const { return _properties; }

    int getNumObjects() const { return static_cast<int>(_objects.size()); }
    /** Null outside the list. */
    const TmxObject* getObject(int index) const;

private:
    std::string _name;
    int _width = 0;
    int _height = 0;
    int _visible = 1;
    int _zOrder = 0;
    TmxProperties _properties;
    std::vector<std::unique_ptr<TmxObject>> _objects;
};

}

#endif
