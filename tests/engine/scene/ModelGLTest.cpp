/*
 * Exercises models against a real GL context and judges them by what reaches GL: recorded draw
 * calls, uniform values read back from the current program, and pixels. The fixture supplies small
 * meshes and one-pass materials whose single matrix uniform follows the bound node. Tests create
 * an object, hand it to its new holder and release their own reference, so the counts they compare
 * show what models and nodes keep. Bindings are checked on both the material and its pass, because
 * a material can sit in several slots or several models at once.
 */
#include "graphics/Effect.h"
#include "graphics/Material.h"
#include "graphics/MaterialParameter.h"
#include "graphics/Mesh.h"
#include "graphics/MeshPart.h"
#include "graphics/Pass.h"
#include "graphics/Technique.h"
#include "graphics/VertexAttributeBinding.h"
#include "scene/Model.h"
#include "scene/Node.h"
#include "scene/NodeCloneContext.h"

#include "BoxMesh.h"
#include "GLContext.h"
#include "GLDrawRecorder.h"
#include "LogCapture.h"

#include <string>
#include <vector>

// Models: materials per part, their passes bound to the mesh and their
// auto-bindings to the node, the draw calls of solid and wireframe drawing,
// cloning, and models as node attachments (bounds, cloning, detaching).

using gameplay::Effect;
using gameplay::Material;
using gameplay::MaterialParameter;
using gameplay::Matrix;
using gameplay::Mesh;
using gameplay::MeshPart;
using gameplay::Model;
using gameplay::Node;
using gameplay::NodeCloneContext;
using gameplay::Pass;
using gameplay::RenderState;
using gameplay::Vector3;
using gameplay::VertexFormat;
using gameplay::test::DrawCall;
using gameplay::test::DrawRecorder;
using gameplay::test::GLContext;
using gameplay::test::LogCapture;
using Calls = std::vector<DrawCall>;
using Strings = std::vector<std::string>;

namespace
{

// The world matrix is the only transform, so with a node at the origin the vertex positions are
// clip-space positions and x from -1 to 1 spans the view.
const char* const MODEL_VS = "attribute vec3 a_position;\n"
                       "uniform mat4 u_world;\n"
                       "void main() { gl_Position = u_world * vec4(a_position, 1.0); }\n";
const char* const MODEL_FS = "void main() { gl_FragColor = vec4(1.0); }\n";

class ModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GP_REQUIRE_GL(gl);
        // Paired with the release in TearDown, so each test starts from a fresh default state
        // block.
        RenderState::createDefaultStateBlock();
    }

    void TearDown() override { RenderState::releaseDefaultStateBlock(); }

    // A material of one pass whose u_world is the bound node's world matrix.
    static Material* material()
    {
        Effect* effect = Effect::createFromSource(MODEL_VS, MODEL_FS);
        // A shader that does not build yields null here, and tests pass the result on unchecked.
        if (!effect)
            return nullptr;
        Material* m = Material::create(effect);
        // The material holds its own reference to the effect. The caller in turn owns the returned
        // material and must release it.
        effect->release();
        m->setParameterAutoBinding("u_world", RenderState::WORLD_MATRIX);
        return m;
    }

    static Pass* pass(Material* m) { return m->getTechnique()->getPassByIndex(0); }

    // A mesh of vertexCount positions, with one part per entry of parts (primitive, index count, 16-bit).
    static Mesh* mesh(unsigned int vertexCount, Mesh::PrimitiveType type = Mesh::TRIANGLES,
                      std::vector<std::pair<Mesh::PrimitiveType, unsigned int>> parts = {})
    {
        const VertexFormat::Element element(VertexFormat::POSITION, 3);
        Mesh* m = Mesh::createMesh(VertexFormat(&element, 1), vertexCount);
        // All positions are zero, so nothing drawn from these meshes covers a pixel. They suit
        // tests that look at calls, bindings or uniforms, not at pictures.
        std::vector<float> zeros(vertexCount * 3, 0.0f);
        m->setVertexData(zeros.data());
        m->setPrimitiveType(type);
        // With no parts the model draws straight from the vertices, using the mesh's own primitive
        // type. Once there are parts, their primitives and index counts decide.
        for (const auto& part : parts)
        {
            // Index 0 is valid for any mesh with at least one vertex, so the index count can be
            // chosen freely, even above the vertex count.
            std::vector<unsigned short> indices(part.second, 0);
            m->addPart(part.first, Mesh::INDEX16, part.second)->setIndexData(indices.data(), 0, part.second);
        }
        return m;
    }

    // The view is 32 by 32 pixels. The sample points in the picture test depend on this size.
    GLContext gl{32, 32};
};

