/*
 * Checks what Platform offers through static functions: mouse capture, cursor visibility, opening
 * URLs, file dialogs and the choice of the resource folder. A FakeApplication takes the place of
 * the desktop, recording what it is asked and giving the answers a test has set. Steps that need a
 * window run inside the message pump: insidePump makes a fresh game and platform, queues a key
 * press and release, runs the steps on the release and then ends the pump. Other tests call the
 * static functions directly on the platform made by the fixture.
 */
#include "app/Platform.h"

#include "core/FileSystem.h"
#include "app/Game.h"

#include "FakeApplication.h"
#include "FakeWindow.h"
#include "LogCapture.h"
#include "TempDir.h"
#include "TestGame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using gameplay::FileSystem;
using gameplay::Keyboard;
using gameplay::Platform;
using gameplay::platform::Event;
using gameplay::platform::FakeApplication;
using gameplay::platform::FilePanelRequest;
using gameplay::platform::Frame;
using gameplay::test::LogCapture;
using Call = gameplay::platform::FakeApplication::CursorCall;
using Strings = std::vector<std::string>;

namespace
{

// Lets a test act inside the running pump, where the view exists.
class KeyHookGame : public gameplay::test::TestGame
{
public:
    // May be empty, which keyEvent checks first because calling an empty std::function throws.
    std::function<void()> onKey;

    void keyEvent(Keyboard::KeyEvent evt, int key) override
    {
        // Only the release runs the hook, so a key pressed and let go runs it once.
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
        // The platform gets a plain pointer to the game, which the fixture goes on owning. Whoever
        // replaces the game must therefore make a new platform as well.
        platform.reset(Platform::create(game.get(), app));
    }

    ~PlatformServicesTest() override
    {
        // Ends a capture that a test left on, as CaptureWithoutAWindowWarpsToTheOrigin does, while
        // the platform and the application still exist.
        Platform::setMouseCaptured(false);
        // The platform goes before the game it points to, which belongs to the base class and is
        // destroyed later.
        platform.reset();
    }

    // Runs fn inside the pump, with the view and its window made.
    void insidePump(const std::function<void()>& fn)
    {
        // The plain pointer is kept to set the hook, while game takes over ownership.
        KeyHookGame* hooked = new KeyHookGame();
        game.reset(hooked);
        platform.reset(Platform::create(game.get(), app));
        // Holds fn by reference, which is enough because the pump runs and returns within this
        // call. The shutdown signal after fn is what lets the pump come to an end.
        hooked->onKey = [&]() {
            fn();
            Platform::signalShutdown();
        };
        // Both events are queued before the pump starts, since it does not return until the hook
        // has run. A failed assertion at the end leaves only this function, and the calling test
        // goes on.
        Event key;
        key.type = Event::KEY_DOWN;
        key.keyCode = 126;
        app.pushEvent(key);
        key.type = Event::KEY_UP;
        app.pushEvent(key);
        ASSERT_EQ(platform->enterMessagePump(), 0);
    }

    // Turns cursor calls into short texts that are easy to compare. Coordinates are cut to whole
    // numbers, so a warp to 420.0, 290.0 becomes "warp 420 290".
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

