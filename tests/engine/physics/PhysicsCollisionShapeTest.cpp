/*
 * Checks collision shapes from both ends: the definitions that say which shape is wanted, read
 * from property text or built by factory calls, and the Bullet shapes the physics controller makes
 * from them. The fixture turns a definition into a shape through PhysicsControllerAccess, records
 * the result and releases it in TearDown, while tests that call the create functions directly must
 * release what they get. Refusals are judged by a null or empty result together with the exact log
 * text. Sharing is judged by reference counts and by the size of the controller's shape cache,
 * measured against its size when the test began. Mesh shapes are fed from data built in memory or
 * from a bundle file written and rewritten on disk.
 */
#include "physics/PhysicsCollisionShape.h"

#include "graphics/Mesh.h"
#include "scene/Bundle.h"
#include "scene/HeightField.h"
#include "scene/Model.h"
#include "scene/Scene.h"

#include "BundleWriter.h"
#include "HostileBundles.h"
#include "MathExpect.h"
#include "PhysicsFixture.h"
#include "PngWriter.h"
#include "ProcessReads.h"
#include "TempDir.h"

#include <png.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace gameplay;
using gameplay::test::expectVector;
using gameplay::test::LogCapture;
using gameplay::test::parseProperties;

namespace
{

typedef PhysicsCollisionShape::Definition Definition;

// Wraps the keys in a collisionObject namespace, since create() refuses a namespace of another
// name, and passes that inner namespace rather than the root. The definition is returned by value
// and is used after root has gone out of scope.
Definition definitionOf(Node* node, const std::string& keys)
{
    auto root = parseProperties("collisionObject\n{\n" + keys + "\n}\n");
    return Definition::create(node, root->getNextNamespace());
}

// The cast is unchecked, so the caller must know the shape is a box. Bullet stores a box's extents
// less its margin; reading them with the margin gives back the half extents that were asked for.
Vector3 halfExtents(const btCollisionShape* shape)
{
    return toVector3(static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin());
}

// Shapes obtained through shapeFor belong to the fixture until TearDown, so a test must not
// release them itself. Shapes attached to a node or made through PhysicsControllerAccess are not
// recorded here.
class PhysicsCollisionShapeTest : public gameplay::test::PhysicsFixture
{
protected:
    // Asks the controller for the shape without attaching a collision object to the node. A null
    // result is passed on, so refusals can be tested this way too.
    PhysicsCollisionShape* shapeFor(Node* node, const Definition& definition, Vector3* offset = nullptr,
                                    bool dynamic = false)
    {
        // Stands in for the offset when the caller has no use for it, so the controller is handed
        // a valid pointer either way.
        Vector3 ignored;
        PhysicsCollisionShape* shape =
            PhysicsControllerAccess::createShape(physics, node, definition, offset ? offset : &ignored, dynamic);
        // A shape found in the cache is recorded again on each call, because each call took its
        // own reference and needs its own release.
        if (shape)
            _shapes.push_back(shape);
        return shape;
    }

    /**
     * A node carrying a model of a mesh built in code (so without a bundle
     * url) whose local bounds are the box and the sphere around it.
     */
    Node* modelNode(const BoundingBox& bounds, Mesh::PrimitiveType type = Mesh::TRIANGLES)
    {
        const VertexFormat::Element position(VertexFormat::POSITION, 3);
        // The mesh is given no vertices: the automatic sizes are taken from the bounds set below,
        // so these can be chosen freely.
        Mesh* mesh = Mesh::createMesh(VertexFormat(&position, 1), 3);
        mesh->setPrimitiveType(type);
        mesh->setBoundingBox(bounds);
        // The radius is half the diagonal of the box. For a box from -1 to 1 on each axis that is
        // sqrt(12) / 2 = sqrt(3).
        mesh->setBoundingSphere(BoundingSphere(bounds.getCenter(), bounds.max.distance(bounds.min) * 0.5f));
        Model* model = Model::create(mesh);
        // The model holds its own reference to the mesh, and the node its own to the model.
        // Dropping the creating references leaves the mesh with a count of 1, which later tests
        // rely on.
        mesh->release();
        Node* node = makeNode();
        node->setModel(model);
        model->release();
        return node;
    }

    void TearDown() override
    {
        // Runs before the fixture is destroyed, while the controller can still take the shapes
        // back.
        for (PhysicsCollisionShape* shape : _shapes)
            PhysicsControllerAccess::releaseShape(physics, shape);
    }

