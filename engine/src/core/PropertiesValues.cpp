// A property's value read as a type: the guess of its type, bool, the integers, float, the vectors,
// matrix, axis-angle rotation, colour and path, and the parsers of those forms from text.
#include "core/Properties.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace gameplay
{

// Supplies the name for the getters' error messages. A null name means the getter read the
// property under the cursor, so that property's name is looked up here.
const char* Properties::propertyName(const char* name) const
{
    if (name)
        return name;
    // The cursor is one-based: 0 stands before the first entry and n on entry n - 1, so both ends
    // are checked before subtracting. With no current property the message gets an empty name.
    if (_propertyCursor == 0 || _propertyCursor > _properties.size())
        return "";
    return _properties[_propertyCursor - 1].name.c_str();
}

// Judges the shape of the text without parsing it, so the result does not promise that the
// matching getter succeeds: "a,b" is VECTOR2, yet getVector2 fails on it.
Properties::Type Properties::getType(const char* name) const
{
    const char* value = getString(name);
    if (!value)
        return NONE;

    // Commas decide first, and the pieces between them are never examined. Five numbers have four
    // commas and fall through to STRING.
    const size_t commas = std::count(value, value + strlen(value), ',');
    if (commas > 0)
    {
        switch (commas)
        {
        case 1:
            return VECTOR2;
        case 2:
            return VECTOR3;
        case 3:
            return VECTOR4;
        case 15:
            return MATRIX;
        default:
            return STRING;
        }
    }

    const char* c = value;
    if (*c == '-')
        ++c;
    // An empty value or a lone "-" stops here on the terminator and is a STRING, as are ".5" and
    // "+1". The cast is needed because isdigit is undefined for negative char values.
    if (!isdigit(static_cast<unsigned char>(*c)))
        return STRING;
    bool point = false;
    // Starts after the digit already checked. A second point or any other character ends in
    // STRING, so "-2.5" and "7." are NUMBER, but "1.2.3" and "1e3" are not.
    for (++c; *c; ++c)
    {
        if (*c == '.' && !point)
            point = true;
        else if (!isdigit(static_cast<unsigned char>(*c)))
            return STRING;
    }
    return NUMBER;
}

bool Properties::getBool(const char* name, bool defaultValue) const
{
    const char* value = getString(name);
    if (!value)
        return defaultValue;
    // The default covers only a missing value. Text such as "True" or "1" gives false even when
    // defaultValue is true.
    return strcmp(value, "true") == 0;
}

namespace
{

// Reads the leading integer as scanf's "%d" would, without its undefined
// behaviour on overflow: out-of-range values clamp.
bool parseLeadingInteger(const char* text, long long minimum, long long maximum, long long* out)
{
    char* end = nullptr;
    // On overflow strtoll returns the nearest long long limit, so the clamp below still starts
    // from a value with the right sign. With the int range, "3000000000" becomes 2147483647.
    long long value = strtoll(text, &end, 10);
    // An end pointer that has not moved means no digits were found. That is how unreadable text is
    // told apart from a genuine 0; *out is then left untouched.
    if (end == text)
        return false;
    *out = std::min(std::max(value, minimum), maximum);
    return true;
}

}

int Properties::getInt(const char* name) const
{
    const char* value = getString(name);
    if (!value)
        return 0;
    long long result;
    if (!parseLeadingInteger(value, INT_MIN, INT_MAX, &result))
    {
        GP_ERROR("Error attempting to parse property '%s' as an integer.", propertyName(name));
        return 0;
    }
    // The clamp to INT_MIN and INT_MAX has already bounded the result, so the cast loses nothing.
    return static_cast<int>(result);
}

long Properties::getLong(const char* name) const
{
    const char* value = getString(name);
    if (!value)
        return 0;
    long long result;
    // The width of long depends on the platform. Where it equals long long the clamp changes
    // nothing, as strtoll has already limited the value.
    if (!parseLeadingInteger(value, LONG_MIN, LONG_MAX, &result))
    {
        GP_ERROR("Error attempting to parse property '%s' as a long integer.", propertyName(name));
        return 0;
    }
    return static_cast<long>(result);
}

float Properties::getFloat(const char* name) const
{
    const char* value = getString(name);
    if (!value)
        return 0.0f;
    char* end = nullptr;
    // strtof also takes exponents, so "1e3" reads as 1000 although getType calls that text a
    // STRING.
    const float result = strtof(value, &end);
    if (end == value)
    {
        GP_ERROR("Error attempting to parse property '%s' as a float.", propertyName(name));
        return 0.0f;
    }
    return result;
}

// Unlike the vector getters, this one writes through out on every path, so out must not be null.
bool Properties::getMatrix(const char* name, Matrix* out) const
{
    const char* value = getString(name);
    if (!value)
    {
        *out = Matrix::identity();
        return false;
    }
    float m[16];
    // Scanning stops at the first mismatch. %f skips blanks before a number, but each comma must
    // directly follow the previous one: "1, 2" matches and "1 ,2" does not. Reading into a local
    // array keeps a partly read matrix out of *out.
    const int scanned = sscanf(value, "%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f", &m[0], &m[1], &m[2],
                               &m[3], &m[4], &m[5], &m[6], &m[7], &m[8], &m[9], &m[10], &m[11], &m[12], &m[13],
                               &m[14], &m[15]);
    if (scanned != 16)
    {
        GP_ERROR("Error attempting to parse property '%s' as a matrix.", propertyName(name));
        *out = Matrix::identity();
        return false;
    }
    *out = Matrix(m);
    return true;
}

bool Properties::getVector2(const char* name, Vector2* out) const
{
    // A missing value reaches the parser as null, which yields zeros and false without a warning.
    // The other getters that forward to a parser rely on the same handling.
    return parseVector2(getString(name), out);
}

bool Properties::getVector3(const char* name, Vector3* out) const
{
    return parseVector3(getString(name), out);
}

bool Properties::getVector4(const char* name, Vector4* out) const
{
    return parseVector4(getString(name), out);
}

bool Properties::getQuaternionFromAxisAngle(const char* name, Quaternion* out) const
{
    return parseAxisAngle(getString(name), out);
}

bool Properties::getColor(const char* name, Vector3* out) const
{
    return parseColor(getString(name), out);
}

bool Properties::getColor(const char* name, Vector4* out) const
{
    return parseColor(getString(name), out);
}

bool Properties::getPath(const char* name, std::string* path) const
{
    const char* value = getString(name);
    if (!value)
        return false;
    // The value as written is tried first, so a file found that way wins over one of the same name
    // beside the property file.
    if (FileSystem::fileExists(value))
    {
        *path = value;
        return true;
    }
    // A relative path is also tried beside the file it was read from.
    for (const Properties* space = this; space; space = space->_parent)
    {
        // The walk goes from this namespace outwards, so the nearest directory holding the file
        // wins. An empty directory is skipped because it would only repeat the first test.
        if (space->_directory && !space->_directory->empty())
        {
            // The two strings are joined with nothing between them, so the stored directory has to
            // end in its own separator.
            const std::string candidate = *space->_directory + value;
            if (FileSystem::fileExists(candidate.c_str()))
            {
                *path = candidate;
                return true;
            }
        }
    }
    return false;
}

bool Properties::parseVector2(const char* str, Vector2* out)
{
    float x = 0.0f, y = 0.0f;
    // The null test comes first, so sscanf never sees a null string. Given only "1", x is already
    // set but the count is 1, and out receives zeros rather than (1, 0).
    const bool parsed = str && sscanf(str, "%f,%f", &x, &y) == 2;
    if (str && !parsed)
        GP_WARN("Error attempting to parse property as a two-dimensional vector: %s", str);
    if (out)
        *out = parsed ? Vector2(x, y) : Vector2::zero();
    return parsed;
}

bool Properties::parseVector3(const char* str, Vector3* out)
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    const bool parsed = str && sscanf(str, "%f,%f,%f", &x, &y, &z) == 3;
    if (str && !parsed)
        GP_WARN("Error attempting to parse property as a three-dimensional vector: %s", str);
    if (out)
        *out = parsed ? Vector3(x, y, z) : Vector3::zero();
    return parsed;
}

