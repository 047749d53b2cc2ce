/*
 * Checks how a window configuration is read from properties text, using tables of input and
 * expected result. Each text is parsed and handed to WindowConfig::read() together with a screen
 * size, and the fields that come back are compared; the second table compares the logged warnings
 * as well. The screen size shows in the result only for full screen with neither width nor height
 * given.
 */
#include "app/WindowConfig.h"

#include "core/Properties.h"

#include "LogCapture.h"
#include "PropertiesText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using gameplay::WindowConfig;
using gameplay::test::LogCapture;
using gameplay::test::parseProperties;

namespace
{

struct Row
{
    // Properties text, written on one line where possible; the test splits it at the braces.
    const char* config;
    int width;
    int height;
    bool fullScreen;
    bool resizable;
    int samples;
    const char* title;
};

TEST(WindowConfigTest, ReadsTheWindowNamespaceWithItsDefaults)
{
    // A height of 0 falls back to 720 just like a missing one, and a sample count of -4 is read as
    // 0.
    const Row rows[] = {
        {"", 1280, 720, false, false, 0, ""},
        {"other { width = 10 }", 1280, 720, false, false, 0, ""},
        {"window { title = Racer\n width = 640\n height = 480\n samples = 8 }", 640, 480, false, false, 8, "Racer"},
        // Full screen without a size takes the screen's (fractions dropped).
        {"window { fullscreen = true }", 1920, 1080, true, false, 0, ""},
        {"window { fullscreen = true\n width = 0\n height = 0 }", 1920, 1080, true, false, 0, ""},
        // One given size keeps the other at its default.
        {"window { fullscreen = true\n width = 800 }", 800, 720, true, false, 0, ""},
        {"window { width = 800 }", 800, 720, false, false, 0, ""},
        {"window { height = 0 }", 1280, 720, false, false, 0, ""},
        {"window { samples = -4 }", 1280, 720, false, false, 0, ""},
        {"window { resizable = true }", 1280, 720, false, true, 0, ""},
        // Found at any depth, by namespace name.
        {"game { window { width = 320 } }", 320, 720, false, false, 0, ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.config);
        // Rows are written on one line; the file format wants one property a line.
        std::string text;
        // Puts a line break on both sides of a brace, so "window { width = 800 }" becomes four
        // lines. Breaks already in the row are kept.
        for (const char* c = row.config; *c; ++c)
        {
            if (*c == '{' || *c == '}')
                text += std::string("\n") + *c + "\n";
            else
                text += *c;
        }
        auto properties = parseProperties(text);
        // The fractions show that the screen size is cut, not rounded: 1920.7 has to give 1920,
        // where rounding would give 1921.
        const WindowConfig config = WindowConfig::read(properties.get(), 1920.7f, 1080.2f);
        EXPECT_EQ(config.width, row.width);
        EXPECT_EQ(config.height, row.height);
        EXPECT_EQ(config.fullScreen, row.fullScreen);
        EXPECT_EQ(config.resizable, row.resizable);
        EXPECT_EQ(config.samples, row.samples);
        EXPECT_EQ(config.title, row.title);
    }

    // Null properties are accepted and give the defaults, not the screen size passed with them.
    const WindowConfig none = WindowConfig::read(nullptr, 1920, 1080);
    EXPECT_EQ(none.width, 1280);
    EXPECT_EQ(none.height, 720);
}

// A negative width or height is reported on its own, width first, and then handled like a missing
// one. A window of -640 by 480 therefore becomes 1280 by 480.
TEST(WindowConfigTest, ANegativeSizeWarnsAndCountsAsNotGiven)
{
    const struct
    {
        const char* config;
        int width;
        int height;
        std::vector<std::string> warnings;
    } rows[] = {
        {"window\n{\nwidth = -640\nheight = 480\n}\n", 1280, 480, {"read -- Window width -640 is negative; using the default."}},
        {"window\n{\nwidth = 640\nheight = -1\n}\n", 640, 720, {"read -- Window height -1 is negative; using the default."}},
        // Full screen with neither size given takes the screen's.
        {"window\n{\nfullscreen = true\nwidth = -1\nheight = -2\n}\n", 1920, 1080,
         {"read -- Window width -1 is negative; using the default.",
          "read -- Window height -2 is negative; using the default."}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.config);
        // Opened for each row, so it holds that row's messages only, and before the parsing, so a
        // warning from the parser would fail the comparison too.
        LogCapture log;
        auto properties = parseProperties(row.config);
        const WindowConfig config = WindowConfig::read(properties.get(), 1920.0f, 1080.0f);
        EXPECT_EQ(config.width, row.width);
        EXPECT_EQ(config.height, row.height);
        EXPECT_EQ(log.warnings(), row.warnings);
    }
}

}
