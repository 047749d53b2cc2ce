/*
 * Builds terrains from definition text, definition files and height fields made in code, then
 * checks what came out: how the grid is cut into patches, cell sizes, heights, flags, layers,
 * detail levels and the warnings logged on the way. Most tests call the fixture's load with the
 * text of a definition, or wrap Terrain::create in keep; no test releases the terrain it gets.
 * Patch cuts are compared by turning each patch's bounds back into grid lines, and row, column and
 * layers are read through TerrainPatchAccess. Where warnings are compared, the LogCapture has to
 * exist before the terrain is made or changed, since the log is read from it afterwards.
 */
#include "core/Properties.h"
#include "math/BoundingBox.h"
#include "scene/HeightField.h"
#include "scene/Node.h"
#include "scene/Terrain.h"
#include "scene/TerrainPatch.h"

#include "LogCapture.h"
#include "PropertiesText.h"
#include "TerrainAccess.h"
#include "TerrainFixture.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// Terrain definitions, the patches they are cut into, flags and heights.

using gameplay::BoundingBox;
using gameplay::HeightField;
using gameplay::Node;
using gameplay::Properties;
using gameplay::Terrain;
using gameplay::TerrainPatch;
using gameplay::TerrainPatchAccess;
using gameplay::Vector2;
using gameplay::Vector3;
using gameplay::test::LogCapture;
using gameplay::test::TerrainFiles;
using Strings = std::vector<std::string>;

namespace
{

// Where a patch lies: its row and column, and the grid lines it spans.
struct Span
{
    // Both ends are grid lines the patch touches, so neighbours repeat a line: 0-40 is followed by
    // 40-80. A patch from x1 to x2 has x2 - x1 cells but one more point than that.
    unsigned int row, column, x1, x2, z1, z2;

    // Needed by EXPECT_EQ, for single spans and, through std::vector's own comparison, for whole
    // lists of them.
    bool operator==(const Span& o) const
    {
        return row == o.row && column == o.column && x1 == o.x1 && x2 == o.x2 && z1 == o.z1 && z2 == o.z2;
    }
};

// Lets a failed EXPECT_EQ print rows and grid lines instead of raw bytes. It has to stay in the
// namespace of Span, where the lookup by argument type finds it.
std::ostream& operator<<(std::ostream& out, const Span& s)
{
    return out << "[row " << s.row << " column " << s.column << " x " << s.x1 << "-" << s.x2 << " z " << s.z1 << "-"
               << s.z2 << "]";
}

class TerrainTest : public gameplay::test::TerrainFixture
{
protected:
    // The grid lines a patch spans, from its bounds in the terrain's space.
    static unsigned int gridLine(float position, float cellSize, unsigned int points)
    {
        // The grid is centred on the origin, so half the cell count is added to bring the first
        // line to 0. With 257 points and cells of 257/256, the left edge at -128.5 gives -128 +
        // 128 = 0 and the right edge gives 256. Rounding takes up the float error of the division;
        // plain truncation could land one line too low. The points count must be at least 1, as
        // the subtraction is unsigned.
        return static_cast<unsigned int>(std::lround(position / cellSize + (points - 1) * 0.5f));
    }

    // Lists the patches in the order of getPatch, so comparing the result with an expected list
    // checks their order as well as their cut. The caller passes the number of points each way,
    // not of cells. A terrain without patches gives an empty list.
    static std::vector<Span> spans(const Terrain* terrain, unsigned int columns, unsigned int rows)
    {
        std::vector<Span> result;
        // One grid step is one unit before scaling, so the x and z scale are the cell sizes that
        // gridLine divides by.
        const Vector3& scale = terrain->getLocalScale();
        for (unsigned int i = 0; i < terrain->getPatchCount(); ++i)
        {
            const TerrainPatch* patch = terrain->getPatch(i);
            const BoundingBox& box = patch->getBoundingBox(false);
            result.push_back({TerrainPatchAccess::row(patch), TerrainPatchAccess::column(patch),
                              gridLine(box.min.x, scale.x, columns), gridLine(box.max.x, scale.x, columns),
                              gridLine(box.min.z, scale.z, rows), gridLine(box.max.z, scale.z, rows)});
        }
        return result;
    }
};

}

