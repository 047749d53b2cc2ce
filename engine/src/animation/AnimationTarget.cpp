// What animatable objects share: making animations from keys, from/to, from/by pairs or a property
// namespace (its key times and values parsed here), and the channels bound to the target.
#include "animation/AnimationTarget.h"

#include "animation/AnimationClip.h"
#include "core/Logger.h"
#include "core/Properties.h"
#include "math/Quaternion.h"
#include "scene/NodeCloneContext.h"
#include "scene/Transform.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace gameplay
{

// More keys than any hand-written or exported animation has.
static const int MAX_KEY_COUNT = 1048576;

// A new target counts as SCALAR until setTargetType() says otherwise, and has no channel list: a
// null list means that no channel is bound.
AnimationTarget::AnimationTarget() : _targetType(SCALAR), _animationChannels(nullptr)
{
}

// Each channel leaves its animation, which goes with its last channel.
AnimationTarget::~AnimationTarget()
{
    if (!_animationChannels)
        return;
    // The animation is reached through the channel, so the channel has to be dropped from it
    // before it is deleted. The list itself is left alone during the walk and freed as a whole
    // afterwards; detachChannel() would erase entries under the loop.
    for (Channel* channel : *_animationChannels)
    {
        channel->_animation->dropChannel(channel);
        delete channel;
    }
    delete _animationChannels;
}

int AnimationTarget::getTargetType() const
{
    return _targetType;
}

// The type decides which property names getPropertyIdByName() accepts and how convertByValues()
// turns an offset into an end value, so it has to be set before animations are made from either.
void AnimationTarget::setTargetType(int type)
{
    _targetType = type;
}

// Refuses both counts that cannot size a key array: 0, and -1 turned unsigned, which is 4294967295
// with 32-bit integers. Callers test this before they multiply the count by a number of keys.
bool AnimationTarget::isAnimatable(unsigned int componentCount)
{
    return componentCount != 0 && componentCount != static_cast<unsigned int>(-1);
}

// Gives -1 for a null or unknown name. Names are compared whole and with their case, so
// "animate_scale" is not found.
int AnimationTarget::getPropertyIdByName(int targetType, const char* propertyIdStr)
{
    if (!propertyIdStr)
        return -1;
    if (targetType == TRANSFORM)
    {
        // The combined scale forms are left out: files have never named them.
        static const struct
        {
            const char* name;
            int id;
        } names[] = {
            {"ANIMATE_SCALE", Transform::ANIMATE_SCALE},
            {"ANIMATE_SCALE_X", Transform::ANIMATE_SCALE_X},
            {"ANIMATE_SCALE_Y", Transform::ANIMATE_SCALE_Y},
            {"ANIMATE_SCALE_Z", Transform::ANIMATE_SCALE_Z},
            {"ANIMATE_ROTATE", Transform::ANIMATE_ROTATE},
            {"ANIMATE_TRANSLATE", Transform::ANIMATE_TRANSLATE},
            {"ANIMATE_TRANSLATE_X", Transform::ANIMATE_TRANSLATE_X},
            {"ANIMATE_TRANSLATE_Y", Transform::ANIMATE_TRANSLATE_Y},
            {"ANIMATE_TRANSLATE_Z", Transform::ANIMATE_TRANSLATE_Z},
            {"ANIMATE_ROTATE_TRANSLATE", Transform::ANIMATE_ROTATE_TRANSLATE},
            {"ANIMATE_SCALE_ROTATE_TRANSLATE", Transform::ANIMATE_SCALE_ROTATE_TRANSLATE},
        };
        for (const auto& entry : names)
        {
            if (std::strcmp(propertyIdStr, entry.name) == 0)
                return entry.id;
        }
        return -1;
    }
    // Any target that is not a transform knows a single property name, whose id is 1.
    return std::strcmp(propertyIdStr, "ANIMATE_UNIFORM") == 0 ? 1 : -1;
}

Animation* AnimationTarget::createAnimation(const char* id, int propertyId, unsigned int keyCount,
                                            unsigned long* keyTimes, float* keyValues, Curve::InterpolationType type)
{
    return createAnimation(id, propertyId, keyCount, keyTimes, keyValues, nullptr, nullptr, type);
}

Animation* AnimationTarget::createAnimation(const char* id, int propertyId, unsigned int keyCount,
                                            unsigned long* keyTimes, float* keyValues, float* keyInValue,
                                            float* keyOutValue, Curve::InterpolationType type)
{
    Animation* animation = new Animation(id);
    Channel* channel =
        animation->buildChannel(this, propertyId, keyCount, keyTimes, keyValues, keyInValue, keyOutValue, type);
    // The channel holds the animation now; a refused one takes it along.
    animation->release();
    // The caller gets no reference of its own: the pointer is good for as long as a channel holds
    // the animation. Null means that buildChannel() refused the keys.
    return channel ? animation : nullptr;
}

Animation* AnimationTarget::createAnimation(const char* id, const char* url)
{
    std::unique_ptr<Properties> properties(Properties::create(url));
    if (!properties)
    {
        GP_ERROR("Animation file '%s' cannot be read.", url ? url : "");
        return nullptr;
    }
    Properties* animation = properties.get();
    // A root without a namespace name is only a container, so its first child is taken; one that
    // already has a name is used as it is. The overload called below checks that the name is
    // "animation".
    if (animation->getNamespace()[0] == '\0')
        animation = animation->getNextNamespace();
    if (!animation)
    {
        GP_ERROR("No animation namespace in '%s'.", url ? url : "");
        return nullptr;
    }
    return createAnimation(id, animation);
}

// Fields are cut at single spaces, so two spaces make an empty field between
// them. Reading wraps around to the first field after the last.
static std::vector<std::string> splitFields(const char* text)
{
    // There is at least one field in the result: an empty text gives one empty field. The parsers
    // rely on this when they take an index modulo the number of fields. For example "1  2" gives
    // "1", "" and "2".
    std::vector<std::string> fields;
    const char* start = text;
    for (const char* p = text;; ++p)
    {
        // The terminator closes a field just as a space does, so the last one is kept, even when a
        // trailing space leaves it empty.
        if (*p == ' ' || *p == '\0')
        {
            fields.push_back(std::string(start, p));
            if (*p == '\0')
                break;
            start = p + 1;
        }
    }
    return fields;
}

// Fills count times from the text, starting over when the fields run out: "0 100" with a count of
// 4 gives 0, 100, 0, 100. Stops at the first negative time and returns false, with that field in
// negative if it was passed; the entries after it are not written then.
bool AnimationTarget::parseKeyTimes(const char* text, unsigned int count, unsigned long* times, std::string* negative)
{
    const std::vector<std::string> fields = splitFields(text ? text : "");
    for (unsigned int i = 0; i < count; ++i)
    {
        const std::string& field = fields[i % fields.size()];
        // Base 0 lets the prefix choose the base: "0x10" reads as 16 and "010" as 8. A field
        // without a number, such as an empty one, reads as 0.
        times[i] = std::strtoul(field.c_str(), nullptr, 0);
        // strtoul takes a minus sign and wraps the time round to a huge one.
        const size_t sign = field.find_first_not_of(" \t\n\v\f\r");
        // The test for 0 lets "-0" through, which wraps to nothing. The sign is looked for behind
        // leading white space because fields are cut at spaces only and may still begin with a tab
        // or line break, which strtoul skips.
        if (times[i] != 0 && sign != std::string::npos && field[sign] == '-')
        {
            if (negative)
                *negative = field;
            return false;
        }
    }
    return true;
}

static bool isDigit(char c)
{
    // The cast is needed because isdigit is undefined for negative values other than EOF, which a
    // plain char can hold.
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Only the decimal prefix goes to strtof, which would also take hexadecimal,
// "inf" and "nan": keys that are not finite numbers must not reach a curve.
static float parseDecimal(const std::string& field)
{
    const char* start = field.c_str();
    while (std::isspace(static_cast<unsigned char>(*start)))
        ++start;
    const char* p = start;
    if (*p == '+' || *p == '-')
        ++p;
    // Set by a digit on either side of the point, so ".5" and "5." are numbers while "-", "." and
    // "nan" give 0. For "0x1F" the scan stops at the x and the value is 0.
    bool digits = false;
    for (; isDigit(*p); ++p)
        digits = true;
    if (*p == '.')
    {
        for (++p; isDigit(*p); ++p)
            digits = true;
    }
    if (!digits)
        return 0.0f;
    if (*p == 'e' || *p == 'E')
    {
        const char* exponent = p + 1;
        if (*exponent == '+' || *exponent == '-')
            ++exponent;
        // The exponent counts only when a digit follows; otherwise p stays in front of the e, and
        // "1.5e" reads as 1.5.
        if (isDigit(*exponent))
        {
            for (p = exponent; isDigit(*p); ++p)
            {
            }
        }
    }
    // strtof gets a copy that ends at p, so it cannot read past the checked prefix. A number too
    // large for a float, such as "1e99", comes back infinite and is stored as 0.
    const float value = std::strtof(std::string(start, p).c_str(), nullptr);
    return std::isfinite(value) ? value : 0.0f;
}

// Repeats the fields like parseKeyTimes(): "0 1" with a count of 6 gives 0, 1, 0, 1, 0, 1. A null
// text counts as one empty field and fills values with 0.
void AnimationTarget::parseKeyValues(const char* text, unsigned int count, float* values)
{
    const std::vector<std::string> fields = splitFields(text ? text : "");
    for (unsigned int i = 0; i < count; ++i)
        values[i] = parseDecimal(fields[i % fields.size()]);
}

// Every attribute is checked and parsed before an animation is made, so a refusal up to that point
// has nothing to undo. Trouble with the clips afterwards is logged and the animation is still
// returned.
Animation* AnimationTarget::createAnimation(const char* id, Properties* animationProperties)
{
    if (!animationProperties || std::strcmp(animationProperties->getNamespace(), "animation") != 0)
    {
        GP_ERROR("Invalid animation namespace '%s'.", animationProperties ? animationProperties->getNamespace() : "");
        return nullptr;
    }
    const char* propertyIdStr = animationProperties->getString("property");
    if (!propertyIdStr)
    {
        GP_ERROR("Attribute 'property' must be specified for an animation.");
        return nullptr;
    }
    const int propertyId = getPropertyIdByName(getTargetType(), propertyIdStr);
    if (propertyId == -1)
    {
        GP_ERROR("Property ID is invalid.");
        return nullptr;
    }
    // Read as an int, a count below 1 would become a huge unsigned one; a
    // count past the cap would allocate gigabytes before any key is checked.
    const int keyCount = animationProperties->getInt("keyCount");
    if (keyCount < 1 || keyCount > MAX_KEY_COUNT)
    {
        GP_ERROR("Attribute 'keyCount' must be specified for an animation.");
        return nullptr;
    }
    const char* keyTimesStr = animationProperties->getString("keyTimes");
    if (!keyTimesStr)
    {
        GP_ERROR("Attribute 'keyTimes' must be specified for an animation.");
        return nullptr;
    }
    const char* keyValuesStr = animationProperties->getString("keyValues");
    if (!keyValuesStr)
    {
        GP_ERROR("Attribute 'keyValues' must be specified for an animation.");
        return nullptr;
    }
    const char* curveStr = animationProperties->getString("curve");
    if (!curveStr)
    {
        GP_ERROR("Attribute 'curve' must be specified for an animation.");
        return nullptr;
    }

    const unsigned int components = getAnimationPropertyComponentCount(propertyId);
    if (!isAnimatable(components))
    {
        GP_ERROR("Property %d has no components to animate.", propertyId);
        return nullptr;
    }

    const unsigned int count = static_cast<unsigned int>(keyCount);
    std::vector<unsigned long> keyTimes(count);
    std::string negative;
    if (!parseKeyTimes(keyTimesStr, count, keyTimes.data(), &negative))
    {
        GP_ERROR("Key time '%s' of animation '%s' is negative; key times count milliseconds from 0.",
                 negative.c_str(), id ? id : "");
        return nullptr;
    }

    // The values lie key after key, with all components of one key together: 3 keys of 10
    // components need 30 floats. The cap on the keys keeps the product small enough for the casts
    // to unsigned int below; at the cap, 10 components make 10485760.
    const size_t valueCount = static_cast<size_t>(count) * components;
    std::vector<float> keyValues(valueCount);
    parseKeyValues(keyValuesStr, static_cast<unsigned int>(valueCount), keyValues.data());

    // Tangents only when both are given; one alone is ignored.
    const char* keyInStr = animationProperties->getString("keyIn");
    const char* keyOutStr = animationProperties->getString("keyOut");
    std::vector<float> keyIn;
    std::vector<float> keyOut;
    if (keyInStr && keyOutStr)
    {
        keyIn.resize(valueCount);
        keyOut.resize(valueCount);
        parseKeyValues(keyInStr, static_cast<unsigned int>(valueCount), keyIn.data());
        parseKeyValues(keyOutStr, static_cast<unsigned int>(valueCount), keyOut.data());
    }

    // An unknown name gives -1, which curves interpolate linearly.
    const Curve::InterpolationType type =
        static_cast<Curve::InterpolationType>(Curve::interpolationTypeFromName(curveStr));

    // There is at least one key and one component, so keyIn is empty only when the tangents were
    // not both given.
    Animation* animation = keyIn.empty()
                               ? createAnimation(id, propertyId, count, keyTimes.data(), keyValues.data(), type)
                               : createAnimation(id, propertyId, count, keyTimes.data(), keyValues.data(),
                                                 keyIn.data(), keyOut.data(), type);
    if (!animation)
        return nullptr;

    if (const char* repeatCount = animationProperties->getString("repeatCount"))
        Animation::readRepeatCount(repeatCount, animation->getClip());

    // Reading child namespaces moves a position kept in the properties. Rewinding first makes the
    // next call return the first child, whose name alone decides whether clips are read; the
    // rewind at the end leaves the position at the start for the next reader.
    animationProperties->rewind();
    Properties* firstChild = animationProperties->getNextNamespace();
    if (firstChild && std::strcmp(firstChild->getNamespace(), "clip") == 0)
    {
        // A bad count leaves the animation without clips rather than failing it.
        const int frameCount = animationProperties->getInt("frameCount");
        if (frameCount > 0)
            animation->createClips(animationProperties, static_cast<unsigned int>(frameCount));
        else
            GP_ERROR("Frame count must be greater than zero for a clip.");
    }
    animationProperties->rewind();
    return animation;
}

Animation* AnimationTarget::createAnimationFromTo(const char* id, int propertyId, float* from, float* to,
                                                  Curve::InterpolationType type, unsigned long duration)
{
    const unsigned int n = getAnimationPropertyComponentCount(propertyId);
    if (!from || !to || !isAnimatable(n))
    {
        GP_ERROR("Property %d has no components to animate, or a value is missing.", propertyId);
        return nullptr;
    }
    // Two keys, the first at time 0 and the second at duration. With 3 components, from fills
    // entries 0 to 2 and to fills entries 3 to 5, so both arrays must hold as many floats as the
    // property has components.
    std::vector<float> keyValues(2 * static_cast<size_t>(n));
    std::copy(from, from + n, keyValues.begin());
    std::copy(to, to + n, keyValues.begin() + n);
    unsigned long keyTimes[2] = {0, duration};
    return createAnimation(id, propertyId, 2, keyTimes, keyValues.data(), type);
}

Animation* AnimationTarget::createAnimationFromBy(const char* id, int propertyId, float* from, float* by,
                                                  Curve::InterpolationType type, unsigned long duration)
{
    const unsigned int n = getAnimationPropertyComponentCount(propertyId);
    if (!from || !by || !isAnimatable(n))
    {
        GP_ERROR("Property %d has no components to animate, or a value is missing.", propertyId);
        return nullptr;
    }
    // The conversion writes into the caller's by array, which holds the end value afterwards.
    // Moving from 2 by 3 leaves 5 in it, so an array used for a second call has to be filled with
    // the offset again. Both pointers are checked above because the conversion reads them.
    convertByValues(propertyId, n, from, by);
    return createAnimationFromTo(id, propertyId, from, by, type, duration);
}

// A rotation by q ends at q x from: the offset is applied on the left.
static void rotateBy(const float* from, float* by)
{
    Quaternion q;
    // The order matters, as quaternion products do not commute. About one shared axis the angles
    // simply add: from 30 degrees, by 60 degrees ends at 90. The product goes to q first and is
    // then copied over by in the order x, y, z, w.
    Quaternion::multiply(Quaternion(by), Quaternion(from), &q);
    by[0] = q.x;
    by[1] = q.y;
    by[2] = q.z;
    by[3] = q.w;
}

// For scales the offset is a factor: from 2, by 1.5 ends at 3.
static void multiplyBy(const float* from, float* by, unsigned int count)
{
    for (unsigned int i = 0; i < count; ++i)
        by[i] *= from[i];
}

static void addBy(const float* from, float* by, unsigned int count)
{
    for (unsigned int i = 0; i < count; ++i)
        by[i] += from[i];
}

// Replaces the offset in by with the end value it leads to, leaving from unchanged. Each part of a
// combined property has its own rule: scales multiply, rotations compose and translations add.
void AnimationTarget::convertByValues(int propertyId, unsigned int componentCount, float* from, float* by)
{
    if (_targetType == SCALAR)
    {
        addBy(from, by, componentCount);
        return;
    }
    // For other target types by stays as it is, so createAnimationFromBy() animates to it as an
    // absolute value.
    if (_targetType != TRANSFORM)
        return;
    switch (propertyId)
    {
    case Transform::ANIMATE_SCALE_UNIT:
    case Transform::ANIMATE_SCALE:
    case Transform::ANIMATE_SCALE_X:
    case Transform::ANIMATE_SCALE_Y:
    case Transform::ANIMATE_SCALE_Z:
        multiplyBy(from, by, componentCount);
        break;
    case Transform::ANIMATE_ROTATE:
        rotateBy(from, by);
        break;
    case Transform::ANIMATE_TRANSLATE:
    case Transform::ANIMATE_TRANSLATE_X:
    case Transform::ANIMATE_TRANSLATE_Y:
    case Transform::ANIMATE_TRANSLATE_Z:
        addBy(from, by, componentCount);
        break;
    // The rotation takes entries 0 to 3 and the translation entries 4 to 6.
    case Transform::ANIMATE_ROTATE_TRANSLATE:
        rotateBy(from, by);
        addBy(from + 4, by + 4, 3);
        break;
    // The scale takes entries 0 to 2, the rotation 3 to 6 and the translation 7 to 9; the offsets
    // below have to match this layout.
    case Transform::ANIMATE_SCALE_ROTATE_TRANSLATE:
        multiplyBy(from, by, 3);
        rotateBy(from + 3, by + 3);
        addBy(from + 7, by + 7, 3);
        break;
    case Transform::ANIMATE_SCALE_TRANSLATE:
        multiplyBy(from, by, 3);
        addBy(from + 3, by + 3, 3);
        break;
    case Transform::ANIMATE_SCALE_ROTATE:
        multiplyBy(from, by, 3);
        rotateBy(from + 3, by + 3);
        break;
    default:
        break;
    }
}

// Takes away one channel of this target: the first whose animation has the id, or the first of all
// for a null id. Nothing happens when none is found.
void AnimationTarget::destroyAnimation(const char* id)
{
    Channel* channel = findChannel(id);
    if (!channel)
        return;
    // The animation is read through the channel and the list is searched for its pointer, so both
    // steps come before the delete.
    channel->_animation->dropChannel(channel);
    detachChannel(channel);
    delete channel;
}

Animation* AnimationTarget::getAnimation(const char* id) const
{
    Channel* channel = findChannel(id);
    return channel ? channel->_animation : nullptr;
}

void AnimationTarget::attachChannel(Channel* channel)
{
    if (!_animationChannels)
        _animationChannels = new std::vector<Channel*>();
    _animationChannels->push_back(channel);
}

// Only takes the channel off the list; deleting it is left to the caller. A channel that is not
// listed is ignored.
void AnimationTarget::detachChannel(Channel* channel)
{
    if (!_animationChannels)
        return;
    std::vector<Channel*>::iterator it = std::find(_animationChannels->begin(), _animationChannels->end(), channel);
    if (it == _animationChannels->end())
        return;
    _animationChannels->erase(it);
    // The list goes with its last channel, so a list that exists is never left empty here, and the
    // null checks elsewhere are enough to tell that there are no channels.
    if (_animationChannels->empty())
    {
        delete _animationChannels;
        _animationChannels = nullptr;
    }
}

AnimationTarget::Channel* AnimationTarget::findChannel(const char* id) const
{
    if (!_animationChannels)
        return nullptr;
    for (Channel* channel : *_animationChannels)
    {
        // The null test has to come first, since a std::string must not be compared with a null
        // pointer. When several animations share an id, the channel attached earliest wins.
        if (!id || channel->_animation->_id == id)
            return channel;
    }
    return nullptr;
}

// Gives target a copy of each channel of this one. The context remembers which animations were
// cloned already, so an animation that drives three targets becomes one clone with three channels
// instead of three separate clones, provided that all three are cloned with the same context.
void AnimationTarget::cloneInto(AnimationTarget* target, NodeCloneContext& context) const
{
    if (!_animationChannels || !target || target == this)
        return;
    for (Channel* channel : *_animationChannels)
    {
        Animation* animation = channel->_animation;
        if (Animation* clone = context.findClonedAnimation(animation))
        {
            clone->appendChannel(new Channel(*channel, clone, target));
            continue;
        }
        // The first channel met of an animation creates the clone and registers it; later
        // channels, of this target or another, find it above and are appended.
        context.registerClonedAnimation(animation, animation->cloneForChannel(channel, target));
    }
}

}
