#ifndef GAMEPLAY_BENCH_SCALING_SCENEFILES_H_
#define GAMEPLAY_BENCH_SCALING_SCENEFILES_H_

// Bundles written for the shapes of several readers, and what their loads share.

#include "BundleWriter.h"
#include "Shapes.h"

#include <string>
#include <vector>

namespace gameplay
{

class Node;
class Scene;

namespace scaling
{

/** The first scene of the bundle at path, one reference for the caller; null when it does not load. */
Scene* loadBundleScene(const std::string& path);

/**
 * The walks a game makes over a scene: findNodes of every node, a visit, and
 * findNode of the last id and of one the scene does not have. False when the
 * last id is not found or the walks disagree on the count of nodes.
 */
bool walkScene(Scene* scene, const std::string& lastId);

/**
 * A load of bytes bytes: the scene open gives (one reference), walked as walkScene does with lastId, or
 * without walk only its top-level node lastId looked for; then released.
 */
Load sceneLoad(uint64_t bytes, std::function<Scene*()> open, const std::string& lastId, bool walk);

/**
 * Writes the bundle and returns the load of its first scene followed by walkScene with lastId; without
 * walk, only the top-level node lastId is looked for (the walks of skinned scenes have rows of their own).
 */
Load bundleLoad(const Folder& folder, const std::string& bytes, const std::string& lastId, bool walk = true);

/** A load of nothing but walk over the scene of the bundle, loaded before the clock. */
Load bundleWalk(const Folder& folder, const std::string& bytes, const std::function<bool(Scene*)>& walk);

/** A mesh of count POSITION 3 vertices and one part of a single triangle. */
BundleWriter::Mesh smallMesh(unsigned int vertexCount = 3);

/** A model on mesh "m" skinned to these joint ids (each written "#id"), with an identity inverse bind pose each. */
BundleWriter::Model skinnedModel(const std::vector<std::string>& jointIds);

/**
 * Skeletons that hold the models sharing the next: copies of a rig whose top
 * node "t<c>" is skinned to the skeleton "j<c>_0"; skeleton j<c>_k, a rig of
 * joints joints under the joint of that id (test::rigRecord), holds two
 * model nodes "a<c>_k" and "b<c>_k", both skinned to every joint of
 * j<c>_<k + 1>, down to the last level. Every skeleton record is a top-level
 * node of the scene "s", so the reader takes them out of it as skeletons.
 */
std::string sharedSkeletonsBundle(unsigned int copies, unsigned int levels, unsigned int joints = 1);

/**
 * The shapes of sharedSkeletonsBundle over skeletons of joints joints: 200
 * copies of one joint a level, and fewer of larger skeletons, about as many
 * joints a level.
 */
class SharedSkeletons
{
public:
    explicit SharedSkeletons(unsigned int joints) : _joints(joints), _copies((200 + joints - 1) / joints) {}

    /** "200 rigs", "3 rigs of 70 joints a level" and the like. */
    std::string name() const;

    std::string bundle(unsigned int levels) const { return sharedSkeletonsBundle(_copies, levels, _joints); }

    /** The top node of the last copy. */
    std::string lastTop() const { return "t" + std::to_string(_copies - 1); }

    /** The nodes of the scene at that many levels. */
    size_t nodes(unsigned int levels) const { return size_t(_copies) * (1 + (levels + 1) * _joints + 2 * levels); }

private:
    unsigned int _joints;
    unsigned int _copies;
};

/** A scene "s" of count top-level nodes "n<i>", each a model on mesh "m" (or plain without models). */
std::string nodesBundle(unsigned int count, bool models);

}
}

#endif