    // Tests that compare exact messages in several steps clear this before each one, so that
    // earlier output does not count.
    LogCapture log;

private:
    // One entry for each reference taken, so a shared shape can appear more than once.
    std::vector<PhysicsCollisionShape*> _shapes;
};

// A definition is explicit only when the sizes its kind needs are given: extents for a box, a
// radius for a sphere, both radius and height for a capsule. Otherwise it is automatic, to be
// sized from the node.
TEST_F(PhysicsCollisionShapeTest, DefinitionsReadEveryShapeKey)
{
    Node* node = makeNode();

    // The mass and type keys describe the collision object, not the shape. They may stand among
    // the shape keys and must pass without an error, which the last line of the test checks.
    const Definition automaticBox = definitionOf(node, "shape = BOX\nmass = 4\ntype = RIGID_BODY");
    EXPECT_EQ(automaticBox.type, PhysicsCollisionShape::SHAPE_BOX);
    EXPECT_FALSE(automaticBox.isExplicit);
    EXPECT_FALSE(automaticBox.centerAbsolute);

    const Definition box = definitionOf(node, "shape = BOX\nextents = 1, 2, 3\ncenter = 4, 5, 6\ncenterAbsolute = true");
    EXPECT_EQ(box.type, PhysicsCollisionShape::SHAPE_BOX);
    EXPECT_TRUE(box.isExplicit);
    EXPECT_TRUE(box.centerAbsolute);
    expectVector(Vector3(1, 2, 3), Vector3(box.data.box.extents));
    expectVector(Vector3(4, 5, 6), Vector3(box.data.box.center));

    const Definition sphere = definitionOf(node, "shape = SPHERE\nradius = 2\ncenterAbsolute = TRUE");
    EXPECT_TRUE(sphere.isExplicit);
    EXPECT_FALSE(sphere.centerAbsolute);  // only "true" is true
    EXPECT_EQ(sphere.data.sphere.radius, 2.0f);
    // A centre that is not given reads as zero, not as an unset value.
    expectVector(Vector3::zero(), Vector3(sphere.data.sphere.center));
    EXPECT_FALSE(definitionOf(node, "shape = SPHERE").isExplicit);

    const Definition capsule = definitionOf(node, "shape = CAPSULE\nradius = 0.5\nheight = 3\ncenter = 0, 1, 0");
    EXPECT_TRUE(capsule.isExplicit);
    EXPECT_EQ(capsule.data.capsule.radius, 0.5f);
    EXPECT_EQ(capsule.data.capsule.height, 3.0f);
    expectVector(Vector3(0, 1, 0), Vector3(capsule.data.capsule.center));
    // A radius alone leaves the capsule automatic: one of its two sizes does not count as half
    // explicit.
    EXPECT_FALSE(definitionOf(node, "shape = CAPSULE\nradius = 0.5").isExplicit);

    // A repeated key keeps its last value.
    EXPECT_EQ(definitionOf(node, "shape = SPHERE\nradius = 1\nradius = 3").data.sphere.radius, 3.0f);
    EXPECT_EQ(definitionOf(node, "shape = SPHERE\nshape = BOX").type, PhysicsCollisionShape::SHAPE_BOX);
    EXPECT_TRUE(log.errors().empty());
}

// Each refusal gives an empty definition and exactly one error. Shape names are matched by case,
// so "box" is unknown, and an unknown name ends the reading even if a good one follows: CYLINDER
// then BOX reports CYLINDER.
TEST_F(PhysicsCollisionShapeTest, DefinitionErrorsGiveAnEmptyDefinition)
{
    Node* node = makeNode();
    const std::string missingShape = "create -- Missing 'shape' specifier for collision shape definition.";
    struct Case
    {
        const char* keys;
        std::string error;
    } cases[] = {
        {"radius = 1", missingShape},
        {"shape = box", "create -- Could not create physics collision shape; unsupported value for collision shape "
                        "type: 'box'."},
        {"shape = CYLINDER\nshape = BOX", "create -- Could not create physics collision shape; unsupported value for "
                                          "collision shape type: 'CYLINDER'."},
        {"shape = MESH", "create -- Cannot create mesh collision object for node without model/mesh."},
        {"shape = HEIGHTFIELD", "create -- Heightfield collision objects can only be specified on nodes that have a "
                                "valid terrain, or that specify an image path."},
        // The unset size would reach the reader as a huge number.
        {"shape = HEIGHTFIELD\nimage = map.raw\nwidth = 2", "create -- Missing 'width' or 'height' for RAW "
                                                            "heightfield image: map.raw."},
        {"shape = HEIGHTFIELD\nimage = map.r16\nheight = 2\nwidth = -5", "create -- Missing 'width' or 'height' for "
                                                                         "RAW heightfield image: map.r16."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.keys);
        log.clear();
        EXPECT_TRUE(definitionOf(node, c.keys).isEmpty());
        // The whole list is compared, so a second message in the same case would fail as well as a
        // wrong one.
        EXPECT_EQ(log.errors(), std::vector<std::string>{c.error});
    }

    log.clear();
    // The keys are valid here, but the namespace is called physics, which alone is enough for a
    // refusal.
    auto root = parseProperties("physics\n{\n    shape = BOX\n}\n");
    EXPECT_TRUE(Definition::create(node, root->getNextNamespace()).isEmpty());
    EXPECT_TRUE(Definition::create(node, nullptr).isEmpty());
    // Two equal entries are expected: one from the wrongly named namespace and one from the null
    // pointer.
    EXPECT_EQ(log.errors(), std::vector<std::string>(2, "create -- Failed to load physics collision shape from "
                                                        "properties object: must be non-null object and have "
                                                        "namespace equal to 'collisionObject'."));
}

// A PNG brings its own size, while a raw file has to be given width and height by the keys. Both
// end as a height field owned by the definition, with samples spread between minHeight and
// maxHeight.
TEST_F(PhysicsCollisionShapeTest, HeightFieldImagesAreReadByTheirExtensionInAnyCase)
{
    Node* node = makeNode();
    gameplay::test::PngWriter png(3, 2, PNG_COLOR_TYPE_RGB);
    png.pixels.assign(png.rowBytes() * 2, 128);
    files.write("maps/hill.png", png.encode());
    // Eight zero bytes are four samples of 16 bits, just enough for a field of 2 by 2.
    files.write("maps/flat.r16", std::string(8, '\0'));

    const Definition fromPng = definitionOf(node, "shape = HEIGHTFIELD\nimage = maps/hill.png\nmaxHeight = 4");
    ASSERT_EQ(fromPng.type, PhysicsCollisionShape::SHAPE_HEIGHTFIELD);
    // Asserted, not merely expected, since the following lines go through this pointer.
    ASSERT_TRUE(fromPng.data.heightfield);
    EXPECT_EQ(fromPng.data.heightfield->getColumnCount(), 3u);
    // The definition holds the only reference.
    EXPECT_EQ(fromPng.data.heightfield->getRefCount(), 1u);
    // Each channel is 128, and 128 * 256 + 128 + 0.5 = 32896.5. Divided by 65536 and multiplied by
    // the maxHeight of 4, that gives about 2.0078. No minHeight is given, and the expected value
    // starts from 0.
    EXPECT_NEAR(fromPng.data.heightfield->getArray()[0], 4.0f * (128 * 256 + 128 + 0.5f) / 65536.0f, 1e-5f);

    const Definition fromRaw =
        definitionOf(node, "shape = HEIGHTFIELD\nimage = maps/flat.r16\nwidth = 2.9\nheight = 2\nminHeight = -1\nmaxHeight = 1");
    ASSERT_FALSE(fromRaw.isEmpty());
    // A width of 2.9 is cut down to 2, not rounded up to 3.
    EXPECT_EQ(fromRaw.data.heightfield->getColumnCount(), 2u);
    // A sample of 0 lands on minHeight, the bottom of the range from -1 to 1.
    EXPECT_EQ(fromRaw.data.heightfield->getArray()[0], -1.0f);

    // An extension no reader knows, or a file a reader refuses, says nothing here.
    log.clear();
    EXPECT_TRUE(definitionOf(node, "shape = HEIGHTFIELD\nimage = maps/hill.bmp").isEmpty());
    EXPECT_TRUE(log.errors().empty());
    EXPECT_TRUE(log.warnings().empty());
    EXPECT_TRUE(definitionOf(node, "shape = HEIGHTFIELD\nimage = maps/none.png").isEmpty());
    EXPECT_TRUE(log.warnings().empty());
}

// The count is one for the caller plus one for each living definition that holds the field.
// Copying, assigning and destroying definitions must keep that sum exact, or the field would leak
// or be freed while in use.
TEST_F(PhysicsCollisionShapeTest, DefinitionsShareTheirMeshOrHeightFieldByReference)
{
    HeightField* field = HeightField::create(2, 2);
    {
        Definition a = PhysicsCollisionShape::heightfield(field);
        EXPECT_EQ(field->getRefCount(), 2u);
        Definition b(a);
        EXPECT_EQ(field->getRefCount(), 3u);
        Definition c;
        c = b;
        // Assigning a definition to itself must leave the count at 4. An assignment that released
        // the old field before taking the new one could free it here if it held the last
        // reference.
        c = c;
        EXPECT_EQ(field->getRefCount(), 4u);
        // Taking on another kind of shape gives up the field c held, so the count falls from 4 to
        // 3.
        c = PhysicsCollisionShape::box();
        EXPECT_EQ(field->getRefCount(), 3u);
    }
    // Leaving the block destroyed a and b, so only the caller's reference is left.
    EXPECT_EQ(field->getRefCount(), 1u);
    field->release();
}

TEST_F(PhysicsCollisionShapeTest, ExplicitSizesIgnoreTheNodeScale)
{
    Node* node = makeNode();
    // A scale of 2 would double each size below if it were applied.
    node->setScale(2.0f);

    PhysicsCollisionShape* box = shapeFor(node, PhysicsCollisionShape::box(Vector3(2, 2, 2)));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->getType(), PhysicsCollisionShape::SHAPE_BOX);
    // Extents are full widths: 2 on each axis gives half extents of 1. With the node's scale they
    // would have come out as 2.
    expectVector(Vector3(1, 1, 1), halfExtents(PhysicsControllerAccess::bulletShape(box)));

