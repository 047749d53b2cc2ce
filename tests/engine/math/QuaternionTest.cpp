/*
 * Checks quaternion construction, products, inverses, matrix conversion and interpolation against
 * hand-worked values and against glm as an independent reference. The fixture supplies repeatable
 * random input, and the free helpers compare results at three levels: component by component
 * within a tolerance, as rotations where q and -q are equal, and exactly. Which helper a test
 * picks states its contract: exact for endpoints and aliased outputs, sign-blind where either sign
 * is a correct answer.
 */
#include "math/Matrix.h"
#include "math/Quaternion.h"

#include "MathExpect.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

using gameplay::Matrix;
using gameplay::Quaternion;
using gameplay::Vector3;

namespace
{

using gameplay::test::PI;

class QuaternionTest : public ::testing::Test
{
protected:
    // The fixture is built anew for each test, so each one starts from the same seed and its
    // numbers don't depend on which tests ran before.
    std::mt19937 rng{ 424242 };

    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }

    // Four draws scaled to unit length; this favors some rotations over others, which is fine for
    // coverage but is not a uniform sampling.
    Quaternion randomUnit()
    {
        Quaternion q(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1), uniform(-1, 1));
        q.normalize();
        return q;
    }
};

// The glm constructor takes w first, while Quaternion takes it last.
glm::quat toGlm(const Quaternion& q) { return glm::quat(q.w, q.x, q.y, q.z); }

