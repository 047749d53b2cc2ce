/*
 * Writes small scene texts to disk, loads them and checks what arrives in the Bullet world: body
 * positions, gravity, constraints, error messages and cleanup. A test glues its text together with
 * twoBodies and constraint, load turns it into the fixture's current scene, and the checks then
 * read Bullet's own objects rather than the scene's nodes. The fixture holds one scene at a time,
 * and releasing it must empty the world before the next text is loaded. The log capture lasts for
 * a whole test, so the table loops clear it between rows.
 */
#include "physics/PhysicsController.h"
#include "physics/PhysicsRigidBody.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include "MathExpect.h"
#include "PhysicsFixture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

// Collision objects and the "physics" namespace of scene files, read on a
// running headless game whose physics controller the scene fills.

using namespace gameplay;
using gameplay::test::expectVector;
using gameplay::test::LogCapture;
using gameplay::test::TempDir;
using Strings = std::vector<std::string>;

namespace
{

// A complete namespace that ends in a newline, so it can be pasted into a node's body or written
// to a file of its own. The extents are given because the nodes here have no model to take a size
// from.
const char* const BOX = "collisionObject\n{\ntype = RIGID_BODY\nshape = BOX\nextents = 1, 1, 1\nmass = 1\n}\n";

// Two dynamic boxes, a at the origin and b at (2, 0, 0), and a ghost g; then the given physics namespace.
std::string twoBodies(const std::string& physics)
{
    // The physics text goes after the nodes but inside the scene's braces. It may hold further
    // nodes as well: one error row puts a node e in front of its constraint.
    return std::string("scene s\n{\nnode a\n{\n") + BOX + "}\nnode b\n{\ntranslate = 2, 0, 0\n" + BOX +
           "}\nnode g\n{\ncollisionObject\n{\ntype = GHOST_OBJECT\nshape = SPHERE\nradius = 1\n}\n}\n" + physics +
           "}\n";
}

std::string constraint(const std::string& keys)
{
    // The newline after keys is added here, so callers leave it off their last key. The id c is
    // the one the expected error messages quote.
    return "physics\n{\nconstraint c\n{\n" + keys + "\n}\n}\n";
}

class ScenePhysicsTest : public gameplay::test::PhysicsFixture
{
protected:
    // GoogleTest calls this before the destructors run, so the scene goes while the log and the
    // temporary directory still exist. The pointer is null after a failed load or when a test has
    // released the scene itself.
    void TearDown() override
    {
        if (scene)
            scene->release();
    }

    // Gives back a pointer that the fixture goes on owning, so callers must not release it on
    // their own. A load that fails leaves null in scene, which the next call and TearDown both
    // skip.
    Scene* load(const std::string& text)
    {
        // The old scene goes first; otherwise its bodies and constraints would still be in the
        // world and the counts taken after this load would include them.
        if (scene)
            scene->release();
        files.write("s.scene", text);
        scene = Scene::load("s.scene");
        return scene;
    }

    btDiscreteDynamicsWorld* world() const { return PhysicsControllerAccess::world(physics); }

    // The one constraint of the world.
    btTypedConstraint* onlyConstraint() const
    {
        // Null stands for no constraint and also for more than one, so a test that asks for
        // non-null also notices a constraint left over from an earlier load.
        return world()->getNumConstraints() == 1 ? world()->getConstraint(0) : nullptr;
    }

    Vector3 bodyOrigin(const char* id) const { return bulletOrigin(scene->findNode(id)->getCollisionObject()); }

    // The fixture's own reference. Whoever releases it must set it to null, or TearDown would
    // release it a second time.
    Scene* scene = nullptr;
    LogCapture log;
    TempDir files;
};

// Lets Bullet's vectors go through the same expectVector comparison as the engine's.
Vector3 toV(const btVector3& v)
{
    return Vector3(v.x(), v.y(), v.z());
}

}

