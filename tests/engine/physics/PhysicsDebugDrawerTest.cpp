#include "physics/PhysicsDebugDrawer.h"

#include "math/Matrix.h"

#include "MathExpect.h"
#include "PhysicsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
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

}
