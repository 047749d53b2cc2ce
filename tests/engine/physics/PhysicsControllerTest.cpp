/*
 * Checks the controller's gravity, its status listeners, the lifetime of objects against that of
 * the world, and what happens when a callback asks for a finalize, an initialize or an update in
 * the middle of a step or ray test. Listeners here only write to a list or a counter owned by the
 * test, which then steps the world and reads back what was told. The world's object count, with -1
 * for no world, shows whether a world exists and what is in it.
 */
#include "physics/PhysicsController.h"

#include "app/Platform.h"

#include "MathExpect.h"
#include "PhysicsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gameplay;
using gameplay::test::expectVector;
using gameplay::test::LogCapture;

namespace
{

// Several recorders can share one list, so the number of entries is the number of listeners told.
// The list is not owned and must outlive the recorder.
class StatusRecorder : public PhysicsController::Listener
{
public:
    explicit StatusRecorder(std::vector<std::string>* told) : _told(told) {}

    void statusEvent(EventType type) override { _told->push_back(type == ACTIVATED ? "ACTIVATED" : "DEACTIVATED"); }

private:
    std::vector<std::string>* _told;
};

class PhysicsControllerTest : public gameplay::test::PhysicsFixture
{
protected:
    // Swapping empties the list, so each call returns only what was told since the last one.
    std::vector<std::string> take()
    {
        std::vector<std::string> taken;
        taken.swap(told);
        return taken;
    }

    std::vector<std::string> told;
};

TEST_F(PhysicsControllerTest, GravityIsStoredAndGivenToTheWorld)
{
    PhysicsController controller;
    expectVector(Vector3(0, -9.8f, 0), controller.getGravity());
    controller.setGravity(Vector3(0, 0, -1));  // no world yet: only stored
    expectVector(Vector3(0, 0, -1), controller.getGravity());

    physics->setGravity(Vector3(0, 0, -5));
    Node* node = makeNode();
    // The mass makes the body dynamic. Bullet hands the world's gravity to a body when it is
    // added, and leaves static ones out.
    PhysicsRigidBody::Parameters parameters(1.0f);
    PhysicsRigidBody* body =
        node->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::sphere(1.0f), &parameters)
            ->asRigidBody();
    expectVector(Vector3(0, 0, -5), body->getGravity());
}

TEST_F(PhysicsControllerTest, TheStatusIsToldWhenSomethingWakesAndWhenAllSleep)
{
    StatusRecorder first(&told);
    StatusRecorder second(&told);
    physics->addStatusListener(&first);
    physics->addStatusListener(&second);
    physics->addStatusListener(&second);
    // Adding a listener twice lists it twice, and one removal takes away one entry. One entry of
    // each recorder remains, hence the two messages per change below.
    physics->removeStatusListener(&second);
    physics->addScriptCallback("statusEvent", "onStatus");
    // Throws away what the game has recorded so far, so that later takes hold only the status
    // callbacks.
    game->take();

    step();
    EXPECT_TRUE(take().empty());  // an empty world stays deactivated

    // A static floor with its top at y = 0. The box made next has its underside at 1.5, so it
    // falls before it can rest.
    boxNode(Vector3(0, -0.5f, 0), PhysicsCollisionObject::RIGID_BODY, Vector3(10, 1, 10));
    boxNode(Vector3(0, 2, 0), PhysicsCollisionObject::RIGID_BODY, Vector3::one(), 1.0f);
    step();
    EXPECT_EQ(take(), (std::vector<std::string>{"ACTIVATED", "ACTIVATED"}));
    EXPECT_EQ(game->take(), std::vector<std::string>{"script onStatus(ACTIVATED)"});
    // Listeners hear of changes only: while the body stays awake, further steps add nothing.
    step(30);
    EXPECT_TRUE(take().empty());

    // The body lands and, after Bullet's two seconds of rest, the world sleeps.
    step(400);
    EXPECT_EQ(take(), (std::vector<std::string>{"DEACTIVATED", "DEACTIVATED"}));
    EXPECT_EQ(game->take(), std::vector<std::string>{"script onStatus(DEACTIVATED)"});
}

TEST_F(PhysicsControllerTest, AListenerLeavesTheControllerWhenItGoes)
{
    // A dynamic body is needed for the step to wake the world; an empty one would tell nobody
    // anything.
    Node* node = boxNode(Vector3::zero(), PhysicsCollisionObject::RIGID_BODY, Vector3::one(), 1.0f);
    {
        // Added twice, it leaves twice.
        StatusRecorder gone(&told);
        physics->addStatusListener(&gone);
        physics->addStatusListener(&gone);
    }
    // Writes to the same list as the destroyed recorder, so an entry left behind could not go
    // unnoticed. Exactly one message means both entries are gone.
    StatusRecorder staying(&told);
    physics->addStatusListener(&staying);
    step();
    EXPECT_EQ(take(), std::vector<std::string>{"ACTIVATED"});
    (void)node;
}

