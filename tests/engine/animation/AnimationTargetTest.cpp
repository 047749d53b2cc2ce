/*
 * Covers how an animation is described, who holds it, and the values it passes to its targets. The
 * first tests give transforms, a material parameter and a small scalar target good and bad
 * descriptions, and check the results and errors; the next ones use nodes to follow ownership and
 * cloning, and the last ones cover AnimationValue. Each channel holds one reference to its
 * animation, which therefore lasts while one of its channels is left or a test has added a
 * reference of its own. No game runs here and nothing is played.
 */
#include "animation/AnimationTarget.h"

#include "animation/AnimationClip.h"
#include "animation/AnimationValue.h"
#include "graphics/MaterialParameter.h"
#include "scene/Node.h"
#include "scene/Transform.h"

#include "LogCapture.h"
#include "PropertiesText.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using gameplay::Animation;
using gameplay::AnimationClip;
using gameplay::AnimationTarget;
using gameplay::AnimationValue;
using gameplay::Curve;
using gameplay::MaterialParameter;
using gameplay::Matrix;
using gameplay::Node;
using gameplay::Quaternion;
using gameplay::Transform;
using gameplay::test::LogCapture;
using gameplay::test::parseProperties;
using gameplay::test::TempDir;

namespace
{

// A plain target with one property of three components.
class ScalarTarget : public AnimationTarget
{
public:
    using AnimationTarget::parseKeyTimes;
    using AnimationTarget::parseKeyValues;

    // Property 1 is what ANIMATE_UNIFORM names on a scalar target. Any other id answers -1 turned
    // unsigned, the largest unsigned int.
    unsigned int getAnimationPropertyComponentCount(int propertyId) const override
    {
        return propertyId == 1 ? 3 : static_cast<unsigned int>(-1);
    }
    void getAnimationPropertyValue(int, AnimationValue*) override {}
    void setAnimationPropertyValue(int, AnimationValue*, float) override {}
};

// Each name is looked up on both kinds of target, and -1 means that the target has no such
// property. The numbers must stay as they are, because scene bundles store them as a channel's
// attribute.
TEST(AnimationTargetTest, PropertyIdsByName)
{
    struct Row
    {
        const char* name;
        int transformId;
        int scalarId;
    };
    // ANIMATE_SCALE_UNIT, ANIMATE_SCALE_TRANSLATE and ANIMATE_SCALE_ROTATE exist as constants, and
    // createAnimationFromBy() takes them below, but text cannot name them. Case counts as well:
    // animate_scale gives -1.
    const Row rows[] = {
        {"ANIMATE_SCALE", 1, -1},
        {"ANIMATE_SCALE_X", 2, -1},
        {"ANIMATE_SCALE_Y", 3, -1},
        {"ANIMATE_SCALE_Z", 4, -1},
        {"ANIMATE_ROTATE", 8, -1},
        {"ANIMATE_TRANSLATE", 9, -1},
        {"ANIMATE_TRANSLATE_X", 10, -1},
        {"ANIMATE_TRANSLATE_Y", 11, -1},
        {"ANIMATE_TRANSLATE_Z", 12, -1},
        {"ANIMATE_ROTATE_TRANSLATE", 16, -1},
        {"ANIMATE_SCALE_ROTATE_TRANSLATE", 17, -1},
        {"ANIMATE_SCALE_UNIT", -1, -1},
        {"ANIMATE_SCALE_TRANSLATE", -1, -1},
        {"ANIMATE_SCALE_ROTATE", -1, -1},
        {"animate_scale", -1, -1},
        {"ANIMATE_UNIFORM", -1, 1},
        {"", -1, -1},
    };
    Transform transform;
    ScalarTarget scalar;
    EXPECT_EQ(transform.getTargetType(), AnimationTarget::TRANSFORM);
    EXPECT_EQ(scalar.getTargetType(), AnimationTarget::SCALAR);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(transform.getPropertyIdByName(transform.getTargetType(), row.name), row.transformId);
        EXPECT_EQ(scalar.getPropertyIdByName(scalar.getTargetType(), row.name), row.scalarId);
    }
}

