#ifndef GAMEPLAY_TEST_AIFIXTURE_H_
#define GAMEPLAY_TEST_AIFIXTURE_H_

#include "TestGame.h"

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace gameplay
{
namespace test
{

/**
 * Records the messages an agent gets into a game's calls, as
 * "<name> got <id>" plus " <text>" when parameter 0 is a text (a state
 * change names its state so), and answers with handles.
 */
class AgentEvents : public AIAgent::Listener
{
public:
    AgentEvents(TestGame* game, const std::string& name) : _game(game), _name(name) {}

    bool messageReceived(AIMessage* message) override
    {
        std::string line = _name + " got " + std::to_string(message->getId());
        if (message->getParameterCount() > 0 && message->getParameterType(0) == AIMessage::STRING)
            line += std::string(" ") + message->getString(0);
        _game->record(line);
        if (onMessage)
            onMessage(message);
        return handles;
    }

    bool handles = false;
    std::function<void(AIMessage*)> onMessage;

private:
    TestGame* _game;
    std::string _name;
};

/**
 * Records what a state reports into a game's calls: "<agent> enter <state>",
 * "<agent> exit <state>", "<agent> update <state> <ms>", the agent named by
 * its id ("" without a node) and the default state as "''"; then calls the
 * hook of that operation, if any.
 */
class StateEvents : public AIState::Listener
{
public:
    explicit StateEvents(TestGame* game) : _game(game) {}

    void stateEnter(AIAgent* agent, AIState* state) override
    {
        record(agent, "enter", state, "");
        if (onEnter)
            onEnter(agent, state);
    }
    void stateExit(AIAgent* agent, AIState* state) override
    {
        record(agent, "exit", state, "");
        if (onExit)
            onExit(agent, state);
    }
    void stateUpdate(AIAgent* agent, AIState* state, float elapsedTime) override
    {
        char ms[32];
        std::snprintf(ms, sizeof(ms), " %g", elapsedTime);
        record(agent, "update", state, ms);
        if (onUpdate)
            onUpdate(agent, state);
    }

    std::function<void(AIAgent*, AIState*)> onEnter;
    std::function<void(AIAgent*, AIState*)> onExit;
    std::function<void(AIAgent*, AIState*)> onUpdate;

private:
    void record(AIAgent* agent, const char* what, AIState* state, const char* tail)
    {
        const std::string id = state->getId();
        _game->record(std::string(agent ? agent->getId() : "?") + " " + what + " " + (id.empty() ? "''" : id) +
                      tail);
    }

    TestGame* _game;
};

/**
 * A started game (first frame run, calls taken) whose AI controller is ai.
 * agentOn(id) makes a node of that id carrying a new agent; the node holds
 * the agent and the fixture holds the node until the test ends. Every state
 * made through state() reports to events, every agent made through
 * agentOn() to its own AgentEvents named by the id (listener(agent)).
 */
class AIFixture : public GameFixture
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(run(), 0);
        frame();
        game->take();
        ai = game->getAIController();
    }

    void TearDown() override { releaseNodes(); }

    /** Releases the nodes agentOn made, which lets their agents go. */
    void releaseNodes()
    {
        for (Node* node : nodes)
            node->release();
        nodes.clear();
    }

    AIAgent* agentOn(const char* id)
    {
        Node* node = Node::create(id);
        nodes.push_back(node);
        AIAgent* agent = AIAgent::create();
        node->setAgent(agent);
        agent->release();
        listen(agent, id);
        return agent;
    }

    /** Gives the agent a recording listener under name. */
    AgentEvents& listen(AIAgent* agent, const std::string& name)
    {
        std::unique_ptr<AgentEvents>& events = _agentEvents[agent];
        events.reset(new AgentEvents(game.get(), name));
        agent->setListener(events.get());
        return *events;
    }

    /** The listener listen() gave the agent. */
    AgentEvents& listener(AIAgent* agent) { return *_agentEvents.at(agent); }

    /** Adds a state of id to the agent's machine, reporting to events. */
    AIState* state(AIAgent* agent, const char* id)
    {
        AIState* state = agent->getStateMachine()->addState(id);
        state->setListener(&events);
        return state;
    }

    /** A message sent with delay from "sender" to receiver, with a text parameter when text is given. */
    void send(unsigned int id, const char* receiver, float delay = 0.0f, const char* text = nullptr)
    {
        AIMessage* message = AIMessage::create(id, "sender", receiver, text ? 1 : 0);
        if (text)
            message->setString(0, text);
        ai->sendMessage(message, delay);
    }

    AIController* ai = nullptr;
    std::vector<Node*> nodes;
    StateEvents events{game.get()};

private:
    std::map<AIAgent*, std::unique_ptr<AgentEvents>> _agentEvents;
};

}
}

#endif
