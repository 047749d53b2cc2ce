#include "ai/AIAgent.h"
#include "ai/AIController.h"
#include "ai/AIMessage.h"
#include "ai/AIState.h"
#include "ai/AIStateMachine.h"
#include "animation/Animation.h"
#include "animation/AnimationClip.h"
#include "app/Platform.h"
#include "app/TimeListener.h"
#include "physics/PhysicsCollisionObject.h"
#include "physics/PhysicsController.h"
#include "physics/PhysicsRigidBody.h"
#include "scene/Node.h"
#include "script/ScriptUtil.h"
#include "ui/Button.h"
#include "ui/Form.h"

#include "LogCapture.h"
#include "ScriptFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A teardown a listener asks for inside the update that told it: the game's
// shutdown waits until the step under way returns (the step finishes, no
// later step runs), and a controller finalized by its own listener finishes
// the update on what it held. Each row runs under the sanitizers too.

using namespace gameplay;
using gameplay::test::LogCapture;
using gameplay::test::TestGame;
using Strings = std::vector<std::string>;

namespace
{

TestGame* recordingGame()
{
    return static_cast<TestGame*>(Game::getInstance());
}

// hook(text): what the scripts record into the game's calls.
int recordHook(lua_State* state)
{
    recordingGame()->record(luaL_checkstring(state, 1));
    return 0;
}

/**
 * A listener of every update that records its name into the game's calls
 * each time it is told, then does what it was given (a teardown) once.
 */
class TeardownHook : public AnimationClip::Listener,
             public Transform::Listener,
             public PhysicsCollisionObject::CollisionListener,
             public PhysicsController::Listener,
             public TimeListener,
             public Control::Listener,
             public AIState::Listener,
             public AIAgent::Listener
{
public:
    TeardownHook(const std::string& name, std::function<void()> then) : _name(name), _then(std::move(then)) {}

    void animationEvent(AnimationClip*, AnimationClip::Listener::EventType) override { told(); }
    void transformChanged(Transform*, long) override { told(); }
    void collisionEvent(PhysicsCollisionObject::CollisionListener::EventType, const PhysicsCollisionObject::CollisionPair&,
                        const Vector3&, const Vector3&) override
    {
        told();
    }
    void statusEvent(PhysicsController::Listener::EventType) override { told(); }
    void timeEvent(long, void*) override { told(); }
    void controlEvent(Control*, Control::Listener::EventType) override { told(); }
    void stateUpdate(AIAgent*, AIState*, float) override { told(); }
    bool messageReceived(AIMessage*) override
    {
        told();
        return true;
    }

private:
    void told()
    {
        recordingGame()->record(_name);
        std::function<void()> then;
        then.swap(_then);
        if (then)
            then();
    }

    std::string _name;
    std::function<void()> _then;
};

class TeardownInsideUpdateTest;

struct TeardownRow
{
    const char* what;
    // Builds the world and its hooks; one of them asks for the teardown.
    void (*arrange)(TeardownInsideUpdateTest& test);
    // What makes the hooks heard: one frame of 16 ms unless given.
    void (*act)(TeardownInsideUpdateTest& test);
    Strings order;
};

// The name shows in the test's name; the default printer shows the pointers' bytes.
void PrintTo(const TeardownRow& row, std::ostream* out)
{
    *out << row.what;
}

class TeardownInsideUpdateTest : public gameplay::test::ScriptFixture, public ::testing::WithParamInterface<TeardownRow>
{
public:
    using GameFixture::frame;
    using ScriptFixture::lua;

    /** Runs script lines as a function the engine calls, outside any frame. */
    void call(const std::string& lines)
    {
        lua("function called()\n" + lines + "\nend");
        scripts->executeFunction<void>("called");
    }

    TeardownInsideUpdateTest() { game->recordControllers = true; }

    void SetUp() override
    {
        ScriptFixture::SetUp();
        if (HasFatalFailure())
            return;
        ScriptUtil::registerFunction("hook", recordHook);
        frame();
    }

    void TearDown() override
    {
        for (Ref* object : _held)
            object->release();
        _held.clear();
    }

