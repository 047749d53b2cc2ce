#include "scene/Joint.h"
#include "scene/MeshSkin.h"
#include "scene/Model.h"
#include "scene/Node.h"
#include "scene/NodeIndex.h"
#include "scene/Scene.h"

#include "RandomSeeds.h"
#include "SkinFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

// The index must answer every lookup as findNode does at that moment, the
// first node of the id in findNode's order, whatever the duplicates, the
// skeletons reached through skins and the changes it was told of.

using gameplay::Joint;
using gameplay::MeshSkin;
using gameplay::Node;
using gameplay::NodeIndex;
using gameplay::test::NamedRig;
using gameplay::Scene;

namespace
{

// Few ids, so that nodes share them; the last two are rare, so that an id often has a single node.
const char* const INDEX_IDS[] = {"a", "b", "c", "d", "e", "f", "g", "h"};

// Random trees over few ids, changed at random, each change told to the index as a reader tells it.
class IndexedTree
{
public:
    IndexedTree(unsigned int seed, bool fromScene, int skins, int freeSkeletons = 0)
        : _random(seed), _scene(Scene::create("s"))
    {
        for (int i = 0; i < 8; ++i)
        {
            Node* node = fresh(2);
            _scene->addNode(node);
            node->release();
        }
        if (!fromScene)
        {
            _root = Node::create(INDEX_IDS[0]);
            for (int i = 0; i < 6; ++i)
            {
                Node* node = fresh(2);
                _root->addChild(node);
                node->release();
            }
            _scene->addNode(_root);
            _root->release();
        }
        // Skeletons out of the scene, which only skins lead a search into, as a loaded skeleton is.
        for (int i = 0; i < freeSkeletons; ++i)
        {
            Node* top = Joint::create(anId());
            for (int c = static_cast<int>(_random() % 3) + 1; c > 0; --c)
            {
                Node* child = fresh(1);
                top->addChild(child);
                child->release();
            }
            _free.push_back(top);
        }
        // Skeletons reached through skins: a joint's top hangs off a model elsewhere, and skeletons may
        // hold each other's models, or the root's, and lead a search back to where it came from. A model
        // may be skinned to the skeleton that holds it, which leads no search anywhere.
        const int skinned = skins + 2 * freeSkeletons;
        for (int i = 0; i < skinned; ++i)
        {
            // Halfway, a skeleton given a parent after its skin took it: that skin enters it alone, not the
            // tree above, and the skins after take the tree above.
            if (i == skinned / 2 && _free.size() > 1)
            {
                std::vector<Node*> nodes;
                collect(_free.front(), nodes);
                nodes[_random() % nodes.size()]->addChild(_free.back());
            }
            std::vector<Node*> nodes;
            collectAll(nodes);
            Node* holder = nodes[_random() % nodes.size()];
            if (!holder->getModel())
                skinToAJoint(holder, _random() % 3 == 0);
        }
        _index.reset(_root ? new NodeIndex(_root) : new NodeIndex(_scene));
    }

    // The skins hold each other's skeletons, and with them the models: let go of them first.
    ~IndexedTree()
    {
        for (Node* top : _free)
            gameplay::test::releaseModels(top->getRootNode());
        gameplay::test::releaseModels(_scene);
        for (Node* top : _free)
            top->release();
        _scene->release();
    }

    // One change of the tree below the root, told to the index; when traces the answers checked on the way.
    void change(const std::string& when)
    {
        switch (_random() % 5)
        {
        case 0:
        {
            Node* node = fresh(2);
            attach(node, nullptr);
            node->release();
            break;
        }
        case 1:
        {
            Node* parent = pick();
            if (!parent)
                return;
            Node* node = fresh(1);
            attach(node, parent);
            node->release();
            break;
        }
        case 2:
        {
            // Moved elsewhere below the root, or to the top.
            Node* node = pick();
            Node* parent = _random() % 3 == 0 ? nullptr : pick();
            if (!node || (parent && isBelow(parent, node)))
                return;
            // Out of the tree for a while, as a reader holds a node it takes into a record it reads: the
            // answers then leave it out, and take it back in once it is attached again.
            _index->leaving(node);
            node->addRef();
            if (node->getParent())
                node->getParent()->removeChild(node);
            else
                _scene->removeNode(node);
            expectAnswersOfAWalk(when + ", out of the tree");
            // Below a node out of the tree, the index does not tell, or tells what the node's search finds.
            for (const char* id : INDEX_IDS)
            {
                Node* found = nullptr;
                if (_index->findBelow(id, node, &found))
                {
                    EXPECT_EQ(found, node->findNode(id)) << when << ", below the node out of the tree, id " << id;
                }
            }
            attach(node, parent);
            node->release();
            break;
        }
        case 3:
        {
            // A new skinned node, its skin leading into a skeleton the search may already enter elsewhere.
            Node* node = fresh(1);
            if (skinToAJoint(node))
                attach(node, _random() % 3 == 0 ? nullptr : pick());
            node->release();
            break;
        }
        default:
        {
            Node* node = pick();
            if (!node)
                return;
            const std::string oldId = node->getId();
            node->setId(anId());
            _index->renamed(node, oldId);
            break;
        }
        }
    }

