/*
 * Checks camera creation, projection, picking and change notices against numbers worked out by
 * hand. Tests that need default values start a game first; the others build a camera directly, and
 * most of those hang it on a node, whose world transform gives the view matrix. The path runs from
 * node to view, to view-projection, to the frustum and pick rays, so a stale matrix anywhere shows
 * as a wrong point. Listeners live on the test's stack and are removed before they go out of
 * scope.
 */
#include "scene/Camera.h"

#include "scene/Node.h"
#include "app/Platform.h"

#include "LogCapture.h"
#include "MathExpect.h"
#include "PropertiesText.h"
#include "TestGame.h"

#include <gtest/gtest.h>

#include <cmath>

using gameplay::Camera;
using gameplay::Matrix;
using gameplay::Node;
using gameplay::Platform;
using gameplay::Ray;
using gameplay::Rectangle;
using gameplay::Vector2;
using gameplay::Vector3;
using gameplay::test::expectVector;
using gameplay::test::LogCapture;
using gameplay::test::parseProperties;

namespace
{

class CountingListener : public Camera::Listener
{
public:
    void cameraChanged(Camera*) override { ++count; }
    int count = 0;
};

// A 1280 by 720 game, for the defaults that come from its size.
class CameraGameTest : public gameplay::test::GameFixture
{
protected:
    // The size is set before run(), because the defaults under test are read from the running
    // game. A failed ASSERT here makes gtest skip the test body, so no camera is created without a
    // game.
    void SetUp() override
    {
        Platform::setDisplaySize(1280, 720);
        ASSERT_EQ(run(), 0);
    }
};

TEST_F(CameraGameTest, CreateFromPropertiesFillsDefaultsFromTheGame)
{
    auto perspective = parseProperties("camera\n{\n    type = PERSPECTIVE\n}\n");
    Camera* p = Camera::create(perspective->getNextNamespace());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getCameraType(), Camera::PERSPECTIVE);
    EXPECT_FLOAT_EQ(p->getFieldOfView(), 60.0f);
    // 1280 / 720 = 1.7777778.
    EXPECT_FLOAT_EQ(p->getAspectRatio(), 1.7777778f);
    EXPECT_FLOAT_EQ(p->getNearPlane(), 0.2f);
    EXPECT_FLOAT_EQ(p->getFarPlane(), 100.0f);
    p->release();

    auto ortho = parseProperties("camera\n{\n    type = ORTHOGRAPHIC\n    nearPlane = 1\n}\n");
    Camera* o = Camera::create(ortho->getNextNamespace());
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->getCameraType(), Camera::ORTHOGRAPHIC);
    // The zoom defaults to the game's width and height, so one world unit covers one pixel.
    EXPECT_FLOAT_EQ(o->getZoomX(), 1280.0f);
    EXPECT_FLOAT_EQ(o->getZoomY(), 720.0f);
    EXPECT_FLOAT_EQ(o->getNearPlane(), 1.0f);
    o->release();
}

TEST_F(CameraGameTest, CreateRefusesAMissingOrMisspeltType)
{
    // The first text has no type at all; the second has it in lower case, which is refused because
    // the match is case sensitive.
    for (const char* text : {"camera\n{\n    fieldOfView = 45\n}\n", "camera\n{\n    type = perspective\n}\n"})
    {
        SCOPED_TRACE(text);
        auto properties = parseProperties(text);
        // Starts capturing after the parse, so the list compared below holds only what create
        // logs.
        LogCapture log;
        EXPECT_EQ(Camera::create(properties->getNextNamespace()), nullptr);
        EXPECT_EQ(log.errors(),
                  std::vector<std::string>{"create -- Invalid 'type' parameter for camera definition."});
    }
}

TEST(CameraTest, WithoutANodeTheViewIsIdentity)
{
    Camera* camera = Camera::createPerspective(60.0f, 1.0f, 1.0f, 10.0f);
    EXPECT_TRUE(camera->getViewMatrix().isIdentity());
    EXPECT_TRUE(camera->getInverseViewMatrix().isIdentity());
    camera->release();
}

