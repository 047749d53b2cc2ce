/*
 * Checks how a transform turns scale, rotation and translation into a matrix, and how it tells
 * listeners about changes. The usual path is to set parts on a local Probe, let getMatrix rebuild
 * and clear the dirty bits, then compare values, bits and the calls gathered by a Recorder. Batch
 * tests lean on a suspend state that is static, so it is shared by all transforms and each suspend
 * has to be matched by a resume before a test ends. Animation tests push values through the same
 * setters by property id, and one fixture at the end starts a game to see the script event.
 */
#include "scene/Transform.h"

#include "animation/AnimationValue.h"
#include "math/MathUtil.h"

#include "MathExpect.h"
#include "TestGame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

using gameplay::AnimationValue;
using gameplay::Matrix;
using gameplay::Quaternion;
using gameplay::Transform;
using gameplay::Vector3;
using gameplay::test::expectVector;

namespace
{

const float PI = 3.14159265358979f;

// A transform whose flags can be read and which can be made static.
class Probe : public Transform
{
public:
    // Reads the dirty bits without touching them, unlike getMatrix, which clears them. Zero means
    // that nothing waits to be rebuilt or notified.
    int flags() const { return _matrixDirtyBits; }
    bool isStatic() const override { return frozen; }
    bool frozen = false;
};

// Records every notification as (transform, cookie).
class Recorder : public Transform::Listener
{
public:
    void transformChanged(Transform* transform, long cookie) override { calls.push_back({transform, cookie}); }
    std::vector<std::pair<Transform*, long>> calls;
};

// Compares with an absolute tolerance of 1e-5 and carries on after a mismatch, so one failure
// lists the differing elements by index.
void expectMatrix(const Matrix& expected, const Matrix& actual)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected.m[i], actual.m[i], 1e-5f) << "element " << i;
}

TEST(TransformTest, NewTransformIsCleanIdentity)
{
    Probe t;
    // The bits are read before getMatrix is called, since that call would clear them and hide a
    // transform that starts dirty.
    EXPECT_EQ(t.flags(), 0);
    expectMatrix(Matrix::identity(), t.getMatrix());
}

TEST(TransformTest, MatrixScalesThenRotatesThenTranslates)
{
    Probe t;
    t.setScale(2.0f);
    t.rotateY(PI / 2);
    t.setTranslation(1.0f, 2.0f, 3.0f);
    const Matrix& m = t.getMatrix();
    EXPECT_FLOAT_EQ(m.m[12], 1.0f);
    EXPECT_FLOAT_EQ(m.m[13], 2.0f);
    EXPECT_FLOAT_EQ(m.m[14], 3.0f);
    EXPECT_EQ(t.flags(), 0);

    // (1, 0, 0) scaled to (2, 0, 0), turned about y to (0, 0, -2), moved by (1, 2, 3).
    Vector3 p(1.0f, 0.0f, 0.0f);
    t.transformPoint(&p);
    expectVector(Vector3(1.0f, 2.0f, 1.0f), p);

    // The expected matrix is built in the reverse of the order in which the parts act on a point:
    // translation first, then rotation, then scale. Each call multiplies on the right, so the last
    // one applied reaches the point first.
    Matrix expected;
    Matrix::createTranslation(1.0f, 2.0f, 3.0f, &expected);
    expected.rotateY(PI / 2);
    expected.scale(2.0f);
    expectMatrix(expected, m);
}

// The getMatrix calls between the setters matter: they store a matrix holding the 5 or the 3.
// Going back to zero or one must then overwrite it, so a rebuild that merely skipped identity
// parts would leave the old numbers behind.
TEST(TransformTest, IdentityPartsSetAgainStillRebuild)
{
    Probe t;
    t.setTranslation(5.0f, 0.0f, 0.0f);
    t.getMatrix();
    t.setTranslation(0.0f, 0.0f, 0.0f);
    expectMatrix(Matrix::identity(), t.getMatrix());

    t.setScale(3.0f);
    t.getMatrix();
    t.setScale(1.0f);
    expectMatrix(Matrix::identity(), t.getMatrix());
}