// Reads from whichever program is current, so it has to follow the draw call in question before
// another program is used. The values start at -99, and GL writes nothing for a name the program
// lacks, so a missing uniform cannot pass for a matrix of zeros or an identity.
std::vector<float> uniformValues(const char* name, int count)
{
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    std::vector<float> values(static_cast<size_t>(count), -99.0f);
    glGetUniformfv(static_cast<GLuint>(program), glGetUniformLocation(static_cast<GLuint>(program), name),
                   values.data());
    return values;
}

std::vector<float> floats(const Matrix& m)
{
    return std::vector<float>(m.m, m.m + 16);
}

}

TEST_F(ModelTest, PartsDrawWithTheirOwnMaterialOrTheSharedOne)
{
    // Different index counts, 3 and 6, make the two parts distinguishable in the recorded calls.
    Mesh* twoParts = mesh(4, Mesh::TRIANGLES, {{Mesh::TRIANGLES, 3}, {Mesh::TRIANGLES, 6}});
    Model* model = Model::create(twoParts);
    twoParts->release();

    {
        DrawRecorder draws;
        // The return value counts the parts gone through, not the calls issued, so it is 2 even
        // though nothing is drawn.
        EXPECT_EQ(model->draw(), 2u);
        EXPECT_EQ(draws.calls(), Calls{}) << "no material, nothing drawn";
    }

    Material* shared = material();
    Material* own = material();
    // Without an index the material goes to the shared slot, the same as passing -1.
    model->setMaterial(shared);
    model->setMaterial(own, 1);
    shared->release();
    own->release();
    EXPECT_EQ(model->getMaterial(), shared);
    EXPECT_EQ(model->getMaterial(0), shared);
    EXPECT_EQ(model->getMaterial(1), own);
    // An index past the parts gives null rather than falling back to the shared material.
    EXPECT_EQ(model->getMaterial(5), nullptr);
    // hasMaterial asks about a part's own slot only, while getMaterial falls back to the shared
    // one. Part 0 therefore has a material to draw with but none of its own.
    EXPECT_FALSE(model->hasMaterial(0));
    EXPECT_TRUE(model->hasMaterial(1));
    EXPECT_FALSE(model->hasMaterial(5));
    // Setting a material also binds its passes to the mesh's vertex layout, before any drawing.
    EXPECT_NE(pass(shared)->getVertexAttributeBinding(), nullptr);
    EXPECT_NE(pass(own)->getVertexAttributeBinding(), nullptr);

    DrawRecorder draws;
    EXPECT_EQ(model->draw(), 2u);
    // A recorded call lists primitive, start, count and index type. The start is 0 in both, as
    // each part has its own index buffer.
    EXPECT_EQ(draws.calls(), (Calls{{GL_TRIANGLES, 0, 3, GL_UNSIGNED_SHORT}, {GL_TRIANGLES, 0, 6, GL_UNSIGNED_SHORT}}));

    // An index that is neither -1 nor a part stores nothing.
    Material* stray = material();
    const unsigned int before = stray->getRefCount();
    model->setMaterial(stray, 7);
    EXPECT_EQ(stray->getRefCount(), before);
    EXPECT_EQ(pass(stray)->getVertexAttributeBinding(), nullptr);
    stray->release();
    model->release();
}

