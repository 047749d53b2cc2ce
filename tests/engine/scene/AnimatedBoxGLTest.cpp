/*
 * Plays a one-second move and a one-second colour change on a box and checks the pixels drawn
 * after each step. SetUp builds the scene and passes camera, model and material to their owners,
 * keeping plain pointers for the test to animate through. The test starts both clips, then for
 * each step advances the game, draws the scene and samples it with pixelAt, which uses the scene's
 * own active camera to find where a world point lands. The base fixture must be ready before the
 * scene is made.
 */
#include "animation/Animation.h"
#include "animation/AnimationClip.h"
#include "graphics/Effect.h"
#include "graphics/Material.h"
#include "graphics/MaterialParameter.h"
#include "graphics/RenderState.h"
#include "math/Rectangle.h"
#include "math/Vector4.h"
#include "scene/Camera.h"
#include "scene/Model.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include "BoxMesh.h"
#include "DrawingFixture.h"

#include <cmath>
#include <cstdlib>
#include <string>

// A box slid along x by a translate animation while its colour parameter
// runs from red to blue, both played by the game's frames and drawn.

using gameplay::Animation;
using gameplay::Camera;
using gameplay::Curve;
using gameplay::Effect;
using gameplay::Material;
using gameplay::MaterialParameter;
using gameplay::Model;
using gameplay::Node;
using gameplay::Rectangle;
using gameplay::RenderState;
using gameplay::Scene;
using gameplay::Transform;
using gameplay::Vector2;
using gameplay::Vector3;
using gameplay::Vector4;
using gameplay::test::GLContext;

namespace
{

const unsigned int BOX_VIEW = 64;

const char* const VS = "attribute vec3 a_position;\n"
                       "uniform mat4 u_worldViewProjectionMatrix;\n"
                       "void main() { gl_Position = u_worldViewProjectionMatrix * vec4(a_position, 1.0); }\n";
const char* const FS = "uniform vec4 u_color;\nvoid main() { gl_FragColor = u_color; }\n";

// The box on its node, seen by a camera five units up the z axis looking down it.
class AnimatedBoxTest : public gameplay::test::DrawingFixture
{
protected:
    AnimatedBoxTest() : DrawingFixture(BOX_VIEW, BOX_VIEW) {}

    void SetUp() override
    {
        DrawingFixture::SetUp();
        // A skip or fatal failure inside the base SetUp returns from that function alone, so it is
        // asked for here before anything that needs GL is created.
        if (IsSkipped() || HasFatalFailure())
            return;
        scene = Scene::create("box");
        Node* eye = scene->addNode("eye");
        // The aspect of 1 matches the square view. At the front face, 4.5 units from the eye, half
        // the view is about 1.86 units, so a box at x 1.2 reaching to 1.7 still fits.
        Camera* camera = Camera::createPerspective(45.0f, 1.0f, 1.0f, 20.0f);
        eye->setCamera(camera);
        scene->setActiveCamera(camera);
        camera->release();
        eye->setTranslation(0.0f, 0.0f, 5.0f);

        gameplay::Mesh* mesh = gameplay::test::createBoxMesh();
        Model* model = Model::create(mesh);
        mesh->release();
        Effect* effect = Effect::createFromSource(VS, FS);
        ASSERT_NE(effect, nullptr);
        Material* material = Material::create(effect);
        effect->release();
        material->setParameterAutoBinding("u_worldViewProjectionMatrix", RenderState::WORLD_VIEW_PROJECTION_MATRIX);
        // Borrowed from the material, which the box's model keeps alive after the releases below;
        // it must not be used once the scene is gone.
        color = material->getParameter("u_color");
        color->setValue(Vector4(1.0f, 0.0f, 0.0f, 1.0f));
        model->setMaterial(material);
        material->release();
        box = scene->addNode("box");
        box->setModel(model);
        model->release();
    }

    void TearDown() override
    {
        // Still null when SetUp stopped early, since gtest runs TearDown after a skip or failure
        // in SetUp too.
        if (scene)
            scene->release();
    }

    GLContext::Pixel pixelAt(const Vector3& world) const
    {
        Vector2 screen;
        // For the front face's centre, x 0 gives column 32 and x 1.2 about 52.6, rounded to 53.
        scene->getActiveCamera()->project(Rectangle(0, 0, BOX_VIEW, BOX_VIEW), world, &screen);
        return at(static_cast<unsigned int>(std::lround(screen.x)), static_cast<unsigned int>(std::lround(screen.y)));
    }

    Scene* scene = nullptr;
    Node* box = nullptr;
    MaterialParameter* color = nullptr;
};

bool near(const GLContext::Pixel& p, const GLContext::Pixel& expected)
{
    // Colour channels may be off by 2, so 128 accepts 126 to 130, which leaves room for rounding
    // of blended values; alpha has to match exactly.
    return std::abs(p.r - expected.r) <= 2 && std::abs(p.g - expected.g) <= 2 && std::abs(p.b - expected.b) <= 2 &&
           p.a == expected.a;
}

std::string describe(const GLContext::Pixel& p)
{
    return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "," + std::to_string(p.a);
}

}

TEST_F(AnimatedBoxTest, TheBoxSlidesAndTurnsFromRedToBlue)
{
    float left[] = {-1.2f};
    float right[] = {1.2f};
    Animation* slide =
        box->createAnimationFromTo("slide", Transform::ANIMATE_TRANSLATE_X, left, right, Curve::LINEAR, 1000);
    float red[] = {1.0f, 0.0f, 0.0f, 1.0f};
    float blue[] = {0.0f, 0.0f, 1.0f, 1.0f};
    Animation* tint =
        color->createAnimationFromTo("tint", MaterialParameter::ANIMATE_UNIFORM, red, blue, Curve::LINEAR, 1000);
    ASSERT_NE(slide, nullptr);
    ASSERT_NE(tint, nullptr);
    slide->play();
    tint->play();

    // The front face's centre at each place, and where the box is not.
    const Vector3 atLeft(-1.2f, 0.0f, 0.5f);
    const Vector3 atMiddle(0.0f, 0.0f, 0.5f);
    const Vector3 atRight(1.2f, 0.0f, 0.5f);
    struct Step
    {
        // Time added since the step before, not time since the start: 0, 500 and 500 land on 0,
        // 500 and 1000.
        double ms;
        Vector3 on;
        GLContext::Pixel colour;
        Vector3 off;
    };
    // Halfway, each of red and blue is 0.5, or 127.5 of 255, hence 128 with the tolerance. The 0
    // ms step shows that the slide applies its start value, as SetUp leaves the box at x 0.
    const Step steps[] = {
        {0, atLeft, {255, 0, 0, 255}, atRight},
        {500, atMiddle, {128, 0, 128, 255}, atLeft},
        {500, atRight, {0, 0, 255, 255}, atMiddle},
    };
    double time = 0;
    for (const Step& step : steps)
    {
        time += step.ms;
        SCOPED_TRACE(time);
        frame(step.ms);
        drawModels(scene);
        const std::string picture = savePicture("AnimatedBox_" + std::to_string(static_cast<int>(time)));
        EXPECT_TRUE(near(pixelAt(step.on), step.colour)) << describe(pixelAt(step.on)) << " " << picture;
        EXPECT_EQ(pixelAt(step.off), BACKGROUND) << picture;
    }
    // The steps add up to the clips' full 1000 ms, so both must have ended by themselves.
    EXPECT_FALSE(slide->getClip()->isPlaying());
    EXPECT_FALSE(tint->getClip()->isPlaying());
}
