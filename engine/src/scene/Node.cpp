// Scene nodes, in this order: construction, attachment and destruction (children released without deep
// recursion); the child list; findNode and findNodes, through skeletons too; tags, user object and
// activity; the world matrix and its dirty marks; the camera-relative matrices and vectors auto-bindings
// read; the attached objects; the collision object and the vehicle sites; bounds; animation and cloning.
#include "scene/Node.h"

#include "ai/AIAgent.h"
#include "audio/AudioSource.h"
#include "core/Logger.h"
#include "core/Properties.h"
#include "graphics/Material.h"
#include "graphics/MaterialParameter.h"
#include "graphics/Mesh.h"
#include "physics/PhysicsCharacter.h"
#include "physics/PhysicsGhostObject.h"
#include "physics/PhysicsVehicle.h"
#include "physics/PhysicsVehicleWheel.h"
#include "scene/Camera.h"
#include "scene/ChildBatch.h"
#include "scene/Joint.h"
#include "scene/Light.h"
#include "scene/MeshSkin.h"
#include "scene/Model.h"
#include "scene/NodeCloneContext.h"
#include "scene/ParticleEmitter.h"
#include "scene/Scene.h"
#include "scene/Terrain.h"
#include "scene/TransformBatch.h"
#include "scene/VehicleSites.h"
#include "ui/Form.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

