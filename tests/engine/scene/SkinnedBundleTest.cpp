#include "math/Matrix.h"
#include "math/Vector4.h"
#include "scene/AbandonedNodes.h"
#include "scene/Bundle.h"
#include "scene/Joint.h"
#include "scene/MeshSkin.h"
#include "scene/Model.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "scene/TransformBatch.h"

#include "BundleBytes.h"
#include "BundleWriter.h"
#include "CountingStream.h"
#include "HostileBundles.h"
#include "LogCapture.h"
#include "SceneIds.h"
#include "SkinFixture.h"
#include "SkinnedTube.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

// Skinned models and joints written with the bundle writer and read back:
// joints bound from anywhere in the file, the skeleton's top found through
// the parent ids, and skin records that are wrong.

using gameplay::Bundle;
using gameplay::BundleWriter;
using gameplay::Joint;
using gameplay::MeshSkin;
using gameplay::Node;
using gameplay::Scene;
using gameplay::test::LogCapture;
using gameplay::models::SkinnedTube;
using Strings = std::vector<std::string>;

namespace
{

const float NO_AMBIENT[3] = {0, 0, 0};
const char* const* const JOINTS = SkinnedTube::JOINTS;

using gameplay::test::fromBytes;
using gameplay::test::topLevelIds;

SkinnedTube tube()
{
    return gameplay::models::skinnedTube(0.25f, 2.0f, 8, 5, "tube", "tubeMesh", "skinned");
}

// The tube's scene: the tube node, then the nodes given (normally its skeleton).
std::string tubeBundle(const SkinnedTube& t, const std::vector<BundleWriter::Node>& others)
{
    BundleWriter w;
    w.addMesh("tubeMesh", t.mesh);
    std::vector<BundleWriter::Node> nodes = {t.node};
    nodes.insert(nodes.end(), others.begin(), others.end());
    w.addScene("s", nodes, "", NO_AMBIENT);
    return w.bytes();
}

// The tube node, or the whole scene, read from the tube's bundle; null after an error.
Node* loadTubeNode(const SkinnedTube& t, const std::vector<BundleWriter::Node>& others)
{
    Bundle* bundle = fromBytes(tubeBundle(t, others));
    Node* node = bundle ? bundle->loadNode("tube") : nullptr;
    if (bundle)
        bundle->release();
    return node;
}

Scene* loadTubeScene(const SkinnedTube& t, const std::vector<BundleWriter::Node>& others)
{
    Bundle* bundle = fromBytes(tubeBundle(t, others));
    Scene* scene = bundle ? bundle->loadScene() : nullptr;
    if (bundle)
        bundle->release();
    return scene;
}

MeshSkin* skinOnNode(Node* node)
{
    return node && node->getModel() ? node->getModel()->getSkin() : nullptr;
}

struct VisitCounter
{
    unsigned int visits = 0;
    bool visit(Node*)
    {
        ++visits;
        return true;
    }
};

class SkinnedBundleTest : public ::testing::Test
{
protected:
    LogCapture log;
};

}

TEST_F(SkinnedBundleTest, JointRecordsGiveJoints)
{
    BundleWriter::Node joint;
    joint.id = "j";
    joint.type = BundleWriter::JOINT;
    BundleWriter::Node top;
    top.id = "top";
    top.children = {joint};
    BundleWriter w;
    w.addScene("s", {top}, "", NO_AMBIENT);
    Bundle* bundle = fromBytes(w.bytes());
    ASSERT_NE(bundle, nullptr);
    Scene* scene = bundle->loadScene();
    ASSERT_NE(scene, nullptr) << log.text();
    Node* j = scene->findNode("j");
    ASSERT_NE(j, nullptr);
    EXPECT_EQ(j->getType(), Node::JOINT);
    EXPECT_EQ(scene->findNode("top")->getType(), Node::NODE);
    scene->release();

    Node* alone = bundle->loadNode("j");
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->getType(), Node::JOINT);
    alone->release();
    bundle->release();
    EXPECT_EQ(log.text(), "");
}

TEST_F(SkinnedBundleTest, LoadingTheTubeNodeBindsTheSkeletonBesideIt)
{
    const SkinnedTube t = tube();
    Node* node = loadTubeNode(t, {t.skeleton});
    ASSERT_NE(node, nullptr) << log.text();
    EXPECT_EQ(log.text(), "");
    MeshSkin* skin = skinOnNode(node);
    ASSERT_NE(skin, nullptr);
    ASSERT_EQ(skin->getJointCount(), 3u);
    const float heights[3] = {0, 1, 2};
    for (unsigned int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        Joint* joint = skin->getJoint(i);
        ASSERT_NE(joint, nullptr);
        EXPECT_STREQ(joint->getId(), JOINTS[i]);
        EXPECT_EQ(joint->getInverseBindPose().m[14], -heights[i]);
        EXPECT_EQ(joint->getTranslationWorld().z, heights[i]) << "the joints keep their hierarchy";
    }
    // The skeleton's top was read through the parent ids, and holds the joints already bound.
    EXPECT_EQ(skin->getRootJoint(), skin->getJoint(0u));
    Node* root = skin->getRootNode();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->getId(), SkinnedTube::SKELETON);
    EXPECT_EQ(root->getFirstChild(), skin->getJoint(0u));
    // At rest every row is the identity's.
    const gameplay::Vector4* rows = skin->getMatrixPalette();
    for (unsigned int i = 0; i < 9; ++i)
        EXPECT_EQ(rows[i], gameplay::Vector4(i % 3 == 0, i % 3 == 1, i % 3 == 2, 0)) << "row " << i;
    node->release();
}

