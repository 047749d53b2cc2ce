#ifndef GAMEPLAY_NODE_H_
#define GAMEPLAY_NODE_H_

#include "math/BoundingSphere.h"
#include "core/Ref.h"
#include "physics/PhysicsCollisionObject.h"
#include "physics/PhysicsCollisionShape.h"
#include "physics/PhysicsRigidBody.h"
#include "scene/Transform.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace gameplay
{

class AIAgent;
class Animation;
class AudioSource;
class Camera;
class Form;
class Light;
class Model;
class NodeCloneContext;
class ParticleEmitter;
class Properties;
class Scene;
class Terrain;
class VehicleSites;

/**
 * An element of the scene graph: a transform with an id, children in
 * insertion order, tags, an active flag, a cached world matrix and the
 * objects it carries.
 *
 * A parent retains its children and a scene its top-level nodes; attached
 * objects are retained and keep a link back to the node without a reference.
 * An object is attached to one node at a time: attaching it to another node
 * takes it from the first. A node cannot become a child of itself or of one
 * of its descendants.
 *
 * Cameras, lights, models, terrain, forms, audio sources, particle
 * emitters, collision objects and AI agents attach to a node.
 *
 * The node owns its collision object outright: it makes it, deletes it when
 * it is replaced or the node goes, and enables it with the node's active flag.
 */
class Node : public Transform, public Ref
{
    friend class ChildBatch;
    friend class Joint;
    friend class MeshSkin;
    friend class NodeIndex;
    // A body switched to or from kinematic has the node's matrices recomputed.
    friend class PhysicsRigidBody;
    // A new wheel looks for its vehicle through the vehicle sites.
    friend class PhysicsVehicleWheel;
    friend class Scene;
    friend class VehicleSites;

public:
    enum Type
    {
        NODE = 1,
        JOINT = 2
    };

    /** A free node with one reference; id "" when null. */
    static Node* create(const char* id = nullptr);

    const char* getId() const;

    /** A null id is ignored. */
    void setId(const char* id);

    virtual Node::Type getType() const;

    /**
     * Appends child at the end of this node's children, taking it from its
     * parent or scene first. Nothing when it is a child already; logs an
     * error and changes nothing when child is this node or an ancestor.
     */
    virtual void addChild(Node* child);

    /** Nothing when child is not a child of this node. */
    virtual void removeChild(Node* child);

    /** Removes every child with a single notification of this node. */
    virtual void removeAllChildren();

    Node* getFirstChild() const;
    Node* getNextSibling() const;
    Node* getPreviousSibling() const;
    Node* getParent() const;
    unsigned int getChildCount() const;

    /** The topmost ancestor, or this node when it has no parent. */
    Node* getRootNode() const;

    /** The scene of this node or of its nearest ancestor that has one. */
    virtual Scene* getScene() const;

    /**
     * The first descendant whose id equals id (or begins with it when
     * exactMatch is false): first the root node of the model's skin and its
     * subtree, then the children, then, when recursive, each child's subtree
     * in order. The node itself is never compared, and a skin root that
     * holds the node (joints below the skinned node) is not searched twice;
     * a search enters each skin root once, however many skins lead to it
     * (skins sharing a skeleton, skeletons that hold each other's skinned
     * nodes).
     */
    Node* findNode(const char* id, bool recursive = true, bool exactMatch = true) const;

    /** Appends every match of the same walk to nodes; returns how many were appended. */
    unsigned int findNodes(const char* id, std::vector<Node*>& nodes, bool recursive = true,
                           bool exactMatch = true) const;

    bool hasTag(const char* name) const;

    /** The tag's value; null when absent. */
    const char* getTag(const char* name) const;

    /** Sets or replaces a tag; a null value removes it. */
    void setTag(const char* name, const char* value = "");

    void* getUserObject() const;

    /**
     * Stores one opaque object; cleanup is called on it when it is replaced
     * by a different object or the node goes.
     */
    void setUserObject(void* object, void (*cleanup)(void*) = nullptr);

    /** Also takes the collision object out of the physics world, or puts it back. */
    void setActive(bool active);
    bool isActive() const;

    /** True when this node and every ancestor are active. */
    bool isActiveInHierarchy() const;

    /** Does nothing; scenes call it on their active top-level nodes. */
    virtual void update(float elapsedTime);

    /** Static when its collision object is; a static node keeps its matrices. */
    bool isStatic() const override;

    /** The world matrix, recomputed when dirty (refreshing the dirty descendants too). */
    virtual const Matrix& getWorldMatrix() const;

    // The scene's active camera's matrices; the identity without one.
    const Matrix& getViewMatrix() const;
    const Matrix& getInverseViewMatrix() const;
    const Matrix& getProjectionMatrix() const;
    const Matrix& getViewProjectionMatrix() const;
    const Matrix& getInverseViewProjectionMatrix() const;

    // Products kept in storage shared by all nodes: each call overwrites the
    // previous result of the same operation.
    const Matrix& getWorldViewMatrix() const;
    const Matrix& getWorldViewProjectionMatrix() const;
    const Matrix& getInverseTransposeWorldMatrix() const;
    const Matrix& getInverseTransposeWorldViewMatrix() const;

    Vector3 getTranslationWorld() const;
    Vector3 getTranslationView() const;
    Vector3 getForwardVectorWorld() const;
    Vector3 getForwardVectorView() const;
    Vector3 getRightVectorWorld() const;
    Vector3 getUpVectorWorld() const;

    /** Where the scene's active camera is; (0, 0, 0) without one. */
    Vector3 getActiveCameraTranslationWorld() const;
    Vector3 getActiveCameraTranslationView() const;

    Camera* getCamera() const;

    /**
     * Retains the camera and links it to this node, taking it from the node
     * that held it; the old one is unlinked and released.
     */
    void setCamera(Camera* camera);

    Light* getLight() const;

    /** As setCamera; the bounds become dirty either way. */
    void setLight(Light* light);

    AudioSource* getAudioSource() const;

    /** As setCamera: the source follows this node's world position from now on. */
    void setAudioSource(AudioSource* audio);

    Model* getModel() const;

    /**
     * As setCamera: the model's materials are bound to this node, so their
     * auto-bindings read its matrices; the old model's materials are unbound.
     * The bounds become dirty either way.
     */
    void setModel(Model* model);

    ParticleEmitter* getParticleEmitter() const;

    /** As setCamera: the emitter emits from this node and draws from its scene's active camera. */
    void setParticleEmitter(ParticleEmitter* emitter);

    Terrain* getTerrain() const;

    /**
     * As setCamera: the terrain follows this node's transform from now on.
     * The bounds become dirty either way.
     */
    void setTerrain(Terrain* terrain);

    Form* getForm() const;

    /** As setCamera: the form draws on this node's plane and takes pointers there. Clones get no form. */
    void setForm(Form* form);

    AIAgent* getAgent() const;

    /**
     * As setCamera; the agent also joins the game's AI controller, and an
     * agent let go leaves it. Clones get no agent.
     */
    void setAgent(AIAgent* agent);

    PhysicsCollisionObject* getCollisionObject() const;

    /**
     * Deletes the current collision object, then makes one of type for this
     * node: a rigid body (with the parameters, or the defaults when null) or
     * a ghost object, in the collision group and mask given; a character
     * (of the parameters' mass, or 1), always in group 1 with mask -1; a
     * vehicle whose chassis takes the parameters; or a wheel, which binds to
     * a vehicle near the node (it needs neither shape nor parameters). NONE
     * makes nothing. Returns the new object, or null (the node then has
     * none).
     */
    PhysicsCollisionObject* setCollisionObject(PhysicsCollisionObject::Type type,
                                               const PhysicsCollisionShape::Definition& shape,
                                               PhysicsRigidBody::Parameters* rigidBodyParameters = nullptr,
                                               int group = 1, int mask = -1);

    /**
     * The collision object of a ".physics" file ("file" or "file#namespace"):
     * a file whose top level has no name of its own gives its first
     * namespace. A file that cannot be read logs an error and keeps the
     * current object; otherwise as setCollisionObject(Properties*).
     */
    PhysicsCollisionObject* setCollisionObject(const char* url);

    /**
     * Deletes the current collision object first, whatever follows: a
     * definition that fails leaves the node without one. Then makes the
     * object that the "collisionObject" namespace's "type" names
     * ("RIGID_BODY", "GHOST_OBJECT", "CHARACTER", "VEHICLE" or
     * "VEHICLE_WHEEL"). Returns it, or null after an error.
     */
    PhysicsCollisionObject* setCollisionObject(Properties* properties);

    /**
     * The world-space sphere around what the node and its subtree carry. A
     * skinned model's sphere also follows the parent of its skin's root
     * joint, as the skeleton places the mesh.
     */
    const BoundingSphere& getBoundingSphere() const;

    /** Dirties the bounds of this node and every ancestor. */
    void markBoundsDirty();

    /**
     * The first animation with that id (any animation for null): the node's
     * own channels, then the tree of its model's skin root (unless that tree
     * holds the node, or the search has entered it already, as findNode), then
     * the parameters of its model's shared material, then each child's
     * subtree in order. Null when none.
     */
    Animation* getAnimation(const char* id = nullptr) const;

    /** A deep copy of the node and its subtree, with one reference for the caller. */
    Node* clone() const;

protected:
    explicit Node(const char* id);

    ~Node() override;

    /**
     * Dirties the world matrices and bounds of this node and its whole
     * subtree first, then tells the listeners of each, children before their
     * parents. Each node of the subtree when the change began hears once,
     * wherever a listener moves it meanwhile; none made meanwhile does.
     */
    void transformChanged() override;

    /** Dirties the world matrices and bounds of this node and its subtree, and its ancestors' bounds. */
    void markDependentsDirty() override;

    /** Marks the world matrix stale: one node's part of the two above. */
    virtual void markWorldDirty();

    Node* cloneSubtree(NodeCloneContext& context) const;

    virtual Node* cloneWithoutChildren(NodeCloneContext& context) const;

    void cloneInto(Node* node, NodeCloneContext& context) const;

    enum CacheFlags
    {
        NODE_DIRTY_WORLD = 1,
        NODE_DIRTY_BOUNDS = 2
    };

    Scene* _scene;
    std::string _id;
    Node* _firstChild;
    Node* _nextSibling;
    Node* _prevSibling;
    Node* _parent;
    unsigned int _childCount;
    bool _active;
    std::map<std::string, std::string>* _tags;
    Camera* _camera;
    Light* _light;
    Model* _model;
    Terrain* _terrain;
    Form* _form;
    AudioSource* _audioSource;
    ParticleEmitter* _particleEmitter;
    PhysicsCollisionObject* _collisionObject;
    AIAgent* _agent;
    mutable Matrix _world;
    mutable int _dirtyBits;
    bool _notifyHierarchyChanged;
    mutable BoundingSphere _bounds;

private:
    struct UserObject
    {
        void* object;
        void (*cleanup)(void*);
    };

    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // Takes the node out of its sibling list (shared by the scene's removal).
    void remove();

    bool isAncestorOf(const Node* node) const;

    // Stores value in field (retained, linked to this node), taking it from
    // the node that held it; setter lets that node go of it.
    template <class T>
    void attach(T*& field, T* value, void (Node::*setter)(T*));

    // Unlinks and releases what field holds.
    template <class T>
    void detach(T*& field);

    PhysicsCollisionObject* adoptCollisionObject(PhysicsCollisionObject* object);

    // Deletes the collision object.
    void dropCollisionObject();

    // setCollisionObject without telling anyone.
    PhysicsCollisionObject* makeCollisionObject(PhysicsCollisionObject::Type type,
                                                const PhysicsCollisionShape::Definition& shape,
                                                PhysicsRigidBody::Parameters* rigidBodyParameters, int group,
                                                int mask);
    PhysicsCollisionObject* readCollisionObject(Properties* properties);

    // Tells the node's listeners of the object that replaced one (had) or none. Returns object while it is
    // still the node's: a listener may replace or drop it.
    PhysicsCollisionObject* collisionObjectReplaced(PhysicsCollisionObject* object, bool had);

    // Whether the parent counts, and whether the matrices are kept up at all, follow the collision object
    // (a dynamic body places its node in world space, a static one never moves it): those computed under
    // the object before are stale. Marks them so, and tells the listeners.
    void collisionObjectChanged();

    // Whether the node carries a vehicle.
    bool carriesVehicle() const;

    // Adds change to the count of vehicles of this subtree and of each enclosing one, listing or
    // unlisting each node whose subtree gains its first vehicle or loses its last.
    void countVehicles(int change);

    // Lists the node among the vehicle sites of its parent, or of its scene at the top level, or takes
    // it out of them.
    void listVehicleSite(bool listed);

    // The vehicle sites the node is listed in when its subtree holds a vehicle: its parent's, or its
    // scene's at the top level; null when there are none.
    VehicleSites* siblingVehicleSites() const;

    // cloneSubtree's copy, told once at the end.
    Node* cloneTree(NodeCloneContext& context) const;

    // The node after node in a walk of top's subtree, parents before children: node's first child when descend
    // is set, else the next sibling of node or of its nearest ancestor below top; null at the end. Walks that
    // call nobody go this way, so no chain is too deep for them.
    static Node* nextInTree(const Node* node, const Node* top, bool descend);

    // The skeletons one walk has entered. A walk enters each skeleton once,
    // however many skins lead to it: skins that share skeletons holding each
    // other's models would otherwise have it meet the same nodes once per
    // path, exponentially many times.
    class SkeletonWalk
    {
    public:
        // start is where the walk begins, null for a scene's walk.
        explicit SkeletonWalk(const Node* start) : _start(start) {}
        ~SkeletonWalk();

        // Holds each skeleton entered until the walk ends: a visitor may free
        // one, and a node made later at its address must not pass for it.
        void holdEntered() { _holding = true; }

        // The root node of node's skin when the walk is to enter it now; null
        // without one, for a root that holds node (top is the topmost node of
        // the tree the walk met node in, null for the start's tree) and for
        // one entered before.
        Node* enter(const Node* node, const Node* top);

    private:
        SkeletonWalk(const SkeletonWalk&) = delete;
        SkeletonWalk& operator=(const SkeletonWalk&) = delete;

        const Node* _start;
        const Node* _startTop = nullptr;
        std::unordered_set<const Node*> _entered;
        std::vector<Node*> _held;
        bool _holding = false;
    };

    // The topmost node of the tree a walk is in once it enters root.
    static const Node* treeTop(const Node* root);

    // The walk of findNode, findNodes and getAnimation from this node, within walk; top is the topmost node of
    // this node's tree (null for the start's). At each node it calls atNode(node, root), root telling whether
    // the walk entered it through a skin; then it walks the tree of the node's skin root (when walk enters it),
    // calls afterSkeleton(node), and walks the children's subtrees: for this node only when recursive. Either
    // call ends the walk by returning true. Iterative, with a list of what is left to walk.
    template <class AtNode, class AfterSkeleton>
    void walkAlong(SkeletonWalk& walk, const Node* top, bool recursive, AtNode atNode,
                   AfterSkeleton afterSkeleton) const;

    Node* findNodeAlong(const char* id, bool recursive, bool exactMatch, SkeletonWalk& walk, const Node* top) const;
    unsigned int findNodesAlong(const char* id, std::vector<Node*>& nodes, bool recursive, bool exactMatch,
                                SkeletonWalk& walk, const Node* top) const;

    // Recomputes the stale world matrices this one reads, from the topmost
    // stale ancestor it reads down, with the stale ones below them.
    void refreshWorldMatrix() const;

    // Computes the world matrix from the parent's, which is fresh; false for a static node, which keeps it and
    // whose children are not refreshed with it.
    bool computeWorldMatrix() const;

    // Computes the bounding sphere from the node's own and its children's, which are fresh.
    void computeBoundingSphere() const;

    UserObject* _userObject;
    // The end of the child list, so that appending does not walk it.
    Node* _lastChild;
    // The node's place among its siblings, above those of the siblings before it: set as it is appended.
    uint64_t _siblingPlace;
    // How many nodes of the subtree carry a vehicle, and the children whose subtrees hold one (null
    // while none does).
    unsigned int _vehicleCount;
    std::unique_ptr<VehicleSites> _vehicleChildren;
    // When the node was made, counted in nodes: a walk passes over the nodes made after it began.
    uint64_t _made;
    // The scene walk that visited the node last (Scene::visit).
    uint64_t _visitedBy;
    static uint64_t _nodesMade;
};

}

#endif
