// The map model: files, errors, tilesets, layers, objects and properties.
#include "TmxMap.h"
#include "TmxTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace Tmx;
using tmxtest::tiledMap;
using tmxtest::tileset;

// The baseline for parseFile: one good file on disk, checked for error state, both halves of its
// name, the map's own attributes and its single tileset. The other tests of the map's content go
// through parseText instead, so this is the one that ties a successful read from disk to parsed
// values.
TEST(TmxMapFile, ReadsAWholeFileAndKeepsItsFolder)
{
    tmxtest::TempFolder folder;
    // The two numbers are the map's width and height in tiles. They differ from each other so that
    // a swap of the two getters would show.
    const std::string path = folder.write("level.tmx", tiledMap(tileset(1), 30, 20));
    TmxMap map;
    map.parseFile(path);
    EXPECT_EQ(map.getErrorCode(), 0) << map.getErrorText();
    EXPECT_EQ(map.getFileName(), path);
    // The folder comes back with its trailing slash, so a relative file name can be appended
    // directly.
    EXPECT_EQ(map.getFilePath(), folder.path() + "/");
    EXPECT_DOUBLE_EQ(map.getVersion(), 1.1);
    EXPECT_EQ(map.getWidth(), 30);
    EXPECT_EQ(map.getHeight(), 20);
    EXPECT_EQ(map.getTileWidth(), 32);
    EXPECT_EQ(map.getTileHeight(), 32);
    EXPECT_EQ(map.getNumTilesets(), 1);
}

// A file that cannot be read must leave a code, a fixed text and an empty map. An unopenable path
// and an unusable size have separate codes, so a caller can tell the two apart.
TEST(TmxMapFile, FilesThatCannotBeReadWholeRecordTheirError)
{
    tmxtest::TempFolder folder;
    const struct
    {
        const char* name;
        std::string path;
        uint16_t code;
        const char* text;
    } rows[] = {
        {"missing", folder.path() + "/none.tmx", TMX_ERROR_OPEN_FAILED, "Could not open the file."},
        {"empty", folder.write("empty.tmx", ""), TMX_ERROR_FILE_SIZE, "The size of the file is invalid."},
        // fopen takes a directory and ftell calls it huge; fread then gets nothing.
        {"a directory", folder.path(), TMX_ERROR_FILE_SIZE, "The size of the file is invalid."},
    };
    for (const auto& row : rows)
    {
        // Names the row in any failure message below, since the expectations inside the loop share
        // their source lines.
        SCOPED_TRACE(row.name);
        TmxMap map;
        map.parseFile(row.path);
        EXPECT_EQ(map.getErrorCode(), row.code);
        EXPECT_EQ(map.getErrorText(), row.text);
        EXPECT_EQ(map.getWidth(), 0);
        // One sum covers the three lists: counts do not go below zero, so a total of 0 means that
        // all three are empty.
        EXPECT_EQ(map.getNumTilesets() + map.getNumLayers() + map.getNumObjectGroups(), 0);
    }
}

TEST(TmxMapFile, AFileEndingInsideAUtf8SequenceIsReadNoFurther)
{
    // 65535 bytes once left the read buffer with room for a single terminator.
    tmxtest::TempFolder folder;
    // The byte order mark tells TinyXML that the text is UTF-8, the encoding in which it takes the
    // length of a character from its lead byte. The opened quote keeps the parser inside an
    // attribute value right up to the end of the file.
    const std::string start = "\xef\xbb\xbf<map name=\"";
    // The start is 14 bytes, so 65535 - 14 - 1 gives 65520 letters, and the final byte brings the
    // file to exactly 65535. That byte announces a four-byte sequence whose other three bytes are
    // absent, so a parser trusting it would step beyond the terminator.
    const std::string path = folder.write("cut.tmx", start + std::string(65535 - start.size() - 1, 'a') + "\xf0");
    TmxMap map;
    map.parseFile(path);
    EXPECT_EQ(map.getErrorCode(), TMX_ERROR_XML);
    EXPECT_EQ(map.getErrorText(), "Error parsing Element.");
}

// parseFile splits the name by text alone. The folder runs up to and including the last slash, as
// in "res/L1/L1Map.tmx" giving "res/L1/", and a bare name has an empty folder.
TEST(TmxMapFile, FilePathIsTheFolderPartOfTheName)
{
    const struct
    {
        const char* fileName;
        const char* filePath;
    } rows[] = {{"res/L1/L1Map.tmx", "res/L1/"}, {"map.tmx", ""}, {"/map.tmx", ""}, {"/res/map.tmx", "/res/"}};
    for (const auto& row : rows)
    {
        // Set before the file is opened, so a missing file shows it too.
        TmxMap map;
        map.parseFile(row.fileName);
        EXPECT_EQ(map.getFilePath(), row.filePath) << row.fileName;
    }
}

