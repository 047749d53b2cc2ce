/*
 * Checks shader effects in a GL context: building from files and from source strings, expanding
 * includes, mapping uniforms, giving out sampler units, sharing through the cache and cleaning up
 * after failure. A test writes its shader files into the fixture's resource folder or passes
 * source text, creates an effect, and compares the captured log, the effect's answers and state
 * read back from GL. Failed creation must return null, and most failure checks then scan the
 * context for shaders or programs still alive. Effects, textures and samplers are reference
 * counted, and the tests release those they create.
 */
#include "graphics/Effect.h"
#include "graphics/Texture.h"

#include "GLContext.h"
#include "LogCapture.h"
#include "TestGame.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using gameplay::Effect;
using gameplay::Texture;
using gameplay::Uniform;
using gameplay::test::GameFixture;
using gameplay::test::GLContext;
using gameplay::test::LogCapture;
using Strings = std::vector<std::string>;

namespace
{

const char* const VERTEX = "attribute vec4 a_position;\nvoid main() { gl_Position = a_position; }\n";
const char* const FRAGMENT = "void main() { gl_FragColor = vec4(1.0); }\n";

// A game (for the configuration), its resource folder and a fresh context.
class EffectTest : public GameFixture
{
protected:
    void SetUp() override { GP_REQUIRE_GL(gl); }

