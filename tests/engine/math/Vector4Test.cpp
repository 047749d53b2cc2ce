/*
 * Exercises the 4D vector: colours, shared constants, normalizing, angles, and static forms that
 * write over their operands. Throughout, w counts as a full fourth component, in the length as
 * well as in the angle. The angle is checked on edge cases and against a double reference over
 * random vectors.
 */
#include "math/Vector4.h"

#include "MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using gameplay::Vector4;

namespace
{

using gameplay::test::PI;

struct Vector4ColorCase
{
    unsigned int color;
    Vector4 expected;
};

// The bytes run red, green, blue, alpha from the top, so 0x000000FF is opaque black. No byte is
// dropped here: 0x12345678 has 0x12 as its red.
TEST(Vector4Test, FromColorReadsRgba)
{
    const Vector4ColorCase cases[] = {
        { 0xFF000080, Vector4(1, 0, 0, 128 / 255.0f) },
        { 0x12345678, Vector4(0x12 / 255.0f, 0x34 / 255.0f, 0x56 / 255.0f, 0x78 / 255.0f) },
        { 0x000000FF, Vector4(0, 0, 0, 1) },
    };
    for (const Vector4ColorCase& c : cases)
        EXPECT_EQ(c.expected, Vector4::fromColor(c.color)) << std::hex << c.color;
}

TEST(Vector4Test, ConstantsAreSharedAndCorrect)
{
    EXPECT_EQ(&Vector4::unitW(), &Vector4::unitW());
    EXPECT_EQ(Vector4(0, 0, 0, 1), Vector4::unitW());
    EXPECT_EQ(Vector4(0, 0, 1, 0), Vector4::unitZ());
    EXPECT_TRUE(Vector4::one().isOne());
    // The default vector has w = 0 as well, not 1.
    EXPECT_TRUE(Vector4().isZero());
}

TEST(Vector4Test, NormalizeGuardsZero)
{
    Vector4 zero;
    zero.normalize();
    EXPECT_TRUE(zero.isZero());
    Vector4 v(0, 0, 3, 4), out;
    // The length is sqrt(9 + 16) = 5, with w taking part, and the source must stay unchanged.
    v.normalize(&out);
    EXPECT_FLOAT_EQ(0.6f, out.z);
    EXPECT_FLOAT_EQ(0.8f, out.w);
    EXPECT_EQ(Vector4(0, 0, 3, 4), v);
}

struct Vector4AngleCase
{
    const char* name;
    Vector4 a, b;
    float expected;
};

TEST(Vector4Test, AngleEdgeCases)
{
    const Vector4AngleCase cases[] = {
        { "equal", Vector4(1, 2, 3, 4), Vector4(1, 2, 3, 4), 0 },
        { "opposite", Vector4(1, 2, 3, 4), Vector4(-1, -2, -3, -4), PI },
        { "w against x", Vector4(0, 0, 0, 1), Vector4(1, 0, 0, 0), PI / 2 },
        { "two zero vectors", Vector4(), Vector4(), PI / 2 },
    };
    // The axes w and x are perpendicular like any other pair, and two zero vectors give PI / 2
    // rather than NaN.
    for (const Vector4AngleCase& c : cases)
        EXPECT_NEAR(c.expected, Vector4::angle(c.a, c.b), 1e-6f) << c.name;
}

// The quaternion-style sine term must still give the ordinary 4D angle.
TEST(Vector4Test, AngleMatchesAcosOverRandomVectors)
{
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> d(-10, 10);
    for (int i = 0; i < 1000; ++i)
    {
        Vector4 a(d(rng), d(rng), d(rng), d(rng)), b(d(rng), d(rng), d(rng), d(rng));
        // The reference is the plain four-term dot product over both lengths, in double.
        double dot = double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z + double(a.w) * b.w;
        double la = std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z + double(a.w) * a.w);
        double lb = std::sqrt(double(b.x) * b.x + double(b.y) * b.y + double(b.z) * b.z + double(b.w) * b.w);
        EXPECT_NEAR(std::acos(dot / (la * lb)), Vector4::angle(a, b), 1e-5) << i;
    }
}

TEST(Vector4Test, StaticFormsAcceptFirstOperandAsDst)
{
    Vector4 a(1, 2, 3, 4);
    // x is raised from 1 to 2, y stays at 2, z is lowered from 3 to 1 and w from 4 to 3.
    Vector4::clamp(a, Vector4(2, 0, 0, 0), Vector4(3, 3, 1, 3), &a);
    EXPECT_EQ(Vector4(2, 2, 1, 3), a);
    Vector4::subtract(a, Vector4(1, 1, 1, 1), &a);
    EXPECT_EQ(Vector4(1, 1, 0, 2), a);
    // Both operands and the destination are one object, so the vector doubles.
    Vector4::add(a, a, &a);
    EXPECT_EQ(Vector4(2, 2, 0, 4), a);
    // The constructor from two points subtracts the first from the second.
    EXPECT_EQ(Vector4(-1, 0, 1, 2), Vector4(Vector4(1, 1, 1, 1), Vector4(0, 1, 2, 3)));
}

}
