/*
 * Builds small terrains whose geometry can be worked out by hand and compares what their patches
 * hold with those numbers. Vertices and indices are read back from the GL buffers, so a current
 * context is needed. Layers go in through addLayer, which assigns sampler slots; updateMaterial
 * then compiles each level's material with defines describing those layers, and the tests read the
 * defines back from the effect. Asking for material -1 gives the one of the level chosen for the
 * active camera, which is how level selection is observed. TerrainPatchAccess opens the patch's
 * internals to these checks.
 */
#include "animation/AnimationValue.h"
#include "app/Platform.h"
#include "core/FileSystem.h"
#include "graphics/Effect.h"
#include "graphics/Material.h"
#include "graphics/MaterialParameter.h"
#include "graphics/Mesh.h"
#include "graphics/MeshPart.h"
#include "graphics/Pass.h"
#include "graphics/Technique.h"
#include "scene/Camera.h"
#include "scene/Scene.h"
#include "scene/Terrain.h"
#include "scene/TerrainAutoBindingResolver.h"
#include "scene/TerrainPatch.h"

#include "LogCapture.h"
#include "TerrainAccess.h"
#include "TerrainFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Terrain patches: the meshes of their levels, their layers and samplers,
// the defines and bindings of their materials, and which level they draw.

using gameplay::Camera;
using gameplay::Material;
using gameplay::MaterialParameter;
using gameplay::Mesh;
using gameplay::MeshPart;
using gameplay::Node;
using gameplay::Pass;
using gameplay::Quaternion;
using gameplay::Terrain;
using gameplay::TerrainAutoBindingResolver;
using gameplay::TerrainPatch;
using gameplay::TerrainPatchAccess;
using gameplay::Texture;
using gameplay::Vector2;
using gameplay::Vector3;
using gameplay::test::LogCapture;
using Strings = std::vector<std::string>;

namespace
{

// Reads back what a patch handed to GL and to its effect, so that tests compare the results
// themselves and not the inputs.
class TerrainPatchTest : public gameplay::test::TerrainFixture
{
protected:
    // Levels are chosen against the game window.
    TerrainPatchTest() { gameplay::Platform::setDisplaySize(1280, 720); }

    // Returns the whole vertex buffer as floats, one vertex after another; callers step through it
    // by the vertex size. The buffer stays bound to GL_ARRAY_BUFFER afterwards.
    static std::vector<float> vertices(Mesh* mesh)
    {
        std::vector<float> data(size_t(mesh->getVertexCount()) * mesh->getVertexSize() / sizeof(float));
        glBindBuffer(GL_ARRAY_BUFFER, mesh->getVertexBuffer());
        glGetBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data());
        return data;
    }

    // Returns the indices widened to 32 bits whatever their format, so callers can compare both
    // kinds alike. The element buffer binding is part of the bound vertex array's state and is
    // left changed.
    static std::vector<uint32_t> indices(MeshPart* part)
    {
        const bool wide = part->getIndexFormat() == Mesh::INDEX32;
        const size_t size = wide ? 4 : 2;
        std::vector<unsigned char> bytes(size_t(part->getIndexCount()) * size);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, part->getIndexBuffer());
        glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes.size()), bytes.data());
        std::vector<uint32_t> result(part->getIndexCount());
        for (size_t i = 0; i < result.size(); ++i)
        {
            // The narrow case puts the low byte first: bytes 1 and 2 give 1 + 2 * 256 = 513.
            if (wide)
                std::memcpy(&result[i], &bytes[i * 4], 4);
            else
                result[i] = uint32_t(bytes[i * 2]) | uint32_t(bytes[i * 2 + 1]) << 8;
        }
        return result;
    }

    static Pass* passOf(Material* material) { return material->getTechnique()->getPassByIndex(0); }

    // The defines a pass was compiled with, from its effect's cache key.
    static std::string compiledDefines(Material* material)
    {
        // The id is two shader paths and then the defines, parted by semicolons. Only the first
        // two semicolons are skipped, because the defines use them too: "a.vert;b.frag;LAYER_COUNT
        // 1;SAMPLER_COUNT 1" gives "LAYER_COUNT 1;SAMPLER_COUNT 1". With fewer than two, npos + 1
        // wraps to 0 and the whole id comes back.
        const std::string id = passOf(material)->getEffect()->getId();
        return id.substr(id.find(';', id.find(';') + 1) + 1);
    }

    // Reads the uniform's value through the animation interface, which copies it into a one-float
    // AnimationValue. It suits parameters holding a single float.
    static float floatOf(MaterialParameter* parameter)
    {
        gameplay::AnimationValue value(1);
        parameter->getAnimationPropertyValue(MaterialParameter::ANIMATE_UNIFORM, &value);
        return value.getFloat(0);
    }
};

}

