/*
 * Builds small map texts and checks three stages of the level builder: LevelStyle reading a map's
 * properties, LevelBuilder turning a map into a material, a scene and a bundle, and the levelgen
 * program reporting a refusal through its exit status and stderr. The helpers produce the map text
 * and read results back; the style tests parse that text in memory, while the others write it to a
 * TempDir made afresh for each case. Refused values are compared with the exact message in the
 * style test and with a fragment of it in the program test.
 */
#include "LevelBuilder.h"
#include "LevelStyle.h"
#include "TmxMap.h"

#include "BundleBytes.h"
#include "TempDir.h"
#include "graphics/Mesh.h"
#include "scene/Model.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The level builder on small maps: the look a map's properties ask for, the
// files made from it, and the maps it refuses.

using gameplay::test::TempDir;

namespace
{

// A 40 by 30 map with one straight track line and its start; properties go inside its map element.
std::string mapText(const std::string& properties)
{
    // At 16 pixels a tile the map is 640 by 480, so the line at x = 320 runs down the middle, from
    // tile row 5 to row 25, and START lies on it one tile after its first point. Without
    // properties the whole element is left out rather than written empty.
    return "<?xml version=\"1.0\"?>\n"
           "<map version=\"1.0\" orientation=\"orthogonal\" width=\"40\" height=\"30\" tilewidth=\"16\" "
           "tileheight=\"16\">\n" +
           (properties.empty() ? "" : " <properties>\n" + properties + " </properties>\n") +
           " <objectgroup name=\"objects\">\n"
           "  <object id=\"1\" x=\"0\" y=\"0\"><polyline points=\"320,80 320,400\"/></object>\n"
           "  <object id=\"2\" name=\"START\" x=\"320\" y=\"96\"/>\n"
           " </objectgroup>\n"
           "</map>\n";
}

// One property element, ending in a line break so that several can be joined with +. Name and
// value go in unescaped: a quote, "&" or "<" in either would spoil the XML.
std::string property(const std::string& name, const std::string& value)
{
    return "  <property name=\"" + name + "\" value=\"" + value + "\"/>\n";
}

// Reads the style of the map with these properties as the builder does.
bool readStyle(const std::string& properties, LevelStyle& style)
{
    Tmx::TmxMap map;
    map.parseText(mapText(properties));
    // EXPECT rather than ASSERT, as a fatal assertion can only stand in a function returning void.
    EXPECT_FALSE(map.hasError()) << map.getErrorText();
    // The name given here is the one the refusal messages quote, so the tables below expect "Map
    // 'm.tmx'".
    return style.read(map.getProperties(), "m.tmx");
}

// The file's bytes unchanged; a file that cannot be opened gives "", so a later search for
// expected text fails instead of this call.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// True when the file can be opened for reading.
bool exists(const std::string& path)
{
    return std::ifstream(path).good();
}

struct Color3
{
    float r, g, b;
};

// Compares to within a few float steps, since the expected numbers are literals and the actual
// ones are parsed from text. The pointer must lead to at least three floats.
void expectColor(const Color3& expected, const float* actual)
{
    EXPECT_FLOAT_EQ(expected.r, actual[0]);
    EXPECT_FLOAT_EQ(expected.g, actual[1]);
    EXPECT_FLOAT_EQ(expected.b, actual[2]);
}

}