TEST(TransformTest, RotationsTurnAboutTheTransformsOwnAxes)
{
    Probe t;
    t.rotateX(0.3f);
    t.rotateY(0.5f);
    Quaternion qx(Vector3::unitX(), 0.3f);
    Quaternion qy(Vector3::unitY(), 0.5f);
    // The order of the product is what is tested. Both orders give a z of about 0.037 in size, but
    // with opposite signs, far outside the 1e-6 tolerance.
    const Quaternion expected = qx * qy;
    EXPECT_NEAR(t.getRotation().x, expected.x, 1e-6f);
    EXPECT_NEAR(t.getRotation().y, expected.y, 1e-6f);
    EXPECT_NEAR(t.getRotation().z, expected.z, 1e-6f);
    EXPECT_NEAR(t.getRotation().w, expected.w, 1e-6f);
}

// Runs each mutator on its own fresh Probe, so that no row can affect another. A frozen transform
// must keep its parts, its bits and its matrix, and must tell no listener.
TEST(TransformTest, StaticTransformIgnoresEveryMutator)
{
    // The lambdas below capture this matrix by reference, so it has to be declared before the
    // table and outlive it. The quaternion called rotation inside the loop hides the name there
    // but does not change what the lambdas use.
    const Matrix rotation = [] {
        Matrix m;
        Matrix::createRotationZ(0.4f, &m);
        return m;
    }();
    const std::vector<std::pair<std::string, std::function<void(Transform&)>>> mutators = {
        {"setScale(f)", [](Transform& t) { t.setScale(2.0f); }},
        {"setScale(fff)", [](Transform& t) { t.setScale(2.0f, 3.0f, 4.0f); }},
        {"setScale(v)", [](Transform& t) { t.setScale(Vector3(2.0f, 3.0f, 4.0f)); }},
        {"setScaleX", [](Transform& t) { t.setScaleX(2.0f); }},
        {"setScaleY", [](Transform& t) { t.setScaleY(2.0f); }},
        {"setScaleZ", [](Transform& t) { t.setScaleZ(2.0f); }},
        {"scale(f)", [](Transform& t) { t.scale(2.0f); }},
        {"scale(fff)", [](Transform& t) { t.scale(2.0f, 3.0f, 4.0f); }},
        {"scale(v)", [](Transform& t) { t.scale(Vector3(2.0f, 3.0f, 4.0f)); }},
        {"scaleX", [](Transform& t) { t.scaleX(2.0f); }},
        {"scaleY", [](Transform& t) { t.scaleY(2.0f); }},
        {"scaleZ", [](Transform& t) { t.scaleZ(2.0f); }},
        {"setRotation(q)", [](Transform& t) { t.setRotation(Quaternion(0.0f, 1.0f, 0.0f, 0.0f)); }},
        {"setRotation(ffff)", [](Transform& t) { t.setRotation(0.0f, 1.0f, 0.0f, 0.0f); }},
        {"setRotation(m)", [&](Transform& t) { t.setRotation(rotation); }},
        {"setRotation(axis)", [](Transform& t) { t.setRotation(Vector3::unitY(), 1.0f); }},
        {"rotate(ffff)", [](Transform& t) { t.rotate(0.0f, 1.0f, 0.0f, 0.0f); }},
        {"rotate(q)", [](Transform& t) { t.rotate(Quaternion(0.0f, 1.0f, 0.0f, 0.0f)); }},
        {"rotate(axis)", [](Transform& t) { t.rotate(Vector3::unitY(), 1.0f); }},
        {"rotate(m)", [&](Transform& t) { t.rotate(rotation); }},
        {"rotateX", [](Transform& t) { t.rotateX(1.0f); }},
        {"rotateY", [](Transform& t) { t.rotateY(1.0f); }},
        {"rotateZ", [](Transform& t) { t.rotateZ(1.0f); }},
        {"setTranslation(v)", [](Transform& t) { t.setTranslation(Vector3(1.0f, 2.0f, 3.0f)); }},
        {"setTranslation(fff)", [](Transform& t) { t.setTranslation(1.0f, 2.0f, 3.0f); }},
        {"setTranslationX", [](Transform& t) { t.setTranslationX(1.0f); }},
        {"setTranslationY", [](Transform& t) { t.setTranslationY(1.0f); }},
        {"setTranslationZ", [](Transform& t) { t.setTranslationZ(1.0f); }},
        {"translate(fff)", [](Transform& t) { t.translate(1.0f, 2.0f, 3.0f); }},
        {"translate(v)", [](Transform& t) { t.translate(Vector3(1.0f, 2.0f, 3.0f)); }},
        {"translateX", [](Transform& t) { t.translateX(1.0f); }},
        {"translateY", [](Transform& t) { t.translateY(1.0f); }},
        {"translateZ", [](Transform& t) { t.translateZ(1.0f); }},
        {"translateLeft", [](Transform& t) { t.translateLeft(1.0f); }},
        {"translateUp", [](Transform& t) { t.translateUp(1.0f); }},
        {"translateForward", [](Transform& t) { t.translateForward(1.0f); }},
        {"translateSmooth", [](Transform& t) { t.translateSmooth(Vector3(9.0f, 9.0f, 9.0f), 16.0f, 0.0f); }},
        {"set(q)", [](Transform& t) { t.set(Vector3::one() * 2.0f, Quaternion(0.0f, 1.0f, 0.0f, 0.0f), Vector3::one()); }},
        {"set(m)", [&](Transform& t) { t.set(Vector3::one() * 2.0f, rotation, Vector3::one()); }},
        {"set(axis)", [](Transform& t) { t.set(Vector3::one() * 2.0f, Vector3::unitY(), 1.0f, Vector3::one()); }},
        {"set(transform)", [](Transform& t) { t.set(Transform(Vector3::one() * 2.0f, Quaternion(), Vector3::one())); }},
        {"setIdentity", [](Transform& t) { t.setIdentity(); }},
        {"setAnimationPropertyValue", [](Transform& t) {
             // Ten floats cover three for scale, four for rotation and three for translation. A
             // weight of 1 would replace the parts completely if the transform were not static.
             AnimationValue v(10);
             for (unsigned int i = 0; i < 10; ++i)
                 v.setFloat(i, 7.0f);
             t.setAnimationPropertyValue(Transform::ANIMATE_SCALE_ROTATE_TRANSLATE, &v, 1.0f);
         }},
    };

    for (const auto& mutator : mutators)
    {
        SCOPED_TRACE(mutator.first);
        Probe t;
        t.setScale(1.5f);
        t.rotateX(0.2f);
        t.setTranslation(1.0f, 1.0f, 1.0f);
        // Besides keeping a copy, this call clears the bits left by the three setters, so a
        // nonzero value later can only come from the mutator.
        const Matrix before = t.getMatrix();
        const Vector3 scale = t.getScale();
        const Quaternion rotation = t.getRotation();
        const Vector3 translation = t.getTranslation();
        // Freezing has to come after the setup, because a static transform would ignore the
        // setters above. The listener is added later still, so it does not hear the setup changes.
        t.frozen = true;
        Recorder recorder;
        t.addListener(&recorder);

        mutator.second(t);

        EXPECT_EQ(t.getScale(), scale);
        EXPECT_EQ(t.getRotation(), rotation);
        EXPECT_EQ(t.getTranslation(), translation);
        // Bits and calls also catch a mutator that writes back equal values yet marks the
        // transform dirty. They are checked before the getMatrix below, which would clear the
        // bits.
        EXPECT_EQ(t.flags(), 0);
        EXPECT_TRUE(recorder.calls.empty());
        expectMatrix(before, t.getMatrix());
    }
}

