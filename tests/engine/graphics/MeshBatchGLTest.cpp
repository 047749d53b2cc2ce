/*
 * Fills, resizes and draws mesh batches in a GL context, checking their counts, indices, logged
 * errors and pixels. The fixture builds a material before each test, and make() creates batches
 * that use it with the shared vertex format. A batch is emptied by start(), filled by add() and
 * shown by draw(); add() grows the arrays by the batch's grow size when they are full. Most
 * geometry comes from quad() and the QUAD indices, so expected index lists can be worked out by
 * hand.
 */
#include "graphics/Effect.h"
#include "graphics/Material.h"
#include "graphics/MeshBatch.h"
#include "graphics/Pass.h"
#include "graphics/Technique.h"
#include "graphics/VertexAttributeBinding.h"

#include "DrawingFixture.h"
#include "LogCapture.h"

#include <memory>
#include <string>
#include <vector>

using gameplay::Effect;
using gameplay::Material;
using gameplay::Mesh;
using gameplay::MeshBatch;
using gameplay::Pass;
using gameplay::VertexAttributeBinding;
using gameplay::VertexFormat;
using gameplay::test::GLContext;
using gameplay::test::LogCapture;
using Strings = std::vector<std::string>;
using Indices = std::vector<unsigned short>;

namespace
{

// Positions in clip space, so a batch draws without a projection.
const char* const COLOR_VERTEX = "attribute vec3 a_position;\nattribute vec4 a_color;\nvarying vec4 v_color;\n"
                           "void main() { gl_Position = vec4(a_position, 1.0); v_color = a_color; }\n";
const char* const COLOR_FRAGMENT = "varying vec4 v_color;\nvoid main() { gl_FragColor = v_color; }\n";

// Must match ELEMENTS in order and size: three position and four colour floats make the 28 bytes
// quoted in the expected errors.
struct Vertex
{
    float x, y, z;
    float r, g, b, a;
};

const VertexFormat::Element ELEMENTS[] = {VertexFormat::Element(VertexFormat::POSITION, 3),
                                          VertexFormat::Element(VertexFormat::COLOR, 4)};
// Built from ELEMENTS during static initialization, so it has to stay below that array.
const VertexFormat FORMAT(ELEMENTS, 2);

// A strip quad covering [x0, x1] x [y0, y1] in clip space, in one colour.
std::vector<Vertex> quad(float x0, float y0, float x1, float y1, float r = 1, float g = 0, float b = 0)
{
    // Bottom then top of the left edge, then the same on the right, so strip triangles 0-1-2 and
    // 1-2-3 fill the rectangle.
    return {{x0, y0, 0, r, g, b, 1}, {x0, y1, 0, r, g, b, 1}, {x1, y0, 0, r, g, b, 1}, {x1, y1, 0, r, g, b, 1}};
}

// Counted from the quad's own first vertex; the batch shifts them by the vertices it already
// holds.
const unsigned short QUAD[4] = {0, 1, 2, 3};

class MeshBatchTest : public gameplay::test::DrawingFixture
{
protected:
    void SetUp() override
    {
        DrawingFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked before GL is used here.
        if (IsSkipped() || HasFatalFailure())
            return;
        Effect* effect = Effect::createFromSource(COLOR_VERTEX, COLOR_FRAGMENT);
        ASSERT_NE(effect, nullptr);
        material = Material::create(effect);
        // Released before the assertion below, so a failed material does not leak the effect.
        effect->release();
        ASSERT_NE(material, nullptr);
    }

    void TearDown() override
    {
        // Still null when SetUp stopped early.
        if (material)
            material->release();
    }

    // The returned pointer is a local of the test body, so the batch is destroyed before TearDown
    // releases the material.
    std::unique_ptr<MeshBatch> make(Mesh::PrimitiveType type, bool indexed, unsigned int capacity,
                                    unsigned int growSize)
    {
        return std::unique_ptr<MeshBatch>(MeshBatch::create(FORMAT, type, material, indexed, capacity, growSize));
    }

    // Copies only the indices in use, not the whole capacity. For indexed batches.
    static Indices indices(const MeshBatch& batch)
    {
        return Indices(batch.getIndices(), batch.getIndices() + batch.getIndexCount());
    }

