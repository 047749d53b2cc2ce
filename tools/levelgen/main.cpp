// The level builder: reads a level's TMX map with the game's own map reader
// and writes what the race loads for it beside each other in one folder:
//
//   <name>.gpb       the ground (the map and a margin around it) and the road,
//                    a strip 10 units wide laid along every track line the
//                    race reads, with the same snapping to whole tiles;
//   <name>.material  the materials those models name ("ground", "road"),
//                    the bundle's own material file;
//   <name>.scene     the level scene over the bundle.
//
// folder is where the level lives inside the resource folder ("res/L1"); its
// last part is the name.
//
//     levelgen <map.tmx> <output folder> <folder>

#include "BundleWriter.h"
#include "LevelMap.h"
#include "Shapes.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace gameplay;
using namespace gameplay::models;

namespace
{

const float ROAD_WIDTH = 10.0f;
// Ground beyond the map, so the edge of the world is not in sight.
const float MARGIN = 60.0f;
const float CELL = 4.0f;

bool writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

std::string texturedMaterial(const std::string& id, const std::string& texture)
{
    return "material " + id +
           "\n{\n"
           "    u_worldViewProjectionMatrix = WORLD_VIEW_PROJECTION_MATRIX\n"
           "    u_inverseTransposeWorldMatrix = INVERSE_TRANSPOSE_WORLD_MATRIX\n"
           "    u_ambientColor = SCENE_AMBIENT_COLOR\n"
           "    u_lightDirection = -0.3, 0.5, -0.8\n"
           "    u_lightColor = 0.6, 0.6, 0.6\n"
           "\n"
           "    sampler u_diffuseTexture\n    {\n"
           "        path = " + texture + "\n"
           "        mipmap = true\n"
           "        wrapS = REPEAT\n"
           "        wrapT = REPEAT\n"
           "        minFilter = LINEAR_MIPMAP_LINEAR\n"
           "        magFilter = LINEAR\n"
           "    }\n"
           "\n"
           "    renderState\n    {\n        cullFace = true\n        depthTest = true\n    }\n"
           "\n"
           "    technique\n    {\n        pass\n        {\n"
           "            vertexShader = res/shaders/textured.vert\n"
           "            fragmentShader = res/shaders/textured.frag\n"
           "            defines = LIGHTING;VERTEX_COLOR\n"
           "        }\n    }\n}\n";
}

BundleWriter::Node modelNode(const std::string& id, const std::string& material)
{
    BundleWriter::Node node;
    node.id = id;
    node.model.mesh = id + "Mesh";
    node.model.materials = {material};
    return node;
}

// The road along one track line: a loop when it ends where it began.
ProceduralMesh road(const std::vector<LevelMap::Point>& line)
{
    std::vector<Vec2> points;
    for (const LevelMap::Point& p : line)
        points.emplace_back(p.x, p.y);
    const bool closed = points.size() > 2 && points.front().x == points.back().x && points.front().y == points.back().y;
    if (closed)
        points.pop_back();
    return roadStrip(points, ROAD_WIDTH, 0.02f, Color(1, 1, 1), closed);
}

}

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: %s <map.tmx> <output folder> <folder>\n", argv[0]);
        return 2;
    }
    const std::string mapPath = argv[1];
    const std::string output = std::string(argv[2]) + "/";
    const std::string folder = argv[3];
    const std::string name = folder.substr(folder.find_last_of('/') + 1);

    LevelMap map;
    if (!map.load(mapPath))
    {
        std::fprintf(stderr, "%s: %s\n", argv[0], map.getError().c_str());
        return 1;
    }

    BundleWriter writer;
    std::vector<BundleWriter::Node> nodes;

    const float width = map.getWidth() + 2 * MARGIN;
    const float height = map.getHeight() + 2 * MARGIN;
    ProceduralMesh ground = groundGrid(width, height, static_cast<unsigned int>(std::ceil(width / CELL)),
                                       static_cast<unsigned int>(std::ceil(height / CELL)), Color(1, 1, 1),
                                       Color(0.9f, 0.95f, 0.9f));
    // The map's centre is the world's origin; an odd size puts it half a tile off the grid's centre.
    ground.transform(Transform::translation(
        Vec3(map.getLeft() + 0.5f * map.getWidth(), map.getTop() + 0.5f * map.getHeight(), 0.0f)));
    writer.addMesh("groundMesh", ground.toRecord());
    nodes.push_back(modelNode("ground", "ground"));

    for (size_t i = 0; i < map.getTracks().size(); ++i)
    {
        const std::string id = "road" + std::to_string(i);
        writer.addMesh(id + "Mesh", road(map.getTracks()[i]).toRecord());
        nodes.push_back(modelNode(id, "road"));
    }

    const float ambient[3] = {0.45f, 0.45f, 0.45f};
    writer.addScene(name, nodes, "", ambient);
    if (!writer.save(output + name + ".gpb"))
    {
        std::fprintf(stderr, "%s: cannot write '%s%s.gpb'\n", argv[0], output.c_str(), name.c_str());
        return 1;
    }
    const std::string material = "// The materials of " + name + ".gpb, written by the level builder.\n" +
                                 texturedMaterial("ground", "res/textures/ground.png") + "\n" +
                                 texturedMaterial("road", "res/textures/road.png");
    const std::string scene = "// The level scene of " + name + ", written by the level builder.\nscene " + name +
                              "\n{\n    path = " + folder + "/" + name + ".gpb\n}\n";
    if (!writeText(output + name + ".material", material) || !writeText(output + name + ".scene", scene))
    {
        std::fprintf(stderr, "%s: cannot write the material or scene of '%s'\n", argv[0], name.c_str());
        return 1;
    }
    return 0;
}