    void expectAnswersOfAWalk(const std::string& when) { expectAnswersOfAWalk(*_index, _scene, _root, when); }

    // Every answer of the index over the scene (or the root when there is one) is a walk's.
    static void expectAnswersOfAWalk(NodeIndex& index, Scene* scene, Node* root, const std::string& when)
    {
        for (const char* id : INDEX_IDS)
        {
            Node* walked = root ? root->findNode(id) : scene->findNode(id);
            EXPECT_EQ(index.find(id), walked) << when << ", id " << id;
        }
        EXPECT_EQ(index.find("none"), nullptr);

        // Below a node, where the index can tell, it tells what the node's own search finds.
        std::vector<Node*> reached;
        if (root)
            root->findNodes("", reached, true, false);
        else
            scene->findNodes("", reached, true, false);
        for (Node* below : reached)
        {
            for (const char* id : INDEX_IDS)
            {
                Node* found = nullptr;
                if (index.findBelow(id, below, &found))
                {
                    EXPECT_EQ(found, below->findNode(id)) << when << ", below " << below->getId() << ", id " << id;
                }
            }
        }

        // A prefix names every node a search reaches once, where the search first meets it.
        for (const char* prefix : {"", "a", "f"})
        {
            std::vector<Node*> walked;
            if (root)
                root->findNodes(prefix, walked, true, false);
            else
                scene->findNodes(prefix, walked, true, false);
            std::vector<Node*> once;
            for (Node* node : walked)
            {
                if (std::find(once.begin(), once.end(), node) == once.end())
                    once.push_back(node);
            }
            std::vector<Node*> indexed;
            index.findAll(prefix, indexed);
            EXPECT_EQ(indexed, once) << when << ", prefix '" << prefix << "'";
        }
    }

private:
    // Gives holder a model skinned to a random joint the scene's search reaches or of a skeleton out of the
    // scene (with holding, of the tree that holds holder, when it has one); false when there is none.
    bool skinToAJoint(Node* holder, bool holding = false)
    {
        std::vector<Node*> nodes;
        if (holding)
            collect(holder->getRootNode(), nodes);
        else
            collectAll(nodes);
        std::vector<Joint*> joints;
        for (Node* n : nodes)
        {
            if (n->getType() == Node::JOINT)
                joints.push_back(static_cast<Joint*>(n));
        }
        if (joints.empty())
            return false;
        Joint* joint = joints[_random() % joints.size()];
        MeshSkin* skin = gameplay::test::skinOf({joint});
        gameplay::test::attachSkinnedModel(holder, skin);
        skin->setRootJoint(joint);
        return true;
    }

    const char* anId() { return _random() % 10 == 0 ? INDEX_IDS[6 + _random() % 2] : INDEX_IDS[_random() % 6]; }

    // A new node of a random id with up to depth levels of children below it; one reference.
    Node* fresh(int depth)
    {
        const char* id = anId();
        Node* node = _random() % 3 == 0 ? static_cast<Node*>(Joint::create(id)) : Node::create(id);
        for (int i = depth > 0 ? static_cast<int>(_random() % 3) : 0; i > 0; --i)
        {
            Node* child = fresh(depth - 1);
            node->addChild(child);
            child->release();
        }
        return node;
    }

    // Attaches node last at the top (the root's children, or the scene's top level) without a parent, else
    // last under parent, and tells the index as a reader does.
    void attach(Node* node, Node* parent)
    {
        if (parent)
        {
            parent->addChild(node);
            _index->attachedBelow(node);
            return;
        }
        if (_root)
            _root->addChild(node);
        else
            _scene->addNode(node);
        _index->appended(node);
    }

