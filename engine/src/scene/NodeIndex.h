#ifndef GAMEPLAY_NODEINDEX_H_
#define GAMEPLAY_NODEINDEX_H_

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace gameplay
{

class Node;
class Scene;

/**
 * The answers of findNode (recursive, exact) from one scene or node, by id,
 * for readers that look up an id for every record they read: a load costs
 * one walk of the tree, not one per record. Internal to the engine:
 * gameplay.h does not include it.
 *
 * The index is made on the first lookup and then kept in step with the
 * changes its user tells it of; the tree must not change otherwise while it
 * is used. A change whose effect on an id's answer depends on where in the
 * search order it lands leaves that id in doubt, and its next lookup walks
 * the tree, so every answer is the node findNode gives at that moment, the
 * first of its id in findNode's order.
 */
class NodeIndex
{
public:
    explicit NodeIndex(Scene* scene);
    explicit NodeIndex(Node* root);

    NodeIndex(const NodeIndex&) = delete;
    NodeIndex& operator=(const NodeIndex&) = delete;

    Scene* getScene() const { return _scene; }
    Node* getRoot() const { return _root; }

    /** The node findNode(id) of the scene or the root gives; null when none has that id. */
    Node* find(const char* id);

    /** node, with its subtree, has just become the last top-level node of the scene, or the last child of the root. */
    void appended(Node* node);

    /** node, with its subtree, has just been attached deeper in the tree. */
    void attachedBelow(Node* node);

    /** node, with its subtree, is about to leave the tree (to be moved, or removed). */
    void leaving(Node* node);

    /** node, which a search from the scene or the root reaches, was just renamed from oldId. */
    void renamed(Node* node, const std::string& oldId);

    /** The tree changed in ways not told: the index is made again at the next lookup. */
    void invalidate();

    /** How many times leaving() was told: a user sees whether another changed the tree. */
    unsigned int getLeavingCount() const { return _leavingCount; }

private:
    void build();

    // node and everything a search from it reaches, in the search's order (node first).
    static std::vector<Node*> reachedFrom(Node* node);

    // Whether a search from the root meets node among the root's own children (or the scene's top level)
    // before anything below them.
    bool isTopOfSearch(const Node* node) const;

    // The id's answer must be found again by a walk.
    void doubt(const std::string& id);

    Scene* _scene;
    Node* _root;
    bool _built;
    unsigned int _leavingCount;
    // The first node of each id; null for an id in doubt.
    std::unordered_map<std::string, Node*> _first;
    // The scene's top-level nodes (a joint's getScene may go round its own skin's model, so it is not asked).
    std::unordered_set<const Node*> _topLevel;
};

}

#endif