TEST_F(TerrainPatchTest, LevelsSampleEveryStepWithOrWithoutSkirts)
{
    struct Row
    {
        float skirt;
        std::vector<unsigned int> sides;
    };
    // Levels take every 1st, 2nd and 4th line of 32 cells: 32 / 4 + 1 = 9 lines at the last. A
    // skirt adds one line at either end, hence 2 more a side.
    const Row rows[] = {{0.0f, {33, 17, 9}}, {0.5f, {35, 19, 11}}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.skirt);
        Terrain* terrain = keep(Terrain::create(field(33, 33), Vector3::one(), 32, 3, row.skirt));
        ASSERT_EQ(terrain->getPatchCount(), 1u);
        const TerrainPatch* patch = terrain->getPatch(0);
        ASSERT_EQ(patch->getMaterialCount(), 3u);
        for (unsigned int level = 0; level < 3; ++level)
        {
            Mesh* mesh = TerrainPatchAccess::mesh(patch, level);
            const unsigned int side = row.sides[level];
            EXPECT_EQ(mesh->getVertexCount(), side * side) << level;
            EXPECT_EQ(mesh->getPrimitiveType(), Mesh::TRIANGLE_STRIP);
            ASSERT_EQ(mesh->getPartCount(), 1u);
            EXPECT_EQ(mesh->getPart(0)->getPrimitiveType(), Mesh::TRIANGLE_STRIP);
            EXPECT_EQ(mesh->getPart(0)->getIndexFormat(), Mesh::INDEX16);
            // There are side - 1 strips of 2 * side indices, and each of the side - 2 joins
            // between them adds 2. For a side of 33 that is 32 * 66 + 31 * 2 = 2174.
            EXPECT_EQ(mesh->getPart(0)->getIndexCount(), 2 * ((side - 1) * side + side) - 4) << level;
        }
        if (row.skirt == 0.0f)
        {
            EXPECT_EQ(TerrainPatchAccess::mesh(patch, 0)->getPart(0)->getIndexCount(), 2174u);
        }
    }
}

// The last line of a coarse level is the patch's edge, however far it is from the one before.
TEST_F(TerrainPatchTest, CoarseLevelsEndOnThePatchEdge)
{
    Terrain* terrain = keep(Terrain::create(field(100, 100), Vector3::one(), 40, 4));
    ASSERT_EQ(terrain->getPatchCount(), 9u);
    const TerrainPatch* last = terrain->getPatch(8);
    ASSERT_EQ(last->getMaterialCount(), 4u);
    Mesh* mesh = TerrainPatchAccess::mesh(last, 3);
    ASSERT_EQ(mesh->getVertexCount(), 16u);
    const std::vector<float> data = vertices(mesh);
    const unsigned int floats = mesh->getVertexSize() / sizeof(float);
    std::vector<float> xLines, zLines;
    for (unsigned int i = 0; i < 4; ++i)
    {
        // The terrain is centred on its origin, so adding half of 99 cells turns positions back
        // into grid lines. The x lines come from the first four vertices, the z lines from the
        // first vertex of each row of four. Halves are exact in floats, which is why the lists can
        // be compared for equality.
        xLines.push_back(data[i * floats] + 49.5f);
        zLines.push_back(data[i * 4 * floats + 2] + 49.5f);
    }
    EXPECT_EQ(xLines, (std::vector<float>{80, 88, 96, 99}));
    EXPECT_EQ(zLines, (std::vector<float>{80, 88, 96, 99}));
}

