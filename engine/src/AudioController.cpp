#include "AudioController.h"

namespace gameplay
{

AudioController::AudioController() = default;

AudioController::~AudioController() = default;

void AudioController::initialize()
{
    // The device and context are opened here once sources can play.
}

void AudioController::finalize()
{
}

void AudioController::pause()
{
}

void AudioController::resume()
{
}

void AudioController::update(float /*elapsedTime*/)
{
}

}
