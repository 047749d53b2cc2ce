#include "app/Game.h"
#include "app/Platform.h"
#include "app/TimeListener.h"

#include "LogCapture.h"
#include "TestGame.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

using gameplay::Game;
using gameplay::TimeListener;
using gameplay::test::GameFixture;
using gameplay::test::LogCapture;
using gameplay::test::TestGame;
using Strings = std::vector<std::string>;

namespace
{

// Records "name diff" among the game's hooks, then runs an optional action.
class Listener : public TimeListener
{
public:
    Listener(TestGame* game, const std::string& name, std::function<void()> action = nullptr)
        : _game(game), _name(name), _action(action)
    {
    }

    void timeEvent(long timeDiff, void* cookie) override
    {
        _game->record(_name + " " + std::to_string(timeDiff) + (cookie ? " cookie" : ""));
        if (_action)
            _action();
    }

private:
    TestGame* _game;
    std::string _name;
    std::function<void()> _action;
};

class TimeEventTest : public GameFixture
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(run(), 0);
        frame();
        game->take();
        // Keep only the time events in the record.
        game->calls.clear();
    }

    // The time events recorded since the last call, without the frame's own hooks.
    Strings events()
    {
        Strings out;
        for (const std::string& line : game->take())
        {
            if (line.rfind("update", 0) != 0 && line.rfind("render", 0) != 0)
                out.push_back(line);
        }
        return out;
    }
};

struct LatenessCase
{
    float offset;
    double frameAfter;  // ms after scheduling at which the frame runs
    Strings expected;
};

TEST_F(TimeEventTest, FiresOnceDueWithTheWholeMillisecondsLate)
{
    const LatenessCase cases[] = {
        {0.0f, 0.0, {"e 0"}},
        {0.0f, 16.0, {"e 16"}},
        {2500.0f, 2500.9, {"e 0"}},
        {2500.0f, 2503.7, {"e 3"}},
        {2500.0f, 2499.9, {}},
    };
    for (const LatenessCase& c : cases)
    {
        Listener listener(game.get(), "e");
        game->schedule(c.offset, &listener, nullptr);
        frame(c.frameAfter);
        EXPECT_EQ(events(), c.expected) << c.offset << " at " << c.frameAfter;
        // Fired once only; an event not yet due is let go by a far frame.
        frame(10000);
        EXPECT_EQ(events().size(), c.expected.empty() ? 1u : 0u);
    }
}

TEST_F(TimeEventTest, DueEventsFireEarliestFirstAndLaterOnesWait)
{
    Listener a(game.get(), "a"), b(game.get(), "b"), c(game.get(), "c");
    int cookie = 0;
    game->schedule(30, &b, nullptr);
    game->schedule(100, &c, nullptr);
    game->schedule(10, &a, &cookie);
    game->schedule(20, nullptr, nullptr);  // no listener: only removed
    frame(50);
    EXPECT_EQ(events(), (Strings{"a 40 cookie", "b 20"}));
    frame(50);
    EXPECT_EQ(events(), (Strings{"c 0"}));
}

// A pass fires the events that were queued when it began: one a listener
// schedules, however soon it is due, fires in the next frame.
TEST_F(TimeEventTest, AnEventScheduledByAListenerFiresInTheNextPass)
{
    Listener now(game.get(), "now"), later(game.get(), "later");
    Listener first(game.get(), "first", [&] {
        game->schedule(0, &now, nullptr);
        game->schedule(5, &later, nullptr);
    });
    game->schedule(0, &first, nullptr);
    frame(1);
    EXPECT_EQ(events(), (Strings{"first 1"}));
    frame(1);
    EXPECT_EQ(events(), (Strings{"now 1"}));
    frame(5);
    EXPECT_EQ(events(), (Strings{"later 1"}));
}

// A listener that schedules itself again at once (or in the past) fires once
// a frame, and each frame ends.
TEST_F(TimeEventTest, AListenerThatSchedulesItselfAtOnceFiresOnceAFrame)
{
    for (float offset : {0.0f, -1000.0f})
    {
        SCOPED_TRACE(offset);
        // Bounded, so that a pass that never ends fails instead of hanging.
        int calls = 0;
        Listener self(game.get(), "self", [&] {
            if (++calls < 50)
                game->schedule(offset, &self, nullptr);
        });
        game->schedule(offset, &self, nullptr);
        frame(1);
        EXPECT_EQ(calls, 1);
        frame(1);
        EXPECT_EQ(calls, 2);
        // Taken off the queue: the listener goes with this row.
        calls = 50;
        frame(1);
        events();
    }
}

TEST_F(TimeEventTest, FireWhilePausedAndEventsScheduledInAPauseWaitForIt)
{
    Listener duringPause(game.get(), "duringPause"), afterResume(game.get(), "afterResume");
    game->schedule(10, &duringPause, nullptr);
    game->pause();
    frame(20);
    EXPECT_EQ(events(), (Strings{"duringPause 10"}));

    // Scheduled 80 ms into the pause for 50 ms later; resuming takes the game
    // time back by 80 ms, so it is due 130 ms of game time after the resume.
    clock.advance(60);
    game->schedule(50, &afterResume, nullptr);
    game->resume();
    frame(129);
    EXPECT_TRUE(events().empty());
    frame(1);
    EXPECT_EQ(events(), (Strings{"afterResume 0"}));
}

TEST_F(TimeEventTest, AnOffsetThatIsNoNumberOrInfiniteIsRefused)
{
    const struct
    {
        float offset;
        const char* text;
    } rows[] = {
        {std::numeric_limits<float>::quiet_NaN(), "nan"},
        {std::numeric_limits<float>::infinity(), "inf"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.text);
        LogCapture log;
        Listener listener(game.get(), "e");
        game->schedule(row.offset, &listener, nullptr);
        game->schedule(row.offset, "tock");
        const std::string error = std::string("schedule -- Time offset ") + row.text + " is not a finite number.";
        EXPECT_EQ(log.errors(), (Strings{error, error}));
        frame(0);
        frame(1e9);
        EXPECT_TRUE(events().empty());
    }
}

TEST_F(TimeEventTest, AFarNegativeOffsetFiresAtOnceAsLateAsALongReaches)
{
    Listener listener(game.get(), "e");
    game->schedule(-1e30f, &listener, nullptr);
    frame(0);
    EXPECT_EQ(events(), (Strings{"e " + std::to_string(std::numeric_limits<long>::max())}));
}

TEST_F(TimeEventTest, ScriptEventsCallTheFunctionWithTheLateness)
{
    game->schedule(0, "timers.lua#tick");
    game->schedule(5, "tock");
    frame(7);
    EXPECT_EQ(events(), (Strings{"script tick(7)", "script tock(2)"}));
}

// The shutdown frees what calls the script functions: their events go with
// it, so a game started again never fires them. The game's own listeners stay.
// The second run's first frame initializes the game again.
TEST_F(TimeEventTest, ScriptEventsLeftAtShutdownDoNotFireAfterARestart)
{
    Listener native(game.get(), "native");
    game->schedule(50, "tock");
    game->schedule(50, &native, nullptr);
    gameplay::Platform::shutdownInternal();
    ASSERT_EQ(run(), 0);
    game->take();
    frame(60);
    EXPECT_EQ(events(), (Strings{"initialize", "native 10"}));
}

}
