#ifndef GAMEPLAY_SCENE_H_
#define GAMEPLAY_SCENE_H_

#include "scene/Node.h"
#include "scene/VehicleSites.h"
#include "core/Ref.h"
#include "math/Vector3.h"

#include <string>
#include <vector>

namespace gameplay
{

class Camera;

/**
 * A named tree of nodes with an active camera and an ambient colour.
 *
 * Every live scene is in one program-wide list, so it can be found by id.
 * The scene retains its top-level nodes and its active camera; the audio
 * listener follows the active camera unless told not to.
 */
class Scene : public Ref
{
    // A top-level node lists itself among the scene's vehicle sites.
    friend class Node;

public:
    /** A new empty scene with one reference; id "" when null. */
    static Scene* create(const char* id = nullptr);

    /**
     * A scene from a file: a ".gpb" path (any letter case) is a scene bundle,
     * whose first scene is read; any other path is a text scene file
     * (SceneLoader). One reference for the caller; null after logging.
     */
    static Scene* load(const char* filePath);

    /** The oldest live scene with that id (the oldest of all for null); no reference is added. */
    static Scene* getScene(const char* id = nullptr);

    const char* getId() const;

    /** A null id sets "". */
    void setId(const char* id);

    /** A new node held by the scene alone. */
    Node* addNode(const char* id = nullptr);

    /**
     * Appends node at the top level, taking it from its parent or its other
     * scene first; nothing when it is a top-level node here already. The
     * first node added with a camera makes that camera active.
     */
    void addNode(Node* node);

    /** Nothing when node is not a top-level node of this scene. */
    void removeNode(Node* node);

    /** Removes the top-level nodes from the last to the first. */
    void removeAllNodes();

    unsigned int getNodeCount() const;

    Node* getFirstNode() const;

    /**
     * The first top-level match, else (when recursive) the first inside each
     * tree in order; the trees' walks together enter each skeleton once.
     */
    Node* findNode(const char* id, bool recursive = true, bool exactMatch = true) const;

    /** Appends every match of the same walk to nodes; returns how many were appended. */
    unsigned int findNodes(const char* id, std::vector<Node*>& nodes, bool recursive = true,
                           bool exactMatch = true) const;

    Camera* getActiveCamera() const;

    /** Retains the camera and, unless unbound, moves the audio listener onto it. */
    void setActiveCamera(Camera* camera);

    /** Whether the audio listener follows the active camera. */
    void bindAudioListenerToCamera(bool bind);

    const Vector3& getAmbientColor() const;
    void setAmbientColor(float red, float green, float blue);

    /**
     * Calls instance->visitMethod on every node, parents before children;
     * a node for which it returns false has its subtree skipped. The tree of
     * a skinned model's skeleton is visited after the model's node, before
     * its children, the first time a skin leads the walk to it: skins that
     * share a skeleton have it visited once.
     *
     * Each node is visited once, while it is still where the walk found it
     * (under the same parent, or at the top level): a visitor may add,
     * remove, move and release nodes. Nodes made during the walk are never
     * visited. A node the visitor takes out of the tree or moves has its
     * subtree visited all the same, and the walk goes on with the siblings
     * it had; one moved ahead of the walk is visited where the walk meets
     * it, unless visited before.
     */
    template <class T>
    void visit(T* instance, bool (T::*visitMethod)(Node*));

    /**
     * The same walk with a global script function as the visitor. A visitor
     * that raises a script error ends the walk; one called from a script
     * raises that error there.
     */
    void visit(const char* visitMethod);

    /** Calls update on each active top-level node. */
    void update(float elapsedTime);

    /** Starts the visible-node iteration over. */
    void reset();

    /**
     * The next visible node, parents before children; null at the end. A
     * node is visible when it is active and carries a form, a particle
     * emitter, terrain, a light or a camera, or its bounds meet the active
     * camera's frustum (without an active camera every active node counts).
     * An invisible node is skipped with its subtree. The walk ends (null)
     * once the node it gave last has left the scene.
     */
    Node* getNext();

private:
    explicit Scene(const char* id);
    ~Scene() override;

    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // What a visitor's answer tells the walk.
    enum VisitAnswer
    {
        VISIT_CHILDREN,
        SKIP_CHILDREN,
        END_WALK
    };

    // The walk of both forms of visit, calling visitor(context, node) for each node.
    void walk(VisitAnswer (*visitor)(void* context, Node* node), void* context);

    bool isNodeVisible(Node* node) const;

    Node* findNextVisibleSibling(Node* node) const;

    // Holds node as the one getNext gave last, letting go of the one before.
    void setNextItr(Node* node);

    std::string _id;
    Camera* _activeCamera;
    Node* _firstNode;
    Node* _lastNode;
    unsigned int _nodeCount;
    Vector3 _ambientColor;
    bool _bindAudioListenerToCamera;
    // The node getNext gave last, held.
    Node* _nextItr;
    bool _nextReset;
    // The top-level nodes whose subtrees hold a vehicle.
    VehicleSites _vehicleSites;
};

template <class T>
void Scene::visit(T* instance, bool (T::*visitMethod)(Node*))
{
    struct Visitor
    {
        T* instance;
        bool (T::*method)(Node*);
    } visitor{instance, visitMethod};
    // A native visitor cannot fail: false only skips the node's children.
    walk(
        [](void* context, Node* node) {
            Visitor* v = static_cast<Visitor*>(context);
            return (v->instance->*v->method)(node) ? VISIT_CHILDREN : SKIP_CHILDREN;
        },
        &visitor);
}

}

#endif
