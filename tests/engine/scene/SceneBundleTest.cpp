/*
 * Writes bundles with BundleWriter, reads them back through Bundle, and compares the resulting
 * scenes, nodes and meshes, and the log, with what was written. A typical test builds records,
 * opens their bytes, loads, and then checks; many release the bundle before looking at the result,
 * since what a load returns outlives it. A successful load gives the caller a reference to
 * release, while nodes found by searching a scene are borrowed and last only as long as something
 * holds them. Failing records must give null and an exact list of errors. The large tests load
 * thousands of records that share nodes, joints or meshes and check the structure that comes out,
 * with one of them also bounding the stream's seeks.
 */
#include "graphics/Mesh.h"
#include "graphics/MeshPart.h"
#include "physics/PhysicsCollisionShape.h"
#include "scene/Bundle.h"
#include "scene/Camera.h"
#include "scene/Joint.h"
#include "scene/Light.h"
#include "scene/MeshSkin.h"
#include "scene/Model.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include "BundleBytes.h"
#include "BundleWriter.h"
#include "CountingStream.h"
#include "HostileBundles.h"
#include "LogCapture.h"
#include "MathExpect.h"
#include "PhysicsFixture.h"
#include "Props.h"
#include "SceneIds.h"
#include "Shapes.h"
#include "SkinFixture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Scenes, nodes, cameras, lights, models and meshes written with the bundle
// writer and read back by the engine. There is no GL context here: meshes
// get no buffers, and bundles have no material file, so models get no
// materials (those are drawn in the GL tests).

using gameplay::Bundle;
using gameplay::BundleWriter;
using gameplay::Camera;
using gameplay::Light;
using gameplay::Mesh;
using gameplay::MeshPart;
using gameplay::Model;
using gameplay::Node;
using gameplay::Quaternion;
using gameplay::Scene;
using gameplay::Vector3;
using gameplay::VertexFormat;
using gameplay::test::LogCapture;
using gameplay::test::TempDir;
namespace models = gameplay::models;
using Strings = std::vector<std::string>;

namespace
{

// The three channels differ, so two of them read in the wrong order would show in the round trip,
// which expects (0.1, 0.2, 0.3) back.
const float AMBIENT[3] = {0.1f, 0.2f, 0.3f};

using gameplay::test::fromBytes;
using gameplay::test::node;
using gameplay::test::topLevelIds;

// The record comes in by value, so the caller's copy stays as it was and calls can be nested
// inside a list of children. The mesh is named by id alone: nothing here checks that the bundle
// has such a mesh, and one test relies on that by naming a mesh that does not exist.
BundleWriter::Node withModel(BundleWriter::Node n, const std::string& mesh)
{
    n.model.mesh = mesh;
    return n;
}

// Sets the type and leaves the other camera fields at the writer's defaults. That is enough for
// the tests that ask which node's camera is active and not what it sees.
BundleWriter::Node withCamera(BundleWriter::Node n)
{
    n.camera.type = BundleWriter::PERSPECTIVE;
    return n;
}

// Overwrites the record's whole matrix, so a transform set on it earlier is lost and not combined
// with this one.
BundleWriter::Node moved(BundleWriter::Node n, const models::Transform& t)
{
    t.toMatrix(n.transform);
    return n;
}

// Lists the direct children in sibling order, without going deeper, so comparing the result checks
// both membership and order. The parent is used unchecked and must not be null.
std::vector<std::string> childIds(Node* parent)
{
    std::vector<std::string> ids;
    for (Node* n = parent->getFirstChild(); n; n = n->getNextSibling())
        ids.push_back(n->getId());
    return ids;
}

// Both members are built afresh for each test, so no messages or files carry over from one test to
// the next. Within a test the log keeps adding up, which is why loops that compare exact errors
// clear it for each row.
class SceneBundleTest : public ::testing::Test
{
protected:
    LogCapture log;
    TempDir files;
};

}

