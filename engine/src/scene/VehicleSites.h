#ifndef GAMEPLAY_VEHICLESITES_H_
#define GAMEPLAY_VEHICLESITES_H_

#include <cstdint>
#include <map>

namespace gameplay
{

class Node;

/**
 * The children of one node, or the top-level nodes of one scene, whose
 * subtrees hold a node carrying a vehicle, by their places among their
 * siblings. A wheel looks for its vehicle among the siblings of its node and
 * of its node's ancestors: with these it goes straight to the nearest
 * sibling that holds one, instead of walking every sibling and subtree on
 * the way. The node keeps them in step with its tree (Node::countVehicles).
 */
class VehicleSites
{
public:
    /** Lists a child at its current place; a child listed already stays as it is. */
    void add(Node* child);

    /** Forgets a child; nothing when it is not listed. */
    void remove(const Node* child);

    bool empty() const { return _byPlace.empty(); }

    /** The first listed child in sibling order; null when none is. */
    Node* first() const;

    /** The nearest listed sibling before node, not node itself; null when none is. */
    Node* before(const Node* node) const;

    /** The nearest listed sibling after node, not node itself; null when none is. */
    Node* after(const Node* node) const;

private:
    // A node's place among its siblings: above those of the siblings before it.
    std::map<uint64_t, Node*> _byPlace;
};

}

#endif
