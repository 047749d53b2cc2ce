#ifndef GAMEPLAY_UNREACHEDRECORDS_H_
#define GAMEPLAY_UNREACHEDRECORDS_H_

#include <vector>

namespace gameplay
{

class Node;
class Scene;

/**
 * Trees of records that loads into a scene read to bind skins and that the
 * nodes they returned do not reach: skins in them may hold each other's
 * trees, so nothing would free them, but the caller's indexes may have met
 * them, so the loads cannot let go of them. Held until the caller lets go of
 * them with what it keeps, once its indexes are gone.
 */
class UnreachedRecords
{
public:
    UnreachedRecords() = default;

    /** Lets go of the trees still held; their models stay. */
    ~UnreachedRecords();

    UnreachedRecords(const UnreachedRecords&) = delete;
    UnreachedRecords& operator=(const UnreachedRecords&) = delete;

    /** Holds the tree of top until release. */
    void hold(Node* top);

    /**
     * Has every node the held trees reach (AbandonedNodes::reach) that neither the nodes of scene nor kept
     * reach let go of its model, then lets go of the trees. Either may be null.
     */
    void release(const Scene* scene, Node* kept = nullptr);

private:
    std::vector<Node*> _tops;
};

}

#endif
