/*
 * Loads animations from bundles written in memory and from scene files on disk, then checks which
 * nodes they reach and how the game's frames move those nodes. The helpers build node, channel and
 * animation records; a BundleWriter turns them into bytes, and loadScene() or loadNode() builds
 * the animations along with the nodes. Failing cases spoil one part of a record and compare the
 * full list of logged errors, so an extra error fails the test as well.
 */
#include "animation/Animation.h"
#include "animation/AnimationClip.h"
#include "scene/Bundle.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "scene/Transform.h"

#include "AnimationFixture.h"
#include "BundleBytes.h"
#include "BundleWriter.h"
#include "LogCapture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Animations read from scene bundles and from scene files, then played by
// the game's frames.

using gameplay::Animation;
using gameplay::Bundle;
using gameplay::BundleWriter;
using gameplay::Node;
using gameplay::Scene;
using gameplay::Transform;
using gameplay::test::LogCapture;
using gameplay::test::TempDir;
using Strings = std::vector<std::string>;

namespace
{

const float AMBIENT[3] = {0, 0, 0};

using gameplay::test::fromBytes;

// A node record (the fixture's own node is named "node").
BundleWriter::Node record(const std::string& id, std::vector<BundleWriter::Node> children = {})
{
    return gameplay::test::node(id, std::move(children));
}

// Two keys at 0 and 1000 ms, from..to in each of the property's components.
BundleWriter::AnimationChannel channel(const std::string& target, uint32_t attribute, std::vector<float> from,
                                       std::vector<float> to)
{
    BundleWriter::AnimationChannel c;
    c.target = target;
    c.attribute = attribute;
    c.keyTimes = {0, 1000};
    // The values lie key by key: every component of the first key, then those of the second. The
    // sizes of from and to are not compared, so a test can pass {0, 0, 0} and {1, 1} to get 5
    // values where 6 are needed.
    c.keyValues = from;
    c.keyValues.insert(c.keyValues.end(), to.begin(), to.end());
    c.interpolations = {4, 4};
    return c;
}

// "move": x of a from 0 to 10, y of b from 0 to 20, and a channel of attribute 0 on a, read past.
BundleWriter::Animation move()
{
    // It sits between the two real channels, so the reader has to get past its data correctly to
    // reach the one for b.
    BundleWriter::AnimationChannel nothing = channel("a", 0, {5}, {6});
    return {"move",
            {channel("a", Transform::ANIMATE_TRANSLATE_X, {0}, {10}), nothing,
             channel("b", Transform::ANIMATE_TRANSLATE_Y, {0}, {20})}};
}

class AnimationLoadingTest : public gameplay::test::AnimationFixture
{
protected:
    // Made with the fixture, before SetUp() starts the game; a test that compares whole error
    // lists clears it first.
    LogCapture log;
};

}

TEST_F(AnimationLoadingTest, ABundleAnimationPutsItsChannelsOnTwoTargetsIntoOneAnimation)
{
    BundleWriter w;
    w.addScene("s", {record("a"), record("b")}, "", AMBIENT);
    w.addAnimations("anims", {move()});
    Bundle* bundle = fromBytes(w.bytes());
    ASSERT_NE(bundle, nullptr);
    Scene* scene = bundle->loadScene();
    // The test drops its reference to the bundle before it uses the scene, so nodes and animation
    // have to stand without it.
    bundle->release();
    ASSERT_NE(scene, nullptr) << log.text();
    Node* a = scene->findNode("a");
    Node* b = scene->findNode("b");

    Animation* animation = a->getAnimation("move");
    ASSERT_NE(animation, nullptr);
    // The same object and not an equal copy, so one play() drives both nodes.
    EXPECT_EQ(b->getAnimation("move"), animation);
    EXPECT_TRUE(animation->targets(a));
    EXPECT_TRUE(animation->targets(b));
    EXPECT_EQ(animation->getDuration(), 1000u);

    animation->play();
    // This frame counts in full, with none before it to begin the clip: 500 of 1000 ms puts x of a
    // at 0.5 * 10 = 5 and y of b at 0.5 * 20 = 10.
    frame(500);
    EXPECT_FLOAT_EQ(a->getTranslationX(), 5.0f);
    EXPECT_FLOAT_EQ(b->getTranslationY(), 10.0f);
    EXPECT_FLOAT_EQ(a->getTranslationY(), 0.0f) << "attribute 0 animates nothing";
    frame(500);
    EXPECT_FLOAT_EQ(a->getTranslationX(), 10.0f);
    EXPECT_FLOAT_EQ(b->getTranslationY(), 20.0f);
    scene->release();
}

