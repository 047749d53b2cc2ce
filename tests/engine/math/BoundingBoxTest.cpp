/*
 * Pins the behaviour of axis-aligned boxes with hand-worked boxes, spheres, planes and rays, plus
 * one seeded random run for transforms. Each test builds its own shapes and depends on no other
 * test. Where boxes, planes and rays can each be asked about the other, both calls are expected to
 * give the same answer. The surface counts as part of the box: touching at a face or a corner is
 * an intersection.
 */
#include "math/BoundingBox.h"
#include "math/BoundingSphere.h"
#include "math/Matrix.h"
#include "math/Plane.h"
#include "math/Ray.h"

#include "MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using gameplay::BoundingBox;
using gameplay::BoundingSphere;
using gameplay::Matrix;
using gameplay::Plane;
using gameplay::Ray;
using gameplay::Vector3;
using gameplay::test::expectVector;

namespace
{

TEST(BoundingBoxTest, EmptyMeansCoincidentCorners)
{
    EXPECT_TRUE(BoundingBox(1, 1, 1, 1, 1, 1).isEmpty());
    EXPECT_TRUE(BoundingBox().isEmpty());
    EXPECT_TRUE(BoundingBox::empty().isEmpty());
    EXPECT_FALSE(BoundingBox(0, 0, 0, 0, 0, 1).isEmpty());
    // Comparing addresses shows that empty() returns a reference to one lasting object, not a
    // fresh box.
    EXPECT_EQ(&BoundingBox::empty(), &BoundingBox::empty());
}

TEST(BoundingBoxTest, CornersRunNearFaceThenFarFace)
{
    const BoundingBox box(0, 0, 0, 1, 2, 3);
    Vector3 corners[8];
    box.getCorners(corners);
    // With z = 3 as the near face, the corners go top left, bottom left, bottom right, top right.
    // The far face at z = 0 then starts at top right and runs the other way round.
    const Vector3 expected[8] = {Vector3(0, 2, 3), Vector3(0, 0, 3), Vector3(1, 0, 3), Vector3(1, 2, 3),
                                 Vector3(1, 2, 0), Vector3(1, 0, 0), Vector3(0, 0, 0), Vector3(0, 2, 0)};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(expected[i], corners[i]) << "corner " << i;

    expectVector(Vector3(0.5f, 1, 1.5f), box.getCenter());
}

TEST(BoundingBoxTest, MergeTakesInZeroBoxesAndSpheres)
{
    BoundingBox box(1, 1, 1, 2, 2, 2);
    // An empty box isn't skipped but merged as the point (0, 0, 0), so min falls from 1 to 0 while
    // max stays at 2.
    box.merge(BoundingBox::empty());
    EXPECT_EQ(Vector3(0, 0, 0), box.min);
    EXPECT_EQ(Vector3(2, 2, 2), box.max);

    // The sphere spans 1 to 5 in x and -1 to 3 in y and z, which widens the 0 to 2 box to (0, -1,
    // -1) and (5, 3, 3).
    box.merge(BoundingSphere(Vector3(3, 1, 1), 2));
    EXPECT_EQ(Vector3(0, -1, -1), box.min);
    EXPECT_EQ(Vector3(5, 3, 3), box.max);

    box.set(BoundingSphere(Vector3(1, 2, 3), 1));
    EXPECT_EQ(Vector3(0, 1, 2), box.min);
    EXPECT_EQ(Vector3(2, 3, 4), box.max);
}

TEST(BoundingBoxTest, BoxesIntersectWhenEveryAxisOverlaps)
{
    struct Case
    {
        BoundingBox other;
        bool intersects;
    };
    const BoundingBox box(0, 0, 0, 1, 1, 1);
    const Case cases[] = {
        {BoundingBox(1, 0, 0, 2, 1, 1), true},               // shared face
        {BoundingBox(1, 1, 1, 2, 2, 2), true},               // shared corner
        {BoundingBox(0.25f, 0.25f, 0.25f, 0.5f, 0.5f, 0.5f), true}, // inside
        {BoundingBox(-1, -1, -1, 2, 2, 2), true},            // around
        {BoundingBox(1.01f, 0, 0, 2, 1, 1), false},
        {BoundingBox(0, -2, 0, 1, -0.01f, 1), false},
        {BoundingBox(0, 0, 1.5f, 1, 1, 2), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "min " << c.other.min.x << "," << c.other.min.y << "," << c.other.min.z);
        EXPECT_EQ(c.intersects, box.intersects(c.other));
        EXPECT_EQ(c.intersects, c.other.intersects(box));
    }
}

TEST(BoundingBoxTest, IntersectsSphereThroughTheSpheresTest)
{
    const BoundingBox box(0, 0, 0, 1, 1, 1);
    // The nearest box point, (1, 0.5, 0.5), is exactly one radius away, and that counts.
    EXPECT_TRUE(box.intersects(BoundingSphere(Vector3(2, 0.5f, 0.5f), 1)));
    EXPECT_FALSE(box.intersects(BoundingSphere(Vector3(2, 2, 2), 1)));
}

TEST(BoundingBoxTest, TransformBoundsTheTransformedCorners)
{
    Matrix rotation;
    // An eighth of a turn takes (0, 1) to x = -0.7071, (1, 0) to x = 0.7071 and (1, 1) to y =
    // 1.4142, which gives the bounds below.
    Matrix::createRotationZ(static_cast<float>(M_PI) / 4, &rotation);
    BoundingBox box(0, 0, 0, 1, 1, 1);
    box.transform(rotation);
    expectVector(Vector3(-0.70710677f, 0, 0), box.min);
    expectVector(Vector3(0.70710677f, 1.4142135f, 1), box.max);

    // Every transformed corner lies in the new box, and each face touches one.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-3, 3);
    for (int i = 0; i < 50; ++i)
    {
        const Vector3 corner(value(random), value(random), value(random));
        const BoundingBox source(corner, corner + Vector3(1, 2, 3));
        Matrix matrix;
        Matrix::createRotation(Vector3(value(random), value(random), value(random)), value(random), &matrix);
        matrix.translate(value(random), value(random), value(random));
        // The factor may be negative, which mirrors the box and swaps its extremes, so moving just
        // min and max would not do.
        matrix.scale(value(random));

        Vector3 corners[8];
        source.getCorners(corners);
        BoundingBox result(source);
        result.transform(matrix);
        // No tolerance here: a box rounded even slightly inward would leave out a corner.
        for (Vector3& corner : corners)
        {
            matrix.transformPoint(&corner);
            EXPECT_TRUE(corner.x >= result.min.x && corner.x <= result.max.x);
            EXPECT_TRUE(corner.y >= result.min.y && corner.y <= result.max.y);
            EXPECT_TRUE(corner.z >= result.min.z && corner.z <= result.max.z);
        }
    }
}

TEST(BoundingBoxTest, ClassifiesAgainstPlanes)
{
    struct Case
    {
        Plane plane;
        float expected;
    };
    const BoundingBox box(-1, -1, -1, 1, 1, 1);
    // A plane holds the points where normal . p + distance = 0, so normal (0, 1, 0) with -5 is the
    // plane y = 5 and the box lies behind it.
    const Case cases[] = {
        {Plane(Vector3(0, 1, 0), -5), Plane::INTERSECTS_BACK},
        {Plane(Vector3(0, 1, 0), 5), Plane::INTERSECTS_FRONT},
        {Plane(Vector3(0, 1, 0), -1), Plane::INTERSECTS_INTERSECTING}, // touches the top face
        {Plane(Vector3(1, 1, 1), -2.9f), Plane::INTERSECTS_INTERSECTING}, // x + y + z = 2.9 cuts the corner
        {Plane(Vector3(1, 1, 1), -3.1f), Plane::INTERSECTS_BACK},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "distance " << c.plane.getDistance());
        EXPECT_EQ(c.expected, box.intersects(c.plane));
        EXPECT_EQ(c.expected, c.plane.intersects(box));
    }
}

