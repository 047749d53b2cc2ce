#include "graphics/Material.h"
#include "graphics/Mesh.h"
#include "graphics/Technique.h"
#include "core/FileSystem.h"
#include "core/Stream.h"
#include "math/Rectangle.h"
#include "scene/Bundle.h"
#include "scene/Camera.h"
#include "scene/Model.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include "BundleWriter.h"
#include "DrawingFixture.h"
#include "LogCapture.h"
#include "TempDir.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

// Scenes loaded through Scene::load and drawn: the generated res/Models.gpb
// (tools/modelgen) with its material file, and scene files that stitch its
// nodes; then the rules that give models their materials, from a bundle's
// material file and from a scene file's keys.

using gameplay::BundleWriter;
using gameplay::Material;
using gameplay::Model;
using gameplay::Node;
using gameplay::Rectangle;
using gameplay::Scene;
using gameplay::Vector2;
using gameplay::Vector3;
using gameplay::test::GLContext;
using gameplay::test::LogCapture;
using Strings = std::vector<std::string>;

namespace
{

const unsigned int WIDTH = 160;
const unsigned int HEIGHT = 90;

class SceneLoadTest : public gameplay::test::DrawingFixture
{
protected:
    SceneLoadTest() : DrawingFixture(WIDTH, HEIGHT) {}

    void TearDown() override
    {
        if (scene)
            scene->release();
    }

    void render() { drawModels(scene); }

    // The pixel where a world point lands.
    GLContext::Pixel pixelOf(const Vector3& world) const
    {
        Vector2 screen;
        scene->getActiveCamera()->project(Rectangle(0, 0, WIDTH, HEIGHT), world, &screen);
        return at(static_cast<unsigned int>(std::lround(screen.x)), static_cast<unsigned int>(std::lround(screen.y)));
    }

    // Where the centre of a node's model lands.
    GLContext::Pixel pixelOf(Node* node) const { return pixelOf(node->getBoundingSphere().center); }

    Scene* scene = nullptr;
};

}

TEST_F(SceneLoadTest, TheGeneratedModelsBundleLoadsAndDraws)
{
    LogCapture log;
    scene = Scene::load("res/Models.gpb");
    ASSERT_NE(scene, nullptr) << log.text();
    EXPECT_TRUE(log.messages().empty()) << log.text();
    EXPECT_STREQ(scene->getId(), "models");

    const Strings models{"box", "cylinder", "cone", "sphere", "dome", "rock", "tree", "house", "gate", "car"};
    for (const char* id : {"ground", "road"})
        ASSERT_NE(scene->findNode(id), nullptr) << id;
    ASSERT_NE(scene->findNode("sun"), nullptr);
    EXPECT_NE(scene->findNode("sun")->getLight(), nullptr);
    ASSERT_NE(scene->findNode("camera"), nullptr);
    EXPECT_EQ(scene->getActiveCamera(), scene->findNode("camera")->getCamera());
    for (const std::string& id : models)
    {
        Node* node = scene->findNode(id.c_str());
        ASSERT_NE(node, nullptr) << id;
        ASSERT_NE(node->getModel(), nullptr) << id;
        EXPECT_EQ(std::string(node->getModel()->getMesh()->getUrl()), "res/Models.gpb#" + id + "Mesh");
        EXPECT_NE(node->getModel()->getMaterial(0), nullptr) << id << ": from res/Models.material";
    }

    // Without the ground, every model stands against the background.
    scene->findNode("ground")->setActive(false);
    render();
    const std::string picture = savePicture("SceneLoad_models");
    for (const std::string& id : models)
    {
        Node* node = scene->findNode(id.c_str());
        // The gate's centre is its opening: look at its banner.
        const Vector3 probe =
            id == "gate" ? node->getTranslationWorld() + Vector3(0, 0, 2) : node->getBoundingSphere().center;
        EXPECT_NE(pixelOf(probe), BACKGROUND) << id << "; " << picture;
    }
    EXPECT_EQ(at(2, 2), BACKGROUND) << picture;
    EXPECT_EQ(pixelOf(scene->findNode("gate")->getTranslationWorld() + Vector3(0, 0, 1)), BACKGROUND) << picture;
}

