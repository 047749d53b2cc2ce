#ifndef RACER_TEST_AUTOPILOT_H_
#define RACER_TEST_AUTOPILOT_H_

#include "CarMotion.h"

#include <vector>

/**
 * Drives the player's car with the arrow keys as a careful player would: it
 * follows the track line, aiming at a point ahead on it (farther the faster
 * it goes), and brakes early enough for each corner to round it within a few
 * units of the line, where the race does not slow the car down.
 *
 *     Autopilot pilot(track->getPoints());
 *     Autopilot::Keys keys = pilot.decide(player->getPosition(), player->getMotion());
 */
class Autopilot
{
public:
    struct Keys
    {
        bool up = false;
        bool down = false;
        bool left = false;
        bool right = false;
    };

    explicit Autopilot(const std::vector<gameplay::Vector2>& line);

    /** The keys to hold for the next update, from the car's place and motion. */
    Keys decide(const gameplay::Vector2& position, const CarMotion& motion);

private:
    float project(const gameplay::Vector2& position);
    gameplay::Vector2 pointAt(float along) const;
    float allowedSpeed(float along) const;
    /** The turn at point i in radians; 0 for the slight bends a car drives straight through. */
    float bendAt(size_t i) const;

    std::vector<gameplay::Vector2> _line;
    // Distance along the line to each point.
    std::vector<float> _along;
    // Where the car was last found along the line: the search stays near it, so a
    // nearby stretch of the line further on is never taken for the car's own.
    float _progress = 0.0f;
};

#endif