// The scene holds both camera types, the three light types and a model, some nested and some at
// the top level. Values are set apart from each other so that fields read in the wrong order would
// show, and nodes without a light or camera are checked for null.
TEST_F(SceneBundleTest, ASceneRoundTripsWithItsNodesCamerasLightsAndModels)
{
    BundleWriter w;
    w.addMesh("box", models::box(models::Vec3(1, 2, 3), models::Color(1, 0, 0)).toRecord());

    BundleWriter::Node eye = node("eye");
    eye.camera.type = BundleWriter::PERSPECTIVE;
    eye.camera.fieldOfView = 50;
    eye.camera.aspectRatio = 1.5f;
    eye.camera.nearPlane = 0.5f;
    eye.camera.farPlane = 80;
    BundleWriter::Node map = node("map");
    map.camera.type = BundleWriter::ORTHOGRAPHIC;
    map.camera.zoomX = 20;
    map.camera.zoomY = 10;
    BundleWriter::Node sun = node("sun");
    sun.light.type = BundleWriter::DIRECTIONAL;
    // Changes the green channel alone. The check further down expects (1, 0.5, 1), so it also
    // covers the other two channels, which keep the writer's default of 1.
    sun.light.color[1] = 0.5f;
    BundleWriter::Node lamp = node("lamp");
    lamp.light.type = BundleWriter::POINT;
    lamp.light.range = 7;
    BundleWriter::Node spot = node("spot");
    spot.light.type = BundleWriter::SPOT;
    spot.light.range = 9;
    spot.light.innerAngle = 0.25f;
    spot.light.outerAngle = 0.75f;
    // The scale applies first, then the rotation, then the translation. In this order the
    // translation column stays (1, 2, 3), and with a uniform scale the matrix splits back into the
    // same three parts, which the checks on the root node compare one at a time.
    const models::Transform placement = models::Transform::translation(models::Vec3(1, 2, 3)) *
                                        models::Transform::rotationZ(0.5f) *
                                        models::Transform::scale(models::Vec3(2, 2, 2));
    BundleWriter::Node root = moved(node("root", {eye, map, withModel(node("thing"), "box")}), placement);
    // The active camera is named by a node that sits under root and not at the top level, so
    // finding it takes a search through the nested nodes.
    w.addScene("level", {root, sun, lamp, spot}, "eye", AMBIENT);

    Bundle* bundle = fromBytes(w.bytes());
    ASSERT_NE(bundle, nullptr);
    Scene* scene = bundle->loadScene();
    // Released before the scene is looked at, so the checks below also show that the loaded nodes,
    // cameras and meshes do not need the bundle to stay alive.
    bundle->release();
    ASSERT_NE(scene, nullptr) << log.text();
    EXPECT_TRUE(log.messages().empty()) << log.text();

    EXPECT_STREQ(scene->getId(), "level");
    EXPECT_EQ(topLevelIds(scene), (Strings{"root", "sun", "lamp", "spot"}));
    Node* rootNode = scene->findNode("root");
    EXPECT_EQ(childIds(rootNode), (Strings{"eye", "map", "thing"}));
    gameplay::test::expectVector(Vector3(2, 2, 2), rootNode->getScale());
    gameplay::test::expectVector(Vector3(1, 2, 3), rootNode->getTranslation());
    Quaternion expected;
    Quaternion::createFromAxisAngle(Vector3(0, 0, 1), 0.5f, &expected);
    // A quaternion and its negative stand for the same rotation, and splitting a matrix may give
    // either. The absolute dot product of two unit quaternions is 1 when they turn alike, so the
    // sign does not matter. Here the expected one is about (0, 0, 0.247, 0.969), the sine and
    // cosine of half of 0.5.
    EXPECT_NEAR(std::fabs(expected.x * rootNode->getRotation().x + expected.y * rootNode->getRotation().y +
                          expected.z * rootNode->getRotation().z + expected.w * rootNode->getRotation().w),
                1.0f, 1e-5f);

    Camera* perspective = scene->findNode("eye")->getCamera();
    ASSERT_NE(perspective, nullptr);
    EXPECT_EQ(perspective->getCameraType(), Camera::PERSPECTIVE);
    EXPECT_EQ(perspective->getFieldOfView(), 50.0f);
    EXPECT_EQ(perspective->getAspectRatio(), 1.5f);
    EXPECT_EQ(perspective->getNearPlane(), 0.5f);
    EXPECT_EQ(perspective->getFarPlane(), 80.0f);
    EXPECT_EQ(scene->getActiveCamera(), perspective);
    Camera* orthographic = scene->findNode("map")->getCamera();
    ASSERT_NE(orthographic, nullptr);
    EXPECT_EQ(orthographic->getCameraType(), Camera::ORTHOGRAPHIC);
    EXPECT_EQ(orthographic->getZoomX(), 20.0f);
    EXPECT_EQ(orthographic->getZoomY(), 10.0f);

    Light* directional = scene->findNode("sun")->getLight();
    ASSERT_NE(directional, nullptr);
    EXPECT_EQ(directional->getLightType(), Light::DIRECTIONAL);
    gameplay::test::expectVector(Vector3(1, 0.5f, 1), directional->getColor(), 0);
    EXPECT_EQ(scene->findNode("lamp")->getLight()->getLightType(), Light::POINT);
    EXPECT_EQ(scene->findNode("lamp")->getLight()->getRange(), 7.0f);
    Light* spotLight = scene->findNode("spot")->getLight();
    EXPECT_EQ(spotLight->getLightType(), Light::SPOT);
    EXPECT_EQ(spotLight->getRange(), 9.0f);
    EXPECT_EQ(spotLight->getInnerAngle(), 0.25f);
    EXPECT_EQ(spotLight->getOuterAngle(), 0.75f);
    EXPECT_EQ(scene->findNode("root")->getLight(), nullptr);
    EXPECT_EQ(scene->findNode("root")->getCamera(), nullptr);

    Model* model = scene->findNode("thing")->getModel();
    ASSERT_NE(model, nullptr);
    Mesh* mesh = model->getMesh();
    EXPECT_STREQ(mesh->getUrl(), "b.gpb#box");
    // A box has 8 corners, but each of its 6 faces has 4 vertices of its own, which gives 24. Two
    // triangles a face make the 36 indices below, and a vertex of 12 floats takes 48 bytes.
    EXPECT_EQ(mesh->getVertexCount(), 24u);
    EXPECT_EQ(mesh->getVertexSize(), (3u + 3 + 4 + 2) * 4);
    ASSERT_EQ(mesh->getPartCount(), 1u);
    EXPECT_EQ(mesh->getPart(0)->getIndexCount(), 36u);
    EXPECT_EQ(mesh->getPart(0)->getIndexFormat(), Mesh::INDEX16);
    // The box is centred on the origin, so a size of (1, 2, 3) reaches half of that to either
    // side: 0.5, 1 and 1.5. The tolerance of 0 asks for the exact floats.
    gameplay::test::expectVector(Vector3(-0.5f, -1, -1.5f), mesh->getBoundingBox().min, 0);
    gameplay::test::expectVector(Vector3(0.5f, 1, 1.5f), mesh->getBoundingBox().max, 0);
    EXPECT_EQ(model->getMaterial(), nullptr) << "no material file beside the bundle";

    gameplay::test::expectVector(Vector3(0.1f, 0.2f, 0.3f), scene->getAmbientColor(), 0);
    scene->release();
}

// One mesh is read in two ways: as a Mesh through an open bundle, and as raw MeshData through its
// url. The bundle needs a real file for the second way, because readMeshData is given a path and
// opens it without the Bundle object, which has been released by then.
TEST_F(SceneBundleTest, MeshRecordsRoundTripThroughLoadMeshAndReadMeshData)
{
    BundleWriter w;
    BundleWriter::Mesh mesh;
    // An element of a usage no shader knows keeps its bytes in the vertex.
    mesh.elements = {{VertexFormat::POSITION, 3}, {99, 2}, {VertexFormat::TEXCOORD7, 1}};
    // Four vertices of 3 + 2 + 1 = 6 floats each, so 24 floats in all and 24 bytes a vertex. The
    // values run from 0 to 23 without repeats, so a shifted or missing element would show in the
    // byte comparison at the end.
    for (int i = 0; i < 4 * 6; ++i)
        mesh.vertices.push_back(static_cast<float>(i));
    // The bounds disagree with the vertices on purpose of the check: no vertex value is negative,
    // and x reaches 18, not 5. Reading -4 and 5 back shows that the bounds come from the record
    // and are not worked out from the positions.
    mesh.boundsMin[2] = -4;
    mesh.boundsMax[0] = 5;
    mesh.sphereCenter[1] = 1;
    mesh.sphereRadius = 6;
    // Between them the rows use the three index formats and five primitive types, and one part has
    // no indices at all. The same table serves as the expectation after loading, matched by
    // position, so the parts must be added in this order.
    const struct
    {
        uint32_t primitive;
        uint32_t format;
        std::vector<uint32_t> indices;
    } parts[] = {{BundleWriter::TRIANGLES, BundleWriter::INDEX8, {0, 1, 2}},
                 {BundleWriter::TRIANGLE_STRIP, BundleWriter::INDEX16, {3, 2, 1, 0}},
                 {BundleWriter::LINES, BundleWriter::INDEX32, {0, 3}},
                 {BundleWriter::LINE_STRIP, BundleWriter::INDEX16, {}},
                 {BundleWriter::POINTS, BundleWriter::INDEX8, {3}}};
    for (const auto& p : parts)
    {
        BundleWriter::MeshPart part;
        part.primitiveType = p.primitive;
        part.indexFormat = p.format;
        part.indices = p.indices;
        mesh.parts.push_back(part);
    }
    w.addMesh("parts", mesh);
    BundleWriter::Mesh whole = gameplay::test::triangleMesh();
    // With no parts the mesh draws its vertices directly, so what is checked after loading is the
    // mesh's own primitive type and a part count of 0.
    whole.parts.clear();
    w.addMesh("whole", whole);
    files.write("m.gpb", w.bytes());

    Bundle* bundle = Bundle::create("m.gpb");
    ASSERT_NE(bundle, nullptr);
    Mesh* loaded = bundle->loadMesh("parts");
    ASSERT_NE(loaded, nullptr) << log.text();
    EXPECT_STREQ(loaded->getUrl(), "m.gpb#parts");
    EXPECT_EQ(loaded->getVertexSize(), 24u);
    EXPECT_EQ(loaded->getVertexCount(), 4u);
    ASSERT_EQ(loaded->getVertexFormat().getElementCount(), 3u);
    // No enumerator has the value 99, so the usage is compared as a number.
    EXPECT_EQ(static_cast<unsigned int>(loaded->getVertexFormat().getElement(1).usage), 99u);
    EXPECT_EQ(loaded->getBoundingBox().min.z, -4.0f);
    EXPECT_EQ(loaded->getBoundingBox().max.x, 5.0f);
    EXPECT_EQ(loaded->getBoundingSphere().center.y, 1.0f);
    EXPECT_EQ(loaded->getBoundingSphere().radius, 6.0f);
    ASSERT_EQ(loaded->getPartCount(), 5u);
    for (unsigned int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(static_cast<uint32_t>(loaded->getPart(i)->getPrimitiveType()), parts[i].primitive);
        EXPECT_EQ(static_cast<uint32_t>(loaded->getPart(i)->getIndexFormat()), parts[i].format);
        EXPECT_EQ(loaded->getPart(i)->getIndexCount(), parts[i].indices.size());
    }
    loaded->release();

    Mesh* withoutParts = bundle->loadMesh("whole");
    ASSERT_NE(withoutParts, nullptr);
    EXPECT_EQ(withoutParts->getPartCount(), 0u);
    EXPECT_EQ(withoutParts->getPrimitiveType(), Mesh::TRIANGLES);
    withoutParts->release();
    bundle->release();

    // The raw data holds exactly what was written.
    Bundle::MeshData* data = Bundle::readMeshData("m.gpb#parts");
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->vertexCount, 4u);
    EXPECT_EQ(std::memcmp(data->vertexData, mesh.vertices.data(), mesh.vertices.size() * sizeof(float)), 0);
    ASSERT_EQ(data->parts.size(), 5u);
    // The index data is looked at byte by byte, with the low byte first. The strip's first 16-bit
    // index, 3, is stored as 3, 0, so byte 0 is 3. In the 32-bit part the index 0 fills bytes 0 to
    // 3, which puts the low byte of the second index at byte 4.
    EXPECT_EQ(data->parts[1]->indexData[0], 3);
    EXPECT_EQ(data->parts[2]->indexData[4], 3) << "the second 32-bit index";
    EXPECT_EQ(data->parts[3]->indexData, nullptr);
    // MeshData is a plain object owned by the caller: it is deleted, not released as the meshes
    // are.
    delete data;
    EXPECT_TRUE(log.messages().empty()) << log.text();
}

