#ifndef GAMEPLAY_AUDIOLISTENER_H_
#define GAMEPLAY_AUDIOLISTENER_H_

#include "scene/Camera.h"
#include "math/Vector3.h"

namespace gameplay
{

/**
 * The single ear of the game: a gain, a position, a velocity and an
 * orientation, which the audio controller hands to OpenAL every running frame.
 *
 * The game makes it on the first Game::getAudioListener() call and deletes it
 * at shutdown. Bound to a camera, it takes the placement of the camera's node
 * at each of the camera's change notifications (scenes bind it to their
 * active camera). None of the setters calls OpenAL.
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
    void setGain(float gain);

    const Vector3& getPosition() const;
    void setPosition(const Vector3& position);
    void setPosition(float x, float y, float z);

    const Vector3& getVelocity() const;
    void setVelocity(const Vector3& velocity);
    void setVelocity(float x, float y, float z);

    const Vector3& getOrientationForward() const;
    const Vector3& getOrientationUp() const;
    void setOrientation(const Vector3& forward, const Vector3& up);
    void setOrientation(float forwardX, float forwardY, float forwardZ, float upX, float upY, float upZ);

    /** Six floats in one block, the forward vector then the up vector, as OpenAL takes them. */
    const Vector3* getOrientation() const;

    /** The camera the listener follows, or null. */
    Camera* getCamera() const;

    /** Retains camera and listens to it; the old one is left and released. Null unbinds. */
    void setCamera(Camera* camera);

    /**
     * Takes the placement of the camera's node (rebinding to camera first when
     * it is not the bound one); a camera without a node puts the listener at
     * the origin, facing +Y with -Z up. Gain and velocity stay.
     */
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
