#ifndef GAMEPLAY_AUDIOLISTENER_H_
#define GAMEPLAY_AUDIOLISTENER_H_

#include "Camera.h"
#include "Vector3.h"

namespace gameplay
{

/**
 * The single point from which the game hears its sounds.
 *
 * The game makes it on the first Game::getAudioListener() call and deletes it
 * at shutdown. It follows the camera it is bound to (scenes bind it to their
 * active camera). This is the first form of the class, not a mock: the
 * listener's state reaches no audio library yet.
 */
class AudioListener : public Camera::Listener
{
public:
    /** Gain 1, zero position, velocity and orientation, no camera. */
    AudioListener();

    /** Releases the camera it follows. */
    ~AudioListener() override;

    /** The game's listener, made on first use by the game; null without a game. */
    static AudioListener* getInstance();

    float getGain() const;

    const Vector3& getPosition() const;

    const Vector3& getVelocity() const;

    /** The forward vector (first) and the up vector (second). */
    const Vector3* getOrientation() const;

    /** The camera the listener follows, or null. */
    Camera* getCamera() const;

    /** Retains camera and listens to it; the old one is left and released. Null unbinds. */
    void setCamera(Camera* camera);

    void cameraChanged(Camera* camera) override;

private:
    AudioListener(const AudioListener&) = delete;
    AudioListener& operator=(const AudioListener&) = delete;

    float _gain;
    Vector3 _position;
    Vector3 _velocity;
    Vector3 _orientation[2];
    Camera* _camera;
};

}

#endif
