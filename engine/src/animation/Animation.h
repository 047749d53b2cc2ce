#ifndef GAMEPLAY_ANIMATION_H_
#define GAMEPLAY_ANIMATION_H_

#include "core/NameIndex.h"
#include "core/Ref.h"
#include "math/Curve.h"

#include <string>
#include <vector>

namespace gameplay
{

class AnimationClip;
class AnimationController;
class AnimationTarget;
class Properties;

/**
 * A named set of channels, each driving one property of one animation target
 * through a keyed curve, and the clips that play time ranges of it.
 *
 * Targets make animations (AnimationTarget::createAnimation); a bundle reader
 * adds a channel per further target with buildChannel. An animation is owned
 * by its channels: it lives while a channel (or another holder) keeps a
 * reference, and goes with the last one.
 */
class Animation : public Ref
{
    friend class AnimationClip;
    friend class AnimationTarget;

public:
    /**
     * One animated property of one target: the curve that drives it over the
     * animation's time. Owned by its target; holds a reference on its
     * animation and its curve.
     */
    class Channel
    {
        friend class Animation;
        friend class AnimationClip;
        friend class AnimationTarget;

    public:
        Curve* getCurve() const;

    private:
        Channel(Animation* animation, AnimationTarget* target, int propertyId, Curve* curve, unsigned long duration);

        /** Shares copy's curve; bound to animation and target. */
        Channel(const Channel& copy, Animation* animation, AnimationTarget* target);

        ~Channel();

        Channel(const Channel&) = delete;
        Channel& operator=(const Channel&) = delete;

        Animation* _animation;
        AnimationTarget* _target;
        int _propertyId;
        Curve* _curve;
        unsigned long _duration;
        // Where the channel stands in its animation's list.
        size_t _slot = 0;
    };

    const char* getId() const;

    /** The longest duration of the channels added so far, in milliseconds. */
    unsigned long getDuration() const;

    /**
     * Adds a channel on target's property from keyCount keys: keyTimes in
     * ascending milliseconds, keyCount x component-count values, key after
     * key. The curve's times run from the first key (0) to the last (1).
     * Returns null and logs, creating nothing, when there are no keys, the
     * times decrease, more than two keys share one time, or the property has
     * no components to animate.
     */
    Channel* buildChannel(AnimationTarget* target, int propertyId, unsigned int keyCount, unsigned long* keyTimes,
                          float* keyValues, Curve::InterpolationType type);

    /** The same with in and out tangents, each as long as keyValues. */
    Channel* buildChannel(AnimationTarget* target, int propertyId, unsigned int keyCount, unsigned long* keyTimes,
                          float* keyValues, float* keyInValue, float* keyOutValue, Curve::InterpolationType type);

    /**
     * Makes clips from the property file at url (its first namespace when the
     * root has no name), whose "frameCount" maps frames to time. Logs and
     * makes nothing when the file cannot be read or the count is not above 0.
     */
    void createClips(const char* url);

    /**
     * Makes a clip of each child namespace "clip" from the first on, up to
     * the first child of another kind: "begin" and "end" frames (of
     * frameCount over the duration), "repeatCount" ("INDEFINITE" or a
     * number), "speed", "loopBlendTime". A clip with a negative frame, or
     * ending before it begins, is refused with an error.
     */
    void createClips(Properties* animationProperties, unsigned int frameCount);

    /**
     * A new clip over [begin, end] milliseconds, held by this animation.
     * Null, with an error, when end comes before begin.
     */
    AnimationClip* createClip(const char* id, unsigned long begin, unsigned long end);

    /**
     * The first clip with that id (null when none); with no id the default
     * clip "default_clip" over the whole duration, made on the first call
     * and not counted among the clips.
     */
    AnimationClip* getClip(const char* id = nullptr);

    /** The clip at index; null past the count. */
    AnimationClip* getClip(unsigned int index);

    unsigned int getClipCount() const;

    /** Plays the clip with that id, or the default clip (made when needed). */
    void play(const char* clipId = nullptr);

    /** Stops the clip with that id, or the default clip if it exists. */
    void stop(const char* clipId = nullptr);

    /** Pauses the clip with that id, or the default clip if it exists. */
    void pause(const char* clipId = nullptr);

    /** Whether a channel of this animation drives target. */
    bool targets(AnimationTarget* target) const;

private:
    /** An empty animation with one reference; its clips play on the game's controller of the moment. */
    explicit Animation(const char* id);

    /** Unschedules its playing clips and releases them; deletes no channel. */
    ~Animation() override;

    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    /** Appends and raises the duration to the channel's when longer. */
    void appendChannel(Channel* channel);

    /**
     * Takes the channel out of the list; the duration stays. Its slot is
     * emptied, and the list closed up when it is next read (liveChannels),
     * so dropping every channel in turn costs no more than the list.
     */
    void dropChannel(Channel* channel);

    /** The channels in the order they were added, the dropped ones closed up. */
    const std::vector<Channel*>& liveChannels() const;

    /** Sets clip's repeat count from "INDEFINITE" or a number; text that is no number changes nothing. */
    static void readRepeatCount(const char* text, AnimationClip* clip);

    /** Stops a clip that is off the controller, detaches it from this animation and releases it. */
    static void releaseClip(AnimationClip* clip);

    /** A new animation of one copy of channel bound to target, with copies of this one's clips. */
    Animation* cloneForChannel(Channel* channel, AnimationTarget* target) const;

    // Counts the changes of the channel list, which clips keep a copy of;
    // beside the reference count, which a playing clip's step touches too.
    unsigned long _channelsVersion;
    std::string _id;
    unsigned long _duration;
    // Null in the slots of channels dropped since the list was last closed up.
    mutable std::vector<Channel*> _channels;
    mutable size_t _droppedChannels = 0;
    AnimationClip* _defaultClip;
    std::vector<AnimationClip*>* _clips;
    // The first clip of each id, once there are many.
    NameIndex _clipIds;
};

}

#endif
