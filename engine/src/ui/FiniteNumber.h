#ifndef GAMEPLAY_FINITENUMBER_H_
#define GAMEPLAY_FINITENUMBER_H_

// The check the UI's readers and setters share before they take a margin, a
// padding, a border, a position, a size or an opacity: one NaN margin would
// make the place of every later sibling NaN. Internal to the engine.
#include "core/Logger.h"
#include "core/Properties.h"
#include "ui/Theme.h"

#include <cmath>
#include <string>

namespace gameplay
{

/**
 * False when value is finite. Otherwise logs a warning as function, saying
 * whose number it is (kind, then id in quotes unless id is null: "Control
 * 'ok'", "Overlay") and which ("margin top"), and returns true: the caller
 * keeps what it had.
 */
inline bool refusesNumber(const char* function, const char* kind, const char* id, const char* name, float value)
{
    if (std::isfinite(value))
        return false;
    if (id)
        GP_WARN_AS(function, "%s '%s' %s %g is not a finite number; it is left as it was.", kind, id, name, value);
    else
        GP_WARN_AS(function, "%s %s %g is not a finite number; it is left as it was.", kind, name, value);
    return true;
}

/** Bits of the sides refusesNumber refuses (named "<name> top" and so on): 1 top, 2 bottom, 4 left, 8 right. */
inline unsigned int refusedSides(const char* function, const char* kind, const char* id, const char* name,
                                 const Theme::SideRegions& given)
{
    const float values[4] = {given.top, given.bottom, given.left, given.right};
    const char* const sides[4] = {"top", "bottom", "left", "right"};
    unsigned int refused = 0;
    for (unsigned int i = 0; i < 4; ++i)
    {
        if (!std::isfinite(values[i]))
        {
            refusesNumber(function, kind, id, (std::string(name) + " " + sides[i]).c_str(), values[i]);
            refused |= 1u << i;
        }
    }
    return refused;
}

/** given, with the sides whose bits are in refused taken from kept. */
inline Theme::SideRegions keepSides(const Theme::SideRegions& given, unsigned int refused,
                                    const Theme::SideRegions& kept)
{
    return Theme::SideRegions((refused & 1u) ? kept.top : given.top, (refused & 2u) ? kept.bottom : given.bottom,
                              (refused & 4u) ? kept.left : given.left, (refused & 8u) ? kept.right : given.right);
}

/** given, with each side that is not finite refused and taken from kept. */
inline Theme::SideRegions finiteSides(const char* function, const char* kind, const char* id, const char* name,
                                      const Theme::SideRegions& given, const Theme::SideRegions& kept)
{
    return keepSides(given, refusedSides(function, kind, id, name, given), kept);
}

/** The "top", "bottom", "left" and "right" of a namespace (0 when absent), through finiteSides. */
inline Theme::SideRegions readFiniteSides(const Properties* properties, const char* function, const char* kind,
                                          const char* id, const char* name, const Theme::SideRegions& kept)
{
    const Theme::SideRegions given(properties->getFloat("top"), properties->getFloat("bottom"),
                                   properties->getFloat("left"), properties->getFloat("right"));
    return finiteSides(function, kind, id, name, given, kept);
}

}

#endif
