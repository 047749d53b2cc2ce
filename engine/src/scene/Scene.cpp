// Scenes: the program-wide list, loading, top-level nodes, the active camera and audio listener,
// and the visits over the tree.
#include "scene/Scene.h"

#include "audio/AudioListener.h"
#include "scene/Bundle.h"
#include "scene/Camera.h"
#include "app/Game.h"
#include "scene/Light.h"
#include "core/Logger.h"
#include "scene/SceneLoader.h"
#include "scene/SkinRings.h"
#include "script/ScriptController.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_set>
#include <utility>

namespace gameplay
{

// Every live scene in creation order; not retained.
static std::vector<Scene*> __sceneList;

Scene::Scene(const char* id)
    : _id(id ? id : ""), _activeCamera(nullptr), _firstNode(nullptr), _lastNode(nullptr), _nodeCount(0),
      _bindAudioListenerToCamera(true), _nextItr(nullptr), _nextReset(true)
{
    __sceneList.push_back(this);
}

Scene::~Scene()
{
    if (_activeCamera)
    {
        AudioListener* listener = AudioListener::getInstance();
        if (listener && listener->getCamera() == _activeCamera)
            listener->setCamera(nullptr);
        _activeCamera->release();
        _activeCamera = nullptr;
    }
    setNextItr(nullptr);
    removeAllNodes();
    __sceneList.erase(std::remove(__sceneList.begin(), __sceneList.end(), this), __sceneList.end());
}

Scene* Scene::create(const char* id)
{
    return new Scene(id);
}

static bool endsWithBundleExtension(const char* path)
{
    const size_t length = std::strlen(path);
    if (length < 4)
        return false;
    static const char extension[] = ".gpb";
    for (size_t i = 0; i < 4; ++i)
    {
        if (std::tolower(static_cast<unsigned char>(path[length - 4 + i])) != extension[i])
            return false;
    }
    return true;
}

Scene* Scene::load(const char* filePath)
{
    if (filePath && endsWithBundleExtension(filePath))
    {
        Bundle* bundle = Bundle::create(filePath);
        if (!bundle)
            return nullptr;
        Scene* scene = bundle->loadScene();
        bundle->release();
        return scene;
    }
    return SceneLoader::load(filePath);
}

Scene* Scene::getScene(const char* id)
{
    if (!id)
        return __sceneList.empty() ? nullptr : __sceneList.front();
    for (Scene* scene : __sceneList)
    {
        if (scene->_id == id)
            return scene;
    }
    return nullptr;
}

const char* Scene::getId() const
{
    return _id.c_str();
}

void Scene::setId(const char* id)
{
    _id = id ? id : "";
}

Node* Scene::addNode(const char* id)
{
    Node* node = Node::create(id);
    addNode(node);
    node->release();
    return node;
}

void Scene::addNode(Node* node)
{
    if (!node || node->_scene == this)
        return;
    // The node's leaving its old parent is told: its scripts may let this scene go.
    const RefHold held(this);
    node->addRef();
    if (node->_scene)
        node->_scene->removeNode(node);
    if (node->_parent)
        node->_parent->removeChild(node);
    // A move the node's scripts made as it left replaces this one.
    if (node->_parent || node->_scene)
    {
        node->release();
        return;
    }

    if (_lastNode)
    {
        _lastNode->_nextSibling = node;
        node->_prevSibling = _lastNode;
        node->_siblingPlace = _lastNode->_siblingPlace + 1;
    }
    else
    {
        _firstNode = node;
        node->_siblingPlace = 0;
    }
    _lastNode = node;
    node->_scene = this;
    ++_nodeCount;
    if (node->_vehicleCount > 0)
        node->listVehicleSite(true);

    if (!_activeCamera && node->getCamera())
        setActiveCamera(node->getCamera());
}

void Scene::removeNode(Node* node)
{
    if (!node || node->_scene != this)
        return;
    if (node == _firstNode)
        _firstNode = node->_nextSibling;
    if (node == _lastNode)
        _lastNode = node->_prevSibling;
    if (node->_vehicleCount > 0)
        node->listVehicleSite(false);
    node->remove();
    node->_scene = nullptr;
    --_nodeCount;
    node->release();
}

void Scene::removeAllNodes()
{
    // Skeletons that hold each other's models would outlive the scene, kept by nothing but each other.
    std::vector<Node*> tops;
    for (Node* node = _firstNode; node; node = node->_nextSibling)
        tops.push_back(node);
    SkinRings::breakUnheld(tops);
    while (_lastNode)
        removeNode(_lastNode);
}

unsigned int Scene::getNodeCount() const
{
    return _nodeCount;
}

Node* Scene::getFirstNode() const
{
    return _firstNode;
}

Node* Scene::findNode(const char* id, bool recursive, bool exactMatch) const
{
    if (!id)
        return nullptr;
    const size_t length = std::strlen(id);
    for (Node* node = _firstNode; node; node = node->_nextSibling)
    {
        if (exactMatch ? node->_id == id : node->_id.compare(0, length, id) == 0)
            return node;
    }
    if (!recursive)
        return nullptr;
    Node::SkeletonWalk walk(nullptr);
    for (Node* node = _firstNode; node; node = node->_nextSibling)
    {
        if (Node* match = node->findNodeAlong(id, true, exactMatch, walk, node))
            return match;
    }
    return nullptr;
}

unsigned int Scene::findNodes(const char* id, std::vector<Node*>& nodes, bool recursive, bool exactMatch) const
{
    if (!id)
        return 0;
    const size_t length = std::strlen(id);
    unsigned int count = 0;
    for (Node* node = _firstNode; node; node = node->_nextSibling)
    {
        if (exactMatch ? node->_id == id : node->_id.compare(0, length, id) == 0)
        {
            nodes.push_back(node);
            ++count;
        }
    }
    if (recursive)
    {
        Node::SkeletonWalk walk(nullptr);
        for (Node* node = _firstNode; node; node = node->_nextSibling)
            count += node->findNodesAlong(id, nodes, true, exactMatch, walk, node);
    }
    return count;
}

Camera* Scene::getActiveCamera() const
{
    return _activeCamera;
}

void Scene::setActiveCamera(Camera* camera)
{
    if (_activeCamera == camera)
        return;
    AudioListener* listener = AudioListener::getInstance();
    if (_activeCamera)
    {
        if (listener && listener->getCamera() == _activeCamera)
            listener->setCamera(nullptr);
        _activeCamera->release();
    }
    _activeCamera = camera;
    if (_activeCamera)
    {
        _activeCamera->addRef();
        if (listener && _bindAudioListenerToCamera)
            listener->setCamera(_activeCamera);
    }
}

void Scene::bindAudioListenerToCamera(bool bind)
{
    if (_bindAudioListenerToCamera == bind)
        return;
    _bindAudioListenerToCamera = bind;
    if (AudioListener* listener = AudioListener::getInstance())
        listener->setCamera(bind ? _activeCamera : nullptr);
}

const Vector3& Scene::getAmbientColor() const
{
    return _ambientColor;
}

void Scene::setAmbientColor(float red, float green, float blue)
{
    _ambientColor.set(red, green, blue);
}

void Scene::visit(const char* visitMethod)
{
    if (!visitMethod)
        return;
    Game* game = Game::getInstance();
    ScriptController* scripts = game ? game->getScriptController() : nullptr;
    if (!scripts)
        return;
    struct Visitor
    {
        ScriptController* scripts;
        const char* function;
    } visitor{scripts, visitMethod};
    // A visitor that raised ends the walk (its binding raises the error in the script that asked for the
    // visit): going on would visit again from each level of a visitor that visits.
    walk(
        [](void* context, Node* node) {
            Visitor* v = static_cast<Visitor*>(context);
            if (v->scripts->executeFunction<bool>(v->function, "<Node>", node))
                return VISIT_CHILDREN;
            return v->scripts->lastCallRaised() ? END_WALK : SKIP_CHILDREN;
        },
        &visitor);
}

namespace
{

// The scene walks under way: one inside another's visitor keeps its own record of the nodes it visited, so
// that the outer one's marks on the nodes stay its own.
unsigned int __walks = 0;
uint64_t __lastWalk = 0;

// The nodes a walk has still to visit, each held with the parent it was found under: a visitor that lets go
// of a node it took out of the tree still has its subtree visited.
struct PendingVisits
{
    struct Entry
    {
        Node* node;
        Node* parent;
        const Node* top;
        bool skinRoot;
    };