TEST_F(PhysicsControllerTest, ObjectsOutliveTheWorld)
{
    Node* body = boxNode(Vector3::zero(), PhysicsCollisionObject::RIGID_BODY, Vector3::one(), 1.0f);
    // The ghost spans x = 0 to 1 and the body -0.5 to 0.5, so they overlap and collidesWith has
    // something to find.
    Node* ghost = boxNode(Vector3(0.5f, 0, 0), PhysicsCollisionObject::GHOST_OBJECT);
    ghost->getCollisionObject()->addCollisionListener("onHit");
    EXPECT_TRUE(ghost->getCollisionObject()->collidesWith(body->getCollisionObject()));
    EXPECT_EQ(gameplay::PhysicsControllerAccess::worldObjectCount(physics), 2);

    physics->finalize();
    EXPECT_EQ(gameplay::PhysicsControllerAccess::worldObjectCount(physics), -1);
    EXPECT_FALSE(ghost->getCollisionObject()->collidesWith(body->getCollisionObject()));
    // With no world, stepping, switching the body off and on, and moving the ghost still have to
    // work. The body then loses its object while there is no world to take it from; the ghost
    // keeps its own for the next part.
    step();
    body->setActive(false);
    body->setActive(true);
    ghost->setTranslation(3, 0, 0);
    body->setCollisionObject(PhysicsCollisionObject::NONE, PhysicsCollisionShape::box());

    // A new world: the old object is not in it and leaves it alone when it goes.
    physics->initialize();
    Node* other = boxNode(Vector3::zero(), PhysicsCollisionObject::GHOST_OBJECT);
    // Only the new ghost counts: objects made for the old world are not carried over by
    // initialize.
    EXPECT_EQ(gameplay::PhysicsControllerAccess::worldObjectCount(physics), 1);
    ghost->setCollisionObject(PhysicsCollisionObject::NONE, PhysicsCollisionShape::box());
    EXPECT_EQ(gameplay::PhysicsControllerAccess::worldObjectCount(physics), 1);
    // Bullet clears an object's broadphase handle when it leaves the world, so a handle that is
    // still set shows that the old ghost's removal did not touch this one.
    EXPECT_TRUE(other->getCollisionObject()->getBulletObject()->getBroadphaseHandle());

    // And the game may go before its nodes do.
    Node* last = Node::create("last");
    // Created directly, so the test holds the reference and can release the node after the game
    // has shut down.
    last->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::box(Vector3::one()));
    last->getCollisionObject()->addCollisionListener("onHit");
    gameplay::Platform::shutdownInternal();
    EXPECT_EQ(game->getPhysicsController(), nullptr);
    // Without a controller the question is still allowed, and the answer is no.
    EXPECT_FALSE(last->getCollisionObject()->collidesWith(other->getCollisionObject()));
    last->release();
}

// Where a listener (or a hit filter) is told while the controller walks its
// world, and what it asks of the controller there.
enum class WalkPlace
{
    COLLISION,
    STATUS,
    RAY_TEST
};

enum class Asked
{
    NOTHING,
    FINALIZE,
    FINALIZE_AND_INITIALIZE,
    UPDATE
};

// Every callback leads to ask(), so one class can make the same request from a collision, a status
// change or a ray test's filter. Both listener bases have an EventType, which is why the
// signatures name theirs in full.
class Asker : public PhysicsCollisionObject::CollisionListener,
              public PhysicsController::Listener,
              public PhysicsController::HitFilter
{
public:
    Asker(PhysicsController* controller, Asked asked, int* told) : _controller(controller), _asked(asked), _told(told)
    {
    }

    void collisionEvent(PhysicsCollisionObject::CollisionListener::EventType, const PhysicsCollisionObject::CollisionPair&,
                        const Vector3&, const Vector3&) override
    {
        ask();
    }
    void statusEvent(PhysicsController::Listener::EventType) override { ask(); }
    // False keeps the object in the ray test, so the walk goes on after the request has been made.
    bool filter(PhysicsCollisionObject*) override
    {
        ask();
        return false;
    }

private:
    // Counts every call but acts only on the first, which finds the counter at 0. A ray past three
    // ghosts therefore leaves the count at 3 after a single request.
    void ask()
    {
        if ((*_told)++ > 0 || _asked == Asked::NOTHING)
            return;
        if (_asked == Asked::UPDATE)
        {
            _controller->update(16.0f);
            return;
        }
        // For a new world both calls come from the same callback, so the initialize arrives while
        // the old world is still being walked.
        _controller->finalize();
        if (_asked == Asked::FINALIZE_AND_INITIALIZE)
            _controller->initialize();
    }

    PhysicsController* _controller;
    Asked _asked;
    int* _told;
};

