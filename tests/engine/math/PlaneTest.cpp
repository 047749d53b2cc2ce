/*
 * Checks plane math on the form normal . p + distance = 0 with a unit normal, so the plane y = 2
 * facing up has distance -2. Hand-worked cases pin down exact values, which side counts as front,
 * and what degenerate input leaves untouched. Seeded random loops then check properties instead of
 * values: a solved point lies on its planes, and a moved point lies on the moved plane. The tests
 * share no state, so they can run in any order.
 */
#include "math/Frustum.h"
#include "math/Matrix.h"
#include "math/Plane.h"
#include "math/Ray.h"

#include "MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using gameplay::Frustum;
using gameplay::Matrix;
using gameplay::Plane;
using gameplay::Ray;
using gameplay::Vector3;
using gameplay::test::expectVector;

namespace
{

TEST(PlaneTest, NormalIsMadeUnitAndDistanceRescaled)
{
    const Plane defaults;
    EXPECT_EQ(Vector3(0, 1, 0), defaults.getNormal());
    EXPECT_EQ(0, defaults.getDistance());

    // Dividing the normal by its length must divide the distance too, or the plane would move: 2y
    // + 4 = 0 and y + 2 = 0 are the same plane.
    const Plane scaled(0, 2, 0, 4);
    EXPECT_EQ(Vector3(0, 1, 0), scaled.getNormal());
    EXPECT_EQ(2, scaled.getDistance());

    // The stored distance is read as belonging to the new, unscaled normal, so a normal of length
    // 3 turns 6 into 2. Further down, length 0.5 turns 5 into 10.
    Plane plane(Vector3(0, 1, 0), 6);
    plane.setNormal(Vector3(0, 3, 0));
    EXPECT_EQ(Vector3(0, 1, 0), plane.getNormal());
    EXPECT_EQ(2, plane.getDistance());
    plane.setDistance(5);
    EXPECT_EQ(5, plane.getDistance());
    plane.setNormal(0, 0, 0.5f);
    EXPECT_EQ(Vector3(0, 0, 1), plane.getNormal());
    EXPECT_EQ(10, plane.getDistance());

    // A zero normal cannot be normalized and is kept with its distance.
    const Plane degenerate(0, 0, 0, 7);
    EXPECT_EQ(Vector3(0, 0, 0), degenerate.getNormal());
    EXPECT_EQ(7, degenerate.getDistance());
}

TEST(PlaneTest, DistanceIsSignedTowardTheNormal)
{
    // This is the plane y = 2, so a point at y = 5 gives 5 - 2 = 3 and one at y = 0 gives -2; x
    // and z play no part.
    const Plane plane(Vector3(0, 1, 0), -2);
    EXPECT_EQ(3, plane.distance(Vector3(0, 5, 0)));
    EXPECT_EQ(-2, plane.distance(Vector3(7, 0, -7)));
    EXPECT_EQ(0, plane.distance(Vector3(1, 2, 3)));
}

TEST(PlaneTest, IntersectionOfThreePlanes)
{
    Vector3 point;
    Plane::intersection(Plane(Vector3(1, 0, 0), -1), Plane(Vector3(0, 1, 0), -2), Plane(Vector3(0, 0, 1), -3), &point);
    expectVector(Vector3(1, 2, 3), point);

    // Parallel planes meet in no single point: the output stays as it was.
    Vector3 untouched(9, 9, 9);
    Plane::intersection(Plane(Vector3(0, 1, 0), -1), Plane(Vector3(0, 1, 0), -2), Plane(Vector3(0, 1, 0), -3), &untouched);
    EXPECT_EQ(Vector3(9, 9, 9), untouched);
    // No two of these are parallel, but the third normal is the sum of the first two. All three
    // planes contain the z axis, so there is still no single point.
    Plane::intersection(Plane(Vector3(1, 0, 0), 0), Plane(Vector3(0, 1, 0), 0), Plane(Vector3(1, 1, 0), 0), &untouched);
    EXPECT_EQ(Vector3(9, 9, 9), untouched);

    std::mt19937 random(5);
    std::uniform_real_distribution<float> value(-1, 1);
    for (int i = 0; i < 100; ++i)
    {
        const Plane planes[3] = {Plane(value(random), value(random), value(random), value(random) * 5),
                                 Plane(value(random), value(random), value(random), value(random) * 5),
                                 Plane(value(random), value(random), value(random), value(random) * 5)};
        Vector3 normals[3] = {planes[0].getNormal(), planes[1].getNormal(), planes[2].getNormal()};
        Vector3 cross;
        Vector3::cross(normals[1], normals[2], &cross);
        // This triple product is the determinant of the three plane equations. Rounding errors
        // grow as it nears zero, and at zero the point would keep its value from an earlier round.
        if (std::fabs(normals[0].dot(cross)) < 0.1f)
            continue; // too close to parallel for a meaningful check
        Plane::intersection(planes[0], planes[1], planes[2], &point);
        for (const Plane& plane : planes)
            EXPECT_NEAR(0, plane.distance(point), 1e-3f);
    }
}

TEST(PlaneTest, ClassifiesAnotherPlane)
{
    struct Case
    {
        const char* name;
        Plane a, b;
        float expected;
    };
    // The result tells where the second plane lies as seen from the first, along the first one's
    // normal. The second normal's direction must not matter: (0, -1, 0) with distance 3 is y = 3,
    // in front of y = 1.
    const Case cases[] = {
        {"crossing", Plane(Vector3(0, 1, 0), -1), Plane(Vector3(1, 0, 0), 0), Plane::INTERSECTS_INTERSECTING},
        {"opposite normal, above", Plane(Vector3(0, 1, 0), -1), Plane(Vector3(0, -1, 0), 3), Plane::INTERSECTS_FRONT},
        {"opposite normal, below", Plane(Vector3(0, 1, 0), -1), Plane(Vector3(0, -1, 0), -3), Plane::INTERSECTS_BACK},
        {"same normal, above", Plane(Vector3(0, 1, 0), -1), Plane(Vector3(0, 1, 0), -3), Plane::INTERSECTS_FRONT},
        {"same normal, below", Plane(Vector3(0, 1, 0), -3), Plane(Vector3(0, 1, 0), -1), Plane::INTERSECTS_BACK},
        // Coinciding planes share every point.
        {"same plane", Plane(Vector3(0, 1, 0), -1), Plane(Vector3(0, 1, 0), -1), Plane::INTERSECTS_INTERSECTING},
        {"same plane, flipped", Plane(Vector3(0, 1, 0), -1), Plane(Vector3(0, -1, 0), 1), Plane::INTERSECTS_INTERSECTING},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, c.a.intersects(c.b));
    }
    EXPECT_TRUE(Plane(Vector3(0, 1, 0), 0).isParallel(Plane(Vector3(0, -1, 0), 5)));
    // A tilt of about 0.001 radians already counts as not parallel, so the tolerance has to stay
    // below that.
    EXPECT_FALSE(Plane(Vector3(0, 1, 0), 0).isParallel(Plane(Vector3(0, 1, 0.001f), 0)));
}

