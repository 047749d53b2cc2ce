/*
 * Fills a tile from its element, adding to any properties it already has.
 */
#include "TmxTile.h"

#include "TmxXml.h"

namespace Tmx
{

void TmxTile::parse(const TiXmlElement* tileElement)
{
    readInt(tileElement, "id", _id);
    _properties.parse(tileElement->FirstChildElement("properties"));
}

}
