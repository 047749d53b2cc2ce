// Layer data: XML, CSV and base64 (plain, zlib, gzip) into cells.
#include "TmxMap.h"
#include "TmxTestSupport.h"
#include "TmxUtil.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace
{

using namespace Tmx;
using tmxtest::gidBytes;
using tmxtest::layer;
using tmxtest::tiledMap;
using tmxtest::tileset;

// The top three bits of a gid hold its flips and the low 29 bits the gid itself, so 0x80000005 is
// gid 5 flipped horizontally.
const uint32_t H = 0x80000000u;
const uint32_t V = 0x40000000u;
const uint32_t D = 0x20000000u;

// Tiled's layout of base64 text: a line break and indentation on both sides.
std::string base64Text(const std::string& bytes)
{
    return "\n   " + base64Encode(bytes.data(), bytes.size()) + "\n  ";
}

// Puts a comma after every gid but the last and a line break after each full row: 1, 2, 3, 0 at
// width 2 become the lines "1,2," and "3,0". The test for the last gid comes first, so it gets no
// comma even though it also closes a row.
std::string csvText(const std::vector<uint32_t>& gids, int width)
{
    std::string text = "\n";
    for (size_t i = 0; i < gids.size(); ++i)
        text += std::to_string(gids[i]) + (i + 1 == gids.size() ? "\n" : (i + 1) % width == 0 ? ",\n" : ",");
    return text;
}

// Prints the whole 32-bit value in decimal, so flip bits travel inside the gid attribute as they
// do in CSV.
std::string xmlText(const std::vector<uint32_t>& gids)
{
    std::string text = "\n";
    for (uint32_t gid : gids)
        text += "   <tile gid=\"" + std::to_string(gid) + "\"/>\n";
    return text + "  ";
}

// Parses a map text and picks its first layer. The map sits beside the pointer so that it lives as
// long as the layer is read. The tests that use it check the pointer for null first.
struct ParsedLayer
{
    TmxMap map;
    const TmxLayer* layer = nullptr;

    explicit ParsedLayer(const std::string& text)
    {
        map.parseText(text);
        // Fetched without looking at the error code, since the test of an unknown compression
        // reads the layer that a failed parse left behind.
        layer = map.getLayer(0);
    }
};

// The values fill a row before moving down: at width 2 the third value, 3, belongs at x 0, y 1.
TEST(TmxLayerData, CsvFillsTheCellsRowMajor)
{
    ParsedLayer parsed(tiledMap(tileset(1) + layer(" encoding=\"csv\"", "\n1,2,\n3,0\n")));
    ASSERT_EQ(parsed.map.getErrorCode(), 0) << parsed.map.getErrorText();
    ASSERT_NE(parsed.layer, nullptr);
    EXPECT_EQ(parsed.layer->getEncoding(), TMX_DATA_CSV);
    // The id is the gid less the tileset's first gid, so gid 3 over first gid 1 has id 2. Gid 0 is
    // an empty cell, with tileset -1 and id 0.
    const struct
    {
        int x, y;
        unsigned gid;
        int tilesetIndex;
        unsigned id;
    } cells[] = {{0, 0, 1, 0, 0}, {1, 0, 2, 0, 1}, {0, 1, 3, 0, 2}, {1, 1, 0, -1, 0}};
    for (const auto& expected : cells)
    {
        const std::optional<TmxCell> cell = parsed.layer->getCell(expected.x, expected.y);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->gid, expected.gid);
        EXPECT_EQ(cell->tilesetIndex, expected.tilesetIndex);
        EXPECT_EQ(cell->id, expected.id);
    }
    // Taken as a flat index, (2, 0) would be index 2, the cell at (0, 1); x therefore has to be
    // checked against the width on its own.
    EXPECT_FALSE(parsed.layer->getCell(2, 0));
    EXPECT_FALSE(parsed.layer->getCell(0, -1));
}

