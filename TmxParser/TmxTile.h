#ifndef TMX_TMXTILE_H_
#define TMX_TMXTILE_H_

#include "TmxProperties.h"

class TiXmlElement;

namespace Tmx
{

/** One tile of a tileset with the properties the map gives it. */
class TmxTile
{
public:
    explicit TmxTile(int id = 0) : _id(id) {}

    /** Reads "id" (unchanged when absent) and the first "properties" child. */
    void parse(const TiXmlElement* tileElement);

    int getId() const { return _id; }
    const TmxProperties& getProperties() const { return _properties; }

private:
    int _id;
    TmxProperties _properties;
};

}

#endif