// Each row spoils one thing in an otherwise sound triangle, so the error can only come from that
// change. The triangle has 3 vertices of 12 bytes, which is where the numbers in the messages come
// from: cut to 2 floats, its vertex data is 8 bytes and holds no whole vertex.
TEST_F(SceneBundleTest, UnsoundMeshRecordsFailWithTheirMessages)
{
    struct Row
    {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; each edits the
        // fresh mesh it is handed.
        void (*change)(BundleWriter::Mesh&);
        // The text after the "readMeshData -- " prefix, which the loop adds.
        const char* error;
    };
    const Row rows[] = {
        {"no elements", [](BundleWriter::Mesh& m) { m.elements.clear(); },
         "Failed to load mesh data; invalid vertex element count (must be greater than 0)."},
        {"element of size 0", [](BundleWriter::Mesh& m) { m.elements.push_back({VertexFormat::NORMAL, 0}); },
         "Unsupported size (0) of vertex element 1; it must be 1 to 4."},
        {"element of size 5", [](BundleWriter::Mesh& m) { m.elements[0].size = 5; },
         "Unsupported size (5) of vertex element 0; it must be 1 to 4."},
        {"no vertex bytes", [](BundleWriter::Mesh& m) { m.vertices.clear(); },
         "Failed to load mesh data; invalid vertex byte count of 0."},
        {"less than one vertex", [](BundleWriter::Mesh& m) { m.vertices.resize(2); },
         "Failed to load mesh data; vertex byte count 8 holds no whole vertex of 12 bytes."},
        {"primitive type 2", [](BundleWriter::Mesh& m) { m.parts[0].primitiveType = 2; },
         "Unsupported primitive type (2) for mesh part with index 0."},
        {"primitive type 6", [](BundleWriter::Mesh& m) { m.parts[0].primitiveType = 6; },
         "Unsupported primitive type (6) for mesh part with index 0."},
        {"index format 5124", [](BundleWriter::Mesh& m) { m.parts[0].indexFormat = 5124; },
         "Unsupported index format for mesh part with index 0."},
        {"8-bit index past the vertices", [](BundleWriter::Mesh& m) {
             m.parts[0].indexFormat = BundleWriter::INDEX8;
             // Valid indices for 3 vertices are 0 to 2, so 3 is the smallest value that must be
             // refused.
             m.parts[0].indices[1] = 3;
         },
         "Index 3 of mesh part with index 0 names no vertex; the mesh has 3."},
        {"16-bit index past the vertices", [](BundleWriter::Mesh& m) { m.parts[0].indices[2] = 0xFFFF; },
         "Index 65535 of mesh part with index 0 names no vertex; the mesh has 3."},
        {"32-bit index past the vertices", [](BundleWriter::Mesh& m) {
             // A copy of the sound part is added and the copy is spoiled, so part 0 passes and the
             // message must name part 1.
             m.parts.push_back(m.parts[0]);
             m.parts[1].indexFormat = BundleWriter::INDEX32;
             // The largest 32-bit value. It must be compared as it is: a check that added one
             // first would wrap to 0 and let it through.
             m.parts[1].indices[0] = 0xFFFFFFFFu;
         },
         "Index 4294967295 of mesh part with index 1 names no vertex; the mesh has 3."},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        log.clear();
        BundleWriter::Mesh mesh = gameplay::test::triangleMesh();
        row.change(mesh);
        BundleWriter w;
        w.addMesh("m", mesh);
        Bundle* bundle = fromBytes(w.bytes());
        // Opening succeeds even for the unsound meshes, since the record is not judged until
        // loadMesh reads it.
        ASSERT_NE(bundle, nullptr);
        EXPECT_EQ(bundle->loadMesh("m"), nullptr);
        // The whole list is compared, in order: first the reader's reason, then loadMesh naming
        // the mesh. An extra or repeated message fails the row as well.
        EXPECT_EQ(log.errors(), (Strings{std::string("readMeshData -- ") + row.error,
                                         "loadMesh -- Failed to load mesh data for mesh 'm'."}));
        bundle->release();
    }
}