    static void shutDown() { Platform::shutdownInternal(); }

    /** A hook the test keeps; then (a teardown) runs the first time it is told. */
    TeardownHook* hook(const std::string& name, std::function<void()> then = nullptr)
    {
        _hooks.emplace_back(new TeardownHook(name, std::move(then)));
        return _hooks.back().get();
    }

    /** A node the test releases. */
    Node* node(const char* id)
    {
        Node* made = Node::create(id);
        _held.push_back(made);
        return made;
    }

    /** A node with a unit ghost box at x. */
    Node* ghost(const char* id, float x)
    {
        Node* made = node(id);
        made->setTranslationX(x);
        made->setCollisionObject(PhysicsCollisionObject::GHOST_OBJECT, PhysicsCollisionShape::box(Vector3::one()));
        return made;
    }

    /**
     * Ghosts a, b and c, b overlapping the other two; the listener of a's and
     * of c's collision with b each shut the game down when told. The pairs
     * are told in the order of their objects' addresses: whichever is told
     * first shuts the game down, the other is still told.
     */
    void overlappingGhosts()
    {
        Node* a = ghost("a", 0.0f);
        Node* b = ghost("b", 0.5f);
        Node* c = ghost("c", 1.0f);
        a->getCollisionObject()->addCollisionListener(hook("collision", shutDown), b->getCollisionObject());
        c->getCollisionObject()->addCollisionListener(hook("collision", shutDown), b->getCollisionObject());
    }

    /** Plays a clip of node's x translation lasting duration ms; it begins at the next update. */
    AnimationClip* play(Node* target, unsigned long duration)
    {
        unsigned long times[2] = {0, duration};
        float values[2] = {0.0f, 1.0f};
        AnimationClip* clip =
            target->createAnimation(target->getId(), Transform::ANIMATE_TRANSLATE_X, 2, times, values, Curve::LINEAR)
                ->getClip();
        clip->play();
        return clip;
    }

    /** A node carrying an agent whose active state "run" tells stateHook, and whose messages go to messageHook. */
    AIAgent* agent(const char* id, TeardownHook* stateHook, TeardownHook* messageHook)
    {
        AIAgent* made = AIAgent::create();
        node(id)->setAgent(made);
        made->release();
        AIState* run = made->getStateMachine()->addState("run");
        made->getStateMachine()->setState(run);
        run->setListener(stateHook);
        made->setListener(messageHook);
        return made;
    }

