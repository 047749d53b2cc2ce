/*
 * Exercises collision objects against a live Bullet world: immediate pair queries through
 * collidesWith, contact events told to listeners when the world is stepped, and the refusal of
 * objects that cannot be made. Tests move objects through their nodes and then call step(), since
 * listeners hear of a contact during an update and not at the move. Listener tests mostly register
 * a recorder that appends events as text to a shared list, which take() empties so that the next
 * check sees just the newer events. Refusal tests compare captured errors word for word and count
 * what is left in the world, so a reworded message or a leftover object fails them.
 */
#include "physics/PhysicsCollisionObject.h"

#include "CollisionRecorder.h"
#include "MathExpect.h"
#include "PhysicsFixture.h"
#include "physics/PhysicsCharacter.h"
#include "physics/PhysicsGhostObject.h"
#include "physics/PhysicsVehicle.h"
#include "physics/PhysicsVehicleWheel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace gameplay;
using gameplay::test::expectVector;
using gameplay::test::LogCapture;

namespace
{

typedef PhysicsCollisionObject::CollisionPair CollisionPair;
typedef PhysicsCollisionObject::CollisionListener CollisionListener;

TEST(CollisionPairTest, OrdersPairsStrictlyWeaklyWithSwappedPairsEquivalent)
{
    // The pairs hold addresses and are compared, never followed, so bytes can stand in for real
    // objects. Taking them from one array gives distinct addresses with a defined order. With
    // nullptr there are 4 objects, hence 16 pairs and 4096 triples in the loops below.
    char storage[3];
    std::vector<PhysicsCollisionObject*> objects{nullptr};
    for (char& c : storage)
        objects.push_back(reinterpret_cast<PhysicsCollisionObject*>(&c));
    std::vector<CollisionPair> pairs;
    for (PhysicsCollisionObject* a : objects)
        for (PhysicsCollisionObject* b : objects)
            pairs.push_back(CollisionPair(a, b));

    // Derived from operator< alone, the way an ordered map decides that two keys are the same. If
    // (a, b) and (b, a) were not equivalent here, a map keyed by pairs would keep two entries for
    // one contact.
    auto equivalent = [](const CollisionPair& x, const CollisionPair& y) { return !(x < y) && !(y < x); };
    for (const CollisionPair& x : pairs)
    {
        EXPECT_FALSE(x < x);
        EXPECT_TRUE(equivalent(x, CollisionPair(x.objectB, x.objectA)));
        for (const CollisionPair& y : pairs)
        {
            // Worked out from the members without operator<, so it is an independent answer to
            // hold the ordering against. A pair of one object with itself, such as (null, null),
            // matches both halves.
            const bool same = (x.objectA == y.objectA && x.objectB == y.objectB) ||
                              (x.objectA == y.objectB && x.objectB == y.objectA);
            EXPECT_EQ(equivalent(x, y), same);
            if (x < y)
            {
                EXPECT_FALSE(y < x);
            }
            for (const CollisionPair& z : pairs)
            {
                // Transitivity of the less-than relation. Transitivity of equivalence needs no
                // loop of its own: it follows once equivalence agrees with the unordered
                // comparison above for each two pairs.
                if (x < y && y < z)
                {
                    EXPECT_TRUE(x < z);
                }
            }
        }
    }
}

typedef gameplay::test::CollisionRecorder Recorder;

class PhysicsCollisionObjectTest : public gameplay::test::PhysicsFixture
{
protected:
    /** A ghost of a unit box at x. */
    Node* ghost(float x)
    {
        return boxNode(Vector3(x, 0, 0), PhysicsCollisionObject::GHOST_OBJECT);
    }

    // Recorders write here through a pointer, so entries pile up over several steps until a test
    // takes them out. The list lives in the base class and so outlives a recorder held by a
    // derived fixture.
    std::vector<std::string> events;
};

TEST_F(PhysicsCollisionObjectTest, CollidesWithAnswersAtOnceAndIgnoresGapsOverAMillimetre)
{
    // The boxes are one unit wide, so the gap is x - 1: 1.0005 leaves 0.0005, which still counts
    // as touching, while 1.01 leaves 0.01, which does not.
    struct Case
    {
        float x;
        bool touching;
    } cases[] = {
        {0.5f, true},     // overlapping
        {1.0f, true},     // faces touching
        {1.0005f, true},  // within the tolerance
        {1.01f, false},   // Bullet's margin would call this a contact
        {1.1f, false},
        {5.0f, false},
    };
    // The first round's fixed ghost stays at the origin during the second round. That does not
    // disturb the answers, because collidesWith asks about one pair and not about whatever else is
    // nearby.
    for (PhysicsCollisionObject::Type type : {PhysicsCollisionObject::GHOST_OBJECT, PhysicsCollisionObject::RIGID_BODY})
    {
        Node* fixed = boxNode(Vector3::zero(), type);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::to_string(c.x) + (type == PhysicsCollisionObject::RIGID_BODY ? " static" : " ghost"));
            Node* other = ghost(c.x);
            PhysicsCollisionObject* a = fixed->getCollisionObject();
            PhysicsCollisionObject* b = other->getCollisionObject();
            // Asked from both sides, since the answer must not depend on which object is the
            // caller, also when one is a ghost and the other a static body.
            EXPECT_EQ(a->collidesWith(b), c.touching);
            EXPECT_EQ(b->collidesWith(a), c.touching);
            // Neither the enabled flag nor a simulation step matters.
            b->setEnabled(false);
            EXPECT_EQ(a->collidesWith(b), c.touching);
            // Dropping the object keeps used ghosts from piling up around the origin as the cases
            // go on.
            other->setCollisionObject(PhysicsCollisionObject::NONE, PhysicsCollisionShape::box());
        }
    }
}

