#include "scene/NodeIndex.h"

#include "scene/MeshSkin.h"
#include "scene/Model.h"
#include "scene/Node.h"
#include "scene/Scene.h"

namespace gameplay
{

// The search order: a scene's top-level nodes, then what a search from each
// of them reaches in turn; a node's skeleton (when its skin's root lies
// outside it) and everything below that, then its children, then what a
// search from each child reaches. A node or subtree appended last is met
// last (but for the appended node itself, among the top of the search);
// one attached deeper lands somewhere in the middle.

NodeIndex::NodeIndex(Scene* scene) : _scene(scene), _root(nullptr), _built(false), _leavingCount(0)
{
}

NodeIndex::NodeIndex(Node* root) : _scene(nullptr), _root(root), _built(false), _leavingCount(0)
{
}

Node* NodeIndex::find(const char* id)
{
    if (!id)
        return nullptr;
    if (!_built)
        build();
    const auto found = _first.find(id);
    if (found == _first.end())
        return nullptr;
    if (!found->second)
    {
        Node* node = _scene ? _scene->findNode(id, true, true) : _root->findNode(id, true, true);
        if (!node)
        {
            _first.erase(found);
            return nullptr;
        }
        found->second = node;
    }
    return found->second;
}

void NodeIndex::build()
{
    std::vector<Node*> nodes;
    if (_scene)
        _scene->findNodes("", nodes, true, false);
    else
        _root->findNodes("", nodes, true, false);
    _first.clear();
    _first.reserve(nodes.size());
    for (Node* node : nodes)
        _first.emplace(node->getId(), node);
    _topLevel.clear();
    for (Node* node = _scene ? _scene->getFirstNode() : nullptr; node; node = node->getNextSibling())
        _topLevel.insert(node);
    _built = true;
}

std::vector<Node*> NodeIndex::reachedFrom(Node* node)
{
    std::vector<Node*> nodes(1, node);
    node->findNodes("", nodes, true, false);
    return nodes;
}

bool NodeIndex::isTopOfSearch(const Node* node) const
{
    return _scene ? _topLevel.count(node) != 0 : node->getParent() == _root;
}

void NodeIndex::doubt(const std::string& id)
{
    _first[id] = nullptr;
}

void NodeIndex::appended(Node* node)
{
    if (!_built)
        return;
    const std::vector<Node*> nodes = reachedFrom(node);
    if (_scene)
        _topLevel.insert(node);
    // The node itself is met after the other top nodes, before everything below them; unless the root's
    // skeleton, which comes first, may hold an earlier one.
    const auto own = _first.find(node->getId());
    if (own == _first.end())
    {
        _first.emplace(node->getId(), node);
    }
    else if (own->second && !isTopOfSearch(own->second))
    {
        MeshSkin* skin = _root && _root->getModel() ? _root->getModel()->getSkin() : nullptr;
        own->second = skin && skin->getRootNode() ? nullptr : node;
    }
    // What a search from it reaches is met after everything else.
    for (size_t i = 1; i < nodes.size(); ++i)
        _first.emplace(nodes[i]->getId(), nodes[i]);
}

void NodeIndex::attachedBelow(Node* node)
{
    if (!_built)
        return;
    // An id new to the tree is first where the subtree has it first; beside an older one, its place decides.
    std::unordered_set<std::string> added;
    for (Node* reached : reachedFrom(node))
    {
        const std::string id = reached->getId();
        if (_first.emplace(id, reached).second)
            added.insert(id);
        else if (!added.count(id))
            doubt(id);
    }
}

void NodeIndex::leaving(Node* node)
{
    ++_leavingCount;
    if (!_built)
        return;
    _topLevel.erase(node);
    for (Node* reached : reachedFrom(node))
    {
        const auto found = _first.find(reached->getId());
        if (found != _first.end() && found->second == reached)
            found->second = nullptr;
    }
}

void NodeIndex::renamed(Node* node, const std::string& oldId)
{
    if (!_built || oldId == node->getId())
        return;
    const auto old = _first.find(oldId);
    if (old != _first.end() && old->second == node)
        old->second = nullptr;
    const auto renamed = _first.emplace(node->getId(), node);
    if (!renamed.second && renamed.first->second != node)
        renamed.first->second = nullptr;
}

void NodeIndex::invalidate()
{
    _first.clear();
    _topLevel.clear();
    _built = false;
}

}
