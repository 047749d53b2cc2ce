/*
 * Checks the physics debug drawer first by the draw calls it issues, then by the pixels it leaves.
 * One test feeds lines straight to the drawer between beginFrame and endFrame while a recorder
 * collects the GL calls. The other lets the controller draw a world holding one box, projects the
 * box's corners with the same matrix, and compares every lit pixel with the edges between them.
 * Both end by requiring an error log that stayed empty.
 */
#include "physics/PhysicsDebugDrawer.h"

#include "math/Matrix.h"
#include "math/Vector4.h"
#include "physics/PhysicsRigidBody.h"
#include "scene/Node.h"

#include "DrawingFixture.h"
#include "GLDrawRecorder.h"
#include "LogCapture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// The physics debug drawer on a real context: its line batch is drawn in
// groups of 4096 lines, and a box's wireframe lands where the camera sees it.

using gameplay::Game;
using gameplay::Matrix;
using gameplay::Node;
using gameplay::PhysicsCollisionObject;
using gameplay::PhysicsCollisionShape;
using gameplay::PhysicsController;
using gameplay::Vector3;
using gameplay::Vector4;
using gameplay::test::DrawCall;
using gameplay::test::DrawRecorder;
using gameplay::test::GLContext;
using gameplay::test::LogCapture;
using Calls = std::vector<DrawCall>;

namespace
{

// The viewport is square, matching the aspect of 1 in the projection, and the same size turns clip
// coordinates into pixels.
const unsigned int SIZE = 128;

class PhysicsDebugDrawerTest : public gameplay::test::DrawingFixture
{
protected:
    PhysicsDebugDrawerTest() : DrawingFixture(SIZE, SIZE) {}

    // Only what the drawing reports counts, not the game's start-up.
    void SetUp() override
    {
        DrawingFixture::SetUp();
        log.clear();
    }

    // The lines are all alike, as only their number decides when a group is drawn.
    static void drawLines(PhysicsController::DebugDrawer& drawer, int count)
    {
        for (int i = 0; i < count; ++i)
            drawer.drawLine(btVector3(0, 0, 0), btVector3(0.5f, 0.5f, 0), btVector3(1, 1, 1));
    }

    LogCapture log;
};

TEST_F(PhysicsDebugDrawerTest, LinesAreDrawnInGroupsOf4096AsTheyCome)
{
    // A line is two vertices, so a full group of 4096 lines is a call with 8192, and 4097 lines
    // leave one more call with 2.
    struct Case
    {
        int lines;
        Calls whileDrawing;
        // Holds all calls since the case began, so those made while drawing are listed again.
        Calls afterEndFrame;
    } cases[] = {
        {4095, {}, {{GL_LINES, 0, 8190, 0}}},
        // The 4096th line draws the group; the frame's end has nothing left.
        {4096, {{GL_LINES, 0, 8192, 0}}, {{GL_LINES, 0, 8192, 0}}},
        {4097, {{GL_LINES, 0, 8192, 0}}, {{GL_LINES, 0, 8192, 0}, {GL_LINES, 0, 2, 0}}},
        {8192, {{GL_LINES, 0, 8192, 0}, {GL_LINES, 0, 8192, 0}}, {{GL_LINES, 0, 8192, 0}, {GL_LINES, 0, 8192, 0}}},
    };
    // One drawer serves all cases, so lines left over from one frame would show up in the counts
    // of the next.
    PhysicsController::DebugDrawer drawer;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.lines);
        DrawRecorder draws;
        drawer.beginFrame(Matrix::identity());
        drawLines(drawer, c.lines);
        EXPECT_EQ(draws.calls(), c.whileDrawing);
        drawer.endFrame();
        EXPECT_EQ(draws.calls(), c.afterEndFrame);
    }
    // Lines outside a frame have nowhere to go.
    DrawRecorder draws;
    // Inside a frame this many lines would trigger a draw, so no call at all means they were not
    // gathered.
    drawLines(drawer, 4096);
    EXPECT_TRUE(draws.calls().empty());
    EXPECT_TRUE(log.errors().empty());
}

// A window pixel's centre and its distance to the segment a-b, in pixels.
float distanceToSegment(float x, float y, const Vector3& a, const Vector3& b)
{
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    const float length2 = dx * dx + dy * dy;
    // How far along a-b the closest point lies, from 0 to 1. A segment of zero length would divide
    // by zero, so it uses its start point.
    float t = length2 > 0.0f ? ((x - a.x) * dx + (y - a.y) * dy) / length2 : 0.0f;
    // Keeps the point on the segment. For a = (0, 0), b = (10, 0) and the pixel (13, 4), t falls
    // from 1.3 to 1 and the distance is 5.
    t = std::max(0.0f, std::min(1.0f, t));
    const float px = a.x + t * dx - x;
    const float py = a.y + t * dy - y;
    return std::sqrt(px * px + py * py);
}

