/*
 * Writes small material files into a temporary directory, loads them with Material::create and
 * checks the objects that result, the log and, after a bind, the GL state itself. The fixture
 * gives each test a context, a default render state block, two shaders and a white texture. Small
 * helpers look inside a loaded material: its first pass, the defines its effect was compiled with,
 * a float parameter's value. A test that compares several logs clears the capture between loads,
 * and each material that loads is released by the test that asked for it.
 */
#include "animation/AnimationValue.h"
#include "core/Properties.h"
#include "graphics/Effect.h"
#include "graphics/Material.h"
#include "graphics/MaterialParameter.h"
#include "graphics/Pass.h"
#include "graphics/Technique.h"
#include "graphics/Texture.h"
#include "scene/Node.h"

#include "GLContext.h"
#include "LogCapture.h"
#include "PngWriter.h"
#include "TempDir.h"

#include <png.h>

#include <memory>
#include <string>
#include <vector>

// ".material" files: the tree of techniques and passes, what a value's shape
// makes of a line, samplers and render state at each level, pass defines,
// and the limits that keep untrusted files from growing without bound.

using gameplay::Material;
using gameplay::MaterialParameter;
using gameplay::Matrix;
using gameplay::Node;
using gameplay::Pass;
using gameplay::Properties;
using gameplay::RenderState;
using gameplay::Technique;
using gameplay::Texture;
using gameplay::Vector2;
using gameplay::Vector3;
using gameplay::Vector4;
using gameplay::test::GLContext;
using gameplay::test::LogCapture;
using gameplay::test::PngWriter;
using gameplay::test::TempDir;
using Strings = std::vector<std::string>;

namespace
{

// Every uniform the tests set is live, so a bind reaches each.
const char* const TEXTURED_VERTEX = "attribute vec3 a_position;\n"
                           "uniform mat4 u_matrix;\n"
                           "uniform vec4 u_vector4;\n"
                           "void main() { gl_Position = u_matrix * vec4(a_position, 1.0) + u_vector4; }\n";
const char* const TEXTURED_FRAGMENT = "uniform sampler2D u_texture;\n"
                             "void main() { gl_FragColor = texture2D(u_texture, vec2(0.5)); }\n";

// Has no id, so such a pass answers getId with an empty string. It is a plain pointer, hence the
// std::string around it wherever it is joined to a literal.
const char* const PASS = "pass\n{\nvertexShader = fx.vert\nfragmentShader = fx.frag\n}\n";

class MaterialFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GP_REQUIRE_GL(gl);
        // Made anew for each test and released in TearDown, so a test doesn't inherit the block of
        // the one before.
        RenderState::createDefaultStateBlock();
        dir.write("fx.vert", TEXTURED_VERTEX);
        dir.write("fx.frag", TEXTURED_FRAGMENT);
        PngWriter png(2, 2, PNG_COLOR_TYPE_RGB_ALPHA);
        // 2 x 2 pixels of 4 bytes, all opaque white.
        png.pixels.assign(16, 255);
        dir.write("textures/white.png", png.encode());
    }

    void TearDown() override { RenderState::releaseDefaultStateBlock(); }

    // Writes the text as name and loads url (name when empty).
    Material* load(const std::string& name, const std::string& text, const std::string& url = "")
    {
        dir.write(name, text);
        return Material::create((url.empty() ? name : url).c_str());
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the context is there
    // for both the making and the release of the default state block.
    GLContext gl{16, 16};
    TempDir dir;
};

// The body must end with a line break, so that the technique's closing brace stands on its own
// line.
std::string techniqueOf(const std::string& body)
{
    return "material m\n{\ntechnique t\n{\n" + body + "}\n}\n";
}

// Goes through the current technique, which is null in a material without techniques; the file
// loaded must have a pass in its first one.
Pass* firstPass(Material* m)
{
    return m->getTechnique()->getPassByIndex(0);
}

// The defines an effect was compiled with: its cache id is "vertex;fragment;defines".
std::string definesOf(Pass* pass)
{
    const std::string id = pass->getEffect()->getId();
    // Skips two semicolons and no more, so those between defines survive: "fx.vert;fx.frag;A;B"
    // gives "A;B".
    return id.substr(id.find(';', id.find(';') + 1) + 1);
}