TEST_F(TerrainTest, DefaultsFollowTheHeightMapSize)
{
    flatPng("257.png", 257, 257);
    LogCapture log;
    Terrain* terrain = load("terrain\n{\nheightmap = 257.png\n}\n");
    ASSERT_NE(terrain, nullptr) << log.text();
    EXPECT_EQ(log.text(), "");

    // 32 cells a patch: 8 rows of 8.
    ASSERT_EQ(terrain->getPatchCount(), 64u);
    const std::vector<Span> cut = spans(terrain, 257, 257);
    for (unsigned int i = 0; i < 64; ++i)
    {
        // Patches are numbered along a row first. Patch 13 is row 1, column 5, and so spans x
        // 160-192 and z 32-64.
        const unsigned int row = i / 8, column = i % 8;
        EXPECT_EQ(cut[i], (Span{row, column, 32 * column, 32 * column + 32, 32 * row, 32 * row + 32})) << i;
    }
    // Size (257, 77.1, 257): one cell is 257/256 wide, heights are multiplied by 77.1.
    EXPECT_FLOAT_EQ(terrain->getLocalScale().x, 257.0f / 256.0f);
    // With no size in the definition the height comes out as 0.3 of the map's side: 0.3 * 257 =
    // 77.1.
    EXPECT_FLOAT_EQ(terrain->getLocalScale().y, 77.1f);
    EXPECT_FLOAT_EQ(terrain->getLocalScale().z, 257.0f / 256.0f);
    // 257 points have 256 cells between them, and 256 cells of 257/256 make the full 257.
    EXPECT_FLOAT_EQ(terrain->getBoundingBox().max.x - terrain->getBoundingBox().min.x, 257.0f);
    EXPECT_FLOAT_EQ(terrain->getBoundingBox().max.z - terrain->getBoundingBox().min.z, 257.0f);
    EXPECT_TRUE(terrain->isFlagSet(Terrain::FRUSTUM_CULLING));
    EXPECT_TRUE(terrain->isFlagSet(Terrain::LEVEL_OF_DETAIL));
    EXPECT_FALSE(terrain->isFlagSet(Terrain::DEBUG_PATCHES));
    EXPECT_STREQ(terrain->getMaterialPath(), "res/materials/terrain.material");
    // The definition gives no detailLevels, which leaves one level; a patch holds one material for
    // each level.
    EXPECT_EQ(terrain->getPatch(0)->getMaterialCount(), 1u);
}

TEST_F(TerrainTest, PatchesShareTheirEdgesAndTheLastOnesTakeWhatIsLeft)
{
    flatPng("100.png", 100, 100);
    Terrain* terrain = load("terrain\n{\nheightmap = 100.png\npatchSize = 40\n}\n");
    ASSERT_NE(terrain, nullptr);
    std::vector<Span> expected;
    const unsigned int lines[] = {0, 40, 80, 99};
    for (unsigned int row = 0; row < 3; ++row)
    {
        for (unsigned int column = 0; column < 3; ++column)
            expected.push_back({row, column, lines[column], lines[column + 1], lines[row], lines[row + 1]});
    }
    EXPECT_EQ(spans(terrain, 100, 100), expected);
    // The nine patches have indexes 0 to 8, so 9 is the first that must give null.
    EXPECT_EQ(terrain->getPatch(9), nullptr) << "past the count";
    EXPECT_EQ(terrain->getPatch(1000), nullptr);
}

// Patch sizes that are not positive or larger than the grid fall back to the
// default, and the height-field form never cuts patches of no cells.
TEST_F(TerrainTest, PatchSizesOutsideTheGridTakeTheDefault)
{
    flatPng("40x20.png", 40, 20);
    // 21 is the telling size: it would fit the 40 columns but is more than the 20 rows, so the
    // shorter side sets the limit.
    for (const char* size : {"0", "-3", "21", "1000"})
    {
        SCOPED_TRACE(size);
        Terrain* terrain = load(std::string("terrain\n{\nheightmap = 40x20.png\npatchSize = ") + size + "\n}\n");
        ASSERT_NE(terrain, nullptr);
        // min(40, 32, 20) = 20 cells: rows 0-19 (one), columns 0-20 and 20-39.
        EXPECT_EQ(spans(terrain, 40, 20), (std::vector<Span>{{0, 0, 0, 20, 0, 19}, {0, 1, 20, 39, 0, 19}}));
    }

    // This form takes the patch size as an argument, here 0. The 9 points make 8 cells, and one
    // patch covers them all.
    Terrain* terrain = keep(Terrain::create(field(9, 9), Vector3::one(), 0));
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(spans(terrain, 9, 9), (std::vector<Span>{{0, 0, 0, 8, 0, 8}}));
}

