// Script events fire on hot paths (a transform on every move): one that has no
// callback must cost no allocation, even with a script controller running.
// Here beside the GL tests because their program counts allocations.
#include "scene/Node.h"

#include "AllocationCount.h"
#include "TestGame.h"

#include <gtest/gtest.h>

class ScriptTargetAllocation : public gameplay::test::GameFixture
{
};

TEST_F(ScriptTargetAllocation, AMoveWithoutScriptCallbacksAllocatesNothing)
{
    ASSERT_EQ(run(), 0);
    ASSERT_NE(game->getScriptController(), nullptr);
    gameplay::Node* node = gameplay::Node::create("mover");
    node->translateX(1.0f);
    unsigned long allocations = 0;
    {
        gameplay::test::AllocationCount count;
        for (int i = 0; i < 10; ++i)
            node->translateX(1.0f);
        allocations = count.allocations();
    }
    EXPECT_EQ(allocations, 0u);
    node->release();
}

// Every node declares its event: a large scene's first load made several
// allocations a node for it.
TEST(ScriptTargetEvents, ANodeIsMadeWithOneAllocation)
{
    unsigned long allocations = 0;
    gameplay::Node* node = nullptr;
    {
        gameplay::test::AllocationCount count;
        node = gameplay::Node::create("n12345");
        allocations = count.allocations();
    }
    EXPECT_EQ(allocations, 1u) << "the node itself";
    node->release();
}
