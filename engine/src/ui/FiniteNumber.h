#ifndef GAMEPLAY_FINITENUMBER_H_
#define GAMEPLAY_FINITENUMBER_H_

// The check the UI's readers and setters share before they take a number: a
// margin, a padding, a border, a position, a size, an opacity, a region, a
// colour, a slider's range or a joystick's radius. One NaN margin would make
// the place of every later sibling NaN. Internal to the engine.
#include "core/Logger.h"
#include "core/Properties.h"
#include "math/Rectangle.h"
#include "math/Vector2.h"
#include "math/Vector4.h"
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

/**
 * The float of key when properties has it and it is finite; otherwise kept,
 * with refusesNumber's warning (named by the key) when it is not finite.
 */
inline float readFiniteNumber(const Properties* properties, const char* key, const char* function, const char* kind,
                              const char* id, float kept)
{
    if (!properties->exists(key))
        return kept;
    const float value = properties->getFloat(key);
    return refusesNumber(function, kind, id, key, value) ? kept : value;
}

/**
 * The numbers a value of several is made of, each checked by itself, and
 * their names in warnings: sides, rectangles (regions), vectors (sizes and
 * positions) and colours.
 */
template <typename T>
struct NumberParts;

template <>
struct NumberParts<Theme::SideRegions>
{
    static constexpr unsigned int COUNT = 4;
    static constexpr float Theme::SideRegions::*MEMBERS[COUNT] = {
        &Theme::SideRegions::top, &Theme::SideRegions::bottom, &Theme::SideRegions::left, &Theme::SideRegions::right};
    static constexpr const char* NAMES[COUNT] = {"top", "bottom", "left", "right"};
};

template <>
struct NumberParts<Rectangle>
{
    static constexpr unsigned int COUNT = 4;
    static constexpr float Rectangle::*MEMBERS[COUNT] = {&Rectangle::x, &Rectangle::y, &Rectangle::width,
                                                         &Rectangle::height};
    static constexpr const char* NAMES[COUNT] = {"x", "y", "width", "height"};
};

template <>
struct NumberParts<Vector2>
{
    static constexpr unsigned int COUNT = 2;
    static constexpr float Vector2::*MEMBERS[COUNT] = {&Vector2::x, &Vector2::y};
    static constexpr const char* NAMES[COUNT] = {"x", "y"};
};

// Vector4s the UI takes are colours.
template <>
struct NumberParts<Vector4>
{
    static constexpr unsigned int COUNT = 4;
    static constexpr float Vector4::*MEMBERS[COUNT] = {&Vector4::x, &Vector4::y, &Vector4::z, &Vector4::w};
    static constexpr const char* NAMES[COUNT] = {"red", "green", "blue", "alpha"};
};

/**
 * Bits of the parts of given that refusesNumber refuses, each named "<name>
 * <part>" ("margin top", "region width"): bit i for the part i of
 * NumberParts, so for sides 1 top, 2 bottom, 4 left, 8 right.
 */
template <typename T>
unsigned int refusedParts(const char* function, const char* kind, const char* id, const char* name, const T& given)
{
    using Parts = NumberParts<T>;
    unsigned int refused = 0;
    for (unsigned int i = 0; i < Parts::COUNT; ++i)
    {
        const float value = given.*Parts::MEMBERS[i];
        if (!std::isfinite(value))
        {
            refusesNumber(function, kind, id, (std::string(name) + " " + Parts::NAMES[i]).c_str(), value);
            refused |= 1u << i;
        }
    }
    return refused;
}

/** given, with the parts whose bits are in refused taken from kept. */
template <typename T>
T keepParts(const T& given, unsigned int refused, const T& kept)
{
    using Parts = NumberParts<T>;
    T result = given;
    for (unsigned int i = 0; i < Parts::COUNT; ++i)
    {
        if (refused & (1u << i))
            result.*Parts::MEMBERS[i] = kept.*Parts::MEMBERS[i];
    }
    return result;
}

/** given, with each part that is not finite refused and taken from kept. */
template <typename T>
T finiteParts(const char* function, const char* kind, const char* id, const char* name, const T& given, const T& kept)
{
    return keepParts(given, refusedParts(function, kind, id, name, given), kept);
}

/** The "top", "bottom", "left" and "right" of a namespace (0 when absent), through finiteParts. */
inline Theme::SideRegions readFiniteSides(const Properties* properties, const char* function, const char* kind,
                                          const char* id, const char* name, const Theme::SideRegions& kept)
{
    const Theme::SideRegions given(properties->getFloat("top"), properties->getFloat("bottom"),
                                   properties->getFloat("left"), properties->getFloat("right"));
    return finiteParts(function, kind, id, name, given, kept);
}

}

#endif
