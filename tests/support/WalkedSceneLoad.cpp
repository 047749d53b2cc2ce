#include "WalkedSceneLoad.h"

#include "SceneIds.h"
#include "SceneLoaderAccess.h"

#include "core/Properties.h"
#include "math/Quaternion.h"
#include "math/Vector3.h"
#include "scene/Bundle.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "scene/TransformBatch.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <unordered_set>

namespace gameplay
{
namespace test
{

// About two seconds of walks under the sanitizers: twice what the largest pair checked in time so far visited
// (seed 3000003176: 4,351 nodes, 232,000 visits).
const uint64_t WalkedSceneLoad::NODE_BUDGET = 500000;

WalkedSceneLoad::WalkedSceneLoad(const RandomScenePair& pair, uint64_t budget)
    : _pair(pair), _budget(budget), _visited(0), _scene(nullptr), _loaded(false)
{
    _loaded = load();
}

WalkedSceneLoad::~WalkedSceneLoad()
{
    // A rejected load keeps none of them.
    _unreached.release(nullptr);
    for (Node* node : _held)
        node->release();
    if (_scene)
    {
        releaseModels(_scene);
        _scene->release();
    }
    for (Bundle* bundle : _bundles)
        bundle->release();
}

bool WalkedSceneLoad::reject(const std::string& reason, const std::vector<size_t>& entry, int animation)
{
    _rejection.reason = reason;
    _rejection.entry = entry;
    _rejection.animation = animation;
    return false;
}

bool WalkedSceneLoad::spend(const Node* below)
{
    // Children only: a count, not the search, is what the budget needs.
    std::vector<const Node*> stack;
    if (below)
        stack.push_back(below);
    for (const Node* node = below ? nullptr : _scene->getFirstNode(); node; node = node->getNextSibling())
        stack.push_back(node);
    while (!stack.empty() && _visited <= _budget)
    {
        const Node* node = stack.back();
        stack.pop_back();
        ++_visited;
        for (const Node* child = node->getFirstChild(); child; child = child->getNextSibling())
            stack.push_back(child);
    }
    if (_visited <= _budget)
        return true;
    reject("the load's walks visit more than " + std::to_string(_budget) + " nodes");
    _rejection.tooBig = true;
    return false;
}

bool WalkedSceneLoad::load()
{
    if (_pair.mainPath.empty())
    {
        _scene = Scene::create("random");
    }
    else
    {
        Bundle* bundle = Bundle::create(_pair.mainPath.c_str());
        if (!bundle)
            return reject("the main bundle does not open");
        _bundles.push_back(bundle);
        _scene = bundle->loadScene();
        if (!_scene)
            return reject("the main bundle's scene does not load");
    }

    // The tree of entries, as the scene file holds it.
    struct Build
    {
        static void entries(const std::vector<RandomScenePair::Entry>& from, std::vector<Applied>& to,
                            const std::vector<size_t>& path)
        {
            for (size_t i = 0; i < from.size(); ++i)
            {
                to.push_back({&from[i], path, {}, {}});
                to.back().path.push_back(i);
                entries(from[i].children, to.back().children, to.back().path);
            }
        }
    };
    Build::entries(_pair.entries, _entries, {});

    {
        // The loader applies every url in one transform batch, and so does this load: a skin lets go of a
        // root that has come to hold its model only when it is told, and until then a search enters that root.
        TransformBatch batch;
        for (Applied& applied : _entries)
        {
            if (!applyUrl(applied, nullptr))
                return false;
        }
    }
    applyTransforms(_entries);
    applyTags(_entries);
    if (!_pair.activeCamera.empty())
    {
        if (!spend(nullptr))
            return false;
        Node* node = _scene->findNode(_pair.activeCamera.c_str(), true, true);
        if (node && node->getCamera())
            _scene->setActiveCamera(node->getCamera());
    }

    for (size_t i = 0; i < _pair.sceneAnimations.size(); ++i)
    {
        const RandomScenePair::SceneAnimation& animation = _pair.sceneAnimations[i];
        if (!spend(nullptr))
            return false;
        Node* node = _scene->findNode(animation.target.c_str(), true, true);
        if (!node)
            return reject("animation '" + animation.id + "' targets '" + animation.target + "', which is missing", {},
                          static_cast<int>(i));
        const std::string url = std::string(RandomScenePair::ANIMATION_PATH) + "#" + animation.animation;
        std::unique_ptr<Properties> properties(Properties::create(url.c_str()));
        if (!properties || !node->createAnimation(animation.id.c_str(), properties.get()))
            return reject("animation '" + animation.id + "' is not made", {}, static_cast<int>(i));
    }
    _unreached.release(_scene);
    findLost(_entries);
    return true;
}

bool WalkedSceneLoad::applyUrl(Applied& applied, Node* parent)
{
    const RandomScenePair::Entry& entry = *applied.entry;
    // The child entries go below the nodes this parent brings only.
    const size_t first = applied.nodes.size();
    if (entry.url.empty())
    {
        if (!spend(parent))
            return false;
        Node* node = parent ? parent->findNode(entry.id.c_str(), true, true)
                            : _scene->findNode(entry.id.c_str(), true, true);
        if (!node)
        {
            node = Node::create(entry.id.c_str());
            const bool attached = attach(node, parent);
            node->release();
            if (!attached)
                return reject("entry '" + entry.id + "' cannot go below its parent", applied.path);
        }
        take(applied, node);
    }
    else
    {
        // A '*' at the end asks for every node whose id begins with the rest; a url without a '.' names the
        // scene's nodes, else the text before its last '#' is a bundle's path.
        std::string url = entry.url;
        const bool exact = !(url.size() > 1 && url.back() == '*');
        if (!exact)
            url.pop_back();
        const size_t hash = url.rfind('#');
        const bool inScene = url.find('.') == std::string::npos || hash == std::string::npos;
        const bool stitched = inScene ? stitchFromScene(applied, parent, url, exact)
                                      : stitchFromBundle(applied, parent, url.substr(0, hash), url.substr(hash + 1),
                                                         exact);
        if (!stitched)
            return false;
    }

    for (size_t i = first; i < applied.nodes.size() && !applied.children.empty(); ++i)
    {
        for (Applied& child : applied.children)
        {
            if (!applyUrl(child, applied.nodes[i]))
                return false;
        }
    }
    return true;
}

bool WalkedSceneLoad::stitchFromBundle(Applied& applied, Node* parent, const std::string& file, const std::string& id,
                                       bool exact)
{
    const RandomScenePair::Entry& entry = *applied.entry;
    Bundle* bundle = Bundle::create(file.c_str());
    if (!bundle)
        return reject("bundle '" + file + "' does not open", applied.path);
    _bundles.push_back(bundle);
    if (exact)
    {
        // The loader tells the bundle where the node goes, and a skeleton holding that place stays where it is
        // in the scene; loadNode takes it out, and attach puts it back last: it goes back to its place, and
        // the camera it brings back is not made active by its coming back.
        if (!spend(nullptr))
            return false;
        Node* top = parent;
        while (top && top->getParent())
            top = top->getParent();
        const std::vector<Node*> before = topLevelNodes();
        Camera* activeBefore = _scene->getActiveCamera();
        Node* node = SceneLoaderAccess::loadNode(bundle, id.c_str(), _scene, &_unreached);
        if (!node)
            return reject("no node '" + id + "' in '" + file + "'", applied.path);
        const bool topTakenOut = top && std::find(before.begin(), before.end(), top) != before.end() &&
                                 !top->getParent() && top->Node::getScene() != _scene;
        node->setId(entry.id.c_str());
        const bool attached = attach(node, parent);
        if (attached && topTakenOut)
        {
            putBack(top, before);
            _scene->setActiveCamera(activeBefore);
        }
        if (attached)
            take(applied, node);
        else
            releaseModels(node);
        node->release();
        return attached || reject("node '" + id + "' of '" + file + "' cannot go below its parent", applied.path);
    }
    // Every node reference whose id begins with the prefix, in the table's order, each read on its own.
    const size_t before = applied.nodes.size();
    for (unsigned int i = 0; i < bundle->getObjectCount(); ++i)
    {
        const std::string refId = bundle->getObjectId(i);
        if (refId.compare(0, id.size(), id) != 0 || refId == RandomScenePair::MESH_ID ||
            refId == RandomScenePair::SCENE_ID || refId == RandomScenePair::ANIMATIONS_ID)
            continue;
        Node* node = bundle->loadNode(refId.c_str());
        if (!node)
            continue;
        node->setId((entry.id + refId.substr(id.size())).c_str());
        const bool attached = attach(node, parent);
        if (attached)
            take(applied, node);
        else
            releaseModels(node);
        node->release();
        if (!attached)
            return reject("node '" + refId + "' of '" + file + "' cannot go below its parent", applied.path);
    }
    return applied.nodes.size() > before || reject("no node begins with '" + id + "' in '" + file + "'", applied.path);
}

bool WalkedSceneLoad::stitchFromScene(Applied& applied, Node* parent, const std::string& id, bool exact)
{
    const RandomScenePair::Entry& entry = *applied.entry;
    if (!spend(parent))
        return false;
    if (exact)
    {
        Node* node = parent ? parent->findNode(id.c_str(), true, true) : _scene->findNode(id.c_str(), true, true);
        if (!node)
            return reject("no node '" + id + "' in the scene", applied.path);
        node->setId(entry.id.c_str());
        take(applied, node);
        return true;
    }
    std::vector<Node*> found;
    if (parent)
        parent->findNodes(id.c_str(), found, true, false);
    else
        _scene->findNodes(id.c_str(), found, true, false);
    // A skeleton met again through another skin counts once.
    std::unordered_set<Node*> met;
    for (Node* node : found)
    {
        if (!met.insert(node).second)
            continue;
        node->setId((entry.id + std::string(node->getId()).substr(id.size())).c_str());
        take(applied, node);
    }
    return !met.empty() || reject("no node begins with '" + id + "' in the scene", applied.path);
}

bool WalkedSceneLoad::attach(Node* node, Node* parent)
{
    if (!parent)
    {
        _scene->addNode(node);
        return true;
    }
    parent->addChild(node);
    if (node->getParent() != parent)
        return false;
    // A skeleton out of the scene that a node is put in comes back to the scene.
    Node* top = parent;
    while (top->getParent())
        top = top->getParent();
    if (top->Node::getScene() != _scene)
        _scene->addNode(top);
    return true;
}

std::vector<Node*> WalkedSceneLoad::topLevelNodes() const
{
    std::vector<Node*> nodes;
    for (Node* node = _scene->getFirstNode(); node; node = node->getNextSibling())
        nodes.push_back(node);
    return nodes;
}

void WalkedSceneLoad::putBack(Node* top, const std::vector<Node*>& before)
{
    const auto place = std::find(before.begin(), before.end(), top);
    const std::unordered_set<Node*> ahead(before.begin(), place);
    // Every top-level node from the first that was not ahead of top goes after it again, in its order.
    std::vector<Node*> behind;
    for (Node* node : topLevelNodes())
    {
        if (node != top && (!behind.empty() || !ahead.count(node)))
            behind.push_back(node);
    }
    for (Node* node : behind)
    {
        node->addRef();
        _scene->removeNode(node);
        _scene->addNode(node);
        node->release();
    }
}

void WalkedSceneLoad::take(Applied& applied, Node* node)
{
    node->addRef();
    _held.push_back(node);
    applied.nodes.push_back(node);
}

void WalkedSceneLoad::applyTransforms(std::vector<Applied>& applied)
{
    for (Applied& a : applied)
    {
        for (const auto& transform : a.entry->transforms)
        {
            for (Node* node : a.nodes)
            {
                if (transform.first == "translate")
                {
                    Vector3 v;
                    if (Properties::parseVector3(transform.second.c_str(), &v))
                        node->translate(v);
                }
                else if (transform.first == "rotate")
                {
                    Quaternion q;
                    if (Properties::parseAxisAngle(transform.second.c_str(), &q))
                        node->rotate(q);
                }
                else
                {
                    Vector3 v;
                    if (Properties::parseVector3(transform.second.c_str(), &v))
                        node->scale(v);
                }
            }
        }
        applyTransforms(a.children);
    }
}

void WalkedSceneLoad::applyTags(std::vector<Applied>& applied)
{
    for (Applied& a : applied)
    {
        // A tag named twice keeps its last value; the names go in their order.
        std::map<std::string, std::string> tags;
        for (const auto& tag : a.entry->tags)
            tags[tag.first] = tag.second;
        for (const auto& tag : tags)
        {
            for (Node* node : a.nodes)
                node->setTag(tag.first.c_str(), tag.second.c_str());
        }
        applyTags(a.children);
    }
}

void WalkedSceneLoad::findLost(const std::vector<Applied>& applied)
{
    std::vector<Node*> reached;
    _scene->findNodes("", reached, true, false);
    const std::unordered_set<Node*> inScene(reached.begin(), reached.end());
    std::function<void(const std::vector<Applied>&)> visit = [&](const std::vector<Applied>& list) {
        for (const Applied& a : list)
        {
            for (Node* node : a.nodes)
            {
                if (!inScene.count(node))
                    _lost.push_back("entry '" + a.entry->id + "' stood for node '" + node->getId() +
                                    "', which a search of the scene no longer reaches");
            }
            visit(a.children);
        }
    };
    visit(applied);
}

}
}
