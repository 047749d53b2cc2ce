/*
 * Checks the fake window's rules on context ownership, full screen and recorded calls, using a
 * window made through the fake application. The context belongs to at most one thread, and
 * creation leaves it with the creating thread, so cases release it before another thread claims it
 * or before testing calls made without it. Refused calls show up as logged errors and unchanged
 * counters.
 */
#include "FakeApplication.h"
#include "FakeWindow.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <thread>

using namespace gameplay::platform;
using gameplay::test::LogCapture;

namespace
{

// Declaration order matters: members are destroyed in reverse, so the window goes before the
// application that made it. The plain pointer is only a typed view of the window that the
// unique_ptr owns.
class FakeWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WindowSettings settings;
        settings.frame = {100.0f, 50.0f, 1280.0f, 720.0f};
        settings.title = "game";
        created = app.createWindow(settings);
        window = app.window();
    }

    /** Runs f on another thread and waits for it, as a frame thread would. */
    template <typename F>
    void onOtherThread(F f)
    {
        // Joining before returning lets f capture locals by reference and makes its writes visible
        // to the caller.
        std::thread thread(f);
        thread.join();
    }

    FakeApplication app;
    std::unique_ptr<Window> created;
    FakeWindow* window = nullptr;
};

}

TEST_F(FakeWindowTest, ContextIsCurrentOnOneThreadAtATime)
{
    LogCapture log;
    // Starts true so that a false afterwards can only come from the refused claim.
    bool claimed = true;
    onOtherThread([&] { claimed = window->makeCurrent(); });
    EXPECT_FALSE(claimed) << "still current on the creating thread";
    EXPECT_EQ(1u, log.errors().size());

    window->releaseCurrent();
    // The other thread has to release before it ends, or the claim back on this thread would fail.
    onOtherThread([&] {
        claimed = window->makeCurrent();
        window->flush();
        window->releaseCurrent();
    });
    EXPECT_TRUE(claimed);
    EXPECT_EQ(1, window->flushCount());

    EXPECT_TRUE(window->makeCurrent());
    EXPECT_TRUE(window->makeCurrent()) << "claiming again on the same thread is fine";
}

TEST_F(FakeWindowTest, FlushAndSwapIntervalNeedTheContextHere)
{
    window->releaseCurrent();
    LogCapture log;
    // Neither call takes effect without the context: the flush count stays 0, the interval keeps
    // its initial -1, and each logs one error.
    window->flush();
    EXPECT_FALSE(window->setSwapInterval(1));
    EXPECT_EQ(0, window->flushCount());
    EXPECT_EQ(-1, window->swapInterval());
    EXPECT_EQ(2u, log.errors().size());

    window->makeCurrent();
    window->flush();
    EXPECT_TRUE(window->setSwapInterval(0));
    EXPECT_EQ(1, window->flushCount());
    EXPECT_EQ(0, window->swapInterval());
}

TEST_F(FakeWindowTest, FullScreenCoversTheMainScreenAndComesBack)
{
    EXPECT_FALSE(window->isFullScreen());
    EXPECT_TRUE(window->setFullScreen(true));
    EXPECT_TRUE(window->isFullScreen());
    EXPECT_FLOAT_EQ(1920.0f, window->getFrame().width);
    int width = 0;
    int height = 0;
    window->getDrawableSize(&width, &height);
    EXPECT_EQ(1080, height);

    // Leaving full screen restores the frame set at creation, 100 from the left and 720 high.
    EXPECT_TRUE(window->setFullScreen(false));
    EXPECT_FLOAT_EQ(100.0f, window->getFrame().x);
    EXPECT_FLOAT_EQ(720.0f, window->getFrame().height);
}

TEST_F(FakeWindowTest, RecordsTitleRaiseAndLockDepth)
{
    EXPECT_EQ("game", window->title());
    window->setTitle(nullptr);
    EXPECT_EQ("", window->title());
    window->raise();
    EXPECT_EQ(1, window->raiseCount());

    // Locks nest, so two locks need two unlocks to get back to 0.
    window->lockContext();
    window->lockContext();
    EXPECT_EQ(2, window->contextLockDepth());
    window->unlockContext();
    window->unlockContext();
    EXPECT_EQ(0, window->contextLockDepth());
}