bool Properties::parseVector4(const char* str, Vector4* out)
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
    const bool parsed = str && sscanf(str, "%f,%f,%f,%f", &x, &y, &z, &w) == 4;
    if (str && !parsed)
        GP_WARN("Error attempting to parse property as a four-dimensional vector: %s", str);
    if (out)
        *out = parsed ? Vector4(x, y, z, w) : Vector4::zero();
    return parsed;
}

bool Properties::parseAxisAngle(const char* str, Quaternion* out)
{
    float x = 0.0f, y = 0.0f, z = 0.0f, degrees = 0.0f;
    const bool parsed = str && sscanf(str, "%f,%f,%f,%f", &x, &y, &z, &degrees) == 4;
    if (str && !parsed)
        GP_WARN("Error attempting to parse property as an axis-angle rotation: %s", str);
    if (out)
    {
        // The factor is pi / 180, since createFromAxisAngle is given radians: "0,1,0,90" passes
        // the axis (0, 1, 0) and about 1.5708. The axis is handed on as written, without being
        // normalised here.
        if (parsed)
            Quaternion::createFromAxisAngle(Vector3(x, y, z), degrees * 0.017453292f, out);
        else
            *out = Quaternion::identity();
    }
    return parsed;
}

namespace
{

// Reads "#" and hexDigits hexadecimal digits; reports which warning applies.
enum class ColorText
{
    PARSED,
    NOT_HEX,
    NOT_A_COLOR
};

// Needs a non-null str, which both callers check. *color is written only when a number is read, so
// callers start it at 0.
ColorText readColor(const char* str, size_t hexDigits, unsigned int* color)
{
    // The exact length keeps the two colour forms apart: "#FF8000FF" is refused where six digits
    // are expected. It also limits the number to eight digits, which fit a 32-bit unsigned int.
    if (strlen(str) != hexDigits + 1 || str[0] != '#')
        return ColorText::NOT_A_COLOR;
    return sscanf(str + 1, "%x", color) == 1 ? ColorText::PARSED : ColorText::NOT_HEX;
}

}

