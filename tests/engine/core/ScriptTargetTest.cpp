/*
 * Checks how a script target keeps callbacks per event and calls them when the event fires. The
 * fixture runs a game so that a script controller exists, and a recorder on that controller notes
 * each script call as text such as "a(hi)". A test adds callbacks by name, fires an event through
 * Target and compares the recorded texts in call order. Records pile up until they are cleared, so
 * a test that fires more than once clears them in between or counts on the earlier ones.
 */
#include "core/ScriptTarget.h"

#include "app/Game.h"
#include "app/Platform.h"
#include "script/ScriptController.h"

#include "LogCapture.h"
#include "ScriptCallRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using gameplay::Game;
using gameplay::Platform;
using gameplay::ScriptController;
using gameplay::ScriptTarget;
using gameplay::test::LogCapture;
using gameplay::test::ScriptCallRecorder;

namespace
{

// Script targets reach the scripts through the game's script controller.
class ScriptGame : public Game
{
protected:
    void initialize() override {}
    void finalize() override {}
    void update(float) override {}
    void render(float) override {}
};

// A target with one event of each form, fired on request.
class Target : public ScriptTarget
{
public:
    Target()
    {
        // The signature must fit what the firing method passes: here the target itself, then a
        // text and a number. A null signature, as for "ping", declares an event without arguments.
        registerEvent("moved", "<Target>si");
        registerEvent("message", "s");
        registerEvent("ping", nullptr);
    }

    void moved(const char* text, int number) { invokeScriptEvent<void>("moved", this, text, number); }
    bool message(const char* text) { return invokeScriptEvent<bool>("message", text); }
    // Fits "message" once it has been registered again with "i"; the signature from the
    // constructor takes text.
    bool message(int number) { return invokeScriptEvent<bool>("message", number); }
    void ping() { invokeScriptEvent<void>("ping"); }
    void fire(const char* event) { invokeScriptEvent<void>(event); }
    void reRegister(const char* event, const char* signature) { registerEvent(event, signature); }
};

class ScriptTargetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        game.reset(new ScriptGame());
        ASSERT_EQ(0, game->run());
        // Comes after run(), whose success is asserted first, because the recorder needs the
        // running game's script controller.
        calls.reset(new ScriptCallRecorder(game->getScriptController()));
    }

    void TearDown() override
    {
        // The recorder was built on the game's script controller, so it goes before the platform
        // is shut down and the game is deleted.
        calls.reset();
        Platform::shutdownInternal();
        game.reset();
    }

    std::vector<std::string> pings()
    {
        // Drops earlier records, so the result holds the calls of this one event.
        calls->clear();
        target.ping();
        return calls->texts();
    }

    std::unique_ptr<ScriptGame> game;
    std::unique_ptr<ScriptCallRecorder> calls;
    Target target;
};

TEST_F(ScriptTargetTest, UnregisteredEventIsReportedAndChangesNothing)
{
    LogCapture log;
    target.addScriptCallback("jumped", "onJump");
    target.removeScriptCallback("jumped", "onJump");
    // Firing an unregistered event is silent: the expected errors are just the two from adding and
    // removing.
    target.fire("jumped");
    EXPECT_TRUE(calls->calls().empty());
    EXPECT_EQ((std::vector<std::string>{
                  "addScriptCallback -- Attempting to add a script callback for unsupported event 'jumped'.",
                  "removeScriptCallback -- Attempting to remove a script callback for unsupported event 'jumped'.",
              }),
              log.errors());
}