    // Full height 2 with caps of radius 0.5: the cap centres are 1 apart.
    PhysicsCollisionShape* capsule = shapeFor(node, PhysicsCollisionShape::capsule(0.5f, 2.0f));
    ASSERT_TRUE(capsule);
    const btCapsuleShape* bullet = static_cast<const btCapsuleShape*>(PhysicsControllerAccess::bulletShape(capsule));
    EXPECT_FLOAT_EQ(bullet->getRadius(), 0.5f);
    // Bullet's half height runs from the middle of the capsule to the centre of a cap, so it is
    // doubled to get the distance between the two caps.
    EXPECT_FLOAT_EQ(bullet->getHalfHeight() * 2.0f, 1.0f);

    PhysicsCollisionShape* sphere = shapeFor(node, PhysicsCollisionShape::sphere(1.5f));
    EXPECT_FLOAT_EQ(static_cast<const btSphereShape*>(PhysicsControllerAccess::bulletShape(sphere))->getRadius(),
                    1.5f);
}

// Sizes are scaled first and the caps taken off after, so the distance between cap centres is the
// scaled height less twice the scaled radius. The order matters: scaling by 2 after taking the
// unscaled caps off a scaled height would leave caps and middle out of step.
TEST_F(PhysicsCollisionShapeTest, CapsuleCapsComeOffTheScaledHeightWithTheScaledRadius)
{
    struct Case
    {
        float radius;
        float height;
        // With (1, 3, 2) the radius follows the z scale of 2, not the y scale of 3: 0.5 x 2 = 1.
        // The height follows y: 2 x 3 = 6, and 6 - 2 x 1 = 4 is left between the caps.
        Vector3 scale;
        float expectedRadius;
        float expectedCapDistance;
    } cases[] = {
        {0.5f, 2.0f, Vector3(1, 1, 1), 0.5f, 1.0f},
        // Scaled by 2: radius 1, height 4, caps 2 x 1 off it.
        {0.5f, 2.0f, Vector3(2, 2, 2), 1.0f, 2.0f},
        {0.5f, 2.0f, Vector3(1, 3, 2), 1.0f, 4.0f},
        // Too short for its caps: a sphere, never a negative height.
        {1.0f, 1.0f, Vector3(1, 1, 1), 1.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        // The scale is passed directly, so no node is needed. The shape bypasses shapeFor and is
        // released at the end of the loop body.
        PhysicsCollisionShape* shape = PhysicsControllerAccess::createCapsule(physics, c.radius, c.height, c.scale);
        const btCapsuleShape* capsule = static_cast<const btCapsuleShape*>(PhysicsControllerAccess::bulletShape(shape));
        EXPECT_FLOAT_EQ(capsule->getRadius(), c.expectedRadius);
        EXPECT_FLOAT_EQ(capsule->getHalfHeight() * 2.0f, c.expectedCapDistance);
        PhysicsControllerAccess::releaseShape(physics, shape);
    }
}

TEST_F(PhysicsCollisionShapeTest, CentreOffsetsAreTheNegatedScaledCentre)
{
    Node* node = makeNode();
    // A scale of 3 tells the two kinds of centre apart: an absolute centre of 1 gives an offset of
    // -1, a relative one gives -3.
    node->setScale(3.0f);
    // Reused by each call below. The expected value differs from one call to the next, so a call
    // that failed to write it would be noticed.
    Vector3 offset;

    shapeFor(node, PhysicsCollisionShape::sphere(1.0f, Vector3(1, 0, 0), true), &offset);
    expectVector(Vector3(-1, 0, 0), offset);
    // Relative to the centre of the node's bounds (the origin without a model), and scaled.
    shapeFor(node, PhysicsCollisionShape::sphere(1.0f, Vector3(1, 0, 0), false), &offset);
    expectVector(Vector3(-3, 0, 0), offset);
    shapeFor(node, PhysicsCollisionShape::box(Vector3::one(), Vector3(0, 2, 1), false), &offset);
    expectVector(Vector3(0, -6, -3), offset);
    shapeFor(node, PhysicsCollisionShape::capsule(1.0f, 3.0f, Vector3(0, 2, 0), true), &offset);
    expectVector(Vector3(0, -2, 0), offset);
}

TEST_F(PhysicsCollisionShapeTest, EqualBoxesShareOneCachedShapeUntilTheLastUserGoes)
{
    // Later counts are taken against this one, so shapes that are already cached do not disturb
    // the test.
    const size_t before = PhysicsControllerAccess::cachedShapeCount(physics);
    Node* a = makeNode();
    Node* b = makeNode(Vector3(5, 0, 0));
    b->setScale(2.0f);
    // Explicit extents are not scaled, so both come out at half extents (1, 1, 1).
    a->setCollisionObject(PhysicsCollisionObject::GHOST_OBJECT, PhysicsCollisionShape::box(Vector3(2, 2, 2)));
    b->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::box(Vector3(2, 2, 2)));
    PhysicsCollisionShape* shared = a->getCollisionObject()->getCollisionShape();
    ASSERT_TRUE(shared);
    EXPECT_EQ(b->getCollisionObject()->getCollisionShape(), shared);
    EXPECT_EQ(shared->getRefCount(), 2u);
    EXPECT_EQ(PhysicsControllerAccess::cachedShapeCount(physics), before + 1);

    Node* c = makeNode();
    // A difference in one extent is enough for a separate shape and a second cache entry.
    c->setCollisionObject(PhysicsCollisionObject::GHOST_OBJECT, PhysicsCollisionShape::box(Vector3(2, 2, 3)));
    EXPECT_NE(c->getCollisionObject()->getCollisionShape(), shared);
    EXPECT_EQ(PhysicsControllerAccess::cachedShapeCount(physics), before + 2);

    // The type NONE takes the collision object off the node and with it one use of the shape. The
    // entry stays in the cache, because b still uses it.
    a->setCollisionObject(PhysicsCollisionObject::NONE, PhysicsCollisionShape::box());
    EXPECT_EQ(shared->getRefCount(), 1u);
    EXPECT_EQ(PhysicsControllerAccess::cachedShapeCount(physics), before + 2);
    // This drops the last use, so the shared pointer must not be followed from here on; only the
    // number of cached shapes is checked. The entry that remains is the one of c.
    b->setCollisionObject(PhysicsCollisionObject::NONE, PhysicsCollisionShape::box());
    EXPECT_EQ(PhysicsControllerAccess::cachedShapeCount(physics), before + 1);
}

// A box, sphere or capsule of final sizes, straight from the cache (a capsule's height includes its caps).
struct SizeRequest
{
    // Decides how the numbers are read: a box takes a, b and c as half extents, a sphere takes a
    // as its radius, and a capsule takes a as its radius and b as its height. Values a kind does
    // not read are given as 0 in the tests.
    PhysicsCollisionShape::Type type;
    float a;
    float b;
    float c;
};

// Each call takes a reference that the caller has to release, whether the shape was found or made.
PhysicsCollisionShape* requestShape(PhysicsController* physics, const SizeRequest& request)
{
    switch (request.type)
    {
    case PhysicsCollisionShape::SHAPE_BOX:
        return PhysicsControllerAccess::createBox(physics, Vector3(request.a, request.b, request.c));
    case PhysicsCollisionShape::SHAPE_SPHERE:
        return PhysicsControllerAccess::createSphere(physics, request.a);
    default:
        // Any type other than box and sphere ends up here. The scale of one lets the given sizes
        // through unchanged.
        return PhysicsControllerAccess::createCapsule(physics, request.a, request.b, Vector3::one());
    }
}

