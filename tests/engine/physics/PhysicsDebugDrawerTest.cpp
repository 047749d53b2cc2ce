#include "physics/PhysicsDebugDrawer.h"

#include "math/Matrix.h"

#include "MathExpect.h"
#include "PhysicsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace gameplay;
using gameplay::test::expectVector;
using gameplay::test::LogCapture;

namespace
{

/** Keeps the lines it is given instead of drawing them. */
class LineRecorder : public PhysicsController::DebugDrawer
{
public:
    using PhysicsController::DebugDrawer::drawLine;

    void drawLine(const btVector3& from, const btVector3& to, const btVector3& fromColor,
                  const btVector3& toColor) override
    {
        lines.push_back({toVector3(from), toVector3(to), toVector3(fromColor), toVector3(toColor)});
    }

    struct Line
    {
        Vector3 from, to, fromColor, toColor;
    };
    std::vector<Line> lines;
};

class PhysicsDebugDrawerTest : public gameplay::test::PhysicsFixture
{
protected:
    LogCapture log;
};

TEST_F(PhysicsDebugDrawerTest, ShowsShapesBoundsContactsAndConstraintsAndReportsThroughTheLog)
{
    PhysicsController::DebugDrawer drawer;
    EXPECT_EQ(drawer.getDebugMode(), 6155);
    drawer.setDebugMode(1);
    EXPECT_EQ(drawer.getDebugMode(), 1);

    drawer.reportErrorWarning("Overflow in AABB, object removed from simulation");
    drawer.draw3dText(btVector3(1, 2, 3), "label");
    EXPECT_EQ(log.warnings(), (std::vector<std::string>{
                                  "reportErrorWarning -- Overflow in AABB, object removed from simulation",
                                  "draw3dText -- Physics debug drawing: 3D text is not supported."}));
    // Bullet's text is not a format.
    log.clear();
    drawer.reportErrorWarning("100%s done");
    EXPECT_EQ(log.warnings(), std::vector<std::string>{"reportErrorWarning -- 100%s done"});
}

TEST_F(PhysicsDebugDrawerTest, AContactPointIsItsNormalDrawnFromThePointOnB)
{
    LineRecorder drawer;
    drawer.drawContactPoint(btVector3(1, 2, 3), btVector3(0, 0.5f, 0), 0.25f, 7, btVector3(1, 1, 0));
    // The three-colour form draws in one colour.
    drawer.drawLine(btVector3(0, 0, 0), btVector3(1, 0, 0), btVector3(0, 0, 1));
    ASSERT_EQ(drawer.lines.size(), 2u);
    expectVector(Vector3(1, 2, 3), drawer.lines[0].from);
    expectVector(Vector3(1, 2.5f, 3), drawer.lines[0].to);
    expectVector(Vector3(1, 1, 0), drawer.lines[0].fromColor);
    expectVector(Vector3(1, 1, 0), drawer.lines[0].toColor);
    expectVector(Vector3(0, 0, 1), drawer.lines[1].fromColor);
    expectVector(Vector3(0, 0, 1), drawer.lines[1].toColor);
}

// Physics runs without GL (tests, tools): the drawer's shader is only built
// for the first frame drawn, and a shader that cannot be built is reported once.
TEST_F(PhysicsDebugDrawerTest, WithoutGLTheFirstFrameReportsOnceAndNothingIsDrawn)
{
    boxNode(Vector3::zero(), PhysicsCollisionObject::RIGID_BODY);
    step();
    EXPECT_TRUE(log.errors().empty());

    physics->drawDebug(Matrix::identity());
    physics->drawDebug(Matrix::identity());
    // The shader's own report (its source spans lines), then the drawer's, once for both frames.
    const std::vector<std::string> errors = log.errors();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(), "beginFrame -- Physics debug drawing is off: its line shader could not be built.");
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                            [](const std::string& line) { return line.find(" -- ") != std::string::npos; }),
              2);
}

// The twelve edges of the box of half size h around c that the lines hold, as "corner-corner" pairs.
std::set<std::pair<int, int>> boxEdgesAmong(const std::vector<LineRecorder::Line>& lines, const Vector3& c, float h)
{
    auto corner = [&c, h](const Vector3& p) {
        int index = 0;
        const float d[3] = {p.x - c.x, p.y - c.y, p.z - c.z};
        for (int axis = 0; axis < 3; ++axis)
        {
            if (std::fabs(std::fabs(d[axis]) - h) > 1e-4f)
                return -1;
            index |= (d[axis] > 0.0f ? 1 : 0) << axis;
        }
        return index;
    };
    std::set<std::pair<int, int>> edges;
    for (const LineRecorder::Line& line : lines)
    {
        const int a = corner(line.from);
        const int b = corner(line.to);
        const int differ = a ^ b;
        // Corners one axis apart make an edge.
        if (a >= 0 && b >= 0 && (differ == 1 || differ == 2 || differ == 4))
            edges.insert(std::make_pair(std::min(a, b), std::max(a, b)));
    }
    return edges;
}

TEST_F(PhysicsDebugDrawerTest, TheWorldShowsABodyAsItsWireframeAndItsBounds)
{
    const Vector3 place(3, 1, -2);
    boxNode(place, PhysicsCollisionObject::RIGID_BODY);
    step();

    // Bullet draws through the drawer's interface, in the drawer's mode.
    LineRecorder recorder;
    btDiscreteDynamicsWorld* world = PhysicsControllerAccess::world(physics);
    btIDebugDraw* own = world->getDebugDrawer();
    world->setDebugDrawer(&recorder);
    world->debugDrawWorld();
    world->setDebugDrawer(own);

    ASSERT_FALSE(recorder.lines.empty());
    // The box itself, and its bounds a contact threshold wider.
    const float threshold = gContactBreakingThreshold;
    EXPECT_EQ(boxEdgesAmong(recorder.lines, place, 0.5f).size(), 12u);
    EXPECT_EQ(boxEdgesAmong(recorder.lines, place, 0.5f + threshold).size(), 12u);
    // Nothing is drawn away from the body.
    for (const LineRecorder::Line& line : recorder.lines)
    {
        for (const Vector3& end : {line.from, line.to})
        {
            EXPECT_LE(std::fabs(end.x - place.x), 0.5f + threshold + 1e-4f);
            EXPECT_LE(std::fabs(end.y - place.y), 0.5f + threshold + 1e-4f);
            EXPECT_LE(std::fabs(end.z - place.z), 0.5f + threshold + 1e-4f);
        }
    }
    EXPECT_TRUE(log.errors().empty());
}

}
