/*
 * Checks spheres against hand-worked cases, then checks merging and ray hits again on seeded
 * random input, where a property takes the place of a known answer: a hit must lie on the surface,
 * and a merged sphere must hold both inputs and be no larger than needed. Touching counts as
 * intersecting, and a ray result is either a distance of 0 or more or the -1 of a miss. The random
 * merge check relies on encloses(); the tests share no other code or state.
 */
#include "math/BoundingBox.h"
#include "math/BoundingSphere.h"
#include "math/Matrix.h"
#include "math/Plane.h"
#include "math/Ray.h"

#include "MathExpect.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// True when b lies inside a, allowing for rounding.
bool encloses(const BoundingSphere& a, const BoundingSphere& b)
{
    // The point of b farthest from a's center is distance + b.radius away, so b fits when that is
    // at most a.radius. The slack is relative for large radii and absolute for small ones.
    return a.center.distance(b.center) + b.radius <= a.radius * (1 + 1e-5f) + 1e-5f;
}

TEST(BoundingSphereTest, EmptyMeansZeroRadius)
{
    EXPECT_TRUE(BoundingSphere().isEmpty());
    EXPECT_TRUE(BoundingSphere(Vector3(1, 2, 3), 0).isEmpty());
    EXPECT_FALSE(BoundingSphere(Vector3(), 0.5f).isEmpty());
    EXPECT_EQ(&BoundingSphere::empty(), &BoundingSphere::empty());
    EXPECT_TRUE(BoundingSphere::empty().isEmpty());
}

TEST(BoundingSphereTest, SetFromBoxGoesThroughTheCorners)
{
    BoundingSphere sphere;
    sphere.set(BoundingBox(0, 0, 0, 2, 2, 2));
    EXPECT_EQ(Vector3(1, 1, 1), sphere.center);
    EXPECT_FLOAT_EQ(std::sqrt(3.0f), sphere.radius);
}

TEST(BoundingSphereTest, IntersectsSpheresAndBoxes)
{
    const BoundingSphere unit(Vector3(0, 0, 0), 1);
    EXPECT_TRUE(unit.intersects(BoundingSphere(Vector3(2, 0, 0), 1)));     // touching
    EXPECT_FALSE(unit.intersects(BoundingSphere(Vector3(2.01f, 0, 0), 1)));

    EXPECT_TRUE(unit.intersects(BoundingBox(1, -1, -1, 2, 1, 1)));         // touching a face
    EXPECT_TRUE(unit.intersects(BoundingBox(-5, -5, -5, 5, 5, 5)));        // center inside
    // The nearest point is (0.7, 0.7, 0), and 0.49 + 0.49 = 0.98 is within the squared radius of
    // 1. The corner in the next check gives 3 x 0.5625 = 1.6875.
    EXPECT_TRUE(unit.intersects(BoundingBox(0.7f, 0.7f, -1, 2, 2, 1)));    // nearest point on an edge
    EXPECT_FALSE(unit.intersects(BoundingBox(0.75f, 0.75f, 0.75f, 2, 2, 2))); // corner just out of reach
}

TEST(BoundingSphereTest, ClassifiesAgainstPlanes)
{
    // The sphere spans y = 2 to 4, so the plane with normal (0, 1, 0) and distance -4, which is y
    // = 4, just touches it.
    const BoundingSphere sphere(Vector3(0, 3, 0), 1);
    EXPECT_EQ(Plane::INTERSECTS_FRONT, sphere.intersects(Plane(Vector3(0, 1, 0), 0)));
    EXPECT_EQ(Plane::INTERSECTS_BACK, sphere.intersects(Plane(Vector3(0, 1, 0), -5)));
    EXPECT_EQ(Plane::INTERSECTS_INTERSECTING, sphere.intersects(Plane(Vector3(0, 1, 0), -4))); // touching
    EXPECT_EQ(Plane::INTERSECTS_INTERSECTING, Plane(Vector3(0, -1, 0), 3).intersects(sphere));
}

