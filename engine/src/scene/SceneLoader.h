#ifndef GAMEPLAY_SCENELOADER_H_
#define GAMEPLAY_SCENELOADER_H_

#include "core/PropertyFiles.h"
#include "core/Ref.h"
#include "physics/PhysicsSceneReader.h"
#include "scene/RecentBundles.h"
#include "scene/UnreachedRecords.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace gameplay
{

class Bundle;
class Node;
class NodeIndex;
class Properties;
class Scene;

/**
 * Reads text ".scene" files into scenes.
 *
 * The file's "scene" namespace names a main scene bundle ("path"), whose
 * first scene becomes the scene, or else the scene starts empty under the
 * namespace's id. Each "node" namespace then finds its node (by id in the
 * main scene, or brought in from another bundle by "url", or made empty),
 * and gives it transforms, cameras, lights, materials, audio sources,
 * particle emitters, terrains and tags, from property files named by url or
 * from namespaces written inline. Every property file is read (the material
 * files of the bundles whose models the load reads included), and every
 * bundle stitched from opened, once per load, however many urls point into
 * it.
 *
 * Nodes get collision objects too, built last, after every other property
 * of every node; a node can borrow another node's model as the collision
 * geometry ("rigidBodyModel" or "collisionMesh"). The first "physics"
 * namespace sets the physics world's gravity and joins rigid bodies with
 * constraints, once every collision object exists.
 *
 * The scene's "animations" namespace attaches animations, read from property
 * files named by url, to the nodes they target.
 *
 * A load that fails logs why, releases the partly built scene and the files
 * read for it, and returns null.
 */
class SceneLoader
{
    // The fuzz target hands it scene text from memory.
    friend struct SceneLoaderAccess;

public:
    /**
     * The scene of a scene file ("file" or "file#namespace"), with one
     * reference for the caller; null after an error.
     */
    static Scene* load(const char* url);

private:
    // Bits of the properties a node entry carries; the passes that apply them select by mask.
    enum PropertyType
    {
        AUDIO = 1,
        MATERIAL = 2,
        PARTICLE = 4,
        TERRAIN = 8,
        LIGHT = 16,
        CAMERA = 32,
        COLLISION_OBJECT = 64,
        TRANSLATE = 128,
        ROTATE = 256,
        SCALE = 512,
        URL = 1024
    };

    struct SceneNodeProperty
    {
        PropertyType type;
        // A url, a vector text or a node url.
        std::string value;
        // The mesh part a material goes on; -1 for the whole model.
        int index;
    };

    // What one "node" namespace says, and the nodes it came to stand for.
    struct SceneNode
    {
        // The namespace's id; lives in the scene file's properties.
        const char* nodeId = "";
        // The "node" namespace itself, in the scene file's properties.
        Properties* space = nullptr;
        // False when the "url" ended in '*': every node whose id begins with the rest.
        bool exactMatch = true;
        // Each held by the load (_kept) until it ends: a later stitch may take a node out of the scene.
        std::vector<Node*> nodes;
        std::vector<SceneNode> children;
        std::vector<SceneNodeProperty> properties;
        std::map<std::string, std::string> tags;
    };

    // One child of "animations": the animation made on the target node from the namespace at url.
    struct SceneAnimation
    {
        // Both live in the scene file's properties.
        const char* animationId;
        const char* targetId;
        std::string url;
    };

    SceneLoader();
    ~SceneLoader();

    SceneLoader(const SceneLoader&) = delete;
    SceneLoader& operator=(const SceneLoader&) = delete;

    // Reads the file of url and builds its scene.
    Scene* loadInternal(const char* url);

    // Builds the scene of a scene file already read; path is the file's path, for inline urls.
    Scene* loadInternal(Properties* properties, const std::string& path);

    // Everything after the scene is made: the nodes, their properties and tags, the scene's keys.
    bool buildNodes(Properties* sceneProperties);

    bool buildReferenceTables(Properties* sceneProperties);
    bool parseNode(Properties* ns, SceneNode* parent, const std::string& urlPrefix);
    // Records the children of an "animations" namespace.
    bool readSceneAnimations(Properties* animations);
    void addSceneAnimation(const char* animationId, const char* targetId, const std::string& url);
    bool createAnimations();
    void addSceneNodeProperty(SceneNode& entry, PropertyType type, const std::string& value, bool registerUrl,
                              int index);
    void loadReferencedFiles();
    Scene* loadMainSceneData();

    bool applyNodeUrls(SceneNode& entry, Node* parent);
    // Makes node one of the entry's, held until the load ends.
    void keep(SceneNode& entry, Node* node);
    // Stitches a node: adds it under parent, or at the scene's top level without one.
    bool attachNode(Node* node, Node* parent);
    // The first node of that id under parent, or in the scene without one.
    Node* findNode(const char* id, Node* parent);
    // Every node whose id begins with prefix under parent, or in the scene without one, each once, in the
    // order a search meets them.
    void findNodes(const char* prefix, Node* parent, std::vector<Node*>& nodes);
    // Renames a node found under the current parent (or in the scene).
    void renameNode(Node* node, const std::string& id);
    bool stitchFromBundle(SceneNode& entry, Node* parent, const std::string& file, const std::string& id);
    bool stitchFromMainScene(SceneNode& entry, Node* parent, const std::string& id);
    // Lets go of a node loaded for a stitch; one that did not go below its parent fails the load, and lets go
    // of its models too.
    void releaseStitched(Node* node, bool attached);

    bool applyNodeProperties(std::vector<SceneNode>& entries, unsigned int mask);
    bool applyNodeProperty(SceneNode& entry, Node* node, const SceneNodeProperty& property);
    // A create function that fails leaves the node without the object; it has said why.
    void applyParticleEmitter(Node* node, Properties* properties);
    void applyTerrain(Node* node, Properties* properties);
    void applyTags(SceneNode& entry);

    // The namespace a url stands for (a file's first namespace for a whole file); null when unresolved.
    Properties* resolveUrl(const std::string& url);

    // Builds the collision objects and reads the "physics" namespace, finding nodes in the scene's index.
    PhysicsSceneReader _physics;
    // Every property file read, by file path: the urls' files, and the material files of the bundles the
    // load reads models from.
    PropertyFiles _files;
    // Every bundle the load reads from, with its reference table, until the load ends; the files of the main
    // one and of the few stitched from last stay open.
    RecentBundles _bundles;
    // Every url the file uses, with the namespace it designates (null until resolved).
    std::map<std::string, Properties*> _urls;
    std::vector<SceneNode> _sceneNodes;
    // The entries' nodes.
    RefHold _kept;
    std::vector<SceneAnimation> _animations;
    std::string _mainBundlePath;
    std::string _path;
    // The file's "scene" namespace.
    Properties* _sceneProperties;
    Scene* _scene;
    // The scene's nodes by id, kept in step with every change the load makes to the tree; while node urls
    // are applied, then the index of each parent node whose children are being stitched, innermost last.
    std::vector<std::unique_ptr<NodeIndex>> _indexes;
    // The work of those indexes: the walks and the climbs of the scene's, and the nodes the walks of all of them met.
    uint64_t _sceneWalks;
    uint64_t _scenePlaces;
    uint64_t _walkedNodes;
    // Trees the stitches read for skins and left out of the nodes they stitched, let go of once the indexes
    // that may have met them are gone.
    UnreachedRecords _unreached;
};

}

#endif
