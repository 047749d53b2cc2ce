#ifndef GAMEPLAY_PHYSICSSETTING_H_
#define GAMEPLAY_PHYSICSSETTING_H_

// The check the physics setters and readers share before they hand a number to Bullet.
#include "core/Logger.h"
#include "math/Quaternion.h"
#include "math/Vector3.h"

#include <cmath>

namespace gameplay
{

// A setting that is no finite number, or a positive one (a wheel radius, which
// Bullet divides by) that is not above 0, turns the owner's place and speed into NaN.
inline bool isSetting(float value, bool positive)
{
    return std::isfinite(value) && (!positive || value > 0.0f);
}

// A breaking impulse may be infinite, Bullet's own for a constraint that never
// breaks; only one that is no number at all is refused.
inline bool isBreakingImpulse(float value)
{
    return !std::isnan(value);
}

/** What a vector setting must be besides finite in each component. */
enum class VectorRule
{
    /** Nothing more: factors, offsets, limits. */
    FINITE,
    /** A length that is finite too: a gravity, which Bullet scales by each body's mass. */
    SIZED,
    /** A length above 0: a direction Bullet builds a frame from. */
    AXIS
};

inline bool isSetting(const Vector3& value, VectorRule rule)
{
    if (!std::isfinite(value.x) || !std::isfinite(value.y) || !std::isfinite(value.z))
        return false;
    const float lengthSquared = value.lengthSquared();
    return rule == VectorRule::SIZED ? std::isfinite(lengthSquared)
                                     : rule != VectorRule::AXIS || lengthSquared > 0.0f;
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

/** What a rotation setting must be. */
inline const char* rotationRule()
{
    return "a finite rotation";
}

inline const char* settingRule(bool positive)
{
    return positive ? "a finite number greater than 0" : "a finite number";
}

inline const char* settingRule(VectorRule rule)
{
    switch (rule)
    {
    case VectorRule::SIZED:
        return "a finite vector of finite length";
    case VectorRule::AXIS:
        return "a finite vector of some length";
    default:
        return "a finite vector";
    }
}

// Logs, as the setter, why value is refused; false when it is taken. owner
// opens the message ("Wheel") and keeper names who keeps its own ("wheel").
inline bool refusedSetting(const char* setter, const char* owner, const char* keeper, const char* name, float value,
                           bool positive = false)
{
    if (isSetting(value, positive))
        return false;
    GP_ERROR_AS(setter, "%s %s %g must be %s; the %s keeps its own.", owner, name, value, settingRule(positive),
                keeper);
    return true;
}

inline bool refusedSetting(const char* setter, const char* owner, const char* keeper, const char* name,
                           const Vector3& value, VectorRule rule = VectorRule::FINITE)
{
    if (isSetting(value, rule))
        return false;
    GP_ERROR_AS(setter, "%s %s (%g, %g, %g) must be %s; the %s keeps its own.", owner, name, value.x, value.y,
                value.z, settingRule(rule), keeper);
    return true;
}

inline bool refusedSetting(const char* setter, const char* owner, const char* keeper, const char* name,
                           const Quaternion& value)
{
    if (isSetting(value))
        return false;
    GP_ERROR_AS(setter, "%s %s (%g, %g, %g, %g) must be %s; the %s keeps its own.", owner, name, value.x, value.y,
                value.z, value.w, rotationRule(), keeper);
    return true;
}

// Logs, as a constraint's setter, why value is refused; false when it is taken.
template <class T>
inline bool refusedConstraintSetting(const char* setter, const char* name, const T& value)
{
    return refusedSetting(setter, "Constraint", "constraint", name, value);
}

// Logs, as the reader of a file, why the value of key is refused. what names
// the object read ("vehicle wheel"), rule what the value must be.
inline void refuseKey(const char* reader, const char* what, const char* key, const char* rule)
{
    GP_ERROR_AS(reader, "Failed to load %s from properties object; '%s' must be %s.", what, key, rule);
}

// Logs, as the reader of a file, why the value of key is refused; false when it is taken.
inline bool refusedKey(const char* reader, const char* what, const char* key, float value, bool positive = false)
{
    if (isSetting(value, positive))
        return false;
    refuseKey(reader, what, key, settingRule(positive));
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
