#include "animation/AnimationController.h"

#include "AnimationFixture.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using gameplay::Animation;
using gameplay::AnimationClip;
using gameplay::AnimationController;
using gameplay::Curve;
using gameplay::Node;
using gameplay::Transform;
using gameplay::test::ClipEvents;
using gameplay::test::LogCapture;
using Strings = std::vector<std::string>;

namespace
{

// Without scheduled clips the controller moves between its states only
// through the game's life-cycle calls.
TEST(AnimationController, LifeCycleWithoutClips)
{
    AnimationController controller;
    EXPECT_EQ(controller.getState(), AnimationController::STOPPED);

    controller.initialize();
    EXPECT_EQ(controller.getState(), AnimationController::IDLE);

    controller.pause();
    EXPECT_EQ(controller.getState(), AnimationController::PAUSED);
    controller.update(16.0f);
    EXPECT_EQ(controller.getState(), AnimationController::PAUSED);

    // Nothing to run, so resuming leaves it idle rather than running.
    controller.resume();
    EXPECT_EQ(controller.getState(), AnimationController::IDLE);

    controller.update(16.0f);
    controller.stopAllAnimations();
    EXPECT_EQ(controller.getState(), AnimationController::IDLE);

    controller.finalize();
    EXPECT_EQ(controller.getState(), AnimationController::STOPPED);
}

class AnimationControllerTest : public gameplay::test::AnimationFixture
{
};

TEST_F(AnimationControllerTest, PausedControllerIgnoresUpdates)
{
    ramp(1000)->play();
    frame();
    frame(100);
    controller()->pause();
    controller()->update(300.0f);
    EXPECT_EQ(controller()->getState(), AnimationController::PAUSED);
    EXPECT_FLOAT_EQ(x(), 100.0f);

    controller()->resume();
    EXPECT_EQ(controller()->getState(), AnimationController::RUNNING);
    controller()->update(300.0f);
    EXPECT_FLOAT_EQ(x(), 400.0f);
}

TEST_F(AnimationControllerTest, SchedulingOnAnEmptyControllerRunsIt)
{
    controller()->pause();
    AnimationClip* clip = ramp(1000)->getClip();
    clip->play();
    EXPECT_EQ(controller()->getState(), AnimationController::RUNNING);

    // Taking off a clip that is not there still leaves an empty list idle.
    controller()->unschedule(clip);
    controller()->pause();
    controller()->unschedule(clip);
    EXPECT_EQ(controller()->getState(), AnimationController::IDLE);
}

TEST_F(AnimationControllerTest, IdleAfterTheLastClipFinishes)
{
    ramp(500, "short")->play();
    ramp(1000, "long")->play();
    frame();
    frame(600);
    EXPECT_EQ(controller()->getState(), AnimationController::RUNNING);
    frame(600);
    EXPECT_EQ(controller()->getState(), AnimationController::IDLE);
}

// An animation that goes takes its playing clips off the controller, all of
// them (its default clip too) and only them, the others' places kept.
TEST_F(AnimationControllerTest, AnAnimationThatGoesTakesOffItsPlayingClipsOnly)
{
    Node* mover = Node::create("mover");
    Animation* going = ramp(1000, "going", mover);
    Animation* staying = ramp(1000, "staying");
    AnimationClip* kept = staying->getClip();
    AnimationClip* idle = going->createClip("idle", 0, 500);
    going->createClip("first", 0, 500)->play();
    kept->play();
    going->getClip()->play();
    going->createClip("second", 500, 1000)->play();
    idle->addRef();
    frame();
    frame(100);

    mover->release();
    EXPECT_EQ(controller()->getState(), AnimationController::RUNNING);
    EXPECT_EQ(idle->getAnimation(), nullptr);
    frame(100);
    EXPECT_FLOAT_EQ(x(), 200.0f);
    EXPECT_TRUE(kept->isPlaying());

    node->release();
    node = nullptr;
    EXPECT_EQ(controller()->getState(), AnimationController::IDLE);
    idle->release();
}

TEST_F(AnimationControllerTest, StopAllEndsEveryClipOnTheNextUpdate)
{
    AnimationClip* a = ramp(1000, "a")->getClip();
    AnimationClip* b = ramp(1000, "b")->getClip();
    ClipEvents aEvents(game.get(), "a");
    ClipEvents bEvents(game.get(), "b");
    a->addEndListener(&aEvents);
    b->addEndListener(&bEvents);
    a->play();
    b->play();
    frame();
    game->take();

    controller()->stopAllAnimations();
    EXPECT_EQ(controller()->getState(), AnimationController::RUNNING);
    EXPECT_TRUE(a->isPlaying());
    frame(16);
    EXPECT_EQ(game->take(), (Strings{"a END", "b END", "update 16", "render 16"}));
    EXPECT_EQ(controller()->getState(), AnimationController::IDLE);
}

// A listener of the update cannot start another over the list being walked:
// it is refused, and the update under way steps every clip once.
TEST_F(AnimationControllerTest, AnUpdateAskedForInsideAnUpdateIsRefused)
{
    struct Nested : public AnimationClip::Listener
    {
        explicit Nested(AnimationController* controller) : controller(controller) {}
        void animationEvent(AnimationClip*, EventType) override { controller->update(16.0f); }
        AnimationController* controller;
    } nested(controller());
    ClipEvents bEvents(game.get(), "b");
    AnimationClip* a = ramp(10, "a")->getClip();
    AnimationClip* b = ramp(10, "b")->getClip();
    a->addEndListener(&nested);
    b->addEndListener(&bEvents);
    a->play();
    b->play();
    frame();
    game->take();

    LogCapture log;
    frame(16);
    EXPECT_EQ(game->take(), (Strings{"b END", "update 16", "render 16"}));
    EXPECT_EQ(log.warnings(),
              Strings{"update -- An update of the animation controller was asked for inside its own update; it is "
                      "ignored."});
    EXPECT_EQ(controller()->getState(), AnimationController::IDLE);
}

// Counts END events and plays a clip from each, up to a bound so that an
// update that never ends fails instead of hanging.
class PlayOnEnd : public AnimationClip::Listener
{
public:
    static constexpr int BOUND = 50;