TEST_F(PhysicsCollisionObjectTest, MovedNodesCountAtOnceForGhostsAndAfterAStepForKinematicBodies)
{
    Node* target = ghost(0.0f);
    Node* car = ghost(3.0f);
    EXPECT_FALSE(car->getCollisionObject()->collidesWith(target->getCollisionObject()));
    // No step() comes between this move and the query. The centres are now 0.8 apart, less than
    // one box width, so the ghost's Bullet transform must already have followed its node.
    car->setTranslation(0.8f, 0.0f, 0.0f);
    EXPECT_TRUE(car->getCollisionObject()->collidesWith(target->getCollisionObject()));

    Node* kinematic = makeNode(Vector3(3, 0, 0));
    PhysicsRigidBody::Parameters parameters(1.0f);
    parameters.kinematic = true;
    kinematic->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::box(Vector3::one()),
                                  &parameters);
    kinematic->setTranslation(0.5f, 0.0f, 0.0f);
    // The node stands at 0.5, but the body is still at 3 in the simulation, a gap of 2 from the
    // target. A kinematic body takes up its node's place during a step, so code that moves one and
    // asks at once gets the old answer.
    EXPECT_FALSE(kinematic->getCollisionObject()->collidesWith(target->getCollisionObject()));
    step();
    EXPECT_TRUE(kinematic->getCollisionObject()->collidesWith(target->getCollisionObject()));

    // A static body keeps its place: its node does not even move.
    Node* wall = boxNode(Vector3(3, 0, 0), PhysicsCollisionObject::RIGID_BODY);
    wall->setTranslation(0.5f, 0.0f, 0.0f);
    step();
    EXPECT_FALSE(wall->getCollisionObject()->collidesWith(target->getCollisionObject()));
    expectVector(Vector3(3, 0, 0), wall->getTranslation());
}

TEST_F(PhysicsCollisionObjectTest, KindsFollowTypeAndFlags)
{
    // Mass 0 would make a static body by itself; the flag set next has to win over it. This is the
    // value used by the last case in the table.
    PhysicsRigidBody::Parameters kinematic(0.0f);
    kinematic.kinematic = true;
    // Exactly one of the three flags is true in each row, so the rows also show that the kinds
    // exclude one another.
    struct Case
    {
        const char* name;
        PhysicsCollisionObject::Type type;
        PhysicsRigidBody::Parameters parameters;
        bool isKinematic;
        bool isStatic;
        bool isDynamic;
    } cases[] = {
        // A ghost keeps the static flag Bullet gives every plain collision object.
        {"ghost", PhysicsCollisionObject::GHOST_OBJECT, PhysicsRigidBody::Parameters(), true, false, false},
        {"static", PhysicsCollisionObject::RIGID_BODY, PhysicsRigidBody::Parameters(0.0f), false, true, false},
        {"dynamic", PhysicsCollisionObject::RIGID_BODY, PhysicsRigidBody::Parameters(1.0f), false, false, true},
        // Kinematic with mass 0 still follows its node, so it does not count as static.
        {"kinematic", PhysicsCollisionObject::RIGID_BODY, kinematic, true, false, false},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Node* node = makeNode();
        // The parameters are passed for the ghost as well, where they have to make no difference
        // to its kind.
        PhysicsCollisionObject* object =
            node->setCollisionObject(c.type, PhysicsCollisionShape::sphere(1.0f), &c.parameters);
        ASSERT_TRUE(object);
        EXPECT_EQ(object->getType(), c.type);
        EXPECT_EQ(object->getShapeType(), PhysicsCollisionShape::SHAPE_SPHERE);
        EXPECT_EQ(object->getNode(), node);
        EXPECT_EQ(object->isKinematic(), c.isKinematic);
        EXPECT_EQ(object->isStatic(), c.isStatic);
        EXPECT_EQ(object->isDynamic(), c.isDynamic);
        // The node reports itself static just when its object is, so a ghost or a kinematic body
        // must not pin its node.
        EXPECT_EQ(node->isStatic(), c.isStatic);
        // The same answer through the rigid body's own type.
        if (PhysicsRigidBody* body = object->asRigidBody())
        {
            // Calls through PhysicsRigidBody rather than the base class: a declaration there that
            // hid the base one could give a different answer for the same object.
            EXPECT_EQ(body->isStatic(), c.isStatic);
        }
        EXPECT_EQ(object->asRigidBody() != nullptr, c.type == PhysicsCollisionObject::RIGID_BODY);
        EXPECT_EQ(object->asGhostObject() != nullptr, c.type == PhysicsCollisionObject::GHOST_OBJECT);
    }
}

