#include "scene/NodeCloneContext.h"

namespace gameplay
{

NodeCloneContext::NodeCloneContext() = default;

NodeCloneContext::~NodeCloneContext() = default;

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

}