TEST(TransformTest, StaticTransformKeepsTheMatrixItHad)
{
    Probe t;
    t.setTranslation(1.0f, 2.0f, 3.0f);
    t.frozen = true;
    // Dirty but static: the flags clear and the old (identity) matrix stays.
    expectMatrix(Matrix::identity(), t.getMatrix());
    EXPECT_EQ(t.flags(), 0);
}

// The first move queues the transform and sets its notify bit. The other nine find the bit set and
// add no further entry, so ten moves end in one call.
TEST(TransformTest, TenMovesInABatchNotifyOnceAtResume)
{
    Probe t;
    Recorder recorder;
    t.addListener(&recorder);

    Transform::suspendTransformChanged();
    for (int i = 0; i < 10; ++i)
        t.translateX(1.0f);
    EXPECT_TRUE(recorder.calls.empty());
    Transform::resumeTransformChanged();

    EXPECT_EQ(recorder.calls.size(), 1u);
    EXPECT_FALSE(Transform::isTransformChangedSuspended());
    // The notify bit is gone, so the next batch queues the transform again.
    EXPECT_EQ(t.flags() & 0x08, 0);
    Transform::suspendTransformChanged();
    t.translateX(1.0f);
    Transform::resumeTransformChanged();
    EXPECT_EQ(recorder.calls.size(), 2u);
}

