/*
 * Scripts a fake application, uses it as a caller would, then reads back what it recorded. A case
 * sets a policy or a canned result first, makes its calls, and compares the attempts, requests or
 * counts the application kept. LogCapture has to be in scope before the calls whose warnings or
 * errors are counted. Windows and display links belong to the caller through unique_ptr, while the
 * application gives out plain pointers to them that turn null once the owner lets go.
 */
#include "FakeApplication.h"
#include "FakeWindow.h"
#include "ManualDisplayLink.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace gameplay::platform;
using gameplay::test::LogCapture;

namespace
{

/** Records the event types it sees and lets each case react to them. */
class RecordingHandler : public EventHandler
{
public:
    void handleEvent(const Event& event) override
    {
        // The type is stored before react runs, so an event whose reaction terminates the
        // application is still in the list.
        types.push_back(event.type);
        if (react)
            react(event);
    }

    std::vector<Event::Type> types;
    // May stay empty, which handleEvent checks because calling an empty std::function throws.
    std::function<void(const Event&)> react;
};

Event eventOf(Event::Type type)
{
    Event e;
    e.type = type;
    return e;
}

}

TEST(FakeApplication, ScriptedRefusalDrivesAHalvingSampleRetry)
{
    FakeApplication app;
    app.setPixelFormatPolicy(FakeApplication::refuseSamplesAbove(2));
    LogCapture log;

    WindowSettings settings;
    settings.pixelFormat.sampleBuffers = 1;
    settings.pixelFormat.samples = 8;
    std::unique_ptr<Window> window;
    // Samples of 8 and 4 exceed the limit of 2 and are refused, then 2 is accepted. The second
    // condition ends the loop after a refused attempt with 0 samples, since halving 0 would repeat
    // forever.
    while (!(window = app.createWindow(settings)) && settings.pixelFormat.samples > 0)
        settings.pixelFormat.samples /= 2;

    ASSERT_TRUE(window);
    std::vector<int> tried;
    for (const PixelFormat& format : app.pixelFormatsTried())
        tried.push_back(format.samples);
    EXPECT_EQ((std::vector<int>{8, 4, 2}), tried);
    // One warning for each refusal, 8 and 4.
    EXPECT_EQ(2u, log.warnings().size());
    EXPECT_EQ(window.get(), app.window());
    EXPECT_TRUE(app.window()->isCurrentOnCallingThread()) << "a new context is current where it was made";

    window.reset();
    EXPECT_EQ(nullptr, app.window());
}

TEST(FakeApplication, RunDeliversInOrderUntilTerminated)
{
    FakeApplication app;
    app.pushEvent(eventOf(Event::KEY_DOWN));
    app.pushEvent(eventOf(Event::LEFT_MOUSE_DOWN));
    app.pushEvent(eventOf(Event::KEY_UP));
    RecordingHandler handler;
    // The close event is pushed while run is delivering, so it queues behind KEY_UP. Terminating
    // during LEFT_MOUSE_DOWN then leaves KEY_UP and WINDOW_WILL_CLOSE pending, which is the count
    // of 2 below.
    handler.react = [&](const Event& e) {
        if (e.type == Event::KEY_DOWN)
            app.pushEvent(eventOf(Event::WINDOW_WILL_CLOSE));
        if (e.type == Event::LEFT_MOUSE_DOWN)
            app.terminate();
    };
    app.run(handler);

    EXPECT_EQ((std::vector<Event::Type>{Event::KEY_DOWN, Event::LEFT_MOUSE_DOWN}), handler.types);
    EXPECT_TRUE(app.isTerminated());
    EXPECT_EQ(2u, app.pendingEventCount());
}

TEST(FakeApplication, RecordsCursorUrlAndFilePanelRequests)
{
    FakeApplication app;
    app.setCursorVisible(false);
    app.warpCursor(960.0f, 540.0f);
    app.setCursorVisible(true);
    ASSERT_EQ(3u, app.cursorCalls().size());
    EXPECT_EQ(FakeApplication::CursorCall::HIDE, app.cursorCalls()[0].kind);
    EXPECT_EQ(FakeApplication::CursorCall::WARP, app.cursorCalls()[1].kind);
    EXPECT_FLOAT_EQ(540.0f, app.cursorCalls()[1].y);
    EXPECT_EQ(FakeApplication::CursorCall::SHOW, app.cursorCalls()[2].kind);

    // All three calls return false, so the result alone can't tell them apart. A well-formed URL
    // is recorded even when the scripted result is failure, while empty and null ones log an error
    // and are not recorded.
    app.setOpenURLResult(false);
    EXPECT_FALSE(app.openURL("https://example.org/"));
    {
        LogCapture log;
        EXPECT_FALSE(app.openURL(""));
        EXPECT_FALSE(app.openURL(nullptr));
        EXPECT_EQ(2u, log.errors().size());
    }
    EXPECT_EQ(std::vector<std::string>{"https://example.org/"}, app.openedURLs());

    app.setFilePanelResult("/fake/resources/textures/a.png");
    FilePanelRequest request;
    request.allowedExtension = "png";
    EXPECT_EQ("/fake/resources/textures/a.png", app.showFilePanel(request));
    ASSERT_EQ(1u, app.filePanelRequests().size());
    EXPECT_EQ("png", app.filePanelRequests()[0].allowedExtension);
}

TEST(FakeApplication, DisplayLinkTicksOnlyWhileStarted)
{
    FakeApplication app;
    // A rate of 0 makes the link fall back to 60 Hz.
    app.setDisplayRefreshRate(0.0);
    int frames = 0;
    std::unique_ptr<DisplayLink> link = app.createDisplayLink([&] { ++frames; });
    ASSERT_TRUE(link);
    ManualDisplayLink* manual = app.displayLink();
    EXPECT_DOUBLE_EQ(60.0, manual->rate());

    // tick tells whether the callback ran. The ticks before start and after stop don't count,
    // which leaves 2 frames.
    EXPECT_FALSE(manual->tick());
    link->start();
    EXPECT_TRUE(manual->tick());
    EXPECT_TRUE(manual->tick());
    link->stop();
    EXPECT_FALSE(manual->tick());
    EXPECT_EQ(2, frames);

    link.reset();
    EXPECT_EQ(nullptr, app.displayLink());

    LogCapture log;
    EXPECT_FALSE(app.createDisplayLink(nullptr));
    EXPECT_EQ(1u, log.errors().size());
}

TEST(FakeApplication, WindowsAndLinksMayOutliveIt)
{
    std::unique_ptr<Window> window;
    std::unique_ptr<DisplayLink> link;
    {
        FakeApplication app;
        window = app.createWindow(WindowSettings());
        link = app.createDisplayLink([] {});
    }
    // The application is already gone here, so destroying the window and the link must not reach
    // back into it.
    window.reset();
    link.reset();
}
