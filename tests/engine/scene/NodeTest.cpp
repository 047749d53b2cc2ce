/*
 * Exercises the scene-graph node from outside: child lists and reference counts, cached world
 * matrices, listener calls, bounding spheres, attachments and cloning. Tests build small trees and
 * mostly give up their creating reference once a child has been added, so the parent's reference
 * keeps the child alive and releasing the root frees the tree. Listeners are fixture members or
 * locals that nodes do not own, so they have to exist for as long as a node may call them. Batch
 * tests change transforms between suspendTransformChanged and resumeTransformChanged: matrices
 * read in between are already current, while the listener calls wait for the resume.
 */
#include "scene/Node.h"

#include "scene/Camera.h"
#include "scene/ChildBatch.h"
#include "scene/Light.h"
#include "scene/Scene.h"

#include "LogCapture.h"
#include "MathExpect.h"
#include "SkinFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using gameplay::Camera;
using gameplay::Light;
using gameplay::Matrix;
using gameplay::Model;
using gameplay::Node;
using gameplay::Scene;
using gameplay::Transform;
using gameplay::Vector3;
using gameplay::test::expectVector;
using gameplay::test::LogCapture;

namespace
{

// A node whose cache flags can be read.
class ProbeNode : public Node
{
public:
    // The caller gets the creating reference and has to release it, just as with a node from
    // Node::create.
    static ProbeNode* make(const char* id) { return new ProbeNode(id); }
    // Any set bit under the mask converts to true. Reading the flag recomputes nothing, so a test
    // can look at the cache state without changing it.
    bool worldDirty() const { return _dirtyBits & NODE_DIRTY_WORLD; }
    bool boundsDirty() const { return _dirtyBits & NODE_DIRTY_BOUNDS; }

private:
    explicit ProbeNode(const char* id) : Node(id) {}
};

// Ignores which transform calls it, so a test that must tell nodes apart gives each node its own
// counter.
class Counter : public Transform::Listener
{
public:
    void transformChanged(Transform*, long) override { ++count; }
    int count = 0;
};

// Follows the forward sibling links only, so a broken backward link does not show here. Ids are
// copied into strings and stay valid after the nodes are gone.
std::vector<std::string> childIds(const Node* node)
{
    std::vector<std::string> ids;
    for (Node* child = node->getFirstChild(); child; child = child->getNextSibling())
        ids.push_back(child->getId());
    return ids;
}

// A small tree, released as a whole: root { a { a1, a2 }, b }.
class NodeTreeTest : public ::testing::Test
{
protected:
    // Each child is added before its creating reference is released; the other way round the count
    // would reach zero and the node would be gone before it had a parent. Afterwards the parent's
    // reference is the only one on a, b, a1 and a2, while root keeps its creating one.
    NodeTreeTest()
    {
        root = Node::create("root");
        a = Node::create("a");
        b = Node::create("b");
        a1 = Node::create("a1");
        a2 = Node::create("a2");
        for (Node* n : {a, b})
            root->addChild(n);
        for (Node* n : {a1, a2})
            a->addChild(n);
        for (Node* n : {a, b, a1, a2})
            n->release();
    }
    // A destructor's body runs before its members are destroyed, which is what lets tests leave
    // their counters attached.
    ~NodeTreeTest() override { root->release(); }