// Reads the value through the animation interface into a single component, so it is meant for
// FLOAT parameters. The parameter must not be null.
float floatOf(MaterialParameter* parameter)
{
    gameplay::AnimationValue value(1);
    parameter->getAnimationPropertyValue(MaterialParameter::ANIMATE_UNIFORM, &value);
    return value.getFloat(0);
}

}

TEST_F(MaterialFileTest, AFileOfTwoMaterialsGivesTheFirstOrTheOneItsUrlNames)
{
    const std::string text = "material first\n{\nu_alpha = 1\n}\nmaterial second\n{\nu_alpha = 2\n}\n";
    // The name has no '#' part, so the first material in the file is taken.
    Material* first = load("two.material", text);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(floatOf(first->getParameter("u_alpha")), 1.0f);
    EXPECT_EQ(first->getTechniqueCount(), 0u);
    EXPECT_EQ(first->getTechnique(), nullptr) << "no techniques, none current";

    // Reads the file that load wrote above; the part after '#' picks the material by its id.
    Material* second = Material::create("two.material#second");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(floatOf(second->getParameter("u_alpha")), 2.0f);
    first->release();
    second->release();
}

TEST_F(MaterialFileTest, TechniquesAndPassesFollowTheFileOrder)
{
    // Four blocks sit directly in the material. The stray pass is no technique, so three are left:
    // near, empty and far, in that order.
    Material* m = load("tree.material", "material m\n{\n"
                                        "technique near\n{\npass a\n{\nvertexShader = fx.vert\n"
                                        "fragmentShader = fx.frag\n}\npass b\n{\nvertexShader = fx.vert\n"
                                        "fragmentShader = fx.frag\n}\n}\n"
                                        "technique empty\n{\n}\n"
                                        "pass stray\n{\n}\n"
                                        "technique far\n{\n" +
                                            std::string(PASS) + "technique nested\n{\n}\n}\n}\n");
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->getTechniqueCount(), 3u) << "a pass directly in a material is ignored";
    // The first technique is current without any call to select it.
    EXPECT_EQ(m->getTechnique(), m->getTechnique("near"));
    EXPECT_STREQ(m->getTechniqueByIndex(0)->getPassByIndex(1)->getId(), "b");
    // A technique without passes is kept and doesn't fail the load, unlike one whose pass can't be
    // created.
    EXPECT_EQ(m->getTechnique("empty")->getPassCount(), 0u);
    EXPECT_EQ(m->getTechnique("far")->getPassCount(), 1u) << "a technique inside a technique is ignored";
    EXPECT_STREQ(m->getTechnique("far")->getPassByIndex(0)->getId(), "");
    // Both passes name the same two shaders and no defines, so they must get the very same effect
    // object.
    EXPECT_EQ(firstPass(m)->getEffect(), m->getTechnique("far")->getPassByIndex(0)->getEffect())
        << "effects are shared through the cache";
    m->release();
}

