/*
 * Puts generated meshes through shared geometric checks, then compares single generators with
 * coordinates worked out by hand. The table built by shapes() feeds three general tests: normals
 * against winding, closure with signed volume, and bounds. The remaining tests call the generators
 * directly, and several of them read vertices by index, so a generator that emits the same surface
 * in another order can still break them. No state passes between tests; each builds the meshes it
 * needs.
 */
#include "ProceduralMesh.h"
#include "Props.h"
#include "Shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

// The procedural model library, checked as geometry: closed solids wound
// outwards, unit normals that agree with their faces, bounds that are exact,
// and each shape's own measures.

using namespace gameplay::models;

namespace
{

// Adds up the tetrahedra spanned by the origin and each triangle, a . (b x c) / 6. Triangles
// facing away from the origin count positive and those facing it negative, so for a closed mesh
// the origin's position cancels out and the sum is the enclosed volume, positive when wound
// outwards. For an open mesh the result depends on where the origin lies.
float signedVolume(const ProceduralMesh& mesh)
{
    // Summed in double because large terms of opposite sign may cancel; only the result is
    // narrowed.
    double volume = 0;
    const auto& v = mesh.vertices();
    const auto& i = mesh.indices();
    for (size_t t = 0; t + 2 < i.size(); t += 3)
        volume += v[i[t]].position.dot(v[i[t + 1]].position.cross(v[i[t + 2]].position)) / 6.0;
    return static_cast<float>(volume);
}

// Each edge of a closed surface is walked once each way by the two triangles that share it.
// Corners are compared by position (rounded), since flat faces have vertices of their own.
bool isClosed(const ProceduralMesh& mesh)
{
    // Rounds to a grid of 1e-4, so corners that differ by float noise share a key: 0.50004 and 0.5
    // both give 5000. It also makes -0 and 0 equal. Features finer than the grid would merge.
    auto key = [](const Vec3& p) {
        return std::make_tuple(std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4));
    };
    using Key = decltype(key(Vec3()));
    // Net walks per directed edge. A shared edge gets +1 from one triangle and -1 from its
    // neighbour, ending at 0. A rim edge stays at +1 with its reverse at -1, and two triangles
    // walking it the same way leave +2 and -2, so flipped winding fails as well as a hole.
    std::map<std::pair<Key, Key>, int> edges;
    const auto& v = mesh.vertices();
    const auto& i = mesh.indices();
    for (size_t t = 0; t + 2 < i.size(); t += 3)
    {
        for (int k = 0; k < 3; ++k)
        {
            const Key a = key(v[i[t + k]].position);
            // The modulo closes the triangle: corners 0-1, 1-2, then 2-0.
            const Key b = key(v[i[t + (k + 1) % 3]].position);
            ++edges[{a, b}];
            --edges[{b, a}];
        }
    }
    // An empty mesh has no edges and passes as closed, so emptiness has to be ruled out
    // separately, as the normals test does.
    for (const auto& edge : edges)
    {
        if (edge.second != 0)
            return false;
    }
    return true;
}

// One row of the table: a mesh and what the general tests may expect of it.
struct Shape
{
    // Labels failures, and is also compared by text to exempt open sheets from the volume check,
    // so renaming a row can change what is tested.
    const char* name;
    ProceduralMesh mesh;
    // True when the mesh has no rim, which makes isClosed() a requirement for it.
    bool closed;
};

