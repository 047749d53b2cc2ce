#ifndef GAMEPLAY_ANIMATIONTARGET_H_
#define GAMEPLAY_ANIMATIONTARGET_H_

#include "animation/Animation.h"
#include "math/Curve.h"

#include <string>
#include <vector>

namespace gameplay
{

class AnimationValue;
class NodeCloneContext;
class Properties;

/**
 * Base of every object whose properties can be animated.
 *
 * A target names its properties by integer ids, says how many float
 * components each has, and reads and writes them through an AnimationValue
 * with a blend weight. It owns the animation channels bound to it and is
 * where animations are made: from key arrays, from a from/to or from/by pair,
 * or from an "animation" property namespace.
 *
 * An animation made here is held by its channel alone: it goes when the
 * target does (or destroyAnimation removes the channel), unless other
 * targets' channels or a caller's reference keep it.
 */
class AnimationTarget
{
    friend class Animation;
    friend class Animation::Channel;

public:
    enum TargetType
    {
        SCALAR = 0,
        TRANSFORM = 1
    };

    virtual unsigned int getAnimationPropertyComponentCount(int propertyId) const = 0;

    virtual void getAnimationPropertyValue(int propertyId, AnimationValue* value) = 0;

    virtual void setAnimationPropertyValue(int propertyId, AnimationValue* value, float blendWeight = 1.0f) = 0;

    virtual ~AnimationTarget();

    /**
     * The property id a property file may name for a target type: the
     * transform names (ANIMATE_SCALE ... ANIMATE_SCALE_ROTATE_TRANSLATE, but
     * not ANIMATE_SCALE_UNIT, ANIMATE_SCALE_TRANSLATE or ANIMATE_SCALE_ROTATE)
     * for transforms, "ANIMATE_UNIFORM" (1) for any other target; -1 otherwise.
     */
    virtual int getPropertyIdByName(int targetType, const char* propertyIdStr);

    int getTargetType() const;

    /** Whether a property of componentCount components can carry a curve: not 0, not the unknown id's all bits. */
    static bool isAnimatable(unsigned int componentCount);

    /**
     * An animation with one channel on this target's property: keyTimes in
     * ascending milliseconds, keyCount x component-count values, key after
     * key. Null, logged, when the channel is refused (Animation::buildChannel).
     */
    Animation* createAnimation(const char* id, int propertyId, unsigned int keyCount, unsigned long* keyTimes,
                               float* keyValues, Curve::InterpolationType type);

    /** The same with in and out tangents, each as long as keyValues. */
    Animation* createAnimation(const char* id, int propertyId, unsigned int keyCount, unsigned long* keyTimes,
                               float* keyValues, float* keyInValue, float* keyOutValue,
                               Curve::InterpolationType type);

    /** Reads the property file at url (its first namespace when the root has no name). */
    Animation* createAnimation(const char* id, const char* url);

    /**
     * An animation from an "animation" namespace, with its "repeatCount" and
     * its "clip" namespaces; logs what is missing or wrong and returns null.
     */
    Animation* createAnimation(const char* id, Properties* animationProperties);

    /** Two keys, from at 0 and to at duration. */
    Animation* createAnimationFromTo(const char* id, int propertyId, float* from, float* to,
                                     Curve::InterpolationType type, unsigned long duration);

    /** As createAnimationFromTo; first turns by into the absolute end values, in place in by. */
    Animation* createAnimationFromBy(const char* id, int propertyId, float* from, float* by,
                                     Curve::InterpolationType type, unsigned long duration);

    /** Removes the channel of the animation with that id (the first channel for null). */
    void destroyAnimation(const char* id = nullptr);

    /** The animation of the first channel with that id (the first channel's for null); null when none. */
    Animation* getAnimation(const char* id = nullptr) const;

protected:
    typedef Animation::Channel Channel;

    AnimationTarget();

    void setTargetType(int type);

    /** Appends a channel, creating the list on first use. */
    void attachChannel(Channel* channel);

    /** Erases the first entry equal to channel; frees the list when it empties. */
    void detachChannel(Channel* channel);

    /** The channel whose animation has that id; null when none. */
    Channel* findChannel(const char* id) const;

    /**
     * Copies this target's channels onto target. An animation already cloned
     * in context gets the copy; any other is cloned for it and registered, so
     * targets cloned in one pass share one cloned animation.
     */
    void cloneInto(AnimationTarget* target, NodeCloneContext& context) const;

    /** Turns by into absolute end values for the property, in place. */
    void convertByValues(int propertyId, unsigned int componentCount, float* from, float* by);

    /**
     * Reads count key times from text cut at single spaces; each field an
     * unsigned integer in the base its prefix gives, an empty one 0; after
     * the last field the reading starts again at the first. False at the
     * first negative field, which goes to negative (when given).
     */
    static bool parseKeyTimes(const char* text, unsigned int count, unsigned long* times,
                              std::string* negative = nullptr);

    /**
     * As parseKeyTimes, each field a decimal number (sign, digits, fraction,
     * exponent); hexadecimal, "inf", "nan", a number too large for a float
     * and a field that is no number read 0.
     */
    static void parseKeyValues(const char* text, unsigned int count, float* values);

private:
    AnimationTarget(const AnimationTarget&) = delete;
    AnimationTarget& operator=(const AnimationTarget&) = delete;

    int _targetType;
    std::vector<Channel*>* _animationChannels;
};

}

#endif
