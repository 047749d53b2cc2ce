#ifndef GAMEPLAY_MATRIX_H_
#define GAMEPLAY_MATRIX_H_

#include "math/Vector3.h"
#include "math/Vector4.h"

namespace gameplay
{

class Plane;
class Quaternion;

/**
 * A 4x4 float transform acting on column vectors.
 *
 * Stored column by column: m[4*j + i] is row i, column j, so the translation
 * sits in m[12], m[13], m[14]. In A * B applied to a vector, B acts first.
 * The in-place rotate, scale and translate multiply on the right, so the new
 * transform is expressed in the matrix's local frame. Every operation that
 * writes a dst reads all its inputs first: dst may be this or an operand.
 */
class Matrix
{
public:
    float m[16];

    /** The identity, not zero. */
    Matrix();

    /** Elements given row by row: m14 (the fourth argument) lands in m[12]. */
    Matrix(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24,
           float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44);

    /** Copies 16 floats in storage (column) order. */
    explicit Matrix(const float* m);

    Matrix(const Matrix& copy) = default;
    Matrix& operator=(const Matrix& copy) = default;

    static const Matrix& identity();
    static const Matrix& zero();

    /** A right-handed view matrix looking from eye toward target down its negative z axis. */
    static void createLookAt(const Vector3& eye, const Vector3& target, const Vector3& up, Matrix* dst);
    static void createLookAt(float eyePositionX, float eyePositionY, float eyePositionZ,
                             float targetPositionX, float targetPositionY, float targetPositionZ,
                             float upX, float upY, float upZ, Matrix* dst);

    /**
     * A perspective projection mapping depths -zNearPlane and -zFarPlane to -1 and 1.
     * fieldOfView is the vertical angle in degrees. Logs and leaves dst untouched
     * when half of it is (near) a multiple of pi / 2, where the tangent fails.
     */
    static void createPerspective(float fieldOfView, float aspectRatio, float zNearPlane, float zFarPlane, Matrix* dst);

    /** A centred orthographic projection; depths -zNearPlane and -zFarPlane map to 0 and 1. */
    static void createOrthographic(float width, float height, float zNearPlane, float zFarPlane, Matrix* dst);
    static void createOrthographicOffCenter(float left, float right, float bottom, float top,
                                            float zNearPlane, float zFarPlane, Matrix* dst);

    /**
     * A world matrix at objectPosition whose forward (-z) faces the camera.
     * When the camera sits on the object the rotation is the identity, unless a
     * camera forward vector is given to face instead.
     */
    static void createBillboard(const Vector3& objectPosition, const Vector3& cameraPosition,
                                const Vector3& cameraUpVector, Matrix* dst);
    static void createBillboard(const Vector3& objectPosition, const Vector3& cameraPosition,
                                const Vector3& cameraUpVector, const Vector3& cameraForwardVector, Matrix* dst);

    /** The mirror through the plane normal . p + distance = 0. */
    static void createReflection(const Plane& plane, Matrix* dst);

    static void createScale(const Vector3& scale, Matrix* dst);
    static void createScale(float xScale, float yScale, float zScale, Matrix* dst);

    /** The rotation of q, used as given (not normalized). */
    static void createRotation(const Quaternion& quat, Matrix* dst);

    /**
     * Turns angle radians counter-clockwise looking down the axis toward the
     * origin. An axis not longer than 1e-6 defines no rotation: the identity.
     */
    static void createRotation(const Vector3& axis, float angle, Matrix* dst);

    static void createRotationX(float angle, Matrix* dst);
    static void createRotationY(float angle, Matrix* dst);
    static void createRotationZ(float angle, Matrix* dst);

    static void createTranslation(const Vector3& translation, Matrix* dst);
    static void createTranslation(float xTranslation, float yTranslation, float zTranslation, Matrix* dst);

    void add(float scalar);
    void add(float scalar, Matrix* dst) const;
    void add(const Matrix& m);
    static void add(const Matrix& m1, const Matrix& m2, Matrix* dst);

    /**
     * Splits into scale, rotation and translation; each output may be null.
     * A negative determinant shows up as a negative z scale. Returns false,
     * without writing the rotation, when a rotation is asked of a matrix with
     * a scale below 2e-37.
     */
    bool decompose(Vector3* scale, Quaternion* rotation, Vector3* translation) const;

    float determinant() const;

    void getScale(Vector3* scale) const;
    bool getRotation(Quaternion* rotation) const;
    /** Does nothing when translation is null. */
    void getTranslation(Vector3* translation) const;

    /** The stored columns (or their negations), not normalized. */
    void getUpVector(Vector3* dst) const;
    void getDownVector(Vector3* dst) const;
    void getLeftVector(Vector3* dst) const;
    void getRightVector(Vector3* dst) const;
    void getForwardVector(Vector3* dst) const;
    void getBackVector(Vector3* dst) const;

    /** Returns false and leaves the destination untouched when |determinant| <= 2e-37. */
    bool invert();
    bool invert(Matrix* dst) const;

    /** Bitwise comparison with the identity: a -0.0 element makes it false. */
    bool isIdentity() const;

    void multiply(float scalar);
    void multiply(float scalar, Matrix* dst) const;
    static void multiply(const Matrix& m, float scalar, Matrix* dst);
    /** this = this * m. */
    void multiply(const Matrix& m);
    /** dst = m1 * m2 (m2 acts first). */
    static void multiply(const Matrix& m1, const Matrix& m2, Matrix* dst);

