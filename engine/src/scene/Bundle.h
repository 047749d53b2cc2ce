#ifndef GAMEPLAY_BUNDLE_H_
#define GAMEPLAY_BUNDLE_H_

#include "math/BoundingBox.h"
#include "math/BoundingSphere.h"
#include "graphics/Mesh.h"
#include "core/Ref.h"
#include "graphics/VertexFormat.h"
#include "scene/BundlePlaces.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace gameplay
{

class Animation;
class AnimationTarget;
class Camera;
class Font;
class Light;
class Model;
class Node;
class NodeIndex;
class PropertyFiles;
class Scene;
class Stream;
class UnreachedRecords;

/**
 * Reader of binary scene bundles (".gpb"): a header, a table of named,
 * typed references to records, and the records themselves.
 *
 * The file is opened once and kept open while the bundle lives; objects are
 * read on demand by id, each with one seek to its record. Bundles opened by
 * path are shared: a second create() of the same path string while the first
 * is alive returns it with one more reference. All loads share one stream
 * position, so a bundle serves one caller at a time.
 *
 * Bundle files are untrusted: every count is checked against the bytes left
 * in the file before anything is allocated for it, node records nest at most
 * MAX_NODE_DEPTH deep, and every index of a mesh names one of its vertices.
 * Failures of create() are warnings; failures of the loaders are errors; both
 * return null, and a load that fails releases everything it built.
 *
 * Skinned models get their joints bound after all nodes of a load are read,
 * reading joint records (and the top of their skeleton) from anywhere in the
 * file when the load has not met them. The models of one load that name the
 * same mesh record share one mesh, and a load reads the bundle's material
 * file once, however many models name its materials. Animation objects are
 * not read yet: a load that meets one fails with an error saying so.
 */
class Bundle : public Ref
{
    // Tests reach the stream position and the internal seeks through it.
    friend struct BundleAccess;
    // Tests load nodes into a scene as the scene loader does, holding the records read for skins to the end.
    friend struct SceneLoaderAccess;
    // Stitching by id prefix looks at the reference table's types.
    friend class SceneLoader;
    // The font cache opens a bundle again at a record an earlier open found.
    friend class FontCache;
    // A scene load keeps the bundles it reads from, with only a few files open.
    friend class RecentBundles;

public:
    /** Object type codes of the reference table. */
    enum ObjectType
    {
        SCENE = 1,
        NODE = 2,
        ANIMATIONS = 3,
        MESH = 34,
        FONT = 128
    };

    /** Node records nest at most this deep (a top-level record is at depth 1). */
    static const unsigned int MAX_NODE_DEPTH = 64;

    /** One part of a mesh record, as read. */
    class MeshPartData
    {
    public:
        MeshPartData();
        ~MeshPartData();

        Mesh::PrimitiveType primitiveType;
        Mesh::IndexFormat indexFormat;
        unsigned int indexCount;
        unsigned char* indexData;

    private:
        MeshPartData(const MeshPartData&) = delete;
        MeshPartData& operator=(const MeshPartData&) = delete;
    };

    /** A mesh record as read, for callers that want the raw data; they delete it. */
    class MeshData
    {
    public:
        explicit MeshData(const VertexFormat& vertexFormat);
        ~MeshData();

        VertexFormat vertexFormat;
        unsigned int vertexCount;
        unsigned char* vertexData;
        BoundingBox boundingBox;
        BoundingSphere boundingSphere;
        std::vector<MeshPartData*> parts;

    private:
        MeshData(const MeshData&) = delete;
        MeshData& operator=(const MeshData&) = delete;
    };

    /**
     * The open bundle of that path with one more reference, or the file read
     * afresh. Null, with a warning, when it cannot be opened, is not a bundle
     * of version 1.2 or later, or its reference table does not fit the file.
     */
    static Bundle* create(const char* path);

    /**
     * A bundle over a stream the bundle then owns (deleted on every outcome).
     * name stands for the path in messages and ids; such a bundle is never
     * shared through the open-bundle list.
     */
    static Bundle* create(Stream* stream, const char* name);

    /** True when a reference with that id exists. */
    bool contains(const char* id) const;

    unsigned int getObjectCount() const;

    /** The id of the reference at that index in file order; null past the end. */
    const char* getObjectId(unsigned int index) const;

    unsigned int getVersionMajor() const;
    unsigned int getVersionMinor() const;

    /** The path (or name) the bundle was opened with. */
    const char* getPath() const;

    /**
     * A new scene from the scene object with that id, or from the first scene
     * object of the table when id is null: its node hierarchy with cameras,
     * lights and models (materials from the bundle's material file), its
     * active camera and ambient colour. One reference for the caller; null
     * after an error.
     */
    Scene* loadScene(const char* id = nullptr);

    /**
     * The node with that id and its subtree, one reference for the caller;
     * null after an error or when the id names no node record. Each node
     * record of the file gives at most one node during the call.
     */
    Node* loadNode(const char* id);

    /**
     * As loadNode(id), but a node of scene with that id is returned itself,
     * and child records naming nodes of scene move those nodes under the new
     * node instead of being read. Records read only to bind skins (a joint's,
     * the top of its skeleton) leave the nodes of scene where they are. When
     * the load fails, the moved nodes go back to their former parents (at the
     * end of their sibling lists), and so do those that end up outside the
     * node returned.
     */
    Node* loadNode(const char* id, Scene* scene);

    /**
     * A new mesh from the mesh record with that id, its url set to
     * "path#id"; one reference for the caller, null after an error. The
     * stream position is the same afterwards, so it may run inside another
     * record.
     */
    Mesh* loadMesh(const char* id);

    /**
     * A new font of the record's first size with the others as its variants.
     * Null with an error when the record cannot be read or a texture cannot be
     * made, and null without one when the record has no sizes; whatever was
     * built by then is released.
     */
    Font* loadFont(const char* id);

    /**
     * The mesh record named by "bundle path#mesh id" as raw data the caller
     * deletes; null after an error. A bundle that is already open is shared,
     * and its stream position is the same afterwards.
     */
    static MeshData* readMeshData(const char* url);

    /**
     * The record mesh was read from, as readMeshData(mesh->getUrl()) gives
     * it; a mesh that a bundle made opens its file again at its record
     * without reading the bundle's reference table, unless the file changed.
     */
    static MeshData* readMeshDataOf(const Mesh* mesh);

    /**
     * The material file that goes with the bundle: the bundle's path with its
     * extension replaced by ".material" when that file exists; "" otherwise,
     * and for a path whose last '.' stands in its first three characters.
     */
    const char* getMaterialPath();

private:
    struct Reference
    {
        std::string id;
        unsigned int type;
        unsigned int offset;
    };

    // A font record read in full, so that no GL object is made for a record that fails.
    struct FontRecord;

    // The fields of the records a node carries, parsed before anything is built
    // from them; skipping a node parses them and builds nothing.
    struct CameraRecord
    {
        unsigned char type = 0;
        float aspectRatio = 0, nearPlane = 0, farPlane = 0, fieldOfView = 0, zoomX = 0, zoomY = 0;
    };
    struct LightRecord
    {
        unsigned char type = 0;
        float color[3] = {0, 0, 0};
        float range = 0, innerAngle = 0, outerAngle = 0;
    };
    struct MeshSkinRecord
    {
        float bindShape[16];
        std::vector<std::string> joints;
        // One per joint, or none.
        std::vector<std::array<float, 16>> inverseBindPoses;
    };
    struct ModelRecord
    {
        // Empty when the record holds no model.
        std::string meshId;
        // Null when the model is not skinned.
        std::unique_ptr<MeshSkinRecord> skin;
        std::vector<std::string> materials;
    };

    // A skin waiting for its joints. The model is held, so the skin outlives
    // any release of its node before the joints are bound.
    struct MeshSkinData
    {
        Model* model;
        std::vector<std::string> joints;
        std::vector<std::array<float, 16>> inverseBindPoses;
    };

    // A node of the caller's scene that a load moved under one of its new nodes.
    struct MovedNode
    {
        Node* node;
        // Its former parent; null when it was a top-level node.
        Node* parent;
    };

    Bundle(const std::string& path, Stream* stream, uint64_t fileSize, unsigned char major, unsigned char minor,
           std::vector<Reference>& references);

    ~Bundle() override;

    Bundle(const Bundle&) = delete;
    Bundle& operator=(const Bundle&) = delete;

    static Bundle* open(Stream* stream, const std::string& path, uint64_t fileSize);

    using Places = BundlePlaces;

    // The file's first bytes as this bundle read them: its identifier, version and count of references.
    std::array<unsigned char, 15> headerOf() const;

    // The places of this bundle's records of that type (an id's first reference, as lookups by id find it).
    Places findPlaces(unsigned int type) const;

    // Closes the file, keeping the reference table; the bundle is no longer shared through the open-bundle
    // list. Nothing may be read until reopenFile.
    void closeFile();

    // Opens the file again after closeFile; false, with a warning, when it is gone or no longer the file the
    // table was read from (written since, or its size or header differ). Shared again when no other bundle of
    // the path is.
    bool reopenFile();

    bool isFileOpen() const { return _stream != nullptr; }

    // The open bundle of path, or else the file opened again holding only the reference to the record id of
    // that type at its place, never shared. Null, without a message, when id has no place or the file is no
    // longer as the places were found (written since, or its header or the id's entry of its table differ):
    // the caller then opens it afresh.
    static Bundle* reopen(const std::string& path, const Places& places, const std::string& id, unsigned int type);

    // The places of this bundle's meshes, found once and shared by the meshes it makes; null for a bundle
    // opened again at one record, whose table is not the file's.
    std::shared_ptr<const Places> meshPlaces();

    // readMeshData of url, opening its file again at the mesh's place when places has it.
    static MeshData* readMeshData(const char* url, const Places* places);

    // Bytes from the stream position to the end of the file; 0 when the position cannot be told.
    uint64_t remaining() const;

    // The first reference in table order with that id, or null.
    Reference* findReference(const char* id);

    // The id of the first reference with a non-empty id at that offset; null for 0 and no match.
    const char* getIdFromOffset(unsigned int offset) const;
    const char* getIdFromOffset() const;

    // Seek to the record of id, which must be of that type; null after an error.
    Reference* seekTo(const char* id, unsigned int type);

    // Seek to the first record of that type; null (without a message when none has it).
    Reference* seekToFirstType(unsigned int type);

    // The ids of the node references whose ids begin with prefix, in table order (a reference for each).
    void findNodeIds(const std::string& prefix, std::vector<std::string>& ids);

    // Each read is true only when every requested byte arrived.
    bool read(unsigned int* value);
    bool read(unsigned char* value);
    bool read(float* value);
    bool readMatrix(float* m);

    // Strings and arrays fail, with the messages of their own, when their count outruns the file.
    std::string readString();
    bool readString(std::string& out);
    bool readArray(unsigned int* length, std::vector<unsigned int>* values, unsigned int elementSize);
    bool readArray(unsigned int* length, std::vector<float>* values);

    // The mesh record at the stream position.
    MeshData* readMeshData();

    // The mesh of the mesh record with that id; leaves the stream wherever it stopped.
    Mesh* createMesh(const char* id);

    // loadNode(id, scene) with the scene's index (null for no scene): the load looks the scene's nodes up
    // in it and tells it of every node of the scene it moves or removes, so a reader may keep it. With
    // files, the models' materials come from the files read there, which outlive the load. destination is
    // the node of the scene the caller will attach the node under (null: the top level), so that a
    // skeleton holding it keeps its place in the scene. With a scene, the trees out of it that the load held
    // for skins go to unreached, which the caller releases once its indexes are gone.
    Node* loadNodeWithIndex(const char* id, NodeIndex* sceneIndex, PropertyFiles* files = nullptr,
                            Node* destination = nullptr, UnreachedRecords* unreached = nullptr);

    // loadScene(id), the models' materials from the files read in files (null: the load's own).
    Scene* loadScene(const char* id, PropertyFiles* files);

    // loadScene between the clearing of the load state before and after it.
    Scene* readScene(const char* id);

    // Forgets the tracked nodes, the nodes in progress, the moved nodes and the indexes of the last load.
    void clearLoadState();

    // Has the skins this load bound hold the joints their nodes have left: inside a caller's batch they hear
    // their nodes moved back only when it ends, and a skeleton only they should keep would go before then.
    void holdBoundSkinsJoints();

    // The node record at the stream position with its subtree; null after an error.
    // nodeContext is where child records look for nodes that exist already.
    Node* readNode(Scene* sceneContext, Node* nodeContext, unsigned int depth);

    // The fields of a node record after its type, read into node.
    bool readNodeContent(Node* node, Scene* sceneContext, Node* nodeContext, unsigned int depth);

    // Parses past the node record at the stream position, building nothing; false after an error.
    bool skipNode(unsigned int depth);

    // A node with that id in the scene, else under nodeContext, with a reference added; else the
    // node record of that id read; null after an error.
    Node* findOrReadNode(const char* id, Scene* sceneContext, Node* nodeContext);

    // The node this load read from the record the reference of id names; null when none.
    Node* findTracked(const char* id);

    // While a node load binds joints: reads past the record at the stream position when it is a node (not a
    // joint) with a skinned model, setting passed; else leaves the stream where it was. False after an error.
    bool passSkinnedRecord(unsigned int depth, bool* passed);

    // The node of that id that already exists in the scene, else under nodeContext; null when none.
    // While joints are bound, the index of those nodes answers instead of a walk of both trees. inScene,
    // when given, tells whether the node is the scene's.
    Node* findExistingNode(const char* id, Scene* sceneContext, Node* nodeContext, bool* inScene = nullptr);

    // findNode of the scene or the node, through the load's index of it when there is one.
    Node* findInScene(Scene* scene, const char* id);
    Node* findUnder(Node* root, const char* id);

    // existing, a node of the scene or under the load's top node, is about to move under a node being read.
    void movingExisting(Node* existing);

    // While joints are bound with the caller's scene index: keeps the index's answer for every id a search
    // from subtree reaches, before subtree moves or leaves the scene, so lookups answer as binding began.
    void keepSceneAnswers(Node* subtree);

    // Where a search of the scene reaches top from: the end of the chain of roots this binding took out of
    // the scene's top level, each through the model top whose skin reaches it (the chain is shortened as it
    // is followed).
    const Node* reachedFrom(const Node* top);

    // Makes child a child of node (telling the top node's index); false, after an error, when child is a node
    // whose record is still being read (its record would contain itself).
    bool adoptChild(Node* node, Node* child);

    // Puts the nodes of the caller's scene moved by a failed load back.
    void restoreMovedNodes();

    // Records read to bind skins that loaded (the node the load returns) does not reach, not even through its
    // skins (the top of a skeleton read for a joint that hangs elsewhere now), are no one's: their skins may
    // hold each other's trees, so their models go, and the load's holds on them free them. Into the caller's
    // scene, the trees out of it that the load held go to the load's unreached records instead.
    void dropUnreachedRecords(Node* loaded);
    // The same for loaded and the nodes of scene, either null: what neither keeps alive goes.
    void dropUnreachedRecords(Node* loaded, Scene* scene);

    // Puts back under their former parents the nodes a skeleton's record took from the node being loaded that
    // loaded (the node the load returns) no longer reaches, not even through its skins.
    void returnBoundNodes(Node* loaded);

    // Puts back the nodes of the caller's scene that the load moved but that are not below loaded (the node
    // it returns), in the end: a skeleton's record read for a skin took one they were under.
    void returnStrayNodes(const Node* loaded);

    bool readCameraRecord(CameraRecord& record);
    bool readLightRecord(LightRecord& record);
    bool readModelRecord(ModelRecord& record);
    bool readMeshSkin(MeshSkinRecord& record);

    // The objects of the records at the stream position; false after an error, true with null
    // when the record holds none.
    bool readCamera(Camera** camera);
    bool readLight(Light** light);
    bool readModel(Model** model);

    // Gives the model the skin of record and queues the skin for its joints.
    void addMeshSkin(Model* model, MeshSkinRecord& record);

    // Binds the joints of the queued skins, in the order they were read, and
    // sets their root joints; false after an error.
    bool resolveJointReferences(Scene* sceneContext, Node* nodeContext);
    bool resolveJoints(MeshSkinData& data, Scene* sceneContext, Node* nodeContext);

    // The id of the topmost node record above id, following the parent ids
    // written in the file; false after an error, such as ids that form a cycle.
    bool findTopRecord(const char* id, std::string& top);

    // Scale, rotation and translation of the column-major matrix m.
    static void setTransform(const float* m, Node* node);

    // Every animations object, its channels made on the scene's nodes; false after an error.
    bool loadSceneAnimations(Scene* scene);
    bool readAnimations(Scene* scene);
    bool readAnimation(Scene* scene);
    bool readAnimationChannel(Scene* scene, Animation** animation, const char* animationId);

    // The arrays of a channel record, made into a channel of *animation on target (or a new animation when
    // *animation is null); read past without a target or with attribute 0. Errors name reporter.
    bool readAnimationChannelData(Animation** animation, const char* animationId, AnimationTarget* target,
                                  unsigned int attribute, const char* reporter);

    // Every animations object, its channels made on the nodes the current loadNode call created.
    bool loadNodeAnimations();
    bool loadNodeAnimation();

    // The font record at the stream position; false after an error.
    bool readFont(const char* id, FontRecord& record);

    unsigned char _versionMajor;
    unsigned char _versionMinor;
    std::string _path;
    std::string _materialPath;
    std::vector<Reference> _references;
    // The first reference of each id and of each offset, by index into _references, which never changes.
    std::unordered_map<std::string_view, unsigned int> _referenceIndex;
    std::unordered_map<unsigned int, unsigned int> _offsetIndex;
    // The node references by id, then table order, for prefixes; made at the first prefix asked for.
    std::vector<unsigned int> _nodeIdOrder;
    // The animations objects in table order: every node load reads them all, however large the table.
    std::vector<unsigned int> _animationReferences;
    Stream* _stream;
    uint64_t _fileSize;
    // Whether the bundle is in the open-bundle list.
    bool _shared;
    // Nodes made by the current loadNode call, by record id; null outside it.
    std::unique_ptr<std::map<std::string, Node*>> _trackedNodes;
    // Nodes whose records are being read, outermost first.
    std::vector<Node*> _nodesInProgress;
    // The scene passed to the current loadNode call, and the nodes of it that the call moved (retained).
    Scene* _callerScene;
    // While nodes are read: the index of the load's scene (the caller's, or this load's own), and of the top
    // node of a load without a scene, where child records look for nodes that exist already. Nodes whose
    // records are being read are in neither until they are attached.
    NodeIndex* _sceneIndex;
    std::unique_ptr<NodeIndex> _ownSceneIndex;
    std::unique_ptr<NodeIndex> _topIndex;
    std::vector<MovedNode> _movedNodes;
    // Nodes of the node being loaded that a skeleton's record, read for a skin, took from their parents (both
    // retained).
    std::vector<MovedNode> _boundNodes;
    // Skins of the current load waiting for their joints, and whether they are being bound.
    std::vector<MeshSkinData> _meshSkins;
    // Models (held) whose skins this load has bound.
    std::vector<Model*> _boundSkins;
    bool _bindingJoints;
    // Whether the load is loadNodeWithIndex's, and the records parsed past, by offset: whether each is a node
    // (not a joint) with a skinned model.
    bool _loadingNode;
    std::unordered_map<long, bool> _skinnedRecords;
    // Where the caller of loadNodeWithIndex will attach the node; null for the top level or none.
    Node* _destination;
    // Where a load into the caller's scene puts the trees it read and does not keep; null outside one.
    UnreachedRecords* _unreached;
    // Nodes that joint binding looked up, held to the end of the load so the
    // tracked-nodes map never names a freed node.
    std::vector<Node*> _heldNodes;
    // The topmost record above each node record whose parent ids a joint lookup of the load followed.
    std::unordered_map<std::string, std::string> _topRecords;
    // While joints are bound: the nodes of the scene, then of the node context, by id (the first in
    // the order a search meets them), indexed once per load so that a lookup walks no tree. With the
    // caller's scene index, the scene's nodes are its answers instead, those kept before a move first.
    // With each node, whether it is the scene's.
    std::unique_ptr<std::unordered_map<std::string, std::pair<Node*, bool>>> _nodeIndex;
    bool _keepSceneAnswers;
    // While joints are bound: each root taken out of the scene's top level, with the top of the model whose
    // skin reaches it.
    std::unordered_map<const Node*, const Node*> _reachedThrough;
    std::unordered_map<std::string, Node*> _keptSceneAnswers;
    // The meshes the models of the load were given, by mesh id, each held once.
    std::unordered_map<std::string, Mesh*> _loadedMeshes;
    // Where the load's models take their materials from, so the material file is read once a load: the
    // files of the caller's own load, or the load's, made at its first material.
    PropertyFiles* _propertyFiles;
    // Whether the reference table holds only the one entry reopen read.
    bool _partialTable;
    // The file's state before its table was read; unknown for a bundle read from a stream.
    FileStamp _stamp;
    std::shared_ptr<const Places> _meshPlaces;
    std::unique_ptr<PropertyFiles> _ownPropertyFiles;
};

}

#endif