TEST_F(ModelTest, ClearingTheSharedMaterialReleasesItAndItsBindings)
{
    Mesh* m = mesh(3);
    Model* model = Model::create(m);
    Material* shared = material();
    model->setMaterial(shared, -1);
    // One reference is the test's and one the model's.
    EXPECT_EQ(shared->getRefCount(), 2u);

    model->setMaterial(nullptr, -1);
    EXPECT_EQ(shared->getRefCount(), 1u);
    // The test still holds the material, so its pass can be looked at after the model has let go:
    // the binding to the mesh must not outlive the slot.
    EXPECT_EQ(pass(shared)->getVertexAttributeBinding(), nullptr);
    EXPECT_EQ(model->getMaterial(), nullptr);
    DrawRecorder draws;
    model->draw();
    EXPECT_EQ(draws.calls(), Calls{});

    shared->release();
    model->release();
    m->release();
}

// One material in two slots keeps drawing in the one it still holds when the
// other is given another material: its passes keep their bindings to the
// mesh and it stays bound to the node.
TEST_F(ModelTest, AMaterialReplacedInOneSlotStillDrawsInTheOther)
{
    // Two quads: part 0 the left half of the view, part 1 the right half.
    const VertexFormat::Element element(VertexFormat::POSITION, 3);
    // Vertices 0 to 3 span x from -1 to 0 and vertices 4 to 7 span x from 0 to 1, both over the
    // full height.
    const float halves[] = {-1, -1, 0, 0, -1, 0, 0, 1, 0, -1, 1, 0, 0, -1, 0, 1, -1, 0, 1, 1, 0, 0, 1, 0};
    const unsigned short left[] = {0, 1, 2, 0, 2, 3};
    const unsigned short right[] = {4, 5, 6, 4, 6, 7};
    const char* const colorFs = "uniform vec4 u_color;\nvoid main() { gl_FragColor = u_color; }\n";
    auto colored = [&](float r, float g, float b) {
        Effect* effect = Effect::createFromSource(MODEL_VS, colorFs);
        Material* m = Material::create(effect);
        effect->release();
        m->setParameterAutoBinding("u_world", RenderState::WORLD_MATRIX);
        m->getParameter("u_color")->setValue(gameplay::Vector4(r, g, b, 1.0f));
        return m;
    };
    const GLContext::Pixel red{255, 0, 0, 255};
    const GLContext::Pixel green{0, 255, 0, 255};

    struct Row
    {
        const char* what;
        int first;
        int second;
    };
    // In the second row part 0 has no material of its own and draws with the shared slot, so
    // replacing slot -1 must recolour the left half just as replacing slot 0 does in the first
    // row.
    const Row rows[] = {{"two parts", 0, 1}, {"the shared slot and a part", -1, 1}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        Mesh* m = Mesh::createMesh(VertexFormat(&element, 1), 8);
        m->setVertexData(halves);
        m->addPart(Mesh::TRIANGLES, Mesh::INDEX16, 6)->setIndexData(left, 0, 6);
        m->addPart(Mesh::TRIANGLES, Mesh::INDEX16, 6)->setIndexData(right, 0, 6);
        Model* model = Model::create(m);
        m->release();
        Node* node = Node::create("node");
        node->setModel(model);
        Material* shared = colored(1, 0, 0);
        Material* other = colored(0, 1, 0);
        model->setMaterial(shared, row.first);
        // The same material now fills two slots. Letting go of one of them must not undo the
        // bindings the other still needs.
        model->setMaterial(shared, row.second);

        // The left half falls back to the shared slot when its own is not set.
        model->setMaterial(other, row.first);
        EXPECT_NE(pass(shared)->getVertexAttributeBinding(), nullptr);
        EXPECT_EQ(shared->getNodeBinding(), node);
        // Cleared to blue, which neither material uses, so a half that was not drawn fails the
        // check instead of passing by chance.
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        model->draw();
        const std::string picture = gl.savePicture(std::string("ModelSharedSlot_") + (row.first < 0 ? "shared" : "parts"));
        // In a view 32 pixels wide, x = 8 is the middle of the left half and x = 24 the middle of
        // the right.
        EXPECT_EQ(gl.pixel(8, 16), green) << picture;
        EXPECT_EQ(gl.pixel(24, 16), red) << picture;

        // Gone from its last slot, it is unbound.
        model->setMaterial(other, row.second);
        EXPECT_EQ(pass(shared)->getVertexAttributeBinding(), nullptr);
        EXPECT_EQ(shared->getNodeBinding(), nullptr);

        shared->release();
        other->release();
        node->release();
        model->release();
    }
}