// Each row lists the whole look, so a property that is set must also leave the others at their
// defaults. Names are matched by case: "Ground" counts as an unknown property and the ground stays
// grass.
TEST(LevelBuilderTest, MapPropertiesSetTheLevelsLook)
{
    struct Case
    {
        const char* name;
        std::string properties;
        const char* ground;
        Color3 ambient;
        Color3 light;
        bool hasHills;
        Color3 hills;
    };
    const Color3 grey{0.45f, 0.45f, 0.45f};
    const Color3 light{0.6f, 0.6f, 0.6f};
    const Case cases[] = {
        {"none: the defaults", "", "grass", grey, light, false, {0, 0, 0}},
        {"others are not looked at", property("author", "me") + property("Ground", "mud"), "grass", grey, light,
         false, {0, 0, 0}},
        {"every one", property("ground", "snow") + property("ambient", "0.6,0.62,0.7") +
             property("light", "0.8,0.75,0.7") + property("hills", "0.3,0.5,0.25"),
         "snow", {0.6f, 0.62f, 0.7f}, {0.8f, 0.75f, 0.7f}, true, {0.3f, 0.5f, 0.25f}},
        {"spaces and the ends of the range", property("ground", "sand") + property("ambient", " 0 , 1,0.5 ") +
             property("hills", "1e-1,1.0,0"),
         "sand", {0, 1, 0.5f}, light, true, {0.1f, 1, 0}},
        {"autumn", property("ground", "autumn"), "autumn", grey, light, false, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LevelStyle style;
        ASSERT_TRUE(readStyle(c.properties, style)) << style.getError();
        EXPECT_EQ(style.getError(), "");
        EXPECT_EQ(style.getGround(), c.ground);
        EXPECT_EQ(style.getGroundTexture(), std::string("res/textures/ground-") + c.ground + ".png");
        expectColor(c.ambient, style.getAmbient());
        expectColor(c.light, style.getLight());
        EXPECT_EQ(style.hasHills(), c.hasHills);
        // Rows without hills hold zeros only as filler, so the colour is compared only where the
        // map gives one.
        if (c.hasHills)
            expectColor(c.hills, style.getHills());
    }
}

TEST(LevelBuilderTest, AnUnknownGroundOrAMalformedColourIsRefused)
{
    // Starts with the quote that closes the ground's name, so a row adds the bad name in front:
    // 'mud + this gives 'mud', which is none of them.
    const std::string grounds = "', which is none of grass, sand, snow, autumn.";
    auto colour = [](const std::string& name, const std::string& value) {
        return "Map 'm.tmx' has the " + name + " colour '" + value + "', not three numbers from 0 to 1 as \"r,g,b\".";
    };
    struct Case
    {
        std::string properties;
        std::string message;
    };
    // The colours fail by count, separator, stray text or range. "nan" needs its own row because
    // it compares false with both ends of the range, and 1e40 is also beyond what a float can
    // hold.
    const Case cases[] = {
        {property("ground", "mud"), "Map 'm.tmx' names the ground 'mud" + grounds},
        {property("ground", "Grass"), "Map 'm.tmx' names the ground 'Grass" + grounds},
        {property("ground", ""), "Map 'm.tmx' names the ground '" + grounds},
        {property("ambient", "0.5,0.5"), colour("ambient", "0.5,0.5")},
        {property("ambient", "0.5,0.5,0.5,0.5"), colour("ambient", "0.5,0.5,0.5,0.5")},
        {property("ambient", "0.5 0.5 0.5"), colour("ambient", "0.5 0.5 0.5")},
        {property("ambient", ""), colour("ambient", "")},
        {property("ambient", "nan,0,0"), colour("ambient", "nan,0,0")},
        {property("light", "a,b,c"), colour("light", "a,b,c")},
        {property("light", "0.5,,0.5"), colour("light", "0.5,,0.5")},
        {property("light", "0.5,0.5,0.5x"), colour("light", "0.5,0.5,0.5x")},
        {property("hills", "1.5,0,0"), colour("hills", "1.5,0,0")},
        {property("hills", "-0.1,0,0"), colour("hills", "-0.1,0,0")},
        {property("hills", "0,0,1e40"), colour("hills", "0,0,1e40")},
        // A good ground beside a bad colour is not taken either.
        {property("ground", "snow") + property("hills", "green"), colour("hills", "green")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.properties);
        LevelStyle style;
        EXPECT_FALSE(readStyle(c.properties, style));
        EXPECT_EQ(style.getError(), c.message);
        // Matters most for the last row: snow is valid there, yet the bad hills colour must keep
        // it from being applied, so a style is taken whole or not at all.
        EXPECT_EQ(style.getGround(), "grass") << "the style is left as it was";
        EXPECT_FALSE(style.hasHills());
    }
}

// Goes through the names LevelStyle itself offers, so a ground added there is tested here too and
// needs its texture among the resources.
TEST(LevelBuilderTest, EachGroundNamesItsOwnGeneratedTexture)
{
    for (const std::string& ground : LevelStyle::getGroundNames())
    {
        SCOPED_TRACE(ground);
        TempDir dir;
        const std::string map = dir.write("m.tmx", mapText(property("ground", ground)));
        const std::string out = dir.mkdir("out");
        LevelBuilder builder;
        // The last part of the resource path names the output: "res/L2" gives L2.material in the
        // out folder.
        ASSERT_TRUE(builder.build(map, out, "res/L2")) << builder.getError();
        const std::string material = readFile(out + "/L2.material");
        const std::string texture = "res/textures/ground-" + ground + ".png";
        EXPECT_NE(material.find("material ground\n{"), std::string::npos);
        EXPECT_NE(material.find("path = " + texture + "\n"), std::string::npos) << material;
        // "ground-snow.png" does not contain "ground.png", so this finds only a texture path
        // without a ground's name.
        EXPECT_EQ(material.find("ground.png"), std::string::npos);
        EXPECT_NE(material.find("path = res/textures/road.png\n"), std::string::npos);
        // RESOURCE_DIR is joined without a separator, so it has to end in a slash.
        EXPECT_TRUE(exists(std::string(RESOURCE_DIR) + "textures/ground-" + ground + ".png"))
            << "the texture generator makes every ground a map may name";
    }
}

TEST(LevelBuilderTest, TheLevelCarriesItsColoursAndHills)
{
    struct Case
    {
        const char* name;
        std::string properties;
        Color3 ambient;
        // Text, not a Color3, because it is compared with the line as written to the material:
        // "0.8,0.7,0.6" in the map comes out as "0.8, 0.7, 0.6".
        const char* light;
        bool hills;
    };
    const Case cases[] = {
        {"plain", "", {0.45f, 0.45f, 0.45f}, "0.6, 0.6, 0.6", false},
        {"hills",
         property("ambient", "0.5,0.4,0.3") + property("light", "0.8,0.7,0.6") + property("hills", "0.3,0.5,0.2"),
         {0.5f, 0.4f, 0.3f}, "0.8, 0.7, 0.6", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string out = dir.mkdir("out");
        LevelBuilder builder;
        ASSERT_TRUE(builder.build(dir.write("m.tmx", mapText(c.properties)), out, "res/L3")) << builder.getError();

        // Every lit material of the level has the level's light.
        const std::string material = readFile(out + "/L3.material");
        // Hills bring one more lit material than the two of a plain level.
        const size_t materials = c.hills ? 3 : 2;
        size_t lights = 0;
        for (size_t at = material.find("u_lightColor = "); at != std::string::npos;
             at = material.find("u_lightColor = ", at + 1))
        {
            // Cuts from the match to the end of its line, so extra text after the three numbers
            // fails too.
            EXPECT_EQ(material.substr(at, material.find('\n', at) - at), std::string("u_lightColor = ") + c.light);
            ++lights;
        }
        EXPECT_EQ(lights, materials);
        EXPECT_EQ(material.find("material hills\n{") != std::string::npos, c.hills);
        EXPECT_NE(readFile(out + "/L3.scene").find("scene L3\n{\n    path = res/L3/L3.gpb\n}\n"), std::string::npos);

        // The bundle alone (no material beside it here), as the engine reads it.
        gameplay::Bundle* bundle = gameplay::test::fromBytes(readFile(out + "/L3.gpb"), "L3.gpb");
        ASSERT_NE(bundle, nullptr);
        gameplay::Scene* scene = bundle->loadScene(nullptr);
        // Released before the scene is checked, so that a failed load does not leave the bundle
        // behind.
        bundle->release();
        ASSERT_NE(scene, nullptr);
        EXPECT_FLOAT_EQ(scene->getAmbientColor().x, c.ambient.r);
        EXPECT_FLOAT_EQ(scene->getAmbientColor().y, c.ambient.g);
        EXPECT_FLOAT_EQ(scene->getAmbientColor().z, c.ambient.b);
        EXPECT_NE(scene->findNode("ground"), nullptr);
        EXPECT_NE(scene->findNode("road0"), nullptr);
        gameplay::Node* hills = scene->findNode("hills");
        ASSERT_EQ(hills != nullptr, c.hills);
        if (hills)
        {
            ASSERT_NE(hills->getModel(), nullptr);
            const gameplay::Mesh* mesh = hills->getModel()->getMesh();
            // Three vertices a triangle, so at most 1200 vertices.
            EXPECT_LE(mesh->getVertexCount(), 3u * 400) << "a few hundred triangles";
            // Around the 40 by 30 map (centred on the origin), beyond it, within the horizon.
            const gameplay::BoundingBox& box = mesh->getBoundingBox();
            // The centred map spans -20 to 20 in x and -15 to 15 in y; the hills must reach more
            // than 30 units past it, below -50 and above 45. Their heights, in z, stay within 0 to
            // 16.
            EXPECT_LT(box.min.x, -20.0f - 30.0f);
            EXPECT_GT(box.max.y, 15.0f + 30.0f);
            EXPECT_LE(box.max.z, 16.0f);
            EXPECT_GE(box.min.z, 0.0f);
        }
        scene->release();
    }
}

// Runs the built program through the shell, covering what the in-process tests cannot: the exit
// status and what is printed.
TEST(LevelBuilderTest, LevelgenExitsWithOneOnAMapItMustNotBuild)
{
    struct Case
    {
        const char* name;
        std::string map;
        const char* message;
    };
    const Case cases[] = {
        {"unknown ground", mapText(property("ground", "lava")), "names the ground 'lava'"},
        {"malformed colour", mapText(property("light", "1,1")), "has the light colour '1,1'"},
        {"no map", "", "has no readable map"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // An empty map text stands for a file that is not there: nothing is written and the path
        // leads nowhere.
        const std::string map = c.map.empty() ? dir.path() + "missing.tmx" : dir.write("m.tmx", c.map);
        const std::string out = dir.mkdir("out");
        // The quotes keep paths with spaces whole; stderr goes to a file so the message can be
        // read afterwards.
        const std::string command =
            std::string(LEVELGEN) + " '" + map + "' '" + out + "' res/L1 2> '" + dir.path() + "stderr.txt'";
        const int status = std::system(command.c_str());
        // The exit status has a meaning only if the command ended normally. Exactly 1 is then
        // required, which tells a refusal from the shell's 127 for a program it cannot find.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1);
        EXPECT_NE(readFile(dir.path() + "stderr.txt").find(c.message), std::string::npos)
            << readFile(dir.path() + "stderr.txt");
        EXPECT_FALSE(exists(out + "/L1.gpb")) << "nothing is built";
    }
}
