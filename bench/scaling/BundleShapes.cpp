// Scene bundles (".gpb"), loaded with Bundle::loadScene and walked.

#include "core/Properties.h"
#include "scene/Bundle.h"
#include "scene/MeshSkin.h"
#include "scene/Model.h"
#include "scene/Node.h"
#include "scene/NodeCloneContext.h"
#include "scene/Scene.h"

#include "HostileBundles.h"
#include "RigRecords.h"
#include "SceneFiles.h"

#include <array>
#include <string>
#include <vector>

namespace gameplay
{
namespace scaling
{

namespace
{

// Makes scene bundles in memory and adds shapes that load them, and for some walk or clone the
// loaded scene. Builder functions arrange node records, joints, skins and meshes in a BundleWriter
// and return its bytes; a shape passes these to bundleLoad with the id of a node, or to bundleWalk
// with a function to run on the scene. skinsByIdLoad instead opens the bundle itself and loads
// single nodes from it. The shapes let one quantity grow with n, or two together where a cost that
// multiplies them should show.
const float AMBIENT[3] = {0, 0, 0};

// Finishes a bundle: the scene is added and the bytes are taken at once, so meshes and nodes
// outside the scene have to be in w before the call.
std::string sceneOf(BundleWriter& w, const std::vector<BundleWriter::Node>& nodes)
{
    w.addScene("s", nodes, "", AMBIENT);
    return w.bytes();
}

// A record with an id and children but no model and the default type; callers turn it into a joint
// or a skinned node by setting those fields on the result.
BundleWriter::Node plain(const std::string& nodeId, std::vector<BundleWriter::Node> children = {})
{
    BundleWriter::Node node;
    node.id = nodeId;
    node.children = std::move(children);
    return node;
}

// A joint "r" with joints joints "j<i>", all its children or each the child of the one before; ids gets
// their ids, "r" first.
BundleWriter::Node jointTree(unsigned int joints, bool chain, std::vector<std::string>& ids)
{
    BundleWriter::Node root = plain("r");
    root.type = BundleWriter::JOINT;
    ids.push_back("r");
    // Points at the node that takes the next joint. It stays valid because root is a local that
    // stays in place while the loop runs, and in a chain each child list gets a single push, so no
    // list grows after a pointer into it was kept.
    BundleWriter::Node* parent = &root;
    for (unsigned int j = 0; j < joints; ++j)
    {
        parent->children.push_back(plain(id("j", j)));
        BundleWriter::Node* joint = &parent->children.back();
        joint->type = BundleWriter::JOINT;
        ids.push_back(id("j", j));
        if (chain)
            parent = joint;
    }
    return root;
}

// 200 chains of depth nodes "c<chain>_<level>", each inside the one before.
std::string chainsBundle(unsigned int depth)
{
    BundleWriter w;
    std::vector<BundleWriter::Node> nodes;
    for (unsigned int c = 0; c < 200; ++c)
    {
        BundleWriter::Node node = plain("c" + std::to_string(c) + "_" + std::to_string(depth - 1));
        // Wraps from the inside out: depth 3 starts with c0_2, puts it in c0_1 and that in c0_0.
        // The test comes before the decrement, so the body sees depth - 2 down to 0 and a depth of
        // 1 adds no wrapper; depth has to be at least 1.
        for (unsigned int d = depth - 1; d-- > 0;)
            node = plain("c" + std::to_string(c) + "_" + std::to_string(d), {node});
        nodes.push_back(node);
    }
    return sceneOf(w, nodes);
}

// A scene of "parent" with children "a<i>", then count top-level records "<top><i>" each holding a
// child record "<child><i>".
std::string parentThen(unsigned int count, const char* top, const char* child)
{
    BundleWriter w;
    std::vector<BundleWriter::Node> children;
    for (unsigned int i = 0; i < count; ++i)
        children.push_back(plain(id("a", i)));
    std::vector<BundleWriter::Node> nodes = {plain("parent", children)};
    // With "t" and "a", record t5 holds a child a5, an id already used under parent; with "a" and
    // "b", the top-level record a5 repeats the id itself and its child b5 is new.
    for (unsigned int i = 0; i < count; ++i)
        nodes.push_back(plain(id(top, i), {plain(id(child, i))}));
    return sceneOf(w, nodes);
}

// A joint "r" with joints joints "j<i>" as children, and a node "skinned" whose skin names them all.
std::string oneSkinBundle(unsigned int joints)
{
    BundleWriter w;
    w.addMesh("m", smallMesh());
    std::vector<std::string> ids;
    // Fills ids with "r" and then the joints, so the skin names one more than joints: 2,001 for
    // 2,000.
    const BundleWriter::Node root = jointTree(joints, false, ids);
    BundleWriter::Node skinned = plain("skinned");
    skinned.model = skinnedModel(ids);
    return sceneOf(w, {root, skinned});
}

// A mesh of parts parts of one triangle each.
std::string manyPartsBundle(unsigned int parts)
{
    BundleWriter w;
    BundleWriter::Mesh mesh = smallMesh();
    // Repeats the first part, so the vertices stay those of the small mesh and only the count of
    // parts grows; front() needs the mesh to come with a part.
    mesh.parts.resize(parts, mesh.parts.front());
    w.addMesh("m", mesh);
    BundleWriter::Node node = plain("n0");
    node.model.mesh = "m";
    return sceneOf(w, {node});
}

// The material file beside a bundle: count materials "mat<i>" on the engine's coloured shader.
std::string materialFile(unsigned int count)
{
    std::string text;
    for (unsigned int i = 0; i < count; ++i)
        text += "material " + id("mat", i) + "\n{\n    u_worldViewProjectionMatrix = WORLD_VIEW_PROJECTION_MATRIX\n"
                "    u_diffuseColor = 1, 0, 0, 1\n    technique\n    {\n        pass\n        {\n"
                "            vertexShader = res/shaders/colored.vert\n"
                "            fragmentShader = res/shaders/colored.frag\n        }\n    }\n}\n";
    return text;
}

// A subtree "X" of size nodes (X, then c0 to c<size - 2> below it), then records r0 to r<records - 1>, each
// with a child record "X" that takes the node read before.
std::string passAlongBundle(unsigned int records, unsigned int size)
{
    BundleWriter w;
    std::vector<BundleWriter::Node> children;
    // Written as i + 1 < size so that a size of 0 does not wrap; a size of 1 gives X with no
    // children, and 10 gives c0 to c8.
    for (unsigned int i = 0; i + 1 < size; ++i)
        children.push_back(plain(id("c", i)));
    std::vector<BundleWriter::Node> nodes = {plain("X", children)};
    // r0 takes X from the top level, r1 takes it from r0 and so on, so the whole subtree changes
    // parent once a record and ends under the last.
    for (unsigned int i = 0; i < records; ++i)
        nodes.push_back(plain(id("r", i), {plain("X")}));
    return sceneOf(w, nodes);
}

// n skinned nodes below a plain top node that also holds their skeleton of joints joints, each skin naming
// every joint; loadNode of 32 of them by id.
Load skinsByIdLoad(unsigned int n, unsigned int joints, const Folder& folder)
{
    BundleWriter w;
    w.addMesh("m", smallMesh());
    BundleWriter::Node top = plain("top", {test::rigRecord("r", joints)});
    for (unsigned int i = 0; i < n; ++i)
    {
        top.children.push_back(plain(id("n", i)));
        // Every model names the same joint ids, so the skins share the one skeleton that stands
        // beside them under top.
        top.children.back().model = skinnedModel(test::rigJointIds("r", joints));
    }
    w.addNode(top);
    const std::string bytes = w.bytes();
    const std::string path = folder.write("skeleton.gpb", bytes);
    Load load;
    load.bytes = bytes.size();
    load.run = [path, n] {
        Bundle* bundle = Bundle::create(path.c_str());
        if (!bundle)
            return false;
        bool ok = true;
        for (unsigned int k = 0; k < 32 && ok; ++k)
        {
            // Spreads 32 picks over the skins: for n = 250 they are n0, n7, n15 and on to n242.
            // Multiplying before dividing keeps the spread; 250 / 32 cut to 7 first would stop at
            // n217. Below 32 skins some are loaded more than once.
            Node* node = bundle->loadNode(id("n", k * n / 32).c_str());
            ok = node && node->getModel() && node->getModel()->getSkin() && node->getModel()->getSkin()->getRootJoint();
            if (node)
            {
                // The skin holds its skeleton, which may hold the node.
                node->setModel(nullptr);
                node->release();
            }
        }
        bundle->release();
        return ok;
    };
    return load;
}

// Goes over the scene in several ways for bundleWalk: a gathering of nodes, a visit, and lookups
// of ids meant to be absent, which give a search no match to stop at. The gathered nodes are
// compared with >= because a scene may hold joints and other nodes beside those the caller counts.
// expected has to be at least 1, so that an empty scene ends the test before getFirstNode is
// followed.
bool walkCount(Scene* scene, size_t expected)
{
    std::vector<Node*> nodes;
    scene->findNodes("", nodes, true, false);
    struct Counter
    {
        bool visit(Node*)
        {
            ++count;
            return true;
        }
        size_t count = 0;
    } counter;
    scene->visit(&counter, &Counter::visit);
    return nodes.size() >= expected && scene->findNode("no such node") == nullptr &&
           !scene->getFirstNode()->getAnimation("no such animation");
}

// Clones each top-level node; the copies are not added to the scene, so they do not lengthen the
// sibling walk. All are held until the last is made and then released, as each comes with a
// reference owned here. A scene without nodes gives false.
bool cloneTopNodes(Scene* scene)
{
    std::vector<Node*> copies;
    for (Node* node = scene->getFirstNode(); node; node = node->getNextSibling())
        copies.push_back(node->clone());
    const bool all = !copies.empty();
    for (Node* copy : copies)
        copy->release();
    return all;
}

}

// The number in an entry is its smallest n, and the id passed to bundleLoad is often that of the
// last record written, such as p1999 for 2,000 top-level nodes, so n has to be at least 1. The
// lambdas capture loop variables by value, because the shapes are kept after the loops have ended.
void addBundleShapes(std::vector<Shape>& shapes)
{
    const char* reader = "scene bundles";
    shapes.push_back({reader, "top-level nodes", "nodes", 2000, Needs::GL, [](unsigned int n, const Folder& folder) {
                          return bundleLoad(folder, test::manyParentsBundle(n, 0), id("p", n - 1));
                      }});
    shapes.push_back({reader, "children of one parent", "children", 2000, Needs::GL,
                      [](unsigned int n, const Folder& folder) {
                          return bundleLoad(folder, test::manyParentsBundle(1, n), "c0_" + std::to_string(n - 1));
                      }});
    shapes.push_back({reader, "top-level nodes with a child each", "parents", 1000, Needs::GL,
                      [](unsigned int n, const Folder& folder) {
                          return bundleLoad(folder, test::manyParentsBundle(n, 1), "c" + std::to_string(n - 1) + "_0");
                      }});
    // Records nest at most 64 deep: the depth grows from 8 to 64 over the same 200 chains.
    shapes.push_back({reader, "nested nodes (200 chains)", "levels", 8, Needs::GL, [](unsigned int n, const Folder& folder) {
                          return bundleLoad(folder, chainsBundle(n), "c199_" + std::to_string(n - 1));
                      }});
    shapes.push_back({reader, "top-level nodes each with a child of one id", "parents", 2000, Needs::GL,
                      [](unsigned int n, const Folder& folder) {
                          BundleWriter w;
                          std::vector<BundleWriter::Node> nodes;
                          for (unsigned int i = 0; i < n; ++i)
                              nodes.push_back(plain(id("p", i), {plain("c")}));
                          return bundleLoad(folder, sceneOf(w, nodes), "c");
                      }});
    shapes.push_back({reader, "children of one parent, each named again as a later record's child", "children", 2000,
                      Needs::GL, [](unsigned int n, const Folder& folder) {
                          return bundleLoad(folder, parentThen(n, "t", "a"), id("a", n - 1));
                      }});
    shapes.push_back({reader, "top-level records repeating the ids of one parent's children", "children", 1000,
                      Needs::GL, [](unsigned int n, const Folder& folder) {
                          return bundleLoad(folder, parentThen(n, "a", "b"), id("b", n - 1));
                      }});
    shapes.push_back({reader, "records each passing one large subtree along", "records", 500, Needs::GL,
                      [](unsigned int n, const Folder& folder) {
                          // The subtree has n + 1 nodes, so both it and the number of records
                          // grow. Going over it once a record would touch 250,500 nodes at n = 500
                          // and about 16 million at 4,000.
                          return bundleLoad(folder, passAlongBundle(n, n + 1), id("c", n - 1));
                      }});
    for (const unsigned int size : RIG_SIZES)
    {
        shapes.push_back({reader, "records each passing one subtree of " + countOf(size, "node") + " along", "records", 1000,
                          Needs::GL, [size](unsigned int n, const Folder& folder) {
                              return bundleLoad(folder, passAlongBundle(n, size), "X");
                          }});
    }
    shapes.push_back({reader, "models naming one mesh", "models", 1000, Needs::GL, [](unsigned int n, const Folder& folder) {
                          return bundleLoad(folder, test::instancedMeshBundle(n, 1000), id("n", n - 1));
                      }});
    shapes.push_back({reader, "parts of one mesh", "parts", 10000, Needs::GL, [](unsigned int n, const Folder& folder) {
                          return bundleLoad(folder, manyPartsBundle(n), "n0");
                      }});
    shapes.push_back({reader, "vertices of one mesh", "vertices", 50000, Needs::GL, [](unsigned int n, const Folder& folder) {
                          BundleWriter w;
                          w.addMesh("m", smallMesh(n));
                          BundleWriter::Node node = plain("n0");
                          node.model.mesh = "m";
                          return bundleLoad(folder, sceneOf(w, {node}), "n0");
                      }});
    shapes.push_back({reader, "joints of one skin", "joints", 2000, Needs::GL, [](unsigned int n, const Folder& folder) {
                          return bundleLoad(folder, oneSkinBundle(n), "skinned", false);
                      }});
    shapes.push_back({reader, "joints of one skin, cloned", "joints", 2000, Needs::GL,
                      [](unsigned int n, const Folder& folder) {
                          // The top nodes are "r" and "skinned", so the joints and the skin that
                          // names them are cloned by separate calls.
                          return bundleWalk(folder, oneSkinBundle(n), cloneTopNodes);
                      }});
    for (const unsigned int joints : RIG_SIZES)
    {
        // Each skin names every joint, so the bundle holds skins times joints names; rigs of more
        // than one joint start from 250 skins, not 2,000, before overRigs sets the count.
        shapes.push_back({reader, "skins sharing one skeleton (" + countOf(joints, "joint") + ")", "skins", overRigs(joints == 1 ? 2000 : 250, joints),
                          Needs::GL, [joints](unsigned int n, const Folder& folder) {
                              BundleWriter w;
                              w.addMesh("m", smallMesh());
                              std::vector<BundleWriter::Node> nodes = {test::rigRecord("r", joints)};
                              for (unsigned int i = 0; i < n; ++i)
                              {
                                  nodes.push_back(plain(id("n", i)));
                                  nodes.back().model = skinnedModel(test::rigJointIds("r", joints));
                              }
                              return bundleLoad(folder, sceneOf(w, nodes), id("n", n - 1), false);
                          }});
        // loadNode by id of 32 of the skins of one skeleton under a plain top node: each brings the skeleton
        // once, without the others.
        shapes.push_back({reader, "skinned nodes below a shared skeleton, 32 loaded by id (" + countOf(joints, "joint") + ")",
                          "skins", overRigs(250, joints), Needs::GL,
                          [joints](unsigned int n, const Folder& folder) { return skinsByIdLoad(n, joints, folder); }});
    }
    // As many skins as a fifth of the joints, each naming eight of them.
    shapes.push_back({reader, "skins over one large tree of joints", "skins", 500, Needs::GL,
                      [](unsigned int n, const Folder& folder) {
                          // At n = 500 this is 50 times 50, or 2,500 joints, for 500 skins; n / 10
                          // is a whole-number division, so the ratio of five holds exactly for
                          // multiples of ten.
                          return bundleLoad(folder, test::skinnedTreeBundle(50, n / 10, n, 8), id("n", n - 1), false);
                      }});
    shapes.push_back({reader, "skins over one large tree of joints, walked", "skins", 500, Needs::GL,
                      [](unsigned int n, const Folder& folder) {
                          return bundleWalk(folder, test::skinnedTreeBundle(50, n / 10, n, 8),
                                            [n](Scene* scene) { return walkCount(scene, n); });
                      }});
    shapes.push_back({reader, "skins on one long chain of joint records", "joints and skins", 1000, Needs::GL,
                      [](unsigned int n, const Folder& folder) {
                          // Chain length and number of skins are both n, so work per skin that
                          // follows the whole chain would grow with the square of n.
                          return bundleLoad(folder, test::jointChainBundle(n, n), id("n", n - 1), false);
                      }});
    // The levels grow from 3 to 24 over copies of the rig: a walk that enters a skeleton once per path to it
    // meets 2^levels nodes a copy.
    for (const unsigned int joints : RIG_SIZES)
    {
        // Made once per rig size and copied into each of the three shapes below. A walk that
        // enters every path meets 8 nodes a copy at 3 levels, but 16,777,216 at 24.
        const SharedSkeletons rigs(joints);
        shapes.push_back({reader, "nested shared skeletons (" + rigs.name() + ")", "levels", 3, Needs::GL,
                          [rigs](unsigned int n, const Folder& folder) {
                              return bundleLoad(folder, rigs.bundle(n), rigs.lastTop(), false);
                          }});
        shapes.push_back({reader, "nested shared skeletons (" + rigs.name() + "), walked", "levels", 3, Needs::GL,
                          [rigs](unsigned int n, const Folder& folder) {
                              return bundleWalk(folder, rigs.bundle(n),
                                                [rigs, n](Scene* scene) { return walkCount(scene, rigs.nodes(n)); });
                          }});
        shapes.push_back({reader, "nested shared skeletons (" + rigs.name() + "), cloned", "levels", 3, Needs::GL,
                          [rigs](unsigned int n, const Folder& folder) {
                              return bundleWalk(folder, rigs.bundle(n), cloneTopNodes);
                          }});
    }
    shapes.push_back({reader, "models each with its own material of the bundle's material file", "models", 300,
                      Needs::GL, [](unsigned int n, const Folder& folder) {
                          BundleWriter w;
                          w.addMesh("m", smallMesh());
                          std::vector<BundleWriter::Node> nodes;
                          for (unsigned int i = 0; i < n; ++i)
                          {
                              nodes.push_back(plain(id("n", i)));
                              nodes.back().model.mesh = "m";
                              nodes.back().model.materials = {id("mat", i)};
                          }
                          const std::string materials = materialFile(n);
                          // The material file has to be in the folder before the run loads the
                          // bundle. bundleLoad is given only the scene's bytes, so the size of
                          // this text is added to the load afterwards.
                          folder.write("shape.material", materials);
                          Load load = bundleLoad(folder, sceneOf(w, nodes), id("n", n - 1));
                          load.bytes += materials.size();
                          return load;
                      }});
    shapes.push_back({reader, "long ids (2,000 nodes)", "characters", 100, Needs::GL,
                      [](unsigned int n, const Folder& folder) {
                          BundleWriter w;
                          std::vector<BundleWriter::Node> nodes;
                          // The number of nodes stays at 2,000 parents with a child each while the
                          // ids lengthen: at n = 100 the padding alone is 400,000 characters. The
                          // number stands before the padding, which keeps the ids distinct.
                          for (unsigned int i = 0; i < 2000; ++i)
                              nodes.push_back(plain(id("n", i) + std::string(n, 'x'), {plain(id("c", i) + std::string(n, 'y'))}));
                          return bundleLoad(folder, sceneOf(w, nodes), "c1999" + std::string(n, 'y'));
                      }});
    shapes.push_back({reader, "records outside the scene (reference table)", "records", 10000, Needs::GL,
                      [](unsigned int n, const Folder& folder) {
                          BundleWriter w;
                          // These go in before sceneOf takes the bytes. The scene has the single
                          // node "only" at every n, so a cost that grows comes from records the
                          // scene does not name.
                          for (unsigned int i = 0; i < n; ++i)
                              w.addNode(plain(id("unused", i)));
                          return bundleLoad(folder, sceneOf(w, {plain("only")}), "only");
                      }});
}

}
}
