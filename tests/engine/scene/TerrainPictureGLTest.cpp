#include "graphics/Effect.h"
#include "scene/Camera.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "scene/Terrain.h"

#include "LogCapture.h"
#include "TerrainFixture.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

// The fixture terrain drawn from above through the default terrain material,
// and the terrain shaders in every variant the patches ask for.

using gameplay::Camera;
using gameplay::Effect;
using gameplay::Node;
using gameplay::Scene;
using gameplay::Terrain;
using gameplay::Vector3;
using gameplay::test::GLContext;
using gameplay::test::LogCapture;
using Strings = std::vector<std::string>;

namespace
{

class TerrainPictureTest : public gameplay::test::FixtureTerrainTest
{
protected:
    TerrainPictureTest() : FixtureTerrainTest(96, 96) {}

    void SetUp() override
    {
        FixtureTerrainTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The whole terrain (65 by 65) seen from straight above: -x on the left, -z at the top.
        scene = view(nodeWith(terrain), Camera::createOrthographic(70, 70, 1, 1, 100), Vector3(0, 50, 0),
                     lookingDown());
        scene->setAmbientColor(0.2f, 0.2f, 0.2f);
    }

    // Clears and draws every visible terrain, as a game's render would.
    unsigned int render()
    {
        game->clear(gameplay::Game::CLEAR_COLOR_DEPTH, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0);
        unsigned int drawn = 0;
        scene->reset();
        for (Node* node = scene->getNext(); node; node = scene->getNext())
        {
            if (node->getTerrain())
                drawn += node->getTerrain()->draw();
        }
        return drawn;
    }

    // The pixel over a world point on the ground.
    GLContext::Pixel over(float x, float z) const
    {
        return at(screenOf(scene->getActiveCamera(), Vector3(x, 0, z)));
    }

    Scene* scene = nullptr;
};

// What a patch's debug tint adds: the drawn colour is half the plain colour, half the tint.
int tint(unsigned char debug, unsigned char plain)
{
    return 2 * debug - plain;
}

}

TEST_F(TerrainPictureTest, TheBlendMapSplitsTheLayersIntoHalves)
{
    LogCapture log;
    EXPECT_EQ(render(), 16u);
    const std::string picture = savePicture("Terrain_layers");
    EXPECT_EQ(log.text(), "");

    // Layer 0 (red) shows where the blend map's red channel is 0, layer 1 (blue) where it is 255.
    for (float z : {-24.0f, 0.0f, 24.0f})
    {
        const GLContext::Pixel left = over(-20.0f, z), right = over(20.0f, z);
        EXPECT_GT(left.r, 150) << z << " " << picture;
        EXPECT_LT(left.b, 40) << z << " " << picture;
        EXPECT_GT(right.b, 150) << z << " " << picture;
        EXPECT_LT(right.r, 40) << z << " " << picture;
    }
    // The flat quarter faces the light more squarely than the slope beside it.
    EXPECT_GT(over(20.0f, -20.0f).b, over(20.0f, 20.0f).b) << picture;
}

TEST_F(TerrainPictureTest, DebugPatchesTintNeighboursApart)
{
    render();
    // Patches of 16 cells: centres of the patches in rows 0 and 1 of columns 0 and 1.
    const float first = -24.0f, second = -8.0f;
    const GLContext::Pixel plain[] = {over(first, first), over(second, first), over(first, second)};

    terrain->setFlag(Terrain::DEBUG_PATCHES, true);
    LogCapture log;
    EXPECT_EQ(render(), 16u);
    const std::string picture = savePicture("Terrain_debug_patches");
    EXPECT_EQ(log.text(), "");
    const GLContext::Pixel debug[] = {over(first, first), over(second, first), over(first, second)};

    // Column neighbours differ in red, row neighbours in green.
    EXPECT_GT(std::abs(tint(debug[1].r, plain[1].r) - tint(debug[0].r, plain[0].r)), 150) << picture;
    EXPECT_LT(std::abs(tint(debug[1].g, plain[1].g) - tint(debug[0].g, plain[0].g)), 20) << picture;
    EXPECT_GT(std::abs(tint(debug[2].g, plain[2].g) - tint(debug[0].g, plain[0].g)), 150) << picture;
    EXPECT_LT(std::abs(tint(debug[2].r, plain[2].r) - tint(debug[0].r, plain[0].r)), 20) << picture;

    // Switched off, the plain colours come back.
    terrain->setFlag(Terrain::DEBUG_PATCHES, false);
    render();
    const GLContext::Pixel again = over(second, first);
    EXPECT_NEAR(again.r, plain[1].r, 2);
    EXPECT_NEAR(again.b, plain[1].b, 2);
}