TEST_F(TerrainPatchTest, VerticesCarryPositionNormalAndTextureCoordinates)
{
    // Rising by 0.25 a column; cells 2 wide, 3 deep, heights times 4; skirts of half a height unit.
    Terrain* terrain = keep(Terrain::create(field(5, 5, [](unsigned int x, unsigned int) { return 0.25f * x; }),
                                            Vector3(2.0f, 4.0f, 3.0f), 4, 2, 0.5f));
    ASSERT_EQ(terrain->getPatchCount(), 1u);
    const TerrainPatch* patch = terrain->getPatch(0);
    // Level 1 steps by 2, so the lines are 0, 2 and 4 with a skirt line on each side. Skirt lines
    // repeat the edge line's x and z.
    Mesh* mesh = TerrainPatchAccess::mesh(patch, 1);
    ASSERT_EQ(mesh->getVertexSize(), 32u) << "position, normal, texture coordinates";
    ASSERT_EQ(mesh->getVertexCount(), 25u) << "x and z lines 0, 0, 2, 4, 4";
    const std::vector<float> data = vertices(mesh);
    auto vertex = [&data](unsigned int line, unsigned int column) {
        const float* v = &data[(line * 5 + column) * 8];
        return std::vector<float>(v, v + 8);
    };
    // Heights rise by 0.25 * 4 = 1 over a cell 2 wide, a slope of 0.5. The normal is (-0.5, 1, 0)
    // divided by its length, the root of 1.25.
    const float n = static_cast<float>(1.0 / std::sqrt(1.25));
    const struct
    {
        // Line and column count the mesh's own lines, skirts included, so the patch proper runs
        // from 1 to 3. Column 3 is grid column 4: x = (4 - 2) * 2 = 4, y = 4 * 0.25 * 4 = 4, u = 4
        // / 5.
        unsigned int line, column;
        std::vector<float> expected;
    } rows[] = {
        // Grid point (0, 0): u = 0 / 5, v = 1 - 0 / 5; the ground rises along x, so the normal leans to -x.
        {1, 1, {-4, 0, -6, -0.5f * n, n, 0, 0, 1}},
        {1, 3, {4, 4, -6, -0.5f * n, n, 0, 0.8f, 1}},
        {3, 2, {0, 2, 6, -0.5f * n, n, 0, 0.4f, 0.2f}},
        // Skirt lines hang 4 * 0.5 lower; on an x skirt u moves out, else on a z skirt v does.
        {1, 0, {-4, -2, -6, -0.5f * n, n, 0, -0.1f, 1}},
        {1, 4, {4, 2, -6, -0.5f * n, n, 0, 0.9f, 1}},
        {0, 2, {0, 0, -6, -0.5f * n, n, 0, 0.4f, 0.9f}},
        {4, 2, {0, 0, 6, -0.5f * n, n, 0, 0.4f, 0.3f}},
        {0, 0, {-4, -2, -6, -0.5f * n, n, 0, -0.1f, 1}},
    };
    for (const auto& row : rows)
    {
        const std::vector<float> actual = vertex(row.line, row.column);
        for (size_t i = 0; i < 8; ++i)
            EXPECT_NEAR(actual[i], row.expected[i], 1e-5f) << "line " << row.line << " column " << row.column << " [" << i << "]";
    }
    // Skirts stay out of the bounds.
    EXPECT_EQ(patch->getBoundingBox(false).min, Vector3(-4, 0, -6));
    EXPECT_EQ(patch->getBoundingBox(false).max, Vector3(4, 4, 6));
    // Skirt vertices reach down to y = -2 here, so a box taken over the whole mesh would start
    // there and not at 0.
    EXPECT_EQ(terrain->getBoundingBox().min, Vector3(-4, 0, -6));
}

TEST_F(TerrainPatchTest, AFlatFieldFacesUp)
{
    // The uneven scale and the skirts are there on purpose: neither may tilt a normal on level
    // ground. With 8 cells in patches of 4 there are inner edges between patches to check as well.
    Terrain* terrain = keep(Terrain::create(field(9, 9, [](unsigned int, unsigned int) { return 0.5f; }),
                                            Vector3(1.0f, 3.0f, 2.0f), 4, 2, 1.0f));
    for (unsigned int i = 0; i < terrain->getPatchCount(); ++i)
    {
        for (unsigned int level = 0; level < 2; ++level)
        {
            const std::vector<float> data = vertices(TerrainPatchAccess::mesh(terrain->getPatch(i), level));
            // Each vertex has 8 floats, with the normal in floats 3 to 5; v / 8 is the vertex
            // number shown on failure.
            for (size_t v = 0; v < data.size(); v += 8)
            {
                ASSERT_EQ(data[v + 3], 0.0f) << i << " " << level << " " << v / 8;
                ASSERT_EQ(data[v + 4], 1.0f) << i << " " << level << " " << v / 8;
                ASSERT_EQ(data[v + 5], 0.0f) << i << " " << level << " " << v / 8;
            }
        }
    }
}

TEST_F(TerrainPatchTest, StripsRunBackAndForthJoinedByDegenerateTriangles)
{
    Terrain* terrain = keep(Terrain::create(field(4, 3), Vector3::one(), 3));
    ASSERT_EQ(terrain->getPatchCount(), 1u);
    MeshPart* part = TerrainPatchAccess::mesh(terrain->getPatch(0), 0)->getPart(0);
    // Rows are 4 vertices wide. The first strip runs left to right from 0 to 7, then 7 and 11 are
    // repeated, which makes triangles without area, and the second runs right to left from 11 to
    // 4. The returning strip names the lower row first, so its triangles keep the same winding as
    // the first strip's.
    EXPECT_EQ(indices(part), (std::vector<uint32_t>{0, 4, 1, 5, 2, 6, 3, 7, 7, 11, 11, 7, 10, 6, 9, 5, 8, 4}));
}

