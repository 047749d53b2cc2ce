/*
 * Builds small GL programs from source text, wraps them in materials, binds their passes and
 * compares what GL then holds with what the material was told. Data goes from a parameter or state
 * block, through the material, technique and pass, into the program or GL state, and is read back
 * from the program in use, from the enable flags, or in one test from pixels. The fixture supplies
 * the context and the default state block that the tests share. Read-back helpers depend on the
 * last bind, so each check has to come before the next one. References are dropped as soon as
 * another object has taken over, which makes ownership part of what is exercised.
 */
#include "graphics/Material.h"
#include "graphics/MaterialParameter.h"
#include "graphics/Mesh.h"
#include "scene/Node.h"
#include "scene/Camera.h"
#include "scene/NodeCloneContext.h"
#include "scene/Scene.h"
#include "graphics/Pass.h"
#include "graphics/Technique.h"
#include "graphics/VertexAttributeBinding.h"

#include "GLContext.h"
#include "LogCapture.h"

#include <cmath>
#include <string>
#include <vector>

// Materials drawn for real: parameters reaching the program, the order
// material, technique, pass, state blocks read back from GL, and the GL
// calls a bind costs.

using gameplay::Effect;
using gameplay::Material;
using gameplay::MaterialParameter;
using gameplay::Matrix;
using gameplay::Mesh;
using gameplay::Node;
using gameplay::NodeCloneContext;
using gameplay::Pass;
using gameplay::RenderState;
using gameplay::Technique;
using gameplay::Camera;
using gameplay::Scene;
using gameplay::Vector3;
using gameplay::Vector4;
using gameplay::VertexAttributeBinding;
using gameplay::test::GLContext;
using gameplay::test::LogCapture;
using Pixel = GLContext::Pixel;
using Strings = std::vector<std::string>;

namespace
{

// Positions pass through unchanged as clip coordinates, so a mesh given in the range -1 to 1 maps
// straight onto the target without a matrix uniform.
const char* const POSITION_VS = "attribute vec3 a_position;\n"
                                "void main() { gl_Position = vec4(a_position, 1.0); }\n";
const char* const COLOR_FS = "uniform vec4 u_color;\n"
                             "void main() { gl_FragColor = u_color; }\n";

// Every uniform is live, so each has a location to read back.
const char* const VALUES_VS = "attribute vec3 a_position;\n"
                              "uniform mat4 u_matrix;\n"
                              "uniform vec3 u_vector;\n"
                              "uniform float u_float;\n"
                              "void main() { gl_Position = u_matrix * vec4(a_position + u_vector * u_float, 1.0); }\n";
// It has no uniforms. Together with POSITION_VS it gives a program for which a bind uploads
// nothing, which the call-counting test relies on.
const char* const PLAIN_FS = "void main() { gl_FragColor = vec4(1.0); }\n";

// The context is a member, so it is constructed before SetUp runs and destroyed after TearDown.
// The default state block is therefore created and released while the context object exists.
class MaterialTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The GL check stands first, ahead of the state block that the tests draw with.
        GP_REQUIRE_GL(gl);
        RenderState::createDefaultStateBlock();
    }

    // GoogleTest runs this even when SetUp ends early, and one test releases the block itself, so
    // the block being released is not necessarily the one SetUp made.
    void TearDown() override { RenderState::releaseDefaultStateBlock(); }

    // A material of one pass with a fresh effect; the material holds the only effect reference.
    static Material* material(const char* vs, const char* fs)
    {
        // Returns null when the shaders give no effect, so callers assert on the result before
        // using it.
        Effect* effect = Effect::createFromSource(vs, fs);
        if (!effect)
            return nullptr;
        Material* m = Material::create(effect);
        // Gives up the creating reference. Keeping it would leave the effect alive after the
        // material is released, and the tests that need an effect to go away would no longer test
        // that.
        effect->release();
        return m;
    }

    // Does no null checks: the material must have a technique with at least one pass, as those
    // from material() do.
    static Pass* firstPass(Material* m) { return m->getTechnique()->getPassByIndex(0); }

    GLContext gl{64, 64};
};

// The values of a uniform of the program in use.
std::vector<float> uniformValues(const char* name, int count)
{
    // Asks GL which program is current instead of taking a pass, so the answer belongs to
    // whichever pass was bound last. Call it after bind() and before another bind.
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    // The filler value makes a missing uniform visible. If the name has no location the vector
    // stays at -99 and the comparison fails, whereas zeros could match an expected zero. The count
    // must cover the whole uniform, for example 16 for a mat4, because GL writes all its
    // components.
    std::vector<float> values(static_cast<size_t>(count), -99.0f);
    const GLint location = glGetUniformLocation(static_cast<GLuint>(program), name);
    if (location >= 0)
        glGetUniformfv(static_cast<GLuint>(program), location, values.data());
    return values;
}

