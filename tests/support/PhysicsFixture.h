#ifndef GAMEPLAY_TEST_PHYSICSFIXTURE_H_
#define GAMEPLAY_TEST_PHYSICSFIXTURE_H_

#include "physics/PhysicsCollisionObject.h"
#include "physics/PhysicsConstraint.h"
#include "physics/PhysicsController.h"
#include "physics/PhysicsGhostObject.h"
#include "physics/PhysicsRigidBody.h"
#include "physics/bullet.h"
#include "scene/Node.h"

#include "LogCapture.h"
#include "PropertiesText.h"
#include "TestGame.h"

#include <string>
#include <vector>

namespace gameplay
{

/** The controller's shape builders and cache, which only collision objects use. */
struct PhysicsControllerAccess
{
    static PhysicsCollisionShape* createShape(PhysicsController* controller, Node* node,
                                              const PhysicsCollisionShape::Definition& shape, Vector3* offset,
                                              bool dynamic)
    {
        return controller->createShape(node, shape, offset, dynamic);
    }

    static PhysicsCollisionShape* createBox(PhysicsController* controller, const Vector3& halfExtents)
    {
        return controller->createBox(halfExtents);
    }

    static PhysicsCollisionShape* createSphere(PhysicsController* controller, float radius)
    {
        return controller->createSphere(radius);
    }

    static PhysicsCollisionShape* createCapsule(PhysicsController* controller, float radius, float height,
                                                const Vector3& scale)
    {
        const Vector3 size = PhysicsController::capsuleSize(radius, height, scale);
        return controller->createCapsule(size.x, size.y);
    }

    static PhysicsCollisionShape* createMesh(PhysicsController* controller, Bundle::MeshData* data,
                                             const Vector3& scale, bool dynamic)
    {
        return controller->createMesh(data, "res/test.gpb#mesh", scale, dynamic);
    }

    static void releaseShape(PhysicsController* controller, PhysicsCollisionShape* shape)
    {
        controller->releaseShape(shape);
    }

    static size_t cachedShapeCount(const PhysicsController* controller) { return controller->_shapes.size(); }

    /** The number of Bullet objects in the world; -1 without a world. */
    static int worldObjectCount(const PhysicsController* controller)
    {
        return controller->_world ? controller->_world->getNumCollisionObjects() : -1;
    }

    /** The Bullet world; null without one. */
    static btDiscreteDynamicsWorld* world(const PhysicsController* controller) { return controller->_world.get(); }

    static btCollisionShape* bulletShape(const PhysicsCollisionShape* shape) { return shape->_shape; }

    /** The Bullet constraint of a constraint, as its Bullet class T. */
    template <class T>
    static T* bulletConstraint(const PhysicsConstraint* constraint)
    {
        return static_cast<T*>(constraint->_constraint);
    }

    static btStridingMeshInterface* meshInterface(const PhysicsCollisionShape* shape)
    {
        return shape->_meshInterface;
    }
};

namespace test
{

/** The Bullet rigid body behind a collision object; null when it is not one. */
inline btRigidBody* bulletBody(PhysicsCollisionObject* object)
{
    return btRigidBody::upcast(object->getBulletObject());
}

/**
 * A listener of a node's moves that drops the collision object of another
 * node (by default the same one) the first time it is told, and counts the
 * times it is told.
 */
class DropOnMove : public Transform::Listener
{
public:
    explicit DropOnMove(Node* listened, Node* dropped = nullptr) : _listened(listened), _dropped(dropped ? dropped : listened)
    {
        _listened->addListener(this);
    }

    ~DropOnMove() override { _listened->removeListener(this); }

    void transformChanged(Transform*, long) override
    {
        if (told++ == 0)
            _dropped->setCollisionObject(PhysicsCollisionObject::NONE, PhysicsCollisionShape::box());
    }

    int told = 0;

private:
    Node* _listened;
    Node* _dropped;
};

/**
 * A running headless game, so collision objects find the physics
 * controller, and nodes that are released before the game shuts down.
 */
class PhysicsFixture : public GameFixture
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(run(), 0);
        physics = game->getPhysicsController();
        ASSERT_NE(physics, nullptr);
    }

    ~PhysicsFixture() override
    {
        for (Node* node : _nodes)
            node->release();
    }

    /** A node at translation that the fixture releases. */
    Node* makeNode(const Vector3& translation = Vector3::zero(), const char* id = "node")
    {
        Node* node = Node::create(id);
        node->setTranslation(translation);
        _nodes.push_back(node);
        return node;
    }

    /** A new child of parent at place, or, without a parent, a new node that the fixture releases. */
    Node* child(Node* parent, const Vector3& place = Vector3::zero(), const char* id = "node")
    {
        if (!parent)
            return makeNode(place, id);
        Node* node = Node::create(id);
        node->setTranslation(place);
        parent->addChild(node);
        node->release();
        return node;
    }

    /** Gives node the collision object of a "collisionObject" namespace written as text (without the braces). */
    static PhysicsCollisionObject* attach(Node* node, const std::string& keys)
    {
        auto root = parseProperties("collisionObject\n{\n" + keys + "\n}\n");
        return node->setCollisionObject(root->getNextNamespace());
    }

    /** A node at translation with a box of the given full extents. */
    Node* boxNode(const Vector3& translation, PhysicsCollisionObject::Type type, const Vector3& extents = Vector3::one(),
                  float mass = 0.0f)
    {
        Node* node = makeNode(translation);
        PhysicsRigidBody::Parameters parameters(mass);
        node->setCollisionObject(type, PhysicsCollisionShape::box(extents), &parameters);
        return node;
    }

    /** Steps the controller n frames of 1/60 s. */
    void step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            physics->update(1000.0f / 60.0f);
    }

    /** A rigid body of the given shape at translation; static with mass 0. */
    PhysicsRigidBody* rigidBody(const Vector3& translation, const PhysicsCollisionShape::Definition& shape,
                                float mass = 0.0f, const char* id = "node")
    {
        PhysicsRigidBody::Parameters parameters(mass);
        PhysicsCollisionObject* object =
            makeNode(translation, id)->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, shape, &parameters);
        return object ? object->asRigidBody() : nullptr;
    }

    static Vector3 bulletOrigin(const PhysicsCollisionObject* object)
    {
        return toVector3(object->getBulletObject()->getWorldTransform().getOrigin());
    }

    PhysicsController* physics = nullptr;

private:
    std::vector<Node*> _nodes;
};

}
}

#endif