    void animationEvent(AnimationClip*, EventType type) override
    {
        if (type != END || ++calls >= BOUND)
            return;
        if (next)
            next->play();
    }

    AnimationClip* next = nullptr;
    int calls = 0;
};

// Clips of no length end in the step that begins them: one whose END plays
// a clip like it again keeps going, but each update ends. A clip a listener
// starts begins on the next update; a restart asked for before the update
// ends and begins again in it, once.
TEST_F(AnimationControllerTest, AClipPlayedFromAnEndBeginsOnTheNextUpdate)
{
    struct Row
    {
        const char* what;
        bool pingPong;
        bool restartFirst;
        int endsInFirstUpdate;
    };
    const Row rows[] = {
        {"a clip that plays itself again", false, false, 1},
        {"two clips that play each other", true, false, 1},
        {"a clip restarted before its first step that plays itself again", false, true, 2},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // Its clips go with it, before their listeners.
        Node* target = Node::create("target");
        Animation* animation = ramp(1000, "ramp", target);
        AnimationClip* a = animation->createClip("a", 500, 500);
        AnimationClip* b = animation->createClip("b", 500, 500);
        PlayOnEnd aEnds;
        PlayOnEnd bEnds;
        a->addEndListener(&aEnds);
        b->addEndListener(&bEnds);
        aEnds.next = row.pingPong ? b : a;
        bEnds.next = a;
        a->play();
        if (row.restartFirst)
            a->play();

        frame(16);
        EXPECT_EQ(aEnds.calls + bEnds.calls, row.endsInFirstUpdate);
        frame(16);
        EXPECT_EQ(aEnds.calls + bEnds.calls, row.endsInFirstUpdate + 1);
        EXPECT_EQ(controller()->getState(), AnimationController::RUNNING);

        a->stop();
        b->stop();
        aEnds.next = bEnds.next = nullptr;
        frame(16);
        EXPECT_EQ(controller()->getState(), AnimationController::IDLE);
        target->release();
    }
}

class Counter : public Transform::Listener
{
public:
    void transformChanged(Transform*, long) override { ++count; }
    int count = 0;
};

TEST_F(AnimationControllerTest, EachMovedTransformIsNotifiedOncePerUpdate)
{
    Node* child = Node::create("child");
    node->addChild(child);
    child->release();
    Counter parentCalls;
    Counter childCalls;
    node->addListener(&parentCalls);
    child->addListener(&childCalls);

    // Three animations move the parent, one of them the child too.
    Animation* slide = ramp(1000, "slide");
    unsigned long times[2] = {0, 1000};
    float scale[6] = {1, 1, 1, 2, 2, 2};
    float y[2] = {0, 5};
    Animation* grow = node->createAnimation("grow", Transform::ANIMATE_SCALE, 2, times, scale, Curve::LINEAR);
    Animation* lift = node->createAnimation("lift", Transform::ANIMATE_TRANSLATE_Y, 2, times, y, Curve::LINEAR);
    lift->buildChannel(child, Transform::ANIMATE_TRANSLATE_Z, 2, times, y, Curve::LINEAR);
    slide->play();
    grow->play();
    lift->play();
    frame();
    parentCalls.count = 0;
    childCalls.count = 0;

    frame(500);
    EXPECT_EQ(parentCalls.count, 1);
    EXPECT_EQ(childCalls.count, 1);
    EXPECT_FLOAT_EQ(child->getTranslationWorld().z, 2.5f * 1.5f);
    node->removeListener(&parentCalls);
    child->removeListener(&childCalls);
}

}