TEST(TmxLayerData, Base64GidsAreLittleEndianWithFlipBits)
{
    // 01 00 00 00 05 00 00 80: gid 1, then gid 5 flipped horizontally.
    const std::string bytes("\x01\x00\x00\x00\x05\x00\x00\x80", 8);
    ParsedLayer parsed(tiledMap(tileset(1) + tileset(5, "props") + layer(" encoding=\"base64\"", base64Text(bytes), 2, 1)));
    ASSERT_NE(parsed.layer, nullptr);
    const TmxCell first = parsed.layer->getCell(size_t(0));
    EXPECT_EQ(first.gid, 1u);
    EXPECT_EQ(first.tilesetIndex, 0);
    EXPECT_FALSE(first.flippedHorizontally);
    const TmxCell second = parsed.layer->getCell(size_t(1));
    // The cell keeps the gid with its flip bits, while the tileset is found without them: 5
    // reaches the second tileset, whose first gid is 5, and the id is 5 - 5 = 0.
    EXPECT_EQ(second.gid, 5u | H);
    EXPECT_EQ(second.tilesetIndex, 1);
    EXPECT_EQ(second.id, 0u);
    EXPECT_TRUE(second.flippedHorizontally);
    EXPECT_FALSE(second.flippedVertically);
    EXPECT_FALSE(second.flippedDiagonally);
}

// Sends one list of gids through all five forms of layer data, so a decoder that loses a flip bit,
// an order or an empty cell differs from the expected values in its own row.
TEST(TmxLayerData, EveryEncodingGivesTheSameCells)
{
    const int width = 4;
    // Twelve gids for 4 x 3 cells: both tilesets, each flip bit alone, all three together, and an
    // empty cell between filled ones.
    const std::vector<uint32_t> gids = {1, 2, 3, 4, 5 | H, 6 | V, 7 | D, 8 | H | V | D, 0, 4, 5, 8};
    const std::string bytes = gidBytes(gids);
    const struct
    {
        const char* name;
        std::string attributes;
        std::string text;
        TmxDataEncoding encoding;
        TmxDataCompression compression;
    } rows[] = {
        {"xml", "", xmlText(gids), TMX_DATA_XML, TMX_UNCOMPRESSED},
        {"csv", " encoding=\"csv\"", csvText(gids, width), TMX_DATA_CSV, TMX_UNCOMPRESSED},
        {"base64", " encoding=\"base64\"", base64Text(bytes), TMX_DATA_BASE64, TMX_UNCOMPRESSED},
        {"zlib", " encoding=\"base64\" compression=\"zlib\"", base64Text(tmxtest::zlibBytes(bytes)), TMX_DATA_BASE64,
         TMX_ZLIB},
        {"gzip", " encoding=\"base64\" compression=\"gzip\"", base64Text(tmxtest::gzipBytes(bytes)), TMX_DATA_BASE64,
         TMX_GZIP},
    };
    for (const auto& row : rows)
    {
        // Names the row in a failure message, since all rows share the assertions below.
        SCOPED_TRACE(row.name);
        ParsedLayer parsed(tiledMap(tileset(1) + tileset(5, "props") + layer(row.attributes, row.text, width, 3)));
        ASSERT_EQ(parsed.map.getErrorCode(), 0) << parsed.map.getErrorText();
        ASSERT_NE(parsed.layer, nullptr);
        EXPECT_EQ(parsed.layer->getEncoding(), row.encoding);
        EXPECT_EQ(parsed.layer->getCompression(), row.compression);
        ASSERT_EQ(parsed.layer->getCellCount(), gids.size());
        for (size_t i = 0; i < gids.size(); ++i)
        {
            const TmxCell cell = parsed.layer->getCell(i);
            const uint32_t masked = gids[i] & 0x1fffffffu;
            // Gids 1 to 4 belong to the first tileset and those from 5 to the second. For 6 | V
            // the masked gid is 6, which gives tileset 1 and id 6 - 5 = 1.
            const int tilesetIndex = masked == 0 ? -1 : masked < 5 ? 0 : 1;
            EXPECT_EQ(cell.gid, gids[i]) << "cell " << i;
            EXPECT_EQ(cell.tilesetIndex, tilesetIndex) << "cell " << i;
            EXPECT_EQ(cell.id, tilesetIndex < 0 ? 0u : masked - (tilesetIndex == 0 ? 1u : 5u)) << "cell " << i;
            EXPECT_EQ(cell.flippedHorizontally, (gids[i] & H) != 0) << "cell " << i;
            EXPECT_EQ(cell.flippedVertically, (gids[i] & V) != 0) << "cell " << i;
            EXPECT_EQ(cell.flippedDiagonally, (gids[i] & D) != 0) << "cell " << i;
        }
    }
}