    Material* material = nullptr;
};

// For n primitives the arrays hold n points, 2n line ends, n + 1 line strip vertices, 3n triangle
// corners or n + 2 triangle strip vertices. The index array gets the same size as the vertex
// array.
TEST_F(MeshBatchTest, CapacityCountsPrimitivesOfEachType)
{
    struct Row
    {
        Mesh::PrimitiveType type;
        unsigned int vertices;
    };
    const Row rows[] = {{Mesh::POINTS, 10}, {Mesh::LINES, 20}, {Mesh::LINE_STRIP, 11}, {Mesh::TRIANGLES, 30},
                        {Mesh::TRIANGLE_STRIP, 12}};
    for (const Row& row : rows)
    {
        std::unique_ptr<MeshBatch> batch = make(row.type, true, 10, 10);
        EXPECT_EQ(batch->getCapacity(), 10u) << row.type;
        EXPECT_EQ(batch->getVertexCapacity(), row.vertices) << row.type;
        EXPECT_EQ(batch->getIndexCapacity(), row.vertices) << row.type;
    }
}

TEST_F(MeshBatchTest, IndexedCapacityStopsAtTheLargestUnsignedShort)
{
    LogCapture log;
    // 30000 triangles need 90000 indices, more than 16 bits can number. Creation still returns a
    // batch, but an empty one with capacity 0.
    std::unique_ptr<MeshBatch> indexed = make(Mesh::TRIANGLES, true, 30000, 10);
    EXPECT_EQ(log.errors(), (Strings{"resize -- Index capacity is greater than the maximum unsigned short value "
                                     "(90000 > 65535)."}));
    EXPECT_EQ(indexed->getCapacity(), 0u);
    EXPECT_EQ(indexed->getVertices(), nullptr);

    log.clear();
    // Without indices the 16-bit limit does not apply, so the same request succeeds.
    std::unique_ptr<MeshBatch> plain = make(Mesh::TRIANGLES, false, 30000, 10);
    EXPECT_TRUE(log.errors().empty());
    EXPECT_EQ(plain->getVertexCapacity(), 90000u);
}

TEST_F(MeshBatchTest, GrowsByWholeStepsAndFromZero)
{
    std::unique_ptr<MeshBatch> batch = make(Mesh::TRIANGLES, false, 10, 10);
    // One vertex more than the 30 that ten triangles hold, so a single step of ten is added,
    // giving 60 vertices rather than 31.
    std::vector<Vertex> vertices(31, Vertex{0, 0, 0, 1, 1, 1, 1});
    batch->start();
    batch->add(vertices.data(), 31);
    EXPECT_EQ(batch->getCapacity(), 20u);
    EXPECT_EQ(batch->getVertexCapacity(), 60u);
    EXPECT_EQ(batch->getVertexCount(), 31u);

    LogCapture log;
    std::unique_ptr<MeshBatch> empty = make(Mesh::TRIANGLES, false, 0, 16);
    // A zero capacity is logged as an error, yet the batch stays usable: its first add() grows it
    // by one step, to 16 triangles.
    EXPECT_EQ(log.errors(), (Strings{"resize -- Invalid resize capacity (0)."}));
    EXPECT_EQ(empty->getVertices(), nullptr);
    empty->start();
    empty->add(vertices.data(), 3);
    EXPECT_EQ(empty->getCapacity(), 16u);
    EXPECT_EQ(empty->getVertexCount(), 3u);
}

TEST_F(MeshBatchTest, WithoutGrowthAFullBatchDropsUntilTheNextStart)
{
    // Two strip triangles hold 4 vertices and 4 indices, which the first quad fills exactly. With
    // a grow size of 0 the second quad is dropped whole, until start() makes room again.
    std::unique_ptr<MeshBatch> batch = make(Mesh::TRIANGLE_STRIP, true, 2, 0);
    const std::vector<Vertex> q = quad(0, 0, 1, 1);
    batch->start();
    batch->add(q.data(), 4, QUAD, 4);
    batch->add(q.data(), 4, QUAD, 4);
    EXPECT_EQ(batch->getVertexCount(), 4u);
    EXPECT_EQ(batch->getCapacity(), 2u);
    batch->start();
    batch->add(q.data(), 4, QUAD, 4);
    EXPECT_EQ(batch->getVertexCount(), 4u);
}

TEST_F(MeshBatchTest, StripsAreJoinedWithDegenerateTriangles)
{
    std::unique_ptr<MeshBatch> batch = make(Mesh::TRIANGLE_STRIP, true, 8, 8);
    const std::vector<Vertex> q = quad(0, 0, 1, 1);
    batch->start();
    batch->add(q.data(), 4, QUAD, 4);
    batch->add(q.data(), 4, QUAD, 4);
    EXPECT_EQ(batch->getVertexCount(), 8u);
    // The second quad's indices are shifted by 4. Between the strips the last index, 3, and the
    // next first index, 4, are repeated; triangles with a repeated corner have no area, so the
    // join draws nothing.
    EXPECT_EQ(indices(*batch), (Indices{0, 1, 2, 3, 3, 4, 4, 5, 6, 7}));
}

TEST_F(MeshBatchTest, ShrinkingDropsWhatNoLongerFits)
{
    // Ten quads: 40 vertices and 58 indices.
    std::unique_ptr<MeshBatch> strip = make(Mesh::TRIANGLE_STRIP, true, 100, 100);
    const std::vector<Vertex> q = quad(0, 0, 1, 1);
    strip->start();
    for (int i = 0; i < 10; ++i)
        strip->add(q.data(), 4, QUAD, 4);
    // Ten quads of 4 indices plus 2 joining indices at each of the nine seams: 40 + 18 = 58.
    ASSERT_EQ(strip->getIndexCount(), 58u);

    // Eight strip triangles leave room for 10 vertices and 10 indices. Both arrays are cut to that
    // on their own, so vertices 8 and 9 stay although no kept index uses them.
    strip->setCapacity(8);
    EXPECT_EQ(strip->getVertexCapacity(), 10u);
    EXPECT_EQ(strip->getVertexCount(), 10u);
    EXPECT_EQ(indices(*strip), (Indices{0, 1, 2, 3, 3, 4, 4, 5, 6, 7}));
    strip->draw();

    // The next quad goes right after what was kept, growing the arrays again.
    strip->add(q.data(), 4, QUAD, 4);
    EXPECT_EQ(strip->getVertexCount(), 14u);
    // The new quad starts at vertex 10, the kept vertex count, not at 8, the first one the indices
    // leave unused. The join therefore repeats 7 and 10.
    EXPECT_EQ(indices(*strip), (Indices{0, 1, 2, 3, 3, 4, 4, 5, 6, 7, 7, 10, 10, 11, 12, 13}));

    // Unindexed: the kept vertices keep their contents.
    std::unique_ptr<MeshBatch> list = make(Mesh::TRIANGLES, false, 10, 10);
    std::vector<Vertex> vertices;
    // Each x holds the vertex's own position in the list, so a moved or lost vertex can be
    // recognised below.
    for (int i = 0; i < 30; ++i)
        vertices.push_back(Vertex{static_cast<float>(i), 0, 0, 1, 1, 1, 1});
    list->start();
    list->add(vertices.data(), 30);
    list->setCapacity(2);
    EXPECT_EQ(list->getVertexCount(), 6u);
    list->add(vertices.data(), 3);
    ASSERT_EQ(list->getVertexCount(), 9u);
    // Two triangles keep vertices 0 to 5; slot 6 holds the first vertex added after shrinking,
    // whose x is 0.
    const Vertex* kept = reinterpret_cast<const Vertex*>(list->getVertices());
    EXPECT_EQ(kept[5].x, 5.0f);
    EXPECT_EQ(kept[6].x, 0.0f);
}

// Vertices are copied by the format's size, so records of another size are refused.
TEST_F(MeshBatchTest, VerticesOfAnotherSizeAreRefused)
{
    struct Short
    {
        float x, y, z;
    };
    std::unique_ptr<MeshBatch> batch = make(Mesh::TRIANGLE_STRIP, true, 8, 8);
    const std::vector<Vertex> q = quad(0, 0, 1, 1);
    const Short small[4] = {};
    batch->start();
    LogCapture log;
    // The size comes from the element type here and from an argument in the next call. Each is
    // refused with its own error, hence the two expected lines.
    batch->add(small, 4, QUAD, 4);
    batch->add(q.data(), sizeof(Short), 4, QUAD, 4);
    EXPECT_EQ(batch->getVertexCount(), 0u);
    EXPECT_EQ(log.errors(), (Strings(2, "add -- Vertices of 12 bytes do not match the batch's vertex size of 28 "
                                        "bytes.")));

    batch->add(q.data(), sizeof(Vertex), 4, QUAD, 4);
    // A void pointer carries no vertex size and none is passed, so the caller must make sure the
    // records match the format.
    batch->add(static_cast<const void*>(q.data()), 4, QUAD, 4);
    EXPECT_EQ(batch->getVertexCount(), 8u);
    EXPECT_EQ(indices(*batch), (Indices{0, 1, 2, 3, 3, 4, 4, 5, 6, 7}));
}

TEST_F(MeshBatchTest, AHugeCapacityFailsAndLeavesTheBatchAlone)
{
    // With points, capacity and vertex count are the same number, so the error quotes the request
    // as given.
    std::unique_ptr<MeshBatch> batch = make(Mesh::POINTS, false, 4, 4);
    std::vector<Vertex> points(3, Vertex{1, 2, 3, 1, 1, 1, 1});
    batch->start();
    batch->add(points.data(), 3);
    // Kept to show that the failed resize left the old array in place, not merely one with equal
    // contents.
    const unsigned char* vertices = batch->getVertices();

    LogCapture log;
    batch->setCapacity(0xfffffff0u);
    EXPECT_EQ(log.errors(), Strings{"resize -- Vertex capacity is too large for mesh batch (4294967280 vertices of "
                                    "28 bytes; at most 2147483647 bytes)."});
    EXPECT_EQ(batch->getCapacity(), 4u);
    EXPECT_EQ(batch->getVertices(), vertices);
    EXPECT_EQ(batch->getVertexCount(), 3u);

    // Growing by a huge step fails the same way: nothing is added.
    std::unique_ptr<MeshBatch> greedy = make(Mesh::POINTS, false, 1, 0x7ffffff0u);
    log.clear();
    greedy->start();
    greedy->add(points.data(), 3);
    EXPECT_EQ(greedy->getVertexCount(), 0u);
    EXPECT_EQ(log.errors().size(), 1u);
}

// A resize replaces the vertex array, so a binding made for the old one must not stay on the pass.
TEST_F(MeshBatchTest, ResizingRebindsEveryPassToTheNewArray)
{
    std::unique_ptr<MeshBatch> batch = make(Mesh::TRIANGLES, false, 1, 1);
    Pass* pass = material->getTechnique()->getPassByIndex(0);
    VertexAttributeBinding* first = pass->getVertexAttributeBinding();
    ASSERT_NE(first, nullptr);
    // The extra reference keeps the old binding alive; otherwise the new one could be allocated at
    // the same address and the comparison would fail for no reason.
    first->addRef();
    batch->setCapacity(4);
    EXPECT_NE(pass->getVertexAttributeBinding(), nullptr);
    EXPECT_NE(pass->getVertexAttributeBinding(), first);
    first->release();
}

TEST_F(MeshBatchTest, DrawsWhatWasAddedSinceTheLastStart)
{
    // Four strip triangles hold 6 vertices. The second quad brings the total to 8, so the batch
    // grows between the two adds and must still draw both.
    std::unique_ptr<MeshBatch> batch = make(Mesh::TRIANGLE_STRIP, true, 4, 4);
    const std::vector<Vertex> left = quad(-1, -1, 0, 1, 1, 0, 0);
    const std::vector<Vertex> right = quad(0, -1, 1, 1, 0, 0, 1);
    batch->start();
    batch->add(left.data(), 4, QUAD, 4);
    batch->add(right.data(), 4, QUAD, 4);
    batch->finish();
    batch->draw();
    // One pixel is read in each half: red on the left, blue on the right.
    EXPECT_EQ(gl.pixel(16, 32), (GLContext::Pixel{255, 0, 0, 255})) << savePicture("MeshBatch_draw");
    EXPECT_EQ(gl.pixel(48, 32), (GLContext::Pixel{0, 0, 255, 255})) << savePicture("MeshBatch_draw");

    // The old picture has to go first, or it would hide whether the emptied batch draws anything.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    batch->start();
    batch->draw();
    EXPECT_EQ(gl.pixel(16, 32), (GLContext::Pixel{0, 0, 0, 0})) << savePicture("MeshBatch_empty");
}

}
