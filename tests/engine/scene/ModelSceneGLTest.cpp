#include "graphics/Material.h"
#include "scene/Camera.h"
#include "scene/Model.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include "BoxMesh.h"
#include "graphics/MeshPart.h"
#include "DrawingFixture.h"
#include "LogCapture.h"

#include <cmath>
#include <string>
#include <vector>

// A model on screen end to end: a box read with a lit material file from the
// engine's shader library, in a scene with a camera node, drawn through the
// visible-node iterator into the off-screen frame buffer.

using gameplay::Camera;
using gameplay::Material;
using gameplay::Mesh;
using gameplay::Model;
using gameplay::Node;
using gameplay::Scene;
using gameplay::Vector2;
using gameplay::Vector3;
using gameplay::test::GLContext;
using gameplay::test::LogCapture;
using Strings = std::vector<std::string>;

namespace
{

// Orange, lit by white light shining towards -x (so faces turned to +x are
// lit) over a dim ambient colour that comes from the scene.
const char* const BOX_MATERIAL = R"(
material box
{
    u_worldViewProjectionMatrix = WORLD_VIEW_PROJECTION_MATRIX
    u_inverseTransposeWorldMatrix = INVERSE_TRANSPOSE_WORLD_MATRIX
    u_ambientColor = SCENE_AMBIENT_COLOR
    u_diffuseColor = 1.0, 0.5, 0.25, 1.0
    u_lightDirection = -1.0, 0.0, 0.0
    u_lightColor = 0.8, 0.8, 0.8

    renderState
    {
        cullFace = true
        depthTest = true
    }

    technique
    {
        pass
        {
            vertexShader = res/shaders/colored.vert
            fragmentShader = res/shaders/colored.frag
            defines = LIGHTING
        }
    }
}
)";


class ModelSceneTest : public gameplay::test::DrawingFixture
{
protected:
    ModelSceneTest() : DrawingFixture(128, 96) {}

    void SetUp() override
    {
        DrawingFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;

        scene = Scene::create("boxes");
        scene->setAmbientColor(0.2f, 0.2f, 0.2f);
        Node* eye = Node::create("eye");
        Camera* camera = Camera::createPerspective(45.0f, 128.0f / 96.0f, 1.0f, 20.0f);
        eye->setCamera(camera);
        camera->release();
        eye->setTranslation(0.0f, 0.0f, 6.0f);
        scene->addNode(eye);
        eye->release();

        // The material file lives in a temporary folder, the shaders in the build's resources.
        const std::string file = dir.write("box.material", BOX_MATERIAL);
        gameplay::FileSystem::setResourcePath(GAMEPLAY_TEST_RESOURCE_DIR);
        Mesh* mesh = gameplay::test::createBoxMesh();
        ASSERT_NE(mesh, nullptr);
        Model* model = Model::create(mesh);
        mesh->release();
        LogCapture log;
        ASSERT_NE(model->setMaterial(file.c_str()), nullptr) << log.text();
        EXPECT_EQ(log.text(), "");

        box = scene->addNode("box");
        box->setModel(model);
        model->release();
        // Turned so the camera sees the +z face on the right and the -x face on the left.
        box->rotateY(static_cast<float>(M_PI / 4.0));
    }

    void TearDown() override
    {
        if (scene)
            scene->release();
    }

    void render() { drawModels(scene); }

    // Where a world point lands, in pixels from the top left.
    Vector2 screenOf(const Vector3& world) const { return DrawingFixture::screenOf(scene->getActiveCamera(), world); }

    gameplay::test::TempDir dir;
    Scene* scene = nullptr;
    Node* box = nullptr;
};

}