TEST_F(PhysicsCollisionObjectTest, CentreOfMassOffsetsPlaceTheBulletObjectInTheNodesFrame)
{
    // Three different coordinates, so that a mixed-up axis or a lost translation shows in the
    // result.
    const Vector3 t(1, 2, 3);
    // A shape centred one unit below the node origin (offset k = (0, 1, 0)).
    const PhysicsCollisionShape::Definition below = PhysicsCollisionShape::sphere(0.5f, Vector3(0, -1, 0), true);
    Node* node = makeNode(t);
    PhysicsCollisionObject* object = node->setCollisionObject(PhysicsCollisionObject::GHOST_OBJECT, below);
    // Bullet keeps the shape's centre as the object's origin: the node is at (1, 2, 3) and the
    // centre one unit lower, at (1, 1, 3).
    expectVector(t - Vector3(0, 1, 0), bulletOrigin(object));
    // Half a turn about X carries the offset (0, -1, 0) to (0, 1, 0), so the centre comes out
    // above the node at (1, 3, 3). An offset added in world space without the node's rotation
    // would leave it at (1, 1, 3).
    node->rotateX(static_cast<float>(M_PI));
    expectVector(t + Vector3(0, 1, 0), bulletOrigin(object));

    // A dynamic body that has not moved gives its node back the same translation.
    physics->setGravity(Vector3::zero());
    Node* body = makeNode(t);
    PhysicsRigidBody::Parameters parameters(1.0f);
    body->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, below, &parameters);
    expectVector(t - Vector3(0, 1, 0), bulletOrigin(body->getCollisionObject()));
    // For a dynamic body the transform flows from Bullet back to the node, which has to take the
    // offset out again. If that were missed, the node would end up at the shape's centre, one unit
    // too low. Gravity is off so that nothing else moves it.
    step(3);
    expectVector(t, body->getTranslation());
}

TEST_F(PhysicsCollisionObjectTest, DisablingTakesTheObjectOutOfTheWorldAndBack)
{
    Node* node = ghost(0.0f);
    PhysicsCollisionObject* object = node->getCollisionObject();
    EXPECT_TRUE(object->isEnabled());
    // Bullet gives an object a broadphase handle when it enters the world and clears it on
    // removal, so the handle shows real membership whatever the enabled flag says.
    EXPECT_TRUE(object->getBulletObject()->getBroadphaseHandle());
    object->setEnabled(false);
    EXPECT_FALSE(object->isEnabled());
    EXPECT_FALSE(object->getBulletObject()->getBroadphaseHandle());
    // Disabling twice in a row has to be harmless; the object is already out and must not be
    // removed again.
    object->setEnabled(false);
    // Moved while out: back in, it is where its node is.
    node->setTranslation(4, 0, 0);
    object->setEnabled(true);
    EXPECT_TRUE(object->getBulletObject()->getBroadphaseHandle());
    expectVector(Vector3(4, 0, 0), bulletOrigin(object));
}

// An object of a kind the controller does not put into the world.
// The simulation tells a node of each move it makes: a listener that drops
// the node's object there (a body placed after the step, a character sunk
// into the floor and moved out a little at a time) ends the object's part in
// the step, not the step.
TEST_F(PhysicsCollisionObjectTest, AnObjectItsNodeDropsWhileTheSimulationMovesItLeavesTheStepAlone)
{
    struct Case
    {
        const char* what;
        PhysicsCollisionObject::Type type;
        PhysicsCollisionShape::Definition shape;
        Vector3 place;
    };
    const Case cases[] = {
        {"a falling body", PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::box(Vector3::one()),
         Vector3(0, 5, 0)},
        {"a character sunk into the floor", PhysicsCollisionObject::CHARACTER,
         PhysicsCollisionShape::capsule(0.5f, 2.0f), Vector3(0, 0.6f, 0)},
    };
    // The floor is one unit thick and centred at -0.5, so its top is at y = 0. The capsule's
    // centre at 0.6 is lower than half its height of 2, which leaves it sunk in and needing to be
    // pushed out. The floor stays for both cases.
    boxNode(Vector3(0, -0.5f, 0), PhysicsCollisionObject::RIGID_BODY, Vector3(100, 1, 100));
    for (const Case& c : cases)
    {
        Node* node = makeNode(c.place);
        PhysicsRigidBody::Parameters parameters(1.0f);
        ASSERT_TRUE(node->setCollisionObject(c.type, c.shape, &parameters)) << c.what;
        // Listens to the node for the rest of this round and drops the node's collision object
        // when told of a move, which happens in the middle of the step below.
        gameplay::test::DropOnMove dropper(node);
        step();
        // At least one, not exactly one: the number of moves told within a step is not what is
        // being tested.
        EXPECT_GE(dropper.told, 1) << c.what;
        EXPECT_EQ(node->getCollisionObject(), nullptr) << c.what;
        // A second step after the drop would trip over any reference to the object that the world
        // or the controller had kept.
        step();
        // The one object left is the floor. A larger count would mean that the dropped object was
        // still in the world.
        EXPECT_EQ(PhysicsControllerAccess::worldObjectCount(physics), 1) << c.what;
    }
}

// Reports a type that the controller will not add to or remove from the world, while still
// offering a real Bullet object. This lets a test reach the refusal branches of both calls through
// setEnabled.
class Unsupported : public PhysicsCollisionObject
{
public:
    explicit Unsupported(Node* node) : PhysicsCollisionObject(node, 1, -1) {}
    Type getType() const override { return VEHICLE; }
    btCollisionObject* getBulletObject() const override { return &_object; }

private:
    // Mutable because getBulletObject is const yet hands out a pointer through which the object
    // may be changed.
    mutable btCollisionObject _object;
};