    Node* root;
    Node* a;
    Node* b;
    Node* a1;
    Node* a2;
    // Members, so they outlive the nodes: a node tells its listeners when its
    // children go at its destruction.
    Counter counter;
    Counter fromA;
    Counter toB;
};

TEST_F(NodeTreeTest, ChildrenKeepInsertionOrderAndAreRetained)
{
    EXPECT_EQ(childIds(root), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(a->getParent(), root);
    EXPECT_EQ(a1->getRootNode(), root);
    EXPECT_EQ(root->getChildCount(), 2u);
    // The one reference left is root's, since the constructor gave up the creating one.
    EXPECT_EQ(a->getRefCount(), 1u);
}

TEST_F(NodeTreeTest, AddingAnExistingChildChangesNothing)
{
    root->addListener(&counter);
    root->addChild(b);
    EXPECT_EQ(root->getChildCount(), 2u);
    EXPECT_EQ(b->getRefCount(), 1u);
    // Losing a child notifies a parent, so a count of zero also rules out that b was taken out and
    // put back.
    EXPECT_EQ(counter.count, 0);
}

TEST_F(NodeTreeTest, MovingAChildAppendsItAndNotifiesBothParents)
{
    a->addListener(&fromA);
    b->addListener(&toB);
    b->addChild(a2);

    EXPECT_EQ(childIds(a), (std::vector<std::string>{"a1"}));
    EXPECT_EQ(a->getChildCount(), 1u);
    EXPECT_EQ(childIds(b), (std::vector<std::string>{"a2"}));
    EXPECT_EQ(a2->getParent(), b);
    // The new parent's reference replaces the old one. As a held the last reference to a2, the
    // move must not let the count touch zero on the way.
    EXPECT_EQ(a2->getRefCount(), 1u);
    EXPECT_EQ(fromA.count, 1);
    // The parent that loses the child is told exactly once, but the one that gains it may be told
    // more often, so only a lower bound is checked.
    EXPECT_GE(toB.count, 1);
}

TEST_F(NodeTreeTest, RemoveAllChildrenNotifiesOnce)
{
    a->addListener(&counter);
    a->removeAllChildren();
    // Two children go, yet there is one call for the whole clearing and not one for each child.
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(a->getChildCount(), 0u);
    EXPECT_EQ(a->getFirstChild(), nullptr);
}

TEST_F(NodeTreeTest, CyclesAreRefused)
{
    struct Row
    {
        const char* what;
        Node* parent;
        Node* child;
    };
    // The three rows close a loop of one, two and three nodes. In the last, root would go below
    // its own grandchild a1.
    const Row rows[] = {
        {"itself", a, a},
        {"its parent", a1, a},
        {"its grandparent", a1, root},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // A fresh capture for each row keeps the error count at one, whatever earlier rows logged.
        LogCapture log;
        // Count and parent are read before the attempt, because the rows differ: root has no
        // parent, while a has one. A refused call has to leave both as they were.
        const unsigned int refs = row.child->getRefCount();
        Node* oldParent = row.child->getParent();
        row.parent->addChild(row.child);
        // This must be an assertion that ends the test, since the next line indexes the first
        // error.
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_NE(log.errors()[0].find("addChild -- "), std::string::npos);
        EXPECT_EQ(row.child->getParent(), oldParent);
        EXPECT_EQ(row.child->getRefCount(), refs);
    }
    // The refusal has to come before anything is unlinked; otherwise a would be missing from
    // root's list here.
    EXPECT_EQ(childIds(root), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(childIds(a), (std::vector<std::string>{"a1", "a2"}));
    EXPECT_EQ(a1->getChildCount(), 0u);
    // Walks still end.
    EXPECT_EQ(root->findNode("nowhere"), nullptr);
}

// The child list ends where the last removal, move or clearing left it: a
// child added next follows the children that are left, read either way.
TEST(NodeTest, AChildAddedAfterAnyRemovalEndsTheList)
{
    using Ids = std::vector<std::string>;
    // A plain function pointer is enough for the change, since the lambdas capture nothing and get
    // the nodes as arguments. The ids in left are those expected after the change and before
    // "added" joins.
    struct Row
    {
        const char* what;
        void (*change)(Node* parent, Node* other, Scene* scene);
        Ids left;
    };
    const Row rows[] = {
        {"the last removed", [](Node* p, Node*, Scene*) { p->removeChild(p->findNode("c")); }, {"a", "b"}},
        {"the first removed", [](Node* p, Node*, Scene*) { p->removeChild(p->findNode("a")); }, {"b", "c"}},
        {"the middle removed", [](Node* p, Node*, Scene*) { p->removeChild(p->findNode("b")); }, {"a", "c"}},
        {"each removed from the end", [](Node* p, Node*, Scene*) {
             // Empties the list one by one from its end, so the last child changes at each step:
             // c, then b, then a, then none.
             for (const char* id : {"c", "b", "a"})
                 p->removeChild(p->findNode(id));
         }, {}},
        {"all removed at once", [](Node* p, Node*, Scene*) { p->removeAllChildren(); }, {}},
        {"the last moved to another parent", [](Node* p, Node* o, Scene*) { o->addChild(p->findNode("c")); },
         {"a", "b"}},
        {"the last moved to a scene", [](Node* p, Node*, Scene* s) { s->addNode(p->findNode("c")); }, {"a", "b"}},
        {"the last moved back to the end", [](Node* p, Node* o, Scene*) {
             // The pointer stays good through both moves because each new parent takes a
             // reference. Coming back puts c at the end, so the order is a, b, c again.
             Node* c = p->findNode("c");
             o->addChild(c);
             p->addChild(c);
         }, {"a", "b", "c"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        Node* parent = Node::create("parent");
        Node* other = Node::create("other");
        Scene* scene = Scene::create("scene");
        for (const char* id : {"a", "b", "c"})
        {
            Node* child = Node::create(id);
            parent->addChild(child);
            // From here only the parent's reference holds the child, so a row that removes it
            // destroys it, and a row that moves it relies on the new holder's reference.
            child->release();
        }
        row.change(parent, other, scene);
        Node* added = Node::create("added");
        parent->addChild(added);
        added->release();

        // For the row that removes c, this builds a, b, added, and the child count must then be 3.
        Ids expected = row.left;
        expected.push_back("added");
        EXPECT_EQ(childIds(parent), expected);
        EXPECT_EQ(parent->getChildCount(), expected.size());
        // Starts from the new child and inserts at the front, so reading added, b, a gives a, b,
        // added. That checks that the new child was linked behind the true last child and not
        // behind one that has left.
        Ids backwards;
        for (Node* child = added; child; child = child->getPreviousSibling())
            backwards.insert(backwards.begin(), child->getId());
        EXPECT_EQ(backwards, expected);
        // Clones are built by the same appending.
        Node* copy = parent->clone();
        EXPECT_EQ(childIds(copy), expected);
        copy->release();
        scene->release();
        other->release();
        parent->release();
    }
}

TEST(NodeTest, FindByIdTable)
{
    Node* car = Node::create("car");
    Node* wheelFL = Node::create("wheelFL");
    Node* body = Node::create("body");
    Node* wheel = Node::create("wheel");
    car->addChild(wheelFL);
    car->addChild(body);
    body->addChild(wheel);
    for (Node* n : {wheelFL, body, wheel})
        n->release();

    struct Row
    {
        const char* id;
        bool recursive;
        bool exact;
        Node* found;
        unsigned int count;
    };
    // The tree is car { wheelFL, body { wheel } }. An inexact search for "wheel" also accepts
    // "wheelFL": without recursion it finds that one alone, with recursion it counts 2 and returns
    // wheelFL first. The search covers descendants only, so car does not find itself.
    const Row rows[] = {
        {"wheel", false, false, wheelFL, 1}, {"wheel", false, true, nullptr, 0}, {"wheel", true, true, wheel, 1},
        {"wheel", true, false, wheelFL, 2},  {"body", false, true, body, 1},     {"car", true, true, nullptr, 0},
        {"", true, false, wheelFL, 3},       {"", false, false, wheelFL, 2},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string("'") + row.id + "' recursive " + std::to_string(row.recursive) + " exact " +
                     std::to_string(row.exact));
        EXPECT_EQ(car->findNode(row.id, row.recursive, row.exact), row.found);
        // The vector starts with an entry to show that findNodes appends and does not clear. The
        // returned count covers only the new matches, so the size is count + 1 and the first match
        // sits at index 1.
        std::vector<Node*> found{car};
        EXPECT_EQ(car->findNodes(row.id, found, row.recursive, row.exact), row.count);
        EXPECT_EQ(found.size(), row.count + 1);
        if (row.count)
        {
            EXPECT_EQ(found[1], row.found);
        }
    }
    car->release();
}

TEST(NodeTest, WorldMatricesAreCachedAndDirtiedByAncestors)
{
    ProbeNode* root = ProbeNode::make("root");
    ProbeNode* child = ProbeNode::make("child");
    ProbeNode* grandchild = ProbeNode::make("grandchild");
    root->addChild(child);
    child->addChild(grandchild);
    child->release();
    grandchild->release();

    child->setTranslation(0.0f, 1.0f, 0.0f);
    grandchild->setScale(2.0f);
    // Only the root is asked, but the flags of both descendants are clean afterwards.
    root->getWorldMatrix();
    // One recomputation refreshes the subtree.
    EXPECT_FALSE(child->worldDirty());
    EXPECT_FALSE(grandchild->worldDirty());

    root->setTranslation(10.0f, 0.0f, 0.0f);
    // The flag goes down through child to grandchild as soon as root is changed, before any matrix
    // is read.
    EXPECT_TRUE(grandchild->worldDirty());
    // The root's x of 10 and the child's y of 1 add up. The grandchild's scale of 2 affects its
    // own axes and not its position.
    expectVector(Vector3(10.0f, 1.0f, 0.0f), grandchild->getTranslationWorld());
    EXPECT_FLOAT_EQ(grandchild->getWorldMatrix().m[0], 2.0f);
    root->release();
}

TEST(NodeTest, ParentMovedInABatchNotifiesEachChildOnce)
{
    Node* parent = Node::create("parent");
    Node* child = Node::create("child");
    parent->addChild(child);
    child->release();
    Counter childCalls;
    child->addListener(&childCalls);

    // The child has two reasons to be told, its parent's moves and its own, and three changes in
    // all; they must merge into one call.
    Transform::suspendTransformChanged();
    parent->translateX(1.0f);
    parent->translateX(1.0f);
    child->translateY(1.0f);
    Transform::resumeTransformChanged();
    EXPECT_EQ(childCalls.count, 1);

    // The second batch moves only the parent. The child must be told again, which fails if its
    // pending state from the first batch was not cleared.
    childCalls.count = 0;
    Transform::suspendTransformChanged();
    parent->translateX(1.0f);
    Transform::resumeTransformChanged();
    EXPECT_EQ(childCalls.count, 1);
    // Three steps of 1 along x on the parent and one step of 1 along y on the child give (3, 1,
    // 0).
    expectVector(Vector3(3.0f, 1.0f, 0.0f), child->getTranslationWorld());
    parent->release();
}

// Inside a batch, a subtree moved from parent to parent, and parents that
// gain and lose it, hear once, at the end; world matrices read meanwhile
// follow each move, and a clean node added below a stale one is stale too.
TEST(NodeTest, ASubtreeMovedManyTimesInABatchIsToldOnceAtItsEnd)
{
    Node* left = Node::create("left");
    Node* right = Node::create("right");
    left->setTranslation(10.0f, 0.0f, 0.0f);
    right->setTranslation(20.0f, 0.0f, 0.0f);
    Node* moved = Node::create("moved");
    ProbeNode* below = ProbeNode::make("below");
    moved->addChild(below);
    below->release();
    left->addChild(moved);
    moved->release();
    Counter movedCalls, belowCalls, leftCalls, rightCalls;
    moved->addListener(&movedCalls);
    below->addListener(&belowCalls);
    left->addListener(&leftCalls);
    right->addListener(&rightCalls);
    // Brings the cached matrices up to date, so the first move inside the batch has to make them
    // stale by itself.
    below->getWorldMatrix();

    Transform::suspendTransformChanged();
    // Each pass ends with the subtree under left again. The reads between moves recompute below's
    // matrix, so every following move has to dirty a clean cache: 20 under right, then 10 under
    // left.
    for (int i = 0; i < 5; ++i)
    {
        right->addChild(moved);
        expectVector(Vector3(20.0f, 0.0f, 0.0f), below->getTranslationWorld());
        left->addChild(moved);
        expectVector(Vector3(10.0f, 0.0f, 0.0f), below->getTranslationWorld());
    }
    // Counts cannot be negative, so a sum of zero means that none of the four listeners has been
    // called yet.
    EXPECT_EQ(movedCalls.count + belowCalls.count + leftCalls.count + rightCalls.count, 0);
    Transform::resumeTransformChanged();
    EXPECT_EQ(movedCalls.count, 1);
    EXPECT_EQ(belowCalls.count, 1);
    EXPECT_EQ(leftCalls.count, 1);
    EXPECT_EQ(rightCalls.count, 1);

    // A free node whose world is fresh joins a stale parent inside a child batch: stale at once.
    ProbeNode* fresh = ProbeNode::make("fresh");
    fresh->setTranslation(1.0f, 0.0f, 0.0f);
    fresh->getWorldMatrix();
    Transform::suspendTransformChanged();
    // Makes left stale without reading it, so the clean node joins a parent whose own matrix is
    // out of date.
    left->translateX(5.0f);
    {
        // The inner scope ends the child batch before the transform batch is resumed.
        gameplay::ChildBatch batch(left);
        left->addChild(fresh);
        EXPECT_TRUE(fresh->worldDirty());
        // Left stands at 10 + 5 = 15 and fresh has a local x of 1, which gives 16.
        expectVector(Vector3(16.0f, 0.0f, 0.0f), fresh->getTranslationWorld());
    }
    Transform::resumeTransformChanged();
    fresh->release();

    moved->removeListener(&movedCalls);
    below->removeListener(&belowCalls);
    left->removeListener(&leftCalls);
    right->removeListener(&rightCalls);
    left->release();
    right->release();
}

// Reads the node's world x whenever it is told, and may move another node.
class WorldReader : public Transform::Listener
{
public:
    // Element 12 of the matrix is its x translation. The cast to Node holds because this listener
    // is added to nodes only. Reading the matrix inside the call shows what a listener would see
    // at that moment, not the state after the batch.
    void transformChanged(Transform* transform, long) override
    {
        reads.push_back(static_cast<Node*>(transform)->getWorldMatrix().m[12]);
        if (moves)
            moves->setTranslationX(5.0f);
    }
    std::vector<float> reads;
    Node* moves = nullptr;
};

TEST(NodeTest, ChildChangedBeforeItsParentInABatchSeesTheParentsMove)
{
    Node* parent = Node::create("parent");
    Node* child = Node::create("child");
    parent->addChild(child);
    WorldReader reader;
    child->addListener(&reader);
    child->getWorldMatrix();

    Transform::suspendTransformChanged();
    // The child is changed first on purpose: if it were told in order of change without regard to
    // its parent, it could read 1 instead of 1 + 10.
    child->setTranslationX(1.0f);
    parent->setTranslationX(10.0f);
    Transform::resumeTransformChanged();
    // A single entry of 11 shows both that the parent's move was visible and that the child was
    // not told a second time for it.
    EXPECT_EQ(reader.reads, std::vector<float>{11.0f});
    EXPECT_FLOAT_EQ(child->getWorldMatrix().m[12], 11.0f);

    child->removeListener(&reader);
    child->release();
    parent->release();
}

TEST(NodeTest, TransformMovedByAListenerWhileTheBatchEndsIsNotified)
{
    Node* mover = Node::create("mover");
    Node* moved = Node::create("moved");
    WorldReader moverReader;
    WorldReader movedReader;
    // While the resume is telling mover's listener, that listener sets the x of moved to 5, so a
    // new change arrives during delivery.
    moverReader.moves = moved;
    mover->addListener(&moverReader);
    moved->addListener(&movedReader);
    moved->getWorldMatrix();

    Transform::suspendTransformChanged();
    mover->translateX(1.0f);
    Transform::resumeTransformChanged();
    EXPECT_EQ(movedReader.reads, std::vector<float>{5.0f});
    EXPECT_FLOAT_EQ(moved->getTranslationX(), 5.0f);
    EXPECT_FLOAT_EQ(moved->getWorldMatrix().m[12], 5.0f);

    // No longer pending: the next batch tells it again.
    Transform::suspendTransformChanged();
    moved->translateX(1.0f);
    Transform::resumeTransformChanged();
    // The second batch adds 1 to the 5 set by the listener, and the new entry is 6.
    EXPECT_EQ(movedReader.reads, (std::vector<float>{5.0f, 6.0f}));

    mover->removeListener(&moverReader);
    moved->removeListener(&movedReader);
    mover->release();
    moved->release();
}

// A child told of its parent's move may take itself, or the child after it,
// out of the parent (the parent's reference its last): the walk over the
// children goes on with those still there, each of them told.
TEST(NodeTest, ChildrenTakenOutByAListenerWhileTheirParentMovesLeaveTheWalkWhole)
{
    // listened and removed are indexes into the three children: the one whose listener acts, and
    // the one it takes out.
    struct Case
    {
        const char* what;
        int listened;
        int removed;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {"a child takes itself out", 0, 0, {"b", "c"}},
        {"a child takes out the next", 0, 1, {"a", "c"}},
        {"the last takes itself out", 2, 2, {"a", "b"}},
    };
    for (const Case& c : cases)
    {
        struct Remover : public Transform::Listener
        {
            void transformChanged(Transform* transform, long) override
            {
                // The id is copied before the removal below, which may destroy the very node that
                // is making this call.
                told->push_back(static_cast<Node*>(transform)->getId());
                // The exchange clears the pointer before removeChild runs, so a further call to
                // this listener, even one made during the removal, does not remove the node twice.
                if (removed)
                    parent->removeChild(std::exchange(removed, nullptr));
            }
            std::vector<std::string>* told = nullptr;
            Node* parent = nullptr;
            Node* removed = nullptr;
        };
        std::vector<std::string> told;
        Node* parent = Node::create("parent");
        Remover listeners[3];
        const char* const ids[] = {"a", "b", "c"};
        Node* children[3] = {};
        for (int i = 0; i < 3; ++i)
        {
            children[i] = Node::create(ids[i]);
            parent->addChild(children[i]);
            children[i]->release();
            listeners[i].told = &told;
            listeners[i].parent = parent;
            children[i]->addListener(&listeners[i]);
        }
        // Only one of the three listeners gets a node to remove, and only once all children are in
        // place; the others just record.
        listeners[c.listened].removed = children[c.removed];
        parent->setTranslationX(1.0f);
        EXPECT_EQ(childIds(parent), c.left) << c.what;
        // Only the children still there must have been told. One taken out by its neighbour, such
        // as b in the second case, may or may not have been.
        for (const std::string& id : c.left)
            EXPECT_NE(std::find(told.begin(), told.end(), id), told.end()) << c.what << ": " << id;
        parent->release();
    }
}

TEST(NodeTest, ActiveInHierarchyNeedsEveryAncestorActive)
{
    Node* root = Node::create();
    Node* child = Node::create();
    root->addChild(child);
    child->release();
    EXPECT_TRUE(root->isActiveInHierarchy());
    root->setActive(false);
    // Deactivating the root leaves the child's own flag alone; only the hierarchy query takes the
    // ancestors into account.
    EXPECT_TRUE(child->isActive());
    EXPECT_FALSE(child->isActiveInHierarchy());
    root->release();
}

TEST(NodeTest, TagsComeAndGo)
{
    Node* node = Node::create();
    EXPECT_FALSE(node->hasTag("kind"));
    node->setTag("kind", "car");
    node->setTag("kind", "truck");
    EXPECT_STREQ(node->getTag("kind"), "truck");
    // A null value removes the tag and does not store an empty one, so hasTag turns false and
    // getTag returns null.
    node->setTag("kind", nullptr);
    EXPECT_FALSE(node->hasTag("kind"));
    EXPECT_EQ(node->getTag("kind"), nullptr);
    node->release();
}

// Kept outside the test because the cleanup lambda captures nothing and so has no place of its own
// to record calls. It lasts between runs, which is why the test clears it first.
std::vector<int> __cleaned;

TEST(NodeTest, UserObjectCleanupRunsOnReplaceAndDestruction)
{
    __cleaned.clear();
    int first = 1;
    int second = 2;
    auto cleanup = [](void* object) { __cleaned.push_back(*static_cast<int*>(object)); };
    Node* node = Node::create();
    node->setUserObject(&first, cleanup);
    // Setting the same object again must not clean it up, since the node goes on using it.
    node->setUserObject(&first, cleanup);
    EXPECT_TRUE(__cleaned.empty());
    node->setUserObject(&second, cleanup);
    EXPECT_EQ(node->getUserObject(), &second);
    node->release();
    // The 1 comes from the replacement by second, the 2 from the node's destruction. Both ints are
    // locals that are still alive then, so the callback can read them.
    EXPECT_EQ(__cleaned, (std::vector<int>{1, 2}));
}

TEST(NodeTest, WithoutASceneCameraMatricesAreIdentity)
{
    Node* node = Node::create();
    node->setTranslation(1.0f, 2.0f, 3.0f);
    // Comparing addresses, not values, shows that the shared identity matrix itself is returned.
    EXPECT_EQ(&node->getViewMatrix(), &Matrix::identity());
    EXPECT_EQ(&node->getProjectionMatrix(), &Matrix::identity());
    expectVector(Vector3::zero(), node->getActiveCameraTranslationWorld());
    node->release();
}

TEST(NodeTest, ProductsShareStorage)
{
    Node* first = Node::create();
    Node* second = Node::create();
    second->setTranslation(5.0f, 0.0f, 0.0f);
    const Matrix& a = first->getWorldViewMatrix();
    const Matrix& b = second->getWorldViewMatrix();
    // Both calls return a reference to the same matrix, so the second overwrites what the first
    // gave: a now reads 5, the x of second. A caller that needs a product beyond the next such
    // call has to copy it.
    EXPECT_EQ(&a, &b);
    EXPECT_FLOAT_EQ(a.m[12], 5.0f);
    first->release();
    second->release();
}

TEST(NodeTest, AttachedCameraLinksBackWithoutAReference)
{
    Node* node = Node::create();
    Camera* first = Camera::createPerspective(60.0f, 1.0f, 1.0f, 10.0f);
    Camera* second = Camera::createPerspective(60.0f, 1.0f, 1.0f, 10.0f);

    node->setCamera(first);
    EXPECT_EQ(first->getNode(), node);
    // One reference is the test's and one the node's. The link back from camera to node adds none,
    // or the two would keep each other alive.
    EXPECT_EQ(first->getRefCount(), 2u);
    EXPECT_EQ(node->getRefCount(), 1u);
    node->setCamera(first);
    EXPECT_EQ(first->getRefCount(), 2u);

    node->setCamera(second);
    EXPECT_EQ(first->getNode(), nullptr);
    EXPECT_EQ(first->getRefCount(), 1u);
    EXPECT_EQ(second->getNode(), node);

    node->release();
    // The node's destruction clears the camera's link back and drops its reference, so a camera
    // that outlives its node does not point at freed memory.
    EXPECT_EQ(second->getNode(), nullptr);
    EXPECT_EQ(second->getRefCount(), 1u);
    first->release();
    second->release();
}

TEST(NodeTest, RemovingTheLightDirtiesAncestorBounds)
{
    ProbeNode* root = ProbeNode::make("root");
    ProbeNode* child = ProbeNode::make("child");
    root->addChild(child);
    child->release();
    Light* light = Light::createPoint(1.0f, 1.0f, 1.0f, 3.0f);
    child->setLight(light);
    EXPECT_EQ(light->getNode(), child);
    EXPECT_EQ(light->getRefCount(), 2u);
    root->getBoundingSphere();
    // Without both flags clean at this point, the checks after the removal would prove nothing.
    ASSERT_FALSE(root->boundsDirty());
    ASSERT_FALSE(child->boundsDirty());

    child->setLight(nullptr);
    EXPECT_TRUE(child->boundsDirty());
    EXPECT_TRUE(root->boundsDirty());
    EXPECT_EQ(light->getNode(), nullptr);
    EXPECT_EQ(light->getRefCount(), 1u);
    light->release();
    root->release();
}

TEST(NodeTest, BoundsCoverPointLightsAndSkipEmptyChildren)
{
    Node* root = Node::create();
    Node* lamp = Node::create();
    Node* empty = Node::create();
    root->addChild(lamp);
    root->addChild(empty);
    lamp->release();
    empty->release();
    root->setTranslation(1.0f, 0.0f, 0.0f);
    lamp->setTranslation(0.0f, 2.0f, 0.0f);
    empty->setTranslation(50.0f, 0.0f, 0.0f);

    EXPECT_FLOAT_EQ(empty->getBoundingSphere().radius, 0.0f);
    // With nothing to enclose, the sphere shrinks to the node's world position, 1 + 50 = 51.
    expectVector(Vector3(51.0f, 0.0f, 0.0f), empty->getBoundingSphere().center);

    Light* light = Light::createPoint(1.0f, 1.0f, 1.0f, 4.0f);
    lamp->setLight(light);
    light->release();
    // The root's sphere is exactly the lamp's, radius 4 around (1, 2, 0). Had the empty child's
    // point at x = 51 been merged in, the sphere would be far larger.
    EXPECT_FLOAT_EQ(root->getBoundingSphere().radius, 4.0f);
    expectVector(Vector3(1.0f, 2.0f, 0.0f), root->getBoundingSphere().center);

    // The lamp's reference keeps the light alive after the release above. The new range has to
    // travel from the light to its node and up to the root, whose sphere was already read.
    light->setRange(2.0f);
    EXPECT_FLOAT_EQ(root->getBoundingSphere().radius, 2.0f);
    root->release();
}

// The sphere follows the model attached, replaced or taken away after it
// was read, on the node and on its ancestors; a model moved to another node
// leaves its old node's sphere stale too.
TEST(NodeTest, BoundsFollowTheModelAfterTheSphereWasRead)
{
    Node* root = Node::create("root");
    Node* holder = Node::create("holder");
    Node* other = Node::create("other");
    root->addChild(holder);
    root->addChild(other);
    holder->release();
    other->release();
    holder->setTranslation(10.0f, 0.0f, 0.0f);
    other->setTranslation(-10.0f, 0.0f, 0.0f);

    Model* unit = gameplay::test::skinnedModel();
    Model* big = gameplay::test::skinnedModel();
    // Only big is enlarged; the first step still expects radius 1 from unit, so the two models
    // must not share a mesh.
    big->getMesh()->setBoundingSphere(gameplay::BoundingSphere(Vector3::zero(), 3.0f));
    struct Step
    {
        const char* what;
        Node* node;
        Model* model;
        float holderRadius;
        float rootRadius;
    };
    // The steps build on each other. In the third, giving big to other also takes it from holder,
    // whose radius falls to 0 while the root still encloses 3.
    const Step steps[] = {
        {"attached", holder, unit, 1.0f, 1.0f},
        {"replaced", holder, big, 3.0f, 3.0f},
        {"moved to another node", other, big, 0.0f, 3.0f},
        {"taken away", other, nullptr, 0.0f, 0.0f},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        // Read before each change, so each one finds the spheres clean.
        holder->getBoundingSphere();
        root->getBoundingSphere();
        step.node->setModel(step.model);
        EXPECT_FLOAT_EQ(holder->getBoundingSphere().radius, step.holderRadius);
        EXPECT_FLOAT_EQ(root->getBoundingSphere().radius, step.rootRadius);
    }
    EXPECT_EQ(big->getNode(), nullptr);
    unit->release();
    big->release();
    root->release();
}

// A node moved inside a transform batch makes its ancestors' spheres stale
// at once, as an animation update reading a parent's sphere would need.
TEST(NodeTest, ANodeMovedInABatchMakesItsAncestorsSpheresStale)
{
    Node* root = Node::create("root");
    Node* parent = Node::create("parent");
    Node* child = Node::create("child");
    root->addChild(parent);
    parent->addChild(child);
    parent->release();
    child->release();
    Light* light = Light::createPoint(1.0f, 1.0f, 1.0f, 1.0f);
    child->setLight(light);
    light->release();
    // This read cleans the spheres up to the root, so the move below has to make them stale again.
    expectVector(Vector3::zero(), root->getBoundingSphere().center);

    Transform::suspendTransformChanged();
    child->setTranslation(5.0f, 0.0f, 0.0f);
    // Read while listener calls are still held back: bounds may not wait for the resume.
    expectVector(Vector3(5.0f, 0.0f, 0.0f), parent->getBoundingSphere().center);
    expectVector(Vector3(5.0f, 0.0f, 0.0f), root->getBoundingSphere().center);
    Transform::resumeTransformChanged();
    expectVector(Vector3(5.0f, 0.0f, 0.0f), root->getBoundingSphere().center);
    root->release();
}

TEST(NodeTest, CloneCopiesTheTreeAndMovesAttachmentsToTheCopies)
{
    Node* root = Node::create("root");
    Node* first = Node::create("first");
    Node* second = Node::create("second");
    root->addChild(first);
    root->addChild(second);
    first->release();
    second->release();
    root->setTranslation(1.0f, 2.0f, 3.0f);
    root->setTag("kind", "car");
    Camera* camera = Camera::createPerspective(45.0f, 2.0f, 0.5f, 50.0f);
    first->setCamera(camera);
    // The pointer stays usable below because first now holds the camera.
    camera->release();
    Light* light = Light::createSpot(1.0f, 0.5f, 0.25f, 10.0f, 0.2f, 0.4f);
    second->setLight(light);
    light->release();

    Node* copy = root->clone();
    EXPECT_NE(copy, root);
    // The caller owns the copy's only reference, while each copied child is held by its copied
    // parent alone.
    EXPECT_EQ(copy->getRefCount(), 1u);
    EXPECT_STREQ(copy->getId(), "root");
    EXPECT_STREQ(copy->getTag("kind"), "car");
    expectVector(Vector3(1.0f, 2.0f, 3.0f), copy->getTranslation());
    EXPECT_EQ(childIds(copy), (std::vector<std::string>{"first", "second"}));

    Node* firstCopy = copy->getFirstChild();
    EXPECT_NE(firstCopy, first);
    EXPECT_EQ(firstCopy->getRefCount(), 1u);
    ASSERT_NE(firstCopy->getCamera(), nullptr);
    // The camera is duplicated, not shared: the duplicate links to the copied node, and the
    // original keeps its link to first.
    EXPECT_NE(firstCopy->getCamera(), camera);
    EXPECT_EQ(firstCopy->getCamera()->getNode(), firstCopy);
    EXPECT_FLOAT_EQ(firstCopy->getCamera()->getFieldOfView(), 45.0f);
    EXPECT_EQ(camera->getNode(), first);

    Light* lightCopy = firstCopy->getNextSibling()->getLight();
    ASSERT_NE(lightCopy, nullptr);
    EXPECT_EQ(lightCopy->getNode(), firstCopy->getNextSibling());
    EXPECT_FLOAT_EQ(lightCopy->getOuterAngle(), 0.4f);

    copy->release();
    root->release();
}

}
