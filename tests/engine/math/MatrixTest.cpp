/*
 * Checks Matrix against glm on random input and against small cases worked out by hand. The
 * MatrixTest fixture supplies the random matrices and vectors and routes error messages into a
 * string that tests can compare. Results that involve rounding go through nearMatrix, while
 * sameBits demands identical storage, as for aliased calls or a destination that must stay
 * untouched. Failing calls are given a sentinel matrix, so a stray write is visible. Both
 * libraries store columns one after another, which lets toGlm copy the elements as they are.
 */
#include "core/Logger.h"
#include "math/Matrix.h"
#include "math/Plane.h"
#include "math/Quaternion.h"

#include "MathExpect.h"

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

using gameplay::Logger;
using gameplay::Matrix;
using gameplay::Plane;
using gameplay::Quaternion;
using gameplay::Vector3;
using gameplay::Vector4;

namespace
{

using gameplay::test::PI;

// Lives outside the fixture because captureLog is a plain function with no object to write to.
// SetUp empties it, and a test that checks several calls has to clear it before each one.
std::string capturedLog;

// Appends rather than assigns, so an unexpected second message makes the comparison fail instead
// of replacing the first.
void captureLog(Logger::Level, const char* message) { capturedLog += message; }

// Collects error-level messages for the life of the test.
class MatrixTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        capturedLog.clear();
        Logger::set(Logger::LEVEL_ERROR, captureLog);
    }
    void TearDown() override { Logger::set(Logger::LEVEL_ERROR, static_cast<Logger::LogFunction>(nullptr)); }

    // The seed is fixed and googletest builds a new fixture for each test, so a test draws the
    // same sequence whichever tests ran before it. That makes the index printed on failure enough
    // to find the input again.
    std::mt19937 rng{ 20240601 };

    float uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }

    // The compiler may evaluate the three arguments in whatever order it likes, so the first draw
    // is not necessarily x.
    Vector3 randomVector(float lo, float hi) { return Vector3(uniform(lo, hi), uniform(lo, hi), uniform(lo, hi)); }

    // Nothing keeps these matrices away from being singular, so a test that inverts them has to
    // adjust them first.
    Matrix randomMatrix()
    {
        Matrix r;
        for (float& e : r.m)
            e = uniform(-2, 2);
        return r;
    }

    // Translation * rotation * scale with scales away from zero: well conditioned.
    Matrix randomAffine()
    {
        Matrix r;
        Matrix::createTranslation(randomVector(-10, 10), &r);
        // rotate and scale multiply on the right, so the scale acts on a point first and the
        // translation last. The decompose tests rebuild their matrices in this same order.
        r.rotate(randomVector(-1, 1), uniform(-PI, PI));
        r.scale(uniform(0.5f, 2), uniform(0.5f, 2), uniform(0.5f, 2));
        return r;
    }
};

glm::mat4 toGlm(const Matrix& m)
{
    glm::mat4 g;
    // Element 1 is row 1 of column 0 in both layouts, so it lands in g[0][1] and no transposing is
    // needed.
    std::memcpy(&g[0][0], m.m, sizeof(m.m));
    return g;
}

glm::vec3 toGlm(const Vector3& v) { return glm::vec3(v.x, v.y, v.z); }