TEST(CameraTest, CustomProjectionSurvivesParameterChangesUntilReset)
{
    Camera* camera = Camera::createPerspective(60.0f, 1.5f, 1.0f, 10.0f);
    CountingListener listener;
    camera->addListener(&listener);

    // With no custom matrix set there is nothing to undo, so the listener hears nothing.
    camera->resetProjectionMatrix();
    EXPECT_EQ(listener.count, 0);

    Matrix custom;
    Matrix::createScale(2.0f, 3.0f, 4.0f, &custom);
    camera->setProjectionMatrix(custom);
    // Notifies although the custom matrix stays in force: one call for setting the matrix and one
    // for this make 2. The new angle is kept for the reset below.
    camera->setFieldOfView(30.0f);
    EXPECT_EQ(listener.count, 2);
    EXPECT_EQ(camera->getProjectionMatrix().m[5], 3.0f);

    camera->resetProjectionMatrix();
    EXPECT_EQ(listener.count, 3);
    Matrix perspective;
    // Uses 30 degrees, not the 60 the camera began with, as the change made under the custom
    // matrix must take effect after the reset.
    Matrix::createPerspective(30.0f, 1.5f, 1.0f, 10.0f, &perspective);
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(camera->getProjectionMatrix().m[i], perspective.m[i]);

    camera->removeListener(&listener);
    camera->setNearPlane(2.0f);
    EXPECT_EQ(listener.count, 3);
    camera->release();
}

// A camera on a node at the origin looking down -z, seen through a 1280 by 720 viewport.
class CameraViewTest : public ::testing::Test
{
protected:
    CameraViewTest()
    {
        node = Node::create("eye");
        camera = Camera::createPerspective(60.0f, 1280.0f / 720.0f, 0.5f, 100.0f);
        node->setCamera(camera);
        // The node keeps its own reference, so the raw pointer stays usable until the destructor
        // releases the node.
        camera->release();
    }
    ~CameraViewTest() override { node->release(); }

    Node* node;
    Camera* camera;
    const Rectangle viewport{0.0f, 0.0f, 1280.0f, 720.0f};
};

TEST_F(CameraViewTest, ProjectingTheViewCentreGivesTheViewportCentre)
{
    Vector3 screen;
    camera->project(viewport, Vector3(0.0f, 0.0f, -10.0f), &screen);
    EXPECT_NEAR(screen.x, 640.0f, 1e-3f);
    EXPECT_NEAR(screen.y, 360.0f, 1e-3f);
    EXPECT_GT(screen.z, 0.0f);
    EXPECT_LT(screen.z, 1.0f);

    // Up in the world is up on the screen, which is a smaller y.
    Vector2 above;
    camera->project(viewport, Vector3(0.0f, 1.0f, -10.0f), &above);
    EXPECT_LT(above.y, 360.0f);

    Vector3 nearPoint;
    // Depth 0 is the near plane, so the viewport centre comes back 0.5 in front of the eye.
    camera->unproject(viewport, 640.0f, 360.0f, 0.0f, &nearPoint);
    expectVector(Vector3(0.0f, 0.0f, -0.5f), nearPoint, 1e-4f);
}

TEST_F(CameraViewTest, ProjectAndUnprojectAreInverse)
{
    node->setTranslation(3.0f, -2.0f, 5.0f);
    node->rotateY(0.4f);
    // All four points lie ahead of the moved and turned eye, between the near and far planes.
    const Vector3 points[] = {{3.0f, -2.0f, -5.0f}, {0.0f, 0.0f, 0.0f}, {6.0f, 1.0f, -20.0f}, {-4.0f, -6.0f, -40.0f}};
    for (const Vector3& point : points)
    {
        Vector3 screen;
        camera->project(viewport, point, &screen);
        Vector3 back;
        camera->unproject(viewport, screen.x, screen.y, screen.z, &back);
        // The tolerance is loose because perspective depth crowds towards 1: with planes at 0.5
        // and 100, a point 10 units away already has depth of about 0.95, so rounding costs more
        // the farther the point.
        expectVector(point, back, 1e-2f);
    }
}

