#ifndef GAMEPLAY_PHYSICSVEHICLEWHEEL_H_
#define GAMEPLAY_PHYSICSVEHICLEWHEEL_H_

#include "math/Quaternion.h"
#include "math/Vector3.h"
#include "physics/PhysicsCollisionObject.h"
#include "physics/PhysicsRigidBody.h"

struct btWheelInfo;

namespace gameplay
{

class Properties;
class PhysicsVehicle;

/**
 * One wheel of a ray-cast vehicle, on its own node so that a wheel model can
 * be drawn there. It has no shape and no body: its suspension and tyre
 * settings live in the vehicle's Bullet wheel.
 *
 * When made, the wheel looks for a vehicle among the siblings of its node
 * and of its node's ancestors (with their subtrees; previous siblings first,
 * nearest first) and binds to the first one found, for good. The vehicle's
 * update then places the wheel's node at the simulated wheel, in the frame
 * of the vehicle node's parent, moving it only up and down its strut.
 *
 * A wheel that found no vehicle, or whose vehicle is gone, is unbound: its
 * setters do nothing, its getters give a new wheel's values, update and
 * transform do nothing and it has no Bullet object.
 *
 * A bound wheel stands for its vehicle's chassis in collision tests: a
 * listener on the wheel hears the chassis' contacts, named as the wheel's.
 *
 * Units are the world's: lengths in units, masses in the chassis' mass
 * units (kilograms, say), forces in mass units times units a second
 * squared (newtons). A strut pushes with (stiffness times its compression
 * minus damping times its speed) times the chassis' mass, at most its
 * force cap: stiffness is in 1/s^2 and damping in 1/s, per unit of the
 * chassis' mass, so a heavier car on the same struts sits and springs alike.
 *
 * - Force cap (strutForceMax): by default 7.5 times the chassis' mass
 *   (6,000 for 800 kg), enough to hold the chassis at three times the
 *   earth's gravity on four wheels, so that cars of any mass on the same
 *   struts stand alike. A cap below a quarter of the chassis' weight lets
 *   a four-wheeled car lie on its chassis.
 * - Stiffness (strutStiffness): new wheels have 5.88. The setters take 0 to
 *   MAX_STRUT, but a step of 1/60 s follows only a soft strut: a car of
 *   2 x 0.6 x 4 on four wheels drives as tuned up to a stiffness of about
 *   50; from about 100 it hops and loses speed, and with its force cap
 *   raised it turns over from about 100 and is thrown into the air from
 *   about 3,000. Each strut's force is taken from its compression at the
 *   start of a step, and a stiff strut overshoots within the step.
 * - Damping (strutDampingCompression, strutDampingRelaxation): new wheels
 *   have 0.83 and 0.88; up to about 10 works, and from about 30 (force cap
 *   raised) a step's damping overshoots and turns the car over.
 */
class PhysicsVehicleWheel : public PhysicsCollisionObject
{
    friend class Node;
    friend class PhysicsVehicle;

public:
    /** Empties its slot in the vehicle; the Bullet wheel stays there. */
    ~PhysicsVehicleWheel() override;

    /**
     * A wheel from a "collisionObject" namespace (the node has checked its
     * "type"), bound when a vehicle is found; the caller owns it. The keys
     * "steerable", "wheelDirection", "wheelAxle", "strutConnectionOffset",
     * "strutRestLength", "strutTravelMax", "strutStiffness",
     * "strutDampingCompression", "strutDampingRelaxation", "strutForceMax",
     * "frictionBreakout", "wheelRadius" and "rollInfluence" apply in file
     * order ("strutConnectionOffset" from the settings before it). Null,
     * after an error naming the key, when a value breaks its setter's rule
     * below: every key is checked before the wheel is made, so a refused
     * wheel never joins a vehicle. Null, with an error, without a node.
     */
    static PhysicsVehicleWheel* create(Node* node, Properties* properties);

    Type getType() const override;