// Runs lists of requests against the cache and checks which of them get the same shape. What
// counts is the size Bullet reports for a stored shape, which can differ from the size it was made
// with.
TEST_F(PhysicsCollisionShapeTest, ShapesAreSharedByTheSizesBulletReports)
{
    const PhysicsCollisionShape::Type BOX = PhysicsCollisionShape::SHAPE_BOX;
    const PhysicsCollisionShape::Type SPHERE = PhysicsCollisionShape::SHAPE_SPHERE;
    const PhysicsCollisionShape::Type CAPSULE = PhysicsCollisionShape::SHAPE_CAPSULE;
    // NaN is not equal even to itself, so a lookup by size cannot find a shape that holds it, and
    // two equal requests make two shapes. Their releases must still take both out of the cache.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Bullet keeps a box as its extents less a margin and adds the margin
    // back when asked: a half extent of 1e-10 comes back as 0.
    const float lost = 1e-10f;
    // In the last case the first request asks for 1e-10 and gets a shape that reports 0. The
    // second asks for 1e-10 again, finds no shape reporting that, and makes another that reports
    // 0. The third and fourth ask for 0 and both get the older of the two.
    struct Case
    {
        const char* name;
        std::vector<SizeRequest> requests;
        // For each request, the earlier request whose shape it shares (its own index for a new shape).
        std::vector<int> owners;
    } cases[] = {
        {"equal boxes", {{BOX, 1, 2, 3}, {BOX, 1, 2, 3}}, {0, 0}},
        {"each size counts", {{BOX, 1, 2, 3}, {BOX, 1, 3, 2}, {BOX, 1, 2, 3.0001f}}, {0, 1, 2}},
        {"-0 is 0", {{BOX, -0.0f, 1, 1}, {BOX, 0, 1, 1}, {SPHERE, 0, 0, 0}, {SPHERE, -0.0f, 0, 0}}, {0, 0, 2, 2}},
        // A sphere of radius 1 and a capsule of radius 1 without a middle hold the same sizes.
        {"kinds never mix", {{SPHERE, 1, 0, 0}, {CAPSULE, 1, 2, 0}, {BOX, 1, 0, 0}, {CAPSULE, 1, 2, 0}},
         {0, 1, 2, 1}},
        {"capsules by radius and height", {{CAPSULE, 0.5f, 3, 0}, {CAPSULE, 0.5f, 3, 0}, {CAPSULE, 0.5f, 4, 0}},
         {0, 0, 2}},
        {"NaN finds nothing", {{CAPSULE, nan, 2, 0}, {CAPSULE, nan, 2, 0}}, {0, 1}},
        // Found by what Bullet reports, never by the size asked for; the oldest of equal sizes first.
        {"rounded sizes", {{BOX, lost, 1, 1}, {BOX, lost, 1, 1}, {BOX, 0, 1, 1}, {BOX, 0, 1, 1}}, {0, 1, 0, 0}},
    };
    const size_t before = PhysicsControllerAccess::cachedShapeCount(physics);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<PhysicsCollisionShape*> shapes;
        size_t made = 0;
        for (size_t i = 0; i < c.requests.size(); ++i)
        {
            shapes.push_back(requestShape(physics, c.requests[i]));
            // The lines below go through the pointer, so a null result ends the test here.
            ASSERT_TRUE(shapes.back());
            EXPECT_EQ(shapes.back()->getType(), c.requests[i].type) << "request " << i;
            EXPECT_EQ(shapes[i], shapes[c.owners[i]]) << "request " << i;
            // A request that is its own owner made a new shape. The comparison adds 1 or 0: owners
            // of 0, 0, 2, 2 give two new shapes out of four requests.
            made += c.owners[i] == static_cast<int>(i);
        }
        EXPECT_EQ(PhysicsControllerAccess::cachedShapeCount(physics), before + made);
        // Shapes are released once per request, repeats included, since each request took a
        // reference.
        for (PhysicsCollisionShape* shape : shapes)
            PhysicsControllerAccess::releaseShape(physics, shape);
        // Being back at the starting count shows that nothing leaked, and it lets the next case
        // start without shapes from this one.
        EXPECT_EQ(PhysicsControllerAccess::cachedShapeCount(physics), before);
    }

    // When the oldest of equal sizes goes, the next oldest is found.
    PhysicsCollisionShape* first = requestShape(physics, {BOX, lost, 1, 1});
    // Makes a second shape although the first reports equal sizes, because the size asked for,
    // 1e-10, matches neither.
    PhysicsCollisionShape* second = requestShape(physics, {BOX, lost, 1, 1});
    PhysicsControllerAccess::releaseShape(physics, first);
    PhysicsCollisionShape* found = requestShape(physics, {BOX, 0, 1, 1});
    EXPECT_EQ(found, second);
    // found and second are the same shape with two references, so both releases are needed.
    PhysicsControllerAccess::releaseShape(physics, found);
    PhysicsControllerAccess::releaseShape(physics, second);
    EXPECT_EQ(PhysicsControllerAccess::cachedShapeCount(physics), before);
}

