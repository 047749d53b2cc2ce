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
    physics->removeStatusListener(&second);
    physics->addScriptCallback("statusEvent", "onStatus");
    game->take();

    step();
    EXPECT_TRUE(take().empty());  // an empty world stays deactivated

    boxNode(Vector3(0, -0.5f, 0), PhysicsCollisionObject::RIGID_BODY, Vector3(10, 1, 10));
    boxNode(Vector3(0, 2, 0), PhysicsCollisionObject::RIGID_BODY, Vector3::one(), 1.0f);
    step();
    EXPECT_EQ(take(), (std::vector<std::string>{"ACTIVATED", "ACTIVATED"}));
    EXPECT_EQ(game->take(), std::vector<std::string>{"script onStatus(ACTIVATED)"});
    step(30);
    EXPECT_TRUE(take().empty());

    // The body lands and, after Bullet's two seconds of rest, the world sleeps.
    step(400);
    EXPECT_EQ(take(), (std::vector<std::string>{"DEACTIVATED", "DEACTIVATED"}));
    EXPECT_EQ(game->take(), std::vector<std::string>{"script onStatus(DEACTIVATED)"});
}

TEST_F(PhysicsControllerTest, AListenerLeavesTheControllerWhenItGoes)
{
    Node* node = boxNode(Vector3::zero(), PhysicsCollisionObject::RIGID_BODY, Vector3::one(), 1.0f);
    {
        // Added twice, it leaves twice.
        StatusRecorder gone(&told);
        physics->addStatusListener(&gone);
        physics->addStatusListener(&gone);
    }
    StatusRecorder staying(&told);
    physics->addStatusListener(&staying);
    step();
    EXPECT_EQ(take(), std::vector<std::string>{"ACTIVATED"});
    (void)node;
}

TEST_F(PhysicsControllerTest, ObjectsOutliveTheWorld)
{
    Node* body = boxNode(Vector3::zero(), PhysicsCollisionObject::RIGID_BODY, Vector3::one(), 1.0f);
    Node* ghost = boxNode(Vector3(0.5f, 0, 0), PhysicsCollisionObject::GHOST_OBJECT);
    ghost->getCollisionObject()->addCollisionListener("onHit");
    EXPECT_TRUE(ghost->getCollisionObject()->collidesWith(body->getCollisionObject()));
    EXPECT_EQ(gameplay::PhysicsControllerAccess::worldObjectCount(physics), 2);

    physics->finalize();
    EXPECT_EQ(gameplay::PhysicsControllerAccess::worldObjectCount(physics), -1);
    EXPECT_FALSE(ghost->getCollisionObject()->collidesWith(body->getCollisionObject()));
    step();
    body->setActive(false);
    body->setActive(true);
    ghost->setTranslation(3, 0, 0);
    body->setCollisionObject(PhysicsCollisionObject::NONE, PhysicsCollisionShape::box());

    // A new world: the old object is not in it and leaves it alone when it goes.
    physics->initialize();
    Node* other = boxNode(Vector3::zero(), PhysicsCollisionObject::GHOST_OBJECT);
    EXPECT_EQ(gameplay::PhysicsControllerAccess::worldObjectCount(physics), 1);
    ghost->setCollisionObject(PhysicsCollisionObject::NONE, PhysicsCollisionShape::box());
    EXPECT_EQ(gameplay::PhysicsControllerAccess::worldObjectCount(physics), 1);
    EXPECT_TRUE(other->getCollisionObject()->getBulletObject()->getBroadphaseHandle());

    // And the game may go before its nodes do.
    Node* last = Node::create("last");
    last->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::box(Vector3::one()));
    last->getCollisionObject()->addCollisionListener("onHit");
    gameplay::Platform::shutdownInternal();
    EXPECT_EQ(game->getPhysicsController(), nullptr);
    EXPECT_FALSE(last->getCollisionObject()->collidesWith(other->getCollisionObject()));
    last->release();
}

}