    // A random node of the tree below the root (or the scene's top); null when there is none.
    Node* pick()
    {
        std::vector<Node*> nodes;
        for (Node* n = _root ? _root->getFirstChild() : _scene->getFirstNode(); n; n = n->getNextSibling())
            collect(n, nodes);
        return nodes.empty() ? nullptr : nodes[_random() % nodes.size()];
    }

    // Every node of the scene and of the skeletons out of it, each once.
    void collectAll(std::vector<Node*>& nodes)
    {
        for (Node* n = _scene->getFirstNode(); n; n = n->getNextSibling())
            collect(n, nodes);
        for (Node* top : _free)
        {
            if (!top->getParent())
                collect(top, nodes);
        }
    }

    static void collect(Node* node, std::vector<Node*>& nodes)
    {
        nodes.push_back(node);
        for (Node* child = node->getFirstChild(); child; child = child->getNextSibling())
            collect(child, nodes);
    }

    static bool isBelow(Node* node, Node* ancestor)
    {
        for (Node* n = node; n; n = n->getParent())
        {
            if (n == ancestor)
                return true;
        }
        return false;
    }

    std::mt19937 _random;
    Scene* _scene;
    Node* _root = nullptr;
    // The tops of the skeletons made out of the scene, one reference each.
    std::vector<Node*> _free;
    std::unique_ptr<NodeIndex> _index;
};

// The usual seeds of each kind of tree, and seeds of long runs that found a fault;
// GAMEPLAY_RANDOM_SEEDS=n runs n seeds of each kind instead, for a long run.
TEST(NodeIndexTest, EveryAnswerIsTheNodeAWalkFindsAfterEachChange)
{
    struct Trees
    {
        int skins;
        int freeSkeletons;
        bool fromScene;
        // The seeds to run besides the usual ones.
        std::vector<unsigned int> found;
    };
    const Trees kinds[] = {
        {1, 0, true, {}},
        {1, 0, false, {}},
        {4, 0, true, {}},
        {4, 0, false, {}},
        // 663: a model skinned to the skeleton holding it was taken to lead the search into that skeleton.
        {2, 3, true, {663}},
        {2, 3, false, {}},
    };
    const unsigned int seeds = gameplay::test::randomSeeds(150);
    for (const Trees& trees : kinds)
    {
        std::vector<unsigned int> run = trees.found;
        for (unsigned int seed = 1; seed <= seeds; ++seed)
            run.push_back(seed);
        for (unsigned int seed : run)
        {
            IndexedTree tree(seed, trees.fromScene, trees.skins, trees.freeSkeletons);
            const std::string trace = (trees.fromScene ? "scene, seed " : "node, seed ") + std::to_string(seed) +
                                      ", " + std::to_string(trees.skins) + " skins, " +
                                      std::to_string(trees.freeSkeletons) + " skeletons out of the scene";
            tree.expectAnswersOfAWalk(trace);
            for (int step = 0; step < 25; ++step)
            {
                const std::string when = trace + ", step " + std::to_string(step);
                tree.change(when);
                // Some answers are kept over several changes.
                if ((seed + step) % 3 != 0 || step == 24)
                    tree.expectAnswersOfAWalk(when);
                if (::testing::Test::HasFailure())
                    return;
            }
        }
    }
}

// Several skins per tree, whose skeletons lead the search out of the tree
// and back into it (to the root, or deeper), or hold each other's models:
// the index of the root and of the scene agree with findNode and findNodes
// after each change told. The ids are few, so that nodes met again through
// the skins share them with nodes met before.
TEST(NodeIndexTest, SkinsThatLeadBackIntoTheTreeGiveAWalksAnswers)
{
    struct Row
    {
        const char* name;
        void (*build)(NamedRig& t);
    };
    const Row rows[] = {
        {"a skeleton holding a model whose skin leads back to the root",
         [](NamedRig& t) {
             t.add("P", "scene", false, "a");
             t.add("m1", "P", false, "b");
             t.add("x", "P", false, "c");
             t.add("jp", "P", true, "d");
             t.add("k2", "m1", false, "e");
             t.add("k1", "x", false, "e");
             t.add("A", "", false, "f");
             t.add("ja", "A", true, "c");
             t.add("m2", "A", false, "b");
             t.add("kA", "A", false, "e");
             t.skin("m1", {"ja"});
             t.skin("m2", {"jp"});
         }},
        {"two skins sharing that skeleton, one of them deeper",
         [](NamedRig& t) {
             t.add("P", "scene", false, "a");
             t.add("m1", "P", false, "b");
             t.add("x", "P", false, "c");
             t.add("m3", "x", false, "f");
             t.add("jp", "x", true, "d");
             t.add("k1", "x", false, "e");
             t.add("A", "", false, "f");
             t.add("ja", "A", true, "c");
             t.add("m2", "A", false, "b");
             t.skin("m1", {"ja"});
             t.skin("m3", {"ja"});
             t.skin("m2", {"jp"});
         }},
        {"skeletons holding each other's models, and the root's own skin leading into them",
         [](NamedRig& t) {
             t.add("P", "scene", false, "a");
             t.add("x", "P", false, "c");
             t.add("k1", "x", false, "e");
             t.add("A", "", false, "f");
             t.add("ja", "A", true, "c");
             t.add("m2", "A", false, "b");
             t.add("B", "", false, "e");
             t.add("jb", "B", true, "d");
             t.add("m3", "B", false, "a");
             t.skin("P", {"ja"});
             t.skin("m2", {"jb"});
             t.skin("m3", {"ja"});
         }},
        {"a root below a top-level node, whose tree a skin in the root's tree re-enters",
         [](NamedRig& t) {
             t.add("T", "scene", false, "f");
             t.add("P", "T", false, "a");
             t.add("y", "T", false, "e");
             t.add("m1", "P", false, "b");
             t.add("x", "P", false, "c");
             t.add("k1", "x", false, "a");
             t.add("jt", "T", true, "d");
             t.add("A", "", false, "b");
             t.add("ja", "A", true, "c");
             t.add("m2", "A", false, "e");
             t.skin("m1", {"ja"});
             t.skin("m2", {"jt"});
         }},
        {"a top-level node that is the skeleton of a model in an earlier tree",
         [](NamedRig& t) {
             t.add("T1", "scene", false, "f");
             t.add("m1", "T1", false, "b");
             t.add("y", "T1", false, "c");
             t.add("k3", "y", false, "e");
             t.add("P", "scene", false, "a");
             t.add("jt", "P", true, "d");
             t.add("x", "P", false, "c");
             t.add("k1", "x", false, "e");
             t.skin("m1", {"jt"});
         }},
        {"a skeleton given a parent in the tree after its skin took it, entered before its place",
         [](NamedRig& t) {
             t.add("P", "scene", false, "a");
             t.add("m1", "P", false, "b");
             t.add("y", "P", false, "c");
             t.add("k1", "y", false, "e");
             t.add("x", "P", false, "d");
             t.add("R", "", false, "b");
             t.add("jr", "R", true, "c");
             t.add("kR", "R", false, "e");
             t.skin("m1", {"jr"});
             t.nodes.at("x")->addChild(t.nodes.at("R"));
         }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        NamedRig t;
        row.build(t);
        Node* root = t.nodes.at("P");
        NodeIndex ofRoot(root);
        NodeIndex ofScene(t.scene);
        auto expectBoth = [&](const std::string& when) {
            IndexedTree::expectAnswersOfAWalk(ofRoot, nullptr, root, "root, " + when);
            IndexedTree::expectAnswersOfAWalk(ofScene, t.scene, nullptr, "scene, " + when);
        };
        expectBoth("as built");

        Node* last = Node::create("e");
        root->addChild(last);
        last->release();
        ofRoot.appended(last);
        ofScene.attachedBelow(last);
        expectBoth("an e appended to the root");

        Node* x = t.nodes.at("x");
        Node* below = Node::create("a");
        x->addChild(below);
        below->release();
        ofRoot.attachedBelow(below);
        ofScene.attachedBelow(below);
        expectBoth("an a attached below x");

        ofRoot.leaving(x);
        ofScene.leaving(x);
        root->addChild(x);
        ofRoot.appended(x);
        ofScene.attachedBelow(x);
        expectBoth("x moved to the end of the root's children");

        Node* renamed = t.nodes.at("k1");
        const std::string oldId = renamed->getId();
        renamed->setId("a");
        ofRoot.renamed(renamed, oldId);
        ofScene.renamed(renamed, oldId);
        expectBoth("k1 renamed a");
    }
}

// A new skinned node whose skin leads into a skeleton the index has met moves that skeleton's nodes when the
// search meets it before every skin that led there; answers kept past it would be stale.
TEST(NodeIndexTest, ANewSkinIntoAKnownSkeletonMovesItsNodesOnlyWhenMetFirst)
{
    struct Row
    {
        const char* name;
        // Where the new skinned node goes ("scene" for the top).
        const char* parent;
        // Takes the skin that led into the skeleton out of the tree first.
        bool witnessLeaves;
    };
    const Row rows[] = {
        {"below a node searched before the skin that led there", "t1c", false},
        {"below a node searched after it", "T3", false},
        {"at the top, last", "scene", false},
        {"in a top-level skeleton that an earlier skin enters before its own place", "jq", false},
        {"after that skin left the tree, leading into the skeleton again", "T3", true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        NamedRig t;
        t.add("T1", "scene", false, "a");
        t.add("t1c", "T1", false, "c");
        t.add("t1x", "T1", false, "x");
        t.add("t1d", "t1x", false, "d");
        t.add("T2", "scene", false, "a");
        t.add("W", "T2", false, "e");
        t.add("T3", "scene", false, "a");
        t.add("k3", "T3", false, "d");
        t.add("Q", "scene", false, "q");
        t.add("jq", "Q", true, "f");
        t.add("R", "", false, "b");
        t.add("jr", "R", true, "f");
        t.add("kR", "jr", false, "d");
        // A b in the skeleton, and one in another that a skin in it leads into too, entered earlier through
        // t1y: a skin entering jr before that brings the first b with it.
        t.add("kB", "jr", false, "b");
        t.add("sL", "jr", false, "s");
        t.add("t1y", "t1x", false, "y");
        t.add("jl", "", true, "g");
        t.add("bL", "jl", false, "b");
        t.skin("t1c", {"jq"});
        t.skin("W", {"jr"});
        t.skin("t1y", {"jl"});
        t.skin("sL", {"jl"});
        NodeIndex index(t.scene);
        IndexedTree::expectAnswersOfAWalk(index, t.scene, nullptr, "as built");
        if (row.witnessLeaves)
        {
            Node* witness = t.nodes.at("W");
            witness->addRef();
            t.freeRoots.push_back(witness);
            index.leaving(witness);
            t.nodes.at("T2")->removeChild(witness);
            IndexedTree::expectAnswersOfAWalk(index, t.scene, nullptr, "the skin out of the tree");
        }

        Node* added = t.add("S", row.parent, false, "e");
        t.skin("S", {"jr"});
        if (std::string(row.parent) == "scene")
            index.appended(added);
        else
            index.attachedBelow(added);
        IndexedTree::expectAnswersOfAWalk(index, t.scene, nullptr, "the new skin");
    }
}

// A model skinned to a skeleton that holds it leads no search into that skeleton, however the search reaches the
// model: once the last skin from outside has left, the skeleton's other branches are out of every search.
TEST(NodeIndexTest, AModelSkinnedToASkeletonThatHoldsItLeadsNoSearchIntoIt)
{
    NamedRig t;
    t.add("P", "scene", false, "a");
    t.add("x", "P", false, "c");
    t.add("W", "scene", false, "e");
    t.add("J", "", true, "b");
    t.add("X", "J", false, "f");
    // Q is the root of x's skin, taken while it had no parent, and given one after: the search from x enters Q
    // alone, and M below it.
    t.add("Q", "", true, "c");
    t.add("M", "Q", false, "d");
    t.skin("x", {"Q"});
    t.nodes.at("J")->addChild(t.nodes.at("Q"));
    t.skin("M", {"J"});
    t.skin("W", {"J"});
    NodeIndex index(t.scene);
    IndexedTree::expectAnswersOfAWalk(index, t.scene, nullptr, "entered through W");
    EXPECT_EQ(index.find("f"), t.nodes.at("X"));

    Node* witness = t.nodes.at("W");
    witness->addRef();
    t.freeRoots.push_back(witness);
    index.leaving(witness);
    t.scene->removeNode(witness);
    IndexedTree::expectAnswersOfAWalk(index, t.scene, nullptr, "W out of the scene");
    EXPECT_EQ(index.find("f"), nullptr) << "M, in Q, is reached, but J holds it";
}

// Changes made before the first lookup need no telling: the index is made then.
TEST(NodeIndexTest, TheIndexIsMadeAtTheFirstLookup)
{
    Scene* scene = Scene::create("s");
    NodeIndex index(scene);
    Node* a = scene->addNode("a");
    EXPECT_EQ(index.find("a"), a);
    index.invalidate();
    a->setId("b");
    EXPECT_EQ(index.find("a"), nullptr);
    EXPECT_EQ(index.find("b"), a);
    scene->release();
}

}
