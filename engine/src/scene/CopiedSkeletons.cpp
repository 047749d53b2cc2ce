// findNode answers for the joints of the skins one clone copied, from one walk over the skeletons.
#include "scene/CopiedSkeletons.h"

#include "scene/MeshSkin.h"
#include "scene/Model.h"
#include "scene/Node.h"
#include "scene/NodeIndex.h"

namespace gameplay
{

namespace
{

Node* rootOfSkin(const Node* node)
{
    Model* model = node->getModel();
    MeshSkin* skin = model ? model->getSkin() : nullptr;
    return skin ? skin->getRootNode() : nullptr;
}

}

CopiedSkeletons::CopiedSkeletons(const std::vector<Node*>& roots)
{
    walk(roots);
}

CopiedSkeletons::~CopiedSkeletons() = default;

void CopiedSkeletons::walk(const std::vector<Node*>& roots)
{
    // Each skin met: the top of its node's tree and its root node.
    std::vector<std::pair<const Node*, const Node*>> skins;
    std::vector<Node*> entries(roots.begin(), roots.end());
    std::vector<Node*> below;
    while (!entries.empty())
    {
        Node* entry = entries.back();
        entries.pop_back();
        if (_tops.count(entry))
            continue;
        const Node* top = entry->getRootNode();
        below.push_back(entry);
        while (!below.empty())
        {
            Node* node = below.back();
            below.pop_back();
            // A node met before was met with its whole subtree.
            if (!_tops.emplace(node, top).second)
                continue;
            _ids[node->getId()].push_back(node);
            if (Node* root = rootOfSkin(node))
            {
                skins.emplace_back(top, root);
                entries.push_back(root);
            }
            for (Node* child = node->getFirstChild(); child; child = child->getNextSibling())
                below.push_back(child);
        }
    }
    findCycles(skins);
}

void CopiedSkeletons::findCycles(const std::vector<std::pair<const Node*, const Node*>>& skins)
{
    // The trees as a graph, a skin leading from its node's tree to its root's: a tree that no skin leads
    // into, or that leads nowhere, is on no cycle, and neither is one left so once it is taken away.
    // What remains is every tree on a cycle (and a few between cycles, which are then searched in full).
    std::unordered_map<const Node*, std::vector<const Node*>> out;
    std::unordered_map<const Node*, std::vector<const Node*>> in;
    std::unordered_map<const Node*, size_t> outCount;
    std::unordered_map<const Node*, size_t> inCount;
    for (const auto& skin : skins)
    {
        const Node* from = skin.first;
        const Node* to = _tops.at(skin.second);
        out[from].push_back(to);
        in[to].push_back(from);
        ++outCount[from];
        ++inCount[to];
        outCount.emplace(to, 0);
        inCount.emplace(from, 0);
    }
    std::vector<const Node*> gone;
    for (const auto& tree : outCount)
    {
        if (tree.second == 0 || inCount[tree.first] == 0)
            gone.push_back(tree.first);
    }
    std::unordered_set<const Node*> removed(gone.begin(), gone.end());
    while (!gone.empty())
    {
        const Node* tree = gone.back();
        gone.pop_back();
        for (const Node* next : out[tree])
        {
            if (--inCount[next] == 0 && removed.insert(next).second)
                gone.push_back(next);
        }
        for (const Node* previous : in[tree])
        {
            if (--outCount[previous] == 0 && removed.insert(previous).second)
                gone.push_back(previous);
        }
    }
    for (const auto& tree : outCount)
    {
        if (!removed.count(tree.first))
            _cyclic.insert(tree.first);
    }
}

Node* CopiedSkeletons::find(Node* root, const char* id)
{
    if (!root || !id)
        return nullptr;
    if (!root->getParent() && !_cyclic.count(root) && _tops.count(root))
    {
        const auto found = _ids.find(id);
        if (found == _ids.end())
            return nullptr;
        Node* only = nullptr;
        bool known = true;
        for (Node* node : found->second)
        {
            if (node == root)
                continue;
            if (_tops.at(node) != root || only)
            {
                known = false;
                break;
            }
            only = node;
        }
        if (known)
            return only;
    }
    std::unique_ptr<NodeIndex>& index = _indexes[root];
    if (!index)
        index.reset(new NodeIndex(root));
    return index->find(id);
}

}
