#ifndef TMX_TMXIMAGELAYER_H_
#define TMX_TMXIMAGELAYER_H_

#include "TmxImage.h"
#include "TmxProperties.h"

#include <memory>
#include <string>

class TiXmlElement;

namespace Tmx
{

class TmxMap;

/** A layer showing one image. Tiled leaves out opacity="1" and visible="1", so those are the defaults. */
class TmxImageLayer
{
public:
    explicit TmxImageLayer(TmxMap* map);

    void parse(const TiXmlElement* imageLayerElement);

    const TmxMap* getMap() const { return _map; }
    const std::string& getName() const { return _name; }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    float getOpacity() const { return _opacity; }
    bool isVisible() const { return _visible; }
    int getZOrder() const { return _zOrder; }
    void setZOrder(int zOrder) { _zOrder = zOrder; }
    /** Null when the layer has no "image" child. */
    const TmxImage* getImage() const { return _image.get(); }
    const TmxProperties& getProperties() const { return _properties; }

private:
    TmxMap* _map;
    std::string _name;
    int _width = 0;
    int _height = 0;
    float _opacity = 1.0f;
    bool _visible = true;
    int _zOrder = 0;
    std::unique_ptr<TmxImage> _image;
    TmxProperties _properties;
};

}

#endif