TEST_F(CameraViewTest, APointInTheEyePlaneProjectsToTheCentre)
{
    float x = -1.0f;
    float y = -1.0f;
    float depth = -1.0f;
    // At z = 0 the clip-space w is 0 and the perspective divide is impossible. The outputs start
    // at -1 to show that all three are still written.
    camera->project(viewport, Vector3(5.0f, 2.0f, 0.0f), &x, &y, &depth);
    EXPECT_EQ(x, 640.0f);
    EXPECT_EQ(y, 360.0f);
    EXPECT_EQ(depth, 0.0f);
}

TEST_F(CameraViewTest, PickRayThroughTheCentreLooksDownMinusZ)
{
    Ray ray;
    camera->pickRay(viewport, 640.0f, 360.0f, &ray);
    expectVector(Vector3(0.0f, 0.0f, -1.0f), ray.getDirection(), 1e-5f);
    expectVector(Vector3(0.0f, 0.0f, -0.5f), ray.getOrigin(), 1e-4f);
}

// The orthographic projection maps eye depth to [0, 1] (sprites and text
// rely on it); its pick rays still start on the near plane, not behind the eye.
TEST(CameraTest, OrthographicPickRaysStartOnTheNearPlane)
{
    Node* eye = Node::create("eye");
    Camera* camera = Camera::createOrthographic(20.0f, 10.0f, 2.0f, 1.0f, 50.0f);
    eye->setCamera(camera);
    camera->release();
    eye->setTranslation(0.0f, 0.0f, 10.0f);
    const Rectangle viewport(0.0f, 0.0f, 200.0f, 100.0f);

    Ray ray;
    camera->pickRay(viewport, 100.0f, 50.0f, &ray);
    // The eye is at z = 10 and the near plane 1 unit ahead of it, hence 9.
    expectVector(Vector3(0.0f, 0.0f, 9.0f), ray.getOrigin(), 1e-4f);
    expectVector(Vector3(0.0f, 0.0f, -1.0f), ray.getDirection(), 1e-5f);
    // Pixel x 150 of 200 is halfway from centre to right edge, 0.5 * 10 = 5; pixel y 0 is the top
    // edge, half the height of 10, so 5 again. The direction would not change, only the origin.
    camera->pickRay(viewport, 150.0f, 0.0f, &ray);
    expectVector(Vector3(5.0f, 5.0f, 9.0f), ray.getOrigin(), 1e-4f);

    Matrix expected;
    Matrix::createOrthographic(20.0f, 10.0f, 1.0f, 50.0f, &expected);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(camera->getProjectionMatrix().m[i], expected.m[i]) << "the projection itself is unchanged";
    eye->release();
}

TEST_F(CameraViewTest, MovingTheNodeRefreshesTheViewAndNotifiesOnce)
{
    CountingListener listener;
    camera->addListener(&listener);
    // Taken by value, and the frustum read once as well, so both have been computed before the
    // node moves and must be refreshed afterwards.
    const Matrix before = camera->getViewProjectionMatrix();
    camera->getFrustum();

    node->translateX(4.0f);
    EXPECT_EQ(listener.count, 1);
    // The view is the inverse of the node's world matrix, so a move of +4 in x appears as -4 here
    // and as +4 in the inverse view.
    EXPECT_FLOAT_EQ(camera->getViewMatrix().m[12], -4.0f);
    EXPECT_FLOAT_EQ(camera->getInverseViewMatrix().m[12], 4.0f);
    EXPECT_NE(camera->getViewProjectionMatrix().m[12], before.m[12]);
    // The frustum moved with it: a point straight ahead of the new place is inside.
    EXPECT_TRUE(camera->getFrustum().intersects(Vector3(4.0f, 0.0f, -10.0f)));
    // At 10 units the frustum is about 10.3 wide to either side, so around x = 4 it spans roughly
    // -6.3 to 14.3.
    EXPECT_FALSE(camera->getFrustum().intersects(Vector3(-30.0f, 0.0f, -10.0f)));
    camera->removeListener(&listener);
}

}
