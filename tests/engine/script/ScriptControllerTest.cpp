#include "script/ScriptController.h"

#include "LogCapture.h"
#include "ScriptCallRecorder.h"

#include <gtest/gtest.h>

#include <functional>

using gameplay::Gamepad;
using gameplay::Keyboard;
using gameplay::Mouse;
using gameplay::ScriptController;
using gameplay::Touch;
using gameplay::test::LogCapture;
using gameplay::test::ScriptCallRecorder;

namespace
{

class ScriptControllerTest : public ::testing::Test
{
protected:
    ScriptController controller;
};

// Each runner must hand its script functions the arguments its signature
// announces; a mismatch would feed scripts garbage once the engine is in.
TEST_F(ScriptControllerTest, EachRunnerCallsItsEventsFunctionsWithTheEventsArguments)
{
    Gamepad* pad = reinterpret_cast<Gamepad*>(0x1234);
    struct Case
    {
        const char* event;
        std::function<void(ScriptController&)> run;
        std::string expected;
    } cases[] = {
        {"initialize", [](ScriptController& c) { c.runInitializeCallbacks(); }, "f()"},
        {"update", [](ScriptController& c) { c.runUpdateCallbacks(16.5f); }, "f(16.5)"},
        {"render", [](ScriptController& c) { c.runRenderCallbacks(2.25f); }, "f(2.25)"},
        {"finalize", [](ScriptController& c) { c.runFinalizeCallbacks(); }, "f()"},
        {"resizeEvent", [](ScriptController& c) { c.resizeEvent(1280, 720); }, "f(1280,720)"},
        {"keyEvent", [](ScriptController& c) { c.keyEvent(Keyboard::KEY_RELEASE, Keyboard::KEY_UP_ARROW); },
         "f(1,4178)"},
        {"mouseEvent", [](ScriptController& c) { c.mouseEvent(Mouse::MOUSE_WHEEL, 3, 4, -2); }, "f(8,3,4,-2)"},
        {"touchEvent", [](ScriptController& c) { c.touchEvent(Touch::TOUCH_MOVE, -5, 6, 7); }, "f(2,-5,6,7)"},
        {"gestureSwipeEvent", [](ScriptController& c) { c.gestureSwipeEvent(1, 2, 8); }, "f(1,2,8)"},
        {"gesturePinchEvent", [](ScriptController& c) { c.gesturePinchEvent(1, 2, 0.5f); }, "f(1,2,0.5)"},
        {"gestureTapEvent", [](ScriptController& c) { c.gestureTapEvent(9, 10); }, "f(9,10)"},
        {"gamepadEvent", [pad](ScriptController& c) { c.gamepadEvent(Gamepad::TRIGGER_EVENT, pad); },
         "f(4," + ScriptCallRecorder::pointerText(pad) + ")"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.event);
        ScriptController scripts;
        ScriptCallRecorder calls(&scripts);
        scripts.registerCallback(c.event, "f");
        c.run(scripts);
        EXPECT_EQ(std::vector<std::string>{c.expected}, calls.texts());
    }
}

TEST_F(ScriptControllerTest, FunctionsRunInRegistrationOrderAndOnlyForTheirEvent)
{
    ScriptCallRecorder calls(&controller);
    controller.registerCallback("update", "b");
    controller.registerCallback("render", "r");
    controller.registerCallback("update", "a");
    controller.registerCallback("update", "b");
    controller.runUpdateCallbacks(1.0f);
    EXPECT_EQ((std::vector<std::string>{"b(1)", "a(1)", "b(1)"}), calls.texts());
}

TEST_F(ScriptControllerTest, UnknownEventNameWarnsAndRegistersNothing)
{
    LogCapture log;
    ScriptCallRecorder calls(&controller);
    controller.registerCallback("keyevent", "f"); // names are case-sensitive
    controller.registerCallback("gestureLongTapEvent", "f"); // scripts have no long-tap callback
    controller.keyEvent(Keyboard::KEY_PRESS, 'a');
    controller.gestureLongTapEvent(1, 2, 3.0f);
    EXPECT_TRUE(calls.calls().empty());
    EXPECT_EQ((std::vector<std::string>{
                  "registerCallback -- Invalid script callback function specified: keyevent",
                  "registerCallback -- Invalid script callback function specified: gestureLongTapEvent",
              }),
              log.warnings());
}

TEST_F(ScriptControllerTest, MouseEventStopsAtTheFirstFunctionThatClaimsIt)
{
    ScriptCallRecorder calls(&controller);
    for (const char* function : {"a", "b", "c"})
        controller.registerCallback("mouseEvent", function);

    EXPECT_FALSE(controller.mouseEvent(Mouse::MOUSE_MOVE, 0, 0, 0));
    EXPECT_EQ(3u, calls.calls().size());

    calls.clear();
    calls.setResult("b", true);
    EXPECT_TRUE(controller.mouseEvent(Mouse::MOUSE_MOVE, 0, 0, 0));
    EXPECT_EQ((std::vector<std::string>{"a(7,0,0,0)", "b(7,0,0,0)"}), calls.texts());
}

TEST_F(ScriptControllerTest, FinalizeEmptiesEveryListBeforeItsCalls)
{
    ScriptCallRecorder calls(&controller);
    controller.registerCallback("finalize", "bye");
    controller.registerCallback("update", "tick");
    // What a finalize function registers is kept; what was there before is not.
    calls.onCall([this](const std::string& function) {
        if (function == "bye")
            controller.registerCallback("update", "late");
    });
    controller.runFinalizeCallbacks();
    controller.runUpdateCallbacks(0.0f);
    controller.runFinalizeCallbacks(); // bye ran once and is gone
    EXPECT_EQ((std::vector<std::string>{"bye()", "late(0)"}), calls.texts());
}

TEST_F(ScriptControllerTest, LoadUrlGivesTheFunctionName)
{
    const struct
    {
        const char* url;
        const char* name;
    } cases[] = {
        {"scripts/a.lua#onMove", "onMove"},
        {"onMove", "onMove"},
        {"a.onMove", "a.onMove"}, // a table member, not a file
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.name, controller.loadUrl(c.url)) << c.url;
}

TEST_F(ScriptControllerTest, WithoutScriptEngineCallsConsumeTheirArgumentsAndGiveFalse)
{
    LogCapture log;
    controller.executeFunction("f", "<Node>[Logger::Level]bchildfpsui", nullptr, 1, true, 'c', 2, 3, 4L, 5.0,
                               6.0f, nullptr, "s", 7u);
    EXPECT_FALSE(controller.executeFunction<bool>("f", "s", "x"));
    EXPECT_FALSE(controller.executeFunction<bool>("f", nullptr));
    EXPECT_TRUE(log.messages().empty());
}

TEST_F(ScriptControllerTest, UnknownSignatureEntryIsReported)
{
    LogCapture log;
    controller.executeFunction("f", "iq", 1, 2);
    controller.executeFunction("g", "i<Node", 1, nullptr);
    EXPECT_EQ((std::vector<std::string>{
                  "executeFunction -- Invalid argument type 'q' in signature 'iq' of script function 'f'.",
                  "executeFunction -- Invalid argument type '<Node' in signature 'i<Node' of script function 'g'.",
              }),
              log.errors());
}

}
