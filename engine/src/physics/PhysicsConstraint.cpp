// What constraints share: breaking impulse, enabling, and the frames placed from nodes and offsets.
#include "physics/PhysicsConstraint.h"

#include "app/Game.h"
#include "core/Logger.h"
#include "math/BoundingSphere.h"
#include "math/Matrix.h"
#include "physics/PhysicsController.h"
#include "physics/PhysicsRigidBody.h"
#include "physics/PhysicsSetting.h"
#include "physics/bullet.h"
#include "scene/Node.h"
#include "script/ScriptLifeline.h"

namespace gameplay
{

// Ties a Bullet constraint to its one or two bodies and turns world points or given offsets into
// the frames Bullet solves from. A world point goes through the inverse of the node's world
// matrix, is scaled back to world units and is then measured from the body's centre of mass; given
// offsets are just scaled. The constructor leaves _constraint null, so it has to be set before the
// impulse and enable calls, which use it unchecked. The destructor unlinks from the bodies' lists
// and the world before it frees the Bullet object.
PhysicsConstraint::PhysicsConstraint(PhysicsRigidBody* a, PhysicsRigidBody* b)
    : _a(a), _b(b), _constraint(nullptr), _inWorld(false)
{
}

PhysicsConstraint::~PhysicsConstraint()
{
    // Either body frees it when it goes: what a script keeps of it is empty from now on.
    const ScriptLifeline::Dying dying(this);
    if (_a)
        _a->removeConstraint(this);
    if (_b)
        _b->removeConstraint(this);
    Game* game = Game::getInstance();
    if (PhysicsController* controller = game ? game->getPhysicsController() : nullptr)
        controller->removeConstraint(this);
    // Freed last: removeConstraint() on the controller still hands this pointer to Bullet when the
    // world holds the constraint.
    delete _constraint;
}

std::string constraintName(const PhysicsRigidBody* a, const PhysicsRigidBody* b)
{
    const std::string joining = std::string("Constraint joining '") + a->getNode()->getId() + "'";
    return b ? joining + " and '" + b->getNode()->getId() + "'" : joining + " to the world";
}

std::string objectName(const PhysicsConstraint* constraint)
{
    return constraintName(constraint->_a, constraint->_b);
}

float PhysicsConstraint::getBreakingImpulse() const
{
    return _constraint->getBreakingImpulseThreshold();
}

void PhysicsConstraint::setBreakingImpulse(float impulse)
{
    // Bullet breaks a constraint whose impulse passes the threshold in size:
    // below 0 it would break at once, and -inf makes both bodies NaN first.
    if (refusedConstraintSetting(__func__, this, "breaking impulse", impulse, NumberRule::BREAKING))
        return;
    _constraint->setBreakingImpulseThreshold(impulse);
}

bool PhysicsConstraint::isEnabled() const
{
    return _constraint->isEnabled();
}

void PhysicsConstraint::setEnabled(bool enabled)
{
    _constraint->setEnabled(enabled);
}

Vector3 PhysicsConstraint::centerOfMassMidpoint(const Node* a, const Node* b)
{
    const Vector3 centerA = getWorldCenterOfMass(a);
    const Vector3 centerB = getWorldCenterOfMass(b);
    return centerA + (centerB - centerA) * 0.5f;
}

Vector3 PhysicsConstraint::getWorldCenterOfMass(const Node* node)
{
    const BoundingSphere& sphere = node->getBoundingSphere();
    // Only a sphere that is exactly zero in all four values counts as missing; one of radius 0 at
    // (0, 2, 0) still gives its centre.
    if (sphere.center.x == 0.0f && sphere.center.y == 0.0f && sphere.center.z == 0.0f && sphere.radius == 0.0f)
    {
        GP_WARN("Node %s' has no bounding volume - center of mass is defaulting to local coordinate origin.",
                node->getId());
        Vector3 position;
        node->getWorldMatrix().transformPoint(Vector3::zero(), &position);
        return position;
    }
    return sphere.center;
}

// The world point in the node's own (scaled) frame.
static Matrix pointInNode(const Node* node, const Vector3& point)
{
    Matrix inverse;
    node->getWorldMatrix().invert(&inverse);
    Matrix translation;
    Matrix::createTranslation(point, &translation);
    Matrix local;
    Matrix::multiply(inverse, translation, &local);
    return local;
}

static Vector3 worldScale(const Node* node)
{
    Vector3 scale;
    node->getWorldMatrix().getScale(&scale);
    return scale;
}

static Vector3 scaled(const Vector3& v, const Vector3& scale)
{
    return Vector3(v.x * scale.x, v.y * scale.y, v.z * scale.z);
}

Quaternion PhysicsConstraint::getRotationOffset(const Node* node, const Vector3& point)
{
    Quaternion rotation;
    // The point's matrix is a pure translation, so what is left is the inverse of the node's world
    // rotation: the frame ends up aligned with the world axes.
    pointInNode(node, point).getRotation(&rotation);
    return rotation;
}

Vector3 PhysicsConstraint::getTranslationOffset(const Node* node, const Vector3& point)
{
    Vector3 translation;
    // The inverse matrix has divided by the node's scale. For a node at x = 1 scaled by 2 and a
    // point at x = 5, the local x is (5 - 1) / 2 = 2, and scaling gives back 4 world units.
    pointInNode(node, point).getTranslation(&translation);
    // Bullet bodies carry no scale.
    return addCenterOfMassOffset(node, scaled(translation, worldScale(node)));
}

Vector3 PhysicsConstraint::addCenterOfMassOffset(const Node* node, const Vector3& v)
{
    const PhysicsCollisionObject* object = node->getCollisionObject();
    if (!object || !object->_motionState)
        return v;
    return v + object->_motionState->getCenterOfMassOffset();
}

btTransform PhysicsConstraint::getLocalFrame(const Node* node, const Vector3& point)
{
    return btTransform(toBullet(getRotationOffset(node, point)), toBullet(getTranslationOffset(node, point)));
}

btRigidBody& PhysicsConstraint::getBulletBody(PhysicsRigidBody* body)
{
    // upcast() gives null for a Bullet object that is not a rigid body, so the body must already
    // have its btRigidBody.
    return *btRigidBody::upcast(body->getBulletObject());
}

btTransform PhysicsConstraint::getFrame(const Node* node, const Quaternion& rotationOffset,
                                        const Vector3& translationOffset)
{
    return btTransform(toBullet(rotationOffset), toBullet(scaled(translationOffset, worldScale(node))));
}

}
