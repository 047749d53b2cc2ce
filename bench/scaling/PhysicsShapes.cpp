// Physics files (".physics"): collision objects made from them on the nodes of scene files, or on a
// node directly, in the headless game's physics world.

#include "graphics/PngWriter.h"
#include "physics/PhysicsCollisionObject.h"
#include "physics/PhysicsCollisionShape.h"
#include "physics/PhysicsRigidBody.h"
#include "physics/PhysicsVehicle.h"
#include "scene/Model.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include "SceneFiles.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace gameplay
{
namespace scaling
{

namespace
{

const float AMBIENT[3] = {0, 0, 0};

// The scene file and its other files; the load checks the scene it gives with made.
Load physicsScene(const Folder& folder, const std::string& text, uint64_t otherBytes,
                  const std::function<bool(Scene*)>& made)
{
    // The file is written while the load is being built, so run itself does nothing but load,
    // check and release, and can be repeated on the same path. made is copied into the lambda,
    // since the reference may not outlive this call.
    const std::string path = folder.write("shape.scene", text);
    Load load;
    load.bytes = text.size() + otherBytes;
    load.run = [path, made] {
        Scene* scene = Scene::load(path.c_str());
        // made is called only with a scene that loaded, so the checks passed in needn't test for
        // null. Its answer is kept as a bool because the scene, with the nodes made looked at, is
        // released before the return.
        const bool ok = scene && made(scene);
        if (scene)
            scene->release();
        return ok;
    };
    return load;
}

// As above, checking that the last entry's node has a collision object.
Load physicsScene(const Folder& folder, const std::string& text, uint64_t otherBytes, const std::string& lastId)
{
    // The last argument tells the two overloads apart: a string can't be called with a scene, so
    // it lands here, while a lambda takes the overload above. A missing node and a node without a
    // collision object both make the load fail; the entries before the last are not looked at.
    return physicsScene(folder, text, otherBytes, [lastId](Scene* scene) {
        Node* last = scene->findNode(lastId.c_str());
        return last && last->getCollisionObject();
    });
}

std::string entry(const std::string& nodeId, const std::string& body)
{
    // body goes in as it is and must end in a newline, or the closing brace would land on its last
    // line.
    return "    node " + nodeId + "\n    {\n" + body + "    }\n";
}

// count collision objects "c<i>", boxes of one size or each of its own (all under 2 units).
std::string boxes(unsigned int count, bool sizes)
{
    // Adding 100000 keeps six digits after the point, so a different i gives a different size: 1
    // gives 1.100001 and 10 gives 1.100010. Plain i would give 1.1 and 1.10, which are the same
    // number. The size stays under 2 while i is below 900,000.
    std::string text;
    for (unsigned int i = 0; i < count; ++i)
        text += "collisionObject " + id("c", i) + "\n{\n    type = RIGID_BODY\n    shape = BOX\n    extents = " +
                (sizes ? "1." + std::to_string(100000 + i) : std::string("1")) + ", 1, 1\n    mass = 1\n}\n";
    return text;
}

// Places scattered over a square 3 units apart, none touching another: Bullet's tree of bounds
// stays balanced, as it does not for bodies added in order along a line.
void placeAt(unsigned int i, unsigned int count, unsigned int* x, unsigned int* z)
{
    // The smallest side whose square has room for count cells: 500 gives 23, with 529 cells. count
    // must be at least 1, because a side of 0 would make the remainder below a division by zero.
    const unsigned int side = static_cast<unsigned int>(std::ceil(std::sqrt(static_cast<double>(count))));
    // 7919 is prime, so the places of one count fall on different cells unless side is a multiple
    // of it. With count 500 and i = 1, the cell is 7919 % 529 = 513, so x = 513 % 23 * 3 = 21 and
    // z = 513 / 23 * 3 = 66. In 32 bits the product would wrap from i = 542,363 on.
    const unsigned int cell = static_cast<unsigned int>((uint64_t(i) * 7919u) % (uint64_t(side) * side));
    *x = cell % side * 3;
    *z = cell / side * 3;
}

std::string place(unsigned int i, unsigned int count)
{
    unsigned int x = 0;
    unsigned int z = 0;
    // count sets the side of the square, so the bodies of one scene must be placed with the same
    // count; mixing two could put two bodies on one cell.
    placeAt(i, count, &x, &z);
    return std::to_string(x) + ", 0, " + std::to_string(z);
}

Load boxesScene(unsigned int n, const Folder& folder, bool sizes)
{
    // Object c<i> goes on node n<i>, named in the entry by the file's path, a # and the object's
    // id. n therefore grows the physics file and the number of references into it together. sizes
    // decides only whether the boxes have equal extents, so the two shapes made from this differ
    // in nothing else.
    const std::string physics = boxes(n, sizes);
    const std::string physicsPath = folder.write("boxes.physics", physics);
    std::string text = "scene boxes\n{\n";
    for (unsigned int i = 0; i < n; ++i)
        text += entry(id("n", i), "        translate = " + place(i, n) + "\n        collisionObject = " + physicsPath +
                                      "#" + id("c", i) + "\n");
    return physicsScene(folder, text + "}\n", physics.size(), id("n", n - 1));
}

// A bundle whose scene "s" holds "hull", a model on mesh "m" of triangles triangles, and count plain nodes.
std::string hullBundle(unsigned int triangles, unsigned int count)
{
    BundleWriter w;
    // Right triangles side by side on a grid of the ground plane.
    BundleWriter::Mesh mesh = smallMesh(triangles * 3);
    // The indices smallMesh gave are replaced by one for each vertex, in order, as no two
    // triangles share a corner. They are 32 bits wide because 16 bits end at 65,535, which 21,846
    // triangles already pass.
    mesh.parts.front().indices.clear();
    mesh.parts.front().indexFormat = BundleWriter::INDEX32;
    for (unsigned int i = 0; i < triangles * 3; ++i)
    {
        // A row holds 100 triangles, two steps of 0.01 apart. Corner 0 is the right angle, corner
        // 1 goes one step along x and corner 2 one step along z. Vertex 304 is corner 1 of
        // triangle 101, the second in the second row: x = (1 * 2 + 1) * 0.01 = 0.03, z = 1 * 2 *
        // 0.01 = 0.02.
        const unsigned int t = i / 3;
        const unsigned int corner = i % 3;
        mesh.parts.front().indices.push_back(i);
        mesh.vertices[i * 3] = static_cast<float>(t % 100 * 2 + (corner == 1 ? 1 : 0)) * 0.01f;
        mesh.vertices[i * 3 + 1] = 0.0f;
        mesh.vertices[i * 3 + 2] = static_cast<float>(t / 100 * 2 + (corner == 2 ? 1 : 0)) * 0.01f;
    }
    // The bounds are rounded up from the grid: x reaches (99 * 2 + 1) * 0.01 = 1.99 in a full row,
    // and with 10,000 triangles z reaches 1.99 under a bound of 2.02. The radius is the sum of the
    // two sides, which is never less than their diagonal. A change to the grid's step or row
    // length must be made here too.
    mesh.boundsMax[0] = 2;
    mesh.boundsMax[2] = static_cast<float>(triangles / 100 * 2 + 2) * 0.01f;
    mesh.sphereRadius = mesh.boundsMax[0] + mesh.boundsMax[2];
    w.addMesh("m", mesh);
    std::vector<BundleWriter::Node> nodes(1);
    nodes[0].id = "hull";
    nodes[0].model.mesh = "m";
    // The plain nodes have no model, so a mesh body on one of them has to take its triangles from
    // elsewhere. Their ids n<i> are the ones the scene file's entries use; a count of 0 leaves the
    // hull alone.
    for (unsigned int i = 0; i < count; ++i)
    {
        nodes.emplace_back();
        nodes.back().id = id("n", i);
    }
    w.addScene("s", nodes, "", AMBIENT);
    return w.bytes();
}

// The object names no mesh of its own: the triangles come from the model of the node it is put on,
// or from the one rigidBodyModel names. Mass 0 makes the body static, as Bullet's triangle mesh
// shapes are not meant for moving bodies.
const char* const MESH_OBJECT = "collisionObject mesh\n{\n    type = RIGID_BODY\n    shape = MESH\n    mass = 0\n}\n";

}

void addPhysicsShapes(std::vector<Shape>& shapes)
{
    const char* reader = "physics";
    shapes.push_back({reader, "collision objects of one file on the nodes of a scene file, one box size", "objects", 500,
                      Needs::GAME, [](unsigned int n, const Folder& folder) { return boxesScene(n, folder, false); }});
    shapes.push_back({reader, "collision objects of one file on the nodes of a scene file, boxes of their own sizes",
                      "objects", 500, Needs::GAME,
                      [](unsigned int n, const Folder& folder) { return boxesScene(n, folder, true); }});
    shapes.push_back({reader, "rigid bodies of a scene file borrowing one node's model", "bodies", 250, Needs::GAME,
                      [](unsigned int n, const Folder& folder) {
                          // The mesh stays at 100 triangles while n grows, so the cost of reading
                          // its geometry for one body is fixed. The bundle's n plain nodes are the
                          // ones the n entries name, and each entry points rigidBodyModel at the
                          // one hull.
                          const std::string bundle = hullBundle(100, n);
                          const std::string bundlePath = folder.write("hull.gpb", bundle);
                          const std::string physicsPath = folder.write("mesh.physics", MESH_OBJECT);
                          std::string text = "scene hulls\n{\n    path = " + bundlePath + "\n";
                          for (unsigned int i = 0; i < n; ++i)
                              text += entry(id("n", i), "        translate = " + place(i, n) +
                                                            "\n        rigidBodyModel = hull\n        collisionObject = " +
                                                            physicsPath + "#mesh\n");
                          return physicsScene(folder, text + "}\n", bundle.size(), id("n", n - 1));
                      }});
    // Static bodies made from code after the load, each on its node's own mesh: the bundle is closed by then.
    shapes.push_back({reader, "mesh bodies made after a load, a mesh each", "bodies", 250, Needs::GAME,
                      [](unsigned int n, const Folder& folder) {
                          // Node n<i> has mesh m<i> to itself, so no two bodies ask for a shape of
                          // the same mesh.
                          BundleWriter w;
                          std::vector<BundleWriter::Node> nodes(n);
                          for (unsigned int i = 0; i < n; ++i)
                          {
                              BundleWriter::Mesh mesh = smallMesh();
                              mesh.vertices = {0, 0, 0, 1, 0, 0, 0, 0, 1};
                              mesh.boundsMax[0] = mesh.boundsMax[2] = 1;
                              w.addMesh(id("m", i), mesh);
                              nodes[i].id = id("n", i);
                              nodes[i].model.mesh = id("m", i);
                              unsigned int x = 0;
                              unsigned int z = 0;
                              placeAt(i, n, &x, &z);
                              // Elements 12 and 14 of a column-major matrix are the x and z of its
                              // translation. The places are those a scene file would get from
                              // place, written into the bundle here because these nodes have no
                              // text entries.
                              nodes[i].transform[12] = static_cast<float>(x);
                              nodes[i].transform[14] = static_cast<float>(z);
                          }
                          w.addScene("s", nodes, "", AMBIENT);
                          const std::string bundle = w.bytes();
                          const std::string path = folder.write("level.gpb", bundle);
                          Load load;
                          load.bytes = bundle.size();
                          load.run = [path, n] {
                              // The bodies are made inside run, so their cost is measured together
                              // with the load's. When there is no scene there is nothing to
                              // release, hence the early return.
                              Scene* scene = loadBundleScene(path);
                              if (!scene)
                                  return false;
                              bool ok = true;
                              PhysicsRigidBody::Parameters parameters(0.0f);
                              // The first failure ends the loop and leaves ok false. Unlike the
                              // scene file shapes, this one checks each of the n bodies, as the
                              // code makes them itself. The one parameters object, of mass 0,
                              // serves them all.
                              for (unsigned int i = 0; i < n && ok; ++i)
                              {
                                  // The false keeps the search to the scene's own top level, where
                                  // the bundle puts these nodes, so it doesn't descend below them.
                                  Node* node = scene->findNode(id("n", i).c_str(), false);
                                  ok = node && node->getModel() &&
                                       node->setCollisionObject(PhysicsCollisionObject::RIGID_BODY,
                                                                PhysicsCollisionShape::mesh(node->getModel()->getMesh()),
                                                                &parameters);
                              }
                              scene->release();
                              return ok;
                          };
                          return load;
                      }});
    shapes.push_back({reader, "triangles of one mesh shape", "triangles", 10000, Needs::GAME,
                      [](unsigned int n, const Folder& folder) {
                          // With no plain nodes, n changes nothing but the triangle count. The
                          // scene has a single body, on the hull node itself, so the object uses
                          // that node's own model and needs no rigidBodyModel.
                          const std::string bundle = hullBundle(n, 0);
                          const std::string bundlePath = folder.write("hull.gpb", bundle);
                          const std::string physicsPath = folder.write("mesh.physics", MESH_OBJECT);
                          const std::string text = "scene hull\n{\n    path = " + bundlePath + "\n" +
                                                   entry("hull", "        collisionObject = " + physicsPath + "#mesh\n") +
                                                   "}\n";
                          return physicsScene(folder, text, bundle.size(), "hull");
                      }});
    // The side grows from 128 to 362 pixels: 8 times the samples.
    shapes.push_back({reader, "samples of one height field image", "samples", 128 * 128, Needs::GAME,
                      [](unsigned int n, const Folder& folder) {
                          // n counts samples, so the image's side is its rounded square root:
                          // 16,384 gives exactly 128, and 131,072 gives 362, whose square is
                          // 131,044. The true count can thus differ a little from n.
                          const int side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(n))));
                          std::vector<unsigned char> pixels(static_cast<size_t>(side) * side * 4);
                          // i / 4 is the pixel's number, so the four bytes of a pixel are equal
                          // and the image is grey. Neighbours along a row differ by 7, wrapping at
                          // 256: pixel 36 is 252 and pixel 37 is 3, so the ground is uneven rather
                          // than flat.
                          for (size_t i = 0; i < pixels.size(); ++i)
                              pixels[i] = static_cast<unsigned char>((i / 4) * 7 % 256);
                          const std::string png = folder.path("height.png");
                          PngWriter::write(png.c_str(), side, side, pixels.data());
                          const std::string text = "collisionObject ground\n{\n    type = RIGID_BODY\n"
                                                   "    shape = HEIGHTFIELD\n    image = " + png +
                                                   "\n    minHeight = 0\n    maxHeight = 10\n}\n";
                          const std::string path = folder.write("ground.physics", text);
                          Load load;
                          // The image counts as its raw pixels, four bytes a sample, rather than
                          // as the compressed PNG, so bytes grows in step with the samples however
                          // well the pattern packs.
                          load.bytes = text.size() + pixels.size();
                          load.run = [path] {
                              // No scene is needed: the node stands alone and is given the object
                              // by url. The result is turned into a bool before the node is
                              // released.
                              Node* node = Node::create("ground");
                              const bool made = node->setCollisionObject((path + "#ground").c_str()) != nullptr;
                              node->release();
                              return made;
                          };
                          return load;
                      }});
    shapes.push_back({reader, "socket constraints joining the bodies of a scene file", "constraints", 500, Needs::GAME,
                      [](unsigned int n, const Folder& folder) {
                          const std::string physics =
                              "collisionObject ball\n{\n    type = RIGID_BODY\n    shape = SPHERE\n    radius = 0.5\n"
                              "    mass = 1\n}\n";
                          const std::string physicsPath = folder.write("ball.physics", physics);
                          std::string text = "scene chain\n{\n";
                          // n constraints in a chain need n + 1 bodies, hence the <=, and place
                          // gets n + 1 as well so that the square has room for the extra one. With
                          // n = 500 the bodies are n0 to n500, and constraint k499 joins n499 to
                          // n500.
                          for (unsigned int i = 0; i <= n; ++i)
                              text += entry(id("n", i), "        translate = " + place(i, n + 1) +
                                                            "\n        collisionObject = " + physicsPath + "#ball\n");
                          text += "    physics\n    {\n";
                          for (unsigned int i = 0; i < n; ++i)
                              text += "        constraint " + id("k", i) + "\n        {\n            type = SOCKET\n"
                                      "            rigidBodyA = " + id("n", i) + "\n            rigidBodyB = " +
                                      id("n", i + 1) + "\n        }\n";
                          return physicsScene(folder, text + "    }\n}\n", physics.size(), id("n", n));
                      }});
    shapes.push_back({reader, "wheels of one vehicle in a scene file", "wheels", 200, Needs::GAME,
                      [](unsigned int n, const Folder& folder) {
                          const std::string physics =
                              "collisionObject car\n{\n    type = VEHICLE\n    shape = BOX\n    extents = 2, 0.6, 4\n"
                              "    mass = 800\n}\ncollisionObject wheel\n{\n    type = VEHICLE_WHEEL\n"
                              "    wheelRadius = 0.4\n}\n";
                          const std::string physicsPath = folder.write("car.physics", physics);
                          // The car and its wheels are separate top-level entries, the car first;
                          // nothing in the text ties a wheel to the car but their being in one
                          // scene. The n wheels refer to the same wheel object.
                          std::string text = "scene car\n{\n" + entry("car", "        collisionObject = " + physicsPath + "#car\n");
                          for (unsigned int i = 0; i < n; ++i)
                              text += entry(id("w", i), "        collisionObject = " + physicsPath + "#wheel\n");
                          return physicsScene(folder, text + "}\n", physics.size(), [n](Scene* scene) {
                              // The wheels are counted on the vehicle, which shows that they were
                              // attached to it and not merely loaded. The type is tested before
                              // the static_cast, which checks nothing itself and would be
                              // undefined on another kind of object.
                              Node* car = scene->findNode("car");
                              PhysicsCollisionObject* object = car ? car->getCollisionObject() : nullptr;
                              return object && object->getType() == PhysicsCollisionObject::VEHICLE &&
                                     static_cast<PhysicsVehicle*>(object)->getNumWheels() == n;
                          });
                      }});
}

}
}
