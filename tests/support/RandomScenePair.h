#ifndef GAMEPLAY_TEST_RANDOMSCENEPAIR_H_
#define GAMEPLAY_TEST_RANDOMSCENEPAIR_H_

#include "BundleWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace gameplay
{
namespace test
{

class TempDir;

/**
 * A scene file and the bundles and animation file it names, made at random
 * from a seed: bundles of models skinned to joints anywhere in the file
 * (skeletons shared by several skins and nested in each other), ids used
 * again and again, child records naming nodes read before, cameras and
 * animations;
 * node entries with urls exact and by prefix into the main bundle (by id or
 * by its path) and into others, nested entries, repeated names, transforms,
 * tags, and animations with clips from a property file.
 *
 * The pair is a model of the files: every part can be taken out one at a
 * time (smaller()), so that a pair that fails a check shrinks by
 * delete-and-retry, and outline() prints what is left.
 */
class RandomScenePair
{
public:
    /** A bundle file: the top-level nodes of its scene "s" (when it has one), node records outside it, animations. */
    struct BundleFile
    {
        // Relative to the folder, "res/<name>.gpb".
        std::string path;
        bool hasScene = false;
        std::vector<BundleWriter::Node> scene;
        // The scene's active camera, a node id ("" for none).
        std::string activeCamera;
        std::vector<BundleWriter::Node> records;
        std::vector<BundleWriter::Animation> animations;
    };

    /** One "node" namespace of the scene file. */
    struct Entry
    {
        std::string id;
        // "" for none; else written as given ("a", "a*", "res/b1.gpb#a", "res/main.gpb#a*").
        std::string url;
        // "translate", "rotate" or "scale", and the value, in the order written.
        std::vector<std::pair<std::string, std::string>> transforms;
        std::vector<std::pair<std::string, std::string>> tags;
        std::vector<Entry> children;
    };

    /** An animation namespace of the animation file, and its clips (id, first frame, last frame). */
    struct AnimationSpec
    {
        std::string id;
        std::string property;
        std::vector<unsigned int> keyTimes;
        std::vector<float> keyValues;
        unsigned int frameCount = 0;
        std::vector<std::pair<std::string, std::pair<int, int>>> clips;
    };

    /** A child of the scene's "animations" namespace: the animation at url made on the node target. */
    struct SceneAnimation
    {
        std::string id;
        std::string target;
        // An id of the animation file.
        std::string animation;
    };

    /** The ids of the mesh, the scene and the animations object of every bundle: no node has them. */
    static const char* const MESH_ID;
    static const char* const SCENE_ID;
    static const char* const ANIMATIONS_ID;

    /** The scene file's path relative to the folder, and the animation file's. */
    static const char* const SCENE_PATH;
    static const char* const ANIMATION_PATH;

    /** The pair of that seed. */
    static RandomScenePair generate(uint32_t seed);

    /** Writes every file into the folder. */
    void write(const TempDir& folder) const;

    /** The scene file's text. */
    std::string sceneText() const;

    /** The bytes of a bundle file. */
    static std::string bundleBytes(const BundleFile& bundle);

    /** Every pair with one part of this one taken out (a node, a joint of a skin, an entry, a url, a tag...). */
    std::vector<RandomScenePair> smaller() const;

    /** How many parts the pair has: what smaller() can take out. */
    size_t partCount() const;

    /** The bundles as outlines of their records, then the scene file and the animation file. */
    std::string outline() const;

    /** The entry at path (child indexes from the top), for a check that drops what made a load fail. */
    Entry* entryAt(const std::vector<size_t>& path);

    /** Every tag name the entries use, each once, sorted. */
    std::vector<std::string> tagNames() const;

    /** Every animation id of the bundles and the scene file, each once, sorted. */
    std::vector<std::string> animationIds() const;

    // The main bundle's path ("" for a scene file without one); it is one of the bundles.
    std::string mainPath;
    std::vector<BundleFile> bundles;
    std::vector<Entry> entries;
    std::vector<AnimationSpec> animationFile;
    std::vector<SceneAnimation> sceneAnimations;
    // The scene file's "activeCamera" ("" for none).
    std::string activeCamera;
};

}
}

#endif
