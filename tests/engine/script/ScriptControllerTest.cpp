/*
 * Runs small Lua chunks against a live script controller and checks what they did. Scripts report
 * through note, which ends each call's values with a semicolon, and notes() hands back that record
 * and empties it, so an expectation covers only what ran since the previous one. Where a test
 * looks at warnings, a LogCapture gathers them from its construction onwards, in the order they
 * were logged. Events are raised from C++ by calling the controller's runners, or by the frames of
 * the fixture's game. The later tests follow an error that starts in a callback up through the
 * engine calls that led to it.
 */
#include "script/ScriptController.h"
#include "core/FileSystem.h"

#include "LogCapture.h"
#include "ScriptFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using gameplay::FileSystem;
using gameplay::Gamepad;
using gameplay::Keyboard;
using gameplay::Mouse;
using gameplay::ScriptController;
using gameplay::Touch;
using gameplay::test::LogCapture;
using gameplay::test::ScriptFixture;

namespace
{

using Strings = std::vector<std::string>;

// Adds to the fixture a way for scripts to call the controller's own methods, which the tests of
// registration during a walk depend on.
class ScriptControllerTest : public ScriptFixture
{
protected:
    // Gives the scripts the controller itself as the global "controller", through its binding.
    void shareController()
    {
        // The pointer has to go in as a function argument, with the type text telling the call how
        // to wrap it. The assignment has no local, so the wrapped controller outlives the call as
        // a global.
        lua("function keepController(c) controller = c end");
        scripts->executeFunction<void>("keepController", "<ScriptController>", scripts);
    }
};

// Each runner hands its functions the arguments its event announces, as the script sees them.
TEST_F(ScriptControllerTest, EachRunnerCallsItsEventsFunctionsWithTheEventsArguments)
{
    // The variable arguments record exactly what arrived, in number and order; an event without
    // arguments leaves a bare semicolon.
    lua("function f(...) note(...) end");
    struct Case
    {
        // The name f is registered under, also used to label a failure.
        const char* event;
        // Raises the event through the method the engine would use, with values that differ enough
        // to show swapped arguments.
        std::function<void(ScriptController&)> run;
        // The arguments as note writes them: enumeration values appear as their names and a null
        // gamepad as nil.
        std::string expected;
    } cases[] = {
        {"initialize", [](ScriptController& c) { c.runInitializeCallbacks(); }, ";"},
        {"update", [](ScriptController& c) { c.runUpdateCallbacks(16.5f); }, "16.5;"},
        {"render", [](ScriptController& c) { c.runRenderCallbacks(2.25f); }, "2.25;"},
        {"resizeEvent", [](ScriptController& c) { c.resizeEvent(1280, 720); }, "1280 720;"},
        {"keyEvent", [](ScriptController& c) { c.keyEvent(Keyboard::KEY_RELEASE, Keyboard::KEY_UP_ARROW); },
         "KEY_RELEASE KEY_UP_ARROW;"},
        {"mouseEvent", [](ScriptController& c) { c.mouseEvent(Mouse::MOUSE_WHEEL, 3, 4, -2); }, "MOUSE_WHEEL 3 4 -2;"},
        {"touchEvent", [](ScriptController& c) { c.touchEvent(Touch::TOUCH_MOVE, -5, 6, 7); }, "TOUCH_MOVE -5 6 7;"},
        {"gestureSwipeEvent", [](ScriptController& c) { c.gestureSwipeEvent(1, 2, 8); }, "1 2 8;"},
        {"gesturePinchEvent", [](ScriptController& c) { c.gesturePinchEvent(1, 2, 0.5f); }, "1 2 0.5;"},
        {"gestureTapEvent", [](ScriptController& c) { c.gestureTapEvent(9, 10); }, "9 10;"},
        {"gamepadEvent", [](ScriptController& c) { c.gamepadEvent(Gamepad::TRIGGER_EVENT, nullptr); },
         "TRIGGER_EVENT nil;"},
        {"finalize", [](ScriptController& c) { c.runFinalizeCallbacks(); }, ";"},
    };
    // Only the row's own event has f registered while it runs, so a runner that walked some other
    // event's list would leave no note and fail here.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.event);
        scripts->registerCallback(c.event, "f");
        c.run(*scripts);
        EXPECT_EQ(c.expected, notes());
        // Keeps the rows apart. After the finalize row there is nothing left to remove, since that
        // pass empties the lists before it calls their functions.
        scripts->unregisterCallback(c.event, "f");
    }
}

TEST_F(ScriptControllerTest, UnknownCallbackNamesWarnAndChangeNothing)
{
    lua("function f() note('f') end");
    // One valid registration serves as the witness: if a bad name were taken for "update", f would
    // run twice or not at all in the last run.
    scripts->registerCallback("update", "f");
    LogCapture log;
    // Names are exact and case-sensitive; scripts have no long-tap callback.
    scripts->registerCallback("gestureLongTapEvent", "f");
    scripts->registerCallback("Update", "f");
    scripts->unregisterCallback("Update", "f");
    // Raising the event from C++ is allowed, but it must add no note, so the record below holds
    // only the f of the update run.
    scripts->gestureLongTapEvent(1, 2, 3.0f);
    scripts->runUpdateCallbacks(0.0f);
    EXPECT_EQ("f;", notes());
    EXPECT_EQ((Strings{
                  "registerCallback -- Invalid script callback function specified: gestureLongTapEvent",
                  "registerCallback -- Invalid script callback function specified: Update",
                  "unregisterCallback -- Invalid script callback function specified: Update",
              }),
              log.warnings());
}