// Rebuilds the whole table on each call. The returned vector lives as long as the range-for loop
// that iterates over it, so references to its rows are valid only inside that loop.
std::vector<Shape> shapes()
{
    const Color c(0.5f, 0.5f, 0.5f);
    return {
        {"box", box(Vec3(1, 2, 3), c), true},
        {"cylinder", cylinder(0.5f, 2, 16, c), true},
        {"cone", cone(1, 2, 16, c), true},
        {"sphere", sphere(1, 8, 16, c), true},
        {"dome", dome(1, 4, 16, c), false},
        {"rock", rock(2, 11, c), true},
        {"tree", tree(3, c, c), true},
        {"house", house(2, 1.5f, 1, 0.6f, c, c), false},
        {"gate", gate(3, 2, c, c), true},
        {"pine", pine(5, c, c), true},
        {"bush", bush(2, c), true},
        {"cactus", cactus(3, c), true},
        {"barn", barn(3, 4, 2, 1.5f, c, c, c), true},
        {"hills", hillRing(10, 6, 3, 4, 4, 1, c), false},
        {"car", car(2, 1, 0.8f), true},
        {"ground", groundGrid(4, 3, 4, 3, c, c), false},
        {"road", roadStrip({Vec2(0, 0), Vec2(5, 0), Vec2(5, 5), Vec2(8, 9)}, 1, 0.1f, c), false},
    };
}

// Compares component by component with non-fatal checks, so one call can report three differences.
// A tolerance of 0 demands equality.
void expectNear(const Vec3& expected, const Vec3& actual, float tolerance = 1e-5f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

}

// The ASSERT checks end the whole test, not just the current shape, so a broken row hides the
// results of the rows after it.
TEST(ModelLibraryTest, EveryShapeHasUnitNormalsThatAgreeWithItsFaces)
{
    for (const Shape& shape : shapes())
    {
        SCOPED_TRACE(shape.name);
        const auto& v = shape.mesh.vertices();
        const auto& i = shape.mesh.indices();
        // Without this an empty mesh would pass, since the loops below would have nothing to
        // check.
        ASSERT_FALSE(i.empty());
        ASSERT_EQ(i.size() % 3, 0u);
        for (const auto& vertex : v)
            EXPECT_NEAR(vertex.normal.length(), 1.0f, 1e-4f);
        for (size_t t = 0; t + 2 < i.size(); t += 3)
        {
            // The indices must be proved in range before the lines below use them to read
            // vertices.
            ASSERT_LT(i[t], v.size());
            ASSERT_LT(i[t + 1], v.size());
            ASSERT_LT(i[t + 2], v.size());
            // The cross product of two edges points to the side from which the corners run
            // counter-clockwise, and its length is twice the area. It isn't normalised, as only
            // its sign against the normals and its being non-zero matter.
            const Vec3 face = (v[i[t + 1]].position - v[i[t]].position).cross(v[i[t + 2]].position - v[i[t]].position);
            ASSERT_GT(face.length(), 0.0f) << "triangle " << t / 3 << " has no area";
            // Smooth shapes share normals between faces, so a corner normal may lean away from its
            // face; it only has to stay within 90 degrees of it.
            for (int k = 0; k < 3; ++k)
                EXPECT_GT(face.dot(v[i[t + k]].normal), 0.0f) << "triangle " << t / 3 << " corner " << k;
        }
    }
}

TEST(ModelLibraryTest, SolidsAreClosedAndWoundOutwards)
{
    for (const Shape& shape : shapes())
    {
        SCOPED_TRACE(shape.name);
        if (shape.closed)
        {
            EXPECT_TRUE(isClosed(shape.mesh));
        }
        // A std::string makes the comparisons below look at characters; two const char pointers
        // would compare addresses.
        const std::string name = shape.name;
        // These three are open sheets that enclose nothing, and the ground, lying at z = 0 with
        // the origin in its plane, sums to exactly 0. The dome and the house are open too but
        // still have to come out positive.
        if (name != "ground" && name != "road" && name != "hills")
        {
            EXPECT_GT(signedVolume(shape.mesh), 0.0f);
        }
    }
    EXPECT_FALSE(isClosed(dome(1, 4, 16, Color()))) << "the check sees an open rim";
    // Known volumes pin the scale, which the sign alone leaves open. The box is 1 * 2 * 3 = 6; the
    // prism below is 8 * 0.25 * 0.3827 * 2, about 1.53, a little under the 1.57 of a round
    // cylinder.
    EXPECT_NEAR(signedVolume(box(Vec3(1, 2, 3), Color())), 6.0f, 1e-5f);
    // A 16-sided prism: 16 triangles of r^2 sin(2 pi / 16) / 2 each, times the height.
    EXPECT_NEAR(signedVolume(cylinder(0.5f, 2, 16, Color())), 8 * 0.25f * std::sin(6.2831853f / 16) * 2, 1e-4f);
}

