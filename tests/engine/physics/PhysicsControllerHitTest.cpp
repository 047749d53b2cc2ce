/*
 * Casts rays and sweeps convex shapes through a Bullet world and compares the hits with numbers
 * worked out from the box positions. The fixture's helpers put boxes and ghosts in the world, the
 * test calls rayTest or sweepTest, and a HitResult carries back object, point, normal and
 * fraction. A Filter can be passed along to steer which objects count. Tests that loop over
 * several cases take their objects off the nodes at the end of each round, because the world is
 * shared by the whole test and leftovers would be hit in the next one.
 */
#include "physics/PhysicsController.h"

#include "math/Ray.h"
#include "scene/Bundle.h"
#include "scene/HeightField.h"

#include "MathExpect.h"
#include "PhysicsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace gameplay;
using gameplay::test::expectVector;

namespace
{

typedef PhysicsController::HitResult HitResult;

// Bullet's convex casts converge to about a millimetre.
const float CAST_TOLERANCE = 2e-3f;

/** Leaves one object out, declines hits on another, and remembers which hits it was asked about. */
class Filter : public PhysicsController::HitFilter
{
public:
    // True leaves the object out before hits are weighed, so hit() is not asked about it.
    bool filter(PhysicsCollisionObject* object) override { return object == leaveOut; }

    // The object is noted before the answer is given, so declined hits show up in asked too. False
    // makes the cast look further along its path.
    bool hit(const HitResult& result) override
    {
        asked.push_back(result.object);
        return result.object != decline;
    }

    PhysicsCollisionObject* leaveOut = nullptr;
    PhysicsCollisionObject* decline = nullptr;
    std::vector<PhysicsCollisionObject*> asked;
};

/** An object whose shape is a static triangle mesh; it is not in the world. */
class MeshObject : public PhysicsCollisionObject
{
public:
    // Builds one triangle of three vertices with three floats each, 36 bytes, and sets the mesh
    // shape directly. The vertex data is a raw byte buffer, which is why the floats go in by
    // memcpy.
    MeshObject(Node* node, PhysicsController* physics) : PhysicsCollisionObject(node, 1, -1)
    {
        const VertexFormat::Element position(VertexFormat::POSITION, 3);
        Bundle::MeshData* data = new Bundle::MeshData(VertexFormat(&position, 1));
        const float triangle[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        data->vertexCount = 3;
        data->vertexData = new unsigned char[sizeof(triangle)];
        std::memcpy(data->vertexData, triangle, sizeof(triangle));
        _collisionShape = PhysicsControllerAccess::createMesh(physics, data, Vector3::one(), false);
    }

    Type getType() const override { return GHOST_OBJECT; }
    btCollisionObject* getBulletObject() const override { return nullptr; }
};

class PhysicsControllerHitTest : public gameplay::test::PhysicsFixture
{
protected:
    // The extents are full edge lengths: a unit box at the origin has its top at y = 0.5, and one
    // at y = -5 has it at -4.5.
    PhysicsCollisionObject* staticBox(const Vector3& translation, const Vector3& extents = Vector3::one())
    {
        return boxNode(translation, PhysicsCollisionObject::RIGID_BODY, extents)->getCollisionObject();
    }

    PhysicsCollisionObject* ghost(const Vector3& translation, const PhysicsCollisionShape::Definition& shape)
    {
        return makeNode(translation)->setCollisionObject(PhysicsCollisionObject::GHOST_OBJECT, shape);
    }

