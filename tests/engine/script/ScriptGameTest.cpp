/*
 * Starts a game whose configuration names script functions and checks that frames, input, timers
 * and control events reach them. The configuration and script are written before the game starts,
 * and the log is captured from before then, so startup errors can be checked too. A separate test
 * makes and deletes a game of its own to see that its Lua state is closed, which it detects
 * through a finalizer that calls back into C++.
 */
#include "script/ScriptController.h"
#include "script/ScriptUtil.h"
#include "ui/Control.h"

#include "LogCapture.h"
#include "ScriptFixture.h"
#include "TestControls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using gameplay::Control;
using gameplay::Keyboard;
using gameplay::Platform;
using gameplay::ScriptTarget;
using gameplay::ScriptUtil;
using gameplay::test::LogCapture;
using gameplay::test::ScriptFixture;
using gameplay::test::TempDir;
using gameplay::test::TestClock;
using gameplay::test::TestGame;

namespace
{

using Strings = std::vector<std::string>;

// A game configured with a script file: its functions note what reaches them.
class ScriptGameTest : public ScriptFixture
{
protected:
    void SetUp() override
    {
        // The mouse entry has no file part, to provoke the error the test expects; the other
        // entries name a file and a function.
        files.write("game.config", "scripts\n{\n"
                                   "    initialize = scripts/game.lua#onInitialize\n"
                                   "    update = scripts/game.lua#onUpdate\n"
                                   "    render = scripts/game.lua#onRender\n"
                                   "    mouseEvent = onMouse\n"
                                   "    keyEvent = scripts/game.lua#onKey\n"
                                   "}\n");
        files.write("scripts/game.lua", "function onInitialize() note('initialize') end\n"
                                        "function onUpdate(t) note('update', t) end\n"
                                        "function onRender(t) note('render', t) end\n"
                                        "function onKey(evt, key) note('key', evt, key) end\n"
                                        "function onMouse() note('mouse') end\n"
                                        "function onTimer(late) note('timer', late) end\n"
                                        "function onControl(control, evt) lastControl = control note('control', evt, control:isContainer()) end\n");
        // Comes last because the base set-up starts the game, which reads the files written above.
        ScriptFixture::SetUp();
    }

    // As a member it exists before SetUp runs, so it also holds what startup logs.
    LogCapture log;
};

// Stands in for a control's own "controlEvent" until controls raise it themselves.
class ControlEvents : public ScriptTarget
{
public:
    // The type text tells the script call how to pass the pointer and the enumeration value.
    ControlEvents() { registerEvent("controlEvent", "<Control>[Control::Listener::EventType]"); }

    void notify(Control* control, Control::Listener::EventType evt)
    {
        invokeScriptEvent<void>("controlEvent", control, evt);
    }
};

using gameplay::test::TestControl;

TEST_F(ScriptGameTest, TheConfiguredScriptHearsTheGame)
{
    EXPECT_EQ(Strings{"startup -- Invalid mouseEvent script callback function 'onMouse'. Expected 'file#function', "
                      "such as 'game.lua#mouseEvent'."},
              log.errors());

    frame();
    frame(16);
    EXPECT_EQ("initialize;update 0;render 0;update 16;render 16;", notes());

    Platform::keyEventInternal(Keyboard::KEY_PRESS, Keyboard::KEY_ESCAPE);
    // Leaves no note, because the mouse entry was refused at startup and onMouse was never
    // registered.
    Platform::mouseEventInternal(gameplay::Mouse::MOUSE_MOVE, 1, 2, 0);
    EXPECT_EQ("key KEY_PRESS KEY_ESCAPE;", notes());

    // Due after 100 but reached by a frame of 150, so the function is told it is 50 late; it runs
    // before that frame's update.
    game->schedule(100.0f, "scripts/game.lua#onTimer");
    frame(150);
    EXPECT_EQ("timer 50;update 150;render 150;", notes());

    // A control's "listener" names a function of a script file.
    TestControl* control = new TestControl();
    ControlEvents events;
    events.addScriptCallback("controlEvent", "scripts/game.lua#onControl");
    events.notify(control, Control::Listener::CLICK);
    EXPECT_EQ("control CLICK false;", notes());
    lua_getglobal(state, "lastControl");
    ASSERT_EQ(LUA_TUSERDATA, lua_type(state, -1));
    // The script's object must wrap this very control, not a copy, so the pointers are compared.
    EXPECT_EQ(control, static_cast<ScriptUtil::LuaObject*>(lua_touserdata(state, -1))->instance);
    lua_pop(state, 1);
    control->release();

    EXPECT_TRUE(log.warnings().empty());
}

bool __stateClosed = false;

// Lua calls this from the sentinel's finalizer, and it returns no values to the script.
int markClosed(lua_State*)
{
    __stateClosed = true;
    return 0;
}

// Game::exit ends the process without the orderly shutdown; a game deleted so must still close its script state.
TEST(ScriptGameLifetimeTest, AGameDeletedWithoutShutdownClosesItsScriptState)
{
    TestClock clock;
    TempDir files;
    // The sentinel is a global, so it stays reachable and its finalizer waits until the state is
    // closed.
    files.write("closing.lua", "sentinel = setmetatable({}, {__gc = function() closed() end})");
    TestGame* game = new TestGame();
    ASSERT_EQ(0, game->run());
    ScriptUtil::registerFunction("closed", markClosed);
    game->getScriptController()->loadScript("closing.lua");

    // The game leaves its other controllers to the shutdown; they are this test's to free.
    game->getAnimationController()->finalize();
    delete game->getAnimationController();
    game->getAudioController()->finalize();
    delete game->getAudioController();
    game->getPhysicsController()->finalize();
    delete game->getPhysicsController();
    game->getAIController()->finalize();
    delete game->getAIController();

    // Cleared right before the delete, so only a finalizer run from here on can set it.
    __stateClosed = false;
    delete game;
    EXPECT_TRUE(__stateClosed);
}

}