TEST_F(SceneLoadTest, ASceneFileStitchesGeneratedModelsAndDraws)
{
    // The box and the car stand 13.5 to the left and right in the bundle: moved to -2 and +2.
    gameplay::test::TempDir dir;
    gameplay::FileSystem::setResourcePath(GAMEPLAY_TEST_RESOURCE_DIR);
    const std::string file = dir.write("stage.scene", R"(
scene stage
{
    activeCamera = eye
    ambientColor = 0.3, 0.3, 0.3

    node eye
    {
        camera
        {
            type = PERSPECTIVE
            fieldOfView = 45
            aspectRatio = 1.7777778
            nearPlane = 1
            farPlane = 50
        }
        rotate = 1, 0, 0, 80
        translate = 0, -10, 2.5
    }
    node left
    {
        url = res/Models.gpb#box
        translate = 11.5, 0, 0
    }
    node right
    {
        url = res/Models.gpb#car
        translate = -11.5, 0, 0
    }
}
)");
    LogCapture log;
    scene = Scene::load(file.c_str());
    ASSERT_NE(scene, nullptr) << log.text();
    EXPECT_TRUE(log.messages().empty()) << log.text();
    Node* left = scene->findNode("left");
    Node* right = scene->findNode("right");
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(scene->findNode("box"), nullptr);
    EXPECT_NEAR(left->getTranslationWorld().x, -2.0f, 1e-4f);
    EXPECT_NEAR(right->getTranslationWorld().x, 2.0f, 1e-4f);
    ASSERT_NE(left->getModel(), nullptr);
    EXPECT_NE(left->getModel()->getMaterial(0), nullptr) << "from the bundle's material file";

    render();
    const std::string picture = savePicture("SceneLoad_stage");
    EXPECT_NE(pixelOf(left), BACKGROUND) << picture;
    EXPECT_NE(pixelOf(right), BACKGROUND) << picture;
    EXPECT_EQ(pixelOf(Vector3(0, 0, 0.5f)), BACKGROUND) << "between them; " << picture;
    EXPECT_EQ(at(2, 2), BACKGROUND) << picture;
}

namespace
{

// Two materials told apart by their technique's id; the file also defines a
// variable whose name is too long, which the property reader reports once
// each time it reads the file.
std::string materialFile()
{
    std::string text = "${" + std::string(300, 'v') + "} = 1\n";
    for (const char* id : {"red", "blue", "green"})
    {
        text += std::string("material ") + id + "\n{\n    technique " + id +
                "\n    {\n        pass\n        {\n"
                "            vertexShader = res/shaders/colored.vert\n"
                "            fragmentShader = res/shaders/colored.frag\n        }\n    }\n}\n";
    }
    return text;
}

const char* techniqueOf(Material* material)
{
    return material ? material->getTechnique()->getId() : "none";
}

class MaterialRulesTest : public gameplay::test::DrawingFixture
{
protected:
    // res/cars.gpb: "parts", a model whose mesh has two parts, naming red then blue; "whole", a
    // mesh without parts naming red then blue; "unknown", naming a material the file lacks.
    void SetUp() override
    {
        DrawingFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        BundleWriter w;
        BundleWriter::Mesh mesh;
        mesh.elements = {{1, 3}};
        mesh.vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        BundleWriter::Mesh whole = mesh;
        mesh.parts.resize(2);
        mesh.parts[0].indices = mesh.parts[1].indices = {0, 1, 2};
        w.addMesh("twoParts", mesh);
        w.addMesh("noParts", whole);
        const float ambient[3] = {0, 0, 0};
        std::vector<BundleWriter::Node> nodes(3);
        nodes[0].id = "parts";
        nodes[0].model.mesh = "twoParts";
        nodes[0].model.materials = {"red", "blue"};
        nodes[1].id = "whole";
        nodes[1].model.mesh = "noParts";
        nodes[1].model.materials = {"red", "blue"};
        nodes[2].id = "unknown";
        nodes[2].model.mesh = "twoParts";
        nodes[2].model.materials = {"purple"};
        w.addScene("cars", nodes, "", ambient);
        gameplay::FileSystem::setResourcePath(dir.path().c_str());
        dir.write("res/cars.gpb", w.bytes());
        // The engine's shaders, beside the test's files.
        copyEngineShaders(dir, {"colored.vert", "colored.frag", "lighting.frag", "skinning.vert"});
    }

