// AI agents: made on nodes (which register them with the game's AI controller) and released.

#include "ai/AIAgent.h"
#include "scene/Node.h"

#include "Shapes.h"

#include <string>
#include <vector>

namespace gameplay
{
namespace scaling
{

// Adds one shape per order in ORDERS, whose run hangs agents on n nodes and then releases the
// nodes in that order, so that the order in which the agents leave is what varies between the
// shapes.
void addAgentShapes(std::vector<Shape>& shapes)
{
    for (const Order order : ORDERS)
    {
        shapes.push_back({"AI", std::string("agents made and released ") + orderName(order), "agents", 2500,
                          Needs::GAME, [order](unsigned int n, const Folder&) {
                              Load load;
                              load.run = [n, order] {
                                  std::vector<Node*> nodes;
                                  for (unsigned int i = 0; i < n; ++i)
                                  {
                                      Node* node = Node::create(id("agent", i).c_str());
                                      AIAgent* agent = AIAgent::create();
                                      node->setAgent(agent);
                                      // Gives up the reference from create, so that the node's
                                      // release below is what lets the agent go.
                                      agent->release();
                                      nodes.push_back(node);
                                  }
                                  // Read before the releases, as the nodes may not be touched
                                  // after them; back() needs n to be at least 1.
                                  const bool all = nodes.back()->getAgent() != nullptr;
                                  for (unsigned int i : inOrder(n, order))
                                      nodes[i]->release();
                                  return all;
                              };
                              return load;
                          }});
    }
}

}
}
