// Runs the playing clips each frame inside one transform batch; its states follow the game's.
#include "animation/AnimationController.h"

#include "animation/Animation.h"
#include "animation/AnimationClip.h"
#include "app/Game.h"
#include "core/Logger.h"
#include "scene/Transform.h"
#include "script/ScriptLifeline.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace gameplay
{

AnimationController::AnimationController()
    : _state(STOPPED), _updating(false)
{
}

AnimationController::~AnimationController()
{
    // The shutdown frees it, also while a script that holds it still runs.
    const ScriptLifeline::Dying dying(this);
}

void AnimationController::initialize()
{
    _state = IDLE;
}

void AnimationController::finalize()
{
    // A clip left playing would unschedule itself from this controller when
    // its animation goes, after the game has deleted it. During an update
    // (a clip's listener finalizes) the entries are blanked: the update
    // still walks the list, and the clip it steps holds its own reference.
    for (AnimationClip*& clip : _runningClips)
    {
        AnimationClip* released = clip;
        clip = nullptr;
        if (!released)
            continue;
        released->clearStateBits(AnimationClip::CLIP_ALL_BITS);
        released->release();
    }
    if (!_updating)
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
    for (AnimationClip* clip : _runningClips)
    {
        if (clip)
            clip->stop();
    }
}

void AnimationController::schedule(AnimationClip* clip)
{
    // A controller finalized during this update still holds its blanks.
    if (_runningClips.empty() || _state == STOPPED)
        _state = RUNNING;
    clip->addRef();
    _runningClips.push_back(clip);
}

void AnimationController::unschedule(AnimationClip* clip)
{
    std::vector<AnimationClip*>::iterator it = std::find(_runningClips.begin(), _runningClips.end(), clip);
    if (it != _runningClips.end())
    {
        if (_updating)
            *it = nullptr;
        else
            _runningClips.erase(it);
        clip->release();
    }
    if (_runningClips.empty())
        _state = IDLE;
}

void AnimationController::unschedule(const std::vector<AnimationClip*>& clips)
{
    if (clips.size() == 1)
    {
        unschedule(clips[0]);
        return;
    }
    const std::unordered_set<AnimationClip*> leaving(clips.begin(), clips.end());
    for (AnimationClip*& entry : _runningClips)
    {
        AnimationClip* clip = entry;
        if (!clip || leaving.count(clip) == 0)
            continue;
        entry = nullptr;
        clip->release();
    }
    if (!_updating)
        _runningClips.erase(std::remove(_runningClips.begin(), _runningClips.end(), nullptr), _runningClips.end());
    if (_runningClips.empty())
        _state = IDLE;
}

void AnimationController::update(float elapsedTime)
{
    // A time that is no number would carry into every clip's clock.
    if (_state != RUNNING || !std::isfinite(elapsedTime))
        return;
    // Asked for by a listener of this update: the entries it walks must stay where they are.
    if (_updating)
    {
        GP_WARN("An update of the animation controller was asked for inside its own update; it is ignored.");
        return;
    }
    // Whoever runs the update, a shutdown a listener asks for waits until it returns.
    const Game::Step gameStep(Game::getInstance());

    Transform::suspendTransformChanged();
    _updating = true;
    // By index over the entries the pass began with: entries appended
    // meanwhile (clips that listeners start) begin on the next update, or a
    // clip whose END listener plays it again and that ends at once would
    // keep the pass going for ever. A restart's own entry is the exception,
    // reached once after them.
    const size_t scheduled = _runningClips.size();
    for (size_t i = 0; i < scheduled; ++i)
    {
        // The data of the coming clips is asked for now and arrives while
        // this one steps.
        if (i + 2 < scheduled)
            AnimationClip::prefetch(&_runningClips[i + 2], scheduled - (i + 2));
        if (_runningClips[i])
            step(i, elapsedTime, true);
    }
    for (size_t i = 0; i < _restartedEntries.size(); ++i)
    {
        if (_runningClips[_restartedEntries[i]])
            step(_restartedEntries[i], elapsedTime, false);
    }
    _restartedEntries.clear();
    _runningClips.erase(std::remove(_runningClips.begin(), _runningClips.end(), nullptr), _runningClips.end());
    _updating = false;
    Transform::resumeTransformChanged();

    if (_runningClips.empty() && _state != STOPPED)
        _state = IDLE;
}

// A listener may release the animation's last target, which would free the
// animation while its clip is being stepped: the step holds a reference on
// both. Whatever a listener unschedules meanwhile is blanked, not erased.
void AnimationController::step(size_t entry, float elapsedTime, bool mayRestart)
{
    AnimationClip* clip = _runningClips[entry];
    Animation* animation = clip->getAnimation();
    // A clip whose animation went has nothing left to play.
    if (!animation)
    {
        _runningClips[entry] = nullptr;
        clip->release();
        return;
    }
    clip->addRef();
    animation->addRef();

    if (clip->hasStateBits(AnimationClip::CLIP_IS_RESTARTED_BIT))
    {
        clip->endPlay();
        // Unless a listener took it off meanwhile, the entry moves to the end
        // with its reference, where this pass begins the clip again. An END
        // listener that played the clip has scheduled it already: it keeps
        // that one entry. A clip restarted again on its way there begins on
        // the next update.
        if (_runningClips[entry] == clip)
        {
            _runningClips[entry] = nullptr;
            if (clip->hasStateBits(AnimationClip::CLIP_IS_PLAYING_BIT))
            {
                clip->release();
            }
            else
            {
                clip->setStateBits(AnimationClip::CLIP_IS_PLAYING_BIT);
                _runningClips.push_back(clip);
            }
            if (mayRestart)
            {
                const auto after = _runningClips.rend() - static_cast<long>(entry) - 1;
                const auto moved = std::find(_runningClips.rbegin(), after, clip);
                if (moved != after)
                    _restartedEntries.push_back(static_cast<size_t>(_runningClips.rend() - moved) - 1);
            }
        }
    }
    else if (clip->update(elapsedTime) && _runningClips[entry] == clip)
    {
        _runningClips[entry] = nullptr;
        clip->release();
    }

    animation->release();
    clip->release();
}

}