// A grid without cells in one direction has no patches; its heights and cell
// sizes stay finite.
TEST_F(TerrainTest, OneRowOrColumnGivesNoPatches)
{
    flatPng("row.png", 5, 1);
    flatPng("column.png", 1, 5);
    for (const char* map : {"row.png", "column.png"})
    {
        SCOPED_TRACE(map);
        LogCapture log;
        Terrain* terrain = load(std::string("terrain\n{\nheightmap = ") + map + "\n}\n");
        ASSERT_NE(terrain, nullptr) << log.text();
        EXPECT_EQ(terrain->getPatchCount(), 0u);
        // A cell is the size divided by the number of points less one, which for a single row or
        // column would be a division by zero. An infinite or NaN scale would spread into every
        // height read later.
        EXPECT_TRUE(std::isfinite(terrain->getLocalScale().x));
        EXPECT_TRUE(std::isfinite(terrain->getLocalScale().z));
        EXPECT_TRUE(std::isfinite(terrain->getHeight(0.5f, -0.25f)));
        EXPECT_EQ(terrain->draw(), 0u);
    }

    HeightField* line = field(4, 1, [](unsigned int x, unsigned int) { return x * 0.25f; });
    Terrain* fromField = keep(Terrain::create(line, Vector3(1.0f, 2.0f, 1.0f)));
    ASSERT_NE(fromField, nullptr);
    EXPECT_EQ(fromField->getPatchCount(), 0u);
    // The four heights are 0, 0.25, 0.5 and 0.75, and the centre lies at column 1.5. The blend of
    // 0.25 and 0.5 is 0.375, which the y scale of 2 then doubles.
    EXPECT_FLOAT_EQ(fromField->getHeight(0.0f, 0.0f), 0.375f * 2.0f);

    // No columns at all, so there is not even an edge height to clamp to: the height is exactly 0.
    Terrain* empty = keep(Terrain::create(field(0, 3)));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getPatchCount(), 0u);
    EXPECT_EQ(empty->getHeight(1.0f, 1.0f), 0.0f);
}

TEST_F(TerrainTest, HeightMapsThatCannotBeUsedAreReported)
{
    {
        // The block around the two streams closes them, so the copy is written out in full before
        // a terrain reads it.
        std::ofstream copy(pathOf("upper.R16"), std::ios::binary);
        std::ifstream source(pathOf("heights.r16"), std::ios::binary);
        copy << source.rdbuf();
    }
    struct Row
    {
        // Goes between the braces of the terrain block, so a row may hold properties, nested
        // blocks or both.
        const char* keys;
        // The last warning; empty when the terrain is made without one.
        std::string warning;
    };
    // The warnings name the definition they came from, and this is the path load's definitions go
    // by.
    const std::string name = pathOf("test.terrain");
    // The refused sizes are a missing one, a single number, a negative one, nan, and 1e10, which
    // is more than a 32-bit unsigned int holds. A size of 100, 100 is well formed and gets past
    // that check, but asks for 10,000 heights from a file that holds 65 * 65 = 4,225, so it fails
    // in the reading with another message. The texts are compared whole, down to the last full
    // stop.
    const Row rows[] = {
        {"heightmap = heights.raw", "create -- RAW heightmaps must be specified inside a heightmap block with width "
                                    "and height properties."},
        {"heightmap = heights.r16", "create -- RAW heightmaps must be specified inside a heightmap block with width "
                                    "and height properties."},
        {"heightmap\n{\npath = heights.r16\n}",
         "create -- Invalid or missing 'size' attribute in heightmap defintion of terrain definition: " + name},
        {"heightmap\n{\npath = heights.raw\nsize = 65\n}",
         "create -- Invalid or missing 'size' attribute in heightmap defintion of terrain definition: " + name},
        {"heightmap\n{\npath = heights.raw\nsize = -65, 65\n}",
         "create -- Invalid or missing 'size' attribute in heightmap defintion of terrain definition: " + name},
        {"heightmap\n{\npath = heights.raw\nsize = 65, nan\n}",
         "create -- Invalid or missing 'size' attribute in heightmap defintion of terrain definition: " + name},
        {"heightmap\n{\npath = heights.raw\nsize = 1e10, 65\n}",
         "create -- Invalid or missing 'size' attribute in heightmap defintion of terrain definition: " + name},
        {"heightmap\n{\nsize = 65, 65\n}",
         "create -- No 'path' property supplied in heightmap section of terrain definition: " + name},
        {"heightmap\n{\npath = heights.tga\n}",
         "create -- Unsupported heightmap format ('heights.tga') in terrain definition: " + name},
        {"heightmap = heights.tga",
         "create -- Unsupported 'heightmap' format ('heights.tga') in terrain definition: " + name + "."},
        {"size = 10, 10, 10", "create -- No 'heightmap' property supplied in terrain definition: " + name},
        {"heightmap = absent.png", "create -- Failed to read heightfield heights for terrain definition: " + name},
        {"heightmap\n{\npath = heights.raw\nsize = 100, 100\n}",
         "create -- Failed to read heightfield heights for terrain definition: " + name},
        // A namespace wins over the property; extensions count in any case.
        {"heightmap = heights.raw\nheightmap\n{\npath = heights.r16\nsize = 65, 65\n}", ""},
        {"heightmap\n{\npath = upper.R16\nsize = 65, 65\n}", ""},
        {"heightmap\n{\npath = heights.raw\nsize = 65, 65\n}", ""},
        {"heightmap\n{\npath = heights.png\n}", ""},
        {"heightmap = heights.png", ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.keys);
        // Made anew for each row, so that a warning of one row can't pass for that of the next.
        LogCapture log;
        Terrain* terrain = load(std::string("terrain\n{\n") + row.keys + "\n}\n");
        if (row.warning.empty())
        {
            ASSERT_NE(terrain, nullptr) << log.text();
            EXPECT_EQ(log.text(), "");
            // Shows that the map was really read, not just that some terrain was made.
            EXPECT_EQ(terrain->getHeightField()->getColumnCount(), TerrainFiles::SIDE);
            continue;
        }
        EXPECT_EQ(terrain, nullptr);
        ASSERT_FALSE(log.warnings().empty());
        // Only the last warning is compared: whatever reads the file may have logged its own
        // before it.
        EXPECT_EQ(log.warnings().back(), row.warning);
    }
}

