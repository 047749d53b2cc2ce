#ifndef TMX_TMXOBJECT_H_
#define TMX_TMXOBJECT_H_

#include "TmxEllipse.h"
#include "TmxPolygon.h"
#include "TmxPolyline.h"
#include "TmxProperties.h"

#include <memory>
#include <string>

class TiXmlElement;

namespace Tmx
{

/** One object of an object group: a rectangle, an ellipse, a polygon, a polyline or a placed tile. */
class TmxObject
{
public:
    TmxObject();
    ~TmxObject();

    /**
     * Reads the attributes (fractions truncate), the shape children and the
     * properties. The type comes from "type", or from "class" where Tiled 1.9
     * and later write it instead.
     */
    void parse(const TiXmlElement* objectElement);

    const std::string& getName() const { return _name; }
    const std::string& getType() const { return _type; }
    int getX() const { return _x; }
    int getY() const { return _y; }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    int getGid() const { return _gid; }
    /** Null unless the object is an ellipse; so are the polygon and the polyline. */
    const TmxEllipse* getEllipse() const { return _ellipse.get(); }
    const TmxPolygon* getPolygon() const { return _polygon.get(); }
    const TmxPolyline* getPolyline() const { return _polyline.get(); }
    const TmxProperties& getProperties() const { return _properties; }

private:
    std::string _name;
    std::string _type;
    int _x = 0;
    int _y = 0;
    int _width = 0;
    int _height = 0;
    int _gid = 0;
    std::unique_ptr<TmxEllipse> _ellipse;
    std::unique_ptr<TmxPolygon> _polygon;
    std::unique_ptr<TmxPolyline> _polyline;
    TmxProperties _properties;
};

}

#endif
