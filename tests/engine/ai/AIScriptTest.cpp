#include "ai/AIAgent.h"

#include "LogCapture.h"
#include "ScriptFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace gameplay;
using gameplay::test::LogCapture;
using gameplay::test::ScriptFixture;

namespace
{

// One scenario, played once by a script and once by native listeners, each
// writing the same lines: an agent on the node "scout" with the states
// "idle" and "run" starts idle; message 7 from "base" is answered with true
// and a message 8 to itself 50 ms later; message 8 switches to "run".
const char* const SCRIPT = R"(
function onEnter(agent, state) note('enter', agent:getId(), state:getId()) end
function onExit(agent, state) note('exit', agent:getId(), state:getId()) end
function onUpdate(agent, state, elapsed) note('update', agent:getId(), state:getId(), elapsed) end
function onMessage(message)
    note('message', message:getId(), message:getSender())
    if message:getId() == 7 then
        local reply = AIMessage.create(8, agent:getId(), agent:getId(), 1)
        reply:setString(0, 'wake')
        ai:sendMessage(reply, 50)
        return true
    elseif message:getId() == 8 then
        machine:setState('run')
    end
    return false
end

ai = Game.getInstance():getAIController()
agent = AIAgent.create()
node:setAgent(agent)
machine = agent:getStateMachine()
for _, id in ipairs({'idle', 'run'}) do
    local state = machine:addState(id)
    state:addScriptCallback('enter', 'onEnter')
    state:addScriptCallback('exit', 'onExit')
    state:addScriptCallback('update', 'onUpdate')
end
agent:addScriptCallback('message', 'scripts/ai.lua#onMessage')
machine:setState('idle')
)";

class AIScriptTest : public ScriptFixture
{
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        // The first frame measures no time; the scenario starts on a running game.
        frame();
        node = Node::create("scout");
    }

    void TearDown() override { node->release(); }

    /** The scenario's frames and message 7, once the agent has started. */
    void drive()
    {
        frame(16.0);
        AIMessage* message = AIMessage::create(7, "base", "scout", 0);
        game->getAIController()->sendMessage(message);
        frame(49.0);
        frame(1.0);
    }

    Node* node = nullptr;
};

// The same scenario through native listeners.
class NativeScout : public AIAgent::Listener, public AIState::Listener
{
public:
    explicit NativeScout(AIAgent* agent) : _agent(agent) {}

    void stateEnter(AIAgent* agent, AIState* state) override { note({"enter", agent->getId(), state->getId()}); }
    void stateExit(AIAgent* agent, AIState* state) override { note({"exit", agent->getId(), state->getId()}); }
    void stateUpdate(AIAgent* agent, AIState* state, float elapsedTime) override
    {
        char elapsed[32];
        std::snprintf(elapsed, sizeof(elapsed), "%g", elapsedTime);
        note({"update", agent->getId(), state->getId(), elapsed});
    }

    bool messageReceived(AIMessage* message) override
    {
        note({"message", std::to_string(message->getId()), message->getSender()});
        if (message->getId() == 7)
        {
            AIMessage* reply = AIMessage::create(8, _agent->getId(), _agent->getId(), 1);
            reply->setString(0, "wake");
            Game::getInstance()->getAIController()->sendMessage(reply, 50.0f);
            return true;
        }
        if (message->getId() == 8)
            _agent->getStateMachine()->setState("run");
        return false;
    }

    std::string notes;

private:
    void note(std::initializer_list<std::string> parts)
    {
        std::string line;
        for (const std::string& part : parts)
            line += (line.empty() ? "" : " ") + part;
        notes += line + ";";
    }

    AIAgent* _agent;
};

TEST_F(AIScriptTest, AScriptedAgentMeetsTheSameEventsInTheSameOrderAsANativeOne)
{
    const std::string expected = "enter scout idle;message 0 scout;"
                                 "update scout idle 16;"
                                 "message 7 base;"
                                 "update scout idle 49;"
                                 "message 8 scout;exit scout idle;enter scout run;message 0 scout;"
                                 "update scout run 1;";

    // Native first, on its own node; its agent leaves with the node.
    {
        Node* nativeNode = Node::create("scout");
        AIAgent* agent = AIAgent::create();
        NativeScout scout(agent);
        agent->setListener(&scout);
        nativeNode->setAgent(agent);
        for (const char* id : {"idle", "run"})
            agent->getStateMachine()->addState(id)->setListener(&scout);
        agent->getStateMachine()->setState("idle");
        drive();
        EXPECT_EQ(scout.notes, expected);
        nativeNode->release();
        agent->release();
    }

    LogCapture log;
    files.write("scripts/ai.lua", SCRIPT);
    // The node reaches the script as an engine callback hands it over: borrowed.
    lua("function share(n) node = n end");
    scripts->executeFunction<void>("share", "<Node>", node);
    scripts->loadScript("scripts/ai.lua");
    drive();
    EXPECT_EQ(notes(), expected);
    EXPECT_TRUE(log.warnings().empty()) << log.text();
    EXPECT_TRUE(log.errors().empty()) << log.text();

    // The script's agent, held by the script, the node and the controller once the
    // objects the events handed to the script are collected.
    AIAgent* agent = node->getAgent();
    ASSERT_NE(agent, nullptr);
    lua("collectgarbage()");
    EXPECT_EQ(agent->getRefCount(), 3u);
    lua("agent = nil machine = nil collectgarbage()");
    EXPECT_EQ(agent->getRefCount(), 2u);
}

}