TEST_F(PhysicsDebugDrawerTest, AStaticBoxIsDrawnAsOpaqueLinesOnItsOutline)
{
    Node* node = Node::create("box");
    node->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::box(Vector3::one()));

    Matrix view;
    // Looking from off every axis keeps the box's edges apart in the picture and some face centres
    // free of lines.
    Matrix::createLookAt(Vector3(2.0f, 1.5f, 4.0f), Vector3::zero(), Vector3(0, 1, 0), &view);
    Matrix projection;
    Matrix::createPerspective(45.0f, 1.0f, 1.0f, 20.0f, &projection);
    const Matrix viewProjection = projection * view;

    // Cleared to zero in all channels, alpha included, so an opaque line pixel always differs from
    // the background.
    game->clear(Game::CLEAR_COLOR_DEPTH, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0);
    game->getPhysicsController()->drawDebug(viewProjection);
    const std::string picture = savePicture("PhysicsDebugDrawer_box");
    node->release();

    // The box's corners in window pixels (origin bottom left), and its twelve edges.
    std::vector<Vector3> corners;
    for (int i = 0; i < 8; ++i)
    {
        // The bits of i choose the sign along x, y and z: i = 5 is the corner (0.5, -0.5, 0.5).
        const Vector4 clip = viewProjection * Vector4(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f,
                                                      i & 4 ? 0.5f : -0.5f, 1.0f);
        // Dividing by w gives -1 to 1, which is then stretched to 0 to 128, so the middle of the
        // view lands on 64.
        corners.push_back(Vector3((clip.x / clip.w + 1.0f) * 0.5f * SIZE, (clip.y / clip.w + 1.0f) * 0.5f * SIZE, 0));
    }
    auto nearestEdge = [&corners](float x, float y) {
        float nearest = 1e9f;
        // Two corners share an edge when their indices differ in one bit. Starting only from the
        // corner where that bit is clear visits each of the twelve edges once; corner 1 leads to 3
        // and 5.
        for (int i = 0; i < 8; ++i)
            for (int bit = 1; bit < 8; bit <<= 1)
                if (!(i & bit))
                    nearest = std::min(nearest, distanceToSegment(x, y, corners[i], corners[i | bit]));
        return nearest;
    };

    const GLContext::Pixel background{0, 0, 0, 0};
    // Counted because the loop below would also pass on an empty picture.
    int lit = 0;
    for (unsigned int y = 0; y < SIZE; ++y)
    {
        for (unsigned int x = 0; x < SIZE; ++x)
        {
            const GLContext::Pixel p = gl.pixel(x, y);
            if (p == background)
                continue;
            ++lit;
            // Measured from the pixel's centre, with two pixels of room for how lines are
            // rasterized. The assert stops at the first stray pixel instead of reporting each one.
            ASSERT_LE(nearestEdge(x + 0.5f, y + 0.5f), 2.0f) << "pixel " << x << ", " << y << " is " << p << "; "
                                                            << picture;
            ASSERT_EQ(p.a, 255) << "pixel " << x << ", " << y << "; " << picture;
        }
    }
    // Twelve edges some 30 pixels long each.
    EXPECT_GT(lit, 200) << picture;

    // The middle of a face is clear, wherever no edge (seen through the wireframe) passes near it.
    int clearFaces = 0;
    for (int axis = 0; axis < 3; ++axis)
    {
        for (float side : {-0.5f, 0.5f})
        {
            Vector4 center(0, 0, 0, 1);
            (axis == 0 ? center.x : axis == 1 ? center.y : center.z) = side;
            const Vector4 clip = viewProjection * center;
            const float x = (clip.x / clip.w + 1.0f) * 0.5f * SIZE;
            const float y = (clip.y / clip.w + 1.0f) * 0.5f * SIZE;
            // Edges at the back are visible too, so a face centre can lie close to one; such a
            // face proves nothing and is skipped.
            if (nearestEdge(x, y) < 5.0f)
                continue;
            ++clearFaces;
            EXPECT_EQ(gl.pixel(static_cast<unsigned int>(x), static_cast<unsigned int>(y)), background)
                << "face " << axis << " " << side << "; " << picture;
        }
    }
    // Makes sure the skipping above still left enough faces to check.
    EXPECT_GE(clearFaces, 3);
    EXPECT_TRUE(log.errors().empty());
}

}
