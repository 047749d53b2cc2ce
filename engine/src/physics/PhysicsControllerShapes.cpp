// The physics controller's collision shapes, made from a definition and the node they go on: the
// sizes from the models' bounds and the node's scale, the checks of sizes and offsets, the boxes,
// spheres and capsules shared through the shape cache, height fields and meshes.
#include "physics/PhysicsController.h"

#include "core/Logger.h"
#include "graphics/Mesh.h"
#include "graphics/MeshPart.h"
#include "math/BoundingBox.h"
#include "math/BoundingSphere.h"
#include "math/Matrix.h"
#include "physics/HeightfieldShape.h"
#include "physics/PhysicsSetting.h"
#include "physics/bullet.h"
#include "scene/HeightField.h"
#include "scene/Node.h"
#include "scene/Terrain.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace gameplay
{

// Writes the centre-of-mass offset for a shape centred on center, scaled by scale.
static void writeOffset(Vector3* offset, const Vector3& center, const Vector3& scale)
{
    // Callers may pass a null offset, which is skipped. The scale keeps its sign, so a mirrored
    // node moves the centre to the other side: centre (1, 2, 3) at scale (-2, 1, 1) gives (2, -2,
    // -3).
    if (offset)
        offset->set(-(center.x * scale.x), -(center.y * scale.y), -(center.z * scale.z));
}

// An explicit shape's centre is the centre itself, or an offset from the
// centre of the node's bounds that the node's scale applies to.
static void writeExplicitOffset(Vector3* offset, const PhysicsCollisionShape::Definition& shape,
                                const Vector3& boundsCenter, const Vector3& scale)
{
    // The centre leads each of the three size records.
    const Vector3 center(shape.data.box.center);
    // With bounds centre (1, 0, 0), centre (0, 2, 0) and a node scale of 2, an absolute centre
    // lies at (0, 2, 0), while a relative one lies at (2, 4, 0). The offset is the negative of
    // either.
    if (shape.centerAbsolute)
        writeOffset(offset, center, Vector3::one());
    else
        writeOffset(offset, boundsCenter + center, scale);
}

// The bounds of the models under node, in their meshes' own space. A model's
// bounds replace what was gathered unless a node above it, up to node, has
// a model of its own.
template <typename Bounds>
static void collectBounds(const Node* node, Bounds* bounds, bool merge, const Bounds& (Mesh::*get)() const)
{
    if (Mesh* mesh = PhysicsCollisionShape::getModelMesh(node))
    {
        if (merge)
            bounds->merge((mesh->*get)());
        else
            bounds->set((mesh->*get)());
        // The flag is this call's own copy, so setting it reaches the subtree below node but not
        // node's siblings. Two sibling models with no model above them therefore do not merge: the
        // later one replaces the earlier.
        merge = true;
    }
    for (const Node* child = node->getFirstChild(); child; child = child->getNextSibling())
        collectBounds(child, bounds, merge, get);
}

// When getModelMesh finds no mesh in the subtree, the box comes back just as its default
// constructor leaves it.
static BoundingBox boundingBox(const Node* node)
{
    BoundingBox box;
    collectBounds(node, &box, false, &Mesh::getBoundingBox);
    return box;
}

static BoundingSphere boundingSphere(const Node* node)
{
    BoundingSphere sphere;
    collectBounds(node, &sphere, false, &Mesh::getBoundingSphere);
    return sphere;
}

// What a shape refused when it is made leaves behind.
static const char* const NO_OBJECT = "no collision object is made";

// Tests the sizes first and the offset only once they pass, so at most one error is logged per
// call. The reporter is the function name the log shows, and instead ends the message with what
// happens after the refusal. Callers need not log again on false.
bool PhysicsController::acceptShape(const char* reporter, const Node* node, const char* what,
                                    std::initializer_list<float> sizes, const Vector3& offset, const char* instead)
{
    // The fallback to an empty string keeps a null pointer from reaching the %s of the messages
    // below.
    const char* id = node && node->getId() ? node->getId() : "";
    if (std::all_of(sizes.begin(), sizes.end(), [](float size) { return isSetting(size, NumberRule::LENGTH); }))
    {
        if (isSetting(offset, VectorRule::OFFSET))
            return true;
        // The offset moves the body back from the centre: the centre lies opposite.
        GP_ERROR_AS(reporter,
                    "Collision shape of node '%s': the centre of the shape at (%g, %g, %g) from its node must be "
                    "%s; %s.",
                    id, shown(-offset.x), shown(-offset.y), shown(-offset.z), settingRule(VectorRule::OFFSET),
                    instead);
        return false;
    }
    std::string listed;
    for (float size : sizes)
    {
        // A %g number has six significant digits, so with its sign, exponent and the leading
        // separator it stays well within 32 characters.
        char text[32];
        std::snprintf(text, sizeof(text), "%s%g", listed.empty() ? "" : ", ", shown(size));
        listed += text;
    }
    GP_ERROR_AS(reporter, "Collision shape of node '%s': %s (%s) must be numbers from 0 to %g; %s.", id, what,
                listed.c_str(), MAX_LENGTH, instead);
    return false;
}

// Measures how far the finished shape extends from the object's origin: the distance to the centre
// of its bounding sphere plus that sphere's radius. A centre at (3, 4, 0) with radius 2 reaches 7.
// The shape is only measured, so on refusal its reference still has to be given back by the
// caller.
bool PhysicsController::acceptMoving(const char* reporter, const Node* node, const PhysicsCollisionShape* shape)
{
    btVector3 center;
    btScalar radius;
    shape->_shape->getBoundingSphere(center, radius);
    const float reach = center.length() + radius;
    // A reach exactly at the limit passes. A NaN reach fails the comparison and is refused with
    // the rest.
    if (reach <= MAX_MOVING_RADIUS)
        return true;
    GP_ERROR_AS(reporter,
                "Collision shape of node '%s': a moving object's shape must lie within %g of it, and this one "
                "reaches %g; %s.",
                node && node->getId() ? node->getId() : "", MAX_MOVING_RADIUS, reach, NO_OBJECT);
    return false;
}

// A mirror turns a scale negative; the size of what it scales stays as it is.
static Vector3 sizeScale(const Vector3& scale)
{
    return Vector3(std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z));
}