TEST_F(ModelTest, PartMaterialsGrowWithTheMesh)
{
    Mesh* m = mesh(3, Mesh::TRIANGLES, {{Mesh::TRIANGLES, 3}, {Mesh::TRIANGLES, 3}});
    Model* model = Model::create(m);
    Material* first = material();
    Material* second = material();
    Material* third = material();
    model->setMaterial(first, 0);
    model->setMaterial(second, 1);
    EXPECT_EQ(model->getMaterial(2), nullptr);

    // The part is added after the model has stored materials for two parts. Setting slot 2 must
    // enlarge that storage and carry the first two entries over.
    m->addPart(Mesh::LINES, Mesh::INDEX16, 2);
    EXPECT_EQ(model->getMeshPartCount(), 3u);
    model->setMaterial(third, 2);
    EXPECT_EQ(model->getMaterial(0), first);
    EXPECT_EQ(model->getMaterial(1), second);
    EXPECT_EQ(model->getMaterial(2), third);

    first->release();
    second->release();
    third->release();
    model->release();
    m->release();
}

TEST_F(ModelTest, WireframeDrawsEachTriangleAsALineLoop)
{
    struct Row
    {
        const char* what;
        // Each row owns one reference to its mesh. The loop gives it up as soon as the model holds
        // its own.
        Mesh* mesh;
        Calls calls;
    };
    // Starts count vertices without parts and bytes into the index buffer with them; an index type
    // of 0 marks a call without indices. A list makes a loop per three vertices, so the second
    // triangle of a part starts at index 3, which is byte 6 at two bytes each. A strip makes count
    // minus two loops, one element apart: 5 vertices give starts 0, 1 and 2, and 4 indices give
    // bytes 0 and 2. Two vertices form no triangle, so nothing is drawn.
    const Row rows[] = {
        {"triangles without parts", mesh(6, Mesh::TRIANGLES), {{GL_LINE_LOOP, 0, 3, 0}, {GL_LINE_LOOP, 3, 3, 0}}},
        {"a strip without parts", mesh(5, Mesh::TRIANGLE_STRIP),
         {{GL_LINE_LOOP, 0, 3, 0}, {GL_LINE_LOOP, 1, 3, 0}, {GL_LINE_LOOP, 2, 3, 0}}},
        {"a strip of two vertices", mesh(2, Mesh::TRIANGLE_STRIP), {}},
        {"lines without parts", mesh(4, Mesh::LINES), {{GL_LINES, 0, 4, 0}}},
        {"a triangle part: byte offsets of 16-bit indices", mesh(6, Mesh::TRIANGLES, {{Mesh::TRIANGLES, 6}}),
         {{GL_LINE_LOOP, 0, 3, GL_UNSIGNED_SHORT}, {GL_LINE_LOOP, 6, 3, GL_UNSIGNED_SHORT}}},
        {"a strip part", mesh(5, Mesh::TRIANGLES, {{Mesh::TRIANGLE_STRIP, 4}}),
         {{GL_LINE_LOOP, 0, 3, GL_UNSIGNED_SHORT}, {GL_LINE_LOOP, 2, 3, GL_UNSIGNED_SHORT}}},
        {"a lines part keeps its primitive", mesh(4, Mesh::TRIANGLES, {{Mesh::LINES, 4}}),
         {{GL_LINES, 0, 4, GL_UNSIGNED_SHORT}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        Model* model = Model::create(row.mesh);
        row.mesh->release();
        Material* m = material();
        model->setMaterial(m);
        m->release();
        LogCapture log;
        DrawRecorder draws;
        model->draw(true);
        EXPECT_EQ(draws.calls(), row.calls);
        // The strip of two vertices has to be skipped quietly, without logging an error.
        EXPECT_EQ(log.errors(), Strings{});
        model->release();
    }
}

TEST_F(ModelTest, MaterialPathsThatCannotBeLoadedLeaveTheModelAlone)
{
    Mesh* m = mesh(3);
    Model* model = Model::create(m);
    m->release();
    Material* shared = material();
    model->setMaterial(shared);
    shared->release();

    LogCapture log;
    EXPECT_EQ(model->setMaterial("missing/nothing.material"), nullptr);
    EXPECT_EQ(log.errors(), Strings{"setMaterial -- Failed to create material for model."});
    // The shared material was in place before the failed load, so the old one is given up only
    // once a new one exists.
    EXPECT_EQ(model->getMaterial(), shared);
    // Both failures end with the same message. Without clearing, the check on the last error could
    // be met by the one left from the first call.
    log.clear();
    EXPECT_EQ(model->setMaterial("missing.vert", "missing.frag"), nullptr);
    // Only the last entry is compared, which leaves room for errors logged on the way by the
    // shader loading.
    EXPECT_EQ(log.errors().back(), "setMaterial -- Failed to create material for model.");
    EXPECT_EQ(model->getMaterial(), shared);
    model->release();
}

TEST_F(ModelTest, MaterialsFollowTheNodeTheModelIsAttachedTo)
{
    Mesh* m = mesh(3);
    Model* model = Model::create(m);
    m->release();
    Material* shared = material();
    model->setMaterial(shared);

    Node* node = Node::create("n");
    // A translation with three different values makes the world matrix differ from identity, so
    // the uniform shows that the node was really used.
    node->setTranslation(1, 2, 3);
    node->setModel(model);
    EXPECT_EQ(model->getNode(), node);
    EXPECT_EQ(shared->getNodeBinding(), node);
    // The binding is passed down from the material to its pass.
    EXPECT_EQ(pass(shared)->getNodeBinding(), node);
    model->draw();
    // Drawing is what uploads the matrix, and the program is still current when it is read back.
    EXPECT_EQ(uniformValues("u_world", 16), floats(node->getWorldMatrix()));

    // A material set later is bound to the node at once.
    Material* own = material();
    Mesh* parts = mesh(3, Mesh::TRIANGLES, {{Mesh::TRIANGLES, 3}});
    Model* other = Model::create(parts);
    parts->release();
    Node* second = Node::create("second");
    second->setModel(other);
    // The order is reversed from the first model: here the node is attached before the material
    // arrives, and the material must still pick it up.
    other->setMaterial(own, 0);
    EXPECT_EQ(own->getNodeBinding(), second);

    // Detaching unbinds: the node binding is not retained, and the node may go.
    node->setModel(nullptr);
    EXPECT_EQ(model->getNode(), nullptr);
    EXPECT_EQ(shared->getNodeBinding(), nullptr);
    // This is the node's last reference, so it is destroyed while the model lives on with the
    // test. A material still pointing at the node would dangle.
    second->release();
    EXPECT_EQ(own->getNodeBinding(), nullptr) << "the node going detaches its model";
    other->draw();
    // With no node bound, the world matrix auto-binding supplies identity instead of keeping the
    // last node's matrix.
    EXPECT_EQ(uniformValues("u_world", 16), floats(Matrix::identity()));

    own->release();
    shared->release();
    other->release();
    model->release();
    node->release();
}

// A material shared by two models is bound to the node attached last; the
// other model letting go of its node does not unbind it from that one.
TEST_F(ModelTest, DetachingLeavesASharedMaterialBoundToTheOtherNode)
{
    Mesh* m = mesh(3);
    Model* a = Model::create(m);
    Model* b = Model::create(m);
    m->release();
    Material* shared = material();
    a->setMaterial(shared);
    b->setMaterial(shared);
    shared->release();
    Node* first = Node::create("first");
    Node* second = Node::create("second");
    first->setModel(a);
    second->setModel(b);
    // A material has room for one node, so attaching the second model takes the binding over from
    // the first node.
    EXPECT_EQ(shared->getNodeBinding(), second);

    first->setModel(nullptr);
    // Detaching clears the binding only if it still points at the node being left. Here it points
    // at the second node, so it stays.
    EXPECT_EQ(shared->getNodeBinding(), second);
    second->setModel(nullptr);
    EXPECT_EQ(shared->getNodeBinding(), nullptr);

    first->release();
    second->release();
    a->release();
    b->release();
}

TEST_F(ModelTest, SettingModelsCountsReferencesAndMovesThemBetweenNodes)
{
    Mesh* m = mesh(3);
    Model* first = Model::create(m);
    Model* second = Model::create(m);
    m->release();
    Node* node = Node::create("node");

    node->setModel(first);
    // One reference is the test's and one the node's.
    EXPECT_EQ(first->getRefCount(), 2u);
    node->setModel(first);
    EXPECT_EQ(first->getRefCount(), 2u) << "the same model again changes nothing";

    node->setModel(second);
    EXPECT_EQ(first->getRefCount(), 1u);
    EXPECT_EQ(first->getNode(), nullptr);
    EXPECT_EQ(second->getNode(), node);

    // A model another node holds moves: one holder, and destroying the first node leaves it alone.
    Node* other = Node::create("other");
    other->setModel(second);
    // Attaching the model elsewhere empties the first node, since a model knows a single node. The
    // count therefore stays at 2, the test and the new holder, rather than rising to 3.
    EXPECT_EQ(node->getModel(), nullptr);
    EXPECT_EQ(second->getRefCount(), 2u);
    // The first node goes after the model has moved on. Its destruction must not clear the model's
    // link to the new node.
    node->release();
    EXPECT_EQ(second->getNode(), other);
    EXPECT_EQ(other->getModel(), second);

    other->release();
    first->release();
    second->release();
}

TEST_F(ModelTest, BoundsScaleWithTheNodeAndCoverItsChildren)
{
    Mesh* box = gameplay::test::createBoxMesh();
    ASSERT_NE(box, nullptr);
    // A unit sphere at the origin replaces the box's own bounds, so the expected numbers below
    // follow from scale and translation alone.
    box->setBoundingSphere(gameplay::BoundingSphere(Vector3::zero(), 1.0f));
    Model* model = Model::create(box);
    box->release();

    Node* node = Node::create("scaled");
    node->setModel(model);
    node->setScale(2.0f);
    node->setTranslation(5, 0, 0);
    // Radius 1 times scale 2 gives 2, and the centre lands on the translation, x = 5.
    EXPECT_FLOAT_EQ(node->getBoundingSphere().radius, 2.0f);
    EXPECT_FLOAT_EQ(node->getBoundingSphere().center.x, 5.0f);

    // An empty leaf adds nothing; a modelled child far away widens the sphere.
    Node* empty = Node::create("empty");
    empty->setTranslation(100, 0, 0);
    node->addChild(empty);
    // Had the empty child counted, its far position would have stretched the sphere well beyond
    // radius 2.
    EXPECT_FLOAT_EQ(node->getBoundingSphere().radius, 2.0f);
    Node* child = Node::create("child");
    NodeCloneContext context;
    // The clone brings the same bounds without building a second mesh, so the child's sphere also
    // has radius 2 once the parent's scale is applied.
    Model* childModel = model->clone(context);
    child->setModel(childModel);
    childModel->release();
    node->addChild(child);
    child->setTranslation(2, 0, 0); // world x 9 (scale 2)
    // The node's sphere spans x from 3 to 7. The child sits at 5 + 2 * 2 = 9 and spans 7 to 11.
    // Together they cover 3 to 11, hence radius 4 around x = 7.
    EXPECT_FLOAT_EQ(node->getBoundingSphere().radius, 4.0f);
    EXPECT_FLOAT_EQ(node->getBoundingSphere().center.x, 7.0f);

    // The cached sphere follows the child's move.
    child->setTranslation(4, 0, 0); // world x 13
    // At 5 + 2 * 4 = 13 the child spans 11 to 15, so the union runs from 3 to 15: radius 6 around
    // x = 9. A parent still using its cached sphere would report 4 and 7.
    EXPECT_FLOAT_EQ(node->getBoundingSphere().radius, 6.0f);
    EXPECT_FLOAT_EQ(node->getBoundingSphere().center.x, 9.0f);

    child->release();
    empty->release();
    node->release();
    model->release();
}

TEST_F(ModelTest, ClonesShareTheMeshAndBindTheirOwnMaterialsToTheCopy)
{
    Mesh* m = mesh(3, Mesh::TRIANGLES, {{Mesh::TRIANGLES, 3}, {Mesh::TRIANGLES, 3}});
    Model* model = Model::create(m);
    Material* shared = material();
    Material* own = material();
    // The shaders do not use u_tint, so it exists only as a value set on this material. Finding it
    // as a float in the clone shows that parameters are copied along.
    own->getParameter("u_tint")->setValue(0.5f);
    model->setMaterial(shared);
    model->setMaterial(own, 1);
    shared->release();
    own->release();

    Node* source = Node::create("source");
    source->setModel(model);
    Node* child = Node::create("child");
    source->addChild(child);
    child->release();
    // Taken after the setup is complete, so that the difference measured later comes from the
    // cloning alone.
    const unsigned int meshRefs = m->getRefCount();

    Node* copy = source->clone();
    Model* cloned = copy->getModel();
    ASSERT_NE(cloned, nullptr);
    EXPECT_NE(cloned, model);
    EXPECT_EQ(cloned->getMesh(), m);
    // The copy adds a single reference to the same mesh; vertex data is not duplicated.
    EXPECT_EQ(m->getRefCount(), meshRefs + 1);
    EXPECT_EQ(cloned->getNode(), copy);
    ASSERT_NE(cloned->getMaterial(), nullptr);
    EXPECT_NE(cloned->getMaterial(), shared);
    EXPECT_NE(cloned->getMaterial(1), own);
    EXPECT_TRUE(cloned->hasMaterial(1));
    EXPECT_EQ(cloned->getMaterial(1)->getParameter("u_tint")->getType(), MaterialParameter::FLOAT);
    // The cloned material has to follow the copied node. Bound to the source node, it would draw
    // the copy in the wrong place.
    EXPECT_EQ(cloned->getMaterial()->getNodeBinding(), copy);
    EXPECT_NE(pass(cloned->getMaterial())->getVertexAttributeBinding(), nullptr);
    // Comparing with a std::string compares the characters; two plain pointers would be compared
    // by address.
    EXPECT_EQ(copy->getFirstChild()->getId(), std::string("child"));
    EXPECT_EQ(copy->getAnimation(), nullptr) << "no animations anywhere in the tree";

    copy->release();
    // Releasing the copied node destroys the cloned model too, and with it the extra mesh
    // reference.
    EXPECT_EQ(m->getRefCount(), meshRefs);
    source->release();
    model->release();
    m->release();
}

TEST_F(ModelTest, AModelNeedsAMesh)
{
    LogCapture log;
    // Creation is refused with null and a logged error, so callers must check the result before
    // using it.
    EXPECT_EQ(Model::create(nullptr), nullptr);
    EXPECT_EQ(log.errors(), Strings{"create -- A model needs a mesh."});
}
