// Animations records of bundles, in this order: a scene load's (every animations object, each
// animation and each channel, made on the scene's nodes); the arrays of a channel, which both loads
// read; a node load's (channels made on the nodes the load read, the others read past).
#include "scene/Bundle.h"

#include "core/Logger.h"
#include "core/Stream.h"
#include "animation/Animation.h"
#include "animation/AnimationTarget.h"
#include "scene/Node.h"

namespace gameplay
{

// Seeks to each animations object in table order; readAnimations, readAnimation and
// readAnimationChannel then consume its record front to back. The scene's nodes must be in place
// first, because channels look their targets up by id. The first failure ends the whole load,
// since the stream is then no longer at a known point of a record.
bool Bundle::loadSceneAnimations(Scene* scene)
{
    for (unsigned int index : _animationReferences)
    {
        const Reference& ref = _references[index];
        // The offset is compared before the cast to long. An offset equal to the file size passes,
        // and reading the count there fails instead.
        if (ref.offset > _fileSize || !_stream->seek(static_cast<long>(ref.offset), SEEK_SET))
        {
            GP_ERROR_AS("loadScene", "Failed to seek to object '%s' in bundle '%s'.", ref.id.c_str(),
                        _path.c_str());
            return false;
        }
        if (!readAnimations(scene))
            return false;
    }
    return true;
}

bool Bundle::readAnimations(Scene* scene)
{
    unsigned int animationCount = 0;
    if (!read(&animationCount))
    {
        GP_ERROR("Failed to read the number of animations in the scene.");
        return false;
    }
    // Nothing is allocated for the count, so one larger than the file can hold just ends at the
    // first read that runs out of bytes.
    for (unsigned int i = 0; i < animationCount; ++i)
    {
        if (!readAnimation(scene))
            return false;
    }
    return true;
}

bool Bundle::readAnimation(Scene* scene)
{
    std::string animationId;
    if (!readString(animationId))
        return false;
    unsigned int channelCount = 0;
    if (!read(&channelCount))
    {
        GP_ERROR("Failed to read animation channel count for animation '%s'.", animationId.c_str());
        return false;
    }
    // Shared by the channels: it stays null until one of them makes the animation, and later ones
    // add to it. An animation without channels therefore makes nothing and still succeeds.
    Animation* animation = nullptr;
    for (unsigned int i = 0; i < channelCount; ++i)
    {
        if (!readAnimationChannel(scene, &animation, animationId.c_str()))
            return false;
    }
    return true;
}

bool Bundle::readAnimationChannel(Scene* scene, Animation** animation, const char* animationId)
{
    std::string targetId;
    if (!readString(targetId) || targetId.empty())
    {
        GP_ERROR("Failed to read target id for animation '%s'.", animationId);
        return false;
    }
    unsigned int attribute = 0;
    if (!read(&attribute))
    {
        GP_ERROR("Failed to read target attribute for animation '%s'.", animationId);
        return false;
    }
    // A target missing from the scene fails the load, whereas a node load reads past such a
    // channel.
    Node* target = findInScene(scene, targetId.c_str());
    if (!target)
    {
        GP_ERROR("Failed to find the animation target (with id '%s') for animation '%s'.", targetId.c_str(),
                 animationId);
        return false;
    }
    return readAnimationChannelData(animation, animationId, target, attribute, "readAnimationChannel");
}

// Reads the five arrays of a channel in file order: key times, key values, two of tangents,
// interpolations. They are consumed before deciding whether the channel is wanted, so that a
// skipped one leaves the stream at the next channel.
bool Bundle::readAnimationChannelData(Animation** animation, const char* animationId, AnimationTarget* target,
                                      unsigned int attribute, const char* reporter)
{
    unsigned int keyCount = 0;
    std::vector<unsigned int> keyTimes;
    unsigned int valueCount = 0;
    std::vector<float> keyValues;
    unsigned int length = 0;
    std::vector<float> tangents;
    std::vector<unsigned int> interpolations;
    // The order of the && operands is the order in the file. Tangents and interpolations are read
    // only to get past them: the curves below are made LINEAR, so both tangent arrays can share
    // one vector.
    if (!readArray(&keyCount, &keyTimes, sizeof(unsigned int)) || !readArray(&valueCount, &keyValues) ||
        !readArray(&length, &tangents) || !readArray(&length, &tangents) ||
        !readArray(&length, &interpolations, sizeof(unsigned int)))
        return false;
    if (!target || attribute == 0)
        return true;

    // Values are read key after key by the property's component count: any other length runs past the array.
    const int propertyId = static_cast<int>(attribute);
    const unsigned int components = target->getAnimationPropertyComponentCount(propertyId);
    // With 4 keys of a 3-component property the array must hold exactly 12 values. The product is
    // taken in 64 bits because 1073741824 keys of 4 components would wrap to 0 in 32 bits and
    // match an empty array.
    if (AnimationTarget::isAnimatable(components) && uint64_t(keyCount) * components != valueCount)
    {
        GP_ERROR_AS(reporter,
                    "Animation '%s' holds %u key values where %u keys of property %u need %llu.", animationId,
                    valueCount, keyCount, attribute, static_cast<unsigned long long>(uint64_t(keyCount) * components));
        return false;
    }
    // The animation calls take unsigned long, whose size varies by platform, so the 32-bit times
    // are converted one by one.
    std::vector<unsigned long> times(keyTimes.begin(), keyTimes.end());
    // The first channel kept creates the animation under its id; the others join it through
    // buildChannel. A null result from either fails the load.
    if (!*animation)
    {
        *animation = target->createAnimation(animationId, propertyId, keyCount, times.data(), keyValues.data(),
                                             Curve::LINEAR);
        return *animation != nullptr;
    }
    return (*animation)->buildChannel(target, propertyId, keyCount, times.data(), keyValues.data(),
                                      Curve::LINEAR) != nullptr;
}

// The node load's counterpart of loadSceneAnimations. It runs while _trackedNodes exists, after
// the nodes are read, since that map supplies the targets.
bool Bundle::loadNodeAnimations()
{
    for (unsigned int index : _animationReferences)
    {
        const Reference& ref = _references[index];
        if (ref.offset > _fileSize || !_stream->seek(static_cast<long>(ref.offset), SEEK_SET))
        {
            GP_ERROR_AS("loadNode", "Failed to seek to object '%s' in bundle '%s'.", ref.id.c_str(), _path.c_str());
            return false;
        }
        unsigned int animationCount = 0;
        if (!read(&animationCount))
        {
            GP_ERROR_AS("loadNode", "Failed to read the number of animations for object '%s'.", ref.id.c_str());
            return false;
        }
        for (unsigned int i = 0; i < animationCount; ++i)
        {
            if (!loadNodeAnimation())
                return false;
        }
    }
    return true;
}

bool Bundle::loadNodeAnimation()
{
    std::string animationId;
    if (!readString(animationId))
        return false;
    unsigned int channelCount = 0;
    if (!read(&channelCount))
    {
        GP_ERROR_AS("loadNode", "Failed to read the number of animation channels for animation '%s'.",
                    animationId.c_str());
        return false;
    }
    // If the first channel aims at a node outside this load and the second at one inside it, the
    // second creates the animation. If none is inside, no animation is made.
    Animation* animation = nullptr;
    for (unsigned int i = 0; i < channelCount; ++i)
    {
        std::string targetId;
        if (!readString(targetId) || targetId.empty())
        {
            GP_ERROR_AS("loadNode", "Failed to read target id for animation '%s'.", animationId.c_str());
            return false;
        }
        // Channels aimed at nodes this call did not create are read past.
        auto tracked = _trackedNodes->find(targetId);
        // A null target still goes on to readAnimationChannelData, which must consume the
        // channel's arrays.
        Node* target = tracked != _trackedNodes->end() ? tracked->second : nullptr;
        unsigned int attribute = 0;
        if (!read(&attribute))
        {
            // Only the wording depends on the target: a failed read ends the load even for a
            // channel being skipped, as the next one could not be located.
            if (target)
                GP_ERROR_AS("loadNode", "Failed to read target attribute for animation '%s'.", animationId.c_str());
            else
                GP_ERROR_AS("loadNode", "Failed to skip over target attribute for animation '%s'.",
                            animationId.c_str());
            return false;
        }
        if (!readAnimationChannelData(&animation, animationId.c_str(), target, attribute, "loadNode"))
            return false;
    }
    return true;
}

}