// Puts the cache through many entries, with requests and releases in differing orders, to show
// that a lookup finds exactly its own size and that removing some entries leaves the others
// findable.
TEST_F(PhysicsCollisionShapeTest, TwentyThousandDistinctBoxesEachKeepTheirOwnSharedShape)
{
    const int count = 20000;
    const size_t before = PhysicsControllerAccess::cachedShapeCount(physics);
    // Distinct half extents, each asked for twice: once by a first user, once by a second.
    auto half = [](int i) {
        // Walks a grid of 200 by 100 sizes: i = 201 gives (1.25, 1.25, 2). Steps of 0.25 are far
        // larger than the rounding from Bullet's margin, so no two sizes fall together.
        return Vector3(1.0f + static_cast<float>(i % 200) * 0.25f, 1.0f + static_cast<float>(i / 200) * 0.25f, 2.0f);
    };
    std::vector<PhysicsCollisionShape*> first;
    std::vector<PhysicsCollisionShape*> second;
    for (int i = 0; i < count; ++i)
        first.push_back(PhysicsControllerAccess::createBox(physics, half(i)));
    // The second users ask in the opposite order, so sharing cannot depend on finding the latest
    // entry first.
    for (int i = count - 1; i >= 0; --i)
        second.push_back(PhysicsControllerAccess::createBox(physics, half(i)));
    // Puts the second users back in order, so that first[i] and second[i] stand for the same size.
    std::reverse(second.begin(), second.end());
    EXPECT_EQ(PhysicsControllerAccess::cachedShapeCount(physics), before + count);
    // Mismatches are counted and checked once, so a failure gives one message and not thousands.
    int unshared = 0;
    for (int i = 0; i < count; ++i)
        unshared += first[i] != second[i] || first[i]->getRefCount() != 2;
    EXPECT_EQ(unshared, 0);

    // The first users of the even sizes go, last first, then every second
    // user of them: the odd sizes stay shared, the even ones are made anew.
    for (int i = count - 2; i >= 0; i -= 2)
        PhysicsControllerAccess::releaseShape(physics, first[i]);
    // The even sizes still have their second users, so no entry has left the cache yet.
    EXPECT_EQ(PhysicsControllerAccess::cachedShapeCount(physics), before + count);
    // These are the last users of the even sizes, so the entries go one by one: 10000 of the 20000
    // remain.
    for (int i = 0; i < count; i += 2)
        PhysicsControllerAccess::releaseShape(physics, second[i]);
    EXPECT_EQ(PhysicsControllerAccess::cachedShapeCount(physics), before + count / 2);
    std::vector<PhysicsCollisionShape*> again;
    int wrong = 0;
    for (int i = 0; i < count; ++i)
    {
        again.push_back(PhysicsControllerAccess::createBox(physics, half(i)));
        // An odd size is found again and now has three users. An even size is made anew and has
        // one. For even sizes the old pointer is not compared, since a new shape may be placed at
        // an address just freed.
        wrong += i % 2 ? again[i] != first[i] || again[i]->getRefCount() != 3 : again[i]->getRefCount() != 1;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(PhysicsControllerAccess::cachedShapeCount(physics), before + count);

    // Odd sizes hold three references by now and even ones only the newest. The first and second
    // users of the even sizes have already been released and must not be released again.
    for (int i = 0; i < count; ++i)
    {
        if (i % 2)
        {
            PhysicsControllerAccess::releaseShape(physics, first[i]);
            PhysicsControllerAccess::releaseShape(physics, second[i]);
        }
        PhysicsControllerAccess::releaseShape(physics, again[i]);
    }
    EXPECT_EQ(PhysicsControllerAccess::cachedShapeCount(physics), before);
}

// Bullet centres a height field on the middle of its height range, so the controller has to report
// an offset that brings height 0 back to the node's origin.
TEST_F(PhysicsCollisionShapeTest, HeightFieldShapesShareTheHeightsAndOffsetHeightZeroToTheOrigin)
{
    HeightField* field = HeightField::create(2, 2);
    // The heights run from -2 to 6 with their middle at 2, which gives an offset of -2 in y. With
    // the y scale of 2 set further down it becomes -4.
    const float values[] = {-2.0f, 6.0f, 0.0f, 1.0f};
    std::memcpy(field->getArray(), values, sizeof(values));
    Node* node = makeNode();
    Vector3 offset;
    PhysicsCollisionShape* shape = shapeFor(node, PhysicsCollisionShape::heightfield(field), &offset);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->getType(), PhysicsCollisionShape::SHAPE_HEIGHTFIELD);
    expectVector(Vector3(0, -2, 0), offset);
    EXPECT_EQ(field->getRefCount(), 2u);  // the caller's and the shape's

    node->setScale(1.0f, 2.0f, 1.0f);
    PhysicsCollisionShape* scaled = shapeFor(node, PhysicsCollisionShape::heightfield(field), &offset);
    expectVector(Vector3(0, -4, 0), offset);
    // Never cached: a second shape of its own, scaled with the node.
    EXPECT_NE(scaled, shape);
    expectVector(Vector3(1, 2, 1), toVector3(PhysicsControllerAccess::bulletShape(scaled)->getLocalScaling()));

    // A field one sample wide has no cell between samples and so nothing to build a surface from;
    // a length of 5 does not make up for it.
    HeightField* line = HeightField::create(1, 5);
    log.clear();
    EXPECT_FALSE(shapeFor(node, PhysicsCollisionShape::heightfield(line)));
    EXPECT_EQ(log.errors(), std::vector<std::string>{
                                "createHeightfield -- Height field of 1 by 5 is too small for a collision shape (2 by "
                                "2 at least)."});
    line->release();
    // Gives up the caller's reference only. The two shapes hold their own and keep the field until
    // TearDown.
    field->release();

    log.clear();
    // Without a field of its own the definition depends on a terrain on the node, and this node
    // has none.
    EXPECT_FALSE(shapeFor(node, PhysicsCollisionShape::heightfield()));
    EXPECT_EQ(log.errors(), std::vector<std::string>{"createShape -- Empty heightfield collision shapes can only be "
                                                     "used on nodes that have an attached Terrain."});
    log.clear();
    // A default definition is empty and has the type 0, the number shown in the message.
    EXPECT_FALSE(shapeFor(node, Definition()));
    EXPECT_EQ(log.errors(), std::vector<std::string>{"createShape -- Unsupported collision shape type (0)."});
}

// Mesh data as a bundle gives it: positions (and normals, to widen the stride) and index parts.
struct MeshBuilder
{
    std::vector<Vector3> positions;
    std::vector<std::vector<unsigned int>> parts;
    // Applies to all parts of the mesh, and sets how many bytes make() writes for each index.
    Mesh::IndexFormat indexFormat = Mesh::INDEX16;

    // Allocates new data on each call. The tests pass the result straight to createMesh and do not
    // free it themselves, even where the mesh is refused.
    Bundle::MeshData* make() const
    {
        const VertexFormat::Element elements[] = {VertexFormat::Element(VertexFormat::POSITION, 3),
                                                  VertexFormat::Element(VertexFormat::NORMAL, 3)};
        Bundle::MeshData* data = new Bundle::MeshData(VertexFormat(elements, 2));
        data->vertexCount = static_cast<unsigned int>(positions.size());
        // A vertex takes 24 bytes: three floats of position and three of normal.
        data->vertexData = new unsigned char[positions.size() * 24];
        for (size_t i = 0; i < positions.size(); ++i)
        {
            // The normals are filled with 9, away from the positions of the cube. Code that
            // stepped 12 bytes per vertex and not 24 would take these for positions and give a
            // visibly wrong shape.
            const float vertex[6] = {positions[i].x, positions[i].y, positions[i].z, 9.0f, 9.0f, 9.0f};
            std::memcpy(data->vertexData + i * 24, vertex, 24);
        }
        for (const std::vector<unsigned int>& indices : parts)
        {
            Bundle::MeshPartData* part = new Bundle::MeshPartData();
            part->indexFormat = indexFormat;
            part->indexCount = static_cast<unsigned int>(indices.size());
            // A format other than INDEX8 and INDEX16 is written with four bytes, which also lets a
            // test build data with an unsupported format.
            const unsigned int size = indexFormat == Mesh::INDEX8 ? 1 : indexFormat == Mesh::INDEX16 ? 2 : 4;
            part->indexData = new unsigned char[indices.size() * size];
            for (size_t i = 0; i < indices.size(); ++i)
            {
                const uint32_t value = indices[i];
                // Only the low bytes are copied: 5 becomes 05 00 with two bytes. An index too
                // large for the format would be cut off, so INDEX8 suits indices up to 255.
                std::memcpy(part->indexData + i * size, &value, size);  // little-endian
            }
            data->parts.push_back(part);
        }
        return data;
    }
};

// A cube from -1 to 1 with nine vertices and six triangles in two parts. The triangles cover three
// of its faces, which is enough for counting but does not close the surface.
MeshBuilder cube()
{
    MeshBuilder mesh;
    // The bits of i choose the signs: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 has bits 0
    // and 2 set and lies at (1, -1, 1).
    for (int i = 0; i < 8; ++i)
        mesh.positions.push_back(Vector3(i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f));
    mesh.positions.push_back(Vector3(0.1f, 0.2f, 0.3f));  // inside: the hull drops it
    // Twelve indices make the four triangles of the faces at z = -1 and z = 1. The part after it
    // adds two for the face at y = -1. Vertex 8 is used by neither, yet it counts as a vertex.
    mesh.parts.push_back({0, 1, 3, 0, 3, 2, 4, 7, 5, 4, 6, 7});
    mesh.parts.push_back({0, 5, 1, 0, 4, 5});
    return mesh;
}

