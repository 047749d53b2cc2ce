#ifndef GAMEPLAY_SKINRINGS_H_
#define GAMEPLAY_SKINRINGS_H_

#include <vector>

namespace gameplay
{

class Node;

/**
 * Rings of skeletons that hold each other's skinned models: a tree holds a
 * model whose skin holds (through a joint or its root node) a tree that
 * holds, in turn, the first tree's node. Each node of a ring keeps the next
 * alive, so a ring outlives whatever let go of it last.
 *
 * When a holder lets go of its nodes (a scene of its top-level nodes), the
 * rings that nothing but those nodes and the rings' own nodes and models
 * hold are broken: each of their nodes whose model's skin holds a node of
 * the same ring lets go of its model, and the trees then go with their
 * holder. A ring anything else holds a node or a model of (a game, a
 * script, another scene, a skin outside) is kept whole. The search costs
 * the nodes, models and skin slots the given nodes reach. Internal to the
 * engine: gameplay.h does not include it.
 */
class SkinRings
{
public:
    /** Breaks the rings that only nodes (each held once by the caller), what they reach and the rings hold. */
    static void breakUnheld(const std::vector<Node*>& nodes);

    // What the search walks: it reads the references skins hold.
    class HeldGraph;
};

}

#endif
