/*
 * Builds animations on bare nodes and checks the numbers that come out: curve times, durations,
 * clip bounds and the exact text of logged errors. Most tests start from ramp(), which puts a
 * two-key animation on a node, and then add channels for a second target or cut the time line into
 * clips. AnimatedNode keeps the nodes alive until the end of the scope. Refusals are checked in
 * two ways: the call returns null or leaves the clip count as it was, and LogCapture holds the
 * expected messages.
 */
#include "animation/Animation.h"

#include "animation/AnimationClip.h"
#include "graphics/MaterialParameter.h"
#include "math/Matrix.h"
#include "scene/Node.h"

#include "LogCapture.h"
#include "PropertiesText.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// Channels and clips of animations, without a game: nothing plays here.

using gameplay::Animation;
using gameplay::AnimationClip;
using gameplay::Curve;
using gameplay::MaterialParameter;
using gameplay::Matrix;
using gameplay::Node;
using gameplay::Transform;
using gameplay::test::LogCapture;
using gameplay::test::parseProperties;
using gameplay::test::TempDir;
using Strings = std::vector<std::string>;

namespace
{

// Owns one reference to a node and gives it back when the scope ends, so a test that leaves early
// through an ASSERT still releases it. Calls go through the arrow; n is for passing the raw
// pointer on.
struct AnimatedNode
{
    explicit AnimatedNode(const char* id = "node") : n(Node::create(id)) {}
    ~AnimatedNode() { n->release(); }
    Node* operator->() const { return n; }
    Node* n;
};

// A one-component animation of two keys at 0 and duration ms.
Animation* ramp(Node* node, unsigned long duration, const char* id = "ramp")
{
    // The value runs from 0 to 1. A duration of 0 puts both keys at time 0, which is accepted for
    // two keys.
    unsigned long times[2] = {0, duration};
    float values[2] = {0.0f, 1.0f};
    return node->createAnimation(id, Transform::ANIMATE_TRANSLATE_X, 2, times, values, Curve::LINEAR);
}

TEST(AnimationTest, KeyTimesAreScaledFromTheFirstKeyToTheLast)
{
    struct Row
    {
        std::vector<unsigned long> times;
        // Last key time minus first, so keys at 100, 200 and 400 ms give 300, not 400.
        unsigned long duration;
        // Where each key's value (its index) sits on the curve.
        std::vector<float> curveTimes;
    };
    // A curve time is (key - first) / (last - first). In the third row the key at 60 ms gives (60
    // - 50) / 20 = 0.5, and the two keys at 50 ms both land on 0.
    const Row rows[] = {
        // Linear in time: the key at 200 ms is a third of the way from 100 to 400.
        {{100, 200, 400}, 300, {0.0f, 1.0f / 3.0f, 1.0f}},
        {{0, 1000}, 1000, {0.0f, 1.0f}},
        {{50, 50, 60, 70}, 20, {0.0f, 0.0f, 0.5f, 1.0f}},
        // Two keys may share a time: the curve runs from one to the other.
        {{300, 300}, 0, {0.0f, 1.0f}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.times.size());
        AnimatedNode first;
        AnimatedNode node;
        // This channel has duration 0, so the duration read below comes from the new channel
        // alone.
        Animation* animation = ramp(first.n, 0);
        std::vector<unsigned long> times = row.times;
        std::vector<float> values;
        for (size_t i = 0; i < times.size(); ++i)
            values.push_back(static_cast<float>(i));
        Animation::Channel* channel = animation->buildChannel(node.n, Transform::ANIMATE_TRANSLATE_X,
                                                              static_cast<unsigned int>(times.size()), times.data(),
                                                              values.data(), Curve::LINEAR);
        ASSERT_NE(channel, nullptr);
        EXPECT_EQ(animation->getDuration(), row.duration);
        EXPECT_TRUE(animation->targets(node.n));
        // The node was given no id of its own: it finds the animation by the id that was set when
        // the first node created it.
        EXPECT_EQ(node->getAnimation("ramp"), animation);
        for (size_t i = 0; i < row.curveTimes.size(); ++i)
        {
            // Two keys at one curve time cannot both be read back there. The first of the pair is
            // checked and the second skipped: at curve time 0, keys of values 0 and 1 must give 0.
            if (i > 0 && row.curveTimes[i] == row.curveTimes[i - 1])
                continue;
            // No key has the value -1, so an evaluate that writes nothing fails the check.
            float value = -1.0f;
            channel->getCurve()->evaluate(row.curveTimes[i], &value);
            EXPECT_FLOAT_EQ(value, static_cast<float>(i)) << "key " << i;
        }
    }
}

// Each row is tried twice, as a further channel of an existing animation and as the first channel
// of a new one. Both must log the same message and leave the target without an animation.
TEST(AnimationTest, ChannelsThatCannotMakeACurveAreRefused)
{
    struct Row
    {
        const char* what;
        int propertyId;
        std::vector<unsigned long> times;
        bool matrixTarget;
        const char* error;
    };
    const Row rows[] = {
        {"no keys", Transform::ANIMATE_TRANSLATE_X, {}, false,
         "buildChannel -- A channel of animation 'ramp' needs at least one key with a time and a value."},
        {"times go back", Transform::ANIMATE_TRANSLATE_X, {0, 200, 100}, false,
         "buildChannel -- Key times of animation 'ramp' go back: key 2 at 100 ms follows 200 ms."},
        {"three keys at one time", Transform::ANIMATE_TRANSLATE_X, {40, 40, 40}, false,
         "buildChannel -- All 3 keys of animation 'ramp' are at 40 ms; they need a first and a last time apart."},
        // The component count of an unknown id has all bits set.
        {"unknown property", 5, {0, 100}, false,
         "buildChannel -- Property 5 of animation 'ramp' has no components to animate."},
        {"matrix parameter", MaterialParameter::ANIMATE_UNIFORM, {0, 100}, true,
         "buildChannel -- Property 1 of animation 'ramp' has no components to animate."},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // The animation lives on a node of its own, so the target starts with none and
        // getAnimation() can show that the refusal attached nothing.
        AnimatedNode first;
        AnimatedNode node;
        MaterialParameter* matrix = MaterialParameter::create("u_matrix");
        // The value gives the parameter its matrix type, which is what leaves ANIMATE_UNIFORM
        // without components here.
        matrix->setValue(Matrix::identity());
        Animation* animation = ramp(first.n, 1000);
        std::vector<unsigned long> times = row.times;
        // Room for three keys, the most a row has, of 16 floats, the size of a matrix.
        std::vector<float> values(16 * 3, 0.0f);
        gameplay::AnimationTarget* target = row.matrixTarget ? static_cast<gameplay::AnimationTarget*>(matrix)
                                                             : static_cast<gameplay::AnimationTarget*>(node.n);
        LogCapture log;
        EXPECT_EQ(animation->buildChannel(target, row.propertyId, static_cast<unsigned int>(times.size()),
                                          times.data(), values.data(), Curve::LINEAR),
                  nullptr);
        // The whole list is compared, so a second message would fail the test as well as a wrong
        // one.
        EXPECT_EQ(log.errors(), Strings{row.error});
        EXPECT_FALSE(animation->targets(target));
        EXPECT_EQ(target->getAnimation(), nullptr);
        EXPECT_EQ(animation->getDuration(), 1000u);

        // The first channel is refused the same way, and no animation is left.
        log.clear();
        // The id is again "ramp" because the expected message names the animation.
        EXPECT_EQ(target->createAnimation("ramp", row.propertyId, static_cast<unsigned int>(times.size()),
                                          times.data(), values.data(), Curve::LINEAR),
                  nullptr);
        EXPECT_EQ(log.errors(), Strings{row.error});
        EXPECT_EQ(target->getAnimation(), nullptr);
        // Made in every pass, even for node rows, so released in every pass. The checks above are
        // EXPECTs, which do not leave the loop body early.
        matrix->release();
    }
}

TEST(AnimationTest, DurationIsTheLongestChannelsAndNeverShrinks)
{
    AnimatedNode a;
    AnimatedNode b;
    Animation* animation = ramp(a.n, 1000);
    unsigned long times[2] = {500, 3000};
    float values[2] = {0.0f, 1.0f};
    ASSERT_NE(animation->buildChannel(b.n, Transform::ANIMATE_TRANSLATE_Y, 2, times, values, Curve::LINEAR),
              nullptr);
    // 3000 - 500 = 2500 ms, longer than the 1000 ms of the first channel.
    EXPECT_EQ(animation->getDuration(), 2500u);

    b->destroyAnimation();
    EXPECT_FALSE(animation->targets(b.n));
    EXPECT_EQ(animation->getDuration(), 2500u);
}

TEST(AnimationTest, RotationsSlerpAtTheirOffset)
{
    struct Row
    {
        int propertyId;
        // Index of the rotation's first float within a key: 3 where the three scale factors come
        // before it.
        unsigned int offset;
    };
    const Row rows[] = {
        {Transform::ANIMATE_ROTATE, 0},
        {Transform::ANIMATE_ROTATE_TRANSLATE, 0},
        {Transform::ANIMATE_SCALE_ROTATE_TRANSLATE, 3},
        {Transform::ANIMATE_SCALE_ROTATE, 3},
    };
    // Identity to a quarter turn about z: halfway, a slerp gives an eighth
    // turn of unit length; a component-wise blend would be shorter.
    const float h = std::sqrt(0.5f);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.propertyId);
        AnimatedNode node;
        const unsigned int n = node->getAnimationPropertyComponentCount(row.propertyId);
        // Everything but the rotation is 1 in both keys, so scale and translation stay constant
        // along the curve.
        std::vector<float> values(2 * n, 1.0f);
        const float from[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        const float to[4] = {0.0f, 0.0f, h, h};
        std::copy(from, from + 4, values.begin() + row.offset);
        // Keys lie one after the other, n floats each, so the second key's rotation starts at n +
        // offset.
        std::copy(to, to + 4, values.begin() + n + row.offset);
        unsigned long times[2] = {0, 1000};
        Animation* animation =
            node->createAnimation("turn", row.propertyId, 2, times, values.data(), Curve::LINEAR);
        ASSERT_NE(animation, nullptr);
        AnimatedNode other;
        // createAnimation returns the animation, not its channel, so a second channel with the
        // same keys is built to get at a curve.
        Animation::Channel* channel =
            animation->buildChannel(other.n, row.propertyId, 2, times, values.data(), Curve::LINEAR);
        std::vector<float> half(n);
        channel->getCurve()->evaluate(0.5f, half.data());
        // An eighth turn is 45 degrees, and a quaternion stores half the angle: z = sin(22.5) =
        // 0.383 and w = cos(22.5) = 0.924. A component-wise blend would give 0.354 and 0.854, far
        // outside the tolerance.
        EXPECT_NEAR(half[row.offset + 2], std::sin(3.14159265f / 8.0f), 1e-5f);
        EXPECT_NEAR(half[row.offset + 3], std::cos(3.14159265f / 8.0f), 1e-5f);
    }
}

