// The scene-file loader, in this order: loading a file (the scene, its node entries, the reference tables,
// the animations); parsing node entries; the referenced files and the main scene's data; placing and
// finding nodes through the load's index; urls, with nodes stitched from bundles or the main scene; the
// node properties, particle emitters and terrain; tags. A file's physics goes to PhysicsSceneReader.
#include "scene/SceneLoader.h"

#include "audio/AudioSource.h"
#include "core/Logger.h"
#include "core/Properties.h"
#include "core/Url.h"
#include "graphics/Material.h"
#include "math/Quaternion.h"
#include "math/Vector3.h"
#include "scene/AbandonedNodes.h"
#include "scene/Bundle.h"
#include "scene/Camera.h"
#include "scene/ChildBatch.h"
#include "scene/Light.h"
#include "scene/Model.h"
#include "scene/Node.h"
#include "scene/NodeIndex.h"
#include "scene/ParticleEmitter.h"
#include "scene/Scene.h"
#include "scene/Terrain.h"
#include "scene/TransformBatch.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>

namespace gameplay
{

namespace
{

// The part index of a key beginning with "material": the number inside "[...]", -1 without one.
int materialIndex(const std::string& key)
{
    const size_t open = key.find('[');
    if (open == std::string::npos || key.size() - open <= 2)
        return -1;
    const std::string number = key.substr(open + 1, key.size() - open - 2);
    // Clamped, where a plain text-to-int conversion of a huge number is undefined.
    errno = 0;
    const long value = std::strtol(number.c_str(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

}

SceneLoader::SceneLoader()
    : _physics([this](const char* id) { return findNode(id, nullptr); }), _sceneProperties(nullptr), _scene(nullptr),
      _sceneWalks(0), _scenePlaces(0), _walkedNodes(0)
{
}

SceneLoader::~SceneLoader() = default;

Scene* SceneLoader::load(const char* url)
{
    SceneLoader loader;
    return loader.loadInternal(url ? url : "");
}

Scene* SceneLoader::loadInternal(const char* url)
{
    std::string path;
    std::string id;
    splitUrl(url, &path, &id);
    std::unique_ptr<Properties> properties(Properties::create(url));
    if (!properties)
    {
        GP_ERROR("Failed to load scene file '%s'.", url);
        return nullptr;
    }
    return loadInternal(properties.get(), path);
}

Scene* SceneLoader::loadInternal(Properties* properties, const std::string& path)
{
    _path = path;
    properties->rewind();
    Properties* sceneProperties =
        properties->getNamespace()[0] != '\0' ? properties : properties->getNextNamespace();
    _sceneProperties = sceneProperties;
    if (!sceneProperties || std::strcmp(sceneProperties->getNamespace(), "scene") != 0)
    {
        GP_ERROR("Failed to load scene from properties object: must be non-null object and have namespace equal to "
                 "'scene'.");
        return nullptr;
    }

    std::string bundlePath;
    if (sceneProperties->getPath("path", &bundlePath))
        _mainBundlePath = bundlePath;
    if (!buildReferenceTables(sceneProperties))
        return nullptr;
    loadReferencedFiles();

    if (_mainBundlePath.empty())
    {
        _scene = Scene::create(sceneProperties->getId());
    }
    else
    {
        _scene = loadMainSceneData();
        if (!_scene)
        {
            GP_WARN("Failed to load main scene from bundle.");
            return nullptr;
        }
    }
    _indexes.emplace_back(new NodeIndex(_scene));
    const bool built = buildNodes(sceneProperties);
    _sceneWalks = _indexes.front()->getWalkCount();
    _scenePlaces = _indexes.front()->getPlaceCount();
    _walkedNodes += _indexes.front()->getWalkedNodeCount();
    _indexes.clear();
    // A scene that failed keeps nothing.
    _unreached.release(built ? _scene : nullptr);
    if (!built)
    {
        AbandonedNodes::releaseScene(_scene);
        return nullptr;
    }
    return _scene;
}

bool SceneLoader::buildNodes(Properties* sceneProperties)
{
    {
        // Nodes stitched and moved are told once, when every url is applied. Only then does a skin hear that a
        // root it holds has come to hold its model: it keeps the root till then, and searches enter it.
        TransformBatch batch;
        for (SceneNode& entry : _sceneNodes)
        {
            if (!applyNodeUrls(entry, nullptr))
                return false;
        }
    }
    // Collision objects come last, once every transform, model and material is in place.
    const unsigned int allButCollision = AUDIO | MATERIAL | PARTICLE | TERRAIN | LIGHT | CAMERA | TRANSLATE |
                                         ROTATE | SCALE;
    if (!applyNodeProperties(_sceneNodes, allButCollision) || !applyNodeProperties(_sceneNodes, COLLISION_OBJECT))
        return false;
    for (SceneNode& entry : _sceneNodes)
        applyTags(entry);

    if (sceneProperties->exists("activeCamera"))
    {
        Node* node = findNode(sceneProperties->getString("activeCamera"), nullptr);
        if (node && node->getCamera())
            _scene->setActiveCamera(node->getCamera());
    }
    Vector3 ambient;
    if (sceneProperties->exists("ambientColor") &&
        Properties::parseVector3(sceneProperties->getString("ambientColor"), &ambient))
        _scene->setAmbientColor(ambient.x, ambient.y, ambient.z);

    if (!createAnimations())
        return false;

    // Built after everything else is in place, so their nodes have their final transforms and ids.
    sceneProperties->rewind();
    while (Properties* child = sceneProperties->getNextNamespace())
    {
        if (std::strcmp(child->getNamespace(), "physics") == 0)
            return _physics.loadPhysics(child);
    }
    return true;
}

bool SceneLoader::buildReferenceTables(Properties* sceneProperties)
{
    sceneProperties->rewind();
    while (Properties* ns = sceneProperties->getNextNamespace())
    {
        const char* name = ns->getNamespace();
        if (std::strcmp(name, "node") == 0)
        {
            if (ns->getId()[0] == '\0')
            {
                GP_ERROR("Attempting to load a node without an ID.");
                return false;
            }
            if (!parseNode(ns, nullptr, _path + "#" + ns->getId() + "/"))
                return false;
        }
        else if (std::strcmp(name, "animations") == 0)
        {
            if (!readSceneAnimations(ns))
                return false;
        }
        else if (std::strcmp(name, "physics") != 0)
        {
            GP_ERROR("Unsupported child namespace (of 'scene'): %s", name);
            return false;
        }
    }
    return true;
}

bool SceneLoader::readSceneAnimations(Properties* animations)
{
    animations->rewind();
    while (Properties* animation = animations->getNextNamespace())
    {
        if (std::strcmp(animation->getNamespace(), "animation") != 0)
        {
            GP_ERROR_AS("buildReferenceTables", "Unsupported child namespace (of 'animations'): %s",
                        animation->getNamespace());
            return false;
        }
        const char* id = animation->getId();
        if (id[0] == '\0')
        {
            GP_ERROR_AS("buildReferenceTables", "Attempting to load an animation without an ID.");
            return false;
        }
        const char* url = animation->getString("url");
        if (!url)
        {
            GP_ERROR_AS("buildReferenceTables", "Attempting to load animation '%s' without a URL.", id);
            return false;
        }
        const char* target = animation->getString("target");
        if (!target)
        {
            GP_ERROR_AS("buildReferenceTables", "Attempting to load animation '%s' without a target.", id);
            return false;
        }
        addSceneAnimation(id, target, url);
    }
    return true;
}

void SceneLoader::addSceneAnimation(const char* animationId, const char* targetId, const std::string& url)
{
    if (!url.empty())
        _urls.emplace(url, nullptr);
    _animations.push_back({animationId, targetId, url});
}

bool SceneLoader::createAnimations()
{
    for (const SceneAnimation& animation : _animations)
    {
        Node* node = findNode(animation.targetId, nullptr);
        if (!node)
        {
            GP_ERROR("Attempting to create an animation targeting node '%s', which does not exist in the scene.",
                     animation.targetId);
            return false;
        }
        // A url naming a whole file stands for its first namespace, as for every other url of the file.
        Properties* properties = resolveUrl(animation.url);
        if (!properties)
        {
            GP_ERROR("The referenced animation data at url '%s' failed to load.", animation.url.c_str());
            return false;
        }
        if (!node->createAnimation(animation.animationId, properties))
            return false;
    }
    return true;
}

bool SceneLoader::parseNode(Properties* ns, SceneNode* parent, const std::string& urlPrefix)
{
    std::vector<SceneNode>& siblings = parent ? parent->children : _sceneNodes;
    siblings.emplace_back();
    SceneNode& entry = siblings.back();
    entry.nodeId = ns->getId();
    entry.space = ns;

    // Object namespaces written in place of a url, and the property each becomes.
    static const struct
    {
        const char* name;
        PropertyType type;
    } inlineObjects[] = {{"audio", AUDIO},   {"material", MATERIAL}, {"particle", PARTICLE},
                         {"terrain", TERRAIN}, {"light", LIGHT},     {"camera", CAMERA},
                         {"collisionObject", COLLISION_OBJECT}};

    ns->rewind();
    while (Properties* child = ns->getNextNamespace())
    {
        const char* name = child->getNamespace();
        if (std::strcmp(name, "node") == 0)
        {
            if (!parseNode(child, &entry, urlPrefix + child->getId() + "/"))
                return false;
            continue;
        }
        if (std::strcmp(name, "tags") == 0)
        {
            child->rewind();
            while (const char* tag = child->getNextProperty())
                entry.tags[tag] = child->getString();
            continue;
        }
        bool known = false;
        for (const auto& object : inlineObjects)
        {
            if (std::strcmp(name, object.name) != 0)
                continue;
            known = true;
            const std::string url = urlPrefix + name + "/" + child->getId();
            // An inline material dresses the whole model, which works for meshes without parts too.
            addSceneNodeProperty(entry, object.type, url, false, object.type == MATERIAL ? -1 : 0);
            _urls[url] = child;
        }
        if (!known)
        {
            GP_ERROR("Unsupported child namespace '%s' of 'node' namespace.", name);
            return false;
        }
    }

    static const struct
    {
        const char* key;
        PropertyType type;
    } objectKeys[] = {{"audio", AUDIO}, {"particle", PARTICLE}, {"terrain", TERRAIN},
                      {"light", LIGHT}, {"camera", CAMERA},     {"collisionObject", COLLISION_OBJECT}};

    while (const char* key = ns->getNextProperty())
    {
        const std::string value = ns->getString();
        const std::string name = key;
        if (name == "url")
        {
            addSceneNodeProperty(entry, URL, value, true, 0);
            continue;
        }
        if (name.compare(0, 8, "material") == 0)
        {
            addSceneNodeProperty(entry, MATERIAL, value, true, materialIndex(name));
            continue;
        }
        if (name == "rigidBodyModel" || name == "collisionMesh")
            continue;
        if (name == "translate" || name == "rotate" || name == "scale")
        {
            addSceneNodeProperty(entry, name == "translate" ? TRANSLATE : (name == "rotate" ? ROTATE : SCALE), value,
                                 false, 0);
            continue;
        }
        bool known = false;
        for (const auto& object : objectKeys)
        {
            if (name == object.key)
            {
                addSceneNodeProperty(entry, object.type, value, true, 0);
                known = true;
            }
        }
        if (!known)
        {
            GP_ERROR("Unsupported node property: %s = %s", key, value.c_str());
            return false;
        }
    }
    return true;
}

void SceneLoader::addSceneNodeProperty(SceneNode& entry, PropertyType type, const std::string& value,
                                       bool registerUrl, int index)
{
    if (registerUrl && !value.empty() && value.find('.') != std::string::npos &&
        value.find(".gpb") == std::string::npos)
        _urls.emplace(value, nullptr);

    std::string stored = value;
    if (type == URL && stored.size() > 1 && stored.back() == '*')
    {
        stored.pop_back();
        entry.exactMatch = false;
    }
    entry.properties.push_back({type, stored, index});
}

void SceneLoader::loadReferencedFiles()
{
    for (auto& url : _urls)
    {
        if (url.second)
            continue;
        std::string file;
        std::vector<std::string> namespacePath;
        splitPropertiesUrl(url.first, &file, &namespacePath);

        Properties* root = _files.file(file);
        if (!root)
        {
            GP_WARN("Failed to load referenced properties file '%s'.", file.c_str());
            continue;
        }
        url.second = getPropertiesFromNamespacePath(root, namespacePath);
        if (!url.second)
            GP_WARN("Failed to load referenced properties from url '%s'.", url.first.c_str());
    }
}

Scene* SceneLoader::loadMainSceneData()
{
    // Kept open for the load: the mesh shape of each rigid body borrowing a model reads its mesh again.
    Bundle* bundle = _bundles.open(_mainBundlePath, true);
    if (!bundle)
    {
        GP_WARN("Failed to load scene GPB file '%s'.", _mainBundlePath.c_str());
        return nullptr;
    }
    Scene* scene = bundle->loadScene(nullptr, &_files);
    if (!scene)
        GP_WARN("Failed to load scene from '%s'.", _mainBundlePath.c_str());
    return scene;
}

bool SceneLoader::attachNode(Node* node, Node* parent)
{
    if (!parent)
    {
        _scene->addNode(node);
    }
    else
    {
        // A node stitched under itself or its own descendant stays where it is; addChild has said why.
        parent->addChild(node);
        if (node->getParent() != parent)
            return false;
        // A parent found through a skin may be in a skeleton out of the scene, drawn through the model: a node
        // put there is reached only through that model, and when it holds the model itself nothing reaches
        // either. The skeleton comes back to the scene.
        Node* top = parent;
        while (top->getParent())
            top = top->getParent();
        if (top->Node::getScene() != _scene)
        {
            _scene->addNode(top);
            // Once per skeleton: it is in the scene from now on.
            for (const std::unique_ptr<NodeIndex>& index : _indexes)
                index->invalidate();
        }
    }
    // Last below the innermost parent, somewhere in the middle of the trees around it.
    for (size_t i = 0; i + 1 < _indexes.size(); ++i)
        _indexes[i]->attachedBelow(node);
    _indexes.back()->appended(node);
    return true;
}

Node* SceneLoader::findNode(const char* id, Node* parent)
{
    // The scene's index tells most ids below a parent from the nodes of the id: an index of the parent's tree
    // would walk it for each entry that names the parent.
    Node* found = nullptr;
    if (parent && _indexes.front()->findBelow(id, parent, &found))
        return found;
    // The innermost index is the parent's, or the scene's without one.
    NodeIndex* index = _indexes.back().get();
    if (index->getRoot() != parent)
        return parent ? parent->findNode(id, true, true) : _scene->findNode(id, true, true);
    return index->find(id);
}

void SceneLoader::findNodes(const char* prefix, Node* parent, std::vector<Node*>& nodes)
{
    NodeIndex* index = _indexes.back().get();
    if (index->getRoot() == parent)
    {
        index->findAll(prefix, nodes);
        return;
    }
    std::vector<Node*> found;
    if (parent)
        parent->findNodes(prefix, found, true, false);
    else
        _scene->findNodes(prefix, found, true, false);
    // A skeleton that is also a top-level node is met twice: each node counts once.
    std::unordered_set<Node*> taken;
    for (Node* node : found)
    {
        if (taken.insert(node).second)
            nodes.push_back(node);
    }
}

void SceneLoader::renameNode(Node* node, const std::string& id)
{
    const std::string oldId = node->getId();
    node->setId(id.c_str());
    for (const std::unique_ptr<NodeIndex>& index : _indexes)
        index->renamed(node, oldId);
}

bool SceneLoader::applyNodeUrls(SceneNode& entry, Node* parent)
{
    // Only the last "url" counts; the others are left unused.
    auto url = entry.properties.end();
    for (auto it = entry.properties.begin(); it != entry.properties.end(); ++it)
    {
        if (it->type == URL)
            url = it;
    }

    // The entry's nodes gather over every parent node; its child entries go below the ones this parent
    // brings, as those of the parents before have had theirs.
    const size_t first = entry.nodes.size();
    if (url == entry.properties.end())
    {
        Node* node = findNode(entry.nodeId, parent);
        if (!node)
        {
            node = Node::create(entry.nodeId);
            const bool attached = attachNode(node, parent);
            node->release();
            if (!attached)
                return false;
        }
        keep(entry, node);
    }
    else
    {
        std::string file;
        std::string id;
        splitUrl(url->value, &file, &id);
        // The url stays: a child entry is applied below each node of its parent entry, each time with its url.
        const bool stitched =
            file.empty() ? stitchFromMainScene(entry, parent, id) : stitchFromBundle(entry, parent, file, id);
        if (!stitched)
            return false;
    }

    for (size_t i = first; i < entry.nodes.size() && !entry.children.empty(); ++i)
    {
        Node* node = entry.nodes[i];
        // Told of its children once, after the last (or with its parent's, when that is being built too).
        ChildBatch children(node);
        _indexes.emplace_back(new NodeIndex(node));
        for (SceneNode& child : entry.children)
        {
            if (!applyNodeUrls(child, node))
                return false;
        }
        _walkedNodes += _indexes.back()->getWalkedNodeCount();
        _indexes.pop_back();
    }
    return true;
}

void SceneLoader::keep(SceneNode& entry, Node* node)
{
    entry.nodes.push_back(_kept.hold(node));
}

bool SceneLoader::stitchFromBundle(SceneNode& entry, Node* parent, const std::string& file, const std::string& id)
{
    Bundle* bundle = _bundles.open(file);
    if (!bundle)
    {
        GP_ERROR_AS("applyNodeUrls", "Failed to load GPB file '%s' for node stitching.", file.c_str());
        return false;
    }

    bool stitched = true;
    if (entry.exactMatch)
    {
        // The load tells the scene's index of the nodes of the scene it moves; the parents' indexes are made
        // again when it moves any. A node the scene has already comes back itself, and every index is told
        // of its move and its new id.
        NodeIndex& sceneIndex = *_indexes.front();
        // Held: were the load to free it, a node it makes could take its address and pass for it.
        RefHold held;
        const Node* existing = held.hold(sceneIndex.find(id.c_str()));
        const unsigned int leaving = sceneIndex.getLeavingCount();
        Node* node = bundle->loadNodeWithIndex(id.c_str(), &sceneIndex, &_files, parent, &_unreached);
        if (!node)
        {
            GP_ERROR_AS("applyNodeUrls", "Could not load node '%s' from GPB file '%s'.", id.c_str(), file.c_str());
            return false;
        }
        if (node == existing)
        {
            for (const std::unique_ptr<NodeIndex>& index : _indexes)
                index->leaving(node);
            renameNode(node, entry.nodeId);
        }
        else
        {
            if (sceneIndex.getLeavingCount() != leaving)
            {
                for (size_t i = 1; i < _indexes.size(); ++i)
                    _indexes[i]->invalidate();
            }
            node->setId(entry.nodeId);
        }
        stitched = attachNode(node, parent);
        if (stitched)
            keep(entry, node);
        releaseStitched(node, stitched);
    }
    else
    {
        // Node references only: a mesh or a font whose id fits the prefix is no node.
        std::vector<std::string> ids;
        bundle->findNodeIds(id, ids);
        const size_t before = entry.nodes.size();
        for (const std::string& refId : ids)
        {
            Node* node = bundle->loadNodeWithIndex(refId.c_str(), nullptr, &_files);
            if (!node)
                continue;
            node->setId((entry.nodeId + refId.substr(id.size())).c_str());
            const bool attached = attachNode(node, parent);
            if (attached)
                keep(entry, node);
            releaseStitched(node, attached);
            if (!attached)
            {
                stitched = false;
                break;
            }
        }
        if (stitched && entry.nodes.size() == before)
        {
            GP_ERROR_AS("applyNodeUrls", "Could not find any nodes matching '%s' in GPB file '%s'.", id.c_str(), file.c_str());
            stitched = false;
        }
    }
    return stitched;
}

void SceneLoader::releaseStitched(Node* node, bool attached)
{
    // Out of the scene, its skins' rings are not reached by the failed load's release of the scene.
    if (attached)
        node->release();
    else
        AbandonedNodes::releaseNode(node);
}

bool SceneLoader::stitchFromMainScene(SceneNode& entry, Node* parent, const std::string& id)
{
    if (entry.exactMatch)
    {
        Node* node = findNode(id.c_str(), parent);
        if (!node)
        {
            GP_ERROR_AS("applyNodeUrls", "Could not find node '%s' in main scene GPB file.", id.c_str());
            return false;
        }
        renameNode(node, entry.nodeId);
        keep(entry, node);
        return true;
    }

    std::vector<Node*> nodes;
    findNodes(id.c_str(), parent, nodes);
    if (nodes.empty())
    {
        GP_ERROR_AS("applyNodeUrls", "Could not find any nodes matching '%s' in main scene GPB file.", id.c_str());
        return false;
    }
    for (Node* node : nodes)
    {
        const std::string rest = std::string(node->getId()).substr(id.size());
        renameNode(node, entry.nodeId + rest);
        keep(entry, node);
    }
    return true;
}

bool SceneLoader::applyNodeProperties(std::vector<SceneNode>& entries, unsigned int mask)
{
    for (SceneNode& entry : entries)
    {
        for (const SceneNodeProperty& property : entry.properties)
        {
            if ((property.type & mask) == 0)
                continue;
            for (Node* node : entry.nodes)
            {
                if (!applyNodeProperty(entry, node, property))
                    return false;
            }
        }
        if (!applyNodeProperties(entry.children, mask))
            return false;
    }
    return true;
}

Properties* SceneLoader::resolveUrl(const std::string& url)
{
    auto found = _urls.find(url);
    if (found == _urls.end() || !found->second)
        return nullptr;
    Properties* properties = found->second;
    properties->rewind();
    // A url naming a whole file stands for the file's first namespace.
    if (properties->getNamespace()[0] == '\0')
    {
        properties = properties->getNextNamespace();
        if (properties)
            properties->rewind();
    }
    return properties;
}

bool SceneLoader::applyNodeProperty(SceneNode& entry, Node* node, const SceneNodeProperty& property)
{
    const char* value = property.value.c_str();
    switch (property.type)
    {
    case TRANSLATE:
    {
        Vector3 translation;
        if (Properties::parseVector3(value, &translation))
            node->translate(translation);
        return true;
    }
    case ROTATE:
    {
        Quaternion rotation;
        if (Properties::parseAxisAngle(value, &rotation))
            node->rotate(rotation);
        return true;
    }
    case SCALE:
    {
        Vector3 scale;
        if (Properties::parseVector3(value, &scale))
            node->scale(scale);
        return true;
    }
    case AUDIO:
    case MATERIAL:
    case PARTICLE:
    case TERRAIN:
    case LIGHT:
    case CAMERA:
    case COLLISION_OBJECT:
        break;
    default:
        GP_ERROR("Unsupported node property type (%d).", static_cast<int>(property.type));
        return false;
    }

    Properties* properties = resolveUrl(property.value);
    if (!properties)
    {
        GP_ERROR("The referenced node data at url '%s' failed to load.", value);
        return false;
    }
    // A create function that fails leaves the node without that object; it has said why.
    switch (property.type)
    {
    case AUDIO:
        if (AudioSource* audio = AudioSource::create(properties))
        {
            node->setAudioSource(audio);
            audio->release();
        }
        break;
    case MATERIAL:
    {
        Model* model = node->getModel();
        if (!model)
        {
            GP_ERROR("Attempting to set a material on node '%s', which has no model.", entry.nodeId);
            return false;
        }
        if (Material* material = Material::create(properties))
        {
            model->setMaterial(material, property.index);
            material->release();
        }
        break;
    }
    case PARTICLE:
        applyParticleEmitter(node, properties);
        break;
    case TERRAIN:
        applyTerrain(node, properties);
        break;
    case LIGHT:
        if (Light* light = Light::create(properties))
        {
            node->setLight(light);
            light->release();
        }
        break;
    case CAMERA:
        if (Camera* camera = Camera::create(properties))
        {
            node->setCamera(camera);
            camera->release();
        }
        break;
    case COLLISION_OBJECT:
        return _physics.applyCollisionObject(node, properties, entry.space);
    default:
        break;
    }
    return true;
}

void SceneLoader::applyParticleEmitter(Node* node, Properties* properties)
{
    if (ParticleEmitter* emitter = ParticleEmitter::create(properties))
    {
        node->setParticleEmitter(emitter);
        emitter->release();
    }
}

void SceneLoader::applyTerrain(Node* node, Properties* properties)
{
    if (Terrain* terrain = Terrain::create(properties))
    {
        node->setTerrain(terrain);
        terrain->release();
    }
}

void SceneLoader::applyTags(SceneNode& entry)
{
    for (const auto& tag : entry.tags)
    {
        for (Node* node : entry.nodes)
            node->setTag(tag.first.c_str(), tag.second.c_str());
    }
    for (SceneNode& child : entry.children)
        applyTags(child);
}

}
