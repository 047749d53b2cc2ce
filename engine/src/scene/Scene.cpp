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
    node->addRef();
    if (node->_scene)
        node->_scene->removeNode(node);
    if (node->_parent)
        node->_parent->removeChild(node);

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
    Node::SkeletonWalk walk(nullptr);
    walk.holdEntered();
    visitSiblings(_firstNode, nullptr, [&](Node* node) { return visitNode(node, visitMethod, walk, node); });
}

bool Scene::visitNode(Node* node, const char* visitScriptMethod, Node::SkeletonWalk& walk, const Node* top)
{
    Game* game = Game::getInstance();
    ScriptController* scripts = game ? game->getScriptController() : nullptr;
    if (!scripts)
        return false;
    // A visitor that raised ends the walk (its binding raises the error in the script that asked for the
    // visit): going on would visit again from each level of a visitor that visits.
    if (!scripts->executeFunction<bool>(visitScriptMethod, "<Node>", node))
        return !scripts->lastCallRaised();
    return visitSkeleton(node, walk, top,
                         [&](Node* root) { return visitNode(root, visitScriptMethod, walk, Node::treeTop(root)); }) &&
           visitSiblings(node->getFirstChild(), node,
                         [&](Node* child) { return visitNode(child, visitScriptMethod, walk, top); });
}

void Scene::update(float elapsedTime)
{
    for (Node* node = _firstNode; node; node = node->_nextSibling)
    {
        if (node->isActive())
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
