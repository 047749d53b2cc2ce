// Scene walks: a visit whose visitor changes the tree, and the walks a move of a deep chain sets off.

#include "scene/Node.h"
#include "scene/Scene.h"

#include "Shapes.h"

#include <vector>

namespace gameplay
{
namespace scaling
{

namespace
{

// Adds a child to each node it visits; counts the visits.
struct Grower
{
    // Node::create hands over a reference and addChild takes another, so the release leaves the
    // parent as the child's one holder and the scene frees it. Returning true lets the walk go on.
    bool visit(Node* node)
    {
        ++visits;
        Node* child = Node::create("grown");
        node->addChild(child);
        child->release();
        return true;
    }
    unsigned int visits = 0;
};

// Leaves the tree as it is, so its count is the number of nodes the walk reached.
struct Counter
{
    bool visit(Node*)
    {
        ++visits;
        return true;
    }
    unsigned int visits = 0;
};

}

void addWalkShapes(std::vector<Shape>& shapes)
{
    const char* reader = "scene walks";
    shapes.push_back({reader, "nodes of a scene visited by a visitor that adds a child to each", "nodes", 5000,
                      Needs::NOTHING, [](unsigned int n, const Folder&) {
                          Load load;
                          // The visitor changes the scene, so each run builds a fresh one, and the
                          // building and freeing are timed with the walk. No file is written, so
                          // the load's bytes stay 0.
                          load.run = [n] {
                              Scene* scene = Scene::create("grown");
                              // Half the nodes are at the top and half are their children: 5000
                              // gives 2500 pairs. An odd n loses one, so 7 gives 6 nodes.
                              for (unsigned int i = 0; i < n / 2; ++i)
                              {
                                  Node* top = scene->addNode(id("n", i).c_str());
                                  Node* child = Node::create(id("c", i).c_str());
                                  top->addChild(child);
                                  child->release();
                              }
                              Grower grower;
                              scene->visit(&grower, &Grower::visit);
                              scene->release();
                              // The children added during the walk must not be visited: going into
                              // them would add another below each, and the walk would have no end.
                              // n / 2 * 2 is the number of nodes from before it.
                              return grower.visits == n / 2 * 2;
                          };
                          return load;
                      }});
    shapes.push_back({reader, "a chain of nodes moved at its root, read at its bottom, visited, freed", "nodes", 12500,
                      Needs::NOTHING, [](unsigned int n, const Folder&) {
                          Load load;
                          load.run = [n] {
                              Scene* scene = Scene::create("chain");
                              Node* root = scene->addNode("n0");
                              Node* bottom = root;
                              // Starts at 1 because the root is n0, so the chain has n nodes.
                              // bottom stays valid after the release, as its parent holds it.
                              for (unsigned int i = 1; i < n; ++i)
                              {
                                  Node* child = Node::create(id("n", i).c_str());
                                  bottom->addChild(child);
                                  child->release();
                                  bottom = child;
                              }
                              // Moved once the chain is complete, so the change concerns all n - 1
                              // nodes below.
                              root->setTranslation(1.0f, 0.0f, 0.0f);
                              // Read before the scene is released, which frees both nodes. The
                              // other nodes have no translation, so the sum is exactly 1 and can
                              // be compared with ==.
                              const bool moved = bottom->getTranslationWorld().x == 1.0f &&
                                                 root->getBoundingSphere().center.x == 1.0f;
                              Counter counter;
                              scene->visit(&counter, &Counter::visit);
                              scene->release();
                              return moved && counter.visits == n;
                          };
                          return load;
                      }});
}

}
}