    void TearDown() override
    {
        if (scene)
            scene->release();
    }

    gameplay::test::TempDir dir;
    Scene* scene = nullptr;
};

}

TEST_F(MaterialRulesTest, BundleModelsTakeTheirMaterialsFromTheMaterialFileBesideTheBundle)
{
    LogCapture log;
    scene = Scene::load("res/cars.gpb");
    ASSERT_NE(scene, nullptr) << log.text();
    EXPECT_TRUE(log.messages().empty()) << "without a material file, models have none, silently: " << log.text();
    EXPECT_STREQ(techniqueOf(scene->findNode("parts")->getModel()->getMaterial(0)), "none");
    scene->release();

    dir.write("res/cars.material", materialFile());
    scene = Scene::load("res/cars.gpb");
    ASSERT_NE(scene, nullptr) << log.text();
    Model* parts = scene->findNode("parts")->getModel();
    EXPECT_STREQ(techniqueOf(parts->getMaterial(0)), "red");
    EXPECT_STREQ(techniqueOf(parts->getMaterial(1)), "blue");
    EXPECT_STREQ(techniqueOf(parts->getMaterial(-1)), "none");
    // Without parts, each name goes to the whole model: the last wins.
    EXPECT_STREQ(techniqueOf(scene->findNode("whole")->getModel()->getMaterial(-1)), "blue");
    // A name the file lacks leaves the part without a material.
    EXPECT_STREQ(techniqueOf(scene->findNode("unknown")->getModel()->getMaterial(0)), "none");
}

TEST_F(MaterialRulesTest, SceneFileMaterialKeysAndTheFileTheyShare)
{
    dir.write("res/paint.material", materialFile());
    dir.write("s.scene", R"(
scene
{
    path = res/cars.gpb
    node parts
    {
        material[1] = res/paint.material#green
    }
    node whole
    {
        material = res/paint.material#blue
    }
    node unknown
    {
        materialAll = res/paint.material#red
    }
}
)");
    LogCapture log;
    scene = Scene::load("s.scene");
    ASSERT_NE(scene, nullptr) << log.text();
    // Three urls into one file: it is read once.
    EXPECT_EQ(log.warnings().size(), 1u) << log.text();

    Model* parts = scene->findNode("parts")->getModel();
    EXPECT_STREQ(techniqueOf(parts->getMaterial(0)), "none") << "no material file beside the bundle";
    EXPECT_STREQ(techniqueOf(parts->getMaterial(1)), "green");
    EXPECT_STREQ(techniqueOf(scene->findNode("whole")->getModel()->getMaterial(-1)), "blue");
    // Any other key beginning with "material" dresses the whole model.
    Model* unknown = scene->findNode("unknown")->getModel();
    EXPECT_STREQ(techniqueOf(unknown->getMaterial(-1)), "red");
    EXPECT_STREQ(techniqueOf(unknown->getMaterial(1)), "red");
}

TEST_F(MaterialRulesTest, AnInlineMaterialDressesAMeshWithoutParts)
{
    dir.write("s.scene", R"(
scene
{
    path = res/cars.gpb
    node whole
    {
        material
        {
            technique inline
            {
                pass
                {
                    vertexShader = res/shaders/colored.vert
                    fragmentShader = res/shaders/colored.frag
                }
            }
        }
    }
}
)");
    LogCapture log;
    scene = Scene::load("s.scene");
    ASSERT_NE(scene, nullptr) << log.text();
    EXPECT_STREQ(techniqueOf(scene->findNode("whole")->getModel()->getMaterial(-1)), "inline");
}

