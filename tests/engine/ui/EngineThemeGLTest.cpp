/*
 * Tests the engine's default theme at three levels: the styles, overlays, images and fonts of the
 * loaded theme, the sprite ids written in the theme file, and the pixels that reach the screen.
 * The fixture loads the theme afresh before a test, and the tests then query it through getStyle
 * and getOverlay. One test parses the file a second time as Properties, to learn which names were
 * asked for. The last one draws sprites through the theme's own batch and compares them with the
 * atlas image read separately from disk.
 */
#include "ui/Theme.h"
#include "ui/ThemeImage.h"
#include "ui/ThemeImageList.h"
#include "ui/ThemeSkin.h"
#include "ui/ThemeStyle.h"
#include "ui/ThemeStyleOverlay.h"
#include "core/Properties.h"
#include "graphics/Font.h"
#include "graphics/Image.h"
#include "graphics/SpriteBatch.h"

#include "AtlasPixels.h"
#include "EngineThemeFixture.h"
#include "ThemeFixture.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// The engine's own theme, res/ui/default.theme over the atlas the theme
// painter made: complete for every control, and drawn as painted.

using gameplay::Font;
using gameplay::Properties;
using gameplay::Rectangle;
using gameplay::Theme;
using gameplay::Vector4;
using gameplay::test::GLContext;
using gameplay::test::AtlasPixels;
using gameplay::test::Rgb;
using Overlay = gameplay::Theme::Style::Overlay;
using Style = gameplay::Theme::Style;
using Strings = std::vector<std::string>;

namespace
{

class EngineThemeTest : public gameplay::test::EngineThemeFixture
{
protected:
    // The size has to hold what the drawing test places: its button frame ends at x 112 + 72 =
    // 184, inside the 192.
    EngineThemeTest() : EngineThemeFixture(192, 160) {}

