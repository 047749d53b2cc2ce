// AI agents: made on nodes (which register them with the game's AI controller) and released.

#include "ai/AIAgent.h"
#include "scene/Node.h"

#include "Shapes.h"

#include <vector>

namespace gameplay
{
namespace scaling
{

void addAgentShapes(std::vector<Shape>& shapes)
{
    shapes.push_back({"AI", "agents made and released", "agents", 2500, Needs::GAME, [](unsigned int n, const Folder&) {
                          Load load;
                          load.run = [n] {
                              std::vector<Node*> nodes;
                              for (unsigned int i = 0; i < n; ++i)
                              {
                                  Node* node = Node::create(id("agent", i).c_str());
                                  AIAgent* agent = AIAgent::create();
                                  node->setAgent(agent);
                                  agent->release();
                                  nodes.push_back(node);
                              }
                              const bool all = nodes.back()->getAgent() != nullptr;
                              for (Node* node : nodes)
                                  node->release();
                              return all;
                          };
                          return load;
                      }});
}

}
}