// Containment alone would accept bounds that are too large, so each of the six sides must also
// have a vertex lying on it.
TEST(ModelLibraryTest, BoundsAreExact)
{
    for (const Shape& shape : shapes())
    {
        SCOPED_TRACE(shape.name);
        const Bounds b = shape.mesh.bounds();
        // Sides in the order min x, y, z, then max x, y, z, matching the distances computed for
        // each vertex below.
        bool touches[6] = {};
        float farthest = 0;
        for (const auto& vertex : shape.mesh.vertices())
        {
            const Vec3& p = vertex.position;
            EXPECT_TRUE(p.x >= b.min.x && p.y >= b.min.y && p.z >= b.min.z);
            EXPECT_TRUE(p.x <= b.max.x && p.y <= b.max.y && p.z <= b.max.z);
            const float corners[6] = {p.x - b.min.x, p.y - b.min.y, p.z - b.min.z,
                                      b.max.x - p.x, b.max.y - p.y, b.max.z - p.z};
            // Comparing with exactly 0 works because a bound is expected to be a copy of some
            // vertex coordinate, and a float minus itself is 0.
            for (int k = 0; k < 6; ++k)
                touches[k] = touches[k] || corners[k] == 0;
            farthest = std::max(farthest, (p - b.center).length());
        }
        for (int k = 0; k < 6; ++k)
            EXPECT_TRUE(touches[k]) << "side " << k;
        // Centre and radius are compared without tolerance, so bounds() has to round just as this
        // test does. The radius is the distance to the farthest vertex, not half the box's
        // diagonal: for a ball of radius 1 that is 1 rather than 1.73.
        expectNear((b.min + b.max) * 0.5f, b.center, 0);
        EXPECT_EQ(b.radius, farthest);
    }
}

TEST(ModelLibraryTest, TheRecordLaysOutTheVertexAndPicksTheIndexSize)
{
    const ProceduralMesh cube = box(Vec3(2, 2, 2), Color(1, 0, 0));
    gameplay::BundleWriter::Mesh record = cube.toRecord();
    ASSERT_EQ(record.elements.size(), 4u);
    // Usage code and float count of each element, in the order the floats lie in a vertex: 3 for
    // position, 3 for normal, 4 for colour and 2 for texture coordinates, 12 in all.
    const uint32_t layout[4][2] = {{1, 3}, {2, 3}, {3, 4}, {8, 2}};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(record.elements[k].usage, layout[k][0]);
        EXPECT_EQ(record.elements[k].size, layout[k][1]);
    }
    // Six faces with four corners each make 24 vertices; corners aren't shared because each face
    // needs its own normal.
    ASSERT_EQ(record.vertices.size(), 24u * 12);
    const auto& first = cube.vertices()[0];
    // The colour was given as red, green and blue only, so the fourth colour float is expected to
    // be an alpha of 1.
    const float expected[12] = {first.position.x, first.position.y, first.position.z, first.normal.x,
                                first.normal.y,   first.normal.z,   1, 0, 0, 1, first.u, first.v};
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(record.vertices[k], expected[k]) << k;
    // The box is centred on the origin, so a side of 2 runs from -1 to 1, and its corners lie at
    // the square root of 1 + 1 + 1.
    EXPECT_EQ(record.boundsMin[0], -1.0f);
    EXPECT_EQ(record.boundsMax[2], 1.0f);
    EXPECT_NEAR(record.sphereRadius, std::sqrt(3.0f), 1e-6f);
    ASSERT_EQ(record.parts.size(), 1u);
    EXPECT_EQ(record.parts[0].primitiveType, static_cast<uint32_t>(gameplay::BundleWriter::TRIANGLES));
    EXPECT_EQ(record.parts[0].indexFormat, static_cast<uint32_t>(gameplay::BundleWriter::INDEX16));
    EXPECT_EQ(record.parts[0].indices, cube.indices());

    // Props carry colours only; more than 65,536 vertices need 32-bit indices.
    EXPECT_EQ(car(2, 1, 1).toRecord().elements.size(), 3u);
    ProceduralMesh many;
    for (int k = 0; k < 65536; ++k)
        many.addVertex(ProceduralMesh::Vertex());
    // With 65,536 vertices the highest index is 65,535, the largest a 16-bit index can hold.
    many.addTriangle(0, 1, 65535);
    EXPECT_EQ(many.toRecord().parts[0].indexFormat, static_cast<uint32_t>(gameplay::BundleWriter::INDEX16));
    // No triangle uses this extra vertex, yet the format has to change: the choice follows the
    // vertex count, not the largest index in use.
    many.addVertex(ProceduralMesh::Vertex());
    EXPECT_EQ(many.toRecord().parts[0].indexFormat, static_cast<uint32_t>(gameplay::BundleWriter::INDEX32));
}

