// Mesh skins of bundles, in this order: the skin record a model record carries; queuing a skin for its
// joints; binding the queued skins' joints once a load's nodes are read (the nodes that exist indexed
// once, joint records read from anywhere in the file, the top of each skeleton read, and a skeleton's
// root taken out of the scene's top level while the scene still reaches the model); the walk up the
// parent ids to the topmost record above a node record.
#include "scene/Bundle.h"

#include "core/Logger.h"
#include "core/Stream.h"
#include "math/Matrix.h"
#include "scene/BundleReading.h"
#include "scene/Joint.h"
#include "scene/MeshSkin.h"
#include "scene/Model.h"
#include "scene/Node.h"
#include "scene/NodeIndex.h"
#include "scene/Scene.h"

#include <unordered_set>

namespace gameplay
{

bool Bundle::readMeshSkin(MeshSkinRecord& record)
{
    const char* path = _path.c_str();
    if (!readMatrix(record.bindShape))
    {
        GP_ERROR("Failed to load bind shape for mesh skin in bundle '%s'.", path);
        return false;
    }
    // Each joint string takes at least its length: a count the file cannot hold allocates nothing.
    unsigned int jointCount = 0;
    if (!read(&jointCount) || uint64_t(jointCount) * 4 > remaining() || jointCount > MeshSkin::MAX_JOINTS)
    {
        GP_ERROR("Failed to load joint count for mesh skin in bundle '%s'.", path);
        return false;
    }
    if (jointCount == 0)
    {
        GP_ERROR("Invalid joint count (must be greater than 0) for mesh skin in bundle '%s'.", path);
        return false;
    }
    record.joints.resize(jointCount);
    for (std::string& joint : record.joints)
    {
        if (!readString(joint))
            return false;
    }

    unsigned int bindPoseCount = 0;
    if (!read(&bindPoseCount))
    {
        GP_ERROR("Failed to load number of joint bind poses in bundle '%s'.", path);
        return false;
    }
    if (bindPoseCount == 0)
        return true;
    if (uint64_t(jointCount) * MATRIX_SIZE > remaining())
    {
        GP_ERROR("Failed to load joint count for mesh skin in bundle '%s'.", path);
        return false;
    }
    record.inverseBindPoses.resize(jointCount);
    for (unsigned int i = 0; i < jointCount; ++i)
    {
        if (!readMatrix(record.inverseBindPoses[i].data()))
        {
            GP_ERROR("Failed to load joint bind pose matrix (for joint with index %d) in bundle '%s'.",
                     static_cast<int>(i), path);
            return false;
        }
    }
    return true;
}

void Bundle::addMeshSkin(Model* model, MeshSkinRecord& record)
{
    MeshSkin* skin = new MeshSkin();
    skin->setBindShape(record.bindShape);
    skin->setJointCount(static_cast<unsigned int>(record.joints.size()));
    model->assignSkin(skin);
    model->addRef();
    _meshSkins.push_back({model, std::move(record.joints), std::move(record.inverseBindPoses)});
}

bool Bundle::resolveJointReferences(Scene* sceneContext, Node* nodeContext)
{
    // Many skins naming joints in a large tree would each walk it per joint: lookups answer as the trees
    // were when binding began, from an index made once. Nodes read while binding are found through the
    // tracked nodes instead. A caller's scene has an index kept for its whole load: its answers are kept
    // before binding moves a node, where a walk of the scene for every node stitched into it would cost
    // the square of the scene.
    if (!_meshSkins.empty())
    {
        _keepSceneAnswers = sceneContext && _sceneIndex && _sceneIndex != _ownSceneIndex.get() &&
                            _sceneIndex->getScene() == sceneContext;
        std::vector<Node*> nodes;
        if (sceneContext && !_keepSceneAnswers)
            sceneContext->findNodes("", nodes, true, false);
        const size_t sceneNodes = nodes.size();
        if (nodeContext)
            nodeContext->findNodes("", nodes, true, false);
        _nodeIndex.reset(new std::unordered_map<std::string, std::pair<Node*, bool>>());
        _nodeIndex->reserve(nodes.size());
        for (size_t i = 0; i < nodes.size(); ++i)
            _nodeIndex->emplace(nodes[i]->getId(), std::make_pair(nodes[i], i < sceneNodes));
    }
    // Reading a joint's record may queue more skins: the list grows while it is walked.
    bool resolved = true;
    _bindingJoints = true;
    for (size_t i = 0; i < _meshSkins.size() && resolved; ++i)
    {
        MeshSkinData data = _meshSkins[i];
        resolved = resolveJoints(data, sceneContext, nodeContext);
    }
    _bindingJoints = false;
    _nodeIndex.reset();
    _keptSceneAnswers.clear();
    _keepSceneAnswers = false;
    _reachedThrough.clear();
    if (!resolved)
        return false;
    for (MeshSkinData& data : _meshSkins)
        _boundSkins.push_back(data.model);
    _meshSkins.clear();
    return true;
}

void Bundle::holdBoundSkinsJoints()
{
    for (Model* model : _boundSkins)
    {
        if (MeshSkin* skin = model->getSkin())
            skin->holdJointsLeft();
    }
    for (MeshSkinData& data : _meshSkins)
    {
        if (MeshSkin* skin = data.model->getSkin())
            skin->holdJointsLeft();
    }
}

void Bundle::keepSceneAnswers(Node* subtree)
{
    if (!_keepSceneAnswers)
        return;
    std::vector<Node*> reached(1, subtree);
    subtree->findNodes("", reached, true, false);
    for (Node* node : reached)
    {
        if (_keptSceneAnswers.find(node->getId()) == _keptSceneAnswers.end())
        {
            Node* answer = _sceneIndex->find(node->getId());
            _keptSceneAnswers.emplace(node->getId(), answer);
        }
    }
}

bool Bundle::resolveJoints(MeshSkinData& data, Scene* sceneContext, Node* nodeContext)
{
    MeshSkin* skin = data.model->getSkin();
    for (unsigned int j = 0; j < data.joints.size(); ++j)
    {
        const std::string& reference = data.joints[j];
        if (reference.size() < 2 || reference[0] != '#')
            continue;
        const char* id = reference.c_str() + 1;
        // A string naming no node record leaves the slot unbound, quietly.
        const Reference* ref = findReference(id);
        if (!findExistingNode(id, sceneContext, nodeContext) && (!ref || ref->type != NODE))
            continue;
        Node* node = findOrReadNode(id, sceneContext, nodeContext);
        if (!node)
            return false;
        _heldNodes.push_back(node);
        if (node->getType() != Node::JOINT)
            continue;
        Joint* joint = static_cast<Joint*>(node);
        if (!data.inverseBindPoses.empty())
            joint->setInverseBindPose(Matrix(data.inverseBindPoses[j].data()));
        skin->setJoint(joint, j);
    }

    Joint* first = skin->getJoint(0u);
    if (!first)
        return true;
    // The root joint is the highest ancestor that is a joint of this skin.
    std::unordered_set<const Node*> joints;
    for (unsigned int j = 0; j < skin->getJointCount(); ++j)
        joints.insert(skin->getJoint(j));
    Joint* rootJoint = first;
    Node* top = first;
    for (Node* n = first->getParent(); n; n = n->getParent())
    {
        if (joints.count(n))
            rootJoint = static_cast<Joint*>(n);
        top = n;
    }

    // The skeleton may hang below records this load has not read yet: read its top.
    std::string topId;
    if (!findTopRecord(top->getId(), topId))
        return false;
    if (topId != rootJoint->getId())
    {
        Node* topNode = findOrReadNode(topId.c_str(), sceneContext, nodeContext);
        if (!topNode)
            return false;
        _heldNodes.push_back(topNode);
    }
    skin->setRootJoint(rootJoint);

    // The skeleton is drawn through the model; but a root holding the model's
    // own node (joints nested under it) keeps the model in the scene, and so
    // does one holding the node the caller will attach the loaded node under.
    Node* rootNode = skin->getRootNode();
    if (!sceneContext || !rootNode)
        return true;
    const Node* modelTop = nullptr;
    for (Node* n = data.model->getNode(); n; n = n->getParent())
    {
        if (n == rootNode)
            return true;
        modelTop = n;
    }
    for (const Node* n = modelTop == nodeContext ? _destination : nullptr; n; n = n->getParent())
    {
        if (n == rootNode)
            return true;
    }
    // Only a top-level node of the scene leaves it (a joint's getScene asks its skins' models, so the node's
    // own is asked); skins sharing a root tell the index once. It leaves only while the search of the scene
    // (or the node being loaded) still reaches the model's tree without it: directly, or through roots taken
    // out before for skins whose models it reaches. Skins whose skeletons hold each other's models would
    // otherwise take every one of them out.
    if (!modelTop || rootNode->getParent() || rootNode->Node::getScene() != sceneContext)
        return true;
    // A root back at the top level is where a search starts again.
    _reachedThrough.erase(rootNode);
    const Node* from = reachedFrom(modelTop);
    if (from == rootNode || (from != nodeContext && from->Node::getScene() != sceneContext))
        return true;
    keepSceneAnswers(rootNode);
    if (_sceneIndex && _sceneIndex->getScene() == sceneContext)
        _sceneIndex->leaving(rootNode);
    sceneContext->removeNode(rootNode);
    _reachedThrough[rootNode] = modelTop;
    return true;
}

const Node* Bundle::reachedFrom(const Node* top)
{
    const Node* from = top;
    for (auto link = _reachedThrough.find(from); link != _reachedThrough.end(); link = _reachedThrough.find(from))
        from = link->second;
    // Each root on the way links straight to the end, so a chain is followed once.
    while (top != from)
    {
        const auto link = _reachedThrough.find(top);
        top = link->second;
        link->second = from;
    }
    return from;
}

bool Bundle::findTopRecord(const char* id, std::string& top)
{
    const char* path = _path.c_str();
    std::string current = id;
    // Every id met on the way has the same top: skins naming joints of one
    // chain walk it once in a load.
    std::vector<std::string> walked;
    auto remember = [&](const std::string& found) {
        for (std::string& below : walked)
            _topRecords.emplace(std::move(below), found);
        top = found;
        return true;
    };
    // A chain of distinct records is no longer than the table: a longer walk goes round a cycle.
    for (size_t step = 0; step <= _references.size(); ++step)
    {
        const auto known = _topRecords.find(current);
        if (known != _topRecords.end())
            return remember(std::string(known->second));
        const Reference* ref = findReference(current.c_str());
        if (!ref)
        {
            GP_ERROR_AS("resolveJointReferences", "No object with name '%s' in bundle '%s'.", current.c_str(), path);
            return false;
        }
        if (!seekTo(current.c_str(), ref->type))
            return false;
        if (remaining() < NODE_TYPE_AND_TRANSFORM_SIZE ||
            !_stream->seek(static_cast<long>(NODE_TYPE_AND_TRANSFORM_SIZE), SEEK_CUR))
        {
            GP_ERROR_AS("resolveJointReferences",
                        "Failed to skip over node type and transform for node '%s' in bundle '%s'.", current.c_str(),
                        path);
            return false;
        }
        std::string parent;
        if (!readString(parent))
            return false;
        walked.push_back(current);
        if (parent.empty())
            return remember(current);
        current = parent;
    }
    GP_ERROR_AS("resolveJointReferences", "The parent ids above node '%s' form a cycle in bundle '%s'.", id, path);
    return false;
}

}
