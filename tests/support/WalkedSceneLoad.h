#ifndef GAMEPLAY_TEST_WALKEDSCENELOAD_H_
#define GAMEPLAY_TEST_WALKEDSCENELOAD_H_

#include "RandomScenePair.h"

#include "scene/UnreachedRecords.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gameplay
{

class Bundle;
class Node;
class Scene;

namespace test
{

/**
 * The scene a random pair's scene file stands for, built the way the scene
 * loader builds it (the main bundle's scene, then the entries' urls, their
 * children below each of their nodes, all in one transform batch, then the
 * transforms, the tags and the animations, in that order) but with every
 * lookup of an id a walk of the scene as it is at that moment, and every
 * node an entry stands for held to the end: what the loader must give with
 * its indexes. Works in the folder the pair was written to, which must be
 * the resource path.
 *
 * A pair that cannot load says why: the entry whose url found nothing, or
 * whose node could not go under its parent; the animation whose target or
 * data is missing; or the main bundle, when its scene does not load.
 *
 * Its walks cost the scene's size for each lookup, and each url into a
 * bundle reads with an index of the whole scene: urls nested below prefix
 * urls multiply the tree and the lookups alike, and the load grows with
 * their product. It stops once its walks have visited budget nodes, and
 * says the pair is too big for it: no pass, and no fault of the loader.
 */
class WalkedSceneLoad
{
public:
    struct Rejection
    {
        std::string reason;
        // The entry at fault, child indexes from the top; empty when it is no entry.
        std::vector<size_t> entry;
        // The scene animation at fault; -1 when it is none.
        int animation = -1;
        // The load ran out of its budget: the pair says nothing.
        bool tooBig = false;
    };

    /** The nodes a load's walks may visit by default: some seconds under the sanitizers. */
    static const uint64_t NODE_BUDGET;

    explicit WalkedSceneLoad(const RandomScenePair& pair, uint64_t budget = NODE_BUDGET);
    ~WalkedSceneLoad();

    WalkedSceneLoad(const WalkedSceneLoad&) = delete;
    WalkedSceneLoad& operator=(const WalkedSceneLoad&) = delete;

    /** The scene, held by this object; null after a rejection. */
    Scene* scene() const { return _loaded ? _scene : nullptr; }

    const Rejection& rejection() const { return _rejection; }

    /** The nodes the load's walks visited, the scene's every time an index of it was made. */
    uint64_t visited() const { return _visited; }

    /**
     * Nodes an entry stood for that a search of the scene no longer reaches
     * at the end, one line each: a load must keep every one in the scene.
     */
    const std::vector<std::string>& lostNodes() const { return _lost; }

private:
    struct Applied
    {
        const RandomScenePair::Entry* entry;
        std::vector<size_t> path;
        std::vector<Node*> nodes;
        std::vector<Applied> children;
    };

    bool load();
    bool applyUrl(Applied& applied, Node* parent);
    bool stitchFromBundle(Applied& applied, Node* parent, const std::string& file, const std::string& id,
                          bool exact);
    bool stitchFromScene(Applied& applied, Node* parent, const std::string& id, bool exact);
    bool attach(Node* node, Node* parent);
    std::vector<Node*> topLevelNodes() const;
    // Puts top, which attach has just put back last, where it was among the top-level nodes before.
    void putBack(Node* top, const std::vector<Node*>& before);
    void take(Applied& applied, Node* node);
    void applyTransforms(std::vector<Applied>& applied);
    void applyTags(std::vector<Applied>& applied);
    bool reject(const std::string& reason, const std::vector<size_t>& entry = {}, int animation = -1);
    // Counts the nodes a walk from below (the scene for null) visits; false, with the load rejected as too
    // big, once the walks have gone past the budget.
    bool spend(const Node* below);
    void findLost(const std::vector<Applied>& applied);

    const RandomScenePair& _pair;
    const uint64_t _budget;
    uint64_t _visited;
    // What a rejected load built is let go of with the rest, when this object goes.
    Scene* _scene;
    bool _loaded;
    std::vector<Applied> _entries;
    // Every node taken by an entry, and every bundle opened, held to the end.
    std::vector<Node*> _held;
    std::vector<Bundle*> _bundles;
    // The records the urls' loads read for skins and left out of their nodes, let go of at the end with what
    // the scene keeps then, as the loader does: a later url may move a skinned node out of such a skeleton,
    // and its skin then holds the joints it names there.
    UnreachedRecords _unreached;
    Rejection _rejection;
    std::vector<std::string> _lost;
};

}
}

#endif