TEST_F(MaterialFileTest, AValuesShapeDecidesWhatItSets)
{
    // Nine values: six that parse as numbers, one vector with a word in it, and two plain words
    // that differ in case.
    dir.write("shapes.material", "material s\n{\n"
                                 "u_float = 1\n"
                                 "u_negative = -2.5\n"
                                 "u_vector2 = 1, 2\n"
                                 "u_vector3 = 1, 2, 3\n"
                                 "u_vector4 = 0.5, 0, 0, 0\n"
                                 "u_matrix = 1,0,0,0, 0,1,0,0, 0,0,1,0, 0.25,0,0,1\n"
                                 "u_bad = 1, two\n"
                                 "u_world = WORLD_MATRIX\n"
                                 "u_lower = world_matrix\n" +
                                     std::string("technique\n{\n") + PASS + "}\n}\n");
    // Opened before the load, because a vector that doesn't parse is reported while the file is
    // read.
    LogCapture log;
    Material* s = Material::create("shapes.material");
    ASSERT_NE(s, nullptr);
    // The one comma in "1, two" makes it a two-number vector, and the second number then fails to
    // parse.
    EXPECT_EQ(log.warnings(),
              Strings{"parseVector2 -- Error attempting to parse property as a two-dimensional vector: 1, two"});
    struct Row
    {
        const char* name;
        MaterialParameter::Type type;
    };
    // The count of numbers decides the type: 1 is a float, 2 to 4 a vector, 16 a matrix.
    const Row rows[] = {{"u_float", MaterialParameter::FLOAT},     {"u_negative", MaterialParameter::FLOAT},
                        {"u_vector2", MaterialParameter::VECTOR2}, {"u_vector3", MaterialParameter::VECTOR3},
                        {"u_vector4", MaterialParameter::VECTOR4}, {"u_matrix", MaterialParameter::MATRIX}};
    for (const Row& row : rows)
        EXPECT_EQ(s->getParameter(row.name)->getType(), row.type) << row.name;
    // Has to come before u_world is asked for: getParameter appends a name it doesn't find, which
    // would raise the count.
    EXPECT_EQ(s->getParameterCount(), 6u) << "words bind later; a vector that does not parse sets nothing";

    // Words are auto-bindings: applied, or reported, when a node is bound.
    Node* node = Node::create("n");
    node->setTranslation(0.5f, 0, 0);
    log.clear();
    // Resolves the waiting words. WORLD_MATRIX becomes a METHOD parameter, while the lower-case
    // spelling is unknown and is reported by name.
    s->setNodeBinding(node);
    EXPECT_EQ(s->getParameter("u_world")->getType(), MaterialParameter::METHOD);
    EXPECT_EQ(log.warnings(), Strings{"applyAutoBinding -- Unsupported auto binding type (world_matrix)."});

    // The matrix is read in storage order: its 13th number is the x translation.
    firstPass(s)->bind();
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    float matrix[16];
    glGetUniformfv(static_cast<GLuint>(program), glGetUniformLocation(static_cast<GLuint>(program), "u_matrix"),
                   matrix);
    EXPECT_EQ(matrix[12], 0.25f);
    node->release();
    s->release();
}

TEST_F(MaterialFileTest, ShaderKeysCountOnlyInPasses)
{
    // The two nothing files are never written, and HIGH would appear in the effect's id, so use of
    // any of these outer keys would show.
    Material* m = load("keys.material", "material m\n{\nvertexShader = nothing.vert\ndefines = HIGH\n"
                                        "technique\n{\nfragmentShader = nothing.frag\n" +
                                            std::string(PASS) + "}\n}\n");
    ASSERT_NE(m, nullptr);
    // The shader and define keys must not be stored as parameters. This is checked before any
    // getParameter call could add one.
    EXPECT_EQ(m->getParameterCount(), 0u) << "the keys are not auto-bindings either";
    EXPECT_EQ(definesOf(firstPass(m)), "");
    m->setNodeBinding(nullptr);
    m->release();
}

// The cookie points to a std::string owned by the test. It must stay alive until Material::create
// returns, since the callback reads it during the load.
std::string definesCallback(Pass*, void* cookie)
{
    return *static_cast<std::string*>(cookie);
}

TEST_F(MaterialFileTest, PassDefinesAreTheFilesThenTheCallbacks)
{
    struct Row
    {
        const char* fileDefines;
        std::string fromCallback;
        const char* expected;
    };
    // Both sources, the file alone, the callback alone, and neither: a semicolon is put between
    // them just when both have text.
    const Row rows[] = {{"A;B", "X", "A;B;X"}, {"A;B", "", "A;B"}, {nullptr, "X", "X"}, {nullptr, "", ""}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.expected);
        std::string pass = "pass\n{\nvertexShader = fx.vert\nfragmentShader = fx.frag\n";
        // Null leaves the line out of the file altogether, which is not the same as an empty
        // value.
        if (row.fileDefines)
            pass += std::string("defines = ") + row.fileDefines + "\n";
        // Each row writes the same file name again, so each create has to read the text afresh.
        dir.write("defines.material", techniqueOf(pass + "}\n"));
        // A copy that can be changed: the row is const, and the cookie is a plain void pointer.
        std::string extra = row.fromCallback;
        Material* m = Material::create("defines.material", &definesCallback, &extra);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(definesOf(firstPass(m)), row.expected);
        m->release();
    }
}