    /** Flips the sign bit of every element (0 becomes -0). */
    void negate();
    void negate(Matrix* dst) const;

    void rotate(const Quaternion& q);
    void rotate(const Quaternion& q, Matrix* dst) const;
    void rotate(const Vector3& axis, float angle);
    void rotate(const Vector3& axis, float angle, Matrix* dst) const;
    void rotateX(float angle);
    void rotateX(float angle, Matrix* dst) const;
    void rotateY(float angle);
    void rotateY(float angle, Matrix* dst) const;
    void rotateZ(float angle);
    void rotateZ(float angle, Matrix* dst) const;

    void scale(float value);
    void scale(float value, Matrix* dst) const;
    void scale(float xScale, float yScale, float zScale);
    void scale(float xScale, float yScale, float zScale, Matrix* dst) const;
    void scale(const Vector3& s);
    void scale(const Vector3& s, Matrix* dst) const;

    /** Elements given row by row, as the 16-float constructor. */
    void set(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24,
             float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44);
    /** Copies 16 floats in storage (column) order. */
    void set(const float* m);
    void set(const Matrix& m);
    void setIdentity();
    void setZero();

    void subtract(const Matrix& m);
    /** dst = m1 - m2. */
    static void subtract(const Matrix& m1, const Matrix& m2, Matrix* dst);

    /** Transforms a position (w = 1). */
    void transformPoint(Vector3* point) const;
    void transformPoint(const Vector3& point, Vector3* dst) const;

    /** Transforms a direction (w = 0). */
    void transformVector(Vector3* vector) const;
    void transformVector(const Vector3& vector, Vector3* dst) const;
    /** The first three rows of M * (x, y, z, w); no division by w. */
    void transformVector(float x, float y, float z, float w, Vector3* dst) const;
    /** The full product M * v. */
    void transformVector(Vector4* vector) const;
    void transformVector(const Vector4& vector, Vector4* dst) const;

    void translate(float x, float y, float z);
    void translate(float x, float y, float z, Matrix* dst) const;
    void translate(const Vector3& t);
    void translate(const Vector3& t, Matrix* dst) const;

    void transpose();
    void transpose(Matrix* dst) const;

    Matrix operator+(const Matrix& m) const { Matrix r(*this); r.add(m); return r; }
    Matrix& operator+=(const Matrix& m) { add(m); return *this; }
    Matrix operator-(const Matrix& m) const { Matrix r(*this); r.subtract(m); return r; }
    Matrix& operator-=(const Matrix& m) { subtract(m); return *this; }
    Matrix operator-() const { Matrix r(*this); r.negate(); return r; }
    Matrix operator*(const Matrix& m) const { Matrix r; multiply(*this, m, &r); return r; }
    Matrix& operator*=(const Matrix& m) { multiply(*this, m, this); return *this; }
    Vector4 operator*(const Vector4& v) const { Vector4 r; transformVector(v, &r); return r; }
};

inline void Matrix::multiply(const Matrix& m1, const Matrix& m2, Matrix* dst)
{
    // Column j of the product is m1's columns weighted by column j of m2. The
    // whole product is formed before dst is written, so dst may alias either.
    float product[16];
    for (int j = 0; j < 4; ++j)
    {
        const float b0 = m2.m[4 * j];
        const float b1 = m2.m[4 * j + 1];
        const float b2 = m2.m[4 * j + 2];
        const float b3 = m2.m[4 * j + 3];
        for (int i = 0; i < 4; ++i)
            product[4 * j + i] = m1.m[i] * b0 + m1.m[4 + i] * b1 + m1.m[8 + i] * b2 + m1.m[12 + i] * b3;
    }
    for (int i = 0; i < 16; ++i)
        dst->m[i] = product[i];
}

// The transforms run per vertex and per particle: inline so loops over many
// vectors are not dominated by calls.

inline void Matrix::transformPoint(Vector3* point) const { transformVector(point->x, point->y, point->z, 1.0f, point); }

inline void Matrix::transformPoint(const Vector3& point, Vector3* dst) const
{
    transformVector(point.x, point.y, point.z, 1.0f, dst);
}

inline void Matrix::transformVector(Vector3* vector) const
{
    transformVector(vector->x, vector->y, vector->z, 0.0f, vector);
}

inline void Matrix::transformVector(const Vector3& vector, Vector3* dst) const
{
    transformVector(vector.x, vector.y, vector.z, 0.0f, dst);
}

inline void Matrix::transformVector(float x, float y, float z, float w, Vector3* dst) const
{
    const float rx = m[0] * x + m[4] * y + m[8] * z + m[12] * w;
    const float ry = m[1] * x + m[5] * y + m[9] * z + m[13] * w;
    const float rz = m[2] * x + m[6] * y + m[10] * z + m[14] * w;
    dst->x = rx;
    dst->y = ry;
    dst->z = rz;
}

inline void Matrix::transformVector(Vector4* vector) const { transformVector(*vector, vector); }

inline void Matrix::transformVector(const Vector4& vector, Vector4* dst) const
{
    const float x = vector.x, y = vector.y, z = vector.z, w = vector.w;
    const float rx = m[0] * x + m[4] * y + m[8] * z + m[12] * w;
    const float ry = m[1] * x + m[5] * y + m[9] * z + m[13] * w;
    const float rz = m[2] * x + m[6] * y + m[10] * z + m[14] * w;
    const float rw = m[3] * x + m[7] * y + m[11] * z + m[15] * w;
    dst->x = rx;
    dst->y = ry;
    dst->z = rz;
    dst->w = rw;
}

}

#endif
