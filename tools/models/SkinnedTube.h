#ifndef GAMEPLAY_MODELS_SKINNEDTUBE_H_
#define GAMEPLAY_MODELS_SKINNEDTUBE_H_

#include "BundleWriter.h"

#include <string>
#include <vector>

namespace gameplay
{
namespace models
{

/**
 * A tube that bends: an open cylinder of that radius along +Z from 0 to
 * length, whose vertices carry POSITION 3, NORMAL 3, BLENDWEIGHTS 2 and
 * BLENDINDICES 2, skinned to three joints on its axis at 0, length / 2 and
 * length. The lower half follows joint 0, the upper half joint 1, and the
 * rings near the middle blend the two, so turning joint 1 bends the tube
 * there. Joint 2 marks the tip and moves nothing.
 */
struct SkinnedTube
{
    /** Ids of the three joints, from the bottom up. */
    static const char* const JOINTS[3];
    /** Id of the plain node the skeleton hangs from. */
    static const char* const SKELETON;

    /** The mesh record. */
    BundleWriter::Mesh mesh;
    /**
     * The node of the model: its mesh is meshId, its skin names the three
     * joints with their inverse bind poses, its material is material.
     */
    BundleWriter::Node node;
    /**
     * The skeleton: a plain node at the origin holding the three joints, each
     * a child of the one below, in a hierarchy of its own beside the tube.
     */
    BundleWriter::Node skeleton;
};

/** The tube with its mesh named meshId and its model on a node named nodeId. */
SkinnedTube skinnedTube(float radius, float length, unsigned int segments, unsigned int rings,
                        const std::string& nodeId, const std::string& meshId, const std::string& material);

}
}

#endif
