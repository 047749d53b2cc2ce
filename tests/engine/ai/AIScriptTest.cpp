#include "ai/AIAgent.h"
#include "script/ScriptUtil.h"

#include "LogCapture.h"
#include "ScriptFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace gameplay;
using gameplay::test::LogCapture;
using gameplay::test::ScriptFixture;

namespace
{

using Strings = std::vector<std::string>;

// The few script functions the scenario below calls, registered by hand in
// the binding scheme's shape (objects as LuaObject userdata under their
// class's metatable) until the generated AI bindings replace them.
namespace wrap
{

template <class T>
T* self(lua_State* state, int index, const char* type)
{
    return static_cast<T*>(static_cast<ScriptUtil::LuaObject*>(luaL_checkudata(state, index, type))->instance);
}

int push(lua_State* state, void* object, const char* type, bool owned = false)
{
    if (!object)
    {
        lua_pushnil(state);
        return 1;
    }
    auto* userdata = static_cast<ScriptUtil::LuaObject*>(lua_newuserdata(state, sizeof(ScriptUtil::LuaObject)));
    userdata->instance = object;
    userdata->owned = owned;
    luaL_getmetatable(state, type);
    lua_setmetatable(state, -2);
    return 1;
}

int agentCreate(lua_State* state)
{
    return push(state, AIAgent::create(), "AIAgent", true);
}

int agentCollect(lua_State* state)
{
    auto* userdata = static_cast<ScriptUtil::LuaObject*>(luaL_checkudata(state, 1, "AIAgent"));
    if (userdata->owned)
        static_cast<AIAgent*>(userdata->instance)->release();
    return 0;
}

int agentGetId(lua_State* state)
{
    lua_pushstring(state, self<AIAgent>(state, 1, "AIAgent")->getId());
    return 1;
}

int agentGetStateMachine(lua_State* state)
{
    return push(state, self<AIAgent>(state, 1, "AIAgent")->getStateMachine(), "AIStateMachine");
}

int agentAddScriptCallback(lua_State* state)
{
    self<AIAgent>(state, 1, "AIAgent")->addScriptCallback(luaL_checkstring(state, 2), luaL_checkstring(state, 3));
    return 0;
}

int machineAddState(lua_State* state)
{
    return push(state, self<AIStateMachine>(state, 1, "AIStateMachine")->addState(luaL_checkstring(state, 2)),
                "AIState");
}

int machineSetState(lua_State* state)
{
    return push(state, self<AIStateMachine>(state, 1, "AIStateMachine")->setState(luaL_checkstring(state, 2)),
                "AIState");
}

int stateGetId(lua_State* state)
{
    lua_pushstring(state, self<AIState>(state, 1, "AIState")->getId());
    return 1;
}

int stateAddScriptCallback(lua_State* state)
{
    self<AIState>(state, 1, "AIState")->addScriptCallback(luaL_checkstring(state, 2), luaL_checkstring(state, 3));
    return 0;
}

int messageCreate(lua_State* state)
{
    return push(state,
                AIMessage::create(static_cast<unsigned int>(luaL_checkunsigned(state, 1)), luaL_checkstring(state, 2),
                                  luaL_checkstring(state, 3), static_cast<unsigned int>(luaL_checkunsigned(state, 4))),
                "AIMessage");
}

int messageGetId(lua_State* state)
{
    lua_pushunsigned(state, self<AIMessage>(state, 1, "AIMessage")->getId());
    return 1;
}

int messageGetSender(lua_State* state)
{
    lua_pushstring(state, self<AIMessage>(state, 1, "AIMessage")->getSender());
    return 1;
}

int messageSetString(lua_State* state)
{
    self<AIMessage>(state, 1, "AIMessage")
        ->setString(static_cast<unsigned int>(luaL_checkunsigned(state, 2)), luaL_checkstring(state, 3));
    return 0;
}

int controllerSendMessage(lua_State* state)
{
    self<AIController>(state, 1, "AIController")
        ->sendMessage(self<AIMessage>(state, 2, "AIMessage"), static_cast<float>(luaL_optnumber(state, 3, 0.0)));
    return 0;
}

int nodeSetAgent(lua_State* state)
{
    self<Node>(state, 1, "Node")->setAgent(self<AIAgent>(state, 2, "AIAgent"));
    return 0;
}

void registerAll()
{
    const luaL_Reg agentMembers[] = {{"getId", agentGetId},
                                     {"getStateMachine", agentGetStateMachine},
                                     {"addScriptCallback", agentAddScriptCallback},
                                     {nullptr, nullptr}};
    const luaL_Reg agentStatics[] = {{"create", agentCreate}, {nullptr, nullptr}};
    ScriptUtil::registerClass("AIAgent", agentMembers, nullptr, agentCollect, agentStatics);

    const luaL_Reg machineMembers[] = {{"addState", machineAddState}, {"setState", machineSetState}, {nullptr, nullptr}};
    ScriptUtil::registerClass("AIStateMachine", machineMembers, nullptr, nullptr, nullptr);

    const luaL_Reg stateMembers[] = {
        {"getId", stateGetId}, {"addScriptCallback", stateAddScriptCallback}, {nullptr, nullptr}};
    ScriptUtil::registerClass("AIState", stateMembers, nullptr, nullptr, nullptr);

    const luaL_Reg messageMembers[] = {
        {"getId", messageGetId}, {"getSender", messageGetSender}, {"setString", messageSetString}, {nullptr, nullptr}};
    const luaL_Reg messageStatics[] = {{"create", messageCreate}, {nullptr, nullptr}};
    ScriptUtil::registerClass("AIMessage", messageMembers, nullptr, nullptr, messageStatics);

    const luaL_Reg controllerMembers[] = {{"sendMessage", controllerSendMessage}, {nullptr, nullptr}};
    ScriptUtil::registerClass("AIController", controllerMembers, nullptr, nullptr, nullptr);

    const luaL_Reg nodeMembers[] = {{"setAgent", nodeSetAgent}, {nullptr, nullptr}};
    ScriptUtil::registerClass("Node", nodeMembers, nullptr, nullptr, nullptr);
}

}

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
        wrap::registerAll();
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
    wrap::push(state, node, "Node");
    lua_setglobal(state, "node");
    wrap::push(state, game->getAIController(), "AIController");
    lua_setglobal(state, "ai");
    scripts->loadScript("scripts/ai.lua");
    drive();
    EXPECT_EQ(notes(), expected);
    EXPECT_TRUE(log.warnings().empty()) << log.text();
    EXPECT_TRUE(log.errors().empty()) << log.text();

    // The script's agent, held by the script, the node and the controller.
    AIAgent* agent = node->getAgent();
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->getRefCount(), 3u);
    lua("agent = nil machine = nil collectgarbage()");
    EXPECT_EQ(agent->getRefCount(), 2u);
}

}
