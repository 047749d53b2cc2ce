#ifndef TMX_TMXIMAGE_H_
#define TMX_TMXIMAGE_H_

#include <string>

class TiXmlElement;

namespace Tmx
{

/** The picture of a tileset or an image layer, as the map names it. */
class TmxImage
{
public:
    /** Reads "source", "width", "height" and "trans"; absent ones keep empty or 0. */
    void parse(const TiXmlElement* imageElement);

    const std::string& getSource() const { return _source; }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    /** The transparent colour as the file writes it (such as "ff00ff"), or empty. */
    const std::string& getTransparentColor() const { return _transparentColor; }

private:
    std::string _source;
    int _width = 0;
    int _height = 0;
    std::string _transparentColor;
};

}

#endif
