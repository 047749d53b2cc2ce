/*
 * Checks that a vertex attribute binding connects mesh data to the attributes of an effect, by
 * drawing a quad and reading pixels back. The effect turns texture coordinates into four flat
 * colours, so a wrong offset or stride shows as a wrong quarter. Bindings are made either from a
 * mesh or from a format and a client pointer, and the two kinds differ in sharing: the second test
 * follows the reference counts of both, and the last covers null arguments.
 */
#include "graphics/VertexAttributeBinding.h"
#include "graphics/Effect.h"
#include "graphics/Mesh.h"
#include "graphics/VertexFormat.h"

#include "GLContext.h"
#include "LogCapture.h"
#include "MeshData.h"

#include <string>
#include <vector>

using gameplay::Effect;
using gameplay::Mesh;
using gameplay::VertexAttributeBinding;
using gameplay::VertexFormat;
using gameplay::test::GLContext;
using gameplay::test::LogCapture;
using Pixel = GLContext::Pixel;
using Strings = std::vector<std::string>;

namespace
{

// The pixel positions in the drawing test assume this 64 x 64 target.
class VertexAttributeBindingTest : public ::testing::Test
{
protected:
    void SetUp() override { GP_REQUIRE_GL(gl); }

    GLContext gl{64, 64};
};

// Colours each quarter of the texture square: red grows with s, green with t.
// The effect has no a_normal, so the texture coordinates sit past a skipped element.
Effect* quarterEffect(const std::string& texCoordName)
{
    // The attribute name is spliced into the source so that one effect can ask for a_texCoord and
    // another for a_texCoord0, with the same result expected from both.
    const std::string vertex = "attribute vec3 a_position;\n"
                               "attribute vec2 " + texCoordName + ";\n"
                               "varying vec2 v_texCoord;\n"
                               "void main() { v_texCoord = " + texCoordName + "; gl_Position = vec4(a_position, 1.0); }\n";
    // step gives 0 below one half and 1 from there on: s = 0.75 with t = 0.25 is pure red.
    const char* fragment = "varying vec2 v_texCoord;\n"
                           "void main() { gl_FragColor = vec4(step(0.5, v_texCoord.x), step(0.5, v_texCoord.y), 0.0, 1.0); }\n";
    return Effect::createFromSource(vertex.c_str(), fragment);
}

using gameplay::test::vertexData;

// Every row must give the same picture. The rows vary where the vertices live, which name the
// effect uses for the coordinates, and whether the format holds an element that has to be skipped.
TEST_F(VertexAttributeBindingTest, QuadDrawsThroughEachKindOfBinding)
{
    struct Row
    {
        const char* name;
        bool clientMemory;
        const char* texCoordName;
        bool unknownUsage;
    };
    const Row rows[] = {
        {"VertexArrayObject", false, "a_texCoord", false},
        {"ClientMemory", true, "a_texCoord", false},
        {"TexCoord0Fallback", false, "a_texCoord0", false},
        {"UnknownUsageSkipped", false, "a_texCoord", true},
        {"UnknownUsageSkippedInClientMemory", true, "a_texCoord", true},
    };
    // The left half of the target: 32 by 64 pixels with texture coordinates 0 to 1.
    Mesh* quad = Mesh::createQuad(-1, -1, 1, 2);
    ASSERT_NE(quad, nullptr);
    // Eight floats a vertex: position in 0 to 2, normal in 3 to 5, texture coordinates in 6 and 7.
    const std::vector<float> clientVertices = vertexData(quad);

    // The same quad with an element of a usage no shader knows (two floats) where the normal was.
    const VertexFormat::Element elements[] = {{VertexFormat::POSITION, 3},
                                              {static_cast<VertexFormat::Usage>(99), 2},
                                              {VertexFormat::TEXCOORD0, 2}};
    // Three elements of 3, 2 and 2 floats, so a vertex is 7 floats long instead of 8.
    const VertexFormat oddFormat(elements, 3);
    std::vector<float> oddVertices;
    for (unsigned int v = 0; v < quad->getVertexCount(); ++v)
    {
        const float* in = &clientVertices[v * 8];
        // The sevens are bait. A binding that skipped the element without counting its size would
        // read (7, 7) as texture coordinates, and the whole quad would turn yellow.
        oddVertices.insert(oddVertices.end(), {in[0], in[1], in[2], 7, 7, in[6], in[7]});
    }
    Mesh* oddQuad = Mesh::createMesh(oddFormat, quad->getVertexCount());
    ASSERT_NE(oddQuad, nullptr);
    // The vertices keep the order of the first quad, so they form the same triangles only under
    // the same primitive type.
    oddQuad->setPrimitiveType(quad->getPrimitiveType());
    oddQuad->setVertexData(oddVertices.data());

    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Effect* effect = quarterEffect(row.texCoordName);
        ASSERT_NE(effect, nullptr);
        LogCapture log;
        Mesh* mesh = row.unknownUsage ? oddQuad : quad;
        // Both vectors are declared outside the loop, so the pointer given to the binding stays
        // valid through the draw.
        const std::vector<float>& client = row.unknownUsage ? oddVertices : clientVertices;
        VertexAttributeBinding* binding =
            row.clientMemory
                ? VertexAttributeBinding::create(mesh->getVertexFormat(), const_cast<float*>(client.data()), effect)
                : VertexAttributeBinding::create(mesh, effect);
        ASSERT_NE(binding, nullptr);

        // Some other vertex array object is bound, as it is after a model draws.
        GLuint other = 0;
        glGenVertexArrays(1, &other);
        // A new vertex array object has no attribute enabled, so the draw succeeds only if
        // binding->bind() sets up all it needs itself.
        glBindVertexArray(other);

        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        effect->bind();
        binding->bind();
        // Has to stand between bind and unbind, while the attributes are connected.
        glDrawArrays(mesh->getPrimitiveType(), 0, static_cast<GLsizei>(mesh->getVertexCount()));
        binding->unbind();
        EXPECT_EQ(log.errors(), Strings{});

        const struct
        {
            unsigned int x, y;
            Pixel expected;
        } regions[] = {
            {8, 16, {0, 0, 0, 255}},     // s and t below one half
            {24, 16, {255, 0, 0, 255}},  // s above
            {8, 48, {0, 255, 0, 255}},   // t above
            {24, 48, {255, 255, 0, 255}},
            {48, 32, {0, 0, 255, 255}},  // outside the quad
        };
        // Collects the result of all five points, so a failing row saves one picture, not one for
        // each point.
        bool drawn = true;
        for (const auto& region : regions)
        {
            EXPECT_EQ(gl.pixel(region.x, region.y), region.expected) << "at " << region.x << ", " << region.y;
            drawn = drawn && gl.pixel(region.x, region.y) == region.expected;
        }
        if (!drawn)
            ADD_FAILURE() << gl.savePicture(std::string("VertexAttributeBinding_") + row.name);

        // Leaves no vertex array object bound for the next row.
        glBindVertexArray(0);
        glDeleteVertexArrays(1, &other);
        binding->release();
        effect->release();
    }
    // Released only here, because several rows share each mesh.
    oddQuad->release();
    quad->release();
}