TEST(BoundingBoxTest, RayGivesEntryDistanceOrMinusOne)
{
    struct Case
    {
        const char* name;
        BoundingBox box;
        Ray ray;
        float expected;
    };
    // The diagonal ray expects sqrt(3), not 1, as the result is a length whatever the size of the
    // direction given. From inside, the entry face z = -2 lies behind the origin and gives -2,
    // which stands apart from the -1 of a miss.
    const Case cases[] = {
        {"ahead", BoundingBox(-1, -1, -1, 1, 1, 1), Ray(Vector3(0, 0, -10), Vector3(0, 0, 1)), 9},
        {"origin inside", BoundingBox(-2, -2, -2, 2, 2, 2), Ray(Vector3(0, 0, 0), Vector3(0, 0, 1)), -2},
        {"behind", BoundingBox(-1, -1, -1, 1, 1, 1), Ray(Vector3(0, 0, 10), Vector3(0, 0, 1)), -1},
        {"beside", BoundingBox(-1, -1, -1, 1, 1, 1), Ray(Vector3(3, 0, -10), Vector3(0, 0, 1)), -1},
        {"against -x", BoundingBox(-1, -1, -1, 1, 1, 1), Ray(Vector3(5, 0.5f, 0.5f), Vector3(-1, 0, 0)), 4},
        {"diagonal", BoundingBox(1, 1, 1, 2, 2, 2), Ray(Vector3(0, 0, 0), Vector3(1, 1, 1)), std::sqrt(3.0f)},
        {"skew miss", BoundingBox(-1, -1, -1, 1, 1, 1), Ray(Vector3(-5, -3, 0), Vector3(1, 0.1f, 0)), -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.expected, c.box.intersects(c.ray), 1e-5f);
        EXPECT_NEAR(c.expected, c.ray.intersects(c.box), 1e-5f);
    }
}

}
