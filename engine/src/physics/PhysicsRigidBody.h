#ifndef GAMEPLAY_PHYSICSRIGIDBODY_H_
#define GAMEPLAY_PHYSICSRIGIDBODY_H_

#include "math/Vector3.h"
#include "physics/PhysicsCollisionObject.h"
#include "scene/Transform.h"

#include <memory>
#include <vector>

class btRigidBody;

namespace gameplay
{

class PhysicsConstraint;
class PhysicsVehicle;
class Properties;

/**
 * A simulated solid on a node: static with mass 0, dynamic otherwise, or
 * kinematic (following its node) with the kinematic flag.
 *
 * A dynamic body writes its simulated place to its node; a kinematic one
 * reads its node at every physics step. A body whose shape is a height field
 * answers height queries, rescales its shape when its node moves, and widens
 * it to take a height set into its field (HeightField::setHeight). Such a
 * height wakes the bodies over the cells about the place and drops the
 * contacts the field had with them and with characters there, so that they
 * fall into ground set lower; ground set higher lifts a body, a car (by its
 * wheels) or a character standing there by at most the rise, onto the new
 * surface. What rests on a lifted body is not lifted with it.
 * Destroying a body deletes the constraints that join it.
 */
class PhysicsRigidBody : public PhysicsCollisionObject, public Transform::Listener
{
    friend class Node;
    friend class PhysicsVehicle;
    friend class PhysicsCharacter;
    friend class PhysicsConstraint;
    friend class PhysicsController;

public:
    /** How a body moves; copied by value. */
    class Parameters
    {
    public:
        /** Mass 0 (static), friction 0.5, no restitution or damping, not kinematic, unit factors. */
        Parameters();

        explicit Parameters(float mass, float friction = 0.5f, float restitution = 0.0f, float linearDamping = 0.0f,
                            float angularDamping = 0.0f, bool kinematic = false,
                            const Vector3& anisotropicFriction = Vector3::one(),
                            const Vector3& linearFactor = Vector3::one(),
                            const Vector3& angularFactor = Vector3::one());

        float mass;
        float friction;
        float restitution;
        float linearDamping;
        float angularDamping;
        bool kinematic;
        Vector3 anisotropicFriction;
        Vector3 linearFactor;
        Vector3 angularFactor;
    };

    ~PhysicsRigidBody() override;

    /**
     * A body from a "collisionObject" namespace whose "type" is typeName, in
     * group 1 with mask -1; the caller owns it. The keys "mass", "friction",
     * "restitution", "linearDamping", "angularDamping", "kinematic",
     * "anisotropicFriction", "gravity", "angularFactor" and "linearFactor"
     * are read in file order (the last of a repeated key wins); others are
     * skipped. Null after an error, also for a friction or damping that is
     * no finite number, a mass that is not 0 or from MIN_DIVISOR to
     * MAX_MASS, a restitution, factors or an anisotropic friction outside 0
     * to 1, or a gravity longer than MAX_GRAVITY; the
     * error names the key. A body made in code refuses its parameters by the
     * same rules, and a shape whose inertia at its mass Bullet cannot invert
     * (a part above 0 but a denormal), or, when it moves, one reaching past
     * MAX_MOVING_RADIUS (PhysicsSetting.h). Null, with an error, without a
     * node.
     */
    static PhysicsRigidBody* create(Node* node, Properties* properties, const char* typeName = "RIGID_BODY");

    Type getType() const override;

    btCollisionObject* getBulletObject() const override;

    // Forces and impulses wake the body; vectors of squared length 1e-6 or less are ignored.
    // Refused with an error: vectors that are not finite, and those that would give the body
    // a speed past MAX_SPEED or turn it so fast that a point of its shape moves faster than
    // MAX_SPEED (a force acting on the frame's ten steps, a push at an offset turning it too).
    void applyForce(const Vector3& force, const Vector3* relativePosition = nullptr);
    void applyImpulse(const Vector3& impulse, const Vector3* relativePosition = nullptr);
    void applyTorque(const Vector3& torque);
    void applyTorqueImpulse(const Vector3& torque);

    /**
     * A kinematic body follows its node and never sleeps. Its node counts its
     * parent in its world matrix, unlike a dynamic or static body's: a switch
     * tells the node's transform listeners.
     */
    void setKinematic(bool kinematic);

    /** As the base operation; enabling also puts the body back where its node is. */
    void setEnabled(bool enable);

    /**
     * The height of a height-field body's surface under the world point
     * (x, z), relative to the node's origin, in world units. 0, with a
     * warning, for a body of any other shape.
     */
    float getHeight(float x, float z) const;

    float getMass() const;
    // The setters below refuse, with an error, a number or vector that is not finite (a gravity
    // also when it is longer than MAX_GRAVITY; a restitution, the factors and the anisotropic
    // friction when outside 0 to 1): the body keeps its own.
    float getFriction() const;
    void setFriction(float friction);
    float getRestitution() const;
    void setRestitution(float restitution);
    float getLinearDamping() const;
    float getAngularDamping() const;
    void setDamping(float linearDamping, float angularDamping);

    // The velocity setters do not wake a sleeping body. A linear velocity past MAX_SPEED, or an
    // angular one that moves a point of the body's shape faster than that, is refused with an
    // error.
    Vector3 getLinearVelocity() const;
    void setLinearVelocity(const Vector3& velocity);
    void setLinearVelocity(float x, float y, float z);
    Vector3 getAngularVelocity() const;
    void setAngularVelocity(const Vector3& velocity);
    void setAngularVelocity(float x, float y, float z);

    /** Anisotropic friction is on exactly when a component differs from 1. */
    Vector3 getAnisotropicFriction() const;
    void setAnisotropicFriction(const Vector3& friction);
    void setAnisotropicFriction(float x, float y, float z);

    /** The body's own gravity, which the world's gravity no longer replaces once set. */
    Vector3 getGravity() const;
    void setGravity(const Vector3& gravity);
    void setGravity(float x, float y, float z);

    Vector3 getLinearFactor() const;
    void setLinearFactor(const Vector3& factor);
    void setLinearFactor(float x, float y, float z);
    Vector3 getAngularFactor() const;
    void setAngularFactor(const Vector3& factor);
    void setAngularFactor(float x, float y, float z);

    /** As for any collision object: mass 0 and not kinematic. */
    bool isStatic() const;

    /** Height fields and meshes take no constraints. */
    bool supportsConstraints() const;

    /** For a height-field body: rescales the shape with its node. */
    void transformChanged(Transform* transform, long cookie) override;

private:
    // The body is in the world, enabled, unless its mass, another number of
    // its parameters or its shape is unusable, or its node's place is not
    // finite: then it has no Bullet body and the node drops it.
    PhysicsRigidBody(Node* node, const PhysicsCollisionShape::Definition& shape, const Parameters& parameters,
                     int group = 1, int mask = -1);

    /** Records a constraint that joins this body; recording it twice makes two entries. */
    void addConstraint(PhysicsConstraint* constraint);

    /** Forgets the first entry of the constraint; nothing while the body is being destroyed. */
    void removeConstraint(PhysicsConstraint* constraint);

    /** The constraints that join this body. */
    const std::vector<PhysicsConstraint*>& constraints() const;

    // Checks the heights set into a height-field body's field, and widens its shape to take them.
    class HeightWatch;

    btRigidBody* _body;
    float _mass;
    std::vector<PhysicsConstraint*> _constraints;
    bool _inDestruction;
    // The vehicle this body carries as its chassis; null for any other body.
    PhysicsVehicle* _vehicle;
    std::unique_ptr<HeightWatch> _heightWatch;
};

}

#endif