// A cell's tileset is the last of those read before its layer whose first
// gid the cell's gid (without its flip bits) reaches, however the first gids
// are ordered, repeated or overlapping: against a walk of the list from its end.
TEST(TmxLayerData, ACellsTilesetIsTheLastBeforeItsLayerThatItsGidReaches)
{
    // The fixed seed builds the same maps on each run, so a failing round can be repeated.
    std::mt19937 random(11);
    const uint32_t flips[] = {0, H, V | D};
    for (int round = 0; round < 60; ++round)
    {
        std::vector<int> firstGids;
        std::vector<size_t> before; // the tilesets before each layer
        std::vector<std::vector<uint32_t>> layerGids;
        std::string children;
        const int count = 1 + static_cast<int>(random() % 40);
        // Goes one step past the last tileset: the step at t == count adds a layer but no tileset,
        // so each map has at least one layer, and its last layer follows all the tilesets.
        for (int t = 0; t <= count; ++t)
        {
            // About one step in four puts a layer between tilesets. It is added ahead of tileset
            // t, so its entry in before equals t; a layer at step 0 has no tileset to find.
            if (random() % 4 == 0 || t == count)
            {
                std::vector<uint32_t> gids(16);
                for (uint32_t& g : gids)
                    g = static_cast<uint32_t>(random() % 64) | flips[random() % 3];
                before.push_back(firstGids.size());
                layerGids.push_back(gids);
                children += layer(" encoding=\"csv\"", csvText(gids, 4), 4, 4);
            }
            if (t < count)
            {
                // First gids run from -3 to 52 in no order and may repeat, while the gids in the
                // cells run from 0 to 63. A first gid of 0 or less is reached even by gid 0.
                firstGids.push_back(static_cast<int>(random() % 56) - 3);
                children += tileset(firstGids.back(), "t" + std::to_string(t));
            }
        }
        TmxMap map;
        map.parseText(tiledMap(children, 4, 4));
        ASSERT_EQ(map.getErrorCode(), 0) << map.getErrorText();
        ASSERT_EQ(map.getNumLayers(), static_cast<int>(layerGids.size()));
        // The walk: the last of the first k first gids at most masked.
        const auto walk = [&firstGids](uint32_t masked, size_t k) {
            // The test reads i before lowering it, so k = 0 runs no step and the body sees k - 1
            // down to 0. With first gids 1, 5, 3 and masked 4, index 2 is tried first and wins,
            // although index 0 would fit too.
            for (size_t i = k; i-- > 0;)
            {
                // Compared as signed numbers: as unsigned, a first gid of -3 would become a huge
                // value that no gid here reaches.
                if (firstGids[i] <= static_cast<int>(masked))
                    return static_cast<int>(i);
            }
            return -1;
        };
        for (size_t l = 0; l < layerGids.size(); ++l)
        {
            for (size_t i = 0; i < layerGids[l].size(); ++i)
            {
                const uint32_t masked = layerGids[l][i] & 0x1fffffffu;
                // The map is complete by now, but a cell may only name a tileset that stood before
                // its layer, hence the limit before[l].
                const int expected = walk(masked, before[l]);
                const TmxCell cell = map.getLayer(static_cast<int>(l))->getCell(i);
                ASSERT_EQ(cell.tilesetIndex, expected) << "round " << round << ", layer " << l << ", cell " << i;
                // Without a tileset the id is the gid less its flip bits. With a negative first
                // gid the unsigned subtraction wraps to the right sum: gid 2 over first gid -3
                // gives id 5.
                EXPECT_EQ(cell.id, expected < 0 ? masked : masked - static_cast<uint32_t>(firstGids[expected]));
            }
        }
        // Asked directly, the map searches all its tilesets. Setting H makes the argument a
        // negative int, so the search has to drop the flip bits before it compares.
        for (uint32_t masked = 0; masked < 64; ++masked)
            ASSERT_EQ(map.findTilesetIndex(static_cast<int>(masked | H)), walk(masked, firstGids.size())) << masked;
    }
}

// 400 tilesets and a 1000 x 1000 layer going through all their tiles (about
// 100 KB): every cell is read, each finding its tileset without a walk of the list.
TEST(TmxLayerData, EveryCellOfAMapOfManyTilesetsIsRead)
{
    const int tilesets = 400;
    const int side = 1000;
    TmxMap map;
    map.parseText(tmxtest::manyTilesetsMap(tilesets, side, side));
    ASSERT_EQ(map.getErrorCode(), 0) << map.getErrorText();
    ASSERT_EQ(map.getNumTilesets(), tilesets);
    const TmxLayer* layer = map.getLayer(0);
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->getCellCount(), static_cast<size_t>(side) * side);
    // Mismatches are counted instead of asserted cell by cell, so a broken search gives one
    // message and not up to a million.
    size_t wrong = 0;
    size_t firstWrong = 0;
    for (size_t i = 0; i < layer->getCellCount(); ++i)
    {
        const TmxCell cell = layer->getCell(i);
        // Each tileset covers four gids, starting from 1: gid 7 is tile 6, which is tileset 6 / 4
        // = 1 and id 6 % 4 = 2.
        const uint32_t tile = tmxtest::manyTilesetsGid(i, tilesets) - 1;
        // The count is 0 only at the first mismatch, so firstWrong is set there and keeps its
        // value while later ones just raise the count.
        if (cell.tilesetIndex != static_cast<int>(tile / 4) || cell.id != tile % 4)
            firstWrong = wrong++ ? firstWrong : i;
    }
    EXPECT_EQ(wrong, 0u) << "first at cell " << firstWrong;
}