// The capsule stands along y, so the height takes the y scale and the radius the larger of x and
// z. Radius 1 and height 4 at scale (2, 3, 1) give (2, 12, 0); the third part is unused. The scale
// should already be free of signs, because max would pass over a negative one however large.
Vector3 PhysicsController::capsuleSize(float radius, float height, const Vector3& scale)
{
    return Vector3(radius * std::max(scale.x, scale.z), height * scale.y, 0.0f);
}

// Picks the maker for the definition's type and returns null, after logging, when the shape is
// refused. A shape returned carries one reference, to be given back through releaseShape. The
// offset is written only once the checks pass, and never for a mesh, so the caller must give it a
// starting value. The dynamic flag matters to meshes alone.
PhysicsCollisionShape* PhysicsController::createShape(Node* node, const PhysicsCollisionShape::Definition& shape,
                                                      Vector3* centerOfMassOffset, bool dynamic)
{
    Vector3 scale;
    node->getWorldMatrix().getScale(&scale);
    // Both forms are needed: offsets and mesh vertices take the signed scale so that a mirror
    // moves them, while lengths take its size so that they do not turn negative.
    const Vector3 size = sizeScale(scale);
    // Every size below is final, as Bullet gets it, and passes acceptShape.
    Vector3 offset;
    switch (shape.type)
    {
    case PhysicsCollisionShape::SHAPE_BOX:
    {
        const BoundingBox box = boundingBox(node);
        Vector3 half;
        if (shape.isExplicit)
        {
            writeExplicitOffset(&offset, shape, box.getCenter(), scale);
            // An explicit box gives full extents, halved here because Bullet takes half extents.
            // They are final sizes, so the node's scale does not apply to them.
            half.set(shape.data.box.extents[0] * 0.5f, shape.data.box.extents[1] * 0.5f,
                     shape.data.box.extents[2] * 0.5f);
        }
        else
        {
            writeOffset(&offset, box.getCenter(), scale);
            // Bounds from -1 to 3 along x at a scale of -2 give a half extent of 2 * 4 * 0.5 = 4.
            half.set(size.x * std::fabs(box.max.x - box.min.x) * 0.5f, size.y * std::fabs(box.max.y - box.min.y) * 0.5f,
                     size.z * std::fabs(box.max.z - box.min.z) * 0.5f);
        }
        if (!acceptShape(__func__, node, "box half extents", {half.x, half.y, half.z}, offset, NO_OBJECT))
            return nullptr;
        if (centerOfMassOffset)
            *centerOfMassOffset = offset;
        return createBox(half);
    }
    case PhysicsCollisionShape::SHAPE_SPHERE:
    {
        const BoundingSphere sphere = boundingSphere(node);
        // This value stands only for an explicit sphere, unscaled; the other branch replaces it
        // with one taken from the bounds.
        float radius = shape.data.sphere.radius;
        if (shape.isExplicit)
        {
            writeExplicitOffset(&offset, shape, sphere.center, scale);
        }
        else
        {
            writeOffset(&offset, sphere.center, scale);
            // A sphere cannot stretch by axis, so the largest scale is used and the sphere still
            // encloses the model: radius 2 at scale (1, 3, 2) becomes 6.
            radius = sphere.radius * std::max(size.x, std::max(size.y, size.z));
        }
        if (!acceptShape(__func__, node, "sphere radius", {radius}, offset, NO_OBJECT))
            return nullptr;
        if (centerOfMassOffset)
            *centerOfMassOffset = offset;
        return createSphere(radius);
    }
    case PhysicsCollisionShape::SHAPE_CAPSULE:
    {
        const BoundingBox box = boundingBox(node);
        Vector3 capsule;
        if (shape.isExplicit)
        {
            writeExplicitOffset(&offset, shape, box.getCenter(), scale);
            // A scale of one leaves the explicit radius and height as given while still packing
            // them the way the check below expects.
            capsule = capsuleSize(shape.data.capsule.radius, shape.data.capsule.height, Vector3::one());
        }
        else
        {
            // The wider of the two horizontal half widths is the radius. Bounds of 2 by 6 by 4 at
            // scale 1 give radius 2 and height 6, caps included; createCapsule then takes the caps
            // off.
            const float radius = std::max((box.max.x - box.min.x) * 0.5f, (box.max.z - box.min.z) * 0.5f);
            writeOffset(&offset, box.getCenter(), scale);
            capsule = capsuleSize(radius, box.max.y - box.min.y, size);
        }
        if (!acceptShape(__func__, node, "capsule radius and height", {capsule.x, capsule.y}, offset, NO_OBJECT))
            return nullptr;
        if (centerOfMassOffset)
            *centerOfMassOffset = offset;
        return createCapsule(capsule.x, capsule.y);
    }
    case PhysicsCollisionShape::SHAPE_MESH:
        // The vertices are checked once scaled.
        if (!acceptShape(__func__, node, "world scale", {size.x, size.y, size.z}, Vector3::zero(), NO_OBJECT))
            return nullptr;
        // The signed scale is passed on, so a mirrored node gets mirrored vertices. They keep
        // their place relative to the node, and no offset is written.
        return createMesh(shape.data.mesh, scale, dynamic);
    case PhysicsCollisionShape::SHAPE_HEIGHTFIELD:
        // A height field named in the definition comes before the node's terrain. An explicit
        // definition with a null height field falls through to the terrain.
        if (shape.isExplicit && shape.data.heightfield)
            return createHeightfield(node, shape.data.heightfield, centerOfMassOffset);
        if (node->getTerrain())
            return createHeightfield(node, node->getTerrain()->getHeightField(), centerOfMassOffset);
        GP_ERROR("Empty heightfield collision shapes can only be used on nodes that have an attached Terrain.");
        return nullptr;
    default:
        GP_ERROR("Unsupported collision shape type (%d).", shape.type);
        return nullptr;
    }
}