namespace gameplay
{

Node::Node(const char* id)
    : _scene(nullptr), _id(id ? id : ""), _firstChild(nullptr), _nextSibling(nullptr), _prevSibling(nullptr),
      _parent(nullptr), _childCount(0), _active(true), _tags(nullptr), _camera(nullptr), _light(nullptr),
      _model(nullptr), _terrain(nullptr), _form(nullptr), _audioSource(nullptr), _particleEmitter(nullptr),
      _collisionObject(nullptr), _agent(nullptr), _dirtyBits(NODE_DIRTY_WORLD | NODE_DIRTY_BOUNDS),
      _notifyHierarchyChanged(true), _userObject(nullptr), _lastChild(nullptr), _siblingPlace(0), _vehicleCount(0),
      _made(++_nodesMade), _visitedBy(0)
{
}

uint64_t Node::_nodesMade = 0;

namespace
{

// The children that node destructors let go of, released by the outermost destructor one after another: a
// chain let go of at its top would otherwise be destroyed one destructor inside the other, as deep as it is.
struct ChildReleases
{
    std::vector<Node*> pending;
    unsigned int destructors = 0;
};

// Never freed: a node may go while the program's statics are destroyed.
ChildReleases& childReleases()
{
    static ChildReleases* releases = new ChildReleases();
    return *releases;
}

}

template <class T>
void Node::detach(T* Node::*member)
{
    // Emptied first: what the release runs (a model's skin's joints telling their scripts as they go) finds this
    // node without it, and may let this node go.
    T* old = this->*member;
    if (!old)
        return;
    this->*member = nullptr;
    if (old->getNode() == this)
        old->setNode(nullptr);
    old->release();
}

template <class T>
void Node::attach(T* Node::*member, T* value, void (Node::*setter)(T*), bool bounded)
{
    if (this->*member == value)
        return;
    // Marked before anything goes: the old object's release may run scripts that let this node go.
    if (bounded)
        markBoundsDirty();
    if (value)
    {
        // Held first, so the old node letting go of it cannot free it.
        value->addRef();
        // Only a node that holds it lets it go: a copy a clone linked to a node that keeps its own names that node.
        Node* holder = value->getNode();
        if (holder && holder != this && holder->*member == value)
            (holder->*setter)(nullptr);
    }
    // The change is made before the old object goes: its release may run scripts that reach this node.
    T* old = this->*member;
    this->*member = value;
    if (old && old->getNode() == this)
        old->setNode(nullptr);
    if (value)
        value->setNode(this);
    if (old)
        old->release();
}

Node::~Node()
{
    // What lives on of the children, and of what the model's skin and the other attachments held, is told
    // once all is let go of: a node that goes meanwhile is not told at all. In a chain of joints each
    // skinned to the next, each joint that goes lets go of the rest of the chain, which would be told again.
    const TransformBatch batch;
    ChildReleases& releases = childReleases();
    ++releases.destructors;
    const size_t firstChild = releases.pending.size();
    removeChildren();
    // The first child goes first, with its subtree, as when each went inside its parent's destructor.
    std::reverse(releases.pending.begin() + static_cast<std::ptrdiff_t>(firstChild), releases.pending.end());

    detach(&Node::_model);
    detach(&Node::_audioSource);
    detach(&Node::_particleEmitter);
    detach(&Node::_form);
    detach(&Node::_camera);
    detach(&Node::_light);
    detach(&Node::_terrain);
    dropCollisionObject();
    setAgent(nullptr);

    delete _tags;

    if (_userObject)
    {
        if (_userObject->cleanup)
            _userObject->cleanup(_userObject->object);
        delete _userObject;
    }

    if (--releases.destructors > 0)
        return;
    ++releases.destructors;
    while (!releases.pending.empty())
    {
        Node* child = releases.pending.back();
        releases.pending.pop_back();
        child->release();
    }
    --releases.destructors;
}

Node* Node::create(const char* id)
{
    return new Node(id);
}

const char* Node::getId() const
{
    return _id.c_str();
}

void Node::setId(const char* id)
{
    if (id)
        _id = id;
}

Node::Type Node::getType() const
{
    return NODE;
}

bool Node::isAncestorOf(const Node* node) const
{
    for (const Node* n = node; n; n = n->_parent)
    {
        if (n == this)
            return true;
    }
    return false;
}

bool Node::refusesChild(const Node* child) const
{
    // A node below itself would make every walk of the tree endless. Only a
    // node with children can be above another: a leaf needs no climb.
    if (child != this && !(child->_firstChild && child->isAncestorOf(this)))
        return false;
    GP_ERROR_AS("addChild", "Node '%s' cannot become a child of '%s', which is itself or one of its descendants.",
                child->getId(), getId());
    return true;
}

void Node::addChild(Node* child)
{
    if (!child || child->_parent == this || refusesChild(child))
        return;

    // The child's leaving its old place is told: its scripts may let this node go, or move the child themselves.
    const RefHold held(this);
    child->addRef();
    if (child->_parent)
        child->_parent->removeChild(child);
    else if (child->_scene)
        child->_scene->removeNode(child);
    // A move a reaction made replaces this one; one that put this node below the child is refused.
    if (child->_parent || child->_scene || refusesChild(child))
    {
        child->release();
        return;
    }

    if (_lastChild)
    {
        _lastChild->_nextSibling = child;
        child->_prevSibling = _lastChild;
        child->_siblingPlace = _lastChild->_siblingPlace + 1;
    }
    else
    {
        _firstChild = child;
        child->_siblingPlace = 0;
    }
    _lastChild = child;
    child->_parent = this;
    ++_childCount;
    if (child->_vehicleCount > 0)
    {
        child->listVehicleSite(true);
        countVehicles(static_cast<int>(child->_vehicleCount));
    }

    markBoundsDirty();
    if (_notifyHierarchyChanged && !Transform::isTransformChangedSuspended())
    {
        transformChanged();
        return;
    }
    // Told later (by the batch that holds this node, or at the end of the
    // transform batch), the child's world is out of date now all the same.
    child->markDependentsDirty();
    if (_notifyHierarchyChanged)
        markDirty(0);
}

void Node::removeChild(Node* child)
{
    if (!child || child->_parent != this)
        return;
    child->remove();
    ChildReleases& releases = childReleases();
    if (releases.destructors > 0)
        releases.pending.push_back(child);
    else
        child->release();
}

void Node::remove()
{
    if (_parent && _vehicleCount > 0)
    {
        listVehicleSite(false);
        _parent->countVehicles(-static_cast<int>(_vehicleCount));
    }
    if (_prevSibling)
        _prevSibling->_nextSibling = _nextSibling;
    if (_nextSibling)
        _nextSibling->_prevSibling = _prevSibling;
    Node* parent = _parent;
    if (parent)
    {
        if (parent->_firstChild == this)
            parent->_firstChild = _nextSibling;
        if (parent->_lastChild == this)
            parent->_lastChild = _prevSibling;
        --parent->_childCount;
    }
    _nextSibling = nullptr;
    _prevSibling = nullptr;
    _parent = nullptr;
    if (!parent)
        return;
    // This node's scripts may let the parent go before it is told. (Held by
    // hand: a parent being destroyed comes here for each node of a chain.)
    const bool held = parent->getRefCount() > 0;
    if (held)
        parent->addRef();
    // A node that lives on (kept by its caller or on its way to another
    // parent or scene) no longer has its old parent's transform in its world
    // matrix. One removed only to be destroyed needs no notice. Inside a
    // transform batch both hear once at its end: a subtree moved many times
    // in one batch is walked once.
    if (getRefCount() > 1)
        markDirty(0);
    if (parent->_notifyHierarchyChanged)
        parent->markDirty(0);
    if (held)
        parent->release();
}

void Node::removeAllChildren()
{
    // A child that lives on is told it left: its scripts may let this node go.
    const RefHold held(this);
    removeChildren();
}

// Also the destructor's, which holds nothing: a deep chain goes through it once for each node.
void Node::removeChildren()
{
    _notifyHierarchyChanged = false;
    while (_firstChild)
        removeChild(_firstChild);
    _notifyHierarchyChanged = true;
    transformChanged();
}

Node* Node::getFirstChild() const { return _firstChild; }
Node* Node::getNextSibling() const { return _nextSibling; }
Node* Node::getPreviousSibling() const { return _prevSibling; }
Node* Node::getParent() const { return _parent; }
unsigned int Node::getChildCount() const { return _childCount; }

Node* Node::getRootNode() const
{
    Node* n = const_cast<Node*>(this);
    while (n->_parent)
        n = n->_parent;
    return n;
}

// A joint above answers for the nodes below it.
Scene* Node::getScene() const
{
    for (const Node* n = this; n; n = n->_parent)
    {
        if (n->_scene)
            return n->_scene;
        if (n != this && n->getType() == JOINT)
            return n->getScene();
    }
    return nullptr;
}

static bool idMatches(const std::string& nodeId, const char* id, bool exactMatch)
{
    return exactMatch ? nodeId == id : nodeId.compare(0, std::strlen(id), id) == 0;
}

Node::SkeletonWalk::~SkeletonWalk()
{
    for (Node* root : _held)
        root->release();
}

Node* Node::SkeletonWalk::enter(const Node* node, const Node* top)
{
    MeshSkin* skin = node->_model ? node->_model->getSkin() : nullptr;
    Node* root = skin ? skin->getRootNode() : nullptr;
    if (!root)
        return nullptr;
    // A root the walk came down from would lead it back to node. A root kept
    // from before it was given a parent is looked for among node's ancestors.
    if (root->_parent)
    {
        if (root->isAncestorOf(node))
            return nullptr;
    }
    else
    {
        // Found once for the tree the walk started in, where it has no top yet.
        if (!top && !_startTop)
            _startTop = _start->getRootNode();
        if (root == (top ? top : _startTop))
            return nullptr;
    }
    if (!_entered.insert(root).second)
        return nullptr;
    if (_holding)
    {
        root->addRef();
        _held.push_back(root);
    }
    return root;
}

const Node* Node::treeTop(const Node* root)
{
    return root->_parent ? root->getRootNode() : root;
}

template <class AtNode, class AfterSkeleton>
void Node::walkAlong(SkeletonWalk& walk, const Node* top, bool recursive, AtNode atNode,
                     AfterSkeleton afterSkeleton) const
{
    // What is left, the next on top: a node to walk, or one whose skeleton's tree has been walked.
    struct Step
    {
        const Node* node;
        const Node* top;
        bool afterSkeleton;
        bool root;
    };
    std::vector<Step> left{{this, top, false, false}};
    while (!left.empty())
    {
        const Step step = left.back();
        left.pop_back();
        if (step.afterSkeleton)
        {
            if (afterSkeleton(step.node))
                return;
            continue;
        }
        const Node* node = step.node;
        if (atNode(node, step.root))
            return;
        if (recursive || node != this)
        {
            for (const Node* child = node->_lastChild; child; child = child->_prevSibling)
                left.push_back({child, step.top, false, false});
        }
        left.push_back({node, step.top, true, false});
        if (Node* root = walk.enter(node, step.top))
            left.push_back({root, treeTop(root), false, true});
    }
}

Node* Node::findNode(const char* id, bool recursive, bool exactMatch) const
{
    if (!id)
        return nullptr;
    SkeletonWalk walk(this);
    return findNodeAlong(id, recursive, exactMatch, walk, nullptr);
}

// A node is compared as its parent's child, or as a skin's root; the start never is.
Node* Node::findNodeAlong(const char* id, bool recursive, bool exactMatch, SkeletonWalk& walk,
                          const Node* top) const
{
    Node* match = nullptr;
    const auto matches = [&](const Node* node) {
        if (idMatches(node->_id, id, exactMatch))
            match = const_cast<Node*>(node);
        return match != nullptr;
    };
    walkAlong(
        walk, top, recursive, [&](const Node* node, bool root) { return root && matches(node); },
        [&](const Node* node) {
            for (const Node* child = node->_firstChild; child; child = child->_nextSibling)
            {
                if (matches(child))
                    return true;
            }
            return false;
        });
    return match;
}

unsigned int Node::findNodes(const char* id, std::vector<Node*>& nodes, bool recursive, bool exactMatch) const
{
    if (!id)
        return 0;
    SkeletonWalk walk(this);
    return findNodesAlong(id, nodes, recursive, exactMatch, walk, nullptr);
}

unsigned int Node::findNodesAlong(const char* id, std::vector<Node*>& nodes, bool recursive, bool exactMatch,
                                  SkeletonWalk& walk, const Node* top) const
{
    const size_t before = nodes.size();
    const auto collect = [&](const Node* node) {
        if (idMatches(node->_id, id, exactMatch))
            nodes.push_back(const_cast<Node*>(node));
    };
    walkAlong(
        walk, top, recursive,
        [&](const Node* node, bool root) {
            if (root)
                collect(node);
            return false;
        },
        [&](const Node* node) {
            for (const Node* child = node->_firstChild; child; child = child->_nextSibling)
                collect(child);
            return false;
        });
    return static_cast<unsigned int>(nodes.size() - before);
}

bool Node::hasTag(const char* name) const
{
    return _tags && name && _tags->find(name) != _tags->end();
}

const char* Node::getTag(const char* name) const
{
    if (!_tags || !name)
        return nullptr;
    std::map<std::string, std::string>::const_iterator it = _tags->find(name);
    return it == _tags->end() ? nullptr : it->second.c_str();
}

void Node::setTag(const char* name, const char* value)
{
    if (!name)
        return;
    if (value)
    {
        if (!_tags)
            _tags = new std::map<std::string, std::string>();
        (*_tags)[name] = value;
    }
    else if (_tags)
    {
        _tags->erase(name);
        if (_tags->empty())
        {
            delete _tags;
            _tags = nullptr;
        }
    }
}

void* Node::getUserObject() const
{
    return _userObject ? _userObject->object : nullptr;
}

void Node::setUserObject(void* object, void (*cleanup)(void*))
{
    if (_userObject && _userObject->cleanup && _userObject->object != object)
        _userObject->cleanup(_userObject->object);
    if (object)
    {
        if (!_userObject)
            _userObject = new UserObject();
        _userObject->object = object;
        _userObject->cleanup = cleanup;
    }
    else
    {
        delete _userObject;
        _userObject = nullptr;
    }
}

void Node::setActive(bool active)
{
    if (active == _active)
        return;
    if (_collisionObject)
        _collisionObject->setEnabled(active);
    _active = active;
}

bool Node::isActive() const
{
    return _active;
}

bool Node::isActiveInHierarchy() const
{
    for (const Node* n = this; n; n = n->_parent)
    {
        if (!n->_active)
            return false;
    }
    return true;
}

void Node::update(float elapsedTime)
{
    (void)elapsedTime;
}

bool Node::isStatic() const
{
    return _collisionObject && _collisionObject->isStatic();
}

Node* Node::nextInTree(const Node* node, const Node* top, bool descend)
{
    if (descend && node->_firstChild)
        return node->_firstChild;
    for (; node != top; node = node->_parent)
    {
        if (node->_nextSibling)
            return node->_nextSibling;
    }
    return nullptr;
}

void Node::markWorldDirty()
{
    _dirtyBits |= NODE_DIRTY_WORLD;
}

void Node::transformChanged()
{
    // Its listeners may let it go between one and the next, which read its lists.
    const RefHold held(this);
    // The ancestors' spheres hold this node's, so they are stale as well.
    markBoundsDirty();
    if (Transform::isTransformChangedSuspended())
    {
        // The children are stale at once, even when queued already (they may
        // have been told before this node); their listeners hear once, from
        // the batch's list.
        markWorldDirty();
        for (Node* child = _firstChild; child; child = child->_nextSibling)
        {
            child->markDependentsDirty();
            child->addToPendingList();
        }
        Transform::transformChanged();
        return;
    }
    if (!_firstChild)
    {
        markWorldDirty();
        Transform::transformChanged();
        return;
    }

    // The whole subtree is stale before anyone hears, and each node of it is
    // held until it has heard: a listener may take any of them out of the
    // tree, let go of it, or add nodes, which hear of their own moves.
    // Children hear before their parents: the list is made walking the
    // children last to first and told from its end. One list serves every
    // change, each inside the one whose listener made it on top of its part.
    static std::vector<Node*>& told = *new std::vector<Node*>();
    struct Part
    {
        const size_t base = told.size();
        ~Part()
        {
            for (size_t i = base; i < told.size(); ++i)
                told[i]->release();
            told.resize(base);
        }
    } part;
    for (Node* n = this; n;)
    {
        n->markWorldDirty();
        n->_dirtyBits |= NODE_DIRTY_BOUNDS;
        n->addRef();
        told.push_back(n);
        if (n->_lastChild)
        {
            n = n->_lastChild;
            continue;
        }
        while (n != this && !n->_prevSibling)
            n = n->_parent;
        n = n == this ? nullptr : n->_prevSibling;
    }
    for (size_t i = told.size(); i-- > part.base;)
    {
        Node* n = told[i];
        // A listener may open a transform batch: the rest hear at its end.
        if (Transform::isTransformChangedSuspended())
            n->addToPendingList();
        else
            n->Transform::transformChanged();
    }
}

void Node::markDependentsDirty()
{
    // The ancestors' spheres hold this node's; the walk up stops at the
    // first one that is stale already, so the children below add nothing.
    markBoundsDirty();
    // A world matrix is never fresher than its parent's (but where the parent
    // does not count): below a stale one every one is stale already.
    for (Node* n = this; n;)
    {
        n->_dirtyBits |= NODE_DIRTY_BOUNDS;
        const bool fresh = !(n->_dirtyBits & NODE_DIRTY_WORLD);
        if (fresh)
            n->markWorldDirty();
        n = nextInTree(n, this, fresh);
    }
}

const Matrix& Node::getWorldMatrix() const
{
    if (_dirtyBits & NODE_DIRTY_WORLD)
        refreshWorldMatrix();
    return _world;
}

// A node whose collision object the simulation moves is placed in world
// space by it, so its parent does not count. The stale ones below a refreshed
// one follow it, parents first, each reading its parent's fresh matrix.
void Node::refreshWorldMatrix() const
{
    const Node* top = this;
    while (top->_parent && (top->_parent->_dirtyBits & NODE_DIRTY_WORLD) && !top->isStatic() &&
           (!top->_collisionObject || top->_collisionObject->isKinematic()))
        top = top->_parent;
    for (const Node* n = top; n;)
    {
        const bool refreshed = (n->_dirtyBits & NODE_DIRTY_WORLD) && n->computeWorldMatrix();
        n = nextInTree(n, top, refreshed);
    }
}

bool Node::computeWorldMatrix() const
{
    _dirtyBits &= ~NODE_DIRTY_WORLD;
    if (isStatic())
        return false;
    if (_parent && (!_collisionObject || _collisionObject->isKinematic()))
        Matrix::multiply(_parent->_world, getMatrix(), &_world);
    else
        _world = getMatrix();
    return true;
}

static Camera* activeCamera(const Node* node)
{
    Scene* scene = node->getScene();
    return scene ? scene->getActiveCamera() : nullptr;
}

const Matrix& Node::getViewMatrix() const
{
    Camera* camera = activeCamera(this);
    return camera ? camera->getViewMatrix() : Matrix::identity();
}

const Matrix& Node::getInverseViewMatrix() const
{
    Camera* camera = activeCamera(this);
    return camera ? camera->getInverseViewMatrix() : Matrix::identity();
}

const Matrix& Node::getProjectionMatrix() const
{
    Camera* camera = activeCamera(this);
    return camera ? camera->getProjectionMatrix() : Matrix::identity();
}

const Matrix& Node::getViewProjectionMatrix() const
{
    Camera* camera = activeCamera(this);
    return camera ? camera->getViewProjectionMatrix() : Matrix::identity();
}

const Matrix& Node::getInverseViewProjectionMatrix() const
{
    Camera* camera = activeCamera(this);
    return camera ? camera->getInverseViewProjectionMatrix() : Matrix::identity();
}

// Shared storage: the per-draw bindings read these and must not allocate.
const Matrix& Node::getWorldViewMatrix() const
{
    static Matrix worldView;
    Matrix::multiply(getViewMatrix(), getWorldMatrix(), &worldView);
    return worldView;
}

const Matrix& Node::getWorldViewProjectionMatrix() const
{
    static Matrix worldViewProjection;
    Matrix::multiply(getViewProjectionMatrix(), getWorldMatrix(), &worldViewProjection);
    return worldViewProjection;
}

const Matrix& Node::getInverseTransposeWorldMatrix() const
{
    static Matrix invTransWorld;
    invTransWorld = getWorldMatrix();
    invTransWorld.invert();
    invTransWorld.transpose();
    return invTransWorld;
}

const Matrix& Node::getInverseTransposeWorldViewMatrix() const
{
    static Matrix invTransWorldView;
    Matrix::multiply(getViewMatrix(), getWorldMatrix(), &invTransWorldView);
    invTransWorldView.invert();
    invTransWorldView.transpose();
    return invTransWorldView;
}

Vector3 Node::getTranslationWorld() const
{
    Vector3 translation;
    getWorldMatrix().getTranslation(&translation);
    return translation;
}

Vector3 Node::getTranslationView() const
{
    Vector3 translation;
    getViewMatrix().transformPoint(getTranslationWorld(), &translation);
    return translation;
}

Vector3 Node::getForwardVectorWorld() const
{
    Vector3 vector;
    getWorldMatrix().getForwardVector(&vector);
    return vector;
}

Vector3 Node::getForwardVectorView() const
{
    Vector3 vector;
    getViewMatrix().transformVector(getForwardVectorWorld(), &vector);
    return vector;
}

Vector3 Node::getRightVectorWorld() const
{
    Vector3 vector;
    getWorldMatrix().getRightVector(&vector);
    return vector;
}

Vector3 Node::getUpVectorWorld() const
{
    Vector3 vector;
    getWorldMatrix().getUpVector(&vector);
    return vector;
}

Vector3 Node::getActiveCameraTranslationWorld() const
{
    Camera* camera = activeCamera(this);
    Node* node = camera ? camera->getNode() : nullptr;
    return node ? node->getTranslationWorld() : Vector3::zero();
}

Vector3 Node::getActiveCameraTranslationView() const
{
    Camera* camera = activeCamera(this);
    Node* node = camera ? camera->getNode() : nullptr;
    return node ? node->getTranslationView() : Vector3::zero();
}

Camera* Node::getCamera() const
{
    return _camera;
}

void Node::setCamera(Camera* camera)
{
    attach(&Node::_camera, camera, &Node::setCamera);
}

Light* Node::getLight() const
{
    return _light;
}

void Node::setLight(Light* light)
{
    attach(&Node::_light, light, &Node::setLight, true);
}

Model* Node::getModel() const
{
    return _model;
}

void Node::setModel(Model* model)
{
    attach(&Node::_model, model, &Node::setModel, true);
}

Terrain* Node::getTerrain() const
{
    return _terrain;
}

void Node::setTerrain(Terrain* terrain)
{
    attach(&Node::_terrain, terrain, &Node::setTerrain, true);
}

Form* Node::getForm() const
{
    return _form;
}

void Node::setForm(Form* form)
{
    attach(&Node::_form, form, &Node::setForm);
}

AudioSource* Node::getAudioSource() const
{
    return _audioSource;
}

void Node::setAudioSource(AudioSource* audio)
{
    attach(&Node::_audioSource, audio, &Node::setAudioSource);
}

ParticleEmitter* Node::getParticleEmitter() const
{
    return _particleEmitter;
}

void Node::setParticleEmitter(ParticleEmitter* emitter)
{
    attach(&Node::_particleEmitter, emitter, &Node::setParticleEmitter);
}

AIAgent* Node::getAgent() const { return _agent; }

void Node::setAgent(AIAgent* agent)
{
    attach(&Node::_agent, agent, &Node::setAgent);
}

PhysicsCollisionObject* Node::getCollisionObject() const
{
    return _collisionObject;
}

// Keeps a newly made object, or none when its shape could not be made. A
// wheel that found no vehicle has no Bullet object and is kept all the same.
PhysicsCollisionObject* Node::adoptCollisionObject(PhysicsCollisionObject* object)
{
    if (object && !object->getBulletObject() && object->getType() != PhysicsCollisionObject::VEHICLE_WHEEL)
    {
        delete object;
        object = nullptr;
    }
    _collisionObject = object;
    if (carriesVehicle())
        countVehicles(1);
    return object;
}

void Node::dropCollisionObject()
{
    const bool vehicle = carriesVehicle();
    // Taken out before it goes: what its destructor reaches finds the node without it.
    PhysicsCollisionObject* object = std::exchange(_collisionObject, nullptr);
    if (!object)
        return;
    delete object;
    if (vehicle)
        countVehicles(-1);
    // The next object is placed where the node is without it. Its listeners hear once the next one is there.
    markDependentsDirty();
}

bool Node::carriesVehicle() const
{
    return _collisionObject && _collisionObject->getType() == PhysicsCollisionObject::VEHICLE;
}

void Node::countVehicles(int change)
{
    for (Node* n = this; n; n = n->_parent)
    {
        const bool held = n->_vehicleCount > 0;
        n->_vehicleCount = static_cast<unsigned int>(static_cast<int>(n->_vehicleCount) + change);
        if (held != (n->_vehicleCount > 0))
            n->listVehicleSite(!held);
    }
}

void Node::listVehicleSite(bool listed)
{
    if (listed && _parent && !_parent->_vehicleChildren)
        _parent->_vehicleChildren.reset(new VehicleSites());
    VehicleSites* sites = siblingVehicleSites();
    if (!sites)
        return;
    if (listed)
        sites->add(this);
    else
        sites->remove(this);
}

VehicleSites* Node::siblingVehicleSites() const
{
    if (_parent)
        return _parent->_vehicleChildren.get();
    return _scene ? &_scene->_vehicleSites : nullptr;
}

PhysicsCollisionObject* Node::setCollisionObject(PhysicsCollisionObject::Type type,
                                                 const PhysicsCollisionShape::Definition& shape,
                                                 PhysicsRigidBody::Parameters* rigidBodyParameters, int group,
                                                 int mask)
{
    const bool had = _collisionObject != nullptr;
    return collisionObjectReplaced(makeCollisionObject(type, shape, rigidBodyParameters, group, mask), had);
}

PhysicsCollisionObject* Node::setCollisionObject(Properties* properties)
{
    const bool had = _collisionObject != nullptr;
    return collisionObjectReplaced(readCollisionObject(properties), had);
}

PhysicsCollisionObject* Node::collisionObjectReplaced(PhysicsCollisionObject* object, bool had)
{
    // The node's scripts hear of it, and may replace it or let the node go; either way it is not given out.
    const RefHold held(this);
    if (had || object)
        collisionObjectChanged();
    return _collisionObject == object && getRefCount() > 1 ? object : nullptr;
}

void Node::collisionObjectChanged()
{
    markDirty(0);
}

PhysicsCollisionObject* Node::makeCollisionObject(PhysicsCollisionObject::Type type,
                                                  const PhysicsCollisionShape::Definition& shape,
                                                  PhysicsRigidBody::Parameters* rigidBodyParameters, int group,
                                                  int mask)
{
    dropCollisionObject();

    const PhysicsRigidBody::Parameters parameters =
        rigidBodyParameters ? *rigidBodyParameters : PhysicsRigidBody::Parameters();
    switch (type)
    {
    case PhysicsCollisionObject::RIGID_BODY:
        return adoptCollisionObject(new PhysicsRigidBody(this, shape, parameters, group, mask));
    case PhysicsCollisionObject::GHOST_OBJECT:
        return adoptCollisionObject(new PhysicsGhostObject(this, shape, group, mask));
    case PhysicsCollisionObject::CHARACTER:
        // Characters always collide with everything, whatever was asked.
        return adoptCollisionObject(
            new PhysicsCharacter(this, shape, rigidBodyParameters ? rigidBodyParameters->mass : 1.0f, 1, -1));
    case PhysicsCollisionObject::VEHICLE:
        return adoptCollisionObject(new PhysicsVehicle(this, shape, parameters));
    case PhysicsCollisionObject::VEHICLE_WHEEL:
        return adoptCollisionObject(new PhysicsVehicleWheel(this, shape, parameters));
    default:
        return nullptr;
    }
}

PhysicsCollisionObject* Node::setCollisionObject(const char* url)
{
    std::unique_ptr<Properties> properties(Properties::create(url));
    if (!properties)
    {
        GP_ERROR("Failed to load collision object file: %s", url ? url : "");
        return nullptr;
    }
    // A plain ".physics" file holds its "collisionObject" block below a nameless top level.
    Properties* space = properties.get();
    if (!*space->getNamespace())
        space = space->getNextNamespace();
    return setCollisionObject(space);
}

PhysicsCollisionObject* Node::readCollisionObject(Properties* properties)
{
    dropCollisionObject();

    if (!properties || std::strcmp(properties->getNamespace(), "collisionObject") != 0)
    {
        GP_ERROR_AS("setCollisionObject",
                    "Failed to load collision object from properties object: must be non-null object and have "
                    "namespace equal to 'collisionObject'.");
        return nullptr;
    }
    const char* type = properties->getString("type");
    if (!type)
    {
        GP_ERROR_AS("setCollisionObject",
                    "Failed to load collision object from properties object; required attribute 'type' is missing.");
        return nullptr;
    }
    if (std::strcmp(type, "RIGID_BODY") == 0)
        return adoptCollisionObject(PhysicsRigidBody::create(this, properties, "RIGID_BODY"));
    if (std::strcmp(type, "GHOST_OBJECT") == 0)
        return adoptCollisionObject(PhysicsGhostObject::create(this, properties));
    if (std::strcmp(type, "CHARACTER") == 0)
        return adoptCollisionObject(PhysicsCharacter::create(this, properties));
    if (std::strcmp(type, "VEHICLE") == 0)
        return adoptCollisionObject(PhysicsVehicle::create(this, properties));
    if (std::strcmp(type, "VEHICLE_WHEEL") == 0)
        return adoptCollisionObject(PhysicsVehicleWheel::create(this, properties));
    GP_ERROR_AS("setCollisionObject", "Unsupported collision object type '%s'.", type);
    return nullptr;
}

// A node's bounds are dirty only when every ancestor's are too (computing a
// sphere computes the whole subtree's), so the walk up stops at the first
// ancestor that is dirty already.
void Node::markBoundsDirty()
{
    _dirtyBits |= NODE_DIRTY_BOUNDS;
    for (Node* n = _parent; n && !(n->_dirtyBits & NODE_DIRTY_BOUNDS); n = n->_parent)
        n->_dirtyBits |= NODE_DIRTY_BOUNDS;
}

// Children before their parents, each stale sphere once: a parent's takes
// in its children's. A stale sphere's ancestors are all stale, so the stale
// ones are found going down from this node through stale ones only.
const BoundingSphere& Node::getBoundingSphere() const
{
    if (!(_dirtyBits & NODE_DIRTY_BOUNDS))
        return _bounds;
    const auto staleFrom = [](const Node* child) {
        while (child && !(child->_dirtyBits & NODE_DIRTY_BOUNDS))
            child = child->_nextSibling;
        return child;
    };
    const auto deepest = [&](const Node* n) {
        while (const Node* child = staleFrom(n->_firstChild))
            n = child;
        return n;
    };
    for (const Node* n = deepest(this);;)
    {
        n->computeBoundingSphere();
        if (n == this)
            break;
        const Node* sibling = staleFrom(n->_nextSibling);
        n = sibling ? deepest(sibling) : n->_parent;
    }
    return _bounds;
}

void Node::computeBoundingSphere() const
{
    _dirtyBits &= ~NODE_DIRTY_BOUNDS;

    const Matrix& world = getWorldMatrix();
    bool empty = true;
    if (_terrain)
    {
        _bounds.set(_terrain->getBoundingBox());
        empty = false;
    }
    if (_model)
    {
        if (empty)
            _bounds.set(_model->getMesh()->getBoundingSphere());
        else
            _bounds.merge(_model->getMesh()->getBoundingSphere());
        empty = false;
    }
    if (_light && _light->getLightType() == Light::POINT)
    {
        const BoundingSphere light(Vector3::zero(), _light->getRange());
        if (empty)
            _bounds.set(light);
        else
            _bounds.merge(light);
        empty = false;
    }
    if (empty)
    {
        Vector3 translation;
        world.getTranslation(&translation);
        _bounds.set(translation, 0.0f);
    }
    else
    {
        // A skinned mesh goes where its skeleton takes it.
        MeshSkin* skin = _model ? _model->getSkin() : nullptr;
        Node* jointParent = skin && skin->getRootJoint() ? skin->getRootJoint()->getParent() : nullptr;
        if (jointParent)
        {
            Matrix boundsMatrix;
            Matrix::multiply(world, jointParent->getWorldMatrix(), &boundsMatrix);
            _bounds.transform(boundsMatrix);
        }
        else
        {
            _bounds.transform(world);
        }
    }

    for (const Node* child = _firstChild; child; child = child->_nextSibling)
    {
        const BoundingSphere& sphere = child->_bounds;
        if (sphere.radius == 0.0f)
            continue;
        if (empty)
        {
            _bounds.set(sphere);
            empty = false;
        }
        else
        {
            _bounds.merge(sphere);
        }
    }
}

Animation* Node::getAnimation(const char* id) const
{
    SkeletonWalk walk(this);
    Animation* found = nullptr;
    walkAlong(
        walk, nullptr, true,
        [&](const Node* node, bool) {
            found = node->AnimationTarget::getAnimation(id);
            return found != nullptr;
        },
        [&](const Node* node) {
            if (Material* material = node->_model ? node->_model->getMaterial() : nullptr)
            {
                for (unsigned int i = 0; i < material->getParameterCount() && !found; ++i)
                    found = material->getParameterByIndex(i)->getAnimation(id);
            }
            if (!found && node->_form)
                found = node->_form->getAnimation(id);
            return found != nullptr;
        });
    return found;
}

Node* Node::clone() const
{
    NodeCloneContext context;
    return cloneSubtree(context);
}

Node* Node::cloneSubtree(NodeCloneContext& context) const
{
    context.beginSubtree();
    Node* copy = cloneTree(context);
    // Skins cloned on the way find their joints now that the whole tree is there.
    context.endSubtree();
    return copy;
}

// Each copy takes its children untold, once its own subtree is copied; the
// top copy is told once, which reaches the whole copied tree. The copies on
// the way down wait in a list, not on the stack: a chain of any depth copies.
Node* Node::cloneTree(NodeCloneContext& context) const
{
    Node* top = cloneWithoutChildren(context);
    ChildBatch batch(top);
    struct Level
    {
        const Node* source;
        Node* copy;
        const Node* nextChild;
    };
    std::vector<Level> levels{{this, top, _firstChild}};
    while (levels.size() > 1 || levels.back().nextChild)
    {
        Level& level = levels.back();
        if (const Node* child = level.nextChild)
        {
            level.nextChild = child->_nextSibling;
            Node* copy = child->cloneWithoutChildren(context);
            copy->_notifyHierarchyChanged = false;
            levels.push_back({child, copy, child->_firstChild});
            continue;
        }
        Node* copy = level.copy;
        levels.pop_back();
        copy->_notifyHierarchyChanged = true;
        levels.back().copy->addChild(copy);
        copy->release();
    }
    return top;
}

Node* Node::cloneWithoutChildren(NodeCloneContext& context) const
{
    Node* copy = Node::create(getId());
    // Registered first, so attachments cloned next find their node's copy.
    context.registerClonedNode(this, copy);
    cloneInto(copy, context);
    return copy;
}

// Terrain, forms, collision objects, agents and the user object are never copied.
void Node::cloneInto(Node* node, NodeCloneContext& context) const
{
    Transform::cloneInto(node, context);

    if (_camera)
    {
        Camera* camera = _camera->clone(context);
        node->setCamera(camera);
        camera->release();
    }
    if (_light)
    {
        Light* light = _light->clone(context);
        if (light)
        {
            node->setLight(light);
            light->release();
        }
    }
    if (_audioSource)
    {
        AudioSource* audio = _audioSource->clone(context);
        if (audio)
        {
            node->setAudioSource(audio);
            audio->release();
        }
    }
    if (_model)
    {
        Model* model = _model->clone(context);
        if (model)
        {
            node->setModel(model);
            model->release();
        }
    }
    if (_particleEmitter)
    {
        // The copy's emitter starts stopped and empty.
        ParticleEmitter* emitter = _particleEmitter->clone();
        if (emitter)
        {
            node->setParticleEmitter(emitter);
            emitter->release();
        }
    }

    node->_world = _world;
    node->_bounds = _bounds;

    if (_tags)
        node->_tags = new std::map<std::string, std::string>(*_tags);
}

}