TEST(AnimationTest, DefaultClipIsMadeOnceAndNotCounted)
{
    AnimatedNode node;
    Animation* animation = ramp(node.n, 1500);
    // Stopping or pausing before the default clip exists makes none.
    animation->stop();
    animation->pause();
    EXPECT_EQ(animation->getClipCount(), 0u);

    AnimationClip* clip = animation->getClip();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(animation->getClip(), clip);
    EXPECT_STREQ(clip->getId(), "default_clip");
    EXPECT_EQ(clip->getStartTime(), 0u);
    EXPECT_EQ(clip->getEndTime(), 1500u);
    EXPECT_EQ(clip->getAnimation(), animation);
    EXPECT_EQ(animation->getClipCount(), 0u);
    // The u suffix selects the lookup by index; a plain 0 would also convert to a null id pointer.
    EXPECT_EQ(animation->getClip(0u), nullptr);
}

TEST(AnimationTest, ClipsAreFoundByIdAndIndex)
{
    AnimatedNode node;
    Animation* animation = ramp(node.n, 1000);
    AnimationClip* walk = animation->createClip("walk", 0, 400);
    AnimationClip* run = animation->createClip("run", 400, 1000);
    EXPECT_EQ(animation->getClipCount(), 2u);
    EXPECT_EQ(animation->getClip("run"), run);
    EXPECT_EQ(animation->getClip("jump"), nullptr);
    EXPECT_EQ(animation->getClip(0u), walk);
    EXPECT_EQ(animation->getClip(1u), run);
    EXPECT_EQ(animation->getClip(2u), nullptr);
    EXPECT_EQ(animation->getClip(1000u), nullptr);

    LogCapture log;
    EXPECT_EQ(animation->createClip("back", 600, 500), nullptr);
    EXPECT_EQ(log.errors(),
              Strings{"createClip -- Clip 'back' of animation 'ramp' refused: it ends at 500 ms, before it begins at "
                      "600 ms."});
    EXPECT_EQ(animation->getClipCount(), 2u);
}