TEST_F(PhysicsCollisionShapeTest, DynamicMeshesBecomeConvexHullsOfTheirScaledVertices)
{
    // The last argument asks for a dynamic shape, which is built from the vertices alone; the
    // triangles are not kept.
    PhysicsCollisionShape* shape =
        PhysicsControllerAccess::createMesh(physics, cube().make(), Vector3(2, 1, 1), true);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->getType(), PhysicsCollisionShape::SHAPE_MESH);
    // A hull has no triangle data to hold on to, so there is no mesh interface, unlike with a
    // static mesh.
    EXPECT_FALSE(PhysicsControllerAccess::meshInterface(shape));
    const btConvexHullShape* hull = dynamic_cast<const btConvexHullShape*>(PhysicsControllerAccess::bulletShape(shape));
    ASSERT_TRUE(hull);
    // The reduced hull of a cube stretched to twice its width along x.
    btVector3 min, max;
    // Bullet's bounds include a margin, the same on each side. Comparing axes cancels it: (2 + m)
    // - (1 + m) = 1 for x against y, and 0 for y against z.
    hull->getAabb(btTransform::getIdentity(), min, max);
    EXPECT_NEAR(max.x() - max.y(), 1.0f, 0.01f);
    EXPECT_NEAR(max.y() - max.z(), 0.0f, 0.01f);
    EXPECT_NEAR(min.x(), -max.x(), 0.01f);
    PhysicsControllerAccess::releaseShape(physics, shape);
}

// Static meshes keep their triangles, with one Bullet sub part for each part of the mesh and the
// index type following the mesh's format.
TEST_F(PhysicsCollisionShapeTest, StaticMeshesIndexTheRealVertexCount)
{
    PhysicsCollisionShape* shape = PhysicsControllerAccess::createMesh(physics, cube().make(), Vector3::one(), false);
    ASSERT_TRUE(shape);
    ASSERT_TRUE(dynamic_cast<const btBvhTriangleMeshShape*>(PhysicsControllerAccess::bulletShape(shape)));
    btTriangleIndexVertexArray* array =
        static_cast<btTriangleIndexVertexArray*>(PhysicsControllerAccess::meshInterface(shape));
    ASSERT_EQ(array->getNumSubParts(), 2);
    EXPECT_EQ(array->getIndexedMeshArray()[0].m_numTriangles, 4);
    // Nine, counting the inner vertex that no triangle uses: the number comes from the vertex
    // data, not from the indices in use.
    EXPECT_EQ(array->getIndexedMeshArray()[0].m_numVertices, 9);
    EXPECT_EQ(array->getIndexedMeshArray()[0].m_indexType, PHY_SHORT);
    EXPECT_EQ(array->getIndexedMeshArray()[1].m_numTriangles, 2);
    PhysicsControllerAccess::releaseShape(physics, shape);

    // Without parts, every three vertices in order make a triangle.
    MeshBuilder loose;
    // Seven vertices give two whole triangles; the seventh is left over and belongs to none.
    loose.positions = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1), Vector3(1, 0, 1),
                       Vector3(0, 1, 1), Vector3(5, 5, 5)};
    shape = PhysicsControllerAccess::createMesh(physics, loose.make(), Vector3::one(), false);
    ASSERT_TRUE(shape);
    array = static_cast<btTriangleIndexVertexArray*>(PhysicsControllerAccess::meshInterface(shape));
    ASSERT_EQ(array->getNumSubParts(), 1);
    EXPECT_EQ(array->getIndexedMeshArray()[0].m_numTriangles, 2);
    // The mesh has no index format of its own in this case, and the array reports integer indices.
    EXPECT_EQ(array->getIndexedMeshArray()[0].m_indexType, PHY_INTEGER);
    PhysicsControllerAccess::releaseShape(physics, shape);

    for (Mesh::IndexFormat format : {Mesh::INDEX8, Mesh::INDEX32})
    {
        MeshBuilder mesh = cube();
        mesh.indexFormat = format;
        shape = PhysicsControllerAccess::createMesh(physics, mesh.make(), Vector3::one(), false);
        ASSERT_TRUE(shape);
        array = static_cast<btTriangleIndexVertexArray*>(PhysicsControllerAccess::meshInterface(shape));
        // Together with the 16-bit check above, this covers the three index sizes. Looking at the
        // second part shows that the type is not set for the first one only.
        EXPECT_EQ(array->getIndexedMeshArray()[1].m_indexType, format == Mesh::INDEX8 ? PHY_UCHAR : PHY_INTEGER);
        PhysicsControllerAccess::releaseShape(physics, shape);
    }
}

// Each refused mesh gives a null shape and one error naming the part, triangle or vertex at fault.
// Parts, triangles and vertices are counted from 0, and triangles start again in each part.
TEST_F(PhysicsCollisionShapeTest, MeshDataThatBulletCannotTrustIsRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        MeshBuilder mesh;
        bool dynamic;
        std::string error;
    };
    // Filled block by block, since each case changes its own fresh mesh in one place.
    std::vector<Case> cases;
    {
        MeshBuilder m = cube();
        // The fifth index of the part is the second corner of its triangle 1. The vertices are
        // numbered 0 to 8, so 9 is the first number out of range.
        m.parts[1][4] = 9;
        cases.push_back({"index out of range", m, false,
                         "Mesh 'res/test.gpb#mesh' part 1: index 9 of triangle 1 is out of range (9 vertices)."});
    }
    {
        MeshBuilder m = cube();
        // Triangle 1 changes from 0, 3, 2 to 0, 3, 0. Its indices are all in range, but with two
        // corners at one vertex it has no area.
        m.parts[0][5] = 0;
        cases.push_back({"repeated corner", m, false, "Mesh 'res/test.gpb#mesh' part 0: triangle 1 is degenerate."});
    }
    {
        MeshBuilder m;
        // Three different points on one line: no corner is repeated, yet the area is zero. Without
        // parts in the mesh, the error still speaks of part 0.
        m.positions = {Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(2, 2, 2)};
        cases.push_back({"collinear corners", m, false, "Mesh 'res/test.gpb#mesh' part 0: triangle 0 is degenerate."});
    }
    {
        MeshBuilder m = cube();
        // The NaN is set in y alone, but the expected message shows it in all three scaled
        // components. Static and dynamic meshes must both refuse it with the same words.
        m.positions[3].y = nan;
        const std::string error = "Mesh 'res/test.gpb#mesh': vertex 3, scaled to (nan, nan, nan), must be a vector "
                                  "of numbers from -1e+06 to 1e+06.";
        cases.push_back({"NaN position, static", m, false, error});
        cases.push_back({"NaN position, dynamic", m, true, error});
    }
    {
        MeshBuilder m = cube();
        // 0x1406 is 5126 in decimal, the number the message prints.
        m.indexFormat = static_cast<Mesh::IndexFormat>(0x1406);
        cases.push_back({"float indices", m, false, "Unsupported index format (5126)."});
    }
    {
        MeshBuilder m;
        m.positions = {Vector3(0, 0, 0), Vector3(1, 0, 0)};
        // Two indices do not fill a triangle, so the part is present but holds none.
        m.parts.push_back({0, 1});
        cases.push_back({"no triangles", m, false, "Mesh 'res/test.gpb#mesh' has no triangles."});
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        log.clear();
        // Each case makes its data anew here, at a scale of one, so the positions are checked just
        // as they were written.
        EXPECT_FALSE(PhysicsControllerAccess::createMesh(physics, c.mesh.make(), Vector3::one(), c.dynamic));
        EXPECT_EQ(log.errors(), std::vector<std::string>{"createMesh -- " + c.error});
    }

    // Positions must lead the vertex and have three components.
    log.clear();
    const VertexFormat::Element flat[] = {VertexFormat::Element(VertexFormat::POSITION, 2)};
    Bundle::MeshData* data = new Bundle::MeshData(VertexFormat(flat, 1));
    data->vertexCount = 3;
    // Three vertices of two floats take 24 bytes. The size fits the format, so the refusal is due
    // to the format alone.
    data->vertexData = new unsigned char[24]();
    EXPECT_FALSE(PhysicsControllerAccess::createMesh(physics, data, Vector3::one(), true));
    EXPECT_EQ(log.errors(), std::vector<std::string>{
                                "createMesh -- Mesh 'res/test.gpb#mesh' does not begin its vertices with a 3D position."});

    // Finite positions are checked as Bullet gets them: scaled, they may overflow or leave the bounds.
    MeshBuilder big = cube();
    // Doubling puts the corners at 2 and -2. With corners at 1, a scale of 3e38 would stay finite
    // and a scale of 1e6 would land just on the limit, so neither would be refused.
    for (Vector3& position : big.positions)
        position *= 2.0f;
    // Vertex 0 is (-2, -2, -2) and only x is scaled. A scale of 3e38 gives -6e38, beyond the range
    // of a float, and so -inf; a scale of 1e6 gives -2e6, finite but outside the limit.
    const struct
    {
        float scale;
        const char* scaled;
    } scales[] = {{3e38f, "(-inf, -2, -2)"}, {1e6f, "(-2e+06, -2, -2)"}};
    for (const auto& scale : scales)
    {
        SCOPED_TRACE(scale.scale);
        log.clear();
        EXPECT_FALSE(PhysicsControllerAccess::createMesh(physics, big.make(), Vector3(scale.scale, 1, 1), false));
        EXPECT_EQ(log.errors(), std::vector<std::string>{"createMesh -- Mesh 'res/test.gpb#mesh': vertex 0, scaled to " +
                                                         std::string(scale.scaled) +
                                                         ", must be a vector of numbers from -1e+06 to 1e+06."});
    }
}