    void hold(Ref* object) { _held.push_back(object); }

private:
    std::vector<std::unique_ptr<TeardownHook>> _hooks;
    std::vector<Ref*> _held;
};

void frameOf16(TeardownInsideUpdateTest& test)
{
    test.frame(16);
}

// Both parts of a game's orderly shutdown, and nothing after them.
const Strings SHUTDOWN = {"finalize", "animation finalize", "audio finalize", "physics finalize", "ai finalize"};

Strings followedBy(Strings order, const Strings& tail)
{
    order.insert(order.end(), tail.begin(), tail.end());
    return order;
}

const TeardownRow TEARDOWN_ROWS[] = {
    {"shutdown from a collision listener",
     [](TeardownInsideUpdateTest& t) {
         t.overlappingGhosts();
     },
     frameOf16, followedBy({"animation update 16", "physics update 16", "collision", "collision"}, SHUTDOWN)},
    {"shutdown from a physics status listener",
     [](TeardownInsideUpdateTest& t) {
         PhysicsRigidBody::Parameters falling(1.0f);
         t.node("body")->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::box(Vector3::one()),
                                            &falling);
         PhysicsController* physics = Game::getInstance()->getPhysicsController();
         physics->addStatusListener(t.hook("status a", t.shutDown));
         physics->addStatusListener(t.hook("status b"));
     },
     frameOf16, followedBy({"animation update 16", "physics update 16", "status a", "status b"}, SHUTDOWN)},
    {"shutdown from a clip's end listener",
     [](TeardownInsideUpdateTest& t) {
         t.play(t.node("a"), 10)->addEndListener(t.hook("end a", t.shutDown));
         t.play(t.node("b"), 10)->addEndListener(t.hook("end b"));
     },
     frameOf16, followedBy({"animation update 16", "end a", "end b"}, SHUTDOWN)},
    {"shutdown from transformChanged during the animation update",
     [](TeardownInsideUpdateTest& t) {
         Node* a = t.node("a");
         Node* b = t.node("b");
         t.play(a, 1000);
         t.play(b, 1000);
         a->addListener(t.hook("moved a", t.shutDown));
         b->addListener(t.hook("moved b"));
     },
     frameOf16, followedBy({"animation update 16", "moved a", "moved b"}, SHUTDOWN)},
    {"shutdown from an AI state's update",
     [](TeardownInsideUpdateTest& t) {
         // The controller lists the newest agent first.
         t.agent("b", t.hook("update b"), nullptr);
         t.agent("a", t.hook("update a", t.shutDown), nullptr);
     },
     frameOf16, followedBy({"animation update 16", "physics update 16", "ai update 16", "update a", "update b"}, SHUTDOWN)},
    {"shutdown from an AI message",
     [](TeardownInsideUpdateTest& t) {
         t.agent("a", nullptr, t.hook("message a", t.shutDown));
         t.agent("b", nullptr, t.hook("message b"));
         // Queued newest first: a's message is delivered first.
         AIController* ai = Game::getInstance()->getAIController();
         ai->sendMessage(AIMessage::create(1, "", "b", 0), 1.0f);
         ai->sendMessage(AIMessage::create(1, "", "a", 0), 1.0f);
     },
     frameOf16,
     followedBy({"animation update 16", "physics update 16", "ai update 16", "message a", "message b"}, SHUTDOWN)},
    {"shutdown from a time event",
     [](TeardownInsideUpdateTest& t) {
         // The second is a script's: the shutdown frees the script time events' listeners.
         t.lua("function onTime() hook('time b') end");
         Game::getInstance()->schedule(0.0f, t.hook("time a", t.shutDown));
         Game::getInstance()->schedule(1.0f, "onTime");
     },
     frameOf16, followedBy({"time a", "time b"}, SHUTDOWN)},
    {"shutdown from a form's control event",
     [](TeardownInsideUpdateTest& t) {
         LogCapture quiet;
         Form* form = Form::create("form", nullptr);
         t.hold(form);
         form->setBounds(Rectangle(0, 0, 200, 100));
         Button* button = Button::create("ok", nullptr);
         button->setBounds(Rectangle(10, 10, 50, 20));
         form->addControl(button);
         button->release();
         form->update(0.0f);
         button->addListener(t.hook("release", t.shutDown), Control::Listener::RELEASE);
         button->addListener(t.hook("click"), Control::Listener::CLICK);
     },
     [](TeardownInsideUpdateTest&) {
         Platform::touchEventInternal(Touch::TOUCH_PRESS, 20, 20, 0, false);
         Platform::touchEventInternal(Touch::TOUCH_RELEASE, 20, 20, 0, false);
     },
     followedBy({"release", "click"}, SHUTDOWN)},
    // A script may run a controller's update itself, outside any frame: the update is a step of its own.
    {"shutdown from a collision listener during a physics update a script runs",
     [](TeardownInsideUpdateTest& t) {
         t.overlappingGhosts();
     },
     [](TeardownInsideUpdateTest& t) { t.call("Game.getInstance():getPhysicsController():update(16)"); },
     followedBy({"physics update 16", "collision", "collision"}, SHUTDOWN)},
    {"shutdown from a clip's end listener during an animation update a script runs",
     [](TeardownInsideUpdateTest& t) {
         t.play(t.node("a"), 10)->addEndListener(t.hook("end a", t.shutDown));
         t.play(t.node("b"), 10)->addEndListener(t.hook("end b"));
     },
     [](TeardownInsideUpdateTest& t) {
         t.call("local animation = Game.getInstance():getAnimationController() animation:update(0) "
                "animation:update(16)");
     },
     followedBy({"animation update 0", "animation update 16", "end a", "end b"}, SHUTDOWN)},
    {"shutdown from an AI message a script sends to all agents",
     [](TeardownInsideUpdateTest& t) {
         t.agent("a", nullptr, t.hook("message a"));
         t.agent("b", nullptr, t.hook("message b", t.shutDown));
     },
     [](TeardownInsideUpdateTest& t) {
         t.call("Game.getInstance():getAIController():sendMessage(AIMessage.create(1, '', '', 0), 0)");
     },
     // b, the newest agent, is told first and handles it: the walk ends there.
     followedBy({"message b"}, SHUTDOWN)},
    {"the animation controller finalized by a script from a clip's end listener",
     [](TeardownInsideUpdateTest& t) {
         t.lua("function onEnd() hook('end a') Game.getInstance():getAnimationController():finalize() end");
         t.play(t.node("a"), 10)->addEndListener("onEnd");
         t.play(t.node("b"), 10)->addEndListener(t.hook("end b"));
     },
     // The clip it did not step stops with the others; the frame goes on.
     frameOf16,
     {"animation update 16", "end a", "animation finalize", "physics update 16", "ai update 16", "update 16",
      "audio update 16", "render 16"}},
};

