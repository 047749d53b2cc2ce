#include "ai/AIAgent.h"

#include "AIFixture.h"
#include "LogCapture.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <vector>

using namespace gameplay;
using gameplay::test::AIFixture;
using gameplay::test::LogCapture;

namespace
{

using Strings = std::vector<std::string>;

class AIAgentTest : public AIFixture
{
};

TEST_F(AIAgentTest, AnAgentRunsOnlyOnANodeAndIsNamedByIt)
{
    AIAgent* agent = AIAgent::create();
    EXPECT_FALSE(agent->isEnabled());
    EXPECT_STREQ(agent->getId(), "");
    EXPECT_EQ(agent->getNode(), nullptr);
    EXPECT_EQ(agent->getStateMachine()->getAgent(), agent);

    Node* node = Node::create("scout");
    node->setAgent(agent);
    EXPECT_TRUE(agent->isEnabled());
    EXPECT_STREQ(agent->getId(), "scout");
    node->setId("ranger");
    EXPECT_STREQ(agent->getId(), "ranger");
    EXPECT_EQ(ai->findAgent("ranger"), agent);
    agent->setEnabled(false);
    EXPECT_FALSE(agent->isEnabled());
    agent->setEnabled(true);

    node->release();
    EXPECT_FALSE(agent->isEnabled());
    EXPECT_STREQ(agent->getId(), "");
    agent->release();
}

TEST_F(AIAgentTest, SetStateExitsEntersAndThenTellsTheAgentBeforeItReturns)
{
    AIAgent* agent = agentOn("a");
    AIStateMachine* machine = agent->getStateMachine();
    AIState* idle = machine->getActiveState();
    AIState* run = state(agent, "run");
    idle->setListener(&events);
    idle->addScriptCallback("exit", "onIdleExit");
    run->addScriptCallback("enter", "onRunEnter");
    agent->addScriptCallback("message", "onMessage");

    // An unknown id changes nothing and says nothing.
    EXPECT_EQ(machine->setState("nope"), nullptr);
    EXPECT_EQ(machine->setState(static_cast<const char*>(nullptr)), nullptr);
    EXPECT_TRUE(game->take().empty());
    EXPECT_EQ(machine->getActiveState(), idle);

    // Listeners first, then scripts; the agent hears of it last.
    EXPECT_EQ(machine->setState("run"), run);
    EXPECT_EQ(machine->getActiveState(), run);
    EXPECT_EQ(game->take(), (Strings{"a exit ''", "script onIdleExit(AIAgent, AIState)", "a enter run",
                                     "script onRunEnter(AIAgent, AIState)", "a got 0 run",
                                     "script onMessage(AIMessage)"}));

    // The active state exits and enters again.
    EXPECT_TRUE(machine->setState(run));
    EXPECT_EQ(game->take(), (Strings{"a exit run", "a enter run", "script onRunEnter(AIAgent, AIState)",
                                     "a got 0 run", "script onMessage(AIMessage)"}));

    // A state that is not listed is refused.
    AIState* loose = AIState::create("run");
    EXPECT_FALSE(machine->setState(loose));
    EXPECT_FALSE(machine->setState(static_cast<AIState*>(nullptr)));
    EXPECT_TRUE(game->take().empty());
    loose->release();
    idle->setListener(nullptr);
}

TEST_F(AIAgentTest, AStateChangeReachesOnlyTheRequestingMachine)
{
    struct Case
    {
        const char* name;
        const char* requester; // node id, or null for a nodeless agent
        const char* other;
    };
    const Case cases[] = {
        // A nodeless agent's id is empty, which would name every agent.
        {"nodeless", nullptr, "other"},
        // The other agent, added last, heads the list: the first found by the shared id.
        {"shared node id", "twin", "twin"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AIAgent* requester = nullptr;
        if (c.requester)
        {
            requester = agentOn(c.requester);
        }
        else
        {
            requester = AIAgent::create();
            listen(requester, "nodeless");
        }
        AIState* run = state(requester, "run");
        AIAgent* other = agentOn(c.other);
        AIState* otherRun = state(other, "run");
        ASSERT_EQ(ai->findAgent(requester->getId()), c.requester ? other : nullptr);

        EXPECT_EQ(requester->getStateMachine()->setState("run"), run);
        EXPECT_EQ(requester->getStateMachine()->getActiveState(), run);
        EXPECT_NE(other->getStateMachine()->getActiveState(), otherRun);
        EXPECT_EQ(game->take(), (Strings{std::string(requester->getId()) + " enter run",
                                         std::string(c.requester ? c.requester : "nodeless") + " got 0 run"}));

        if (!c.requester)
            requester->release();
        releaseNodes();
    }
}

TEST_F(AIAgentTest, AMachineWorksWithoutAnAIController)
{
    // After the game's shutdown there is no AI controller: the change is made all the same.
    Platform::shutdownInternal();
    ASSERT_EQ(game->getAIController(), nullptr);
    AIAgent* agent = AIAgent::create();
    AIState* run = agent->getStateMachine()->addState("run");
    EXPECT_EQ(agent->getStateMachine()->setState("run"), run);
    EXPECT_EQ(agent->getStateMachine()->getActiveState(), run);
    agent->getStateMachine()->update(16.0f);
    agent->release();
}

TEST_F(AIAgentTest, AStateListedTwiceStaysUntilItsLastEntryGoes)
{
    AIAgent* agent = agentOn("a");
    AIStateMachine* machine = agent->getStateMachine();
    AIState* walk = AIState::create("walk");
    walk->setListener(&events);
    machine->addState(walk);
    machine->addState(walk);
    machine->addState(static_cast<AIState*>(nullptr));
    EXPECT_EQ(machine->addState(static_cast<const char*>(nullptr)), nullptr);
    EXPECT_EQ(walk->getRefCount(), 3u);
    machine->setState(walk);
    game->take();

    machine->removeState(walk);
    EXPECT_TRUE(machine->hasState(walk));
    EXPECT_EQ(machine->getActiveState(), walk);
    EXPECT_EQ(walk->getRefCount(), 2u);
    EXPECT_TRUE(game->take().empty());

    // The last entry: the machine falls back to the default state first.
    machine->removeState(walk);
    EXPECT_FALSE(machine->hasState(walk));
    EXPECT_STREQ(machine->getActiveState()->getId(), "");
    EXPECT_EQ(game->take(), Strings{"a exit walk"});
    EXPECT_EQ(walk->getRefCount(), 1u);

    machine->removeState(walk);
    machine->removeState(nullptr);
    EXPECT_EQ(walk->getRefCount(), 1u);
    walk->release();
}

TEST_F(AIAgentTest, RemovingTheActiveStateThatHasNoOtherHolderEntersTheDefaultState)
{
    AIAgent* agent = agentOn("a");
    AIStateMachine* machine = agent->getStateMachine();
    AIState* idle = machine->getActiveState();
    idle->setListener(&events);
    AIState* run = state(agent, "run");
    run->addScriptCallback("exit", "onRunExit");
    machine->setState(run);
    game->take();

    // The list's reference is the last one: run is exited while it still lives.
    machine->removeState(run);
    EXPECT_EQ(machine->getActiveState(), idle);
    EXPECT_EQ(game->take(), (Strings{"a exit run", "script onRunExit(AIAgent, AIState)", "a enter ''"}));
    machine->update(16.0f);
    EXPECT_EQ(game->take(), Strings{"a update '' 16"});
    idle->setListener(nullptr);
}

TEST_F(AIAgentTest, AStateMayTakeItselfOutOfItsMachineWhileItRuns)
{
    AIAgent* agent = agentOn("a");
    AIStateMachine* machine = agent->getStateMachine();
    AIState* run = state(agent, "run");
    run->addScriptCallback("update", "onRunUpdate");
    machine->setState(run);
    game->take();

    // Its listener drops the list's reference, the last one; the state's script event still fires.
    events.onUpdate = [machine](AIAgent*, AIState* state) { machine->removeState(state); };
    ai->update(16.0f);
    events.onUpdate = nullptr;
    EXPECT_EQ(game->take(), (Strings{"a update run 16", "a exit run", "script onRunUpdate(AIAgent, AIState, 16)"}));
    EXPECT_STREQ(machine->getActiveState()->getId(), "");
}

TEST_F(AIAgentTest, AStateTakenOutDuringTheOldStatesExitIsNotEntered)
{
    AIAgent* agent = agentOn("a");
    AIStateMachine* machine = agent->getStateMachine();
    AIState* walk = state(agent, "walk");
    AIState* run = state(agent, "run");
    machine->setState(walk);
    game->take();

    struct RemoveOnExit : AIState::Listener
    {
        AIStateMachine* machine;
        AIState* removed;
        void stateExit(AIAgent*, AIState*) override { machine->removeState(removed); }
    } removeOnExit;
    removeOnExit.machine = machine;
    removeOnExit.removed = run;
    walk->setListener(&removeOnExit);
    // The list held its only reference: it went with the change, and is not given out.
    EXPECT_EQ(machine->setState("run"), nullptr);
    EXPECT_STREQ(machine->getActiveState()->getId(), "");
}

// The node's and the controller's references are an agent's only ones: a
// listener or script that takes it off its node lets it go, in the middle of
// a change of state. The change is made to its end, and then the agent goes.
TEST_F(AIAgentTest, AChangeThatLetsTheAgentGoIsMadeToItsEnd)
{
    lua_State* lua = game->getScriptController()->getLuaState();
    ASSERT_EQ(luaL_dostring(lua, "function leaveNode(agent, state) agent:getNode():setAgent(nil) end"), LUA_OK);
    const struct
    {
        const char* what;
        const char* leaveOn; // "exit walk" or "enter run": the listener takes the agent off its node then
        const char* script;  // the "exit" script of walk, or null
        bool removeWalk;     // removeState(walk), else setState(run)
        Strings events;
    } rows[] = {
        {"removeState, the exit listener leaving", "exit walk", nullptr, true, {"a exit walk", " enter ''"}},
        {"removeState, the exit script leaving", nullptr, "leaveNode", true, {"a exit walk", " enter ''"}},
        {"setState, the enter listener leaving", "enter run", nullptr, false,
         {"a exit walk", "a enter run", "a got 0 run"}},
    };
    for (const auto& row : rows)
    {
        AIAgent* agent = agentOn("a");
        Node* node = agent->getNode();
        AIStateMachine* machine = agent->getStateMachine();
        AIState* walk = state(agent, "walk");
        AIState* run = state(agent, "run");
        // Held: the default state goes with the last machine.
        AIState* idle = machine->getActiveState();
        idle->addRef();
        idle->setListener(&events);
        machine->setState(walk);
        walk->addRef();
        if (row.script)
            walk->addScriptCallback("exit", row.script);
        const std::string leaveOn = row.leaveOn ? row.leaveOn : "";
        const auto leave = [&](const char* what, AIState* s) {
            if (leaveOn == std::string(what) + " " + s->getId())
                node->setAgent(nullptr);
        };
        events.onEnter = [&](AIAgent*, AIState* s) { leave("enter", s); };
        events.onExit = [&](AIAgent*, AIState* s) { leave("exit", s); };
        game->take();

        if (row.removeWalk)
            machine->removeState(walk);
        else
            machine->setState(run);
        lua_gc(lua, LUA_GCCOLLECT, 0);
        EXPECT_EQ(game->take(), row.events) << row.what;
        EXPECT_EQ(node->getAgent(), nullptr) << row.what;
        EXPECT_EQ(ai->findAgent("a"), nullptr) << row.what;
        EXPECT_EQ(walk->getRefCount(), 1u) << row.what << ": the agent and its machine are gone";
        events.onEnter = nullptr;
        events.onExit = nullptr;
        idle->setListener(nullptr);
        idle->release();
        walk->release();
    }
}

// A change requested while one is made waits for it: every state that
// enters exits, once, and each change's message follows that change.
TEST_F(AIAgentTest, AChangeRequestedDuringAChangeIsMadeAfterIt)
{
    const struct
    {
        const char* what;
        const char* actOn; // the operation and state that ask for the next change
        bool remove;       // removeState(run) instead of setState(rest)
        Strings events;
    } rows[] = {
        {"setState from the old state's exit", "exit walk", false,
         {"a exit walk", "a enter run", "a got 0 run", "a exit run", "a enter rest", "a got 0 rest"}},
        {"setState from the new state's enter", "enter run", false,
         {"a exit walk", "a enter run", "a got 0 run", "a exit run", "a enter rest", "a got 0 rest"}},
        {"removeState of the state that enters", "enter run", true,
         {"a exit walk", "a enter run", "a got 0 run", "a exit run", "a enter ''"}},
    };
    for (const auto& row : rows)
    {
        AIAgent* agent = agentOn("a");
        AIStateMachine* machine = agent->getStateMachine();
        AIState* walk = state(agent, "walk");
        AIState* run = state(agent, "run");
        state(agent, "rest");
        AIState* idle = machine->getActiveState();
        idle->setListener(&events);
        machine->setState(walk);
        const std::string actOn = row.actOn;
        bool acted = false;
        const auto act = [&](const char* what, AIState* s) {
            if (acted || actOn != std::string(what) + " " + s->getId())
                return;
            acted = true;
            if (row.remove)
                machine->removeState(run);
            else
                machine->setState("rest");
        };
        events.onEnter = [&](AIAgent*, AIState* s) { act("enter", s); };
        events.onExit = [&](AIAgent*, AIState* s) { act("exit", s); };
        game->take();

        EXPECT_TRUE(machine->setState(run)) << row.what;
        EXPECT_EQ(game->take(), row.events) << row.what;
        EXPECT_STREQ(machine->getActiveState()->getId(), row.remove ? "" : "rest") << row.what;
        events.onEnter = nullptr;
        events.onExit = nullptr;
        idle->setListener(nullptr);
    }
}

TEST_F(AIAgentTest, AnAgentListenerThatHandlesAMessageKeepsItFromTheScripts)
{
    AIAgent* agent = agentOn("a");
    agent->addScriptCallback("message", "onFirst");
    agent->addScriptCallback("message", "onSecond");

    // Not handled natively: the scripts are offered it until one answers true.
    game->claimingScripts = {"onFirst"};
    send(1, "a");
    EXPECT_EQ(game->take(), (Strings{"a got 1", "script onFirst(AIMessage)"}));
    game->claimingScripts.clear();
    send(2, "a");
    EXPECT_EQ(game->take(), (Strings{"a got 2", "script onFirst(AIMessage)", "script onSecond(AIMessage)"}));

    listener(agent).handles = true;
    send(3, "a");
    EXPECT_EQ(game->take(), Strings{"a got 3"});

    // What processMessage answers is what the listener or the scripts said.
    AIMessage* message = AIMessage::create(4, "x", "a", 0);
    EXPECT_TRUE(agent->processMessage(message));
    listener(agent).handles = false;
    EXPECT_FALSE(agent->processMessage(message));
    game->claimingScripts = {"onSecond"};
    EXPECT_TRUE(agent->processMessage(message));
    AIMessage::destroy(message);
    EXPECT_FALSE(agent->processMessage(nullptr));
}

TEST_F(AIAgentTest, StateEventsReachListenersBeforeScripts)
{
    AIAgent* agent = agentOn("a");
    AIState* walk = state(agent, "walk");
    walk->addScriptCallback("enter", "onEnter");
    walk->addScriptCallback("update", "onUpdate");
    walk->addScriptCallback("exit", "onExit");
    agent->getStateMachine()->setState(walk);
    ai->update(16.5f);
    agent->getStateMachine()->setState(walk);
    EXPECT_EQ(game->take(), (Strings{"a enter walk", "script onEnter(AIAgent, AIState)", "a got 0 walk",
                                     "a update walk 16.5", "script onUpdate(AIAgent, AIState, 16.5)",
                                     "a exit walk", "script onExit(AIAgent, AIState)", "a enter walk",
                                     "script onEnter(AIAgent, AIState)", "a got 0 walk"}));

    // A listener with nothing overridden does nothing.
    AIState::Listener quiet;
    walk->setListener(&quiet);
    ai->update(16.0f);
    EXPECT_EQ(game->take(), Strings{"script onUpdate(AIAgent, AIState, 16)"});
}

TEST_F(AIAgentTest, TheDefaultStateIsSharedAndMadeAgainAfterTheLastMachine)
{
    AIAgent* first = AIAgent::create();
    AIAgent* second = AIAgent::create();
    AIState* shared = first->getStateMachine()->getActiveState();
    EXPECT_STREQ(shared->getId(), "");
    EXPECT_EQ(second->getStateMachine()->getActiveState(), shared);
    EXPECT_FALSE(first->getStateMachine()->hasState(shared));
    EXPECT_EQ(first->getStateMachine()->getState(""), nullptr);

    shared->addRef();
    first->release();
    EXPECT_EQ(shared->getRefCount(), 2u);
    second->release();
    EXPECT_EQ(shared->getRefCount(), 1u);

    AIAgent* third = AIAgent::create();
    EXPECT_NE(third->getStateMachine()->getActiveState(), shared);
    EXPECT_STREQ(third->getStateMachine()->getActiveState()->getId(), "");
    third->release();
    shared->release();
}

TEST_F(AIAgentTest, AnAgentMayLeaveItsNodeFromItsOwnMessageOrStateChange)
{
    AIAgent* agent = agentOn("a");
    Node* node = agent->getNode();
    AIState* run = state(agent, "run");
    // The node's and the controller's references are the only ones left.
    struct LeaveOnEnter : AIState::Listener
    {
        Node* node;
        void stateEnter(AIAgent*, AIState*) override { node->setAgent(nullptr); }
    } leave;
    leave.node = node;
    run->setListener(&leave);
    agent->addScriptCallback("message", "onMessage");
    // The state went with the agent's machine at the end of the change: it is not given out.
    EXPECT_EQ(agent->getStateMachine()->setState("run"), nullptr);
    EXPECT_EQ(node->getAgent(), nullptr);
    EXPECT_EQ(ai->findAgent("a"), nullptr);
    EXPECT_EQ(game->take(), (Strings{"a got 0 run", "script onMessage(AIMessage)"}));
}

}