TEST_F(ScriptControllerTest, AFunctionRegisteredTwiceRunsTwiceAndOnceAfterOneUnregister)
{
    lua("function tick(t) note('tick', t) end function other(t) note('other', t) end");
    // Spending the first frame before anything is registered makes the later frames report a plain
    // 16.
    frame(); // the first frame's elapsed time is 0
    scripts->registerCallback("update", "tick");
    scripts->registerCallback("update", "other");
    // The list is now tick, other, tick: a duplicate is a second entry in its own place, not
    // merged with the first.
    scripts->registerCallback("update", "tick");
    frame(16);
    EXPECT_EQ("tick 16;other 16;tick 16;", notes());

    // Takes off the first match only. Tick, other, tick becomes other, tick; removing the last
    // match instead would give "tick 16;other 16;" below.
    scripts->unregisterCallback("update", "tick");
    // A function that was not registered under a valid event leaves the list as it is.
    scripts->unregisterCallback("update", "missing");
    frame(16);
    EXPECT_EQ("other 16;tick 16;", notes());
}

// A walk calls the functions registered when it began that are still
// registered when their turn comes.
TEST_F(ScriptControllerTest, FunctionsAddedOrRemovedDuringAWalkCountFromTheNextWalk)
{
    shareController();
    // The flag registered limits first to adding "added" once, so the second walk's result is not
    // blurred by another entry. The unregister runs in both walks and finds nothing to remove in
    // the second.
    lua("function first() note('first') if not registered then registered = true controller:registerCallback('update', "
        "'added') end controller:unregisterCallback('update', 'second') end "
        "function second() note('second') end "
        "function third() note('third') end "
        "function added() note('added') end");
    for (const char* function : {"first", "second", "third"})
        scripts->registerCallback("update", function);
    // The walk begins with first, second, third. During its first call the list loses second and
    // gains added, and the walk must cope with both changes at once.
    scripts->runUpdateCallbacks(0.0f);
    // Removing "second" before its turn skips it, and "third" still runs; "added" waits for the next walk.
    EXPECT_EQ("first;third;", notes());
    // The list this walk starts from is first, third, added.
    scripts->runUpdateCallbacks(0.0f);
    EXPECT_EQ("first;third;added;", notes());
}