TEST_F(TerrainTest, DefinitionsThatCannotBeReadAreReported)
{
    {
        LogCapture log;
        EXPECT_EQ(Terrain::create(pathOf("absent.terrain").c_str()), nullptr);
        ASSERT_FALSE(log.warnings().empty());
        EXPECT_EQ(log.warnings().back(), "create -- Failed to properties for terrain: " + pathOf("absent.terrain"));
    }
    {
        LogCapture log;
        // The cast picks the overload: a bare nullptr would fit more than one pointer form of
        // create. There is no name to report, so the warning ends after its colon.
        EXPECT_EQ(Terrain::create(static_cast<Properties*>(nullptr)), nullptr);
        EXPECT_EQ(log.warnings(), Strings{"create -- Failed to properties for terrain: "});
    }
    {
        LogCapture log;
        // The text is readable but has its property at the top level, with no block around it, so
        // the complaint is about the definition and not about reading it.
        EXPECT_EQ(load("heightmap = heights.png\n"), nullptr);
        EXPECT_EQ(log.warnings(), Strings{"create -- Invalid terrain definition."});
    }
    {
        // An unreadable size is reported and the default used; the namespace name stands for a definition read already.
        auto root = gameplay::test::parseProperties("ground\n{\nheightmap = " + pathOf("heights.png") +
                                                    "\nsize = a, b, c\n}\n");
        LogCapture log;
        // The namespace belongs to root, which therefore has to live until the terrain is made.
        Terrain* terrain = keep(Terrain::create(root->getNextNamespace()));
        ASSERT_NE(terrain, nullptr);
        ASSERT_FALSE(log.warnings().empty());
        EXPECT_EQ(log.warnings().back(), "create -- Invalid 'size' value ('a, b, c') in terrain definition: ground");
        // The default size for the 65-point map is 65 wide over 64 cells, and 0.3 * 65 = 19.5
        // high, just as if no size had been given.
        EXPECT_FLOAT_EQ(terrain->getLocalScale().x, 65.0f / 64.0f);
        EXPECT_FLOAT_EQ(terrain->getLocalScale().y, 19.5f);
    }
    {
        // "file#namespace" picks one of several.
        files.write("many.terrain", "terrain first\n{\nheightmap = heights.png\n}\nterrain second\n{\n"
                                    "heightmap = heights.png\nsize = 128, 10, 64\n}\n");
        Terrain* second = keep(Terrain::create((pathOf("many.terrain") + "#second").c_str()));
        ASSERT_NE(second, nullptr);
        // 128 over 64 cells gives 2 and 64 over 64 gives 1. The first block has no size and would
        // give 65/64, so these numbers show which block was read.
        EXPECT_FLOAT_EQ(second->getLocalScale().x, 2.0f);
        EXPECT_FLOAT_EQ(second->getLocalScale().y, 10.0f);
        EXPECT_FLOAT_EQ(second->getLocalScale().z, 1.0f);
    }
}

