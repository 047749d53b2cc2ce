// A clip playing a time range of an animation: its clock, speed, repeats, blending and cross-fades,
// the listeners told at its begin, end and chosen moments, and the per-frame step that applies the channels.
#include "animation/AnimationClip.h"

#include "animation/Animation.h"
#include "animation/AnimationController.h"
#include "animation/AnimationTarget.h"
#include "animation/AnimationValue.h"
#include "app/Game.h"
#include "core/ListenerWalk.h"
#include "core/Logger.h"
#include "core/Prefetch.h"
#include "math/MathUtil.h"
#include "script/ScriptController.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gameplay
{

// A cast of NaN or of a time past the range would be undefined.
unsigned long AnimationClip::toMilliseconds(double ms)
{
    if (!(ms > 0.0))
        return 0;
    const unsigned long largest = std::numeric_limits<unsigned long>::max();
    if (ms >= static_cast<double>(largest))
        return largest;
    return static_cast<unsigned long>(ms);
}

AnimationClip::AnimationClip(const char* id, Animation* animation, unsigned long startTime, unsigned long endTime)
    : _id(id ? id : ""), _animation(animation), _startTime(startTime), _endTime(endTime),
      _duration(endTime - startTime), _stateBits(0), _repeatCount(1.0f), _loopBlendTime(0),
      _activeDuration(toMilliseconds(static_cast<float>(_duration) * _repeatCount)), _speed(1.0f),
      _timeStarted(0.0), _elapsedTime(0.0f), _crossFadeToClip(nullptr), _crossFadeOutElapsed(0.0f),
      _crossFadeOutDuration(0), _blendWeight(1.0f), _channelsVersion(0), _rangeStart(0.0f), _rangeEnd(1.0f),
      _rangeLoopBlend(0.0f), _beginListeners(nullptr), _endListeners(nullptr), _listeners(nullptr),
      _listenerItr(nullptr), _scriptListeners(nullptr)
{
    bindChannels();
}

AnimationClip::~AnimationClip()
{
    if (_crossFadeToClip)
        _crossFadeToClip->release();
    delete _beginListeners;
    delete _endListeners;
    if (_scriptListeners)
    {
        for (ScriptListener* listener : *_scriptListeners)
            delete listener;
        delete _scriptListeners;
    }
    delete _listeners;
    delete _listenerItr;
}

AnimationClip::ChannelValue::ChannelValue(Curve* curve, AnimationTarget* target, int propertyId,
                                          unsigned int componentCount)
    : curve(curve), target(target), propertyId(propertyId), value(componentCount)
{
    keepSegment();
}

void AnimationClip::ChannelValue::keepSegment()
{
    const Curve::Point* point = curve->_points + segments.current;
    segmentPoint = point;
    segmentKeys = point->value;
}

AnimationClip::ScriptListener::ScriptListener(const char* url)
{
    ScriptController* scripts = Game::getInstance() ? Game::getInstance()->getScriptController() : nullptr;
    _function = scripts ? scripts->loadUrl(url) : std::string(url ? url : "");
}

void AnimationClip::ScriptListener::animationEvent(AnimationClip* clip, EventType type)
{
    ScriptController* scripts = Game::getInstance() ? Game::getInstance()->getScriptController() : nullptr;
    const ScriptController::Event event(scripts, "animationEvent");
    if (scripts)
        scripts->executeFunction(_function.c_str(), "<AnimationClip>[AnimationClip::Listener::EventType]", clip,
                                 static_cast<int>(type));
}

const char* AnimationClip::getId() const { return _id.c_str(); }
unsigned long AnimationClip::getStartTime() const { return _startTime; }
unsigned long AnimationClip::getEndTime() const { return _endTime; }
unsigned long AnimationClip::getDuration() const { return _duration; }
float AnimationClip::getElapsedTime() const { return _elapsedTime; }
float AnimationClip::getRepeatCount() const { return _repeatCount; }
float AnimationClip::getSpeed() const { return _speed; }
void AnimationClip::setSpeed(float speed)
{
    // A speed that is no number would make a clip that never ends.
    if (!std::isfinite(speed))
    {
        GP_ERROR("Speed %g of clip '%s' refused: it must be a finite number.", speed, _id.c_str());
        return;
    }
    _speed = speed;
}
float AnimationClip::getBlendWeight() const { return _blendWeight; }
void AnimationClip::setBlendWeight(float blendWeight) { _blendWeight = blendWeight; }
float AnimationClip::getLoopBlendTime() const { return static_cast<float>(_loopBlendTime); }

void AnimationClip::setRepeatCount(float repeatCount)
{
    // A negative count would make a negative active duration, which does not
    // fit the unsigned milliseconds.
    if (!(repeatCount >= 0.0f))
    {
        GP_ERROR("Repeat count %g of clip '%s' refused: it must be 0 (indefinite) or more.", repeatCount,
                 _id.c_str());
        return;
    }
    _repeatCount = repeatCount;
    if (repeatCount == REPEAT_INDEFINITE)
    {
        _activeDuration = _duration + _loopBlendTime;
        return;
    }
    _activeDuration = toMilliseconds(static_cast<float>(_duration) * repeatCount);
    if (repeatCount > 1.0f && _loopBlendTime > 0)
        _activeDuration = toMilliseconds(static_cast<float>(_activeDuration) +
                                         static_cast<float>(_loopBlendTime) * std::ceil(repeatCount - 1.0f));
}

unsigned long AnimationClip::getActiveDuration() const
{
    return _repeatCount == REPEAT_INDEFINITE ? 0 : _activeDuration;
}

void AnimationClip::setActiveDuration(unsigned long duration)
{
    if (duration == 0)
    {
        _activeDuration = _duration + _loopBlendTime;
        return;
    }
    _activeDuration = duration;
    _repeatCount = static_cast<float>(duration) / static_cast<float>(_duration);
}

void AnimationClip::setLoopBlendTime(float loopBlendTime)
{
    _loopBlendTime = toMilliseconds(loopBlendTime);
    measureRange();
}

bool AnimationClip::isPlaying() const
{
    return hasStateBits(CLIP_IS_PLAYING_BIT) && !hasStateBits(CLIP_IS_PAUSED_BIT);
}

void AnimationClip::play()
{
    if (hasStateBits(CLIP_IS_PLAYING_BIT))
    {
        if (hasStateBits(CLIP_IS_PAUSED_BIT))
        {
            clearStateBits(CLIP_IS_PAUSED_BIT);
            return;
        }
        clearStateBits(CLIP_IS_MARKED_FOR_REMOVAL_BIT);
        setStateBits(CLIP_IS_RESTARTED_BIT);
    }
    else
    {
        AnimationController* controller = controllerToPlay();
        if (!controller)
            return;
        setStateBits(CLIP_IS_PLAYING_BIT);
        controller->schedule(this);
    }
    _timeStarted = Game::getGameTime();
}

// Looked up at each play: the game (and its controller) may have gone since
// the animation was made, or come since.
AnimationController* AnimationClip::controllerToPlay() const
{
    AnimationController* controller =
        _animation && Game::getInstance() ? Game::getInstance()->getAnimationController() : nullptr;
    if (!controller)
    {
        GP_ERROR("Clip '%s' cannot play: %s.", _id.c_str(),
                 _animation ? "there is no game with an animation controller to step it" : "its animation is gone");
    }
    return controller;
}

void AnimationClip::stop()
{
    if (!hasStateBits(CLIP_IS_PLAYING_BIT))
        return;
    clearStateBits(CLIP_IS_RESTARTED_BIT | CLIP_IS_PAUSED_BIT);
    setStateBits(CLIP_IS_MARKED_FOR_REMOVAL_BIT);
}

void AnimationClip::pause()
{
    if (hasStateBits(CLIP_IS_PLAYING_BIT) && !hasStateBits(CLIP_IS_MARKED_FOR_REMOVAL_BIT))
        setStateBits(CLIP_IS_PAUSED_BIT);
}

void AnimationClip::crossFade(AnimationClip* clip, unsigned long duration)
{
    // A clip cannot fade into nothing or into itself, nor fade with a clip
    // that cannot play: the other would keep its partial weight.
    if (!clip || clip == this)
        return;
    if ((!hasStateBits(CLIP_IS_PLAYING_BIT) && !controllerToPlay()) ||
        (!clip->hasStateBits(CLIP_IS_PLAYING_BIT) && !clip->controllerToPlay()))
        return;
    // The reference the other clip gives back below may be this clip's last.
    addRef();

    // Fading back into a clip that is fading into this one undoes that fade.
    if (clip->hasStateBits(CLIP_IS_FADING_OUT_BIT) && clip->_crossFadeToClip == this)
    {
        clip->clearStateBits(CLIP_IS_FADING_OUT_BIT);
        clearStateBits(CLIP_IS_FADING_IN_BIT);
        clip->_crossFadeToClip = nullptr;
        release();
    }
    if (_crossFadeToClip)
    {
        _crossFadeToClip->release();
        _crossFadeToClip = nullptr;
    }

    const bool wasPlaying = isPlaying();
    _crossFadeToClip = clip;
    clip->addRef();
    clip->setStateBits(CLIP_IS_FADING_IN_BIT);
    clip->_blendWeight = 0.0f;
    setStateBits(CLIP_IS_FADING_OUT_STARTED_BIT | CLIP_IS_FADING_OUT_BIT);
    _crossFadeOutElapsed = 0.0f;
    _crossFadeOutDuration = duration;

    if (!wasPlaying)
        play();
    clip->play();
    release();
}

void AnimationClip::addBeginListener(Listener* listener)
{
    if (!_beginListeners)
        _beginListeners = new Listeners();
    _beginListeners->emplace_back(listener);
}

void AnimationClip::addEndListener(Listener* listener)
{
    if (!_endListeners)
        _endListeners = new Listeners();
    _endListeners->emplace_back(listener);
}

// An entry goes after those of its own time and before later ones.
void AnimationClip::addListener(Listener* listener, unsigned long eventTime)
{
    if (!_listeners)
    {
        _listeners = new ListenerEvents();
        _listenerItr = new ListenerEvents::iterator(_listeners->end());
    }
    const bool first = _listeners->empty();
    // Entries mostly come in the order of their times, and each such one goes to the end at once.
    const bool latest = first || eventTime >= std::prev(_listeners->end())->first;
    const ListenerEvents::iterator added = latest ? _listeners->emplace_hint(_listeners->end(), eventTime, listener)
                                                  : _listeners->emplace(eventTime, listener);
    if (!hasStateBits(CLIP_IS_PLAYING_BIT))
        return;
    ListenerEvents::iterator& cursor = *_listenerItr;
    if (first)
    {
        cursor = added;
        return;
    }
    // After every entry: it waits for the next play if the others have fired.
    if (std::next(added) == _listeners->end())
        return;
    // The new entry becomes the next to fire when the clip has yet to pass it, measured as the walk measures,
    // over the whole active duration: an entry behind that would fire in the walk that adds it, and one a
    // listener adds at its own time again would keep that walk going for ever.
    const float current = _elapsedTime;
    const float time = static_cast<float>(eventTime);
    const bool nonePending = cursor == _listeners->end();
    if (_speed >= 0.0f && time > current && (nonePending || cursor->first > eventTime))
        cursor = added;
    else if (_speed <= 0.0f && time < current && (nonePending || cursor->first < eventTime))
        cursor = added;
}

AnimationClip::ScriptListener* AnimationClip::addScriptListener(const char* function)
{
    // Made first: loading the url's file runs it.
    ScriptListener* listener = new ScriptListener(function);
    if (!_scriptListeners)
        _scriptListeners = new std::vector<ScriptListener*>();
    _scriptListeners->push_back(listener);
    return listener;
}

// Each holds the clip while the url's file runs: it may let the clip go.

void AnimationClip::addBeginListener(const char* function)
{
    const RefHold held(this);
    addBeginListener(addScriptListener(function));
}

void AnimationClip::addEndListener(const char* function)
{
    const RefHold held(this);
    addEndListener(addScriptListener(function));
}

void AnimationClip::addListener(const char* function, unsigned long eventTime)
{
    const RefHold held(this);
    addListener(addScriptListener(function), eventTime);
}

// The listeners there when the event came; those they add hear of the next one.
void AnimationClip::notifyListeners(Listeners* listeners, Listener::EventType type)
{
    walkListeners([listeners] { return listeners; },
                  [this, type](const ListenerEntry<Listener*>& entry) {
                      entry.value->animationEvent(this, type);
                      return true;
                  });
}

void AnimationClip::beginPlay()
{
    addRef();
    setStateBits(CLIP_IS_STARTED_BIT);
    const double sinceStart = Game::getGameTime() - _timeStarted;
    if (_speed >= 0.0f)
    {
        _elapsedTime = static_cast<float>(static_cast<double>(_speed) * sinceStart);
        if (_listeners)
            *_listenerItr = _listeners->begin();
    }
    else
    {
        _elapsedTime = static_cast<float>(static_cast<double>(_activeDuration) + static_cast<double>(_speed) * sinceStart);
        if (_listeners)
            *_listenerItr = std::prev(_listeners->end());
    }
    notifyListeners(_beginListeners, Listener::BEGIN);
    release();
}

void AnimationClip::endPlay()
{
    addRef();
    _blendWeight = 1.0f;
    _stateBits = 0;
    finishCrossFade();
    notifyListeners(_endListeners, Listener::END);
    release();
}

// A clip that ends (or loses its animation) while fading out gives the
// other clip its whole weight at once.
void AnimationClip::finishCrossFade()
{
    AnimationClip* target = _crossFadeToClip;
    if (!target)
        return;
    _crossFadeToClip = nullptr;
    if (target->hasStateBits(CLIP_IS_FADING_IN_BIT))
    {
        target->_blendWeight = 1.0f;
        target->clearStateBits(CLIP_IS_FADING_IN_BIT);
    }
    target->release();
}

// Entries are compared with the elapsed time over the whole active duration,
// not within one loop, so each fires at most once per play. The cursor moves
// before an entry fires, so a listener added meanwhile finds it past that entry.
// An entry a script function would not hear now (a script error is pending
// under the engine call that runs this update) keeps the cursor: it fires in
// the next update.
void AnimationClip::fireTimedListeners()
{
    if (!_listeners)
        return;
    ListenerEvents::iterator& cursor = *_listenerItr;
    if (_speed >= 0.0f)
    {
        while (cursor != _listeners->end() && static_cast<float>(cursor->first) <= _elapsedTime &&
               !ScriptController::gameErrorPending())
        {
            Listener* listener = cursor->second;
            ++cursor;
            listener->animationEvent(this, Listener::TIME);
        }
        return;
    }
    while (cursor != _listeners->end() && static_cast<float>(cursor->first) >= _elapsedTime &&
           !ScriptController::gameErrorPending())
    {
        Listener* listener = cursor->second;
        cursor = cursor == _listeners->begin() ? _listeners->end() : std::prev(cursor);
        listener->animationEvent(this, Listener::TIME);
    }
}

void AnimationClip::applyCrossFade(float elapsedTime)
{
    if (!hasStateBits(CLIP_IS_FADING_OUT_BIT) || !_crossFadeToClip)
        return;
    const float speed = std::fabs(_speed);
    if (hasStateBits(CLIP_IS_FADING_OUT_STARTED_BIT))
    {
        // Measured from the other clip's start, which is when the fade began.
        _crossFadeOutElapsed =
            static_cast<float>(static_cast<double>(speed) * (Game::getGameTime() - _crossFadeToClip->_timeStarted));
        clearStateBits(CLIP_IS_FADING_OUT_STARTED_BIT);
    }
    else
    {
        _crossFadeOutElapsed += speed * elapsedTime;
    }

    if (_crossFadeOutElapsed < static_cast<float>(_crossFadeOutDuration))
    {
        const float duration = static_cast<float>(_crossFadeOutDuration);
        const float r = (duration - _crossFadeOutElapsed) / duration;
        if (hasStateBits(CLIP_IS_FADING_IN_BIT))
        {
            // Fading out while still fading in: hand over a share of what it has.
            const float weight = (1.0f - r) * _blendWeight;
            _crossFadeToClip->_blendWeight = weight;
            _blendWeight -= weight;
        }
        else
        {
            _crossFadeToClip->_blendWeight = 1.0f - r;
            _blendWeight = r;
        }
        return;
    }

    _crossFadeToClip->_blendWeight = 1.0f;
    _blendWeight = 0.0f;
    clearStateBits(CLIP_IS_FADING_OUT_BIT | CLIP_IS_STARTED_BIT);
    _crossFadeToClip->clearStateBits(CLIP_IS_FADING_IN_BIT);
    _crossFadeToClip->release();
    _crossFadeToClip = nullptr;
}

void AnimationClip::applyChannels(float fraction)
{
    const Animation* animation = _animation;
    if (_channelsVersion != animation->_channelsVersion)
        bindChannels();
    const float start = _rangeStart;
    const float end = _rangeEnd;
    const float loopBlend = _rangeLoopBlend;

    // Channels may have been added, or cloned in another order, since the
    // clip was made, and a target told may add or drop some (one that goes
    // takes its own along): the copy is made again whenever the list has
    // changed, before the first channel and after each target, and the walk
    // goes on by index.
    for (size_t i = 0; i < _channelValues.size(); ++i)
    {
        ChannelValue& channel = _channelValues[i];
        const unsigned int segment = channel.segments.current;
        channel.curve->evaluateFrom(channel.segments, fraction, start, end, loopBlend, channel.value._value);
        if (channel.segments.current != segment)
            channel.keepSegment();
        channel.target->setAnimationPropertyValue(channel.propertyId, &channel.value, _blendWeight);
        if (_channelsVersion != animation->_channelsVersion)
            bindChannels();
    }
}

// What a step reads of a segment: the time, keys and type of its first
// point and the time and keys of the next, and each point's value, in- and
// out-tangent (a rotation's four components) side by side.
static const size_t SEGMENT_POINT_BYTES = 56;
static const size_t SEGMENT_KEY_BYTES = 64;

void AnimationClip::prefetch(AnimationClip* const* clips, size_t count)
{
    if (count > 2 && clips[2])
        gameplay::prefetch(clips[2], sizeof(AnimationClip));
    if (count > 1 && clips[1])
    {
        const std::vector<ChannelValue>& channels = clips[1]->_channelValues;
        gameplay::prefetch(channels.data(), channels.size() * sizeof(ChannelValue));
        // The animation's reference count and channel list version.
        if (clips[1]->_animation)
            gameplay::prefetch(clips[1]->_animation, 1);
    }
    if (count > 0 && clips[0])
    {
        // The hints alone, without the size walk of gameplay::prefetch: a
        // line's start and end at most.
        for (const ChannelValue& channel : clips[0]->_channelValues)
        {
            const char* point = static_cast<const char*>(channel.segmentPoint);
            const char* keys = static_cast<const char*>(channel.segmentKeys);
            __builtin_prefetch(channel.curve);
            __builtin_prefetch(point);
            __builtin_prefetch(point + SEGMENT_POINT_BYTES - 1);
            __builtin_prefetch(keys);
            __builtin_prefetch(keys + SEGMENT_KEY_BYTES - 1);
        }
    }
}

void AnimationClip::bindChannels()
{
    const std::vector<Animation::Channel*>& channels = _animation->liveChannels();
    std::vector<ChannelValue> bound;
    bound.reserve(channels.size());
    for (size_t i = 0; i < channels.size(); ++i)
    {
        const Animation::Channel* channel = channels[i];
        bound.emplace_back(channel->_curve, channel->_target, channel->_propertyId,
                           channel->_curve->getComponentCount());
        if (i < _channelValues.size() &&
            _channelValues[i].value.getComponentCount() == bound[i].value.getComponentCount())
            bound[i].value = _channelValues[i].value;
    }
    _channelValues.swap(bound);
    _channelsVersion = _animation->_channelsVersion;
    measureRange();
}

void AnimationClip::measureRange()
{
    // An animation of no length has no range to scale: the whole curve, no loop blend.
    _rangeStart = 0.0f;
    _rangeEnd = 1.0f;
    _rangeLoopBlend = 0.0f;
    if (!_animation || _animation->_duration == 0)
        return;
    const float duration = static_cast<float>(_animation->_duration);
    // A clip reaching past the animation plays up to its end.
    _rangeStart = std::min(static_cast<float>(_startTime) / duration, 1.0f);
    _rangeEnd = std::min(static_cast<float>(_endTime) / duration, 1.0f);
    _rangeLoopBlend = static_cast<float>(_loopBlendTime) / duration;
}

bool AnimationClip::update(float elapsedTime)
{
    if (hasStateBits(CLIP_IS_PAUSED_BIT))
        return false;
    if (hasStateBits(CLIP_IS_MARKED_FOR_REMOVAL_BIT))
    {
        endPlay();
        return true;
    }

    if (!hasStateBits(CLIP_IS_STARTED_BIT))
    {
        beginPlay();
    }
    else
    {
        _elapsedTime += _speed * elapsedTime;
        if (_repeatCount == REPEAT_INDEFINITE && _elapsedTime <= 0.0f)
            _elapsedTime += static_cast<float>(_activeDuration);
    }

    float currentTime;
    const float activeDuration = static_cast<float>(_activeDuration);
    if (_repeatCount != REPEAT_INDEFINITE &&
        ((_speed >= 0.0f && _elapsedTime >= activeDuration) || (_speed <= 0.0f && _elapsedTime <= 0.0f)))
    {
        clearStateBits(CLIP_IS_STARTED_BIT);
        currentTime = _speed < 0.0f ? 0.0f : static_cast<float>(_duration);
    }
    else
    {
        currentTime =
            _duration == 0 ? 0.0f : MathUtil::fmod(_elapsedTime, static_cast<float>(_duration + _loopBlendTime));
    }

    if (_listeners)
        fireTimedListeners();

    float fraction = _duration == 0 ? 1.0f : currentTime / static_cast<float>(_duration);
    if (_loopBlendTime == 0)
    {
        // Into [0, 1]; a fraction that is no number counts as 0.
        if (!(fraction > 0.0f))
            fraction = 0.0f;
        else if (fraction > 1.0f)
            fraction = 1.0f;
    }

    if (_stateBits & CLIP_IS_FADING_OUT_BIT)
        applyCrossFade(elapsedTime);
    applyChannels(fraction);

    if (hasStateBits(CLIP_IS_STARTED_BIT) && !hasStateBits(CLIP_IS_MARKED_FOR_REMOVAL_BIT))
        return false;
    endPlay();
    return true;
}

AnimationClip* AnimationClip::cloneForAnimation(Animation* animation) const
{
    AnimationClip* clip = new AnimationClip(_id.c_str(), animation, _startTime, _endTime);
    clip->_speed = _speed;
    clip->setRepeatCount(_repeatCount);
    clip->_blendWeight = _blendWeight;
    // Values follow the channels by index: where the component counts agree, the copy's start as this clip's.
    for (size_t i = 0; i < clip->_channelValues.size() && i < _channelValues.size(); ++i)
    {
        if (clip->_channelValues[i].value.getComponentCount() == _channelValues[i].value.getComponentCount())
            clip->_channelValues[i].value = _channelValues[i].value;
    }
    return clip;
}

}
