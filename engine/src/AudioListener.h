#ifndef GAMEPLAY_AUDIOLISTENER_H_
#define GAMEPLAY_AUDIOLISTENER_H_

#include "Vector3.h"

namespace gameplay
{

/**
 * The single point from which the game hears its sounds.
 *
 * The game makes it on the first Game::getAudioListener() call and deletes it
 * at shutdown. This is the first form of the class, not a mock: it has the
 * listener's starting state; following a camera comes with the camera.
 */
class AudioListener
{
public:
    /** Gain 1, zero position, velocity and orientation, no camera. */
    AudioListener();

    ~AudioListener();

    /** The game's listener, made on first use by the game; null without a game. */
    static AudioListener* getInstance();

    float getGain() const;

    const Vector3& getPosition() const;

    const Vector3& getVelocity() const;

    /** The forward vector (first) and the up vector (second). */
    const Vector3* getOrientation() const;

private:
    AudioListener(const AudioListener&) = delete;
    AudioListener& operator=(const AudioListener&) = delete;

    float _gain;
    Vector3 _position;
    Vector3 _velocity;
    Vector3 _orientation[2];
};

}

#endif