TEST(ModelLibraryTest, TransformsMoveTurnAndMirror)
{
    // Quarter turns fix the direction of rotation as right-handed: about Z, X goes to Y; about X,
    // Y goes to Z; about Y, Z goes to X.
    expectNear(Vec3(0, 1, 0), Transform::rotationZ(1.5707963f).point(Vec3(1, 0, 0)));
    expectNear(Vec3(0, 0, 1), Transform::rotationX(1.5707963f).point(Vec3(0, 1, 0)));
    expectNear(Vec3(1, 0, 0), Transform::rotationY(1.5707963f).point(Vec3(0, 0, 1)));
    // The right-hand transform applies first: turned, then moved.
    expectNear(Vec3(5, 1, 0),
               (Transform::translation(Vec3(5, 0, 0)) * Transform::rotationZ(1.5707963f)).point(Vec3(1, 0, 0)));
    // Normals under a squashing scale stay perpendicular to their surface.
    expectNear(Vec3(1, 1, 0).normalized() * 1.0f,
               Transform::scale(Vec3(1, 1, 5)).normal(Vec3(1, 1, 0).normalized()));
    // Normals are divided by the scale, not multiplied: (2, 2, 0) under (4, 1, 1) becomes (0.5, 2,
    // 0) before normalising. Multiplying would give (8, 2, 0), which tilts the wrong way.
    expectNear(Vec3(0.5f, 2, 0).normalized(), Transform::scale(Vec3(4, 1, 1)).normal(Vec3(2, 2, 0).normalized()));

    // The matrix is stored by columns: m[0] to m[3] is the first, and the translation sits in
    // m[12] to m[14].
    float m[16];
    (Transform::translation(Vec3(1, 2, 3)) * Transform::rotationZ(1.5707963f)).toMatrix(m);
    EXPECT_NEAR(m[1], 1.0f, 1e-6f) << "column 0 is the turned x axis";
    EXPECT_EQ(m[12], 1.0f);
    EXPECT_EQ(m[14], 3.0f);
    EXPECT_EQ(m[15], 1.0f);

    // A mirrored copy is still wound outwards.
    ProceduralMesh mirrored(ProceduralMesh::COLORS);
    // A scale of -1 on one axis reverses the winding, so append() has to swap it back. Otherwise
    // the volume would come out negative, while isClosed() would still pass because all the edges
    // flip together.
    mirrored.append(cone(1, 2, 8, Color()), Transform::scale(Vec3(-1, 1, 1)));
    EXPECT_TRUE(Transform::scale(Vec3(-1, 1, 1)).mirrors());
    EXPECT_GT(signedVolume(mirrored), 0.0f);
    EXPECT_TRUE(isClosed(mirrored));

    // Appending keeps the mesh's own attributes.
    ProceduralMesh plain(0);
    // The target has no colour attribute, so the red of the box doesn't add one: the record keeps
    // two elements until paint() turns colours on.
    plain.append(box(Vec3(1, 1, 1), Color(1, 0, 0)));
    EXPECT_FALSE(plain.hasColors());
    EXPECT_EQ(plain.toRecord().elements.size(), 2u);
    plain.paint(Color(0, 1, 0));
    EXPECT_TRUE(plain.hasColors());
    EXPECT_EQ(plain.vertices()[5].color.g, 1.0f);
}