TEST_F(SceneBundleTest, NodeKindsThatCannotBeReadFailTheLoad)
{
    struct Row
    {
        const char* what;
        BundleWriter::Node node;
        Strings errors;
    };
    BundleWriter::Node strange = node("n");
    strange.type = 7;
    const Row rows[] = {
        {"a type of no kind", strange, {"readNode -- Unsupported node type (7) for node 'n'."}},
        {"a nested one", node("top", {node("mid", {strange})}), {"readNode -- Unsupported node type (7) for node 'n'."}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        log.clear();
        BundleWriter w;
        // A sound node comes first, so the scene already holds something when the second record
        // fails, and the load must clean up after itself.
        w.addScene("s", {node("first"), row.node}, "", AMBIENT);
        Bundle* bundle = fromBytes(w.bytes());
        ASSERT_NE(bundle, nullptr);
        EXPECT_EQ(bundle->loadScene(), nullptr);
        EXPECT_EQ(log.errors(), row.errors);
        EXPECT_EQ(Scene::getScene("s"), nullptr) << "the failed scene is released";
        bundle->release();
    }
}

TEST_F(SceneBundleTest, NodeRecordsNestAtMostSixtyFourDeep)
{
    for (unsigned int depth : {Bundle::MAX_NODE_DEPTH, Bundle::MAX_NODE_DEPTH + 1})
    {
        SCOPED_TRACE(depth);
        log.clear();
        BundleWriter::Node chain = node("n" + std::to_string(depth));
        // Builds from the inside out: the deepest node is made first and each pass wraps it in a
        // parent with a lower number, down to n1 at the top. At depth 65 the innermost is n65, the
        // first one past the limit. The unsigned counter stops at 0 and so does not wrap.
        for (unsigned int i = depth - 1; i >= 1; --i)
            chain = node("n" + std::to_string(i), {chain});
        BundleWriter w;
        w.addScene("s", {chain}, "", AMBIENT);
        Bundle* bundle = fromBytes(w.bytes());
        ASSERT_NE(bundle, nullptr);
        Scene* scene = bundle->loadScene();
        if (depth == Bundle::MAX_NODE_DEPTH)
        {
            ASSERT_NE(scene, nullptr) << log.text();
            EXPECT_NE(scene->findNode("n64"), nullptr);
            scene->release();
        }
        else
        {
            EXPECT_EQ(scene, nullptr);
            // The nodes n1 to n64 are within the limit, so the error names n65 alone, and the load
            // gives no partial scene.
            EXPECT_EQ(log.errors(), Strings{"readNode -- Node 'n65' is nested more than 64 levels deep in bundle "
                                            "'b.gpb'."});
        }
        bundle->release();
    }
}

TEST_F(SceneBundleTest, TheActiveCameraIsTheNamedNodesOrTheFirstAddedOne)
{
    struct Row
    {
        const char* activeCamera;
        // The third row is the one to watch: naming a node that exists but has no camera clears
        // the active camera, whereas naming a node that does not exist leaves the one set while
        // nodes were added.
        const char* expected; // the node whose camera is active; "" for none
    };
    const Row rows[] = {
        {"", "first"},         // no string: the first node added with a camera
        {"second", "second"},  // written as "#second"
        {"plain", ""},         // a node without a camera leaves none
        {"missing", "first"},  // no such node: unchanged
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.activeCamera);
        BundleWriter w;
        w.addScene("s", {node("plain"), withCamera(node("first")), withCamera(node("second"))}, row.activeCamera,
                   AMBIENT);
        Bundle* bundle = fromBytes(w.bytes());
        ASSERT_NE(bundle, nullptr);
        Scene* scene = bundle->loadScene("s");
        ASSERT_NE(scene, nullptr) << log.text();
        Node* expected = row.expected[0] ? scene->findNode(row.expected) : nullptr;
        EXPECT_EQ(scene->getActiveCamera(), expected ? expected->getCamera() : nullptr);
        scene->release();
        bundle->release();
    }

    // Strings that are no reference ("#" alone, no "#") leave the camera addNode made active.
    for (const char* text : {"#", "first"})
    {
        SCOPED_TRACE(text);
        BundleWriter w;
        // The record is written field by field because addScene puts the "#" in front of the name
        // itself. The order is the one the reader expects: node count, that many nodes, the active
        // camera string, then three ambient floats. A count that did not match would make the
        // reader take the wrong bytes for the string.
        w.beginObject("s", BundleWriter::SCENE);
        w.writeUint(1);
        w.addNode(withCamera(node("first")));
        w.writeString(text);
        for (float c : AMBIENT)
            w.writeFloat(c);
        Bundle* bundle = fromBytes(w.bytes());
        ASSERT_NE(bundle, nullptr);
        Scene* scene = bundle->loadScene();
        ASSERT_NE(scene, nullptr) << log.text();
        EXPECT_EQ(scene->getActiveCamera(), scene->findNode("first")->getCamera());
        scene->release();
        bundle->release();
    }
    EXPECT_TRUE(log.messages().empty()) << log.text();
}

// The child record of "car" named "wheel" describes a node the scene has:
// that node moves, and the record (whose model names a mesh that does not
// exist) is only parsed.
TEST_F(SceneBundleTest, AChildAlreadyInTheSceneIsReparentedAndItsRecordSkipped)
{
    BundleWriter w;
    w.addNode(node("car", {withModel(node("wheel", {node("hub")}), "no-such-mesh"), node("seat")}));
    Bundle* bundle = fromBytes(w.bytes());
    ASSERT_NE(bundle, nullptr);

    Scene* scene = Scene::create("s");
    Node* wheel = scene->addNode("wheel");
    // The record gives wheel no such offset, so finding x still 5 after the load shows that the
    // scene's node was kept and that the record's transform was not applied to it.
    wheel->setTranslation(5, 0, 0);
    scene->addNode("other");
    Node* car = bundle->loadNode("car", scene);
    ASSERT_NE(car, nullptr) << log.text();
    EXPECT_TRUE(log.messages().empty()) << log.text();
    EXPECT_EQ(childIds(car), (Strings{"wheel", "seat"}));
    EXPECT_EQ(car->getFirstChild(), wheel);
    EXPECT_EQ(wheel->getTranslation().x, 5.0f);
    EXPECT_EQ(wheel->getFirstChild(), nullptr) << "the skipped record made no hub";
    EXPECT_EQ(wheel->getModel(), nullptr);
    // Taking wheel out of the top level leaves "other" alone there. The loaded car is not in the
    // list either: loadNode looks in the scene for nodes to reuse but does not add its result.
    EXPECT_EQ(topLevelIds(scene), Strings{"other"});
    // One reference each: wheel passed from the scene to car, and car is held by the caller. A
    // count of 2 would mean that the move kept a reference it should have dropped.
    EXPECT_EQ(wheel->getRefCount(), 1u);
    EXPECT_EQ(car->getRefCount(), 1u);

    // Asked for a node the scene has, the scene's node comes back and nothing is read.
    Node* other = bundle->loadNode("other", scene);
    EXPECT_EQ(other, scene->findNode("other"));
    // The scene holds one reference and the caller was given another, so this result must be
    // released like a freshly loaded node.
    EXPECT_EQ(other->getRefCount(), 2u);
    other->release();

    car->release();
    scene->release();
    bundle->release();
}