std::vector<float> floats(const Matrix& m)
{
    // Copies the sixteen elements in storage order, so they can be compared one by one with what
    // glGetUniformfv returns for a mat4.
    return std::vector<float>(m.m, m.m + 16);
}

bool glEnabled(GLenum cap)
{
    return glIsEnabled(cap) == GL_TRUE;
}

// Holds a value that a method binding reads at every bind.
struct Holder
{
    Vector3 value;
    Vector3 get() const { return value; }
};

}

// A material made straight from an effect gets one technique and one pass, both with an empty id.
// Looking up the empty id therefore finds the same technique as the call without an argument.
TEST_F(MaterialTest, CreateWithAnEffectDrawsItsColourParameter)
{
    Material* m = material(POSITION_VS, COLOR_FS);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->getTechniqueCount(), 1u);
    Technique* technique = m->getTechnique();
    EXPECT_EQ(m->getTechnique(""), technique);
    EXPECT_STREQ(technique->getId(), "");
    ASSERT_EQ(technique->getPassCount(), 1u);
    Pass* pass = technique->getPassByIndex(0);
    EXPECT_STREQ(pass->getId(), "");

    // The left half of the target.
    Mesh* quad = Mesh::createQuad(-1, -1, 1, 2);
    ASSERT_NE(quad, nullptr);
    // The binding joins the mesh's vertex layout to the attributes of one effect, so it has to be
    // made with the effect of the pass that will draw it.
    VertexAttributeBinding* binding = VertexAttributeBinding::create(quad, pass->getEffect());
    pass->setVertexAttributeBinding(binding);
    // The pass goes on using the binding in the draw below, so only the creating reference is
    // given up here.
    binding->release();
    m->getParameter("u_color")->setValue(Vector4(1, 0.5f, 0, 1));

    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    LogCapture log;
    // The draw sequence for a material: for each pass bind, issue the draw call, unbind. The draw
    // has to sit between the two, while the pass's program, uniforms and vertex layout are in
    // force.
    for (unsigned int i = 0; i < technique->getPassCount(); ++i)
    {
        Pass* p = technique->getPassByIndex(i);
        p->bind();
        glDrawArrays(quad->getPrimitiveType(), 0, static_cast<GLsizei>(quad->getVertexCount()));
        p->unbind();
    }
    EXPECT_EQ(log.errors(), Strings{});
    EXPECT_EQ(log.warnings(), Strings{});

    // The quad spans x from -1 to 0, which is pixel columns 0 to 31 of 64. Column 16 is thus
    // inside it and column 48 shows the clear colour. Green 0.5 is 127.5 of 255 and is expected as
    // 128.
    const Pixel orange{255, 128, 0, 255}, blue{0, 0, 255, 255};
    const bool drawn = gl.pixel(16, 32) == orange && gl.pixel(48, 32) == blue;
    EXPECT_EQ(gl.pixel(16, 32), orange);
    EXPECT_EQ(gl.pixel(48, 32), blue);
    // The checks above do not stop the test, so a picture is saved on a mismatch and the releases
    // below still run.
    if (!drawn)
        ADD_FAILURE() << gl.savePicture("Material_colour");

    m->release();
    quad->release();
}

// Material, then technique, then pass: the lowest level that sets a uniform wins.
TEST_F(MaterialTest, LowerLevelsReplaceHigherLevelParameters)
{
    Material* m = material(POSITION_VS, COLOR_FS);
    ASSERT_NE(m, nullptr);
    Technique* technique = m->getTechnique();
    Pass* pass = firstPass(m);

    // Each level gets a colour of its own: red for the material, green for the technique, blue for
    // the pass. The value read back then tells which level won. The higher values stay set, so the
    // last bind has all three to choose from.
    m->getParameter("u_color")->setValue(Vector4(1, 0, 0, 1));
    pass->bind();
    EXPECT_EQ(uniformValues("u_color", 4), (std::vector<float>{1, 0, 0, 1}));

    technique->getParameter("u_color")->setValue(Vector4(0, 1, 0, 1));
    pass->bind();
    EXPECT_EQ(uniformValues("u_color", 4), (std::vector<float>{0, 1, 0, 1}));

    pass->getParameter("u_color")->setValue(Vector4(0, 0, 1, 1));
    pass->bind();
    EXPECT_EQ(uniformValues("u_color", 4), (std::vector<float>{0, 0, 1, 1}));
    m->release();
}