TEST_F(PhysicsCollisionShapeTest, MeshesWithoutABundleUrlCannotBeShapes)
{
    Node* node = makeNode();
    const VertexFormat::Element position(VertexFormat::POSITION, 3);
    Mesh* mesh = Mesh::createMesh(VertexFormat(&position, 1), 3);
    // The mesh has to have a bundle url, because its triangles are read from the bundle and not
    // from the mesh object. The temporary definition gives its reference back at the end of this
    // statement.
    EXPECT_FALSE(node->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::mesh(mesh)));
    EXPECT_EQ(log.errors(),
              std::vector<std::string>{"createMesh -- Cannot create mesh rigid body for mesh without valid URL."});
    // Only the creating reference is left, so the refused shape kept none.
    EXPECT_EQ(mesh->getRefCount(), 1u);
    mesh->release();
}

// Automatic shapes take their size from the bounds of the model's mesh multiplied by the node's
// scale, and their offset from the centre of those bounds.
TEST_F(PhysicsCollisionShapeTest, AutomaticSizesComeFromTheModelsMeshBounds)
{
    struct Case
    {
        const char* name;
        Definition shape;
        BoundingBox bounds;
        Vector3 scale;
        // Box: half extents; sphere: radius in x; capsule: radius, then cap distance.
        Vector3 size;
        // The scaled centre of the bounds, negated. In the sphere case the centre is (0, 1, 0) and
        // the y scale is 2, which gives (0, -2, 0).
        Vector3 offset;
    } cases[] = {
        // A mesh of size 2 on a node scaled by 2.
        {"box", PhysicsCollisionShape::box(), BoundingBox(-1, -1, -1, 1, 1, 1), Vector3(2, 2, 2), Vector3(2, 2, 2),
         Vector3::zero()},
        {"box off centre", PhysicsCollisionShape::box(), BoundingBox(0, 0, 0, 2, 4, 6), Vector3::one(),
         Vector3(1, 2, 3), Vector3(-1, -2, -3)},
        // The sphere around the box: radius sqrt(3), scaled by the largest scale.
        {"sphere", PhysicsCollisionShape::sphere(), BoundingBox(-1, 0, -1, 1, 2, 1), Vector3(1, 2, 1),
         Vector3(2 * std::sqrt(3.0f), 0, 0), Vector3(0, -2, 0)},
        // 1 wide, 2 high, 1 deep, scaled by 2: radius 1, and the scaled caps off the scaled height.
        {"capsule", PhysicsCollisionShape::capsule(), BoundingBox(-0.5f, 0, -0.5f, 0.5f, 2, 0.5f), Vector3(2, 2, 2),
         Vector3(1, 2, 0), Vector3(0, -2, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Node* node = modelNode(c.bounds);
        node->setScale(c.scale);
        Vector3 offset;
        PhysicsCollisionShape* shape = shapeFor(node, c.shape, &offset);
        ASSERT_TRUE(shape);
        const btCollisionShape* bullet = PhysicsControllerAccess::bulletShape(shape);
        // The kind decides both the cast and how many components of size are compared; the rest
        // are 0 in the table and are not looked at.
        if (c.shape.type == PhysicsCollisionShape::SHAPE_BOX)
        {
            expectVector(c.size, halfExtents(bullet));
        }
        else if (c.shape.type == PhysicsCollisionShape::SHAPE_SPHERE)
        {
            EXPECT_FLOAT_EQ(static_cast<const btSphereShape*>(bullet)->getRadius(), c.size.x);
        }
        else
        {
            const btCapsuleShape* capsule = static_cast<const btCapsuleShape*>(bullet);
            EXPECT_FLOAT_EQ(capsule->getRadius(), c.size.x);
            EXPECT_FLOAT_EQ(capsule->getHalfHeight() * 2.0f, c.size.y);
        }
        expectVector(c.offset, offset);
    }
}

// The result depends on whether the parent has a model itself: with one, the child's bounds are
// added to its own; without one, a later child's bounds take the place of an earlier child's.
TEST_F(PhysicsCollisionShapeTest, ModelBoundsMergeBelowAModelAndReplaceOtherwise)
{
    // No model on the parent: the last child's subtree alone sizes the box.
    Node* parent = makeNode();
    parent->addChild(modelNode(BoundingBox(-1, -1, -1, 1, 1, 1)));
    parent->addChild(modelNode(BoundingBox(0, 0, 0, 4, 2, 2)));
    Vector3 offset;
    PhysicsCollisionShape* box = shapeFor(parent, PhysicsCollisionShape::box(), &offset);
    ASSERT_TRUE(box);
    // Half of 4, 2 and 2, from the second child only. Had the first child been merged in, x would
    // run from -1 to 4 and its half extent would be 2.5.
    expectVector(Vector3(2, 1, 1), halfExtents(PhysicsControllerAccess::bulletShape(box)));
    expectVector(Vector3(-2, -1, -1), offset);

    // A model on the parent: its children's bounds (in their own mesh space) join it.
    Node* model = modelNode(BoundingBox(-1, -1, -1, 1, 1, 1));
    model->addChild(modelNode(BoundingBox(0, 0, 0, 4, 2, 2)));
    box = shapeFor(model, PhysicsCollisionShape::box(), &offset);
    ASSERT_TRUE(box);
    // The union runs from (-1, -1, -1) to (4, 2, 2). Half of its size (5, 3, 3) is (2.5, 1.5,
    // 1.5), and its centre (1.5, 0.5, 0.5) gives the offset below.
    expectVector(Vector3(2.5f, 1.5f, 1.5f), halfExtents(PhysicsControllerAccess::bulletShape(box)));
    expectVector(Vector3(-1.5f, -0.5f, -0.5f), offset);
}

TEST_F(PhysicsCollisionShapeTest, MeshShapesTakeTheNodesModelMesh)
{
    Node* node = modelNode(BoundingBox(-1, -1, -1, 1, 1, 1));
    Mesh* mesh = node->getModel()->getMesh();
    {
        const Definition definition = definitionOf(node, "shape = MESH");
        EXPECT_EQ(definition.type, PhysicsCollisionShape::SHAPE_MESH);
        // A mesh shape counts as explicit although no size is given.
        EXPECT_TRUE(definition.isExplicit);
        EXPECT_EQ(definition.data.mesh, mesh);
        EXPECT_EQ(mesh->getRefCount(), 2u);
    }
    EXPECT_EQ(mesh->getRefCount(), 1u);

    // A mesh made in code has no bundle to read its triangles from again.
    for (const char* type : {"RIGID_BODY", "GHOST_OBJECT"})
    {
        SCOPED_TRACE(type);
        log.clear();
        EXPECT_FALSE(attach(node, std::string("type = ") + type + "\nshape = MESH"));
        EXPECT_FALSE(node->getCollisionObject());
        EXPECT_EQ(log.errors(),
                  std::vector<std::string>{"createMesh -- Cannot create mesh rigid body for mesh without valid URL."});
        // A failed attempt must not keep the mesh, or the count would grow with each turn of the
        // loop.
        EXPECT_EQ(mesh->getRefCount(), 1u);
    }

    log.clear();
    // The primitive type is checked while the definition is read, so this fails earlier than the
    // mesh without a url above.
    Node* strip = modelNode(BoundingBox(-1, -1, -1, 1, 1, 1), Mesh::TRIANGLE_STRIP);
    EXPECT_TRUE(definitionOf(strip, "shape = MESH").isEmpty());
    EXPECT_EQ(log.errors(), std::vector<std::string>{"create -- Mesh collision objects are currently only supported "
                                                     "on meshes with primitive type equal to TRIANGLES."});
}

// The 400 leading characters make 300 ids come to more than 120000 bytes, so reading the table
// again for each mesh shows clearly in the number of bytes read. Ids with the same number of
// digits have the same length, which a rename needs to keep the file's size.
std::string levelMeshId(unsigned int i)
{
    return std::string(400, 'm') + std::to_string(i);
}

// A scene of many meshes, each of a node "n<i>", under long ids: its reference table is most of the file. With
// earlier, the mesh entry earlier is given the id of the mesh entry later, and its record scaled by earlierScale:
// the file keeps its size, and the later entry its place.
std::string meshLevel(unsigned int meshes, float scale, unsigned int earlier = 0, unsigned int later = 0,
                      float earlierScale = 1.0f)
{
    BundleWriter w;
    std::vector<BundleWriter::Node> nodes;
    for (unsigned int i = 0; i < meshes; ++i)
    {
        const std::string mesh = levelMeshId(i);
        BundleWriter::Mesh data = gameplay::test::triangleMesh();
        // With the default arguments later is not greater than earlier, so no entry is renamed.
        const bool renamed = later > earlier && i == earlier;
        for (float& v : data.vertices)
            v *= renamed ? earlierScale : scale;
        w.addMesh(renamed ? levelMeshId(later) : mesh, data);
        BundleWriter::Node node;
        node.id = "n" + std::to_string(i);
        // The node keeps asking for the id that belongs to its own number, even where the mesh
        // entry was renamed. After a rename, the node numbered later is the one whose id appears
        // twice in the table.
        node.model.mesh = mesh;
        nodes.push_back(node);
    }
    const float ambient[3] = {0, 0, 0};
    w.addScene("level", nodes, "", ambient);
    return w.bytes();
}

// Mesh bodies made from code after a load read their own records: each read its bundle's whole reference
// table again, the square of the level. A file rewritten since is read afresh, as a full read gives it.
TEST_F(PhysicsCollisionShapeTest, MeshShapesAfterALoadReadOnlyTheirOwnRecords)
{
    const unsigned int meshes = 300;
    // A directory of this test's own, which hides the fixture's member of the same name.
    gameplay::test::TempDir files;
    const std::string level = meshLevel(meshes, 1.0f);
    files.write("res/level.gpb", level);
    Scene* scene = Scene::load("res/level.gpb");
    ASSERT_NE(scene, nullptr) << log.text();

    // Taken once the scene has loaded, so that only the reads made for the shapes are counted.
    const uint64_t before = gameplay::test::bytesReadByProcess();
    // Node n0 is left out and gets its first shape after the first rewrite.
    for (unsigned int i = 1; i < meshes; ++i)
    {
        Node* node = scene->findNode(("n" + std::to_string(i)).c_str());
        ASSERT_NE(shapeFor(node, definitionOf(node, "shape = MESH")), nullptr) << i << log.text();
    }
    // A few blocks of the file per body, whatever the size of its table.
    EXPECT_LE(gameplay::test::bytesReadByProcess() - before, 2 * level.size() + meshes * 32 * 1024);
    EXPECT_EQ(log.text(), "");

    struct Rewrite
    {
        const char* what;
        std::string bytes;
        const char* node;
        // The x of the second vertex of the mesh the body reads.
        float x;
    };
    // The first rewrite adds a mesh, so the table grows and the records move; a place remembered
    // from before would be wrong. In the second, entry 1 gets the id of n5's mesh with a record
    // scaled by 3, while entry 5 stays as it was: a search from the start gives 3, the remembered
    // place would give 1.
    const Rewrite rewrites[] = {
        {"the same records at other places, twice the size", meshLevel(meshes + 1, 2.0f), "n0", 2.0f},
        // A full read finds the earlier entry first; the places found before would give the later.
        {"an earlier entry given the id of n5's mesh, over a record three times the size: the file's size, header "
         "and n5's entry as they were",
         meshLevel(meshes, 1.0f, 1, 5, 3.0f), "n5", 3.0f},
    };
    for (const Rewrite& rewrite : rewrites)
    {
        SCOPED_TRACE(rewrite.what);
        // The scene stays as it was first loaded; only the file under it changes, so the new
        // values can come only from reading the file again.
        files.rewrite("res/level.gpb", rewrite.bytes);
        Node* node = scene->findNode(rewrite.node);
        PhysicsCollisionShape* shape = shapeFor(node, definitionOf(node, "shape = MESH"));
        ASSERT_NE(shape, nullptr) << log.text();
        // shapeFor asks for a static shape by default, so there is a mesh interface to read. A
        // dynamic one would be a hull without it.
        const btIndexedMesh& part = static_cast<btTriangleIndexVertexArray*>(PhysicsControllerAccess::meshInterface(shape))
                                        ->getIndexedMeshArray()[0];
        const float* vertices = reinterpret_cast<const float*>(part.m_vertexBase);
        // The fourth float is the x of the second vertex. It is 1 in the unscaled triangle, so the
        // value is the scale of the record that was read: 2 for the first rewrite and 3 for the
        // second.
        EXPECT_EQ(vertices[3], rewrite.x);
    }
    // The scene goes first; the shapes stay with the fixture and are released in TearDown.
    scene->release();
}

}
