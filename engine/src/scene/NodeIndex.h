#ifndef GAMEPLAY_NODEINDEX_H_
#define GAMEPLAY_NODEINDEX_H_

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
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
 * one walk of the tree, then for each change it is told of the nodes that
 * change brings, not a walk per record. Internal to the engine: gameplay.h
 * does not include it.
 *
 * The index is made on the first lookup and then kept in step with the
 * changes its user tells it of; the tree must not change otherwise while it
 * is used. It keeps every node of an id it has met, and answers with the one
 * findNode meets first at that moment. Where no skin leads a search out of
 * the tree it searches, that is the first by the nodes' places: their
 * parents and their order among their siblings, which a move or a new node
 * leaves as they are for every other node. Nodes a search reaches through
 * such skins are placed from where it enters the skeletons above them, found
 * by climbs from the skins leading into those; by a walk of the tree when
 * the climbs would cost more. A change keeps the answers of the ids none of
 * whose nodes it moves, as long as the index's other work pays for a walk of
 * the nodes it moves; otherwise every answer is found again at its next
 * lookup. A subtree told as leaving is held until the index goes or is made
 * again, so that its nodes are still known when it comes back.
 */
class NodeIndex
{
public:
    explicit NodeIndex(Scene* scene);
    explicit NodeIndex(Node* root);
    ~NodeIndex();

    NodeIndex(const NodeIndex&) = delete;
    NodeIndex& operator=(const NodeIndex&) = delete;

    Scene* getScene() const { return _scene; }
    Node* getRoot() const { return _root; }

    /** The node findNode(id) of the scene or the root gives; null when none has that id. */
    Node* find(const char* id);

    /**
     * Appends to nodes every node a search from the scene or the root
     * reaches whose id begins with prefix, each once, in the order the
     * search first meets them (findNodes without an exact match, a node met
     * again left out).
     */
    void findAll(const char* prefix, std::vector<Node*>& nodes);

    /**
     * What below->findNode(id) gives: true, with the node (null for none),
     * when the index can tell it from the few nodes of that id it keeps;
     * false when it cannot (below is not in the tree it searches, skins lead
     * searches out of their trees, or the id has many nodes), for the caller
     * to search below some other way.
     */
    bool findBelow(const char* id, const Node* below, Node** found);

    /** node, with its subtree, has just become the last top-level node of the scene, or the last child of the root. */
    void appended(Node* node);

    /** node, with its subtree, has just been attached deeper in the tree, as the last child of its parent. */
    void attachedBelow(Node* node);

    /** node, with its subtree, is about to leave the tree (to be moved, or removed). */
    void leaving(Node* node);

    /** node, which a search from the scene or the root reaches, was just renamed from oldId. */
    void renamed(Node* node, const std::string& oldId);

    /** The tree changed in ways not told: the index is made again at the next lookup. */
    void invalidate();

    /** How many times leaving() was told: a user sees whether another changed the tree. */
    unsigned int getLeavingCount() const { return _leavingCount; }

    /** The walks of the whole tree the index has made, and the nodes it has placed by a climb: its work. */
    uint64_t getWalkCount() const { return _walk; }
    uint64_t getPlaceCount() const { return _placed; }

    /** The nodes those walks met, each counted at every walk that met it. */
    uint64_t getWalkedNodeCount() const { return _walkedNodes; }

private:
    static const uint64_t NONE = ~uint64_t(0);
    static const uint64_t LEARNED = ~uint64_t(0) - 1;

    struct Ids;

    // A node the index has met.
    struct Met
    {
        Met() = default;
        Met(uint64_t place, uint64_t walk, uint64_t reached) : place(place), walk(walk), reached(reached) {}

        // Where the walk numbered walk first met it; LEARNED for a node met since the last walk.
        uint64_t place = LEARNED;
        uint64_t walk = LEARNED;
        // The epoch in which a climb found it in the tree the index searches, without a skin.
        uint64_t reached = NONE;
        // The id it is filed under, and where in that id's nodes.
        Ids* filed = nullptr;
        size_t slot = 0;
        // The last change whose walk met it.
        uint64_t change = 0;
    };

    // The skinned nodes met whose skins have this root, and whether one leads a search into its tree from
    // outside it, as found in the epoch checked.
    struct SkinRoot
    {
        std::vector<const Node*> skinned;
        uint64_t checked = NONE;
        bool leadsIn = false;
    };

    // A node's place in a search that does not go through skins: one step per level from the top, each a
    // part of its parent's search (2 the children, 3 the subtree of one) and the child's place among its
    // siblings (Node::_siblingPlace).
    using Key = std::vector<std::pair<unsigned int, uint64_t>>;