// A record may name nodes that one loadNode() does not create. Those channels are left out without
// an error, so loading a gives an animation on a1, and loading b gives another on b.
TEST_F(AnimationLoadingTest, LoadNodeAnimatesOnlyTheNodesItCreated)
{
    BundleWriter w;
    w.addNode(record("a", {record("a1")}));
    w.addNode(record("b"));
    // "a" here stands for the child "a1" and the top-level "b".
    BundleWriter::Animation spin = move();
    spin.channels[0].target = "a1";
    spin.channels[1].target = "a1";
    w.addAnimations("anims", {spin});
    Bundle* bundle = fromBytes(w.bytes());
    ASSERT_NE(bundle, nullptr);

    Node* a = bundle->loadNode("a");
    ASSERT_NE(a, nullptr) << log.text();
    Node* a1 = a->findNode("a1");
    Animation* ofA = a1->getAnimation("move");
    ASSERT_NE(ofA, nullptr);
    EXPECT_TRUE(ofA->targets(a1));
    EXPECT_FALSE(ofA->targets(a));

    // A node of the caller's scene is found, not created, so the load leaves it alone.
    Scene* scene = Scene::create("caller");
    Node* existing = Node::create("b");
    scene->addNode(existing);
    Node* found = bundle->loadNode("b", scene);
    EXPECT_EQ(found, existing);
    EXPECT_EQ(existing->getAnimation(), nullptr);
    // loadNode() gives the caller a reference even to a node it found, apart from the one create()
    // gave, which is released at the end.
    found->release();

    Node* b = bundle->loadNode("b");
    ASSERT_NE(b, nullptr);
    Animation* ofB = b->getAnimation("move");
    ASSERT_NE(ofB, nullptr);
    EXPECT_NE(ofB, ofA) << "each load makes its own animation";
    EXPECT_FALSE(ofA->targets(b));
    EXPECT_FALSE(ofB->targets(a1));
    EXPECT_TRUE(log.errors().empty()) << log.text();

    existing->release();
    scene->release();
    b->release();
    a->release();
    bundle->release();
}

