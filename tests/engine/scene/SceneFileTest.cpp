#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/MeshSkin.h"
#include "scene/Model.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "scene/SceneLoader.h"

#include "BundleWriter.h"
#include "HostileBundles.h"
#include "LogCapture.h"
#include "MathExpect.h"
#include "SceneIds.h"
#include "SceneLoaderAccess.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <string>
#include <vector>

// Scene files read through Scene::load, over bundles made with the bundle
// writer. There is no GL context here, so these files use no materials
// (the GL tests draw those).

using gameplay::BundleWriter;
using gameplay::Camera;
using gameplay::Light;
using gameplay::Node;
using gameplay::Scene;
using gameplay::Vector3;
using gameplay::test::LogCapture;
using gameplay::test::TempDir;
using Strings = std::vector<std::string>;

namespace
{

BundleWriter::Node placed(const std::string& id, float x, std::vector<BundleWriter::Node> children = {})
{
    BundleWriter::Node node;
    node.id = id;
    node.transform[12] = x;
    node.children = std::move(children);
    return node;
}

// Every node's id, depth first, children after their parent.
void collectIds(Node* first, Strings& ids)
{
    for (Node* n = first; n; n = n->getNextSibling())
    {
        ids.push_back(n->getId());
        collectIds(n->getFirstChild(), ids);
    }
}

Strings allIds(Scene* scene)
{
    Strings ids;
    collectIds(scene->getFirstNode(), ids);
    return ids;
}

class SceneFileTest : public ::testing::Test
{
protected:
    // The main bundle holds car (x 1) with a child seat, #car (x 2) and the pines; car.gpb a van
    // (x 10) and a car (x 20); parts.gpb three wheels and a mesh whose id also begins with "wheel".
    SceneFileTest()
    {
        const float ambient[3] = {0, 0, 0};
        BundleWriter main;
        main.addScene("main", {placed("car", 1, {placed("seat", 0)}), placed("#car", 2), placed("pine1", 3),
                               placed("pine2", 4), placed("pineBig", 5)},
                      "", ambient);
        files.write("res/main.gpb", main.bytes());

        BundleWriter car;
        car.addNode(placed("van", 10));
        car.addNode(placed("car", 20));
        files.write("res/car.gpb", car.bytes());

        BundleWriter parts;
        parts.addNode(placed("wheel1", 1));
        BundleWriter::Mesh mesh;
        mesh.elements = {{1, 3}};
        mesh.vertices = {0, 0, 0};
        parts.addMesh("wheelMesh", mesh);
        parts.addNode(placed("wheel2", 2));
        parts.addNode(placed("wheelCap", 3));
        files.write("res/parts.gpb", parts.bytes());
    }

    // Writes the text as s.scene and loads it.
    Scene* load(const std::string& text)
    {
        files.write("s.scene", text);
        return Scene::load("s.scene");
    }

    // A scene over the main bundle with these node namespaces.
    Scene* loadOverMain(const std::string& nodes)
    {
        return load("scene\n{\npath = res/main.gpb\n" + nodes + "\n}\n");
    }

    // The same, expected to log nothing and to hold these ids depth first; null when it does not load.
    Scene* loadOverMainExpecting(const std::string& nodes, const Strings& ids)
    {
        log.clear();
        Scene* scene = loadOverMain(nodes);
        EXPECT_NE(scene, nullptr) << log.text();
        if (!scene)
            return nullptr;
        EXPECT_TRUE(log.messages().empty()) << log.text();
        EXPECT_EQ(allIds(scene), ids);
        return scene;
    }

    // The scene s of these node namespaces over the main bundle res/rig.gpb (main; none when it is empty),
    // expected to log nothing.
    Scene* loadOverRig(const std::string& main, const std::string& nodes)
    {
        log.clear();
        std::string text = "scene s\n{\n";
        if (!main.empty())
        {
            files.write("res/rig.gpb", main);
            text += "path = res/rig.gpb\n";
        }
        Scene* scene = load(text + nodes + "}\n");
        EXPECT_TRUE(log.messages().empty()) << log.text();
        return scene;
    }

    LogCapture log;
    TempDir files;
};

}

TEST_F(SceneFileTest, NodeUrlsFindTheirNodesInTheMainSceneOrBringThemFromBundles)
{
    struct Row
    {
        const char* url;
        Strings ids;             // every node of the scene, depth first
        float racerX;            // where the node "racer" stands, when there is one
    };
    const Row rows[] = {
        // From another bundle: its node, renamed, at the top level.
        {"res/car.gpb#van", {"car", "seat", "#car", "pine1", "pine2", "pineBig", "racer"}, 10},
        // A node the scene has already is taken from the scene, not read.
        {"res/car.gpb#car", {"racer", "seat", "#car", "pine1", "pine2", "pineBig"}, 1},
        // No '.': a node of the main scene, renamed where it is.
        {"car", {"racer", "seat", "#car", "pine1", "pine2", "pineBig"}, 1},
        {"#car", {"car", "seat", "racer", "pine1", "pine2", "pineBig"}, 2},
        // By prefix from a bundle: node references only, each renamed after the rest of its id.
        {"res/parts.gpb#wheel*", {"car", "seat", "#car", "pine1", "pine2", "pineBig", "racer1", "racer2", "racerCap"},
         0},
        {"pine*", {"car", "seat", "#car", "racer1", "racer2", "racerBig"}, 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.url);
        log.clear();
        Scene* scene = loadOverMain(std::string("node racer\n{\nurl = ") + row.url + "\n}\n");
        ASSERT_NE(scene, nullptr) << log.text();
        EXPECT_TRUE(log.messages().empty()) << log.text();
        EXPECT_EQ(allIds(scene), row.ids);
        if (Node* racer = scene->findNode("racer"))
        {
            EXPECT_EQ(racer->getTranslation().x, row.racerX);
        }
        scene->release();
    }
}

TEST_F(SceneFileTest, TheLastUrlCountsAndChildNamespacesLookUnderTheirParentsNode)
{
    Scene* scene = loadOverMain("node racer\n{\nurl = pine1\nurl = car\nnode seat\n{\ntranslate = 0, 5, 0\n}\n"
                                "node mirror\n{\n}\n}\n");
    ASSERT_NE(scene, nullptr) << log.text();
    EXPECT_EQ(allIds(scene), (Strings{"racer", "seat", "mirror", "#car", "pine1", "pine2", "pineBig"}));
    EXPECT_EQ(scene->findNode("seat")->getTranslation().y, 5.0f);
    EXPECT_EQ(scene->findNode("mirror")->getParent(), scene->findNode("racer"));
    scene->release();
}