struct WalkCase
{
    const char* what;
    WalkPlace place;
    Asked asked;
    // The Bullet objects in the world once the walk has returned; -1 for no world.
    int worldObjects;
};

// GoogleTest finds this by its name and prints the row's description in place of its raw bytes.
void PrintTo(const WalkCase& c, std::ostream* out)
{
    *out << c.what;
}

class PhysicsWalkTest : public gameplay::test::PhysicsFixture, public ::testing::WithParamInterface<WalkCase>
{
};

// The walk under way (an update, a ray test) finishes on the world it began
// with: a finalize takes the world away once it has returned, an initialize
// after it makes a new, empty one then, and another update is refused.
TEST_P(PhysicsWalkTest, WhatAListenerAsksOfTheWorldWaitsForTheWalk)
{
    const WalkCase& row = GetParam();
    // Unit boxes half a unit apart: b overlaps both a and c, giving the two pairs the collision
    // listeners wait for.
    Node* a = boxNode(Vector3(0.0f, 0, 0), PhysicsCollisionObject::GHOST_OBJECT);
    Node* b = boxNode(Vector3(0.5f, 0, 0), PhysicsCollisionObject::GHOST_OBJECT);
    Node* c = boxNode(Vector3(1.0f, 0, 0), PhysicsCollisionObject::GHOST_OBJECT);
    // Wakes the world so that the status listeners are told. It is far above the ray, and as the
    // fourth object it makes up the 4 expected where the world is kept.
    boxNode(Vector3(0, 10, 0), PhysicsCollisionObject::RIGID_BODY, Vector3::one(), 1.0f);
    int asked = 0;
    int second = 0;
    // Only this one makes a request. The other just counts, which shows whether the walk carried
    // on afterwards.
    Asker asker(physics, row.asked, &asked);
    Asker after(physics, Asked::NOTHING, &second);
    // Two pairs, two status listeners: the second is told in the same walk.
    if (row.place == WalkPlace::COLLISION)
    {
        a->getCollisionObject()->addCollisionListener(&asker, b->getCollisionObject());
        c->getCollisionObject()->addCollisionListener(&after, b->getCollisionObject());
    }
    else if (row.place == WalkPlace::STATUS)
    {
        physics->addStatusListener(&asker);
        physics->addStatusListener(&after);
    }

    // Has to exist before the walk starts, to catch the warning given during it.
    LogCapture log;
    if (row.place == WalkPlace::RAY_TEST)
        EXPECT_TRUE(physics->rayTest(Ray(Vector3(-5, 0, 0), Vector3(1, 0, 0)), 20.0f, nullptr, &asker)) << row.what;
    else
        step();
    // The ray meets all three ghosts, the filter hearing of each.
    EXPECT_EQ(asked, row.place == WalkPlace::RAY_TEST ? 3 : 1) << row.what;
    // The second asker is not passed to the ray test, so it hears nothing there.
    EXPECT_EQ(second, row.place == WalkPlace::RAY_TEST ? 0 : 1) << row.what;
    EXPECT_EQ(PhysicsControllerAccess::worldObjectCount(physics), row.worldObjects) << row.what;
    const std::vector<std::string> refused{"update -- An update of the physics controller was asked for inside its own "
                                           "update or a ray or sweep test; it is ignored."};
    // The whole list is compared: a refused update warns exactly once, and the other requests must
    // not warn at all.
    EXPECT_EQ(log.warnings(), row.asked == Asked::UPDATE ? refused : std::vector<std::string>{}) << row.what;
    // This runs for every row, including those where neither was added as a status listener.
    physics->removeStatusListener(&asker);
    physics->removeStatusListener(&after);
}

INSTANTIATE_TEST_SUITE_P(
    Asked, PhysicsWalkTest,
    ::testing::Values(WalkCase{"finalize from a collision listener", WalkPlace::COLLISION, Asked::FINALIZE, -1},
                      WalkCase{"a new world from a collision listener", WalkPlace::COLLISION,
                               Asked::FINALIZE_AND_INITIALIZE, 0},
                      WalkCase{"an update from a collision listener", WalkPlace::COLLISION, Asked::UPDATE, 4},
                      WalkCase{"an update from a status listener", WalkPlace::STATUS, Asked::UPDATE, 4},
                      WalkCase{"finalize from a ray test's filter", WalkPlace::RAY_TEST, Asked::FINALIZE, -1},
                      WalkCase{"a new world from a ray test's filter", WalkPlace::RAY_TEST,
                               Asked::FINALIZE_AND_INITIALIZE, 0},
                      WalkCase{"an update from a ray test's filter", WalkPlace::RAY_TEST, Asked::UPDATE, 4}));

}
