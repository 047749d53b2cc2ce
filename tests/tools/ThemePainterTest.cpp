#include "ThemePainter.h"

#include "LogCapture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The theme painter on the engine's theme and on small theme files: where
// pieces land, the atlas's size, and the files it refuses.

using gameplay::test::LogCapture;
using gameplay::test::TempDir;
using themegen::Piece;
using themegen::Picture;

namespace
{

std::string theme(const std::string& body)
{
    return "theme\n{\n    texture = a.png\n" + body + "}\n";
}

std::string image(const std::string& id, const std::string& region, const std::string& name = "image")
{
    return "    " + name + " " + id + "\n    {\n        region = " + region + "\n    }\n";
}

// Reads and paints a theme written into dir; the error when either refuses.
std::string paint(const TempDir& dir, const std::string& text, Picture& atlas)
{
    const std::string path = dir.write("t.theme", text);
    std::vector<Piece> pieces;
    std::string error;
    if (!themegen::readPieces(path.c_str(), pieces, error) || !themegen::paintAtlas(pieces, atlas, error))
        return error;
    return "";
}

TEST(ThemePainterTest, PaintsEveryPieceOfTheEnginesTheme)
{
    std::vector<Piece> pieces;
    std::string error;
    ASSERT_TRUE(themegen::readPieces(RESOURCE_DIR "ui/default.theme", pieces, error)) << error;
    ASSERT_FALSE(pieces.empty());
    for (const Piece& piece : pieces)
        EXPECT_TRUE(themegen::canPaint(piece)) << piece.id;

    Picture atlas;
    ASSERT_TRUE(themegen::paintAtlas(pieces, atlas, error)) << error;
    EXPECT_EQ(atlas.width & (atlas.width - 1), 0u);
    EXPECT_EQ(atlas.height & (atlas.height - 1), 0u);
    for (const Piece& piece : pieces)
    {
        // Every piece shows something at its centre or along its edge.
        const unsigned char* centre = atlas.at(piece.x + piece.width / 2, piece.y + piece.height / 2);
        const unsigned char* edge = atlas.at(piece.x + piece.width / 2, piece.y);
        EXPECT_GT(centre[3] + edge[3], 0) << piece.id;
    }
}

TEST(ThemePainterTest, PiecesLandInTheirRegionsOfAPowerOfTwoAtlas)
{
    TempDir dir;
    Picture atlas;
    // A list that inherits another repeats its pieces: they are painted once, not refused as overlapping.
    const std::string text =
        theme(image("track", "8, 8, 16, 6") + image("textCaret", "40, 2, 2, 16") + "    imageList a\n    {\n" +
              image("marker", "4, 20, 20, 20") + "    }\n    imageList b : a\n    {\n    }\n" +
              "    skin focusRing\n    {\n        region = 30, 30, 24, 24\n    }\n");
    ASSERT_EQ(paint(dir, text, atlas), "");
    EXPECT_EQ(atlas.width, 64u);
    EXPECT_EQ(atlas.height, 64u);

    struct Row
    {
        unsigned int x, y;
        unsigned char r, g, b, a;
    };
    const Row rows[] = {
        {8, 8, 0xb3, 0xbd, 0xc9, 255},    // the track's top-left pixel
        {23, 13, 0xb3, 0xbd, 0xc9, 255},  // its bottom-right one
        {41, 10, 0x1f, 0x29, 0x33, 255},  // the caret
        {14, 30, 0x2f, 0x6f, 0xed, 255},  // the marker's middle
        {42, 31, 0x2f, 0x6f, 0xed, 255},  // the focus ring's top edge, half way along
    };
    for (const Row& row : rows)
    {
        const unsigned char* p = atlas.at(row.x, row.y);
        EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{row.r, row.g, row.b, row.a}))
            << row.x << ", " << row.y;
    }
    // Around the pieces the atlas is clear, but coloured like its neighbour, so filtering shows no dark fringe.
    const unsigned char* beside = atlas.at(8, 7);
    EXPECT_EQ(beside[3], 0);
    EXPECT_EQ((std::vector<int>{beside[0], beside[1], beside[2]}), (std::vector<int>{0xb3, 0xbd, 0xc9}));
    // The ring's inside is clear too.
    EXPECT_EQ(atlas.at(42, 42)[3], 0);
}

TEST(ThemePainterTest, RefusesPiecesItCannotPaintOrPlace)
{
    struct Row
    {
        const char* name;
        std::string text;
        std::string error;
    };
    const Row rows[] = {
        {"unknown image", theme(image("sparkle", "4, 4, 8, 8")), "no painter for the image 'sparkle'"},
        {"an image id as a skin", theme(image("checked", "4, 4, 8, 8", "skin")), "no painter for the skin 'checked'"},
        {"a list entry", theme("    imageList l\n    {\n" + image("nope", "4, 4, 8, 8", "foo") + "    }\n"),
         "no painter for the image 'nope'"},
        {"too close", theme(image("track", "4, 4, 8, 8") + image("marker", "15, 4, 8, 8")),
         "'marker' and 'track' lie closer than 4 pixels"},
        {"one region, two ids", theme(image("track", "4, 4, 8, 8") + image("marker", "4, 4, 8, 8")),
         "'marker' and 'track' lie closer than 4 pixels"},
        {"at the edge", theme(image("track", "1, 4, 8, 8")),
         "the image 'track' lies closer than 2 pixels to the atlas's top or left edge"},
        {"half pixels", theme(image("track", "4.5, 4, 8, 8")),
         "the region of 'track' is not four whole numbers of pixels"},
        {"no area", theme(image("track", "4, 4, 0, 8")), "the region of 'track' has no area"},
        {"no region", theme("    image track\n    {\n    }\n"), "the region of 'track' has no area"},
        {"short region", theme(image("track", "4, 4")), "the region of 'track' has no area"},
        {"no theme", "form\n{\n}\n", "holds no theme namespace"},
    };
    for (const Row& row : rows)
    {
        TempDir dir;
        Picture atlas;
        LogCapture log;
        const std::string error = paint(dir, row.text, atlas);
        EXPECT_NE(error.find(row.error), std::string::npos) << row.name << ": " << error;
    }

    std::vector<Piece> pieces;
    std::string error;
    LogCapture log;
    EXPECT_FALSE(themegen::readPieces("/nonexistent/t.theme", pieces, error));
    EXPECT_EQ(error, "cannot read '/nonexistent/t.theme' as a property file");
}

}
