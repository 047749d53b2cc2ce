#include "animation/AnimationClip.h"
#include "animation/AnimationTarget.h"
#include "animation/AnimationValue.h"

#include "AnimationFixture.h"
#include "HeapBytes.h"
#include "LogCapture.h"
#include "PropertiesText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using gameplay::Animation;
using gameplay::AnimationClip;
using gameplay::AnimationController;
using gameplay::Curve;
using gameplay::Node;
using gameplay::Platform;
using gameplay::Transform;
using gameplay::test::ClipEvents;
using gameplay::test::LogCapture;
using Strings = std::vector<std::string>;

namespace
{

class AnimationClipTest : public gameplay::test::AnimationFixture
{
};

TEST_F(AnimationClipTest, ActiveDurationFollowsTheCallOrder)
{
    struct Row
    {
        const char* what;
        float loopBlend;
        float repeat;
        bool blendFirst;
        unsigned long active;
    };
    const Row rows[] = {
        {"blend 200, repeat 2", 200, 2, true, 2200},
        {"blend 100, repeat 1.5", 100, 1.5f, true, 1600},
        // Indefinite: the clip runs until stopped, so it reports none.
        {"blend 200, repeat indefinitely", 200, 0, true, 0},
        {"repeat 2, then blend 200", 200, 2, false, 2000},
        {"repeat 0.5", 0, 0.5f, true, 500},
    };
    Animation* animation = ramp(1000);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        AnimationClip* clip = animation->createClip(row.what, 0, 1000);
        if (row.blendFirst)
            clip->setLoopBlendTime(row.loopBlend);
        clip->setRepeatCount(row.repeat);
        if (!row.blendFirst)
            clip->setLoopBlendTime(row.loopBlend);
        EXPECT_EQ(clip->getActiveDuration(), row.active);
        EXPECT_EQ(clip->getLoopBlendTime(), row.loopBlend);
    }

    AnimationClip* clip = animation->getClip();
    clip->setLoopBlendTime(-5.0f);
    EXPECT_EQ(clip->getLoopBlendTime(), 0.0f);
    clip->setActiveDuration(3000);
    EXPECT_EQ(clip->getRepeatCount(), 3.0f);
    EXPECT_EQ(clip->getActiveDuration(), 3000u);
}