// In both rows the collision object is named before the translation. A body built as soon as its
// key was read would stand at the origin instead of at (5, 0, 0).
TEST_F(ScenePhysicsTest, ACollisionObjectIsBuiltAfterTheTransformWhateverTheKeyOrder)
{
    // Read by the second row alone; the first has the same text inline.
    files.write("res/box.physics", BOX);
    struct Row
    {
        const char* what;
        std::string node;
    } rows[] = {
        {"inline, before the translation", std::string("node a\n{\n") + BOX + "translate = 5, 0, 0\n}\n"},
        {"by url, before the translation", "node a\n{\ncollisionObject = res/box.physics\ntranslate = 5, 0, 0\n}\n"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        ASSERT_NE(load("scene s\n{\n" + row.node + "}\n"), nullptr) << log.text();
        PhysicsCollisionObject* object = scene->findNode("a")->getCollisionObject();
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->getType(), PhysicsCollisionObject::RIGID_BODY);
        // Asks Bullet for the position, since the node's own translation would be right even if
        // the body had been built too early.
        expectVector(Vector3(5, 0, 0), bulletOrigin(object));
    }
}

TEST_F(ScenePhysicsTest, GravityReachesTheControllerFromTheFirstPhysicsNamespaceOnly)
{
    // A copy, because the load below changes the controller's gravity and the second half needs
    // the old value.
    const Vector3 before = physics->getGravity();
    // The second namespace differs in gravity and holds a constraint without a rigidBodyA, a lack
    // that fails the load in ErrorsFailTheLoad. If it were read, gravity would be -7 or the load
    // would give null.
    ASSERT_NE(load(twoBodies("physics\n{\ngravity = 0, -3, 0\n}\nphysics\n{\ngravity = 0, -7, 0\n"
                             "constraint c\n{\ntype = NONE\n}\n}\n")),
              nullptr)
        << log.text();
    expectVector(Vector3(0, -3, 0), physics->getGravity());
    EXPECT_EQ(world()->getNumConstraints(), 0);

    // Text that is no vector leaves gravity alone.
    physics->setGravity(before);
    ASSERT_NE(load(twoBodies("physics\n{\ngravity = down\n}\n")), nullptr) << log.text();
    expectVector(before, physics->getGravity());
}