float dot(const Quaternion& a, const Quaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

::testing::AssertionResult near(const Quaternion& expected, const Quaternion& actual, float tolerance)
{
    // Written as "all within tolerance" so that a NaN component fails, since comparisons with NaN
    // are false.
    if (std::fabs(expected.x - actual.x) <= tolerance && std::fabs(expected.y - actual.y) <= tolerance &&
        std::fabs(expected.z - actual.z) <= tolerance && std::fabs(expected.w - actual.w) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected (" << expected.x << ", " << expected.y << ", " << expected.z << ", "
                                         << expected.w << "), got (" << actual.x << ", " << actual.y << ", " << actual.z
                                         << ", " << actual.w << ")";
}

::testing::AssertionResult near(const glm::quat& expected, const Quaternion& actual, float tolerance)
{
    return near(Quaternion(expected.x, expected.y, expected.z, expected.w), actual, tolerance);
}

// The same rotation: q and -q both qualify.
::testing::AssertionResult sameRotation(const Quaternion& expected, const Quaternion& actual, float tolerance)
{
    // A negative dot product means the two lie in opposite halves of the sphere. Expected (0, 0,
    // 0, 1) against actual (0, 0, 0, -1) gives -1, so expected is negated and then matches.
    if (dot(expected, actual) < 0)
        return near(Quaternion(-expected.x, -expected.y, -expected.z, -expected.w), actual, tolerance);
    return near(expected, actual, tolerance);
}

::testing::AssertionResult sameBits(const Quaternion& expected, const Quaternion& actual)
{
    if (std::memcmp(&expected, &actual, sizeof(Quaternion)) == 0)
        return ::testing::AssertionSuccess();
    return near(expected, actual, 0) << " (bitwise)";
}

TEST_F(QuaternionTest, IdentityAndZero)
{
    EXPECT_EQ(Quaternion(0, 0, 0, 1), Quaternion());
    EXPECT_EQ(Quaternion(0, 0, 0, 1), Quaternion::identity());
    // The identity is one shared object returned by reference, not a fresh value per call.
    EXPECT_EQ(&Quaternion::identity(), &Quaternion::identity());
    EXPECT_TRUE(Quaternion::zero().isZero());
    // The test is by value, so -0 passes as 0, yet (0, 0, 0, -1) fails although it stands for the
    // same rotation.
    EXPECT_TRUE(Quaternion(-0.0f, 0, 0, 1).isIdentity());
    EXPECT_FALSE(Quaternion(0, 0, 0, -1).isIdentity());
    Quaternion q(1, 2, 3, 4);
    q.setIdentity();
    EXPECT_TRUE(q.isIdentity());
}

TEST_F(QuaternionTest, AxisAngleNormalizesTheAxisAndMatchesGlm)
{
    Quaternion q;
    // Half of PI gives sine 1, so z is 1 only if the axis of length 2 is normalized first;
    // otherwise it would be 2.
    Quaternion::createFromAxisAngle(Vector3(0, 0, 2), PI, &q);
    EXPECT_TRUE(near(Quaternion(0, 0, 1, std::cos(PI / 2)), q, 1e-7f));

    for (int i = 0; i < 500; ++i)
    {
        Vector3 axis(uniform(-3, 3), uniform(-3, 3), uniform(-3, 3));
        float angle = uniform(-2 * PI, 2 * PI);
        glm::quat expected = glm::angleAxis(angle, glm::normalize(glm::vec3(axis.x, axis.y, axis.z)));
        EXPECT_TRUE(near(expected, Quaternion(axis, angle), 1e-6f)) << i;

        Vector3 back;
        float backAngle = Quaternion(axis, angle).toAxisAngle(&back);
        // The angle range covers both signs of the quaternion, and the trip through axis and angle
        // may return the other one, hence the sign-blind comparison.
        Quaternion rebuilt(back, backAngle);
        EXPECT_TRUE(sameRotation(Quaternion(axis, angle), rebuilt, 1e-5f)) << i;
    }
}

// Without an axis there is no rotation: not (0, 0, 0, cos), which is zero for a half turn.
TEST_F(QuaternionTest, AxisAngleWithoutAxisIsIdentity)
{
    // Starting from a value that is not the identity proves that the call writes its output.
    Quaternion q(1, 2, 3, 4);
    Quaternion::createFromAxisAngle(Vector3(0, 0, 0), PI, &q);
    EXPECT_TRUE(q.isIdentity());
    q.set(Vector3(1e-38f, 0, 0), 1.0f);
    EXPECT_TRUE(q.isIdentity());
}

TEST_F(QuaternionTest, ProductMatchesGlmAndComposesLikeMatrices)
{
    // Quarter turns about x and y, since h is the sine and cosine of 45 degrees. The product is
    // (0.5, 0.5, 0.5, 0.5); swapping the operands would make z -0.5, so this pins the order to
    // that of the matrices.
    const float h = std::sqrt(0.5f);
    const Quaternion a(h, 0, 0, h), b(0, h, 0, h);
    Quaternion ab;
    Quaternion::multiply(a, b, &ab);
    Matrix rx, ry, expected, actual;
    Matrix::createRotationX(PI / 2, &rx);
    Matrix::createRotationY(PI / 2, &ry);
    Matrix::multiply(rx, ry, &expected);
    Matrix::createRotation(ab, &actual);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected.m[i], actual.m[i], 1e-6f) << i;

    for (int i = 0; i < 1000; ++i)
    {
        Quaternion p(uniform(-2, 2), uniform(-2, 2), uniform(-2, 2), uniform(-2, 2));
        Quaternion q(uniform(-2, 2), uniform(-2, 2), uniform(-2, 2), uniform(-2, 2));
        glm::quat g = toGlm(p) * toGlm(q);
        Quaternion out;
        Quaternion::multiply(p, q, &out);
        // Components reach 2, so each product reaches 4 and a sum of four reaches 16; the
        // tolerance is scaled to match.
        EXPECT_TRUE(near(g, out, 1e-5f * 4 * 4)) << i;

        Quaternion first = p;
        first.multiply(q);
        EXPECT_TRUE(sameBits(out, first)) << i;
        // The output is also the right operand here, so multiply must not store a component before
        // it has finished reading both inputs.
        Quaternion second = q;
        Quaternion::multiply(p, second, &second);
        EXPECT_TRUE(sameBits(out, second)) << i;
        EXPECT_TRUE(sameBits(out, p * q)) << i;
    }
}

struct InverseCase
{
    const char* name;
    Quaternion q;
    bool succeeds;
    Quaternion expected;
};

TEST_F(QuaternionTest, InverseAndNormalizeThresholds)
{
    // The inverse is the conjugate divided by the squared norm: for w = 2 that is 2 / 4 = 0.5. The
    // last row has 5e-4 squared = 2.5e-7, under the limit. Expected values are read only for rows
    // that succeed.
    const InverseCase cases[] = {
        { "scaled identity", Quaternion(0, 0, 0, 2), true, Quaternion(0, 0, 0, 0.5f) },
        { "unit is the conjugate", Quaternion(0, 0.6f, 0, 0.8f), true, Quaternion(0, -0.6f, 0, 0.8f) },
        { "zero", Quaternion(0, 0, 0, 0), false, Quaternion() },
        { "squared norm below 1e-6", Quaternion(0, 0, 0, 5e-4f), false, Quaternion() },
    };
    for (const InverseCase& c : cases)
    {
        // Recognizable values, so a failed inverse can be shown to leave its output alone.
        Quaternion dst(9, 9, 9, 9);
        EXPECT_EQ(c.succeeds, c.q.inverse(&dst)) << c.name;
        if (c.succeeds)
        {
            EXPECT_TRUE(near(c.expected, dst, 1e-7f)) << c.name;
            Quaternion product;
            Quaternion::multiply(c.q, dst, &product);
            EXPECT_TRUE(near(Quaternion::identity(), product, 1e-6f)) << c.name;
        }
        else
        {
            EXPECT_EQ(Quaternion(9, 9, 9, 9), dst) << c.name;
        }
    }

    Quaternion tiny(0, 0, 0, 5e-7f);
    tiny.normalize();
    EXPECT_EQ(Quaternion(0, 0, 0, 5e-7f), tiny);
    Quaternion q(0, 0, 3, 4), out;
    q.normalize(&out);
    EXPECT_TRUE(near(Quaternion(0, 0, 0.6f, 0.8f), out, 1e-7f));
    EXPECT_EQ(Quaternion(0, 0, 3, 4), q);
}

TEST_F(QuaternionTest, MatrixRoundTrip)
{
    for (int i = 0; i < 500; ++i)
    {
        Quaternion q = randomUnit();
        Matrix m;
        Matrix::createRotation(q, &m);
        EXPECT_TRUE(sameRotation(q, Quaternion(m), 1e-6f)) << i;
        glm::quat g = glm::quat_cast(glm::mat4_cast(toGlm(q)));
        Quaternion fromMatrix;
        Quaternion::createFromRotationMatrix(m, &fromMatrix);
        EXPECT_TRUE(sameRotation(Quaternion(g.x, g.y, g.z, g.w), fromMatrix, 1e-6f)) << i;
    }

    // No rotation in a zero scale: the constructor gives the identity, set leaves the value.
    Matrix flat;
    Matrix::createScale(1, 0, 1, &flat);
    EXPECT_TRUE(Quaternion(flat).isIdentity());
    Quaternion kept(1, 2, 3, 4);
    kept.set(flat);
    EXPECT_EQ(Quaternion(1, 2, 3, 4), kept);
}

TEST_F(QuaternionTest, ToAxisAngleOfIdentityIsZero)
{
    // Small turns keep their size (2 acos(w) has no digits left there).
    for (float angle : { 1e-4f, 3e-3f, 2 * PI - 1e-4f })
    {
        // For an angle of 1e-4, w is about 1 - 1.25e-9 and rounds to 1 in a float, so the size has
        // to come from the vector part. The near-full turn must come back as such, not as a small
        // one.
        Vector3 axis;
        EXPECT_NEAR(angle, Quaternion(Vector3(1, 2, 3), angle).toAxisAngle(&axis), 1e-6f) << angle;
    }

    Vector3 axis(5, 5, 5);
    EXPECT_EQ(0.0f, Quaternion::identity().toAxisAngle(&axis));
    EXPECT_TRUE(axis.isZero());

    // Works on a copy normalized first.
    float angle = Quaternion(0, 0, 2, 0).toAxisAngle(&axis);
    EXPECT_NEAR(PI, angle, 1e-6f);
    EXPECT_EQ(Vector3(0, 0, 1), axis);
}

TEST_F(QuaternionTest, LerpIsComponentWise)
{
    Quaternion out;
    // Half way gives length 0.707: lerp does not renormalize, so callers who need a unit result
    // must do it themselves.
    Quaternion::lerp(Quaternion::identity(), Quaternion(0, 0, 1, 0), 0.5f, &out);
    EXPECT_EQ(Quaternion(0, 0, 0.5f, 0.5f), out);
    const Quaternion a(0.1f, 0.2f, 0.3f, 0.4f), b(-1, 2, -3, 4);
    Quaternion::lerp(a, b, 0, &out);
    EXPECT_TRUE(sameBits(a, out));
    Quaternion::lerp(a, b, 1, &out);
    EXPECT_TRUE(sameBits(b, out));
}

TEST_F(QuaternionTest, SlerpEndpointsAndEqualInputsAreExact)
{
    // Not unit on purpose: nothing may be renormalized in these cases.
    const Quaternion a(0.1f, 0.2f, 0.3f, 0.9f), b(-0.5f, 0.5f, 0.1f, 0.7f);
    Quaternion out;
    Quaternion::slerp(a, b, 0, &out);
    EXPECT_TRUE(sameBits(a, out));
    Quaternion::slerp(a, b, 1, &out);
    EXPECT_TRUE(sameBits(b, out));
    // The squared length of a is 0.95, so any normalizing on the way would show up as a changed
    // value.
    Quaternion::slerp(a, a, 0.3f, &out);
    EXPECT_TRUE(sameBits(a, out));

    Quaternion aliased = a;
    Quaternion::slerp(aliased, b, 0.5f, &aliased);
    Quaternion::slerp(a, b, 0.5f, &out);
    EXPECT_TRUE(sameBits(out, aliased));
}

TEST_F(QuaternionTest, SlerpTakesTheShorterArc)
{
    // q and -q are the same rotation: half way is that rotation, not zero.
    const Quaternion q(0.5f, -0.5f, 0.5f, 0.5f), minusQ(-0.5f, 0.5f, -0.5f, -0.5f);
    Quaternion out;
    Quaternion::slerp(q, minusQ, 0.5f, &out);
    EXPECT_NEAR(1.0f, dot(out, out), 1e-6f);
    EXPECT_TRUE(sameRotation(q, out, 1e-6f));

    const Quaternion quarterZ(Vector3(0, 0, 1), PI / 2);
    Quaternion::slerp(Quaternion::identity(), quarterZ, 0.5f, &out);
    EXPECT_TRUE(near(Quaternion(Vector3(0, 0, 1), PI / 4), out, 1e-6f));
}

TEST_F(QuaternionTest, SlerpMatchesGlm)
{
    for (int i = 0; i < 5000; ++i)
    {
        Quaternion a = randomUnit(), b = randomUnit();
        // Nearly equal inputs make the sine of the angle between them almost zero, where the usual
        // slerp division loses its precision.
        if (i % 10 == 0)
            b = Quaternion(a.x + uniform(-1e-3f, 1e-3f), a.y, a.z, a.w); // nearly equal
        b.normalize();
        float t = uniform(0, 1);
        Quaternion out;
        Quaternion::slerp(a, b, t, &out);
        glm::quat g = glm::slerp(toGlm(a), toGlm(b), t);
        EXPECT_TRUE(sameRotation(Quaternion(g.x, g.y, g.z, g.w), out, 1e-5f)) << i << " t " << t;
        EXPECT_NEAR(1.0f, dot(out, out), 2e-6f) << i;
    }
}

TEST_F(QuaternionTest, SquadWithEqualControlPointsIsClassicalSlerp)
{
    // dot(q1, q2) < 0: the classical arc goes the long way round, no fold.
    const Quaternion q1 = Quaternion::identity();
    // A 270 degree turn has a half angle of 135 degrees, so w and the dot product are about
    // -0.707. At t = 0.5 the long way passes through a 135 degree turn; the short arc would pass
    // through -45.
    const Quaternion q2(Vector3(0, 0, 1), 1.5f * PI);
    ASSERT_LT(dot(q1, q2), 0);
    const double omega = std::acos(static_cast<double>(dot(q1, q2)));
    for (float t : { 0.1f, 0.25f, 0.5f, 0.9f })
    {
        double k1 = std::sin((1 - t) * omega) / std::sin(omega), k2 = std::sin(t * omega) / std::sin(omega);
        Quaternion expected(float(k1 * q1.x + k2 * q2.x), float(k1 * q1.y + k2 * q2.y), float(k1 * q1.z + k2 * q2.z),
                            float(k1 * q1.w + k2 * q2.w));
        Quaternion out;
        Quaternion::squad(q1, q2, q1, q2, t, &out);
        EXPECT_TRUE(near(expected, out, 1e-6f)) << t;
    }

    Quaternion out;
    // With four equal inputs the angle is zero and the sine formula would divide by zero, so the
    // input must come back unchanged.
    Quaternion::squad(q1, q1, q1, q1, 0.4f, &out);
    EXPECT_TRUE(sameBits(q1, out));
}

}
