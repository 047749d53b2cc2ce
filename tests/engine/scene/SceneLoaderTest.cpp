#include "scene/Joint.h"
#include "scene/MeshSkin.h"
#include "scene/Model.h"
#include "scene/NodeIndex.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "scene/SceneLoader.h"

#include "BundleWriter.h"
#include "HostileBundles.h"
#include "LogCapture.h"
#include "ProcessReads.h"
#include "RigRecords.h"
#include "SceneIds.h"
#include "SceneLoaderAccess.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using gameplay::BundleWriter;
using gameplay::Node;
using gameplay::Scene;
using gameplay::SceneLoader;
using gameplay::SceneLoaderAccess;
using gameplay::test::TempDir;

namespace
{

const unsigned int ENTRIES = 4000;

std::string id(const char* prefix, unsigned int i)
{
    return prefix + std::to_string(i);
}

// A bundle of top-level nodes p0 to p<count - 1>: the scene "s", or node records outside one.
std::string plainNodes(unsigned int count, bool asScene)
{
    BundleWriter w;
    std::vector<BundleWriter::Node> nodes(count);
    for (unsigned int i = 0; i < count; ++i)
    {
        nodes[i].id = id("p", i);
        if (!asScene)
            w.addNode(nodes[i]);
    }
    const float ambient[3] = {0, 0, 0};
    if (asScene)
        w.addScene("s", nodes, "", ambient);
    return w.bytes();
}

// Entries e0 to e<ENTRIES - 1>, each with a url naming p<i> of the bundle at path.
std::string urlEntries(const std::string& path)
{
    std::string text;
    for (unsigned int i = 0; i < ENTRIES; ++i)
        text += "node " + id("e", i) + "\n{\nurl = " + path + "#" + id("p", i) + "\n}\n";
    return text;
}

// The scene's top level is e0 to e<ENTRIES - 1>, in order.
void expectEntriesInOrder(Scene* scene)
{
    unsigned int i = 0;
    for (Node* node = scene->getFirstNode(); node; node = node->getNextSibling(), ++i)
        ASSERT_EQ(node->getId(), id("e", i));
    EXPECT_EQ(i, ENTRIES);
}

// More bundles than a load keeps open, each a node "n" and a reference table of about 150 KB.
const unsigned int CYCLED_BUNDLES = 40;
const unsigned int CYCLED_URLS = 3 * CYCLED_BUNDLES;

uint64_t writeCycledBundles(TempDir& files)
{
    uint64_t bytes = 0;
    for (unsigned int b = 0; b < CYCLED_BUNDLES; ++b)
    {
        BundleWriter w;
        BundleWriter::Node n;
        n.id = "n";
        n.transform[12] = static_cast<float>(b);
        w.addNode(n);
        // Names of records no url asks for.
        for (unsigned int i = 0; i < 8000; ++i)
            w.addReference(id("unused", i), BundleWriter::MESH, 0);
        bytes += w.bytes().size();
        files.write(id("res/b", b) + ".gpb", w.bytes());
    }
    return bytes;
}

const unsigned int SKINNED_GROUPS = 500;

// A model on "m" skinned to every joint of the rig of joints joints whose top is "j".
BundleWriter::Model skinnedToJ(unsigned int joints = 1)
{
    BundleWriter::Model model;
    model.mesh = "m";
    model.skinned = true;
    model.skin.joints = gameplay::test::jointReferences(gameplay::test::rigJointIds("j", joints));
    model.skin.inverseBindPoses.assign(joints, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    return model;
}

// Records g0 to g<SKINNED_GROUPS - 1> (skinned to "j" as well when skinnedGroups), and a model "skinned"
// skinned to the joint record "j", the top of a rig of joints joints; with holder, the joint record "k" and
// a model "holder" skinned to it.
uint64_t writeSkinnedGroups(TempDir& files, bool skinnedGroups, bool holder = false, unsigned int joints = 1)
{
    std::vector<BundleWriter::Node> records(SKINNED_GROUPS + 2);
    if (holder)
    {
        BundleWriter::Node k;
        k.id = "k";
        k.type = BundleWriter::JOINT;
        BundleWriter::Node held;
        held.id = "holder";
        held.model = skinnedToJ();
        held.model.skin.joints = {"#k"};
        records.push_back(k);
        records.push_back(held);
    }
    for (unsigned int i = 0; i < SKINNED_GROUPS; ++i)
    {
        records[i].id = id("g", i);
        if (skinnedGroups)
            records[i].model = skinnedToJ(joints);
    }
    records[SKINNED_GROUPS] = gameplay::test::rigRecord("j", joints);
    records[SKINNED_GROUPS + 1].id = "skinned";
    records[SKINNED_GROUPS + 1].model = skinnedToJ(joints);
    BundleWriter w;
    w.addMesh("m", gameplay::test::pointsMesh(3));
    for (const BundleWriter::Node& record : records)
        w.addNode(record);
    files.write("res/skins.gpb", w.bytes());
    return w.bytes().size();
}

// The nodes named (or their first children, when below) are skinned to the "j" the search meets first: e0's.
void expectSkinnedToFirstJ(Scene* scene, const std::vector<std::string>& names, bool below)
{
    const gameplay::Joint* first = scene->findNode("e0")->getModel()->getSkin()->getJoint(0u);
    EXPECT_EQ(scene->findNode("j"), first);
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        const Node* node = scene->findNode(name.c_str());
        ASSERT_NE(node, nullptr);
        if (below)
            node = node->getFirstChild();
        ASSERT_NE(node, nullptr);
        ASSERT_NE(node->getModel(), nullptr);
        EXPECT_EQ(node->getModel()->getSkin()->getJoint(0u), first);
    }
}

struct Row
{
    std::string what;
    // Writes the files the scene file names; the bytes written.
    std::function<uint64_t(TempDir&)> write;
    std::string text;
    unsigned int entries;
    std::function<void(Scene*)> check;
    // The walks of the scene: one, and one more for each skeleton that comes into it.
    unsigned int walks = 1;
    // The joints of the rig each skin of the files names, and the bytes of the records over them a url reads
    // besides its own: the rig's records and one skin over them (none for a rig of one joint).
    unsigned int joints = 1;
    uint64_t rigBytes = 0;
};

uint64_t rigBytes(unsigned int joints)
{
    if (joints == 1)
        return 0;
    BundleWriter w;
    w.addNode(gameplay::test::rigRecord("j", joints));
    BundleWriter::Node skinned;
    skinned.id = "skinned";
    skinned.model = skinnedToJ(joints);
    w.addNode(skinned);
    return w.bytes().size();
}

// A main scene of p0 to p<SKINNED_GROUPS - 1>, and an entry whose prefix url reads the skinned records, their
// skins over rigs of joints joints: the start of a row whose entries add a url each for each group.
Row skinnedRecordsRow(unsigned int joints, const char* what)
{
    Row row;
    row.what = what;
    row.write = [joints](TempDir& files) {
        files.write("res/main.gpb", plainNodes(SKINNED_GROUPS, true));
        return writeSkinnedGroups(files, true, false, joints);
    };
    row.text = "path = res/main.gpb\nnode e\n{\nurl = res/skins.gpb#g*\n}\n";
    row.entries = 3 * SKINNED_GROUPS;
    row.joints = joints;
    row.rigBytes = rigBytes(joints);
    return row;
}

// Then main-scene entries p<SKINNED_GROUPS - 1> down to p0, each with a child entry whose url reads a model
// skinned to a rig.
Row reverseOrderRow(unsigned int joints, const char* what)
{
    Row row = skinnedRecordsRow(joints, what);
    for (unsigned int i = SKINNED_GROUPS; i-- > 0;)
        row.text += "node " + id("p", i) + "\n{\nnode m\n{\nurl = res/skins.gpb#skinned\n}\n}\n";
    row.check = [](Scene* scene) { expectSkinnedToFirstJ(scene, {"p0", id("p", SKINNED_GROUPS - 1)}, true); };
    return row;
}

// Then pairs of top-level entries: a url naming the main scene's p<i>, which moves that node, and a url reading
// a model skinned to a rig.
Row afterMovesRow(unsigned int joints, const char* what)
{
    Row row = skinnedRecordsRow(joints, what);
    for (unsigned int i = 0; i < SKINNED_GROUPS; ++i)
        row.text += "node " + id("a", i) + "\n{\nurl = res/main.gpb#" + id("p", i) + "\n}\nnode " + id("b", i) +
                    "\n{\nurl = res/skins.gpb#skinned\n}\n";
    row.check = [](Scene* scene) {
        EXPECT_EQ(scene->findNode("p0"), nullptr) << "handed back as a0";
        expectSkinnedToFirstJ(scene, {"b0", id("b", SKINNED_GROUPS - 1)}, false);
    };
    return row;
}

// Scene files whose entries cost a few nodes each of the scene's index (at most one walk of the scene, and a
// few nodes placed by a climb per entry), and the bytes of their own records. Each of these took the square
// of the file: the index made again or its nodes ordered anew per entry, or a reference table read per url.
TEST(SceneLoaderTest, EachEntryCostsAFewNodesOfTheIndexAndTheBytesOfItsRecords)
{
    const Row rows[] = {
        {"entries naming the main bundle's nodes by its path (every index was made again per entry)",
         [](TempDir& files) {
             files.write("res/main.gpb", plainNodes(ENTRIES, true));
             return uint64_t(0);
         },
         "path = res/main.gpb\n" + urlEntries("res/main.gpb"), ENTRIES, expectEntriesInOrder},
        {"entries naming nodes of another bundle that the main scene has by the same ids",
         [](TempDir& files) {
             files.write("res/main.gpb", plainNodes(ENTRIES, true));
             files.write("res/other.gpb", plainNodes(ENTRIES, false));
             return uint64_t(0);
         },
         "path = res/main.gpb\n" + urlEntries("res/other.gpb"), ENTRIES, expectEntriesInOrder},
        {"urls taking turns over more bundles than stay open (each url read its bundle's table again)",
         writeCycledBundles,
         [] {
             std::string text;
             for (unsigned int i = 0; i < CYCLED_URLS; ++i)
                 text += "node " + id("e", i) + "\n{\nurl = " + id("res/b", i % CYCLED_BUNDLES) + ".gpb#n\n}\n";
             return text;
         }(),
         CYCLED_URLS,
         [](Scene* scene) {
             EXPECT_EQ(scene->getNodeCount(), CYCLED_URLS);
             for (unsigned int i : {0u, CYCLED_BUNDLES, CYCLED_URLS - 1})
                 EXPECT_EQ(scene->findNode(id("e", i).c_str())->getTranslation().x,
                           static_cast<float>(i % CYCLED_BUNDLES));
         }},
        {"entries with a nested w, each followed by a top-level entry w (all nodes of w were ordered per entry)",
         [](TempDir&) { return uint64_t(0); },
         [] {
             std::string text;
             for (unsigned int i = 0; i < ENTRIES; ++i)
                 text += "node " + id("p", i) + "\n{\nnode w\n{\n}\n}\nnode w\n{\ntranslate = 1, 0, 0\n}\n";
             return text;
         }(),
         ENTRIES,
         [](Scene* scene) {
             EXPECT_EQ(scene->getNodeCount(), ENTRIES);
             EXPECT_EQ(scene->findNode("w")->getParent(), scene->findNode("p0"));
             EXPECT_EQ(scene->findNode("w")->getTranslation().x, static_cast<float>(ENTRIES))
                 << "every top-level entry w finds the first";
             EXPECT_EQ(scene->findNode("p1")->getFirstChild()->getTranslation().x, 0.0f);
         }},
        {"a url into a bundle with skins below each node of a prefix url (each joint's lookup walked the scene)",
         [](TempDir& files) { return writeSkinnedGroups(files, false); },
         "node e\n{\nurl = res/skins.gpb#g*\nnode m\n{\nurl = res/skins.gpb#skinned\n}\n}\n",
         // A url for each record of the prefix, and one below each node it gives.
         2 * SKINNED_GROUPS,
         [](Scene* scene) {
             for (unsigned int i : {0u, SKINNED_GROUPS - 1})
             {
                 const Node* m = scene->findNode(id("e", i).c_str())->getFirstChild();
                 ASSERT_NE(m, nullptr);
                 EXPECT_STREQ(m->getId(), "m");
                 EXPECT_NE(m->getModel(), nullptr);
             }
         }},
        {"the same with each node of the prefix skinned to a \"j\" of its own, which only its skin reaches (each "
         "joint's lookup ordered every \"j\")",
         [](TempDir& files) { return writeSkinnedGroups(files, true); },
         "node e\n{\nurl = res/skins.gpb#g*\nnode m\n{\nurl = res/skins.gpb#skinned\n}\n}\n", 2 * SKINNED_GROUPS,
         [](Scene* scene) {
             // Every m is skinned to the "j" the search meets first: e0's.
             const gameplay::Joint* first = scene->findNode("e0")->getModel()->getSkin()->getJoint(0u);
             EXPECT_EQ(scene->findNode("j"), first);
             for (unsigned int i : {0u, 1u, SKINNED_GROUPS - 1})
             {
                 const Node* e = scene->findNode(id("e", i).c_str());
                 ASSERT_NE(e->getModel(), nullptr);
                 EXPECT_EQ(e->getModel()->getSkin()->getJoint(0u)->getId(), std::string("j"));
                 EXPECT_NE(e->getModel()->getSkin()->getJoint(0u), i == 0 ? nullptr : first) << "a j of its own";
                 const Node* m = e->getFirstChild();
                 ASSERT_NE(m, nullptr);
                 ASSERT_NE(m->getModel(), nullptr);
                 EXPECT_EQ(m->getModel()->getSkin()->getJoint(0u), first);
             }
         }},
        // Each url below looks "j" up just after a change that moves the first j's skeleton or other nodes:
        // every answer was found again, and each lookup ordered every "j" through the skins.
        reverseOrderRow(1, "urls reading a skinned model below main-scene entries in reverse order, after the "
                           "skinned records (each new skin leads into the first j's skeleton before every skin "
                           "noted for it)"),
        {"urls reading a skinned model below the entry of a skeleton a skin leads into, after the skinned records",
         [](TempDir& files) { return writeSkinnedGroups(files, true, true); },
         [] {
             std::string text = "node e\n{\nurl = res/skins.gpb#g*\n}\nnode h\n{\nurl = res/skins.gpb#holder\n}\n"
                                "node k\n{\n";
             for (unsigned int i = 0; i < SKINNED_GROUPS; ++i)
                 text += "node " + id("m", i) + "\n{\nurl = res/skins.gpb#skinned\n}\n";
             return text + "}\n";
         }(),
         2 * SKINNED_GROUPS,
         [](Scene* scene) {
             EXPECT_EQ(scene->findNode("k")->getChildCount(), SKINNED_GROUPS);
             expectSkinnedToFirstJ(scene, {"m0", id("m", SKINNED_GROUPS - 1)}, false);
         },
         2},
        afterMovesRow(1, "urls reading a skinned model after urls moving main-scene nodes, after the skinned "
                         "records"),
        // The same with rigs of an ordinary character's size: a change that moves a rig's nodes is not one that
        // moves too many to mark their answers (each url's lookups ordered every copy of each joint's id).
        reverseOrderRow(71, "the same in reverse order, the skins over rigs of 71 joints"),
        reverseOrderRow(200, "the same in reverse order, the skins over rigs of 200 joints"),
        afterMovesRow(71, "the same after urls moving main-scene nodes, the skins over rigs of 71 joints"),
        afterMovesRow(200, "the same after urls moving main-scene nodes, the skins over rigs of 200 joints"),
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        gameplay::test::LogCapture log;
        TempDir files;
        const std::string text = "scene s\n{\n" + row.text + "}\n";
        const uint64_t written = row.write(files) + text.size();
        files.write("s.scene", text);
        uint64_t walks = 0;
        uint64_t places = 0;
        uint64_t walkedNodes = 0;
        const uint64_t before = gameplay::test::bytesReadByProcess();
        Scene* scene = SceneLoaderAccess::load("s.scene", &walks, &places, &walkedNodes);
        const uint64_t read = gameplay::test::bytesReadByProcess() - before;
        ASSERT_NE(scene, nullptr) << log.text();
        EXPECT_TRUE(log.messages().empty()) << log.text();
        row.check(scene);
        EXPECT_LE(walks, row.walks);
        EXPECT_LE(places, 4u * row.entries);
        // The scene's walk, and a walk of each parent entry's node below it: the rigs' nodes too.
        EXPECT_LE(walkedNodes, 4u * row.entries * row.joints) << "walked nodes";
        // A url opens its bundle again at most: its header and its records, a buffer or two of the C library.
        EXPECT_LE(read, written + (16384u + row.rigBytes) * row.entries);
        gameplay::test::releaseModels(scene);
        scene->release();
    }
}

}
