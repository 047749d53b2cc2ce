#ifndef GAMEPLAY_PHYSICSSETTING_H_
#define GAMEPLAY_PHYSICSSETTING_H_

// The check the physics setters and readers share before they hand a number to Bullet.
#include "core/Logger.h"
#include "math/Quaternion.h"
#include "math/Vector3.h"

#include <cfloat>
#include <cmath>
#include <string>

namespace gameplay
{

/** The world advances in fixed steps of STEP_SECONDS, at most MAX_STEPS a frame. */
constexpr float STEP_SECONDS = 1.0f / 60.0f;
constexpr int MAX_STEPS = 10;

// Bullet works in floats and multiplies what it is handed into impulses,
// inertias, squared lengths and bounding boxes. Besides being finite, the
// numbers are kept inside these bounds, so that none of those products
// overflows from them alone and Bullet never divides by a denormal.

/** The largest size, offset or length limit: a world 2,000 km across, where floats still step by 1/16. */
constexpr float MAX_LENGTH = 1e6f;

/** The largest mass: Bullet's contacts stop holding a body on a floor at about 2e7 (one of 3e7 sinks through). */
constexpr float MAX_MASS = 1e6f;

/**
 * The largest strut stiffness or damping. Bullet takes them per unit of the
 * chassis's mass, multiplies them by the strut's compression or speed and by
 * the mass, and subtracts the two: past this the force overflows, and two
 * endless forces make NaN, which slips past the strut's force cap. At 1e6 a
 * strut already rings far faster than steps of 1/60 s can follow.
 */
constexpr float MAX_STRUT = 1e6f;

/** The smallest mass, inertia or height-field scale above 0: Bullet divides by them. */
constexpr float MIN_DIVISOR = FLT_MIN;

/**
 * The smallest wheel radius. Bullet turns a wheel each step by the distance
 * it rolled over its radius and adds the turns up without end: at FLT_MIN
 * a car rolling at 20 units a second overflows the sum within a dozen
 * steps and its wheels turn NaN. From this radius, at MAX_SPEED, the sum
 * stays a float for 1e27 steps.
 */
constexpr float MIN_WHEEL_RADIUS = 1e-6f;

/**
 * The largest gravity, about a hundred times the earth's. A step of 1/60 s
 * moves a resting body by its gravity over 3,600 before its contacts push
 * back: from 1e4 a unit box sinks through a floor a unit thick, and from
 * 1e8 Bullet drops every moving body from the world.
 */
constexpr float MAX_GRAVITY = 1e3f;

/**
 * Bullet takes a moving object out of the simulation, without a word, when
 * its box swept over one step of 1/60 s spans 1e6 or more. A moving object's
 * shape fits in a sphere of MAX_MOVING_RADIUS about the object, and a speed
 * handed to it is at most MAX_SPEED: turned any way and swept at that speed,
 * its box stays under 6.5e5.
 */
constexpr float MAX_MOVING_RADIUS = 1e5f;
constexpr float MAX_SPEED = 1e7f;

/** What a number setting must be. */
enum class NumberRule
{
    /** A finite number: offsets, tuning, limits. */
    FINITE,
    /** A length Bullet divides by: a wheel radius, from MIN_WHEEL_RADIUS to MAX_LENGTH. */
    POSITIVE,
    /** From 0 to MAX_LENGTH: a strut's rest length or travel. */
    LENGTH,
    /** From 0 to MAX_STRUT: a strut's stiffness or damping. */
    STRUT,
    /** From -MAX_SPEED to MAX_SPEED: a character's speed. */
    SPEED,
    /** 0 (static), or from MIN_DIVISOR to MAX_MASS: Bullet divides by it and multiplies it into the impulses. */
    MASS,
    /** Finite and not below 0: a most that Bullet clamps a force to, which below 0 would pull instead. */
    CAP,
    /**
     * From 0 to 1: a share of what Bullet would do anyway (a factor, an
     * influence, a bounciness, a restitution). Bullet multiplies it into the
     * impulses, often twice over or once from each body, so above 1 every step
     * or bounce gives more than it takes, until the numbers overflow.
     */
    SHARE,
    /** From 0 up to infinity: a breaking impulse, where infinity is Bullet's own "never breaks". */
    BREAKING
};

// A setting that breaks its rule turns the owner's place and speed into NaN.
inline bool isSetting(float value, NumberRule rule = NumberRule::FINITE)
{
    switch (rule)
    {
    case NumberRule::POSITIVE:
        return value >= MIN_WHEEL_RADIUS && value <= MAX_LENGTH;
    case NumberRule::LENGTH:
        return value >= 0.0f && value <= MAX_LENGTH;
    case NumberRule::STRUT:
        return value >= 0.0f && value <= MAX_STRUT;
    case NumberRule::SPEED:
        return std::fabs(value) <= MAX_SPEED;
    case NumberRule::MASS:
        return value == 0.0f || (value >= MIN_DIVISOR && value <= MAX_MASS);
    case NumberRule::CAP:
        return std::isfinite(value) && value >= 0.0f;
    case NumberRule::SHARE:
        return value >= 0.0f && value <= 1.0f;
    case NumberRule::BREAKING:
        return value >= 0.0f;
    default:
        return std::isfinite(value);
    }
}

/** What a vector setting must be besides finite in each component. */
enum class VectorRule
{
    /** Nothing more: factors, angles. */
    FINITE,
    /** Each component from -MAX_LENGTH to MAX_LENGTH: an offset, a linear limit. */
    OFFSET,
    /** A length that is finite too: an axis of turning. */
    SIZED,
    /** A length up to MAX_GRAVITY: a gravity, which Bullet scales by each body's mass. */
    GRAVITY,
    /** A length up to MAX_SPEED: a velocity. */
    VELOCITY,
    /** A finite length above 0: a direction Bullet builds a frame from. */
    AXIS,
    /** Each component a share, from 0 to 1: a factor per axis (see NumberRule::SHARE). */
    SHARE
};

inline bool isSetting(const Vector3& value, VectorRule rule = VectorRule::FINITE)
{
    if (rule == VectorRule::SHARE)
        return isSetting(value.x, NumberRule::SHARE) && isSetting(value.y, NumberRule::SHARE) &&
               isSetting(value.z, NumberRule::SHARE);
    if (!std::isfinite(value.x) || !std::isfinite(value.y) || !std::isfinite(value.z))
        return false;
    const float lengthSquared = value.lengthSquared();
    switch (rule)
    {
    case VectorRule::OFFSET:
        return std::fabs(value.x) <= MAX_LENGTH && std::fabs(value.y) <= MAX_LENGTH && std::fabs(value.z) <= MAX_LENGTH;
    case VectorRule::SIZED:
        return std::isfinite(lengthSquared);
    case VectorRule::VELOCITY:
        return lengthSquared <= MAX_SPEED * MAX_SPEED;
    case VectorRule::GRAVITY:
        return lengthSquared <= MAX_GRAVITY * MAX_GRAVITY;
    case VectorRule::AXIS:
        return std::isfinite(lengthSquared) && lengthSquared > 0.0f;
    default:
        return true;
    }
}

// Bullet divides by the squared length of a rotation: a zero one, or one whose
// length overflows, makes the frame it turns NaN or flat.
inline bool isSetting(const Quaternion& value)
{
    if (!std::isfinite(value.x) || !std::isfinite(value.y) || !std::isfinite(value.z) || !std::isfinite(value.w))
        return false;
    const float lengthSquared = value.x * value.x + value.y * value.y + value.z * value.z + value.w * value.w;
    return lengthSquared > 0.0f && std::isfinite(lengthSquared);
}

// A number as an error shows it: a NaN's sign, which depends on how it was
// made, is left out.
inline float shown(float value)
{
    return std::isnan(value) ? std::fabs(value) : value;
}

/** What a rotation setting must be. */
inline const char* rotationRule()
{
    return "a finite rotation";
}

inline const char* settingRule(NumberRule rule)
{
    switch (rule)
    {
    case NumberRule::POSITIVE:
        return "a number from 1e-06 to 1e+06";
    case NumberRule::LENGTH:
    case NumberRule::STRUT:
        return "a number from 0 to 1e+06";
    case NumberRule::SPEED:
        return "a number from -1e+07 to 1e+07";
    case NumberRule::MASS:
        return "0 or a number from 1.17549e-38 to 1e+06";
    case NumberRule::CAP:
        return "a finite number from 0";
    case NumberRule::SHARE:
        return "a number from 0 to 1";
    case NumberRule::BREAKING:
        return "a number from 0 to infinity";
    default:
        return "a finite number";
    }
}

inline const char* settingRule(VectorRule rule)
{
    switch (rule)
    {
    case VectorRule::OFFSET:
        return "a vector of numbers from -1e+06 to 1e+06";
    case VectorRule::SIZED:
        return "a finite vector of finite length";
    case VectorRule::VELOCITY:
        return "a vector of length up to 1e+07";
    case VectorRule::GRAVITY:
        return "a vector of length up to 1000";
    case VectorRule::AXIS:
        return "a finite vector of finite length above 0";
    case VectorRule::SHARE:
        return "a vector of numbers from 0 to 1";
    default:
        return "a finite vector";
    }
}

class Node;
class PhysicsCollisionObject;
class PhysicsConstraint;
class PhysicsRigidBody;

/**
 * How an error names an object: its kind and its node's id ("Rigid body
 * 'box'", "Wheel 'frontLeft'"); a constraint by the nodes of its bodies
 * ("Constraint joining 'a' and 'b'", "Constraint joining 'a' to the world").
 * Every object has its node from the moment it is made.
 */
std::string objectName(const PhysicsCollisionObject* object);
std::string objectName(const PhysicsConstraint* constraint);

/** How an error names a constraint between a and b (null: the world), also one not made. */
std::string constraintName(const PhysicsRigidBody* a, const PhysicsRigidBody* b);

/** How a reader's errors name the object it makes for node: what, then the node's id ("vehicle wheel 'front'"). */
std::string readName(const char* what, const Node* node);

// Logs, as the setter, why value is refused. opening starts the message
// ("World", "Wheel 'front':") and keeper names who keeps its own ("wheel").
inline void refuseSetting(const char* setter, const char* opening, const char* keeper, const char* name, float value,
                          NumberRule rule = NumberRule::FINITE)
{
    GP_ERROR_AS(setter, "%s %s %g must be %s; the %s keeps its own.", opening, name, shown(value), settingRule(rule),
                keeper);
}

inline void refuseSetting(const char* setter, const char* opening, const char* keeper, const char* name,
                          const Vector3& value, VectorRule rule = VectorRule::FINITE)
{
    GP_ERROR_AS(setter, "%s %s (%g, %g, %g) must be %s; the %s keeps its own.", opening, name, shown(value.x),
                shown(value.y), shown(value.z), settingRule(rule), keeper);
}

inline void refuseSetting(const char* setter, const char* opening, const char* keeper, const char* name,
                          const Quaternion& value)
{
    GP_ERROR_AS(setter, "%s %s (%g, %g, %g, %g) must be %s; the %s keeps its own.", opening, name, shown(value.x),
                shown(value.y), shown(value.z), shown(value.w), rotationRule(), keeper);
}

// Logs, as the setter, why value is refused, naming object; false when it
// is taken. The name is made only for an error.
template <class Object, class T, class... Rule>
inline bool refusedSetting(const char* setter, const Object* object, const char* keeper, const char* name,
                           const T& value, Rule... rule)
{
    if (isSetting(value, rule...))
        return false;
    const std::string opening = objectName(object) + ":";
    refuseSetting(setter, opening.c_str(), keeper, name, value, rule...);
    return true;
}

// Logs, as a constraint's setter, why value is refused; false when it is taken.
template <class T, class... Rule>
inline bool refusedConstraintSetting(const char* setter, const PhysicsConstraint* constraint, const char* name,
                                     const T& value, Rule... rule)
{
    return refusedSetting(setter, constraint, "constraint", name, value, rule...);
}

// Logs, as the reader of a file, why the value of key is refused. what names
// the object read ("vehicle wheel"), rule what the value must be.
inline void refuseKey(const char* reader, const char* what, const char* key, const char* rule)
{
    GP_ERROR_AS(reader, "Failed to load %s from properties object; '%s' must be %s.", what, key, rule);
}

// Logs, as the reader of a file, why the value of key is refused; false when it is taken.
inline bool refusedKey(const char* reader, const char* what, const char* key, float value,
                       NumberRule rule = NumberRule::FINITE)
{
    if (isSetting(value, rule))
        return false;
    refuseKey(reader, what, key, settingRule(rule));
    return true;
}

inline bool refusedKey(const char* reader, const char* what, const char* key, const Vector3& value,
                       VectorRule rule = VectorRule::FINITE)
{
    if (isSetting(value, rule))
        return false;
    refuseKey(reader, what, key, settingRule(rule));
    return true;
}

} // namespace gameplay

#endif