TEST_F(SceneBundleTest, AFailedLoadPutsTheMovedNodesBackAndReleasesWhatItBuilt)
{
    BundleWriter::Node broken = node("seat");
    // The broken record is the last child, so wheel and door have already been moved under the new
    // car when the light fails, and there is something to undo.
    broken.light.type = 9;
    BundleWriter w;
    w.addNode(node("car", {node("wheel"), node("door"), broken}));
    Bundle* bundle = fromBytes(w.bytes());
    ASSERT_NE(bundle, nullptr);

    Scene* scene = Scene::create("s");
    Node* frame = scene->addNode("frame");
    Node* wheel = Node::create("wheel");
    frame->addChild(wheel);
    // The parent holds its own reference after addChild. Dropping the one from create leaves a
    // count of 1, which the check after the failed load relies on.
    wheel->release();
    Node* door = scene->addNode("door");
    scene->addNode("last");

    EXPECT_EQ(bundle->loadNode("car", scene), nullptr);
    EXPECT_EQ(log.errors(), Strings{"readLight -- Unsupported light type (9) in bundle 'b.gpb'."});
    EXPECT_EQ(wheel->getParent(), frame);
    EXPECT_EQ(door->getScene(), scene);
    EXPECT_EQ(door->getParent(), nullptr);
    EXPECT_EQ(topLevelIds(scene), (Strings{"frame", "last", "door"})) << "back, at the end of the list";
    EXPECT_EQ(wheel->getRefCount(), 1u);
    EXPECT_EQ(door->getRefCount(), 1u);
    scene->release();
    bundle->release();
}

TEST_F(SceneBundleTest, ARecordThatContainsItsOwnNodeFails)
{
    // The nested record's reference reuses the id of the record around it.
    BundleWriter w;
    w.addNode(node("a", {node("b", {node("a")})}));
    Bundle* bundle = fromBytes(w.bytes());
    ASSERT_NE(bundle, nullptr);
    // When the inner record is reached, "a" is already being built. Using that node as a child of
    // "b" would make it its own descendant, a loop that walks of the tree could not leave, so the
    // load fails instead.
    EXPECT_EQ(bundle->loadNode("a"), nullptr);
    EXPECT_EQ(log.errors(), Strings{"readNode -- Node 'a' cannot be a child of 'b': its record contains that one in "
                                    "bundle 'b.gpb'."});
    bundle->release();
}

namespace
{

// A suite of its own, because googletest wants one fixture class per suite. The physics fixture
// also supplies the files used below, but the log is made inside the test.
class SceneBundlePhysicsTest : public gameplay::test::PhysicsFixture
{
};

}

// Physics builds mesh shapes from the mesh's url, which the bundle reader sets.
TEST_F(SceneBundlePhysicsTest, AMeshFromABundleGivesAMeshCollisionShape)
{
    BundleWriter w;
    w.addNode(withModel(node("rock"), "rockMesh"));
    w.addMesh("rockMesh", models::rock(2, 5, models::Color()).toRecord());
    // The file lies in a subfolder, and the mesh's url must keep that path. The node record comes
    // before the mesh it names, so the mesh has to be found by id and not among records already
    // read.
    files.write("res/rocks.gpb", w.bytes());
    Bundle* bundle = Bundle::create("res/rocks.gpb");
    ASSERT_NE(bundle, nullptr);
    Node* rock = bundle->loadNode("rock");
    bundle->release();
    ASSERT_NE(rock, nullptr);
    Mesh* mesh = rock->getModel()->getMesh();
    EXPECT_STREQ(mesh->getUrl(), "res/rocks.gpb#rockMesh");

    // Started after the load, so it collects only what making the collision shape logs.
    LogCapture log;
    EXPECT_NE(rock->setCollisionObject(gameplay::PhysicsCollisionObject::RIGID_BODY,
                                       gameplay::PhysicsCollisionShape::mesh(mesh)),
              nullptr)
        << log.text();
    EXPECT_TRUE(log.errors().empty()) << log.text();
    rock->release();
}

// 2,000 skins naming the bottom of a chain of 2,000 joint records (about
// 600 KB): the chain's parent ids are followed once for the whole load, not
// once per skin, so the reads stay in proportion to the file.
TEST_F(SceneBundleTest, SkinsOnOneLongJointChainFollowItsParentIdsOnce)
{
    const unsigned int chain = 2000;
    const unsigned int skins = 2000;
    // The stream writes into these counts, so they must outlive it.
    gameplay::test::StreamCounts counts;
    Bundle* bundle = Bundle::create(new gameplay::test::CountingStream(gameplay::test::jointChainBundle(chain, skins),
                                                                      &counts),
                                    "c.gpb");
    ASSERT_NE(bundle, nullptr);
    // Opening the bundle seeks as well. Starting again from 0 leaves the seeks of the load alone
    // to be measured.
    counts.seeks = 0;
    Scene* scene = bundle->loadScene();
    bundle->release();
    ASSERT_NE(scene, nullptr) << log.text();
    EXPECT_EQ(log.text(), "");
    // The limit is 10 seeks per record, 40,000 here. Following the chain again for each skin would
    // take about 2,000 times 2,000, or 4 million, so the limit tells the two apart with plenty of
    // room and does not depend on the machine's speed.
    EXPECT_LT(counts.seeks, 10u * (chain + skins));

    gameplay::Joint* bottom = nullptr;
    for (unsigned int i = 0; i < skins; ++i)
    {
        Node* skinned = scene->findNode(("n" + std::to_string(i)).c_str(), false);
        ASSERT_NE(skinned, nullptr);
        gameplay::MeshSkin* skin = skinned->getModel()->getSkin();
        ASSERT_NE(skin->getJoint(0u), nullptr);
        if (!bottom)
            bottom = skin->getJoint(0u);
        EXPECT_EQ(skin->getJoint(0u), bottom) << "one joint node for every skin";
        EXPECT_EQ(skin->getRootJoint(), bottom);
    }
    EXPECT_STREQ(bottom->getId(), gameplay::test::chainJoint(chain - 1).c_str());
    scene->release();
}