// Reading the channel checks the target and the number of values; buildChannel() checks the
// property, the number of keys and their order. The function name in each expected error tells
// which of them refused the channel.
TEST_F(AnimationLoadingTest, BadChannelsFailTheLoadAndReleaseWhatItBuilt)
{
    struct Row
    {
        const char* what;
        BundleWriter::AnimationChannel channel;
        Strings errors;
    };
    BundleWriter::AnimationChannel shortValues = channel("b", Transform::ANIMATE_TRANSLATE, {0, 0, 0}, {1, 1});
    BundleWriter::AnimationChannel longValues = channel("b", Transform::ANIMATE_TRANSLATE_X, {0, 0}, {1});
    BundleWriter::AnimationChannel noKeys = channel("b", Transform::ANIMATE_TRANSLATE_X, {}, {});
    // With no times and no values the count check passes, 0 values for 0 keys of one component, so
    // the refusal comes from buildChannel().
    noKeys.keyTimes.clear();
    BundleWriter::AnimationChannel backwards = channel("b", Transform::ANIMATE_TRANSLATE_X, {0}, {1});
    backwards.keyTimes = {1000, 0};
    const Row rows[] = {
        {"values short of keys x components", shortValues,
         {"readAnimationChannel -- Animation 'move' holds 5 key values where 2 keys of property 9 need 6."}},
        {"values past keys x components", longValues,
         {"readAnimationChannel -- Animation 'move' holds 3 key values where 2 keys of property 10 need 2."}},
        {"an unknown attribute", channel("b", 5, {0}, {1}),
         {"buildChannel -- Property 5 of animation 'move' has no components to animate."}},
        {"no keys", noKeys, {"buildChannel -- A channel of animation 'move' needs at least one key with a time and a value."}},
        {"key times going back", backwards,
         {"buildChannel -- Key times of animation 'move' go back: key 1 at 0 ms follows 1000 ms."}},
        {"an empty target id", channel("", 10, {0}, {1}),
         {"readAnimationChannel -- Failed to read target id for animation 'move'."}},
        {"a target the scene lacks", channel("c", 10, {0}, {1}),
         {"readAnimationChannel -- Failed to find the animation target (with id 'c') for animation 'move'."}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        log.clear();
        BundleWriter w;
        w.addScene("s", {record("a"), record("b")}, "", AMBIENT);
        // The first channel is built before the bad one fails.
        w.addAnimations("anims", {{"move", {channel("a", Transform::ANIMATE_TRANSLATE_X, {0}, {1}), row.channel}}});
        Bundle* bundle = fromBytes(w.bytes());
        ASSERT_NE(bundle, nullptr);
        EXPECT_EQ(bundle->loadScene(), nullptr);
        EXPECT_EQ(log.errors(), row.errors);
        EXPECT_EQ(Scene::getScene("s"), nullptr) << "the failed scene is released";
        bundle->release();
    }
}

// Node a is whole in both rows, yet loadNode() returns null: the animations are part of the load,
// and a failure to read them fails it.
TEST_F(AnimationLoadingTest, TruncatedAnimationsObjectsFailLoadNode)
{
    BundleWriter whole;
    whole.addNode(record("a"));
    whole.addAnimations("anims", {{"move", {channel("a", Transform::ANIMATE_TRANSLATE_X, {0}, {1})}}});
    const std::string wholeBytes = whole.bytes();
    // An ANIMATIONS object opened by hand with a single byte in it, too few for the count of
    // animations read first.
    BundleWriter countless;
    countless.addNode(record("a"));
    countless.beginObject("anims", BundleWriter::ANIMATIONS);
    countless.writeByte(1);

    struct Row
    {
        const char* what;
        std::string bytes;
        Strings errors;
    };
    // The interpolations are the last thing the whole bundle holds, so dropping 4 bytes from its
    // end cuts into them and leaves what comes before readable.
    const Row rows[] = {
        {"cut in the interpolations", wholeBytes.substr(0, wholeBytes.size() - 4),
         {"readArray -- Failed to read an array of data from bundle (into a std::vector with a specified single "
          "element read size)."}},
        {"cut in the animation count", countless.bytes(),
         {"loadNode -- Failed to read the number of animations for object 'anims'."}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        log.clear();
        Bundle* bundle = fromBytes(row.bytes);
        ASSERT_NE(bundle, nullptr);
        EXPECT_EQ(bundle->loadNode("a"), nullptr);
        EXPECT_EQ(log.errors(), row.errors);
        bundle->release();
    }
}

TEST_F(AnimationLoadingTest, AnIndefiniteSceneFileAnimationMovesItsNodeUnderTheGamesFrames)
{
    TempDir files;
    files.write("res/slide.animation",
                "animation\n{\nproperty = ANIMATE_TRANSLATE_X\nkeyCount = 2\nkeyTimes = 0 1000\n"
                "keyValues = 0 10\ncurve = LINEAR\nrepeatCount = INDEFINITE\n}\n");
    files.write("s.scene", "scene\n{\nnode cart\n{\n}\nanimations\n{\nanimation slide\n{\n"
                           "url = res/slide.animation\ntarget = cart\n}\n}\n}\n");
    Scene* scene = Scene::load("s.scene");
    ASSERT_NE(scene, nullptr) << log.text();
    Node* cart = scene->findNode("cart");
    Animation* slide = cart->getAnimation("slide");
    ASSERT_NE(slide, nullptr);

    slide->play();
    frame(250);
    EXPECT_FLOAT_EQ(cart->getTranslationX(), 2.5f);
    // The clip is now at 1250 ms, 250 ms into the second loop, so x reads 2.5 again; a clip that
    // ran once would have ended at 10. The next 500 ms lead to 750 ms of that loop, 7.5.
    frame(1000);
    EXPECT_FLOAT_EQ(cart->getTranslationX(), 2.5f) << "still playing, a whole loop later";
    frame(500);
    EXPECT_FLOAT_EQ(cart->getTranslationX(), 7.5f);
    EXPECT_TRUE(slide->getClip()->isPlaying());
    scene->release();
}
