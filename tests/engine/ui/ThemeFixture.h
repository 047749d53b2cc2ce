#ifndef GAMEPLAY_TEST_THEMEFIXTURE_H_
#define GAMEPLAY_TEST_THEMEFIXTURE_H_

#include "ui/Theme.h"

#include "DrawingFixture.h"
#include "MathPrint.h"
#include "PngWriter.h"

#include <png.h>

#include <string>
#include <vector>

namespace gameplay
{
namespace test
{

/**
 * A running game for theme tests: theme files written into the fixture's
 * folder beside a 256 x 128 atlas "atlas.png", loaded by their full path and
 * released after the test. The resource path stays the build's, for the
 * sprite shaders and res/Font.gpb.
 */
class ThemeFixture : public DrawingFixture
{
protected:
    static constexpr unsigned int ATLAS_WIDTH = 256;
    static constexpr unsigned int ATLAS_HEIGHT = 128;

    explicit ThemeFixture(unsigned int width = 64, unsigned int height = 64) : DrawingFixture(width, height) {}

    void SetUp() override
    {
        DrawingFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        PngWriter png(ATLAS_WIDTH, ATLAS_HEIGHT, PNG_COLOR_TYPE_RGB_ALPHA);
        png.pixels.assign(png.rowBytes() * ATLAS_HEIGHT, 200);
        files.write("atlas.png", png.encode());
    }

    void TearDown() override
    {
        for (Theme* theme : themes)
            theme->release();
        themes.clear();
    }

    /** "theme { texture = atlas.png <body> }" */
    static std::string themeText(const std::string& body)
    {
        return "theme\n{\n    texture = atlas.png\n" + body + "}\n";
    }

    /** The full path of a file in the fixture's folder. */
    std::string path(const std::string& name) const { return files.path() + name; }

    /** Writes the theme and creates it; the fixture releases it. */
    Theme* load(const std::string& body, const std::string& name = "t.theme")
    {
        files.write(name, themeText(body));
        Theme* theme = Theme::create(path(name).c_str());
        if (theme)
            themes.push_back(theme);
        return theme;
    }

    std::vector<Theme*> themes;
};

}
}

#endif
