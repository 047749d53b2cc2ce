/*
 * Ties the listener to at most one camera at a time. setCamera takes a reference and a listener
 * registration together and gives both back together.
 */
#include "AudioListener.h"

#include "Game.h"

namespace gameplay
{

AudioListener::AudioListener()
    : _gain(1.0f), _camera(nullptr)
{
}

AudioListener::~AudioListener()
{
    // Unbinding deregisters this object before it is gone and gives back the camera reference.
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

const Vector3& AudioListener::getPosition() const
{
    return _position;
}

const Vector3& AudioListener::getVelocity() const
{
    return _velocity;
}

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
    // Rebinding the same camera must stop here, since the release below could destroy it before
    // addRef runs.
    if (_camera == camera)
        return;
    if (_camera)
    {
        // Deregister first: release may delete the camera.
        _camera->removeListener(this);
        _camera->release();
    }
    _camera = camera;
    if (_camera)
    {
        _camera->addRef();
        _camera->addListener(this);
    }
}

// Following the camera's position and orientation comes with the audio
// system, which is what reads them.
void AudioListener::cameraChanged(Camera* camera)
{
    (void)camera;
}

}