TEST_F(AnimationClipTest, RepeatCountsBelowZeroAreRefused)
{
    AnimationClip* clip = ramp(1000)->getClip();
    clip->setRepeatCount(2.0f);
    for (float count : {-1.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        SCOPED_TRACE(count);
        LogCapture log;
        clip->setRepeatCount(count);
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_NE(log.errors()[0].find("setRepeatCount -- Repeat count"), std::string::npos);
        EXPECT_EQ(clip->getRepeatCount(), 2.0f);
        EXPECT_EQ(clip->getActiveDuration(), 2000u);
    }
    // Past the milliseconds' range the active duration is the longest there is.
    clip->setRepeatCount(std::numeric_limits<float>::infinity());
    EXPECT_EQ(clip->getActiveDuration(), std::numeric_limits<unsigned long>::max());
}

TEST_F(AnimationClipTest, PlaysItsRangeOnceAndLeaves)
{
    AnimationClip* clip = ramp(1000)->getClip();
    ClipEvents events(game.get(), "clip");
    clip->addBeginListener(&events);
    clip->addEndListener(&events);
    clip->play();
    EXPECT_TRUE(clip->isPlaying());
    EXPECT_EQ(controller()->getState(), AnimationController::RUNNING);

    frame();
    EXPECT_EQ(game->take(), (Strings{"clip BEGIN", "update 0", "render 0"}));
    frame(500);
    EXPECT_FLOAT_EQ(x(), 500.0f);
    frame(600);
    EXPECT_FLOAT_EQ(x(), 1000.0f);
    EXPECT_EQ(game->take(), (Strings{"update 500", "render 500", "clip END", "update 600", "render 600"}));
    EXPECT_FALSE(clip->isPlaying());
    EXPECT_EQ(controller()->getState(), AnimationController::IDLE);
}

TEST_F(AnimationClipTest, NegativeSpeedRunsBackToTheStart)
{
    AnimationClip* clip = ramp(1000)->getClip();
    ClipEvents events(game.get(), "clip");
    clip->addEndListener(&events);
    clip->setSpeed(-1.0f);
    clip->play();
    frame();
    frame(400);
    EXPECT_FLOAT_EQ(x(), 600.0f);
    game->take();
    frame(700);
    EXPECT_FLOAT_EQ(x(), 0.0f);
    EXPECT_EQ(game->take(), (Strings{"clip END", "update 700", "render 700"}));
}

TEST_F(AnimationClipTest, PlayWhilePlayingEndsAndBeginsInOneUpdate)
{
    AnimationClip* clip = ramp(1000)->getClip();
    ClipEvents events(game.get(), "clip");
    clip->addBeginListener(&events);
    clip->addEndListener(&events);
    clip->play();
    frame();
    frame(300);
    game->take();

    clip->play();
    frame(16);
    EXPECT_EQ(game->take(), (Strings{"clip END", "clip BEGIN", "update 16", "render 16"}));
    EXPECT_TRUE(clip->isPlaying());
    // Started again when play was called.
    EXPECT_FLOAT_EQ(x(), 16.0f);
}

// Adds itself to its clip's END listeners each time it is told, up to a
// bound, so that an event that never ends fails instead of hanging.
class AddsItselfOnEnd : public AnimationClip::Listener
{
public:
    void animationEvent(AnimationClip* clip, EventType type) override
    {
        if (type == END && ++calls < 50)
            clip->addEndListener(this);
    }
    int calls = 0;
};

// A listener added while the listeners are told hears the next event, not
// this one, so the event ends.
TEST_F(AnimationClipTest, AListenerThatAddsItselfAgainIsToldOnceAnEvent)
{
    AnimationClip* clip = ramp(10)->getClip();
    AddsItselfOnEnd listener;
    clip->addEndListener(&listener);
    clip->play();
    frame();
    frame(16);
    EXPECT_FALSE(clip->isPlaying());
    EXPECT_EQ(listener.calls, 1);

    clip->play();
    frame(16);
    frame(16);
    EXPECT_EQ(listener.calls, 3) << "both entries hear the second end";
}

// Plays its clip again from its END event, once.
class PlayAgainOnEnd : public AnimationClip::Listener
{
public:
    void animationEvent(AnimationClip* clip, EventType type) override
    {
        if (type != END || !armed)
            return;
        armed = false;
        clip->play();
    }
    bool armed = false;
};

// A clip restarted by play() whose END listener plays it again is scheduled
// once: it keeps its speed, stop() stops it, and its animation may go.
TEST_F(AnimationClipTest, AClipPlayedAgainFromItsEndWhileRestartingIsScheduledOnce)
{
    for (bool animationGoes : {false, true})
    {
        SCOPED_TRACE(animationGoes ? "then its animation goes" : "then it is stopped");
        Node* target = Node::create("target");
        AnimationClip* clip = ramp(10000, "again", target)->getClip();
        PlayAgainOnEnd again;
        clip->addEndListener(&again);
        clip->play();
        frame();
        frame(100);

        again.armed = true;
        clip->play();
        frame(16);
        EXPECT_TRUE(clip->isPlaying());
        const float start = target->getTranslationX();
        frame(100);
        EXPECT_FLOAT_EQ(target->getTranslationX(), start + 100.0f) << "one step a frame";

        if (animationGoes)
        {
            target->release();
            target = nullptr;
            frame(16);
        }
        else
        {
            clip->stop();
            frame(16);
            EXPECT_FALSE(clip->isPlaying());
            const float stopped = target->getTranslationX();
            frame(100);
            EXPECT_FLOAT_EQ(target->getTranslationX(), stopped);
            target->release();
        }
        EXPECT_EQ(controller()->getState(), AnimationController::IDLE);
    }
}

TEST_F(AnimationClipTest, PlayAfterPauseContinuesWhereItStopped)
{
    AnimationClip* clip = ramp(1000)->getClip();
    clip->play();
    frame();
    frame(300);
    clip->pause();
    EXPECT_FALSE(clip->isPlaying());
    frame(500);
    EXPECT_FLOAT_EQ(x(), 300.0f);
    clip->play();
    frame(100);
    EXPECT_FLOAT_EQ(x(), 400.0f);
}

TEST_F(AnimationClipTest, CrossFadeHandsTheWeightOver)
{
    AnimationClip* from = ramp(2000, "from")->getClip();
    AnimationClip* to = ramp(2000, "to")->getClip();
    ClipEvents events(game.get(), "from");
    from->addEndListener(&events);
    from->crossFade(to, 1000);
    EXPECT_TRUE(from->isPlaying());
    EXPECT_TRUE(to->isPlaying());

    frame();
    EXPECT_FLOAT_EQ(from->getBlendWeight(), 1.0f);
    EXPECT_FLOAT_EQ(to->getBlendWeight(), 0.0f);
    frame(500);
    EXPECT_FLOAT_EQ(from->getBlendWeight(), 0.5f);
    EXPECT_FLOAT_EQ(to->getBlendWeight(), 0.5f);
    game->take();
    frame(500);
    EXPECT_EQ(game->take(), (Strings{"from END", "update 500", "render 500"}));
    EXPECT_FALSE(from->isPlaying());
    EXPECT_FLOAT_EQ(to->getBlendWeight(), 1.0f);
    EXPECT_TRUE(to->isPlaying());
    frame(100);
    EXPECT_FLOAT_EQ(to->getBlendWeight(), 1.0f);
}

// The clip fading in gets its whole weight when the one fading out ends
// early: stopped, or its animation gone.
TEST_F(AnimationClipTest, ACrossFadeCutShortGivesTheOtherClipItsWholeWeight)
{
    for (bool animationGoes : {false, true})
    {
        SCOPED_TRACE(animationGoes ? "the fading-out clip's animation goes" : "the fading-out clip is stopped");
        Node* other = Node::create("other");
        AnimationClip* from = ramp(2000, "from", other)->getClip();
        AnimationClip* to = ramp(2000, "to")->getClip();
        from->crossFade(to, 1000);
        frame();
        frame(500);
        EXPECT_FLOAT_EQ(to->getBlendWeight(), 0.5f);

        if (animationGoes)
            other->release();
        else
            from->stop();
        frame(16);
        EXPECT_FLOAT_EQ(to->getBlendWeight(), 1.0f);
        frame(100);
        EXPECT_FLOAT_EQ(to->getBlendWeight(), 1.0f);
        EXPECT_TRUE(to->isPlaying());
        to->stop();
        frame(16);
        if (!animationGoes)
            other->release();
    }
}

// A fade with a clip that cannot play is refused: the other would keep a
// partial weight for ever.
TEST_F(AnimationClipTest, ACrossFadeIntoAClipThatCannotPlayIsRefused)
{
    Node* other = Node::create("other");
    AnimationClip* orphan = ramp(1000, "orphan", other)->getClip();
    orphan->addRef();
    other->release();
    ASSERT_EQ(orphan->getAnimation(), nullptr);

    AnimationClip* clip = ramp(1000)->getClip();
    LogCapture log;
    clip->crossFade(orphan, 500);
    EXPECT_EQ(log.errors(), Strings{"controllerToPlay -- Clip 'default_clip' cannot play: its animation is gone."});
    EXPECT_FALSE(clip->isPlaying());
    EXPECT_FLOAT_EQ(clip->getBlendWeight(), 1.0f);
    EXPECT_FLOAT_EQ(orphan->getBlendWeight(), 1.0f);
    EXPECT_EQ(controller()->getState(), AnimationController::IDLE);
    orphan->release();
}

TEST_F(AnimationClipTest, CrossFadeIntoAPlayingClipRestartsIt)
{
    AnimationClip* from = ramp(2000, "from")->getClip();
    AnimationClip* to = ramp(2000, "to")->getClip();
    ClipEvents events(game.get(), "to");
    to->addBeginListener(&events);
    to->addEndListener(&events);
    to->play();
    frame();
    frame(100);
    game->take();

    from->crossFade(to, 500);
    frame(16);
    EXPECT_EQ(game->take(), (Strings{"to END", "to BEGIN", "update 16", "render 16"}));
}

TEST_F(AnimationClipTest, CrossFadeIntoNothingOrItselfDoesNothing)
{
    AnimationClip* clip = ramp(1000)->getClip();
    clip->crossFade(nullptr, 500);
    clip->crossFade(clip, 500);
    EXPECT_FALSE(clip->isPlaying());
    EXPECT_EQ(clip->getBlendWeight(), 1.0f);
    EXPECT_EQ(clip->getRefCount(), 1u);
    EXPECT_EQ(controller()->getState(), AnimationController::IDLE);
}

TEST_F(AnimationClipTest, TimedListenersFireOncePerPlay)
{
    Animation* animation = ramp(300);
    AnimationClip* clip = animation->getClip();
    clip->setRepeatCount(3.0f);
    ClipEvents events(game.get(), "at 500");
    clip->addListener(&events, 500);
    clip->play();
    frame();
    frame(400);
    EXPECT_EQ(game->take(), (Strings{"update 0", "render 0", "update 400", "render 400"}));
    frame(200);
    EXPECT_EQ(game->take(), (Strings{"at 500 TIME", "update 200", "render 200"}));
    // The second loop passes 500 ms into its own range (800 in all): no more.
    frame(250);
    frame(100);
    EXPECT_EQ(game->take(), (Strings{"update 250", "render 250", "update 100", "render 100"}));
    EXPECT_FALSE(clip->isPlaying());
}

TEST_F(AnimationClipTest, ListenerAddedAfterAllHaveFiredWaitsForTheNextPlay)
{
    AnimationClip* clip = ramp(1000)->getClip();
    ClipEvents early(game.get(), "at 100");
    ClipEvents late(game.get(), "at 300");
    clip->addListener(&early, 100);
    clip->play();
    frame();
    frame(200);
    clip->addListener(&late, 300);
    frame(200);
    EXPECT_EQ(game->take(), (Strings{"update 0", "render 0", "at 100 TIME", "update 200", "render 200",
                                     "update 200", "render 200"}));
    clip->play();
    frame(500);
    EXPECT_EQ(game->take(), (Strings{"at 100 TIME", "at 300 TIME", "update 500", "render 500"}));
}

// In the second loop of a clip, a listener that adds itself again at its own
// time, which the clip has passed, waits for the next play.
TEST_F(AnimationClipTest, ATimedListenerAddingItselfAgainAtItsTimeWaitsForTheNextPlay)
{
    AnimationClip* clip = ramp(300)->getClip();
    clip->setRepeatCount(3.0f);
    struct Again : public AnimationClip::Listener
    {
        // Bounded, so that a walk that never ends fails instead of hanging.
        void animationEvent(AnimationClip* clip, EventType type) override
        {
            if (type == TIME && ++calls < 50)
                clip->addListener(this, 350);
        }
        int calls = 0;
    } again;
    ClipEvents later(game.get(), "at 800");
    clip->addListener(&again, 350);
    clip->addListener(&later, 800);
    clip->play();
    frame();
    frame(400);
    EXPECT_EQ(again.calls, 1);
    frame(450);
    EXPECT_EQ(again.calls, 1);
    EXPECT_EQ(game->take(), (Strings{"update 0", "render 0", "update 400", "render 400", "at 800 TIME",
                                     "update 450", "render 450"}));
}

TEST_F(AnimationClipTest, ZeroLengthClipsAndAnimationsGiveTheirLastKey)
{
    // Two keys at one time: the whole curve, at its end.
    unsigned long times[2] = {300, 300};
    float values[2] = {2.0f, 7.0f};
    Animation* instant = node->createAnimation("instant", Transform::ANIMATE_TRANSLATE_X, 2, times, values,
                                               Curve::LINEAR);
    ASSERT_NE(instant, nullptr);
    EXPECT_EQ(instant->getDuration(), 0u);
    ClipEvents events(game.get(), "instant");
    instant->getClip()->addEndListener(&events);
    instant->play();
    frame(16);
    EXPECT_FLOAT_EQ(x(), 7.0f);
    EXPECT_EQ(game->take(), (Strings{"instant END", "update 16", "render 16"}));

    // A clip of no length in a longer animation: the key where it sits.
    Node* other = Node::create("other");
    unsigned long threeTimes[3] = {0, 500, 1000};
    float threeValues[3] = {0.0f, 50.0f, 100.0f};
    Animation* animation = other->createAnimation("three", Transform::ANIMATE_TRANSLATE_Y, 3, threeTimes,
                                                  threeValues, Curve::LINEAR);
    animation->createClip("still", 500, 500)->play();
    frame(16);
    EXPECT_FLOAT_EQ(other->getTranslationY(), 50.0f);
    other->release();
}

TEST_F(AnimationClipTest, ValuesFollowChannelsAddedAfterTheClip)
{
    Animation* animation = ramp(1000);
    AnimationClip* clip = animation->getClip();
    // Made for one single-component channel; a translation and a rotation join later.
    Node* mover = Node::create("mover");
    unsigned long times[2] = {0, 1000};
    float translation[6] = {0, 0, 0, 4, 5, 6};
    float rotation[8] = {0, 0, 0, 1, 0, 0, 1, 0};
    ASSERT_NE(animation->buildChannel(mover, Transform::ANIMATE_TRANSLATE, 2, times, translation, Curve::LINEAR),
              nullptr);
    ASSERT_NE(animation->buildChannel(mover, Transform::ANIMATE_ROTATE, 2, times, rotation, Curve::LINEAR), nullptr);
    clip->play();
    frame();
    frame(1000);
    EXPECT_FLOAT_EQ(mover->getTranslationX(), 4.0f);
    EXPECT_FLOAT_EQ(mover->getTranslationZ(), 6.0f);
    EXPECT_NEAR(mover->getRotation().z, 1.0f, 1e-6f);
    mover->release();
}

// A long animation (four channels of 4,000 keys 10 ms apart, x = time) and
// 300 clips of 50 ms each spread over it: what the clips keep does not grow
// with the keys outside their ranges, and a clip far into the animation
// plays its own keys.
TEST_F(AnimationClipTest, ManyClipsOverALongAnimationKeepNoMemoryPerKey)
{
    const unsigned int KEYS = 4000;
    const unsigned int CHANNELS = 4;
    const unsigned int CLIPS = 300;
    std::vector<unsigned long> times(KEYS);
    std::vector<float> values(KEYS);
    for (unsigned int i = 0; i < KEYS; ++i)
    {
        times[i] = i * 10;
        values[i] = static_cast<float>(i * 10);
    }
    Animation* animation = node->createAnimation("long", Transform::ANIMATE_TRANSLATE_X, KEYS, times.data(),
                                                 values.data(), Curve::LINEAR);
    ASSERT_NE(animation, nullptr);
    std::vector<Node*> others;
    for (unsigned int c = 1; c < CHANNELS; ++c)
    {
        others.push_back(Node::create("other"));
        ASSERT_NE(animation->buildChannel(others.back(), Transform::ANIMATE_TRANSLATE_X, KEYS, times.data(),
                                          values.data(), Curve::LINEAR),
                  nullptr);
    }

    const long long before = gameplay::test::heapBytesInUse();
    for (unsigned int i = 0; i < CLIPS; ++i)
        ASSERT_NE(animation->createClip(("c" + std::to_string(i)).c_str(), i * 130, i * 130 + 50), nullptr);
    const long long kept = gameplay::test::heapBytesInUse() - before;
    // The clip, its list entry and a value per channel; a pointer per 64
    // bytes of the curves would be some 80 KB a clip here.
    EXPECT_LE(kept, static_cast<long long>(CLIPS) * (1024 + CHANNELS * 128));

    AnimationClip* last = animation->getClip(("c" + std::to_string(CLIPS - 1)).c_str());
    last->play();
    frame();
    const float start = static_cast<float>((CLIPS - 1) * 130);
    EXPECT_NEAR(x(), start, 0.05f);
    frame(30);
    EXPECT_NEAR(x(), start + 30.0f, 0.05f);
    EXPECT_NEAR(others.back()->getTranslationX(), start + 30.0f, 0.05f);
    frame(10);
    EXPECT_NEAR(x(), start + 40.0f, 0.05f);
    for (Node* other : others)
        other->release();
}

// Releases *node, once: the pointer is cleared.
void releaseOnce(Node** node)
{
    if (*node)
        (*node)->release();
    *node = nullptr;
}

// A one-component target that releases a node when told, as a target whose
// property change lets go of another object might.
class ReleasingTarget : public gameplay::AnimationTarget
{
public:
    explicit ReleasingTarget(Node** victim) : _victim(victim) {}

    unsigned int getAnimationPropertyComponentCount(int) const override { return 1; }
    void getAnimationPropertyValue(int, gameplay::AnimationValue*) override {}
    void setAnimationPropertyValue(int, gameplay::AnimationValue*, float) override { releaseOnce(_victim); }

private:
    Node** _victim;
};

// A target that goes takes its channel with it: the clip drives the targets
// that are left, whether the target goes between two updates or while the
// clip applies its channels.
TEST_F(AnimationClipTest, TargetsThatGoWhileTheClipPlaysLeaveTheOthersDriven)
{
    for (bool duringTheStep : {false, true})
    {
        SCOPED_TRACE(duringTheStep ? "released by the channel before it" : "released between updates");
        Node* victim = Node::create("victim");
        Node* survivor = Node::create("survivor");
        ReleasingTarget releaser(&victim);
        unsigned long times[2] = {0, 1000};
        float values[2] = {0.0f, 1000.0f};
        // Channels: the releaser's, the victim's, the survivor's; between
        // updates the victim's comes first.
        Animation* animation =
            duringTheStep ? releaser.createAnimation("shared", 1, 2, times, values, Curve::LINEAR)
                          : victim->createAnimation("shared", Transform::ANIMATE_TRANSLATE_X, 2, times, values,
                                                    Curve::LINEAR);
        ASSERT_NE(animation, nullptr);
        if (duringTheStep)
            animation->buildChannel(victim, Transform::ANIMATE_TRANSLATE_X, 2, times, values, Curve::LINEAR);
        animation->buildChannel(survivor, Transform::ANIMATE_TRANSLATE_Y, 2, times, values, Curve::LINEAR);
        AnimationClip* clip = animation->getClip();
        clip->play();
        frame();
        frame(250);
        if (!duringTheStep)
            releaseOnce(&victim);
        frame(250);
        EXPECT_EQ(victim, nullptr);
        EXPECT_FLOAT_EQ(survivor->getTranslationY(), 500.0f);
        clip->stop();
        frame(16);
        survivor->release();
    }
}

TEST_F(AnimationClipTest, ScriptListenersCallTheirFunctions)
{
    AnimationClip* clip = ramp(1000)->getClip();
    clip->addBeginListener("onBegin");
    clip->addListener("clips.lua#onTime", 100);
    clip->addEndListener("onEnd");
    clip->play();
    frame();
    frame(200);
    frame(900);
    EXPECT_EQ(game->take(),
              (Strings{"script onBegin(AnimationClip, BEGIN)", "update 0", "render 0", "script onTime(AnimationClip, TIME)",
                       "update 200", "render 200", "script onEnd(AnimationClip, END)", "update 900", "render 900"}));
}

// Releases the node when told: the animation loses its last target in the middle of a step.
class ReleaseOnEvent : public AnimationClip::Listener
{
public:
    explicit ReleaseOnEvent(Node** node) : _node(node) {}
    void animationEvent(AnimationClip*, EventType) override { releaseOnce(_node); }

private:
    Node** _node;
};

TEST_F(AnimationClipTest, ListenerReleasingTheLastTargetEndsTheAnimationAfterTheStep)
{
    for (bool timed : {false, true})
    {
        SCOPED_TRACE(timed ? "TIME" : "BEGIN");
        Node* target = Node::create("target");
        Animation* animation = ramp(1000, "doomed", target);
        AnimationClip* clip = animation->getClip();
        ReleaseOnEvent release(&target);
        if (timed)
            clip->addListener(&release, 100);
        else
            clip->addBeginListener(&release);
        // Another clip after it in the same walk keeps playing.
        AnimationClip* survivor = ramp(1000)->getClip();
        clip->play();
        survivor->play();
        frame(16);
        frame(200);
        EXPECT_EQ(target, nullptr);
        EXPECT_EQ(controller()->getState(), AnimationController::RUNNING);
        frame(100);
        EXPECT_TRUE(survivor->isPlaying());
        survivor->stop();
        frame(16);
        EXPECT_EQ(controller()->getState(), AnimationController::IDLE);
    }
}

// Speeds, key values and elapsed times that are no finite number are refused
// where they come in; the clip plays on as before.
TEST_F(AnimationClipTest, TimesSpeedsAndValuesThatAreNoNumbersAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    AnimationClip* clip = ramp(1000)->getClip();
    clip->setSpeed(2.0f);
    for (float speed : {nan, inf, -inf})
    {
        SCOPED_TRACE(speed);
        LogCapture log;
        clip->setSpeed(speed);
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_NE(log.errors()[0].find("setSpeed -- Speed"), std::string::npos) << log.text();
        EXPECT_EQ(clip->getSpeed(), 2.0f);
    }

    // A clip file's speed goes through the same door.
    {
        LogCapture log;
        Animation* animation = ramp(1000, "filed");
        std::unique_ptr<gameplay::Properties> clips =
            gameplay::test::parseProperties("animation a\n{\nclip fast\n{\nbegin = 0\nend = 10\nspeed = nan\n}\n}\n");
        animation->createClips(clips->getNextNamespace(), 10);
        ASSERT_NE(animation->getClip("fast"), nullptr);
        EXPECT_EQ(animation->getClip("fast")->getSpeed(), 1.0f);
        EXPECT_EQ(log.errors().size(), 1u) << log.text();
    }

    // Key values, from the value arrays or the tangents.
    for (int array = 0; array < 3; ++array)
    {
        SCOPED_TRACE(array);
        unsigned long times[2] = {0, 1000};
        float values[2] = {0.0f, 1.0f};
        float in[2] = {0.0f, 0.0f};
        float out[2] = {0.0f, 0.0f};
        (array == 0 ? values : array == 1 ? in : out)[1] = nan;
        LogCapture log;
        EXPECT_EQ(node->createAnimation("bad", Transform::ANIMATE_TRANSLATE_X, 2, times, values, in, out,
                                        Curve::BEZIER),
                  nullptr);
        EXPECT_EQ(log.errors().size(), 1u) << log.text();
    }

    // An update of no finite length changes nothing.
    clip->setSpeed(1.0f);
    clip->play();
    frame();
    frame(100);
    EXPECT_FLOAT_EQ(x(), 100.0f);
    controller()->update(nan);
    controller()->update(inf);
    EXPECT_FLOAT_EQ(x(), 100.0f);
    EXPECT_FLOAT_EQ(clip->getElapsedTime(), 100.0f);
    frame(100);
    EXPECT_FLOAT_EQ(x(), 200.0f);
}

// The controller goes with the game: a clip played afterwards is refused
// rather than scheduled on it.
TEST_F(AnimationClipTest, AClipPlayedAfterShutdownIsRefused)
{
    AnimationClip* clip = ramp(1000)->getClip();
    Platform::shutdownInternal();
    LogCapture log;
    clip->play();
    EXPECT_EQ(log.errors(),
              Strings{"controllerToPlay -- Clip 'default_clip' cannot play: there is no game with an animation "
                      "controller to step it."});
    EXPECT_FALSE(clip->isPlaying());
    node->release();
    node = nullptr;
}

TEST_F(AnimationClipTest, ClipsPlayingAtShutdownLeaveTheControllerAlone)
{
    AnimationClip* clip = ramp(1000)->getClip();
    clip->play();
    frame(16);
    Platform::shutdownInternal();
    EXPECT_FALSE(clip->isPlaying());
    // The animation goes after the controller: it must not reach for it.
    node->release();
    node = nullptr;
}

}