    // Declared before platform and so destroyed after it, because members go in reverse order.
    FakeApplication app;
    std::unique_ptr<Platform> platform;
};

TEST_F(PlatformServicesTest, CaptureHidesAndWarpsToTheWindowCentreOnce)
{
    std::vector<std::string> calls;
    // The calls are copied inside the pump, so whatever the shutdown does to the cursor is not
    // counted.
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
    // The centre is 100 + 640 / 2 = 420 across and 50 + 480 / 2 = 290 up, in screen coordinates.
    // Release warps there too, and the repeated calls add nothing.
    EXPECT_EQ(calls, (std::vector<std::string>{"hide", "warp 420 290", "show", "warp 420 290"}));
}

TEST_F(PlatformServicesTest, CaptureWithoutAWindowWarpsToTheOrigin)
{
    // The pump has not run, so there is no window whose centre could be used.
    Platform::setMouseCaptured(true);
    EXPECT_EQ(describe(app.cursorCalls()), (std::vector<std::string>{"hide", "warp 0 0"}));
}

TEST_F(PlatformServicesTest, CursorVisibilityChangesOnlyOnChange)
{
    // The cursor starts out visible, so this first call must not reach the application.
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
    // Empty and null are refused by Platform itself; the application is never asked.
    EXPECT_TRUE(app.openedURLs().empty());

    EXPECT_TRUE(Platform::launchURL("https://example.org/"));
    // From here the system refuses. The request is still recorded, and the refusal becomes the
    // return value.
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
    // Null means the resource folder, without its closing slash, while an empty string is passed
    // on as it is. An absolute path is kept, and a relative one is joined to the resource folder.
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
    // Refers to the request of the last row, and is read in full before the next dialog adds
    // another.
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
    // A plain path passes through. A file URL loses its scheme and host and has its escapes
    // decoded, so my%20car.png becomes "my car.png". An empty answer stays empty.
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

// Sets an environment variable (null unsets it) for the life of the object.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const char* value) : _name(name)
    {
        // The old value is copied into _old, because the pointer from getenv may stop being valid
        // once the variable is changed.
        const char* old = std::getenv(name);
        _hadValue = old != nullptr;
        if (old)
            _old = old;
        set(value);
    }

    // Puts back the old value, or unsets the variable if it had none.
    ~ScopedEnvironment() { set(_hadValue ? _old.c_str() : nullptr); }

private:
    void set(const char* value)
    {
        if (value)
            setenv(_name.c_str(), value, 1);
        else
            unsetenv(_name.c_str());
    }

    std::string _name;
    std::string _old;
    // Tells a variable that was unset from one that was set to an empty string; _old is empty in
    // both cases.
    bool _hadValue = false;
};

// Every folder from folder up to the root, nearest first, each ending with '/'.
std::vector<std::string> foldersUpFrom(std::string folder)
{
    // Without this, parent_path() of "/a/b/" would give "/a/b" and the same folder would be listed
    // twice. The path must be absolute, so that the climb ends at the root.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    std::filesystem::path path(folder);
    std::vector<std::string> folders;
    for (;;)
    {
        std::string text = path.string();
        // The root is already "/" and gets no second slash. So "/a/b" gives "/a/b/", "/a/" and
        // "/".
        if (text.back() != '/')
            text += '/';
        folders.push_back(text);
        if (path == path.root_path())
            return folders;
        path = path.parent_path();
    }
}

// One run's resource folder: where the executable is (start), what
// GAMEPLAY_RESOURCE_PATH says (null when unset), the folder taken, and what
// the run says about it. Paths are relative to the test's folder, where
// game/ holds res/ and game.config, bare/ holds res/ only and lost/ neither.
struct ResourceRun
{
    const char* start;
    const char* configured;
    const char* folder;
    bool searchReported;
    bool noConfigReported;
};

// GoogleTest prints a parameter with this operator, so a failing run names its start folder and
// setting.
std::ostream& operator<<(std::ostream& out, const ResourceRun& run)
{
    return out << run.start << " with GAMEPLAY_RESOURCE_PATH " << (run.configured ? run.configured : "unset");
}

// Joins the fixture, with its pump and fake application, to the parameter that describes one run.
class ResourceFolderTest : public PlatformServicesTest, public ::testing::WithParamInterface<ResourceRun>
{
};

TEST_P(ResourceFolderTest, IsFoundOrTheSearchIsReported)
{
    const ResourceRun& run = GetParam();
    const std::string root = files.path();
    files.mkdir("game/res");
    files.mkdir("game/build/bin");
    files.write("game/game.config", "window\n{\n    title = Mine\n}\n");
    files.mkdir("bare/res");
    files.mkdir("bare/bin");
    files.mkdir("lost/bin");
    // The search climbs beyond the test's own folder, so a 'res' folder further up would be found
    // and spoil the "lost" run. This stops with a clear message instead.
    for (const std::string& folder : foldersUpFrom(root + "lost/bin"))
        ASSERT_FALSE(std::filesystem::exists(folder + "res")) << "a 'res' folder above the test's own: " << folder;

    const std::string configured = run.configured ? root + run.configured : "";
    // Unsets the variable when the run has no value for it, so a setting in the developer's shell
    // cannot change the outcome.
    ScopedEnvironment environment("GAMEPLAY_RESOURCE_PATH", run.configured ? configured.c_str() : nullptr);
    app.setResourceDirectory(root + run.start);
    std::string folder;
    LogCapture log;
    // The start folder and the variable are set before this call, because the platform it makes
    // picks the resource folder from them. The result is read once the game is running.
    insidePump([&]() { folder = FileSystem::getResourcePath(); });
    EXPECT_EQ(folder, root + run.folder);

    Strings warnings;
    if (run.searchReported)
    {
        std::string searched;
        // Builds the list as the message shows it, nearest folder first, each in quotes with
        // commas between.
        for (const std::string& candidate : foldersUpFrom(root + run.start))
            searched += (searched.empty() ? "'" : ", '") + candidate + "'";
        warnings.push_back("locateResources -- No resource folder: none of " + searched +
                           " holds a 'res' folder and GAMEPLAY_RESOURCE_PATH is not set, so resources and "
                           "'game.config' are looked for in '" +
                           root + run.folder + "'.");
    }
    // The expected list is empty unless the run reports a failed search, so a stray warning fails
    // the test too.
    EXPECT_EQ(log.warnings(), warnings);
    Strings infos;
    if (run.noConfigReported)
        infos.push_back("locateResources -- No 'game.config' in the resource folder '" + root + run.folder +
                        "': the game starts with an empty configuration.");
    EXPECT_EQ(log.infos(), infos);
}

// In the first run the search climbs from game/build/bin/ to game/. The "lost" run finds no 'res'
// and falls back to its start folder, with both reports. With a configured folder there is no
// search and so no warning, even when that folder has no 'res'.
INSTANTIATE_TEST_SUITE_P(Runs, ResourceFolderTest,
                         ::testing::Values(ResourceRun{"game/build/bin/", nullptr, "game/", false, false},
                                           ResourceRun{"game/", nullptr, "game/", false, false},
                                           ResourceRun{"bare/bin/", nullptr, "bare/", false, true},
                                           ResourceRun{"lost/bin/", nullptr, "lost/bin/", true, true},
                                           // A configured folder is taken as it is.
                                           ResourceRun{"bare/bin/", "game", "game/", false, false},
                                           ResourceRun{"game/", "lost", "lost/", false, true}));

TEST(PlatformResourceRootTest, IsTheNearestFolderHoldingRes)
{
    gameplay::test::TempDir files;
    const std::string root = files.path() + "/";
    files.mkdir("game/res");
    files.mkdir("game/build/bin");
    files.mkdir("elsewhere/bin");
    // The start may come with or without a closing slash, the answer ends with one, and the start
    // folder itself is the first candidate.
    EXPECT_EQ(Platform::findResourceRoot(root + "game/build/bin/"), root + "game/");
    EXPECT_EQ(Platform::findResourceRoot(root + "game/build/bin"), root + "game/");
    EXPECT_EQ(Platform::findResourceRoot(root + "game/"), root + "game/");
    // Without one, the executable's own folder.
    EXPECT_EQ(Platform::findResourceRoot(root + "elsewhere/bin/"), root + "elsewhere/bin/");
}

}