TEST_F(TerrainPatchTest, LargeLevelsWarnAndTakeWideIndicesWhenTheyMust)
{
    {
        // 182 by 182 vertices: too many indices for the warning, few enough vertices for 16 bits.
        LogCapture log;
        Terrain* terrain = keep(Terrain::create(field(182, 182), Vector3::one(), 181));
        ASSERT_EQ(terrain->getPatchCount(), 1u);
        // The warning goes by the number of indices, 2 * 182 * 182 - 4 = 66244, and not by the
        // number of vertices, 33124. The text is compared letter for letter, so it has to change
        // together with addLOD's message.
        EXPECT_EQ(log.warnings(), Strings{"addLOD -- Index count of 66244 for terrain patch exceeds the limit of "
                                          "65535. Please specifiy a smaller patch size."});
        MeshPart* part = TerrainPatchAccess::mesh(terrain->getPatch(0), 0)->getPart(0);
        EXPECT_EQ(part->getIndexCount(), 66244u);
        EXPECT_EQ(part->getIndexFormat(), Mesh::INDEX16);
    }
    {
        // 257 by 257 vertices: more than 16 bits can number.
        LogCapture log;
        Terrain* terrain = keep(Terrain::create(field(257, 257), Vector3::one(), 256));
        ASSERT_EQ(terrain->getPatchCount(), 1u);
        EXPECT_EQ(log.warnings().size(), 1u) << log.text();
        Mesh* mesh = TerrainPatchAccess::mesh(terrain->getPatch(0), 0);
        EXPECT_EQ(mesh->getVertexCount(), 66049u);
        MeshPart* part = mesh->getPart(0);
        // The highest index is 257 * 257 - 1 = 66048, beyond the 65535 that 16 bits can hold.
        EXPECT_EQ(part->getIndexFormat(), Mesh::INDEX32);
        const std::vector<uint32_t> all = indices(part);
        ASSERT_EQ(all.size(), 132094u);
        EXPECT_EQ(std::vector<uint32_t>(all.begin(), all.begin() + 4), (std::vector<uint32_t>{0, 257, 1, 258}));
        // The last strip runs right to left into the last row's first vertex.
        EXPECT_EQ(std::vector<uint32_t>(all.end() - 2, all.end()), (std::vector<uint32_t>{65792, 65535}));
        // Were the indices cut to 16 bits anywhere on the way, this maximum could not be reached.
        EXPECT_EQ(*std::max_element(all.begin(), all.end()), 66048u);
    }
}

// Layers of one texture share its sampler slot; a slot empties with its last
// layer and is taken by the next new texture, even while materials bound to
// the node hold the samplers too.
TEST_F(TerrainPatchTest, LayersShareSamplerSlotsAndFreeThemWithTheLast)
{
    Terrain* terrain = keep(Terrain::create(field(9, 9), Vector3::one(), 8));
    nodeWith(terrain);
    TerrainPatch* patch = terrain->getPatch(0);
    // Slots are compared by pointer below, which works because addLayer ends up with the same
    // Texture object for the same path.
    Texture* red = Texture::create(pathOf("red.png").c_str(), true);
    Texture* blue = Texture::create(pathOf("blue.png").c_str(), true);
    Texture* halves = Texture::create(pathOf("halves.png").c_str(), true);
    const std::string redPath = pathOf("red.png"), bluePath = pathOf("blue.png"), halvesPath = pathOf("halves.png");

    struct Step
    {
        int index;
        std::string texture;
        std::string blend;
        std::vector<Texture*> slots;
    };
    // The slots after each step. In step 3 red stays because layer 1 still uses it, so blue opens
    // slot 1. In step 4 red loses its last layer and slot 0 empties, and halves takes it in step
    // 5. In step 6 the blend map finds blue already in slot 1, so only red needs a new slot; in
    // step 7 that blend map alone keeps blue in place.
    const Step steps[] = {
        {0, redPath, "", {red}},
        {1, redPath, "", {red}},
        {0, bluePath, "", {red, blue}},
        {1, bluePath, "", {nullptr, blue}},
        {0, halvesPath, "", {halves, blue}},
        {2, redPath, bluePath, {halves, blue, red}},
        {1, halvesPath, "", {halves, blue, red}},
        // Both slots of the replaced layer empty; the first is taken again.
        {2, redPath, "", {halves, red, nullptr}},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(testing::Message() << "layer " << step.index << " " << step.texture);
        ASSERT_TRUE(patch->addLayer(step.index, step.texture.c_str(), Vector2::one(),
                                    step.blend.empty() ? nullptr : step.blend.c_str(), 0));
        // An emptied slot stays in the list as null, so the other textures keep their numbers.
        EXPECT_EQ(TerrainPatchAccess::slots(patch), step.slots);
        // Materials built and bound in between take their own references.
        ASSERT_TRUE(TerrainPatchAccess::updateMaterial(patch));
    }
    // The test's own references are held until here, so the pointers in the table stay valid for
    // every comparison.
    for (Texture* texture : {red, blue, halves})
        texture->release();

    LogCapture log;
    // A texture that cannot be loaded makes addLayer fail without leaving a layer behind: 0, 1 and
    // 2 are still the only ones.
    EXPECT_FALSE(patch->addLayer(3, pathOf("absent.png").c_str(), Vector2::one(), nullptr, 0));
    EXPECT_EQ(TerrainPatchAccess::layers(patch).size(), 3u);
}

