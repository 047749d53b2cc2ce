// Record trees loads read but their nodes do not reach, held until the caller lets go.
#include "scene/UnreachedRecords.h"

#include "scene/AbandonedNodes.h"
#include "scene/Node.h"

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
    AbandonedNodes::releaseModelsOutside(_tops, AbandonedNodes::heldBy(scene, kept));
    for (Node* top : _tops)
        top->release();
    _tops.clear();
}

}
