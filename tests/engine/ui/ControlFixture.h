#ifndef GAMEPLAY_TEST_CONTROLFIXTURE_H_
#define GAMEPLAY_TEST_CONTROLFIXTURE_H_

#include "core/Properties.h"
#include "ui/Theme.h"
#include "ui/ThemeStyle.h"

#include "DrawingFixture.h"
#include "MathPrint.h"
#include "PngWriter.h"
#include "PropertiesText.h"
#include "TestControls.h"

#include <png.h>

#include <memory>
#include <string>

namespace gameplay
{
namespace test
{

/**
 * A running game whose configured default theme is "res/ui/test.theme", a
 * small theme over a 64 x 32 atlas in which every skin is painted red on its
 * border and green inside, so a drawn skin shows where its parts landed:
 *
 * - skins "plain" (no border), "topLeft" (top 2, left 3), "framed" (top 2,
 *   bottom 4, left 3, right 5) and "thick" (6 on every side);
 * - image list "icons" with the image "star", standalone image "pointer";
 * - style "Control": margin (1, 2, 3, 4), padding (2, 2, 1, 1), its five
 *   states each with its own overlay: normal "framed" with "icons",
 *   focus "thick", active "plain", disabled "topLeft", hover (the normal
 *   skin); opacities 1, 0.9, 0.8, 0.7 and 0.6;
 * - style "FocusOnly": normal opacity 0.1 and focus 0.2, no active or hover;
 * - style "Panel": padding (3, 5, 7, 9), normal "framed", hover "thick".
 *
 * Sides are given top, bottom, left, right.
 */
class ControlFixture : public DrawingFixture
{
protected:
    ControlFixture() : DrawingFixture(128, 96) {}

    void SetUp() override
    {
        GP_REQUIRE_GL(gl);
        copyEngineShaders(files, {"sprite.vert", "sprite.frag", "font.vert", "font.frag"});
        files.write("res/ui/atlas.png", paintAtlas());
        files.write("res/ui/test.theme", THEME);
        files.write("game.config", "ui\n{\n    theme = res/ui/test.theme\n}\n");
        ASSERT_EQ(run(), 0);
        game->setViewport(Rectangle(0.0f, 0.0f, static_cast<float>(gl.width()), static_cast<float>(gl.height())));
        theme = Theme::getDefault();
        ASSERT_STREQ(theme->getPath(), "res/ui/test.theme");
    }

    Theme::Style* style(const char* id) const { return theme->getStyle(id); }

    /**
     * A control initialised from description, the body of a namespace
     * "control", with the theme's style styleId given and as the type name,
     * so the style is styleId unless the description names another.
     */
    Released<TestControl> make(const std::string& description, const char* styleId)
    {
        std::unique_ptr<Properties> root = parseProperties("control\n{\n" + description + "\n}\n");
        Released<TestControl> control(new TestControl());
        control->initialize(styleId, style(styleId), root ? root->getNextNamespace() : nullptr);
        return control;
    }

    static constexpr unsigned int ATLAS_WIDTH = 64;
    static constexpr unsigned int ATLAS_HEIGHT = 32;

    Theme* theme = nullptr;

private:
    // Each skin's region red on its border, green inside; the images blue; the rest clear.
    static std::string paintAtlas()
    {
        PngWriter png(ATLAS_WIDTH, ATLAS_HEIGHT, PNG_COLOR_TYPE_RGB_ALPHA);
        png.pixels.assign(png.rowBytes() * ATLAS_HEIGHT, 0);
        auto paint = [&png](unsigned int x, unsigned int y, unsigned char r, unsigned char g, unsigned char b) {
            unsigned char* p = &png.pixels[y * png.rowBytes() + x * 4];
            p[0] = r;
            p[1] = g;
            p[2] = b;
            p[3] = 255;
        };
        const struct
        {
            unsigned int x, top, bottom, left, right;
        } skins[] = {{0, 0, 0, 0, 0}, {16, 2, 0, 3, 0}, {32, 2, 4, 3, 5}, {48, 6, 6, 6, 6}};
        for (const auto& skin : skins)
        {
            for (unsigned int y = 0; y < 16; ++y)
            {
                for (unsigned int x = 0; x < 16; ++x)
                {
                    const bool border = y < skin.top || y >= 16 - skin.bottom || x < skin.left || x >= 16 - skin.right;
                    paint(skin.x + x, y, border ? 255 : 0, border ? 0 : 255, 0);
                }
            }
        }
        for (unsigned int y = 16; y < 24; ++y)
        {
            for (unsigned int x = 0; x < 12; ++x)
                paint(x, y, 0, 0, 255);
        }
        return png.encode();
    }

    static constexpr const char* THEME = R"(theme
{
    texture = atlas.png
    skin plain
    {
        region = 0, 0, 16, 16
    }
    skin topLeft
    {
        border
        {
            top = 2
            left = 3
        }
        region = 16, 0, 16, 16
    }
    skin framed
    {
        border
        {
            top = 2
            bottom = 4
            left = 3
            right = 5
        }
        region = 32, 0, 16, 16
    }
    skin thick
    {
        border
        {
            top = 6
            bottom = 6
            left = 6
            right = 6
        }
        region = 48, 0, 16, 16
    }
    imageList icons
    {
        image star
        {
            region = 0, 16, 8, 8
        }
    }
    image pointer
    {
        region = 8, 16, 4, 4
    }
    style Control
    {
        margin
        {
            top = 1
            bottom = 2
            left = 3
            right = 4
        }
        padding
        {
            top = 2
            bottom = 2
            left = 1
            right = 1
        }
        stateNormal
        {
            skin = framed
            imageList = icons
            opacity = 1
        }
        stateFocus
        {
            skin = thick
            opacity = 0.9
        }
        stateActive
        {
            skin = plain
            opacity = 0.8
        }
        stateDisabled
        {
            skin = topLeft
            opacity = 0.7
        }
        stateHover
        {
            opacity = 0.6
        }
    }
    style FocusOnly
    {
        stateNormal
        {
            opacity = 0.1
        }
        stateFocus
        {
            opacity = 0.2
        }
    }
    style Panel
    {
        padding
        {
            top = 3
            bottom = 5
            left = 7
            right = 9
        }
        stateNormal
        {
            skin = framed
        }
        stateHover
        {
            skin = thick
        }
    }
}
)";
};

}
}

#endif
