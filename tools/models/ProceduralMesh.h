#ifndef GAMEPLAY_MODELS_PROCEDURALMESH_H_
#define GAMEPLAY_MODELS_PROCEDURALMESH_H_

#include "BundleWriter.h"

#include <cstdint>
#include <vector>

namespace gameplay
{
namespace models
{

/** A point or direction. */
struct Vec3
{
    float x = 0, y = 0, z = 0;

    Vec3() = default;
    Vec3(float x, float y, float z) : x(x), y(y), z(z) {}

    Vec3 operator+(const Vec3& v) const { return Vec3(x + v.x, y + v.y, z + v.z); }
    Vec3 operator-(const Vec3& v) const { return Vec3(x - v.x, y - v.y, z - v.z); }
    Vec3 operator*(float s) const { return Vec3(x * s, y * s, z * s); }

    float dot(const Vec3& v) const { return x * v.x + y * v.y + z * v.z; }
    Vec3 cross(const Vec3& v) const { return Vec3(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x); }
    float length() const;
    /** This direction at unit length; (0, 0, 0) stays as it is. */
    Vec3 normalized() const;
};

/** A point on the ground plane (world X and Y). */
struct Vec2
{
    float x = 0, y = 0;

    Vec2() = default;
    Vec2(float x, float y) : x(x), y(y) {}
};

/** Red, green, blue and alpha, each 0 to 1. */
struct Color
{
    float r = 1, g = 1, b = 1, a = 1;

    Color() = default;
    Color(float r, float g, float b, float a = 1) : r(r), g(g), b(b), a(a) {}
};

/**
 * An affine transform of points: a 3x3 linear part and a translation,
 * applied as m * p + t. Products apply the right-hand transform first, so
 * translation(...) * rotationZ(...) turns a shape, then moves it.
 */
class Transform
{
public:
    /** The identity. */
    Transform();

    static Transform translation(const Vec3& offset);
    /** Counter-clockwise by radians, seen from the positive end of the axis. */
    static Transform rotationX(float radians);
    static Transform rotationY(float radians);
    static Transform rotationZ(float radians);
    static Transform scale(const Vec3& factors);

    Transform operator*(const Transform& t) const;

    Vec3 point(const Vec3& p) const;
    /** A normal carried by the transform (inverse transpose of the linear part), at unit length. */
    Vec3 normal(const Vec3& n) const;

    /** True when the transform turns shapes inside out (a negative determinant). */
    bool mirrors() const;

    /** The 4x4 matrix, column-major with the translation in elements 12 to 14, as node records store it. */
    void toMatrix(float out[16]) const;

private:
    // Row-major linear part.
    float _m[9];
    Vec3 _t;
};

/** Exact bounds of a mesh's vertices. */
struct Bounds
{
    Vec3 min;
    Vec3 max;
    /** The centre of the box. */
    Vec3 center;
    /** The distance from the centre to the farthest vertex. */
    float radius = 0;
};

/**
 * A triangle mesh being built: vertices with a position and a unit normal,
 * and, as chosen when it is made, a colour and texture coordinates; one list
 * of triangles, each counter-clockwise seen from the side its normals face.
 *
 * Shapes are made by the functions of Shapes.h and Props.h, combined with
 * append(), and written into a bundle with toRecord(): POSITION 3, NORMAL 3,
 * then COLOR 4 and TEXCOORD0 2 when present, one TRIANGLES part with 16-bit
 * indices (32-bit above 65,536 vertices), and the exact bounds.
 */
class ProceduralMesh
{
public:
    /** The optional vertex attributes, as bits. */
    enum Attributes : unsigned int
    {
        COLORS = 1,
        UVS = 2
    };

    struct Vertex
    {
        Vec3 position;
        Vec3 normal;
        Color color;
        float u = 0, v = 0;
    };

    explicit ProceduralMesh(unsigned int attributes = COLORS);

    unsigned int attributes() const { return _attributes; }
    bool hasColors() const { return (_attributes & COLORS) != 0; }
    bool hasUVs() const { return (_attributes & UVS) != 0; }

    const std::vector<Vertex>& vertices() const { return _vertices; }
    const std::vector<uint32_t>& indices() const { return _indices; }
    size_t triangleCount() const { return _indices.size() / 3; }

    /** Appends a vertex; returns its index. */
    uint32_t addVertex(const Vertex& vertex);

    /** Appends a triangle of three vertex indices, counter-clockwise from the front. */
    void addTriangle(uint32_t a, uint32_t b, uint32_t c);

    /**
     * Appends a flat triangle of its own three vertices, counter-clockwise
     * from the front, with the face's normal; texture coordinates (0,0),
     * (1,0), (0,1). Nothing for a triangle without area.
     */
    void addFlatTriangle(const Vec3& a, const Vec3& b, const Vec3& c, const Color& color);

    /**
     * Appends a flat quad of four corners given counter-clockwise from the
     * front, with their texture coordinates (0,0), (1,0), (1,1), (0,1).
     */
    void addQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Color& color);

    /**
     * Appends other's vertices and triangles, moved by transform. The mesh
     * keeps its own attributes: vertices of other without a colour become
     * white and those without texture coordinates get (0, 0); what only
     * other has is dropped.
     */
    void append(const ProceduralMesh& other, const Transform& transform = Transform());

    /**
     * The same triangles, each with vertices of its own and its face's
     * normal, for faceted shapes; triangles without area are dropped.
     */
    ProceduralMesh flatShaded() const;

    /** Moves every vertex (and turns its normal) by the transform. */
    void transform(const Transform& transform);

    /** Gives every vertex this colour; the mesh gains colours when it had none. */
    void paint(const Color& color);

    /** The box around every vertex and the sphere about its centre through the farthest one; zeros when empty. */
    Bounds bounds() const;

    /** The mesh as a bundle mesh record with its bounds. */
    BundleWriter::Mesh toRecord() const;

private:
    unsigned int _attributes;
    std::vector<Vertex> _vertices;
    std::vector<uint32_t> _indices;
};

}
}

#endif
