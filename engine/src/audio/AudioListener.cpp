// The game's one ear: gain, position, velocity and orientation, following a bound camera's node.
#include "audio/AudioListener.h"

#include "app/Game.h"
#include "scene/Node.h"
#include "script/ScriptLifeline.h"

namespace gameplay
{

AudioListener::AudioListener()
    : _gain(1.0f), _camera(nullptr)
{
}

AudioListener::~AudioListener()
{
    // The shutdown frees it, also while a script that holds it still runs.
    const ScriptLifeline::Dying dying(this);
    // Leaves the camera's listeners and releases it, so that no later change notification reaches
    // a freed object.
    setCamera(nullptr);
}

AudioListener* AudioListener::getInstance()
{
    Game* game = Game::getInstance();
    return game ? game->getAudioListener() : nullptr;
}

float AudioListener::getGain() const
{
    return _gain;
}

// Stored as given, without a range check; OpenAL gets it at the next AudioController::update().
void AudioListener::setGain(float gain)
{
    _gain = gain;
}

const Vector3& AudioListener::getPosition() const
{
    return _position;
}

void AudioListener::setPosition(const Vector3& position)
{
    _position = position;
}

void AudioListener::setPosition(float x, float y, float z)
{
    _position.set(x, y, z);
}

const Vector3& AudioListener::getVelocity() const
{
    return _velocity;
}

// Velocity comes from the setters alone. Following a moving camera does not change it, so a game
// that wants Doppler shift must set it itself.
void AudioListener::setVelocity(const Vector3& velocity)
{
    _velocity = velocity;
}

void AudioListener::setVelocity(float x, float y, float z)
{
    _velocity.set(x, y, z);
}

const Vector3& AudioListener::getOrientationForward() const
{
    return _orientation[0];
}

const Vector3& AudioListener::getOrientationUp() const
{
    return _orientation[1];
}

void AudioListener::setOrientation(const Vector3& forward, const Vector3& up)
{
    _orientation[0] = forward;
    _orientation[1] = up;
}

void AudioListener::setOrientation(float forwardX, float forwardY, float forwardZ, float upX, float upY, float upZ)
{
    _orientation[0].set(forwardX, forwardY, forwardZ);
    _orientation[1].set(upX, upY, upZ);
}

// Forward at index 0 and up at index 1 is the order AL_ORIENTATION expects.
// AudioController::update() reads the two vectors as six floats in a row, so Vector3 must stay
// three plain floats.
const Vector3* AudioListener::getOrientation() const
{
    return _orientation;
}

Camera* AudioListener::getCamera() const
{
    return _camera;
}

void AudioListener::setCamera(Camera* camera)
{
    Camera::relink(_camera, camera, this);
}

void AudioListener::cameraChanged(Camera* camera)
{
    // Placement is taken from _camera below, so the binding has to be switched first. A null
    // camera unbinds and leaves the last placement as it was.
    if (_camera != camera)
        setCamera(camera);
    if (!_camera)
        return;

    if (Node* node = _camera->getNode())
    {
        Vector3 up;
        node->getWorldMatrix().getUpVector(&up);
        _position = node->getTranslationWorld();
        setOrientation(node->getForwardVectorWorld(), up);
    }
    else
    {
        // Overwrites whatever an earlier node left behind, with two perpendicular unit vectors as
        // the orientation.
        _position.set(0.0f, 0.0f, 0.0f);
        setOrientation(0.0f, 1.0f, 0.0f, 0.0f, 0.0f, -1.0f);
    }
}

}