TEST(PlaneTest, ClassifiesRays)
{
    struct Case
    {
        const char* name;
        Vector3 origin, direction;
        float expected;
    };
    const Plane ground(Vector3(0, 1, 0), 0);
    // Front and back follow the side of the origin; a ray intersects only if it heads toward the
    // plane or starts on it.
    const Case cases[] = {
        {"above, heading down", Vector3(0, 5, 0), Vector3(0, -1, 0), Plane::INTERSECTS_INTERSECTING},
        {"above, heading up", Vector3(0, 5, 0), Vector3(0, 1, 0), Plane::INTERSECTS_FRONT},
        {"below, heading up", Vector3(0, -5, 0), Vector3(0, 1, 0), Plane::INTERSECTS_INTERSECTING},
        {"below, heading down", Vector3(0, -5, 0), Vector3(0, -1, 0), Plane::INTERSECTS_BACK},
        {"on the plane", Vector3(3, 0, 0), Vector3(1, 0, 0), Plane::INTERSECTS_INTERSECTING},
        // A ray parallel to the plane never reaches it; it stays on its origin's side.
        {"above, parallel", Vector3(0, 5, 0), Vector3(1, 0, 0), Plane::INTERSECTS_FRONT},
        {"below, parallel", Vector3(0, -5, 0), Vector3(0, 0, 1), Plane::INTERSECTS_BACK},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Ray ray(c.origin, c.direction);
        EXPECT_EQ(c.expected, ground.intersects(ray));
        // The classification agrees with the ray's own distance test.
        EXPECT_EQ(c.expected == Plane::INTERSECTS_INTERSECTING, ray.intersects(ground) != Ray::INTERSECTS_NONE);
    }
}

