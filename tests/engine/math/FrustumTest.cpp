/*
 * Checks the planes, corners, containment and culling of Frustum on two subjects. Tests on the
 * default frustum compare against a cube from -1 to 1 whose values can be read off by hand. Tests
 * on the CameraFrustum fixture use a perspective camera, where expected results follow from its
 * position, field of view and depth range. The fixture keeps the matrix it built the frustum from,
 * so a test can project corners back through it or compare it with what a copy returns.
 */
#include "math/BoundingBox.h"
#include "math/BoundingSphere.h"
#include "math/Frustum.h"
#include "math/Matrix.h"

#include "MathExpect.h"

#include <gtest/gtest.h>

using gameplay::BoundingBox;
using gameplay::BoundingSphere;
using gameplay::Frustum;
using gameplay::Matrix;
using gameplay::Plane;
using gameplay::Vector3;
using gameplay::test::expectVector;
using gameplay::Vector4;

namespace
{

// A camera at (0, 0, 10) looking at the origin: 60 degrees, square, near 1, far 100.
class CameraFrustum : public testing::Test
{
protected:
    void SetUp() override
    {
        Matrix projection, view;
        Matrix::createPerspective(60, 1, 1, 100, &projection);
        Matrix::createLookAt(Vector3(0, 0, 10), Vector3(0, 0, 0), Vector3(0, 1, 0), &view);
        // The view goes on the right so that it acts first: world points move into camera space
        // and are then projected. Swapped operands would give planes that don't match the camera.
        Matrix::multiply(projection, view, &viewProjection);
        frustum.set(viewProjection);
    }

    Matrix viewProjection;
    Frustum frustum;
};

TEST(FrustumTest, DefaultIsTheUnitCube)
{
    const Frustum cube;
    struct Case
    {
        const char* name;
        const Plane& plane;
        Vector3 normal;
    };
    // The normals point into the volume and a point is inside where dot(normal, point) + distance
    // is positive. For near that is z + 1, which is 0 on the face z = -1 and 1 at the origin.
    const Case planes[] = {
        {"near", cube.getNear(), Vector3(0, 0, 1)},    {"far", cube.getFar(), Vector3(0, 0, -1)},
        {"bottom", cube.getBottom(), Vector3(0, 1, 0)}, {"top", cube.getTop(), Vector3(0, -1, 0)},
        {"left", cube.getLeft(), Vector3(1, 0, 0)},     {"right", cube.getRight(), Vector3(-1, 0, 0)},
    };
    for (const Case& c : planes)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.normal, c.plane.getNormal());
        EXPECT_EQ(1, c.plane.getDistance());
    }

    // Starts from zero because a default Matrix is already the identity, which would hide a
    // getMatrix that writes nothing.
    Matrix matrix = Matrix::zero();
    cube.getMatrix(&matrix);
    EXPECT_TRUE(matrix.isIdentity());
}

TEST(FrustumTest, CornersFollowTheBoxCornerOrder)
{
    const Frustum cube;
    Vector3 corners[8];
    cube.getCorners(corners);
    // The near face comes first, from top left down, across and up. The far face starts at top
    // right instead, so index i + 4 is not the corner behind index i.
    const Vector3 expected[8] = {Vector3(-1, 1, -1), Vector3(-1, -1, -1), Vector3(1, -1, -1), Vector3(1, 1, -1),
                                 Vector3(1, 1, 1),   Vector3(1, -1, 1),   Vector3(-1, -1, 1), Vector3(-1, 1, 1)};
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        expectVector(expected[i], corners[i]);
    }

    Vector3 nearCorners[4], farCorners[4];
    cube.getNearCorners(nearCorners);
    cube.getFarCorners(farCorners);
    for (int i = 0; i < 4; ++i)
    {
        expectVector(expected[i], nearCorners[i]);
        expectVector(expected[4 + i], farCorners[i]);
    }
}

TEST_F(CameraFrustum, CornersProjectOntoTheClipCubeCorners)
{
    Vector3 corners[8];
    frustum.getCorners(corners);
    const Vector3 expected[8] = {Vector3(-1, 1, -1), Vector3(-1, -1, -1), Vector3(1, -1, -1), Vector3(1, 1, -1),
                                 Vector3(1, 1, 1),   Vector3(1, -1, 1),   Vector3(-1, -1, 1), Vector3(-1, 1, 1)};
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        Vector4 clip;
        // With w = 1 the translation in the matrix applies. The result is still in clip space, so
        // the division by w below is what brings a corner onto the cube.
        viewProjection.transformVector(Vector4(corners[i].x, corners[i].y, corners[i].z, 1), &clip);
        expectVector(expected[i], Vector3(clip.x / clip.w, clip.y / clip.w, clip.z / clip.w), 1e-3f);
    }
    // The near corners lie one unit in front of the camera, the far ones a hundred.
    EXPECT_NEAR(9, corners[0].z, 1e-4f);
    // Perspective squeezes distant depths into a narrow range, so a far corner recovered from the
    // planes carries more rounding and gets a hundred times the near tolerance.
    EXPECT_NEAR(-90, corners[4].z, 1e-2f);
}

