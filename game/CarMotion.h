#ifndef CARMOTION_H_
#define CARMOTION_H_

#include "gameplay.h"

#include <vector>

/**
 * The simple vehicle model every car shares, apart from its node: a heading,
 * a velocity with linear drag, a throttle along the heading, and steering
 * that turns heading and velocity together; with the player's controls and
 * the opponents' steering along the track line.
 *
 * Every constant applies per call: the game updates each car twice a frame
 * with the frame's elapsed time, in milliseconds (a frame longer than
 * LevelBase::MAX_STEP_MS is raced as several of a step). The off-track
 * slow-down is the one rate the race applies once a frame; it is a rate over
 * time, so a race plays the same at any frame rate.
 */
class CarMotion
{
public:
    /** How an opponent drives: when it starts braking for a corner, how hard it may accelerate. */
    struct Driver
    {
        /** The brake range is remap(lastSpeed, brakeSpeed, 0, brakeRange, 0). */
        float brakeSpeed;
        float brakeRange;
        float maxThrottle;
        /** Also turns toward the map's centre in corners. */
        bool cutsCorners;
    };

    static const Driver RED;
    static const Driver BLUE;

    /** The arrow keys (or touch zones) held. */
    struct Controls
    {
        bool back;
        bool forward;
        bool left;
        bool right;
    };

    /** Degrees to radians as the game rounds it. */
    static constexpr float DEGREES = 0.017453292f;

    /**
     * The player's throttle (-0.9 back before 0.9 forward) and turn
     * (turnRate degrees a second, left positive); returns the steer, +1 left,
     * -1 right (left wins), 0.
     */
    float controlPlayer(const Controls& controls, float turnRate, float elapsedTime);

    /**
     * An opponent's throttle and turn toward points[target] of the track
     * line, from position. maxTrackDistance scales the corner cutting.
     * Without such a point (no track line) the car stands still: no
     * throttle, no turn.
     */
    void steerOpponent(const Driver& driver, const std::vector<gameplay::Vector2>& points, int target,
                       const gameplay::Vector2& position, float elapsedTime, float maxTrackDistance);

    /**
     * Turns heading and velocity by turn degrees when the car moves and turn
     * is not 0, reversed while the velocity points to the car's back (right
     * is the car's world right vector). Returns the angle turned in radians.
     */
    float applyTurn(const gameplay::Vector3& right);

    /** Takes back a turn of angle radians that applyTurn made: heading, velocity and acceleration. */
    void turnBack(float angle);

    /** Acceleration from the throttle, drag, then the velocity over the elapsed time; the new position. */
    gameplay::Vector2 integrate(const gameplay::Vector2& position, float elapsedTime);

    /** Where the velocity takes the car from position in the elapsed time. */
    gameplay::Vector2 step(const gameplay::Vector2& position, float elapsedTime) const;

    /** No velocity, no acceleration, no speed. */
    void stop();

    /**
     * Off the track for a frame of elapsedTime ms: no throttle, no
     * acceleration, and a tenth of the velocity lost every sixtieth of a
     * second (0.9 to the power of elapsed sixtieths).
     */
    void slowDown(float elapsedTime);

    /** After hitting scenery: back at a tenth of the speed, with no acceleration. */
    void bounce();

    /** Two cars that touch exchange 70% of their velocity difference. */
    static void exchange(CarMotion& moving, CarMotion& other);

    gameplay::Vector2 direction = gameplay::Vector2(0.0f, -1.0f);
    gameplay::Vector2 velocity;
    gameplay::Vector2 acceleration;
    float throttle = 0.0f;
    float accelerationFactor = 7.0f;
    float lastSpeed = 0.0f;
    /** Whether the velocity pointed to the car's front the last time it turned while moving. */
    bool movingForward = false;
    /** Degrees to turn in this update. */
    float turn = 0.0f;
};

#endif