// The three readers give the fixture's heights; a definition's size spreads them.
TEST_F(TerrainTest, EveryHeightMapFormatGivesTheSameGround)
{
    const char* const maps[] = {"heightmap = heights.png", "heightmap\n{\npath = heights.raw\nsize = 65, 65\n}",
                                "heightmap\n{\npath = heights.r16\nsize = 65, 65\n}"};
    for (const char* map : maps)
    {
        SCOPED_TRACE(map);
        Terrain* terrain = load(std::string("terrain\n{\n") + map + "\nsize = 128, 51, 64\n}\n");
        ASSERT_NE(terrain, nullptr);
        // 64 cells in patches of 32 make two rows of two.
        EXPECT_EQ(terrain->getPatchCount(), 4u);
        for (unsigned int z : {0u, 16u, 40u, 64u})
        {
            for (unsigned int x : {0u, 10u, 32u, 64u})
            {
                // Grid point (x, z) lies at (2 (x - 32), 1 (z - 32)) on a node-less terrain.
                const float expected = TerrainFiles::height8(x, z) / 255.0f * 51.0f;
                // Point x = 10 lies at 2 * 10 - 64 = -44. One step of an 8-bit height is 51 / 255
                // = 0.2 here, so a tolerance of 0.01 catches a reader that is off by a single
                // step.
                EXPECT_NEAR(terrain->getHeight(2.0f * x - 64.0f, z - 32.0f), expected, 0.01f) << x << ", " << z;
            }
        }
    }
}

TEST_F(TerrainTest, HeightsFollowTheNodeAndClampToTheEdges)
{
    Terrain* terrain = keep(Terrain::create(definition.c_str()));
    ASSERT_NE(terrain, nullptr);
    const float scaleY = terrain->getLocalScale().y;
    const float cell = terrain->getLocalScale().x;
    // With 65 points a side, point (32, 32) is the exact middle, so no blending enters into this
    // height.
    const float centre = TerrainFiles::height8(32, 32) / 255.0f;
    EXPECT_NEAR(terrain->getHeight(0.0f, 0.0f), centre * scaleY, 0.01f);

    Node* node = nodeWith(terrain);
    node->setTranslation(100.0f, -5.0f, 50.0f);
    node->setScale(2.0f, 3.0f, 2.0f);
    // The centre of the terrain is the node's position; heights take the node's y scale, not its translation.
    EXPECT_NEAR(terrain->getHeight(100.0f, 50.0f), centre * 3.0f * scaleY, 0.01f);

    // Between grid points heights blend; outside the grid they are the nearest edge's.
    const float halfway = (TerrainFiles::height8(10, 40) + TerrainFiles::height8(11, 40)) * 0.5f / 255.0f;
    // Column 10.5 is 21.5 cells left of the centre and row 40 is 8 cells past it. Each cell is
    // doubled by the node's scale and counted from the node's position, (100, 50).
    EXPECT_NEAR(terrain->getHeight(100.0f + 2.0f * cell * (10.5f - 32.0f), 50.0f + 2.0f * cell * 8.0f),
                halfway * 3.0f * scaleY, 0.01f);
    // Each axis is clamped by itself. At x = -1000, z = 50 only x is outside: the column becomes 0
    // while the row stays 32, the node's own z. The last two points are outside both ways and land
    // on corners.
    const struct
    {
        float x, z;
        unsigned int gridX, gridZ;
    } outside[] = {{-1000.0f, 50.0f, 0, 32}, {1000.0f, 50.0f, 64, 32}, {100.0f, 1000.0f, 32, 64},
                   {1000.0f, -1000.0f, 64, 0}, {-1000.0f, 1000.0f, 0, 64}};
    for (const auto& point : outside)
    {
        EXPECT_NEAR(terrain->getHeight(point.x, point.z),
                    TerrainFiles::height8(point.gridX, point.gridZ) / 255.0f * 3.0f * scaleY, 0.01f)
            << point.x << ", " << point.z;
    }

    // Moving the node again is seen at once.
    node->setTranslation(0.0f, 0.0f, 0.0f);
    node->setScale(1.0f);
    EXPECT_NEAR(terrain->getHeight(0.0f, 0.0f), centre * scaleY, 0.01f);
}