// createAnimationFromBy() writes the end values over the caller's by array: scales are multiplied,
// translations added and rotations composed as quaternions. A caller that needs its by values
// again has to keep a copy; from is left as it was.
TEST(AnimationTargetTest, FromByTurnsByIntoTheEndValues)
{
    struct Row
    {
        const char* what;
        int propertyId;
        std::vector<float> from;
        std::vector<float> by;
        std::vector<float> to;
    };
    // A quarter turn about z after a quarter turn about x, by on the left.
    const float h = std::sqrt(0.5f);
    // With the usual quaternion product this comes to (0.5, 0.5, 0.5, 0.5). With the factors
    // swapped y would be -0.5, so the rows catch a change of order.
    const Quaternion turn = Quaternion(0.0f, 0.0f, h, h) * Quaternion(h, 0.0f, 0.0f, h);
    // Combined properties lay out their parts in the order of the name, a rotation taking four
    // floats. Scale, rotate, translate is thus 3 + 4 + 3 = 10 floats: the first three multiply,
    // the next four compose, the last three add.
    const std::vector<Row> rows = {
        {"scale", Transform::ANIMATE_SCALE, {1, 2, 3}, {2, 2, 2}, {2, 4, 6}},
        {"uniform scale", Transform::ANIMATE_SCALE_UNIT, {3}, {0.5f}, {1.5f}},
        {"scale y", Transform::ANIMATE_SCALE_Y, {3}, {2}, {6}},
        {"translate", Transform::ANIMATE_TRANSLATE, {1, 2, 3}, {2, 2, 2}, {3, 4, 5}},
        {"translate z", Transform::ANIMATE_TRANSLATE_Z, {1}, {-4}, {-3}},
        {"rotate", Transform::ANIMATE_ROTATE, {h, 0, 0, h}, {0, 0, h, h}, {turn.x, turn.y, turn.z, turn.w}},
        {"rotate translate",
         Transform::ANIMATE_ROTATE_TRANSLATE,
         {h, 0, 0, h, 1, 2, 3},
         {0, 0, h, h, 1, 1, 1},
         {turn.x, turn.y, turn.z, turn.w, 2, 3, 4}},
        {"scale rotate translate",
         Transform::ANIMATE_SCALE_ROTATE_TRANSLATE,
         {1, 2, 3, h, 0, 0, h, 1, 2, 3},
         {2, 2, 2, 0, 0, h, h, 1, 1, 1},
         {2, 4, 6, turn.x, turn.y, turn.z, turn.w, 2, 3, 4}},
        {"scale translate", Transform::ANIMATE_SCALE_TRANSLATE, {1, 2, 3, 1, 2, 3}, {2, 2, 2, 1, 1, 1}, {2, 4, 6, 2, 3, 4}},
        {"scale rotate",
         Transform::ANIMATE_SCALE_ROTATE,
         {1, 2, 3, h, 0, 0, h},
         {3, 3, 3, 0, 0, h, h},
         {3, 6, 9, turn.x, turn.y, turn.z, turn.w}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        Transform transform;
        std::vector<float> from = row.from;
        std::vector<float> by = row.by;
        LogCapture log;
        Animation* animation =
            transform.createAnimationFromBy("anim", row.propertyId, from.data(), by.data(), Curve::LINEAR, 1000);
        ASSERT_NE(animation, nullptr);
        EXPECT_TRUE(log.errors().empty());
        EXPECT_EQ(animation->getDuration(), 1000u);
        // Keeps the loop below from reading past the end of a row whose to is shorter than its by.
        ASSERT_EQ(by.size(), row.to.size());
        for (size_t i = 0; i < by.size(); ++i)
            EXPECT_NEAR(by[i], row.to[i], 1e-6f) << "component " << i;
        EXPECT_EQ(from, row.from);
    }

    // Any other target sums.
    ScalarTarget scalar;
    // Id 1 is ANIMATE_SCALE on a transform, where these same numbers gave 2, 4, 6. Here they give
    // 1 + 2, 2 + 2 and 3 + 2, so the id alone does not decide the operation; the kind of target
    // does too.
    float from[3] = {1, 2, 3};
    float by[3] = {2, 2, 2};
    LogCapture log;
    scalar.createAnimationFromBy("anim", 1, from, by, Curve::LINEAR, 1000);
    EXPECT_EQ(std::vector<float>(by, by + 3), (std::vector<float>{3, 4, 5}));
}

// No name in the table above has id 5. The call refuses it with an error of its own, before
// buildChannel() could report one.
TEST(AnimationTargetTest, FromToOfAnUnknownPropertyIsRefused)
{
    Transform transform;
    float values[4] = {0, 0, 0, 0};
    LogCapture log;
    EXPECT_EQ(transform.createAnimationFromTo("anim", 5, values, values, Curve::LINEAR, 100), nullptr);
    EXPECT_EQ(log.errors(), std::vector<std::string>{
                                "createAnimationFromTo -- Property 5 has no components to animate, or a value is missing."});
}

// Each row has to end in null and exactly one error. Several rows lack more than one attribute, so
// their error also fixes which attribute is checked first.
TEST(AnimationTargetTest, AnimationNamespaceChecksInOrder)
{
    struct Row
    {
        const char* text;
        const char* error;
    };
    // A keyCount of 0, -3 or 1048577, which is 2^20 + 1, gives the same error as a missing one.
    // The last row has one key value where 9 are needed and still gets past the values, since
    // short fields wrap around; it fails on the key times, 50 after 100.
    const Row rows[] = {
        {"anim\n{\n}\n", "createAnimation -- Invalid animation namespace 'anim'."},
        {"animation\n{\n    keyCount = 2\n}\n", "createAnimation -- Attribute 'property' must be specified for an animation."},
        {"animation\n{\n    property = ANIMATE_SCALE_UNIT\n}\n", "createAnimation -- Property ID is invalid."},
        {"animation\n{\n    property = ANIMATE_TRANSLATE\n}\n",
         "createAnimation -- Attribute 'keyCount' must be specified for an animation."},
        {"animation\n{\n    property = ANIMATE_TRANSLATE\n    keyCount = 0\n}\n",
         "createAnimation -- Attribute 'keyCount' must be specified for an animation."},
        {"animation\n{\n    property = ANIMATE_TRANSLATE\n    keyCount = -3\n    keyTimes = 0\n    keyValues = 0\n    curve = LINEAR\n}\n",
         "createAnimation -- Attribute 'keyCount' must be specified for an animation."},
        {"animation\n{\n    property = ANIMATE_TRANSLATE\n    keyCount = 2\n}\n",
         "createAnimation -- Attribute 'keyTimes' must be specified for an animation."},
        {"animation\n{\n    property = ANIMATE_TRANSLATE\n    keyCount = 2\n    keyTimes = 0 100\n}\n",
         "createAnimation -- Attribute 'keyValues' must be specified for an animation."},
        {"animation\n{\n    property = ANIMATE_TRANSLATE\n    keyCount = 2\n    keyTimes = 0 100\n    keyValues = 0 0 0 1 1 1\n}\n",
         "createAnimation -- Attribute 'curve' must be specified for an animation."},
        {"animation\n{\n    property = ANIMATE_TRANSLATE\n    keyCount = 1048577\n    keyTimes = 0\n    keyValues = 0\n    curve = LINEAR\n}\n",
         "createAnimation -- Attribute 'keyCount' must be specified for an animation."},
        {"animation\n{\n    property = ANIMATE_TRANSLATE\n    keyCount = 3\n    keyTimes = 0 100 50\n    keyValues = 0\n    curve = LINEAR\n}\n",
         "buildChannel -- Key times of animation 'anim' go back: key 2 at 50 ms follows 100 ms."},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.text);
        auto properties = parseProperties(row.text);
        Transform transform;
        LogCapture log;
        EXPECT_EQ(transform.createAnimation("anim", properties->getNextNamespace()), nullptr);
        EXPECT_EQ(log.errors(), std::vector<std::string>{row.error});
    }
}

