#include "scene/AbandonedNodes.h"

#include "scene/Node.h"
#include "scene/Scene.h"

#include <algorithm>

namespace gameplay
{

void AbandonedNodes::releaseScene(Scene* scene)
{
    std::vector<Node*> reached;
    scene->findNodes("", reached, true, false);
    releaseModels(reached);
    scene->release();
}

void AbandonedNodes::releaseNode(Node* node)
{
    std::vector<Node*> reached;
    node->findNodes("", reached, true, false);
    if (std::find(reached.begin(), reached.end(), node) == reached.end())
        reached.push_back(node);
    releaseModels(reached);
    node->release();
}

void AbandonedNodes::releaseModels(const std::vector<Node*>& nodes)
{
    // A model let go of may free the skeleton holding a node further on.
    for (Node* node : nodes)
        node->addRef();
    for (Node* node : nodes)
        node->setModel(nullptr);
    for (Node* node : nodes)
        node->release();
}

}