TEST(ModelLibraryTest, TheRoadFollowsItsPolyline)
{
    const Color grey(0.3f, 0.3f, 0.3f);
    // Two of the four points coincide. A segment of no length has no direction to set a rung
    // across, so three rungs of two vertices remain.
    const ProceduralMesh straight = roadStrip({Vec2(0, 0), Vec2(2, 0), Vec2(2, 0), Vec2(6, 0)}, 2, 0.1f, grey);
    const auto& v = straight.vertices();
    ASSERT_EQ(v.size(), 6u) << "the repeated point is passed over";
    // Each rung stores the right edge first (u = 0), then the left (u = 1). Along the road, v is
    // distance over width, so at width 2 the rungs at 0, 2 and 6 have v = 0, 1 and 3.
    const float xs[3] = {0, 2, 6};
    for (int k = 0; k < 3; ++k)
    {
        expectNear(Vec3(xs[k], -1, 0.1f), v[2 * k].position);
        expectNear(Vec3(xs[k], 1, 0.1f), v[2 * k + 1].position);
        EXPECT_EQ(v[2 * k].u, 0.0f);
        EXPECT_EQ(v[2 * k + 1].u, 1.0f);
        EXPECT_NEAR(v[2 * k].v, xs[k] / 2, 1e-6f);
    }

    // A right-angle corner is mitred: its rung reaches half the width times the square root of two.
    const ProceduralMesh corner = roadStrip({Vec2(0, 0), Vec2(4, 0), Vec2(4, 4)}, 2, 0, grey);
    // The road turns from +X to +Y. Its right edges, y = -1 and x = 5, meet at (5, -1), and its
    // left edges, y = 1 and x = 3, at (3, 1): each is (1, 1) away from the corner point.
    expectNear(Vec3(5, -1, 0), corner.vertices()[2].position);
    expectNear(Vec3(3, 1, 0), corner.vertices()[3].position);

    // A closed square comes back to its first rung.
    const ProceduralMesh loop = roadStrip({Vec2(0, 0), Vec2(4, 0), Vec2(4, 4), Vec2(0, 4)}, 1, 0, grey, true);
    // Four corners and a closing rung make five rungs. The last one repeats the first position but
    // needs its own vertices, because its v is 16, the perimeter over a width of 1, where the
    // first has 0.
    ASSERT_EQ(loop.vertices().size(), 10u);
    expectNear(loop.vertices()[0].position, loop.vertices()[8].position);
    EXPECT_NEAR(loop.vertices()[8].v, 16.0f, 1e-5f);
    // Counter-clockwise, the right edge runs outside.
    expectNear(Vec3(-0.5f, -0.5f, 0), loop.vertices()[0].position);
    expectNear(Vec3(0.5f, 0.5f, 0), loop.vertices()[1].position);

    // Fewer than two distinct points give no direction, and the result is an empty mesh rather
    // than an error.
    EXPECT_TRUE(roadStrip({Vec2(1, 1)}, 1, 0, grey).vertices().empty());
    EXPECT_TRUE(roadStrip({Vec2(1, 1), Vec2(1, 1)}, 1, 0, grey).indices().empty());
}