// ANIMATE_UNIFORM is a valid name for a material parameter, but one that holds a matrix has no
// components to animate. The error comes from createAnimation() itself and not from
// buildChannel().
TEST(AnimationTargetTest, PropertyWithoutComponentsIsRefusedBeforeReadingKeys)
{
    MaterialParameter* matrix = MaterialParameter::create("u_matrix");
    matrix->setValue(Matrix::identity());
    auto properties = parseProperties("animation\n{\n    property = ANIMATE_UNIFORM\n    keyCount = 2\n"
                                      "    keyTimes = 0 100\n    keyValues = 0 1\n    curve = LINEAR\n}\n");
    LogCapture log;
    EXPECT_EQ(matrix->createAnimation("anim", properties->getNextNamespace()), nullptr);
    EXPECT_EQ(log.errors(), std::vector<std::string>{"createAnimation -- Property 1 has no components to animate."});
    EXPECT_EQ(matrix->getAnimation(), nullptr);
    matrix->release();
}

// A bad repeat count or bad clips do not cost the animation: every row gets one, at worst with a
// repeat count of 1 or without its clips.
TEST(AnimationTargetTest, AnimationNamespaceGivesRepeatCountAndClips)
{
    struct Row
    {
        const char* what;
        const char* extra;
        float repeatCount;
        unsigned int clips;
        std::vector<std::string> errors;
    };
    // A repeat count of 0 stands for indefinite. Text that is no number leaves the count at 1
    // without an error, while -2 leaves it at 1 with one. Clips are read up to the first namespace
    // of another name, so the clip behind other is not made.
    const Row rows[] = {
        {"indefinite", "    repeatCount = INDEFINITE\n", 0.0f, 0, {}},
        {"a fraction", "    repeatCount = 2.5\n", 2.5f, 0, {}},
        {"no number", "    repeatCount = often\n", 1.0f, 0, {}},
        {"negative", "    repeatCount = -2\n", 1.0f, 0,
         {"setRepeatCount -- Repeat count -2 of clip 'default_clip' refused: it must be 0 (indefinite) or more."}},
        {"clips", "    frameCount = 4\n    clip a\n    {\n        end = 2\n    }\n    clip b\n    {\n    }\n", 1.0f,
         2, {}},
        {"clips without a frame count", "    clip a\n    {\n        end = 2\n    }\n", 1.0f, 0,
         {"createAnimation -- Frame count must be greater than zero for a clip."}},
        {"clips after another namespace", "    frameCount = 4\n    other\n    {\n    }\n    clip a\n    {\n    }\n",
         1.0f, 0, {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        auto properties = parseProperties(std::string("animation\n{\n    property = ANIMATE_TRANSLATE_X\n"
                                                      "    keyCount = 2\n    keyTimes = 0 1000\n"
                                                      "    keyValues = 0 1\n    curve = LINEAR\n") +
                                          row.extra + "}\n");
        Transform transform;
        LogCapture log;
        Animation* animation = transform.createAnimation("anim", properties->getNextNamespace());
        ASSERT_NE(animation, nullptr);
        EXPECT_EQ(log.errors(), row.errors);
        EXPECT_EQ(transform.getAnimation("anim"), animation);
        // getClip() without an argument gives the default clip, which getClipCount() does not
        // count.
        EXPECT_EQ(animation->getClip()->getRepeatCount(), row.repeatCount);
        EXPECT_EQ(animation->getClipCount(), row.clips);
    }
}

// The id comes from the caller and not from the file, whose namespace is called animation. The
// duration is the last key time, 400 ms.
TEST(AnimationTargetTest, AnimationFilesGiveTheirFirstNamespace)
{
    TempDir files;
    const std::string path = files.write("slide.animation", "animation\n{\n    property = ANIMATE_TRANSLATE_X\n"
                                                            "    keyCount = 2\n    keyTimes = 0 400\n"
                                                            "    keyValues = 0 1\n    curve = LINEAR\n}\n");
    Transform transform;
    Animation* animation = transform.createAnimation("slide", path.c_str());
    ASSERT_NE(animation, nullptr);
    EXPECT_STREQ(animation->getId(), "slide");
    EXPECT_EQ(animation->getDuration(), 400u);

    LogCapture log;
    EXPECT_EQ(transform.createAnimation("missing", "missing.animation"), nullptr);
    EXPECT_EQ(log.errors(), std::vector<std::string>{"createAnimation -- Animation file 'missing.animation' cannot be read."});
    EXPECT_EQ(transform.getAnimation("missing"), nullptr);
}

// A single space ends a field, so two in a row hold an empty field between them, which reads 0.
// When there are more keys than fields, reading starts over at the first field.
TEST(AnimationTargetTest, KeyFieldsAreCutAtSpacesAndWrapAround)
{
    unsigned long times[4];
    // Key times take the C prefixes: 0x10 is 16 and octal 010 is 8; then comes 7, and the fourth
    // key goes back to the first field for 16.
    ScalarTarget::parseKeyTimes("0x10 010 7", 4, times);
    EXPECT_EQ(std::vector<unsigned long>(times, times + 4), (std::vector<unsigned long>{16, 8, 7, 16}));
    ScalarTarget::parseKeyTimes("5  9", 3, times);
    EXPECT_EQ(std::vector<unsigned long>(times, times + 3), (std::vector<unsigned long>{5, 0, 9}));

    float values[5];
    ScalarTarget::parseKeyValues("1 2", 3, values);
    EXPECT_EQ(std::vector<float>(values, values + 3), (std::vector<float>{1, 2, 1}));
    ScalarTarget::parseKeyValues("-1.5 2e2 x  .25", 5, values);
    EXPECT_EQ(std::vector<float>(values, values + 5), (std::vector<float>{-1.5f, 200.0f, 0.0f, 0.0f, 0.25f}));
}

// Unlike key times, key values take no hexadecimal: 0x10 reads 0 here. A number followed by other
// text counts up to that text, so 4abc is 4 and 7e is 7, and a tab before the number is skipped.
TEST(AnimationTargetTest, KeyValuesAreDecimalNumbersOnly)
{
    struct Row
    {
        const char* field;
        float value;
    };
    // Whatever is not a finite decimal number reads 0: no NaN or infinity reaches a curve.
    const Row rows[] = {
        {"0x10", 0.0f}, {"inf", 0.0f},    {"-INF", 0.0f},  {"nan", 0.0f},     {"NAN(1)", 0.0f}, {"1e999", 0.0f},
        {"-1e999", 0.0f}, {"1e-3", 1e-3f}, {"+2.5E1", 25.0f}, {"3.", 3.0f},     {"7e", 7.0f},     {"4abc", 4.0f},
        {"-", 0.0f},    {".", 0.0f},      {"\t5", 5.0f},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.field);
        // Starts at a value no row expects, so a parser that wrote nothing could not pass for one
        // that read 0.
        float value = -1.0f;
        ScalarTarget::parseKeyValues(row.field, 1, &value);
        EXPECT_EQ(value, row.value);
    }
}

// Holds the reference that Node::create() gave and releases it when the test ends, also when an
// ASSERT leaves early. A test that releases the node itself has to set n to null, or it would be
// released twice.
struct NodeRef
{
    explicit NodeRef(const char* id) : n(Node::create(id)) {}
    ~NodeRef()
    {
        if (n)
            n->release();
    }
    Node* n;
};

// The pointer returned is borrowed: the new channel on target holds the animation, and a test that
// needs it for longer has to call addRef().
Animation* rampOn(gameplay::AnimationTarget* target, const char* id, int propertyId = Transform::ANIMATE_TRANSLATE_X)
{
    unsigned long times[2] = {0, 1000};
    float values[2] = {0.0f, 1.0f};
    return target->createAnimation(id, propertyId, 2, times, values, Curve::LINEAR);
}

// Without an id, getAnimation() and destroyAnimation() take the target's first channel, here walk
// because it was made first; with an id they look for that one. On a node without animations the
// first gives null and the second does nothing.
TEST(AnimationTargetTest, AnimationsAreFoundAndDestroyedByChannel)
{
    NodeRef node("node");
    EXPECT_EQ(node.n->getAnimation(), nullptr);
    node.n->destroyAnimation();

    Animation* walk = rampOn(node.n, "walk");
    Animation* run = rampOn(node.n, "run", Transform::ANIMATE_TRANSLATE_Y);
    EXPECT_EQ(node.n->getAnimation(), walk);
    EXPECT_EQ(node.n->getAnimation("run"), run);
    EXPECT_EQ(node.n->getAnimation("jump"), nullptr);

    // Held by its channel alone: destroying the first channel takes walk along, run stays.
    run->addRef();
    node.n->destroyAnimation();
    EXPECT_EQ(node.n->getAnimation(), run);
    EXPECT_EQ(node.n->getAnimation("walk"), nullptr);
    node.n->destroyAnimation("jump");
    // One reference is the channel's and one the test's; the unknown id before took neither.
    EXPECT_EQ(run->getRefCount(), 2u);
    node.n->destroyAnimation("run");
    EXPECT_EQ(node.n->getAnimation(), nullptr);
    EXPECT_EQ(run->getRefCount(), 1u);
    EXPECT_FALSE(run->targets(node.n));
    run->release();
}

TEST(AnimationTargetTest, SharedAnimationOutlivesOneOfItsTargets)
{
    NodeRef a("a");
    NodeRef b("b");
    Animation* animation = rampOn(a.n, "shared");
    unsigned long times[2] = {0, 1000};
    float values[2] = {0.0f, 1.0f};
    animation->buildChannel(b.n, Transform::ANIMATE_TRANSLATE_Y, 2, times, values, Curve::LINEAR);
    animation->addRef();
    // One reference for each of the channels on a and b, and one from addRef(). Destroying a takes
    // its channel along and leaves 2.
    EXPECT_EQ(animation->getRefCount(), 3u);

    a.n->release();
    a.n = nullptr;
    EXPECT_EQ(animation->getRefCount(), 2u);
    EXPECT_TRUE(animation->targets(b.n));
    EXPECT_EQ(b.n->getAnimation(), animation);
    animation->release();
}

// One animation of 80,000 channels whose targets go in the order they were
// added, then half of what is left: each dropped channel's slot is emptied
// without moving the others, and the list is closed up when it is read.
TEST(AnimationTargetTest, ChannelsLeaveAnAnimationOfManyInAnyOrder)
{
    // Has to be a multiple of 4 for the counts below to hold. Closing the gap at each of the first
    // 40,000 releases would move about 60,000 entries a time, some 2.4 billion in all.
    const int count = 80000;
    std::vector<Node*> nodes;
    for (int i = 0; i < count; ++i)
        nodes.push_back(Node::create(("n" + std::to_string(i)).c_str()));
    Animation* animation = rampOn(nodes[0], "many");
    unsigned long times[2] = {0, 1000};
    float values[2] = {0.0f, 1.0f};
    for (int i = 1; i < count; ++i)
        animation->buildChannel(nodes[static_cast<size_t>(i)], Transform::ANIMATE_TRANSLATE_X, 2, times, values,
                                Curve::LINEAR);
    animation->addRef();
    for (int i = 0; i < count / 2; ++i)
    {
        nodes[static_cast<size_t>(i)]->release();
        nodes[static_cast<size_t>(i)] = nullptr;
    }
    // Reads the list between the two rounds, so the second round drops channels from a list that
    // has been closed up once.
    EXPECT_TRUE(animation->targets(nodes[count / 2]));
    for (int i = count / 2; i < count; i += 2)
    {
        nodes[static_cast<size_t>(i)]->release();
        nodes[static_cast<size_t>(i)] = nullptr;
    }
    // The first round took 40,000 channels and the second the 20,000 with even numbers from 40,000
    // up. That leaves 20,000, and the test's own reference makes 20,001.
    EXPECT_EQ(animation->getRefCount(), static_cast<unsigned int>(count / 4 + 1));
    EXPECT_TRUE(animation->targets(nodes[count - 1]));
    EXPECT_TRUE(animation->targets(nodes[count / 2 + 1]));
    NodeRef outsider("outsider");
    EXPECT_FALSE(animation->targets(outsider.n));
    for (Node* node : nodes)
    {
        if (node)
            node->release();
    }
    EXPECT_EQ(animation->getRefCount(), 1u);
    animation->release();
}

// clone() copies the animation once for the whole tree and not once for each node: the copied
// parent and child share it. Its clips come along in their order, with their speed, and so does
// the default clip with its repeat count.
TEST(AnimationTargetTest, CloningATreeSharesOneClonedAnimation)
{
    NodeRef parent("parent");
    Node* child = Node::create("child");
    parent.n->addChild(child);
    child->release();
    Animation* animation = rampOn(parent.n, "both");
    unsigned long times[2] = {0, 500};
    float values[2] = {0.0f, 1.0f};
    // This channel ends at 500 ms and the parent's at 1000, so the duration is the longer of the
    // two.
    animation->buildChannel(child, Transform::ANIMATE_TRANSLATE_Z, 2, times, values, Curve::LINEAR);
    animation->createClip("first", 0, 500)->setSpeed(2.0f);
    animation->createClip("second", 500, 1000);
    animation->getClip()->setRepeatCount(3.0f);

    Node* copy = parent.n->clone();
    Animation* cloned = copy->getAnimation();
    ASSERT_NE(cloned, nullptr);
    EXPECT_NE(cloned, animation);
    EXPECT_EQ(copy->getFirstChild()->getAnimation(), cloned);
    EXPECT_STREQ(cloned->getId(), "both");
    EXPECT_TRUE(cloned->targets(copy));
    EXPECT_TRUE(cloned->targets(copy->getFirstChild()));
    EXPECT_FALSE(cloned->targets(parent.n));
    EXPECT_FALSE(animation->targets(copy));
    EXPECT_EQ(cloned->getDuration(), 1000u);
    ASSERT_EQ(cloned->getClipCount(), 2u);
    EXPECT_STREQ(cloned->getClip(0u)->getId(), "first");
    EXPECT_EQ(cloned->getClip(0u)->getSpeed(), 2.0f);
    EXPECT_STREQ(cloned->getClip(1u)->getId(), "second");
    EXPECT_EQ(cloned->getClip()->getRepeatCount(), 3.0f);
    EXPECT_EQ(cloned->getClip()->getAnimation(), cloned);

    // Two channels hold the clone; it goes with the copied tree.
    EXPECT_EQ(cloned->getRefCount(), 2u);
    copy->release();
    // The original still has the references of its own two channels; neither making the clone nor
    // dropping it changed them.
    EXPECT_EQ(animation->getRefCount(), 2u);
}

// An access that runs past the components is refused whole: it logs one error and writes nothing,
// and getFloat() answers 0.
TEST(AnimationTargetTest, ValueIndicesOutsideTheComponentsAreIgnored)
{
    AnimationValue value(3);
    float in[3] = {1, 2, 3};
    value.setFloats(0, in, 3);

    LogCapture log;
    value.setFloat(3, 9.0f);
    float two[2] = {7, 8};
    value.setFloats(2, two, 2);
    // In 32 bits this index plus the count of 2 wraps around to 1, so a check on the plain sum
    // would let it through.
    value.setFloats(0xFFFFFFFFu, two, 2);
    EXPECT_EQ(value.getFloat(3), 0.0f);
    float out[2] = {-1, -1};
    value.getFloats(2, out, 2);
    EXPECT_EQ(out[0], -1.0f);
    EXPECT_EQ(log.errors().size(), 5u);

    float all[3];
    // Component 2 is still 3: setFloats(2, two, 2) did not write the 7, although that one would
    // have fitted.
    value.getFloats(0, all, 3);
    EXPECT_EQ(std::vector<float>(all, all + 3), (std::vector<float>{1, 2, 3}));
}

// A copy has its own components, so a later change to a does not reach b. Assignment takes over
// the component count as well: c goes from 4 components to 2.
TEST(AnimationTargetTest, ValuesCopyTheirComponents)
{
    AnimationValue a(2);
    a.setFloat(0, 1.0f);
    a.setFloat(1, 2.0f);
    AnimationValue b(a);
    a.setFloat(0, 5.0f);
    EXPECT_EQ(b.getFloat(0), 1.0f);

    AnimationValue c(4);
    c = a;
    EXPECT_EQ(c.getComponentCount(), 2u);
    EXPECT_EQ(c.getFloat(0), 5.0f);
    // Assigning a value to itself must leave it whole; giving up the old components before copying
    // them would lose the 2.
    c = c;
    EXPECT_EQ(c.getFloat(1), 2.0f);
}

// Values of a few components keep them in the value itself, larger ones in
// an array of their own; copies and assignments between the two keep every
// component and own their storage.
TEST(AnimationTargetTest, ValuesOfEverySizeCopyAndAssign)
{
    // All 16 pairs of sizes, so assignment goes from small to large, from large to small and
    // between equals.
    for (unsigned int from : {1u, 4u, 5u, 10u})
    {
        for (unsigned int to : {1u, 4u, 5u, 10u})
        {
            SCOPED_TRACE(std::to_string(from) + " components assigned over " + std::to_string(to));
            AnimationValue source(from);
            for (unsigned int i = 0; i < from; ++i)
            {
                EXPECT_EQ(source.getFloat(i), 0.0f);
                source.setFloat(i, static_cast<float>(i + 1));
            }
            AnimationValue copy(source);
            AnimationValue target(to);
            target = source;
            // Changed only after both copies are made: if either shared the source's storage, its
            // component 0 would read -1 instead of 1.
            source.setFloat(0, -1.0f);
            for (const AnimationValue* value : {&copy, &target})
            {
                // Stops at a wrong size, before the loop asks for components the value may not
                // have.
                ASSERT_EQ(value->getComponentCount(), from);
                for (unsigned int i = 0; i < from; ++i)
                    EXPECT_EQ(value->getFloat(i), static_cast<float>(i + 1));
            }
        }
    }
}

}
