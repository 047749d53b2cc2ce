// Mesh skins: joints by slot and the references held on them and the root node (none on what holds
// the model), watching the root's moves, the matrix palette, and binding the joints of a clone.
#include "scene/MeshSkin.h"

#include "core/Logger.h"
#include "math/Vector4.h"
#include "scene/Joint.h"
#include "scene/Model.h"
#include "scene/NodeCloneContext.h"
#include "scene/NodeIndex.h"
#include "script/ScriptLifeline.h"

#include <cstring>
#include <unordered_map>

namespace gameplay
{

namespace
{

// Compares addresses only, so ancestor may be a node that is gone.
bool isAncestorOrSelf(const Node* ancestor, const Node* node)
{
    for (const Node* n = node; n; n = n->getParent())
    {
        if (n == ancestor)
            return true;
    }
    return false;
}

// The joint a cloned tree holds under that id; null when the node found is not a joint.
Joint* asJoint(Node* node)
{
    return node && node->getType() == Node::JOINT ? static_cast<Joint*>(node) : nullptr;
}

}

class MeshSkin::ParentWatch : public Transform::Listener
{
public:
    // Has skin hear node move, as its root joint's parent.
    static void watch(MeshSkin* skin, Node* node);

    // Has skin hear its root joint's parent no more; nothing when it hears none.
    static void unwatch(MeshSkin* skin);

    void transformChanged(Transform* transform, long cookie) override;

private:
    explicit ParentWatch(Node* node) : _node(node) {}

    Node* _node;
    MeshSkin* _first = nullptr;
    MeshSkin* _last = nullptr;