// Parser failures and exceeded limits share the code TMX_ERROR_XML, so the text is what separates
// them. The messages for layers over the budget quote the length of the map text, which is why
// those maps are built before the table and their size() is put into the expected string.
TEST(TmxMapText, MalformedMapsRecordTheFirstError)
{
    // With tiles of 1 x 1 the grid equals the image size, 2147483647 on both sides. Their product
    // does not fit in 32 bits, so the limit of 1048576 tiles has to be tested without a wrapped
    // multiplication, and before any tile is made.
    const std::string bigTileset = " <tileset firstgid=\"1\" name=\"huge\" tilewidth=\"1\" tileheight=\"1\">\n"
                                   "  <image source=\"huge.png\" width=\"2147483647\" height=\"2147483647\"/>\n"
                                   " </tileset>\n";
    // Small maps get the floor of the cell budget, 4194304 cells.
    const std::string big = tiledMap(" <layer name=\"Big\" width=\"8193\" height=\"8192\"/>\n");
    const std::string wrap = tiledMap(" <layer name=\"Wrap\" width=\"65536\" height=\"65536\"/>\n");
    // Layer B alone is 2048 x 2048 = 4194304 cells, exactly the whole budget. It is refused
    // because layer A has already used one cell, so this row fails if the budget is counted afresh
    // for B.
    const std::string shared =
        tiledMap(" <layer name=\"A\" width=\"1\" height=\"1\"/>\n <layer name=\"B\" width=\"2048\" height=\"2048\"/>\n");
    // 47 bytes that once made the reader build and fill a gigabyte of cells.
    const std::string tiny = "<map><layer width=\"8192\" height=\"8192\"/></map>\n";
    const struct
    {
        const char* name;
        std::string text;
        std::string errorText;
    } rows[] = {
        {"empty text", "", "Error document empty."},
        {"cut short", "<map version=\"1.10\"", "Error parsing Element."},
        {"no map element", "<?xml version=\"1.0\"?>\n<level width=\"2\"/>\n", "No map element."},
        {"past the cell budget", big,
         "Layer 'Big' has 8193 x 8192 cells; a map of " + std::to_string(big.size()) +
             " bytes holds at most 4194304 cells."},
        // 65536 x 65536 is 0 in 32 bits.
        {"a size that wraps in 32 bits", wrap,
         "Layer 'Wrap' has 65536 x 65536 cells; a map of " + std::to_string(wrap.size()) +
             " bytes holds at most 4194304 cells."},
        {"the budget is shared by all layers", shared,
         "Layer 'B' has 2048 x 2048 cells; a map of " + std::to_string(shared.size()) +
             " bytes holds at most 4194304 cells."},
        {"a tiny map with a huge layer", tiny,
         "Layer '' has 8192 x 8192 cells; a map of 47 bytes holds at most 4194304 cells."},
        {"negative size", tiledMap(" <layer name=\"Neg\" width=\"-1\" height=\"-1\"/>\n"),
         "Layer 'Neg' has a size of -1 x -1 tiles; a size cannot be negative."},
        {"absurd tile grid", tiledMap(bigTileset),
         "Tileset 'huge' cuts its image into 2147483647 x 2147483647 tiles; a map holds at most 1048576 tiles."},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A new map for each row keeps an error recorded by one row from passing for the result of
        // the next.
        TmxMap map;
        map.parseText(row.text);
        EXPECT_EQ(map.getErrorCode(), TMX_ERROR_XML);
        EXPECT_EQ(map.getErrorText(), row.errorText);
    }
}

