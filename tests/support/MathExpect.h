#ifndef GAMEPLAY_TEST_MATHEXPECT_H_
#define GAMEPLAY_TEST_MATHEXPECT_H_

#include "math/Vector3.h"

#include <gtest/gtest.h>

namespace gameplay
{
namespace test
{

/** Pi as a float, for angles the tests expect. */
constexpr float PI = 3.14159265358979f;

/** Expects each component of actual within tolerance of expected. */
inline void expectVector(const Vector3& expected, const Vector3& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

}
}

#endif