TEST_F(TerrainTest, FlagsChangeOnlyAsAWhole)
{
    struct Row
    {
        // May hold several bits at once, which is what the rows are about; hence the casts to
        // Terrain::Flags below.
        unsigned int flag;
        bool on;
        unsigned int before, after;
    };
    const unsigned int debug = Terrain::DEBUG_PATCHES, culling = Terrain::FRUSTUM_CULLING,
                       detail = Terrain::LEVEL_OF_DETAIL;
    // For example, culling and debug switched on while culling is set already: the whole call is
    // dropped and debug stays off. From detail alone neither of the two is set, so both are added.
    const Row rows[] = {
        // On: nothing when any bit is set already.
        {culling | debug, true, culling | detail, culling | detail},
        {debug, true, culling | detail, debug | culling | detail},
        {culling | debug, true, detail, debug | culling | detail},
        // Off: nothing unless every bit is set.
        {debug, false, culling | detail, culling | detail},
        {culling | debug, false, culling | detail, culling | detail},
        {culling | detail, false, culling | detail, 0},
        {debug | culling, false, debug | culling | detail, detail},
    };
    Terrain* terrain = keep(Terrain::create(field(3, 3)));
    ASSERT_NE(terrain, nullptr);
    // Asks for one flag at a time and puts the mask together again, so that the answer doesn't
    // depend on how a mask of several bits is tested.
    auto flags = [terrain, debug, culling, detail]() {
        unsigned int set = 0;
        for (unsigned int flag : {debug, culling, detail})
            set |= terrain->isFlagSet(static_cast<Terrain::Flags>(flag)) ? flag : 0;
        return set;
    };
    // All rows share one terrain, so each first restores its starting flags. That is done bit by
    // bit: for a single bit, "any set" and "every one set" are the same, and the rule under test
    // can't get in the way.
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.flag << (row.on ? " on" : " off") << " from " << row.before);
        // Bring the terrain to the starting flags.
        for (unsigned int flag : {debug, culling, detail})
            terrain->setFlag(static_cast<Terrain::Flags>(flag), (row.before & flag) != 0);
        ASSERT_EQ(flags(), row.before);
        terrain->setFlag(static_cast<Terrain::Flags>(row.flag), row.on);
        EXPECT_EQ(flags(), row.after);
    }
}

TEST_F(TerrainTest, LayersTakeTheNextIndexAndTheirBlendChannel)
{
    // In the order written, the layers get the indexes 5, 6, 1, 2, 3 and 4: one without an index
    // takes the one after the layer before it, not after the largest so far. The channels read g
    // as 1, alpha as 3, Blue as 2 in spite of its capital, the digit 1 as 1, and the unknown x as
    // 0.
    Terrain* terrain = load("terrain\n{\nheightmap = heights.png\n"
                            "layer\n{\nindex = 5\ntexture\n{\npath = red.png\n}\n}\n"
                            "layer\n{\ntexture\n{\npath = blue.png\nrepeat = 2, 3\n}\nblend\n{\npath = halves.png\n"
                            "channel = g\n}\n}\n"
                            "layer\n{\nindex = 1\ntexture\n{\npath = red.png\n}\nblend\n{\npath = halves.png\n"
                            "channel = alpha\n}\n}\n"
                            "layer\n{\ntexture\n{\npath = red.png\n}\nblend\n{\npath = halves.png\nchannel = x\n}\n}\n"
                            "layer\n{\ntexture\n{\npath = red.png\n}\nblend\n{\npath = halves.png\nchannel = Blue\n}\n}\n"
                            "layer\n{\ntexture\n{\npath = red.png\n}\nblend\n{\npath = halves.png\nchannel = 1\n}\n}\n"
                            "}\n");
    ASSERT_NE(terrain, nullptr);
    const std::vector<TerrainPatch::Layer> layers = TerrainPatchAccess::layers(terrain->getPatch(0));
    ASSERT_EQ(layers.size(), 6u);
    // In index order: 1, 2, 3, 4, 5, 6.
    const struct
    {
        int index;
        int channel;
    } expected[] = {{1, 3}, {2, 0}, {3, 2}, {4, 1}, {5, 0}, {6, 1}};
    for (size_t i = 0; i < layers.size(); ++i)
    {
        EXPECT_EQ(layers[i].index, expected[i].index) << i;
        // Without a blend map the channel means nothing, so the 0 listed for index 5 is not
        // compared.
        if (layers[i].blendIndex >= 0)
        {
            EXPECT_EQ(layers[i].blendChannel, expected[i].channel) << i;
        }
    }
    EXPECT_EQ(layers[4].blendIndex, -1) << "index 5 has no blend map";
    // Index 6 is the blue layer, second in the text and last in index order; it alone gives a
    // repeat.
    EXPECT_EQ(layers[5].textureRepeat, Vector2(2.0f, 3.0f));
    EXPECT_EQ(layers[0].textureRepeat, Vector2(1.0f, 1.0f));
}

