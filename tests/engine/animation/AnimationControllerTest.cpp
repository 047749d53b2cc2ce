#include "animation/AnimationController.h"

#include <gtest/gtest.h>

using gameplay::AnimationController;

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