// The depth test and blending are set at different levels, so both being on after one bind shows
// that the blocks add up along the chain instead of the last one replacing the rest.
TEST_F(MaterialTest, StateBlocksOfTheChainAreAppliedFromTheMaterialDown)
{
    Material* m = material(POSITION_VS, COLOR_FS);
    ASSERT_NE(m, nullptr);
    Pass* pass = firstPass(m);

    // The material turns blending on; the pass's block, whose blend bit is
    // clear, leaves it on; the pass adds the depth test.
    m->getStateBlock()->setBlend(true);
    pass->getStateBlock()->setBlend(false);
    pass->getStateBlock()->setDepthTest(true);
    pass->bind();
    EXPECT_TRUE(glEnabled(GL_BLEND));
    EXPECT_TRUE(glEnabled(GL_DEPTH_TEST));

    // A chain without blocks puts the defaults back.
    Material* plain = material(POSITION_VS, COLOR_FS);
    ASSERT_NE(plain, nullptr);
    firstPass(plain)->bind();
    EXPECT_FALSE(glEnabled(GL_BLEND));
    EXPECT_FALSE(glEnabled(GL_DEPTH_TEST));

    plain->release();
    m->release();
}

// GL calls are counted through GL_ASSERT: a bind that changes nothing costs
// only the program switch, and switching chains touches only the groups that differ.
TEST_F(MaterialTest, BindingIssuesNoRedundantStateCalls)
{
    // Two materials with separate effects, so going from one to the other needs a program switch.
    // Neither has parameters or a vertex binding, which leaves the program and the state groups as
    // the calls to be counted.
    Material* a = material(POSITION_VS, PLAIN_FS);
    Material* b = material(POSITION_VS, PLAIN_FS);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    a->getStateBlock()->setBlend(true);
    a->getStateBlock()->setBlendSrc(RenderState::BLEND_SRC_ALPHA);
    firstPass(a)->getStateBlock()->setDepthTest(true);
    b->getStateBlock()->setBlend(true);
    // The same blend settings as in the first material, so the switch from a to b has no reason to
    // touch blending.
    b->getStateBlock()->setBlendSrc(RenderState::BLEND_SRC_ALPHA);
    b->getStateBlock()->setCullFace(true);

    // Measures one bind as the difference of the running call counter before and after it, so
    // calls made earlier do not matter.
    auto callsOf = [](Pass* pass) {
        const unsigned long before = gameplay::glCallCount;
        pass->bind();
        return gameplay::glCallCount - before;
    };
    const unsigned long program = 1; // glUseProgram

    // The four counts form a sequence, each starting from the state the previous bind left, so
    // they cannot be reordered. The first is 1 + 3 = 4 calls from the defaults, the repeat is 1,
    // the switch to b is 1 + 2 = 3, and its repeat is 1 again.
    EXPECT_EQ(callsOf(firstPass(a)), program + 3) << "blend, blend function, depth test";
    EXPECT_EQ(callsOf(firstPass(a)), program) << "nothing changed";
    EXPECT_EQ(callsOf(firstPass(b)), program + 2) << "depth test off, culling on; blending is already set";
    EXPECT_EQ(callsOf(firstPass(b)), program);

    // Reads the state from GL itself. Low call counts alone would also result from skipping a
    // change that was needed.
    GLint src = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &src);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_TRUE(glEnabled(GL_BLEND));
    EXPECT_TRUE(glEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glEnabled(GL_DEPTH_TEST));

    a->release();
    b->release();
}

// A pass drawn before the game made the default block (a tool, a test)
// makes it instead of dropping its states.
TEST_F(MaterialTest, BindingBeforeTheDefaultBlockExistsCreatesIt)
{
    // Undoes what SetUp did, so the bind below starts without a default block.
    RenderState::releaseDefaultStateBlock();
    Material* m = material(POSITION_VS, PLAIN_FS);
    ASSERT_NE(m, nullptr);
    m->getStateBlock()->setBlend(true);
    LogCapture log;

    firstPass(m)->bind();

    EXPECT_TRUE(glEnabled(GL_BLEND));
    EXPECT_EQ(log.errors(), Strings{});
    // A fresh block sets no state, so binding it should bring back the defaults. Blending only
    // goes off if the earlier bind recorded that it was on.
    RenderState::StateBlock* block = RenderState::StateBlock::create();
    block->bind(); // the mirror exists and knows blending is on
    EXPECT_FALSE(glEnabled(GL_BLEND));
    block->release();
    m->release();
}

