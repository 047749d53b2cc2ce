#include "scene/Camera.h"
#include "scene/Model.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include "DrawingFixture.h"
#include "LogCapture.h"

#include <cmath>
#include <string>

// The race's sky as the build made it (res/StaticObjects.scene): its
// material tints the dome by the ambient colour of the scene it is drawn in,
// so each level's ambient colour gives its own sky, and the usual 0.45 grey
// leaves the dome's own colour.

namespace gameplay
{
namespace test
{

class SkyTintTest : public DrawingFixture
{
};

TEST_F(SkyTintTest, TheSkyTakesTheScenesAmbientColour)
{
    LogCapture log;
    Scene* scene = Scene::load("res/StaticObjects.scene");
    ASSERT_NE(scene, nullptr) << log.text();
    Node* sky = scene->findNode("Sky");
    ASSERT_NE(sky, nullptr);
    ASSERT_NE(sky->getModel(), nullptr);
    // Standing at the dome's centre, looking along +Y at its wall.
    Node* eye = Node::create("eye");
    Camera* camera = Camera::createPerspective(45.0f, 1.0f, 1.0f, 2000.0f);
    eye->setCamera(camera);
    camera->release();
    eye->rotateX(static_cast<float>(M_PI / 2.0));
    eye->setTranslation(0.0f, 0.0f, 2.0f);
    scene->addNode(eye);
    scene->setActiveCamera(eye->getCamera());
    eye->release();

    // The dome's own colour is 0.45, 0.65, 0.95.
    struct Case
    {
        float ambient[3];
        GLContext::Pixel expected;
    };
    const Case cases[] = {
        {{0.45f, 0.45f, 0.45f}, {115, 166, 242, 255}},
        {{0.3f, 0.45f, 0.6f}, {77, 166, 255, 255}},
        {{0.6f, 0.3f, 0.15f}, {153, 110, 81, 255}},
    };
    for (const Case& c : cases)
    {
        scene->setAmbientColor(c.ambient[0], c.ambient[1], c.ambient[2]);
        game->clear(Game::CLEAR_COLOR_DEPTH, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0);
        sky->getModel()->draw();
        const GLContext::Pixel p = at(gl.width() / 2, gl.height() / 2);
        const std::string picture = savePicture("SkyTint");
        SCOPED_TRACE(std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b));
        EXPECT_NEAR(p.r, c.expected.r, 2) << picture;
        EXPECT_NEAR(p.g, c.expected.g, 2) << picture;
        EXPECT_NEAR(p.b, c.expected.b, 2) << picture;
    }
    EXPECT_EQ(log.text(), "");
    scene->release();
}

}
}