TEST(FrustumTest, ContainsOnlyPointsStrictlyInside)
{
    struct Case
    {
        Vector3 point;
        bool inside;
    };
    const Frustum cube;
    // A point on a face counts as outside: (1, 0, 0) is at distance -1 + 1 = 0 from the right
    // plane, and the distance has to be positive.
    const Case cases[] = {
        {Vector3(0, 0, 0), true},       {Vector3(0.999f, -0.999f, 0.999f), true},
        {Vector3(1, 0, 0), false},      {Vector3(0, -1, 0), false}, // on a face
        {Vector3(0, 0, 1), false},      {Vector3(0, 0, -1.5f), false},
        {Vector3(2, 2, 2), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y << "," << c.point.z);
        EXPECT_EQ(c.inside, cube.intersects(c.point));
        EXPECT_EQ(c.inside, cube.intersects(c.point.x, c.point.y, c.point.z));
    }
}

TEST_F(CameraFrustum, ContainsWhatTheCameraSees)
{
    struct Case
    {
        const char* name;
        Vector3 point;
        bool inside;
    };
    // On the axis the volume runs from z = 9 to z = -90. At z = 0 the camera is 10 away and the
    // half width is 10 * tan(30 degrees) = 5.77, so 5 fits and 6 does not.
    const Case cases[] = {
        {"target", Vector3(0, 0, 0), true},
        {"just past near", Vector3(0, 0, 8.9f), true},
        {"before near", Vector3(0, 0, 9.5f), false},
        {"behind the camera", Vector3(0, 0, 12), false},
        {"far behind the camera", Vector3(0, 0, 500), false},
        {"just before far", Vector3(0, 0, -89), true},
        {"past far", Vector3(0, 0, -95), false},
        {"inside the cone", Vector3(5, 5, 0), true},
        {"outside the cone", Vector3(6, 0, 0), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.inside, frustum.intersects(c.point));
    }
}

TEST(FrustumTest, VolumesAreCulledOnlyWhollyBehindAPlane)
{
    struct Case
    {
        const char* name;
        BoundingBox box;
        bool visible;
    };
    const Frustum cube;
    // Unlike points, volumes that just touch a face stay visible. The box whose lowest y is 1 is
    // at distance 0 from the top plane and passes, while the one starting at x = 1.1 is at -0.1
    // from the right plane and is culled.
    const Case cases[] = {
        {"inside", BoundingBox(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f), true},
        {"around", BoundingBox(-5, -5, -5, 5, 5, 5), true},
        {"across the right face", BoundingBox(0.9f, -0.5f, -0.5f, 2, 0.5f, 0.5f), true},
        {"touching the top face", BoundingBox(-0.5f, 1, -0.5f, 0.5f, 2, 0.5f), true},
        {"right of it", BoundingBox(1.1f, -0.5f, -0.5f, 2, 0.5f, 0.5f), false},
        {"below it", BoundingBox(-0.5f, -3, -0.5f, 0.5f, -2, 0.5f), false},
        {"beyond far", BoundingBox(-0.5f, -0.5f, 2, 0.5f, 0.5f, 3), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.visible, c.box.intersects(cube));
        EXPECT_EQ(c.visible, cube.intersects(c.box));

        // So does the sphere as wide as the box, centred in it.
        const BoundingSphere inner(c.box.getCenter(), (c.box.max.x - c.box.min.x) * 0.5f);
        // For the box right of the cube the centre is at x = 1.55 and the radius 0.45. Its
        // distance to the right plane is -0.55, below -0.45, so the sphere is culled too.
        EXPECT_EQ(c.visible, inner.intersects(cube));
        EXPECT_EQ(c.visible, cube.intersects(inner));
    }
}

TEST_F(CameraFrustum, CullsSpheresBehindTheCameraAndPastFar)
{
    EXPECT_TRUE(BoundingSphere(Vector3(0, 0, 0), 1).intersects(frustum));
    // The centre is 0.5 behind the near plane at z = 9, which is less than the radius. At z = 12
    // it is 3 behind, so that sphere is culled.
    EXPECT_TRUE(BoundingSphere(Vector3(0, 0, 9.5f), 1).intersects(frustum)); // reaches past the near plane
    EXPECT_FALSE(BoundingSphere(Vector3(0, 0, 12), 1).intersects(frustum));
    EXPECT_FALSE(BoundingSphere(Vector3(0, 0, -95), 1).intersects(frustum));
    EXPECT_FALSE(BoundingSphere(Vector3(30, 0, 0), 1).intersects(frustum));
}

TEST_F(CameraFrustum, CopiesKeepPlanesAndMatrix)
{
    const Frustum copy(frustum);
    Frustum assigned;
    assigned = frustum;
    const Frustum* copies[] = {&copy, &assigned};
    for (const Frustum* f : copies)
    {
        // Compared exactly, since copying has no reason to round.
        EXPECT_EQ(frustum.getNear().getNormal(), f->getNear().getNormal());
        EXPECT_EQ(frustum.getRight().getDistance(), f->getRight().getDistance());
        Matrix matrix;
        f->getMatrix(&matrix);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(viewProjection.m[i], matrix.m[i]);
    }
}

}