TEST_P(TeardownInsideUpdateTest, NothingRunsAfterTheTeardown)
{
    const TeardownRow& row = GetParam();
    row.arrange(*this);
    game->take();
    row.act(*this);
    EXPECT_EQ(game->take(), row.order);

    // A second frame finds a game that was shut down, or a stopped animation controller.
    frame(16);
    const bool shutDown = row.order.back() == SHUTDOWN.back();
    EXPECT_EQ(game->getState(), shutDown ? Game::UNINITIALIZED : Game::RUNNING);
    if (!shutDown)
    {
        EXPECT_EQ(game->getAnimationController()->getState(), AnimationController::STOPPED);
    }
}

INSTANTIATE_TEST_SUITE_P(Updates, TeardownInsideUpdateTest, ::testing::ValuesIn(TEARDOWN_ROWS));

// A shutdown a script begins outside any frame (by a native call) takes
// effect at once, and the script runs on in a state that closes when it
// returns. Each row's lines run after that shutdown, in a game of its own:
// what they ask for is freed with the game (LeakSanitizer), and a game run
// again once they have returned is a first run again.
struct AfterShutdownRow
{
    const char* what;
    const char* lines;
    // Whether the test runs the game again once the script has returned, and lets its first frame run.
    bool runAgain;
    Strings order;
    Strings errors;
};

void PrintTo(const AfterShutdownRow& row, std::ostream* out)
{
    *out << row.what;
}

int shutDownFromScript(lua_State*)
{
    Platform::shutdownInternal();
    return 0;
}

class AfterShutdownTest : public gameplay::test::ScriptFixture, public ::testing::WithParamInterface<AfterShutdownRow>
{
protected:
    AfterShutdownTest() { game->recordControllers = true; }
};

// A game started again: its controllers, then its first frame, whose "initialize" the configuration's script
// (loaded again) defines.
const Strings RUN_AGAIN = {"animation initialize", "audio initialize", "physics initialize", "ai initialize",
                           "initialize",           "script initialize", "animation update 0", "physics update 0",
                           "ai update 0",          "update 0",          "audio update 0",     "render 0"};