TEST(AnimationTest, ClipNamespacesMapFramesToTime)
{
    AnimatedNode node;
    Animation* animation = ramp(node.n, 2000);
    // With 40 frames over 2000 ms a frame lasts 50 ms, so walk's frames 10 to 20 become 500 to
    // 1000 ms.
    auto properties = parseProperties("animation\n{\n"
                                      "    clip walk\n    {\n        begin = 10\n        end = 20\n"
                                      "        repeatCount = INDEFINITE\n        speed = -0.5\n    }\n"
                                      "    clip run\n    {\n        begin = 20\n        end = 40\n"
                                      "        repeatCount = 2\n        loopBlendTime = 100\n    }\n"
                                      "    clip back\n    {\n        begin = 30\n        end = 20\n    }\n"
                                      "    clip negative\n    {\n        begin = -4\n        end = 20\n    }\n"
                                      "    clip idle\n    {\n        begin = 0\n        end = 4\n"
                                      "        repeatCount = 2.5\n    }\n"
                                      "    other\n    {\n    }\n"
                                      "    clip ignored\n    {\n        begin = 0\n        end = 1\n    }\n"
                                      "}\n");
    LogCapture log;
    // getNextNamespace() steps from the root into the animation block, whose children are the
    // clips. A refused clip does not end the reading, since idle is still made after two of them,
    // but the first namespace that is not a clip does: nothing after "other" is read.
    animation->createClips(properties->getNextNamespace(), 40);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(log.errors(),
              (Strings{"createClips -- Clip 'back' refused: it ends at frame 20, before it begins at frame 30.",
                       "createClips -- Clip 'negative' refused: its frames (begin -4, end 20) must not be negative."}));

    ASSERT_EQ(animation->getClipCount(), 3u);
    AnimationClip* walk = animation->getClip("walk");
    EXPECT_EQ(walk->getStartTime(), 500u);
    EXPECT_EQ(walk->getEndTime(), 1000u);
    // INDEFINITE reads back as a repeat count of 0.
    EXPECT_EQ(walk->getRepeatCount(), 0.0f);
    EXPECT_EQ(walk->getSpeed(), -0.5f);

    // The repeat count is applied before the loop blend time is set.
    AnimationClip* run = animation->getClip("run");
    EXPECT_EQ(run->getDuration(), 1000u);
    // Two repeats of 1000 ms, without the 100 ms of loop blend.
    EXPECT_EQ(run->getActiveDuration(), 2000u);
    EXPECT_EQ(run->getLoopBlendTime(), 100.0f);

    EXPECT_EQ(animation->getClip("idle")->getRepeatCount(), 2.5f);
    EXPECT_EQ(animation->getClip("ignored"), nullptr);
}