// Exercises the first index past the end as well as one further out. Every failing call returns
// null and logs exactly one error, and the expected list is in call order.
TEST_F(MaterialTest, IndexAndArgumentErrorsReturnNull)
{
    Material* m = material(POSITION_VS, COLOR_FS);
    ASSERT_NE(m, nullptr);
    // Asking for a parameter by name creates it, so the material now has one parameter and index 1
    // is the first invalid one.
    m->getParameter("u_color");
    LogCapture log;

    EXPECT_EQ(m->getParameterByIndex(1), nullptr);
    EXPECT_EQ(m->getTechniqueByIndex(1), nullptr);
    EXPECT_EQ(m->getTechnique()->getPassByIndex(3), nullptr);
    // The cast picks the overload that takes an effect.
    EXPECT_EQ(Material::create(static_cast<Effect*>(nullptr)), nullptr);

    EXPECT_EQ(log.errors(), (Strings{
                                "getParameterByIndex -- Parameter index 1 out of range; there are 1 parameters.",
                                "getTechniqueByIndex -- Technique index 1 out of range; the material has 1 techniques.",
                                "getPassByIndex -- Pass index 3 out of range; technique '' has 1 passes.",
                                "create -- A material needs an effect.",
                            }));
    m->release();
}

// The failure is reported from the inside out: first by the pass that could not get its effect,
// then by the material that could not get its pass.
TEST_F(MaterialTest, CreateFromMissingShaderFilesLogsAndReturnsNull)
{
    LogCapture log;
    EXPECT_EQ(Material::create("no/such.vert", "no/such.frag", nullptr), nullptr);
    const Strings warnings = log.warnings();
    // Must stop the test when it fails: with fewer than two entries the unsigned size() - 2 below
    // would wrap to a huge index. Only the last two warnings are compared, so loading the files
    // may log others before them.
    ASSERT_GE(warnings.size(), 2u);
    EXPECT_EQ(warnings[warnings.size() - 2], "initialize -- Failed to create effect for pass. vertexShader = "
                                             "no/such.vert, fragmentShader = no/such.frag, defines = ");
    EXPECT_EQ(warnings.back(), "create -- Failed to create pass for material: vertexShader = no/such.vert, "
                               "fragmentShader = no/such.frag, defines = ");
}

// Each warning is given once per parameter, however often it is bound.
TEST_F(MaterialTest, MissingUniformsAndValuesAreReportedOnce)
{
    Material* m = material(POSITION_VS, COLOR_FS);
    ASSERT_NE(m, nullptr);
    // The two parameters fail in different ways: this one has a value but no uniform in the
    // shader, while u_color has a uniform but no value. Two binds must still give two warnings in
    // all, not four.
    m->getParameter("u_diffuseColor")->setValue(Vector4(1, 1, 1, 1));
    m->getParameter("u_color");
    LogCapture log;

    firstPass(m)->bind();
    firstPass(m)->bind();

    EXPECT_EQ(log.warnings(), (Strings{
                                  "bind -- Material parameter for uniform 'u_diffuseColor' not found in effect: ''.",
                                  "bind -- Material parameter value not set for: 'u_color' in effect: ''.",
                              }));
    m->release();
}