    std::string read(const std::string& relativePath) const
    {
        // Binary mode keeps line ends as they were written. A file that cannot be opened gives an
        // empty string.
        std::ifstream in(files.path() + relativePath, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    GLContext gl;
};

// Shader and program names share one space and start small; a fresh context has none.
bool anyShaderOrProgramLeft()
{
    // Starts at 1 because GL never gives the name 0 to a shader or program.
    for (GLuint name = 1; name < 1024; ++name)
    {
        if (glIsShader(name) || glIsProgram(name))
            return true;
    }
    return false;
}

GLint uniformInt(const char* name)
{
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    // Reads from the current program, so the effect must be bound first. For a name without a
    // location GL reports an error and writes nothing, which leaves -1, a value no sampler unit
    // has.
    GLint value = -1;
    glGetUniformiv(static_cast<GLuint>(program), glGetUniformLocation(static_cast<GLuint>(program), name), &value);
    return value;
}

bool endsWith(const std::string& text, const std::string& end)
{
    // The size test must come first: with a shorter text the subtraction would wrap around and
    // compare would throw.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

GLuint textureOnUnit(unsigned int unit)
{
    // GL reports the binding of the active unit, so the unit is selected first. It stays selected
    // after the call.
    glActiveTexture(GL_TEXTURE0 + unit);
    GLint texture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    return static_cast<GLuint>(texture);
}

TEST_F(EffectTest, NestedIncludesAndDefinesBuildTheUniformMap)
{
    // Defines are separated by ';' and may carry a value. LIGHTS 2 gives u_lights two elements, so
    // LIGHTS - 1 reads the last one. FROM_PASS comes from the createFromFile call instead, and
    // u_defined is declared only if both sources reach the shader; otherwise main would not
    // compile.
    files.write("game.config", "graphics\n{\n    shaderDefines = FROM_CONFIG;LIGHTS 2\n}\n");
    files.write("fx/x.vert", VERTEX);
    // lib/lights.glsl's own include is looked up beside it, in fx/lib/.
    files.write("fx/x.frag", "#include \"lib/lights.glsl\"\n"
                             "uniform sampler2D u_a;\n"
                             "uniform sampler2D u_b[4];\n"
                             "#if defined(FROM_CONFIG) && defined(FROM_PASS)\n"
                             "uniform vec4 u_defined;\n"
                             "#endif\n"
                             "void main() { gl_FragColor = SCALE * (texture2D(u_a, vec2(0.5)) + "
                             "texture2D(u_b[3], vec2(0.5)) + u_lights[LIGHTS - 1] + u_defined); }\n");
    files.write("fx/lib/lights.glsl", "#include \"scale.glsl\"\nuniform vec4 u_lights[LIGHTS];\n");
    files.write("fx/lib/scale.glsl", "#define SCALE 0.5\n");

    LogCapture log;
    Effect* effect = Effect::createFromFile("fx/x.vert", "fx/x.frag", "FROM_PASS");
    ASSERT_NE(effect, nullptr) << log.text();
    EXPECT_EQ(log.errors(), Strings{});
    // The id joins both paths and the defines of the call with ';'. The defines from the
    // configuration are not part of it.
    EXPECT_STREQ(effect->getId(), "fx/x.vert;fx/x.frag;FROM_PASS");
    EXPECT_EQ(effect->getVertexAttribute("a_position"), 0);
    EXPECT_EQ(effect->getVertexAttribute("a_normal"), -1);

    // Array names lose their "[0]"; the map is in name order.
    Strings names;
    for (unsigned int i = 0; i < effect->getUniformCount(); ++i)
        names.push_back(effect->getUniform(i)->getName());
    EXPECT_EQ(names, (Strings{"u_a", "u_b", "u_defined", "u_lights"}));
    // Valid indices end at count - 1; the count itself gives null.
    EXPECT_EQ(effect->getUniform(effect->getUniformCount()), nullptr);
    EXPECT_EQ(effect->getUniform("u_lights")->getType(), static_cast<GLenum>(GL_FLOAT_VEC4));
    EXPECT_EQ(effect->getUniform("u_b")->getEffect(), effect);

    // Sampler units run on in GL's order: u_a takes one unit, u_b four.
    Texture* texture = Texture::create(Texture::RGBA, 1, 1, nullptr);
    ASSERT_NE(texture, nullptr);
    Texture::Sampler* sampler = Texture::Sampler::create(texture);
    Texture::Sampler* samplers[4] = {sampler, sampler, sampler, sampler};
    effect->bind();
    effect->setValue(effect->getUniform("u_a"), sampler);
    effect->setValue(effect->getUniform("u_b"), samplers, 4);
    const GLint a = uniformInt("u_a");
    const Strings elements = {"u_b[0]", "u_b[1]", "u_b[2]", "u_b[3]"};
    std::vector<GLint> b;
    for (const std::string& element : elements)
        b.push_back(uniformInt(element.c_str()));
    // GL may list the two samplers in either order. With u_a first it gets unit 0 and u_b gets 1
    // to 4; with u_b first it gets 0 to 3 and u_a gets 4.
    if (a == 0)
        EXPECT_EQ(b, (std::vector<GLint>{1, 2, 3, 4}));
    else
        EXPECT_TRUE(a == 4 && b == (std::vector<GLint>{0, 1, 2, 3})) << "u_a " << a << ", u_b from " << b[0];
    // All five entries use the same texture, so this holds for both orders.
    for (unsigned int unit = 0; unit < 5; ++unit)
        EXPECT_EQ(textureOnUnit(unit), texture->getHandle()) << "unit " << unit;

    // An element asked for by name joins the map with the array's type and unit 0.
    Uniform* element = effect->getUniform("u_b[2]");
    ASSERT_NE(element, nullptr);
    EXPECT_STREQ(element->getName(), "u_b[2]");
    EXPECT_EQ(element->getType(), static_cast<GLenum>(GL_SAMPLER_2D));
    // The lookup by element name raised the count from 4 to 5. Asking again must return the same
    // object rather than add another.
    EXPECT_EQ(effect->getUniformCount(), 5u);
    EXPECT_EQ(effect->getUniform("u_b[2]"), element);
    EXPECT_EQ(effect->getUniform("u_missing"), nullptr);
    EXPECT_EQ(log.errors(), Strings{});

    sampler->release();
    texture->release();
    effect->release();
}

// The second directive follows the first closing quote with nothing between.
TEST_F(EffectTest, CompileErrorLeavesTheExpandedSourceBesideTheShader)
{
    files.write("fx/x.vert", VERTEX);
    files.write("fx/bad.frag", "#include \"lib/a.glsl\"#include \"lib/b.glsl\"\nvoid main() { gl_FragColor = oops; }");
    files.write("fx/lib/a.glsl", "// a\n");
    files.write("fx/lib/b.glsl", "// b\n");

    LogCapture log;
    EXPECT_EQ(Effect::createFromFile("fx/x.vert", "fx/bad.frag", "UNUSED"), nullptr);

    // Each directive gives way to its file's text, and the newline after the second one remains,
    // hence the blank line. The shader file ends without a newline, but the expanded text has one.
    // The define passed in does not appear.
    EXPECT_EQ(read("fx/bad.frag.err"), "// a\n// b\n\nvoid main() { gl_FragColor = oops; }\n");
    // GL's info log runs over several lines, so the reports are compared as one text.
    const std::string text = log.text();
    // A match at position 0 means that nothing was logged before this report. What GL says in the
    // middle differs by driver, so only the start and the end are compared.
    EXPECT_EQ(text.rfind("createFromSource -- Compile failed for fragment shader (fx/bad.frag): ", 0), 0u) << text;
    EXPECT_TRUE(endsWith(text, "\ncreateFromFile -- Failed to create effect from shaders 'fx/x.vert', "
                               "'fx/bad.frag'.\n"))
        << text;
    // The vertex shader compiled, so no expanded source is written for it.
    EXPECT_FALSE(std::filesystem::exists(files.path() + "fx/x.vert.err"));
    EXPECT_FALSE(anyShaderOrProgramLeft());
}

TEST_F(EffectTest, FaultyIncludesFailTheEffectAndLeaveNoGLObjects)
{
    struct Row
    {
        const char* name;
        std::map<std::string, std::string> files;
        // In the order logged, from the step that failed outward to createFromFile.
        Strings errors;
    };
    const std::string failed = "createFromFile -- Failed to create effect from shaders 'fx/x.vert', 'fx/f.frag'.";
    const Row rows[] = {
        {"includes itself",
         {{"fx/f.frag", "#include \"f.frag\"\n"}},
         {"replaceIncludes -- Compile failed for shader 'fx/f.frag' includes nested deeper than 32 files "
          "(an include cycle?).",
          failed}},
        {"cycle of two files",
         {{"fx/f.frag", "#include \"g.glsl\"\n"}, {"fx/g.glsl", "// g\n#include \"f.frag\"\n"}},
         {"replaceIncludes -- Compile failed for shader 'fx/f.frag' includes nested deeper than 32 files "
          "(an include cycle?).",
          failed}},
        {"no opening quote",
         {{"fx/f.frag", "#include <lib.glsl>\n"}},
         {"replaceIncludes -- Compile failed for shader 'fx/f.frag' missing leading \".", failed}},
        {"no closing quote",
         {{"fx/f.frag", "#include \"lib.glsl\n"}},
         {"replaceIncludes -- Compile failed for shader 'fx/f.frag' missing trailing \".", failed}},
        {"missing file, named by the file that includes it",
         {{"fx/f.frag", "#include \"lib/n.glsl\"\n"}, {"fx/lib/n.glsl", "#include \"gone.glsl\"\n"}},
         {"readAll -- Failed to load file: fx/lib/gone.glsl",
          "replaceIncludes -- Compile failed for shader 'fx/lib/n.glsl' invalid filepath.", failed}},
    };
    files.write("fx/x.vert", VERTEX);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Takes away what an earlier row put into fx/lib. The file fx/f.frag needs no removal,
        // since each row writes its own.
        std::filesystem::remove_all(files.path() + "fx/lib");
        for (const auto& file : row.files)
            files.write(file.first, file.second);

        LogCapture log;
        EXPECT_EQ(Effect::createFromFile("fx/x.vert", "fx/f.frag"), nullptr);
        EXPECT_EQ(log.errors(), row.errors);
        // The vertex shader was compiled before the fragment's includes failed.
        EXPECT_FALSE(anyShaderOrProgramLeft());
    }
}

TEST_F(EffectTest, CompileAndLinkFailuresLeaveNoGLObjects)
{
    struct Row
    {
        const char* name;
        const char* vertex;
        const char* fragment;
        const char* error;
    };
    // The errors are only beginnings, because GL's own text follows. Without file paths a compile
    // report shows the source itself and a link report shows NULL for both. In the link row each
    // shader compiles alone, but v_c is a vec4 in one and a vec3 in the other.
    const Row rows[] = {
        {"vertex compile", "void main() { gl_Position = oops; }\n", FRAGMENT,
         "createFromSource -- Compile failed for vertex shader 'void main() { gl_Position = oops; }\n' with error '"},
        {"fragment compile", VERTEX, "void main() { gl_FragColor = oops; }\n",
         "createFromSource -- Compile failed for fragment shader (void main() { gl_FragColor = oops; }\n): "},
        {"link", "attribute vec4 a_position;\nvarying vec4 v_c;\nvoid main() { v_c = a_position; gl_Position = v_c; }\n",
         "varying vec3 v_c;\nvoid main() { gl_FragColor = vec4(v_c, 1.0); }\n",
         "createFromSource -- Linking program failed (NULL,NULL): "},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        LogCapture log;
        EXPECT_EQ(Effect::createFromSource(row.vertex, row.fragment), nullptr);
        const std::string text = log.text();
        EXPECT_EQ(text.rfind(row.error, 0), 0u) << text;
        // The search starts at 1 to pass over the report at position 0, so a hit would mean a
        // second one.
        EXPECT_EQ(text.find("createFromSource", 1), std::string::npos) << text;
        EXPECT_FALSE(anyShaderOrProgramLeft());
    }
    // With source strings there is no shader path to write beside, and a failed compile must leave
    // no file.
    EXPECT_TRUE(std::filesystem::is_empty(files.path()));
}

TEST_F(EffectTest, CacheSharesEffectsByPathsAndDefines)
{
    files.write("fx/x.vert", VERTEX);
    files.write("fx/x.frag", FRAGMENT);

    Effect* first = Effect::createFromFile("fx/x.vert", "fx/x.frag", nullptr);
    ASSERT_NE(first, nullptr);
    // Null and empty defines give the same id, so the second call returns the first effect with
    // one more reference.
    EXPECT_EQ(Effect::createFromFile("fx/x.vert", "fx/x.frag", ""), first);
    EXPECT_EQ(first->getRefCount(), 2u);
    EXPECT_STREQ(first->getId(), "fx/x.vert;fx/x.frag;");

    Effect* defined = Effect::createFromFile("fx/x.vert", "fx/x.frag", "A");
    // Paths are compared as text: "./fx/x.vert" names the same file but makes a separate effect.
    Effect* otherSpelling = Effect::createFromFile("./fx/x.vert", "fx/x.frag", nullptr);
    EXPECT_NE(defined, first);
    EXPECT_NE(otherSpelling, first);
    defined->release();
    otherSpelling->release();

    // Source-string effects are never shared.
    Effect* source = Effect::createFromSource(VERTEX, FRAGMENT);
    ASSERT_NE(source, nullptr);
    EXPECT_STREQ(source->getId(), "");
    source->release();

    // Once the last reference goes, the files are compiled again.
    first->release();
    // Two creations returned this effect, so it takes two releases to delete it. The fragment file
    // is then broken on purpose: an effect still in the cache would be returned, while a new
    // compile must fail.
    first->release();
    files.write("fx/x.frag", "void main() { gl_FragColor = oops; }\n");
    LogCapture log;
    EXPECT_EQ(Effect::createFromFile("fx/x.vert", "fx/x.frag", nullptr), nullptr);
    EXPECT_NE(log.text().find("Compile failed for fragment shader (fx/x.frag)"), std::string::npos);
}

TEST_F(EffectTest, ReleasingTheCurrentEffectStopsItsProgram)
{
    Effect* effect = Effect::createFromSource(VERTEX, FRAGMENT);
    ASSERT_NE(effect, nullptr);
    effect->bind();
    EXPECT_EQ(Effect::getCurrentEffect(), effect);

    effect->release();
    EXPECT_EQ(Effect::getCurrentEffect(), nullptr);
    GLint program = -1;
    // GL keeps a deleted program alive while it is current. The release therefore has to make
    // program 0 current, or the scan below would still find the old name.
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);
    EXPECT_FALSE(anyShaderOrProgramLeft());
}

TEST_F(EffectTest, SamplerArraysClampToTheirUnitsAndNullBindsNoTexture)
{
    Effect* effect = Effect::createFromSource(
        VERTEX, "uniform sampler2D u_two[2];\n"
                "void main() { gl_FragColor = texture2D(u_two[0], vec2(0.5)) + texture2D(u_two[1], vec2(0.5)); }\n");
    ASSERT_NE(effect, nullptr);
    Texture* texture = Texture::create(Texture::RGBA, 1, 1, nullptr);
    ASSERT_NE(texture, nullptr);
    Texture::Sampler* sampler = Texture::Sampler::create(texture);
    effect->bind();
    Uniform* uniform = effect->getUniform("u_two");

    // A unit left over from earlier work must not keep its texture under a null entry.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, texture->getHandle());
    // The uniform is the effect's only sampler, so its entries use units 0 and 1. The null entry
    // falls on unit 1, where the texture was just bound by hand, and must clear it.
    Texture::Sampler* withNull[2] = {sampler, nullptr};
    LogCapture log;
    effect->setValue(uniform, withNull, 2);
    EXPECT_EQ(textureOnUnit(0), texture->getHandle());
    EXPECT_EQ(textureOnUnit(1), 0u);
    EXPECT_EQ(log.errors(), Strings{});

    // Longer than the limit of 32 on purpose: units 0 to 31 are bound, the other 8 entries are
    // dropped, and one error tells of it.
    std::vector<Texture::Sampler*> many(40, sampler);
    effect->setValue(uniform, many.data(), 40);
    EXPECT_EQ(log.errors(), Strings{"setValue -- Sampler array of 40 entries for 'u_two' is longer than 32; only the "
                                    "first 32 are bound."});
    EXPECT_EQ(textureOnUnit(31), texture->getHandle());
    GLint units = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    // Unit 32 exists only if GL offers more than 32. Otherwise selecting it would fail, and the
    // binding of the unit selected before would be read instead.
    if (units > 32)
    {
        EXPECT_EQ(textureOnUnit(32), 0u);
    }

    sampler->release();
    texture->release();
    effect->release();
}

}