    PendingVisits() { ++__walks; }
    ~PendingVisits()
    {
        --__walks;
        for (const Entry& entry : entries)
            letGo(entry);
    }

    void add(Node* node, Node* parent, const Node* top, bool skinRoot)
    {
        node->addRef();
        if (parent)
            parent->addRef();
        entries.push_back({node, parent, top, skinRoot});
    }

    static void letGo(const Entry& entry)
    {
        entry.node->release();
        if (entry.parent)
            entry.parent->release();
    }

    std::vector<Entry> entries;
};

}

// The nodes still to visit wait in a list, the next last: nothing on the
// stack grows with the tree, and a visitor may free any node. Children are
// listed after their parent's visit, so a visitor may change them first; a
// node is visited only while it is still under the parent it was found under
// (or at this scene's top level), only when it was made before the walk
// began, and only once: a mark on the node, or for a walk inside another's
// visitor, a set of its own.
void Scene::walk(VisitAnswer (*visitor)(void* context, Node* node), void* context)
{
    const uint64_t made = Node::_nodesMade;
    const uint64_t mark = ++__lastWalk;
    PendingVisits pending;
    const bool outermost = __walks == 1;
    std::unordered_set<const Node*> visited;
    const auto firstVisit = [&](Node* node) {
        if (!outermost)
            return visited.insert(node).second;
        if (node->_visitedBy == mark)
            return false;
        node->_visitedBy = mark;
        return true;
    };
    for (Node* node = _lastNode; node; node = node->_prevSibling)
        pending.add(node, nullptr, node, false);

    Node::SkeletonWalk skeletons(nullptr);
    skeletons.holdEntered();
    while (!pending.entries.empty())
    {
        const PendingVisits::Entry next = pending.entries.back();
        pending.entries.pop_back();
        // Held by the list until now, and let go of when its turn is over.
        const struct Turn
        {
            const PendingVisits::Entry& entry;
            ~Turn() { PendingVisits::letGo(entry); }
        } turn{next};
        Node* node = next.node;
        const bool inPlace = next.skinRoot || (node->_parent == next.parent && (next.parent || node->_scene == this));
        if (!inPlace || node->_made > made || !firstVisit(node))
            continue;
        const VisitAnswer answer = visitor(context, node);
        if (answer == END_WALK)
            break;
        if (answer == SKIP_CHILDREN)
            continue;
        for (Node* child = node->_lastChild; child; child = child->_prevSibling)
            pending.add(child, node, next.top, false);
        if (Node* root = skeletons.enter(node, next.top))
            pending.add(root, root->_parent, Node::treeTop(root), true);
    }
}

// The top-level nodes there when it began, held: a node's update may add, remove or release nodes. Each is
// updated while it is still at the top level here.
void Scene::update(float elapsedTime)
{
    std::vector<Node*> nodes;
    nodes.reserve(_nodeCount);
    RefHold held;
    for (Node* node = _firstNode; node; node = node->_nextSibling)
        nodes.push_back(held.hold(node));
    for (Node* node : nodes)
    {
        if (node->_scene == this && !node->_parent && node->isActive())
            node->update(elapsedTime);
    }
}

void Scene::reset()
{
    setNextItr(nullptr);
    _nextReset = true;
}

void Scene::setNextItr(Node* node)
{
    // Held first, let go of last: the old one's going may reach a script that walks on.
    if (node)
        node->addRef();
    Node* previous = std::exchange(_nextItr, node);
    if (previous)
        previous->release();
}

bool Scene::isNodeVisible(Node* node) const
{
    if (!node->isActive())
        return false;
    if (node->getForm() || node->getParticleEmitter() || node->getTerrain() || node->getLight() ||
        node->getCamera())
        return true;
    // Without an active camera there is no frustum to cull against: every
    // active node counts as visible.
    if (!_activeCamera)
        return true;
    return node->getBoundingSphere().intersects(_activeCamera->getFrustum());
}

Node* Scene::findNextVisibleSibling(Node* node) const
{
    while (node && !isNodeVisible(node))
        node = node->getNextSibling();
    return node;
}

// The node last given is held: a script may remove it, and let it go, between two calls. Once it has left
// the scene the walk ends.
Node* Scene::getNext()
{
    Node* next = nullptr;
    if (_nextReset)
    {
        next = findNextVisibleSibling(_firstNode);
        _nextReset = false;
    }
    else if (_nextItr && _nextItr->getScene() == this)
    {
        next = findNextVisibleSibling(_nextItr->getFirstChild());
        if (!next)
            next = findNextVisibleSibling(_nextItr->getNextSibling());
        if (!next)
        {
            for (Node* ancestor = _nextItr->getParent(); ancestor && !next; ancestor = ancestor->getParent())
                next = findNextVisibleSibling(ancestor->getNextSibling());
        }
    }
    setNextItr(next);
    return next;
}

}
