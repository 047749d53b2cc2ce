#include "scene/Joint.h"
#include "scene/MeshSkin.h"
#include "scene/Model.h"
#include "scene/Node.h"
#include "scene/NodeIndex.h"
#include "scene/Scene.h"

#include "SkinFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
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
using gameplay::Scene;

namespace
{

const char* const INDEX_IDS[] = {"a", "b", "c", "d", "e", "f"};

// Random trees over few ids, changed at random, each change told to the index as a reader tells it.
class IndexedTree
{
public:
    IndexedTree(unsigned int seed, bool fromScene, int skins) : _random(seed), _scene(Scene::create("s"))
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
        // Skeletons reached through skins: a joint's top hangs off a model elsewhere, and skeletons may
        // hold each other's models, or the root's, and lead a search back to where it came from.
        for (int i = 0; i < skins; ++i)
        {
            std::vector<Node*> nodes;
            _scene->findNodes("", nodes, true, false);
            std::vector<Joint*> joints;
            for (Node* n : nodes)
            {
                if (n->getType() == Node::JOINT)
                    joints.push_back(static_cast<Joint*>(n));
            }
            Node* holder = nodes[_random() % nodes.size()];
            if (joints.empty() || holder->getModel())
                continue;
            Joint* joint = joints[_random() % joints.size()];
            MeshSkin* skin = gameplay::test::skinOf({joint});
            gameplay::test::attachSkinnedModel(holder, skin);
            skin->setRootJoint(joint);
        }
        _index.reset(_root ? new NodeIndex(_root) : new NodeIndex(_scene));
    }

    // The skins hold each other's skeletons, and with them the models: let go of them first.
    ~IndexedTree()
    {
        std::vector<Node*> nodes;
        _scene->findNodes("", nodes, true, false);
        for (Node* node : nodes)
            node->addRef();
        for (Node* node : nodes)
            node->setModel(nullptr);
        for (Node* node : nodes)
            node->release();
        _scene->release();
    }

    // One change of the tree below the root, told to the index.
    void change()
    {
        switch (_random() % 4)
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
            _index->leaving(node);
            node->addRef();
            attach(node, parent);
            node->release();
            break;
        }
        default:
        {
            Node* node = pick();
            if (!node)
                return;
            const std::string oldId = node->getId();
            node->setId(INDEX_IDS[_random() % 6]);
            _index->renamed(node, oldId);
            break;
        }
        }
    }

    void expectAnswersOfAWalk(const std::string& when)
    {
        for (const char* id : INDEX_IDS)
        {
            Node* walked = _root ? _root->findNode(id) : _scene->findNode(id);
            EXPECT_EQ(_index->find(id), walked) << when << ", id " << id;
        }
        EXPECT_EQ(_index->find("none"), nullptr);

        // A prefix names every node a search reaches once, where the search first meets it.
        for (const char* prefix : {"", "a", "f"})
        {
            std::vector<Node*> walked;
            if (_root)
                _root->findNodes(prefix, walked, true, false);
            else
                _scene->findNodes(prefix, walked, true, false);
            std::vector<Node*> once;
            for (Node* node : walked)
            {
                if (std::find(once.begin(), once.end(), node) == once.end())
                    once.push_back(node);
            }
            std::vector<Node*> indexed;
            _index->findAll(prefix, indexed);
            EXPECT_EQ(indexed, once) << when << ", prefix '" << prefix << "'";
        }
    }

private:
    // A new node of a random id with up to depth levels of children below it; one reference.
    Node* fresh(int depth)
    {
        const char* id = INDEX_IDS[_random() % 6];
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
    std::unique_ptr<NodeIndex> _index;
};

TEST(NodeIndexTest, EveryAnswerIsTheNodeAWalkFindsAfterEachChange)
{
    for (int skins : {1, 4})
    for (bool fromScene : {true, false})
    {
        for (unsigned int seed = 1; seed <= 150; ++seed)
        {
            IndexedTree tree(seed, fromScene, skins);
            const std::string trace = (fromScene ? "scene, seed " : "node, seed ") + std::to_string(seed) + ", " +
                                      std::to_string(skins) + " skins";
            tree.expectAnswersOfAWalk(trace);
            for (int step = 0; step < 25; ++step)
            {
                tree.change();
                tree.expectAnswersOfAWalk(trace + ", step " + std::to_string(step));
                if (::testing::Test::HasFailure())
                    return;
            }
        }
    }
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
