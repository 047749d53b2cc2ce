/*
 * Creates meshes and parts in GL, uploads data to them and reads the buffers back to compare with
 * the expected contents. vertexData() and indexData() do the reading; LogCapture collects the
 * errors of refused calls. The range tests share one pattern: fill the buffer with zeros, upload a
 * part of 1, 2, 3, 4, then compare the whole buffer, so a misplaced or partial write is seen. Each
 * test releases the mesh it made and leaves the parts to it.
 */
#include "graphics/Mesh.h"
#include "graphics/MeshPart.h"

#include "GLContext.h"
#include "LogCapture.h"
#include "MeshData.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

using gameplay::BoundingBox;
using gameplay::Mesh;
using gameplay::MeshPart;
using gameplay::Vector3;
using gameplay::VertexFormat;
using gameplay::test::GLContext;
using gameplay::test::LogCapture;
using Strings = std::vector<std::string>;

namespace
{

// gtest builds a new fixture object for each test, so no test sees another's GL context.
class MeshTest : public ::testing::Test
{
protected:
    void SetUp() override { GP_REQUIRE_GL(gl); }

    GLContext gl;
};

using gameplay::test::vertexData;

// Reads the indices as 16-bit values, so the part must use INDEX16. The part's buffer stays bound
// afterwards.
std::vector<uint16_t> indexData(MeshPart* part)
{
    std::vector<uint16_t> data(part->getIndexCount());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, part->getIndexBuffer());
    glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(data.size() * sizeof(uint16_t)),
                       data.data());
    return data;
}

TEST_F(MeshTest, QuadsAreTriangleStripsWithoutBounds)
{
    Mesh* quad = Mesh::createQuad(0, 0, 2, 1);
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(quad->getPrimitiveType(), Mesh::TRIANGLE_STRIP);
    EXPECT_EQ(quad->getVertexCount(), 4u);
    EXPECT_EQ(quad->getVertexSize(), 32u);
    // Eight floats, or 32 bytes, a vertex: position, normal, texture coordinates. The corners run
    // top left, bottom left, top right, bottom right, as a strip needs.
    EXPECT_EQ(vertexData(quad), (std::vector<float>{0, 1, 0, 0, 0, 1, 0, 1,
                                                    0, 0, 0, 0, 0, 1, 0, 0,
                                                    2, 1, 0, 0, 0, 1, 1, 1,
                                                    2, 0, 0, 0, 0, 1, 1, 0}));
    // Creating a quad leaves the bounds at zero although it is 2 by 1; code that needs them has to
    // set them.
    EXPECT_EQ(quad->getBoundingBox().max, Vector3::zero());
    EXPECT_EQ(quad->getBoundingSphere().radius, 0.0f);
    quad->release();

    // The normal follows the winding of the first three points.
    const Vector3 p1(0, 1, 0), p2(0, 0, 0), p3(1, 1, 0), p4(1, 0, 0);
    struct Row
    {
        Vector3 a, b;
        float normalZ;
    };
    // From p1 the edges to p2 and p3 are (0, -1, 0) and (1, 0, 0), whose cross product has z = 1.
    // Swapping the first two points turns it to -1.
    for (const Row& row : {Row{p1, p2, 1.0f}, Row{p2, p1, -1.0f}})
    {
        Mesh* mesh = Mesh::createQuad(row.a, row.b, p3, p4);
        ASSERT_NE(mesh, nullptr);
        const std::vector<float> data = vertexData(mesh);
        for (unsigned int v = 0; v < 4; ++v)
        {
            // Floats 3 to 5 of each eight are the normal; for vertex 1 that is 11 to 13.
            EXPECT_EQ((std::vector<float>(data.begin() + v * 8 + 3, data.begin() + v * 8 + 6)),
                      (std::vector<float>{0, 0, row.normalZ}))
                << "vertex " << v;
        }
        mesh->release();
    }
}

