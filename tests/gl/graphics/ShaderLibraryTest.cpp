/*
 * Builds the two model shaders, colored and textured, with every mix of the lighting and vertex
 * colour defines, then looks up by name the uniforms and attributes each mix must offer. A table
 * row describes one variant, and the loop compiles, checks and releases it.
 */
#include "core/FileSystem.h"
#include "graphics/Effect.h"

#include "GLContext.h"
#include "LogCapture.h"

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

class ShaderLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GP_REQUIRE_GL(gl);
        gameplay::FileSystem::setResourcePath(GAMEPLAY_TEST_RESOURCE_DIR);
    }

    GLContext gl{8, 8};
};

}

TEST_F(ShaderLibraryTest, EveryVariantCompilesWithItsInputs)
{
    struct Row
    {
        const char* shader;
        const char* defines;
        Strings uniforms;
        Strings attributes;
    };
    // What lighting adds to a shader's uniforms, whichever shader it is.
    const Strings lit = {"u_inverseTransposeWorldMatrix", "u_ambientColor", "u_lightDirection", "u_lightColor"};
    // Takes the first list by value, so the shared lists stay as they are and can be reused in
    // other rows.
    auto with = [](Strings a, const Strings& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Strings colored = {"u_worldViewProjectionMatrix", "u_diffuseColor"};
    const Strings textured = {"u_worldViewProjectionMatrix", "u_diffuseTexture"};
    const Row rows[] = {
        {"colored", "", colored, {"a_position"}},
        {"colored", "LIGHTING", with(colored, lit), {"a_position", "a_normal"}},
        {"colored", "VERTEX_COLOR", colored, {"a_position", "a_color"}},
        {"colored", "LIGHTING;VERTEX_COLOR", with(colored, lit), {"a_position", "a_normal", "a_color"}},
        {"textured", "", textured, {"a_position", "a_texCoord"}},
        {"textured", "LIGHTING", with(textured, lit), {"a_position", "a_texCoord", "a_normal"}},
        {"textured", "VERTEX_COLOR", textured, {"a_position", "a_texCoord", "a_color"}},
        {"textured", "LIGHTING;VERTEX_COLOR", with(textured, lit),
         {"a_position", "a_texCoord", "a_normal", "a_color"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.shader) + " " + row.defines);
        const std::string vertex = std::string("res/shaders/") + row.shader + ".vert";
        const std::string fragment = std::string("res/shaders/") + row.shader + ".frag";
        // A new capture for each row, so the log holds messages of this variant alone.
        LogCapture log;
        Effect* effect = Effect::createFromFile(vertex.c_str(), fragment.c_str(), row.defines);
        ASSERT_NE(effect, nullptr) << log.text();
        // Stricter than the null check: a variant that builds but logs anything, even a warning,
        // fails too.
        EXPECT_EQ(log.text(), "");
        // GL may drop a uniform that is declared but has no effect on the result, so finding it by
        // name also suggests that the variant really uses it.
        for (const std::string& uniform : row.uniforms)
            EXPECT_NE(effect->getUniform(uniform.c_str()), nullptr) << uniform;
        for (const std::string& attribute : row.attributes)
            EXPECT_NE(effect->getVertexAttribute(attribute.c_str()), -1) << attribute;
        // Searches for the word within the defines, because it may stand next to VERTEX_COLOR.
        // Four of the eight rows are unlit and get this check.
        if (std::string(row.defines).find("LIGHTING") == std::string::npos)
        {
            EXPECT_EQ(effect->getUniform("u_lightDirection"), nullptr) << "unlit variants have no light";
        }
        effect->release();
    }
}