// A layer without an index after one at INT_MAX has no index to take: it is
// refused with the layer warning, and the terrain keeps the others.
TEST_F(TerrainTest, ALayerPastTheLargestIndexIsRefused)
{
    LogCapture log;
    Terrain* terrain = load("terrain\n{\nheightmap = heights.png\n"
                            "layer\n{\nindex = 2147483647\ntexture\n{\npath = red.png\n}\n}\n"
                            "layer\n{\ntexture\n{\npath = blue.png\n}\n}\n"
                            "}\n");
    ASSERT_NE(terrain, nullptr);
    const std::vector<TerrainPatch::Layer> layers = TerrainPatchAccess::layers(terrain->getPatch(0));
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0].index, 2147483647);
    const Strings warnings = log.warnings();
    ASSERT_EQ(warnings.size(), 1u) << log.text();
    // Searching backwards from position 0 can match only at the start, so this checks the
    // beginning of the text. The path that follows is looked for by its file name alone.
    EXPECT_EQ(warnings[0].rfind("create -- Failed to load terrain layer: ", 0), 0u) << warnings[0];
    EXPECT_NE(warnings[0].find("blue.png"), std::string::npos) << warnings[0];
}

// The default material blends eight layers: a ninth is warned of, once per terrain.
TEST_F(TerrainTest, ANinthLayerOfTheDefaultMaterialIsWarnedOfOnce)
{
    Terrain* terrain = keep(Terrain::create(definition.c_str()));
    ASSERT_NE(terrain, nullptr);
    // The limit of eight is checked for the default material, so the rest of the test means
    // something only with that one.
    ASSERT_STREQ(terrain->getMaterialPath(), Terrain::DEFAULT_MATERIAL_PATH);
    const size_t given = TerrainPatchAccess::layers(terrain->getPatch(0)).size();
    LogCapture log;
    // Fills the patch up to the limit without passing it. index - 10 is the number added so far:
    // with two layers from the definition, indexes 10 to 15 are added and the loop stops at eight.
    // None of these may warn.
    for (int index = 10; given + static_cast<size_t>(index - 10) < Terrain::DEFAULT_MATERIAL_LAYERS; ++index)
        EXPECT_TRUE(terrain->addLayer(index, pathOf("red.png").c_str()));
    EXPECT_EQ(log.warnings(), Strings{});
    // This is the ninth layer and brings the warning; the tenth adds no second one. Both calls
    // still succeed.
    EXPECT_TRUE(terrain->addLayer(100, pathOf("red.png").c_str()));
    EXPECT_TRUE(terrain->addLayer(101, pathOf("red.png").c_str()));
    EXPECT_EQ(log.warnings(),
              Strings{"addLayer -- A terrain patch has 9 layers; the default terrain material draws the first 8 and "
                      "ignores the rest."});
}

