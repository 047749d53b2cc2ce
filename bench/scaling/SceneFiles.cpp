/*
 * Writes small scene bundles in memory and wraps the reading or walking of them as loads to be
 * timed. The bundle builders return bytes; bundleLoad and bundleWalk write those to a folder and
 * read them back through loadBundleScene. bundleLoad opens and releases a scene on every run,
 * while bundleWalk opens one up front and keeps it until its release is called.
 */
#include "SceneFiles.h"

#include "graphics/VertexFormat.h"
#include "scene/Bundle.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include "RigRecords.h"

#include <array>
#include <memory>

namespace gameplay
{
namespace scaling
{

namespace
{

struct Counter
{
    // Returning true lets the traversal go on into the node's children, so the count covers whole
    // subtrees.
    bool visit(Node*)
    {
        ++count;
        return true;
    }

    size_t count = 0;
};

const std::array<float, 16> IDENTITY = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const float AMBIENT[3] = {0, 0, 0};

}

Scene* loadBundleScene(const std::string& path)
{
    Bundle* bundle = Bundle::create(path.c_str());
    if (!bundle)
        return nullptr;
    Scene* scene = bundle->loadScene();
    // The bundle is needed only while loading; the scene, or null if loading failed, is handed on
    // with its own reference.
    bundle->release();
    return scene;
}

bool walkScene(Scene* scene, const std::string& lastId)
{
    std::vector<Node*> nodes;
    scene->findNodes("", nodes, true, false);
    Counter counter;
    // The visit may count more nodes than findNodes gave; only a lower count fails the check.
    scene->visit(&counter, &Counter::visit);
    // The walks agree with each other: each meets the top-level nodes and what findNodes reaches from them.
    return scene->findNode(lastId.c_str()) != nullptr && scene->findNode("no such node") == nullptr &&
           counter.count >= nodes.size();
}

Load sceneLoad(uint64_t bytes, std::function<Scene*()> open, const std::string& lastId, bool walk)
{
    Load load;
    load.bytes = bytes;
    // The captures are copies because the load runs after this call has returned. A null scene
    // fails the run.
    load.run = [open, lastId, walk] {
        Scene* scene = open();
        if (!scene)
            return false;
        // The result is taken before the release, since the lookups need the scene alive.
        const bool walked = walk ? walkScene(scene, lastId) : scene->findNode(lastId.c_str(), false) != nullptr;
        scene->release();
        return walked;
    };
    return load;
}

Load bundleLoad(const Folder& folder, const std::string& bytes, const std::string& lastId, bool walk)
{
    const std::string path = folder.write("shape.gpb", bytes);
    return sceneLoad(bytes.size(), [path] { return loadBundleScene(path); }, lastId, walk);
}

Load bundleWalk(const Folder& folder, const std::string& bytes, const std::function<bool(Scene*)>& walk)
{
    const std::string path = folder.write("shape.gpb", bytes);
    Scene* scene = loadBundleScene(path);
    Load load;
    load.bytes = bytes.size();
    // Repeated runs share this one scene, so walk must leave it fit for the next run and must not
    // release it. A failed load shows up here as false.
    load.run = [scene, walk] { return scene && walk(scene); };
    load.release = [scene] {
        if (scene)
            scene->release();
    };
    return load;
}

BundleWriter::Mesh smallMesh(unsigned int vertexCount)
{
    BundleWriter::Mesh mesh;
    mesh.elements = {{VertexFormat::POSITION, 3}};
    mesh.vertices.assign(static_cast<size_t>(vertexCount) * 3, 0.0f);
    // x cycles through 0 to 6, which is why the bounds end at 6 however many vertices there are.
    for (unsigned int i = 0; i < vertexCount; ++i)
        mesh.vertices[i * 3] = static_cast<float>(i % 7);
    mesh.boundsMax[0] = 6;
    mesh.sphereRadius = 3;
    BundleWriter::MeshPart part;
    // The remainder keeps indices in range for tiny meshes: two vertices give 0, 1, 0. vertexCount
    // must be at least 1.
    part.indices = {0, 1 % vertexCount, 2 % vertexCount};
    mesh.parts.push_back(part);
    return mesh;
}

BundleWriter::Model skinnedModel(const std::vector<std::string>& jointIds)
{
    BundleWriter::Model model;
    model.mesh = "m";
    model.skinned = true;
    // Joints and bind poses are pushed in pairs, so the same index fits both lists.
    for (const std::string& joint : jointIds)
    {
        model.skin.joints.push_back("#" + joint);
        model.skin.inverseBindPoses.push_back(IDENTITY);
    }
    return model;
}

std::string sharedSkeletonsBundle(unsigned int copies, unsigned int levels, unsigned int joints)
{
    BundleWriter w;
    w.addMesh("m", smallMesh());
    std::vector<BundleWriter::Node> nodes;
    for (unsigned int c = 0; c < copies; ++c)
    {
        const std::string prefix = "j" + std::to_string(c) + "_";
        BundleWriter::Node top;
        top.id = "t" + std::to_string(c);
        top.model = skinnedModel(test::rigJointIds(prefix + "0", joints));
        nodes.push_back(top);
        // Both holders of a level point at the same next skeleton, so the paths double per level
        // while the records grow linearly: 3 levels give 8 paths to the last skeleton. The last
        // one gets no holders, as no skeleton follows it. One copy with 1 level and 1 joint gives
        // t0, j0_0 holding a0_0 and b0_0, and j0_1: 5 nodes, as SharedSkeletons::nodes computes.
        for (unsigned int k = 0; k <= levels; ++k)
        {
            BundleWriter::Node skeleton = test::rigRecord(prefix + std::to_string(k), joints);
            if (k < levels)
            {
                for (const char* side : {"a", "b"})
                {
                    BundleWriter::Node holder;
                    holder.id = side + std::to_string(c) + "_" + std::to_string(k);
                    holder.model = skinnedModel(test::rigJointIds(prefix + std::to_string(k + 1), joints));
                    skeleton.children.push_back(holder);
                }
            }
            nodes.push_back(skeleton);
        }
    }
    w.addScene("s", nodes, "", AMBIENT);
    return w.bytes();
}

std::string SharedSkeletons::name() const
{
    if (_joints == 1)
        return std::to_string(_copies) + " rigs";
    return countOf(_copies, "rig") + " of " + countOf(_joints, "joint") + " a level";
}

std::string nodesBundle(unsigned int count, bool models)
{
    BundleWriter w;
    // The mesh is written only when nodes refer to it.
    if (models)
        w.addMesh("m", smallMesh());
    std::vector<BundleWriter::Node> nodes(count);
    for (unsigned int i = 0; i < count; ++i)
    {
        nodes[i].id = id("n", i);
        if (models)
            nodes[i].model.mesh = "m";
    }
    w.addScene("s", nodes, "", AMBIENT);
    return w.bytes();
}

}
}