TEST_F(TerrainPatchTest, MaterialsAreCompiledWithTheLayerDefines)
{
    Terrain* terrain = keep(Terrain::create(field(9, 9), Vector3::one(), 8));
    TerrainPatch* patch = terrain->getPatch(0);
    LogCapture log;
    ASSERT_TRUE(patch->addLayer(0, pathOf("red.png").c_str(), Vector2(4.0f, 4.0f), nullptr, 0));
    ASSERT_TRUE(TerrainPatchAccess::updateMaterial(patch));
    ASSERT_NE(patch->getMaterial(0), nullptr);
    EXPECT_EQ(compiledDefines(patch->getMaterial(0)),
              "LAYER_COUNT 1;SAMPLER_COUNT 1;TEXTURE_INDEX_0 0;TEXTURE_REPEAT_0 vec2(4,4)");
    // An empty log also shows that compiling with these defines raised no warning.
    EXPECT_EQ(log.text(), "");
}

TEST_F(TerrainPatchTest, DefinesDescribeLayersFlagsAndTheNormalMap)
{
    Terrain* twoLayers = keep(Terrain::create(definition.c_str()));
    Terrain* bare = keep(Terrain::create(field(9, 9), Vector3::one(), 8));
    Terrain* mapped = keep(Terrain::create(field(9, 9), Vector3::one(), 8, 1, 0.0f, pathOf("blue.png").c_str()));
    ASSERT_TRUE(mapped->getNormalMap());
    // Layer indices may have gaps. The defines number the layers in order, so 3 and 9 become 0 and
    // 1.
    ASSERT_TRUE(mapped->addLayer(3, pathOf("red.png").c_str(), Vector2(1.5f, 1.0f)));
    // The blend map is the first layer's texture, so it shares slot 0 and SAMPLER_COUNT stays at
    // 2. The normal map is not counted among the samplers, though NORMAL_MAP is defined for it.
    ASSERT_TRUE(mapped->addLayer(9, pathOf("blue.png").c_str(), Vector2(0.25f, 100.0f), pathOf("red.png").c_str(), 3));
    const std::string two = "TEXTURE_INDEX_0 0;TEXTURE_REPEAT_0 vec2(4,4);TEXTURE_INDEX_1 1;TEXTURE_REPEAT_1 "
                            "vec2(4,4);BLEND_INDEX_1 2;BLEND_CHANNEL_1 0";

    struct Row
    {
        Terrain* terrain;
        unsigned int patch;
        bool debug;
        std::string defines;
    };
    // The order is part of what is checked: counts first, then flags, then each layer in turn,
    // with blend defines only where a layer has a blend map. Repeats are written without trailing
    // zeros, 1.0 as 1.
    const Row rows[] = {
        {twoLayers, 14, false, "LAYER_COUNT 2;SAMPLER_COUNT 3;" + two},
        {twoLayers, 14, true, "LAYER_COUNT 2;SAMPLER_COUNT 3;DEBUG_PATCHES;" + two},
        {bare, 0, false, "LAYER_COUNT 0;SAMPLER_COUNT 0"},
        {mapped, 0, false, "LAYER_COUNT 2;SAMPLER_COUNT 2;NORMAL_MAP;TEXTURE_INDEX_0 0;TEXTURE_REPEAT_0 vec2(1.5,1);"
                        "TEXTURE_INDEX_1 1;TEXTURE_REPEAT_1 vec2(0.25,100);BLEND_INDEX_1 0;BLEND_CHANNEL_1 3"},
        {mapped, 0, true, "LAYER_COUNT 2;SAMPLER_COUNT 2;DEBUG_PATCHES;NORMAL_MAP;TEXTURE_INDEX_0 0;TEXTURE_REPEAT_0 "
                       "vec2(1.5,1);TEXTURE_INDEX_1 1;TEXTURE_REPEAT_1 vec2(0.25,100);BLEND_INDEX_1 0;"
                       "BLEND_CHANNEL_1 3"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.defines);
        // The flag has to be set before updateMaterial, since the defines are put together there.
        // Rows of one terrain follow each other, so turning the flag on must also replace a
        // material already built.
        row.terrain->setFlag(Terrain::DEBUG_PATCHES, row.debug);
        TerrainPatch* patch = row.terrain->getPatch(row.patch);
        LogCapture log;
        ASSERT_TRUE(TerrainPatchAccess::updateMaterial(patch)) << log.text();
        EXPECT_EQ(log.text(), "");
        Material* material = patch->getMaterial(0);
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(compiledDefines(material), row.defines);
        if (row.debug)
        {
            // The debug tint knows where the patch is.
            EXPECT_EQ(floatOf(passOf(material)->getParameter("u_row")), TerrainPatchAccess::row(patch) * 1.0f);
            EXPECT_EQ(floatOf(passOf(material)->getParameter("u_column")), TerrainPatchAccess::column(patch) * 1.0f);
        }
    }
}