// Removal must find what addition stored, whatever form the function was given in.
TEST_F(ScriptTargetTest, AddAndRemove)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> added;
        // Null skips the removal step, while "" is really passed to removeScriptCallback and must
        // match nothing.
        const char* removed;
        std::vector<std::string> fired;
    } cases[] = {
        {"duplicates are called twice", {"onMove", "onMove"}, nullptr, {"onMove()", "onMove()"}},
        {"removal takes the first duplicate only", {"a", "b", "a"}, "a", {"b()", "a()"}},
        {"file url stores the function name", {"scripts/a.lua#onMove"}, nullptr, {"onMove()"}},
        {"file url removes by the same url", {"scripts/a.lua#onMove"}, "scripts/a.lua#onMove", {}},
        {"file url removes by its function name", {"scripts/a.lua#onMove"}, "onMove", {}},
        {"table member is kept whole", {"a.onMove"}, nullptr, {"a.onMove()"}},
        {"table member removes by the same text", {"a.onMove", "b"}, "a.onMove", {"b()"}},
        {"unknown function removes nothing", {"a"}, "b", {"a()"}},
        {"empty text removes nothing", {"a"}, "", {"a()"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new target for each row keeps callbacks from leaking into the next one. The recorder
        // is shared by the rows, so it is cleared before the event.
        Target t;
        for (const char* function : c.added)
            t.addScriptCallback("ping", function);
        if (c.removed)
            t.removeScriptCallback("ping", c.removed);
        calls->clear();
        t.ping();
        EXPECT_EQ(c.fired, calls->texts());
    }
}

TEST_F(ScriptTargetTest, RemovingFromAnEventWithoutCallbacksDoesNothing)
{
    LogCapture log;
    target.removeScriptCallback("ping", "onPing");
    EXPECT_TRUE(pings().empty());
    // Unlike an unregistered event, a registered one with no callbacks logs nothing on removal.
    EXPECT_TRUE(log.messages().empty());
}

// Every call consumes its argument list, so each callback needs its own copy.
TEST_F(ScriptTargetTest, EveryCallbackReceivesTheSameArguments)
{
    for (const char* function : {"a", "b", "c"})
        target.addScriptCallback("moved", function);
    target.moved("text", 42);
    // No class "Target" is bound, so the target arrives as a plain userdata.
    EXPECT_EQ((std::vector<std::string>{
                  "a(userdata,text,42)",
                  "b(userdata,text,42)",
                  "c(userdata,text,42)",
              }),
              calls->texts());
}

TEST_F(ScriptTargetTest, ResultFormStopsAtTheFirstTrue)
{
    EXPECT_FALSE(target.message("hi")); // no callbacks

    for (const char* function : {"a", "b", "c"})
        target.addScriptCallback("message", function);
    EXPECT_FALSE(target.message("hi"));
    // The first message had no callbacks and left no record, so these three calls all come from
    // the second.
    EXPECT_EQ(3u, calls->calls().size());

    calls->clear();
    // With b answering true, a is called and gives false, b ends the pass, and c is not reached.
    calls->setResult("b", true);
    EXPECT_TRUE(target.message("hi"));
    EXPECT_EQ((std::vector<std::string>{"a(hi)", "b(hi)"}), calls->texts());
}

// A callback may add and remove callbacks of the event it is called for:
// each one there when the event came is called once, while it is still
// there; one added waits for the next event.
TEST_F(ScriptTargetTest, CallbacksChangedDuringAnEvent)
{
    struct Row
    {
        const char* what;
        std::vector<std::string> callbacks;
        // What the callback named caller does on each call.
        const char* caller;
        std::function<void(Target&)> change;
        std::vector<std::string> firstEvent;
        // Left empty by the row that adds 64 callbacks; its second event is checked by count, 2 +
        // 64 = 66.
        std::vector<std::string> secondEvent;
    };
    const Row rows[] = {
        // Enough additions to move the list in memory while it is walked.
        {"adds others",
         {"a", "b"},
         "a",
         [](Target& t) {
             for (int i = 0; i < 64; ++i)
                 t.addScriptCallback("ping", "later");
         },
         {"a()", "b()"},
         {}},
        {"adds itself again", {"self"}, "self", [](Target& t) { t.addScriptCallback("ping", "self"); },
         {"self()"}, {"self()", "self()"}},
        {"removes the next", {"a", "b", "c"}, "a", [](Target& t) { t.removeScriptCallback("ping", "b"); },
         {"a()", "c()"}, {"a()", "c()"}},
        {"removes itself", {"a", "b", "c"}, "a", [](Target& t) { t.removeScriptCallback("ping", "a"); },
         {"a()", "b()", "c()"}, {"b()", "c()"}},
        {"removes an earlier one", {"a", "b", "c"}, "b", [](Target& t) { t.removeScriptCallback("ping", "a"); },
         {"a()", "b()", "c()"}, {"b()", "c()"}},
        {"moves itself to the end",
         {"a", "b"},
         "a",
         [](Target& t) {
             // The new entry has the old name but was added during the event, so a is called once
             // now, and after b in the next event.
             t.removeScriptCallback("ping", "a");
             t.addScriptCallback("ping", "a");
         },
         {"a()", "b()"},
         {"b()", "a()"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        Target t;
        for (const std::string& callback : row.callbacks)
            t.addScriptCallback("ping", callback);
        calls->onCall([&](const ScriptCallRecorder::Call& call) {
            // Bounded, so that an event that never ends fails instead of hanging.
            if (call.function == row.caller && calls->calls().size() < 200)
                row.change(t);
        });
        calls->clear();
        t.ping();
        EXPECT_EQ(row.firstEvent, calls->texts());
        // The second event must show the list as the first one left it, so the change may not run
        // again. The hook also refers to t, which ends with this loop pass.
        calls->onCall(nullptr);
        calls->clear();
        t.ping();
        if (!row.secondEvent.empty())
            EXPECT_EQ(row.secondEvent, calls->texts());
        else
            EXPECT_EQ(66u, calls->texts().size()) << "a, b and the 64 added";
    }
    calls->onCall(nullptr);
}

TEST_F(ScriptTargetTest, RegisteringAgainReplacesSignatureAndDropsCallbacks)
{
    target.addScriptCallback("message", "old");
    target.reRegister("message", "i");
    target.addScriptCallback("message", "new");
    // The int overload matches the new signature, and the single record shows that "old" went with
    // the old registration.
    target.message(7);
    EXPECT_EQ((std::vector<std::string>{"new(7)"}), calls->texts());
}

// A callback may re-register its own event: the dropped list must not be walked on.
TEST_F(ScriptTargetTest, ReRegisteringWhileFiringEndsThePass)
{
    target.addScriptCallback("ping", "a");
    target.addScriptCallback("ping", "b");
    // Runs during the call of a, while b is still waiting in the list that is being dropped; b
    // must not be called after that.
    calls->onCall([this](const ScriptCallRecorder::Call&) { target.reRegister("ping", nullptr); });
    target.ping();
    EXPECT_EQ((std::vector<std::string>{"a()"}), calls->texts());
}

}