// Covers an auto binding from declaration to use: it is stored by name, becomes a parameter when a
// node is set, and is evaluated at each bind. The binding can be given as an enum value or as its
// name.
TEST_F(MaterialTest, AutoBindingsReadTheBoundNodeAtEveryBind)
{
    Material* m = material(VALUES_VS, PLAIN_FS);
    ASSERT_NE(m, nullptr);
    m->setParameterAutoBinding("u_matrix", RenderState::WORLD_MATRIX);
    m->setParameterAutoBinding("u_vector", "CAMERA_WORLD_POSITION");
    m->getParameter("u_float")->setValue(1.0f);
    EXPECT_EQ(m->getParameterCount(), 1u) << "auto-bound parameters appear when a node is bound";

    Node* node = Node::create("n");
    node->setTranslation(1, 2, 3);
    m->setNodeBinding(node);
    // One parameter set by hand plus the two auto-bound ones.
    ASSERT_EQ(m->getParameterCount(), 3u);
    EXPECT_EQ(m->getParameter("u_matrix")->getType(), MaterialParameter::METHOD);

    Pass* pass = firstPass(m);
    pass->bind();
    EXPECT_EQ(uniformValues("u_matrix", 16), floats(node->getWorldMatrix()));

    // Moves the node without touching the material. A matrix captured at the first bind would
    // still hold 1, 2, 3 here.
    node->setTranslation(4, 5, 6);
    pass->bind();
    EXPECT_EQ(uniformValues("u_matrix", 16), floats(node->getWorldMatrix()));
    EXPECT_EQ(uniformValues("u_vector", 3), (std::vector<float>{0, 0, 0})) << "no scene, no camera";

    // A clone rebuilds its auto-bound parameters from its own map once it gets a node.
    NodeCloneContext context;
    Material* clone = m->clone(context);
    // Only u_float is copied as a parameter, so the clone starts with one and not three, although
    // its source had a node bound when it was cloned.
    EXPECT_EQ(clone->getParameterCount(), 1u);
    EXPECT_EQ(firstPass(clone)->getEffect(), pass->getEffect());
    EXPECT_EQ(firstPass(clone)->getVertexAttributeBinding(), nullptr);
    Node* other = Node::create("other");
    other->setTranslation(-1, 0, 0);
    clone->setNodeBinding(other);
    EXPECT_EQ(clone->getParameterCount(), 3u);
    firstPass(clone)->bind();
    EXPECT_EQ(uniformValues("u_matrix", 16), floats(other->getWorldMatrix()));

    // Without a node the getters give their neutral values.
    m->setNodeBinding(nullptr);
    pass->bind();
    EXPECT_EQ(uniformValues("u_matrix", 16), floats(Matrix::identity()));

    LogCapture log;
    // With a node already bound, a new auto binding is applied at once, so the warning comes from
    // the next call. The lower-case name is not accepted.
    m->setNodeBinding(node);
    m->setParameterAutoBinding("u_other", "world_matrix");
    EXPECT_EQ(log.warnings(), Strings{"applyAutoBinding -- Unsupported auto binding type (world_matrix)."});

    clone->release();
    m->release();
    node->release();
    other->release();
}

// A clone of a method binding has a binding of its own: it reads the same
// getter but pushes into its own uniform, and outlives the source.
TEST_F(MaterialTest, ClonedMethodBindingsPushIntoTheirOwnUniform)
{
    Material* first = material(VALUES_VS, PLAIN_FS);
    // A second program with the uniforms in another order: other locations.
    Material* second = material("uniform float u_float;\n"
                                "uniform vec3 u_vector;\n"
                                "uniform mat4 u_matrix;\n"
                                "attribute vec3 a_position;\n"
                                "void main() { gl_Position = u_matrix * vec4(a_position * u_float + u_vector, 1.0); }\n",
                                PLAIN_FS);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    Holder holder{Vector3(1, 2, 3)};
    MaterialParameter* source = MaterialParameter::create("u_vector");
    source->bindValue(&holder, &Holder::get);
    // The local variable hides the fixture's function of the same name, hence the qualified calls
    // here and below.
    Pass* firstPass = MaterialTest::firstPass(first);
    firstPass->addParameter(source);
    firstPass->bind(); // caches the first program's uniform

    MaterialParameter* clone = MaterialParameter::create("u_vector");
    // Cloned after the bind on purpose: by now the source has a cached uniform of the first
    // program, which the clone must not use for the second.
    source->cloneInto(clone);
    first->release(); // the source and its uniform go
    source->release();

    Pass* secondPass = MaterialTest::firstPass(second);
    secondPass->addParameter(clone);
    clone->release();
    // Changed after the cloning, so reading back 4, 5, 6 shows that the clone calls the getter at
    // its own bind, while 1, 2, 3 would mean a copied value.
    holder.value = Vector3(4, 5, 6);
    LogCapture log;
    secondPass->bind();

    EXPECT_EQ(uniformValues("u_vector", 3), (std::vector<float>{4, 5, 6}));
    EXPECT_EQ(log.errors(), Strings{});
    second->release();
}