TEST_F(SkinnedBundleTest, ASceneMovesTheSkeletonUnderTheSkin)
{
    const SkinnedTube t = tube();
    Scene* scene = loadTubeScene(t, {t.skeleton});
    ASSERT_NE(scene, nullptr) << log.text();
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(topLevelIds(scene), Strings{"tube"});
    MeshSkin* skin = skinOnNode(scene->findNode("tube"));
    ASSERT_NE(skin, nullptr);
    EXPECT_STREQ(skin->getRootNode()->getId(), SkinnedTube::SKELETON);
    EXPECT_EQ(scene->findNode(JOINTS[2]), skin->getJoint(2u)) << "the scene still reaches the joints";
    scene->release();
}

TEST_F(SkinnedBundleTest, ABindPoseCountOfZeroLeavesThePosesAndTheMaterialCountComesNext)
{
    SkinnedTube t = tube();
    t.node.model.skin.inverseBindPoses.clear();
    t.node.model.materials = {"a", "b"};
    BundleWriter::Node after;
    after.id = "after";
    Scene* scene = loadTubeScene(t, {t.skeleton, after});
    ASSERT_NE(scene, nullptr) << log.text();
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(topLevelIds(scene), (Strings{"tube", "after"}));
    MeshSkin* skin = skinOnNode(scene->findNode("tube"));
    ASSERT_NE(skin, nullptr);
    for (unsigned int i = 0; i < 3; ++i)
    {
        ASSERT_NE(skin->getJoint(i), nullptr);
        EXPECT_TRUE(skin->getJoint(i)->getInverseBindPose().isIdentity()) << i;
    }
    scene->release();
}