TEST_F(PhysicsCollisionObjectTest, TheControllerRefusesKindsItDoesNotHold)
{
    LogCapture log;
    Unsupported object(makeNode());
    // Disabling comes first because an object starts out enabled; each change of state then makes
    // one call to the controller and so one error, in this order. The 3 in the messages is the
    // numeric value of VEHICLE.
    object.setEnabled(false);
    object.setEnabled(true);
    EXPECT_EQ(log.errors(), (std::vector<std::string>{"removeCollisionObject -- Unsupported collision object type (3).",
                                                      "addCollisionObject -- Unsupported collision object type (3)."}));
    EXPECT_FALSE(object.getBulletObject()->getBroadphaseHandle());
    // The flag records what was asked for, not what the world holds: it is true here although the
    // object has no broadphase handle.
    EXPECT_TRUE(object.isEnabled());
}

// Sets up three ghosts on a line, five units apart and so not touching, with a recorder that knows
// their names. A test brings them together, steps, and reads events such as "COLLIDING b a". The
// recorder hears nothing until a test registers it.
class CollisionListenerTest : public PhysicsCollisionObjectTest
{
protected:
    void SetUp() override
    {
        // The base fixture has to be ready before ghosts can be made, and the ghosts before the
        // recorder, whose name table is keyed by their object pointers.
        PhysicsCollisionObjectTest::SetUp();
        a = ghost(0.0f);
        b = ghost(5.0f);
        c = ghost(-5.0f);
        recorder.reset(new Recorder(&events, {{a->getCollisionObject(), "a"},
                                              {b->getCollisionObject(), "b"},
                                              {c->getCollisionObject(), "c"}}));
    }

    // Swapping leaves the member list empty, so a second call without a step in between returns
    // nothing.
    std::vector<std::string> take()
    {
        std::vector<std::string> taken;
        taken.swap(events);
        return taken;
    }

    // Looks the object up on each call instead of keeping a pointer, which would go stale when a
    // test drops the node's object.
    PhysicsCollisionObject* object(Node* node) { return node->getCollisionObject(); }

    Node* a = nullptr;
    Node* b = nullptr;
    Node* c = nullptr;
    std::unique_ptr<Recorder> recorder;
};

TEST_F(CollisionListenerTest, APairIsToldOnceWhenItStartsAndOnceWhenItStopsTouching)
{
    // Registered as (b, a): events name the pair in that order, each point on its own object.
    object(b)->addCollisionListener(recorder.get(), object(a));
    // A registration for a pair that does not touch is silent: there is no initial "not colliding"
    // event.
    step();
    EXPECT_TRUE(take().empty());

    b->setTranslation(0.9f, 0.0f, 0.0f);
    step();
    EXPECT_EQ(take(), std::vector<std::string>{"COLLIDING b a"});
    // b's left face is at 0.9 - 0.5 = 0.4 and a's right face at 0.5. The first point belongs to b,
    // the first object of the pair, so it is 0.4; swapped points would fail both checks.
    EXPECT_NEAR(recorder->lastPointA.x, 0.4f, 1e-3f);
    EXPECT_NEAR(recorder->lastPointB.x, 0.5f, 1e-3f);
    step(3);
    EXPECT_TRUE(take().empty());

    // A gap of 0.01 is enough to end the contact, so events follow the same tolerance as
    // collidesWith.
    b->setTranslation(1.01f, 0.0f, 0.0f);
    step();
    EXPECT_EQ(take(), std::vector<std::string>{"NOT_COLLIDING b a"});
    // No contact is left to take a point from, so a stop event carries zero instead of the last
    // known place.
    expectVector(Vector3::zero(), recorder->lastPointA);
    step();
    EXPECT_TRUE(take().empty());
}

TEST_F(CollisionListenerTest, AnyObjectListenersJoinEachPairWhenItFirstTouches)
{
    // No second object is named, so pairs are found as they come into contact. b and c will touch
    // each other too, being exactly one box width apart, but neither has a listener and no event
    // for them is expected.
    object(a)->addCollisionListener(recorder.get());
    b->setTranslation(0.5f, 0.0f, 0.0f);
    c->setTranslation(-0.5f, 0.0f, 0.0f);
    step();
    std::vector<std::string> first = take();
    // Two pairs start in the same step and their order within it is not promised, so the events
    // are sorted before comparing.
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, (std::vector<std::string>{"COLLIDING a b", "COLLIDING a c"}));
    step();
    EXPECT_TRUE(take().empty());
    b->setTranslation(5.0f, 0.0f, 0.0f);
    step();
    // The pair a c is still touching and must stay quiet when a b ends.
    EXPECT_EQ(take(), std::vector<std::string>{"NOT_COLLIDING a b"});
}

TEST_F(CollisionListenerTest, ARetiredPairIsToldItStoppedWithOnlyItsFirstObject)
{
    object(a)->addCollisionListener(recorder.get(), object(b));
    b->setTranslation(0.5f, 0.0f, 0.0f);
    step();
    EXPECT_EQ(take(), std::vector<std::string>{"COLLIDING a b"});
    // Removed while the pair is touching. The entry is retired rather than dropped at once, so the
    // recorder still hears one stop in the next step. The second object is null there, so a
    // listener must be ready for a null objectB.
    object(a)->removeCollisionListener(recorder.get(), object(b));
    step();
    EXPECT_EQ(take(), std::vector<std::string>{"NOT_COLLIDING a null"});
    step();
    EXPECT_TRUE(take().empty());
}