TEST(ModelLibraryTest, TheGroundIsAChequerboardOfCells)
{
    const Color a(1, 0, 0);
    const Color b(0, 0, 1);
    const ProceduralMesh ground = groundGrid(4, 2, 4, 2, a, b);
    // 4 * 2 cells with four vertices each; neighbours can't share corners because their colours
    // differ.
    ASSERT_EQ(ground.vertices().size(), 4u * 8);
    EXPECT_EQ(ground.triangleCount(), 16u);
    const Bounds bounds = ground.bounds();
    expectNear(Vec3(-2, -1, 0), bounds.min, 0);
    expectNear(Vec3(2, 1, 0), bounds.max, 0);
    // Cells run along X first from the -X, -Y corner.
    EXPECT_EQ(ground.vertices()[0].color.r, 1.0f);
    // Vertex 4 opens the second cell. With four cells to a row, vertex 16 opens cell 4, the first
    // of the second row.
    EXPECT_EQ(ground.vertices()[4].color.b, 1.0f);
    EXPECT_EQ(ground.vertices()[16].color.b, 1.0f) << "the second row starts with the other colour";
    // The texture reaches (1, 1) within the first cell, not at the far end of the grid.
    EXPECT_EQ(ground.vertices()[2].u, 1.0f);
    EXPECT_EQ(ground.vertices()[2].v, 1.0f);
    for (const auto& v : ground.vertices())
        expectNear(Vec3(0, 0, 1), v.normal, 0);
}

TEST(ModelLibraryTest, PropsStandOnTheGroundWithTheirMeasures)
{
    const CarColors colors;
    const ProceduralMesh vehicle = car(2, 1, 0.8f, colors);
    Bounds b = vehicle.bounds();
    EXPECT_NEAR(b.min.z, 0.0f, 1e-6f) << "on its wheels";
    EXPECT_NEAR(b.max.z, 0.8f, 1e-6f);
    EXPECT_NEAR(b.max.x - b.min.x, 1.0f, 1e-5f);
    EXPECT_NEAR(b.max.y - b.min.y, 2.0f, 1e-5f);
    // The cabin sits towards the back: the front is +Y.
    float cabinY = 0;
    int cabinCount = 0;
    for (const auto& v : vehicle.vertices())
    {
        // Cabin vertices are picked out by red and green alone, so another part sharing both
        // values would be averaged in with them.
        if (v.color.r == colors.cabin.r && v.color.g == colors.cabin.g)
        {
            cabinY += v.position.y;
            ++cabinCount;
        }
    }
    // Guards the division below and shows that the cabin colour was used at all.
    ASSERT_GT(cabinCount, 0);
    EXPECT_LT(cabinY / static_cast<float>(cabinCount), 0.0f);

    b = tree(3, Color(), Color()).bounds();
    EXPECT_EQ(b.min.z, 0.0f);
    EXPECT_NEAR(b.max.z, 3.0f, 1e-6f);
    // The roof's 0.6 comes on top of the walls' 1, hence 1.6; the footprint is centred on the
    // origin.
    b = house(2, 1.5f, 1, 0.6f, Color(), Color()).bounds();
    expectNear(Vec3(-1, -0.75f, 0), b.min);
    expectNear(Vec3(1, 0.75f, 1.6f), b.max);
    b = gate(3, 2, Color(), Color()).bounds();
    // Only width and height are pinned: passing the gate's own y as the expected value makes that
    // component pass whatever its thickness.
    expectNear(Vec3(-1.5f, b.min.y, 0), b.min);
    expectNear(Vec3(1.5f, b.max.y, 2), b.max);

    const ProceduralMesh stone = rock(2, 4, Color());
    EXPECT_EQ(stone.bounds().min.z, 0.0f) << "flat on the ground";
    // The seed may push the stone past its nominal size, by up to 15 percent in width: 2.3 for a
    // size of 2.
    EXPECT_LE(stone.bounds().max.x - stone.bounds().min.x, 2 * 1.15f);
    const ProceduralMesh again = rock(2, 4, Color());
    const ProceduralMesh other = rock(2, 5, Color());
    // The loop indexes both stones together, so their sizes must match first.
    ASSERT_EQ(again.vertices().size(), stone.vertices().size());
    bool same = true;
    for (size_t k = 0; k < stone.vertices().size(); ++k)
        same = same && (stone.vertices()[k].position - again.vertices()[k].position).length() == 0;
    EXPECT_TRUE(same) << "a seed gives one rock";
    EXPECT_NE(other.bounds().max.z, stone.bounds().max.z) << "another seed another";
}