    /** The vehicle's chassis body; null while unbound. */
    btCollisionObject* getBulletObject() const override;

    /** Not supported: logs an error. A wheel is enabled with its vehicle. */
    void setEnabled(bool enable);

    bool isSteerable() const;
    void setSteerable(bool steerable);

    // Directions in the chassis' frame; a zero or endless one, or one whose length is not
    // finite, is refused with an error.
    void getWheelDirection(Vector3* direction) const;
    void setWheelDirection(const Vector3& direction);
    void getWheelAxle(Vector3* axle) const;
    void setWheelAxle(const Vector3& axle);

    /**
     * Where the strut meets the chassis, relative to a default point found
     * from the current direction, axle, rest length, radius and the wheel's
     * place beside the vehicle. An offset, or the point it gives, with a
     * part that is not from -MAX_LENGTH to MAX_LENGTH is refused with an
     * error.
     */
    void getStrutConnectionOffset(Vector3* offset) const;
    void setStrutConnectionOffset(const Vector3& offset);

    // Each setter below refuses, with an error, a value that is not finite; the rest length
    // and travel one outside 0 to MAX_LENGTH, the stiffness and damping ones outside 0 to
    // MAX_STRUT, the force one below 0, the radius one outside MIN_WHEEL_RADIUS to MAX_LENGTH
    // (Bullet divides by it) and the roll influence one outside 0 to 1 (PhysicsSetting.h):
    // the wheel keeps its own. An unbound wheel's getters give Bullet's values for a new
    // wheel, with a force cap of 6,000.
    float getStrutRestLength() const;
    void setStrutRestLength(float length);

    /** In units; Bullet keeps it in centimetres. */
    float getStrutTravelMax() const;
    void setStrutTravelMax(float travel);

    float getStrutStiffness() const;
    void setStrutStiffness(float stiffness);
    float getStrutDampingCompression() const;
    void setStrutDampingCompression(float damping);
    float getStrutDampingRelaxation() const;
    void setStrutDampingRelaxation(float damping);
    float getStrutForceMax() const;
    void setStrutForceMax(float force);
    float getFrictionBreakout() const;
    void setFrictionBreakout(float friction);
    float getWheelRadius() const;
    void setWheelRadius(float radius);
    float getRollInfluence() const;
    void setRollInfluence(float influence);

    /** Places node (normally the wheel's own) at the simulated wheel. */
    void transform(Node* node) const;

    /**
     * Reads the simulated wheel back and follows its suspension with a 60 ms
     * response (at once for a jump beyond twice the rest length); called by
     * the vehicle's update. elapsedTime in milliseconds.
     */
    void update(float elapsedTime);

private:
    // The shape and the parameters are not used: a wheel has neither.
    PhysicsVehicleWheel(Node* node, const PhysicsCollisionShape::Definition& shape,
                        const PhysicsRigidBody::Parameters& parameters);

    explicit PhysicsVehicleWheel(Node* node);

    PhysicsVehicleWheel(const PhysicsVehicleWheel&) = delete;
    PhysicsVehicleWheel& operator=(const PhysicsVehicleWheel&) = delete;

    // Finds a vehicle near the node and joins it.
    void findHost();

    // The first vehicle of a subtree that holds one, depth-first: the node's own, or the first in the
    // first child whose subtree holds one.
    static PhysicsVehicle* firstVehicle(Node* node);

    // Called by the vehicle: becomes its wheel at index and adds the Bullet wheel.
    void bind(PhysicsVehicle* host, unsigned int index);

    // Leaves the vehicle, whose slot for it empties.
    void unbind();

    // The Bullet wheel; null while unbound.
    btWheelInfo* info() const;

    Vector3 defaultConnectionPoint() const;

    // The initial offset placed by the vehicle node's matrix.
    Vector3 restPosition() const;

    PhysicsVehicle* _host;
    unsigned int _indexInHost;
    Vector3 _initialOffset;
    Vector3 _positionDelta;
    Quaternion _orientation;
};

}

#endif
