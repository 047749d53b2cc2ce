#include "scene/ChildBatch.h"

#include "scene/Node.h"

#include "MathExpect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Children given to a node being built: the node and its subtree are told
// once, when the batch closes (or when the enclosing one does), and end as
// dirty as when each child told them.

using gameplay::ChildBatch;
using gameplay::Node;
using gameplay::Transform;
using gameplay::Vector3;
using gameplay::test::expectVector;

namespace
{

// A node whose cache flags can be read, and that counts what it is told.
class ToldNode : public Node, public Transform::Listener
{
public:
    static ToldNode* make(const char* id)
    {
        ToldNode* node = new ToldNode(id);
        node->addListener(node);
        return node;
    }
    void transformChanged(Transform*, long) override { ++told; }
    bool worldDirty() const { return _dirtyBits & NODE_DIRTY_WORLD; }
    bool boundsDirty() const { return _dirtyBits & NODE_DIRTY_BOUNDS; }
    // Reads the world matrix and the sphere, so both are clean.
    void settle() const
    {
        getWorldMatrix();
        getBoundingSphere();
    }

    int told = 0;

private:
    explicit ToldNode(const char* id) : Node(id) {}
    ~ToldNode() override { removeListener(this); }
};

// parent { kept } and three free nodes; released as a whole.
class ChildBatchTest : public ::testing::Test
{
protected:
    ChildBatchTest()
    {
        for (ToldNode** node : {&parent, &kept, &other, &first, &second})
            *node = ToldNode::make("");
        parent->setTranslation(1.0f, 0.0f, 0.0f);
        other->setTranslation(0.0f, 5.0f, 0.0f);
        parent->addChild(kept);
        other->addChild(first);
    }
    ~ChildBatchTest() override
    {
        for (ToldNode* node : {kept, first, second, parent, other})
            node->release();
    }

    void resetTold()
    {
        for (ToldNode* node : {parent, kept, other, first, second})
        {
            node->settle();
            node->told = 0;
        }
    }

    ToldNode* parent;
    ToldNode* kept;
    ToldNode* other;
    ToldNode* first;
    ToldNode* second;
};

}

TEST_F(ChildBatchTest, TheNodeAndItsSubtreeAreToldOnceWhenTheBatchCloses)
{
    resetTold();
    {
        ChildBatch batch(parent);
        parent->addChild(first);
        parent->addChild(second);
        EXPECT_EQ(parent->told, 0) << "not while the batch is open";
        EXPECT_EQ(kept->told, 0);
        EXPECT_EQ(other->told, 1) << "the parent a child leaves is told as ever";
        EXPECT_EQ(first->told, 1) << "so is a child that leaves it";
        EXPECT_TRUE(parent->boundsDirty()) << "a new child dirties the bounds at once";
    }
    EXPECT_EQ(parent->told, 1);
    EXPECT_EQ(kept->told, 1);
    EXPECT_EQ(first->told, 2);
    EXPECT_EQ(second->told, 1);
    for (ToldNode* node : {parent, kept, first, second})
    {
        EXPECT_TRUE(node->worldDirty());
        EXPECT_TRUE(node->boundsDirty());
    }
    expectVector(Vector3(1.0f, 0.0f, 0.0f), first->getTranslationWorld());
    EXPECT_EQ(parent->getChildCount(), 3u);
}

// As a scene file builds a node below another it is building.
TEST(ChildBatchNestingTest, ABatchBelowAnOpenOneLeavesTheTellingToIt)
{
    struct Row
    {
        const char* what;
        bool outerTells;
        int told;
    } rows[] = {
        {"the outer batch tells the whole tree once", true, 1},
        {"an outer batch opened not to tell tells nobody", false, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        ToldNode* top = ToldNode::make("top");
        ToldNode* middle = ToldNode::make("middle");
        ToldNode* leaf = ToldNode::make("leaf");
        top->addChild(middle);
        middle->release();
        top->settle();
        top->told = middle->told = 0;
        {
            ChildBatch outer(top, row.outerTells);
            ChildBatch inner(middle);
            middle->addChild(leaf);
            inner.close();
            inner.close();
            EXPECT_EQ(middle->told, 0);
            EXPECT_EQ(leaf->told, 0);
        }
        EXPECT_EQ(top->told, row.told);
        EXPECT_EQ(middle->told, row.told);
        EXPECT_EQ(leaf->told, row.told);

        // Told again as ever once the batches are closed.
        middle->removeChild(leaf);
        EXPECT_EQ(middle->told, row.told + 1);
        leaf->release();
        top->release();
    }
}

TEST_F(ChildBatchTest, ASecondBatchOnTheSameNodeLeavesTheTellingToTheFirst)
{
    resetTold();
    {
        ChildBatch outer(parent);
        {
            ChildBatch again(parent);
            parent->addChild(second);
        }
        EXPECT_EQ(parent->told, 0);
        parent->addChild(first);
        EXPECT_EQ(parent->told, 0);
    }
    EXPECT_EQ(parent->told, 1);
    EXPECT_EQ(second->told, 1);
}

// A listener told at the close may let go of the node: the batch holds it.
TEST_F(ChildBatchTest, TheNodeMayBeReleasedByWhatTheCloseTells)
{
    struct Releaser : Transform::Listener
    {
        Node* node = nullptr;
        void transformChanged(Transform*, long) override
        {
            if (node)
                node->release();
            node = nullptr;
        }
    } releaser;
    Node* built = Node::create("built");
    built->addListener(&releaser);
    {
        ChildBatch batch(built);
        built->addChild(second);
        releaser.node = built;
    }
    EXPECT_EQ(releaser.node, nullptr);
    EXPECT_EQ(second->getParent(), nullptr) << "the node went, and its children left it";
}
