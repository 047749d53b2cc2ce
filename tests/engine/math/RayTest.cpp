/*
 * Checks that a ray keeps its direction at unit length, how a matrix moves and turns it, and how
 * far it reports a plane or a frustum to be. The fixture hooks the error level of the logger and
 * gathers the messages in one string, so a test can assert the exact message as well as silence.
 * The distance tests run over tables of rays, in which -1 stands for no hit.
 */
#include "math/Frustum.h"
#include "core/Logger.h"
#include "math/Matrix.h"
#include "math/Plane.h"
#include "math/Ray.h"

#include "MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using gameplay::Frustum;
using gameplay::Logger;
using gameplay::Matrix;
using gameplay::Plane;
using gameplay::Ray;
using gameplay::Vector3;
using gameplay::test::expectVector;

namespace
{

// Collects what the error level logs while the fixture lives.
class RayTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The string is static and outlives the fixture, so text left by an earlier test has to go
        // before the hook is set.
        log().clear();
        Logger::set(Logger::LEVEL_ERROR, &capture);
    }

    // Swaps capture for a null function, so that nothing logged after the test is added to the
    // string.
    void TearDown() override { Logger::set(Logger::LEVEL_ERROR, (Logger::LogFunction)nullptr); }

    // The string sits behind a static function because capture is handed over as a plain function
    // pointer and has no fixture object to reach it through.
    static std::string& log()
    {
        static std::string text;
        return text;
    }

    // Appends without a separator: a message logged twice makes a longer string and fails the
    // equality checks.
    static void capture(Logger::Level, const char* message) { log() += message; }

    static constexpr const char* ZERO_DIRECTION = "normalize -- Invalid ray object; a ray's direction must be non-zero.\n";
};

TEST_F(RayTest, DirectionIsMadeUnit)
{
    const Ray defaults;
    EXPECT_EQ(Vector3(0, 0, 0), defaults.getOrigin());
    EXPECT_EQ(Vector3(0, 0, 1), defaults.getDirection());

    const Ray ray(Vector3(1, 2, 3), Vector3(0, 0, 5));
    EXPECT_EQ(Vector3(1, 2, 3), ray.getOrigin());
    EXPECT_EQ(Vector3(0, 0, 1), ray.getDirection());
    const Ray copy(ray);
    EXPECT_EQ(Vector3(0, 0, 1), copy.getDirection());

    // (3, 4, 0) has length 5, so the stored direction is (0.6, 0.8, 0).
    Ray other(0, 0, 0, 3, 4, 0);
    expectVector(Vector3(0.6f, 0.8f, 0), other.getDirection(), 1e-6f);
    other.setDirection(0, -2, 0);
    EXPECT_EQ(Vector3(0, -1, 0), other.getDirection());
    other.setOrigin(4, 5, 6);
    EXPECT_EQ(Vector3(4, 5, 6), other.getOrigin());
    EXPECT_EQ(Vector3(0, -1, 0), other.getDirection());
    EXPECT_EQ("", log());
}

TEST_F(RayTest, ZeroDirectionLogsAndStaysZero)
{
    const Ray ray(Vector3(0, 0, 0), Vector3(0, 0, 0));
    EXPECT_EQ(Vector3(0, 0, 0), ray.getDirection());
    EXPECT_EQ(ZERO_DIRECTION, log());

    // Emptied so that the next comparison sees only what setDirection logs.
    log().clear();
    Ray other;
    other.setDirection(Vector3(0, 0, 0));
    EXPECT_EQ(Vector3(0, 0, 0), other.getDirection());
    EXPECT_EQ(ZERO_DIRECTION, log());
}

TEST_F(RayTest, TransformMovesOriginAndTurnsDirection)
{
    Matrix matrix;
    Matrix::createTranslation(1, 2, 3, &matrix);
    matrix.rotateZ(static_cast<float>(M_PI) / 2);
    matrix.scale(3);
    Ray ray(Vector3(1, 0, 0), Vector3(1, 0, 0));
    ray.transform(matrix);
    // The scale, added last, acts first: (1, 0, 0) becomes (3, 0, 0), the quarter turn makes it
    // (0, 3, 0) and the translation (1, 5, 3). The direction skips the translation and is made
    // unit again, from (0, 3, 0) to (0, 1, 0).
    expectVector(Vector3(1, 5, 3), ray.getOrigin());
    expectVector(Vector3(0, 1, 0), ray.getDirection());

    // A matrix that flattens the direction leaves it zero, quietly.
    Matrix::createScale(0, 0, 0, &matrix);
    ray.transform(matrix);
    EXPECT_EQ(Vector3(0, 0, 0), ray.getDirection());
    EXPECT_EQ("", log());
}

TEST_F(RayTest, DistanceToPlane)
{
    struct Case
    {
        const char* name;
        Vector3 origin, direction;
        float expected;
    };
    const Plane ground(Vector3(0, 1, 0), 0);
    const Case cases[] = {
        {"heading down", Vector3(0, 5, 0), Vector3(0, -1, 0), 5},
        {"heading up", Vector3(0, 5, 0), Vector3(0, 1, 0), -1},
        {"from the plane", Vector3(0, 0, 0), Vector3(0, 1, 0), 0},
        {"almost on the plane", Vector3(0, 5e-7f, 0), Vector3(0, 1, 0), 0},
        {"parallel", Vector3(0, 5, 0), Vector3(1, 0, 0), -1},
        {"slanted", Vector3(0, 3, 0), Vector3(4, -3, 0), 5},
    };
    // The slanted direction has length 5, so the ray sinks 0.6 per unit and needs 5 units to drop
    // by 3. A start 5e-7 above the plane counts as on it, even though the ray heads away.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.expected, Ray(c.origin, c.direction).intersects(ground), 1e-5f);
    }
}

TEST_F(RayTest, DistanceToFrustumIsWhereTheRayEntersIt)
{
    struct Case
    {
        const char* name;
        Vector3 origin, direction;
        float expected;
    };
    const Frustum cube; // -1 to 1 on each axis
    const float diagonal = std::sqrt(2.0f);
    const Case cases[] = {
        {"through the near face", Vector3(0, 0, -5), Vector3(0, 0, 1), 4},
        {"through the left face", Vector3(-5, 0, 0), Vector3(1, 0, 0), 4},
        {"from inside: where it leaves", Vector3(0, 0, 0), Vector3(1, 0, 0), 1},
        {"pointing away", Vector3(0, 0, 5), Vector3(0, 0, 1), -1},
        {"parallel outside", Vector3(-5, 3, 0), Vector3(1, 0, 0), -1},
        // The bottom plane is crossed first, at 3 * sqrt(2), but outside the left
        // face; the ray enters through the left face.
        {"oblique", Vector3(-5, -4, 0), Vector3(1, 1, 0), 4 * diagonal},
        // Crosses the planes of the left and right faces ahead, yet passes below the cube.
        {"passing by", Vector3(-5, -3, 0), Vector3(1, 0.1f, 0), -1},
    };
    // The oblique ray reaches x = -1 after moving 4 on both axes, at (-1, 0, 0), hence 4 *
    // sqrt(2). The one passing by is at y = -2.6 when x is -1 and at -2.4 when x is 1, below the
    // cube all the way.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Ray ray(c.origin, c.direction);
        EXPECT_NEAR(c.expected, ray.intersects(cube), 1e-5f);
        // The same question put to the frustum must give the same distance.
        EXPECT_NEAR(c.expected, cube.intersects(ray), 1e-5f);
    }
}

}