const AfterShutdownRow AFTER_SHUTDOWN_ROWS[] = {
    {"a game run again after its shutdown", "", true, followedBy(SHUTDOWN, RUN_AGAIN), {}},
    {"the audio listener asked for after the shutdown",
     "hook(tostring(Game.getInstance():getAudioListener() ~= nil))", false, followedBy(SHUTDOWN, {"true"}), {}},
    {"the configuration and the default theme asked for after the shutdown",
     "hook(tostring(Game.getInstance():getConfig() ~= nil)) hook(tostring(Theme.getDefault() ~= nil))", false,
     followedBy(SHUTDOWN, {"true", "true"}),
     // Without GL the empty default theme has no texture.
     {"create -- Texture size 1x1 exceeds the largest GL allows (0).", "create -- Texture must not be null."}},
    // The script never finishes it.
    {"a screen started after the shutdown",
     "function drawn() hook('drawn') end ScreenDisplayer.start('drawn', 0) hook('started')", false,
     followedBy(SHUTDOWN, {"started"}), {}},
    // The state the script runs in closes when it returns: a run begun before would be left without one.
    {"Game:run() from the script that shut the game down",
     "hook('run ' .. Game.getInstance():run() .. ' ' .. Game.getInstance():getState())", true,
     followedBy(followedBy(SHUTDOWN, {"run -3 UNINITIALIZED"}), RUN_AGAIN),
     {"run -- The game cannot start again before the script that shut it down has returned."}},
    // A finalizer that runs as that state closes, once the script has returned: a game started then would
    // have been given a state made while the old one went, whose scripts got no objects.
    {"Game:run() from a finalizer as the state closes",
     "local game = Game.getInstance() "
     "closing = setmetatable({}, {__gc = function() hook('run ' .. game:run() .. ' ' .. game:getState()) end})",
     true, followedBy(followedBy(SHUTDOWN, {"run -3 UNINITIALIZED"}), RUN_AGAIN),
     {"run -- The game cannot start while its script state is closing."}},
};

TEST_P(AfterShutdownTest, TheScriptRunsOnAloneAndTheNextRunIsAFirstRun)
{
    const AfterShutdownRow& row = GetParam();
    // The first state loads the script too: the second loads it again.
    files.write("game.config", "scripts\n{\n    initialize = game.lua#onInitialize\n}\n");
    files.write("game.lua", "function onInitialize() hook('script initialize') end");
    ScriptUtil::registerFunction("hook", recordHook);
    ScriptUtil::registerFunction("shutDown", shutDownFromScript);
    frame();
    game->take();
    LogCapture log;
    lua(std::string("function called() Game.getInstance():getScriptController():loadScript('game.lua') shutDown() ") +
        row.lines + " end");
    scripts->executeFunction<void>("called");
    EXPECT_EQ(nullptr, scripts->getLuaState());
    if (row.runAgain)
    {
        ASSERT_EQ(0, game->run());
        ScriptUtil::registerFunction("hook", recordHook);
        frame();
    }
    EXPECT_EQ(row.order, game->take());
    EXPECT_EQ(row.errors, log.errors());
}

INSTANTIATE_TEST_SUITE_P(ShutdownOutsideAFrame, AfterShutdownTest, ::testing::ValuesIn(AFTER_SHUTDOWN_ROWS));

class NativeShutdownTest : public gameplay::test::ScriptFixture
{
protected:
    NativeShutdownTest() { game->recordControllers = true; }
};

// A native shutdown closes the state within the teardown, while the game still runs: a finalizer's
// Game:run() is refused as one from a deferred close is.
TEST_F(NativeShutdownTest, AFinalizerOfTheStateItClosesCannotRunTheGame)
{
    ScriptUtil::registerFunction("hook", recordHook);
    frame();
    lua("local game = Game.getInstance() "
        "closing = setmetatable({}, {__gc = function() hook('run ' .. game:run() .. ' ' .. game:getState()) end})");
    game->take();
    LogCapture log;
    Platform::shutdownInternal();
    EXPECT_EQ((Strings{"finalize", "run -3 RUNNING", "animation finalize", "audio finalize", "physics finalize",
                       "ai finalize"}),
              game->take());
    EXPECT_EQ(Strings{"run -- The game cannot start while its script state is closing."}, log.errors());
    EXPECT_EQ(Game::UNINITIALIZED, game->getState());
}

// A teardown's script calls stand apart from the call that caused it: a
// script's call (Game:frame, sendMessage, setTranslation) in which a script
// shuts the game down, and raises or not, still has every "finalize"
// function run, each failure logged as in a native shutdown, and raises only
// the error of its own functions. The first "finalize" function raises.
struct FinalizeApartRow
{
    const char* what;
    // Script lines run once first: they define what the call reaches.
    const char* arrange;
    // A call a script makes, as a function to pcall.
    const char* call;
    Strings order;
    Strings warnings;
};

void PrintTo(const FinalizeApartRow& row, std::ostream* out)
{
    *out << row.what;
}

