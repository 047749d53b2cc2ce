// An animation's channels (one target property and its curve each) and its clips, including the
// clips read from an "animation" namespace; the animation goes with its last channel.
#include "animation/Animation.h"

#include "animation/AnimationClip.h"
#include "animation/AnimationController.h"
#include "animation/AnimationTarget.h"
#include "app/Game.h"
#include "core/Logger.h"
#include "core/Properties.h"
#include "scene/Transform.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

namespace gameplay
{

// Builds channels from key arrays, refusing bad keys before a curve exists, and cuts the
// animation's time into clips. A channel ties one target property to a curve and holds a reference
// to both curve and animation, while the animation keeps plain pointers back; destroying the last
// channel can therefore delete the animation. New channels go through appendChannel, dropChannel
// leaves a hole in the list, and liveChannels closes the holes before the list is walked. The
// animation holds a reference to each of its clips: a default one made on request and a list of
// named ones.
Animation::Channel::Channel(Animation* animation, AnimationTarget* target, int propertyId, Curve* curve,
                            unsigned long duration)
    : _animation(animation), _target(target), _propertyId(propertyId), _curve(curve), _duration(duration)
{
    _curve->addRef();
    _target->attachChannel(this);
    _animation->addRef();
}

// The copy shares the source's curve instead of duplicating its keys; only the animation and the
// target differ.
Animation::Channel::Channel(const Channel& copy, Animation* animation, AnimationTarget* target)
    : _animation(animation), _target(target), _propertyId(copy._propertyId), _curve(copy._curve),
      _duration(copy._duration)
{
    _curve->addRef();
    _target->attachChannel(this);
    _animation->addRef();
}

Animation::Channel::~Channel()
{
    _curve->release();
    // This may delete the animation, so nothing after it may use _animation.
    _animation->release();
}

Curve* Animation::Channel::getCurve() const
{
    return _curve;
}

Animation::Animation(const char* id)
    : _channelsVersion(0), _id(id ? id : ""), _duration(0), _defaultClip(nullptr), _clips(nullptr)
{
}

// A clip may outlive its animation (a cross-fade or a caller holds it): it
// stops, hands a fade it was in over at once, and forgets the animation.
void Animation::releaseClip(AnimationClip* clip)
{
    clip->clearStateBits(AnimationClip::CLIP_ALL_BITS);
    clip->finishCrossFade();
    // Cleared before the release, since another holder may keep the clip alive and must not be
    // left with a dangling pointer.
    clip->_animation = nullptr;
    clip->release();
}

// The playing clips leave the controller first, all at once. They are on the
// game's controller of the moment: one that went with its game cleared the
// clips' bits.
Animation::~Animation()
{
    // Drops only the pointers; the animation does not own its channels.
    _channels.clear();
    std::vector<AnimationClip*> clips;
    // The default clip is not in _clips, so it is gathered separately.
    if (_defaultClip)
        clips.push_back(_defaultClip);
    if (_clips)
        clips.insert(clips.end(), _clips->begin(), _clips->end());
    AnimationController* controller = Game::getInstance() ? Game::getInstance()->getAnimationController() : nullptr;
    std::vector<AnimationClip*> playing;
    for (AnimationClip* clip : clips)
    {
        if (clip->hasStateBits(AnimationClip::CLIP_IS_PLAYING_BIT))
            playing.push_back(clip);
    }
    // Must come before releaseClip, which clears the playing bit that the loop above selects by.
    if (controller && !playing.empty())
        controller->unschedule(playing);
    for (AnimationClip* clip : clips)
        releaseClip(clip);
    delete _clips;
}

const char* Animation::getId() const
{
    return _id.c_str();
}

unsigned long Animation::getDuration() const
{
    return _duration;
}

Animation::Channel* Animation::buildChannel(AnimationTarget* target, int propertyId, unsigned int keyCount,
                                            unsigned long* keyTimes, float* keyValues,
                                            Curve::InterpolationType type)
{
    // Without tangent arrays, every key gets null tangents.
    return buildChannel(target, propertyId, keyCount, keyTimes, keyValues, nullptr, nullptr, type);
}

// All checks come before the first allocation, so a refused channel leaves the target unattached
// and nothing to free.
Animation::Channel* Animation::buildChannel(AnimationTarget* target, int propertyId, unsigned int keyCount,
                                            unsigned long* keyTimes, float* keyValues, float* keyInValue,
                                            float* keyOutValue, Curve::InterpolationType type)
{
    if (!target)
    {
        GP_ERROR("Animation '%s' got a channel without a target.", _id.c_str());
        return nullptr;
    }
    // A matrix parameter has 0 components and an unknown property all bits
    // set: neither can size a curve.
    const unsigned int components = target->getAnimationPropertyComponentCount(propertyId);
    if (!AnimationTarget::isAnimatable(components))
    {
        GP_ERROR("Property %d of animation '%s' has no components to animate.", propertyId, _id.c_str());
        return nullptr;
    }
    if (keyCount == 0 || !keyTimes || !keyValues)
    {
        GP_ERROR("A channel of animation '%s' needs at least one key with a time and a value.", _id.c_str());
        return nullptr;
    }
    // The curve's times are the key times scaled from the first key to the
    // last: times that go back, or more than two keys at one time, would fall
    // outside 0 to 1 or divide by zero.
    for (unsigned int i = 1; i < keyCount; ++i)
    {
        // Equal neighbours pass: keys at 0, 500, 500 and 1000 ms become 0, 0.5, 0.5 and 1.
        if (keyTimes[i] < keyTimes[i - 1])
        {
            GP_ERROR("Key times of animation '%s' go back: key %u at %lu ms follows %lu ms.", _id.c_str(), i,
                     keyTimes[i], keyTimes[i - 1]);
            return nullptr;
        }
    }
    // A value that is no number would reach the target at every update.
    const size_t valueCount = static_cast<size_t>(keyCount) * components;
    const float* const arrays[] = {keyValues, keyInValue, keyOutValue};
    for (const float* values : arrays)
    {
        // The tangent arrays are optional; a null one skips its loop.
        for (size_t i = 0; values && i < valueCount; ++i)
        {
            if (!std::isfinite(values[i]))
            {
                // Turns a value's position back into its key: with 3 components, value 7 belongs
                // to key 2.
                GP_ERROR("Key %zu of animation '%s' has a value that is not a finite number (%g).",
                         i / components, _id.c_str(), values[i]);
                return nullptr;
            }
        }
    }
    const unsigned long start = keyTimes[0];
    const unsigned long end = keyTimes[keyCount - 1];
    // One key has start equal to end by nature, and two keys never reach the division below, so
    // only three or more are refused.
    if (keyCount > 2 && start == end)
    {
        GP_ERROR("All %u keys of animation '%s' are at %lu ms; they need a first and a last time apart.", keyCount,
                 _id.c_str(), start);
        return nullptr;
    }

    Curve* curve = Curve::create(keyCount, components);
    if (target->getTargetType() == AnimationTarget::TRANSFORM)
    {
        // Tells the curve at which component a rotation's quaternion starts: at 0 when the
        // rotation comes first, at 3 when three scale values precede it.
        switch (propertyId)
        {
        case Transform::ANIMATE_ROTATE:
        case Transform::ANIMATE_ROTATE_TRANSLATE:
            curve->setQuaternionOffset(0);
            break;
        case Transform::ANIMATE_SCALE_ROTATE_TRANSLATE:
        case Transform::ANIMATE_SCALE_ROTATE:
            curve->setQuaternionOffset(3);
            break;
        default:
            break;
        }
    }

    const size_t stride = components;
    // Keeps an absent array null for every key instead of offsetting a null pointer.
    auto tangent = [stride](float* values, unsigned int i) { return values ? values + i * stride : nullptr; };
    // The first and last keys get exactly 0 and 1 rather than a computed time, which also lets a
    // single key work without a division.
    curve->setPoint(0, 0.0f, keyValues, type, tangent(keyInValue, 0), tangent(keyOutValue, 0));
    for (unsigned int i = 1; i + 1 < keyCount; ++i)
    {
        // Keys at 1000, 1500 and 3000 ms put the middle one at 500 / 2000 = 0.25. The unsigned
        // subtraction cannot wrap, since the times were checked not to go back.
        const float time = static_cast<float>(keyTimes[i] - start) / static_cast<float>(end - start);
        curve->setPoint(i, time, keyValues + i * stride, type, tangent(keyInValue, i), tangent(keyOutValue, i));
    }
    if (keyCount > 1)
    {
        const unsigned int last = keyCount - 1;
        curve->setPoint(last, 1.0f, keyValues + last * stride, type, tangent(keyInValue, last),
                        tangent(keyOutValue, last));
    }

    // The duration is the span of the keys, not the last key's time: 1000 to 3000 ms gives 2000,
    // and a single key gives 0.
    Channel* channel = new Channel(this, target, propertyId, curve, end - start);
    // Gives up the creator's reference; the channel's own keeps the curve.
    curve->release();
    appendChannel(channel);
    return channel;
}

void Animation::appendChannel(Channel* channel)
{
    // The index the channel is about to take, remembered so that dropChannel needs no search.
    channel->_slot = _channels.size();
    _channels.push_back(channel);
    ++_channelsVersion;
    // The duration is the longest channel's and only grows: dropping a channel does not shorten
    // it.
    if (channel->_duration > _duration)
        _duration = channel->_duration;
}

void Animation::dropChannel(Channel* channel)
{
    const size_t slot = channel->_slot;
    // A channel that is not at its remembered slot, as on a second drop, is ignored.
    if (slot >= _channels.size() || _channels[slot] != channel)
        return;
    // A hole instead of an erase keeps the slots of the other channels valid.
    _channels[slot] = nullptr;
    ++_droppedChannels;
    ++_channelsVersion;
}

// Closes the holes in place and keeps the order: A, hole, C becomes A, C, with C's slot going from
// 2 to 1. Walk the channels through this method, as _channels itself may hold nulls.
const std::vector<Animation::Channel*>& Animation::liveChannels() const
{
    if (_droppedChannels == 0)
        return _channels;
    size_t kept = 0;
    for (Channel* channel : _channels)
    {
        if (!channel)
            continue;
        // The slot must move with the channel, or a later dropChannel would not find it.
        channel->_slot = kept;
        _channels[kept++] = channel;
    }
    _channels.resize(kept);
    _droppedChannels = 0;
    return _channels;
}

// The file's root has no name: its first namespace is the animation's.
static Properties* firstNamedNamespace(Properties* properties)
{
    return properties->getNamespace()[0] == '\0' ? properties->getNextNamespace() : properties;
}

void Animation::createClips(const char* url)
{
    std::unique_ptr<Properties> properties(Properties::create(url));
    if (!properties)
    {
        GP_ERROR("Clip file '%s' cannot be read.", url ? url : "");
        return;
    }
    Properties* animationProperties = firstNamedNamespace(properties.get());
    // A file without a named namespace counts as 0 frames and ends in the same error as a missing
    // count.
    const int frameCount = animationProperties ? animationProperties->getInt("frameCount") : 0;
    if (frameCount <= 0)
    {
        GP_ERROR("The animation's frame count must be greater than 0.");
        return;
    }
    createClips(animationProperties, static_cast<unsigned int>(frameCount));
}

void Animation::readRepeatCount(const char* text, AnimationClip* clip)
{
    if (std::strcmp(text, "INDEFINITE") == 0)
    {
        clip->setRepeatCount(static_cast<float>(AnimationClip::REPEAT_INDEFINITE));
        return;
    }
    // Starts from the clip's present count, so text that is no number leaves it unchanged.
    float count = clip->getRepeatCount();
    std::sscanf(text, "%f", &count);
    clip->setRepeatCount(count);
}

void Animation::createClips(Properties* animationProperties, unsigned int frameCount)
{
    if (!animationProperties || frameCount == 0)
        return;
    // An earlier reader may have moved the namespace cursor; the rewind at the end leaves it at
    // the start for the next one.
    animationProperties->rewind();
    const float frames = static_cast<float>(frameCount);
    const float duration = static_cast<float>(_duration);
    // Reading ends at the first namespace not called "clip", so clips must come first and
    // together.
    for (Properties* clipProperties = animationProperties->getNextNamespace();
         clipProperties && std::strcmp(clipProperties->getNamespace(), "clip") == 0;
         clipProperties = animationProperties->getNextNamespace())
    {
        const char* id = clipProperties->getId();
        const int begin = clipProperties->getInt("begin");
        const int end = clipProperties->getInt("end");
        // A refused clip is skipped alone; the ones after it are still read.
        if (begin < 0 || end < 0)
        {
            GP_ERROR("Clip '%s' refused: its frames (begin %d, end %d) must not be negative.", id, begin, end);
            continue;
        }
        if (end < begin)
        {
            GP_ERROR("Clip '%s' refused: it ends at frame %d, before it begins at frame %d.", id, end, begin);
            continue;
        }
        // Frames become a share of the whole duration: with 100 frames over 2000 ms, frames 25 to
        // 50 give 500 to 1000 ms. The channels must be there already, since _duration comes from
        // them.
        const unsigned long startTime =
            AnimationClip::toMilliseconds(static_cast<float>(begin) / frames * duration);
        const unsigned long endTime = AnimationClip::toMilliseconds(static_cast<float>(end) / frames * duration);
        AnimationClip* clip = createClip(id, startTime, endTime);
        if (!clip)
            continue;

        if (const char* repeat = clipProperties->getString("repeatCount"))
            readRepeatCount(repeat, clip);
        if (const char* speed = clipProperties->getString("speed"))
        {
            float value = clip->getSpeed();
            std::sscanf(speed, "%f", &value);
            clip->setSpeed(value);
        }
        clip->setLoopBlendTime(clipProperties->getFloat("loopBlendTime"));
    }
    animationProperties->rewind();
}

AnimationClip* Animation::createClip(const char* id, unsigned long begin, unsigned long end)
{
    // A range that ends first would wrap its unsigned duration around.
    if (end < begin)
    {
        GP_ERROR("Clip '%s' of animation '%s' refused: it ends at %lu ms, before it begins at %lu ms.",
                 id ? id : "", _id.c_str(), end, begin);
        return nullptr;
    }
    AnimationClip* clip = new AnimationClip(id, this, begin, end);
    // The list is made with the first named clip; until then _clips is null, which its readers
    // check.
    if (!_clips)
        _clips = new std::vector<AnimationClip*>();
    _clips->push_back(clip);
    return clip;
}

AnimationClip* Animation::getClip(const char* id)
{
    if (!id)
    {
        // Made at the first request with the duration of that moment; channels appended later do
        // not widen its range here.
        if (!_defaultClip)
            _defaultClip = new AnimationClip("default_clip", this, 0, _duration);
        return _defaultClip;
    }
    if (!_clips)
        return nullptr;
    const size_t found =
        _clipIds.find(*_clips, id, [](const AnimationClip* clip) -> const std::string& { return clip->_id; });
    return found == NameIndex::npos ? nullptr : (*_clips)[found];
}

AnimationClip* Animation::getClip(unsigned int index)
{
    if (!_clips || index >= _clips->size())
        return nullptr;
    return (*_clips)[index];
}

unsigned int Animation::getClipCount() const
{
    return _clips ? static_cast<unsigned int>(_clips->size()) : 0;
}

void Animation::play(const char* clipId)
{
    if (AnimationClip* clip = getClip(clipId))
        clip->play();
}

void Animation::stop(const char* clipId)
{
    // A null id reads _defaultClip directly, because getClip would create a default clip merely to
    // stop it. The same holds for pause.
    if (AnimationClip* clip = clipId ? getClip(clipId) : _defaultClip)
        clip->stop();
}

void Animation::pause(const char* clipId)
{
    if (AnimationClip* clip = clipId ? getClip(clipId) : _defaultClip)
        clip->pause();
}

bool Animation::targets(AnimationTarget* target) const
{
    for (const Channel* channel : liveChannels())
    {
        if (channel->_target == target)
            return true;
    }
    return false;
}

// The clone has this one channel, so its duration is that channel's alone. The returned pointer
// carries no reference for the caller: the clone lives by its channel.
Animation* Animation::cloneForChannel(Channel* channel, AnimationTarget* target) const
{
    Animation* animation = new Animation(_id.c_str());
    animation->appendChannel(new Channel(*channel, animation, target));
    // The channel's reference is the only one.
    animation->release();

    // Copied only if it was ever made; otherwise the clone makes its own on request.
    if (_defaultClip)
        animation->_defaultClip = _defaultClip->cloneForAnimation(animation);
    if (_clips)
    {
        animation->_clips = new std::vector<AnimationClip*>();
        // Cloned in list order, so a clip keeps its index in the clone.
        for (const AnimationClip* clip : *_clips)
            animation->_clips->push_back(clip->cloneForAnimation(animation));
    }
    return animation;
}

}