TEST_F(MaterialFileTest, SamplersAreFoundBesideTheirFileAndSetUpByTheirKeys)
{
    // The first path is resolved from the materials directory and the second from the resource
    // root; both end at the one texture SetUp wrote.
    dir.write("materials/lit.material",
              "material m\n{\nsampler u_texture\n{\npath = ../textures/white.png\nmipmap = true\n"
              "wrapS = CLAMP\nwrapT = REPEAT\nminFilter = LINEAR_MIPMAP_LINEAR\nmagFilter = NEAREST\n}\n"
              "sampler u_shouting\n{\npath = textures/white.png\nmipmap = TRUE\nwrapS = REPEAT\nwrapT = CLAMP\n"
              "minFilter = NEAREST\nmagFilter = LINEAR\n}\n" +
                  std::string("technique\n{\n") + PASS + "}\n}\n");
    Material* m = Material::create("materials/lit.material");
    ASSERT_NE(m, nullptr);

    // Each of the four modes is named by its own key, and wrapS and wrapT differ, so a mix-up of
    // the two would show.
    Texture::Sampler* sampler = m->getParameter("u_texture")->getSampler();
    ASSERT_NE(sampler, nullptr);
    EXPECT_EQ(sampler->getWrapS(), Texture::CLAMP);
    EXPECT_EQ(sampler->getWrapT(), Texture::REPEAT);
    EXPECT_EQ(sampler->getMinFilter(), Texture::LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(sampler->getMagFilter(), Texture::NEAREST);
    EXPECT_TRUE(sampler->getTexture()->isMipmapped());

    // "TRUE" is not "true": no mipmaps (a path of its own, so the cache does not share one).
    Texture::Sampler* shouting = m->getParameter("u_shouting")->getSampler();
    ASSERT_NE(shouting, nullptr);
    EXPECT_NE(shouting->getTexture(), sampler->getTexture());
    EXPECT_FALSE(shouting->getTexture()->isMipmapped());
    m->release();
}

TEST_F(MaterialFileTest, SamplerProblemsAreReportedAndTheSamplerKeepsItsModes)
{
    // Covers both the errors from reading the file and those from the sampler keys.
    LogCapture log;
    Material* m = load("broken.material", "material m\n{\n"
                                          "sampler\n{\npath = textures/white.png\n}\n"
                                          "sampler u_lost\n{\npath = textures/nowhere.png\n}\n"
                                          "sampler u_texture\n{\npath = textures/white.png\nwrapS = MIRROR\n"
                                          "wrapT = CLAMP\nminFilter = linear\nmagFilter = LINEAR\n}\n}\n");
    ASSERT_NE(m, nullptr);
    // Errors follow the order of the file. The first two samplers are dropped; the third gives two
    // errors and is still kept.
    EXPECT_EQ(log.errors(),
              (Strings{"loadRenderState -- Texture sampler is missing required uniform name.",
                       "loadRenderState -- Texture sampler 'u_lost' is missing required image file path.",
                       "parseTextureWrapMode -- Unsupported texture wrap mode string ('MIRROR') in material file "
                       "'broken.material'.",
                       "parseTextureFilterMode -- Unsupported texture filter mode string ('linear') in material "
                       "file 'broken.material'."}));
    // Counted before getParameter is called, which could otherwise add a missing name and hide the
    // loss.
    EXPECT_EQ(m->getParameterCount(), 1u);
    Texture::Sampler* sampler = m->getParameter("u_texture")->getSampler();
    ASSERT_NE(sampler, nullptr);
    // A sampler made straight from the same texture has the modes that hold when no key sets them.
    // MIRROR and linear must leave wrapS and minFilter at those, while CLAMP and LINEAR take
    // effect.
    Texture::Sampler* fresh = Texture::Sampler::create(sampler->getTexture());
    EXPECT_EQ(sampler->getWrapS(), fresh->getWrapS());
    EXPECT_EQ(sampler->getWrapT(), Texture::CLAMP);
    EXPECT_EQ(sampler->getMinFilter(), fresh->getMinFilter());
    EXPECT_EQ(sampler->getMagFilter(), Texture::LINEAR);
    fresh->release();
    m->release();

    // A missing word is reported too; a namespace read by the caller is named by its id.
    log.clear();
    // The test owns the properties: create gets the bare pointer, and they are deleted at the end
    // of the test, after the material's release.
    std::unique_ptr<Properties> properties(Properties::create("broken.material#m"));
    // Empties a value that was good in the file, so this load gives one error more than the last.
    properties->getNamespace("u_texture")->setString("wrapT", "");
    m = Material::create(properties.get());
    ASSERT_NE(m, nullptr);
    // The four errors from before plus the new one. It stands at index 3, after the one for wrapS
    // and before the one for minFilter.
    ASSERT_EQ(log.errors().size(), 5u);
    EXPECT_EQ(log.errors()[3], "parseTextureWrapMode -- Texture wrap mode string must be non-null and non-empty "
                               "(material 'm').");
    m->release();
}

TEST_F(MaterialFileTest, RenderStateOfATechniqueReachesItsPasses)
{
    // Each level adds something of its own: blend in the material, depthTest in the technique,
    // depthFunc in the pass. cullFace is set twice, true in the technique and false in the pass.
    Material* m = load("state.material", "material m\n{\nrenderState\n{\nblend = true\n}\n"
                                         "technique\n{\nrenderState\n{\ndepthTest = true\ncullFace = true\n}\n"
                                         "pass\n{\nvertexShader = fx.vert\nfragmentShader = fx.frag\n"
                                         "renderState\n{\ncullFace = false\ndepthFunc = LEQUAL\n}\n}\n}\n}\n");
    ASSERT_NE(m, nullptr);
    // Render state reaches GL at the bind, so the checks below ask GL and not the material.
    firstPass(m)->bind();
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE)) << "a pass cannot put a group back to its default";
    GLint func = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    EXPECT_EQ(func, GL_LEQUAL);
    m->release();
}

