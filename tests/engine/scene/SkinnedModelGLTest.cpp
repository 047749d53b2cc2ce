#include "animation/Animation.h"
#include "animation/AnimationClip.h"
#include "graphics/Material.h"
#include "graphics/MaterialParameter.h"
#include "graphics/Pass.h"
#include "graphics/Technique.h"
#include "math/Rectangle.h"
#include "math/Vector4.h"
#include "scene/Camera.h"
#include "scene/Joint.h"
#include "scene/MeshSkin.h"
#include "scene/Model.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include "BundleWriter.h"
#include "DrawingFixture.h"
#include "LogCapture.h"
#include "SceneEye.h"
#include "SkinnedTube.h"
#include "TempDir.h"

#include <cmath>
#include <string>
#include <vector>

// Skinned drawing: the MATRIX_PALETTE auto-binding uploads the skin's rows,
// and the skinned material of res/ bends the tube of res/Skinned.gpb as its
// middle joint's animation plays.

using gameplay::BundleWriter;
using gameplay::Camera;
using gameplay::Joint;
using gameplay::Material;
using gameplay::MeshSkin;
using gameplay::Node;
using gameplay::Pass;
using gameplay::Rectangle;
using gameplay::Scene;
using gameplay::Vector2;
using gameplay::Vector3;
using gameplay::Vector4;
using gameplay::test::GLContext;
using gameplay::test::LogCapture;

namespace
{

// An eye at (0, -7, 1) looking along +y at the tube, which stands from 0 to 2 on z.
Camera* lookAtTheTube(Scene* scene)
{
    return gameplay::test::addEye(scene, 45.0f, 1.0f, 20.0f, Vector3(0.0f, -7.0f, 1.0f), static_cast<float>(M_PI / 2));
}

// The bending tube of res/Skinned.gpb (two units along +z, its skeleton
// beside it: joints at 0, 1 and 2), seen from -y (x to the right, z up).
class SkinnedModelTest : public gameplay::test::DrawingFixture
{
protected:
    SkinnedModelTest() : DrawingFixture(96, 96) {}

    void SetUp() override
    {
        DrawingFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;

        LogCapture log;
        scene = Scene::load("res/Skinned.gpb");
        ASSERT_NE(scene, nullptr) << log.text();
        tube = scene->findNode("tube");
        ASSERT_NE(tube, nullptr);
        ASSERT_NE(tube->getModel()->getMaterial(0), nullptr) << "the bundle's material file gives its one part one";
        EXPECT_EQ(log.text(), "");
        MeshSkin* skin = tube->getModel()->getSkin();
        ASSERT_NE(skin, nullptr);
        lower = skin->getJoint(0u);
        upper = skin->getJoint(1u);
        ASSERT_NE(upper, nullptr);

        lookAtTheTube(scene);
        // Lit from the eye's side.
        tube->getModel()->getMaterial(0)->getParameter("u_lightDirection")->setValue(Vector3(0.0f, 1.0f, 0.0f));
    }

    void TearDown() override
    {
        if (scene)
            scene->release();
    }

    void render()
    {
        game->clear(gameplay::Game::CLEAR_COLOR_DEPTH, 0.0f, 0.0f, 0.2f, 1.0f, 1.0f, 0);
        tube->getModel()->draw();
    }

    GLContext::Pixel pixelAt(const Vector3& world) const
    {
        Vector2 screen;
        scene->getActiveCamera()->project(Rectangle(0, 0, 96, 96), world, &screen);
        return at(static_cast<unsigned int>(std::lround(screen.x)), static_cast<unsigned int>(std::lround(screen.y)));
    }

    // The palette rows as the program holds them.
    static std::vector<float> uploadedRows(unsigned int count)
    {
        GLint program = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        std::vector<float> values;
        for (unsigned int i = 0; i < count; ++i)
        {
            const std::string name = "u_matrixPalette[" + std::to_string(i) + "]";
            float row[4] = {-99.0f, -99.0f, -99.0f, -99.0f};
            glGetUniformfv(static_cast<GLuint>(program),
                           glGetUniformLocation(static_cast<GLuint>(program), name.c_str()), row);
            values.insert(values.end(), row, row + 4);
        }
        return values;
    }

    static std::vector<float> rows(const Vector4* palette, unsigned int count)
    {
        std::vector<float> values;
        for (unsigned int i = 0; i < count; ++i)
            values.insert(values.end(), {palette[i].x, palette[i].y, palette[i].z, palette[i].w});
        return values;
    }

    Pass* pass() const { return tube->getModel()->getMaterial(0)->getTechnique()->getPassByIndex(0); }

    Scene* scene = nullptr;
    Node* tube = nullptr;
    Joint* lower = nullptr;
    Joint* upper = nullptr;
};

}

TEST_F(SkinnedModelTest, MatrixPaletteUploadsTheSkinsRowsAtEveryBind)
{
    MeshSkin* skin = tube->getModel()->getSkin();
    upper->rotateY(0.5f);
    LogCapture log;
    pass()->bind();
    EXPECT_EQ(uploadedRows(6), rows(skin->getMatrixPalette(), 6));
    pass()->unbind();

    lower->setTranslation(0.0f, 0.0f, 2.0f);
    pass()->bind();
    EXPECT_EQ(uploadedRows(6), rows(skin->getMatrixPalette(), 6));
    EXPECT_EQ(uploadedRows(3)[11], 2.0f) << "the lower joint's move";
    pass()->unbind();
    EXPECT_EQ(log.text(), "");

    // Without a skin the count is 0: nothing is uploaded, the rows stay.
    const std::vector<float> before = uploadedRows(6);
    tube->getModel()->assignSkin(nullptr);
    pass()->bind();
    EXPECT_EQ(uploadedRows(6), before);
    pass()->unbind();
    EXPECT_EQ(log.text(), "");
}