// The uniform cached for an effect is not touched once that effect is gone,
// even when a new effect takes its place (and perhaps its address).
TEST_F(MaterialTest, ACachedUniformIsCheckedAgainstTheEffectSerialFirst)
{
    // One parameter serves all three rounds. The reference held here keeps it alive when each
    // round's material, and the pass that shares it, is released.
    MaterialParameter* param = MaterialParameter::create("u_vector");
    param->setValue(Vector3(7, 8, 9));

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        // Alternate uniform layouts so a stale location would land on another uniform.
        Material* m = material(round % 2 ? VALUES_VS
                                         : "uniform vec3 u_vector;\n"
                                           "attribute vec3 a_position;\n"
                                           "void main() { gl_Position = vec4(a_position + u_vector, 1.0); }\n",
                               PLAIN_FS);
        ASSERT_NE(m, nullptr);
        Pass* pass = firstPass(m);
        pass->addParameter(param);
        LogCapture log;
        pass->bind();
        EXPECT_EQ(uniformValues("u_vector", 3), (std::vector<float>{7, 8, 9}));
        EXPECT_EQ(log.errors(), Strings{});
        // Drops the only reference to this round's effect, so the parameter enters the next round
        // with a cached uniform whose effect is gone.
        m->release();
    }
    param->release();
}

// A clone's arrays are its own: changing or freeing the source's storage
// leaves what the clone uploads alone.
TEST_F(MaterialTest, ClonedArraysUploadTheirOwnCopy)
{
    Material* m = material("attribute vec3 a_position;\n"
                           "uniform float u_weights[3];\n"
                           "void main() { gl_Position = vec4(a_position * (u_weights[0] + u_weights[1] + "
                           "u_weights[2]), 1.0); }\n",
                           PLAIN_FS);
    ASSERT_NE(m, nullptr);
    // These fractions are exact in binary, so the uploaded values can be compared for equality.
    std::vector<float> weights = {0.25f, 0.5f, 0.75f};
    MaterialParameter* source = MaterialParameter::create("u_weights");
    source->setValue(weights.data(), 3);
    MaterialParameter* clone = MaterialParameter::create("u_weights");
    source->cloneInto(clone);
    source->release();
    // Overwrites the same buffer, since three elements already fit. A clone that still pointed at
    // it would upload zeros.
    weights.assign(3, 0.0f);

    firstPass(m)->addParameter(clone);
    clone->release();
    firstPass(m)->bind();

    // Elements past the first are checked, which shows that the length was cloned along with the
    // data.
    EXPECT_EQ(uniformValues("u_weights[1]", 1), (std::vector<float>{0.5f}));
    EXPECT_EQ(uniformValues("u_weights[2]", 1), (std::vector<float>{0.75f}));
    m->release();
}

// A scene whose active camera sits on the node "eye" at the given place.
Scene* sceneSeenFrom(const Vector3& eyeAt)
{
    // The caller owns the returned scene and must release it. The camera passes to the node and
    // the node to the scene, so the local references are dropped and both go with the scene.
    Scene* scene = Scene::create();
    Node* eye = Node::create("eye");
    Camera* camera = Camera::createPerspective(60.0f, 1.0f, 0.5f, 50.0f);
    eye->setCamera(camera);
    camera->release();
    eye->setTranslation(eyeAt);
    scene->addNode(eye);
    eye->release();
    return scene;
}

