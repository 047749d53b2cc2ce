#ifndef GAMEPLAY_MESHSKIN_H_
#define GAMEPLAY_MESHSKIN_H_

#include "core/Ref.h"
#include "math/Matrix.h"
#include "scene/Transform.h"

#include <functional>
#include <vector>

namespace gameplay
{

class Joint;
class Model;
class Node;
class NodeCloneContext;
class Vector4;

/**
 * Binds a model's mesh to a skeleton for skinned drawing: the bind shape
 * (from the mesh's space into the skeleton's bind space), the joints the
 * mesh's blend indices name, slot by slot, the skeleton's root joint and
 * root node, and the matrix palette, three rows per joint, that the
 * MATRIX_PALETTE auto-binding hands to the vertex shader.
 *
 * A skin belongs to one model, which deletes it. It holds a reference on
 * each joint in its slots and on its root node, except a joint or root node
 * that holds the model itself (the model's node or one of its ancestors,
 * when joints sit below the skinned node, or the skinned node is a joint of
 * its own skin): the tree already keeps that one, and holding it would keep
 * the tree and the model alive for ever. Such a root is let go of when the
 * model's node leaves its tree; such a joint is held again when the model's
 * node leaves it, and its slot is emptied if it goes first.
 */
class MeshSkin : public Transform::Listener
{
    friend class AbandonedNodes;
    friend class Joint;
    friend class Model;
    friend class NodeCloneContext;
    friend class SkinRings;

public:
    /** An empty skin: identity bind shape, no joints, no palette. */
    MeshSkin();

    /** Leaves and releases the joints and the root node. */
    ~MeshSkin() override;

    const Matrix& getBindShape() const;

    /** Copies 16 floats, column by column. */
    void setBindShape(const float* matrix);

    unsigned int getJointCount() const;

    /** The most joints a skin has: its palette then takes 768 MB. */
    static constexpr unsigned int MAX_JOINTS = 1u << 24;

    /**
     * Lets go of every joint and the root joint, and makes count empty slots
     * and a palette of 3 x count rows, each joint's three set to the
     * identity rows. The joints are released once the new slots are there: a
     * script a release runs finds them, and what it puts there stays. A
     * count past MAX_JOINTS is refused with a warning and the skin is left
     * as it was.
     */
    void setJointCount(unsigned int count);

    /** The joint in slot index; null for an empty slot or an index past the count. */
    Joint* getJoint(unsigned int index) const;

    /** The first joint, in slot order, whose id is id; null when none. */
    Joint* getJoint(const char* id) const;

    /**
     * Puts joint (retained, null allowed) into slot index, taking the one
     * there out, which is released once joint is in the slot. Logs an error
     * and changes nothing for an index past the count.
     */
    void setJoint(Joint* joint, unsigned int index);

    /** The slot of joint; -1 when it is in none. */
    int getJointIndex(Joint* joint) const;

    /** The topmost joint of the skeleton; may be null. */
    Joint* getRootJoint() const;

    /**
     * Makes joint the root joint (not retained: it lists the skin, and a root
     * joint that goes leaves the skin without one) and the node at the top of
     * its tree the root node. The skin listens to the joint's parent of the
     * moment, so that a move of the skeleton makes the model's bounds stale,
     * until the root joint is set again or that node goes.
     */
    void setRootJoint(Joint* joint);

    /**
     * The node whose subtree holds the skeleton: the topmost ancestor the
     * root joint had when it was set. Null without a root joint, or once the
     * model's node has left the tree of a root that held it.
     */
    Node* getRootNode() const;

    /** The owning model; null while the skin has none. */
    Model* getModel() const;

    /** The palette brought up to date: joint i writes rows 3i to 3i + 2. Null without joints. */
    Vector4* getMatrixPalette() const;

    /** Rows in the palette: 3 per joint. */
    unsigned int getMatrixPaletteSize() const;

    /**
     * A copy for a model cloned with its node tree: the root node's copy
     * made in this cloning operation (or a new copy of the skeleton when
     * there is none), and the joints of that copy with the same ids. Inside
     * a subtree clone the slots and the root joint stay empty until the
     * model's clone has them filled at the end of the tree
     * (NodeCloneContext::deferSkinJoints). A skin without a root node and
     * root joint copies only its bind shape.
     */
    MeshSkin* cloneForContext(NodeCloneContext& context) const;

    /**
     * Fills the slots of a skin made by source's cloneForContext with the
     * joints below its root node that have the ids of source's joints, and
     * sets its root joint likewise. Nothing for a copy without a root node.
     */
    void bindClonedJoints(const MeshSkin& source);

    /**
     * Holds the joints that no longer hold the model's node. Inside a
     * TransformBatch the skin hears its node move only when the batch ends:
     * whoever lets go of nodes before then, after moving the skin's node out
     * of a joint, has the skin hold it first. Letting go waits for the batch.
     */
    void holdJointsLeft();

