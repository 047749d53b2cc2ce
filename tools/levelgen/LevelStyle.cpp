/*
 * Turns a map's properties into a ground name and colours that have been checked. The reader works
 * on a copy of the style and assigns it back once every property has passed, so a bad value late
 * in the list undoes the good ones before it. Colour text is cut at its commas, and each piece
 * then goes through a strict number parser.
 */
#include "LevelStyle.h"

#include "TmxProperties.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace
{

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// One component: a number from 0 to 1 and nothing else but spaces around it.
bool parseComponent(const std::string& text, float* out)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isSpace(text[begin]))
        ++begin;
    while (end > begin && isSpace(text[end - 1]))
        --end;
    // Nothing is left of an empty or blank component, as in "0.1,,0.3", and it is refused here.
    if (begin == end)
        return false;
    const std::string number = text.substr(begin, end - begin);
    char* stop = nullptr;
    // strtof sets errno on a range error but does not clear it on success, so an old value would
    // look like a failure.
    errno = 0;
    const float value = std::strtof(number.c_str(), &stop);
    // stop must reach the end of the text, so "0.5x" fails. NaN would pass both range comparisons,
    // which is why isfinite is asked too.
    if (errno != 0 || stop != number.c_str() + number.size() || !std::isfinite(value) || value < 0.0f || value > 1.0f)
        return false;
    *out = value;
    return true;
}

}

const std::vector<std::string>& LevelStyle::getGroundNames()
{
    static const std::vector<std::string> names = {"grass", "sand", "snow", "autumn"};
    return names;
}

bool LevelStyle::parseColor(const std::string& text, float out[3])
{
    // Parsed into a local array first, so out keeps its old values when a later component fails.
    float color[3];
    size_t start = 0;
    for (int i = 0; i < 3; ++i)
    {
        // With "0.1,0.2" the second component finds no comma although it is not the last, so the
        // text is refused.
        const size_t comma = text.find(',', start);
        const bool last = i == 2;
        // The last component runs to the end, so a fourth is part of it and fails.
        if (last != (comma == std::string::npos))
            return false;
        const size_t end = last ? text.size() : comma;
        if (!parseComponent(text.substr(start, end - start), &color[i]))
            return false;
        start = end + 1;
    }
    for (int i = 0; i < 3; ++i)
        out[i] = color[i];
    return true;
}

bool LevelStyle::read(const Tmx::TmxProperties& properties, const std::string& fileName)
{
    _error.clear();
    LevelStyle style = *this;
    if (properties.has("ground"))
    {
        const std::string ground = properties.getText("ground");
        bool known = false;
        std::string list;
        for (const std::string& name : getGroundNames())
        {
            // The loop runs on after a match because it also gathers the names for the error
            // message.
            known = known || name == ground;
            list += (list.empty() ? "" : ", ") + name;
        }
        if (!known)
        {
            _error = "Map '" + fileName + "' names the ground '" + ground + "', which is none of " + list + ".";
            return false;
        }
        style._ground = ground;
    }
    struct Color
    {
        const char* name;
        float* value;
        bool* given;
    };
    // The values point into the copy, not into this style. Only the hills have a flag to raise,
    // since their presence is itself a choice.
    const Color colors[3] = {{"ambient", style._ambient, nullptr},
                             {"light", style._light, nullptr},
                             {"hills", style._hills, &style._hasHills}};
    for (const Color& color : colors)
    {
        if (!properties.has(color.name))
            continue;
        const std::string text = properties.getText(color.name);
        if (!parseColor(text, color.value))
        {
            _error = "Map '" + fileName + "' has the " + color.name + " colour '" + text +
                     "', not three numbers from 0 to 1 as \"r,g,b\".";
            return false;
        }
        if (color.given)
            *color.given = true;
    }
    *this = style;
    return true;
}

std::string LevelStyle::getGroundTexture() const
{
    return "res/textures/ground-" + _ground + ".png";
}
