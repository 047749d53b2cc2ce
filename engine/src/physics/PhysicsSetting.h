#ifndef GAMEPLAY_PHYSICSSETTING_H_
#define GAMEPLAY_PHYSICSSETTING_H_

// The check the physics setters share before they hand a number to Bullet.
#include "core/Logger.h"

#include <cmath>

namespace gameplay
{

// A setting that is no finite number, or a positive one (a wheel radius, which
// Bullet divides by) that is not above 0, turns the owner's place and speed into NaN.
inline bool isSetting(float value, bool positive)
{
    return std::isfinite(value) && (!positive || value > 0.0f);
}

// Logs, as the setter, why value is refused; false when it is taken. owner
// opens the message ("Wheel") and keeper names who keeps its own ("wheel").
inline bool refusedSetting(const char* setter, const char* owner, const char* keeper, const char* name, float value,
                           bool positive = false)
{
    if (isSetting(value, positive))
        return false;
    GP_ERROR_AS(setter, "%s %s %g must be a finite number%s; the %s keeps its own.", owner, name, value,
                positive ? " greater than 0" : "", keeper);
    return true;
}

} // namespace gameplay

#endif
