// The model generator: writes the procedural model library's shapes as one
// scene bundle, each model on a node of its own, in a row on a ground grid
// beside a road, under a camera and a sun. Every model names the material
// "lit", which the bundle's material file (the bundle's name with
// ".material") defines.
//
// With --tube it writes the skinned bending tube instead: its model, its
// skeleton beside it and nothing else, naming the material "skinned".
//
//     modelgen <output.gpb>
//     modelgen --tube <output.gpb>

#include "BundleWriter.h"
#include "Props.h"
#include "Shapes.h"
#include "SkinnedTube.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace gameplay;
using namespace gameplay::models;

namespace
{

const float PI = 3.14159265f;

struct Item
{
    const char* id;
    ProceduralMesh mesh;
    // Turned about Z to show its best side to the camera.
    float turn = 0;
};

std::vector<Item> catalogue()
{
    const Color grey(0.6f, 0.6f, 0.62f);
    std::vector<Item> items;
    items.push_back({"box", box(Vec3(1.5f, 1.5f, 1.5f), Color(0.9f, 0.5f, 0.2f))});
    items.push_back({"cylinder", cylinder(0.7f, 1.6f, 24, Color(0.2f, 0.6f, 0.9f))});
    items.push_back({"cone", cone(0.8f, 1.8f, 24, Color(0.9f, 0.8f, 0.2f))});
    items.push_back({"sphere", sphere(0.8f, 12, 24, Color(0.7f, 0.3f, 0.8f))});
    items.push_back({"dome", dome(0.9f, 6, 24, Color(0.3f, 0.8f, 0.6f))});
    items.push_back({"rock", rock(1.6f, 7, grey)});
    items.push_back({"tree", tree(2.5f, Color(0.45f, 0.3f, 0.15f), Color(0.15f, 0.55f, 0.2f))});
    items.push_back({"house", house(1.8f, 1.4f, 1.1f, 0.7f, Color(0.9f, 0.85f, 0.7f), Color(0.7f, 0.2f, 0.15f))});
    items.push_back({"gate", gate(2.0f, 2.2f, Color(0.85f, 0.85f, 0.85f), Color(0.1f, 0.3f, 0.9f))});
    items.push_back({"car", car(2.0f, 1.1f, 0.9f), -0.5f * PI});
    return items;
}

// A node with the model of the mesh "<id>Mesh": ids are one namespace in a bundle.
BundleWriter::Node modelNode(const std::string& id, const Transform& placement)
{
    BundleWriter::Node node;
    node.id = id;
    placement.toMatrix(node.transform);
    node.model.mesh = id + "Mesh";
    node.model.materials = {"lit"};
    return node;
}

bool save(const BundleWriter& writer, const char* program, const char* path)
{
    if (writer.save(path))
        return true;
    std::fprintf(stderr, "%s: cannot write '%s'\n", program, path);
    return false;
}

// Two units long, bending at its middle joint.
int writeTube(const char* program, const char* path)
{
    const SkinnedTube tube = skinnedTube(0.25f, 2.0f, 16, 9, "tube", "tubeMesh", "skinned");
    BundleWriter writer;
    writer.addMesh("tubeMesh", tube.mesh);
    const float ambient[3] = {0.3f, 0.3f, 0.3f};
    writer.addScene("tube", {tube.node, tube.skeleton}, "", ambient);
    return save(writer, program, path) ? 0 : 1;
}

}

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--tube")
        return writeTube(argv[0], argv[2]);
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s [--tube] <output.gpb>\n", argv[0]);
        return 2;
    }

    BundleWriter writer;
    std::vector<BundleWriter::Node> nodes;

    std::vector<Item> items = catalogue();
    const float spacing = 3.0f;
    const float first = -0.5f * spacing * static_cast<float>(items.size() - 1);
    for (size_t i = 0; i < items.size(); ++i)
    {
        writer.addMesh(std::string(items[i].id) + "Mesh", items[i].mesh.toRecord());
        const Vec3 place(first + spacing * static_cast<float>(i), 0, 0);
        nodes.push_back(modelNode(items[i].id, Transform::translation(place) * Transform::rotationZ(items[i].turn)));
    }

    writer.addMesh("groundMesh", groundGrid(36.0f, 16.0f, 18, 8, Color(0.35f, 0.6f, 0.3f), Color(0.3f, 0.52f, 0.26f))
                                 .toRecord());
    nodes.push_back(modelNode("ground", Transform()));

    std::vector<Vec2> line;
    for (int i = 0; i <= 16; ++i)
    {
        const float x = -16.0f + 2.0f * static_cast<float>(i);
        line.emplace_back(x, -4.5f + 0.8f * std::sin(0.4f * x));
    }
    writer.addMesh("roadMesh", roadStrip(line, 1.6f, 0.02f, Color(0.25f, 0.25f, 0.27f)).toRecord());
    nodes.push_back(modelNode("road", Transform()));

    // Above and in front of the row, looking down at it (a camera looks along its -Z).
    BundleWriter::Node camera;
    camera.id = "camera";
    (Transform::translation(Vec3(0, -17, 7)) * Transform::rotationX(1.2f)).toMatrix(camera.transform);
    camera.camera.type = BundleWriter::PERSPECTIVE;
    camera.camera.aspectRatio = 16.0f / 9.0f;
    camera.camera.nearPlane = 1;
    camera.camera.farPlane = 100;
    camera.camera.fieldOfView = 45;
    nodes.push_back(camera);

    // Shining down and away from the camera (a light shines along its -Z).
    BundleWriter::Node sun;
    sun.id = "sun";
    (Transform::rotationZ(0.5f) * Transform::rotationX(0.25f * PI)).toMatrix(sun.transform);
    sun.light.type = BundleWriter::DIRECTIONAL;
    sun.light.color[0] = sun.light.color[1] = sun.light.color[2] = 0.8f;
    nodes.push_back(sun);

    const float ambient[3] = {0.3f, 0.3f, 0.3f};
    writer.addScene("models", nodes, "camera", ambient);
    return save(writer, argv[0], argv[1]) ? 0 : 1;
}
