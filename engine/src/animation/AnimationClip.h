#ifndef GAMEPLAY_ANIMATIONCLIP_H_
#define GAMEPLAY_ANIMATIONCLIP_H_

#include "animation/AnimationValue.h"
#include "core/ListenerWalk.h"
#include "core/Ref.h"
#include "math/Curve.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace gameplay
{

class Animation;
class AnimationController;
class AnimationTarget;

/**
 * Plays a time range of one animation: its own clock, speed (negative runs
 * backwards), repeat count, loop blending and blend weight; it can
 * cross-fade into another clip and tells listeners when it begins, ends and
 * passes chosen moments.
 *
 * While it plays it is scheduled on the animation controller, whose update
 * steps it every frame: each step evaluates every channel of the animation
 * over the clip's range and hands the values to the channels' targets with
 * the clip's blend weight. Clips are made by their animation
 * (Animation::createClip, Animation::getClip) and live as long as it holds
 * them.
 */
class AnimationClip : public Ref
{
    friend class Animation;
    friend class AnimationController;

public:
    /** A repeat count of 0 plays until stopped. */
    static const unsigned int REPEAT_INDEFINITE = 0;

    /** Told when a clip begins, ends, or passes a time it was added for. */
    class Listener
    {
    public:
        enum EventType
        {
            BEGIN = 0,
            END = 1,
            TIME = 2
        };

        virtual ~Listener() = default;

        virtual void animationEvent(AnimationClip* clip, EventType type) = 0;
    };

    const char* getId() const;

    /** Null once the animation is gone. */
    Animation* getAnimation() const;

    unsigned long getStartTime() const;
    unsigned long getEndTime() const;

    /** End time minus start time. */
    unsigned long getDuration() const;

    /** Milliseconds into the active duration. */
    float getElapsedTime() const;

    float getRepeatCount() const;

    /**
     * Sets how often the clip plays, 0 meaning until stopped; the active
     * duration follows, with a loop blend between repeats. A negative or NaN
     * count is refused with an error.
     */
    void setRepeatCount(float repeatCount);

    /** 0 while repeating indefinitely, else the time the clip plays for. */
    unsigned long getActiveDuration() const;

    /** Plays for duration milliseconds, setting the repeat count to match; 0 plays once plus the loop blend. */
    void setActiveDuration(unsigned long duration);

    float getSpeed() const;
    void setSpeed(float speed);

    float getBlendWeight() const;
    void setBlendWeight(float blendWeight);

    float getLoopBlendTime() const;

    /**
     * Milliseconds of blending from the range's end back to its start; a
     * negative time stores 0. The active duration is not recomputed, so set
     * it before the repeat count.
     */
    void setLoopBlendTime(float loopBlendTime);

    /** Playing and not paused. */
    bool isPlaying() const;

    /**
     * Starts the clip at the current game time: a paused clip only resumes;
     * a playing one restarts on the next update (END, then BEGIN).
     */
    void play();

    /** The clip ends (END) on the next update. */
    void stop();

    void pause();

    /**
     * Fades this clip out and clip in over duration milliseconds, playing
     * either when it is not playing (a playing clip restarts). Nothing for
     * null or this clip.
     */
    void crossFade(AnimationClip* clip, unsigned long duration);

    /** Not owned. */
    void addBeginListener(Listener* listener);
    void addEndListener(Listener* listener);

    /** Not owned; told when the elapsed time passes eventTime, at most once per play. */
    void addListener(Listener* listener, unsigned long eventTime);

    /** A script function ("file#function" loads file) called with the clip and the event type. */
    void addBeginListener(const char* function);
    void addEndListener(const char* function);
    void addListener(const char* function, unsigned long eventTime);

protected:
    // State bits.
    static const unsigned char CLIP_IS_PLAYING_BIT = 0x01;
    static const unsigned char CLIP_IS_STARTED_BIT = 0x02;
    static const unsigned char CLIP_IS_FADING_OUT_STARTED_BIT = 0x04;
    static const unsigned char CLIP_IS_FADING_OUT_BIT = 0x08;
    static const unsigned char CLIP_IS_FADING_IN_BIT = 0x10;
    static const unsigned char CLIP_IS_MARKED_FOR_REMOVAL_BIT = 0x20;
    static const unsigned char CLIP_IS_RESTARTED_BIT = 0x40;
    static const unsigned char CLIP_IS_PAUSED_BIT = 0x80;
    static const unsigned char CLIP_ALL_BITS = 0xFF;

    /** Steps the clip by elapsedTime milliseconds; true when it has finished and leaves the controller. */
    bool update(float elapsedTime);

    /** Starts the clock and tells the begin listeners. */
    void beginPlay();

    /** Clears every state bit, restores the blend weight and tells the end listeners. */
    void endPlay();

    /**
     * Asks the processor for what the steps of the coming clips will read,
     * each level found through what the level before brought in: the curves
     * of clips[0] with the points and keys of the segments its last step
     * used, the channel values and animation of clips[1], and clips[2]
     * itself, as far as count reaches (null entries are passed over). Called
     * at each step with the clips a few entries ahead, each clip's data comes
     * in over three steps, before its own. The cost per clip is per channel,
     * whatever the length of the curves.
     */
    static void prefetch(AnimationClip* const* clips, std::size_t count);

    /** Whether every one of bits is set. */
    bool hasStateBits(unsigned char bits) const;
    void setStateBits(unsigned char bits);
    void clearStateBits(unsigned char bits);

    /** A copy on animation: range, speed, repeat count, blend weight and values, no state or listeners. */
    AnimationClip* cloneForAnimation(Animation* animation) const;

private:
    /** Calls a script function for each event. */
    class ScriptListener : public Listener
    {
    public:
        explicit ScriptListener(const char* url);

        void animationEvent(AnimationClip* clip, EventType type) override;

    private:
        std::string _function;
    };

    // Channel i of the animation as a step uses it: the curve, the target
    // and property it drives, and the value the curve is evaluated into.
    // Kept side by side, so a step reads one array instead of visiting the
    // animation's channel objects and separate values.
    struct ChannelValue
    {
        ChannelValue(Curve* curve, AnimationTarget* target, int propertyId, unsigned int componentCount);

        // Notes where the first point of the current segment and its keys lie.
        void keepSegment();

        Curve* curve;
        AnimationTarget* target;
        int propertyId;
        // The curve's segments the last step used: the next step tries them
        // before searching, and the prefetch of the clips ahead asks for the
        // points and keys of the current one, which the step will most
        // likely read again.
        Curve::Segments segments;
        const void* segmentPoint;
        const void* segmentKeys;
        AnimationValue value;
    };

    // The timed entries by their times, those of one time in the order they were added.
    typedef std::multimap<unsigned long, Listener*> ListenerEvents;
    typedef std::vector<ListenerEntry<Listener*>> Listeners;

    AnimationClip(const char* id, Animation* animation, unsigned long startTime, unsigned long endTime);

    ~AnimationClip() override;

    AnimationClip(const AnimationClip&) = delete;
    AnimationClip& operator=(const AnimationClip&) = delete;

    /**
     * Float milliseconds to whole ones, truncated: NaN and negatives give 0,
     * times past the range the largest.
     */
    static unsigned long toMilliseconds(double ms);

    ScriptListener* addScriptListener(const char* function);

    void notifyListeners(Listeners* listeners, Listener::EventType type);

    void fireTimedListeners();

    void applyCrossFade(float elapsedTime);

    // Ends a fade out at once: the other clip gets weight 1 and is let go of.
    void finishCrossFade();

    // The controller a clip that is not playing would be scheduled on; null, logged, when there is none.
    AnimationController* controllerToPlay() const;

    void applyChannels(float fraction);

    // Copies the animation's channel list into the channel values (a value
    // whose channel keeps its component count keeps its place), then
    // measures the range again, as the duration may have grown.
    void bindChannels();

    // The range and the loop blend time as fractions of the animation's duration.
    void measureRange();

    std::string _id;
    Animation* _animation;
    unsigned long _startTime;
    unsigned long _endTime;
    unsigned long _duration;
    unsigned char _stateBits;
    float _repeatCount;
    unsigned long _loopBlendTime;
    unsigned long _activeDuration;
    float _speed;
    double _timeStarted;
    float _elapsedTime;
    AnimationClip* _crossFadeToClip;
    float _crossFadeOutElapsed;
    unsigned long _crossFadeOutDuration;
    float _blendWeight;
    std::vector<ChannelValue> _channelValues;
    // The animation's channel list version the channel values were copied from.
    unsigned long _channelsVersion;
    // The range and loop blend as the curves take them, measured against
    // the duration of that version and the loop blend time.
    float _rangeStart;
    float _rangeEnd;
    float _rangeLoopBlend;
    Listeners* _beginListeners;
    Listeners* _endListeners;
    ListenerEvents* _listeners;
    // The next timed entry to fire; end() when none is pending.
    ListenerEvents::iterator* _listenerItr;
    std::vector<ScriptListener*>* _scriptListeners;
};

// Inline: the controller's update asks every running clip each frame.
inline Animation* AnimationClip::getAnimation() const
{
    return _animation;
}

inline bool AnimationClip::hasStateBits(unsigned char bits) const
{
    return (_stateBits & bits) == bits;
}

inline void AnimationClip::setStateBits(unsigned char bits)
{
    _stateBits |= bits;
}

inline void AnimationClip::clearStateBits(unsigned char bits)
{
    _stateBits &= ~bits;
}

}

#endif
