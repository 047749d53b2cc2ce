#ifndef GAMEPLAY_PHYSICSCOLLISIONSHAPE_H_
#define GAMEPLAY_PHYSICSCOLLISIONSHAPE_H_

#include "core/Ref.h"
#include "math/Matrix.h"
#include "math/Vector3.h"

#include <memory>
#include <vector>

class btCollisionShape;
class btStridingMeshInterface;

namespace gameplay
{

class HeightField;
class Mesh;
class Node;
class Properties;

/**
 * A Bullet collision shape that collision objects share.
 *
 * Shapes are made by the physics controller from a Definition and the
 * node's bounds and world scale. Boxes, spheres and capsules of identical
 * final size are one shape, listed in the controller's shape cache (which
 * holds no reference); mesh and height-field shapes belong to one object.
 */
class PhysicsCollisionShape : public Ref
{
    friend class PhysicsController;
    friend class PhysicsGhostObject;
    friend class PhysicsRigidBody;
    friend class PhysicsShapeCache;
    // Tests look at the Bullet shape through it.
    friend struct PhysicsControllerAccess;

public:
    enum Type
    {
        SHAPE_NONE = 0,
        SHAPE_BOX = 1,
        SHAPE_SPHERE = 2,
        SHAPE_CAPSULE = 3,
        SHAPE_MESH = 4,
        SHAPE_HEIGHTFIELD = 5
    };

    /** The scaled positions Bullet reads (three floats a vertex) and the index arrays it reads them by. */
    struct MeshData
    {
        std::vector<float> vertexData;
        std::vector<std::unique_ptr<unsigned char[]>> indexData;
    };

    /** The height field behind a height-field shape, and what the rigid body's height queries keep. */
    struct HeightfieldData
    {
        HeightfieldData(HeightField* heightfield, float minHeight, float maxHeight);
        ~HeightfieldData();

        /** One reference held. */
        HeightField* heightfield;
        /** Set when the node moves; the rigid body then inverts the world matrix again. */
        bool inverseIsDirty;
        /** The inverse of the node's world matrix. */
        Matrix inverse;
        float minHeight;
        float maxHeight;

    private:
        HeightfieldData(const HeightfieldData&) = delete;
        HeightfieldData& operator=(const HeightfieldData&) = delete;
    };

    /**
     * What a collision object wants: a kind of shape and, when explicit, its
     * size and centre (full extents for a box; a capsule's height includes
     * both caps). A mesh or height-field definition holds one reference on
     * its mesh or height field; copies take their own.
     */
    class Definition
    {
        friend class PhysicsCollisionShape;

    public:
        /** An empty definition (SHAPE_NONE). */
        Definition();
        Definition(const Definition& definition);
        Definition& operator=(const Definition& definition);
        ~Definition();

        /**
         * The shape keys of a "collisionObject" namespace, read in file order
         * (unknown keys are skipped). An empty definition, after an error,
         * when the namespace is wrong, "shape" is missing or unknown, a mesh
         * shape's node has no triangle mesh, or a height field has neither an
         * image nor a terrain; a height-field image that cannot be read gives
         * an empty definition with only the reader's message.
         */
        static Definition create(Node* node, Properties* properties);

        bool isEmpty() const;

        struct BoxData
        {
            float center[3];
            float extents[3];
        };

        struct SphereData
        {
            float center[3];
            float radius;
        };

        struct CapsuleData
        {
            float center[3];
            float radius;
            float height;
        };

        Type type;
        union
        {
            BoxData box;
            SphereData sphere;
            CapsuleData capsule;
            HeightField* heightfield;
            Mesh* mesh;
        } data;
        /** The size (or the mesh or height field) was given. */
        bool isExplicit;
        /** The centre is the centre itself, not an offset from the centre of the node's bounds. */
        bool centerAbsolute;

    private:
        void addDataRef() const;
        void releaseData();
    };

    /** A box sized from the node's bounds. */
    static Definition box();
    static Definition box(const Vector3& extents, const Vector3& center = Vector3::zero(), bool absolute = false);

    /** A sphere sized from the node's bounds. */
    static Definition sphere();
    static Definition sphere(float radius, const Vector3& center = Vector3::zero(), bool absolute = false);

    /** A Y-axis capsule sized from the node's bounds. */
    static Definition capsule();
    static Definition capsule(float radius, float height, const Vector3& center = Vector3::zero(),
                              bool absolute = false);

    /** The height field of the node's terrain. */
    static Definition heightfield();
    static Definition heightfield(HeightField* heightfield);

    /** A triangle mesh for static objects, a convex hull of its vertices for dynamic ones. */
    static Definition mesh(Mesh* mesh);

    Type getType() const;

    /** The mesh of the node's model, which automatic sizes and mesh shapes come from; null without one. */
    static Mesh* getModelMesh(const Node* node);

private:
    // Takes ownership of the Bullet shape and the mesh interface.
    PhysicsCollisionShape(Type type, btCollisionShape* shape, btStridingMeshInterface* meshInterface = nullptr);

    ~PhysicsCollisionShape() override;

    PhysicsCollisionShape(const PhysicsCollisionShape&) = delete;
    PhysicsCollisionShape& operator=(const PhysicsCollisionShape&) = delete;

    Type _type;
    btCollisionShape* _shape;
    btStridingMeshInterface* _meshInterface;
    union
    {
        MeshData* meshData;
        HeightfieldData* heightfieldData;
    } _shapeData;
};

}

#endif