TEST(BoundingSphereTest, RayGivesNearestCrossingAheadOrMinusOne)
{
    struct Case
    {
        const char* name;
        Ray ray;
        float expected;
    };
    const BoundingSphere unit(Vector3(0, 0, 0), 1);
    // With the origin inside, the entry lies behind and the exit at 1 is returned. On the surface
    // the crossings are -2 and 0, and 0 still counts as a hit.
    const Case cases[] = {
        {"ahead", Ray(Vector3(0, 0, -10), Vector3(0, 0, 1)), 9},
        {"origin inside", Ray(Vector3(0, 0, 0), Vector3(0, 0, 1)), 1},
        {"origin on the surface, leaving", Ray(Vector3(0, 0, 1), Vector3(0, 0, 1)), 0},
        {"missed", Ray(Vector3(0, 2, -10), Vector3(0, 0, 1)), -1},
        // Wholly behind the origin: the roots are -11 and -9, and neither is a hit.
        {"behind", Ray(Vector3(0, 0, 10), Vector3(0, 0, 1)), -1},
        {"far behind", Ray(Vector3(5, 0, 0), Vector3(1, 0, 0)), -1},
        {"tangent", Ray(Vector3(1, 0, -10), Vector3(0, 0, 1)), 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.expected, unit.intersects(c.ray), 1e-5f);
        EXPECT_NEAR(c.expected, c.ray.intersects(unit), 1e-5f);
    }
}

TEST(BoundingSphereTest, RayDistanceLandsOnTheSurface)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(-5, 5);
    const BoundingSphere sphere(Vector3(0.5f, -1, 2), 2);
    for (int i = 0; i < 200; ++i)
    {
        const Ray ray(Vector3(value(random), value(random), value(random)),
                      Vector3(value(random), value(random), value(random)));
        const float d = sphere.intersects(ray);
        if (d == Ray::INTERSECTS_NONE)
            continue;
        ASSERT_GE(d, 0);
        const Vector3 hit = ray.getOrigin() + ray.getDirection() * d;
        EXPECT_NEAR(sphere.radius, hit.distance(sphere.center), 1e-4f);
    }
}