void PhysicsController::releaseShape(PhysicsCollisionShape* shape)
{
    if (!shape)
        return;
    // The cache's entry is not counted as a reference, so a count of 1 means the caller's is the
    // last. The entry must go before the release: afterwards the shape may be gone, and a later
    // find could return a dead pointer.
    if (shape->getRefCount() == 1)
        _shapes.remove(shape);
    shape->release();
}

// Returns the cached shape for key with one more reference, or makes and caches a new one. make
// runs only on a miss, so a hit allocates nothing. The key must hold every value make uses, or two
// different shapes would be taken for one.
template <class Make>
PhysicsCollisionShape* PhysicsController::shareShape(const PhysicsShapeCache::Key& key, Make make)
{
    PhysicsCollisionShape* shape = _shapes.find(key);
    if (shape)
    {
        shape->addRef();
        return shape;
    }
    shape = new PhysicsCollisionShape(key.type, make());
    _shapes.add(shape);
    return shape;
}

PhysicsCollisionShape* PhysicsController::createBox(const Vector3& halfExtents)
{
    const btVector3 half = toBullet(halfExtents);
    return shareShape({PhysicsCollisionShape::SHAPE_BOX, {half.x(), half.y(), half.z()}},
                      [&half] { return bullet_new<btBoxShape>(half); });
}