    void SetUp() override
    {
        EngineThemeFixture::SetUp();
        // A skip or a failed ASSERT in the base SetUp returns from that function alone, so the
        // state is asked again here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        // An EXPECT, so the test body still runs and a logged message is reported along with what
        // it broke.
        EXPECT_EQ(loadLog, "");
    }
};

// Walks a table of styles through all overlay slots, so a state that lacks an image fails even
// when the normal state has it.
TEST_F(EngineThemeTest, EveryControlHasAStyleInEveryStateWithTheImagesItLooksUp)
{
    struct Row
    {
        // An empty image list asks only that the style and its overlays exist.
        const char* style;
        Strings images;
    };
    const Strings scrollBars = {"scrollBarTopCap",  "verticalScrollBar",   "scrollBarBottomCap",
                                "scrollBarLeftCap", "horizontalScrollBar", "scrollBarRightCap"};
    const Row rows[] = {
        {"Form", scrollBars},
        {"Container", scrollBars},
        {"Label", {}},
        {"Button", {}},
        {"CheckBox", {"checked", "unchecked"}},
        {"RadioButton", {"selected", "unselected"}},
        {"Slider", {"minCap", "maxCap", "track", "marker"}},
        {"TextBox", {"textCaret"}},
        {"Image", {}},
        {"Joystick", {"outer", "inner"}},
    };
    for (const Row& row : rows)
    {
        const Style* style = theme->getStyle(row.style);
        ASSERT_NE(style, nullptr) << row.style;
        for (int slot = Style::OVERLAY_NORMAL; slot < Style::OVERLAY_MAX; ++slot)
        {
            const Overlay* overlay = style->getOverlay(static_cast<Style::OverlayType>(slot));
            ASSERT_NE(overlay, nullptr) << row.style << " slot " << slot;
            for (const std::string& id : row.images)
            {
                // Checked inside the loop over ids, so a style that needs no images may have no
                // image list.
                ASSERT_NE(overlay->getImageList(), nullptr) << row.style << " slot " << slot;
                const Theme::ThemeImage* image = overlay->getImageList()->getImage(id.c_str());
                ASSERT_NE(image, nullptr) << row.style << " slot " << slot << " " << id;
                // An image without width, or with alpha 0, would be found by its id and yet show
                // nothing.
                EXPECT_GT(image->getRegion().width, 0.0f) << id;
                EXPECT_GT(image->getColor().w, 0.0f) << id;
            }
            // Text is drawn at a size the font has, not scaled from another.
            if (Font* font = overlay->getFont())
            {
                const unsigned int size = overlay->getFontSize();
                // The closest size equals the requested one only when the font has it: with sizes
                // 16 and 24, a request for 18 would get 16 and fail.
                EXPECT_EQ(font->findClosestSize(static_cast<int>(size))->getSize(), size) << row.style;
            }
        }
    }
}

TEST_F(EngineThemeTest, EverySpriteTheStylesNameExists)
{
    // Owns the parsed file. The namespaces walked below are plain pointers into it, so it has to
    // outlive the loops.
    std::unique_ptr<Properties> file(Properties::create(THEME_PATH));
    ASSERT_NE(file, nullptr);
    Properties* space = file->getNextNamespace();
    ASSERT_NE(space, nullptr);
    int named = 0;
    while (Properties* style = space->getNextNamespace())
    {
        if (std::strcmp(style->getNamespace(), "style") != 0)
            continue;
        while (Properties* state = style->getNextNamespace())
        {
            for (const char* key : {"skin", "imageList", "cursor"})
            {
                const char* id = state->getString(key);
                if (!id)
                    continue;
                ++named;
                // The request carries a single key, so a hit can come from that key alone; a copy
                // of the whole state would let a valid skin hide a missing cursor.
                Properties request;
                request.setString(key, id);
                // All three start as null and stay so when the lookup finds nothing, which is what
                // the check below relies on.
                Theme::ImageList* list = nullptr;
                Theme::ThemeImage* cursor = nullptr;
                Theme::Skin* skin = nullptr;
                theme->lookUpSprites(&request, &list, &cursor, &skin);
                EXPECT_TRUE(list || cursor || skin) << style->getId() << " " << state->getNamespace() << " "
                                                    << key << " = " << id;
            }
            if (state->exists("font"))
            {
                // The file gives just the font's name; whether it loaded shows in the built style.
                EXPECT_NE(theme->getStyle(style->getId())->getOverlay(Style::OVERLAY_NORMAL)->getFont(), nullptr)
                    << style->getId();
            }
        }
    }
    // Without this, a file in which the loops find no sprite names would pass without a single
    // lookup.
    EXPECT_GT(named, 0);
}

// Focus, press, hover and disabled each look different from the normal state.
TEST_F(EngineThemeTest, InteractiveControlsShowEveryState)
{
    for (const char* name : {"Button", "CheckBox", "RadioButton", "Slider", "TextBox"})
    {
        const Style* style = theme->getStyle(name);
        ASSERT_NE(style, nullptr) << name;
        const Overlay* normal = style->getOverlay(Style::OVERLAY_NORMAL);
        for (Style::OverlayType slot : {Style::OVERLAY_FOCUS, Style::OVERLAY_ACTIVE, Style::OVERLAY_HOVER})
        {
            const Overlay* overlay = style->getOverlay(slot);
            // A null skin would also differ from the normal one, so it is ruled out before the
            // comparison of pointers.
            ASSERT_NE(overlay->getSkin(), nullptr) << name << " slot " << slot;
            EXPECT_NE(overlay->getSkin(), normal->getSkin()) << name << " slot " << slot;
        }
        const Overlay* disabled = style->getOverlay(Style::OVERLAY_DISABLED);
        // The disabled state is told apart by its text colour, so it may share the normal skin.
        EXPECT_NE(disabled->getTextColor(), normal->getTextColor()) << name;
        // The loop compares with the normal state alone; focus and hover sharing one skin would
        // get past it.
        EXPECT_NE(style->getOverlay(Style::OVERLAY_FOCUS)->getSkin(), style->getOverlay(Style::OVERLAY_HOVER)->getSkin())
            << name;
    }
}

TEST_F(EngineThemeTest, ImagesAndSkinsLandUprightInThePaintersColours)
{
    // Grey rather than black, so a transparent atlas pixel must leave 64 behind and wrong blending
    // shows.
    const Rgb background = {64, 64, 64};
    game->clear(gameplay::Game::CLEAR_COLOR, background.r / 255.0f, background.g / 255.0f, background.b / 255.0f,
                1.0f, 1.0f, 0);

    const Style* check = theme->getStyle("CheckBox");
    const Style* slider = theme->getStyle("Slider");
    const Style* joystick = theme->getStyle("Joystick");
    const Style* button = theme->getStyle("Button");
    ASSERT_TRUE(check && slider && joystick && button);
    struct Placed
    {
        const Theme::ThemeImage* image;
        int x, y;
    };
    // The first image has 32 pixels to its neighbours on the right and below; a larger sprite
    // would overlap them and be reported as wrong pixels.
    const Placed images[] = {
        {check->getOverlay(Style::OVERLAY_NORMAL)->getImageList()->getImage("checked"), 8, 8},
        {slider->getOverlay(Style::OVERLAY_NORMAL)->getImageList()->getImage("marker"), 40, 8},
        {joystick->getOverlay(Style::OVERLAY_NORMAL)->getImageList()->getImage("outer"), 8, 40},
    };
    const Theme::Skin* skin = button->getOverlay(Style::OVERLAY_NORMAL)->getSkin();
    ASSERT_NE(skin, nullptr);
    const Rectangle frame(112, 40, 72, 36);

    gameplay::SpriteBatch* batch = theme->getSpriteBatch();
    batch->start();
    for (const Placed& placed : images)
    {
        ASSERT_NE(placed.image, nullptr);
        const Theme::UVs& uv = placed.image->getUVs();
        const Rectangle& region = placed.image->getRegion();
        // Drawn at the region's own size, so one screen pixel matches one atlas pixel. A tint in
        // the image's colour would count as a difference, as the expected value ignores it.
        batch->draw(float(placed.x), float(placed.y), region.width, region.height, uv.u1, uv.v1, uv.u2, uv.v2,
                    placed.image->getColor());
    }
    // The skin's nine parts, as a control draws them.
    const Theme::SideRegions& b = skin->getBorder();
    // Four edges bound three columns. With left and right borders of 4 they are 112, 116, 180 and
    // 184: the corners stay 4 wide and the middle stretches to 64.
    const float xs[4] = {frame.x, frame.x + b.left, frame.x + frame.width - b.right, frame.x + frame.width};
    const float ys[4] = {frame.y, frame.y + b.top, frame.y + frame.height - b.bottom, frame.y + frame.height};
    for (int area = Theme::Skin::TOP_LEFT; area <= Theme::Skin::BOTTOM_RIGHT; ++area)
    {
        // Needs the area constants to run row by row from 0: area 5 gives row 1, column 2, the
        // right edge between xs[2] and xs[3].
        const int row = area / 3;
        const int column = area % 3;
        const Theme::UVs& uv = skin->getUVs(area);
        batch->draw(xs[column], ys[row], xs[column + 1] - xs[column], ys[row + 1] - ys[row], uv.u1, uv.v1, uv.u2,
                    uv.v2, skin->getColor());
    }
    // The sprites must be flushed before the picture is saved and pixels are read.
    batch->finish();
    const std::string picture = savePicture("EngineTheme_Sprites");

    AtlasPixels atlas(gameplay::Image::create("res/ui/default.png"));
    ASSERT_TRUE(atlas.valid());
    auto drawn = [this](int x, int y) {
        const GLContext::Pixel p = at(unsigned(x), unsigned(y));
        return Rgb{p.r, p.g, p.b};
    };
    int wrong = 0;
    for (const Placed& placed : images)
    {
        const Rectangle& region = placed.image->getRegion();
        for (int y = 0; y < int(region.height); ++y)
        {
            for (int x = 0; x < int(region.width); ++x)
            {
                const Rgb expected = atlas.over(int(region.x) + x, int(region.y) + y, background);
                const Rgb got = drawn(placed.x + x, placed.y + y);
                // The counter moves only on a mismatch and goes on past the messages: 100 wrong
                // pixels give five reports and a count of 100.
                if (!near(expected, got) && wrong++ < 5)
                    ADD_FAILURE() << placed.image->getId() << " at " << x << ", " << y << ": expected " << expected.r
                                  << " " << expected.g << " " << expected.b << ", drawn " << got.r << " " << got.g
                                  << " " << got.b << "\n"
                                  << picture;
            }
        }
    }
    wrong += countSkinDifferences(atlas, *skin, frame, background, drawn, picture);
    EXPECT_EQ(wrong, 0);

    // The border is there to see: darker than the fill on every side.
    const Rgb centre = drawn(int(frame.x + frame.width / 2), int(frame.y + frame.height / 2));
    // Samples the outermost pixel of each side, such as x 112 + 72 - 1 = 183 on the right. The
    // margin of 60 is on the sum of three channels: a centre of 600 needs edges below 540.
    for (const Rgb& edge : {drawn(int(frame.x), int(frame.y + frame.height / 2)),
                            drawn(int(frame.x + frame.width - 1), int(frame.y + frame.height / 2)),
                            drawn(int(frame.x + frame.width / 2), int(frame.y)),
                            drawn(int(frame.x + frame.width / 2), int(frame.y + frame.height - 1))})
        EXPECT_LT(edge.r + edge.g + edge.b + 60, centre.r + centre.g + centre.b) << picture;
}

}
