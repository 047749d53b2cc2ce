#include "AudioListener.h"

#include "Game.h"

namespace gameplay
{

AudioListener::AudioListener()
    : _gain(1.0f)
{
}

AudioListener::~AudioListener() = default;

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

}
