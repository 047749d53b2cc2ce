#include "scene/UnreachedRecords.h"

#include "scene/AbandonedNodes.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include <unordered_set>

namespace gameplay
{

UnreachedRecords::~UnreachedRecords()
{
    for (Node* top : _tops)
        top->release();
}

void UnreachedRecords::hold(Node* top)
{
    top->addRef();
    _tops.push_back(top);
}

void UnreachedRecords::release(const Scene* scene, Node* kept)
{
    if (_tops.empty())
        return;
    std::vector<Node*> starts;
    for (Node* node = scene ? scene->getFirstNode() : nullptr; node; node = node->getNextSibling())
        starts.push_back(node);
    starts.push_back(kept);
    const std::vector<Node*> keptList = AbandonedNodes::reachHeld(std::move(starts));
    AbandonedNodes::releaseModelsOutside(_tops, std::unordered_set<const Node*>(keptList.begin(), keptList.end()));
    for (Node* top : _tops)
        top->release();
    _tops.clear();
}

}