bool Properties::parseColor(const char* str, Vector3* out)
{
    unsigned int color = 0;
    // Null takes the NOT_A_COLOR result, but both warnings also test str, so a missing value stays
    // silent.
    const ColorText result = str ? readColor(str, 6, &color) : ColorText::NOT_A_COLOR;
    if (str && result == ColorText::NOT_HEX)
        GP_WARN("Error attempting to parse property as an RGB color: %s", str);
    else if (str && result == ColorText::NOT_A_COLOR)
        GP_WARN("Error attempting to parse property as an RGB color (not specified as a color string): %s", str);
    const bool parsed = str && result == ColorText::PARSED;
    // "#FF8000" arrives as 0xFF8000 and becomes about (1, 0.502, 0). On failure out is overwritten
    // with zeros, so a default stored there beforehand does not survive.
    if (out)
        *out = parsed ? Vector3::fromColor(color) : Vector3::zero();
    return parsed;
}

// Differs from the Vector3 form in needing eight digits, the last two being alpha. A six-digit
// colour is refused here, not given a default alpha.
bool Properties::parseColor(const char* str, Vector4* out)
{
    unsigned int color = 0;
    const ColorText result = str ? readColor(str, 8, &color) : ColorText::NOT_A_COLOR;
    if (str && result == ColorText::NOT_HEX)
        GP_WARN("Error attempting to parse property as an RGBA color: %s", str);
    else if (str && result == ColorText::NOT_A_COLOR)
        GP_WARN("Error attempting to parse property as an RGBA color (not specified as a color string): %s", str);
    const bool parsed = str && result == ColorText::PARSED;
    if (out)
        *out = parsed ? Vector4::fromColor(color) : Vector4::zero();
    return parsed;
}

}
