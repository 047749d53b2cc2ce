/*
 * Turns the text of a points attribute into integer points in one forward pass. parsePoints cuts
 * out a piece between blanks and splits it at its first comma, then readCoordinate checks and
 * converts each half. A bad piece is dropped and the pass goes on, so the result may hold fewer
 * points than the text has pieces.
 */
#include "TmxPoint.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace Tmx
{

namespace
{

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Only decimal text: strtod alone would also take "nan", "inf" and hex.
bool isDecimal(const char* first, const char* last)
{
    if (first == last)
        return false;
    for (const char* p = first; p < last; ++p)
    {
        // strchr would also match a null character, but parsePoints ends its pieces before one.
        if (!std::strchr("0123456789+-.eE", *p))
            return false;
    }
    return true;
}

bool readCoordinate(const char* first, const char* last, int& out)
{
    if (!isDecimal(first, last))
        return false;
    // strtod needs terminated text, and the copy keeps it from reading on past the comma.
    const std::string text(first, last);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // Outside int range the truncation would be undefined.
    if (end != text.c_str() + text.size() || !(value > -2147483649.0 && value < 2147483648.0))
        return false;
    out = static_cast<int>(value);
    return true;
}

}

std::vector<TmxPoint> parsePoints(const char* text)
{
    std::vector<TmxPoint> points;
    if (!text)
        return points;
    const char* p = text;
    for (;;)
    {
        while (*p && isBlank(*p))
            ++p;
        if (!*p)
            break;
        const char* pieceEnd = p;
        while (*pieceEnd && !isBlank(*pieceEnd))
            ++pieceEnd;
        const char* comma = static_cast<const char*>(std::memchr(p, ',', static_cast<size_t>(pieceEnd - p)));
        TmxPoint point;
        // "10.9,-3.7" gives (10, -3). In "1,2,3" the second half is "2,3", whose comma isDecimal
        // refuses, so the piece is skipped.
        if (comma && readCoordinate(p, comma, point.x) && readCoordinate(comma + 1, pieceEnd, point.y))
            points.push_back(point);
        p = pieceEnd;
    }
    return points;
}

}