class FinalizeApartTest : public gameplay::test::ScriptFixture, public ::testing::WithParamInterface<FinalizeApartRow>
{
protected:
    FinalizeApartTest() { game->recordControllers = true; }
};

const char* const BYE_FAILS = "executeFunctionHelper -- Failed to call function 'bye1' with error 'bye 1 fails'.";

// The shutdown with both "finalize" functions.
const Strings FINALIZED = {"finalize",       "bye 1",           "bye 2",      "animation finalize",
                           "audio finalize", "physics finalize", "ai finalize"};

const FinalizeApartRow FINALIZE_APART_ROWS[] = {
    {"an update function of a frame the script runs shuts the game down and raises",
     "function onUpdate() hook('script update') shutDown() error('update fails', 0) end "
     "controller:registerCallback('update', 'onUpdate')",
     "function() Game.getInstance():frame() end",
     followedBy(followedBy({"animation update 0", "physics update 0", "ai update 0", "update 0", "script update"},
                           FINALIZED),
                {"raised update fails"}),
     {"executeFunctionHelper -- Failed to call function 'onUpdate' with error 'update fails'.", BYE_FAILS}},
    {"a receiver of a message the script sends shuts the game down and raises",
     "receiver = Node.create('a') local agent = AIAgent.create() receiver:setAgent(agent) "
     "agent:addScriptCallback('message', 'onMessage') "
     "function onMessage() hook('message') shutDown() error('message fails', 0) end",
     "function() Game.getInstance():getAIController():sendMessage(AIMessage.create(1, '', 'a', 0)) end",
     followedBy(followedBy({"message"}, FINALIZED), {"raised message fails"}),
     {"executeFunctionHelper -- Failed to call function 'onMessage' with error 'message fails'.", BYE_FAILS}},
    {"a transform listener shuts the game down inside setTranslation",
     "mover = Node.create('m') mover:addScriptCallback('transformChanged', 'onMoved') "
     "function onMoved() hook('moved') shutDown() end",
     "function() mover:setTranslation(1, 2, 3) end",
     followedBy(followedBy({"moved"}, FINALIZED), {"raised nothing"}),
     {BYE_FAILS}},
    {"a transform listener shuts the game down inside setTranslation and raises",
     "mover = Node.create('m') mover:addScriptCallback('transformChanged', 'onMoved') "
     "function onMoved() hook('moved') shutDown() error('moved fails', 0) end",
     "function() mover:setTranslation(1, 2, 3) end",
     followedBy(followedBy({"moved"}, FINALIZED), {"raised moved fails"}),
     // The teardown runs inside shutDown(), before the listener raises.
     {BYE_FAILS, "executeFunctionHelper -- Failed to call function 'onMoved' with error 'moved fails'."}},
};

TEST_P(FinalizeApartTest, EveryFinalizeFunctionRunsAndTheCallRaisesOnlyItsOwnError)
{
    const FinalizeApartRow& row = GetParam();
    ScriptUtil::registerFunction("hook", recordHook);
    ScriptUtil::registerFunction("shutDown", shutDownFromScript);
    frame();
    lua(std::string("controller = Game.getInstance():getScriptController() "
                    "function bye1() hook('bye 1') error('bye 1 fails', 0) end function bye2() hook('bye 2') end "
                    "controller:registerCallback('finalize', 'bye1') controller:registerCallback('finalize', 'bye2') ") +
        row.arrange);
    game->take();
    LogCapture log;
    lua(std::string("function called() local ok, e = pcall(") + row.call +
        ") hook('raised ' .. (ok and 'nothing' or tostring(e))) end");
    scripts->executeFunction<void>("called");
    EXPECT_EQ(row.order, game->take());
    EXPECT_EQ(row.warnings, log.warnings());
    EXPECT_EQ(Game::UNINITIALIZED, game->getState());
    EXPECT_EQ(nullptr, scripts->getLuaState());
}

INSTANTIATE_TEST_SUITE_P(CallsThatShutDown, FinalizeApartTest, ::testing::ValuesIn(FINALIZE_APART_ROWS));

}