// Each row decodes into a 2 x 2 layer over a tileset at gid 1. A cell the data
// never reached keeps tileset 0 and gid 0; a decoded gid 0 has tileset -1.
struct Cell
{
    unsigned gid;
    int tilesetIndex;
};
// Differs from a decoded gid 0 only in its tileset, 0 instead of -1; that is how the rows tell a
// cell that was skipped from one that was read as empty.
const Cell UNTOUCHED = {0, 0};
// The cell expected for a value that was decoded: 3 gives tileset 0, and 0 gives tileset -1.
Cell gid(unsigned value)
{
    return {value, value == 0 ? -1 : 0};
}

// The layer takes four gids, or 16 bytes, and the rows offer fewer, more or damaged ones. Surplus
// gids are dropped and missing ones leave their cells untouched.
TEST(TmxLayerData, ShortLongAndBrokenDataNeverReadPastWhatWasDecoded)
{
    const std::string four = gidBytes({1, 2, 3, 4});
    const std::string six = gidBytes({1, 2, 3, 4, 5, 6});
    const std::string two = gidBytes({1, 2});
    const std::string gzipFour = tmxtest::gzipBytes(four);
    // The last byte of each stream's trailer (zlib: its checksum; gzip: its length) changed.
    std::string zlibSixDamagedTrailer = tmxtest::zlibBytes(six);
    // XOR with a value other than 0 changes the byte whatever it was, so the trailer is sure to be
    // wrong.
    zlibSixDamagedTrailer.back() ^= 0x5a;
    std::string gzipSixDamagedTrailer = tmxtest::gzipBytes(six);
    gzipSixDamagedTrailer.back() ^= 0x5a;
    // In CSV an empty piece takes no cell, but "x" takes one as gid 0. Six bytes of base64 hold
    // one whole gid and half of the next, which is dropped. Zlib data is read until the cells are
    // full, so a bad trailer or extra bytes do no harm. Gzip data counts only as a whole: extra
    // bytes, a wrong length or the loss of its eight trailer bytes leave all four cells untouched.
    const struct
    {
        const char* name;
        std::string attributes;
        std::string text;
        std::vector<Cell> cells;
    } rows[] = {
        {"csv short", " encoding=\"csv\"", "\n1,2,3\n", {gid(1), gid(2), gid(3), UNTOUCHED}},
        {"csv empty pieces are skipped", " encoding=\"csv\"", "1,,2,", {gid(1), gid(2), UNTOUCHED, UNTOUCHED}},
        {"csv long", " encoding=\"csv\"", "1,2,3,4,5,6", {gid(1), gid(2), gid(3), gid(4)}},
        {"csv non-number is gid 0", " encoding=\"csv\"", "1,x,3,4", {gid(1), gid(0), gid(3), gid(4)}},
        {"csv without text", " encoding=\"csv\"", "", {UNTOUCHED, UNTOUCHED, UNTOUCHED, UNTOUCHED}},
        {"xml short", "", xmlText({1, 2}), {gid(1), gid(2), UNTOUCHED, UNTOUCHED}},
        {"xml long", "", xmlText({1, 2, 3, 4, 5, 6}), {gid(1), gid(2), gid(3), gid(4)}},
        {"xml tile without gid", "", "<tile/><tile gid=\"abc\"/><tile gid=\"3\"/>", {gid(0), gid(0), gid(3), UNTOUCHED}},
        {"base64 short", " encoding=\"base64\"", base64Text(two), {gid(1), gid(2), UNTOUCHED, UNTOUCHED}},
        {"base64 half a gid", " encoding=\"base64\"", base64Text(four.substr(0, 6)), {gid(1), UNTOUCHED, UNTOUCHED, UNTOUCHED}},
        {"base64 long", " encoding=\"base64\"", base64Text(six), {gid(1), gid(2), gid(3), gid(4)}},
        {"base64 without text", " encoding=\"base64\"", "", {UNTOUCHED, UNTOUCHED, UNTOUCHED, UNTOUCHED}},
        {"zlib short", " encoding=\"base64\" compression=\"zlib\"", base64Text(tmxtest::zlibBytes(two)),
         {gid(1), gid(2), UNTOUCHED, UNTOUCHED}},
        {"zlib long", " encoding=\"base64\" compression=\"zlib\"", base64Text(tmxtest::zlibBytes(six)),
         {gid(1), gid(2), gid(3), gid(4)}},
        {"zlib damaged", " encoding=\"base64\" compression=\"zlib\"", base64Text("not zlib at all"),
         {UNTOUCHED, UNTOUCHED, UNTOUCHED, UNTOUCHED}},
        {"zlib cut short", " encoding=\"base64\" compression=\"zlib\"",
         base64Text(tmxtest::zlibBytes(four).substr(0, 6)), {UNTOUCHED, UNTOUCHED, UNTOUCHED, UNTOUCHED}},
        {"zlib with trailing bytes", " encoding=\"base64\" compression=\"zlib\"",
         base64Text(tmxtest::zlibBytes(four) + "\x01\x02"), {gid(1), gid(2), gid(3), gid(4)}},
        // Read only as far as the cells need: what lies past them is never looked at.
        {"zlib damaged past its cells", " encoding=\"base64\" compression=\"zlib\"", base64Text(zlibSixDamagedTrailer),
         {gid(1), gid(2), gid(3), gid(4)}},
        {"gzip short", " encoding=\"base64\" compression=\"gzip\"", base64Text(tmxtest::gzipBytes(two)),
         {gid(1), gid(2), UNTOUCHED, UNTOUCHED}},
        {"gzip long", " encoding=\"base64\" compression=\"gzip\"", base64Text(tmxtest::gzipBytes(six)),
         {gid(1), gid(2), gid(3), gid(4)}},
        {"gzip with trailing bytes", " encoding=\"base64\" compression=\"gzip\"", base64Text(gzipFour + "\x01\x02"),
         {UNTOUCHED, UNTOUCHED, UNTOUCHED, UNTOUCHED}},
        {"gzip without its end marker", " encoding=\"base64\" compression=\"gzip\"",
         base64Text(gzipFour.substr(0, gzipFour.size() - 8)), {UNTOUCHED, UNTOUCHED, UNTOUCHED, UNTOUCHED}},
        {"gzip damaged past its cells", " encoding=\"base64\" compression=\"gzip\"", base64Text(gzipSixDamagedTrailer),
         {UNTOUCHED, UNTOUCHED, UNTOUCHED, UNTOUCHED}},
        {"capital B is not base64", " encoding=\"Base64\"", base64Text(four), {UNTOUCHED, UNTOUCHED, UNTOUCHED, UNTOUCHED}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        ParsedLayer parsed(tiledMap(tileset(1) + layer(row.attributes, row.text)));
        // Not even damaged data is a parse error in these rows; it shows only in the cells.
        ASSERT_EQ(parsed.map.getErrorCode(), 0) << parsed.map.getErrorText();
        ASSERT_NE(parsed.layer, nullptr);
        // Fatal when it fails, because the loop below reads four cells by index.
        ASSERT_EQ(parsed.layer->getCellCount(), 4u);
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(parsed.layer->getCell(i).gid, row.cells[i].gid) << "cell " << i;
            EXPECT_EQ(parsed.layer->getCell(i).tilesetIndex, row.cells[i].tilesetIndex) << "cell " << i;
        }
    }
}

