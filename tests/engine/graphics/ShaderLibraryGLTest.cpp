/*
 * Shader files are compiled with lists of defines on a real GL context, and each resulting effect
 * is asked for the uniforms and attributes that its variant should have. Rows are put together
 * from shared lists, so inputs common to several variants are written once. A second test compiles
 * copies of the files without a required define and expects a null effect and a message in the
 * log.
 */
#include "core/FileSystem.h"
#include "graphics/Effect.h"

#include "GLContext.h"
#include "LogCapture.h"
#include "TempDir.h"

#include <fstream>
#include <sstream>

#include <string>
#include <vector>

// The model shaders of res/shaders compile in every combination of their
// defines and take the inputs materials give them.

using gameplay::Effect;
using gameplay::test::GLContext;
using gameplay::test::LogCapture;
using Strings = std::vector<std::string>;

namespace
{

// The context is a member, so it exists before SetUp runs and outlives the effects a test makes
// and releases.
class ShaderLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This has to come first, as the compiling that follows needs GL.
        GP_REQUIRE_GL(gl);
        gameplay::FileSystem::setResourcePath(GAMEPLAY_TEST_RESOURCE_DIR);
    }

    GLContext gl{8, 8};
};

}

TEST_F(ShaderLibraryTest, EveryVariantCompilesWithItsInputs)
{
    // Defines are separated by semicolons, and one that has a value carries it after a space, as
    // in "SKINNING_JOINT_COUNT 4".
    struct Row
    {
        const char* shader;
        const char* defines;
        Strings uniforms;
        Strings attributes;
    };
    const Strings lit = {"u_inverseTransposeWorldMatrix", "u_ambientColor", "u_lightDirection", "u_lightColor"};
    // The first list is taken by value, so appending to it leaves the shared constants as they
    // are.
    auto with = [](Strings a, const Strings& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Strings colored = {"u_worldViewProjectionMatrix", "u_diffuseColor"};
    const Strings textured = {"u_worldViewProjectionMatrix", "u_diffuseTexture"};
    // Skinned positions are in world space: the view-projection alone places them.
    const Strings skinnedColored = {"u_viewProjectionMatrix", "u_matrixPalette", "u_diffuseColor"};
    const Strings skinnedTextured = {"u_viewProjectionMatrix", "u_matrixPalette", "u_diffuseTexture"};
    // Without u_inverseTransposeWorldMatrix, which the unskinned lit variants need: skinned
    // variants must not have that uniform, as checked below.
    const Strings skinnedLit = {"u_ambientColor", "u_lightDirection", "u_lightColor"};
    const Strings blend = {"a_blendWeights", "a_blendIndices"};
    const Row rows[] = {
        {"colored", "", colored, {"a_position"}},
        {"colored", "LIGHTING", with(colored, lit), {"a_position", "a_normal"}},
        {"colored", "VERTEX_COLOR", colored, {"a_position", "a_color"}},
        {"colored", "LIGHTING;VERTEX_COLOR", with(colored, lit), {"a_position", "a_normal", "a_color"}},
        {"colored", "VERTEX_COLOR;AMBIENT_TINT", with(colored, {"u_ambientColor", "u_ambientReference"}),
         {"a_position", "a_color"}},
        {"colored", "LIGHTING;AMBIENT_TINT", with(with(colored, lit), {"u_ambientReference"}),
         {"a_position", "a_normal"}},
        {"textured", "", textured, {"a_position", "a_texCoord"}},
        {"textured", "LIGHTING", with(textured, lit), {"a_position", "a_texCoord", "a_normal"}},
        {"textured", "VERTEX_COLOR", textured, {"a_position", "a_texCoord", "a_color"}},
        {"textured", "LIGHTING;VERTEX_COLOR", with(textured, lit),
         {"a_position", "a_texCoord", "a_normal", "a_color"}},
        {"colored", "SKINNING;SKINNING_JOINT_COUNT 4", skinnedColored, with({"a_position"}, blend)},
        {"colored", "SKINNING;SKINNING_JOINT_COUNT 4;LIGHTING;VERTEX_COLOR", with(skinnedColored, skinnedLit),
         with({"a_position", "a_normal", "a_color"}, blend)},
        {"textured", "SKINNING;SKINNING_JOINT_COUNT 4", skinnedTextured, with({"a_position", "a_texCoord"}, blend)},
        {"textured", "SKINNING;SKINNING_JOINT_COUNT 4;LIGHTING", with(skinnedTextured, skinnedLit),
         with({"a_position", "a_texCoord", "a_normal"}, blend)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.shader) + " " + row.defines);
        const std::string vertex = std::string("res/shaders/") + row.shader + ".vert";
        const std::string fragment = std::string("res/shaders/") + row.shader + ".frag";
        // A new capture for each row, so a message is reported under the variant that caused it.
        LogCapture log;
        Effect* effect = Effect::createFromFile(vertex.c_str(), fragment.c_str(), row.defines);
        // This stops the test, since the lines below use the pointer.
        ASSERT_NE(effect, nullptr) << log.text();
        // The whole log has to be empty, so a variant that compiles but logs anything at all still
        // fails.
        EXPECT_EQ(log.text(), "");
        for (const std::string& uniform : row.uniforms)
            EXPECT_NE(effect->getUniform(uniform.c_str()), nullptr) << uniform;
        // An attribute the effect does not have is reported as -1, not as a null pointer.
        for (const std::string& attribute : row.attributes)
            EXPECT_NE(effect->getVertexAttribute(attribute.c_str()), -1) << attribute;
        // The test is a text search in the defines, so it also covers the skinned variants without
        // lighting.
        if (std::string(row.defines).find("LIGHTING") == std::string::npos)
        {
            EXPECT_EQ(effect->getUniform("u_lightDirection"), nullptr) << "unlit variants have no light";
        }
        if (std::string(row.defines).find("SKINNING") != std::string::npos)
        {
            // Skinned positions are already in world space, and a world matrix left in the shader
            // would apply that transform twice.
            EXPECT_EQ(effect->getUniform("u_worldViewProjectionMatrix"), nullptr);
            EXPECT_EQ(effect->getUniform("u_inverseTransposeWorldMatrix"), nullptr);
        }
        effect->release();
    }
}

// A skinned shader must be told how many joints its palette holds. Compiled
// from copies, so the failure's ".err" file stays out of the build's resources.
TEST_F(ShaderLibraryTest, SkinningWithoutAJointCountIsRefused)
{
    gameplay::test::TempDir dir;
    // The two colored files are compiled directly; the other two are copied along because a
    // shader's includes must be found beside it.
    for (const char* name : {"colored.vert", "colored.frag", "lighting.frag", "skinning.vert"})
    {
        // The directory is joined without a separator, so the macro has to end in one.
        std::ifstream file(std::string(GAMEPLAY_TEST_RESOURCE_DIR) + "res/shaders/" + name);
        std::stringstream text;
        text << file.rdbuf();
        // A file that cannot be opened gives empty text. Without this check a missing source would
        // also make creation fail, and the null effect below would prove nothing.
        ASSERT_FALSE(text.str().empty()) << name;
        dir.write(std::string("res/shaders/") + name, text.str());
    }
    LogCapture log;
    Effect* effect = Effect::createFromFile("res/shaders/colored.vert", "res/shaders/colored.frag", "SKINNING");
    EXPECT_EQ(effect, nullptr);
    // A null effect alone could have other causes, so the log must name the missing define. Only
    // part of the text is searched for, as the rest of the message is not fixed here.
    EXPECT_NE(log.text().find("SKINNING needs SKINNING_JOINT_COUNT"), std::string::npos) << log.text();
}