// Eighteen points make 17 segments for 12 edges, so a single line strip has to repeat some edges
// or stay in place. Extra segments are allowed, diagonals are not.
TEST_F(MeshTest, BoundingBoxOutlineVisitsEveryEdge)
{
    Mesh* mesh = Mesh::createBoundingBox(BoundingBox(-1, -2, -3, 1, 2, 3));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getPrimitiveType(), Mesh::LINE_STRIP);
    ASSERT_EQ(mesh->getVertexCount(), 18u);

    // Each segment runs along one axis (or stays put), and together they cover the twelve edges.
    const std::vector<float> data = vertexData(mesh);
    std::set<std::pair<std::vector<float>, std::vector<float>>> edges;
    for (unsigned int i = 0; i + 1 < 18; ++i)
    {
        std::vector<float> a(data.begin() + i * 3, data.begin() + i * 3 + 3);
        std::vector<float> b(data.begin() + i * 3 + 3, data.begin() + i * 3 + 6);
        const int differing = (a[0] != b[0]) + (a[1] != b[1]) + (a[2] != b[2]);
        EXPECT_LE(differing, 1) << "segment " << i;
        // Ordering the two ends makes an edge walked in either direction count once. The set
        // stores copies, so it does not depend on a and b.
        if (differing == 1)
            edges.insert(std::minmax(a, b));
    }
    EXPECT_EQ(edges.size(), 12u);
    mesh->release();
}

// A count a script or file gives asked GL for gigabytes; the buffers keep to signed 32-bit sizes.
TEST_F(MeshTest, BuffersPastTheLargestSizeAreRefused)
{
    const VertexFormat::Element element(VertexFormat::POSITION, 3);
    LogCapture log;
    // 2147483648 times 12 is a multiple of 2 to the power of 32, as is the index request times 4
    // below. The sizes must be computed in more than 32 bits, or both would come out as 0 and
    // pass.
    EXPECT_EQ(nullptr, Mesh::createMesh(VertexFormat(&element, 1), 1u << 31));
    Mesh* mesh = Mesh::createMesh(VertexFormat(&element, 1), 4);
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(nullptr, mesh->addPart(Mesh::TRIANGLES, Mesh::INDEX32, 1u << 31));
    // A refused part is not left behind in the mesh's list.
    EXPECT_EQ(0u, mesh->getPartCount());
    EXPECT_EQ((Strings{"createMesh -- A mesh of 2147483648 vertices of 12 bytes is larger than 2147483647 bytes.",
                       "create -- A part of 2147483648 indices of 4 bytes is larger than 2147483647 bytes."}),
              log.errors());
    mesh->release();
}

TEST_F(MeshTest, VertexRangesPastTheEndLogAndUploadNothing)
{
    // One float a vertex, so start and count can be read directly as positions in the buffer.
    const VertexFormat::Element element(VertexFormat::POSITION, 1);
    struct Row
    {
        unsigned int start, count;
        std::vector<float> after;  // the buffer after uploading 1, 2, 3... over 0s
        const char* error;
    };
    // A count of 0 means everything from start to the end: start 2 uploads two vertices. The
    // source is read from its beginning, so vertex 2 gets 1, not 3. A start of 4 is the allowed
    // empty range at the end, while 5 is an error even with count 0.
    const Row rows[] = {
        {0, 0, {1, 2, 3, 4}, nullptr},
        {2, 0, {0, 0, 1, 2}, nullptr},
        {0, 3, {1, 2, 3, 0}, nullptr},
        {3, 1, {0, 0, 0, 1}, nullptr},
        {4, 0, {0, 0, 0, 0}, nullptr},
        {3, 2, {0, 0, 0, 0}, "setVertexData -- Vertex range 3 + 2 exceeds the mesh's 4 vertices."},
        {5, 0, {0, 0, 0, 0}, "setVertexData -- Vertex range 5 + 0 exceeds the mesh's 4 vertices."},
        // start + count wraps to 1 in 32 bits.
        {0xFFFFFFFFu, 2, {0, 0, 0, 0}, "setVertexData -- Vertex range 4294967295 + 2 exceeds the mesh's 4 vertices."},
    };
    const float values[] = {1, 2, 3, 4};
    const float zeros[] = {0, 0, 0, 0};
    Mesh* mesh = Mesh::createMesh(VertexFormat(&element, 1), 4);
    ASSERT_NE(mesh, nullptr);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "start " << row.start << ", count " << row.count);
        // Without a range the whole buffer is written, wiping what the previous row uploaded
        // before the log is captured.
        mesh->setVertexData(zeros);
        LogCapture log;
        mesh->setVertexData(values, row.start, row.count);
        EXPECT_EQ(log.errors(), row.error ? Strings{row.error} : Strings{});
        EXPECT_EQ(vertexData(mesh), row.after);
    }
    mesh->release();
}

