// Lets go of what a failed load built, models first so skins holding each other's trees go too.
#include "scene/AbandonedNodes.h"

#include "scene/Joint.h"
#include "scene/MeshSkin.h"
#include "scene/Model.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include <unordered_set>

namespace gameplay
{

void AbandonedNodes::releaseScene(Scene* scene)
{
    std::vector<Node*> tops;
    for (Node* node = scene->getFirstNode(); node; node = node->getNextSibling())
        tops.push_back(node);
    releaseModels(reach(std::move(tops)));
    scene->release();
}

void AbandonedNodes::releaseNode(Node* node)
{
    releaseModels(reach({node}));
    node->release();
}

std::vector<Node*> AbandonedNodes::reach(std::vector<Node*> nodes)
{
    return reach(std::move(nodes), true);
}

std::unordered_set<const Node*> AbandonedNodes::heldBy(const Scene* scene, Node* loaded)
{
    std::vector<Node*> starts{loaded};
    for (Node* node = scene ? scene->getFirstNode() : nullptr; node; node = node->getNextSibling())
        starts.push_back(node);
    const std::vector<Node*> held = reach(std::move(starts), false);
    return std::unordered_set<const Node*>(held.begin(), held.end());
}

std::vector<Node*> AbandonedNodes::reach(std::vector<Node*> pending, bool jointTrees)
{
    std::vector<Node*> nodes;
    std::unordered_set<const Node*> met;
    while (!pending.empty())
    {
        Node* next = pending.back();
        pending.pop_back();
        if (!next || !met.insert(next).second)
            continue;
        nodes.push_back(next);
        for (Node* child = next->getFirstChild(); child; child = child->getNextSibling())
            pending.push_back(child);
        const MeshSkin* skin = next->getModel() ? next->getModel()->getSkin() : nullptr;
        if (!skin)
            continue;
        if (!jointTrees)
        {
            // A joint or root the skin does not hold is the model's node or above it: it keeps that tree only
            // as far as the tree's own holders do.
            skin->forEachHeldNode([&pending](Node* held) { pending.push_back(held); });
            continue;
        }
        pending.push_back(skin->getRootNode());
        // A joint keeps its ancestors (reach): the whole tree it hangs in goes with it.
        for (unsigned int i = 0; i < skin->getJointCount(); ++i)
        {
            if (Joint* joint = skin->getJoint(i))
                pending.push_back(joint->getRootNode());
        }
    }
    return nodes;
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

void AbandonedNodes::releaseModelsOutside(std::vector<Node*> lost, const std::unordered_set<const Node*>& kept)
{
    std::vector<Node*> dropped;
    for (Node* n : reach(std::move(lost)))
    {
        if (!kept.count(n))
            dropped.push_back(n);
    }
    releaseModels(dropped);
}

}