TEST_F(SkinnedBundleTest, BadJointStringsLeaveTheirSlotsUnbound)
{
    struct Row
    {
        const char* what;
        unsigned int slot;
        const char* reference;
    };
    const Row rows[] = {
        {"empty", 1, ""},
        {"too short", 1, "#"},
        {"without '#'", 1, "tubeMiddle"},
        {"naming nothing", 1, "#nothing"},
        {"naming a mesh", 1, "#tubeMesh"},
        {"naming a plain node", 1, "#tubeSkeleton"},
        {"joint 0 unbound: no root joint", 0, "#nothing"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        log.clear();
        SkinnedTube t = tube();
        t.node.model.skin.joints[row.slot] = row.reference;
        Node* node = loadTubeNode(t, {t.skeleton});
        ASSERT_NE(node, nullptr) << log.text();
        EXPECT_EQ(log.text(), "");
        MeshSkin* skin = skinOnNode(node);
        ASSERT_NE(skin, nullptr);
        for (unsigned int i = 0; i < 3; ++i)
        {
            if (i == row.slot)
                EXPECT_EQ(skin->getJoint(i), nullptr);
            else
                EXPECT_NE(skin->getJoint(i), nullptr) << i;
        }
        EXPECT_EQ(skin->getRootJoint(), row.slot == 0 ? nullptr : skin->getJoint(0u));
        node->release();
    }
}

namespace
{

const float IDENTITY[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A childless node record, by hand, naming whatever parent id it is given.
void writeBareNode(BundleWriter& w, const std::string& id, uint32_t type, const std::string& parentId)
{
    w.beginObject(id, BundleWriter::NODE);
    w.writeUint(type);
    w.writeMatrix(IDENTITY);
    w.writeString(parentId);
    w.writeUint(0);
    w.writeByte(0);
    w.writeByte(0);
    w.writeString("");
}

// A joint record id with a model on mesh "m" skinned to the joints of those references ("#id").
BundleWriter::Node skinnedJoint(const std::string& id, std::vector<std::string> joints)
{
    BundleWriter::Node joint = gameplay::test::node(id);
    joint.type = BundleWriter::JOINT;
    joint.model.mesh = "m";
    joint.model.skinned = true;
    joint.model.skin.joints = std::move(joints);
    return joint;
}

// A node record "skinned" whose model's skin record is written by skin.
template <typename F>
std::string skinnedByHand(F skin, const std::vector<std::string>& joints = {})
{
    BundleWriter w;
    BundleWriter::Mesh mesh = tube().mesh;
    w.addMesh("m", mesh);
    w.beginObject("skinned", BundleWriter::NODE);
    w.writeUint(BundleWriter::PLAIN_NODE);
    w.writeMatrix(IDENTITY);
    w.writeString("");
    w.writeUint(0);
    w.writeByte(0);
    w.writeByte(0);
    w.writeString("#m");
    w.writeByte(1);
    w.writeMatrix(IDENTITY);
    skin(w);
    for (size_t i = 0; i + 1 < joints.size(); i += 2)
        writeBareNode(w, joints[i], BundleWriter::JOINT, joints[i + 1]);
    return w.bytes();
}

}

TEST_F(SkinnedBundleTest, UnsoundSkinRecordsFailWithTheirMessages)
{
    struct Row
    {
        const char* what;
        std::string bytes;
        Strings errors;
    };
    const Row rows[] = {
        {"a joint count the file cannot hold", skinnedByHand([](BundleWriter& w) { w.writeUint(0xFFFFFFF0u); }),
         {"readMeshSkin -- Failed to load joint count for mesh skin in bundle 'b.gpb'."}},
        {"bind poses the file cannot hold",
         skinnedByHand([](BundleWriter& w) {
             w.writeUint(3);
             for (int i = 0; i < 3; ++i)
                 w.writeString("#a");
             w.writeUint(3);
             w.writeMatrix(IDENTITY);
         }),
         {"readMeshSkin -- Failed to load joint count for mesh skin in bundle 'b.gpb'."}},
        {"no joints", skinnedByHand([](BundleWriter& w) { w.writeUint(0); }),
         {"readMeshSkin -- Invalid joint count (must be greater than 0) for mesh skin in bundle 'b.gpb'."}},
        {"a missing bind pose count",
         skinnedByHand([](BundleWriter& w) {
             w.writeUint(1);
             w.writeString("#a");
         }),
         {"readMeshSkin -- Failed to load number of joint bind poses in bundle 'b.gpb'."}},
        {"parent ids in a cycle",
         skinnedByHand(
             [](BundleWriter& w) {
                 w.writeUint(1);
                 w.writeString("#a");
                 w.writeUint(0);
                 w.writeUint(0);
             },
             {"a", "b", "b", "a"}),
         {"resolveJointReferences -- The parent ids above node 'a' form a cycle in bundle 'b.gpb'."}},
        {"a parent id naming nothing",
         skinnedByHand(
             [](BundleWriter& w) {
                 w.writeUint(1);
                 w.writeString("#a");
                 w.writeUint(0);
                 w.writeUint(0);
             },
             {"a", "gone"}),
         {"resolveJointReferences -- No object with name 'gone' in bundle 'b.gpb'."}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        log.clear();
        Bundle* bundle = fromBytes(row.bytes);
        ASSERT_NE(bundle, nullptr);
        EXPECT_EQ(bundle->loadNode("skinned"), nullptr);
        EXPECT_EQ(log.errors(), row.errors);
        bundle->release();
    }
}

TEST_F(SkinnedBundleTest, SkippingASkinnedModelBuildsNothing)
{
    // The scene's own "tube" takes the place of the record, which is parsed past.
    const SkinnedTube t = tube();
    BundleWriter::Node holder;
    holder.id = "holder";
    holder.children = {t.node};
    BundleWriter w;
    w.addMesh("tubeMesh", t.mesh);
    w.addNode(holder);
    w.addNode(t.skeleton);
    Bundle* bundle = fromBytes(w.bytes());
    ASSERT_NE(bundle, nullptr);
    Scene* scene = Scene::create("s");
    Node* mine = scene->addNode("tube");
    Node* loaded = bundle->loadNode("holder", scene);
    bundle->release();
    ASSERT_NE(loaded, nullptr) << log.text();
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(loaded->getFirstChild(), mine);
    EXPECT_EQ(mine->getModel(), nullptr);
    loaded->release();
    scene->release();
}

TEST_F(SkinnedBundleTest, JointsNestedUnderTheSkinnedNodeKeepItInTheScene)
{
    SkinnedTube t = tube();
    t.node.children = {t.skeleton};
    Bundle* bundle = fromBytes(tubeBundle(t, {}));
    ASSERT_NE(bundle, nullptr);

    Scene* scene = bundle->loadScene();
    ASSERT_NE(scene, nullptr) << log.text();
    EXPECT_EQ(topLevelIds(scene), Strings{"tube"});
    Node* node = scene->findNode("tube");
    MeshSkin* skin = skinOnNode(node);
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->getRootNode(), node);
    EXPECT_EQ(scene->findNode(JOINTS[2]), skin->getJoint(2u));
    EXPECT_EQ(node->findNode(JOINTS[1]), skin->getJoint(1u));
    VisitCounter counter;
    scene->visit(&counter, &VisitCounter::visit);
    EXPECT_EQ(counter.visits, 5u) << "the tube, the skeleton node and three joints, once each";
    scene->release();

    Node* alone = bundle->loadNode("tube");
    ASSERT_NE(alone, nullptr) << log.text();
    EXPECT_EQ(skinOnNode(alone)->getRootNode(), alone);
    EXPECT_EQ(skinOnNode(alone)->getJoint(0u)->getParent()->getParent(), alone);
    alone->release();
    bundle->release();
    EXPECT_EQ(log.text(), "");
}

// Joints that hold the skinned node (the skeleton above it, or the node
// itself a joint of its own skin) are kept by the scene's tree alone: the
// whole tree goes with the scene. Each is in the scene.
TEST_F(SkinnedBundleTest, JointsAboveTheSkinnedNodeGoWithTheScene)
{
    for (bool selfJoint : {false, true})
    {
        SCOPED_TRACE(selfJoint ? "the skinned node is a joint of its skin" : "the skinned node hangs from its skeleton");
        SkinnedTube t = tube();
        std::vector<BundleWriter::Node> others;
        if (selfJoint)
        {
            t.node.type = BundleWriter::JOINT;
            t.node.model.skin.joints = {"#tube", "#tube", "#tube"};
        }
        else
        {
            // The tube below the topmost joint: skeleton { j0 { j1 { j2 { tube } } } }.
            BundleWriter::Node* deepest = &t.skeleton;
            while (!deepest->children.empty())
                deepest = &deepest->children.front();
            deepest->children.push_back(t.node);
            t.node = t.skeleton;
        }
        Scene* scene = loadTubeScene(t, others);
        ASSERT_NE(scene, nullptr) << log.text();
        EXPECT_EQ(log.text(), "");
        Node* tubeNode = scene->findNode("tube");
        MeshSkin* skin = skinOnNode(tubeNode);
        ASSERT_NE(skin, nullptr);
        gameplay::test::Destructions destroyed;
        std::vector<Node*> watched = {tubeNode};
        for (unsigned int i = 0; i < skin->getJointCount(); ++i)
        {
            ASSERT_NE(skin->getJoint(i), nullptr);
            watched.push_back(skin->getJoint(i));
            // The joint asks the tube, which asks its parents: the joint again.
            EXPECT_EQ(skin->getJoint(i)->getScene(), scene) << i;
        }
        EXPECT_EQ(tubeNode->getScene(), scene);
        if (!selfJoint)
            watched.push_back(scene->findNode(SkinnedTube::SKELETON));
        std::sort(watched.begin(), watched.end());
        watched.erase(std::unique(watched.begin(), watched.end()), watched.end());
        for (Node* node : watched)
            destroyed.watch(node);
        scene->release();
        EXPECT_EQ(destroyed.count(), static_cast<int>(watched.size()));
    }
}

namespace
{

// A node record, a joint's when joint, with a model skinned to the joints named ("#id"; none: no model).
BundleWriter::Node skinnedRecord(const char* id, bool joint, std::vector<std::string> joints,
                                 std::vector<BundleWriter::Node> children = {})
{
    BundleWriter::Node n = gameplay::test::node(id, std::move(children));
    n.type = joint ? BundleWriter::JOINT : BundleWriter::PLAIN_NODE;
    if (!joints.empty())
    {
        n.model.mesh = "m";
        n.model.skinned = true;
        n.model.skin.joints = std::move(joints);
    }
    return n;
}

// A bundle of the mesh "m", the node records given and the scene "s" of the nodes given.
std::string recordsAndScene(const std::vector<BundleWriter::Node>& records,
                            const std::vector<BundleWriter::Node>& scene)
{
    BundleWriter w;
    w.addMesh("m", gameplay::test::pointsMesh(3));
    for (const BundleWriter::Node& record : records)
        w.addNode(record);
    w.addScene("s", scene, "", NO_AMBIENT);
    return w.bytes();
}

}

// A skeleton reached through a skin leaves the scene's top level, but only
// while the skinned model's tree is in the scene: skins whose skeletons hold
// each other's models took every one of them out, and the scene came out
// empty. Each node is still reached, once.
TEST_F(SkinnedBundleTest, SkinsWhoseSkeletonsHoldEachOthersModelsLeaveOneOfThemInTheScene)
{
    // A node record of that id and type, skinned to the joints given (none: no model).
    const auto node = [](const char* id, bool joint, std::vector<std::string> skinJoints,
                         std::vector<BundleWriter::Node> children = {}) {
        BundleWriter::Node n;
        n.id = id;
        n.type = joint ? BundleWriter::JOINT : BundleWriter::PLAIN_NODE;
        if (!skinJoints.empty())
        {
            n.model.mesh = "m";
            n.model.skinned = true;
            n.model.skin.joints = std::move(skinJoints);
        }
        n.children = std::move(children);
        return n;
    };
    struct Row
    {
        const char* what;
        std::vector<BundleWriter::Node> nodes;
        Strings top;
        size_t reached;
        std::vector<BundleWriter::Node> outside = {};
    };
    const Row rows[] = {
        {"two joints, each skinned to the other",
         {node("a", true, {"#b"}), node("b", true, {"#a"})},
         {"a"},
         2},
        {"a skeleton holding a model skinned to a joint in the other's tree",
         {node("p", false, {}, {node("j", true, {"#k"})}), node("k", true, {}, {node("m1", false, {"#j"})})},
         {"p"},
         4},
        // b leaves for a's skin, c for b's (reached through b from a); a stays, as c's skin is reached through it.
        {"three skins in a ring", {node("a", true, {"#b"}), node("b", true, {"#c"}), node("c", true, {"#a"})},
         {"a"},
         3},
        // Each skeleton holds a model skinned to the next: all leave, reached from t through the ones before.
        {"skeletons each holding the model of the next",
         {node("t", false, {"#j0"}), node("j0", true, {}, {node("a0", false, {"#j1"})}),
          node("j1", true, {}, {node("a1", false, {"#j2"})}), node("j2", true, {})},
         {"t"},
         6},
        // The record above a joint holds one of the scene's node's id: the scene keeps its node.
        {"a skeleton's top record outside the scene holding a record of the scene's node's id",
         {node("b2", true, {}, {node("c", false, {"#b"})})},
         {"b2"},
         3,
         {node("a2", false, {}, {node("b2", true, {}, {node("b", true, {"#b2"})})})}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        Bundle* bundle = fromBytes(recordsAndScene(row.outside, row.nodes));
        ASSERT_NE(bundle, nullptr);
        Scene* scene = bundle->loadScene();
        bundle->release();
        ASSERT_NE(scene, nullptr) << log.text();
        EXPECT_EQ(log.text(), "");
        EXPECT_EQ(topLevelIds(scene), row.top);
        const gameplay::test::SceneWalks walks = gameplay::test::walkScene(scene);
        EXPECT_EQ(walks.foundNodes, row.reached);
        EXPECT_EQ(walks.visitedNodes, row.reached);
        // The skins keep each other's skeletons alive: the models go first.
        gameplay::test::releaseModels(scene);
        scene->release();
    }
}

// A game lets go of a level by releasing its scene, models and all. Skeletons that hold each other's
// skinned models (the file's own rings, and rings a record read again makes) then go with it, unless
// the game holds a node or a model of the ring: that one is kept whole, skins and all. What the game
// holds keeps what its held references reach, as the scene's release counts them: a ring that only
// hangs above a joint the game's skin holds goes, and the joint leaves it.
TEST_F(SkinnedBundleTest, ReleasingTheSceneFreesSkeletonsHoldingEachOthersModels)
{
    struct Row
    {
        const char* what;
        std::vector<BundleWriter::Node> scene;
        std::vector<BundleWriter::Node> records = {};
        // The node the game may keep; none: the last skinned node the load made.
        const char* kept = nullptr;
    };
    const Row rows[] = {
        {"two skeletons, each holding a model skinned to the other",
         {skinnedRecord("a0", true, {}, {skinnedRecord("ma", false, {"#b0"})}),
          skinnedRecord("b0", true, {}, {skinnedRecord("mb", false, {"#a0"})})}},
        {"two joints, each skinned to the other", {skinnedRecord("a", true, {"#b"}), skinnedRecord("b", true, {"#a"})}},
        {"three skins in a ring",
         {skinnedRecord("a", true, {"#b"}), skinnedRecord("b", true, {"#c"}), skinnedRecord("c", true, {"#a"})}},
        {"a ring outside the scene, held by a skin in it",
         {skinnedRecord("s", false, {"#a1"})},
         {skinnedRecord("a1", true, {"#a2"}), skinnedRecord("a2", true, {"#a1"})}},
        {"a ring whose skins name the other skeleton's joints and their own",
         {skinnedRecord("p", false, {}, {skinnedRecord("j", true, {}, {skinnedRecord("m1", false, {"#k", "#j"})})}),
          skinnedRecord("k", true, {}, {skinnedRecord("m2", false, {"#j", "#k"})})}},
        // The records describe no ring: the second "d" is a plain child of "a", and takes the node "d" read
        // before, whose skin holds "b2", whose skin holds "a" (random scene pair 263).
        {"a child record of an id read before, whose node it takes into a ring",
         {skinnedRecord("b2", true, {"#a"}), skinnedRecord("d", false, {"#b2"}),
          skinnedRecord("a", true, {}, {skinnedRecord("d", false, {})})}},
        {"a child record of an id read before, taking a skinned node into the skeleton its skin leads back to",
         {skinnedRecord("b", false, {"#a2"}), skinnedRecord("a2", true, {}, {skinnedRecord("ab", false, {"#a"})}),
          skinnedRecord("a", true, {}, {skinnedRecord("b", false, {})})}},
        // t's skin holds its root p, the top of the ring: holding t or its model keeps the ring.
        {"a ring holding the root of a skin out of the ring",
         {skinnedRecord("t", false, {"#j"}), skinnedRecord("p", true, {"#q"}, {skinnedRecord("j", true, {})}),
          skinnedRecord("q", true, {"#p"})},
         {},
         "t"},
        // t's skin is rooted at a and holds j, whose parent p is in a ring nothing else holds: the ring goes, and
        // j leaves it, as it leaves a tree no ring holds.
        {"a ring above a joint that a skin out of the ring holds, rooted elsewhere",
         {skinnedRecord("t", false, {"#a", "#j"}), skinnedRecord("a", true, {}),
          skinnedRecord("p", true, {"#q"}, {skinnedRecord("j", true, {})}), skinnedRecord("q", true, {"#p"})},
         {},
         "t"},
        {"skeletons each holding the model of the next, and no ring",
         {skinnedRecord("t", false, {"#j0"}), skinnedRecord("j0", true, {}, {skinnedRecord("a0", false, {"#j1"})}),
          skinnedRecord("j1", true, {})}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        const std::string bytes = recordsAndScene(row.records, row.scene);
        for (const char* held : {"", "node", "model"})
        {
            SCOPED_TRACE(std::string("the game holds: ") + (held[0] ? held : "nothing"));
            Bundle* bundle = fromBytes(bytes);
            ASSERT_NE(bundle, nullptr);
            Scene* scene = bundle->loadScene();
            bundle->release();
            ASSERT_NE(scene, nullptr) << log.text();
            std::vector<Node*> tops;
            for (Node* top = scene->getFirstNode(); top; top = top->getNextSibling())
                tops.push_back(top);
            const std::vector<Node*> made = gameplay::AbandonedNodes::reach(tops);
            // The game keeps a skinned node the load made, or its model.
            Node* kept = nullptr;
            for (Node* node : made)
                kept = skinOnNode(node) && (!row.kept || node->getId() == std::string(row.kept)) ? node : kept;
            ASSERT_NE(kept, nullptr);
            gameplay::Model* keptModel = kept->getModel();
            std::vector<unsigned int> slots;
            for (Node* node : made)
                slots.push_back(skinOnNode(node) ? skinOnNode(node)->getJointCount() : 0);
            // What the game's reference keeps, by the references the engine holds: the node and what it holds,
            // or what the model's skin holds (neither the model's node nor a node above it). A joint keeps its
            // own subtree, not the tree it hangs in.
            std::vector<Node*> start = {kept};
            if (held == std::string("model"))
            {
                start.clear();
                keptModel->addRef();
                const MeshSkin* skin = keptModel->getSkin();
                std::vector<Node*> skinNodes = {skin->getRootNode()};
                for (unsigned int i = 0; i < skin->getJointCount(); ++i)
                    skinNodes.push_back(skin->getJoint(i));
                for (Node* node : skinNodes)
                {
                    bool above = false;
                    for (const Node* n = kept; n && !above; n = n->getParent())
                        above = n == node;
                    if (node && !above)
                        start.push_back(node);
                }
            }
            if (held == std::string("node"))
                kept->addRef();
            std::unordered_set<const Node*> keeps;
            for (Node* node : held[0] ? start : std::vector<Node*>())
            {
                const std::unordered_set<const Node*> nodeKeeps = gameplay::AbandonedNodes::heldBy(nullptr, node);
                keeps.insert(nodeKeeps.begin(), nodeKeeps.end());
            }
            std::vector<Node*> reached;
            for (Node* node : made)
            {
                if (keeps.count(node))
                    reached.push_back(node);
            }
            gameplay::test::Destructions destroyed;
            for (Node* node : made)
                destroyed.watch(node);
            scene->release();
            if (held[0] == '\0')
            {
                EXPECT_EQ(destroyed.count(), static_cast<int>(made.size()));
                continue;
            }
            // What the game holds keeps the rest of its ring, each skin whole.
            if (held == std::string("model"))
            {
                ASSERT_NE(keptModel->getSkin(), nullptr);
                for (unsigned int i = 0; i < keptModel->getSkin()->getJointCount(); ++i)
                    EXPECT_NE(keptModel->getSkin()->getJoint(i), nullptr) << i;
            }
            for (size_t i = 0; i < made.size(); ++i)
            {
                if (std::find(reached.begin(), reached.end(), made[i]) == reached.end())
                    continue;
                EXPECT_EQ(skinOnNode(made[i]) ? skinOnNode(made[i])->getJointCount() : 0, slots[i]) << i;
                for (unsigned int j = 0; skinOnNode(made[i]) && j < slots[i]; ++j)
                    EXPECT_NE(skinOnNode(made[i])->getJoint(j), nullptr) << i << " " << j;
            }
            EXPECT_EQ(destroyed.count(), static_cast<int>(made.size() - reached.size()));
            // The game lets go as the engine's tests do.
            for (Node* node : reached)
                node->addRef();
            gameplay::AbandonedNodes::releaseModels(reached);
            if (held == std::string("model"))
                keptModel->release();
            else
                kept->release();
            for (Node* node : reached)
                node->release();
        }
    }
}

// Skins whose skeletons hold each other's models keep each other alive. A
// load that fails after binding them let go of its scene or node with them
// still holding each other, and they were never freed (the sanitizer build's
// leak check at exit tells).
TEST_F(SkinnedBundleTest, AFailedLoadLetsGoOfSkinsHoldingEachOthersSkeletons)
{
    // The joints a and b, each skinned to the other; with broken, b's skin names c first, whose record names a
    // parent that is not in the file (the skeleton's top is looked for from the first joint). With unrooted,
    // the node e skinned to c (no record: the slot stays unbound and the skin has no root) and a: only its
    // second slot holds the ring, which no search from e reaches.
    const auto ring = [](bool broken, bool unrooted = false) {
        BundleWriter w;
        w.addMesh("m", gameplay::test::pointsMesh(3));
        const BundleWriter::Node a = skinnedJoint("a", {"#b"});
        BundleWriter::Node b = skinnedJoint("b", {"#a"});
        if (broken)
        {
            b.model.skin.joints = {"#c", "#a"};
            writeBareNode(w, "c", BundleWriter::JOINT, "gone");
        }
        std::vector<BundleWriter::Node> nodes = {a, b};
        if (unrooted)
        {
            nodes.push_back(gameplay::test::node("e"));
            nodes.back().model = a.model;
            nodes.back().model.skin.joints = {"#c", "#a"};
        }
        w.addScene("s", nodes, "", NO_AMBIENT);
        return w.bytes();
    };
    gameplay::test::TempDir files;
    files.write("ring.gpb", ring(false));
    files.write("broken.gpb", ring(true));
    files.write("ring.scene", "scene\n{\npath = ring.gpb\nnode lost\n{\nurl = missing.gpb#x\n}\n}\n");
    files.write("unrooted.gpb", ring(false, true));
    files.write("unrooted.scene", "scene\n{\nnode e\n{\nurl = unrooted.gpb#e\n}\nnode lost\n{\nurl = missing.gpb#x\n}\n}\n");
    // The record b2 takes the scene's node c as its child, and holds the ring through its joint a2: b2 cannot go
    // below c, and is no node of the scene.
    {
        BundleWriter w;
        w.addMesh("m", gameplay::test::pointsMesh(3));
        w.addNode(gameplay::test::node("b2", {gameplay::test::node("c"), skinnedJoint("a2", {"#b1"})}));
        w.addNode(skinnedJoint("b1", {"#a2"}));
        files.write("taken.gpb", w.bytes());
    }
    files.write("taken.scene", "scene\n{\nnode c\n{\nnode g\n{\nurl = taken.gpb#b2\n}\n}\n}\n");
    const Strings broken = {"resolveJointReferences -- No object with name 'gone' in bundle 'broken.gpb'."};
    struct Row
    {
        const char* what;
        bool (*fails)();
        Strings errors;
    };
    const Row rows[] = {
        {"the scene of a bundle whose last skin does not bind",
         [] {
             Bundle* bundle = Bundle::create("broken.gpb");
             Scene* scene = bundle->loadScene();
             bundle->release();
             return scene == nullptr;
         },
         broken},
        {"a node of that bundle",
         [] {
             Bundle* bundle = Bundle::create("broken.gpb");
             Node* node = bundle->loadNode("a");
             bundle->release();
             return node == nullptr;
         },
         broken},
        {"a scene file over the ring whose last entry fails",
         [] { return Scene::load("ring.scene") == nullptr; },
         {"applyNodeUrls -- Failed to load GPB file 'missing.gpb' for node stitching."}},
        {"a scene file whose failing entry follows one holding the ring by a skin without a root",
         [] { return Scene::load("unrooted.scene") == nullptr; },
         {"applyNodeUrls -- Failed to load GPB file 'missing.gpb' for node stitching."}},
        {"a scene file whose stitched node holds the ring and cannot go below its parent, which it took",
         [] { return Scene::load("taken.scene") == nullptr; },
         {"addChild -- Node 'g' cannot become a child of 'c', which is itself or one of its descendants."}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        log.clear();
        EXPECT_TRUE(row.fails());
        EXPECT_EQ(log.errors(), row.errors);
    }
}

namespace
{

// The skeleton "r": the root joint "j" with chains of joints "c<k>_<i>" below it, then skins model nodes
// "m<i>" beside them, each skinned to every joint.
std::string sharedSkeletonBundle(unsigned int chains, unsigned int length, unsigned int skins)
{
    BundleWriter::Node root = gameplay::test::node("j");
    root.type = BundleWriter::JOINT;
    std::vector<std::string> joints = {"#j"};
    for (unsigned int k = 0; k < chains; ++k)
    {
        BundleWriter::Node* parent = &root;
        for (unsigned int i = 0; i < length; ++i)
        {
            const std::string id = "c" + std::to_string(k) + "_" + std::to_string(i);
            parent->children.push_back(gameplay::test::node(id));
            parent = &parent->children.back();
            parent->type = BundleWriter::JOINT;
            joints.push_back("#" + id);
        }
    }
    BundleWriter::Node skeleton = gameplay::test::node("r", {root});
    for (unsigned int i = 0; i < skins; ++i)
    {
        BundleWriter::Node model = gameplay::test::node("m" + std::to_string(i));
        model.model.mesh = "mesh";
        model.model.skinned = true;
        model.model.skin.joints = joints;
        skeleton.children.push_back(model);
    }
    BundleWriter w;
    w.addMesh("mesh", gameplay::test::pointsMesh(3));
    w.addNode(skeleton);
    return w.bytes();
}

}

// A skinned node below the root of a skeleton that many skins share, loaded
// by its id: its joints are looked up among the nodes the load read (not
// sought and read through again per joint of each skin), and the skeleton
// comes without the other skinned nodes, whose skins would each be bound in
// turn. Each load reads about the file once.
TEST_F(SkinnedBundleTest, ASkinnedNodeOfASharedSkeletonComesWithItsSkeletonAlone)
{
    struct Row
    {
        const char* what;
        unsigned int chains;
        unsigned int length;
        unsigned int skins;
    };
    const Row rows[] = {
        {"60 skins of 16 joints in a chain", 1, 15, 60},
        {"60 skins of 64 joints in four chains", 4, 16, 60},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        const std::string bytes = sharedSkeletonBundle(row.chains, row.length, row.skins);
        gameplay::test::StreamCounts counts;
        Bundle* bundle = Bundle::create(new gameplay::test::CountingStream(bytes, &counts), "shared.gpb");
        ASSERT_NE(bundle, nullptr);
        for (unsigned int i : {0u, row.skins / 2, row.skins - 1})
        {
            const std::string id = "m" + std::to_string(i);
            SCOPED_TRACE(id);
            counts = gameplay::test::StreamCounts();
            Node* node = bundle->loadNode(id.c_str());
            ASSERT_NE(node, nullptr) << log.text();
            EXPECT_EQ(log.text(), "");
            MeshSkin* skin = skinOnNode(node);
            ASSERT_NE(skin, nullptr);
            for (unsigned int j = 0; j < skin->getJointCount(); ++j)
                EXPECT_NE(skin->getJoint(j), nullptr) << j;
            ASSERT_NE(skin->getRootNode(), nullptr);
            EXPECT_STREQ(skin->getRootNode()->getId(), "r");
            EXPECT_STREQ(skin->getRootJoint()->getId(), "j");
            std::vector<Node*> skeleton(1, skin->getRootNode());
            skin->getRootNode()->findNodes("", skeleton, true, false);
            for (Node* n : skeleton)
                EXPECT_TRUE(n == node || !n->getModel()) << "another skinned node came along: " << n->getId();
            EXPECT_LE(counts.bytes, 2 * bytes.size());
            // A few seeks per record of the file, not one per joint of every skin.
            EXPECT_LE(counts.seeks, 4u * (skin->getJointCount() + row.skins));
            gameplay::test::releaseModels(node);
            node->release();
        }
        bundle->release();
    }
}

// Loading a node by id, a skeleton's record read for a skin may name one of
// the loaded node's nodes as its child. Where the skin then reaches that node
// it stays in the skeleton; where only skins holding each other's trees
// reached it (the loaded node's own skin leads to a skeleton whose record
// took the node carrying that skin), the node was lost to the loaded one and
// never freed. It goes back under its parent, and every node goes with the
// loaded one. The loaded node itself stays a top node for the caller to put
// where it wants: under the record, its skin let go of the skeleton as its
// own model's tree, and lost it once the caller moved the node. A record read
// for a skin that nothing of the loaded node reaches then goes with the load,
// whatever its own skins hold (the sanitizer build sees what stays).
// A scene's skin names a joint whose id a record outside the scene has too: the skeleton's top is looked for
// through that record, which brings a ring of skins holding each other's skeletons that the scene does not
// reach. The scene lets go of them (under the sanitizer build, they leaked).
TEST_F(SkinnedBundleTest, ASceneLetsGoOfRecordsItsSkinsReadAndItDoesNotReach)
{
    BundleWriter w;
    w.addMesh("m", gameplay::test::pointsMesh(3));
    BundleWriter::Node b2 = gameplay::test::node("b2");
    b2.type = BundleWriter::JOINT;
    BundleWriter::Node c = skinnedJoint("c", {"#b2"});
    c.type = BundleWriter::PLAIN_NODE;
    w.addNode(gameplay::test::node("d", {gameplay::test::node("b", {skinnedJoint("a1", {"#a2"})}),
                                         skinnedJoint("a2", {"#a1"})}));
    w.addScene("s", {gameplay::test::node("b", {b2, c})}, "", NO_AMBIENT);
    Bundle* bundle = fromBytes(w.bytes());
    ASSERT_NE(bundle, nullptr);
    Scene* scene = bundle->loadScene();
    bundle->release();
    ASSERT_NE(scene, nullptr) << log.text();
    EXPECT_EQ(topLevelIds(scene), Strings{"b"});
    gameplay::test::releaseModels(scene);
    scene->release();
}

TEST_F(SkinnedBundleTest, ANodeASkeletonsRecordTakesFromTheLoadedNodeStaysWithinItsReach)
{
    const auto record = [](const char* id, bool joint, const char* skinJoint,
                           std::vector<BundleWriter::Node> children = {}) {
        BundleWriter::Node n = gameplay::test::node(id, std::move(children));
        n.type = joint ? BundleWriter::JOINT : BundleWriter::PLAIN_NODE;
        if (skinJoint)
        {
            n.model.mesh = "m";
            n.model.skinned = true;
            n.model.skin.joints = {skinJoint};
        }
        return n;
    };
    struct Row
    {
        const char* what;
        std::vector<BundleWriter::Node> records;
        const char* loaded;
        // The taken node and the parent it ends under.
        const char* taken;
        const char* parent;
        unsigned int nodes;
    };
    const Row rows[] = {
        {"two skins, the second's skeleton taking the node of the first",
         {record("a2", true, "#ab"), record("b2", false, nullptr, {record("d", false, "#a2")}),
          record("ab", true, nullptr, {record("d", false, nullptr)})},
         "b2", "d", "b2", 4},
        {"the skeleton's top taking a child of the skinned node",
         {record("e", false, "#j", {record("t", false, nullptr)}),
          record("r", false, nullptr, {record("t", false, nullptr), record("j", true, nullptr)})},
         "e", "t", "r", 4},
        {"the skeleton's top naming the loaded node, skins holding each other's skeletons",
         {record("a2", true, "#d"),
          record("b2", false, nullptr,
                 {record("b1", false, nullptr, {record("a", false, "#d")}), record("d", true, "#a2")})},
         "b1", "b1", "holder", 5},
        {"the skeleton's top read for the loaded node's own skin, holding a ring of skins it no longer reaches",
         {record("b", false, nullptr,
                 {record("d", true, nullptr, {record("ab", false, "#d")}), record("c1", true, "#b1")}),
          record("b1", true, "#c1")},
         "d", "d", "holder", 2},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        BundleWriter w;
        w.addMesh("m", gameplay::test::pointsMesh(3));
        for (const BundleWriter::Node& r : row.records)
            w.addNode(r);
        Bundle* bundle = fromBytes(w.bytes());
        ASSERT_NE(bundle, nullptr);
        Node* node = bundle->loadNode(row.loaded);
        bundle->release();
        ASSERT_NE(node, nullptr) << log.text();
        EXPECT_EQ(log.text(), "");
        // The caller puts the node where it wants it, as a scene file's entry does.
        Node* holder = Node::create("holder");
        holder->addChild(node);
        node->release();
        std::vector<Node*> reached;
        holder->findNodes("", reached, true, false);
        std::sort(reached.begin(), reached.end());
        reached.erase(std::unique(reached.begin(), reached.end()), reached.end());
        EXPECT_EQ(reached.size(), row.nodes);
        Node* taken = holder->findNode(row.taken, true, true);
        ASSERT_NE(taken, nullptr);
        ASSERT_NE(taken->getParent(), nullptr);
        EXPECT_STREQ(taken->getParent()->getId(), row.parent);
        gameplay::test::Destructions destroyed;
        for (Node* n : reached)
            destroyed.watch(n);
        gameplay::test::releaseModels(holder);
        holder->release();
        EXPECT_EQ(destroyed.count(), static_cast<int>(reached.size()));
    }
}

// Inside a caller's batch the skin hears its node move back out of the
// skeleton that took it only when the batch ends; the load lets go of the
// skeleton's records before then, and the skin must hold them by that time.
TEST_F(SkinnedBundleTest, ALoadIntoASceneKeepsTheSkinsJointsInsideACallersBatch)
{
    BundleWriter w;
    w.addMesh("m", gameplay::test::pointsMesh(3));
    BundleWriter::Node b = gameplay::test::node("b", {gameplay::test::node("c")});
    b.type = BundleWriter::JOINT;
    BundleWriter::Node d = gameplay::test::node("d");
    d.model.mesh = "m";
    d.model.skinned = true;
    d.model.skin.joints = {"#b"};
    w.addNode(b);
    w.addNode(gameplay::test::node("a2", {gameplay::test::node("c", {d})}));
    for (const bool batched : {false, true})
    {
        SCOPED_TRACE(batched ? "inside a batch" : "no batch");
        Bundle* bundle = fromBytes(w.bytes());
        ASSERT_NE(bundle, nullptr);
        Scene* scene = Scene::create("s");
        {
            std::unique_ptr<gameplay::TransformBatch> batch(batched ? new gameplay::TransformBatch() : nullptr);
            Node* node = bundle->loadNode("a2", scene);
            ASSERT_NE(node, nullptr) << log.text();
            scene->addNode(node);
            node->release();
        }
        bundle->release();
        EXPECT_EQ(log.text(), "");
        MeshSkin* skin = skinOnNode(scene->findNode("d"));
        ASSERT_NE(skin, nullptr);
        ASSERT_EQ(skin->getJointCount(), 1u);
        ASSERT_NE(skin->getJoint(0u), nullptr);
        EXPECT_STREQ(skin->getJoint(0u)->getId(), "b");
        EXPECT_EQ(skin->getRootJoint(), skin->getJoint(0u));
        gameplay::test::releaseModels(scene);
        scene->release();
    }
}