PhysicsCollisionShape* PhysicsController::createSphere(float radius)
{
    // The unused parts of the key are zero, so spheres of equal radius have equal keys.
    return shareShape({PhysicsCollisionShape::SHAPE_SPHERE, {radius, 0.0f, 0.0f}},
                      [radius] { return bullet_new<btSphereShape>(radius); });
}

PhysicsCollisionShape* PhysicsController::createCapsule(float radius, float height)
{
    // The caps take the radius out of the height; a capsule too short for
    // its caps is a sphere.
    const float r = radius;
    // Height 4 with radius 1 leaves a straight part of 2. Height 1 with radius 1 would leave -1,
    // which becomes 0, so the two caps meet as a sphere of radius 1.
    const float h = std::max(height - 2.0f * r, 0.0f);
    // The key holds half the straight part while Bullet's constructor takes the whole of it; both
    // come from the same h.
    return shareShape({PhysicsCollisionShape::SHAPE_CAPSULE, {r, 0.5f * h, 0.0f}},
                      [r, h] { return bullet_new<btCapsuleShape>(r, h); });
}

// Builds a new shape on each call, without looking for one to share. The heights are scanned for
// their extremes, which decide the checks, the offset and the range given to Bullet.
PhysicsCollisionShape* PhysicsController::createHeightfield(Node* node, HeightField* heightfield,
                                                            Vector3* centerOfMassOffset)
{
    const unsigned int columns = heightfield->getColumnCount();
    const unsigned int rows = heightfield->getRowCount();
    // Bullet needs at least one cell.
    if (columns < 2 || rows < 2)
    {
        GP_ERROR("Height field of %u by %u is too small for a collision shape (2 by 2 at least).", columns, rows);
        return nullptr;
    }

    // The extremes start reversed so that the first height replaces both. The low start is
    // -FLT_MAX because FLT_MIN is a tiny positive number and would hide negative heights.
    float minHeight = FLT_MAX;
    float maxHeight = -FLT_MAX;
    const float* heights = heightfield->getArray();
    // The product is taken in 64 bits: 70000 by 70000 is 4.9 billion, more than 32 bits hold.
    const uint64_t count = uint64_t(columns) * rows;
    for (uint64_t i = 0; i < count; ++i)
    {
        // A height that is not finite stands for both extremes, which the check then refuses.
        if (!std::isfinite(heights[i]))
        {
            // Without this a NaN would go unnoticed, since min and max keep their first argument
            // when the comparison with NaN fails.
            minHeight = maxHeight = heights[i];
            break;
        }
        minHeight = std::min(minHeight, heights[i]);
        maxHeight = std::max(maxHeight, heights[i]);
    }

    const Vector3 scale = heightfieldScale(node);
    // The name is written out because __func__ here would be createHeightfield, while the other
    // shape kinds report as createShape.
    if (!acceptHeightfield("createShape", node, *heightfield, minHeight, maxHeight, scale, NO_OBJECT))
        return nullptr;
    if (centerOfMassOffset)
        *centerOfMassOffset = heightfieldOffset(minHeight, maxHeight, scale);

    // Held by a smart pointer until the finished shape takes it over below, so that it is freed if
    // an allocation in between throws.
    std::unique_ptr<PhysicsCollisionShape::HeightfieldData> data(
        new PhysicsCollisionShape::HeightfieldData(heightfield, minHeight, maxHeight));
    // The extremes are passed unscaled, in the same units as the heights; setScale below applies
    // the scale to both.
    HeightfieldShape* bulletShape = bullet_new<HeightfieldShape>(static_cast<int>(columns), static_cast<int>(rows),
                                                                 heights, minHeight, maxHeight);
    bulletShape->setScale(toBullet(scale));

    PhysicsCollisionShape* shape = new PhysicsCollisionShape(PhysicsCollisionShape::SHAPE_HEIGHTFIELD, bulletShape);
    shape->_shapeData.heightfieldData = data.release();
    _shapes.add(shape);
    return shape;
}