// Above its floor the cell budget grows with the length of the text. The layer has 4096 x 2048 =
// 8388608 cells: 8128 bytes allow 8128 x 1032 = 8388096, which is 512 too few, while 8129 bytes
// allow 8389128.
TEST(TmxMapText, ALongerTextMayDeclareMoreCells)
{
    // 4096 x 2048 cells need 8129 bytes at 1032 cells a byte; the padding is a comment.
    const std::string layer = " <layer name=\"L\" width=\"4096\" height=\"2048\"/>\n";
    const std::string start = tiledMap(layer);
    for (size_t length : {size_t(8128), size_t(8129)})
    {
        SCOPED_TRACE(length);
        // The 7 is the comment's own markup, four characters to open it and three to close it. The
        // unpadded map must be shorter than length - 7, or the unsigned subtraction would wrap.
        const std::string text = start + "<!--" + std::string(length - start.size() - 7, '-') + "-->";
        // The boundary is a single byte wide, so the padding sum is checked before anything is
        // concluded from the parse.
        ASSERT_EQ(text.size(), length);
        TmxMap map;
        map.parseText(text);
        if (length == 8128)
        {
            EXPECT_EQ(map.getErrorText(), "Layer 'L' has 4096 x 2048 cells; a map of 8128 bytes holds at most 8388096 cells.");
            // The refused layer is not in the map, so the cell count below must not be reached for
            // this length.
            continue;
        }
        // Has to stop the test on failure: getLayer(0) would have no layer to return, and the next
        // line dereferences its result.
        ASSERT_EQ(map.getErrorCode(), 0) << map.getErrorText();
        EXPECT_EQ(map.getLayer(0)->getCellCount(), size_t(4096) * 2048);
    }
}

// The text's buffer goes on past its terminator with bytes of our choosing:
// what a reader that steps over the end would find there.
std::string withBytesPastTheEnd(const std::string& text, const std::string& beyond)
{
    // The terminator is added as a character of its own, so it stands at index text.size() with
    // the chosen bytes straight after it. After the resize that same index is where the string's
    // regular terminator belongs.
    std::string buffer = text + '\0' + beyond;
    // Shrinking keeps the buffer and the bytes past the new end.
    buffer.resize(text.size());
    // Returning the local by name lets it be moved or built in place. A real copy would take just
    // size() characters and lose the bytes this helper exists to plant.
    return buffer;
}