    /** For cookie 1 (the root joint's parent moved): the model's node and its ancestors get stale bounds. */
    void transformChanged(Transform* transform, long cookie) override;

private:
    // The skin's entry in the list of skins of a joint it names, one per slot and one for the root joint. The
    // skin owns it and it stays where it is while it is listed, so the skin takes it out of a joint that
    // thousands of skins share at once, in any order.
    struct Listing
    {
        MeshSkin* skin = nullptr;
        // The slot it stands for; ROOT for the root joint.
        size_t slot = 0;
        // The joint whose list it is in; null while in none.
        Joint* joint = nullptr;
        Listing* previous = nullptr;
        Listing* next = nullptr;
    };

    static constexpr size_t ROOT = static_cast<size_t>(-1);

    struct Slot
    {
        Joint* joint = nullptr;
        // Whether the skin holds a reference on the joint.
        bool held = false;
        Listing listing;
    };

    // References a change let go of, released when it has finished: a release may run a script that
    // changes the skin again.
    class LetGo
    {
    public:
        LetGo() = default;
        ~LetGo();
        void add(Ref* ref);

    private:
        LetGo(const LetGo&) = delete;
        LetGo& operator=(const LetGo&) = delete;
        std::vector<Ref*> _refs;
    };

    // Tells the skins whose root joints had one node as their parent when they were set that the node moved:
    // one listener on the node for all of them. A crowd of skins of one rig, each a listener of its own,
    // would each search the node's list of listeners to leave it.
    class ParentWatch;

    // Hears a node for the skin, which has one per node it keeps an eye on: the model's node, whose
    // moves in the node hierarchy hold or let go of a root node above it, and the root node, which may go
    // before the skin hears the model's node leave it (that waits for the end of a transform batch) when
    // the skin does not hold it.
    class NodeListener : public Transform::Listener
    {
    public:
        NodeListener(MeshSkin* skin, void (MeshSkin::*heard)(Transform*)) : _skin(skin), _heard(heard) {}
        void transformChanged(Transform* transform, long cookie) override;

    private:
        MeshSkin* _skin;
        void (MeshSkin::*_heard)(Transform*);
    };

    MeshSkin(const MeshSkin&) = delete;
    MeshSkin& operator=(const MeshSkin&) = delete;

    // bindClonedJoints with the joints found by find, which gives what findNode below the root node gives
    // for an id: each skin would walk the tree per joint, and the skins of one clone share what is known of
    // their copied skeletons. What the slots held goes into letGo: the skins still to bind may be reached by
    // a script its release runs.
    void bindClonedJoints(const MeshSkin& source, const std::function<Node*(const char*)>& find, LetGo& letGo);

    // Makes count empty slots (none for 0) and their identity rows; what the old slots, the root joint and
    // the root node held goes into letGo.
    void resetJoints(unsigned int count, LetGo& letGo);

    // Sets the root joint and the root node from it, and listens to its parent; a root node the skin held
    // goes into letGo.
    void setRootJoint(Joint* joint, LetGo& letGo);

    // Makes joint the root joint, which the old one leaves and the new one joins.
    void listRootJoint(Joint* joint);

    // Makes node the root node, retained unless it holds the model; a root node the skin held goes into letGo.
    void setRootNode(Node* node, LetGo& letGo);

    // Lets go of the root node without releasing it.
    void forgetRootNode();

    // Releases the held root node, and listens to it instead.
    void letGoOfRootNode();

    // Holds or lets go of the root node as it holds the model's node or not.
    // previousModelNode is the node the model has just left, which vouches
    // for a root above it.
    void holdRootNode(const Node* previousModelNode);

    // Holds or lets go of the joints in the slots as they hold the model's
    // node or not.
    void holdJoints();
    void holdJoint(size_t slot, const Node* modelNode);

    // setJoint, with what the slot held going into letGo.
    void placeJoint(Joint* joint, size_t index, LetGo& letGo);

    // Empties slot; a joint it held goes into letGo.
    void dropJoint(size_t slot, LetGo& letGo);

    // Calls visit with each node the skin holds a reference on: the joint of each slot that holds its joint
    // (a joint in two slots twice), then the root node.
    template <class Visit>
    void forEachHeldNode(const Visit& visit) const
    {
        for (const Slot& slot : _slots)
        {
            if (slot.held)
                visit(slot.joint);
        }
        if (_rootNodeHeld)
            visit(_rootNode);
    }

    // Called by a joint being destroyed, which the skin does not hold, for the entry it had in its list: the
    // slot (or the root joint) is emptied.
    void forgetJoint(const Listing& listing);

    // Called by the model when it takes the skin (model) or lets it go (null).
    void setModel(Model* model);

    // Called by the model after its node changed from previous.
    void modelNodeChanged(Node* previous);

    // The model's node moved.
    void modelNodeMoved(Transform* node);

    // The root node moved, or is going: then the skin forgets it.
    void rootNodeMoved(Transform* node);

    Matrix _bindShape;
    std::vector<Slot> _slots;
    // Joints in slots that the skin does not hold.
    unsigned int _unheldJoints;
    Joint* _rootJoint;
    Listing _rootListing;
    Node* _rootJointParent;
    // The skins hearing the same root joint's parent, before and after this one.
    MeshSkin* _previousWatching;
    MeshSkin* _nextWatching;
    Node* _rootNode;
    bool _rootNodeHeld;
    Vector4* _matrixPalette;
    Model* _model;
    NodeListener _modelNodeListener;
    NodeListener _rootNodeListener;
};

}

#endif