// Each row makes a scene with one constraint, compares Bullet's type number and hands the
// constraint to the row's check. The checks cast down without a test of their own, so a row's
// bulletType and the class in its cast must be changed together.
TEST_F(ScenePhysicsTest, EachConstraintTypeWithItsKeys)
{
    struct Row
    {
        const char* what;
        std::string keys;
        int bulletType;
        std::function<void(btTypedConstraint*)> check;
    };
    // 45 degrees in radians, 45 * pi / 180 = 0.785398. The hinge row writes degrees in the scene
    // text and reads radians back from Bullet.
    const float quarter = 0.785398f;
    // FIXED arrives as the same six-axis Bullet type as GENERIC, so the type number cannot tell
    // the two apart. The first row therefore also looks at the breaking impulse.
    const Row rows[] = {
        {"fixed, breaking", "type = FIXED\nrigidBodyA = a\nrigidBodyB = b\nbreakingImpulse = 12", D6_CONSTRAINT_TYPE,
         [](btTypedConstraint* c) { EXPECT_FLOAT_EQ(c->getBreakingImpulseThreshold(), 12.0f); }},
        {"generic, angular limits in radians",
         "type = GENERIC\nrigidBodyA = a\nrigidBodyB = b\nangularLowerLimit = -1, -0.5, 0\n"
         "angularUpperLimit = 1, 0.5, 0\nlinearLowerLimit = -2, 0, 0\nlinearUpperLimit = 2, 0, 0",
         D6_CONSTRAINT_TYPE,
         [](btTypedConstraint* c) {
             // The angular limits must come back as written, -1 as -1, because this type takes
             // radians in the file; only the hinge limits are converted.
             auto* g = static_cast<btGeneric6DofConstraint*>(c);
             btVector3 lower, upper, linearLower, linearUpper;
             g->getAngularLowerLimit(lower);
             g->getAngularUpperLimit(upper);
             g->getLinearLowerLimit(linearLower);
             g->getLinearUpperLimit(linearUpper);
             expectVector(Vector3(-1, -0.5f, 0), toV(lower));
             expectVector(Vector3(1, 0.5f, 0), toV(upper));
             expectVector(Vector3(-2, 0, 0), toV(linearLower));
             expectVector(Vector3(2, 0, 0), toV(linearUpper));
         }},
        {"generic with offsets", "type = GENERIC\nrigidBodyA = a\nrigidBodyB = b\ntranslationOffsetA = 0, 1, 0\n"
                                 "translationOffsetB = 0, 0, 1",
         D6_CONSTRAINT_TYPE,
         [](btTypedConstraint* c) {
             // The offsets lie on different axes, y for A and z for B, so swapped frames would
             // show.
             auto* g = static_cast<btGeneric6DofConstraint*>(c);
             expectVector(Vector3(0, 1, 0), toV(g->getFrameOffsetA().getOrigin()));
             expectVector(Vector3(0, 0, 1), toV(g->getFrameOffsetB().getOrigin()));
         }},
        {"generic with only B offsets: the midpoint",
         "type = GENERIC\nrigidBodyA = a\nrigidBodyB = b\nrotationOffsetB = 0, 1, 0, 90\ntranslationOffsetB = 5, 5, 5",
         D6_CONSTRAINT_TYPE,
         [](btTypedConstraint* c) {
             // Offsets for B alone are not used by this type. The joint goes to the midpoint of
             // (0, 0, 0) and (2, 0, 0), which is (1, 0, 0): seen from a that is (1, 0, 0), seen
             // from b it is 1 - 2 = -1 on x. Neither the 5, 5, 5 nor the rotation may leave a
             // trace in these origins.
             auto* g = static_cast<btGeneric6DofConstraint*>(c);
             expectVector(Vector3(1, 0, 0), toV(g->getFrameOffsetA().getOrigin()));
             expectVector(Vector3(-1, 0, 0), toV(g->getFrameOffsetB().getOrigin()));
         }},
        {"hinge, limits in degrees", "type = HINGE\nrigidBodyA = a\nrigidBodyB = b\nlimits = -45, 45",
         HINGE_CONSTRAINT_TYPE,
         [&](btTypedConstraint* c) {
             // The limits -45 and 45 become -0.785398 and 0.785398, compared with a tolerance
             // because of the conversion. With two numbers given, the relaxation factor is 1.
             auto* h = static_cast<btHingeConstraint*>(c);
             EXPECT_NEAR(h->getLowerLimit(), -quarter, 1e-5f);
             EXPECT_NEAR(h->getUpperLimit(), quarter, 1e-5f);
             EXPECT_FLOAT_EQ(h->getLimitRelaxationFactor(), 1.0f);
         }},
        {"hinge with a bounciness, on body A alone", "type = HINGE\nrigidBodyA = a\nlimits = -45, 45, 0.5",
         HINGE_CONSTRAINT_TYPE,
         [](btTypedConstraint* c) {
             // The third number of limits ends up as Bullet's relaxation factor. The row also
             // shows that a hinge does without body B, which a spring does not.
             EXPECT_FLOAT_EQ(static_cast<btHingeConstraint*>(c)->getLimitRelaxationFactor(), 0.5f);
         }},
        {"socket at the midpoint", "type = SOCKET\nrigidBodyA = a\nrigidBodyB = b", POINT2POINT_CONSTRAINT_TYPE,
         [](btTypedConstraint* c) {
             // Without offsets the socket sits at the midpoint (1, 0, 0), stored once relative to
             // each body: 1 on x for a and -1 for b.
             auto* s = static_cast<btPoint2PointConstraint*>(c);
             expectVector(Vector3(1, 0, 0), toV(s->getPivotInA()));
             expectVector(Vector3(-1, 0, 0), toV(s->getPivotInB()));
         }},
        {"socket with only translationOffsetA", "type = SOCKET\nrigidBodyA = a\nrigidBodyB = b\n"
                                                "translationOffsetA = 0, 2, 0",
         POINT2POINT_CONSTRAINT_TYPE,
         [](btTypedConstraint* c) {
             // An offset for A is enough to turn the midpoint off. B then gets a zero pivot, not
             // the -1 on x of the row above.
             auto* s = static_cast<btPoint2PointConstraint*>(c);
             expectVector(Vector3(0, 2, 0), toV(s->getPivotInA()));
             expectVector(Vector3(0, 0, 0), toV(s->getPivotInB()));
         }},
        {"spring, axes by key",
         "type = SPRING\nrigidBodyA = a\nrigidBodyB = b\nlinearStrengthY = 5\nangularStrengthZ = 3\n"
         "linearDampingY = 0.25\nangularDampingZ = 0.5\nlinearLowerLimit = 0, -1, 0\nlinearUpperLimit = 0, 1, 0",
         D6_SPRING_CONSTRAINT_TYPE,
         [](btTypedConstraint* c) {
             // Bullet numbers the axes 0 to 2 for linear x, y, z and 3 to 5 for angular x, y, z.
             // The linear Y keys therefore land on axis 1 and the angular Z keys on axis 5.
             auto* s = static_cast<btGeneric6DofSpringConstraint*>(c);
             EXPECT_TRUE(s->isSpringEnabled(1));
             EXPECT_FLOAT_EQ(s->getStiffness(1), 5.0f);
             EXPECT_FLOAT_EQ(s->getDamping(1), 0.25f);
             EXPECT_TRUE(s->isSpringEnabled(5));
             EXPECT_FLOAT_EQ(s->getStiffness(5), 3.0f);
             EXPECT_FLOAT_EQ(s->getDamping(5), 0.5f);
             // The axes that no strength key names must stay without a spring.
             for (int axis : {0, 2, 3, 4})
                 EXPECT_FALSE(s->isSpringEnabled(axis)) << axis;
             btVector3 upper;
             s->getLinearUpperLimit(upper);
             expectVector(Vector3(0, 1, 0), toV(upper));
         }},
        {"spring with offsets", "type = SPRING\nrigidBodyA = a\nrigidBodyB = b\ntranslationOffsetB = 0, 0, 1",
         D6_SPRING_CONSTRAINT_TYPE,
         [](btTypedConstraint* c) {
             // Here an offset for B alone does count: A's frame stays at zero and B's moves, where
             // the generic row with only B offsets falls back to the midpoint.
             auto* s = static_cast<btGeneric6DofSpringConstraint*>(c);
             expectVector(Vector3(0, 0, 0), toV(s->getFrameOffsetA().getOrigin()));
             expectVector(Vector3(0, 0, 1), toV(s->getFrameOffsetB().getOrigin()));
         }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        ASSERT_NE(load(twoBodies(constraint(row.keys))), nullptr) << log.text();
        btTypedConstraint* made = onlyConstraint();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->getConstraintType(), row.bulletType);
        row.check(made);
        // Only errors are ruled out. Warnings are expected in rows that use the midpoint, since
        // the boxes have no bounds.
        EXPECT_TRUE(log.errors().empty()) << log.text();
        log.clear();
    }
}

