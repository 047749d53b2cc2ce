// Scene and node records of bundles, in this order: loadScene (the scene's nodes, its active camera,
// ambient colour and animations, then the skins' joints); loadNode, alone or into a caller's scene;
// the lookups of nodes that exist already or that the load read; reading a node record with its
// children and what it carries; giving back the nodes a load moved, and letting go of the records read
// for skins that nothing reaches; passing over a node record; a node's transform.
#include "scene/Bundle.h"

#include "core/Logger.h"
#include "core/Stream.h"
#include "math/Matrix.h"
#include "math/Quaternion.h"
#include "scene/AbandonedNodes.h"
#include "scene/BundleReading.h"
#include "scene/Camera.h"
#include "scene/ChildBatch.h"
#include "scene/Joint.h"
#include "scene/Light.h"
#include "scene/Model.h"
#include "scene/Node.h"
#include "scene/NodeIndex.h"
#include "scene/Scene.h"
#include "scene/TransformBatch.h"
#include "scene/UnreachedRecords.h"

#include <algorithm>
#include <unordered_set>

namespace gameplay
{

namespace
{

// The tops of the trees of nodes, each once, in the order met. A climb stops at a node an earlier one
// passed: many nodes of one deep tree cost its size, not its size times its depth.
std::vector<Node*> topsOf(const std::vector<Node*>& nodes)
{
    std::vector<Node*> tops;
    // Few nodes (a load of one skinned node): plain climbs.
    if (nodes.size() <= 16)
    {
        for (Node* node : nodes)
        {
            Node* top = node->getRootNode();
            if (std::find(tops.begin(), tops.end(), top) == tops.end())
                tops.push_back(top);
        }
        return tops;
    }
    std::unordered_map<const Node*, Node*> topOf;
    std::vector<const Node*> path;
    for (Node* node : nodes)
    {
        path.clear();
        Node* n = node;
        auto known = topOf.find(n);
        while (known == topOf.end() && n->getParent())
        {
            path.push_back(n);
            n = n->getParent();
            known = topOf.find(n);
        }
        Node* top = n;
        if (known != topOf.end())
        {
            top = known->second;
        }
        else
        {
            path.push_back(n);
            tops.push_back(n);
        }
        for (const Node* passed : path)
            topOf.emplace(passed, top);
    }
    return tops;
}

}

Scene* Bundle::loadScene(const char* id)
{
    return loadScene(id, nullptr);
}

Scene* Bundle::loadScene(const char* id, PropertyFiles* files)
{
    clearLoadState();
    _propertyFiles = files;
    Scene* scene = nullptr;
    {
        TransformBatch batch;
        scene = readScene(id);
    }
    clearLoadState();
    return scene;
}

Scene* Bundle::readScene(const char* id)
{
    if (id)
    {
        if (!seekTo(id, SCENE))
        {
            GP_ERROR_AS("loadScene", "Failed to load scene with id '%s' from bundle.", id);
            return nullptr;
        }
    }
    else
    {
        const bool hasScene = std::any_of(_references.begin(), _references.end(),
                                          [](const Reference& ref) { return ref.type == SCENE; });
        if (!hasScene)
        {
            GP_ERROR_AS("loadScene", "Failed to load scene from bundle; bundle contains no scene objects.");
            return nullptr;
        }
        if (!seekToFirstType(SCENE))
            return nullptr;
    }

    Scene* scene = Scene::create(getIdFromOffset());
    // Child records look for nodes of the scene: the nodes read so far, by id.
    _ownSceneIndex.reset(new NodeIndex(scene));
    _sceneIndex = _ownSceneIndex.get();
    unsigned int nodeCount = 0;
    if (!read(&nodeCount))
    {
        GP_ERROR_AS("loadScene", "Failed to read the scene's number of children.");
        AbandonedNodes::releaseScene(scene);
        return nullptr;
    }
    for (unsigned int i = 0; i < nodeCount; ++i)
    {
        Node* node = readNode(scene, nullptr, 1);
        if (!node)
        {
            AbandonedNodes::releaseScene(scene);
            return nullptr;
        }
        scene->addNode(node);
        _sceneIndex->appended(node);
        node->release();
    }

    std::string activeCamera;
    if (!readString(activeCamera))
    {
        AbandonedNodes::releaseScene(scene);
        return nullptr;
    }
    if (activeCamera.size() >= 2 && activeCamera[0] == '#')
    {
        // A node without a camera clears the camera that addNode made active.
        Node* node = findInScene(scene, activeCamera.c_str() + 1);
        if (node)
            scene->setActiveCamera(node->getCamera());
    }

    float color[3];
    static const char* const components[3] = {"red", "green", "blue"};
    for (int i = 0; i < 3; ++i)
    {
        if (!read(&color[i]))
        {
            GP_ERROR_AS("loadScene", "Failed to read %s component of the scene's ambient color in bundle '%s'.",
                        components[i], _path.c_str());
            AbandonedNodes::releaseScene(scene);
            return nullptr;
        }
    }
    scene->setAmbientColor(color[0], color[1], color[2]);

    if (!loadSceneAnimations(scene))
    {
        AbandonedNodes::releaseScene(scene);
        return nullptr;
    }

    // Joint lookups may read records outside the scene; each gives one node.
    _trackedNodes.reset(new std::map<std::string, Node*>());
    if (!resolveJointReferences(scene, nullptr))
    {
        AbandonedNodes::releaseScene(scene);
        return nullptr;
    }
    // The scene is new: no one else has met the records its skins did not keep. Binding moves none of the
    // scene's nodes, and a skeleton it takes out of the scene is held by the skin of a model there: only the
    // records read for the skins can be out of the scene's reach.
    if (!_trackedNodes->empty())
    {
        holdBoundSkinsJoints();
        dropUnreachedRecords(nullptr, scene);
    }
    return scene;
}

Node* Bundle::loadNode(const char* id)
{
    return loadNode(id, nullptr);
}

Node* Bundle::loadNode(const char* id, Scene* scene)
{
    if (!scene)
        return loadNodeWithIndex(id, nullptr);
    UnreachedRecords unreached;
    Node* node = nullptr;
    {
        NodeIndex index(scene);
        node = loadNodeWithIndex(id, &index, nullptr, nullptr, &unreached);
    }
    unreached.release(scene, node);
    return node;
}

Node* Bundle::loadNodeWithIndex(const char* id, NodeIndex* sceneIndex, PropertyFiles* files, Node* destination,
                                UnreachedRecords* unreached)
{
    clearLoadState();
    _propertyFiles = files;
    _destination = destination;
    _unreached = unreached;
    _loadingNode = true;
    TransformBatch batch;
    _trackedNodes.reset(new std::map<std::string, Node*>());
    Scene* scene = sceneIndex ? sceneIndex->getScene() : nullptr;
    _callerScene = scene;
    _sceneIndex = sceneIndex;

    Node* node = findOrReadNode(id, scene, nullptr);
    bool bound = node && resolveJointReferences(scene, node);
    if (node)
        returnBoundNodes(node);
    // Channels are made on the nodes the call read: a node handed back needs none of them read.
    if (node && (!bound || (!_trackedNodes->empty() && !loadNodeAnimations())))
    {
        // What the call read goes, the records it held for skins too: without a scene, nobody else sees it;
        // into one, the caller lets go of it once its indexes are gone.
        dropUnreachedRecords(nullptr);
        if (scene)
        {
            Node* top = node->getRootNode();
            if (_unreached && top->Node::getScene() != scene)
                _unreached->hold(top);
            node->release();
        }
        else
        {
            AbandonedNodes::releaseNode(node);
        }
        node = nullptr;
    }
    if (node)
    {
        returnStrayNodes(node);
        holdBoundSkinsJoints();
        dropUnreachedRecords(node);
    }
    else
    {
        restoreMovedNodes();
    }
    clearLoadState();
    return node;
}

Node* Bundle::findExistingNode(const char* id, Scene* sceneContext, Node* nodeContext, bool* inScene)
{
    if (inScene)
        *inScene = false;
    if (!id)
        return nullptr;
    Node* node = nullptr;
    if (_nodeIndex)
    {
        if (_keepSceneAnswers && sceneContext)
        {
            const auto kept = _keptSceneAnswers.find(id);
            node = kept != _keptSceneAnswers.end() ? kept->second : _sceneIndex->find(id);
        }
    }
    else if (sceneContext)
    {
        node = findInScene(sceneContext, id);
    }
    if (node)
    {
        if (inScene)
            *inScene = true;
        return node;
    }
    if (_nodeIndex)
    {
        const auto found = _nodeIndex->find(id);
        if (found == _nodeIndex->end())
            return nullptr;
        if (inScene)
            *inScene = found->second.second;
        return found->second.first;
    }
    return nodeContext ? findUnder(nodeContext, id) : nullptr;
}

Node* Bundle::findInScene(Scene* scene, const char* id)
{
    if (_sceneIndex && _sceneIndex->getScene() == scene)
        return _sceneIndex->find(id);
    return scene->findNode(id, true, true);
}

Node* Bundle::findUnder(Node* root, const char* id)
{
    if (_topIndex && _topIndex->getRoot() == root)
        return _topIndex->find(id);
    return root->findNode(id, true, true);
}

void Bundle::movingExisting(Node* existing)
{
    keepSceneAnswers(existing);
    if (_sceneIndex)
        _sceneIndex->leaving(existing);
    if (_topIndex)
        _topIndex->leaving(existing);
}

Node* Bundle::findOrReadNode(const char* id, Scene* sceneContext, Node* nodeContext)
{
    if (!id)
        id = "";
    Node* node = findExistingNode(id, sceneContext, nodeContext);
    if (!node)
        node = findTracked(id);
    if (node)
    {
        node->addRef();
        return node;
    }
    if (!seekTo(id, NODE))
        return nullptr;
    return readNode(sceneContext, nodeContext, 1);
}

Node* Bundle::findTracked(const char* id)
{
    // The node read from the record that id's reference names, tracked under that record's own id.
    const Reference* ref = _trackedNodes ? findReference(id) : nullptr;
    const char* recordId = ref && ref->type == NODE ? getIdFromOffset(ref->offset) : nullptr;
    if (!recordId)
        return nullptr;
    const auto tracked = _trackedNodes->find(recordId);
    return tracked == _trackedNodes->end() ? nullptr : tracked->second;
}

bool Bundle::passSkinnedRecord(unsigned int depth, bool* passed)
{
    *passed = false;
    const long start = _stream->position();
    const auto known = _skinnedRecords.find(start);
    if (known != _skinnedRecords.end() && !known->second)
        return true;
    if (!skipNode(depth))
        return false;
    *passed = _skinnedRecords[start];
    // Not passed: read from its start.
    return *passed || _stream->seek(start, SEEK_SET);
}

Node* Bundle::readNode(Scene* sceneContext, Node* nodeContext, unsigned int depth)
{
    const char* id = getIdFromOffset();
    const char* name = id ? id : "";
    if (depth > MAX_NODE_DEPTH)
    {
        GP_ERROR("Node '%s' is nested more than %u levels deep in bundle '%s'.", name, MAX_NODE_DEPTH,
                 _path.c_str());
        return nullptr;
    }

    if (_trackedNodes && id)
    {
        auto tracked = _trackedNodes->find(id);
        if (tracked != _trackedNodes->end())
        {
            if (!skipNode(depth))
                return nullptr;
            tracked->second->addRef();
            return tracked->second;
        }
    }

    unsigned int type = 0;
    if (!read(&type))
    {
        GP_ERROR("Failed to read node type for node '%s'.", name);
        return nullptr;
    }
    if (type != Node::NODE && type != Node::JOINT)
    {
        GP_ERROR("Unsupported node type (%d) for node '%s'.", static_cast<int>(type), name);
        return nullptr;
    }

    Node* node = type == Node::JOINT ? Joint::create(id) : Node::create(id);
    if (_trackedNodes && id)
        _trackedNodes->emplace(id, node);
    // Without a scene or a context, the new node is where its descendants' records look for nodes.
    Node* context = nodeContext ? nodeContext : (sceneContext ? nullptr : node);
    if (context == node)
        _topIndex.reset(new NodeIndex(node));

    _nodesInProgress.push_back(node);
    const bool complete = readNodeContent(node, sceneContext, context, depth);
    _nodesInProgress.pop_back();
    if (!complete)
    {
        if (_trackedNodes && id)
        {
            auto tracked = _trackedNodes->find(id);
            if (tracked != _trackedNodes->end() && tracked->second == node)
                _trackedNodes->erase(tracked);
        }
        node->release();
        return nullptr;
    }
    return node;
}

bool Bundle::readNodeContent(Node* node, Scene* sceneContext, Node* nodeContext, unsigned int depth)
{
    const char* name = node->getId();
    float m[16];
    if (!readMatrix(m))
    {
        GP_ERROR_AS("readNode", "Failed to read transform for node '%s'.", name);
        return false;
    }
    setTransform(m, node);

    // The parent id is known from the nesting.
    std::string parentId;
    if (!readString(parentId))
        return false;

    unsigned int childCount = 0;
    if (!read(&childCount))
    {
        GP_ERROR_AS("readNode", "Failed to read children count for node '%s'.", name);
        return false;
    }
    // The node is told of its children once, after the last; a record nested
    // in another is told with it, by the outermost record.
    ChildBatch children(node, depth == 1);
    for (unsigned int i = 0; i < childCount; ++i)
    {
        bool inScene = false;
        Node* existing = findExistingNode(getIdFromOffset(), sceneContext, nodeContext, &inScene);
        if (existing)
        {
            if (!skipNode(depth + 1))
                return false;
            // A skeleton's record read for a skin is no part of the node or scene the caller asked for: the
            // scene's nodes stay where they are, instead of following a record the load may let go of.
            if (inScene && _bindingJoints)
                continue;
            // A node of the one being loaded: the skin's tree may be all that holds it, out of that one's reach.
            if (_bindingJoints && existing->getParent())
            {
                existing->addRef();
                existing->getParent()->addRef();
                _boundNodes.push_back({existing, existing->getParent()});
            }
            // Put back where it was if the load fails: it is the caller's, not ours.
            else if (_callerScene && existing->getScene() == _callerScene)
            {
                existing->addRef();
                Node* parent = existing->getParent();
                if (parent)
                    parent->addRef();
                _movedNodes.push_back({existing, parent});
            }
            movingExisting(existing);
            if (!adoptChild(node, existing))
                return false;
            continue;
        }
        // A record read for a skin's joints (a joint's, or its skeleton's top) brings the skeleton, without
        // the other skinned nodes on it: each would bring its own skin's joints in turn.
        if (_bindingJoints && _loadingNode)
        {
            bool passed = false;
            if (!passSkinnedRecord(depth + 1, &passed))
                return false;
            if (passed)
                continue;
        }
        Node* child = readNode(sceneContext, nodeContext, depth + 1);
        if (!child)
            return false;
        // Nor does it take the node being loaded (met again as a tracked record): that one goes back to the
        // caller as a top node. Under the record, its skins would take the record's tree for their model's
        // own and not hold it; once the caller moved the node, nothing would reach that tree, kept alive by
        // skins holding each other.
        if (_bindingJoints && child == nodeContext && !child->getParent())
        {
            child->release();
            continue;
        }
        const bool adopted = adoptChild(node, child);
        child->release();
        if (!adopted)
            return false;
    }
    // Before what the node carries joins it, as when each child told it.
    children.close();

    Camera* camera = nullptr;
    if (!readCamera(&camera))
        return false;
    if (camera)
    {
        node->setCamera(camera);
        camera->release();
    }
    Light* light = nullptr;
    if (!readLight(&light))
        return false;
    if (light)
    {
        node->setLight(light);
        light->release();
    }
    Model* model = nullptr;
    if (!readModel(&model))
        return false;
    if (model)
    {
        node->setModel(model);
        model->release();
    }
    return true;
}

bool Bundle::adoptChild(Node* node, Node* child)
{
    // A node met again inside its own record: a tracked node's id reused by one of its descendants.
    if (std::find(_nodesInProgress.begin(), _nodesInProgress.end(), child) != _nodesInProgress.end())
    {
        GP_ERROR_AS("readNode", "Node '%s' cannot be a child of '%s': its record contains that one in bundle '%s'.",
                     child->getId(), node->getId(), _path.c_str());
        return false;
    }
    node->addChild(child);
    // Below the top node, the new parent is still being read: nothing below it is searched yet.
    if (_topIndex && _topIndex->getRoot() == node)
        _topIndex->appended(child);
    return true;
}

void Bundle::returnStrayNodes(const Node* loaded)
{
    for (auto it = _movedNodes.rbegin(); it != _movedNodes.rend(); ++it)
    {
        const Node* top = it->node;
        while (top != loaded && top->getParent())
            top = top->getParent();
        if (top == loaded)
            continue;
        if (it->parent)
        {
            // A parent that is the node's own descendant by now keeps it where it is; addChild has said why.
            it->parent->addChild(it->node);
            if (_sceneIndex && it->node->getParent() == it->parent)
                _sceneIndex->attachedBelow(it->node);
        }
        else
        {
            _callerScene->addNode(it->node);
            if (_sceneIndex)
                _sceneIndex->appended(it->node);
        }
    }
}

void Bundle::returnBoundNodes(Node* loaded)
{
    if (_boundNodes.empty())
        return;
    std::vector<Node*> reached(1, loaded);
    loaded->findNodes("", reached, true, false);
    const std::unordered_set<const Node*> reachable(reached.begin(), reached.end());
    // Latest first: each goes back to a parent where the nodes moved before it left it.
    for (auto it = _boundNodes.rbegin(); it != _boundNodes.rend(); ++it)
    {
        if (reachable.count(it->node))
            continue;
        // A parent below the node by now (a skeleton's record took it too) cannot have it back.
        const Node* above = it->parent;
        while (above && above != it->node)
            above = above->getParent();
        if (above)
            continue;
        if (_topIndex && _topIndex->getRoot() == loaded)
            _topIndex->invalidate();
        it->parent->addChild(it->node);
    }
}

void Bundle::dropUnreachedRecords(Node* loaded)
{
    if (!_callerScene)
    {
        dropUnreachedRecords(loaded, nullptr);
        return;
    }
    // Into a scene, the caller's indexes may have met what the load read: the caller lets go of the trees
    // once they are gone, keeping what its scene keeps by then.
    if (!_unreached)
        return;
    for (Node* top : topsOf(_heldNodes))
    {
        if (top != loaded && top->Node::getScene() != _callerScene)
            _unreached->hold(top);
    }
}

void Bundle::dropUnreachedRecords(Node* loaded, Scene* scene)
{
    std::vector<Node*> tops;
    for (Node* top : topsOf(_heldNodes))
    {
        if (top != loaded && !(scene && top->Node::getScene() == scene))
            tops.push_back(top);
    }
    if (tops.empty())
        return;
    // What the loaded nodes keep alive: a tree they only hang a joint in goes once the load lets go of it.
    const std::unordered_set<const Node*> reached = AbandonedNodes::heldBy(scene, loaded);
    std::vector<Node*> lost;
    for (Node* top : tops)
    {
        if (!reached.count(top))
            lost.push_back(top);
    }
    // What the lost trees hold of the loaded nodes keeps its models.
    if (!lost.empty())
        AbandonedNodes::releaseModelsOutside(std::move(lost), reached);
}

void Bundle::restoreMovedNodes()
{
    if (_sceneIndex && !_movedNodes.empty())
        _sceneIndex->invalidate();
    for (auto it = _movedNodes.rbegin(); it != _movedNodes.rend(); ++it)
    {
        if (it->parent)
            it->parent->addChild(it->node);
        else if (_callerScene)
            _callerScene->addNode(it->node);
    }
}

bool Bundle::skipNode(unsigned int depth)
{
    const long start = _stream->position();
    const char* id = getIdFromOffset();
    const char* name = id ? id : "";
    if (depth > MAX_NODE_DEPTH)
    {
        GP_ERROR("Node '%s' is nested more than %u levels deep in bundle '%s'.", name, MAX_NODE_DEPTH,
                 _path.c_str());
        return false;
    }
    unsigned int type = 0;
    if (!read(&type))
    {
        GP_ERROR("Failed to skip node type for node '%s'.", name);
        return false;
    }
    // Joints have the same layout; any other type has none we know.
    if (type != Node::NODE && type != Node::JOINT)
    {
        GP_ERROR("Unsupported node type (%d) for node '%s'.", static_cast<int>(type), name);
        return false;
    }
    if (remaining() < MATRIX_SIZE || !_stream->seek(static_cast<long>(MATRIX_SIZE), SEEK_CUR))
    {
        GP_ERROR("Failed to skip over node transform for node '%s'.", name);
        return false;
    }
    std::string parentId;
    if (!readString(parentId))
        return false;
    unsigned int childCount = 0;
    if (!read(&childCount))
    {
        GP_ERROR("Failed to skip over node's children count for node '%s'.", name);
        return false;
    }
    for (unsigned int i = 0; i < childCount; ++i)
    {
        if (!skipNode(depth + 1))
            return false;
    }
    CameraRecord camera;
    LightRecord light;
    ModelRecord model;
    if (!readCameraRecord(camera) || !readLightRecord(light) || !readModelRecord(model))
        return false;
    if (start >= 0)
        _skinnedRecords[start] = type != Node::JOINT && model.skin;
    return true;
}

void Bundle::setTransform(const float* m, Node* node)
{
    Vector3 scale;
    Quaternion rotation;
    Vector3 translation;
    Matrix(m).decompose(&scale, &rotation, &translation);
    node->setScale(scale);
    node->setTranslation(translation);
    node->setRotation(rotation);
}

}