TEST_F(CollisionListenerTest, DestroyedObjectsAreNeverPassedToListeners)
{
    // Three registrations overlap on purpose: b is named by one from a and one from c, and a also
    // listens for any object. With b at 0.5 and c at 0.4 all three ghosts touch.
    object(a)->addCollisionListener(recorder.get(), object(b));
    object(a)->addCollisionListener(recorder.get());
    object(c)->addCollisionListener(recorder.get(), object(b));
    b->setTranslation(0.5f, 0.0f, 0.0f);
    c->setTranslation(0.4f, 0.0f, 0.0f);
    step();
    // The starting events rightly name b and are thrown away; what matters is what comes after it
    // is destroyed.
    take();

    // b goes while touching a and c, with registrations naming it.
    b->setCollisionObject(PhysicsCollisionObject::NONE, PhysicsCollisionShape::box());
    // Two steps, so that both the clean-up of retired pairs and the step after it are covered. The
    // space in " b" matches b in either place of the event text.
    step(2);
    for (const std::string& event : take())
        EXPECT_EQ(event.find(" b"), std::string::npos) << event;

    // a goes while its any-object registration is live.
    a->setCollisionObject(PhysicsCollisionObject::NONE, PhysicsCollisionShape::box());
    // c still overlaps the place where a was, and a had been told of it. Even so nothing is
    // expected, not even a stop event, because the object that held the registration is gone.
    step(2);
    EXPECT_TRUE(take().empty());
}

TEST_F(CollisionListenerTest, AListenerMayDestroyTheObjectsItHearsAbout)
{
    object(a)->addCollisionListener(recorder.get(), object(b));
    object(b)->addCollisionListener(recorder.get(), object(c));
    object(c)->addCollisionListener(recorder.get());
    Node* doomed = b;
    // Runs inside the controller's update, so b is destroyed while pairs are still being worked
    // through. The node is captured by value; later events merely ask again for a node that has no
    // object any more.
    recorder->onEvent = [doomed]() {
        doomed->setCollisionObject(PhysicsCollisionObject::NONE, PhysicsCollisionShape::box());
    };
    b->setTranslation(0.5f, 0.0f, 0.0f);
    c->setTranslation(0.2f, 0.0f, 0.0f);
    step();
    // The first event destroys b: nothing naming it follows.
    std::vector<std::string> told = take();
    ASSERT_FALSE(told.empty());
    // Starts at 1 because the first event may name b: it was told while b still existed.
    for (size_t i = 1; i < told.size(); ++i)
        EXPECT_EQ(told[i].find(" b"), std::string::npos) << told[i];
    // Back to plain recording, so the later steps show whether a stale entry for b survived the
    // update.
    recorder->onEvent = nullptr;
    step(2);
    for (const std::string& event : take())
        EXPECT_EQ(event.find(" b"), std::string::npos) << event;
}

TEST_F(CollisionListenerTest, ScriptListenersCallTheirFunctionAndGoWithTheirUrl)
{
    // Throws away whatever the game recorded before this point, so that the comparisons below see
    // just the script calls.
    game->take();
    // The same url is registered twice on purpose. The two are separate listeners, so one contact
    // makes two calls.
    object(a)->addCollisionListener("scripts/hits.lua#onHit", object(b));
    object(a)->addCollisionListener("scripts/hits.lua#onHit", object(b));
    b->setTranslation(0.5f, 0.0f, 0.0f);
    step();
    const std::string call = "script onHit(COLLIDING, PhysicsCollisionObjectCollisionPair, Vector3, Vector3)";
    EXPECT_EQ(game->take(), (std::vector<std::string>{call, call}));

    // Removing one retires the pair's whole entry; the removed listener is deleted
    // at once and never told, the other hears the entry stop.
    object(a)->removeCollisionListener("scripts/hits.lua#onHit", object(b));
    step();
    EXPECT_EQ(game->take(),
              std::vector<std::string>{"script onHit(NOT_COLLIDING, PhysicsCollisionObjectCollisionPair, Vector3, Vector3)"});
    step();
    EXPECT_TRUE(game->take().empty());
    // Unknown urls remove nothing.
    object(a)->removeCollisionListener("other", object(b));
}