TEST(TmxLayerData, Base64TextIsTrimmedEvenWhenTinyXmlKeepsTheBlanks)
{
    // Condensing is a process-wide TinyXML switch that another user may turn off.
    struct KeepBlanks
    {
        KeepBlanks() { TiXmlBase::SetCondenseWhiteSpace(false); }
        // Done in a destructor so that the switch is restored even when a fatal assertion returns
        // early; later tests in the process would otherwise parse with blanks kept.
        ~KeepBlanks() { TiXmlBase::SetCondenseWhiteSpace(true); }
    } keepBlanks;
    const std::string bytes = gidBytes({1, 2, 3, 4});
    // Both the plain and the compressed path have to cope with the line breaks and blanks that
    // base64Text puts around the data.
    for (const std::string& attributes : {std::string(" encoding=\"base64\""),
                                          std::string(" encoding=\"base64\" compression=\"zlib\"")})
    {
        const std::string data = attributes.find("zlib") == std::string::npos ? bytes : tmxtest::zlibBytes(bytes);
        ParsedLayer parsed(tiledMap(tileset(1) + layer(attributes, base64Text(data))));
        ASSERT_NE(parsed.layer, nullptr);
        // The first and last cells are checked because the blanks stand on both sides of the text.
        EXPECT_EQ(parsed.layer->getCell(size_t(0)).gid, 1u) << attributes;
        EXPECT_EQ(parsed.layer->getCell(size_t(3)).gid, 4u) << attributes;
    }
}