// Checks the scale before the scaled dimensions, as the latter mean nothing with a scale that is
// not finite. For 65 columns at an x scale of 2 the half width is 64 * 0.5 * 2 = 64. Both counts
// must be at least 1, because they are unsigned and 0 - 1 would wrap to a huge number.
bool PhysicsController::acceptHeightfield(const char* reporter, const Node* node, const HeightField& field,
                                          float minHeight, float maxHeight, const Vector3& scale, const char* instead)
{
    // Bullet divides by each part of the scaling.
    const Vector3 size = sizeScale(scale);
    // Writing the test as a negated >= makes a NaN fail it, which a plain < would let through.
    // Infinity passes >=, hence the separate finite checks.
    if (!(size.x >= MIN_DIVISOR && size.y >= MIN_DIVISOR && size.z >= MIN_DIVISOR && std::isfinite(size.x) &&
          std::isfinite(size.y) && std::isfinite(size.z)))
    {
        GP_ERROR_AS(reporter,
                    "Collision shape of node '%s': height field scale (%g, %g, %g) must be finite, with no part "
                    "smaller than %g in size; %s.",
                    node && node->getId() ? node->getId() : "", shown(scale.x), shown(scale.y), shown(scale.z),
                    MIN_DIVISOR, instead);
        return false;
    }
    // Bullet scales the grid and the heights as it reads them.
    return acceptShape(reporter, node, "height field half width, half length and scaled extremes",
                       {(field.getColumnCount() - 1) * 0.5f * size.x, (field.getRowCount() - 1) * 0.5f * size.z,
                        std::fabs(minHeight * scale.y), std::fabs(maxHeight * scale.y)},
                       heightfieldOffset(minHeight, maxHeight, scale), instead);
}

// Heights from -2 to 10 have their middle at 12 * 0.5 - 2 = 4, so a y scale of 3 gives an offset
// of (0, -12, 0). Only y is shifted.
Vector3 PhysicsController::heightfieldOffset(float minHeight, float maxHeight, const Vector3& scale)
{
    // Bullet centres the field between its extremes; the offset puts height 0 at the node's origin.
    return Vector3(0.0f, -(((maxHeight - minHeight) * 0.5f + minHeight) * scale.y), 0.0f);
}

// Multiplies the node's world scale by its terrain's local scale, part by part and with signs
// kept. This also applies to an explicit height field placed on a node that has a terrain.
Vector3 PhysicsController::heightfieldScale(const Node* node)
{
    Vector3 scale;
    node->getWorldMatrix().getScale(&scale);
    if (const Terrain* terrain = node->getTerrain())
    {
        const Vector3& local = terrain->getLocalScale();
        scale.set(scale.x * local.x, scale.y * local.y, scale.z * local.z);
    }
    return scale;
}