TEST_F(VertexAttributeBindingTest, MeshBindingsAreSharedPerMeshAndEffect)
{
    Mesh* quad = Mesh::createQuad(-1, -1, 1, 2);
    Effect* effect = quarterEffect("a_texCoord");
    // The different attribute name only serves to get a second effect for the same mesh.
    Effect* otherEffect = quarterEffect("a_texCoord0");
    ASSERT_TRUE(quad && effect && otherEffect);

    VertexAttributeBinding* binding = VertexAttributeBinding::create(quad, effect);
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(VertexAttributeBinding::create(quad, effect), binding);
    // The second create returned the cached binding and added a reference to it.
    EXPECT_EQ(binding->getRefCount(), 2u);
    // The binding keeps its mesh and effect alive.
    EXPECT_EQ(quad->getRefCount(), 2u);
    // Two handles to one binding still hold the effect once: one reference is the test's, the
    // other the binding's.
    EXPECT_EQ(effect->getRefCount(), 2u);

    VertexAttributeBinding* other = VertexAttributeBinding::create(quad, otherEffect);
    EXPECT_NE(other, binding);
    other->release();

    // Client-memory bindings are never shared.
    std::vector<float> vertices(4 * 8);
    // Format, pointer and effect are the same in both calls, and the results still differ.
    VertexAttributeBinding* client1 = VertexAttributeBinding::create(quad->getVertexFormat(), vertices.data(), effect);
    VertexAttributeBinding* client2 = VertexAttributeBinding::create(quad->getVertexFormat(), vertices.data(), effect);
    EXPECT_NE(client1, client2);
    client1->release();
    client2->release();

    binding->release();
    binding->release();
    // Back to the test's own reference, which shows that the destroyed bindings, those in client
    // memory included, gave up what they held.
    EXPECT_EQ(quad->getRefCount(), 1u);
    EXPECT_EQ(effect->getRefCount(), 1u);

    // A destroyed binding has left the cache: the next request makes a new one.
    VertexAttributeBinding* again = VertexAttributeBinding::create(quad, effect);
    ASSERT_NE(again, nullptr);
    // A count of 1 shows a new binding, where the pointer could not: the old address may be used
    // again.
    EXPECT_EQ(again->getRefCount(), 1u);
    again->release();

    otherEffect->release();
    effect->release();
    quad->release();
}

// A mesh binding needs both arguments and says so in one message, whichever is missing. The
// overload for client memory has its own text, which names just the effect even though the vertex
// pointer is null too.
TEST_F(VertexAttributeBindingTest, NullMeshesAndEffectsAreRefused)
{
    Mesh* mesh = Mesh::createQuadFullscreen();
    Effect* effect = quarterEffect("a_texCoord");
    ASSERT_NE(effect, nullptr);
    // Starts after the mesh and effect exist, so it holds only what the three refused calls log.
    LogCapture log;
    EXPECT_EQ(VertexAttributeBinding::create(mesh, nullptr), nullptr);
    EXPECT_EQ(VertexAttributeBinding::create(nullptr, effect), nullptr);
    EXPECT_EQ(VertexAttributeBinding::create(mesh->getVertexFormat(), nullptr, nullptr), nullptr);
    EXPECT_EQ(log.errors(), (Strings{"create -- A vertex attribute binding needs a mesh and an effect.",
                                     "create -- A vertex attribute binding needs a mesh and an effect.",
                                     "create -- A vertex attribute binding needs an effect."}));
    effect->release();
    mesh->release();
}

}
