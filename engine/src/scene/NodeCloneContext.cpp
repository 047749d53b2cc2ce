// What one clone copied, original to copy, with references held on both.
#include "scene/NodeCloneContext.h"

#include "animation/Animation.h"
#include "scene/CopiedSkeletons.h"
#include "scene/MeshSkin.h"
#include "scene/Model.h"
#include "scene/Node.h"

namespace gameplay
{

namespace
{

// The keys are const for lookups; the context still holds a reference on each.
void holdEntry(const Ref* object)
{
    if (object)
        const_cast<Ref*>(object)->addRef();
}

void releaseEntry(const Ref* object)
{
    if (object)
        const_cast<Ref*>(object)->release();
}

// Maps original to clone, holding both, and lets go of what the entry held before.
template <typename T>
void remember(std::map<const T*, T*>& entries, const T* original, T* clone)
{
    // Nothing maps to or from no object: a copy looking up its missing node would find a stranger.
    if (!original || !clone)
        return;
    holdEntry(original);
    holdEntry(clone);
    const auto found = entries.find(original);
    if (found == entries.end())
    {
        entries.emplace(original, clone);
        return;
    }
    T* previous = found->second;
    found->second = clone;
    releaseEntry(original);
    releaseEntry(previous);
}

template <typename T>
void forgetAll(std::map<const T*, T*>& entries)
{
    for (const auto& entry : entries)
    {
        releaseEntry(entry.first);
        releaseEntry(entry.second);
    }
    entries.clear();
}

}

NodeCloneContext::NodeCloneContext() = default;

// A context dropped while a tree clone is still open leaves its skins as they are.
NodeCloneContext::~NodeCloneContext()
{
    for (PendingSkin& pending : _pendingSkins)
    {
        pending.copy->release();
        releaseEntry(pending.source);
    }
    forgetAll(_clonedAnimations);
    forgetAll(_clonedNodes);
}

Animation* NodeCloneContext::findClonedAnimation(const Animation* animation)
{
    std::map<const Animation*, Animation*>::iterator it = _clonedAnimations.find(animation);
    return it == _clonedAnimations.end() ? nullptr : it->second;
}

void NodeCloneContext::registerClonedAnimation(const Animation* original, Animation* clone)
{
    remember(_clonedAnimations, original, clone);
}

Node* NodeCloneContext::findClonedNode(const Node* node)
{
    std::map<const Node*, Node*>::iterator it = _clonedNodes.find(node);
    return it == _clonedNodes.end() ? nullptr : it->second;
}

void NodeCloneContext::registerClonedNode(const Node* original, Node* clone)
{
    remember(_clonedNodes, original, clone);
}


bool NodeCloneContext::isCloningSubtree() const
{
    return _subtreeDepth > 0;
}

void NodeCloneContext::deferSkinJoints(const Model* source, Model* copy)
{
    holdEntry(source);
    copy->addRef();
    _pendingSkins.push_back({source, source->getSkin(), copy});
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
    std::vector<Node*> roots;
    for (const PendingSkin& entry : pending)
    {
        MeshSkin* skin = entry.copy->getSkin();
        if (skin && skin->_rootNode)
            roots.push_back(skin->_rootNode);
    }
    // The skins look their joints up in what one walk learns of all the copied skeletons. What their slots
    // held goes once all are bound.
    {
        MeshSkin::LetGo letGo;
        CopiedSkeletons skeletons(roots);
        for (PendingSkin& entry : pending)
        {
            MeshSkin* skin = entry.copy->getSkin();
            const MeshSkin* source = entry.source->getSkin();
            if (skin && skin->_rootNode && source && source == entry.skin)
            {
                Node* root = skin->_rootNode;
                skin->bindClonedJoints(
                    *source, [&skeletons, root](const char* id) { return skeletons.find(root, id); }, letGo);
            }
        }
    }
    // Let go of only once every skin is bound: what a release frees may reach a script, which may change the
    // skins and skeletons still to bind.
    for (PendingSkin& entry : pending)
    {
        entry.copy->release();
        releaseEntry(entry.source);
    }
}

}
