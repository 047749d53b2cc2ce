// Collision shapes and their definitions: boxes, spheres, capsules, height fields and meshes, with
// sizes from files checked before Bullet sees them.
#include "physics/PhysicsCollisionShape.h"

#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/Properties.h"
#include "graphics/Mesh.h"
#include "physics/bullet.h"
#include "scene/HeightField.h"
#include "scene/Model.h"
#include "scene/Node.h"

#include <cmath>
#include <cstring>
#include <string>

namespace gameplay
{

PhysicsCollisionShape::HeightfieldData::HeightfieldData(HeightField* heightfield, float minHeight, float maxHeight)
    : heightfield(heightfield), inverseIsDirty(true), minHeight(minHeight), maxHeight(maxHeight)
{
    // Holds the height field for as long as this data lives, since the Bullet shape reads heights
    // from it; the destructor gives the reference back.
    heightfield->addRef();
}

PhysicsCollisionShape::HeightfieldData::~HeightfieldData()
{
    heightfield->release();
}

// Takes over shape and meshInterface: the destructor deletes both, so the caller must not. Either
// may be null, as delete ignores null.
PhysicsCollisionShape::PhysicsCollisionShape(Type type, btCollisionShape* shape, btStridingMeshInterface* meshInterface)
    : _type(type), _shape(shape), _meshInterface(meshInterface)
{
    // Starts without data, so a mesh shape destroyed before its data is set deletes a null pointer
    // and not a stray one.
    _shapeData.meshData = nullptr;
}

PhysicsCollisionShape::~PhysicsCollisionShape()
{
    // The Bullet shape reads the mesh and height data, so it goes first.
    delete _shape;
    // The type decides which pointer in _shapeData is in use, so _type must agree with what was
    // stored there. Other types have nothing to free.
    if (_type == SHAPE_HEIGHTFIELD)
        delete _shapeData.heightfieldData;
    else if (_type == SHAPE_MESH)
        delete _shapeData.meshData;
    delete _meshInterface;
}

PhysicsCollisionShape::Type PhysicsCollisionShape::getType() const
{
    return _type;
}

// Null when the node is null, has no model, or its model has no mesh. No reference is added here;
// a caller that keeps the mesh must take its own.
Mesh* PhysicsCollisionShape::getModelMesh(const Node* node)
{
    Model* model = node ? node->getModel() : nullptr;
    return model ? model->getMesh() : nullptr;
}

PhysicsCollisionShape::Definition::Definition() : type(SHAPE_NONE), isExplicit(false), centerAbsolute(false)
{
    // Zeroed data means null pointers, which addDataRef and releaseData test for. An automatic
    // mesh or height field definition relies on this, as it has the type but no object.
    std::memset(&data, 0, sizeof(data));
}

// Copies the data as it stands, pointers included, so the copy needs a reference of its own: each
// definition releases one when it is destroyed.
PhysicsCollisionShape::Definition::Definition(const Definition& definition)
    : type(definition.type), data(definition.data), isExplicit(definition.isExplicit),
      centerAbsolute(definition.centerAbsolute)
{
    addDataRef();
}

PhysicsCollisionShape::Definition& PhysicsCollisionShape::Definition::operator=(const Definition& definition)
{
    // The order matters. The new reference is taken first, so when both sides hold the same mesh
    // its count goes up and back down and never dips. releaseData comes before type is replaced,
    // because it uses the old type to find the old pointer.
    if (this != &definition)
    {
        definition.addDataRef();
        releaseData();
        type = definition.type;
        data = definition.data;
        isExplicit = definition.isExplicit;
        centerAbsolute = definition.centerAbsolute;
    }
    return *this;
}

PhysicsCollisionShape::Definition::~Definition()
{
    releaseData();
}

bool PhysicsCollisionShape::Definition::isEmpty() const
{
    return type == SHAPE_NONE;
}

void PhysicsCollisionShape::Definition::addDataRef() const
{
    // The type is tested before the pointer, since only the type tells which member of data is in
    // use. Box, sphere and capsule hold plain numbers and have nothing to count.
    if (type == SHAPE_MESH && data.mesh)
        data.mesh->addRef();
    else if (type == SHAPE_HEIGHTFIELD && data.heightfield)
        data.heightfield->addRef();
}

void PhysicsCollisionShape::Definition::releaseData()
{
    if (type == SHAPE_MESH && data.mesh)
        data.mesh->release();
    else if (type == SHAPE_HEIGHTFIELD && data.heightfield)
        data.heightfield->release();
    // Clears the pointer so that a second call releases nothing. The type is left as it was;
    // assignment sets it afterwards.
    std::memset(&data, 0, sizeof(data));
}

// Writes three floats, so out must have room for them. The definition keeps plain arrays, which
// memset can clear and a simple assignment can copy.
static void copyVector(const Vector3& v, float* out)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// A definition with a type and nothing else: isExplicit stays false and the data stays zero, which
// marks that no sizes or object were given.
static PhysicsCollisionShape::Definition automatic(PhysicsCollisionShape::Type type)
{
    PhysicsCollisionShape::Definition definition;
    definition.type = type;
    return definition;
}

// The shared part of explicit boxes, spheres and capsules. It fills in only the centre; the caller
// must then set the sizes of its own type.
static PhysicsCollisionShape::Definition explicitly(PhysicsCollisionShape::Type type, const Vector3& center,
                                                    bool absolute)
{
    PhysicsCollisionShape::Definition definition;
    definition.type = type;
    definition.isExplicit = true;
    definition.centerAbsolute = absolute;
    // The centre leads each of the three size records.
    copyVector(center, definition.data.box.center);
    return definition;
}

PhysicsCollisionShape::Definition PhysicsCollisionShape::box()
{
    return automatic(SHAPE_BOX);
}

PhysicsCollisionShape::Definition PhysicsCollisionShape::box(const Vector3& extents, const Vector3& center,
                                                             bool absolute)
{
    Definition definition = explicitly(SHAPE_BOX, center, absolute);
    copyVector(extents, definition.data.box.extents);
    return definition;
}

PhysicsCollisionShape::Definition PhysicsCollisionShape::sphere()
{
    return automatic(SHAPE_SPHERE);
}

PhysicsCollisionShape::Definition PhysicsCollisionShape::sphere(float radius, const Vector3& center, bool absolute)
{
    Definition definition = explicitly(SHAPE_SPHERE, center, absolute);
    definition.data.sphere.radius = radius;
    return definition;
}

PhysicsCollisionShape::Definition PhysicsCollisionShape::capsule()
{
    return automatic(SHAPE_CAPSULE);
}

PhysicsCollisionShape::Definition PhysicsCollisionShape::capsule(float radius, float height, const Vector3& center,
                                                                 bool absolute)
{
    Definition definition = explicitly(SHAPE_CAPSULE, center, absolute);
    definition.data.capsule.radius = radius;
    definition.data.capsule.height = height;
    return definition;
}

PhysicsCollisionShape::Definition PhysicsCollisionShape::heightfield()
{
    return automatic(SHAPE_HEIGHTFIELD);
}

PhysicsCollisionShape::Definition PhysicsCollisionShape::heightfield(HeightField* heightfield)
{
    Definition definition = automatic(SHAPE_HEIGHTFIELD);
    definition.isExplicit = true;
    definition.data.heightfield = heightfield;
    // Must follow the type and the pointer, as addDataRef reads both. The caller keeps its own
    // reference and still has to release it. A null height field is stored without being counted.
    definition.addDataRef();
    return definition;
}

PhysicsCollisionShape::Definition PhysicsCollisionShape::mesh(Mesh* mesh)
{
    Definition definition = automatic(SHAPE_MESH);
    definition.isExplicit = true;
    definition.data.mesh = mesh;
    definition.addDataRef();
    return definition;
}

// Sizes come from files, which are untrusted: Bullet takes a negative or
// endless size without a word and then loses the object.
static bool isSize(float value)
{
    // Zero is a size: extents of 2, 0, 2 pass. NaN and infinity fail the first test, and -0.5
    // fails the second.
    return std::isfinite(value) && value >= 0.0f;
}

// A radius or a height of -1 stands for none given.
static bool isSizeOrUnset(float value)
{
    // The exact comparison works because -1 is the very value create starts from and a float holds
    // it exactly. A file that says -1 is treated as if the key were left out, while -0.5 or -2 is
    // refused.
    return value == -1.0f || isSize(value);
}

static bool refuse(const char* key, const char* rule)
{
    // Logged under "create", the call the user made, and not under this helper. The false result
    // lets checkSizes report and fail in one statement.
    GP_ERROR_AS("create", "Collision shape '%s' must be %s.", key, rule);
    return false;
}

// Whether the sizes the shape type reads are sizes; logs the first that is not.
static bool checkSizes(PhysicsCollisionShape::Type type, const Vector3& extents, const Vector3& center,
                       float radius, float height, float minHeight, float maxHeight)
{
    // Only these three types store a centre, so a bad one is ignored for meshes and height fields.
    const bool centered = type == PhysicsCollisionShape::SHAPE_BOX || type == PhysicsCollisionShape::SHAPE_SPHERE ||
                          type == PhysicsCollisionShape::SHAPE_CAPSULE;
    if (centered && (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(center.z)))
        return refuse("center", "finite");
    switch (type)
    {
    case PhysicsCollisionShape::SHAPE_BOX:
        if (!isSize(extents.x) || !isSize(extents.y) || !isSize(extents.z))
            return refuse("extents", "finite and not negative");
        return true;
    case PhysicsCollisionShape::SHAPE_SPHERE:
    case PhysicsCollisionShape::SHAPE_CAPSULE:
        if (!isSizeOrUnset(radius))
            return refuse("radius", "finite and not negative");
        // A sphere has no height, so a bad "height" beside it is not an error.
        if (type == PhysicsCollisionShape::SHAPE_CAPSULE && !isSizeOrUnset(height))
            return refuse("height", "finite and not negative");
        return true;
    case PhysicsCollisionShape::SHAPE_HEIGHTFIELD:
        if (!std::isfinite(minHeight))
            return refuse("minHeight", "finite");
        // Equal limits are accepted, which lets the defaults of 0 and 0 through. With minHeight 5
        // and no maxHeight, the default 0 lies below 5 and the definition is refused.
        if (!std::isfinite(maxHeight) || maxHeight < minHeight)
            return refuse("maxHeight", "finite and not below 'minHeight'");
        return true;
    // Meshes have no sizes to check. A missing shape also passes, so that create can report it
    // with its own message.
    default:
        return true;
    }
}

// A RAW image's side as the reader takes it: "width" and "height" are floats
// in the file, and values beyond any valid side stay beyond it.
static unsigned int rawSide(float value)
{
    // Converting a float too large for unsigned int is undefined in C++, so big values, infinity
    // included, become MAX_SIDE + 1 first. Fractions are cut off: 256.7 gives 256. The value must
    // not be negative or NaN, which create rules out beforehand.
    return value > float(HeightField::MAX_SIDE) ? HeightField::MAX_SIDE + 1 : static_cast<unsigned int>(value);
}

// Works in three steps: collect the properties in whatever order the file has them, check the
// sizes that the shape uses, then build the definition. Failure gives an empty definition, which
// callers detect with isEmpty. The node may be null unless the shape is a mesh or a height field
// without an image.
PhysicsCollisionShape::Definition PhysicsCollisionShape::Definition::create(Node* node, Properties* properties)
{
    if (!properties || std::strcmp(properties->getNamespace(), "collisionObject") != 0)
    {
        GP_ERROR("Failed to load physics collision shape from properties object: must be non-null object and "
                 "have namespace equal to 'collisionObject'.");
        return Definition();
    }

    Type type = SHAPE_NONE;
    Vector3 extents;
    Vector3 center;
    bool extentsGiven = false;
    bool centerGiven = false;
    bool absolute = false;
    float radius = -1.0f;
    float width = -1.0f;
    float height = -1.0f;
    float minHeight = 0.0f;
    float maxHeight = 0.0f;
    std::string image;
    bool imageGiven = false;

    // Iteration continues from wherever the last reader stopped, so without this the properties
    // before that point would be missed.
    properties->rewind();
    // The getters below are called without a name and read the property just reached. Names that
    // match no branch are skipped, because the namespace also holds settings that are not about
    // the shape, such as "type".
    while (const char* name = properties->getNextProperty())
    {
        if (std::strcmp(name, "shape") == 0)
        {
            static const struct
            {
                const char* name;
                Type type;
            } shapes[] = {{"BOX", SHAPE_BOX},
                          {"SPHERE", SHAPE_SPHERE},
                          {"CAPSULE", SHAPE_CAPSULE},
                          {"MESH", SHAPE_MESH},
                          {"HEIGHTFIELD", SHAPE_HEIGHTFIELD}};
            const char* value = properties->getString();
            // Reset for a repeated "shape" key: the last one counts, and BOX followed by an
            // unknown word is refused and does not stay a box. The comparison is case-sensitive.
            type = SHAPE_NONE;
            for (const auto& shape : shapes)
            {
                if (std::strcmp(value, shape.name) == 0)
                    type = shape.type;
            }
            if (type == SHAPE_NONE)
            {
                GP_ERROR("Could not create physics collision shape; unsupported value for collision shape type: "
                         "'%s'.",
                         value);
                return Definition();
            }
        }
        else if (std::strcmp(name, "extents") == 0)
        {
            properties->getVector3(nullptr, &extents);
            extentsGiven = true;
        }
        else if (std::strcmp(name, "center") == 0)
        {
            properties->getVector3(nullptr, &center);
            centerGiven = true;
        }
        else if (std::strcmp(name, "centerAbsolute") == 0)
            absolute = properties->getBool();
        else if (std::strcmp(name, "radius") == 0)
            radius = properties->getFloat();
        else if (std::strcmp(name, "width") == 0)
            width = properties->getFloat();
        else if (std::strcmp(name, "height") == 0)
            height = properties->getFloat();
        else if (std::strcmp(name, "minHeight") == 0)
            minHeight = properties->getFloat();
        else if (std::strcmp(name, "maxHeight") == 0)
            maxHeight = properties->getFloat();
        else if (std::strcmp(name, "image") == 0)
        {
            // A missing file is left for the height-field reader to report.
            if (!properties->getPath(nullptr, &image))
                image = properties->getString();
            // Set even when the path was not found, so a wrong file name fails and does not fall
            // back to the node's terrain.
            imageGiven = true;
        }
    }
    if (!centerGiven)
        center = Vector3::zero();
    if (!checkSizes(type, extents, center, radius, height, minHeight, maxHeight))
        return Definition();

    switch (type)
    {
    case SHAPE_NONE:
        GP_ERROR("Missing 'shape' specifier for collision shape definition.");
        return Definition();
    case SHAPE_BOX:
        // The centre counts only together with explicit sizes: a box with "center" but no
        // "extents" becomes an automatic box and the centre is dropped. Spheres and capsules
        // follow the same rule.
        return extentsGiven ? box(extents, center, absolute) : box();
    case SHAPE_SPHERE:
        return radius == -1.0f ? sphere() : sphere(radius, center, absolute);
    case SHAPE_CAPSULE:
        // Both sizes are needed. With radius 0.5 and no height the capsule is automatic and the
        // 0.5 is not used.
        return radius == -1.0f || height == -1.0f ? capsule() : capsule(radius, height, center, absolute);
    case SHAPE_MESH:
    {
        Mesh* model = node ? getModelMesh(node) : nullptr;
        if (!model)
        {
            GP_ERROR("Cannot create mesh collision object for node without model/mesh.");
            return Definition();
        }
        if (model->getPrimitiveType() != Mesh::TRIANGLES)
        {
            GP_ERROR("Mesh collision objects are currently only supported on meshes with primitive type equal to "
                     "TRIANGLES.");
            return Definition();
        }
        return mesh(model);
    }
    case SHAPE_HEIGHTFIELD:
        // The only case that leaves the switch; everything below deals with height fields.
        break;
    }

    if (!imageGiven)
    {
        // The definition carries no height field here, which stands for the terrain of the node.
        if (node && node->getTerrain())
            return heightfield();
        GP_ERROR("Heightfield collision objects can only be specified on nodes that have a valid terrain, or that "
                 "specify an image path.");
        return Definition();
    }

    const std::string extension = FileSystem::getExtension(image.c_str());
    HeightField* field = nullptr;
    if (extension == ".PNG")
    {
        field = HeightField::createFromImage(image.c_str(), minHeight, maxHeight);
    }
    else if (extension == ".RAW" || extension == ".R16")
    {
        // Unset sizes would reach the reader as huge numbers.
        if (!(width >= 0.0f) || !(height >= 0.0f))
        {
            GP_ERROR("Missing 'width' or 'height' for RAW heightfield image: %s.", image.c_str());
            return Definition();
        }
        field = HeightField::createFromRAW(image.c_str(), rawSide(width), rawSide(height), minHeight, maxHeight);
    }
    if (!field)
        return Definition();
    Definition definition = heightfield(field);
    // The definition took its own reference in heightfield(), so the one received from the reader
    // is given back. Without this the field would outlive every definition and shape that uses it.
    field->release();
    return definition;
}

}