TEST_F(SkinnedModelTest, TheTubeBendsWithItsMiddleJointsAnimation)
{
    const Vector3 oldTop(0.0f, 0.0f, 1.75f);
    const Vector3 side(0.75f, 0.0f, 1.0f);
    const Vector3 bottom(0.0f, 0.0f, 0.25f);

    render();
    const std::string straight = savePicture("SkinnedModel_tube_straight");
    EXPECT_NE(pixelAt(oldTop), BACKGROUND) << straight;
    EXPECT_NE(pixelAt(bottom), BACKGROUND) << straight;
    EXPECT_EQ(pixelAt(side), BACKGROUND) << straight;

    // A quarter turn about y takes +z to +x; played to its end by the frames.
    // The bundle holds no animations object, so the turn is made here.
    float from[] = {0.0f, 0.0f, 0.0f, 1.0f};
    float to[] = {0.0f, static_cast<float>(std::sqrt(0.5)), 0.0f, static_cast<float>(std::sqrt(0.5))};
    gameplay::Animation* bend =
        upper->createAnimationFromTo("bend", gameplay::Transform::ANIMATE_ROTATE, from, to, gameplay::Curve::LINEAR, 500);
    ASSERT_NE(bend, nullptr);
    bend->play();
    frame();
    frame(300);
    frame(300);
    EXPECT_FALSE(bend->getClip()->isPlaying());
    render();
    const std::string bent = savePicture("SkinnedModel_tube_bent");
    EXPECT_EQ(pixelAt(oldTop), BACKGROUND) << bent;
    EXPECT_NE(pixelAt(bottom), BACKGROUND) << bent;
    EXPECT_NE(pixelAt(side), BACKGROUND) << bent;
}

namespace
{

// The tube hung from its own tip joint, as a weapon hangs from a hand: the
// joint finds its scene through the tube, the tube through the joint.
class SkinnedRigTest : public gameplay::test::DrawingFixture
{
protected:
    SkinnedRigTest() : DrawingFixture(96, 96) {}

    void TearDown() override
    {
        if (scene)
            scene->release();
    }

    // A bundle whose scene is the tube's skeleton with the tube below its tip, beside the skinned material.
    Scene* loadRigBundle()
    {
        gameplay::models::SkinnedTube t =
            gameplay::models::skinnedTube(0.25f, 2.0f, 16, 9, "tube", "tubeMesh", "skinned");
        BundleWriter::Node* tip = &t.skeleton;
        while (!tip->children.empty())
            tip = &tip->children.front();
        tip->children.push_back(t.node);
        BundleWriter w;
        w.addMesh("tubeMesh", t.mesh);
        const float ambient[3] = {0.3f, 0.3f, 0.3f};
        w.addScene("rig", {t.skeleton}, "", ambient);
        gameplay::test::copyBuildFile(files, "res/Skinned.material");
        const std::string path = files.write("res/Skinned.gpb", w.bytes());
        gameplay::FileSystem::setResourcePath(GAMEPLAY_TEST_RESOURCE_DIR);
        return Scene::load(path.c_str());
    }

    gameplay::test::TempDir files;
    Scene* scene = nullptr;
};

}

TEST_F(SkinnedRigTest, ATubeOnItsOwnTipJointLoadsAndDraws)
{
    struct Row
    {
        const char* what;
        bool fromBundle;
    } rows[] = {
        {"a bundle hangs the tube from its tip", true},
        {"a few lines hang the loaded tube from its tip", false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        LogCapture log;
        scene = row.fromBundle ? loadRigBundle() : Scene::load("res/Skinned.gpb");
        ASSERT_NE(scene, nullptr) << log.text();
        Node* tube = scene->findNode("tube");
        ASSERT_NE(tube, nullptr);
        MeshSkin* skin = tube->getModel()->getSkin();
        ASSERT_NE(skin, nullptr);
        if (!row.fromBundle)
        {
            // The skeleton into the scene, the tube onto its tip.
            scene->addNode(skin->getRootNode());
            skin->getJoint(2u)->addChild(tube);
        }
        EXPECT_EQ(log.text(), "");
        EXPECT_EQ(tube->getParent(), skin->getJoint(2u)) << "the tip joint of its own skin";
        EXPECT_EQ(tube->getScene(), scene);
        for (unsigned int i = 0; i < skin->getJointCount(); ++i)
            EXPECT_EQ(skin->getJoint(i)->getScene(), scene) << i;

        Camera* camera = lookAtTheTube(scene);
        drawModels(scene);
        const std::string picture = savePicture(row.fromBundle ? "SkinnedRig_bundle" : "SkinnedRig_code");
        EXPECT_NE(at(screenOf(camera, Vector3(0.0f, 0.0f, 1.0f))), BACKGROUND)
            << "the skeleton places the mesh, wherever its node hangs; " << picture;
        EXPECT_EQ(at(screenOf(camera, Vector3(0.75f, 0.0f, 1.0f))), BACKGROUND) << picture;
        EXPECT_EQ(log.text(), "");
        scene->release();
        scene = nullptr;
    }
}