// A function that registers itself again runs once a walk, and the walk ends.
TEST_F(ScriptControllerTest, AFunctionThatRegistersItselfAgainRunsOnceAWalk)
{
    shareController();
    // Both kinds of runner are tried: the plain one, and the mouse one, whose walk also looks at
    // each function's result.
    const struct
    {
        const char* event;
        std::function<void(ScriptController&)> run;
    } cases[] = {
        {"update", [](ScriptController& c) { c.runUpdateCallbacks(0.0f); }},
        {"mouseEvent", [](ScriptController& c) { c.mouseEvent(Mouse::MOUSE_MOVE, 0, 0, 0); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.event);
        // Bounded, so that a walk that never ends fails instead of hanging.
        lua(std::string("calls = 0 function again() calls = calls + 1 note('again') "
                        "if calls < 50 then controller:registerCallback('") +
            c.event + "', 'again') end end");
        // The update row's entries are still registered when the mouse row begins, but they stay
        // silent there because only the mouse event is raised.
        scripts->registerCallback(c.event, "again");
        c.run(*scripts);
        EXPECT_EQ("again;", notes());
        // The first walk left two entries, the original and the one it added. Both were there when
        // this walk began, so again runs twice, once for each entry, and the two it adds wait
        // their turn.
        c.run(*scripts);
        EXPECT_EQ("again;again;", notes());
    }
}

TEST_F(ScriptControllerTest, AMouseFunctionReturningTrueStopsTheRestAndConsumesTheEvent)
{
    // The three functions cover the results that matter: a returns false, b returns the global
    // claim, which is nil until the test sets it, and c returns nothing. None of these stops the
    // walk.
    lua("function a() note('a') return false end "
        "function b() note('b') return claim end "
        "function c() note('c') end");
    for (const char* function : {"a", "b", "c"})
        scripts->registerCallback("mouseEvent", function);

    EXPECT_FALSE(scripts->mouseEvent(Mouse::MOUSE_MOVE, 0, 0, 0));
    EXPECT_EQ("a;b;c;", notes());

    // Changing the global turns b into a consumer without registering anything again. The walk
    // then ends after b, c is not called, and the caller is told true.
    scripts->setBool("claim", true);
    EXPECT_TRUE(scripts->mouseEvent(Mouse::MOUSE_MOVE, 0, 0, 0));
    EXPECT_EQ("a;b;", notes());
}

TEST_F(ScriptControllerTest, FinalizeRunsOnEmptiedListsThenCollectsGarbage)
{
    shareController();
    // Nothing refers to the table with the __gc function once the chunk ends, so its note marks
    // the moment a full collection runs.
    lua("function bye() note('bye') controller:registerCallback('finalize', 'late') end "
        "function late() note('late') end "
        "function tick() note('tick') end "
        "setmetatable({}, {__gc = function() note('collected') end})");
    scripts->registerCallback("finalize", "bye");
    scripts->registerCallback("update", "tick");

    // The order of the notes shows that the collection follows the functions. The absence of
    // "late" shows that bye added it to a fresh list, not to the one being walked.
    scripts->runFinalizeCallbacks();
    EXPECT_EQ("bye;collected;", notes());
    // The finalize pass cleared the lists of the other events too, so tick has gone without an
    // unregister.
    scripts->runUpdateCallbacks(0.0f);
    EXPECT_EQ("", notes());
    // What bye registered is kept for a later pass.
    scripts->runFinalizeCallbacks();
    // The word "collected" does not come again, because Lua runs a finalizer once for an object.
    EXPECT_EQ("late;", notes());
}

TEST_F(ScriptControllerTest, AFinalizerThatRaisesIsLogged)
{
    // The table is garbage at once, so its finalizer raises inside the collection that the
    // finalize pass makes, where no script is there to catch the error.
    lua("setmetatable({}, {__gc = function() error('broken finalizer') end})");
    LogCapture log;
    scripts->runFinalizeCallbacks();
    ASSERT_EQ(1u, log.warnings().size());
    // Lua may put a position and words of its own around the message, so the test searches for the
    // text instead of comparing the whole warning.
    EXPECT_NE(std::string::npos, log.warnings()[0].find("broken finalizer")) << log.warnings()[0];
}

TEST_F(ScriptControllerTest, AScriptFileRunsOnceUnlessForced)
{
    // Each run adds one to loads, so the global counts the runs: 1 after two plain loads, 2 after
    // the forced one.
    files.write("scripts/count.lua", "loads = (loads or 0) + 1");
    scripts->loadScript("scripts/count.lua");
    scripts->loadScript("scripts/count.lua");
    EXPECT_EQ(1, scripts->getInt("loads"));
    scripts->loadScript("scripts/count.lua", true);
    EXPECT_EQ(2, scripts->getInt("loads"));
    // An absolute path is taken as it is.
    scripts->loadScript((files.path() + "scripts/count.lua").c_str());
    // This load ran without being forced although the same file had already run under its relative
    // name, so the two spellings count as different scripts.
    EXPECT_EQ(3, scripts->getInt("loads"));
}

TEST_F(ScriptControllerTest, AFailedScriptWarnsAndIsTriedAgain)
{
    // The second line is a syntax error, so the chunk does not compile and not even its first line
    // runs. That is why loads is still unset and reads as 0.
    files.write("broken.lua", "loads = (loads or 0) + 1\nlocal = ");
    LogCapture log;
    scripts->loadScript("broken.lua");
    ASSERT_EQ(1u, log.warnings().size());
    EXPECT_EQ(0u, log.warnings()[0].find("loadScript -- Failed to run Lua script with error: '")) << log.warnings()[0];
    EXPECT_EQ(0, scripts->getInt("loads"));

    files.write("broken.lua", "loads = (loads or 0) + 1");
    // Loads without being forced, which shows that the failed attempt was not remembered as a
    // load.
    scripts->loadScript("broken.lua");
    EXPECT_EQ(1, scripts->getInt("loads"));

    // Only the part before a run-time error takes effect; a path that had loaded stays loaded.
    files.write("broken.lua", "loads = loads + 1\nerror('stop')\nloads = 100");
    // Forced, because the path now counts as loaded. The run raises loads from 1 to 2 and stops at
    // the error, before the assignment of 100.
    scripts->loadScript("broken.lua", true);
    EXPECT_EQ(2, scripts->getInt("loads"));
    // Skipped as already loaded: a run would have made loads 3 and logged a third warning.
    scripts->loadScript("broken.lua");
    EXPECT_EQ(2, scripts->getInt("loads"));
    EXPECT_EQ(2u, log.warnings().size());
}

// The script library opens files itself, past the engine's resource aliases.
TEST_F(ScriptControllerTest, ResourceAliasesDoNotNameScriptFiles)
{
    files.write("scripts/real.lua", "note('real')");
    files.write("aliases.config", "aliases\n{\n    scriptAlias = scripts/real.lua\n}\n");
    FileSystem::loadResourceAliases("aliases.config");
    // Proves that the alias works for the file system, so the failure below can only come from how
    // scripts are opened.
    ASSERT_STREQ("scripts/real.lua", FileSystem::resolvePath("@scriptAlias"));
    LogCapture log;
    scripts->loadScript("@scriptAlias");
    EXPECT_EQ("", notes());
    EXPECT_EQ(1u, log.warnings().size());
}

TEST_F(ScriptControllerTest, MissingFileWarns)
{
    LogCapture log;
    scripts->loadScript("nothing.lua");
    ASSERT_EQ(1u, log.warnings().size());
    EXPECT_NE(std::string::npos, log.warnings()[0].find("nothing.lua")) << log.warnings()[0];
}

TEST_F(ScriptControllerTest, LoadUrlLoadsTheFilePartAndGivesTheFunctionName)
{
    // Each file appends its own name, so the global tells which files ran and how many times.
    files.write("scripts/game.lua", "loaded = (loaded or '') .. 'scripts/game.lua '");
    // This file exists so that the row "game.lua" means something: without a '#' the whole url is
    // a function name, and nothing is loaded even when a file of that name is there.
    files.write("game.lua", "loaded = (loaded or '') .. 'game.lua '");
    const struct
    {
        const char* url;
        const char* name;
        // Null where the url must load no file.
        const char* loaded;
    } cases[] = {
        {"scripts/game.lua#update", "update", "scripts/game.lua "},
        {"update", "update", nullptr},
        {"game.lua", "game.lua", nullptr},
        {"ui.onClick", "ui.onClick", nullptr},
        {"", "", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.url);
        // Unsets the global, so that a row cannot pass on what an earlier row's file wrote.
        scripts->setString("loaded", nullptr);
        EXPECT_EQ(c.name, scripts->loadUrl(c.url));
        const char* loaded = scripts->getString("loaded");
        // Either side may be null, and a std::string cannot be built from a null pointer, so both
        // are replaced by the same marker text.
        EXPECT_EQ(std::string(c.loaded ? c.loaded : "(nothing)"), loaded ? loaded : "(nothing)");
    }
}

TEST_F(ScriptControllerTest, PrintJoinsStringsAndNumbersWithTabsOnStandardError)
{
    testing::internal::CaptureStderr();
    lua("print('a', 1)");
    // The number is written as text after a tab, and the line ends with a newline.
    EXPECT_EQ("a\t1\n", testing::internal::GetCapturedStderr());

    // Anything else cannot be joined: a script error.
    lua("function printTrue() print(true) end");
    LogCapture log;
    // Going through executeFunction sends the error to the log under the function's name, where
    // the test can read it.
    scripts->executeFunction<void>("printTrue");
    ASSERT_EQ(1u, log.warnings().size());
    EXPECT_EQ(0u, log.warnings()[0].find("executeFunctionHelper -- Failed to call function 'printTrue' with error '"))
        << log.warnings()[0];
}

TEST_F(ScriptControllerTest, RelativeFileNamesOfScriptsAreInTheResourceFolder)
{
    files.write("lib/done.lua", "note('dofile')");
    files.write("lib/loaded.lua", "note('loadfile')");
    files.write("lib/module.lua", "note('require') return {}");
    // The three ways differ: dofile runs the file, loadfile only compiles it and needs the extra
    // call, and require turns the dot of the module name into a folder separator.
    lua("dofile('lib/done.lua') loadfile('lib/loaded.lua')() require('lib.module')");
    EXPECT_EQ("dofile;loadfile;require;", notes());

    // Absolute names are kept.
    lua("dofile('" + files.path() + "lib/done.lua')");
    EXPECT_EQ("dofile;", notes());
}

TEST_F(ScriptControllerTest, ArgHoldsTheProcessArgumentsFromZero)
{
    // The length operator counts from index 1, so two arguments give 2 although arg[0] holds the
    // program as well. The index past the end reads as nil.
    lua("note(#arg, arg[0], arg[1], arg[2], arg[3])");
    EXPECT_EQ("2 /opt/racer/racer --level 2 nil;", notes());
}

TEST_F(ScriptControllerTest, GettersGiveTheDefaultForWhatTheyCannotRead)
{
    // Each global stands for one kind of value a getter may meet: nested tables, plain numbers, a
    // string that reads as a number, a boolean, a number too big for a byte, and a table whose
    // field is not a table.
    lua("t = {a = {b = 5, s = 'x'}} n = 5 one = 1 text = '42' yes = true big = 300 half = 2.25 "
        "broken = {a = 3}");
    // None of the globals holds 7, so a 7 can only be the default. Text "42" converts and 2.25 is
    // cut to 2. A path that passes through a number, as n.a.b and broken.a.b do, or has an empty
    // part, as t..a does, gives the default without an error.
    const struct
    {
        const char* name;
        int expected;
    } ints[] = {
        {"t.a.b", 5},   {"n", 5},           {"text", 42},  {"half", 2},   {"missing.a.b", 7}, {"n.a.b", 7},
        {"broken.a.b", 7}, {"t.a.s", 7},    {"t..a", 7},   {"t.a.missing", 7}, {"yes", 7},
    };
    for (const auto& c : ints)
        EXPECT_EQ(c.expected, scripts->getInt(c.name, 7)) << c.name;

    EXPECT_TRUE(scripts->getBool("yes"));
    EXPECT_FALSE(scripts->getBool("one", false)); // a number is not a boolean
    // Asking again with the other default shows that the result above was the default and not a
    // conversion of 1.
    EXPECT_TRUE(scripts->getBool("one", true));
    // The value is narrowed to a byte and wraps: 300 - 256 = 44.
    EXPECT_EQ(44, scripts->getUnsignedChar("big"));
    EXPECT_EQ(2.25f, scripts->getFloat("half"));
    EXPECT_EQ(42.0, scripts->getDouble("text"));
    EXPECT_EQ(-1.0, scripts->getDouble("yes", -1.0));
    EXPECT_STREQ("x", scripts->getString("t.a.s"));
    EXPECT_EQ(nullptr, scripts->getString("yes"));
    EXPECT_EQ(nullptr, scripts->getString("missing"));
    // Reads must leave Lua's stack as they found it, also those that gave up halfway along a path;
    // leftovers would pile up with each call.
    EXPECT_EQ(0, lua_gettop(state));
}

TEST_F(ScriptControllerTest, TheTextOfANumberGlobalIsACopyValidUntilTheNextGetString)
{
    lua("n = 2.5 m = 7");
    const char* n = scripts->getString("n");
    // Replacing the number and collecting would free any text that Lua had made for it, so a
    // pointer into Lua's memory would now be stale.
    lua("n = 3 collectgarbage()");
    EXPECT_STREQ("2.5", n);
    // From here on the first pointer must not be used, since this call may replace the copy it
    // points to.
    EXPECT_STREQ("7", scripts->getString("m"));
}

TEST_F(ScriptControllerTest, SettersWriteTopLevelGlobalsOfTheirType)
{
    // Many of the values lie outside the next narrower or signed type: 200 does not fit a signed
    // char, 60000 a signed short, 4000000000 a signed 32-bit int. A setter that went through the
    // wrong type would show a different number below.
    scripts->setBool("b", true);
    // A char is written as its code, so the script sees the number 65.
    scripts->setChar("c", 'A');
    scripts->setShort("h", -3);
    scripts->setInt("i", -70000);
    // Needs a platform whose long has 64 bits.
    scripts->setLong("l", 5000000000L);
    scripts->setUnsignedChar("uc", 200);
    scripts->setUnsignedShort("uh", 60000);
    scripts->setUnsignedInt("ui", 4000000000u);
    scripts->setUnsignedLong("ul", 7ul);
    scripts->setFloat("f", 0.5f);
    scripts->setDouble("d", 0.25);
    scripts->setString("s", "text");
    // Unlike the getters, a setter does not follow dots. The whole text becomes one key of the
    // global table, which rawget finds, and no global a appears.
    scripts->setString("a.b", "dotted");
    lua("note(type(b), b, c, h, i, l, uc, uh, ui, ul, f, d, s, rawget(_G, 'a.b'), a)");
    EXPECT_EQ("boolean true 65 -3 -70000 5000000000 200 60000 4000000000 7 0.5 0.25 text dotted nil;", notes());
    // A null string removes the global.
    scripts->setString("s", nullptr);
    EXPECT_EQ(nullptr, scripts->getString("s"));
    EXPECT_EQ(0, lua_gettop(state));
}

// Lua raises outside a protected call only by ending the process; these must be logged instead.
TEST_F(ScriptControllerTest, RaisingMetamethodsOfGlobalsAreLoggedNotFatal)
{
    // Looking up a field the table lacks raises, so a plain read or call from C++ can fail before
    // any value is reached.
    lua("t = setmetatable({}, {__index = function(_, k) error('no field ' .. k) end})");
    LogCapture log;
    EXPECT_EQ(3, scripts->getInt("t.size", 3));
    scripts->executeFunction<void>("t.f");

    // A strict module: every unknown global, read or written, raises.
    lua("setmetatable(_G, {__index = function(_, k) error('strict: ' .. k) end, "
        "__newindex = function(_, k) error('strict write: ' .. k) end})");
    EXPECT_EQ(4, scripts->getInt("missing", 4));
    EXPECT_FALSE(scripts->executeFunction<bool>("missing"));
    // Creating a global calls __newindex, so a write can raise as well as a read.
    scripts->setInt("fresh", 1);
    const Strings warnings = log.warnings();
    // One warning for each of the five failing calls above. Stopping here on any other count also
    // keeps the loop below within the expected texts.
    ASSERT_EQ(5u, warnings.size());
    const char* expected[] = {"no field size", "no field f", "strict: missing", "strict: missing",
                              "strict write: fresh"};
    for (size_t i = 0; i < warnings.size(); ++i)
        EXPECT_NE(std::string::npos, warnings[i].find(expected[i])) << warnings[i];
    EXPECT_EQ(0, lua_gettop(state));

    // Globals that exist are still read and called.
    lua("rawset(_G, 'known', function() return 9 end)");
    // The rawset got past __newindex, and an existing key does not consult __index, so the strict
    // metatable plays no part in this call.
    EXPECT_EQ(9, scripts->executeFunction<int>("known"));
}

TEST_F(ScriptControllerTest, ConvertKeepsAnObjectFromClassesItIsNot)
{
    shareController();
    // A bound object's class is its metatable, kept in Lua's registry under the class name.
    // Comparing it before and after the refused conversions shows that a failed convert has not
    // changed the object's class.
    lua("convert(controller, 'ScriptController') note(getmetatable(controller) == debug.getregistry().ScriptController) "
        "note(pcall(convert, controller, 'FileSystem')) note(pcall(convert, controller, 'NoSuchClass')) "
        "note(getmetatable(controller) == debug.getregistry().ScriptController)");
    EXPECT_EQ("true;"
              "false lua_convert - Failed to match the given parameters to a valid function signature.;"
              "false lua_convert - Failed to match the given parameters to a valid function signature.;"
              "true;",
              notes());

    // The number of arguments is checked before their types: one argument gives the count message,
    // while two with a number in place of an object give the signature message.
    lua("ok, e1 = pcall(convert, controller) ok, e2 = pcall(convert, 1, 'FileSystem') note(e1) note(e2)");
    EXPECT_EQ("Invalid number of parameters (expected 2).;"
              "lua_convert - Failed to match the given parameters to a valid function signature.;",
              notes());
}

TEST_F(ScriptControllerTest, ScriptsReachTheControllerThroughItsBinding)
{
    files.write("scripts/more.lua", "function more() note('more') end");
    shareController();
    testing::internal::CaptureStderr();
    // The file runs inside loadUrl, so more can be called straight after it. The first "more" in
    // the notes is the returned name and the second is the call.
    lua("note(controller:loadUrl('scripts/more.lua#more')) more() "
        "controller:registerCallback('update', 'more') "
        "ScriptController.print('x', 'y') ScriptController.print('z')");
    // The class's own print adds no separator and no newline, unlike the global print.
    EXPECT_EQ("xyz", testing::internal::GetCapturedStderr());
    EXPECT_EQ("more;more;", notes());
    scripts->runUpdateCallbacks(0.0f);
    EXPECT_EQ("more;", notes());

    // The object itself counts as an argument, hence 2 or 3. In the second call the count is
    // right, but a number is not accepted for the last, boolean argument.
    lua("ok, e = pcall(controller.loadScript, controller) note(e) "
        "ok, e = pcall(controller.loadScript, controller, 'a.lua', 1) note(e)");
    EXPECT_EQ("Invalid number of parameters (expected 2 or 3).;"
              "lua_ScriptController_loadScript - Failed to match the given parameters to a valid function signature.;",
              notes());
}


// A visitor's error ends the walk and is raised by the visit in the script that asked for it; false only skips
// the node's children, and an error a visitor catches is its own.
TEST_F(ScriptControllerTest, AVisitorsErrorEndsTheWalkAndIsRaisedByTheVisit)
{
    // a (with a1) and b.
    const std::string world = "s = Scene.create('w') s:addNode('a'):addChild(Node.create('a1')) s:addNode('b') ";
    // The visit goes a, a1, b. In the first row the error at a1 leaves out both b and "after". In
    // the second, false at a skips a1 only. In the third, each of the three nodes starts a nested
    // visit that fails at its first node, which makes three warnings.
    const CallRow rows[] = {
        {"an error",
         "function v(n) note(n:getId()) if n:getId() == 'a1' then error('bad node') end return true end "
         "s:visit('v') note('after')",
         "a;a1;error bad node;", "executeFunctionHelper -- Failed to call function 'v' with error 'bad node'."},
        {"false", "function v(n) note(n:getId()) return n:getId() ~= 'a' end s:visit('v') note('after')",
         "a;b;after;", ""},
        {"a nested visit's error caught",
         "function inner(n) error('inner', 0) end "
         "function v(n) note(n:getId(), pcall(s.visit, s, 'inner')) return true end s:visit('v') note('after')",
         "a false inner;a1 false inner;b false inner;after;",
         "executeFunctionHelper -- Failed to call function 'inner' with error 'inner'.\n"
         "executeFunctionHelper -- Failed to call function 'inner' with error 'inner'.\n"
         "executeFunctionHelper -- Failed to call function 'inner' with error 'inner'."},
    };
    for (const CallRow& row : rows)
    {
        std::string warnings;
        // The result is the row's notes, followed by an "error" entry when the error left the
        // script uncaught.
        EXPECT_EQ(row.notes, runAsCall(world + row.script, &warnings)) << row.what;
        EXPECT_EQ(row.warnings, warnings) << row.what;
    }
}

// A listener's error reaches the script whose engine call told the listener
// as the value the listener raised: a structured error (a table), a
// userdata, a boolean, nil or a number comes out as it went in, once, and
// the record lets go of it afterwards. The warning says what kind it was.
TEST_F(ScriptControllerTest, AListenersErrorReachesTheCallingScriptAsTheValueItRaised)
{
    // The node tells its callbacks as it goes too: each row takes its callback off before then.
    const std::string mover = "local n = Node.create('n') n:addScriptCallback('transformChanged', 'onMoved') "
                              "local function move() return pcall(n.setTranslation, n, 1, 2, 3) end ";
    // Appended to each row, because an onMoved that still raises would otherwise be told once more
    // when the node is destroyed.
    const std::string done = " n:removeScriptCallback('transformChanged', 'onMoved')";
    const std::string failed = "executeFunctionHelper -- Failed to call function ";
    const std::string table = failed + "'onMoved' with error '(error object is a table value)'.";
    // The rows use rawequal because an equal copy would not do: the very object must come back.
    // For nil, the packed count of 2 proves that a second result was returned and not just left
    // out. With two nested engine calls the same table passes through both, and the warning of the
    // inner call comes first. Where "gone" precedes "after", the collection could free the error,
    // so nothing was still holding it.
    const struct
    {
        const char* what;
        const char* script;
        const char* notes;
        std::string warnings;
    } rows[] = {
        {"a table", "local err = {code = 7} function onMoved() error(err) end "
                    "local ok, e = move() note(ok, rawequal(e, err), e.code)",
         "false true 7;", table},
        {"a userdata", "local v = Vector3.new(1, 2, 3) function onMoved() error(v) end "
                       "local ok, e = move() note(ok, rawequal(e, v))",
         "false true;", failed + "'onMoved' with error '(error object is a userdata value)'."},
        {"false", "function onMoved() error(false) end note(move())", "false false;",
         failed + "'onMoved' with error '(error object is a boolean value)'."},
        {"true", "function onMoved() error(true) end note(move())", "false true;",
         failed + "'onMoved' with error '(error object is a boolean value)'."},
        {"nil", "function onMoved() error() end local r = table.pack(move()) note(r.n, r[1], r[2])", "2 false nil;",
         failed + "'onMoved' with error '(error object is a nil value)'."},
        {"a number", "function onMoved() error(42, 0) end local ok, e = move() note(ok, type(e), e)", "false number 42;",
         failed + "'onMoved' with error '42'."},
        {"a table, to a coroutine", "local err = {} function onMoved() error(err) end "
                                    "note(coroutine.wrap(function() local ok, e = move() return rawequal(e, err) end)())",
         "true;", table},
        {"a table through two engine calls",
         "local m = Node.create('m') m:addScriptCallback('transformChanged', 'onInner') local err = {} "
         "function onInner() error(err) end function onMoved() m:setTranslation(1, 0, 0) end "
         "local ok, e = move() note(ok, rawequal(e, err)) m:removeScriptCallback('transformChanged', 'onInner')",
         "false true;", failed + "'onInner' with error '(error object is a table value)'.\n" + table},
        {"a table let go once raised",
         "function onMoved() error(setmetatable({}, {__gc = function() note('gone') end})) end "
         "move() collectgarbage() note('after')",
         "gone;after;", table},
        {"a table a collection's release raises, let go with its record",
         "local parent = Node.create('p') local child = Node.create('c') parent:addChild(child) "
         "child:addScriptCallback('transformChanged', 'onMoved') keptChild = child "
         "function onMoved() error(setmetatable({}, {__gc = function() note('gone') end})) end "
         "parent = nil collectgarbage() collectgarbage() note('after') "
         "keptChild:removeScriptCallback('transformChanged', 'onMoved') keptChild = nil",
         "gone;after;", table},
    };
    for (const auto& row : rows)
    {
        std::string warnings;
        // The three pieces run as one chunk, so the row can use the locals n and move that the
        // first piece declares.
        EXPECT_EQ(row.notes, runAsCall(mover + row.script + done, &warnings)) << row.what;
        EXPECT_EQ(row.warnings, warnings) << row.what;
    }
}

// A listener, callback or timer whose function is missing (or no function)
// raises an error that names the function and the event it was called for;
// a call the engine makes for no event, or one a listener's script causes,
// names the function alone.
TEST_F(ScriptControllerTest, AMissingFunctionIsNamedWithTheEventItWasCalledFor)
{
    // The row with the update function registers through the global controller.
    shareController();
    // The scene gets a node so that a visit has something to call its function for.
    const std::string world =
        "local n = Node.create('n') local s = Scene.create('s') s:addNode('a') local game = Game.getInstance() ";
    const std::string failed = "executeFunctionHelper -- Failed to call function 'nowhere' with error '";
    // In the collision row the boxes of size 1 have centres at 0.5 and 1 on the x axis. They are
    // closer than their size, so they overlap and the update reports a contact.
    const struct
    {
        const char* what;
        const char* script;
        // Expected twice: as the error the script receives, and inside the warning in the log.
        const char* error;
    } rows[] = {
        {"a transform listener", "n:addScriptCallback('transformChanged', 'nowhere') n:setTranslation(1, 2, 3)",
         "attempt to call a nil value (function 'nowhere' for event 'transformChanged')"},
        {"a transform listener that is a number",
         "nowhere = 5 n:addScriptCallback('transformChanged', 'nowhere') n:setTranslation(1, 2, 3)",
         "attempt to call a number value (function 'nowhere' for event 'transformChanged')"},
        {"an update function of a frame",
         "controller:registerCallback('update', 'nowhere') game:frame()",
         "attempt to call a nil value (function 'nowhere' for event 'update')"},
        {"a timer", "game:schedule(0, 'nowhere') game:frame()",
         "attempt to call a nil value (function 'nowhere' for event 'timeEvent')"},
        {"a collision listener",
         "local function ghost(id, x) local g = s:addNode(id) g:setTranslation(x, 0, 0) "
         "g:setCollisionObject('GHOST_OBJECT', PhysicsCollisionShape.box(Vector3.new(1, 1, 1))) return g end "
         "ghost('b', 0.5) ghost('c', 1):getCollisionObject():addCollisionListener('nowhere') "
         "game:getPhysicsController():update(16)",
         "attempt to call a nil value (function 'nowhere' for event 'collisionEvent')"},
        {"a visitor", "s:visit('nowhere')", "attempt to call a nil value (function 'nowhere')"},
        {"a visitor a listener's script asks for",
         "function onMoved() s:visit('nowhere') end n:addScriptCallback('transformChanged', 'onMoved') "
         "n:setTranslation(1, 2, 3)",
         "attempt to call a nil value (function 'nowhere')"},
    };
    for (const auto& row : rows)
    {
        // The first warning is the call's; a node the row made tells its listener again as it goes.
        std::string warnings;
        EXPECT_EQ(std::string("error ") + row.error + ";", runAsCall(world + row.script, &warnings)) << row.what;
        // Warnings are joined by newlines. With a single one, find gives npos and substr keeps the
        // whole text.
        EXPECT_EQ(failed + row.error + "'.", warnings.substr(0, warnings.find('\n'))) << row.what;
        // The failed chunk leaves its registration behind. Without this, the frame of the timer
        // row would also call the missing update function.
        scripts->unregisterCallback("update", "nowhere");
        // The row with a number sets this global, which would make the following rows report a
        // number value instead of nil.
        lua("nowhere = nil");
    }

    // A value that can be called is called.
    lua("callable = setmetatable({}, {__call = function(self, transform) note('called', transform:getTranslationX()) "
        "end})");
    // Lua passes the table itself first and the listener's argument after it, so the x of the new
    // translation is read from the second parameter.
    EXPECT_EQ("called 1;", runAsCall("local n = Node.create('n') n:addScriptCallback('transformChanged', 'callable') "
                                     "n:setTranslation(1, 2, 3) n:removeScriptCallback('transformChanged', 'callable')"));
}

// A callback that calls the engine function that calls it, with another callback beside it, went on at every
// level after the deepest one failed: its time grew as 2^depth. Each level now unwinds once. The depth is
// bounded by the script, so the old walk ends too (2046 calls).
TEST_F(ScriptControllerTest, ACallbackThatCallsItsOwnEngineFunctionUnwindsOnceALevel)
{
    // The function again looks up the global call when it runs, so each row can define call
    // afterwards. Calls one to ten find depth at 0 to 9 and go deeper; the eleventh finds 10 and
    // raises, which gives 11 calls if nothing runs on the way back up.
    const std::string recurse = "calls = 0 depth = 0 "
                                "function again(...) calls = calls + 1 "
                                "if depth == 10 then error('deep', 0) end depth = depth + 1 call() end ";
    // Each row has something left to call after the failure, a second node or the same function
    // under the name other, so a walk that went on would raise the count above 11.
    const struct
    {
        const char* what;
        const char* script;
    } cases[] = {
        {"a visitor that visits", "s = Scene.create('w') s:addNode('a') s:addNode('b') "
                                  "function call() s:visit('again') end s:visit('again')"},
        {"a transform listener that moves", "n = Node.create('n') other = again "
                                            "n:addScriptCallback('transformChanged', 'again') "
                                            "n:addScriptCallback('transformChanged', 'other') "
                                            "function call() n:setTranslation(depth, 0, 0) end call()"},
        {"an update function that runs a frame",
         "controller = Game.getInstance():getScriptController() other = again "
         "controller:registerCallback('update', 'again') controller:registerCallback('update', 'other') "
         "function call() Game.getInstance():frame() end call()"},
    };
    for (const auto& c : cases)
    {
        std::string warnings;
        EXPECT_EQ("error deep;", runAsCall(recurse + c.script, &warnings)) << c.what;
        // Read by a separate chunk, since the row's own chunk ended with the error.
        lua("note(calls)");
        EXPECT_EQ("11;", notes()) << c.what;
        // Globals and registrations outlast the failed chunk, so they are taken back here; for the
        // rows that made none this does nothing.
        lua("controller = nil");
        scripts->unregisterCallback("update", "again");
        scripts->unregisterCallback("update", "other");
    }
}

// A visitor that visits with itself until Lua's C calls run out, called as the engine calls a listener: the
// walk of each level ends at the error, which the visit raises once in the level above. The count stops the
// old walk, which went on at every level for (nodes)^(depth) calls.
TEST_F(ScriptControllerTest, AVisitorThatVisitsUntilLuasCallsRunOutEndsOnceALevel)
{
    // The same function is both the visitor and the one that starts the visit, so each level nests
    // another until Lua refuses. Past 20000 calls it returns at once, which lets a runaway walk
    // finish and fail the bounds below.
    lua("scene = Scene.create('world') scene:addNode('ground') scene:addNode('walker') calls = 0 "
        "function f1(...) calls = calls + 1 if calls > 20000 then return end scene:visit('f1') end");
    LogCapture log;
    scripts->executeFunction<void>("f1");
    lua("note(calls)");
    // Conversion stops at the semicolon that ends the note.
    const int calls = std::stoi(notes());
    // The exact depth depends on Lua's limits, so the bounds are loose: more than 20 shows that
    // the visits really nested, fewer than 1000 that the calls did not multiply on the way out.
    EXPECT_GT(calls, 20);
    EXPECT_LT(calls, 1000);
    // Each call failed once with the overflow's error, and so did the one past the last that could start.
    ASSERT_EQ(log.warnings().size(), static_cast<size_t>(calls) + 1);
    // Inner calls log first, so the last warning is that of the outermost call: the overflow's
    // error came all the way up.
    EXPECT_NE(log.warnings().back().find("stack overflow"), std::string::npos) << log.warnings().back();
}

}