// Suspends are counted: two take the depth to 2, the first resume leaves 1 and delivers nothing,
// and the second reaches 0 and delivers. Moves made at either depth share the one notification.
TEST(TransformTest, NestedBatchesNotifyAtTheOuterResume)
{
    Probe t;
    Recorder recorder;
    t.addListener(&recorder);

    Transform::suspendTransformChanged();
    Transform::suspendTransformChanged();
    t.translateX(1.0f);
    Transform::resumeTransformChanged();
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_TRUE(Transform::isTransformChangedSuspended());
    t.translateY(1.0f);
    Transform::resumeTransformChanged();
    EXPECT_EQ(recorder.calls.size(), 1u);
}

TEST(TransformTest, ResumeWithoutSuspendChangesNothing)
{
    // The depth is already zero and must not drop below it, or a later suspend would fail to start
    // a batch. The move below, made outside a batch, must be notified at once.
    Transform::resumeTransformChanged();
    EXPECT_FALSE(Transform::isTransformChangedSuspended());

    Probe t;
    Recorder recorder;
    t.addListener(&recorder);
    t.translateX(1.0f);
    EXPECT_EQ(recorder.calls.size(), 1u);
}

// A listener told as a batch ends may end a batch of its own, or one it never
// began (a script's stray resume): the batch being ended is not ended again
// under it, and the next batch still gathers.
TEST(TransformTest, AResumeFromAListenerAsTheBatchEndsLeavesTheBatchesWhole)
{
    struct Resumer : public Transform::Listener
    {
        void transformChanged(Transform*, long) override
        {
            // Counted before the nested resume, so a repeated notification caused by that resume
            // would show up as a second count.
            ++told;
            Transform::resumeTransformChanged();
        }
        int told = 0;
    };
    Probe a;
    Probe b;
    Resumer resumer;
    Recorder recorder;
    a.addListener(&resumer);
    b.addListener(&recorder);

    Transform::suspendTransformChanged();
    // Moving a first puts its entry ahead of b's, so the stray resume can arrive while b is still
    // waiting. A count of exactly one for b shows that its entry was neither lost nor delivered
    // twice.
    a.translateX(1.0f);
    b.translateX(1.0f);
    Transform::resumeTransformChanged();
    EXPECT_EQ(resumer.told, 1);
    EXPECT_EQ(recorder.calls.size(), 1u);
    EXPECT_FALSE(Transform::isTransformChangedSuspended());

    a.removeListener(&resumer);
    Transform::suspendTransformChanged();
    b.translateX(1.0f);
    b.translateX(1.0f);
    // Still one in the middle of the batch: had the stray resume pushed the depth below zero, this
    // suspend would not hold the moves back.
    EXPECT_EQ(recorder.calls.size(), 1u);
    Transform::resumeTransformChanged();
    EXPECT_EQ(recorder.calls.size(), 2u);
}

