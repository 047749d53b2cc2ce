#include "LevelBuilder.h"

#include "BundleWriter.h"
#include "LevelMap.h"
#include "LevelStyle.h"
#include "Props.h"
#include "Shapes.h"
#include "TmxMap.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <vector>

using namespace gameplay;
using namespace gameplay::models;

namespace
{

const float ROAD_WIDTH = 10.0f;
// Ground beyond the map, so the edge of the world is not in sight.
const float MARGIN = 60.0f;
// Ground cells (one texture repeat each): Mesa's software renderer shades vertices while a draw
// is submitted, and 4-unit cells made the ground's vertices half of a race frame's submission.
const float CELL = 8.0f;
// The hills' foot stands halfway out in the margin and their crest at its
// edge, so no scenery is hidden and no edge of the ground is seen.
const float HILL_REACH = 0.5f * MARGIN;
const float HILL_HEIGHT = 16.0f;
const unsigned int HILL_SEGMENTS_PER_SIDE = 16;

bool writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

std::string vector3(const float v[3])
{
    char text[64];
    std::snprintf(text, sizeof(text), "%g, %g, %g", v[0], v[1], v[2]);
    return text;
}

// A material lit by the level's light and its scene's ambient colour, drawn
// with the shader pair and defines given; body holds its other parameters.
std::string litMaterial(const std::string& id, const LevelStyle& style, const std::string& body,
                        const std::string& shader, const std::string& defines)
{
    return "material " + id +
           "\n{\n"
           "    u_worldViewProjectionMatrix = WORLD_VIEW_PROJECTION_MATRIX\n"
           "    u_inverseTransposeWorldMatrix = INVERSE_TRANSPOSE_WORLD_MATRIX\n"
           "    u_ambientColor = SCENE_AMBIENT_COLOR\n"
           "    u_lightDirection = -0.3, 0.5, -0.8\n"
           "    u_lightColor = " + vector3(style.getLight()) + "\n" + body +
           "\n"
           "    renderState\n    {\n        cullFace = true\n        depthTest = true\n    }\n"
           "\n"
           "    technique\n    {\n        pass\n        {\n"
           "            vertexShader = res/shaders/" + shader + ".vert\n"
           "            fragmentShader = res/shaders/" + shader + ".frag\n"
           "            defines = " + defines + "\n"
           "        }\n    }\n}\n";
}

std::string texturedMaterial(const std::string& id, const std::string& texture, const LevelStyle& style)
{
    return litMaterial(id, style,
                       "\n"
                       "    sampler u_diffuseTexture\n    {\n"
                       "        path = " + texture + "\n"
                       "        mipmap = true\n"
                       "        wrapS = REPEAT\n"
                       "        wrapT = REPEAT\n"
                       "        minFilter = LINEAR_MIPMAP_LINEAR\n"
                       "        magFilter = LINEAR\n"
                       "    }\n",
                       "textured", "LIGHTING;VERTEX_COLOR");
}

std::string coloredMaterial(const std::string& id, const LevelStyle& style)
{
    return litMaterial(id, style, "    u_diffuseColor = 1.0, 1.0, 1.0, 1.0\n", "colored", "LIGHTING;VERTEX_COLOR");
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

bool LevelBuilder::fail(const std::string& message)
{
    _error = message;
    return false;
}

bool LevelBuilder::build(const std::string& mapPath, const std::string& outputFolder, const std::string& folder)
{
    _error.clear();
    const std::string output = outputFolder + "/";
    const std::string name = folder.substr(folder.find_last_of('/') + 1);

    Tmx::TmxMap tmx;
    tmx.parseFile(mapPath);
    LevelMap map;
    if (!map.read(tmx, mapPath))
        return fail(map.getError());
    LevelStyle style;
    if (!style.read(tmx.getProperties(), mapPath))
        return fail(style.getError());

    BundleWriter writer;
    std::vector<BundleWriter::Node> nodes;

    // The map's centre is the world's origin; an odd size puts it half a tile off the grid's centre.
    const Transform mapCentre = Transform::translation(
        Vec3(map.getLeft() + 0.5f * map.getWidth(), map.getTop() + 0.5f * map.getHeight(), 0.0f));
    const float width = map.getWidth() + 2 * MARGIN;
    const float height = map.getHeight() + 2 * MARGIN;
    ProceduralMesh ground = groundGrid(width, height, static_cast<unsigned int>(std::ceil(width / CELL)),
                                       static_cast<unsigned int>(std::ceil(height / CELL)), Color(1, 1, 1),
                                       Color(0.9f, 0.95f, 0.9f));
    ground.transform(mapCentre);
    writer.addMesh("groundMesh", ground.toRecord());
    nodes.push_back(modelNode("ground", "ground"));

    for (size_t i = 0; i < map.getTracks().size(); ++i)
    {
        const std::string id = "road" + std::to_string(i);
        writer.addMesh(id + "Mesh", road(map.getTracks()[i]).toRecord());
        nodes.push_back(modelNode(id, "road"));
    }

    std::string materials = texturedMaterial("ground", style.getGroundTexture(), style) + "\n" +
                            texturedMaterial("road", "res/textures/road.png", style);
    if (style.hasHills())
    {
        const float* c = style.getHills();
        // The seed follows the level's name, so each level's skyline is its own.
        uint32_t seed = 0;
        for (char ch : name)
            seed = seed * 31u + static_cast<unsigned char>(ch);
        ProceduralMesh hills = hillRing(0.5f * map.getWidth() + HILL_REACH, 0.5f * map.getHeight() + HILL_REACH,
                                        HILL_REACH, HILL_HEIGHT, HILL_SEGMENTS_PER_SIDE, seed, Color(c[0], c[1], c[2]));
        hills.transform(mapCentre);
        writer.addMesh("hillsMesh", hills.toRecord());
        nodes.push_back(modelNode("hills", "hills"));
        materials += "\n" + coloredMaterial("hills", style);
    }

    writer.addScene(name, nodes, "", style.getAmbient());
    if (!writer.save(output + name + ".gpb"))
        return fail("cannot write '" + output + name + ".gpb'");
    const std::string material = "// The materials of " + name + ".gpb, written by the level builder.\n" + materials;
    const std::string scene = "// The level scene of " + name + ", written by the level builder.\nscene " + name +
                              "\n{\n    path = " + folder + "/" + name + ".gpb\n}\n";
    if (!writeText(output + name + ".material", material) || !writeText(output + name + ".scene", scene))
        return fail("cannot write the material or scene of '" + name + "'");
    return true;
}