    // Straight down from (0, 10, 0) over 20 units.
    bool rayDown(HitResult* result, PhysicsController::HitFilter* filter = nullptr, float x = 0.0f)
    {
        // The ray ends at y = -10. A different x moves it sideways, past boxes it would otherwise
        // meet.
        return physics->rayTest(Ray(Vector3(x, 10, 0), Vector3(0, -1, 0)), 20.0f, result, filter);
    }
};

TEST_F(PhysicsControllerHitTest, RaysReportTheNearestHitAndLeaveTheResultAloneOnAMiss)
{
    PhysicsCollisionObject* box = staticBox(Vector3::zero());
    // This box lies on the same ray with its top at y = -4.5, so a cast that did not pick the
    // nearest hit would report it instead.
    staticBox(Vector3(0, -5, 0));

    HitResult result;
    ASSERT_TRUE(rayDown(&result));
    EXPECT_EQ(result.object, box);
    expectVector(Vector3(0, 0.5f, 0), result.point, CAST_TOLERANCE);
    expectVector(Vector3(0, 1, 0), result.normal, CAST_TOLERANCE);
    // The ray travels from y = 10 to the top at 0.5, which is 9.5 of its 20 units: 9.5 / 20 =
    // 0.475.
    EXPECT_NEAR(result.fraction, 0.475f, CAST_TOLERANCE);
    // The result is optional; without one only the return value tells of the hit.
    EXPECT_TRUE(rayDown(nullptr));

    // A miss leaves a filled result as it was.
    HitResult before;
    // Each field gets a value that a default result or a real hit here would not have, so a write
    // to any of them shows up below.
    before.object = box;
    before.point = Vector3(1, 2, 3);
    before.fraction = 0.25f;
    before.normal = Vector3(4, 5, 6);
    HitResult after = before;
    // At x = 5 the ray passes well clear of both boxes, which end at x = 0.5.
    EXPECT_FALSE(rayDown(&after, nullptr, 5.0f));
    EXPECT_EQ(after.object, before.object);
    expectVector(before.point, after.point, 0.0f);
    EXPECT_EQ(after.fraction, before.fraction);
    expectVector(before.normal, after.normal, 0.0f);
    // Too short to reach the box.
    EXPECT_FALSE(physics->rayTest(Ray(Vector3(0, 10, 0), Vector3(0, -1, 0)), 9.0f));
}

TEST_F(PhysicsControllerHitTest, BoxesSpheresAndCapsulesSweepFromTheirNodeAndNeverHitThemselves)
{
    // A wall whose near face is at x = 2.5.
    PhysicsCollisionObject* wall = staticBox(Vector3(3, 0, 0), Vector3(1, 4, 4));
    struct Case
    {
        const char* name;
        PhysicsCollisionShape::Definition shape;
        Quaternion rotation;
        // The share of the 5 unit path covered at contact, (2.5 - reach along x) / 5. A reach of
        // 0.5 gives 0.4, a reach of 1 gives 0.3.
        float fraction;
    } cases[] = {
        {"sphere", PhysicsCollisionShape::sphere(0.5f), Quaternion::identity(), 0.4f},
        {"box", PhysicsCollisionShape::box(Vector3::one()), Quaternion::identity(), 0.4f},
        {"capsule", PhysicsCollisionShape::capsule(0.5f, 2.0f), Quaternion::identity(), 0.4f},
        // Turned onto its side, the capsule reaches 1 along x.
        {"turned capsule", PhysicsCollisionShape::capsule(0.25f, 2.0f), Quaternion(Vector3(0, 0, 1), 1.5707963f),
         0.3f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PhysicsCollisionObject* mover = ghost(Vector3::zero(), c.shape);
        // The rotation is set after the shape was attached, so the sweep has to use the node's
        // present orientation. Unturned, the thin capsule would reach only 0.25 along x and stop
        // at (2.5 - 0.25) / 5 = 0.45 instead of 0.3.
        mover->getNode()->setRotation(c.rotation);
        HitResult result;
        // The vector is the position where the sweep ends, not an offset; the start is the node's
        // own position.
        ASSERT_TRUE(physics->sweepTest(mover, Vector3(5, 0, 0), &result));
        EXPECT_EQ(result.object, wall);
        EXPECT_NEAR(result.fraction, c.fraction, CAST_TOLERANCE);
        expectVector(Vector3(-1, 0, 0), result.normal, CAST_TOLERANCE);
        EXPECT_NEAR(result.point.x, 2.5f, CAST_TOLERANCE);
        // Standing in its own start place, it is still not hit by itself.
        EXPECT_FALSE(physics->sweepTest(mover, Vector3(0, 0, -3)));
        // Removes the mover, or the next one, made at the same spot, would start out overlapping
        // it.
        mover->getNode()->setCollisionObject(PhysicsCollisionObject::NONE, PhysicsCollisionShape::box());
    }
}

TEST_F(PhysicsControllerHitTest, BulletObjectsThatAreNoCollisionObjectsAreNeverHit)
{
    btDiscreteDynamicsWorld* world = PhysicsControllerAccess::world(physics);
    // Bullet takes half extents, so this is a unit cube. With its default transform it sits at the
    // origin, in the way of both the ray and the sweep below.
    btBoxShape shape(btVector3(0.5f, 0.5f, 0.5f));
    btCollisionObject bare;
    bare.setCollisionShape(&shape);
    world->addCollisionObject(&bare);

    EXPECT_FALSE(rayDown(nullptr));
    PhysicsCollisionObject* mover = ghost(Vector3(-3, 0, 0), PhysicsCollisionShape::sphere(0.5f));
    EXPECT_FALSE(physics->sweepTest(mover, Vector3(3, 0, 0)));

    // The shape and the object are locals, so the world must let go of them before they are
    // destroyed.
    world->removeCollisionObject(&bare);
}

// The near box is declined or left out; the far one must be the result,
// whichever of the two Bullet meets first.
TEST_F(PhysicsControllerHitTest, FilteredAndDeclinedObjectsArePassedThrough)
{
    for (bool nearFirst : {true, false})
    {
        for (bool decline : {false, true})
        {
            SCOPED_TRACE(std::string(nearFirst ? "near box made first" : "far box made first") +
                         (decline ? ", near hit declined" : ", near box left out"));
            PhysicsCollisionObject* nearBox = nullptr;
            PhysicsCollisionObject* farBox = nullptr;
            // Wide enough for the ray down x = 0 and the sweep down x = 1.5.
            const Vector3 extents(4, 1, 4);
            if (nearFirst)
                nearBox = staticBox(Vector3::zero(), extents);
            farBox = staticBox(Vector3(0, -5, 0), extents);
            if (!nearFirst)
                nearBox = staticBox(Vector3::zero(), extents);
            // The sphere spans x = 1 to 2, so the ray down x = 0 does not meet it, while the
            // boxes, reaching to x = 2, still block its own path.
            PhysicsCollisionObject* mover = ghost(Vector3(1.5f, 10, 0), PhysicsCollisionShape::sphere(0.5f));

            // A fresh filter each round, with just one of its two pointers set to the near box.
            // The ray and the sweep share it, so asked gathers the hits of both.
            Filter filter;
            (decline ? filter.decline : filter.leaveOut) = nearBox;
            HitResult ray;
            ASSERT_TRUE(rayDown(&ray, &filter));
            EXPECT_EQ(ray.object, farBox);
            EXPECT_NEAR(ray.point.y, -4.5f, CAST_TOLERANCE);
            HitResult sweep;
            ASSERT_TRUE(physics->sweepTest(mover, Vector3(1.5f, -10, 0), &sweep, &filter));
            EXPECT_EQ(sweep.object, farBox);
            EXPECT_NEAR(sweep.point.y, -4.5f, CAST_TOLERANCE);
            // A left-out object is never offered as a hit.
            if (!decline)
            {
                EXPECT_EQ(std::count(filter.asked.begin(), filter.asked.end(), nearBox), 0);
            }

            // Declining every hit is a miss.
            filter.decline = farBox;
            // With the near box left out and the far one declined, nothing on either path is
            // accepted.
            filter.leaveOut = nearBox;
            EXPECT_FALSE(rayDown(nullptr, &filter));
            EXPECT_FALSE(physics->sweepTest(mover, Vector3(1.5f, -10, 0), nullptr, &filter));

            // A box left behind would not be named by the next round's filter and would be
            // reported as a hit.
            for (PhysicsCollisionObject* object : {nearBox, farBox, mover})
                object->getNode()->setCollisionObject(PhysicsCollisionObject::NONE, PhysicsCollisionShape::box());
        }
    }
}

TEST_F(PhysicsControllerHitTest, OnlyConvexShapesSweep)
{
    // Stands in the path of every sweep below, so a false result comes from the swept object and
    // not from an empty path.
    staticBox(Vector3(3, 0, 0));
    EXPECT_FALSE(physics->sweepTest(nullptr, Vector3(5, 0, 0)));

    HeightField* field = HeightField::create(2, 2);
    PhysicsRigidBody* terrain = rigidBody(Vector3::zero(), PhysicsCollisionShape::heightfield(field));
    // Released only once the terrain is made, as the test's reference keeps the field alive until
    // then.
    field->release();
    ASSERT_TRUE(terrain);
    HitResult untouched;
    EXPECT_FALSE(physics->sweepTest(terrain, Vector3(5, 0, 0), &untouched));
    EXPECT_EQ(untouched.object, nullptr);

    MeshObject mesh(makeNode(), physics);
    // Makes sure the shape really is a mesh; otherwise the refusal below could have another cause.
    ASSERT_EQ(mesh.getShapeType(), PhysicsCollisionShape::SHAPE_MESH);
    EXPECT_FALSE(physics->sweepTest(&mesh, Vector3(5, 0, 0), &untouched));
    EXPECT_EQ(untouched.object, nullptr);
}

}