// One listener may be registered several times, and each entry is called with its own cookie in
// the order added. Removing it without naming a cookie drops just the first entry, so cookie 2
// stays.
TEST(TransformTest, ListenerEntriesKeepTheirCookies)
{
    Probe t;
    Recorder recorder;
    t.addListener(&recorder, 1);
    t.addListener(&recorder, 2);

    t.translateX(1.0f);
    EXPECT_EQ(recorder.calls, (std::vector<std::pair<Transform*, long>>{{&t, 1}, {&t, 2}}));

    recorder.calls.clear();
    t.removeListener(&recorder);
    t.translateX(1.0f);
    EXPECT_EQ(recorder.calls, (std::vector<std::pair<Transform*, long>>{{&t, 2}}));
}

TEST(TransformTest, TransformDestroyedInABatchIsNotNotified)
{
    // A new transform built in the same memory stands in for whatever the
    // memory holds later: a stale pending entry would notify it.
    alignas(Probe) unsigned char storage[sizeof(Probe)];
    Probe* doomed = new (storage) Probe();
    Probe survivor;
    Recorder survivorCalls;
    survivor.addListener(&survivorCalls);

    Transform::suspendTransformChanged();
    doomed->translateX(1.0f);
    survivor.translateX(1.0f);
    // The destructor has to withdraw the pending entry while the batch is still open. The memory
    // is then reused before the resume, at the same address a stale entry would point to.
    doomed->~Probe();
    Probe* reused = new (storage) Probe();
    Recorder reusedCalls;
    reused->addListener(&reusedCalls);
    Transform::resumeTransformChanged();

    EXPECT_TRUE(reusedCalls.calls.empty());
    EXPECT_EQ(survivorCalls.calls.size(), 1u);
    // Objects made by placement new are not destroyed with their storage, so the destructor is
    // called by hand, while the listener still exists.
    reused->~Probe();
}

TEST(TransformTest, SmoothMoveApproachesByTheElapsedShare)
{
    Probe t;
    // The share of the remaining distance is elapsed / (elapsed + response): 10 / (10 + 30) =
    // 0.25, so x goes from 0 to 2.5. No elapsed time moves nothing, and a response of zero gives
    // 16 / 16 = 1, which lands on the target.
    t.translateSmooth(Vector3(10.0f, 0.0f, 0.0f), 10.0f, 30.0f);
    EXPECT_FLOAT_EQ(t.getTranslationX(), 2.5f);
    t.translateSmooth(Vector3(10.0f, 0.0f, 0.0f), 0.0f, 30.0f);
    EXPECT_FLOAT_EQ(t.getTranslationX(), 2.5f);
    t.translateSmooth(Vector3(10.0f, 4.0f, 0.0f), 16.0f, 0.0f);
    expectVector(Vector3(10.0f, 4.0f, 0.0f), t.getTranslation());
}

TEST(TransformTest, ComponentCountsOfEveryId)
{
    // An id without a property yields -1 converted to unsigned, the largest value, so callers must
    // test for it before using the count as a size.
    const unsigned int none = static_cast<unsigned int>(-1);
    const std::vector<std::pair<int, unsigned int>> table = {
        {0, 1}, {1, 3}, {2, 1}, {3, 1}, {4, 1}, {5, none}, {6, none}, {7, none}, {8, 4}, {9, 3}, {10, 1},
        {11, 1}, {12, 1}, {13, none}, {15, none}, {16, 7}, {17, 10}, {18, 6}, {19, 7}, {20, none}, {-1, none},
    };
    Probe t;
    for (const auto& row : table)
        EXPECT_EQ(t.getAnimationPropertyComponentCount(row.first), row.second) << "id " << row.first;
}