// A child entry stands for a node below each node of its parent entry: with
// a url, each of them gets the node the url names (the url was used for the
// first alone, and the others got an empty node of the child's id).
TEST_F(SceneFileTest, AChildEntrysUrlIsAppliedBelowEveryNodeOfItsParentEntry)
{
    struct Row
    {
        const char* what;
        const char* nodes;
        Strings ids; // every node of the scene, depth first
    };
    const Row rows[] = {
        {"below each node a prefix finds in the main scene",
         "node tree\n{\nurl = pine*\nnode lamp\n{\nurl = res/car.gpb#van\n}\n}\n",
         {"car", "seat", "#car", "tree1", "lamp", "tree2", "lamp", "treeBig", "lamp"}},
        {"below each node a prefix brings from a bundle",
         "node w\n{\nurl = res/parts.gpb#wheel*\nnode lamp\n{\nurl = res/car.gpb#van\n}\n}\n",
         {"car", "seat", "#car", "pine1", "pine2", "pineBig", "w1", "lamp", "w2", "lamp", "wCap", "lamp"}},
        // The child entry's nodes gather over the trees: its own child goes below each of them once, not again
        // at every later tree (three bulbs below the first lamp, moved three times).
        {"a grandchild with a url below each child node once",
         "node tree\n{\nurl = pine*\nnode lamp\n{\nurl = res/car.gpb#van\nnode bulb\n{\nurl = res/parts.gpb#wheel1\n"
         "translate = 0, 1, 0\n}\n}\n}\n",
         {"car", "seat", "#car", "tree1", "lamp", "bulb", "tree2", "lamp", "bulb", "treeBig", "lamp", "bulb"}},
        {"a grandchild without a url below each child node once",
         "node tree\n{\nurl = pine*\nnode lamp\n{\nurl = res/car.gpb#van\nnode bulb\n{\ntranslate = 0, 1, 0\n}\n}\n}\n",
         {"car", "seat", "#car", "tree1", "lamp", "bulb", "tree2", "lamp", "bulb", "treeBig", "lamp", "bulb"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        Scene* scene = loadOverMainExpecting(row.nodes, row.ids);
        if (!scene)
            continue;
        std::vector<Node*> lamps;
        scene->findNodes("lamp", lamps, true, true);
        for (Node* lamp : lamps)
            EXPECT_EQ(lamp->getTranslation().x, 10.0f) << "the van below " << lamp->getParent()->getId();
        std::vector<Node*> bulbs;
        scene->findNodes("bulb", bulbs, true, true);
        for (Node* bulb : bulbs)
            EXPECT_EQ(bulb->getTranslation().y, 1.0f) << "the bulb below " << bulb->getParent()->getParent()->getId();
        scene->release();
    }
}

TEST_F(SceneFileTest, WithoutAMainBundleTheSceneIsBuiltFromTheFileAlone)
{
    for (const char* path : {"", "path = res/none.gpb\n"})
    {
        SCOPED_TRACE(path);
        log.clear();
        Scene* scene = load(std::string("scene level\n{\n") + path + "node a\n{\nnode b\n{\n}\n}\nnode c\n{\n}\n}\n");
        ASSERT_NE(scene, nullptr) << log.text();
        EXPECT_TRUE(log.messages().empty()) << log.text();
        EXPECT_STREQ(scene->getId(), "level");
        EXPECT_EQ(allIds(scene), (Strings{"a", "b", "c"}));
        scene->release();
    }
}

TEST_F(SceneFileTest, TransformsAddToWhatTheBundleGave)
{
    Scene* scene = loadOverMain("node racer\n{\nurl = res/car.gpb#van\nscale = 2, 3, 4\nrotate = 0, 0, 1, 90\n"
                                "translate = 1, 2, 3\n}\nnode pine2\n{\ntranslate = 0, 0, 1\ntranslate = 0, 0, 1\n}\n");
    ASSERT_NE(scene, nullptr) << log.text();
    Node* racer = scene->findNode("racer");
    gameplay::test::expectVector(Vector3(11, 2, 3), racer->getTranslation());
    gameplay::test::expectVector(Vector3(2, 3, 4), racer->getScale());
    // The matrix's right vector carries the x scale of 2.
    gameplay::test::expectVector(Vector3(0, 2, 0), racer->getRightVector());
    gameplay::test::expectVector(Vector3(4, 0, 2), scene->findNode("pine2")->getTranslation());
    scene->release();
}

TEST_F(SceneFileTest, CamerasLightsTagsAndTheScenesKeys)
{
    files.write("res/views.objects", "camera wide\n{\ntype = PERSPECTIVE\nfieldOfView = 70\n}\n"
                                     "camera narrow\n{\ntype = PERSPECTIVE\nfieldOfView = 20\n}\n");
    files.write("res/lamp.light", "light\n{\ntype = POINT\ncolor = 1, 0, 0\nrange = 5\n}\n");
    Scene* scene = load("scene\n{\nactiveCamera = b\nambientColor = 0.5, 0.25, 0.125\n"
                        "node a\n{\ncamera = res/views.objects#wide\nlight = res/lamp.light\n"
                        "tags\n{\nteam = red\nteam = blue\nfast = yes\n}\n}\n"
                        "node b\n{\ncamera = res/views.objects#narrow\n"
                        "light spot\n{\ntype = SPOT\ncolor = 0, 1, 0\nrange = 9\ninnerAngle = 10\nouterAngle = 20\n}\n}\n"
                        "}\n");
    ASSERT_NE(scene, nullptr) << log.text();
    EXPECT_TRUE(log.messages().empty()) << log.text();
    Node* a = scene->findNode("a");
    Node* b = scene->findNode("b");
    ASSERT_NE(a->getCamera(), nullptr);
    EXPECT_EQ(a->getCamera()->getFieldOfView(), 70.0f);
    ASSERT_NE(b->getCamera(), nullptr);
    EXPECT_EQ(b->getCamera()->getFieldOfView(), 20.0f);
    EXPECT_EQ(scene->getActiveCamera(), b->getCamera());
    ASSERT_NE(a->getLight(), nullptr);
    EXPECT_EQ(a->getLight()->getLightType(), Light::POINT);
    EXPECT_EQ(a->getLight()->getRange(), 5.0f);
    ASSERT_NE(b->getLight(), nullptr);
    EXPECT_EQ(b->getLight()->getLightType(), Light::SPOT);
    EXPECT_STREQ(a->getTag("team"), "blue");
    EXPECT_STREQ(a->getTag("fast"), "yes");
    EXPECT_FALSE(b->hasTag("team"));
    gameplay::test::expectVector(Vector3(0.5f, 0.25f, 0.125f), scene->getAmbientColor(), 0);
    scene->release();
}

TEST_F(SceneFileTest, TagsGoOnEveryNodeOfAPrefixMatch)
{
    Scene* scene = loadOverMain("node tree\n{\nurl = pine*\ntags\n{\nkind = scenery\n}\n}\n");
    ASSERT_NE(scene, nullptr) << log.text();
    std::vector<Node*> trees;
    EXPECT_EQ(scene->findNodes("tree", trees, true, false), 3u);
    for (Node* tree : trees)
        EXPECT_STREQ(tree->getTag("kind"), "scenery") << tree->getId();
    scene->release();
}

namespace
{

// A joint record, or a plain one when joint is false, with these children and a model on mesh "m" skinned to
// the joints named (none: no model).
BundleWriter::Node record(const std::string& id, bool joint, Strings skin = {},
                          std::vector<BundleWriter::Node> children = {})
{
    BundleWriter::Node node = placed(id, 0, std::move(children));
    node.type = joint ? BundleWriter::JOINT : BundleWriter::PLAIN_NODE;
    if (!skin.empty())
    {
        node.model.mesh = "m";
        node.model.skinned = true;
        for (const std::string& joint : skin)
            node.model.skin.joints.push_back("#" + joint);
    }
    return node;
}

// A bundle of these records and the scene "s" of these top-level nodes (none when empty), beside mesh "m".
std::string recordsBundle(const std::vector<BundleWriter::Node>& records, const std::vector<BundleWriter::Node>& scene)
{
    BundleWriter w;
    w.addMesh("m", gameplay::test::pointsMesh(3));
    for (const BundleWriter::Node& r : records)
        w.addNode(r);
    const float ambient[3] = {0, 0, 0};
    if (!scene.empty())
        w.addScene("s", scene, "", ambient);
    return w.bytes();
}

// A bundle of these records, beside mesh "m"; as the scene "s" when asScene.
std::string recordsBundle(const std::vector<BundleWriter::Node>& records, bool asScene = false)
{
    const std::vector<BundleWriter::Node> none;
    return asScene ? recordsBundle(none, records) : recordsBundle(records, none);
}

}

TEST_F(SceneFileTest, ErrorsFailTheLoadAndReleaseThePartlyBuiltScene)
{
    files.write("res/m.material", "material paint\n{\n}\n");
    files.write("res/bad.animation", "animation\n{\n}\n");
    files.write("res/ring.gpb",
                recordsBundle({record("c1", false, {},
                                      {record("a2", true, {},
                                              {record("d", false, {"c1"}), record("ab", true, {"a"})})}),
                               record("a", true, {"a2", "x"}), record("x", true, {}, {record("x", false)})}));
    struct Row
    {
        const char* what;
        std::string text;
        Strings errors;
    };
    const auto over = [](const std::string& nodes) {
        return "scene gone\n{\npath = res/main.gpb\n" + nodes + "\n}\n";
    };
    const Row rows[] = {
        {"an unknown key", over("node car\n{\ncolour = red\n}\n"),
         {"parseNode -- Unsupported node property: colour = red"}},
        {"an unknown namespace in a node", over("node car\n{\nmesh m\n{\n}\n}\n"),
         {"parseNode -- Unsupported child namespace 'mesh' of 'node' namespace."}},
        {"a node without an id", over("node\n{\n}\n"),
         {"buildReferenceTables -- Attempting to load a node without an ID."}},
        {"an unknown namespace in the scene", over("level\n{\n}\n"),
         {"buildReferenceTables -- Unsupported child namespace (of 'scene'): level"}},
        {"no scene", "node a\n{\n}\n",
         {"loadInternal -- Failed to load scene from properties object: must be non-null object and have namespace "
          "equal to 'scene'."}},
        {"an animations child that is no animation", over("animations\n{\nclip c\n{\n}\n}\n"),
         {"buildReferenceTables -- Unsupported child namespace (of 'animations'): clip"}},
        {"an animation without an id", over("animations\n{\nanimation\n{\nurl = a.animation\ntarget = car\n}\n}\n"),
         {"buildReferenceTables -- Attempting to load an animation without an ID."}},
        {"an animation without a url", over("animations\n{\nanimation slide\n{\ntarget = car\n}\n}\n"),
         {"buildReferenceTables -- Attempting to load animation 'slide' without a URL."}},
        {"an animation without a target", over("animations\n{\nanimation slide\n{\nurl = a.animation\n}\n}\n"),
         {"buildReferenceTables -- Attempting to load animation 'slide' without a target."}},
        {"an animation of a node the scene lacks",
         over("animations\n{\nanimation slide\n{\nurl = a.animation\ntarget = truck\n}\n}\n"),
         {"createAnimations -- Attempting to create an animation targeting node 'truck', which does not exist in "
          "the scene."}},
        {"an animation url that does not load",
         over("animations\n{\nanimation slide\n{\nurl = res/none.animation\ntarget = car\n}\n}\n"),
         {"createAnimations -- The referenced animation data at url 'res/none.animation' failed to load."}},
        {"an animation its file does not define",
         over("animations\n{\nanimation slide\n{\nurl = res/bad.animation\ntarget = car\n}\n}\n"),
         {"createAnimation -- Attribute 'property' must be specified for an animation."}},
        {"a material on a node without a model", over("node car\n{\nmaterial = res/m.material#paint\n}\n"),
         {"applyNodeProperty -- Attempting to set a material on node 'car', which has no model."}},
        {"an object url that is no file", over("node car\n{\nmaterial = paint\n}\n"),
         {"applyNodeProperty -- The referenced node data at url 'paint' failed to load."}},
        {"a url into a missing file", over("node car\n{\nlight = res/none.light#l\n}\n"),
         {"applyNodeProperty -- The referenced node data at url 'res/none.light#l' failed to load."}},
        {"a missing bundle", over("node car\n{\nurl = res/none.gpb#car\n}\n"),
         {"applyNodeUrls -- Failed to load GPB file 'res/none.gpb' for node stitching."}},
        {"a node a bundle lacks", over("node car\n{\nurl = res/car.gpb#truck\n}\n"),
         {"seekTo -- No object with name 'truck' in bundle 'res/car.gpb'.",
          "applyNodeUrls -- Could not load node 'truck' from GPB file 'res/car.gpb'."}},
        {"a prefix a bundle lacks", over("node car\n{\nurl = res/parts.gpb#tyre*\n}\n"),
         {"applyNodeUrls -- Could not find any nodes matching 'tyre' in GPB file 'res/parts.gpb'."}},
        {"a lone asterisk", over("node car\n{\nurl = *\n}\n"),
         {"applyNodeUrls -- Could not find node '*' in main scene GPB file."}},
        {"a prefix the main scene lacks", over("node car\n{\nurl = oak*\n}\n"),
         {"applyNodeUrls -- Could not find any nodes matching 'oak' in main scene GPB file."}},
        // The load's records, whose skins hold each other's trees, go too (they leaked).
        {"a skin's joint whose record contains itself, after records whose skins hold each other's trees",
         over("node e1\n{\nurl = res/ring.gpb#d\n}\n"),
         {"readNode -- Node 'x' cannot be a child of 'x': its record contains that one in bundle 'res/ring.gpb'.",
          "applyNodeUrls -- Could not load node 'd' from GPB file 'res/ring.gpb'."}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        log.clear();
        EXPECT_EQ(load(row.text), nullptr);
        EXPECT_EQ(log.errors(), row.errors);
        EXPECT_EQ(Scene::getScene("main"), nullptr);
        EXPECT_EQ(Scene::getScene("gone"), nullptr);
    }
}

TEST_F(SceneFileTest, AMainBundleWithoutAScene)
{
    files.write("res/empty.gpb", BundleWriter().bytes());
    EXPECT_EQ(load("scene\n{\npath = res/empty.gpb\n}\n"), nullptr);
    EXPECT_EQ(log.errors(), Strings{"loadScene -- Failed to load scene from bundle; bundle contains no scene "
                                    "objects."});
    EXPECT_EQ(log.warnings(), (Strings{"loadMainSceneData -- Failed to load scene from 'res/empty.gpb'.",
                                       "loadInternal -- Failed to load main scene from bundle."}));
}

// The path resolves beside the scene file too, and a url selects a namespace of the file.
TEST_F(SceneFileTest, ThePathIsFoundBesideTheFileAndTheUrlPicksTheScene)
{
    files.write("levels/one.scene", "scene first\n{\n}\nscene second\n{\npath = ../res/main.gpb\n"
                                    "node pine1\n{\ntranslate = 0, 1, 0\n}\n}\n");
    Scene* scene = Scene::load("levels/one.scene#second");
    ASSERT_NE(scene, nullptr) << log.text();
    EXPECT_STREQ(scene->getId(), "main");
    EXPECT_EQ(scene->findNode("pine1")->getTranslation().y, 1.0f);
    scene->release();
}

// The node entries find what a walk of the scene finds at that moment, with
// the nodes the file made, renamed and stitched before them: the scene's
// top-level nodes first, then a top-level node's subtree after another, a
// node's children before what is below them. Each row's last entry moves
// its node up by 7.
TEST_F(SceneFileTest, EntriesFindTheFirstNodeOfTheirIdInTheScenesOrder)
{
    struct Row
    {
        const char* what;
        const char* nodes;
        Strings ids;       // every node of the scene, depth first
        std::string moved; // the node moved up, and its parent's id ("" at the top level)
    };
    const Row rows[] = {
        {"a child the file made after the bundle's nested one",
         "node a\n{\nnode seat\n{\n}\n}\nnode seat\n{\ntranslate = 0, 7, 0\n}\n",
         {"car", "seat", "#car", "pine1", "pine2", "pineBig", "a", "seat"},
         "seat in car"},
        {"a child made later under an earlier top-level node",
         "node pine1\n{\nnode x\n{\n}\n}\nnode car\n{\nnode x\n{\n}\n}\nnode x\n{\ntranslate = 0, 7, 0\n}\n",
         {"car", "seat", "x", "#car", "pine1", "x", "pine2", "pineBig"},
         "x in car"},
        {"a node renamed to a nested node's id, at the top level",
         "node seat\n{\nurl = pine1\n}\nnode seat\n{\ntranslate = 0, 7, 0\n}\n",
         {"car", "seat", "#car", "seat", "pine2", "pineBig"},
         "seat at the top"},
        {"a renamed node's old id names none, and a new node is made",
         "node racer\n{\nurl = pine1\n}\nnode pine1\n{\ntranslate = 0, 7, 0\n}\n",
         {"car", "seat", "#car", "racer", "pine2", "pineBig", "pine1"},
         "pine1 at the top"},
        {"a node stitched from a bundle and renamed, at the top level",
         "node seat\n{\nurl = res/car.gpb#van\n}\nnode seat\n{\ntranslate = 0, 7, 0\n}\n",
         {"car", "seat", "#car", "pine1", "pine2", "pineBig", "seat"},
         "seat at the top"},
        {"after a stitched node's child record took the first one, the next",
         "node pine1\n{\nnode seat\n{\n}\n}\nnode racer\n{\nurl = res/kit.gpb#kit\n}\n"
         "node seat\n{\ntranslate = 0, 7, 0\n}\n",
         {"car", "#car", "pine1", "seat", "pine2", "pineBig", "racer", "seat", "mirror"},
         "seat in pine1"},
        {"a child made under a stitched node, below its parent only",
         "node racer\n{\nurl = res/car.gpb#van\nnode seat\n{\n}\n}\nnode racer\n{\nnode seat\n{\n"
         "translate = 0, 7, 0\n}\n}\n",
         {"car", "seat", "#car", "pine1", "pine2", "pineBig", "racer", "seat"},
         "seat in racer"},
    };
    // kit's child record seat names a node of the main scene, which moves under it.
    BundleWriter kit;
    kit.addNode(placed("kit", 30, {placed("seat", 0), placed("mirror", 0)}));
    files.write("res/kit.gpb", kit.bytes());
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        Scene* scene = loadOverMainExpecting(row.nodes, row.ids);
        if (!scene)
            continue;
        std::vector<Node*> all;
        scene->findNodes("", all, true, false);
        std::string moved;
        for (Node* n : all)
        {
            if (n->getTranslation().y == 7.0f)
                moved = std::string(n->getId()) + (n->getParent() ? std::string(" in ") + n->getParent()->getId()
                                                                  : std::string(" at the top"));
        }
        EXPECT_EQ(moved, row.moved);
        scene->release();
    }
}


// The records a stitch reads to bind a skin's joints (a joint's, or its
// skeleton's top) may name nodes of the scene as their children. Those nodes
// stay where the file put them (a record the load lets go of once the skin is
// bound once took them along, out of the scene or freed with it), and a
// skeleton holding the node the stitched one goes under stays in the scene.
// The node "b" of each file moves by 1 along x.
TEST_F(SceneFileTest, EveryEntrysNodeStaysInTheSceneWhateverASkinsRecordsName)
{
    const std::string pair = "node e\n{\nnode ab\n{\nurl = res/b1.gpb#e127\n}\nnode b\n{\ntranslate = 1, 0, 0\n}\n}\n"
                             "node f\n{\nurl = res/b1.gpb#b18\n}\n";
    struct Row
    {
        const char* what;
        std::string bundle;
        // The main bundle's scene, when there is one.
        std::string main;
        std::string nodes;
        Strings ids;
    };
    const Row rows[] = {
        {"a joint's record under the skeleton's top holds a skin naming a record that takes e",
         recordsBundle({record("e127", false, {"a117", "b18"}),
                        record("b18", true, {}, {record("a117", true, {"f"})}), record("f", false, {}, {record("e", false)})}),
         "", pair, {"e", "ab", "b", "f", "a117"}},
        {"the same with one joint",
         recordsBundle({record("b18", false, {}, {record("a117", true, {"f"})}), record("f", false, {}, {record("e", false)}),
                        record("e127", false, {"a117"})}),
         "", pair, {"e", "ab", "b", "f", "a117"}},
        {"e the main scene's node",
         recordsBundle({record("b18", false, {}, {record("a117", true, {"f"})}), record("f", false, {}, {record("e", false)}),
                        record("e127", false, {"a117"})}),
         recordsBundle({record("e", false)}, true), pair, {"e", "ab", "b", "f", "a117"}},
        {"a record named as a joint that is none takes e, which the next url's record takes again",
         recordsBundle({record("b18", false, {}, {record("e", false)}), record("e127", false, {"b18"})}), "", pair,
         {"f", "e", "ab", "b"}},
        {"the skeleton's top holds e and the joint",
         recordsBundle({record("ab", false, {}, {record("e", false), record("b18", true)}), record("e127", false, {"b18"})}),
         "", pair, {"e", "ab", "b", "f"}},
        {"the skeleton's top takes a child record of the stitched node, with e taken below it",
         recordsBundle({record("e127", false, {"j"}, {record("t", false, {}, {record("e", false)})}),
                        record("r", false, {}, {record("t", false), record("j", true)})}),
         "", "node e\n{\nnode ab\n{\nurl = res/b1.gpb#e127\n}\nnode b\n{\ntranslate = 1, 0, 0\n}\n}\n",
         {"e", "ab", "b"}},
        {"the skin's joint is the main scene's, below the node the stitched one goes under",
         recordsBundle({record("e", false, {}, {record("j", true)}), record("e127", false, {"j"})}),
         recordsBundle({record("e", false, {}, {record("j", true)})}, true),
         "node e\n{\nnode ab\n{\nurl = res/b1.gpb#e127\n}\nnode b\n{\ntranslate = 1, 0, 0\n}\n}\n", {"e", "j", "ab", "b"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        files.write("res/b1.gpb", row.bundle);
        Scene* scene = loadOverRig(row.main, row.nodes);
        ASSERT_NE(scene, nullptr) << log.text();
        EXPECT_EQ(allIds(scene), row.ids);
        Node* b = scene->findNode("b");
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getScene(), scene);
        EXPECT_EQ(b->getTranslationWorld().x, 1.0f);
        scene->release();
    }
}

// A skin whose joint is a scene node that the stitched node goes under (or
// below it) leaves its skeleton where it is among the scene's top-level
// nodes: taken out as any other skeleton reached through a skin, and put
// back last when the node went under it, it came after the nodes made since.
TEST_F(SceneFileTest, ASkeletonHoldingTheStitchedNodesParentKeepsItsPlace)
{
    struct Row
    {
        const char* what;
        std::string main;
        std::string bundle;
        std::string nodes;
        Strings top;
    };
    const Row rows[] = {
        {"the parent is the skeleton's joint, a node of the main scene taken by an exact url",
         recordsBundle({record("b", true)}, true), recordsBundle({record("b2", false, {"a"}), record("a", false)}),
         "node a1\n{\n}\nnode a\n{\nurl = res/b1.gpb#b\nnode b1\n{\nurl = res/b1.gpb#b2\n}\n}\n", {"a", "a1"}},
        {"the parent is below the skeleton's joint",
         recordsBundle({record("r", false, {}, {record("j", true, {}, {record("p", false)})})}, true),
         recordsBundle({record("k", false, {"j"}), record("r", false, {}, {record("j", true, {}, {record("p", false)})})}),
         "node n\n{\n}\nnode p\n{\nnode c\n{\nurl = res/b1.gpb#k\n}\n}\n", {"r", "n"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        files.write("res/b1.gpb", row.bundle);
        Scene* scene = loadOverRig(row.main, row.nodes);
        ASSERT_NE(scene, nullptr) << log.text();
        EXPECT_EQ(gameplay::test::topLevelIds(scene), row.top);
        gameplay::test::releaseModels(scene);
        scene->release();
    }
}

// Records a stitch into the scene reads to bind a skin, and that the node it
// stitched does not reach in the end, stay until the scene goes: the load's
// indexes may have met them (a load that let go of them had the next entry's
// lookup read a freed node).
TEST_F(SceneFileTest, RecordsReadForSkinsOfAStitchOutliveTheLoadsLookups)
{
    files.write("res/b1.gpb",
                recordsBundle({record("a2", false, {"ab"},
                                      {record("c1", false, {"ab"}),
                                       record("a", false, {},
                                              {record("c1", true),
                                               record("a1", false, {"c1"}, {record("ab", true)})})})}));
    log.clear();
    Scene* scene = load("scene s\n{\nnode a1\n{\nurl = res/b1.gpb#c1\nnode f\n{\nurl = res/b1.gpb#a*\n"
                        "node f1\n{\nurl = res/b1.gpb#c1\n}\n}\n}\n}\n");
    ASSERT_NE(scene, nullptr) << log.text();
    EXPECT_TRUE(log.messages().empty()) << log.text();
    gameplay::test::releaseModels(scene);
    scene->release();
}

// The urls are applied in one transform batch: a skin hears that a root it
// holds has come to hold its model only at the end, so it still holds that
// root, and a search still enters it, once the model has moved out again.
// A later entry below the model's new place finds the nodes of that
// skeleton, as a search of the scene at that moment does, and makes none.
TEST_F(SceneFileTest, ASkinsRootThatCameToHoldItsModelIsSearchedUntilTheUrlsAreApplied)
{
    struct Row
    {
        const char* what;
        // The main bundle's scene, when there is one.
        std::string main;
        std::string b1;
        std::string b2;
        std::string nodes;
        Strings ids;
    };
    const Row rows[] = {
        {"the stitched node goes under the joint its skin names; the next stitch takes the model along",
         "", recordsBundle({record("c", true), record("c1", false)}),
         recordsBundle({record("b", false, {}, {record("a2", false, {"c"})}), record("c", false)}),
         "node c\n{\nurl = res/b1.gpb#c*\nnode e\n{\nurl = res/b2.gpb#b\n}\nnode b1\n{\n}\n}\n",
         {"c", "e", "b1", "c1", "e", "a2"}},
        {"the skeleton's top record gives the joint back its child with the model, which a url then takes",
         "",
         recordsBundle({record("a", false, {},
                               {record("b2", true, {}, {record("c", false, {}, {record("a1", false, {"b2"})})}),
                                record("c", false)})}),
         recordsBundle({}), "node f\n{\nurl = res/b1.gpb#b*\n}\nnode a\n{\nurl = res/b2.gpb#a1\nnode c\n{\n}\n}\n",
         {"f2", "c", "a"}},
        {"a child record moves the skinned node under its joint, and the next stitch moves it on",
         recordsBundle({record("b1", false, {}, {record("b2", false)}), record("b", true)}, true),
         recordsBundle({record("ab", false, {}, {record("b2", false, {"c"})}), record("c", false)}), recordsBundle({}),
         "node c\n{\nurl = b*\nnode a\n{\nurl = res/b1.gpb#ab\nnode c\n{\n}\n}\n}\n",
         {"c1", "c2", "a", "b2", "a", "c", "a", "c"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        files.write("res/b1.gpb", row.b1);
        files.write("res/b2.gpb", row.b2);
        Scene* scene = loadOverRig(row.main, row.nodes);
        ASSERT_NE(scene, nullptr) << log.text();
        EXPECT_EQ(allIds(scene), row.ids);
        gameplay::test::releaseModels(scene);
        scene->release();
    }
}

// Records a load reads to bind skins that no node of the scene keeps in the
// end are let go of, though their skins hold each other's trees: once the
// scene load's lookups are done for a stitch into the scene, at once for one
// outside it. A tree the loaded node only hangs a joint in (a record read
// later took in the skin's root) is not kept by it, nor one that holds a
// joint a skin of the scene holds, when only skins rooted in it or above
// the joint hold that tree. Each row leaked them, the scene released as a
// game does (LeakSanitizer).
TEST_F(SceneFileTest, RecordsReadForSkinsThatTheSceneDoesNotReachAreLetGoOf)
{
    struct Row
    {
        const char* what;
        std::string bundle;
        std::string nodes;
        Strings ids;
    };
    const Row rows[] = {
        {"an exact url's skin names the top of a tree whose joint's skin names a joint below it",
         recordsBundle({record("c1", false, {},
                               {record("a2", true, {},
                                       {record("d", false, {"c1"}), record("ab", true, {"a"})})}),
                        record("a", true, {"a2"})}),
         "node e1\n{\nurl = res/b1.gpb#d\n}\n", {"e1"}},
        {"an exact url's skin names the tree it hangs in, whose joint's skin names a joint of another",
         recordsBundle({record("c", false, {},
                               {record("b", true, {}, {record("b1", true, {"d"})}), record("a", false, {"c"})}),
                        record("d", true, {"b"})}),
         "node g\n{\nurl = res/b1.gpb#a\n}\n", {"g"}},
        {"a prefix url whose skin's root joint a record read later takes in, with skins holding each other's trees",
         recordsBundle({record("ab", true, {"c1"},
                               {record("a2", false, {"a1"},
                                       {record("b", false, {"d"}), record("d", true), record("a1", false)})}),
                        record("b1", false, {}, {record("c1", true, {"a2", "ab"}), record("a1", false, {}, {record("ab", false)})})}),
         "node f\n{\nurl = res/b1.gpb#b*\n}\n", {"f", "f1", "c1", "a1", "ab"}},
        {"a prefix url's skin holds a joint hanging in records whose skins hold each other's trees, rooted above it",
         recordsBundle({record("d", true, {"b1"},
                               {record("a2", false, {"d"}, {record("b1", true, {"b1"})}),
                                record("a1", false, {}, {record("c1", false, {"a2", "b1"})})})}),
         "node e\n{\nurl = res/b1.gpb#a*\n}\n", {"e2", "b1", "e1", "c1"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        log.clear();
        files.write("res/b1.gpb", row.bundle);
        Scene* scene = load("scene s\n{\n" + row.nodes + "}\n");
        ASSERT_NE(scene, nullptr) << log.text();
        EXPECT_TRUE(log.messages().empty()) << log.text();
        EXPECT_EQ(allIds(scene), row.ids);
        EXPECT_EQ(gameplay::test::releaseScene(scene), Strings());
    }
}

// Many empty nodes, at the top level or below one node: each entry looks its
// id up in an index kept for the load, not by a walk of the scene it has
// made so far, and a child is appended without a walk of the children
// before it, or a notice to its parent for each.
TEST_F(SceneFileTest, ManyNodesLoadInProportion)
{
    struct Row
    {
        const char* what;
        unsigned int count;
        bool belowOne;
    } rows[] = {
        {"64,000 top-level nodes (about 1.8 MB)", 64000, false},
        {"one node of 40,000 child entries (about 0.6 MB)", 40000, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        std::string text = "scene big\n{\n";
        if (row.belowOne)
            text += "node parent\n{\ntranslate = 1, 0, 0\n";
        for (unsigned int i = 0; i < row.count; ++i)
            text += "node n" + std::to_string(i) + "\n{\n}\n";
        text += "node n7\n{\ntranslate = 0, 7, 0\n}\n}\n";
        if (row.belowOne)
            text += "}\n";
        Scene* scene = load(text);
        ASSERT_NE(scene, nullptr) << log.text();
        EXPECT_TRUE(log.messages().empty()) << log.text();
        Node* parent = row.belowOne ? scene->findNode("parent") : nullptr;
        ASSERT_EQ(row.belowOne ? parent->getChildCount() : scene->getNodeCount(), row.count);
        unsigned int k = 0;
        for (Node* n = parent ? parent->getFirstChild() : scene->getFirstNode(); n; n = n->getNextSibling(), ++k)
            ASSERT_EQ(n->getId(), "n" + std::to_string(k));
        EXPECT_EQ(k, row.count);
        EXPECT_EQ(scene->findNode("n7")->getTranslation().y, 7.0f);
        gameplay::test::expectVector(Vector3(row.belowOne ? 1.0f : 0.0f, 7.0f, 0.0f),
                                     scene->findNode("n7")->getTranslationWorld());
        scene->release();
    }
}

namespace
{

// The texts made by text(i) for i from 0 to count - 1.
std::string repeated(unsigned int count, std::string (*text)(unsigned int))
{
    std::string all;
    for (unsigned int i = 0; i < count; ++i)
        all += text(i);
    return all;
}

// Entries e0 to e<count - 1>, each with the namespace body made by entry(i).
std::string entries(unsigned int count, std::string (*entry)(unsigned int))
{
    std::string text;
    for (unsigned int i = 0; i < count; ++i)
        text += "node e" + std::to_string(i) + "\n{\n" + entry(i) + "}\n";
    return text;
}

// A bundle of count top-level nodes "p<i>x" (the x ends the id, so that no id begins with another), each with a
// child "p<i>xc"; as a scene, or as node records outside one.
std::string manyNodes(unsigned int count, bool asScene)
{
    BundleWriter w;
    std::vector<BundleWriter::Node> nodes(count);
    for (unsigned int i = 0; i < count; ++i)
    {
        nodes[i] = placed("p" + std::to_string(i) + "x", 0, {placed("p" + std::to_string(i) + "xc", 0)});
        if (!asScene)
            w.addNode(nodes[i]);
    }
    const float ambient[3] = {0, 0, 0};
    if (asScene)
        w.addScene("main", nodes, "", ambient);
    return w.bytes();
}

// Lowers the limit of files the process may have open while it lives.
class FileLimit
{
public:
    explicit FileLimit(rlim_t files)
    {
        getrlimit(RLIMIT_NOFILE, &_before);
        rlimit lowered = _before;
        lowered.rlim_cur = std::min(files, _before.rlim_cur);
        setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~FileLimit() { setrlimit(RLIMIT_NOFILE, &_before); }

private:
    rlimit _before;
};

// count node records "c<i>", each a joint "j<i>" and a model "body<i>" skinned to it.
std::string skinnedNodes(unsigned int count)
{
    BundleWriter w;
    w.addMesh("m", gameplay::test::pointsMesh(3));
    for (unsigned int i = 0; i < count; ++i)
    {
        BundleWriter::Node joint = placed("j" + std::to_string(i), 0);
        joint.type = BundleWriter::JOINT;
        BundleWriter::Node body = placed("body" + std::to_string(i), 0);
        body.model.mesh = "m";
        body.model.skinned = true;
        body.model.skin.joints = {"#j" + std::to_string(i)};
        w.addNode(placed("c" + std::to_string(i), 0, {joint, body}));
    }
    return w.bytes();
}

}

// Scene files that once cost the square of their size, or more, at the sizes
// that took seconds or minutes: each loads whole, each node where its entry
// puts it.
TEST_F(SceneFileTest, StitchingLoadsWholeInEveryShape)
{
    struct Row
    {
        const char* name;
        void (*write)(TempDir& files);
        std::string text;
        void (*check)(Scene* scene);
    };
    const Row rows[] = {
        {"8,000 urls into one bundle (1.5 MB of scene file; 92 s)",
         [](TempDir& files) { files.write("res/many.gpb", manyNodes(8000, false)); },
         entries(8000, [](unsigned int i) { return "url = res/many.gpb#p" + std::to_string(i) + "x\n"; }),
         [](Scene* scene) {
             EXPECT_EQ(scene->getNodeCount(), 8000u);
             EXPECT_STREQ(scene->findNode("e7999", false)->getFirstChild()->getId(), "p7999xc");
         }},
        {"8,000 prefix urls into one bundle (98 s)",
         [](TempDir& files) { files.write("res/many.gpb", manyNodes(8000, false)); },
         entries(8000, [](unsigned int i) { return "url = res/many.gpb#p" + std::to_string(i) + "x*\n"; }),
         [](Scene* scene) {
             EXPECT_EQ(scene->getNodeCount(), 16000u) << "each node record and its child's";
             EXPECT_NE(scene->findNode("e7999", false), nullptr);
             EXPECT_NE(scene->findNode("e7999c", false), nullptr);
         }},
        {"2,000 skinned nodes stitched from a bundle (46 s)",
         [](TempDir& files) { files.write("res/skinned.gpb", skinnedNodes(2000)); },
         entries(2000, [](unsigned int i) { return "url = res/skinned.gpb#c" + std::to_string(i) + "\n"; }),
         [](Scene* scene) {
             EXPECT_EQ(scene->getNodeCount(), 2000u);
             for (unsigned int i : {0u, 1999u})
             {
                 Node* stitched = scene->findNode(("e" + std::to_string(i)).c_str(), false);
                 gameplay::MeshSkin* skin = stitched->findNode(("body" + std::to_string(i)).c_str())->getModel()->getSkin();
                 EXPECT_EQ(skin->getRootJoint(), stitched->findNode(("j" + std::to_string(i)).c_str())) << i;
                 EXPECT_EQ(skin->getRootNode(), stitched) << i;
             }
         }},
        {"16,000 prefix urls over the main scene (22 s)",
         [](TempDir& files) { files.write("res/main.gpb", manyNodes(16000, true)); },
         "path = res/main.gpb\n" +
             entries(16000, [](unsigned int i) { return "url = p" + std::to_string(i) + "x*\n"; }),
         [](Scene* scene) {
             EXPECT_EQ(scene->getNodeCount(), 16000u);
             Node* renamed = scene->findNode("e15999", false);
             ASSERT_NE(renamed, nullptr);
             EXPECT_STREQ(renamed->getFirstChild()->getId(), "e15999c");
         }},
        {"32,000 top-level entries, then as many nested ones of their ids, then the first again (11 s)",
         [](TempDir&) {},
         entries(32000, [](unsigned int) { return std::string(); }) +
             entries(32000, [](unsigned int i) { return "node e" + std::to_string(i) + "\n{\n}\n"; }) +
             entries(32000, [](unsigned int) { return std::string("translate = 1, 0, 0\n"); }),
         [](Scene* scene) {
             EXPECT_EQ(scene->getNodeCount(), 32000u);
             Node* top = scene->findNode("e31999", false);
             EXPECT_EQ(top->getTranslation().x, 1.0f);
             EXPECT_EQ(top->getFirstChild()->getTranslation().x, 0.0f) << "the nested node of that id";
         }},
        {"32,000 entries naming one node, each with a child entry of its own (175 s)", [](TempDir&) {},
         repeated(32000, [](unsigned int i) { return "node w\n{\nnode c" + std::to_string(i) + "\n{\n}\n}\n"; }),
         [](Scene* scene) {
             EXPECT_EQ(scene->getNodeCount(), 1u);
             Node* w = scene->findNode("w");
             ASSERT_NE(w, nullptr);
             EXPECT_EQ(w->getChildCount(), 32000u);
             EXPECT_STREQ(w->getFirstChild()->getNextSibling()->getId(), "c1");
         }},
        {"a chain of 32,000 entries, each holding the next one's node (22 s)", [](TempDir&) {},
         entries(32000, [](unsigned int i) { return "node e" + std::to_string(i + 1) + "\n{\n}\n"; }),
         [](Scene* scene) {
             EXPECT_EQ(gameplay::test::topLevelIds(scene), std::vector<std::string>{"e0"});
             unsigned int depth = 0;
             for (Node* n = scene->getFirstNode(); n->getFirstChild(); n = n->getFirstChild())
                 ++depth;
             EXPECT_EQ(depth, 32000u);
         }},
        {"40,000 entries each naming a light of their own in one file (each url's namespace was looked for in a walk)",
         [](TempDir& files) {
             std::string lights;
             for (unsigned int i = 0; i < 40000; ++i)
                 lights += "light l" + std::to_string(i) + "\n{\ntype = POINT\ncolor = 1, 0, 0\nrange = " +
                           std::to_string(i + 1) + "\n}\n";
             files.write("res/lamps.light", lights);
         },
         entries(40000, [](unsigned int i) { return "light = res/lamps.light#l" + std::to_string(i) + "\n"; }),
         [](Scene* scene) {
             EXPECT_EQ(scene->getNodeCount(), 40000u);
             for (unsigned int i : {0u, 1u, 39999u})
             {
                 Light* light = scene->findNode(("e" + std::to_string(i)).c_str(), false)->getLight();
                 ASSERT_NE(light, nullptr) << i;
                 EXPECT_EQ(light->getRange(), static_cast<float>(i + 1)) << i;
             }
         }},
        {"2,000 urls each into a bundle of its own, then each named again (each bundle kept its file open)",
         [](TempDir& files) {
             for (unsigned int i = 0; i < 2000; ++i)
             {
                 BundleWriter w;
                 w.addNode(placed("n", static_cast<float>(i)));
                 files.write("res/b" + std::to_string(i) + ".gpb", w.bytes());
             }
         },
         entries(4000, [](unsigned int i) { return "url = res/b" + std::to_string(i % 2000) + ".gpb#n\n"; }),
         [](Scene* scene) {
             EXPECT_EQ(scene->getNodeCount(), 4000u);
             for (unsigned int i : {0u, 1999u, 2000u, 3999u})
                 EXPECT_EQ(scene->findNode(("e" + std::to_string(i)).c_str(), false)->getTranslation().x,
                           static_cast<float>(i % 2000))
                     << i;
         }},
        {"skeletons shared level after level, 30 levels, under an entry naming the deepest model (exponential)",
         [](TempDir& files) { files.write("res/rig.gpb", gameplay::test::nestedSkeletonsBundle(30)); },
         "path = res/rig.gpb\nnode a30\n{\ntranslate = 1, 0, 0\n}\n",
         [](Scene* scene) {
             EXPECT_EQ(scene->findNode("a30")->getTranslation().x, 1.0f);
             const gameplay::test::SceneWalks walks = gameplay::test::walkScene(scene);
             EXPECT_EQ(walks.found, 93u);
             EXPECT_EQ(walks.foundNodes, 93u);
             EXPECT_EQ(walks.visited, 93u);
         }},
    };
    // A load may hold only a few files open at once, whatever the file names.
    const FileLimit fewFiles(256);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        row.write(files);
        Scene* scene = load("scene big\n{\n" + row.text + "}\n");
        ASSERT_NE(scene, nullptr) << log.text();
        EXPECT_TRUE(log.messages().empty()) << log.text();
        row.check(scene);
        scene->release();
    }
}

// Two skinned models sharing one skeleton: a search of the scene enters it
// once, and a prefix url over it renames each joint once and takes it once.
TEST_F(SceneFileTest, APrefixOverASharedSkeletonTakesEachNodeOnce)
{
    BundleWriter w;
    BundleWriter::Mesh mesh;
    mesh.elements = {{1, 3}};
    mesh.vertices = {0, 0, 0};
    BundleWriter::MeshPart part;
    part.indices = {0, 0, 0};
    mesh.parts.push_back(part);
    w.addMesh("m", mesh);
    BundleWriter::Node bones = placed("bone1", 0, {placed("bone2", 0)});
    bones.type = BundleWriter::JOINT;
    bones.children[0].type = BundleWriter::JOINT;
    std::vector<BundleWriter::Node> nodes = {bones};
    for (const char* id : {"body", "coat"})
    {
        BundleWriter::Node model = placed(id, 0);
        model.model.mesh = "m";
        model.model.skinned = true;
        model.model.skin.joints = {"#bone1", "#bone2"};
        nodes.push_back(model);
    }
    const float ambient[3] = {0, 0, 0};
    w.addScene("main", nodes, "", ambient);
    files.write("res/skinned.gpb", w.bytes());

    Scene* scene = load("scene\n{\npath = res/skinned.gpb\nnode joint\n{\nurl = bone*\ntranslate = 0, 1, 0\n}\n}\n");
    ASSERT_NE(scene, nullptr) << log.text();
    EXPECT_TRUE(log.messages().empty()) << log.text();
    std::vector<Node*> reached;
    scene->findNodes("joint", reached, true, false);
    ASSERT_EQ(reached.size(), 2u) << "each joint once, however many skins share it";
    EXPECT_STREQ(reached[0]->getId(), "joint1");
    EXPECT_STREQ(reached[1]->getId(), "joint2");
    EXPECT_EQ(reached[0]->getTranslation().y, 1.0f) << "moved once";
    EXPECT_EQ(reached[1]->getTranslation().y, 1.0f) << "moved once";
    scene->release();
}

// A url may put a node under a parent found through a skin, in a skeleton
// out of the scene that is drawn through its model. When the node moved there
// holds that model, nothing in the scene reached the skeleton any more: the
// entries' nodes were lost, and the skeleton and the model held each other
// (a leak). The skeleton comes back to the scene.
TEST_F(SceneFileTest, ANodeMovedIntoASkeletonOutOfTheSceneStaysInTheScene)
{
    struct Row
    {
        const char* what;
        // The main bundle's scene.
        std::string main;
        std::string nodes;
        Strings ids;
    };
    const Row rows[] = {
        // a1's child record b2 takes the b2 read before, with the model ab: the skeleton b leaves the scene.
        {"a child entry's url hands back the model below the skeleton's joint its parent entry renamed",
         recordsBundle({record("b", false, {}, {record("a", true, {}, {record("b2", false, {}, {record("ab", false, {"a"})})})}),
                        record("a1", false, {}, {record("b2", false)})},
                       true),
         "node b1\n{\nurl = a\nnode g\n{\nurl = res/other.gpb#b2\n}\n}\n", {"a1", "b", "b1", "g", "ab"}},
    };
    files.write("res/other.gpb", recordsBundle({}));
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        Scene* scene = loadOverRig(row.main, row.nodes);
        ASSERT_NE(scene, nullptr) << log.text();
        EXPECT_EQ(allIds(scene), row.ids);
        gameplay::test::releaseModels(scene);
        scene->release();
    }
}

// Shrunk random pairs whose loads once ran past any time limit: each is bounded by the nodes its indexes walk, so
// that it fails rather than hangs.
TEST_F(SceneFileTest, ShrunkPairsLoadWithoutWalkingTheScenePerUrl)
{
    struct Row
    {
        const char* what;
        std::vector<BundleWriter::Node> records;
        std::vector<BundleWriter::Node> scene;
        std::string nodes;
    };
    const Row rows[] = {
        // Skinned nodes below each node of a prefix url lead out to skeletons holding many nodes of the next
        // url's ids: each lookup walked the scene to order them (seed 3300000574).
        {"urls of ids with many nodes that skins reach",
         {record("b", true), record("a2", false, {}, {record("c1", false, {"a"})}),
          record("b2", false, {},
                 {record("a", true, {}, {record("ab", true)}),
                  record("c", false, {},
                         {record("a2", true, {}, {record("d", false)}), record("b1", false, {}, {record("c1", true)})}),
                  record("a2", false)}),
          record("b", false, {},
                 {record("ab", true), record("a", false, {}, {record("a1", true, {}, {record("a2", false)})}),
                  record("a1", true)})},
         {record("a", true, {},
                 {record("d", false, {}, {record("ab", false)}), record("a1", false),
                  record("d", true, {}, {record("c1", true)})}),
          record("c1", false, {}, {record("a1", false)}), record("a2", false)},
         "node c\n{\nurl = res/b1.gpb#c\n}\n"
         "node e1\n{\nurl = res/b1.gpb#a*\nnode f\n{\nnode f1\n{\nurl = res/b1.gpb#c*\n}\n"
         "node f\n{\nurl = res/b1.gpb#a\n}\n}\n}\n"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        files.write("res/b1.gpb", recordsBundle(row.records, row.scene));
        files.write("s.scene", "scene random\n{\n" + row.nodes + "}\n");
        log.clear();
        uint64_t walks = 0;
        uint64_t places = 0;
        uint64_t walkedNodes = 0;
        Scene* scene = gameplay::SceneLoaderAccess::load("s.scene", &walks, &places, &walkedNodes);
        ASSERT_NE(scene, nullptr) << log.text();
        EXPECT_TRUE(log.messages().empty()) << log.text();
        const gameplay::test::SceneWalks reached = gameplay::test::walkScene(scene);
        EXPECT_LE(walkedNodes, 4u * reached.visited);
        gameplay::test::releaseModels(scene);
        scene->release();
    }
}
