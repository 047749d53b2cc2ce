/*
 * Exercises the 3D vector: colours, shared constants, normalizing, angles, the cross product,
 * clamping and smoothing. Normalizing and the angle are each tested twice, with a table of edge
 * cases and with random vectors from a fixed seed. The cross product gets most care over a
 * destination that is also an operand, as each of its components reads two others.
 */
#include "math/Vector3.h"

#include "MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using gameplay::Vector3;

namespace
{

using gameplay::test::PI;

struct Vector3ColorCase
{
    unsigned int color;
    Vector3 expected;
};

// For 0x12345678 the top byte 0x12 is dropped, and 0x34, 0x56 and 0x78 become red, green and blue,
// each divided by 255.
TEST(Vector3Test, FromColorReadsRgbAndIgnoresTopByte)
{
    const Vector3ColorCase cases[] = {
        { 0xFF8000, Vector3(1, 128 / 255.0f, 0) },
        { 0x12345678, Vector3(0x34 / 255.0f, 0x56 / 255.0f, 0x78 / 255.0f) },
        { 0xFFFFFFFF, Vector3(1, 1, 1) },
        { 0, Vector3(0, 0, 0) },
    };
    for (const Vector3ColorCase& c : cases)
        EXPECT_EQ(c.expected, Vector3::fromColor(c.color)) << std::hex << c.color;
}

TEST(Vector3Test, ConstantsAreSharedAndCorrect)
{
    EXPECT_EQ(&Vector3::unitZ(), &Vector3::unitZ());
    EXPECT_EQ(Vector3(0, 0, 1), Vector3::unitZ());
    EXPECT_TRUE(Vector3::zero().isZero());
    EXPECT_TRUE(Vector3::one().isOne());
    EXPECT_TRUE(Vector3().isZero());
    // Second point minus first: 4 - 1 = 3 twice, then -2 - 1 = -3.
    EXPECT_EQ(Vector3(3, 3, -3), Vector3(Vector3(1, 1, 1), Vector3(4, 4, -2)));
}

struct NormalizeCase
{
    const char* name;
    Vector3 v;
    Vector3 expected;
};

// The two tiny rows lie on either side of the limit. The square of 1e-15 is 1e-30, which a float
// can hold; the square of 1e-38 underflows to zero and leaves no length to divide by.
TEST(Vector3Test, NormalizeEdgeCases)
{
    const NormalizeCase cases[] = {
        { "zero stays zero", Vector3(0, 0, 0), Vector3(0, 0, 0) },
        { "unit is untouched", Vector3(1, 0, 0), Vector3(1, 0, 0) },
        { "scaled", Vector3(0, 3, 4), Vector3(0, 0.6f, 0.8f) },
        { "below tolerance stays", Vector3(1e-38f, 0, 0), Vector3(1e-38f, 0, 0) },
        { "small but above tolerance", Vector3(0, 0, -1e-15f), Vector3(0, 0, -1) },
    };
    for (const NormalizeCase& c : cases)
    {
        Vector3 inPlace = c.v;
        inPlace.normalize();
        // Filled with sevens, so that a row left unnormalized must still be copied into out.
        Vector3 out(7, 7, 7);
        c.v.normalize(&out);
        // Each row goes through the form in place and the one with a destination, and both must
        // agree.
        for (const Vector3& r : { inPlace, out })
        {
            EXPECT_FLOAT_EQ(c.expected.x, r.x) << c.name;
            EXPECT_FLOAT_EQ(c.expected.y, r.y) << c.name;
            EXPECT_FLOAT_EQ(c.expected.z, r.z) << c.name;
        }
    }
}

TEST(Vector3Test, NormalizeIsUnitOverRandomVectors)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> d(-1000, 1000);
    for (int i = 0; i < 1000; ++i)
    {
        Vector3 v(d(rng), d(rng), d(rng));
        // normalize returns the vector, so its new length can be read in the same expression.
        EXPECT_NEAR(1.0f, v.normalize().length(), 1e-6f);
    }
}

struct Vector3AngleCase
{
    const char* name;
    Vector3 a, b;
    float expected;
};

TEST(Vector3Test, AngleEdgeCases)
{
    const Vector3AngleCase cases[] = {
        { "equal", Vector3(1, 2, 3), Vector3(1, 2, 3), 0 },
        { "opposite", Vector3(1, 2, 3), Vector3(-1, -2, -3), PI },
        { "perpendicular", Vector3(0, 0, 5), Vector3(2, 0, 0), PI / 2 },
        { "two zero vectors", Vector3(), Vector3(), PI / 2 },
    };
    // The perpendicular pair has lengths 5 and 2: the angle does not depend on them.
    for (const Vector3AngleCase& c : cases)
        EXPECT_NEAR(c.expected, Vector3::angle(c.a, c.b), 1e-6f) << c.name;
}

TEST(Vector3Test, AngleMatchesAcosOverRandomVectors)
{
    std::mt19937 rng(13);
    std::uniform_real_distribution<float> d(-10, 10);
    for (int i = 0; i < 1000; ++i)
    {
        Vector3 a(d(rng), d(rng), d(rng)), b(d(rng), d(rng), d(rng));
        // Dot product and lengths are taken in double to serve as the more exact side of the
        // comparison.
        double dot = double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
        double la = std::sqrt(double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z);
        double lb = std::sqrt(double(b.x) * b.x + double(b.y) * b.y + double(b.z) * b.z);
        EXPECT_NEAR(std::acos(dot / (la * lb)), Vector3::angle(a, b), 1e-5) << i;
    }
}

TEST(Vector3Test, CrossReadsOperandsBeforeWriting)
{
    Vector3 a(1, 0, 0);
    // If the new x of 0 were stored first, z would be computed as 0 * 1 instead of 1 * 1 and the
    // result would be zero.
    Vector3::cross(a, Vector3(0, 1, 0), &a);
    EXPECT_EQ(Vector3(0, 0, 1), a);

    Vector3 b(0, 1, 0);
    // Now the second operand is overwritten. With the new x of -1 already stored, y would become 1
    // * -1 = -1 instead of 0.
    Vector3::cross(Vector3(0, 0, 1), b, &b);
    EXPECT_EQ(Vector3(-1, 0, 0), b);

    Vector3 c(2, 3, 4);
    // The member form multiplies this vector by the argument, in that order; swapping them would
    // flip all signs of (-3, 6, -3).
    c.cross(Vector3(5, 6, 7));
    EXPECT_EQ(Vector3(3 * 7 - 4 * 6, 4 * 5 - 2 * 7, 2 * 6 - 3 * 5), c);
}

TEST(Vector3Test, ClampAndSmooth)
{
    Vector3 v(5, -5, 0.5f);
    v.clamp(Vector3(3, -1, 0), Vector3(1, 2, 1));
    // x ends at the maximum of 1 though the minimum is 3, y is raised to -1, and z lies in range
    // and stays.
    EXPECT_EQ(Vector3(1, -1, 0.5f), v);

    Vector3 s(0, 10, 4);
    s.smooth(Vector3(10, 0, 4), 0, 100);
    EXPECT_EQ(Vector3(0, 10, 4), s);
    s.smooth(Vector3(10, 0, 4), 100, 100);
    // z already equals its target, so only x and y move, each by half the distance.
    EXPECT_EQ(Vector3(5, 5, 4), s);
}

}