// Bodies without bounds take their origins as centres of mass, and say so.
TEST_F(ScenePhysicsTest, ConstraintsOnBodiesWithoutBoundsWarnAndStillJoin)
{
    // Without offsets the joint is placed from the two centres of mass, and that is where the
    // warning comes from.
    ASSERT_NE(load(twoBodies(constraint("type = FIXED\nrigidBodyA = a\nrigidBodyB = b"))), nullptr) << log.text();
    EXPECT_NE(onlyConstraint(), nullptr);
    // Searched instead of compared as a whole, so other warnings may stand beside it. The text
    // itself must match exactly, down to the punctuation.
    const Strings warnings = log.warnings();
    EXPECT_NE(std::find(warnings.begin(), warnings.end(),
                        "getWorldCenterOfMass -- Node a' has no bounding volume - center of mass is defaulting to "
                        "local coordinate origin."),
              warnings.end())
        << log.text();
}

// Each row must give a null scene, a given last error and an empty world, so a failing load also
// has to take down whatever it had already built.
TEST_F(ScenePhysicsTest, ErrorsFailTheLoad)
{
    // Holds a light where a collision object is wanted; the first row points at it by id.
    files.write("res/o.props", "light lamp\n{\ntype = POINT\n}\n");
    struct Row
    {
        const char* what;
        std::string text;
        std::string error;
    };
    // Wraps nodes alone, for rows that fail inside a node and need none of the bodies of
    // twoBodies.
    const auto over = [](const std::string& nodes) { return "scene s\n{\n" + nodes + "}\n"; };
    // The two rows about a node's own namespace repeat the id w, and only the second w has a bad
    // model key. A lookup by id that stopped at the first w would miss the key, and no error would
    // follow. The hinge rows at the end mark the accepted form: one number, four numbers or
    // 10,20abc are refused, while two or three plain numbers pass in the table above.
    const Row rows[] = {
        {"a url naming another namespace", over("node a\n{\ncollisionObject = res/o.props#lamp\n}\n"),
         "applyNodeProperty -- Attempting to set a physics collision object on a node using a 'light' definition."},
        {"a url that does not resolve", over("node a\n{\ncollisionObject = res/none.physics\n}\n"),
         "applyNodeProperty -- The referenced node data at url 'res/none.physics' failed to load."},
        {"a missing model node", over(std::string("node a\n{\nrigidBodyModel = hull\n") + BOX + "}\n"),
         "applyNodeProperty -- Node 'hull' does not exist; attempting to use its model for collision object "
         "creation."},
        {"a model key in the node's own namespace, after another node of that id",
         over(std::string("node car1\n{\nnode w\n{\n") + BOX + "}\n}\nnode car2\n{\nnode w\n{\n" +
              "rigidBodyModel = missing\n" + BOX + "}\n}\n"),
         "applyNodeProperty -- Node 'missing' does not exist; attempting to use its model for collision object "
         "creation."},
        {"a model key in the node's own namespace, after a camera of that id",
         over(std::string("node eye\n{\ncamera w\n{\ntype = PERSPECTIVE\nfieldOfView = 45\naspectRatio = 1\n"
                          "nearPlane = 1\nfarPlane = 10\n}\n}\nnode w\n{\ncollisionMesh = missing\n") +
              BOX + "}\n"),
         "applyNodeProperty -- Node 'missing' does not exist; attempting to use its model for collision object "
         "creation."},
        {"a model node without a model",
         over(std::string("node hull\n{\n}\nnode a\n{\ncollisionMesh = hull\n") + BOX + "}\n"),
         "applyNodeProperty -- Node 'hull' does not have a model; attempting to use its model for collision object "
         "creation."},
        {"a collision object inside physics", twoBodies("physics\n{\ncollisionObject\n{\n}\n}\n"),
         "loadPhysics -- Unsupported 'physics' child namespace 'collisionObject'."},
        {"no body A", twoBodies(constraint("type = FIXED")),
         "loadPhysics -- Missing property 'rigidBodyA' for constraint 'c'."},
        {"body A not in the scene", twoBodies(constraint("type = FIXED\nrigidBodyA = z")),
         "loadPhysics -- Node 'z' to be used as 'rigidBodyA' for constraint 'c' cannot be found."},
        {"body B not in the scene", twoBodies(constraint("type = FIXED\nrigidBodyA = a\nrigidBodyB = z")),
         "loadPhysics -- Node 'z' to be used as 'rigidBodyB' for constraint 'c' cannot be found."},
        {"body A a ghost", twoBodies(constraint("type = FIXED\nrigidBodyA = g\nrigidBodyB = b")),
         "loadPhysics -- Node 'g' to be used as 'rigidBodyA' does not have a rigid body."},
        {"body B without a collision object",
         twoBodies("node e\n{\n}\n" + constraint("type = FIXED\nrigidBodyA = a\nrigidBodyB = e")),
         "loadPhysics -- Node 'e' to be used as 'rigidBodyB' does not have a rigid body."},
        {"an unknown type", twoBodies(constraint("type = fixed\nrigidBodyA = a")),
         "loadPhysics -- Unsupported physics constraint type 'fixed'."},
        {"no type", twoBodies(constraint("rigidBodyA = a")), "loadPhysics -- Unsupported physics constraint type ''."},
        {"a body joined to itself", twoBodies(constraint("type = FIXED\nrigidBodyA = a\nrigidBodyB = a")),
         "loadPhysics -- Failed to create physics constraint."},
        {"a spring without body B", twoBodies(constraint("type = SPRING\nrigidBodyA = a")),
         "loadPhysics -- Failed to create physics constraint."},
        {"hinge limits that are no numbers", twoBodies(constraint("type = HINGE\nrigidBodyA = a\nlimits = free")),
         "loadHingeConstraint -- Failed to parse 'limits' attribute for hinge constraint 'c'."},
        {"one hinge limit", twoBodies(constraint("type = HINGE\nrigidBodyA = a\nlimits = 45")),
         "loadHingeConstraint -- Failed to parse 'limits' attribute for hinge constraint 'c'."},
        {"four hinge limits", twoBodies(constraint("type = HINGE\nrigidBodyA = a\nlimits = 1, 2, 3, 4")),
         "loadHingeConstraint -- Failed to parse 'limits' attribute for hinge constraint 'c'."},
        {"hinge limits with text after them", twoBodies(constraint("type = HINGE\nrigidBodyA = a\nlimits = 10,20abc")),
         "loadHingeConstraint -- Failed to parse 'limits' attribute for hinge constraint 'c'."},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // Clears before the load, so the last error read below cannot come from an earlier row.
        log.clear();
        EXPECT_EQ(load(row.text), nullptr);
        const Strings errors = log.errors();
        ASSERT_FALSE(errors.empty());
        // The last message is compared because one failure can log several, the cause first and
        // the general one after it. back() needs a non-empty list, hence the assertion before it.
        EXPECT_EQ(errors.back(), row.error) << log.text();
        EXPECT_EQ(world()->getNumConstraints(), 0);
        EXPECT_EQ(PhysicsControllerAccess::worldObjectCount(physics), 0);
    }

    // The table sees just the last message, so the spring case is loaded once more to check both
    // messages and their order.
    log.clear();
    EXPECT_EQ(load(twoBodies(constraint("type = SPRING\nrigidBodyA = a"))), nullptr);
    EXPECT_EQ(log.errors(), (Strings{"loadSpringConstraint -- Spring constraints require two rigid bodies.",
                                     "loadPhysics -- Failed to create physics constraint."}));
}

TEST_F(ScenePhysicsTest, ConstraintsDieWithTheScene)
{
    ASSERT_NE(load(twoBodies(constraint("type = HINGE\nrigidBodyA = a\nrigidBodyB = b"))), nullptr) << log.text();
    EXPECT_EQ(world()->getNumConstraints(), 1);
    // Lets the simulation run with the hinge in place, so the teardown is tested on a world that
    // has been stepped.
    step(10);
    scene->release();
    // Keeps TearDown from releasing the scene again.
    scene = nullptr;
    EXPECT_EQ(world()->getNumConstraints(), 0);
    // Covers the ghost as well as the two boxes.
    EXPECT_EQ(PhysicsControllerAccess::worldObjectCount(physics), 0);
}