// Skins naming eight joints each of a large tree: every skin binds the tree's
// own joints, its root the tree's root. At the bench's full size (5,000 skins
// over 20,101 joints, 5.7 MB) the load once told the scene's index of the
// root's leaving once per skin, 23 s; and a walk of the scene entered the
// shared skeleton once per skin, 100 million nodes: it meets each node once.
TEST_F(SceneBundleTest, ManySkinsOverALargeTreeBindItsJoints)
{
    struct Row
    {
        unsigned int branches, leaves, skins;
        // Skins whose joints are checked: all, or every so many.
        unsigned int checkEvery;
    };
    const unsigned int joints = 8;
    // The first tree has 1 + 50 + 50 * 40 = 2,051 joints and has every skin checked. The second
    // has 20,101 and checks every 97th of its 5,000 skins, 52 in all, since each check searches
    // the tree for several joints.
    for (const Row& row : {Row{50, 40, 400, 1}, Row{100, 200, 5000, 97}})
    {
        SCOPED_TRACE(row.skins);
        Bundle* bundle =
            fromBytes(gameplay::test::skinnedTreeBundle(row.branches, row.leaves, row.skins, joints));
        ASSERT_NE(bundle, nullptr);
        Scene* scene = bundle->loadScene();
        bundle->release();
        ASSERT_NE(scene, nullptr) << log.text();
        EXPECT_EQ(log.text(), "");

        gameplay::Joint* root = nullptr;
        for (unsigned int i = 0; i < row.skins; i += row.checkEvery)
        {
            Node* skinned = scene->findNode(("n" + std::to_string(i)).c_str(), false);
            ASSERT_NE(skinned, nullptr);
            gameplay::MeshSkin* skin = skinned->getModel()->getSkin();
            ASSERT_EQ(skin->getJointCount(), joints);
            // The first skin looked at supplies the root, and the later ones are held against it.
            // Equal ids would not be enough: the pointers must match, or skins would be bound to
            // copies of the skeleton.
            root = root ? root : skin->getJoint(0u);
            ASSERT_NE(root, nullptr);
            EXPECT_EQ(skin->getRootJoint(), root) << i;
            for (unsigned int t = 0; t < joints; ++t)
            {
                const std::string id = gameplay::test::treeSkinJoint(i, t, joints, row.branches, row.leaves);
                gameplay::Joint* joint = skin->getJoint(t);
                ASSERT_NE(joint, nullptr) << i << " " << id;
                EXPECT_EQ(joint->getId(), id);
                // findNode searches below the node it is called on and so would not find the root
                // itself. Joint 0 is therefore compared with the root directly.
                EXPECT_EQ(t == 0 ? root : root->findNode(id.c_str()), joint) << "the tree's own joint " << id;
            }
        }
        EXPECT_STREQ(root->getId(), "r");
        EXPECT_EQ(scene->getNodeCount(), row.skins) << "the skeleton left the top level";

        // One root, the branches, the leaves of all branches, and one node per skin: 2,451 for the
        // first row and 25,101 for the second. Entering the skeleton once for each skin would give
        // over 820,000 in the first row alone.
        const size_t nodes = 1 + row.branches + row.branches * row.leaves + row.skins;
        const gameplay::test::SceneWalks walks = gameplay::test::walkScene(scene);
        EXPECT_EQ(walks.found, nodes);
        EXPECT_EQ(walks.foundNodes, nodes);
        EXPECT_EQ(walks.visited, nodes);
        EXPECT_EQ(walks.visitedNodes, nodes);
        scene->release();
    }
}