    // The nodes met with one id (a node renamed untold keeps its place here), and the answer found for it.
    struct Ids
    {
        std::vector<Node*> nodes;
        Node* first = nullptr;
        // The _answers the answer holds for; NONE when it is to be found again.
        uint64_t answered = NONE;
        // The answer's place, when keyed: a node met later goes before it only when its own place is less.
        Key firstKey;
        bool keyed = false;
    };

    void build();

    // Walks the whole tree as findNodes does and notes where each node is first met.
    void walk();

    // Learns a node the tree has just been given, as the last of its siblings, with whatever below it is new.
    void learn(Node* node);

    // Meets a node new to the index: files it under its id, and learns what is below it.
    void meet(Node* node);

    // Notes the root of node's skin; true when it leads a search out of node's tree.
    bool noteSkin(const Node* node);

    // Whether a skin leads a search from one of its skinned nodes into root's tree from outside it.
    bool leadsIn(const Node* root);

    // Whether any skin leads a search out of its skinned node's tree.
    bool skinsLeadOut();

    // Whether the search enters root, which node's skin leads into, before it first searches below node: then
    // that skin moves no node. False when that cannot be told from a climb from node and a few of the skinned
    // nodes that lead into root.
    bool enteredBefore(const Node* node, const Node* root);

    // Files node, which the index has met, under its id; takes it out of the id it was filed under before.
    Ids& file(Node* node, Met& met);

    // Takes node a step closer to being the answer of the id it was just filed under: it is the answer when it
    // is alone, or placed before the answer; else the answer is found again at the next lookup.
    void answerWith(Node* node, Ids& ids);

    // The places of node's subtree, and of the skeletons its skins lead into, may have changed (only to earlier
    // ones when earlier): the answers that may change with them are found again at their next lookup.
    void moved(const Node* node, bool earlier);

    // Finds the id's answer again.
    void answer(const std::string& id, Ids& ids);

    // Whether a search reaches node without a skin, and where: false when it does not, or when a skin may
    // lead a search to it earlier or again.
    bool plainKey(const Node* node, Key& key);

    // Whether a search from the scene reaches node, through its parents and the skins that lead into them;
    // entered holds the skeletons looked into already.
    bool searchReaches(const Node* node, std::unordered_set<const Node*>& entered);

    // Orders nodes as a search first meets them, leaving out those it does not reach.
    void order(std::vector<Node*>& nodes);

    // The same where skins lead the search out, from the skins that lead into the nodes' ancestors and into
    // those skins' own ancestors in turn: no walk of the tree. False, with nodes as they were, when those
    // climbs would take more steps than the tree has nodes.
    bool orderThroughSkins(std::vector<Node*>& nodes);

    // Where the search first meets node (met) or first searches below it (!met), from where it first enters
    // the skeletons in entered (each the first search below a skinned node leading into it; null for none);
    // false when nothing in the tree it searches or in entered leads to node.
    bool firstPlace(const Node* node, bool met, const std::unordered_map<const Node*, Key>* entered, Key& key);

    // Whether node is in the tree the index searches (below the root, or in the scene), found by a climb
    // that stops at a node found so in the same epoch.
    bool reaches(const Node* node);

    Scene* _scene;
    Node* _root;
    bool _built;
    uint64_t _placed;
    uint64_t _walkedNodes;
    unsigned int _leavingCount;
    // Bumped by every change that may move or remove nodes already met: what was found by climbs before it is
    // found again.
    uint64_t _epoch;
    // Bumped when every answer is to be found again; a change whose walk is paid for marks its ids' answers.
    uint64_t _answers;
    // The work the index has done besides walks of changes, less those walks: what the next may cost.
    uint64_t _credit;
    // The changes walked.
    uint64_t _changes;
    // The walk the places of the met nodes come from, and the epoch it was made in.
    uint64_t _walk;
    uint64_t _walkedEpoch;
    std::unordered_map<const Node*, Met> _met;
    // Nodes met since the last walk.
    std::vector<const Node*> _learned;
    std::unordered_map<std::string, Ids> _ids;
    // The ids in order, for prefixes; made at the first prefix asked for.
    std::map<std::string_view, Ids*> _sortedIds;
    bool _sorted;
    // The roots of the skins met: a search meets a root's tree where it meets the first skin that leads
    // into it from outside, as well as (or instead of) where the tree hangs.
    std::unordered_map<const Node*, SkinRoot> _skinRoots;
    uint64_t _leadsOutChecked;
    bool _leadsOut;
    // Subtrees told as leaving, held.
    std::unordered_set<Node*> _held;
    // The path climbed by plainKey.
    std::vector<const Node*> _path;
    // The searches firstPlace compares, kept with their room from call to call.
    std::vector<Key> _searches;
    // What moved() looks at, kept with their room.
    std::vector<std::pair<Ids*, const Node*>> _moved;
    std::vector<const Node*> _stack;
};

}

#endif
