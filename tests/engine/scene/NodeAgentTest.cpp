/*
 * Follows who holds an AI agent while it is attached to nodes, replaced, moved between them and
 * let go. The fixture starts the game first, so attaching an agent also lists it with the
 * controller, which finds it by the id of its node. The reference count shows each holder coming
 * and going. The last test has no game and so no controller, which leaves the creator and the node
 * as the only holders.
 */
#include "scene/Node.h"

#include "ai/AIAgent.h"
#include "ai/AIController.h"

#include "TestGame.h"

#include <gtest/gtest.h>

using namespace gameplay;

namespace
{

class NodeAgentTest : public gameplay::test::GameFixture
{
protected:
    void SetUp() override
    {
        // A failed assertion leaves SetUp early and gtest then skips the test body, so no test
        // runs with ai unset.
        ASSERT_EQ(run(), 0);
        ai = game->getAIController();
    }

    AIController* ai = nullptr;
};

TEST_F(NodeAgentTest, AttachingListsTheAgentAndDetachingLetsItGo)
{
    Node* node = Node::create("scout");
    AIAgent* agent = AIAgent::create();
    node->setAgent(agent);
    EXPECT_EQ(node->getAgent(), agent);
    EXPECT_EQ(agent->getNode(), node);
    EXPECT_EQ(ai->findAgent("scout"), agent);
    // The creator's, the node's and the controller's.
    EXPECT_EQ(agent->getRefCount(), 3u);

    // Setting the agent the node already has must neither add a reference nor detach it.
    node->setAgent(agent);
    EXPECT_EQ(agent->getRefCount(), 3u);

    AIAgent* next = AIAgent::create();
    node->setAgent(next);
    EXPECT_EQ(agent->getNode(), nullptr);
    // Replacing drops two of the three references, the node's and the controller's, and leaves the
    // creator's.
    EXPECT_EQ(agent->getRefCount(), 1u);
    EXPECT_EQ(ai->findAgent("scout"), next);

    node->setAgent(nullptr);
    EXPECT_EQ(node->getAgent(), nullptr);
    EXPECT_EQ(next->getNode(), nullptr);
    EXPECT_EQ(next->getRefCount(), 1u);
    EXPECT_EQ(ai->findAgent("scout"), nullptr);

    // The node's destructor lets its agent go the same way.
    node->setAgent(agent);
    node->release();
    EXPECT_EQ(agent->getNode(), nullptr);
    EXPECT_EQ(agent->getRefCount(), 1u);
    EXPECT_EQ(ai->findAgent("scout"), nullptr);
    agent->release();
    next->release();
}

TEST_F(NodeAgentTest, AnAgentMovesToTheNodeThatTakesItLast)
{
    Node* first = Node::create("first");
    Node* second = Node::create("second");
    AIAgent* agent = AIAgent::create();
    first->setAgent(agent);
    second->setAgent(agent);
    EXPECT_EQ(first->getAgent(), nullptr);
    EXPECT_EQ(second->getAgent(), agent);
    EXPECT_EQ(agent->getNode(), second);
    // The move swaps the first node's reference for the second's; a count of 4 would mean the
    // first still held on.
    EXPECT_EQ(agent->getRefCount(), 3u);

    // The first node's end no longer touches the agent.
    first->release();
    EXPECT_EQ(agent->getNode(), second);
    EXPECT_EQ(ai->findAgent("second"), agent);
    second->release();
    agent->release();
}

TEST_F(NodeAgentTest, ClonesGetNoAgent)
{
    Node* node = Node::create("scout");
    AIAgent* agent = AIAgent::create();
    node->setAgent(agent);
    Node* copy = node->clone();
    EXPECT_EQ(copy->getAgent(), nullptr);
    EXPECT_EQ(ai->findAgent("scout"), agent);
    EXPECT_EQ(agent->getRefCount(), 3u);
    copy->release();
    node->release();
    agent->release();
}

TEST_F(NodeAgentTest, ANodeOutlivingTheGamesShutdownStillLetsItsAgentGo)
{
    Node* node = Node::create("scout");
    AIAgent* agent = AIAgent::create();
    node->setAgent(agent);
    // From here only the node and the controller hold the agent.
    agent->release();

    // Shutdown finalizes and deletes the controller: its reference is gone, the node's stays.
    Platform::shutdownInternal();
    EXPECT_EQ(game->getAIController(), nullptr);
    EXPECT_EQ(agent->getRefCount(), 1u);
    node->release();
}

TEST(NodeAgentWithoutGameTest, ANodeCarriesAnAgentWithoutAGame)
{
    // A game left over from an earlier test could list the agent and make the count below 3
    // instead of 2.
    ASSERT_EQ(Game::getInstance(), nullptr);
    Node* node = Node::create("scout");
    AIAgent* agent = AIAgent::create();
    node->setAgent(agent);
    EXPECT_EQ(agent->getNode(), node);
    EXPECT_EQ(agent->getRefCount(), 2u);
    node->release();
    EXPECT_EQ(agent->getRefCount(), 1u);
    EXPECT_EQ(agent->getNode(), nullptr);
    agent->release();
}

}
