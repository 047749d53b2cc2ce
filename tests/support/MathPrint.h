/*
 * Writes a vector or rectangle as four values in parentheses; GoogleTest finds these overloads by
 * argument-dependent lookup, so they must stay in the types' namespace.
 */
#ifndef GAMEPLAY_TEST_MATHPRINT_H_
#define GAMEPLAY_TEST_MATHPRINT_H_

// How GoogleTest prints rectangles and colours in failure messages.
#include "math/Rectangle.h"
#include "math/Vector4.h"

#include <ostream>

namespace gameplay
{

inline void PrintTo(const Vector4& v, std::ostream* out)
{
    *out << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}

inline void PrintTo(const Rectangle& r, std::ostream* out)
{
    *out << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}

}

#endif