TEST(ModelLibraryTest, SceneryPropsKeepTheirMeasures)
{
    const Color c;
    Bounds b = pine(5, c, c).bounds();
    EXPECT_EQ(b.min.z, 0.0f);
    EXPECT_NEAR(b.max.z, 5.0f, 1e-5f) << "the top tier ends at the tip";
    // 0.26 of the height, so 1.3 from the trunk's axis for a pine of 5.
    EXPECT_NEAR(b.max.x, 0.26f * 5, 1e-5f) << "the lowest tier is the widest";

    b = bush(2, c).bounds();
    EXPECT_NEAR(b.min.z, 0.0f, 1e-5f);
    EXPECT_LE(b.max.x - b.min.x, 2.0f);
    EXPECT_LT(b.max.z, b.max.x - b.min.x) << "lower than it is wide";

    b = cactus(3, c).bounds();
    EXPECT_EQ(b.min.z, 0.0f);
    EXPECT_NEAR(b.max.z, 3.0f, 1e-5f) << "the arms stay below the top";
    // The arms reach out 0.32 and 0.28 of the height, each 0.08 thick.
    EXPECT_NEAR(b.min.x, -0.4f * 3, 1e-5f);
    // 0.28 + 0.08 is 0.36 of the height, 1.08 here, against 0.40 and 1.2 on the other side. The
    // arms differ, so a mirrored cactus would fail.
    EXPECT_NEAR(b.max.x, 0.36f * 3, 1e-5f);

    // The walls across X, the door standing out in front (-Y).
    b = barn(3, 4, 2, 1.5f, c, c, c).bounds();
    // The door adds 0.02 of the depth, 0.08, in front of the wall at y = -2. The height is 2 of
    // wall plus 1.5 of roof.
    expectNear(Vec3(-1.5f, -2 - 0.02f * 4, 0), b.min);
    expectNear(Vec3(1.5f, 2, 3.5f), b.max);
}

TEST(ModelLibraryTest, TheHillRingSurroundsItsRectangleAndLooksUp)
{
    const float halfWidth = 10;
    const float halfDepth = 6;
    const float reach = 3;
    const float height = 4;
    const unsigned int perSide = 4;
    const ProceduralMesh hills = hillRing(halfWidth, halfDepth, reach, height, perSide, 7, Color());
    // Four sides of 4 columns make 16 columns; with 3 bands of 2 triangles each, that is 96.
    EXPECT_EQ(hills.triangleCount(), 4u * perSide * 3 * 2) << "three bands of two triangles per column";
    const Bounds b = hills.bounds();
    // The ring extends two reaches beyond the rectangle, here to x = -16 and y = -12, and comes
    // down to the ground.
    expectNear(Vec3(-halfWidth - 2 * reach, -halfDepth - 2 * reach, 0), b.min);
    EXPECT_NEAR(b.max.x, halfWidth + 2 * reach, 1e-5f);
    // The peaks vary with the seed, so the highest is only held between half and the whole of the
    // requested height.
    EXPECT_GT(b.max.z, 0.5f * height);
    EXPECT_LE(b.max.z, height);
    // Being beyond the rectangle on one axis is enough: a vertex at (10, 0) passes by x alone. The
    // small slack allows for rounding on the inner edge.
    for (const auto& v : hills.vertices())
    {
        EXPECT_GT(v.normal.z, 0.0f);
        // Nothing comes inside the rectangle: the map stays clear.
        EXPECT_TRUE(std::fabs(v.position.x) >= halfWidth - 1e-4f || std::fabs(v.position.y) >= halfDepth - 1e-4f)
            << v.position.x << ", " << v.position.y;
    }
    // Another seed, another skyline.
    EXPECT_NE(hillRing(halfWidth, halfDepth, reach, height, perSide, 8, Color()).bounds().max.z, b.max.z);
}
