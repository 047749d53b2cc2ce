#include "ai/AIController.h"

#include "AIFixture.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace gameplay;
using gameplay::test::AIFixture;
using gameplay::test::LogCapture;

namespace
{

using Strings = std::vector<std::string>;

class AIControllerTest : public AIFixture
{
};

TEST_F(AIControllerTest, ANamedMessageReachesItsAgentOrIsReportedAndFreed)
{
    agentOn("scout");
    agentOn("base");
    LogCapture log;
    send(1, "base");
    send(2, "Base");
    EXPECT_EQ(game->take(), Strings{"base got 1"});
    // The undeliverable message is freed all the same: the leak checker watches.
    EXPECT_EQ(log.warnings(), Strings{"sendMessage -- Failed to locate AIAgent for message recipient: Base"});
}

TEST_F(AIControllerTest, AnEmptyReceiverIsOfferedInListOrderUntilAnAgentHandlesIt)
{
    // The newest agent heads the list.
    AIAgent* a = agentOn("a");
    AIAgent* b = agentOn("b");
    agentOn("c");
    send(1, "");
    EXPECT_EQ(game->take(), (Strings{"c got 1", "b got 1", "a got 1"}));

    listener(b).handles = true;
    send(2, "");
    EXPECT_EQ(game->take(), (Strings{"c got 2", "b got 2"}));

    // A disabled agent still hears broadcasts: it is listed, only not updated.
    listener(b).handles = false;
    a->setEnabled(false);
    send(3, "");
    EXPECT_EQ(game->take(), (Strings{"c got 3", "b got 3", "a got 3"}));
}

TEST_F(AIControllerTest, WhilePausedQueuedMessagesWaitAndAgentsIdleButImmediateMessagesArrive)
{
    AIAgent* agent = agentOn("a");
    agent->getStateMachine()->setState(state(agent, "idle"));
    game->take();

    send(1, "a", 10.0f);
    game->pause();
    clock.advance(50.0);
    ai->update(16.0f);
    EXPECT_TRUE(game->take().empty());
    send(2, "a");
    EXPECT_EQ(game->take(), Strings{"a got 2"});

    // The paused time does not count: one frame later the message is due.
    game->resume();
    frame(16.0);
    const Strings calls = game->take();
    EXPECT_EQ(Strings(calls.begin(), calls.begin() + 2), (Strings{"a got 1", "a update idle 16"}));
}

TEST_F(AIControllerTest, ADelayedMessageIsDueAtItsGameTime)
{
    agentOn("a");
    send(1, "a", 100.0f);
    EXPECT_TRUE(game->take().empty());
    clock.advance(99.0);
    ai->update(99.0f);
    EXPECT_TRUE(game->take().empty());
    clock.advance(1.0);
    ai->update(1.0f);
    EXPECT_EQ(game->take(), Strings{"a got 1"});
    ai->update(0.0f);
    EXPECT_TRUE(game->take().empty());
}

TEST_F(AIControllerTest, DueMessagesLeaveTheQueueBeforeAnyIsDelivered)
{
    AIAgent* a = agentOn("a");
    // Queue: 3 (due at 30), 2 (due at 10), 1 (due at 20); newest first.
    send(1, "a", 20.0f);
    send(2, "a", 10.0f);
    send(3, "a", 30.0f);

    // The head leaves alone at 10; the next message becomes the head.
    clock.advance(10.0);
    ai->update(10.0f);
    EXPECT_EQ(game->take(), Strings{"a got 2"});

    // At 30 both are due and are delivered in queue order. The first
    // delivery queues a message at the head, which the walk must neither
    // deliver nor lose.
    listener(a).onMessage = [this](AIMessage* message) {
        if (message->getId() == 3)
            send(4, "a", 5.0f);
    };
    clock.advance(20.0);
    ai->update(20.0f);
    EXPECT_EQ(game->take(), (Strings{"a got 3", "a got 1"}));
    clock.advance(5.0);
    ai->update(5.0f);
    EXPECT_EQ(game->take(), Strings{"a got 4"});
}

TEST_F(AIControllerTest, EnabledAgentsAreUpdatedInListOrder)
{
    AIAgent* a = agentOn("a");
    AIAgent* b = agentOn("b");
    a->getStateMachine()->setState(state(a, "walk"));
    b->getStateMachine()->setState(state(b, "walk"));
    game->take();

    ai->update(16.0f);
    EXPECT_EQ(game->take(), (Strings{"b update walk 16", "a update walk 16"}));

    // Disabled: listed and found, not updated.
    b->setEnabled(false);
    EXPECT_FALSE(b->isEnabled());
    EXPECT_EQ(ai->findAgent("b"), b);
    ai->update(16.0f);
    EXPECT_EQ(game->take(), Strings{"a update walk 16"});
}

TEST_F(AIControllerTest, RemovingAndReAddingKeepTheListAndTheReferences)
{
    AIAgent* a = agentOn("a");
    AIAgent* b = agentOn("b");
    EXPECT_EQ(b->getRefCount(), 2u);

    // Already listed: no second entry, no second reference.
    ai->addAgent(b);
    EXPECT_EQ(b->getRefCount(), 2u);
    send(1, "");
    EXPECT_EQ(game->take(), (Strings{"b got 1", "a got 1"}));

    // An agent that is not listed is ignored.
    AIAgent* stranger = AIAgent::create();
    ai->removeAgent(stranger);
    ai->removeAgent(nullptr);
    EXPECT_EQ(stranger->getRefCount(), 1u);

    // Removing the head leaves its successor at the head.
    ai->removeAgent(b);
    EXPECT_EQ(b->getRefCount(), 1u);
    EXPECT_EQ(ai->findAgent("b"), nullptr);
    send(2, "");
    EXPECT_EQ(game->take(), Strings{"a got 2"});
    ai->removeAgent(b);
    EXPECT_EQ(b->getRefCount(), 1u);

    // A nodeless agent can be listed too; its id is empty.
    ai->addAgent(stranger);
    EXPECT_EQ(stranger->getRefCount(), 2u);
    EXPECT_EQ(ai->findAgent(""), stranger);
    EXPECT_EQ(ai->findAgent("a"), a);
    EXPECT_EQ(ai->findAgent(nullptr), nullptr);
    ai->removeAgent(stranger);
    stranger->release();
}

TEST_F(AIControllerTest, FinalizeReleasesTheAgentsAndFreesTheQueue)
{
    AIController controller;
    AIAgent* agent = AIAgent::create();
    controller.addAgent(agent);
    controller.sendMessage(AIMessage::create(1, "x", "y", 1), 100.0f);
    controller.sendMessage(AIMessage::create(2, "x", "", 0), 200.0f);
    EXPECT_EQ(agent->getRefCount(), 2u);
    controller.finalize();
    EXPECT_EQ(agent->getRefCount(), 1u);
    controller.finalize();

    // The controller's list is gone: a new one can take the agent.
    AIController other;
    other.addAgent(agent);
    EXPECT_EQ(agent->getRefCount(), 2u);
    agent->release();
    // Deleted without finalize, the controller still lets its agents go.
}

// Finalized by a delivery of its own update, the controller delivers no more
// of the messages that were due and updates no agent: they went with it.
TEST_F(AIControllerTest, FinalizedDuringADeliveryTheUpdateStopsThere)
{
    AIAgent* a = agentOn("a");
    agentOn("b");
    a->getStateMachine()->setState(state(a, "walk"));
    // Queued newest first: a's is delivered first.
    send(1, "b", 5.0f);
    send(2, "a", 5.0f);
    game->take();
    listener(a).onMessage = [this](AIMessage*) { ai->finalize(); };

    LogCapture log;
    clock.advance(10.0);
    ai->update(10.0f);
    EXPECT_EQ(game->take(), Strings{"a got 2"});
    EXPECT_TRUE(log.warnings().empty()) << log.text();
    EXPECT_EQ(ai->findAgent("b"), nullptr);
}

TEST_F(AIControllerTest, ANullMessageIsIgnored)
{
    agentOn("a");
    ai->sendMessage(nullptr);
    ai->sendMessage(nullptr, 10.0f);
    clock.advance(10.0);
    ai->update(10.0f);
    EXPECT_TRUE(game->take().empty());
}

// Agents that leave or join while the controller walks its list.
TEST_F(AIControllerTest, AnUpdateWalkSkipsAgentsRemovedDuringItAndLeavesNewOnesForTheNextFrame)
{
    struct Case
    {
        const char* name;
        // Which agent b's update detaches: "b" itself or "a", the one after it.
        const char* detached;
        Strings updated;
    };
    const Case cases[] = {
        {"itself", "b", {"c update go 16", "b update go 16", "a update go 16"}},
        {"the next agent", "a", {"c update go 16", "b update go 16"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AIAgent* a = agentOn("a");
        AIAgent* b = agentOn("b");
        AIAgent* cAgent = agentOn("c");
        for (AIAgent* agent : {a, b, cAgent})
            agent->getStateMachine()->setState(state(agent, "go"));
        game->take();

        events.onUpdate = [&](AIAgent* agent, AIState*) {
            if (std::string(agent->getId()) != "b")
                return;
            // The node's and the controller's references are the last ones.
            ai->findAgent(c.detached)->getNode()->setAgent(nullptr);
            AIAgent* newcomer = agentOn("d");
            newcomer->getStateMachine()->setState(state(newcomer, "go"));
        };
        ai->update(16.0f);
        events.onUpdate = nullptr;
        Strings calls = game->take();
        calls.erase(std::remove_if(calls.begin(), calls.end(),
                                   [](const std::string& line) { return line.compare(0, 2, "d ") == 0; }),
                    calls.end());
        EXPECT_EQ(calls, c.updated);

        // The newcomer runs from the next frame on; the detached agent is gone.
        ai->update(16.0f);
        const Strings next = game->take();
        EXPECT_EQ(next.front(), "d update go 16");
        EXPECT_EQ(ai->findAgent(c.detached), nullptr);

        releaseNodes();
    }
}

TEST_F(AIControllerTest, ABroadcastFromAnUpdateReachesTheAgentsListedWhenItIsSent)
{
    AIAgent* a = agentOn("a");
    AIAgent* b = agentOn("b");
    for (AIAgent* agent : {a, b})
        agent->getStateMachine()->setState(state(agent, "go"));
    game->take();

    // b's update lists a newcomer, takes a off and broadcasts: the message
    // sees the list as it is then, the running update the list it started with.
    events.onUpdate = [&](AIAgent* agent, AIState*) {
        if (std::string(agent->getId()) != "b")
            return;
        AIAgent* newcomer = agentOn("d");
        newcomer->getStateMachine()->setState(state(newcomer, "go"));
        a->getNode()->setAgent(nullptr);
        send(1, "");
    };
    ai->update(16.0f);
    events.onUpdate = nullptr;
    EXPECT_EQ(game->take(), (Strings{"b update go 16", "d enter go", "d got 0 go", "d got 1", "b got 1"}));
    EXPECT_EQ(ai->findAgent("a"), nullptr);

    ai->update(16.0f);
    EXPECT_EQ(game->take(), (Strings{"d update go 16", "b update go 16"}));
}

TEST_F(AIControllerTest, ABroadcastGoesOnPastAnAgentThatLeavesAndSkipsOneThatWasTakenOff)
{
    struct Case
    {
        const char* name;
        // Which agent b's handler takes off its node: "b" itself or "a", the one after it.
        const char* detached;
        Strings offered;
    };
    const Case cases[] = {
        {"itself", "b", {"c got 1", "b got 1", "a got 1"}},
        {"the next agent", "a", {"c got 1", "b got 1"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        agentOn("a");
        AIAgent* b = agentOn("b");
        agentOn("c");
        // The node's and the controller's references are the last ones.
        listener(b).onMessage = [this, &c](AIMessage*) { ai->findAgent(c.detached)->getNode()->setAgent(nullptr); };
        send(1, "");
        EXPECT_EQ(game->take(), c.offered);
        EXPECT_EQ(ai->findAgent(c.detached), nullptr);

        releaseNodes();
    }
}

}

// 20,000 agents let go in the order they came, then every other one of a
// second 20,000 (the list's head first, then its middle): each leaves without
// a walk of the list, and the agents left stay listed in order.
TEST_F(AIControllerTest, ManyAgentsLeaveInAnyOrder)
{
    const int count = 20000;
    std::vector<Node*> first;
    std::vector<Node*> second;
    for (int round = 0; round < 2; ++round)
    {
        for (int i = 0; i < count; ++i)
        {
            Node* node = Node::create((std::string(round ? "b" : "a") + std::to_string(i)).c_str());
            AIAgent* agent = AIAgent::create();
            node->setAgent(agent);
            agent->release();
            (round ? second : first).push_back(node);
        }
    }
    for (Node* node : first)
        node->release();
    for (int i = count - 1; i >= 0; i -= 2)
    {
        second[static_cast<size_t>(i)]->release();
        second[static_cast<size_t>(i)] = nullptr;
    }
    EXPECT_EQ(ai->findAgent("a0"), nullptr);
    EXPECT_EQ(ai->findAgent("b1"), nullptr);
    ASSERT_NE(ai->findAgent("b0"), nullptr);
    EXPECT_EQ(ai->findAgent("b0"), second[0]->getAgent());

    // A broadcast no agent handles is offered to every one left, newest first.
    std::vector<std::string> offered;
    for (Node* node : second)
    {
        if (!node)
            continue;
        gameplay::test::AgentEvents& events = listen(node->getAgent(), node->getId());
        events.onMessage = [&offered, node](AIMessage*) { offered.push_back(node->getId()); };
    }
    send(1, "");
    ASSERT_EQ(offered.size(), static_cast<size_t>(count / 2));
    EXPECT_EQ(offered.front(), "b" + std::to_string(count - 2));
    EXPECT_EQ(offered.back(), "b0");
    for (Node* node : second)
    {
        if (node)
            node->release();
    }
    game->take();
}