TEST_F(CollisionListenerTest, ADeletedListenerIsNeverToldAgain)
{
    // The ways a listener can die while the controller may still hold it. The order of deletion,
    // contact and step below depends on the value.
    enum Ending
    {
        REMOVED_THEN_DELETED,
        DELETED_BEFORE_TOUCHING,
        DELETED_WHILE_TOUCHING,
        DELETED_BY_ANOTHER_LISTENER
    };
    struct Case
    {
        const char* name;
        Ending ending;
        // What the shared event list must hold at the end of the case, from the surviving listener
        // if there is one.
        std::vector<std::string> told;
    } cases[] = {
        // The retiring entry would tell it that the pair stopped touching.
        {"removed, then deleted", REMOVED_THEN_DELETED, {}},
        // The contact would tell it that the pair started touching.
        {"deleted before touching", DELETED_BEFORE_TOUCHING, {}},
        {"deleted while touching", DELETED_WHILE_TOUCHING, {}},
        // Deleted during the update, before its turn: only the other is told.
        {"deleted by another listener", DELETED_BY_ANOTHER_LISTENER, {"COLLIDING x y", "NOT_COLLIDING x y"}},
    };
    // Ghosts of earlier cases are not removed, so each case works 20 units further along: x at 20
    // and y at 25, then x at 40 and y at 45. This also keeps clear of the fixture's own three.
    float place = 20.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Node* x = ghost(place);
        Node* y = ghost(place + 5.0f);
        place += 20.0f;
        const std::map<const PhysicsCollisionObject*, std::string> names{{object(x), "x"}, {object(y), "y"}};
        Recorder killer(&events, names);
        // On the heap, because the case decides when it dies; the killer can live on the stack
        // until the round ends.
        Recorder* doomed = new Recorder(&events, names);
        if (c.ending == DELETED_BY_ANOTHER_LISTENER)
        {
            object(x)->addCollisionListener(&killer, object(y));
            // Captures the pointer by reference so that setting it to null is seen outside. The
            // killer hears two events, start and stop; the second deletes a null pointer, which
            // does nothing, as does the delete further down.
            killer.onEvent = [&doomed]() {
                delete doomed;
                doomed = nullptr;
            };
        }
        // Registered after the killer, which therefore has its turn first and deletes this one
        // while the same contact is still being told.
        object(x)->addCollisionListener(doomed, object(y));

        if (c.ending == DELETED_BEFORE_TOUCHING)
        {
            delete doomed;
            doomed = nullptr;
        }
        y->setTranslation(x->getTranslation() + Vector3(0.5f, 0, 0));
        step();
        // The killer's case keeps its COLLIDING event for the final comparison; the others start
        // afresh from here.
        if (c.ending != DELETED_BY_ANOTHER_LISTENER)
            take();
        // No step comes between the removal and the delete, so the retired entry is still waiting
        // to tell its stop when the listener goes.
        if (c.ending == REMOVED_THEN_DELETED)
            object(x)->removeCollisionListener(doomed, object(y));
        delete doomed;
        doomed = nullptr;
        y->setTranslation(x->getTranslation() + Vector3(5, 0, 0));
        // The first step would tell the stop, and the second shows that nothing is left over from
        // it.
        step(2);
        EXPECT_EQ(take(), c.told);
    }
}

// Counts what it is told.
struct EventCounter : public CollisionListener
{
    void collisionEvent(EventType type, const CollisionPair&, const Vector3&, const Vector3&) override
    {
        // The conditional picks one of the two counters and the increment applies to that one.
        // Whatever is not COLLIDING counts as a stop.
        ++(type == COLLIDING ? colliding : notColliding);
    }

    int colliding = 0;
    int notColliding = 0;
};