// Each node value binding uploads what its getter gives at the bind, read
// with the node placed in a scene whose camera is moved and turned.
TEST_F(MaterialTest, NodeValueBindingsUploadTheNodesValues)
{
    Material* m = material("attribute vec3 a_position;\n"
                           "uniform vec3 u_vector;\n"
                           "uniform float u_float;\n"
                           "void main() { gl_Position = vec4(a_position + u_vector * u_float, 1.0); }\n",
                           PLAIN_FS);
    ASSERT_NE(m, nullptr);
    Scene* scene = sceneSeenFrom(Vector3(1.0f, 2.0f, 8.0f));
    // The turned camera, the turned parent and the node's own rotation keep local, world and view
    // results apart. The three scales and three translations also differ, so a name bound to the
    // wrong getter gives a visibly wrong value.
    scene->findNode("eye")->rotateY(0.3f);
    Node* parent = scene->addNode("parent");
    parent->setTranslation(-3.0f, 0.5f, 0.0f);
    parent->rotateX(0.7f);
    Node* node = Node::create("node");
    parent->addChild(node);
    node->release();
    node->setTranslation(0.25f, -4.0f, 6.0f);
    node->setScale(2.0f, 3.0f, 4.0f);
    node->rotateZ(1.1f);

    struct VectorRow
    {
        // The name is the string that bindValue looks up, and the member pointer is the same
        // getter called directly to obtain the expected value.
        const char* name;
        Vector3 (Node::*getter)() const;
    };
    const VectorRow vectors[] = {
        {"&Node::getBackVector", &Node::getBackVector},
        {"&Node::getDownVector", &Node::getDownVector},
        {"&Node::getTranslationWorld", &Node::getTranslationWorld},
        {"&Node::getTranslationView", &Node::getTranslationView},
        {"&Node::getForwardVector", &Node::getForwardVector},
        {"&Node::getForwardVectorWorld", &Node::getForwardVectorWorld},
        {"&Node::getForwardVectorView", &Node::getForwardVectorView},
        {"&Node::getLeftVector", &Node::getLeftVector},
        {"&Node::getRightVector", &Node::getRightVector},
        {"&Node::getRightVectorWorld", &Node::getRightVectorWorld},
        {"&Node::getUpVector", &Node::getUpVector},
        {"&Node::getUpVectorWorld", &Node::getUpVectorWorld},
        {"&Node::getActiveCameraTranslationWorld", &Node::getActiveCameraTranslationWorld},
        {"&Node::getActiveCameraTranslationView", &Node::getActiveCameraTranslationView},
    };
    Pass* pass = firstPass(m);
    MaterialParameter* scalar = pass->getParameter("u_float");
    for (const VectorRow& row : vectors)
    {
        SCOPED_TRACE(row.name);
        MaterialParameter* vector = pass->getParameter("u_vector");
        // Binds the same parameter again in each round, so the new getter has to replace the
        // previous one.
        vector->bindValue(node, row.name);
        scalar->setValue(1.0f);
        pass->bind();
        const Vector3 expected = (node->*row.getter)();
        const std::vector<float> uploaded = uniformValues("u_vector", 3);
        EXPECT_NEAR(uploaded[0], expected.x, 1e-5f);
        EXPECT_NEAR(uploaded[1], expected.y, 1e-5f);
        EXPECT_NEAR(uploaded[2], expected.z, 1e-5f);
        // The camera is where its own view starts: that one value is zero.
        if (row.getter != &Node::getActiveCameraTranslationView)
        {
            EXPECT_GT(std::fabs(expected.x) + std::fabs(expected.y) + std::fabs(expected.z), 0.1f)
                << "a value that tells the getters apart";
        }
    }

    struct FloatRow
    {
        const char* name;
        float (Node::*getter)() const;
    };
    const FloatRow floatsRows[] = {
        {"&Node::getScaleX", &Node::getScaleX},           {"&Node::getScaleY", &Node::getScaleY},
        {"&Node::getScaleZ", &Node::getScaleZ},           {"&Node::getTranslationX", &Node::getTranslationX},
        {"&Node::getTranslationY", &Node::getTranslationY}, {"&Node::getTranslationZ", &Node::getTranslationZ},
    };
    // A plain value replaces the last getter binding, which keeps the vector fixed while the float
    // getters are tried.
    pass->getParameter("u_vector")->setValue(Vector3(1.0f, 1.0f, 1.0f));
    for (const FloatRow& row : floatsRows)
    {
        SCOPED_TRACE(row.name);
        scalar->bindValue(node, row.name);
        pass->bind();
        EXPECT_EQ(uniformValues("u_float", 1), std::vector<float>{(node->*row.getter)()});
    }

    // A value read at every bind follows the node.
    scalar->bindValue(node, "&Node::getTranslationX");
    // The binding is made before the move, so 9.5 can only come from calling the getter during the
    // bind. The old value was 0.25.
    node->setTranslationX(9.5f);
    pass->bind();
    EXPECT_EQ(uniformValues("u_float", 1), std::vector<float>{9.5f});

    scene->release();
    m->release();
}