TEST_F(MeshTest, PartsAndTheirIndexRanges)
{
    const VertexFormat::Element element(VertexFormat::POSITION, 3);
    Mesh* mesh = Mesh::createMesh(VertexFormat(&element, 1), 4);
    ASSERT_NE(mesh, nullptr);
    // Four 16-bit indices, so that indexData() can read this part in the table below.
    MeshPart* first = mesh->addPart(Mesh::LINES, Mesh::INDEX16, 4);
    MeshPart* second = mesh->addPart(Mesh::TRIANGLES, Mesh::INDEX32, 3, true);
    LogCapture log;
    // GL_FLOAT is 5126, the number in the expected message. The refused part takes no slot, so the
    // count stays at two.
    EXPECT_EQ(mesh->addPart(Mesh::TRIANGLES, static_cast<Mesh::IndexFormat>(GL_FLOAT), 3), nullptr);
    EXPECT_EQ(log.errors(), Strings{"create -- Unsupported index format (5126)."});
    ASSERT_EQ(mesh->getPartCount(), 2u);
    EXPECT_EQ(mesh->getPart(0), first);
    EXPECT_EQ(mesh->getPart(1), second);
    log.clear();
    EXPECT_EQ(mesh->getPart(2), nullptr);
    EXPECT_EQ(log.errors(), Strings{"getPart -- Part index 2 out of range; the mesh has 2 parts."});
    EXPECT_EQ(second->getMeshIndex(), 1u);
    EXPECT_EQ(second->getIndexFormat(), Mesh::INDEX32);
    EXPECT_TRUE(second->isDynamic());

    struct Row
    {
        unsigned int start, count;
        std::vector<uint16_t> after;
        const char* error;
    };
    // Index ranges follow the same rules as vertex ranges: count 0 from start 1 writes three
    // indices. In the last row start + count wraps to 0 in 32 bits and must still be refused.
    const Row rows[] = {
        {0, 0, {1, 2, 3, 4}, nullptr},
        {1, 0, {0, 1, 2, 3}, nullptr},
        {2, 2, {0, 0, 1, 2}, nullptr},
        {2, 3, {0, 0, 0, 0}, "setIndexData -- Index range 2 + 3 exceeds the part's 4 indices."},
        {7, 0, {0, 0, 0, 0}, "setIndexData -- Index range 7 + 0 exceeds the part's 4 indices."},
        {0xFFFFFFFFu, 1, {0, 0, 0, 0}, "setIndexData -- Index range 4294967295 + 1 exceeds the part's 4 indices."},
    };
    const uint16_t values[] = {1, 2, 3, 4};
    const uint16_t zeros[] = {0, 0, 0, 0};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "start " << row.start << ", count " << row.count);
        first->setIndexData(zeros, 0, 0);
        log.clear();
        first->setIndexData(values, row.start, row.count);
        EXPECT_EQ(log.errors(), row.error ? Strings{row.error} : Strings{});
        EXPECT_EQ(indexData(first), row.after);
    }
    mesh->release();
}

// A mesh of 160,000 parts, the size of a large bundle's: each added part is
// appended, not copied with every part before it.
TEST_F(MeshTest, ManyPartsKeepTheirOrder)
{
    const VertexFormat::Element element(VertexFormat::POSITION, 3);
    Mesh* mesh = Mesh::createMesh(VertexFormat(&element, 1), 3);
    ASSERT_NE(mesh, nullptr);
    const unsigned int count = 160000;
    // Borrowed pointers, used only until the mesh is released.
    std::vector<MeshPart*> parts;
    for (unsigned int i = 0; i < count; ++i)
        parts.push_back(mesh->addPart(Mesh::TRIANGLES, i % 2 ? Mesh::INDEX32 : Mesh::INDEX16, 3));
    ASSERT_EQ(mesh->getPartCount(), count);
    // Checks both ends and the middle. The index format alternates with the position, so a part
    // shifted by one would also have the wrong format.
    for (unsigned int i : {0u, 1u, count / 2, count - 1})
    {
        ASSERT_EQ(mesh->getPart(i), parts[i]);
        EXPECT_EQ(parts[i]->getMeshIndex(), i);
        EXPECT_EQ(parts[i]->getIndexFormat(), i % 2 ? Mesh::INDEX32 : Mesh::INDEX16);
    }
    mesh->release();
}

TEST_F(MeshTest, LinesNeedPoints)
{
    LogCapture log;
    // The count of 4 is valid, so only the null pointer can be the reason for the refusal.
    EXPECT_EQ(Mesh::createLines(nullptr, 4), nullptr);
    EXPECT_EQ(log.errors(), Strings{"createLines -- Line points must not be null."});
}

}