TEST_F(TerrainPatchTest, TheLevelFollowsTheAreaCoveredOnScreen)
{
    // One flat patch of 32 by 32 cells seen from straight above, one pixel a world unit.
    struct Row
    {
        float width, depth;
        unsigned int levels;
        bool detail;
        int expected;
    };
    // Sizes are in pixels as well as world units. 160 x 140 covers 22400 of the window's 921600
    // pixels, one part in 41; with 5 levels that gives the last, and with 3 it stops at level 2.
    const Row rows[] = {
        {1280, 720, 5, true, 0},    // the whole window
        {160, 140, 5, true, 4},     // about a fortieth
        {256, 144, 5, true, 2},     // a twenty-fifth
        {160, 140, 3, true, 2},     // no coarser level than the last
        {20, 20, 5, true, 4},
        {160, 140, 5, false, 0},    // no levels of detail
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.width << " x " << row.depth << ", " << row.levels << " levels");
        // Dividing by 32 spreads the patch's 32 cells over the wanted width and depth: 1280 / 32 =
        // 40 units a cell.
        Terrain* terrain =
            keep(Terrain::create(field(33, 33), Vector3(row.width / 32, 1.0f, row.depth / 32), 32, row.levels));
        terrain->setFlag(Terrain::LEVEL_OF_DETAIL, row.detail);
        // The projection is orthographic, so the camera's height does not affect the area covered.
        view(nodeWith(terrain), Camera::createOrthographic(1280, 720, 1280.0f / 720.0f, 1, 100),
             Vector3(0, 50, 0), lookingDown());
        TerrainPatch* patch = terrain->getPatch(0);
        ASSERT_EQ(patch->getMaterialCount(), row.levels);
        // Each level has a material of its own, so comparing pointers tells which level was
        // chosen.
        EXPECT_EQ(patch->getMaterial(-1), patch->getMaterial(row.expected));
    }
}

TEST_F(TerrainPatchTest, AFlatPatchSeenEdgeOnTakesTheCoarsestLevel)
{
    Terrain* terrain = keep(Terrain::create(field(33, 33), Vector3::one(), 32, 5));
    // The camera stands at the height of the flat ground and looks along it. The patch is in front
    // of it but covers no area, which must count as small and not as a failed measurement.
    view(nodeWith(terrain), Camera::createPerspective(60, 1280.0f / 720.0f, 0.5f, 500), Vector3(0, 0, 40));
    TerrainPatch* patch = terrain->getPatch(0);
    EXPECT_EQ(patch->getMaterial(-1), patch->getMaterial(4));
}

TEST_F(TerrainPatchTest, TheLevelIsChosenAgainWhenTheCameraChanges)
{
    // 32 cells of 40 by 22.5 units fill the 1280 x 720 view exactly, so the finest level is the
    // starting point.
    Terrain* terrain = keep(Terrain::create(field(33, 33), Vector3(40, 1, 22.5f), 32, 5));
    gameplay::Scene* scene = view(nodeWith(terrain), Camera::createOrthographic(1280, 720, 1280.0f / 720.0f, 1, 100),
                                  Vector3(0, 50, 0), lookingDown());
    TerrainPatch* patch = terrain->getPatch(0);
    EXPECT_EQ(patch->getMaterial(-1), patch->getMaterial(0));

    // Eight times the view: a sixty-fourth of the area.
    Camera* camera = scene->getActiveCamera();
    // Neither terrain nor node moves from here on, so a level kept from the first call would show
    // up as a wrong answer below.
    camera->setZoomX(1280 * 8);
    camera->setZoomY(720 * 8);
    EXPECT_EQ(patch->getMaterial(-1), patch->getMaterial(4));

    // Another camera, as close as the first was.
    Camera* close = Camera::createOrthographic(1280, 720, 1280.0f / 720.0f, 1, 100);
    // The new camera takes the old one's node, so its place stays the same and only the camera
    // object differs. The node's reference keeps it alive after the release.
    camera->getNode()->setCamera(close);
    close->release();
    scene->setActiveCamera(close);
    EXPECT_EQ(patch->getMaterial(-1), patch->getMaterial(0));

    // With 5 levels the valid numbers are 0 to 4, and -1 asks for the chosen one. Numbers beyond
    // these give null.
    EXPECT_EQ(patch->getMaterial(5), nullptr);
    EXPECT_EQ(patch->getMaterial(-2), nullptr);
}