// Auto-bound parameters are made when a node is bound, read that node at
// every bind, move to a new node when it is bound, and give neutral values
// without one.
TEST_F(MaterialTest, AutoBindingsFollowTheBoundNodeAndItsScene)
{
    Material* m = material("attribute vec3 a_position;\n"
                           "uniform mat4 u_matrix;\n"
                           "uniform vec3 u_vector;\n"
                           "void main() { gl_Position = u_matrix * vec4(a_position + u_vector, 1.0); }\n",
                           PLAIN_FS);
    ASSERT_NE(m, nullptr);
    Scene* scene = sceneSeenFrom(Vector3(1.0f, 2.0f, 8.0f));
    scene->setAmbientColor(0.25f, 0.5f, 0.75f);
    Node* first = scene->addNode("first");
    first->setTranslation(3.0f, 0.0f, -2.0f);
    first->rotateY(0.5f);
    Node* second = scene->addNode("second");
    second->setTranslation(-1.0f, 4.0f, 0.0f);

    using MatrixGetter = const Matrix& (Node::*)() const;
    struct MatrixRow
    {
        RenderState::AutoBinding binding;
        MatrixGetter getter;
    };
    const MatrixRow matrices[] = {
        {RenderState::WORLD_MATRIX, &Node::getWorldMatrix},
        {RenderState::VIEW_MATRIX, &Node::getViewMatrix},
        {RenderState::PROJECTION_MATRIX, &Node::getProjectionMatrix},
        {RenderState::WORLD_VIEW_MATRIX, &Node::getWorldViewMatrix},
        {RenderState::VIEW_PROJECTION_MATRIX, &Node::getViewProjectionMatrix},
        {RenderState::WORLD_VIEW_PROJECTION_MATRIX, &Node::getWorldViewProjectionMatrix},
        {RenderState::INVERSE_TRANSPOSE_WORLD_MATRIX, &Node::getInverseTransposeWorldMatrix},
        {RenderState::INVERSE_TRANSPOSE_WORLD_VIEW_MATRIX, &Node::getInverseTransposeWorldViewMatrix},
    };
    using VectorGetter = Vector3 (*)(const Node*);
    // Plain function pointers instead of Node members, because the ambient colour is fetched
    // through the node's scene. Lambdas without captures convert to them.
    struct VectorRow
    {
        RenderState::AutoBinding binding;
        VectorGetter getter;
    };
    const VectorRow vectors[] = {
        {RenderState::CAMERA_WORLD_POSITION, [](const Node* n) { return n->getActiveCameraTranslationWorld(); }},
        {RenderState::CAMERA_VIEW_POSITION, [](const Node* n) { return n->getActiveCameraTranslationView(); }},
        {RenderState::SCENE_AMBIENT_COLOR, [](const Node* n) { return n->getScene()->getAmbientColor(); }},
    };
    // Compares as many values as the vector holds, so b must point to at least that many floats:
    // 16 for a matrix, 3 for a vector. The -99 filler of a missing uniform falls far outside the
    // tolerance of 1e-4.
    auto near = [](const std::vector<float>& a, const float* b) {
        for (size_t i = 0; i < a.size(); ++i)
        {
            if (std::fabs(a[i] - b[i]) > 1e-4f)
                return false;
        }
        return true;
    };

    Pass* pass = firstPass(m);
    for (const MatrixRow& row : matrices)
    {
        SCOPED_TRACE(row.binding);
        // No node is bound at this point, so the new binding replaces the old entry for the name
        // and takes effect at the next setNodeBinding.
        m->setParameterAutoBinding("u_matrix", row.binding);
        m->setParameterAutoBinding("u_vector", RenderState::CAMERA_WORLD_POSITION);
        // Goes from one node to the other without unbinding in between, so the parameters have to
        // move to the new node directly.
        for (Node* node : {first, second})
        {
            m->setNodeBinding(node);
            pass->bind();
            EXPECT_TRUE(near(uniformValues("u_matrix", 16), (node->*row.getter)().m)) << node->getId();
        }
        // Without a node even the view and projection bindings fall back to identity. It also
        // leaves the material unbound for the next row.
        m->setNodeBinding(nullptr);
        pass->bind();
        EXPECT_EQ(uniformValues("u_matrix", 16), floats(Matrix::identity())) << "no node";
        EXPECT_EQ(uniformValues("u_vector", 3), (std::vector<float>{0, 0, 0}));
    }
    // The matrix keeps the binding from the last row above, and only the vector is varied and
    // checked here.
    for (const VectorRow& row : vectors)
    {
        SCOPED_TRACE(row.binding);
        m->setParameterAutoBinding("u_vector", row.binding);
        for (Node* node : {first, second})
        {
            m->setNodeBinding(node);
            pass->bind();
            const Vector3 expected = row.getter(node);
            // Passes the vector as an array of three floats starting at x, which relies on x, y
            // and z lying next to each other.
            EXPECT_TRUE(near(uniformValues("u_vector", 3), &expected.x)) << node->getId();
        }
        m->setNodeBinding(nullptr);
        pass->bind();
        EXPECT_EQ(uniformValues("u_vector", 3), (std::vector<float>{0, 0, 0})) << "no node";
    }

    // The loops end with no node bound to the material, so the scene and its nodes can go first.
    scene->release();
    m->release();
}