TEST_F(ModelSceneTest, ALitBoxAppearsWhereItsNodeIsAndMovesWithIt)
{
    box->setTranslation(-1.0f, 0.0f, 0.0f);
    render();
    const std::string picture = savePicture("ModelScene_box_left");
    const Vector2 left = screenOf(Vector3(-1.0f, 0.0f, 0.0f));
    const Vector2 right = screenOf(Vector3(1.5f, 0.0f, 0.0f));
    EXPECT_LT(left.x, 64.0f);
    EXPECT_NE(at(left), BACKGROUND) << picture;
    EXPECT_EQ(at(right), BACKGROUND) << picture;
    EXPECT_EQ(at(2, 2), BACKGROUND) << picture;

    // The +z face (normal turned towards +x) is lit; the -x face only gets the ambient colour.
    const float h = static_cast<float>(0.5 * std::sqrt(0.5));
    const GLContext::Pixel lit = at(screenOf(Vector3(-1.0f + h, 0.0f, h)));
    const GLContext::Pixel unlit = at(screenOf(Vector3(-1.0f - h, 0.0f, h)));
    EXPECT_GT(lit.r, unlit.r + 100) << picture;
    EXPECT_GT(lit.g, unlit.g) << picture;
    EXPECT_NEAR(unlit.r, 51, 3) << "ambient 0.2 times red 1.0; " << picture;
    EXPECT_NEAR(unlit.g, 26, 3) << "ambient 0.2 times green 0.5; " << picture;

    box->setTranslation(1.5f, 0.0f, 0.0f);
    render();
    const std::string moved = savePicture("ModelScene_box_right");
    EXPECT_EQ(at(left), BACKGROUND) << moved;
    EXPECT_NE(at(right), BACKGROUND) << moved;
}

// The sphere of a node whose model is out of view keeps it from being drawn at all.
TEST_F(ModelSceneTest, ABoxOutOfViewIsNotVisited)
{
    box->setTranslation(0.0f, 0.0f, 30.0f);
    std::vector<std::string> visible;
    scene->reset();
    for (Node* node = scene->getNext(); node; node = scene->getNext())
        visible.push_back(node->getId());
    EXPECT_EQ(visible, Strings{"eye"});

    box->setTranslation(0.0f, 0.0f, 0.0f);
    visible.clear();
    scene->reset();
    for (Node* node = scene->getNext(); node; node = scene->getNext())
        visible.push_back(node->getId());
    EXPECT_EQ(visible, (Strings{"eye", "box"}));
}

// A model given to a node whose sphere was read already is drawn: the node's
// old sphere (nothing, behind the eye) would have the iterator pass over it.
TEST_F(ModelSceneTest, AModelGivenToANodeWhoseSphereWasReadIsDrawn)
{
    // A wall far from its node's origin: 40 units square, 36 units down the
    // node's -z, facing +z; with the node at z = 30 it stands 12 units in
    // front of the eye and fills the view.
    const gameplay::VertexFormat::Element elements[] = {
        gameplay::VertexFormat::Element(gameplay::VertexFormat::POSITION, 3),
        gameplay::VertexFormat::Element(gameplay::VertexFormat::NORMAL, 3)};
    const float vertices[] = {-20, -20, -36, 0, 0, 1, 20, -20, -36, 0, 0, 1,
                              20,  20,  -36, 0, 0, 1, -20, 20, -36, 0, 0, 1};
    const unsigned short indices[] = {0, 1, 2, 0, 2, 3};
    Mesh* mesh = Mesh::createMesh(gameplay::VertexFormat(elements, 2), 4);
    ASSERT_NE(mesh, nullptr);
    mesh->setVertexData(vertices);
    mesh->addPart(Mesh::TRIANGLES, Mesh::INDEX16, 6)->setIndexData(indices, 0, 6);
    mesh->setBoundingSphere(gameplay::BoundingSphere(Vector3(0.0f, 0.0f, -36.0f), 29.0f));
    Model* wallModel = Model::create(mesh);
    mesh->release();
    LogCapture log;
    ASSERT_NE(wallModel->setMaterial(dir.write("wall.material", BOX_MATERIAL).c_str()), nullptr) << log.text();
    box->setTranslation(0.0f, 0.0f, -100.0f);

    Node* wall = scene->addNode("wall");
    wall->setTranslation(0.0f, 0.0f, 30.0f);
    render();
    const Vector2 centre(64.0f, 48.0f);
    EXPECT_EQ(at(centre), BACKGROUND);

    wall->setModel(wallModel);
    wallModel->release();
    render();
    const std::string picture = savePicture("ModelScene_wall");
    // Only the dim ambient light reaches a face turned to +z.
    EXPECT_NE(at(centre), BACKGROUND) << picture;
    EXPECT_NEAR(at(centre).r, 51, 3) << picture;
    EXPECT_NE(at(2, 2), BACKGROUND) << picture;
}