// Records that name nodes read before, in the shapes that once cost the
// square of the file or more: each loads whole, each node where the records
// put it last. The sizes are those that took seconds or minutes.
TEST_F(SceneBundleTest, RecordsThatNameNodesReadBeforeLoadWhole)
{
    struct Row
    {
        const char* name;
        std::string bytes;
        // An ASSERT that fails in a check returns from that check only, so the loop below still
        // releases the scene and goes on to the next row.
        void (*check)(Scene* scene);
    };
    const Row rows[] = {
        {"8,000 records passing on a subtree of 8,000 nodes (54 s)", gameplay::test::passAlongBundle(8000, 8000),
         [](Scene* scene) {
             EXPECT_EQ(scene->getNodeCount(), 8000u) << "X went under the first record";
             Node* last = scene->findNode("r7999", false);
             ASSERT_NE(last, nullptr);
             // X has been handed from record to record and ends under the last one with its 8,000
             // children intact, while the record before it is left with none.
             ASSERT_EQ(childIds(last), Strings{"X"});
             EXPECT_EQ(last->getFirstChild()->getChildCount(), 8000u);
             EXPECT_EQ(scene->findNode("r7998", false)->getChildCount(), 0u);
             EXPECT_EQ(scene->findNode("x7999")->getParent(), last->getFirstChild());
         }},
        {"32,000 parents of a child of one id, taken from the one before (16.8 s)",
         gameplay::test::oneChildIdBundle(32000),
         [](Scene* scene) {
             EXPECT_EQ(scene->getNodeCount(), 32000u);
             EXPECT_EQ(childIds(scene->findNode("p31999", false)), Strings{"c"});
             EXPECT_EQ(scene->findNode("p0", false)->getChildCount(), 0u);
         }},
        {"a chain of 16,000 records, each taking the one before (40 s)", gameplay::test::chainByMovesBundle(16000),
         [](Scene* scene) {
             // Every record takes the one before it, so a single top-level node remains, with
             // 15,999 steps down to r0. That is far beyond the 64 levels allowed above: the limit
             // is on how deep records nest in the file, not on the depth of the tree that moves
             // build up.
             EXPECT_EQ(gameplay::test::topLevelIds(scene), Strings{"r15999"});
             unsigned int depth = 0;
             Node* n = scene->getFirstNode();
             for (; n->getFirstChild(); n = n->getFirstChild())
                 ++depth;
             EXPECT_EQ(depth, 15999u);
             EXPECT_STREQ(n->getId(), "r0");
         }},
        {"40,000 skins of one joint, each joining and leaving its list of skins (2.4 s)",
         gameplay::test::jointChainBundle(1, 40000),
         [](Scene* scene) {
             // The joint is not counted at the top level, yet it still reports the scene as its
             // own, since it is reached through the skins that use it.
             EXPECT_EQ(scene->getNodeCount(), 40000u);
             gameplay::Joint* joint = scene->findNode("n0", false)->getModel()->getSkin()->getJoint(0u);
             ASSERT_NE(joint, nullptr);
             EXPECT_EQ(scene->findNode("n39999", false)->getModel()->getSkin()->getJoint(0u), joint);
             EXPECT_EQ(joint->getScene(), scene);
         }},
        {"skeletons shared level after level, 30 levels (exponential)",
         gameplay::test::nestedSkeletonsBundle(30),
         [](Scene* scene) {
             EXPECT_EQ(gameplay::test::topLevelIds(scene), Strings{"s0"});
             const gameplay::test::SceneWalks walks = gameplay::test::walkScene(scene);
             EXPECT_EQ(walks.found, 93u) << "31 skeletons of a joint and two models";
             EXPECT_EQ(walks.foundNodes, 93u);
             EXPECT_EQ(walks.visited, 93u);
             EXPECT_EQ(walks.visitedNodes, 93u);
             Node* deepest = scene->findNode("a30");
             ASSERT_NE(deepest, nullptr);
             EXPECT_EQ(deepest->getScene(), scene);
             // A search that finds nothing cannot stop early, so it has to cover the whole graph.
             // With two ways down at each level, entering a shared skeleton once per route would
             // mean about 2 to the 30th visits, over a billion.
             EXPECT_EQ(scene->findNode("missing"), nullptr);
             EXPECT_EQ(scene->getFirstNode()->getAnimation("missing"), nullptr);
             Node* copy = scene->getFirstNode()->clone();
             std::vector<Node*> copied;
             copy->findNodes("", copied, true, false);
             // The search starts below the copy and leaves the copy itself out, so 31 * 3 - 1 =
             // 92.
             EXPECT_EQ(copied.size(), 92u) << "the copy's own skeletons, once each";
             // The source is in a scene, but its clone has not been added to one, and that must
             // hold down to the deepest skeleton.
             EXPECT_EQ(copy->findNode("a30")->getScene(), nullptr);
             gameplay::test::releaseModels(copy);
             copy->release();
         }},
        {"skeletons shared level after level, 3,000 levels, cloned (14 s)",
         gameplay::test::nestedSkeletonsBundle(3000),
         [](Scene* scene) {
             Node* copy = scene->getFirstNode()->clone();
             std::vector<Node*> copied;
             copy->findNodes("", copied, true, false);
             EXPECT_EQ(copied.size(), 3u * 3001u - 1u) << "the copy's own skeletons, once each";
             // Each copied skin is bound to the copy of its source's joint.
             Node* a = copy->findNode("a2999");
             ASSERT_NE(a, nullptr);
             ASSERT_NE(a->getModel(), nullptr);
             Node* joint = a->getModel()->getSkin()->getJoint(0u);
             ASSERT_NE(joint, nullptr);
             EXPECT_STREQ(joint->getId(), "s3000");
             // The id alone cannot tell the copy's joint from the source's. The two pointer checks
             // do: it is not the node in the scene, and it is the one found through the copy.
             EXPECT_NE(joint, scene->findNode("s3000"));
             EXPECT_EQ(joint, copy->findNode("s3000"));
             gameplay::test::releaseModels(copy);
             copy->release();
         }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Bundle* bundle = fromBytes(row.bytes);
        ASSERT_NE(bundle, nullptr);
        Scene* scene = bundle->loadScene();
        bundle->release();
        ASSERT_NE(scene, nullptr) << log.text();
        EXPECT_EQ(log.text(), "");
        row.check(scene);
        scene->release();
    }
}

// 400 models naming one mesh record share one mesh: what a load builds
// follows the file, not the file times the models.
TEST_F(SceneBundleTest, ModelsNamingOneMeshShareItWithinALoad)
{
    const unsigned int models = 400;
    Bundle* bundle = fromBytes(gameplay::test::instancedMeshBundle(models, 1000));
    ASSERT_NE(bundle, nullptr);
    Scene* scene = bundle->loadScene();
    ASSERT_NE(scene, nullptr) << log.text();
    Mesh* mesh = scene->findNode("n0")->getModel()->getMesh();
    EXPECT_EQ(mesh->getVertexCount(), 1000u);
    for (unsigned int i = 1; i < models; ++i)
        EXPECT_EQ(scene->findNode(("n" + std::to_string(i)).c_str())->getModel()->getMesh(), mesh) << i;
    // Each of the 400 models holds one reference. A count of 401 would mean that the bundle, which
    // is still open here, or the load had kept one too.
    EXPECT_EQ(mesh->getRefCount(), models) << "held by its models alone";

    // Another load makes a mesh of its own.
    Node* again = bundle->loadNode("n1");
    ASSERT_NE(again, nullptr) << log.text();
    EXPECT_NE(again->getModel()->getMesh(), mesh);
    // Sharing lasts for one load: the second call builds a new mesh with a single holder, although
    // the first mesh is still alive and comes from the same record.
    EXPECT_EQ(again->getModel()->getMesh()->getRefCount(), 1u);
    again->release();
    bundle->release();
    scene->release();
}

// 25,000 top-level nodes with a child each (about 4.9 MB): each child record
// is looked up among the nodes read before it (an index, not a walk of the
// scene per record), and each child goes under its own parent.
TEST_F(SceneBundleTest, ManyParentsLoadWithEachChildUnderItsOwn)
{
    const unsigned int parents = 25000;
    Bundle* bundle = fromBytes(gameplay::test::manyParentsBundle(parents, 1));
    ASSERT_NE(bundle, nullptr);
    Scene* scene = bundle->loadScene();
    ASSERT_NE(scene, nullptr) << log.text();
    EXPECT_EQ(log.text(), "");
    ASSERT_EQ(scene->getNodeCount(), parents);
    unsigned int i = 0;
    for (Node* parent = scene->getFirstNode(); parent; parent = parent->getNextSibling(), ++i)
    {
        ASSERT_EQ(parent->getId(), "p" + std::to_string(i));
        ASSERT_EQ(childIds(parent), Strings{"c" + std::to_string(i) + "_0"});
    }

    // Brought into that scene, a record whose children the scene has takes them.
    BundleWriter w;
    // Two of the children name nodes that sit under different parents in the scene, p7 and p24999,
    // and the third names none, so the load must mix moved nodes with a new one and keep the order
    // of the record.
    w.addNode(node("group", {node("c7_0"), node("c24999_0"), node("new")}));
    Bundle* group = fromBytes(w.bytes());
    ASSERT_NE(group, nullptr);
    Node* loaded = group->loadNode("group", scene);
    ASSERT_NE(loaded, nullptr) << log.text();
    EXPECT_EQ(childIds(loaded), (Strings{"c7_0", "c24999_0", "new"}));
    // The child was moved and not copied, so p7, which had just this one, is left empty.
    EXPECT_EQ(scene->findNode("p7")->getFirstChild(), nullptr);
    loaded->release();
    group->release();
    scene->release();
    bundle->release();
}

// One node record of 40,000 children (about 4.1 MB): appending a child does
// not walk the children before it, and the parent is told of them once, not
// once per child.
TEST_F(SceneBundleTest, OneParentOfManyChildrenLoadsWithItsChildrenInOrder)
{
    const unsigned int children = 40000;
    Bundle* bundle = fromBytes(gameplay::test::manyParentsBundle(1, children));
    ASSERT_NE(bundle, nullptr);
    Scene* scene = bundle->loadScene();
    ASSERT_NE(scene, nullptr) << log.text();
    EXPECT_EQ(log.text(), "");
    ASSERT_EQ(scene->getNodeCount(), 1u);
    Node* parent = scene->getFirstNode();
    ASSERT_EQ(parent->getChildCount(), children);
    unsigned int k = 0;
    for (Node* child = parent->getFirstChild(); child; child = child->getNextSibling(), ++k)
        ASSERT_EQ(child->getId(), "c0_" + std::to_string(k));
    // Walking the sibling links must meet as many children as the parent's own count says, so the
    // list and the counter are checked against each other.
    EXPECT_EQ(k, children);

    // Brought into that scene, a record takes its first and last children: the list still ends where it should.
    BundleWriter w;
    w.addNode(node("group", {node("c0_0"), node("c0_" + std::to_string(children - 1)), node("new")}));
    Bundle* group = fromBytes(w.bytes());
    ASSERT_NE(group, nullptr);
    Node* loaded = group->loadNode("group", scene);
    ASSERT_NE(loaded, nullptr) << log.text();
    EXPECT_EQ(childIds(loaded), (Strings{"c0_0", "c0_" + std::to_string(children - 1), "new"}));
    // Two children left and "new" was never among them, so 39,998 remain.
    EXPECT_EQ(parent->getChildCount(), children - 2);
    Node* added = Node::create("added");
    parent->addChild(added);
    added->release();
    // Appending depends on the parent knowing its last child. That was c0_39999, which has moved
    // to the group, so the new node must follow c0_39998. A stale last child would link it into
    // the group's list instead.
    EXPECT_STREQ(added->getPreviousSibling()->getId(), ("c0_" + std::to_string(children - 2)).c_str());
    EXPECT_STREQ(parent->getFirstChild()->getId(), "c0_1");
    loaded->release();
    group->release();
    scene->release();
    bundle->release();
}

namespace
{

// Counts what a node is told.
class Told : public gameplay::Transform::Listener
{
public:
    void transformChanged(gameplay::Transform*, long) override { ++count; }
    int count = 0;
};

}

// A record whose children are nodes of the caller's scene tells each of them
// once that it moved (not once for every child after it), and their world
// matrices follow the new parent.
TEST_F(SceneBundleTest, NodesTakenIntoALoadedRecordAreToldOnce)
{
    Scene* scene = Scene::create("scene");
    const char* const ids[] = {"a", "b", "c"};
    // The nodes keep plain pointers to these listeners, so they have to be removed again before
    // this array goes out of scope.
    Told told[3];
    for (int i = 0; i < 3; ++i)
        scene->addNode(ids[i])->setTranslation(static_cast<float>(i), 0.0f, 0.0f);
    Node* held = scene->findNode("b");
    held->addChild(Node::create("b1"));
    held->getFirstChild()->release();
    for (int i = 0; i < 3; ++i)
    {
        Node* n = scene->findNode(ids[i]);
        // Asking for the world matrix now makes the node work it out at its old place, so a value
        // kept from before the move would show in the checks below. The listener is added after
        // the translation was set, so that change is not counted.
        n->getWorldMatrix();
        n->addListener(&told[i]);
    }

    BundleWriter w;
    w.addNode(moved(node("group", {node("a"), node("b"), node("c")}),
                    models::Transform::translation(models::Vec3(0, 10, 0))));
    Bundle* group = fromBytes(w.bytes());
    ASSERT_NE(group, nullptr);
    Node* loaded = group->loadNode("group", scene);
    ASSERT_NE(loaded, nullptr) << log.text();
    EXPECT_EQ(childIds(loaded), (Strings{"a", "b", "c"}));
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(ids[i]);
        // Counted after the whole load. The first child would reach 3 if it were told again for
        // each sibling added after it.
        EXPECT_EQ(told[i].count, 1);
        // The group is at y = 10 and each node keeps its own x, so the three end at (0, 10, 0),
        // (1, 10, 0) and (2, 10, 0).
        gameplay::test::expectVector(Vector3(static_cast<float>(i), 10.0f, 0.0f),
                                     loaded->findNode(ids[i])->getTranslationWorld());
    }
    // One level further down: b1 has no offset of its own, so it must land exactly where b does.
    // This shows that the change also reaches the children of a node that was moved.
    gameplay::test::expectVector(Vector3(1.0f, 10.0f, 0.0f), held->getFirstChild()->getTranslationWorld());
    for (int i = 0; i < 3; ++i)
        loaded->findNode(ids[i])->removeListener(&told[i]);
    loaded->release();
    group->release();
    scene->release();
}