namespace
{

// A material file of count materials m0, m1, ..., each told apart by its
// technique's id, and the too-long variable name reported at each read.
std::string materialsNamed(unsigned int count)
{
    std::string text = "${" + std::string(300, 'v') + "} = 1\n";
    for (unsigned int i = 0; i < count; ++i)
    {
        const std::string id = "m" + std::to_string(i);
        text += "material " + id + "\n{\n    technique " + id +
                "\n    {\n        pass\n        {\n"
                "            vertexShader = res/shaders/colored.vert\n"
                "            fragmentShader = res/shaders/colored.frag\n        }\n    }\n}\n";
    }
    return text;
}

// A scene of count models n0, n1, ... on one mesh without parts, model i naming material (i + shift) % count.
std::string modelsNaming(unsigned int count, unsigned int shift)
{
    BundleWriter w;
    BundleWriter::Mesh mesh;
    mesh.elements = {{1, 3}};
    mesh.vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    w.addMesh("m", mesh);
    std::vector<BundleWriter::Node> nodes(count);
    for (unsigned int i = 0; i < count; ++i)
    {
        nodes[i].id = "n" + std::to_string(i);
        nodes[i].model.mesh = "m";
        nodes[i].model.materials = {"m" + std::to_string((i + shift) % count)};
    }
    const float ambient[3] = {0, 0, 0};
    w.addScene("s", nodes, "", ambient);
    return w.bytes();
}

// Entries e0, e1, ... of a scene file, each with the keys made by body(i).
template <typename Body>
std::string entries(unsigned int count, Body body)
{
    std::string text;
    for (unsigned int i = 0; i < count; ++i)
        text += "    node e" + std::to_string(i) + "\n    {\n        " + body(std::to_string(i)) + "\n    }\n";
    return text;
}

}

// However many models and urls name the materials of one file, a load reads
// it once (the reader reports the file's too-long variable name once a read),
// and the next load reads it again; each model gets the material it names.
TEST_F(MaterialRulesTest, AMaterialFileIsReadOnceALoad)
{
    struct Row
    {
        const char* what;
        unsigned int count;
        unsigned int shift; // bundle models name material (i + shift) % count
        std::string url;    // what Scene::load is given
        std::string scene;  // the scene file's body, when url names one
        const char* node;   // entry i's node, with i in place of '#'
        unsigned int material; // the material node i ends with is m<(i + material) % count>
    } rows[] = {
        {"2,400 models of a bundle, each naming its own material of the bundle's file (13.6 s before)", 2400, 0,
         "res/many.gpb", "", "n#", 0},
        {"2,000 entries stitching one model each from a bundle, dressed from its file (one read a node before)",
         2000, 1, "s.scene", entries(2000, [](const std::string& i) { return "url = res/many.gpb#n" + i; }), "e#", 1},
        {"4,000 entries dressing the main scene's models from the bundle's own file, which the models read too",
         4000, 1, "s.scene",
         "    path = res/many.gpb\n" +
             entries(4000, [](const std::string& i) { return "url = n" + i + "\n        material = res/many.material#m" + i; }),
         "e#", 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        dir.write("res/many.gpb", modelsNaming(row.count, row.shift));
        dir.write("res/many.material", materialsNamed(row.count));
        dir.write("s.scene", "scene\n{\n" + row.scene + "}\n");
        LogCapture log;
        for (unsigned int load = 1; load <= 2; ++load)
        {
            if (scene)
                scene->release();
            scene = Scene::load(row.url.c_str());
            ASSERT_NE(scene, nullptr) << log.text();
            EXPECT_EQ(log.warnings().size(), load) << "reads after load " << load;
        }
        EXPECT_EQ(log.errors(), Strings{});
        for (unsigned int i : {0u, 1u, row.count - 1})
        {
            std::string id = row.node;
            id.replace(id.find('#'), 1, std::to_string(i));
            Node* node = scene->findNode(id.c_str());
            ASSERT_NE(node, nullptr) << id;
            ASSERT_NE(node->getModel(), nullptr) << id;
            EXPECT_EQ(techniqueOf(node->getModel()->getMaterial(-1)), "m" + std::to_string((i + row.material) % row.count))
                << id;
        }
    }
}
