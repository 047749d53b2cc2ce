#include "animation/AnimationController.h"

namespace gameplay
{

AnimationController::AnimationController()
    : _state(STOPPED)
{
}

AnimationController::~AnimationController() = default;

void AnimationController::initialize()
{
    _state = IDLE;
}

void AnimationController::finalize()
{
    // No clip can be scheduled before clips exist; releasing them comes with them.
    _runningClips.clear();
    _state = STOPPED;
}

void AnimationController::pause()
{
    _state = PAUSED;
}

void AnimationController::resume()
{
    _state = _runningClips.empty() ? IDLE : RUNNING;
}

AnimationController::State AnimationController::getState() const
{
    return _state;
}

void AnimationController::stopAllAnimations()
{
    // Stopping each running clip comes with the clips; the list is empty until then.
}

void AnimationController::update(float /*elapsedTime*/)
{
    if (_state != RUNNING)
        return;

    // Stepping each clip (with transform notifications batched over the pass)
    // comes with the clips.

    if (_runningClips.empty())
        _state = IDLE;
}

}
