#include "scene/NodeCloneContext.h"

#include "scene/MeshSkin.h"
#include "scene/Model.h"

namespace gameplay
{

NodeCloneContext::NodeCloneContext() = default;

// A context dropped while a tree clone is still open leaves its skins as they are.
NodeCloneContext::~NodeCloneContext()
{
    for (PendingSkin& pending : _pendingSkins)
        pending.copy->release();
}

Animation* NodeCloneContext::findClonedAnimation(const Animation* animation)
{
    std::map<const Animation*, Animation*>::iterator it = _clonedAnimations.find(animation);
    return it == _clonedAnimations.end() ? nullptr : it->second;
}

void NodeCloneContext::registerClonedAnimation(const Animation* original, Animation* clone)
{
    _clonedAnimations[original] = clone;
}

Node* NodeCloneContext::findClonedNode(const Node* node)
{
    std::map<const Node*, Node*>::iterator it = _clonedNodes.find(node);
    return it == _clonedNodes.end() ? nullptr : it->second;
}

void NodeCloneContext::registerClonedNode(const Node* original, Node* clone)
{
    _clonedNodes[original] = clone;
}


bool NodeCloneContext::isCloningSubtree() const
{
    return _subtreeDepth > 0;
}

void NodeCloneContext::deferSkinJoints(const MeshSkin* source, Model* copy)
{
    copy->addRef();
    _pendingSkins.push_back({source, copy});
}

void NodeCloneContext::beginSubtree()
{
    ++_subtreeDepth;
}

void NodeCloneContext::endSubtree()
{
    if (_subtreeDepth == 0 || --_subtreeDepth > 0)
        return;
    std::vector<PendingSkin> pending;
    pending.swap(_pendingSkins);
    for (PendingSkin& entry : pending)
    {
        if (MeshSkin* skin = entry.copy->getSkin())
            skin->bindClonedJoints(*entry.source);
        entry.copy->release();
    }
}

}