TEST_F(MaterialFileTest, FailuresAreReportedInOrder)
{
    LogCapture log;
    EXPECT_EQ(Material::create("absent.material"), nullptr);
    // The reader reports the file first, then the material reports that it has nothing to build
    // from.
    EXPECT_EQ(log.warnings(), (Strings{"create -- Failed to open file 'absent.material'.",
                                       "create -- Failed to create material from file: absent.material"}));

    log.clear();
    // The file reads well, but its outermost block is a technique, so the namespace check refuses
    // it.
    EXPECT_EQ(load("other.material", "technique t\n{\n}\n"), nullptr);
    EXPECT_EQ(log.errors(),
              Strings{"create -- Properties object must be non-null and have namespace equal to 'material'."});
    // The cast chooses the Properties overload; a bare nullptr would fit the path overload as
    // well.
    EXPECT_EQ(Material::create(static_cast<Properties*>(nullptr)), nullptr);

    log.clear();
    // Without a fragment shader the pass fails, then its technique, and no material is returned at
    // all.
    EXPECT_EQ(load("noshader.material", techniqueOf("pass p\n{\nvertexShader = fx.vert\n}\n")), nullptr);
    EXPECT_EQ(log.warnings(), Strings{"loadPass -- Failed to create pass for technique."});
    EXPECT_EQ(log.errors(), Strings{"loadTechnique -- Failed to create pass for technique."});
}

// Untrusted files: a define list, an inheritance chain or a nesting depth
// without bound ends in an error that names the file.
// 40,000 parameters in one pass (about 0.7 MB): each line finds its name
// through an index of the pass's parameters, not a walk of those before it.
TEST_F(MaterialFileTest, APassOfManyParametersReadsEachOnce)
{
    const int count = 40000;
    std::string body = "pass p\n{\nvertexShader = fx.vert\nfragmentShader = fx.frag\n";
    for (int i = 0; i < count; ++i)
        body += "u_p" + std::to_string(i) + " = " + std::to_string(i) + "\n";
    // Sets u_p7 a second time, from 7 to 70; the count must stay at 40000.
    body += "u_p7 = 70\n}\n";
    LogCapture log;
    Material* m = load("many.material", techniqueOf(body));
    ASSERT_NE(m, nullptr);
    Pass* pass = firstPass(m);
    // A repeated name sets the parameter it named first.
    ASSERT_EQ(pass->getParameterCount(), static_cast<unsigned int>(count));
    // Samples both ends, the middle and the repeated name; finding the same object by name and by
    // index shows that the index agrees with the file's order.
    for (int i : {0, 1, 7, count / 2, count - 1})
    {
        MaterialParameter* parameter = pass->getParameter(("u_p" + std::to_string(i)).c_str());
        EXPECT_EQ(parameter, pass->getParameterByIndex(static_cast<unsigned int>(i)));
        EXPECT_EQ(floatOf(parameter), i == 7 ? 70.0f : static_cast<float>(i));
    }
    // A name not there is appended, and found again.
    MaterialParameter* added = pass->getParameter("u_new");
    // The file's parameters fill 0 to count - 1, so the new one lands at index count.
    EXPECT_EQ(pass->getParameterByIndex(static_cast<unsigned int>(count)), added);
    EXPECT_EQ(pass->getParameter("u_new"), added);
    // After a removal, a later parameter of the same name is the one found.
    MaterialParameter* second = MaterialParameter::create("u_p3");
    // Now two parameters are named u_p3: the one from the file at index 3 and this one at the end.
    pass->addParameter(second);
    // Takes out the earlier of the two, so a lookup must move on to the later one and neither fail
    // nor append a third.
    pass->removeParameter("u_p3");
    EXPECT_EQ(pass->getParameter("u_p3"), second);
    second->release();
    m->release();
}

