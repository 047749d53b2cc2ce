#ifndef GAMEPLAY_COPIEDSKELETONS_H_
#define GAMEPLAY_COPIEDSKELETONS_H_

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace gameplay
{

class Node;
class NodeIndex;

/**
 * What findNode (recursive, exact) finds below the root nodes of the skins
 * one clone copied, for the ids of their joints. Internal to the engine.
 *
 * A search from a root goes on through the skeletons its skins lead to: in
 * a rig whose skeletons hold the models skinned to the next ones, each root
 * leads to every skeleton after it, and an index of each root's whole search
 * would take the square of the rig. Instead one walk meets every node the
 * roots lead to, each once. An id is answered from it when the root is the
 * top of its tree, no skin leads a search from that tree back into it, and
 * the nodes of that id the walk met are all in that tree, at most one
 * besides the root (which its own search never meets). Any other id is
 * answered by an index of the root's search, made at the first such id.
 *
 * The trees and the skins' roots must not change while it is used.
 */
class CopiedSkeletons
{
public:
    explicit CopiedSkeletons(const std::vector<Node*>& roots);
    ~CopiedSkeletons();

    CopiedSkeletons(const CopiedSkeletons&) = delete;
    CopiedSkeletons& operator=(const CopiedSkeletons&) = delete;

    /** What root->findNode(id) gives; root is one of the roots it was made with. */
    Node* find(Node* root, const char* id);

private:
    // Meets what the roots lead to: each node once, with the top of its tree.
    void walk(const std::vector<Node*>& roots);

    // Notes the trees from which skins lead searches back into the same tree.
    void findCycles(const std::vector<std::pair<const Node*, const Node*>>& skins);

    // The top of the tree of each node met.
    std::unordered_map<const Node*, const Node*> _tops;
    // The nodes met with each id.
    std::unordered_map<std::string, std::vector<Node*>> _ids;
    // The tops of the trees a search can come back to.
    std::unordered_set<const Node*> _cyclic;
    // The indexes of the roots whose ids were not answered from the walk.
    std::map<const Node*, std::unique_ptr<NodeIndex>> _indexes;
};

}

#endif
