#include "app/Platform.h"

#include "core/FileSystem.h"
#include "app/Game.h"

#include "FakeApplication.h"
#include "FakeWindow.h"
#include "TempDir.h"
#include "TestGame.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using gameplay::FileSystem;
using gameplay::Keyboard;
using gameplay::Platform;
using gameplay::platform::Event;
using gameplay::platform::FakeApplication;
using gameplay::platform::FilePanelRequest;
using gameplay::platform::Frame;
using Call = gameplay::platform::FakeApplication::CursorCall;

namespace
{

// Lets a test act inside the running pump, where the view exists.
class KeyHookGame : public gameplay::test::TestGame
{
public:
    std::function<void()> onKey;

    void keyEvent(Keyboard::KeyEvent evt, int key) override
    {
        if (onKey && evt == Keyboard::KEY_RELEASE)
            onKey();
        TestGame::keyEvent(evt, key);
    }
};

class PlatformServicesTest : public gameplay::test::GameFixture
{
protected:
    PlatformServicesTest()
    {
        app.setResourceDirectory(files.path() + "/");
        platform.reset(Platform::create(game.get(), app));
    }

    ~PlatformServicesTest() override
    {
        Platform::setMouseCaptured(false);
        platform.reset();
    }

    // Runs fn inside the pump, with the view and its window made.
    void insidePump(const std::function<void()>& fn)
    {
        KeyHookGame* hooked = new KeyHookGame();
        game.reset(hooked);
        platform.reset(Platform::create(game.get(), app));
        hooked->onKey = [&]() {
            fn();
            Platform::signalShutdown();
        };
        Event key;
        key.type = Event::KEY_DOWN;
        key.keyCode = 126;
        app.pushEvent(key);
        key.type = Event::KEY_UP;
        app.pushEvent(key);
        ASSERT_EQ(platform->enterMessagePump(), 0);
    }

    static std::vector<std::string> describe(const std::vector<Call>& calls)
    {
        std::vector<std::string> lines;
        for (const Call& call : calls)
        {
            if (call.kind == Call::WARP)
                lines.push_back("warp " + std::to_string(static_cast<int>(call.x)) + " " +
                                std::to_string(static_cast<int>(call.y)));
            else
                lines.push_back(call.kind == Call::SHOW ? "show" : "hide");
        }
        return lines;
    }

    FakeApplication app;
    std::unique_ptr<Platform> platform;
};

TEST_F(PlatformServicesTest, CaptureHidesAndWarpsToTheWindowCentreOnce)
{
    std::vector<std::string> calls;
    insidePump([&]() {
        // Away from the screen's centre, so a centre taken in the wrong space would show.
        app.window()->setFrame(Frame{100, 50, 640, 480});
        Platform::setMouseCaptured(true);
        Platform::setMouseCaptured(true);
        EXPECT_TRUE(Platform::isMouseCaptured());
        Platform::setMouseCaptured(false);
        Platform::setMouseCaptured(false);
        EXPECT_FALSE(Platform::isMouseCaptured());
        calls = describe(app.cursorCalls());
    });
    EXPECT_EQ(calls, (std::vector<std::string>{"hide", "warp 420 290", "show", "warp 420 290"}));
}

TEST_F(PlatformServicesTest, CaptureWithoutAWindowWarpsToTheOrigin)
{
    Platform::setMouseCaptured(true);
    EXPECT_EQ(describe(app.cursorCalls()), (std::vector<std::string>{"hide", "warp 0 0"}));
}

TEST_F(PlatformServicesTest, CursorVisibilityChangesOnlyOnChange)
{
    Platform::setCursorVisible(true);
    Platform::setCursorVisible(false);
    Platform::setCursorVisible(false);
    EXPECT_FALSE(Platform::isCursorVisible());
    Platform::setCursorVisible(true);
    EXPECT_EQ(describe(app.cursorCalls()), (std::vector<std::string>{"hide", "show"}));
}

TEST_F(PlatformServicesTest, LaunchURLAsksTheSystemOnlyForARealURL)
{
    EXPECT_FALSE(Platform::launchURL(""));
    EXPECT_FALSE(Platform::launchURL(nullptr));
    EXPECT_TRUE(app.openedURLs().empty());

    EXPECT_TRUE(Platform::launchURL("https://example.org/"));
    app.setOpenURLResult(false);
    EXPECT_FALSE(Platform::launchURL("mailto:nobody"));
    EXPECT_EQ(app.openedURLs(), (std::vector<std::string>{"https://example.org/", "mailto:nobody"}));
}

TEST_F(PlatformServicesTest, FileDialogStartsWhereAskedAndAnswersAPath)
{
    FileSystem::setResourcePath("/games/racer/");
    struct Start
    {
        const char* initial;
        const char* directory;
    };
    const Start starts[] = {
        {nullptr, "/games/racer"},
        {"", ""},
        {"/home/me", "/home/me"},
        {"textures", "/games/racer/textures"},
        {"textures/cars", "/games/racer/textures/cars"},
    };
    for (const Start& start : starts)
    {
        SCOPED_TRACE(start.directory);
        Platform::showFileDialog(0, "Open", "Pictures", "png", start.initial);
        EXPECT_EQ(app.filePanelRequests().back().directory, start.directory);
    }
    const FilePanelRequest& open = app.filePanelRequests().back();
    EXPECT_EQ(open.mode, FilePanelRequest::OPEN);
    EXPECT_EQ(open.title, "Open");
    EXPECT_EQ(open.allowedExtension, "png");
    Platform::showFileDialog(1, "Save", "", "", nullptr);
    EXPECT_EQ(app.filePanelRequests().back().mode, FilePanelRequest::SAVE);

    struct Answer
    {
        const char* panel;
        const char* result;
    };
    const Answer answers[] = {
        {"", ""},
        {"/tmp/a.png", "/tmp/a.png"},
        {"file:///tmp/a.png", "/tmp/a.png"},
        {"file://localhost/tmp/a.png", "/tmp/a.png"},
        {"file:///tmp/my%20car.png", "/tmp/my car.png"},
    };
    for (const Answer& answer : answers)
    {
        SCOPED_TRACE(answer.panel);
        app.setFilePanelResult(answer.panel);
        EXPECT_EQ(Platform::showFileDialog(0, "Open", "", "png", "textures"), answer.result);
    }
}

TEST(PlatformResourceRootTest, IsTheNearestFolderHoldingRes)
{
    gameplay::test::TempDir files;
    const std::string root = files.path() + "/";
    files.mkdir("game/res");
    files.mkdir("game/build/bin");
    files.mkdir("elsewhere/bin");
    EXPECT_EQ(Platform::findResourceRoot(root + "game/build/bin/"), root + "game/");
    EXPECT_EQ(Platform::findResourceRoot(root + "game/build/bin"), root + "game/");
    EXPECT_EQ(Platform::findResourceRoot(root + "game/"), root + "game/");
    // Without one, the executable's own folder.
    EXPECT_EQ(Platform::findResourceRoot(root + "elsewhere/bin/"), root + "elsewhere/bin/");
}

}