TEST_F(MaterialFileTest, LimitsNameTheFile)
{
    std::string manyDefines;
    // Counting up to and including the limit gives 65 names, D0 to D64. With their semicolons they
    // take 249 characters, so the number of defines is over the limit and the length is not.
    for (unsigned int i = 0; i <= Material::MAX_PASS_DEFINES; ++i)
        manyDefines += (i ? ";D" : "D") + std::to_string(i);
    LogCapture log;
    EXPECT_EQ(load("defines.material",
                   techniqueOf("pass p\n{\nvertexShader = fx.vert\nfragmentShader = fx.frag\ndefines = " +
                               manyDefines + "\n}\n")),
              nullptr);
    ASSERT_FALSE(log.errors().empty());
    // The first error is the precise one; the technique that loses its pass reports its own
    // failure after it.
    EXPECT_EQ(log.errors()[0], "loadPass -- Pass 'p' in material file 'defines.material' has 65 defines in " +
                                   std::to_string(manyDefines.size()) +
                                   " characters; at most 64 defines in 4096 characters are allowed.");

    // A callback cannot grow the list past the limit either.
    log.clear();
    // One define of 4097 characters: the count is fine and the length is one over. The file has no
    // defines, so no semicolon is added to that number.
    std::string longDefine(Material::MAX_PASS_DEFINES_LENGTH + 1, 'L');
    dir.write("short.material", techniqueOf(PASS));
    EXPECT_EQ(Material::create("short.material", &definesCallback, &longDefine), nullptr);
    ASSERT_FALSE(log.errors().empty());
    EXPECT_NE(log.errors()[0].find("in material file 'short.material' has 1 defines in 4097"), std::string::npos);

    // Opens 300 blocks inside one another and closes none, so the reader passes its depth limit
    // while still going down.
    std::string deep = "material m\n{\n";
    for (int i = 0; i < 300; ++i)
        deep += "n\n{\n";
    log.clear();
    Material* nested = load("deep.material", deep);
    EXPECT_NE(nested, nullptr) << "read as far as the limit";
    ASSERT_FALSE(log.errors().empty());
    // Checked as the last error because the reader may log others on the way; create reports the
    // limit once reading has ended.
    EXPECT_EQ(log.errors().back(), "create -- File 'deep.material' goes past the property reader's limits; what "
                                   "lies past them is left out or left as read.");
    // The EXPECT above doesn't end the test when it fails, so the pointer can still be null here.
    if (nested)
        nested->release();

    std::string chain;
    // Each material inherits from the next, m0 from m1 up to m299 from m300, so resolving the
    // first one means following a chain of 300 links.
    for (int i = 0; i < 300; ++i)
        chain += "material m" + std::to_string(i) + " : m" + std::to_string(i + 1) + "\n{\n}\n";
    log.clear();
    Material* chained = load("chain.material", chain);
    // Passing the inheritance limit is an error in the log, not a failed load: the first material
    // is still returned.
    ASSERT_NE(chained, nullptr);
    EXPECT_EQ(log.errors().back(), "create -- File 'chain.material' goes past the property reader's limits; what "
                                   "lies past them is left out or left as read.");
    chained->release();
}