TEST_F(TerrainPatchTest, PatchesOutOfViewAreNotDrawn)
{
    Terrain* terrain = keep(Terrain::create(definition.c_str()));
    Node* node = nodeWith(terrain);
    // Nothing to draw for: no scene yet.
    EXPECT_EQ(terrain->draw(), 0u);
    // From 60 units up every patch is in view, so the count equals all 16 patches.
    gameplay::Scene* scene = view(node, Camera::createPerspective(60, 1, 0.5f, 500), Vector3(0, 60, 0), lookingDown());
    EXPECT_EQ(terrain->draw(), 16u);

    // Turned away: every patch is behind the camera.
    Node* eye = scene->getActiveCamera()->getNode();
    Quaternion up;
    // A quarter turn about x takes the camera's forward direction from -z to +y, straight up.
    Quaternion::createFromAxisAngle(Vector3(1, 0, 0), static_cast<float>(M_PI / 2.0), &up);
    eye->setRotation(up);
    EXPECT_EQ(terrain->draw(), 0u);
    EXPECT_EQ(terrain->getPatch(0)->draw(false), 0u);
    terrain->setFlag(Terrain::FRUSTUM_CULLING, false);
    // Without culling even patches behind the camera are drawn, so the zeros above came from
    // culling.
    EXPECT_EQ(terrain->draw(), 16u);
}

TEST_F(TerrainPatchTest, AMaterialThatCannotBeLoadedLeavesThePatchUndrawn)
{
    LogCapture log;
    Terrain* terrain = keep(Terrain::create(field(9, 9), Vector3::one(), 8, 1, 0.0f, nullptr, "absent.material"));
    // A missing material does not stop the terrain from being made; only its patches go without
    // one.
    ASSERT_NE(terrain, nullptr);
    ASSERT_FALSE(log.warnings().empty());
    EXPECT_EQ(log.warnings().back(), "updateMaterial -- Failed to load material for terrain patch: absent.material");
    // The terrain is placed in full view, so that drawing nothing cannot be put down to culling.
    view(nodeWith(terrain), Camera::createPerspective(60, 1, 0.5f, 500), Vector3(0, 20, 0), lookingDown());
    EXPECT_EQ(terrain->draw(), 0u);
    EXPECT_EQ(terrain->getPatch(0)->getMaterial(0), nullptr);
}

// A level's material file may hold every material of the level: a terrain
// reads it once for all its patches and levels, and keeps what it read for
// the materials its patches make again when their layers change.
TEST_F(TerrainPatchTest, PatchesShareOneReadOfALevelMaterialFile)
{
    // The buffer comes from new[] and belongs to the caller; it is copied into a string and freed
    // at once.
    char* own = gameplay::FileSystem::readAll(Terrain::DEFAULT_MATERIAL_PATH);
    ASSERT_NE(own, nullptr);
    std::string ground = own;
    delete[] own;
    // Renaming the default material lets "#ground" pick it out of the file. Should the name not be
    // found, replace throws and the test fails here.
    ground.replace(ground.find("material terrain"), std::strlen("material terrain"), "material ground");
    std::string level;
    // Fifty other materials stand ahead of the wanted one, so it has to be found by name and not
    // by position.
    for (int i = 0; i < 50; ++i)
        level += "material wall" + std::to_string(i) + "\n{\n    technique\n    {\n        pass\n        {\n        }\n    }\n}\n";
    const std::string file = files.write("level.material", level + ground);

    LogCapture log;
    Terrain* terrain =
        keep(Terrain::create(field(17, 17), Vector3::one(), 4, 2, 0.0f, nullptr, (file + "#ground").c_str()));
    ASSERT_NE(terrain, nullptr);
    ASSERT_EQ(terrain->getPatchCount(), 16u);
    // With the file gone, materials made from here on can only come from what the terrain kept.
    ASSERT_EQ(std::remove(file.c_str()), 0);
    for (unsigned int i = 0; i < terrain->getPatchCount(); ++i)
    {
        TerrainPatch* patch = terrain->getPatch(i);
        // A new layer changes the defines, so both levels of the patch need their materials made
        // again.
        ASSERT_TRUE(patch->addLayer(0, pathOf("red.png").c_str(), Vector2::one(), nullptr, 0));
        ASSERT_TRUE(TerrainPatchAccess::updateMaterial(patch)) << i;
        for (unsigned int level = 0; level < patch->getMaterialCount(); ++level)
        {
            ASSERT_NE(patch->getMaterial(static_cast<int>(level)), nullptr) << i << " " << level;
            EXPECT_EQ(compiledDefines(patch->getMaterial(static_cast<int>(level))),
                      "LAYER_COUNT 1;SAMPLER_COUNT 1;TEXTURE_INDEX_0 0;TEXTURE_REPEAT_0 vec2(1,1)");
        }
    }
    EXPECT_EQ(log.text(), "");
}