TEST_F(TerrainTest, LayersCanBeLimitedToPatchRowsAndColumns)
{
    Terrain* terrain = keep(Terrain::create(definition.c_str()));
    ASSERT_NE(terrain, nullptr);
    ASSERT_EQ(terrain->getPatchCount(), 16u);
    // The last two arguments are the row and the column, and -1 stands for all of them: first the
    // whole of row 2, then the whole of column 3, then the single patch (1, 1).
    EXPECT_TRUE(terrain->addLayer(7, pathOf("red.png").c_str(), Vector2::one(), nullptr, 0, 2, -1));
    EXPECT_TRUE(terrain->addLayer(8, pathOf("red.png").c_str(), Vector2::one(), nullptr, 0, -1, 3));
    EXPECT_TRUE(terrain->addLayer(9, pathOf("red.png").c_str(), Vector2::one(), nullptr, 0, 1, 1));
    EXPECT_TRUE(terrain->addLayer(9, pathOf("red.png").c_str(), Vector2::one(), nullptr, 0, 9, 9)) << "none matched";
    for (unsigned int i = 0; i < 16; ++i)
    {
        const unsigned int row = i / 4, column = i % 4;
        // Two layers come from the definition, and each condition that holds adds one. Patch 11 is
        // row 2, column 3 and has 4; patch 5 is row 1, column 1 and has 3.
        size_t count = 2 + (row == 2) + (column == 3) + (row == 1 && column == 1);
        EXPECT_EQ(TerrainPatchAccess::layers(terrain->getPatch(i)).size(), count) << i;
    }
    LogCapture log;
    EXPECT_FALSE(terrain->addLayer(10, nullptr));
    EXPECT_FALSE(terrain->addLayer(10, pathOf("absent.png").c_str(), Vector2::one(), nullptr, 0, 0, 0));
    // Patch 0 is the one the failed call was aimed at: a texture that doesn't load must not leave
    // half a layer behind.
    EXPECT_EQ(TerrainPatchAccess::layers(terrain->getPatch(0)).size(), 2u);
}

// A layer or normal map that cannot be loaded costs only itself.
TEST_F(TerrainTest, BrokenLayersAndNormalMapsLeaveTheTerrain)
{
    LogCapture log;
    Terrain* terrain = load("terrain\n{\nheightmap = heights.png\nnormalMap = absent.png\n"
                            "layer\n{\ntexture\n{\npath = absent.png\n}\n}\n"
                            "layer\n{\nblend\n{\npath = halves.png\n}\n}\n"
                            "layer\n{\ntexture\n{\npath = red.png\n}\nblend\n{\npath = absent.png\n}\n}\n"
                            "}\n");
    ASSERT_NE(terrain, nullptr);
    const Strings warnings = log.warnings();
    // Searched for rather than compared as a list, since the failed loads may log warnings of
    // their own in between.
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), "create -- Failed to load terrain layer: absent.png"),
              warnings.end())
        << log.text();
    // The second layer has no texture and so no path to name: its warning ends after the colon.
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), "create -- Failed to load terrain layer: "),
              warnings.end())
        << log.text();
    EXPECT_EQ(terrain->getNormalMap(), nullptr);
    const std::vector<TerrainPatch::Layer> layers = TerrainPatchAccess::layers(terrain->getPatch(0));
    ASSERT_EQ(layers.size(), 1u);
    // The two refused layers used up indexes 0 and 1, so the one that is left keeps index 2. Its
    // texture loaded and only its blend map is missing, which leaves it drawn without one.
    EXPECT_EQ(layers[0].index, 2);
    EXPECT_EQ(layers[0].blendIndex, -1);
}

TEST_F(TerrainTest, DetailLevelsAreLimited)
{
    struct Row
    {
        const char* levels;
        unsigned int count;
        Strings warnings;
    };
    // Counts below 1 are raised to 1 without a word, while those above 16 are cut to 16 with a
    // warning that gives the number asked for. 16 itself is allowed and quiet.
    const Row rows[] = {
        {"-2", 1, {}},
        {"0", 1, {}},
        {"4", 4, {}},
        {"16", 16, {}},
        {"17", 16, {"create -- Terrain of 17 levels of detail exceeds the limit of 16; 16 are built."}},
        {"1000000", 16, {"create -- Terrain of 1000000 levels of detail exceeds the limit of 16; 16 are built."}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.levels);
        LogCapture log;
        Terrain* terrain = load(std::string("terrain\n{\nheightmap = heights.png\ndetailLevels = ") + row.levels +
                                "\n}\n");
        ASSERT_NE(terrain, nullptr);
        EXPECT_EQ(log.warnings(), row.warnings);
        EXPECT_EQ(terrain->getPatch(0)->getMaterialCount(), row.count);
    }

    LogCapture log;
    // The height-field form takes the number of levels as its last argument here and keeps the
    // same limit, with the same warning.
    Terrain* terrain = keep(Terrain::create(field(5, 5), Vector3::one(), 4, 100));
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(log.warnings(),
              Strings{"create -- Terrain of 100 levels of detail exceeds the limit of 16; 16 are built."});
    EXPECT_EQ(terrain->getPatch(0)->getMaterialCount(), 16u);
}