TEST_F(TerrainPictureTest, EveryShaderVariantCompilesWithItsInputs)
{
    const Strings always = {"u_worldViewProjectionMatrix", "u_inverseTransposeWorldMatrix", "u_ambientColor",
                            "u_lightDirection", "u_lightColor"};
    std::string eight = "LAYER_COUNT 8;SAMPLER_COUNT 15;TEXTURE_INDEX_0 0;TEXTURE_REPEAT_0 vec2(4,4)";
    for (int i = 1; i < 8; ++i)
    {
        eight += ";TEXTURE_INDEX_" + std::to_string(i) + " " + std::to_string(i) + ";TEXTURE_REPEAT_" +
                 std::to_string(i) + " vec2(1.5,2)" + ";BLEND_INDEX_" + std::to_string(i) + " " +
                 (i == 4 ? "-1" : std::to_string(7 + i)) + ";BLEND_CHANNEL_" + std::to_string(i) + " " +
                 std::to_string(i % 4);
    }
    struct Row
    {
        std::string defines;
        Strings present;
        Strings absent;
        // Vertex normals without a normal map; texture coordinates once there is something to look up.
        bool normals;
        bool texCoords;
    };
    const Row rows[] = {
        {"", {}, {"u_surfaceLayerMaps", "u_normalMap", "u_row"}, true, false},
        {"LAYER_COUNT 0;SAMPLER_COUNT 0", {}, {"u_surfaceLayerMaps", "u_normalMap", "u_row"}, true, false},
        {"LAYER_COUNT 1;SAMPLER_COUNT 1;TEXTURE_INDEX_0 0;TEXTURE_REPEAT_0 vec2(4,4)", {"u_surfaceLayerMaps"},
         {"u_normalMap"}, true, true},
        {eight, {"u_surfaceLayerMaps"}, {}, true, true},
        {"LAYER_COUNT 2;SAMPLER_COUNT 3;NORMAL_MAP;TEXTURE_INDEX_0 1;TEXTURE_REPEAT_0 vec2(1,1);TEXTURE_INDEX_1 0;"
         "TEXTURE_REPEAT_1 vec2(1,1);BLEND_INDEX_1 2;BLEND_CHANNEL_1 3",
         {"u_surfaceLayerMaps", "u_normalMap"}, {"u_row"}, false, true},
        {"LAYER_COUNT 0;SAMPLER_COUNT 0;DEBUG_PATCHES", {"u_row", "u_column"}, {"u_surfaceLayerMaps"}, true, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.defines);
        LogCapture log;
        Effect* effect = Effect::createFromFile("res/shaders/terrain.vert", "res/shaders/terrain.frag",
                                                row.defines.c_str());
        ASSERT_NE(effect, nullptr) << log.text();
        EXPECT_EQ(log.text(), "");
        for (const std::string& uniform : always)
            EXPECT_NE(effect->getUniform(uniform.c_str()), nullptr) << uniform;
        for (const std::string& uniform : row.present)
            EXPECT_NE(effect->getUniform(uniform.c_str()), nullptr) << uniform;
        for (const std::string& uniform : row.absent)
            EXPECT_EQ(effect->getUniform(uniform.c_str()), nullptr) << uniform;
        EXPECT_NE(effect->getVertexAttribute("a_position"), -1);
        EXPECT_EQ(effect->getVertexAttribute("a_texCoord") != -1, row.texCoords);
        EXPECT_EQ(effect->getVertexAttribute("a_normal") != -1, row.normals);
        effect->release();
    }
}