TEST(TransformTest, AnimationValuesReadInTableOrder)
{
    Probe t;
    t.setScale(1.0f, 2.0f, 3.0f);
    // This quaternion has unit length (0.36 + 0.64 = 1), so normalising it would not alter the
    // values expected below. They come out as scale at 0 to 2, rotation x, y, z, w at 3 to 6, and
    // translation at 7 to 9.
    t.setRotation(0.0f, 0.6f, 0.0f, 0.8f);
    t.setTranslation(7.0f, 8.0f, 9.0f);

    AnimationValue v(10);
    t.getAnimationPropertyValue(Transform::ANIMATE_SCALE_ROTATE_TRANSLATE, &v);
    const float expected[10] = {1, 2, 3, 0, 0.6f, 0, 0.8f, 7, 8, 9};
    for (unsigned int i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ(v.getFloat(i), expected[i]) << i;

    AnimationValue unit(1);
    // The scale here is uneven, (1, 2, 3), and the single unit value read back is the x part.
    t.getAnimationPropertyValue(Transform::ANIMATE_SCALE_UNIT, &unit);
    EXPECT_FLOAT_EQ(unit.getFloat(0), 1.0f);
    t.getAnimationPropertyValue(Transform::ANIMATE_TRANSLATE_Z, &unit);
    EXPECT_FLOAT_EQ(unit.getFloat(0), 9.0f);
}

TEST(TransformTest, AnimationValuesBlendFromTheCurrentValue)
{
    Probe t;
    t.setTranslationX(2.0f);
    AnimationValue x(1);
    x.setFloat(0, 10.0f);
    // A weight of 0.25 goes a quarter of the way from the current value: 2 + 0.25 * (10 - 2) = 4.
    // The unit scale below does the same on all three axes, from 2 halfway to 4.
    t.setAnimationPropertyValue(Transform::ANIMATE_TRANSLATE_X, &x, 0.25f);
    EXPECT_FLOAT_EQ(t.getTranslationX(), 4.0f);

    t.setScale(2.0f);
    AnimationValue s(1);
    s.setFloat(0, 4.0f);
    t.setAnimationPropertyValue(Transform::ANIMATE_SCALE_UNIT, &s, 0.5f);
    expectVector(Vector3(3.0f, 3.0f, 3.0f), t.getScale());

    // Full weight lands on the value; each part of a combined id is its own change.
    Recorder recorder;
    t.addListener(&recorder);
    AnimationValue srt(10);
    const float values[10] = {1, 1, 1, 0, 0, 0, 1, 5, 6, 7};
    srt.setFloats(0, const_cast<float*>(values), 10);
    t.setAnimationPropertyValue(Transform::ANIMATE_SCALE_ROTATE_TRANSLATE, &srt, 1.0f);
    expectVector(Vector3(1.0f, 1.0f, 1.0f), t.getScale());
    expectVector(Vector3(5.0f, 6.0f, 7.0f), t.getTranslation());
    // Scale, rotation and translation each notify once. The rotation given is the identity the
    // transform already had, and it still counts as a change.
    EXPECT_EQ(recorder.calls.size(), 3u);

    // Whatever the value was before: from 1e8, "from + (to - from)" would round 0.1 away.
    t.setTranslation(1e8f, -1e8f, 1e8f);
    t.setScale(1e8f);
    AnimationValue st(6);
    const float small[6] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    st.setFloats(0, const_cast<float*>(small), 6);
    t.setAnimationPropertyValue(Transform::ANIMATE_SCALE_TRANSLATE, &st, 1.0f);
    // Compared exactly, not within a tolerance. Floats near 1e8 are 8 apart, so 0.1 - 1e8 rounds
    // to -1e8 and adding 1e8 back would give 0; full weight must store the value itself.
    EXPECT_EQ(Vector3(0.1f, 0.2f, 0.3f), t.getScale());
    EXPECT_EQ(Vector3(0.4f, 0.5f, 0.6f), t.getTranslation());
}

class TransformScriptTest : public gameplay::test::GameFixture
{
};

TEST_F(TransformScriptTest, ChangesFireTheScriptEvent)
{
    ASSERT_EQ(run(), 0);
    Probe t;
    t.addScriptCallback("transformChanged", "onMove");
    // Empties the game's record of what starting up left there, so the next take shows just what
    // the move caused.
    game->take();
    t.translateX(1.0f);
    EXPECT_EQ(game->take(), (std::vector<std::string>{"script onMove(Transform)"}));
}

}