TEST_F(TerrainPatchTest, TheResolverAnswersTheFourTerrainNames)
{
    Terrain* layered = keep(Terrain::create(definition.c_str()));
    Terrain* mapped = keep(Terrain::create(field(9, 9), Vector3::one(), 8, 1, 0.0f, pathOf("blue.png").c_str()));
    Node* layeredNode = nodeWith(layered);
    Node* mappedNode = nodeWith(mapped, "mapped");
    // Serves only as a holder for parameters the resolver can write to; nothing is drawn with it.
    Material* material = Material::create("res/shaders/colored.vert", "res/shaders/colored.frag");
    ASSERT_NE(material, nullptr);
    TerrainAutoBindingResolver resolver;

    struct Row
    {
        const char* name;
        Node* node;
        int patch;
        bool handled;
        MaterialParameter::Type type;
        float value;
    };
    // With 4 patches a row, patch 6 is in row 6 / 4 = 1 and column 6 % 4 = 2. The valid indices
    // end at 15, so -1 and 16 are the nearest ones outside. The normal map belongs to the whole
    // terrain and resolves without a patch. The value column is compared for FLOAT rows only.
    const Row rows[] = {
        // Patch 6 of 16 lies in row 1, column 2.
        {"TERRAIN_ROW", layeredNode, 6, true, MaterialParameter::FLOAT, 1.0f},
        {"TERRAIN_COLUMN", layeredNode, 6, true, MaterialParameter::FLOAT, 2.0f},
        {"TERRAIN_LAYER_MAPS", layeredNode, 6, true, MaterialParameter::SAMPLER_ARRAY, 3.0f},
        {"TERRAIN_NORMAL_MAP", mappedNode, -1, true, MaterialParameter::SAMPLER, 1.0f},
        // Handled, with nothing to set.
        {"TERRAIN_ROW", layeredNode, -1, true, MaterialParameter::NONE, 0.0f},
        {"TERRAIN_COLUMN", layeredNode, 16, true, MaterialParameter::NONE, 0.0f},
        {"TERRAIN_ROW", nullptr, 6, true, MaterialParameter::NONE, 0.0f},
        {"TERRAIN_LAYER_MAPS", mappedNode, 0, true, MaterialParameter::NONE, 0.0f},
        {"TERRAIN_NORMAL_MAP", layeredNode, 6, true, MaterialParameter::NONE, 0.0f},
        // Not the terrain's.
        {"WORLD_MATRIX", layeredNode, 6, false, MaterialParameter::NONE, 0.0f},
        {"TERRAIN_ROWS", layeredNode, 6, false, MaterialParameter::NONE, 0.0f},
    };
    int n = 0;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.name << " patch " << row.patch);
        // Every row gets a parameter under a new name, so nothing set by an earlier row can pass
        // for this row's result.
        MaterialParameter* parameter = material->getParameter(("u_probe" + std::to_string(n++)).c_str());
        // The patch index is static and shared by all resolvers. It must be set before resolving,
        // and goes back to -1 afterwards so that no later binding sees this row's patch.
        TerrainAutoBindingResolver::setCurrentPatchIndex(row.patch);
        // The result says whether the name is one of the terrain's, even if there was nothing to
        // set. A name that merely begins like one, TERRAIN_ROWS, is turned down.
        EXPECT_EQ(resolver.resolveBinding(row.name, row.node, parameter), row.handled);
        TerrainAutoBindingResolver::setCurrentPatchIndex(-1);
        ASSERT_EQ(parameter->getType(), row.type);
        if (row.type == MaterialParameter::FLOAT)
        {
            EXPECT_EQ(floatOf(parameter), row.value);
        }
        if (row.type == MaterialParameter::SAMPLER_ARRAY)
        {
            // Two layer textures and one blend map make three samplers, in slot order.
            EXPECT_EQ(parameter->getCount(), 3u);
            EXPECT_EQ(parameter->getSampler(2)->getTexture()->getPath(), pathOf("halves.png"));
        }
        if (row.type == MaterialParameter::SAMPLER)
        {
            // The parameter has to hold the terrain's own sampler, not another one made for the
            // same texture.
            EXPECT_EQ(parameter->getSampler(), mapped->getNormalMap());
        }
    }
    material->release();
}