// Elements agree within 1e-5 relative to the reference's largest element,
// which is the scale at which float rounding of the sums happens.
::testing::AssertionResult nearMatrix(const glm::mat4& expected, const Matrix& actual, float tolerance = 1e-5f)
{
    const float* e = &expected[0][0];
    // The small start value keeps the tolerance above zero when the reference is all zeros. With a
    // largest element of 200 and a tolerance of 1e-5, each element may be off by 2e-3, including
    // those near zero.
    float scale = 1e-30f;
    for (int i = 0; i < 16; ++i)
        scale = std::fmax(scale, std::fabs(e[i]));
    for (int i = 0; i < 16; ++i)
    {
        // Written as a negated <= because comparisons with NaN are false: a NaN element ends up
        // here as a failure, where a plain > would let it through.
        if (!(std::fabs(e[i] - actual.m[i]) <= tolerance * scale))
            return ::testing::AssertionFailure() << "element " << i << ": expected " << e[i] << ", got " << actual.m[i];
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult nearMatrix(const Matrix& expected, const Matrix& actual, float tolerance = 1e-5f)
{
    return nearMatrix(toGlm(expected), actual, tolerance);
}

::testing::AssertionResult sameBits(const Matrix& expected, const Matrix& actual)
{
    // Comparing bytes separates -0.0 from 0.0 and treats an unchanged NaN as equal, neither of
    // which == on floats would do.
    if (std::memcmp(expected.m, actual.m, sizeof(expected.m)) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "matrix was changed";
}

void expectNear(const Vector3& expected, const Vector3& actual, float tolerance, const char* what = "")
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
}

// A matrix whose contents show whether a failing call wrote to it.
Matrix sentinel()
{
    Matrix s;
    for (int i = 0; i < 16; ++i)
        s.m[i] = 100.0f + i;
    return s;
}

TEST_F(MatrixTest, ConstructorsStoreColumnMajor)
{
    const Matrix rows(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    // The arguments are given row by row but stored by column. The 2, in row 0 and column 1, lands
    // at index 4, and the fourth argument, the x translation, at index 12.
    const float columns[16] = { 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16 };
    EXPECT_EQ(0, std::memcmp(columns, rows.m, sizeof(columns)));
    EXPECT_EQ(4, rows.m[12]);

    Matrix set;
    set.set(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    EXPECT_TRUE(sameBits(rows, set));

    const float list[16] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
    Matrix fromArray;
    // The array forms take elements in storage order and do not transpose, so the same sixteen
    // numbers give a different matrix from the one above.
    fromArray.set(list);
    EXPECT_EQ(0, std::memcmp(list, fromArray.m, sizeof(list)));
    EXPECT_TRUE(sameBits(fromArray, Matrix(list)));
}

TEST_F(MatrixTest, DefaultIsIdentityAndConstantsAreShared)
{
    EXPECT_TRUE(Matrix().isIdentity());
    EXPECT_TRUE(Matrix::identity().isIdentity());
    // Equal addresses show that the call returns a reference to one shared object and not a fresh
    // copy.
    EXPECT_EQ(&Matrix::identity(), &Matrix::identity());
    EXPECT_EQ(&Matrix::zero(), &Matrix::zero());
    for (float e : Matrix::zero().m)
        EXPECT_EQ(0.0f, e);

    // Bitwise: a negative zero is not the identity.
    Matrix negativeZero;
    negativeZero.m[1] = -0.0f;
    // A comparison by value would accept this matrix, since -0.0f == 0.0f.
    EXPECT_FALSE(negativeZero.isIdentity());

    Matrix m = randomMatrix();
    m.setIdentity();
    EXPECT_TRUE(m.isIdentity());
    m.setZero();
    EXPECT_TRUE(sameBits(Matrix::zero(), m));
}

struct PerspectiveCase
{
    float fieldOfView;
    const char* expectedLog; // null when the call succeeds
};

TEST_F(MatrixTest, PerspectiveRejectsFieldsOfViewWithoutTangent)
{
    // The half angle in radians appears in the message cut to an integer: 180 degrees gives 1.57
    // and prints 1, 360 gives 3.14 and prints 3. The field of view is cut the same way, so
    // 0.00005, rejected for being too close to zero, reads as 0.
    const PerspectiveCase cases[] = {
        { 0, "createPerspective -- Invalid field of view value (0) causes attempted calculation tan(0), which is undefined.\n" },
        { 180, "createPerspective -- Invalid field of view value (180) causes attempted calculation tan(1), which is undefined.\n" },
        { -180, "createPerspective -- Invalid field of view value (-180) causes attempted calculation tan(-1), which is undefined.\n" },
        { 360, "createPerspective -- Invalid field of view value (360) causes attempted calculation tan(3), which is undefined.\n" },
        { 0.00005f, "createPerspective -- Invalid field of view value (0) causes attempted calculation tan(0), which is undefined.\n" },
        { 90, nullptr },
        { 179.99f, nullptr },
        { 1, nullptr },
    };
    for (const PerspectiveCase& c : cases)
    {
        capturedLog.clear();
        // A rejected call must leave the destination alone, which a default matrix could not show
        // as clearly.
        Matrix m = sentinel();
        Matrix::createPerspective(c.fieldOfView, 1.5f, 1, 100, &m);
        if (c.expectedLog)
        {
            EXPECT_EQ(c.expectedLog, capturedLog) << c.fieldOfView;
            EXPECT_TRUE(sameBits(sentinel(), m)) << c.fieldOfView;
            continue;
        }
        EXPECT_EQ("", capturedLog) << c.fieldOfView;
        for (float e : m.m)
            EXPECT_TRUE(std::isfinite(e)) << c.fieldOfView;
        // With -1 here and 0 at index 15, w becomes -z, the distance in front of the camera, and
        // dividing by it gives the perspective.
        EXPECT_EQ(-1.0f, m.m[11]);
        EXPECT_EQ(0.0f, m.m[15]);
        // Near 180 degrees the tangent is steep: take it of the float half angle.
        double halfAngle = c.fieldOfView * 0.017453292f * 0.5f;
        // At 179.99 degrees the expected value is only about 8.7e-5. One float step in the half
        // angle, about 1.2e-7, would shift it by more than 0.1 percent, far beyond the relative
        // 1e-5 allowed here.
        EXPECT_NEAR(1.0 / std::tan(halfAngle), m.m[5], 1e-5 * m.m[5]) << c.fieldOfView;
    }
}

TEST_F(MatrixTest, PerspectiveMatchesGlmAndMapsNearFarToMinusOneOne)
{
    for (int i = 0; i < 500; ++i)
    {
        float fov = uniform(1, 179), aspect = uniform(0.3f, 3), zNear = uniform(0.01f, 10);
        // The far plane is at least 1 beyond the near one, so the depth range that the projection
        // divides by cannot be zero.
        float zFar = zNear + uniform(1, 1000);
        Matrix m;
        Matrix::createPerspective(fov, aspect, zNear, zFar, &m);
        EXPECT_TRUE(nearMatrix(glm::perspective(glm::radians(fov), aspect, zNear, zFar), m)) << i;

        // The camera looks down negative z, so the planes lie at -zNear and -zFar. This projection
        // maps depth to -1 to 1, unlike the orthographic ones, which map it to 0 to 1.
        Vector4 nearPoint(0, 0, -zNear, 1), farPoint(0, 0, -zFar, 1);
        m.transformVector(&nearPoint);
        m.transformVector(&farPoint);
        EXPECT_NEAR(-1.0f, nearPoint.z / nearPoint.w, 1e-3f);
        EXPECT_NEAR(1.0f, farPoint.z / farPoint.w, 1e-3f);
    }
}

TEST_F(MatrixTest, OrthographicMapsDepthToZeroOne)
{
    // A y-down screen.
    Matrix screen;
    // Passing bottom 600 and top 0 flips y. The scale is 2 / (0 - 600) and the offset 1, so y = 0
    // maps to 1 and y = 600 to -1, while x = 0 maps to -1.
    Matrix::createOrthographicOffCenter(0, 800, 600, 0, 0, 1, &screen);
    EXPECT_FLOAT_EQ(-2.0f / 600, screen.m[5]);
    EXPECT_FLOAT_EQ(1.0f, screen.m[13]);
    EXPECT_FLOAT_EQ(-1.0f, screen.m[12]);

    for (int i = 0; i < 200; ++i)
    {
        float left = uniform(-100, 0), right = left + uniform(1, 200);
        float bottom = uniform(-100, 0), top = bottom + uniform(1, 200);
        float zNear = uniform(-10, 10), zFar = zNear + uniform(1, 100);
        Matrix m;
        Matrix::createOrthographicOffCenter(left, right, bottom, top, zNear, zFar, &m);
        EXPECT_TRUE(nearMatrix(glm::orthoRH_ZO(left, right, bottom, top, zNear, zFar), m)) << i;
    }

    Matrix centred;
    Matrix::createOrthographic(40, 30, 1, 11, &centred);
    EXPECT_EQ(0.0f, centred.m[12]);
    EXPECT_EQ(0.0f, centred.m[13]);
    // An orthographic matrix leaves w at 1, so transformPoint is enough and no division is needed.
    // The depth range is 10, giving z = -1 a depth of 0 and z = -11 a depth of 1.
    Vector3 nearPoint(0, 0, -1), farPoint(0, 0, -11);
    centred.transformPoint(&nearPoint);
    centred.transformPoint(&farPoint);
    EXPECT_NEAR(0.0f, nearPoint.z, 1e-6f);
    EXPECT_NEAR(1.0f, farPoint.z, 1e-6f);
}

TEST_F(MatrixTest, LookAtMatchesGlm)
{
    for (int i = 0; i < 500; ++i)
    {
        // The up vector is neither unit length nor at right angles to the view direction, so
        // createLookAt has to build proper axes from it itself.
        Vector3 eye = randomVector(-50, 50), target = randomVector(-50, 50), up = randomVector(-3, 3);
        Matrix m;
        Matrix::createLookAt(eye, target, up, &m);
        EXPECT_TRUE(nearMatrix(glm::lookAt(toGlm(eye), toGlm(target), toGlm(up)), m, 2e-5f)) << i;
    }
}

TEST_F(MatrixTest, LookAtWithDegenerateInputsGivesZeroAxesNotNaN)
{
    Matrix m;
    // Looking straight down with up along the same line makes their cross product zero, so the x
    // and y axes vanish. The z axis is still (0, 1, 0), and its offset is -dot(z axis, eye) = -5.
    Matrix::createLookAt(Vector3(0, 5, 0), Vector3(0, 0, 0), Vector3(0, 3, 0), &m);
    const int xAndYAxes[] = { 0, 4, 8, 1, 5, 9 };
    for (int i : xAndYAxes)
        EXPECT_EQ(0.0f, m.m[i]) << i;
    EXPECT_FLOAT_EQ(1.0f, m.m[6]);
    EXPECT_FLOAT_EQ(-5.0f, m.m[14]);

    // With eye and target equal there is no view direction at all, and the test asks only that no
    // element becomes NaN.
    Matrix::createLookAt(Vector3(1, 2, 3), Vector3(1, 2, 3), Vector3(0, 1, 0), &m);
    for (float e : m.m)
        EXPECT_FALSE(std::isnan(e));
}

TEST_F(MatrixTest, MultiplyMatchesGlmAndAllowsAliasing)
{
    for (int i = 0; i < 1000; ++i)
    {
        Matrix a = randomMatrix(), b = randomMatrix();
        glm::mat4 expected = toGlm(a) * toGlm(b);

        Matrix out;
        Matrix::multiply(a, b, &out);
        EXPECT_TRUE(nearMatrix(expected, out)) << i;

        Matrix first = a;
        // The destination is the left operand here and the right one below. Writing elements
        // before all inputs are read would corrupt later sums, so the bits must equal those of the
        // call with a separate destination.
        Matrix::multiply(first, b, &first);
        EXPECT_TRUE(sameBits(out, first)) << i;
        Matrix second = b;
        Matrix::multiply(a, second, &second);
        EXPECT_TRUE(sameBits(out, second)) << i;
        Matrix self = a;
        self.multiply(b);
        EXPECT_TRUE(sameBits(out, self)) << i;
        EXPECT_TRUE(sameBits(out, a * b)) << i;
    }
    Matrix square = randomMatrix();
    glm::mat4 expected = toGlm(square) * toGlm(square);
    // Here one matrix is both operands and the destination. The glm product was taken beforehand
    // because this call overwrites its input.
    Matrix::multiply(square, square, &square);
    EXPECT_TRUE(nearMatrix(expected, square));
}

TEST_F(MatrixTest, InvertMatchesGlm)
{
    for (int i = 0; i < 1000; ++i)
    {
        // General matrices with a dominant diagonal stay well conditioned.
        Matrix m = i % 2 ? randomAffine() : randomMatrix();
        if (i % 2 == 0)
        {
            // Indices 0, 5, 10 and 15 are the diagonal. Adding 8 puts those elements between 6 and
            // 10, while the other three in a row add up to at most 6 in size, which keeps the
            // matrix invertible.
            for (int k = 0; k < 4; ++k)
                m.m[5 * k] += 8.0f;
        }
        Matrix inverse;
        ASSERT_TRUE(m.invert(&inverse)) << i;
        EXPECT_TRUE(nearMatrix(glm::inverse(toGlm(m)), inverse)) << i;
        EXPECT_NEAR(glm::determinant(toGlm(m)), m.determinant(), 1e-5f * std::fabs(m.determinant())) << i;

        Matrix inPlace = m;
        EXPECT_TRUE(inPlace.invert());
        EXPECT_TRUE(sameBits(inverse, inPlace)) << i;
    }

    Matrix inverse;
    Matrix scale;
    Matrix::createScale(2, 4, 8, &scale);
    ASSERT_TRUE(scale.invert(&inverse));
    Matrix expected;
    Matrix::createScale(0.5f, 0.25f, 0.125f, &expected);
    // Powers of two have exact reciprocals in float, so this inverse can be compared bit for bit.
    EXPECT_TRUE(sameBits(expected, inverse));
}

struct SingularCase
{
    const char* name;
    Matrix m;
};

TEST_F(MatrixTest, InvertOfSingularMatrixFailsAndLeavesDst)
{
    // In the rank two case the first and third rows add up to twice the second. The small scales
    // have a determinant of 1e-39, which is not zero but still has to be refused. A NaN
    // determinant compares false with everything, so it needs to end in failure as well.
    const SingularCase cases[] = {
        { "zero row", Matrix(1, 2, 3, 4, 0, 0, 0, 0, 9, 10, 11, 12, 13, 14, 15, 17) },
        { "zero column", Matrix(1, 0, 3, 4, 5, 0, 7, 8, 9, 0, 11, 12, 13, 0, 15, 16) },
        { "repeated rows", Matrix(1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 0, 0, 0, 1) },
        { "rank two", Matrix(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16) },
        { "zero", Matrix::zero() },
        { "determinant below 2e-37", Matrix(1e-13f, 0, 0, 0, 0, 1e-13f, 0, 0, 0, 0, 1e-13f, 0, 0, 0, 0, 1) },
        { "NaN element", Matrix(NAN, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1) },
    };
    for (const SingularCase& c : cases)
    {
        Matrix dst = sentinel();
        EXPECT_FALSE(c.m.invert(&dst)) << c.name;
        EXPECT_TRUE(sameBits(sentinel(), dst)) << c.name;
        Matrix self = c.m;
        EXPECT_FALSE(self.invert()) << c.name;
        // The bytes are compared because the NaN case would not equal itself by value.
        EXPECT_EQ(0, std::memcmp(c.m.m, self.m, sizeof(self.m))) << c.name;
    }
}

TEST_F(MatrixTest, TransformsMatchGlm)
{
    for (int i = 0; i < 1000; ++i)
    {
        Matrix m = randomMatrix();
        Vector3 p = randomVector(-100, 100);
        // With w = 1 the translation column is added, and with w = 0 below it drops out. That is
        // the difference between transformPoint and transformVector.
        glm::vec4 point = toGlm(m) * glm::vec4(p.x, p.y, p.z, 1);
        glm::vec4 direction = toGlm(m) * glm::vec4(p.x, p.y, p.z, 0);
        // Elements reach 2 and coordinates 100, so three products sum to about 600 at most. A
        // relative error of 1e-5 on that allows 6e-3.
        float tolerance = 1e-5f * 2 * 3 * 100;

        Vector3 out;
        m.transformPoint(p, &out);
        expectNear(Vector3(point.x, point.y, point.z), out, tolerance, "transformPoint");
        Vector3 inPlace = p;
        m.transformPoint(&inPlace);
        // The in-place form must give exactly the same result, which fails if it overwrites x
        // before computing y and z.
        EXPECT_EQ(out, inPlace);

        m.transformVector(p, &out);
        expectNear(Vector3(direction.x, direction.y, direction.z), out, tolerance, "transformVector");
        inPlace = p;
        m.transformVector(&inPlace);
        EXPECT_EQ(out, inPlace);

        Vector4 v(p.x, p.y, p.z, uniform(-2, 2));
        glm::vec4 full = toGlm(m) * glm::vec4(v.x, v.y, v.z, v.w);
        Vector4 v4 = v;
        m.transformVector(&v4);
        EXPECT_NEAR(full.x, v4.x, tolerance);
        EXPECT_NEAR(full.y, v4.y, tolerance);
        EXPECT_NEAR(full.z, v4.z, tolerance);
        EXPECT_NEAR(full.w, v4.w, tolerance);
    }

    Matrix translation;
    Matrix::createTranslation(1, 2, 3, &translation);
    Vector3 out;
    translation.transformPoint(Vector3(), &out);
    EXPECT_EQ(Vector3(1, 2, 3), out);
    // A direction has no position, so the translation must leave it as it is.
    translation.transformVector(Vector3(1, 0, 0), &out);
    EXPECT_EQ(Vector3(1, 0, 0), out);
}

TEST_F(MatrixTest, ProductAppliesRightOperandFirst)
{
    Matrix t, r, tr;
    Matrix::createTranslation(10, 0, 0, &t);
    Matrix::createRotationZ(PI / 2, &r);
    Matrix::multiply(t, r, &tr);
    Vector3 p(1, 0, 0);
    tr.transformPoint(&p);
    // Rotated to (0, 1, 0) first, then moved.
    expectNear(Vector3(10, 1, 0), p, 1e-6f);

    // translate() on a rotation moves along the rotated axes.
    r.translate(5, 0, 0);
    // Starts as the zero vector. The local offset (5, 0, 0) is applied first and then turned by 90
    // degrees, which puts the origin at (0, 5, 0).
    Vector3 origin;
    r.transformPoint(&origin);
    expectNear(Vector3(0, 5, 0), origin, 1e-6f);

    Vector3 x(1, 0, 0);
    Matrix rz;
    Matrix::createRotationZ(PI / 2, &rz);
    rz.transformVector(&x);
    expectNear(Vector3(0, 1, 0), x, 1e-6f);
}

// Each in-place form must equal this * factory, and its dst form must leave this alone.
TEST_F(MatrixTest, InPlaceFormsPostMultiply)
{
    // The three function pointers perform one operation in place, into a destination and as a bare
    // factory matrix. One loop can then hold every overload to the same rule.
    struct Form
    {
        const char* name;
        void (*inPlace)(Matrix&);
        void (*toDst)(const Matrix&, Matrix*);
        void (*factory)(Matrix*);
    };
    // These are static because a lambda converts to a plain function pointer only if it captures
    // nothing, and statics can be used without capture.
    static const Quaternion q(0.1f, 0.7f, -0.3f, 0.64f);
    static const Vector3 axis(1, 2, -2);
    const Form forms[] = {
        { "rotate(q)", [](Matrix& m) { m.rotate(q); }, [](const Matrix& m, Matrix* d) { m.rotate(q, d); },
          [](Matrix* f) { Matrix::createRotation(q, f); } },
        { "rotate(axis)", [](Matrix& m) { m.rotate(axis, 0.7f); }, [](const Matrix& m, Matrix* d) { m.rotate(axis, 0.7f, d); },
          [](Matrix* f) { Matrix::createRotation(axis, 0.7f, f); } },
        { "rotateX", [](Matrix& m) { m.rotateX(0.3f); }, [](const Matrix& m, Matrix* d) { m.rotateX(0.3f, d); },
          [](Matrix* f) { Matrix::createRotationX(0.3f, f); } },
        { "rotateY", [](Matrix& m) { m.rotateY(-1.1f); }, [](const Matrix& m, Matrix* d) { m.rotateY(-1.1f, d); },
          [](Matrix* f) { Matrix::createRotationY(-1.1f, f); } },
        { "rotateZ", [](Matrix& m) { m.rotateZ(2.5f); }, [](const Matrix& m, Matrix* d) { m.rotateZ(2.5f, d); },
          [](Matrix* f) { Matrix::createRotationZ(2.5f, f); } },
        { "scale(v)", [](Matrix& m) { m.scale(3); }, [](const Matrix& m, Matrix* d) { m.scale(3, d); },
          [](Matrix* f) { Matrix::createScale(3, 3, 3, f); } },
        { "scale(x, y, z)", [](Matrix& m) { m.scale(1, 2, 3); }, [](const Matrix& m, Matrix* d) { m.scale(1, 2, 3, d); },
          [](Matrix* f) { Matrix::createScale(1, 2, 3, f); } },
        { "scale(Vector3)", [](Matrix& m) { m.scale(Vector3(4, 5, 6)); },
          [](const Matrix& m, Matrix* d) { m.scale(Vector3(4, 5, 6), d); }, [](Matrix* f) { Matrix::createScale(Vector3(4, 5, 6), f); } },
        { "translate(x, y, z)", [](Matrix& m) { m.translate(1, -2, 3); },
          [](const Matrix& m, Matrix* d) { m.translate(1, -2, 3, d); }, [](Matrix* f) { Matrix::createTranslation(1, -2, 3, f); } },
        { "translate(Vector3)", [](Matrix& m) { m.translate(Vector3(7, 8, 9)); },
          [](const Matrix& m, Matrix* d) { m.translate(Vector3(7, 8, 9), d); },
          [](Matrix* f) { Matrix::createTranslation(Vector3(7, 8, 9), f); } },
    };
    const Matrix start = randomAffine();
    for (const Form& form : forms)
    {
        Matrix factory, expected;
        form.factory(&factory);
        // The factory matrix goes on the right. With it on the left, a translation would move
        // along the world axes instead of the rotated and scaled ones of start.
        Matrix::multiply(start, factory, &expected);

        Matrix inPlace = start;
        form.inPlace(inPlace);
        EXPECT_TRUE(nearMatrix(expected, inPlace, 1e-6f)) << form.name;

        Matrix dst;
        // A copy is used so that start stays intact as the reference for the remaining forms, and
        // any change to the source can be detected.
        Matrix source = start;
        form.toDst(source, &dst);
        EXPECT_TRUE(nearMatrix(expected, dst, 1e-6f)) << form.name;
        EXPECT_TRUE(sameBits(start, source)) << form.name;
    }
}

TEST_F(MatrixTest, RotationFactoriesMatchGlm)
{
    for (int i = 0; i < 500; ++i)
    {
        Vector3 axis = randomVector(-3, 3);
        float angle = uniform(-2 * PI, 2 * PI);
        Matrix m;
        Matrix::createRotation(axis, angle, &m);
        // glm::rotate expects a unit axis, so it is normalized for glm only. createRotation gets
        // the raw one and has to normalize it itself.
        EXPECT_TRUE(nearMatrix(glm::rotate(glm::mat4(1), angle, glm::normalize(toGlm(axis))), m)) << i;

        glm::quat g = glm::normalize(glm::quat(uniform(-1, 1), uniform(-1, 1), uniform(-1, 1), uniform(-1, 1)));
        // The glm constructor above takes w first, while Quaternion takes it last, so the parts
        // are passed by name.
        Matrix::createRotation(Quaternion(g.x, g.y, g.z, g.w), &m);
        EXPECT_TRUE(nearMatrix(glm::mat4_cast(g), m)) << i;
    }
}

struct AxisCase
{
    const char* name;
    Vector3 axis;
};

// Without an axis there is no rotation: not a uniform scale by cos(angle).
TEST_F(MatrixTest, RotationAboutNoAxisIsIdentity)
{
    const AxisCase cases[] = {
        { "zero axis", Vector3(0, 0, 0) },
        { "axis of length 1e-7", Vector3(0, 1e-7f, 0) },
    };
    // At an angle of PI the cosine is -1, so the general formula with a zero axis would yield a
    // scale by -1. The sentinel start shows that the identity is really written and not just left
    // in place.
    for (const AxisCase& c : cases)
    {
        Matrix m = sentinel();
        Matrix::createRotation(c.axis, PI, &m);
        EXPECT_TRUE(m.isIdentity()) << c.name;
    }
}

struct DecomposeCase
{
    const char* name;
    Matrix m;
    Vector3 scale;
    Quaternion rotation; // compared up to sign
};

TEST_F(MatrixTest, DecomposeSplitsScaleRotationTranslation)
{
    Matrix mirrorZ, mirrorX, rotated;
    Matrix::createScale(1, 1, -1, &mirrorZ);
    Matrix::createScale(-1, 1, 1, &mirrorX);
    Matrix::createRotationY(PI / 2, &rotated);
    rotated.scale(2, 3, 4);
    // A quarter turn about y has the quaternion (0, sin(45 degrees), 0, cos(45 degrees)), and both
    // values are the square root of 0.5.
    const float s = std::sqrt(0.5f);
    // For the mirror in x, a half turn about y is diag(-1, 1, -1). Multiplied by the scale diag(1,
    // 1, -1) it gives diag(-1, 1, 1), the matrix that went in.
    const DecomposeCase cases[] = {
        { "identity", Matrix(), Vector3(1, 1, 1), Quaternion(0, 0, 0, 1) },
        { "mirror in z", mirrorZ, Vector3(1, 1, -1), Quaternion(0, 0, 0, 1) },
        // The sign goes to z, leaving a half turn about y.
        { "mirror in x", mirrorX, Vector3(1, 1, -1), Quaternion(0, 1, 0, 0) },
        { "scaled quarter turn", rotated, Vector3(2, 3, 4), Quaternion(0, s, 0, s) },
    };
    for (const DecomposeCase& c : cases)
    {
        Vector3 scale;
        Quaternion rotation;
        ASSERT_TRUE(c.m.decompose(&scale, &rotation, nullptr)) << c.name;
        expectNear(c.scale, scale, 1e-6f, c.name);
        // A quaternion and its negation stand for the same rotation. A negative dot product means
        // the two have opposite signs, so the result is flipped before its parts are compared.
        float sign = rotation.x * c.rotation.x + rotation.y * c.rotation.y + rotation.z * c.rotation.z +
                             rotation.w * c.rotation.w < 0 ? -1.0f : 1.0f;
        EXPECT_NEAR(c.rotation.x, sign * rotation.x, 1e-6f) << c.name;
        EXPECT_NEAR(c.rotation.y, sign * rotation.y, 1e-6f) << c.name;
        EXPECT_NEAR(c.rotation.z, sign * rotation.z, 1e-6f) << c.name;
        EXPECT_NEAR(c.rotation.w, sign * rotation.w, 1e-6f) << c.name;

        // Scale, rotation and translation put back together give the matrix.
        Matrix rebuilt;
        rebuilt.rotate(rotation);
        rebuilt.scale(scale);
        EXPECT_TRUE(nearMatrix(c.m, rebuilt, 1e-6f)) << c.name;
    }
}

TEST_F(MatrixTest, DecomposeRoundTripsOverRandomTransforms)
{
    for (int i = 0; i < 500; ++i)
    {
        Matrix m = randomAffine();
        // The random scales are positive, so this makes odd rounds mirrored. The factors may come
        // back with the sign on another axis and a different rotation, which is why the rebuilt
        // product is compared and not the factors.
        if (i % 2)
            m.scale(1, -1, 1);
        Vector3 scale, translation;
        Quaternion rotation;
        ASSERT_TRUE(m.decompose(&scale, &rotation, &translation)) << i;
        Matrix rebuilt;
        Matrix::createTranslation(translation, &rebuilt);
        rebuilt.rotate(rotation);
        rebuilt.scale(scale);
        EXPECT_TRUE(nearMatrix(m, rebuilt, 1e-5f)) << i;
        EXPECT_NEAR(1.0f, rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z + rotation.w * rotation.w, 1e-5f);

        Quaternion fromGlm(0, 0, 0, 0);
        // Takes the rotation from decompose through a glm matrix and back, then compares it with
        // what getRotation returns. The two calls must agree on the rotation, also for mirrored
        // matrices.
        glm::quat g = glm::quat_cast(glm::mat3(glm::mat4_cast(glm::quat(rotation.w, rotation.x, rotation.y, rotation.z))));
        fromGlm.set(g.x, g.y, g.z, g.w);
        Quaternion got;
        ASSERT_TRUE(m.getRotation(&got));
        // For unit quaternions the dot product is 1 or -1 when they describe the same rotation, so
        // the absolute value ignores the sign.
        float d = std::fabs(got.x * fromGlm.x + got.y * fromGlm.y + got.z * fromGlm.z + got.w * fromGlm.w);
        EXPECT_NEAR(1.0f, d, 1e-5f) << i;
    }
}

// Close to a half turn the trace is tiny and carries the rounding of its terms;
// the rotation must still come out unit and with w >= 0.
TEST_F(MatrixTest, DecomposeIsAccurateNearHalfTurns)
{
    // For a half turn less a gap, w is sin(gap / 2) and 1 + trace is 4 * w * w. The smallest gap
    // gives w = 7e-4 and a sum near 2e-6, only about 16 float steps at 1, so w taken from the
    // trace alone would miss the 2e-6 tolerance.
    const float gaps[] = { 1.4e-3f, 3e-3f, 1e-2f, 0.1f, 0.5f };
    const Vector3 axes[] = { Vector3(1, 2, 3), Vector3(-3, 1, -1), Vector3(0, 0, -1), Vector3(0.2f, -1, 0.1f) };
    for (float gap : gaps)
    {
        for (const Vector3& axis : axes)
        {
            Matrix m;
            Matrix::createRotation(axis, PI - gap, &m);
            // The uniform scale doubles the axes, so getRotation has to divide it out before
            // reading the rotation.
            m.scale(2);
            // The angle is below a half turn, so the expected w is positive. With w >= 0 required
            // of the result, the parts can be compared directly without matching signs.
            Quaternion expected(axis, PI - gap), rotation;
            ASSERT_TRUE(m.getRotation(&rotation));
            EXPECT_GE(rotation.w, 0.0f);
            EXPECT_NEAR(expected.x, rotation.x, 2e-6f) << gap;
            EXPECT_NEAR(expected.y, rotation.y, 2e-6f) << gap;
            EXPECT_NEAR(expected.z, rotation.z, 2e-6f) << gap;
            EXPECT_NEAR(expected.w, rotation.w, 2e-6f) << gap;
        }
    }
}

TEST_F(MatrixTest, DecomposeOfZeroScaleFailsButWritesWhatItCan)
{
    Matrix m;
    Matrix::createScale(0, 1, 1, &m);
    m.m[12] = 5;
    // The outputs start with recognizable values. Scale must be overwritten with (0, 1, 1), while
    // rotation must keep 1, 2, 3, 4, because an axis of zero length has no direction to take a
    // rotation from.
    Vector3 scale(9, 9, 9), translation;
    Quaternion rotation(1, 2, 3, 4);
    // A false return does not mean the outputs are untouched: scale and translation are still
    // filled in.
    EXPECT_FALSE(m.decompose(&scale, &rotation, &translation));
    EXPECT_EQ(Vector3(0, 1, 1), scale);
    EXPECT_EQ(Vector3(5, 0, 0), translation);
    EXPECT_EQ(Quaternion(1, 2, 3, 4), rotation);
    EXPECT_FALSE(m.getRotation(&rotation));
    EXPECT_EQ(Quaternion(1, 2, 3, 4), rotation);

    // Scale alone is not a rotation request.
    EXPECT_TRUE(m.decompose(&scale, nullptr, nullptr));

    Vector3 onlyTranslation;
    // Even a zero matrix succeeds when only the translation is asked for, so failure depends on
    // the outputs requested as well as on the matrix.
    EXPECT_TRUE(Matrix::zero().decompose(nullptr, nullptr, &onlyTranslation));
    EXPECT_TRUE(onlyTranslation.isZero());
    m.getTranslation(nullptr);
}

TEST_F(MatrixTest, DirectionGettersReturnColumns)
{
    // Right, up and back are the first three columns read downwards, and left, down and forward
    // are their negations. Forward is minus the third column because the view runs along negative
    // z.
    const Matrix m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    Vector3 v;
    m.getRightVector(&v);
    EXPECT_EQ(Vector3(1, 5, 9), v);
    m.getLeftVector(&v);
    EXPECT_EQ(Vector3(-1, -5, -9), v);
    m.getUpVector(&v);
    EXPECT_EQ(Vector3(2, 6, 10), v);
    m.getDownVector(&v);
    EXPECT_EQ(Vector3(-2, -6, -10), v);
    m.getBackVector(&v);
    EXPECT_EQ(Vector3(3, 7, 11), v);
    m.getForwardVector(&v);
    EXPECT_EQ(Vector3(-3, -7, -11), v);
    m.getTranslation(&v);
    EXPECT_EQ(Vector3(4, 8, 12), v);
}

TEST_F(MatrixTest, BillboardFacesTheCamera)
{
    const Vector3 object(1, 2, 3);
    Matrix m = sentinel();
    // With the camera on the object and no forward vector to fall back on, the result is a pure
    // translation, exact to the bit.
    Matrix::createBillboard(object, object, Vector3(0, 1, 0), &m);
    Matrix translation;
    Matrix::createTranslation(object, &translation);
    EXPECT_TRUE(sameBits(translation, m));

    const Vector3 camera(11, 2, 3);
    // The camera is 10 units along x, so the forward vector has to become (1, 0, 0). The object's
    // position must pass through without rounding.
    Matrix::createBillboard(object, camera, Vector3(0, 1, 0), &m);
    Vector3 forward, position;
    m.getForwardVector(&forward);
    m.getTranslation(&position);
    expectNear(Vector3(1, 0, 0), forward, 1e-6f, "forward points at the camera");
    EXPECT_EQ(object, position);

    // Camera on the object: face along its forward vector instead.
    Matrix::createBillboard(object, object, Vector3(0, 1, 0), Vector3(0, 0, -1), &m);
    m.getForwardVector(&forward);
    expectNear(Vector3(0, 0, 1), forward, 1e-6f, "faces back along the camera's view");
}

struct ReflectionCase
{
    const char* name;
    Plane plane;
    Vector3 point;
    Vector3 expected;
};

TEST_F(MatrixTest, ReflectionMirrorsThroughPlane)
{
    // A plane holds the points where dot(normal, point) + distance = 0, so y = 2 has distance -2.
    // The origin is 2 below it and moves up by twice that, to 4. The last normal is not unit
    // length: taken as unit it reflects (1, 0, 0) to (0, -1, 0).
    const ReflectionCase cases[] = {
        { "y = 0 negates y", Plane(Vector3(0, 1, 0), 0), Vector3(3, 4, 5), Vector3(3, -4, 5) },
        { "y = 2 maps origin to y = 4", Plane(Vector3(0, 1, 0), -2), Vector3(0, 0, 0), Vector3(0, 4, 0) },
        { "x + y = 0", Plane(Vector3(1, 1, 0), 0), Vector3(1, 0, 0), Vector3(0, -1, 0) },
    };
    for (const ReflectionCase& c : cases)
    {
        Matrix m = sentinel();
        Matrix::createReflection(c.plane, &m);
        Vector3 p = c.point;
        m.transformPoint(&p);
        expectNear(c.expected, p, 1e-6f, c.name);
        // The last row must stay that of an affine matrix, so transformed points keep w = 1 and
        // need no division.
        EXPECT_EQ(1.0f, m.m[15]) << c.name;
        EXPECT_EQ(0.0f, m.m[3]) << c.name;
        Matrix twice;
        // Reflecting twice brings a point back, so the product has to be the identity.
        Matrix::multiply(m, m, &twice);
        EXPECT_TRUE(nearMatrix(Matrix::identity(), twice, 1e-6f)) << c.name;
    }
}

TEST_F(MatrixTest, ElementWiseArithmetic)
{
    const Matrix a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    Matrix r;
    a.add(1, &r);
    EXPECT_EQ(17, r.m[15]);
    // The destination is also the left operand. Each element is (a + 1) - a, which is exactly 1
    // for these small integers.
    Matrix::subtract(r, a, &r);
    for (float e : r.m)
        EXPECT_EQ(1, e);
    Matrix::multiply(a, 2, &r);
    EXPECT_EQ(32, r.m[15]);
    Matrix::add(a, a, &r);
    EXPECT_EQ(32, r.m[15]);

    Matrix n = Matrix::zero();
    n.negate();
    // Negating 0 gives -0.0, which equals 0 by value, so the sign bit is checked instead.
    EXPECT_TRUE(std::signbit(n.m[0]));

    Matrix t;
    a.transpose(&t);
    // Transposes a second time, in place, and must get back to a. The lambda works on a copy so
    // that t is still the single transpose for the checks below.
    EXPECT_TRUE(sameBits(Matrix(a.m), [&] { Matrix u = t; u.transpose(); return u; }()));
    EXPECT_EQ(a.m[1], t.m[4]);
    EXPECT_EQ(a.m[12], t.m[3]);
}

}
