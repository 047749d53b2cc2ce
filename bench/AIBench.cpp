// The AI controller beside hand loops doing the same work directly:
//
// - one update of 1,000 enabled agents, each in a state with a native
//   listener, beside a loop over the same states making the same state
//   update (the listener's stateUpdate and the state's "update" script event);
// - 100 immediate messages a frame, each made, sent by receiver id among 100
//   agents and destroyed, beside a loop that finds each receiver by the same
//   linear id search over a vector and hands it one reused message.
//
// The difference is what the controller adds: its list walk, the enabled
// test, the agent and machine layers, and the message's life.

#include "ai/AIAgent.h"
#include "ai/AIController.h"
#include "ai/AIMessage.h"
#include "ai/AIState.h"
#include "ai/AIStateMachine.h"
#include "scene/Node.h"

#include "BenchGame.h"
#include "KeptWorld.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

using gameplay::AIAgent;
using gameplay::AIMessage;
using gameplay::AIState;
using gameplay::AIStateMachine;
using gameplay::Node;

namespace
{

const float FRAME_MS = 16.0f;

// A state listener with a little work to do, so the call cannot be dropped.
class Walker : public AIState::Listener
{
public:
    void stateUpdate(AIAgent*, AIState*, float elapsedTime) override { walked += elapsedTime; }

    float walked = 0.0f;
};

// A message listener that counts and handles what it gets.
class Counter : public AIAgent::Listener
{
public:
    bool messageReceived(AIMessage* message) override
    {
        total += message->getId();
        return true;
    }

    unsigned long total = 0;
};

// COUNT agents of the headless game, each on its own node "agent<i>" in a
// state "walk" (reporting to walker) and listening to counter; the nodes
// hold the agents.
template <int COUNT>
struct World
{
    World()
    {
        if (!gameplay::bench::instanceGame())
            return;
        for (int i = 0; i < COUNT; ++i)
        {
            Node* node = Node::create(("agent" + std::to_string(i)).c_str());
            AIAgent* agent = AIAgent::create();
            node->setAgent(agent);
            agent->release();
            agent->setListener(&counter);
            AIState* walk = agent->getStateMachine()->addState("walk");
            walk->setListener(&walker);
            agent->getStateMachine()->setState(walk);
            nodes.push_back(node);
            // The controller's list puts the newest first; so does this one.
            agents.insert(agents.begin(), agent);
        }
    }

    ~World()
    {
        for (Node* node : nodes)
            node->release();
    }

    bool ready() const { return gameplay::bench::instanceGame() && agents.size() == COUNT; }

    gameplay::AIController* controller() { return gameplay::bench::instanceGame()->getAIController(); }

    Walker walker;
    Counter counter;
    std::vector<Node*> nodes;
    std::vector<AIAgent*> agents;
};

const char* const NO_GAME = "the headless game is not the game instance";

const int UPDATED_AGENTS = 1000;
using UpdatedWorld = World<UPDATED_AGENTS>;

void BM_AIControllerUpdate(benchmark::State& state)
{
    UpdatedWorld* world = gameplay::bench::keptWorld<UpdatedWorld>(state, NO_GAME);
    if (!world)
        return;
    gameplay::AIController* controller = world->controller();

    for (auto _ : state)
        controller->update(FRAME_MS);
    benchmark::DoNotOptimize(world->walker.walked);
    state.SetItemsProcessed(state.iterations() * UPDATED_AGENTS);
}
BENCHMARK(BM_AIControllerUpdate)->Unit(benchmark::kMicrosecond);

void BM_AIStateHandLoop(benchmark::State& state)
{
    UpdatedWorld* world = gameplay::bench::keptWorld<UpdatedWorld>(state, NO_GAME);
    if (!world)
        return;
    std::vector<std::pair<AIStateMachine*, AIState*>> states;
    for (AIAgent* agent : world->agents)
        states.emplace_back(agent->getStateMachine(), agent->getStateMachine()->getActiveState());

    for (auto _ : state)
    {
        for (const auto& entry : states)
            entry.second->update(entry.first, FRAME_MS);
    }
    benchmark::DoNotOptimize(world->walker.walked);
    state.SetItemsProcessed(state.iterations() * UPDATED_AGENTS);
}
BENCHMARK(BM_AIStateHandLoop)->Unit(benchmark::kMicrosecond);

const int MESSAGE_AGENTS = 100;
const int MESSAGES_PER_FRAME = 100;
using MessageWorld = World<MESSAGE_AGENTS>;

// The receivers of one frame's messages, spread over the whole list.
std::vector<std::string> receivers()
{
    std::vector<std::string> names;
    for (int i = 0; i < MESSAGES_PER_FRAME; ++i)
        names.push_back("agent" + std::to_string((i * 37) % MESSAGE_AGENTS));
    return names;
}

void BM_AIControllerNamedMessages(benchmark::State& state)
{
    MessageWorld* world = gameplay::bench::keptWorld<MessageWorld>(state, NO_GAME);
    if (!world)
        return;
    gameplay::AIController* controller = world->controller();
    const std::vector<std::string> names = receivers();

    for (auto _ : state)
    {
        for (int i = 0; i < MESSAGES_PER_FRAME; ++i)
        {
            AIMessage* message = AIMessage::create(static_cast<unsigned int>(i), "sender", names[i].c_str(), 1);
            message->setInt(0, i);
            controller->sendMessage(message);
        }
    }
    benchmark::DoNotOptimize(world->counter.total);
    state.SetItemsProcessed(state.iterations() * MESSAGES_PER_FRAME);
}
BENCHMARK(BM_AIControllerNamedMessages)->Unit(benchmark::kMicrosecond);

void BM_AIMessageHandLoop(benchmark::State& state)
{
    MessageWorld* world = gameplay::bench::keptWorld<MessageWorld>(state, NO_GAME);
    if (!world)
        return;
    const std::vector<std::string> names = receivers();
    AIMessage* message = AIMessage::create(0, "sender", "", 1);

    for (auto _ : state)
    {
        for (int i = 0; i < MESSAGES_PER_FRAME; ++i)
        {
            message->setInt(0, i);
            for (AIAgent* agent : world->agents)
            {
                if (std::strcmp(agent->getId(), names[i].c_str()) == 0)
                {
                    agent->processMessage(message);
                    break;
                }
            }
        }
    }
    AIMessage::destroy(message);
    benchmark::DoNotOptimize(world->counter.total);
    state.SetItemsProcessed(state.iterations() * MESSAGES_PER_FRAME);
}
BENCHMARK(BM_AIMessageHandLoop)->Unit(benchmark::kMicrosecond);

}