    // The watch of each node that some skin hears.
    static std::unordered_map<const Node*, ParentWatch*> _watches;
};

std::unordered_map<const Node*, MeshSkin::ParentWatch*> MeshSkin::ParentWatch::_watches;

void MeshSkin::ParentWatch::watch(MeshSkin* skin, Node* node)
{
    ParentWatch*& found = _watches[node];
    if (!found)
    {
        found = new ParentWatch(node);
        node->addListener(found, 1);
    }
    skin->_rootJointParent = node;
    skin->_previousWatching = found->_last;
    skin->_nextWatching = nullptr;
    (found->_last ? found->_last->_nextWatching : found->_first) = skin;
    found->_last = skin;
}

void MeshSkin::ParentWatch::unwatch(MeshSkin* skin)
{
    Node* node = skin->_rootJointParent;
    if (!node)
        return;
    ParentWatch* watch = _watches.at(node);
    (skin->_previousWatching ? skin->_previousWatching->_nextWatching : watch->_first) = skin->_nextWatching;
    (skin->_nextWatching ? skin->_nextWatching->_previousWatching : watch->_last) = skin->_previousWatching;
    skin->_rootJointParent = nullptr;
    skin->_previousWatching = nullptr;
    skin->_nextWatching = nullptr;
    if (watch->_first)
        return;
    node->removeListener(watch);
    _watches.erase(node);
    delete watch;
}

void MeshSkin::ParentWatch::transformChanged(Transform* transform, long)
{
    // A node being destroyed tells its listeners one last time; its list goes with it, and the watch too.
    // The watch leaves the list first, so that no later notice of the destructor reaches it.
    if (_node->getRefCount() == 0)
    {
        _node->removeListener(this);
        for (MeshSkin* skin = _first; skin;)
        {
            MeshSkin* next = skin->_nextWatching;
            skin->_rootJointParent = nullptr;
            skin->_previousWatching = nullptr;
            skin->_nextWatching = nullptr;
            skin = next;
        }
        _watches.erase(_node);
        delete this;
        return;
    }
    // Marking bounds calls nobody: the list stays as it is.
    for (MeshSkin* skin = _first; skin; skin = skin->_nextWatching)
        skin->transformChanged(transform, 1);
}

MeshSkin::MeshSkin()
    : _unheldJoints(0), _rootJoint(nullptr), _rootJointParent(nullptr), _previousWatching(nullptr),
      _nextWatching(nullptr), _rootNode(nullptr), _rootNodeHeld(false), _matrixPalette(nullptr), _model(nullptr),
      _modelNodeListener(this, &MeshSkin::modelNodeMoved), _rootNodeListener(this, &MeshSkin::rootNodeMoved)
{
    _rootListing.skin = this;
    _rootListing.slot = ROOT;
}

// Nothing reaches the skin any more when its joints are let go of: a script a release runs finds it in no
// joint's list and in no node's listeners.
MeshSkin::~MeshSkin()
{
    // Its model frees it when it is given another skin.
    const ScriptLifeline::Dying dying(this);
    if (Node* node = _model ? _model->getNode() : nullptr)
        node->removeListener(&_modelNodeListener);
    _model = nullptr;
    {
        LetGo letGo;
        resetJoints(0, letGo);
    }
    delete[] _matrixPalette;
}

MeshSkin::LetGo::~LetGo()
{
    for (Ref* ref : _refs)
        ref->release();
}

void MeshSkin::LetGo::add(Ref* ref)
{
    if (ref)
        _refs.push_back(ref);
}

const Matrix& MeshSkin::getBindShape() const
{
    return _bindShape;
}

void MeshSkin::setBindShape(const float* matrix)
{
    _bindShape.set(matrix);
}

unsigned int MeshSkin::getJointCount() const
{
    return static_cast<unsigned int>(_slots.size());
}

void MeshSkin::setJointCount(unsigned int count)
{
    // A count comes from scripts and files: one past any real skin would ask for gigabytes.
    if (count > MAX_JOINTS)
    {
        GP_WARN("A skin has at most %u joints; %u asked for.", MAX_JOINTS, count);
        return;
    }
    LetGo letGo;
    resetJoints(count, letGo);
}

void MeshSkin::resetJoints(unsigned int count, LetGo& letGo)
{
    setRootJoint(nullptr, letGo);
    for (size_t i = 0; i < _slots.size(); ++i)
        dropJoint(i, letGo);
    // The entries stay where they are while listed: the slots are made anew only once every one is out.
    std::vector<Slot> slots(count);
    for (size_t i = 0; i < slots.size(); ++i)
    {
        slots[i].listing.skin = this;
        slots[i].listing.slot = i;
    }
    _slots.swap(slots);

    delete[] _matrixPalette;
    _matrixPalette = nullptr;
    if (count == 0)
        return;
    const size_t rows = static_cast<size_t>(count) * 3;
    _matrixPalette = new Vector4[rows];
    for (size_t i = 0; i < rows; i += 3)
    {
        _matrixPalette[i].set(1.0f, 0.0f, 0.0f, 0.0f);
        _matrixPalette[i + 1].set(0.0f, 1.0f, 0.0f, 0.0f);
        _matrixPalette[i + 2].set(0.0f, 0.0f, 1.0f, 0.0f);
    }
}

Joint* MeshSkin::getJoint(unsigned int index) const
{
    return index < _slots.size() ? _slots[index].joint : nullptr;
}

Joint* MeshSkin::getJoint(const char* id) const
{
    if (!id)
        return nullptr;
    for (const Slot& slot : _slots)
    {
        if (slot.joint && std::strcmp(slot.joint->getId(), id) == 0)
            return slot.joint;
    }
    return nullptr;
}

void MeshSkin::setJoint(Joint* joint, unsigned int index)
{
    if (index >= _slots.size())
    {
        GP_ERROR("Joint slot %u is past the skin's %u joints.", index, getJointCount());
        return;
    }
    LetGo letGo;
    placeJoint(joint, index, letGo);
}

void MeshSkin::placeJoint(Joint* joint, size_t index, LetGo& letGo)
{
    // Held first: joint may be the one the slot holds.
    if (joint)
        joint->addRef();
    dropJoint(index, letGo);
    if (!joint)
        return;
    Slot& slot = _slots[index];
    slot.joint = joint;
    slot.held = true;
    joint->joinSkin(slot.listing);
    holdJoint(index, _model ? _model->getNode() : nullptr);
}

void MeshSkin::dropJoint(size_t index, LetGo& letGo)
{
    Slot& slot = _slots[index];
    Joint* old = slot.joint;
    if (!old)
        return;
    Joint::leaveSkin(slot.listing);
    if (slot.held)
        letGo.add(old);
    else
        --_unheldJoints;
    slot.joint = nullptr;
    slot.held = false;
}

void MeshSkin::holdJoint(size_t index, const Node* modelNode)
{
    Slot& slot = _slots[index];
    Joint* joint = slot.joint;
    if (!joint)
        return;
    const bool holdsModel = isAncestorOrSelf(joint, modelNode);
    if (slot.held)
    {
        // Let go only when something else keeps the joint: this may run
        // while its tree is being walked.
        if (holdsModel && joint->getRefCount() > 1)
        {
            slot.held = false;
            ++_unheldJoints;
            joint->release();
        }
        return;
    }
    // A joint the skin does not hold is still there: it empties its slots when it goes.
    if (!holdsModel)
    {
        joint->addRef();
        slot.held = true;
        --_unheldJoints;
    }
}

void MeshSkin::holdJoints()
{
    const Node* modelNode = _model ? _model->getNode() : nullptr;
    // Only a joint above the model's node can hold it; most skinned nodes have none.
    bool jointAbove = false;
    for (const Node* n = modelNode; n && !jointAbove; n = n->getParent())
        jointAbove = n->getType() == Node::JOINT;
    if (!jointAbove && _unheldJoints == 0)
        return;
    for (size_t i = 0; i < _slots.size(); ++i)
        holdJoint(i, modelNode);
}

void MeshSkin::holdJointsLeft()
{
    if (_unheldJoints == 0)
        return;
    const Node* modelNode = _model ? _model->getNode() : nullptr;
    for (size_t i = 0; i < _slots.size(); ++i)
    {
        if (!_slots[i].held)
            holdJoint(i, modelNode);
    }
}

void MeshSkin::forgetJoint(const Listing& listing)
{
    if (listing.slot == ROOT)
    {
        _rootJoint = nullptr;
        return;
    }
    Slot& slot = _slots[listing.slot];
    slot.joint = nullptr;
    if (!slot.held)
        --_unheldJoints;
    slot.held = false;
}

int MeshSkin::getJointIndex(Joint* joint) const
{
    for (size_t i = 0; i < _slots.size(); ++i)
    {
        if (_slots[i].joint == joint)
            return static_cast<int>(i);
    }
    return -1;
}

Joint* MeshSkin::getRootJoint() const
{
    return _rootJoint;
}

// The skin leaves the node it listens to, which need not be the root
// joint's parent any more.
void MeshSkin::setRootJoint(Joint* joint)
{
    LetGo letGo;
    setRootJoint(joint, letGo);
}

void MeshSkin::setRootJoint(Joint* joint, LetGo& letGo)
{
    ParentWatch::unwatch(this);
    listRootJoint(joint);
    if (Node* parent = _rootJoint ? _rootJoint->getParent() : nullptr)
        ParentWatch::watch(this, parent);
    setRootNode(_rootJoint ? _rootJoint->getRootNode() : nullptr, letGo);
}

// The root joint is not held (it may hold the model), but it lists the skin as
// its slots' joints do: it empties the root when it goes, wherever it is then.
void MeshSkin::listRootJoint(Joint* joint)
{
    Joint::leaveSkin(_rootListing);
    _rootJoint = joint;
    if (_rootJoint)
        _rootJoint->joinSkin(_rootListing);
}

Node* MeshSkin::getRootNode() const
{
    // A root the skin does not hold is known to be there only while it
    // still holds the model's node.
    if (_rootNode && !_rootNodeHeld && !isAncestorOrSelf(_rootNode, _model ? _model->getNode() : nullptr))
        return nullptr;
    return _rootNode;
}

void MeshSkin::setRootNode(Node* node, LetGo& letGo)
{
    if (node == _rootNode)
        return;
    // Held first: the old root may be all that keeps the new one.
    if (node)
        node->addRef();
    if (_rootNodeHeld)
        letGo.add(_rootNode);
    forgetRootNode();
    _rootNode = node;
    _rootNodeHeld = node != nullptr;
    holdRootNode(nullptr);
}

void MeshSkin::forgetRootNode()
{
    if (_rootNode && !_rootNodeHeld)
        _rootNode->removeListener(&_rootNodeListener);
    _rootNode = nullptr;
    _rootNodeHeld = false;
}

// The skin listens to a root it does not hold, to forget it as it goes; a
// held one cannot go first. Many skins share a root: most hold it.
void MeshSkin::letGoOfRootNode()
{
    _rootNode->release();
    _rootNodeHeld = false;
    _rootNode->addListener(&_rootNodeListener);
}

void MeshSkin::holdRootNode(const Node* previousModelNode)
{
    if (!_rootNode)
        return;
    const bool holdsModel = isAncestorOrSelf(_rootNode, _model ? _model->getNode() : nullptr);
    if (_rootNodeHeld)
    {
        // Let go only when something else keeps the root: this may run
        // while its tree is being walked.
        if (holdsModel && _rootNode->getRefCount() > 1)
            letGoOfRootNode();
        return;
    }
    if (holdsModel)
        return;
    // The root was kept only by holding the model's node. It is known to be
    // alive when it holds the node the model has just left and that node is
    // not being destroyed (a node on its way out has no parent any more);
    // otherwise it may be gone, and is forgotten.
    if (previousModelNode && previousModelNode->getRefCount() > 0 &&
        isAncestorOrSelf(_rootNode, previousModelNode))
    {
        _rootNode->removeListener(&_rootNodeListener);
        _rootNode->addRef();
        _rootNodeHeld = true;
    }
    else
    {
        forgetRootNode();
    }
}

void MeshSkin::setModel(Model* model)
{
    Node* previous = _model ? _model->getNode() : nullptr;
    if (previous)
        previous->removeListener(&_modelNodeListener);
    _model = model;
    if (Node* node = _model ? _model->getNode() : nullptr)
        node->addListener(&_modelNodeListener);
    holdRootNode(previous);
    holdJoints();
}

void MeshSkin::modelNodeChanged(Node* previous)
{
    if (previous)
        previous->removeListener(&_modelNodeListener);
    if (Node* node = _model ? _model->getNode() : nullptr)
        node->addListener(&_modelNodeListener);
    holdRootNode(previous);
    holdJoints();
}

void MeshSkin::NodeListener::transformChanged(Transform* transform, long)
{
    (_skin->*_heard)(transform);
}

void MeshSkin::modelNodeMoved(Transform*)
{
    holdRootNode(nullptr);
    holdJoints();
}

void MeshSkin::rootNodeMoved(Transform* node)
{
    // A node being destroyed tells its listeners one last time; its list
    // goes with it.
    if (node == _rootNode && _rootNode->getRefCount() == 0)
    {
        _rootNode = nullptr;
        _rootNodeHeld = false;
    }
}

Model* MeshSkin::getModel() const
{
    return _model;
}

Vector4* MeshSkin::getMatrixPalette() const
{
    for (size_t i = 0; i < _slots.size(); ++i)
    {
        if (_slots[i].joint)
            _slots[i].joint->writeMatrixPalette(_bindShape, _matrixPalette + i * 3);
    }
    return _matrixPalette;
}

unsigned int MeshSkin::getMatrixPaletteSize() const
{
    return static_cast<unsigned int>(_slots.size() * 3);
}

MeshSkin* MeshSkin::cloneForContext(NodeCloneContext& context) const
{
    MeshSkin* copy = new MeshSkin();
    copy->_bindShape = _bindShape;
    Node* rootNode = getRootNode();
    if (!rootNode || !_rootJoint)
        return copy;

    copy->setJointCount(getJointCount());

    Node* clonedRoot = context.findClonedNode(rootNode);
    if (clonedRoot)
        clonedRoot->addRef();
    else
        clonedRoot = rootNode->cloneSubtree(context);
    copy->_rootNode = clonedRoot;
    copy->_rootNodeHeld = true;
    // Inside a tree clone the joints may not be copied yet: the model's clone has them bound at its end.
    if (!context.isCloningSubtree())
        copy->bindClonedJoints(*this);
    return copy;
}

void MeshSkin::bindClonedJoints(const MeshSkin& source)
{
    // Only a root that is still the skin's: one its model's node has left is not, though it may not have heard yet.
    Node* root = getRootNode();
    if (!root)
        return;
    NodeIndex joints(root);
    LetGo letGo;
    bindClonedJoints(source, [&joints](const char* id) { return joints.find(id); }, letGo);
}

void MeshSkin::bindClonedJoints(const MeshSkin& source, const std::function<Node*(const char*)>& find,
                                LetGo& letGo)
{
    Node* clonedRoot = getRootNode();
    if (!clonedRoot || !source._rootJoint || _slots.size() != source._slots.size())
        return;

    // Not a listener of the copied root joint's parent.
    if (std::strcmp(clonedRoot->getId(), source._rootJoint->getId()) == 0)
        listRootJoint(asJoint(clonedRoot));
    else
        listRootJoint(asJoint(find(source._rootJoint->getId())));

    for (size_t i = 0; i < source._slots.size(); ++i)
    {
        if (!source._slots[i].joint)
            continue;
        const char* id = source._slots[i].joint->getId();
        Joint* joint = asJoint(find(id));
        if (!joint && _rootJoint && std::strcmp(_rootJoint->getId(), id) == 0)
            joint = _rootJoint;
        placeJoint(joint, i, letGo);
    }
}

// The skin's watch of its root joint's parent tells it; a parent that goes is forgotten by the watch.
void MeshSkin::transformChanged(Transform*, long cookie)
{
    if (cookie != 1)
        return;
    if (Node* node = _model ? _model->getNode() : nullptr)
        node->markBoundsDirty();
}

}