TEST(AnimationTest, ClipFilesNeedAFrameCount)
{
    TempDir files;
    const std::string clips = files.write("clips.animation", "animation\n{\n    frameCount = 10\n"
                                   "    clip a\n    {\n        begin = 5\n        end = 10\n    }\n}\n");
    // The same clip without a frameCount, so its frames cannot be turned into times and no clip is
    // made.
    const std::string none = files.write("none.animation", "animation\n{\n    clip a\n    {\n        begin = 5\n        end = 10\n    }\n}\n");
    AnimatedNode node;
    Animation* animation = ramp(node.n, 1000);

    LogCapture log;
    animation->createClips(none.c_str());
    EXPECT_EQ(log.errors(), Strings{"createClips -- The animation's frame count must be greater than 0."});
    EXPECT_EQ(animation->getClipCount(), 0u);

    log.clear();
    animation->createClips("missing.animation");
    EXPECT_EQ(log.errors(), Strings{"createClips -- Clip file 'missing.animation' cannot be read."});

    // The two failures before it left nothing behind on this animation, so the count below is
    // exactly one.
    animation->createClips(clips.c_str());
    ASSERT_EQ(animation->getClipCount(), 1u);
    // Frame 5 of 10 over 1000 ms is 500 ms.
    EXPECT_EQ(animation->getClip(0u)->getStartTime(), 500u);
}

}