TEST_F(CollisionListenerTest, TwentyThousandListenedObjectsAndListenersGoOneByOne)
{
    // Pairs of touching ghosts far apart, each ghost heard by its own
    // listener and by one shared by all, for any object.
    const int pairs = 10000;
    // Registered with every ghost made below, so removing one ghost or one private listener must
    // leave its other registrations in place.
    EventCounter shared;
    std::vector<std::unique_ptr<EventCounter>> own;
    // Kept in step with the listeners: pair k has its first ghost and listener at index 2k and its
    // second at 2k + 1.
    std::vector<Node*> nodes;
    for (int k = 0; k < pairs; ++k)
    {
        // A grid of 100 by 100 places, 10 apart: k = 257 lands in column 57 and row 2, at x = 570
        // and z = 20. Partners overlap by half a box, while neighbouring pairs are far out of
        // reach. The height of 20 keeps them off the fixture's ghosts.
        const Vector3 place(static_cast<float>(k % 100) * 10.0f, 20.0f, static_cast<float>(k / 100) * 10.0f);
        for (float x : {0.0f, 0.5f})
        {
            Node* node = boxNode(place + Vector3(x, 0, 0), PhysicsCollisionObject::GHOST_OBJECT);
            own.emplace_back(new EventCounter());
            object(node)->addCollisionListener(own.back().get());
            object(node)->addCollisionListener(&shared);
            nodes.push_back(node);
        }
    }
    step();
    // Each pair's entry holds the shared listener twice, once from each ghost.
    EXPECT_EQ(shared.colliding, 2 * pairs);
    // Mismatches are counted and checked once, so a fault shows as one number and not as thousands
    // of failures.
    int wrong = 0;
    for (const auto& counter : own)
        wrong += counter->colliding != 1 || counter->notColliding != 0;
    EXPECT_EQ(wrong, 0);

    // Of every three pairs, the first loses both its own listeners and the
    // second its second ghost, in turn; then the remaining second ghosts move off.
    enum Fate
    {
        LISTENERS_GONE,
        GHOST_GONE,
        KEPT
    };
    // Works from the last pair to the first, the reverse of the order of registration, with no
    // step in between, so thousands of removals meet a full set of touching pairs.
    for (int k = pairs - 1; k >= 0; --k)
    {
        if (k % 3 == LISTENERS_GONE)
        {
            own[2 * k].reset();
            own[2 * k + 1].reset();
        }
        else if (k % 3 == GHOST_GONE)
        {
            nodes[2 * k + 1]->setCollisionObject(PhysicsCollisionObject::NONE, PhysicsCollisionShape::box());
        }
    }
    int sharedTold = 0;
    for (int k = 0; k < pairs; ++k)
    {
        // A pair whose ghost was destroyed has no stop to tell, so it adds nothing to the expected
        // number.
        if (k % 3 == GHOST_GONE)
            continue;
        nodes[2 * k + 1]->translateY(5.0f);
        // Two, because the pair's entry holds the shared listener once for each ghost, also where
        // the private listeners were deleted. That makes 2 * (3334 + 3333) = 13334 events in all.
        sharedTold += 2;
    }
    step();
    EXPECT_EQ(shared.notColliding, sharedTold);
    wrong = 0;
    for (int k = 0; k < pairs; ++k)
    {
        for (int i = 0; i < 2; ++i)
        {
            const EventCounter* counter = own[2 * k + i].get();
            // Deleted listeners are null and must not be read. Among the rest, a kept pair's
            // listeners heard one start and one stop, while those of a pair that lost its ghost
            // heard just the start, including the listener of the ghost that went.
            if (k % 3 == LISTENERS_GONE)
                wrong += counter != nullptr;
            else
                wrong += counter->colliding != 1 || counter->notColliding != (k % 3 == KEPT ? 1 : 0);
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(CollisionListenerTest, DisabledObjectsRaiseNoEventsYetStillAnswerCollidesWith)
{
    object(a)->addCollisionListener(recorder.get());
    object(b)->addCollisionListener(recorder.get(), object(a));
    // Disabled before it is moved, so the overlap arises while b is out of the world and its start
    // has never been told.
    object(b)->setEnabled(false);
    b->setTranslation(0.5f, 0.0f, 0.0f);
    step();
    EXPECT_TRUE(take().empty());
    EXPECT_TRUE(object(a)->collidesWith(object(b)));

    object(b)->setEnabled(true);
    step();
    // The recorder is registered twice, for any object on a and for the pair on b, yet hears one
    // event. The order b a comes from the registration that names both.
    EXPECT_EQ(take(), std::vector<std::string>{"COLLIDING b a"});
    // Leaving through its node while touching ends the contact.
    a->setActive(false);
    step();
    // Both names appear, since a was merely taken out of the world; compare the null second object
    // after a registration is removed.
    EXPECT_EQ(take(), std::vector<std::string>{"NOT_COLLIDING b a"});
    step();
    EXPECT_TRUE(take().empty());
}

TEST_F(CollisionListenerTest, AFrameOfNoTimeStillTellsAndOneOfNoFiniteLengthIsIgnored)
{
    object(a)->addCollisionListener(recorder.get(), object(b));
    b->setTranslation(0.5f, 0.0f, 0.0f);
    // The ghosts already overlap, so an update that went on to test contacts would tell the start
    // here. Each of these has to return before that and leave the contact untold.
    for (float elapsed : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        physics->update(elapsed);
        EXPECT_TRUE(take().empty()) << elapsed;
    }
    // No time passes and nothing moves, but contacts are still tested. The start arrives now,
    // which also shows that the ignored updates did not use it up.
    physics->update(0.0f);
    EXPECT_EQ(take(), std::vector<std::string>{"COLLIDING a b"});
}

// Sizes from a file are untrusted: what cannot be a size is refused by its key.
TEST_F(PhysicsCollisionObjectTest, SizesThatCannotBeSizesAreRefusedByTheirKey)
{
    // The image has to exist: otherwise the heightfield cases would fail for want of it, and not
    // for the height limits that they are about.
    files.write("maps/flat.raw", std::string(4, '\0'));
    // The second error of a refused shape: the shape's creation names the bad key first, then the
    // rigid body's creation reports that it got no shape. Ghosts and characters have their own
    // wording of it.
    const std::string shapeFailed = "create -- Failed to create collision shape during rigid body creation.";
    struct Case
    {
        std::string keys;
        // The full list in order, so an extra error fails the case too. Bad masses and wheel
        // vectors give a single error, with no shape failure after it.
        std::vector<std::string> errors;
    } cases[] = {
        {"type = RIGID_BODY\nshape = BOX\nextents = 1, -2, 1",
         {"create -- Collision shape 'extents' must be finite and not negative.", shapeFailed}},
        {"type = RIGID_BODY\nshape = BOX\nextents = 1, 1, inf",
         {"create -- Collision shape 'extents' must be finite and not negative.", shapeFailed}},
        {"type = RIGID_BODY\nshape = BOX\nextents = 1, 1, 1\ncenter = nan, 0, 0",
         {"create -- Collision shape 'center' must be finite.", shapeFailed}},
        {"type = RIGID_BODY\nshape = SPHERE\nradius = -0.5",
         {"create -- Collision shape 'radius' must be finite and not negative.", shapeFailed}},
        {"type = GHOST_OBJECT\nshape = SPHERE\nradius = nan",
         {"create -- Collision shape 'radius' must be finite and not negative.",
          "create -- Failed to create collision shape during ghost object creation."}},
        {"type = RIGID_BODY\nshape = CAPSULE\nradius = 0.5\nheight = -2",
         {"create -- Collision shape 'height' must be finite and not negative.", shapeFailed}},
        {"type = CHARACTER\nshape = CAPSULE\nradius = inf\nheight = 2",
         {"create -- Collision shape 'radius' must be finite and not negative.",
          "create -- Failed to create collision shape during physics character creation."}},
        {"type = RIGID_BODY\nshape = HEIGHTFIELD\nimage = maps/flat.raw\nwidth = 2\nheight = 2\nmaxHeight = nan",
         {"create -- Collision shape 'maxHeight' must be finite and not below 'minHeight'.", shapeFailed}},
        {"type = RIGID_BODY\nshape = HEIGHTFIELD\nimage = maps/flat.raw\nwidth = 2\nheight = 2\nminHeight = 3\n"
         "maxHeight = 1",
         {"create -- Collision shape 'maxHeight' must be finite and not below 'minHeight'.", shapeFailed}},
        {"type = RIGID_BODY\nshape = HEIGHTFIELD\nimage = maps/flat.raw\nwidth = 2\nheight = 2\nminHeight = -inf",
         {"create -- Collision shape 'minHeight' must be finite.", shapeFailed}},
        {"type = RIGID_BODY\nshape = BOX\nmass = -1",
         {"create -- Failed to load physics rigid body 'node' from properties object; 'mass' must be 0 or a number "
          "from 1.17549e-38 to 1e+06."}},
        {"type = VEHICLE\nshape = BOX\nmass = nan",
         {"create -- Failed to load physics rigid body 'node' from properties object; 'mass' must be 0 or a number "
          "from 1.17549e-38 to 1e+06."}},
        {"type = CHARACTER\nshape = SPHERE\nmass = -80",
         {"create -- Failed to load physics character 'node' from properties object; 'mass' must be 0 or a number from "
          "1.17549e-38 to 1e+06."}},
        {"type = VEHICLE_WHEEL\nwheelDirection = 0, 0, 0",
         {"create -- Failed to load vehicle wheel 'node' from properties object; 'wheelDirection' must be a finite "
          "vector of finite length above 0."}},
        {"type = VEHICLE_WHEEL\nwheelAxle = 1, nan, 0",
         {"create -- Failed to load vehicle wheel 'node' from properties object; 'wheelAxle' must be a finite vector "
          "of finite length above 0."}},
    };
    LogCapture log;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.keys);
        // One capture serves all the cases, so the errors of the previous one must go first.
        log.clear();
        Node* node = makeNode();
        EXPECT_FALSE(attach(node, c.keys));
        EXPECT_EQ(log.errors(), c.errors);
    }
    // Checked once for the whole table: not one of the refused objects may have been left in the
    // world.
    EXPECT_EQ(PhysicsControllerAccess::worldObjectCount(physics), 0);

    // Made in code, a body of negative mass is refused as well.
    log.clear();
    // Passes by the properties parser, so the check has to sit in the rigid body itself as well.
    // The error therefore starts with PhysicsRigidBody and not with create.
    PhysicsRigidBody::Parameters negative(-1.0f);
    EXPECT_FALSE(makeNode()->setCollisionObject(PhysicsCollisionObject::RIGID_BODY,
                                                PhysicsCollisionShape::box(Vector3::one()), &negative));
    EXPECT_EQ(log.errors(),
              std::vector<std::string>{
                  "PhysicsRigidBody -- Rigid body 'node': mass must be 0 or a number from 1.17549e-38 to 1e+06; no "
                  "collision object is made."});
}

// A script may ask for an object of no node: nothing would place it (the
// first step read the missing node's place), and its errors name it by its
// node. Each kind is refused with one error and nothing is made.
TEST_F(PhysicsCollisionObjectTest, AnObjectForNoNodeIsNotMade)
{
    using Create = std::function<PhysicsCollisionObject*(Properties*)>;
    struct Case
    {
        const char* type;
        Create create;
        const char* error;
    } cases[] = {
        {"RIGID_BODY", [](Properties* p) { return PhysicsRigidBody::create(nullptr, p); },
         "create -- A rigid body needs a node."},
        {"GHOST_OBJECT", [](Properties* p) { return PhysicsGhostObject::create(nullptr, p); },
         "create -- A ghost object needs a node."},
        {"CHARACTER", [](Properties* p) { return PhysicsCharacter::create(nullptr, p); },
         "create -- A physics character needs a node."},
        // Its chassis is refused.
        {"VEHICLE", [](Properties* p) { return PhysicsVehicle::create(nullptr, p); },
         "create -- A rigid body needs a node."},
        {"VEHICLE_WHEEL", [](Properties* p) { return PhysicsVehicleWheel::create(nullptr, p); },
         "create -- A wheel needs a node."},
    };
    LogCapture log;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        log.clear();
        // One block of text serves each type, with a shape, a size and a mass that are valid, so
        // that the missing node is the one thing left to refuse.
        auto root = parseProperties(std::string("collisionObject\n{\ntype = ") + c.type +
                                    "\nshape = BOX\nextents = 1, 1, 1\nmass = 1\n}\n");
        // The first namespace under the root is the collisionObject block, which is what a create
        // function expects. The root stays in scope until the call is done.
        EXPECT_FALSE(c.create(root->getNextNamespace()));
        EXPECT_EQ(log.errors(), std::vector<std::string>{c.error});
    }
    // One ordinary frame of about 16.7 milliseconds, given directly to the controller. An object
    // without a node that had slipped into the world would be asked for its place here.
    physics->update(1000.0f / 60.0f);
    EXPECT_EQ(PhysicsControllerAccess::worldObjectCount(physics), 0);
}

}