namespace
{

// The nodes of a writer's tree, made by hand: a scene may hold what one bundle's records cannot give.
Node* madeNode(const BundleWriter::Node& record)
{
    // Just the id and the children are carried over, not the transform, camera, light or model.
    // The caller gets the creation reference and must release it, as the recursion does for each
    // child once the parent holds it.
    Node* made = Node::create(record.id.c_str());
    for (const BundleWriter::Node& child : record.children)
    {
        Node* madeChild = madeNode(child);
        made->addChild(madeChild);
        madeChild->release();
    }
    return made;
}

}

// With ids met twice, a child record takes the node a search of the scene
// meets first, as a walk of the scene would: the top-level nodes before any
// below them; then, a top-level node's subtree after another, a node's
// children before what is below them. The x nodes differ by their children.
// Each scene is made by hand for loadNode, and read from a bundle (with the
// record "last" after it) where its records can give it.
TEST_F(SceneBundleTest, AChildRecordTakesTheFirstNodeOfItsIdInTheScenesOrder)
{
    struct Row
    {
        const char* name;
        std::vector<BundleWriter::Node> scene;
        unsigned int records;       // child records x of "last"
        std::vector<Strings> taken; // the children of each child of "last"
        // False where reading would change the scene itself. In the second row the x record under
        // c would take the x already read under a, leaving a single x with m1 in place of two.
        bool fromABundle;
    };
    const Row rows[] = {
        {"a top-level node before a nested one met earlier",
         {node("a", {node("x", {node("m1")})}), node("x", {node("m2")})}, 1, {{"m2"}}, true},
        {"an earlier top-level node's subtree before a later one's, however deep",
         {node("a", {node("b", {node("x", {node("m1")})})}), node("c", {node("x", {node("m2")})})}, 1, {{"m1"}},
         false},
        {"a node's children before what is below them",
         {node("a", {node("b", {node("x", {node("m1")})}), node("x", {node("m2")})})}, 1, {{"m2"}}, true},
        {"a node taken by the record being read is out of reach: the next one is taken",
         {node("a", {node("x", {node("m1")})}), node("c", {node("x", {node("m2")})})}, 3, {{"m1"}, {"m2"}, {}},
         false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // These x records have no children of their own, so whatever is found under a child of
        // "last" later must have come with a node taken from the scene.
        BundleWriter::Node last = node("last", std::vector<BundleWriter::Node>(row.records, node("x")));
        std::vector<Scene*> scenes;

        Scene* made = Scene::create("s");
        for (const BundleWriter::Node& record : row.scene)
        {
            Node* top = madeNode(record);
            made->addNode(top);
            top->release();
        }
        BundleWriter lastOnly;
        lastOnly.addNode(last);
        Bundle* bundle = fromBytes(lastOnly.bytes());
        ASSERT_NE(bundle, nullptr);
        Node* loaded = bundle->loadNode("last", made);
        bundle->release();
        ASSERT_NE(loaded, nullptr) << log.text();
        // loadNode leaves its result outside the scene. Adding it puts "last" at the top level,
        // where loadScene puts it too, so one loop can check both scenes.
        made->addNode(loaded);
        loaded->release();
        scenes.push_back(made);

        if (row.fromABundle)
        {
            std::vector<BundleWriter::Node> records = row.scene;
            // Comes after the row's own records, so those nodes are already in the scene when the
            // children of "last" are looked up.
            records.push_back(last);
            BundleWriter w;
            w.addScene("s", records, "", AMBIENT);
            bundle = fromBytes(w.bytes());
            ASSERT_NE(bundle, nullptr);
            scenes.push_back(bundle->loadScene());
            bundle->release();
            ASSERT_NE(scenes.back(), nullptr) << log.text();
        }
        EXPECT_EQ(log.text(), "");
        for (Scene* scene : scenes)
        {
            std::vector<Strings> taken;
            for (Node* child = scene->findNode("last", false)->getFirstChild(); child; child = child->getNextSibling())
                taken.push_back(childIds(child));
            EXPECT_EQ(taken, row.taken) << (scene == made ? "loadNode" : "loadScene");
            scene->release();
        }
    }
}