TEST(BoundingSphereTest, MergeSpheres)
{
    struct Case
    {
        const char* name;
        BoundingSphere into;
        BoundingSphere other;
        Vector3 center;
        float radius;
    };
    // Two spheres apart get a radius of half their span: (1 + 1 + 3) / 2 = 2.5, centered at 1.5
    // between -1 and 4. When one holds the other, the larger is the answer as it stands, which
    // also settles equal centers, where no direction between them exists.
    const Case cases[] = {
        {"apart", BoundingSphere(Vector3(0, 0, 0), 1), BoundingSphere(Vector3(3, 0, 0), 1), Vector3(1.5f, 0, 0), 2.5f},
        {"other inside", BoundingSphere(Vector3(0, 0, 0), 1), BoundingSphere(Vector3(0.5f, 0, 0), 0.25f), Vector3(0, 0, 0), 1},
        {"other empty", BoundingSphere(Vector3(0, 0, 0), 1), BoundingSphere(Vector3(0, 0, 0), 0), Vector3(0, 0, 0), 1},
        {"other encloses", BoundingSphere(Vector3(1, 0, 0), 1), BoundingSphere(Vector3(0, 0, 0), 3), Vector3(0, 0, 0), 3},
        {"same center", BoundingSphere(Vector3(1, 1, 1), 1), BoundingSphere(Vector3(1, 1, 1), 2), Vector3(1, 1, 1), 2},
        {"empty acts as its center", BoundingSphere(Vector3(0, 0, 0), 0), BoundingSphere(Vector3(3, 0, 0), 1), Vector3(2, 0, 0), 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BoundingSphere sphere(c.into);
        sphere.merge(c.other);
        expectVector(c.center, sphere.center);
        EXPECT_NEAR(c.radius, sphere.radius, 1e-5f);
    }

    std::mt19937 random(3);
    std::uniform_real_distribution<float> value(-4, 4);
    std::uniform_real_distribution<float> size(0.1f, 3);
    for (int i = 0; i < 200; ++i)
    {
        const BoundingSphere a(Vector3(value(random), value(random), value(random)), size(random));
        const BoundingSphere b(Vector3(value(random), value(random), value(random)), size(random));
        BoundingSphere merged(a);
        merged.merge(b);
        EXPECT_TRUE(encloses(merged, a));
        EXPECT_TRUE(encloses(merged, b));
        // No larger than the tightest sphere around both.
        const float tight = std::max({a.radius, b.radius, (a.radius + b.radius + a.center.distance(b.center)) * 0.5f});
        // Together with the two checks above, this pins the radius from both sides: large enough
        // to hold both, and no larger than half the span or the bigger input.
        EXPECT_LE(merged.radius, tight * (1 + 1e-5f) + 1e-5f);
    }
}

TEST(BoundingSphereTest, MergeBoxTakesInTheFarthestCorner)
{
    // From (10, 0, 0) the farthest box corner is (0, 1, 1), at sqrt(100 + 1 + 1). The new diameter
    // runs from there through the old center to the far side of the old sphere, so the radius is
    // (1 + d) / 2, about 5.55.
    BoundingSphere sphere(Vector3(10, 0, 0), 1);
    sphere.merge(BoundingBox(0, 0, 0, 1, 1, 1));
    const Vector3 corner(0, 1, 1);
    const float d = std::sqrt(102.0f);
    EXPECT_NEAR((1 + d) * 0.5f, sphere.radius, 1e-4f);
    // The chosen corner is on the new surface, and so is the far side of the old sphere.
    EXPECT_NEAR(sphere.radius, sphere.center.distance(corner), 1e-4f);
    EXPECT_NEAR(sphere.radius, sphere.center.distance(Vector3(10, 0, 0) + (Vector3(10, 0, 0) - corner) / d), 1e-4f);

    BoundingSphere unchanged(Vector3(0, 0, 0), 5);
    // The farthest corner is sqrt(3) away, well within 5. The empty box at (7, 7, 7) lies outside
    // the sphere yet adds nothing, whereas a box that merges an empty box does take in its point.
    unchanged.merge(BoundingBox(0, 0, 0, 1, 1, 1));
    unchanged.merge(BoundingBox(7, 7, 7, 7, 7, 7)); // empty
    EXPECT_EQ(Vector3(0, 0, 0), unchanged.center);
    EXPECT_EQ(5, unchanged.radius);
}

TEST(BoundingSphereTest, TransformScalesRadiusByLargestAbsoluteScale)
{
    struct Case
    {
        const char* name;
        Vector3 scale;
        float radius;
    };
    // The radius of 2 is multiplied by the largest factor without its sign, so -4 gives 8.
    const Case cases[] = {
        {"stretched", Vector3(1, 3, 2), 6},
        {"mirrored in z", Vector3(1, 1, -3), 6},  // a mirror must not shrink the sphere
        {"mirrored in x", Vector3(-4, 1, 1), 8},
        {"shrunk", Vector3(0.5f, 0.25f, 0.5f), 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Matrix matrix;
        Matrix::createScale(c.scale, &matrix);
        BoundingSphere sphere(Vector3(0, 0, 0), 2);
        sphere.transform(matrix);
        EXPECT_NEAR(c.radius, sphere.radius, 1e-5f);
    }

    Matrix moved;
    // The later rotateY() acts on a point first and the translation after it: (1, 0, 0) turns to
    // (cos 1, 0, -sin 1), then moves by (1, 2, 3). Neither step changes lengths, so the radius
    // stays 2.
    Matrix::createTranslation(1, 2, 3, &moved);
    moved.rotateY(1.0f);
    BoundingSphere sphere(Vector3(1, 0, 0), 2);
    sphere.transform(moved);
    expectVector(Vector3(1 + std::cos(1.0f), 2, 3 - std::sin(1.0f)), sphere.center);
    EXPECT_NEAR(2, sphere.radius, 1e-5f);
}

}