// Checks that the mesh can be used, reads its data back through readMeshDataOf and passes it to
// the overload that builds the shape.
PhysicsCollisionShape* PhysicsController::createMesh(Mesh* mesh, const Vector3& scale, bool dynamic)
{
    // A null mesh gets an empty URL, so it is refused by the same test as a mesh without one,
    // before anything below dereferences it.
    const char* url = mesh ? mesh->getUrl() : "";
    if (!url || !*url)
    {
        GP_ERROR("Cannot create mesh rigid body for mesh without valid URL.");
        return nullptr;
    }

    // A dynamic mesh becomes a convex hull of its vertices, so how they are joined into primitives
    // does not matter.
    if (!dynamic)
    {
        // The mesh's own primitive type counts only when it has no parts. With parts, each of them
        // must be TRIANGLES, and the loop stops at the first that is not.
        bool triangles = mesh->getPartCount() > 0 || mesh->getPrimitiveType() == Mesh::TRIANGLES;
        for (unsigned int i = 0; i < mesh->getPartCount() && triangles; ++i)
            triangles = mesh->getPart(i)->getPrimitiveType() == Mesh::TRIANGLES;
        if (!triangles)
        {
            GP_ERROR("Mesh rigid bodies are currently only supported on meshes with TRIANGLES primitive type.");
            return nullptr;
        }
    }

    Bundle::MeshData* data = Bundle::readMeshDataOf(mesh);
    if (!data)
    {
        GP_ERROR("Failed to load mesh data from url '%s'.", url);
        return nullptr;
    }
    // Ownership of data passes to the overload, which frees it on success and failure alike.
    return createMesh(data, url, scale, dynamic);
}

