#ifndef GAMEPLAY_PHYSICSVEHICLE_H_
#define GAMEPLAY_PHYSICSVEHICLE_H_

#include "math/Vector3.h"
#include "physics/PhysicsCollisionObject.h"
#include "physics/PhysicsRigidBody.h"

#include <vector>

class btRaycastVehicle;

namespace gameplay
{

class Properties;
class PhysicsVehicleWheel;
class VehicleNotMeRaycaster;

/**
 * A ray-cast vehicle: a chassis rigid body carried by Bullet's ray-cast
 * vehicle, whose wheels are suspension rays. Y is up and the chassis drives
 * along its node's +Z axis.
 *
 * Wheels are collision objects of their own nodes (PhysicsVehicleWheel) that
 * find the vehicle near them in the scene graph when they are made, so the
 * vehicle comes first. Its owner calls update once a frame with the driver's
 * steering, braking and driving; the tuning values reduce or boost them with
 * speed and add a downforce. The steerable wheels steer; the others drive and
 * brake.
 *
 * Collision listeners on the vehicle hear its chassis' contacts, and other
 * objects' listeners hear the vehicle where its chassis touches them. Rays
 * and sweeps report the chassis body itself.
 */
class PhysicsVehicle : public PhysicsCollisionObject
{
    friend class Node;
    // It takes the Bullet vehicle out of the world while the chassis is out.
    friend class PhysicsController;
    friend class PhysicsVehicleWheel;
    // A height field lifts the vehicle by its wheels.
    friend class PhysicsRigidBody;
    // Tests look at the Bullet vehicle and the raycaster through it.
    friend struct PhysicsVehicleAccess;

public:
    /** How driver inputs change with speed; speeds in km/h. */
    struct Tuning
    {
        float steeringGain = 0.5f;
        float brakingForce = 350.0f;
        float drivingForce = 2000.0f;
        /** 0 turns the steering reduction off. */
        float steerdownSpeed = 0.0f;
        float steerdownGain = 1.0f;
        /** A full speed not above the start turns the fade off. */
        float brakedownStart = 1000.0f;
        float brakedownFull = 0.0f;
        float drivedownStart = 1000.0f;
        float drivedownFull = 0.0f;
        /** 0 turns boosting off. */
        float boostSpeed = 0.0f;
        float boostGain = 1.0f;
        float downforce = 0.0f;
    };

    /** The driver inputs of one frame after the tuning, and the downforce on the chassis. */
    struct Controls
    {
        float steering;
        float braking;
        float driving;
        Vector3 downforce;
    };

    /**
     * Turns a frame's driver inputs into the values given to the wheels:
     * smooths the speed (km/h) into speedSmooth (a rise at once, a fall with
     * a response of 1200 ms), computes the downforce (none for a frame of no
     * time), and reduces or boosts steering, driving and braking by speed.
     * Braking wins over driving. Touches no physics.
     */
    static Controls computeControls(const Tuning& tuning, float speedKph, float* speedSmooth, float elapsedTime,
                                    float steering, float braking, float driving);

    /** Leaves the world first; its wheels stay on their nodes, unbound. */
    ~PhysicsVehicle() override;

    /**
     * A vehicle from a "collisionObject" namespace whose "type" is "VEHICLE":
     * the chassis from the rigid-body keys and the shape, then the tuning
     * keys ("steeringGain", "brakingForce", "drivingForce", "steerdownSpeed",
     * "steerdownGain", "brakedownStart", "brakedownFull", "drivedownStart",
     * "drivedownFull", "boostSpeed", "boostGain", "downforce") in file order.
     * The caller owns it. Null when the chassis cannot be made (also without
     * a node), and, after an error naming the key, when a tuning value is
     * not a finite number.
     */
    static PhysicsVehicle* create(Node* node, Properties* properties);

    Type getType() const override;

    /** The chassis body. */
    btCollisionObject* getBulletObject() const override;

    /**
     * One frame: elapsedTime in milliseconds, the inputs from -1 to 1 (braking
     * and driving from 0). A frame with an argument that is not finite is
     * ignored with an error; one whose forces overflow (a huge downforce at
     * speed) applies none, with an error.
     */
    void update(float elapsedTime, float steering, float braking, float driving);

    /** Stops the chassis at once (without waking it) and forgets the smoothed speed. */
    void reset();

    /** Binds a wheel: it gets the next index and a Bullet wheel of its own. */
    void addWheel(PhysicsVehicleWheel* wheel);

    /** The number of wheels ever bound, including those destroyed since. */
    unsigned int getNumWheels() const;

    /** Null for a wheel destroyed since, and, with an error, for an index at or past the count. */
    PhysicsVehicleWheel* getWheel(unsigned int index);

    PhysicsRigidBody* getRigidBody() const;

    /**
     * Takes the chassis, and the Bullet vehicle that drives it, out of the
     * world or puts them back; out of it the vehicle neither moves nor
     * gathers speed.
     */
    void setEnabled(bool enable);

    /** Signed: negative when reversing. */
    float getSpeedKph() const;
    float getSpeedSmoothKph() const;

    // The tuning setters refuse, with an error, a number that is not finite: the vehicle keeps its own.
    float getSteeringGain() const;
    void setSteeringGain(float gain);
    float getBrakingForce() const;
    void setBrakingForce(float force);
    float getDrivingForce() const;
    void setDrivingForce(float force);
    float getSteerdownSpeed() const;
    float getSteerdownGain() const;
    void setSteerdown(float speed, float gain);
    float getBrakedownStart() const;
    float getBrakedownFull() const;
    void setBrakedown(float start, float full);
    float getDrivedownStart() const;
    float getDrivedownFull() const;
    void setDrivedown(float start, float full);
    float getBoostSpeed() const;
    float getBoostGain() const;
    void setBoost(float speed, float gain);
    float getDownforce() const;
    void setDownforce(float downforce);

private:
    // Makes its own chassis in group 1 with mask -1.
    PhysicsVehicle(Node* node, const PhysicsCollisionShape::Definition& shape,
                   const PhysicsRigidBody::Parameters& parameters);

    // Takes the chassis.
    PhysicsVehicle(Node* node, PhysicsRigidBody* rigidBody);

    PhysicsVehicle(const PhysicsVehicle&) = delete;
    PhysicsVehicle& operator=(const PhysicsVehicle&) = delete;

    // Builds the Bullet vehicle on the chassis and puts it into the world.
    void initialize();

    // A destroyed wheel leaves its slot empty: Bullet cannot remove its wheel.
    void removeWheel(unsigned int index);

    Tuning _tuning;
    float _speedSmoothed;
    PhysicsRigidBody* _rigidBody;
    VehicleNotMeRaycaster* _raycaster;
    btRaycastVehicle* _vehicle;
    std::vector<PhysicsVehicleWheel*> _wheels;
};

}

#endif