// The encoding's name is matched with its case. "Base64" is not "base64", so the layer is read as
// tile elements and reports XML as its encoding.
TEST(TmxLayerData, CapitalBase64ReadsTileElements)
{
    ParsedLayer parsed(tiledMap(tileset(1) + layer(" encoding=\"Base64\"", xmlText({4, 3, 2, 1}))));
    ASSERT_NE(parsed.layer, nullptr);
    EXPECT_EQ(parsed.layer->getEncoding(), TMX_DATA_XML);
    EXPECT_EQ(parsed.layer->getCell(size_t(0)).gid, 4u);
    EXPECT_EQ(parsed.layer->getCell(size_t(3)).gid, 1u);
}

TEST(TmxLayerData, AnUnknownCompressionIsAnErrorAndTheLayerKeepsItsStartCells)
{
    // Tiled writes zstd too; reading its bytes as raw gids would give garbage.
    const std::string raw = gidBytes({1, 2, 3, 4});
    // The object group after the layer shows whether parsing went on: it would then be counted as
    // 1.
    ParsedLayer parsed(tiledMap(tileset(1) + layer(" encoding=\"base64\" compression=\"zstd\"", base64Text(raw)) +
                                " <objectgroup id=\"2\" name=\"Objects\"/>\n"));
    EXPECT_EQ(parsed.map.getErrorCode(), TMX_ERROR_XML);
    EXPECT_EQ(parsed.map.getErrorText(), "Layer 'Ground' uses the compression 'zstd'; known are 'zlib' and 'gzip'.");
    ASSERT_NE(parsed.layer, nullptr);
    // Tileset 0 with gid 0 marks cells that no data reached, so not one gid was taken from the raw
    // bytes.
    for (size_t i = 0; i < parsed.layer->getCellCount(); ++i)
    {
        EXPECT_EQ(parsed.layer->getCell(i).gid, 0u);
        EXPECT_EQ(parsed.layer->getCell(i).tilesetIndex, 0);
    }
    EXPECT_EQ(parsed.map.getNumObjectGroups(), 0) << "parsing stops at the first error";
}

TEST(TmxLayerData, ALayerWithoutDataKeepsItsStartCells)
{
    // The layer element has neither a data element nor a name. That is no error: the name reads as
    // empty, and 3 x 2 still gives six cells, the last at index 5.
    ParsedLayer parsed(tiledMap(tileset(1) + " <layer id=\"1\" width=\"3\" height=\"2\"/>\n"));
    ASSERT_EQ(parsed.map.getErrorCode(), 0);
    ASSERT_NE(parsed.layer, nullptr);
    EXPECT_EQ(parsed.layer->getName(), "");
    EXPECT_EQ(parsed.layer->getCellCount(), 6u);
    EXPECT_EQ(parsed.layer->getCell(size_t(5)).tilesetIndex, 0);

    // Without any tileset a cell no data reached still says tileset 0; a decoded gid says -1.
    ParsedLayer bare(tiledMap(layer(" encoding=\"csv\"", "0,1")));
    ASSERT_NE(bare.layer, nullptr);
    EXPECT_EQ(bare.map.getNumTilesets(), 0);
    // Two gids for four cells. Gid 0 is empty and gid 1 finds no tileset, so both say -1; with no
    // first gid to subtract, gid 1 keeps id 1. Cell 2 was never reached.
    EXPECT_EQ(bare.layer->getCell(size_t(0)).tilesetIndex, -1);
    EXPECT_EQ(bare.layer->getCell(size_t(1)).tilesetIndex, -1);
    EXPECT_EQ(bare.layer->getCell(size_t(1)).id, 1u);
    EXPECT_EQ(bare.layer->getCell(size_t(2)).tilesetIndex, 0);
}

}
