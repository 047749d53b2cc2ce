#ifndef GAMEPLAY_ABANDONEDNODES_H_
#define GAMEPLAY_ABANDONEDNODES_H_

#include <unordered_set>
#include <vector>

namespace gameplay
{

class Node;
class Scene;

/**
 * What a failed load built, let go of. Skins whose skeletons hold each
 * other's models keep each other alive, so each node the load built lets go
 * of its model first; then the references go. Only for nodes nobody else
 * holds or sees: a model taken from a node someone keeps would be lost to
 * them. Internal to the engine: gameplay.h does not include it.
 */
class AbandonedNodes
{
public:
    /** Has every node a search of scene reaches let go of its model, then releases the caller's scene. */
    static void releaseScene(Scene* scene);

    /** Has node and every node a search of it reaches let go of its model, then releases the caller's node. */
    static void releaseNode(Node* node);

    /** Has each node let go of its model, every one held until all have. */
    static void releaseModels(const std::vector<Node*>& nodes);

    /** releaseModels of every node a search of lost reaches (reach) that is not in kept. */
    static void releaseModelsOutside(std::vector<Node*> lost, const std::unordered_set<const Node*>& kept);

    /**
     * Every node the given ones hold, each once, themselves included: their children, and for each skin its
     * root node and the tree of each joint. A skin holds its joints wherever they are, and a search follows
     * its root node only: a joint out of the root's tree (a skin whose first slot is unbound has no root)
     * may be all that keeps a ring of skeletons.
     */
    static std::vector<Node*> reach(std::vector<Node*> nodes);

    /**
     * What the top-level nodes of scene and loaded keep alive (either may be null): as reach, but a skin keeps
     * only the nodes it holds, and a joint its own subtree, not the tree it hangs in, which goes when its top
     * does (a skin's root that a record read later took in is no top any more). A root or joint that is the
     * model's node or above it keeps nothing: its tree goes unless something else holds it.
     */
    static std::unordered_set<const Node*> heldBy(const Scene* scene, Node* loaded);

private:
    static std::vector<Node*> reach(std::vector<Node*> pending, bool jointTrees);
};

}

#endif