TEST(TmxMapText, TextEndingInsideAUtf8SequenceIsReadNoFurther)
{
    // TinyXML steps over a whole UTF-8 sequence at once, so a text cut inside one
    // would carry it past the terminator, where these bytes complete the map.
    const std::string start = "\xef\xbb\xbf<map name=\"Leve";
    // The lead bytes claim lengths of two, three and four, but one byte of the sequence is present
    // in each row. A reader that believes them lands one, two or three bytes beyond the
    // terminator.
    const struct
    {
        const char* name;
        std::string text;
    } rows[] = {
        {"a two-byte sequence", start + "\xc3"},
        {"a three-byte sequence", start + "\xe2"},
        {"19 bytes ending in a four-byte sequence", start + "\xf0"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        TmxMap map;
        // The closing text is doubled so that all three overshoots would complete the map.
        // Stepping two bytes from the lead byte lands on the first quote, three on the slash and
        // four on the angle bracket; in the last two cases the second quote and "/>" still follow.
        // An overrun would therefore parse cleanly and fail the expectations below.
        map.parseText(withBytesPastTheEnd(row.text, "\"/>\"/>"));
        EXPECT_EQ(map.getErrorCode(), TMX_ERROR_XML);
        EXPECT_EQ(map.getErrorText(), "Error parsing Element.");
    }
}

// Reading stops at the first refused layer. The tileset and layer A stay in the map, B is dropped,
// and the object group after B is not read even though nothing is wrong with it. A caller must
// check the error code, because a non-empty map does not mean a complete one.
TEST(TmxMapText, ARefusedLayerIsNotKeptButWhatCameBeforeIs)
{
    TmxMap map;
    // Layer B asks for 100000 x 100000 = 10000000000 cells, far past the budget of a text this
    // short.
    map.parseText(tiledMap(tileset(1) + " <layer name=\"A\" width=\"2\" height=\"2\"/>\n"
                                        " <layer name=\"B\" width=\"100000\" height=\"100000\"/>\n"
                                        " <objectgroup name=\"Objects\"/>\n"));
    EXPECT_EQ(map.getErrorCode(), TMX_ERROR_XML);
    EXPECT_EQ(map.getNumTilesets(), 1);
    ASSERT_EQ(map.getNumLayers(), 1);
    EXPECT_EQ(map.getLayer(0)->getName(), "A");
    EXPECT_EQ(map.getNumObjectGroups(), 0);
}

// The match is exact and case-sensitive. An unknown word such as "hexagonal", a capitalised
// "Isometric" and an absent attribute all give the orthogonal default without recording an error.
TEST(TmxMapText, OrientationNamesTheThreeKindsAndDefaultsToOrthogonal)
{
    const struct
    {
        const char* attribute;
        TmxOrientation orientation;
    } rows[] = {
        {" orientation=\"orthogonal\"", TMX_ORIENTATION_ORTHOGONAL},
        {" orientation=\"isometric\"", TMX_ORIENTATION_ISOMETRIC},
        {" orientation=\"staggered\"", TMX_ORIENTATION_STAGGERED},
        {" orientation=\"hexagonal\"", TMX_ORIENTATION_ORTHOGONAL},
        {" orientation=\"Isometric\"", TMX_ORIENTATION_ORTHOGONAL},
        {"", TMX_ORIENTATION_ORTHOGONAL},
    };
    for (const auto& row : rows)
    {
        TmxMap map;
        // The first literal is wrapped in std::string because two character pointers cannot be
        // joined with +. The attribute carries its own leading space, so the empty row still
        // yields well-formed markup.
        map.parseText(std::string("<map version=\"1.10\"") + row.attribute + " width=\"1\" height=\"1\"/>");
        EXPECT_EQ(map.getErrorCode(), 0) << row.attribute;
        EXPECT_EQ(map.getOrientation(), row.orientation) << row.attribute;
    }
}

// The z order is the position in the document among things that are drawn, counted across the
// three kinds from 0. The tileset and the properties between Objects and Top take no number, so
// Top gets 2. The id attributes start at 1 and play no part in it.
TEST(TmxMapText, LayersImageLayersAndObjectGroupsShareOneZOrder)
{
    TmxMap map;
    map.parseText(tiledMap(" <layer id=\"1\" name=\"Ground\" width=\"2\" height=\"2\"/>\n"
                           " <objectgroup id=\"2\" name=\"Objects\"/>\n" +
                           tileset(1) +
                           " <properties>\n  <property name=\"level\" value=\"1\"/>\n </properties>\n"
                           " <layer id=\"3\" name=\"Top\" width=\"2\" height=\"2\"/>\n"
                           " <imagelayer id=\"4\" name=\"Sky\"/>\n"));
    ASSERT_EQ(map.getErrorCode(), 0) << map.getErrorText();
    ASSERT_EQ(map.getNumLayers(), 2);
    EXPECT_EQ(map.getLayer(0)->getZOrder(), 0);
    EXPECT_EQ(map.getObjectGroup(0)->getZOrder(), 1);
    EXPECT_EQ(map.getLayer(1)->getZOrder(), 2);
    EXPECT_EQ(map.getImageLayer(0)->getZOrder(), 3);
    // With two layers, index 2 is the first one past the end. Indexes out of range on either side
    // give null, which lets callers probe without checking the count first.
    EXPECT_EQ(map.getLayer(2), nullptr);
    EXPECT_EQ(map.getLayer(-1), nullptr);
}

// A gid belongs to the last tileset whose first gid is not above it. The first gids here are 1 and
// 5, so 4 still falls in tileset 0 and 5 starts tileset 1. The top three bits carry flips and must
// be cleared before that comparison.
TEST(TmxMapText, FindTilesetMasksTheFlipBits)
{
    TmxMap map;
    map.parseText(tiledMap(tileset(1) + tileset(5, "props")));
    ASSERT_EQ(map.getNumTilesets(), 2);
    // Gid 0 means an empty cell and belongs to no tileset, hence -1. The last row is a flip bit
    // with nothing under it: masking leaves 0, so the answer is again -1. The field is unsigned
    // because gids with the highest bit set do not fit in a positive int.
    const struct
    {
        unsigned gid;
        int index;
    } rows[] = {
        {0, -1}, {1, 0}, {4, 0}, {5, 1}, {9, 1}, {5u | 0x80000000u, 1}, {5u | 0x40000000u | 0x20000000u, 1},
        {1u | 0xe0000000u, 0}, {0x80000000u, -1},
    };
    for (const auto& row : rows)
    {
        // The lookup takes a signed gid, so one with the highest bit set arrives as a negative
        // number. An implementation that rejected negative values before masking would fail these
        // rows.
        const int gid = static_cast<int>(row.gid);
        EXPECT_EQ(map.findTilesetIndex(gid), row.index) << std::hex << row.gid;
        // A flipped tile is the same tile: findTileset must agree with findTilesetIndex.
        EXPECT_EQ(map.findTileset(gid), map.getTileset(row.index)) << std::hex << row.gid;
    }
}

// The tiles of a tileset come from cutting up its image, not from its tile elements; those merely
// add properties to tiles the grid has already made. The first tileset therefore holds ids 0 to 5,
// and its elements with id 6, id -1 or no id at all create nothing.
TEST(TmxMapText, TilesetsMakeTilesForTheImageGridOnly)
{
    TmxMap map;
    map.parseText(tiledMap(
        " <tileset firstgid=\"1\" name=\"tiles\" tilewidth=\"32\" tileheight=\"32\" spacing=\"1\" margin=\"2\" tilecount=\"6\" columns=\"3\">\n"
        "  <image source=\"tiles.png\" trans=\"ff00ff\" width=\"100\" height=\"70\"/>\n"
        "  <tile id=\"1\">\n   <properties>\n    <property name=\"solid\" value=\"1\"/>\n   </properties>\n  </tile>\n"
        "  <tile id=\"6\"><properties><property name=\"outside\" value=\"1\"/></properties></tile>\n"
        "  <tile id=\"-1\"><properties><property name=\"negative\" value=\"1\"/></properties></tile>\n"
        "  <tile><properties><property name=\"no id\" value=\"1\"/></properties></tile>\n"
        "  <properties><property name=\"kind\" value=\"road\"/></properties>\n"
        " </tileset>\n"
        " <tileset firstgid=\"7\" name=\"collection\" tilewidth=\"32\" tileheight=\"32\">\n"
        "  <tile id=\"0\"><image source=\"car.png\" width=\"32\" height=\"32\"/></tile>\n"
        " </tileset>\n"
        " <tileset firstgid=\"8\" tilewidth=\"0\" tileheight=\"32\">\n"
        "  <image width=\"64\" height=\"64\"/>\n"
        "  <tile id=\"0\"/>\n"
        " </tileset>\n"));
    ASSERT_EQ(map.getErrorCode(), 0) << map.getErrorText();
    ASSERT_EQ(map.getNumTilesets(), 3);

    // 100 / 32 = 3 columns, 70 / 32 = 2 rows; margin and spacing do not shrink the grid.
    const TmxTileset* tiles = map.getTileset(0);
    EXPECT_EQ(tiles->getMargin(), 2);
    EXPECT_EQ(tiles->getSpacing(), 1);
    ASSERT_NE(tiles->getImage(), nullptr);
    EXPECT_EQ(tiles->getImage()->getSource(), "tiles.png");
    EXPECT_EQ(tiles->getImage()->getTransparentColor(), "ff00ff");
    // Stops the test before the loop indexes tiles that might not exist. The loop then checks that
    // a tile's position in the list equals its id.
    ASSERT_EQ(tiles->getTiles().size(), 6u);
    for (int id = 0; id < 6; ++id)
        EXPECT_EQ(tiles->getTiles()[static_cast<size_t>(id)].getId(), id);
    ASSERT_NE(tiles->getTile(1), nullptr);
    EXPECT_EQ(tiles->getTile(1)->getProperties().getInt("solid"), 1);
    EXPECT_TRUE(tiles->getTile(0)->getProperties().empty()) << "a tile without an id is not tile 0";
    // Ids 6 and -1 both have elements in the map text, so null here shows that those elements were
    // ignored rather than stored.
    EXPECT_EQ(tiles->getTile(6), nullptr);
    EXPECT_EQ(tiles->getTile(-1), nullptr);
    // Properties directly under the tileset are kept on the tileset itself, apart from those of
    // its tiles.
    EXPECT_EQ(tiles->getProperties().getText("kind"), "road");

    // No image, or a tile width of 0: no grid, no tiles, nothing divided by zero.
    EXPECT_EQ(map.getTileset(1)->getImage(), nullptr);
    EXPECT_TRUE(map.getTileset(1)->getTiles().empty());
    EXPECT_TRUE(map.getTileset(2)->getTiles().empty());
    // The third tileset has no name and its image no source. Both read as empty strings, and the
    // image object exists all the same.
    EXPECT_EQ(map.getTileset(2)->getName(), "");
    EXPECT_EQ(map.getTileset(2)->getImage()->getSource(), "");
}

// An absent opacity must read as 1 and an absent visible as shown. Falling back to zero, as a
// plain number conversion of a missing attribute would, makes ordinary layers vanish.
TEST(TmxMapText, LayerVisibilityAndOpacityDefaultAsTiledLeavesThemOut)
{
    TmxMap map;
    map.parseText(tiledMap(" <layer id=\"1\" name=\"Plain\" width=\"1\" height=\"1\"/>\n"
                           " <layer id=\"2\" name=\"Faded\" width=\"1\" height=\"1\" opacity=\"0.5\" visible=\"0\"/>\n"
                           " <imagelayer id=\"3\" name=\"Sky\">\n  <image source=\"sky.png\" width=\"640\" height=\"480\"/>\n </imagelayer>\n"
                           " <imagelayer id=\"4\" name=\"Fog\" opacity=\"0.25\" visible=\"0\"/>\n"
                           " <objectgroup id=\"5\" name=\"Objects\"/>\n"
                           " <objectgroup id=\"6\" name=\"Hidden\" visible=\"0\"/>\n"));
    ASSERT_EQ(map.getErrorCode(), 0) << map.getErrorText();
    EXPECT_FLOAT_EQ(map.getLayer(0)->getOpacity(), 1.0f);
    EXPECT_TRUE(map.getLayer(0)->isVisible());
    EXPECT_FLOAT_EQ(map.getLayer(1)->getOpacity(), 0.5f);
    EXPECT_FALSE(map.getLayer(1)->isVisible());

    const TmxImageLayer* sky = map.getImageLayer(0);
    EXPECT_FLOAT_EQ(sky->getOpacity(), 1.0f);
    EXPECT_TRUE(sky->isVisible());
    // The image of an image layer is optional: Sky has one and Fog below does not, so callers must
    // test the pointer before using it.
    ASSERT_NE(sky->getImage(), nullptr);
    EXPECT_EQ(sky->getImage()->getWidth(), 640);
    EXPECT_FLOAT_EQ(map.getImageLayer(1)->getOpacity(), 0.25f);
    EXPECT_FALSE(map.getImageLayer(1)->isVisible());
    EXPECT_EQ(map.getImageLayer(1)->getImage(), nullptr);

    // Object groups report visibility as an int of 1 or 0, unlike the bool of the two layer kinds,
    // with the same default of shown.
    EXPECT_EQ(map.getObjectGroup(0)->getVisibility(), 1);
    EXPECT_EQ(map.getObjectGroup(1)->getVisibility(), 0);
}

// One object group as Tiled writes a race level's objects.
std::unique_ptr<TmxMap> objectsMap(const std::string& objects)
{
    // The map is returned through a pointer that the caller must hold in a variable for as long as
    // it follows groups and objects reached through it.
    auto map = std::make_unique<TmxMap>();
    // The group is the map's only one, so callers find it at index 0. The objects text has to end
    // with its own line break if the markup is to stay laid out like a Tiled file.
    map->parseText(tiledMap(" <objectgroup id=\"2\" name=\"Objects\">\n" + objects + " </objectgroup>\n"));
    return map;
}

// The seven objects cover the shapes and the number rules between them. The ids run from 1 in
// document order, so an object's index is its id less one.
TEST(TmxMapObjects, ShapesAndTypes)
{
    TmxMap map;
    map.parseText(tiledMap(
        " <objectgroup id=\"2\" name=\"Objects\">\n"
        "  <object id=\"1\" name=\"Pond\" type=\"water\" x=\"10\" y=\"20\" width=\"5\" height=\"3\">\n   <ellipse/>\n  </object>\n"
        "  <object id=\"2\" name=\"Tree\" class=\"R=90;kind=oak\" x=\"64.75\" y=\"32.5\"/>\n"
        "  <object id=\"3\" type=\"both\" class=\"ignored\" x=\"2147483647\" width=\"4\" height=\"-5\"><ellipse/></object>\n"
        "  <object id=\"4\" gid=\"3\" x=\"0\" y=\"32\" width=\"32\" height=\"32\"/>\n"
        "  <object id=\"5\" name=\"Track\" x=\"0\" y=\"0\">\n   <polyline points=\"0,0 16,0 16,16\"/>\n  </object>\n"
        "  <object id=\"6\" x=\"0\" y=\"0\">\n   <polygon points=\"0,0  16,0  16,16\"/>\n  </object>\n"
        "  <object id=\"7\"><polyline/></object>\n"
        " </objectgroup>\n"));
    ASSERT_EQ(map.getErrorCode(), 0) << map.getErrorText();
    const TmxObjectGroup* group = map.getObjectGroup(0);
    ASSERT_EQ(group->getNumObjects(), 7);

    const TmxObject* pond = group->getObject(0);
    EXPECT_EQ(pond->getType(), "water");
    ASSERT_NE(pond->getEllipse(), nullptr);
    // Centres and radii use whole-number halves: 10 + 5 / 2 = 12 and 20 + 3 / 2 = 21, with radii 5
    // / 2 = 2 and 3 / 2 = 1.
    EXPECT_EQ(pond->getEllipse()->centerX, 12);
    EXPECT_EQ(pond->getEllipse()->centerY, 21);
    EXPECT_EQ(pond->getEllipse()->radiusX, 2);
    EXPECT_EQ(pond->getEllipse()->radiusY, 1);
    EXPECT_EQ(pond->getPolyline(), nullptr);

    // Tiled 1.9 and later write "class" where older versions wrote "type".
    const TmxObject* tree = group->getObject(1);
    EXPECT_EQ(tree->getType(), "R=90;kind=oak");
    // Fractional positions lose their fraction, so 64.75 becomes 64 rather than 65.
    EXPECT_EQ(tree->getX(), 64);
    EXPECT_EQ(tree->getY(), 32);
    EXPECT_EQ(tree->getEllipse(), nullptr);

    const TmxObject* edge = group->getObject(2);
    // When both attributes are present, "type" wins over "class".
    EXPECT_EQ(edge->getType(), "both");
    EXPECT_EQ(edge->getName(), "");
    EXPECT_EQ(edge->getEllipse()->centerX, 2147483647) << "clamped, not overflowed";
    EXPECT_EQ(edge->getEllipse()->radiusY, -2) << "halves truncate toward zero";

    EXPECT_EQ(group->getObject(3)->getGid(), 3);
    // Index 4 holds the polyline and index 5 the polygon. The polygon's points are separated by
    // two spaces, so the same expectations also show that an extra space adds no point.
    for (int i : {4, 5})
    {
        const TmxObject* shape = group->getObject(i);
        const std::vector<TmxPoint>& points =
            i == 4 ? shape->getPolyline()->getPoints() : shape->getPolygon()->getPoints();
        ASSERT_EQ(points.size(), 3u) << i;
        EXPECT_EQ(points[1].x, 16);
        EXPECT_EQ(points[2].y, 16);
    }
    // A polyline element without points still makes a polyline object, just an empty one. Null is
    // kept for objects that have no such element.
    ASSERT_NE(group->getObject(6)->getPolyline(), nullptr);
    EXPECT_EQ(group->getObject(6)->getPolyline()->getNumPoints(), 0);
    EXPECT_EQ(group->getObject(7), nullptr);
}

// The list is split at spaces, and a piece counts if it is exactly two decimal numbers joined by
// one comma. A bad piece is dropped whole and reading goes on with the next, so "1,2 3 4,5" gives
// two points.
TEST(TmxMapObjects, PointsAreDecimalPairsTruncatedTowardZero)
{
    // The range applies to the truncated value: 2147483647.9 becomes 2147483647 and is kept,
    // whereas 3e9 and -3e9 lie outside int and cost their pieces. In the next row "1,2,3" has a
    // number too many, "a,b" has none, and ",4" and "5," lack one side, which leaves 6,7.
    const struct
    {
        const char* points;
        std::vector<std::pair<int, int>> expected;
    } rows[] = {
        {"0,0 16,0 16,16", {{0, 0}, {16, 0}, {16, 16}}},
        {"0,0  16,0  16,16", {{0, 0}, {16, 0}, {16, 16}}},
        {" 1,2 ", {{1, 2}}},
        {"12.5,3", {{12, 3}}},
        {"-12.5,3.75 0.25,-0.75", {{-12, 3}, {0, 0}}},
        {"1e2,5", {{100, 5}}},
        // Pieces that are not two numbers in int range are skipped.
        {"1,2 3 4,5", {{1, 2}, {4, 5}}},
        {"1,2 nan,3 inf,1 0x10,1 4,5", {{1, 2}, {4, 5}}},
        {"3e9,0 0,-3e9 2147483647.9,1", {{2147483647, 1}}},
        {"1,2,3 a,b ,4 5, 6,7", {{6, 7}}},
        {"", {}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.points);
        auto map = objectsMap(std::string("  <object id=\"1\"><polyline points=\"") + row.points + "\"/></object>\n");
        const TmxPolyline* line = map->getObjectGroup(0)->getObject(0)->getPolyline();
        // The polyline must exist even for the rows that yield few points or none, since a bad
        // list empties the shape but does not remove it.
        ASSERT_NE(line, nullptr);
        // The sizes must agree before the loop, which indexes the parsed points by the expected
        // count.
        ASSERT_EQ(line->getPoints().size(), row.expected.size());
        for (size_t i = 0; i < row.expected.size(); ++i)
        {
            EXPECT_EQ(line->getPoints()[i].x, row.expected[i].first) << i;
            EXPECT_EQ(line->getPoints()[i].y, row.expected[i].second) << i;
        }
    }
}

// Values are kept as text and converted by the getter that is called. The second "laps" has no
// type attribute and still reads as an int, and the same property can be read as text as well.
TEST(TmxMapProperties, TypedGettersAndAbsentNames)
{
    TmxMap map;
    map.parseText(tiledMap(" <properties>\n  <property name=\"laps\" type=\"int\" value=\"12\"/>\n"
                           "  <property name=\"grip\" type=\"float\" value=\"0.75\"/>\n"
                           "  <property name=\"laps\" value=\"3\"/>\n"
                           "  <property value=\"nameless\"/>\n  <property name=\"empty\"/>\n </properties>\n"
                           " <properties>\n  <property name=\"title\" value=\"Desert\"/>\n </properties>\n"));
    ASSERT_EQ(map.getErrorCode(), 0) << map.getErrorText();
    const TmxProperties& properties = map.getProperties();
    EXPECT_EQ(properties.getInt("laps"), 3) << "a later property replaces the value";
    EXPECT_EQ(properties.getText("laps"), "3");
    EXPECT_FLOAT_EQ(properties.getFloat("grip"), 0.75f);
    EXPECT_EQ(properties.getText("title"), "Desert") << "a second properties element adds to the set";
    EXPECT_EQ(properties.getText(""), "nameless");
    // A property without a value is present and reads as empty text. A missing one reads as "No
    // such property!", so has() is the way to tell presence without comparing strings.
    EXPECT_TRUE(properties.has("empty"));
    EXPECT_EQ(properties.getText("empty"), "");
    EXPECT_FALSE(properties.has("missing"));
    EXPECT_EQ(properties.getText("missing"), "No such property!");
    EXPECT_EQ(properties.getInt("missing"), 0);
    EXPECT_FLOAT_EQ(properties.getFloat("missing"), 0.0f);
    // Text that is not a number reads as 0, the same answer as for a missing name. Code that needs
    // to tell them apart must ask has() or read the text.
    EXPECT_EQ(properties.getInt("title"), 0);

    // Objects carry a property set of their own, filled from a properties element nested inside
    // them and read by the same getters.
    auto twelve = objectsMap("  <object id=\"1\">\n   <properties>\n    <property name=\"n\" value=\"12\"/>\n"
                               "   </properties>\n  </object>\n");
    EXPECT_EQ(twelve->getObjectGroup(0)->getObject(0)->getProperties().getInt("n"), 12);
    EXPECT_EQ(twelve->getObjectGroup(0)->getObject(0)->getProperties().getText("n"), "12");
}

// A missing attribute is not an error anywhere in the model. Strings read as empty and sizes as 0,
// and the elements themselves are still created, so the indexes below are valid.
TEST(TmxMapText, MissingAttributesReadAsEmpty)
{
    TmxMap map;
    map.parseText("<map>\n <tileset>\n  <image/>\n </tileset>\n <layer><data encoding=\"csv\"/></layer>\n"
                  " <imagelayer><image/></imagelayer>\n <objectgroup><object/></objectgroup>\n</map>\n");
    ASSERT_EQ(map.getErrorCode(), 0) << map.getErrorText();
    EXPECT_EQ(map.getOrientation(), TMX_ORIENTATION_ORTHOGONAL);
    EXPECT_EQ(map.getTileset(0)->getName(), "");
    EXPECT_EQ(map.getTileset(0)->getImage()->getSource(), "");
    // With no image size and no tile size there is no grid to cut, so the tileset stays without
    // tiles.
    EXPECT_TRUE(map.getTileset(0)->getTiles().empty());
    EXPECT_EQ(map.getLayer(0)->getName(), "");
    // A layer without a size has 0 x 0 cells, which its empty csv data matches.
    EXPECT_EQ(map.getLayer(0)->getCellCount(), 0u);
    EXPECT_EQ(map.getImageLayer(0)->getName(), "");
    EXPECT_EQ(map.getObjectGroup(0)->getName(), "");
    EXPECT_EQ(map.getObjectGroup(0)->getObject(0)->getType(), "");
}

}