// A triangle's two edges from its first corner, for the degenerate test.
static bool isDegenerate(const float* a, const float* b, const float* c)
{
    const Vector3 ab(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
    const Vector3 ac(c[0] - a[0], c[1] - a[1], c[2] - a[2]);
    Vector3 normal;
    Vector3::cross(ab, ac, &normal);
    // The cross product's length is twice the area, so this refuses areas up to about 5e-7. The
    // test is on absolute size: a well-formed right triangle with legs of 0.0005 gives a squared
    // length of 6.25e-14 and counts as degenerate too.
    return normal.lengthSquared() <= 1e-12f;
}

// Here i counts indices, not bytes. Any size other than 1 or 2 is read as 4 bytes. Copying with
// memcpy lets the wider values sit at any address.
static unsigned int readIndex(const unsigned char* indices, unsigned int indexSize, uint64_t i)
{
    if (indexSize == 1)
        return indices[i];
    if (indexSize == 2)
    {
        uint16_t value;
        std::memcpy(&value, indices + i * 2, 2);
        return value;
    }
    uint32_t value;
    std::memcpy(&value, indices + i * 4, 4);
    return value;
}

// What is wrong with the triangles Bullet would read (an index naming no
// vertex, a triangle without area); empty when nothing is.
static std::string checkTriangles(const char* url, unsigned int part, const unsigned char* indices,
                                  unsigned int indexSize, unsigned int triangleCount,
                                  const std::vector<float>& vertices, unsigned int vertexCount)
{
    char text[256];
    for (unsigned int t = 0; t < triangleCount; ++t)
    {
        unsigned int corner[3];
        for (unsigned int k = 0; k < 3; ++k)
        {
            corner[k] = readIndex(indices, indexSize, uint64_t(t) * 3 + k);
            // This must come before the area test, which uses the corners to index into vertices.
            // With 8 vertices the last valid index is 7.
            if (corner[k] >= vertexCount)
            {
                std::snprintf(text, sizeof(text), "index %u of triangle %u is out of range (%u vertices)", corner[k],
                              t, vertexCount);
                return std::string("Mesh '") + url + "' part " + std::to_string(part) + ": " + text + ".";
            }
        }
        if (isDegenerate(&vertices[corner[0] * 3], &vertices[corner[1] * 3], &vertices[corner[2] * 3]))
        {
            std::snprintf(text, sizeof(text), "triangle %u is degenerate", t);
            return std::string("Mesh '") + url + "' part " + std::to_string(part) + ": " + text + ".";
        }
    }
    return std::string();
}

// Turns the mesh data into a shape: a convex hull when dynamic, otherwise a triangle mesh with a
// bounding volume tree. The vertices are scaled here, so the Bullet shape needs no scaling of its
// own.
PhysicsCollisionShape* PhysicsController::createMesh(Bundle::MeshData* data, const char* url, const Vector3& scale,
                                                     bool dynamic)
{
    // Taking ownership first means that every return below frees the data.
    std::unique_ptr<Bundle::MeshData> owned(data);
    const VertexFormat& format = data->vertexFormat;
    // The copy loop below reads three floats from the start of each vertex, which only holds if
    // the position is the first element and has at least three components.
    if (format.getElementCount() == 0 || format.getElement(0).usage != VertexFormat::POSITION ||
        format.getElement(0).size < 3)
    {
        GP_ERROR("Mesh '%s' does not begin its vertices with a 3D position.", url);
        return nullptr;
    }
    const unsigned int vertexCount = data->vertexCount;
    if (vertexCount == 0)
    {
        GP_ERROR("Mesh '%s' has no vertices.", url);
        return nullptr;
    }

    // Bullet's triangle mesh reads vertices and indices through pointers rather than copying them,
    // so this storage has to live as long as the shape it is attached to at the end.
    std::unique_ptr<PhysicsCollisionShape::MeshData> meshData(new PhysicsCollisionShape::MeshData());
    std::vector<float>& vertices = meshData->vertexData;
    // Sized once, before any pointer into it is handed out; resizing it later could move the
    // vertices away from under Bullet.
    vertices.resize(uint64_t(vertexCount) * 3);
    Matrix scaling;
    Matrix::createScale(scale, &scaling);
    const unsigned int vertexSize = format.getVertexSize();
    for (unsigned int i = 0; i < vertexCount; ++i)
    {
        float position[3];
        // The source is stepped by the full vertex size, skipping normals and other elements,
        // while the result is tightly packed at three floats per vertex.
        std::memcpy(position, data->vertexData + uint64_t(i) * vertexSize, sizeof(position));
        Vector3 v(position);
        scaling.transformVector(&v);
        // Scaled, as Bullet gets it: a finite position may overflow at the node's scale.
        if (!isSetting(v, VectorRule::OFFSET))
        {
            GP_ERROR("Mesh '%s': vertex %u, scaled to (%g, %g, %g), must be %s.", url, i, shown(v.x), shown(v.y),
                     shown(v.z), settingRule(VectorRule::OFFSET));
            return nullptr;
        }
        vertices[uint64_t(i) * 3] = v.x;
        vertices[uint64_t(i) * 3 + 1] = v.y;
        vertices[uint64_t(i) * 3 + 2] = v.z;
    }

    // Bullet's triangle mesh shape is meant for objects that do not move, so a moving one gets a
    // convex hull, which fills in any hollows.
    if (dynamic)
    {
        std::unique_ptr<btConvexHullShape> cloud(
            bullet_new<btConvexHullShape>(vertices.data(), static_cast<int>(vertexCount), 3 * sizeof(float)));
        // The hull builder reduces the point cloud to fewer vertices, which keeps collision tests
        // cheap.
        std::unique_ptr<btShapeHull> hull(bullet_new<btShapeHull>(cloud.get()));
        if (!hull->buildHull(cloud->getMargin()) || hull->numVertices() == 0)
        {
            GP_ERROR("Mesh '%s': no convex hull can be built from its vertices.", url);
            return nullptr;
        }
        // The shape copies the hull's points, so cloud and hull may go at the end of this block.
        // The stride is that of btVector3, which has a fourth, unused float.
        btConvexHullShape* shape = bullet_new<btConvexHullShape>(
            reinterpret_cast<const btScalar*>(hull->getVertexPointer()), hull->numVertices(), sizeof(btVector3));
        PhysicsCollisionShape* result = new PhysicsCollisionShape(PhysicsCollisionShape::SHAPE_MESH, shape);
        result->_shapeData.meshData = meshData.release();
        _shapes.add(result);
        return result;
    }

    // Stays in a smart pointer until the finished shape takes it, so the early returns below free
    // it.
    std::unique_ptr<btTriangleIndexVertexArray> meshInterface(bullet_new<btTriangleIndexVertexArray>());
    btIndexedMesh indexedMesh;
    // The vertex fields are the same for all parts; only the index fields change before each
    // addIndexedMesh, which stores a copy of the struct.
    indexedMesh.m_numVertices = static_cast<int>(vertexCount);
    indexedMesh.m_vertexBase = reinterpret_cast<const unsigned char*>(vertices.data());
    indexedMesh.m_vertexStride = 3 * sizeof(float);
    indexedMesh.m_vertexType = PHY_FLOAT;
    uint64_t triangles = 0;

    if (data->parts.empty())
    {
        // One triangle for every three vertices in order.
        std::unique_ptr<unsigned char[]> indices(new unsigned char[uint64_t(vertexCount) * 4]);
        for (uint32_t i = 0; i < vertexCount; ++i)
            std::memcpy(indices.get() + uint64_t(i) * 4, &i, 4);
        // Vertices beyond a multiple of three are left unused: 7 vertices make 2 triangles.
        const unsigned int triangleCount = vertexCount / 3;
        const std::string problem = checkTriangles(url, 0, indices.get(), 4, triangleCount, vertices, vertexCount);
        if (!problem.empty())
        {
            GP_ERROR("%s", problem.c_str());
            return nullptr;
        }
        indexedMesh.m_numTriangles = static_cast<int>(triangleCount);
        indexedMesh.m_triangleIndexBase = indices.get();
        indexedMesh.m_triangleIndexStride = 12;
        // Moving the smart pointer does not move the array, so the index base taken above stays
        // valid.
        meshData->indexData.push_back(std::move(indices));
        meshInterface->addIndexedMesh(indexedMesh, PHY_INTEGER);
        triangles += triangleCount;
    }
    for (unsigned int p = 0; p < data->parts.size(); ++p)
    {
        Bundle::MeshPartData* part = data->parts[p];
        PHY_ScalarType indexType;
        unsigned int indexSize;
        switch (part->indexFormat)
        {
        case Mesh::INDEX8:
            indexType = PHY_UCHAR;
            indexSize = 1;
            break;
        case Mesh::INDEX16:
            // Bullet reads PHY_SHORT indices as unsigned, which matches the uint16_t in readIndex,
            // so indices above 32767 work.
            indexType = PHY_SHORT;
            indexSize = 2;
            break;
        case Mesh::INDEX32:
            indexType = PHY_INTEGER;
            indexSize = 4;
            break;
        default:
            GP_ERROR("Unsupported index format (%d).", part->indexFormat);
            return nullptr;
        }
        const unsigned int triangleCount = part->indexCount / 3;
        const std::string problem =
            checkTriangles(url, p, part->indexData, indexSize, triangleCount, vertices, vertexCount);
        if (!problem.empty())
        {
            GP_ERROR("%s", problem.c_str());
            return nullptr;
        }
        // The part gives its index array up to the shape.
        meshData->indexData.emplace_back(part->indexData);
        // Without this the array would have two owners, as data is still freed on return.
        part->indexData = nullptr;
        indexedMesh.m_numTriangles = static_cast<int>(triangleCount);
        indexedMesh.m_triangleIndexBase = meshData->indexData.back().get();
        // The stride is the size of a whole triangle: 6 bytes for INDEX16, 12 for INDEX32.
        indexedMesh.m_triangleIndexStride = static_cast<int>(3 * indexSize);
        meshInterface->addIndexedMesh(indexedMesh, indexType);
        triangles += triangleCount;
    }
    // A part with fewer than three indices adds nothing, so parts may exist and the total still be
    // zero. This has to be caught before the tree is built over the triangles.
    if (triangles == 0)
    {
        GP_ERROR("Mesh '%s' has no triangles.", url);
        return nullptr;
    }

    // The constructor builds the tree at once from the interface, so all parts must have been
    // added and checked by now. The flag turns on quantized, more compact tree nodes.
    btBvhTriangleMeshShape* shape = bullet_new<btBvhTriangleMeshShape>(meshInterface.get(), true);
    PhysicsCollisionShape* result =
        new PhysicsCollisionShape(PhysicsCollisionShape::SHAPE_MESH, shape, meshInterface.release());
    // Releasing the pointer leaves the vertex and index arrays where they are, so the addresses
    // given to Bullet remain good.
    result->_shapeData.meshData = meshData.release();
    _shapes.add(result);
    return result;
}

}