TEST(PlaneTest, ClassifiesFrustums)
{
    struct Case
    {
        const char* name;
        Plane plane;
        float expected;
    };
    const Frustum cube; // -1 to 1 on each axis
    // Touching counts as intersecting. For the corner rows, x + y + z is 3 at (1, 1, 1) and at
    // most 1 at the other corners: a limit of 2.9 cuts off that corner alone, while 3.1 misses the
    // cube.
    const Case cases[] = {
        {"through the middle", Plane(Vector3(0, 1, 0), 0), Plane::INTERSECTS_INTERSECTING},
        {"below it", Plane(Vector3(0, 1, 0), 5), Plane::INTERSECTS_FRONT},
        {"above it", Plane(Vector3(0, 1, 0), -5), Plane::INTERSECTS_BACK},
        {"on its top face", Plane(Vector3(0, 1, 0), -1), Plane::INTERSECTS_INTERSECTING},
        {"through one corner only", Plane(Vector3(1, 1, 1), -2.9f), Plane::INTERSECTS_INTERSECTING},
        {"past the corner", Plane(Vector3(-1, -1, -1), 3.1f), Plane::INTERSECTS_FRONT},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both classes offer this test, and they have to give the same answer from the plane's
        // point of view.
        EXPECT_EQ(c.expected, c.plane.intersects(cube));
        EXPECT_EQ(c.expected, cube.intersects(c.plane));
    }
}

TEST(PlaneTest, TransformMovesThePlaneWithItsPoints)
{
    Plane plane(Vector3(0, 1, 0), 0);
    Matrix matrix;
    Matrix::createTranslation(0, 2, 0, &matrix);
    plane.transform(matrix);
    expectVector(Vector3(0, 1, 0), plane.getNormal());
    EXPECT_NEAR(-2, plane.getDistance(), 1e-6f);

    // Doubling y moves the plane y = 1 to y = 2. The normal comes back with unit length, so the
    // distance is -2 in plain units.
    Plane stretched(Vector3(0, 1, 0), -1);
    Matrix::createScale(1, 2, 1, &matrix);
    stretched.transform(matrix);
    expectVector(Vector3(0, 1, 0), stretched.getNormal());
    EXPECT_NEAR(-2, stretched.getDistance(), 1e-6f);

    // A singular matrix leaves the plane as it was.
    Plane kept(Vector3(0, 1, 0), -1);
    // Flattening y to zero has no inverse, and a plane's normal cannot be carried over without
    // one.
    Matrix::createScale(1, 0, 1, &matrix);
    kept.transform(matrix);
    EXPECT_EQ(Vector3(0, 1, 0), kept.getNormal());
    EXPECT_EQ(-1, kept.getDistance());

    std::mt19937 random(9);
    std::uniform_real_distribution<float> value(-2, 2);
    for (int i = 0; i < 100; ++i)
    {
        Plane p(value(random), value(random), value(random), value(random));
        if (p.getNormal().isZero())
            continue;
        // The fixed z of 1 keeps the rotation axis from being zero. The uneven scale matters as
        // well: a normal transformed like an ordinary direction would no longer be perpendicular
        // to the plane.
        Matrix::createRotation(Vector3(value(random), value(random), 1), value(random), &matrix);
        matrix.translate(value(random), value(random), value(random));
        matrix.scale(1.5f, 0.5f, 2.0f);

        // A point on the plane, moved by the matrix, is on the moved plane.
        Vector3 onPlane = p.getNormal() * -p.getDistance();
        // The point has to be taken from p before this call overwrites it. It lies on the plane
        // because the normal is unit: normal . (normal * -d) + d = -d + d = 0.
        p.transform(matrix);
        matrix.transformPoint(&onPlane);
        EXPECT_NEAR(0, p.distance(onPlane), 1e-4f);
        EXPECT_NEAR(1, p.getNormal().length(), 1e-5f);
    }
}

}
