/*
 * Checks what Theme::create and Theme::getDefault build from small text files that the tests write
 * themselves. A typical test composes a theme body, lets the fixture write and load it, then reads
 * the styles back or asks lookUpSprites for a sprite by id through a Properties request. A
 * LogCapture has to exist before the call whose warnings it gathers. Themes made through load are
 * released by the fixture; a test that calls Theme::create directly hands the pointer to the
 * themes list or releases it itself. The parameterised tests at the end write a configuration
 * before the game starts, because the default theme is chosen from it.
 */
#include "ui/Theme.h"
#include "ui/ThemeImage.h"
#include "ui/ThemeImageList.h"
#include "ui/ThemeSkin.h"
#include "ui/ThemeStyle.h"
#include "ui/ThemeStyleOverlay.h"
#include "graphics/SpriteBatch.h"
#include "graphics/Texture.h"

#include "LogCapture.h"
#include "ThemeFixture.h"

#include <string>
#include <vector>

// Themes read from small files over a 256 x 128 atlas: the cache, the two
// passes, images, lists and skins, texture coordinates and the sampler; and
// the default theme from the game's configuration.

using gameplay::Rectangle;
using gameplay::Theme;
using gameplay::Vector4;
using gameplay::test::LogCapture;
using Strings = std::vector<std::string>;

namespace
{

class ThemeTest : public gameplay::test::ThemeFixture
{
};

// Compares as floats within a few units in the last place, since the expected values are quotients
// worked out separately. The label tells which sprite or area failed when called in a loop.
void expectUVs(const Theme::UVs& uvs, float u1, float v1, float u2, float v2, const std::string& what)
{
    EXPECT_FLOAT_EQ(uvs.u1, u1) << what;
    EXPECT_FLOAT_EQ(uvs.v1, v1) << what;
    EXPECT_FLOAT_EQ(uvs.u2, u2) << what;
    EXPECT_FLOAT_EQ(uvs.v2, v2) << what;
}

// Follows the reference count: two creates of one path give the same pointer with a count of 2,
// and two releases bring it to nothing. The file is then rewritten, and the third create must show
// the style "second" and no "first", which a theme left in the cache could not.
TEST_F(ThemeTest, OnePathGivesOneThemeUntilItsLastReleaseThenTheFileIsReadAgain)
{
    files.write("shared.theme", themeText("    style first\n    {\n    }\n"));
    const std::string url = path("shared.theme");
    Theme* theme = Theme::create(url.c_str());
    ASSERT_NE(theme, nullptr);
    Theme* again = Theme::create(url.c_str());
    EXPECT_EQ(again, theme);
    EXPECT_EQ(theme->getRefCount(), 2u);
    EXPECT_STREQ(theme->getPath(), url.c_str());
    again->release();
    theme->release();

    // Gone with its last reference: the next create sees the file as it is now.
    files.write("shared.theme", themeText("    style second\n    {\n    }\n"));
    theme = Theme::create(url.c_str());
    ASSERT_NE(theme, nullptr);
    // Only this third theme goes to the fixture; the earlier references were released by hand, and
    // listing them as well would release them twice.
    themes.push_back(theme);
    EXPECT_EQ(theme->getStyle("first"), nullptr);
    EXPECT_NE(theme->getStyle("second"), nullptr);
}

TEST_F(ThemeTest, FilesThatAreNoThemeGiveNull)
{
    files.write("other.theme", "form\n{\n    texture = atlas.png\n}\n");
    files.write("notexture.theme", "theme\n{\n    texture = missing.png\n}\n");
    // The first theme names a texture that does not exist and the second a good one, so the result
    // shows which namespace was read: the plain path fails on a, while "#b" selects the second by
    // its id.
    files.write("two.theme", "theme a\n{\n    texture = missing.png\n}\ntheme b\n{\n    texture = atlas.png\n}\n");
    struct Row
    {
        std::string url;
        bool made;
    };
    const Row rows[] = {
        {path("missing.theme"), false},
        {path("other.theme"), false},
        {path("notexture.theme"), false},
        {path("two.theme"), false},  // the root's first namespace
        {path("two.theme#b"), true},
    };
    for (const Row& row : rows)
    {
        // A fresh capture for each row keeps the log printed with a failure to that row's own
        // messages.
        LogCapture log;
        Theme* theme = Theme::create(row.url.c_str());
        EXPECT_EQ(theme != nullptr, row.made) << row.url << "\n" << log.text();
        if (theme)
            themes.push_back(theme);
    }
}

TEST_F(ThemeTest, StylesFindSpritesDefinedFurtherDown)
{
    // The style stands before the skin, list and image it names. Reading the file in a single pass
    // would leave all three unresolved, so sprites have to be gathered before styles look them up.
    Theme* theme = load(R"(
    style early
    {
        stateNormal
        {
            skin = late
            imageList = laterList
            cursor = latestImage
        }
    }
    skin late
    {
        region = 0, 0, 8, 8
    }
    imageList laterList
    {
    }
    image latestImage
    {
    }
)");
    ASSERT_NE(theme, nullptr);
    Theme::Style::Overlay* normal = theme->getStyle("early")->getOverlay(Theme::Style::OVERLAY_NORMAL);
    ASSERT_NE(normal->getSkin(), nullptr);
    EXPECT_STREQ(normal->getSkin()->getId(), "late");
    ASSERT_NE(normal->getImageList(), nullptr);
    EXPECT_STREQ(normal->getImageList()->getId(), "laterList");
    ASSERT_NE(normal->getCursor(), nullptr);
    EXPECT_STREQ(normal->getCursor()->getId(), "latestImage");
}

// 32,000 styles, each naming its own skin, image list and cursor (about 4 MB):
// each name is found through an index of its list, and the first of a
// repeated id wins.
TEST_F(ThemeTest, ManyStylesFindTheirOwnSprites)
{
    // Large enough to make a search through the whole list show: on average 16,000 ids compared
    // for each of 32,000 styles is about 512 million comparisons for skins alone, and as many
    // again for lists and for images.
    const int count = 32000;
    // A first k0 with its own region; the loop below adds another k0 at 0, 0, 8, 8, so the two can
    // be told apart by region.
    std::string body = "    skin k0\n    {\n        region = 8, 8, 8, 8\n    }\n";
    for (int i = 0; i < count; ++i)
    {
        const std::string n = std::to_string(i);
        body += "    skin k" + n + "\n    {\n        region = 0, 0, 8, 8\n    }\n    imageList l" + n +
                "\n    {\n    }\n    image i" + n + "\n    {\n    }\n";
    }
    for (int i = 0; i < count; ++i)
    {
        const std::string n = std::to_string(i);
        body += "    style s" + n + "\n    {\n        stateNormal\n        {\n            skin = k" + n +
                "\n            imageList = l" + n + "\n            cursor = i" + n + "\n        }\n    }\n";
    }
    Theme* theme = load(body);
    ASSERT_NE(theme, nullptr);
    // Samples both ends and the middle, 0, 1, 16000 and 31999, where an index that is off by one
    // or cut short would show.
    for (int i : {0, 1, count / 2, count - 1})
    {
        const std::string n = std::to_string(i);
        Theme::Style* style = theme->getStyle(("s" + n).c_str());
        ASSERT_NE(style, nullptr);
        EXPECT_TRUE(theme->ownsStyle(style));
        Theme::Style::Overlay* normal = style->getOverlay(Theme::Style::OVERLAY_NORMAL);
        ASSERT_NE(normal->getSkin(), nullptr);
        EXPECT_STREQ(normal->getSkin()->getId(), ("k" + n).c_str());
        EXPECT_STREQ(normal->getImageList()->getId(), ("l" + n).c_str());
        EXPECT_STREQ(normal->getCursor()->getId(), ("i" + n).c_str());
    }
    // The region 8, 8, 8, 8 belongs to the k0 written first; 0, 0, 8, 8 here would mean that the
    // later duplicate had replaced it.
    EXPECT_EQ(theme->getStyle("s0")->getOverlay(Theme::Style::OVERLAY_NORMAL)->getSkinRegion(), Rectangle(8, 8, 8, 8));
    EXPECT_EQ(theme->getStyle("missing"), nullptr);
}

TEST_F(ThemeTest, SkinsTakeTheirBorderOnlyFromTheirFirstChild)
{
    struct Row
    {
        const char* name;
        const char* body;
        Theme::SideRegions border;
    };
    // SideRegions takes top, bottom, left, right. Sides that are not given stay 0, as in
    // "partial", and a border that comes after another child is ignored: "second" asks for a top
    // of 9 and gets 0.
    const Row rows[] = {
        {"first", "        border\n        {\n            top = 1\n            bottom = 2\n            left = 3\n"
                  "            right = 4\n        }\n",
         Theme::SideRegions(1, 2, 3, 4)},
        {"partial", "        border\n        {\n            left = 5\n        }\n", Theme::SideRegions(0, 0, 5, 0)},
        {"second", "        other\n        {\n        }\n        border\n        {\n            top = 9\n        }\n",
         Theme::SideRegions()},
        {"none", "", Theme::SideRegions()},
    };
    std::string body;
    for (const Row& row : rows)
        body += std::string("    skin ") + row.name + "\n    {\n" + row.body + "        region = 0, 0, 30, 30\n    }\n";
    Theme* theme = load(body + "    style s\n    {\n    }\n");
    ASSERT_NE(theme, nullptr);

    // Both start as null and no request below has a key for them, so they must still be null after
    // the last row.
    Theme::ImageList* list = nullptr;
    Theme::ThemeImage* cursor = nullptr;
    for (const Row& row : rows)
    {
        // Skins have no getter by id on the theme that this test uses; a request with a "skin" key
        // is the way to fetch one by name.
        gameplay::Properties request;
        request.setString("skin", row.name);
        Theme::Skin* skin = nullptr;
        theme->lookUpSprites(&request, &list, &cursor, &skin);
        ASSERT_NE(skin, nullptr) << row.name;
        const Theme::SideRegions& border = skin->getBorder();
        EXPECT_EQ(border.top, row.border.top) << row.name;
        EXPECT_EQ(border.bottom, row.border.bottom) << row.name;
        EXPECT_EQ(border.left, row.border.left) << row.name;
        EXPECT_EQ(border.right, row.border.right) << row.name;
        EXPECT_EQ(skin->getColor(), Vector4::one()) << row.name;
    }
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(cursor, nullptr);
}

TEST_F(ThemeTest, EveryChildOfAnImageListIsAnImageWithTheListsColourUnlessItHasItsOwn)
{
    // The list's colour comes before its children and is inherited by "ticked", while "crossed"
    // has its own. The odd namespace name "foo" shows that the kind of a child does not matter,
    // only its id.
    Theme* theme = load(R"(
    imageList marks
    {
        color = #ff000080
        image ticked
        {
            region = 16, 0, 16, 16
        }
        foo crossed
        {
            region = 32, 0, 16, 16
            color = #00ff00ff
        }
    }
    style s
    {
        stateNormal
        {
            imageList = marks
        }
    }
)");
    ASSERT_NE(theme, nullptr);
    Theme::ImageList* list = theme->getStyle("s")->getOverlay(Theme::Style::OVERLAY_NORMAL)->getImageList();
    ASSERT_NE(list, nullptr);
    Theme::ThemeImage* ticked = list->getImage("ticked");
    Theme::ThemeImage* crossed = list->getImage("crossed");
    ASSERT_NE(ticked, nullptr);
    ASSERT_NE(crossed, nullptr);
    // "image" is the namespace name of the first child and not its id, so it finds nothing.
    EXPECT_EQ(list->getImage("image"), nullptr);
    EXPECT_EQ(list->getImage(nullptr), nullptr);
    // The digits 80 are 128 in decimal, hence an alpha of 128 / 255 and not exactly one half.
    EXPECT_EQ(ticked->getColor(), Vector4(1, 0, 0, 128.0f / 255.0f));
    EXPECT_EQ(crossed->getColor(), Vector4(0, 1, 0, 1));
    EXPECT_EQ(crossed->getRegion().x, 32.0f);
}

TEST_F(ThemeTest, SpriteColoursAndRegionsAsTheFileGivesThem)
{
    struct Row
    {
        const char* id;
        const char* keys;
        Vector4 color;
        Rectangle region;
        Strings warnings;
    };
    // Eight digits are read as four bytes: 10, 20, 30 and 40 give 16, 32, 48 and 64 over 255. Six
    // digits are refused with a warning and leave a colour of zero, unlike an absent colour, which
    // is white. Region numbers that are missing at the end read as 0.
    const Row rows[] = {
        {"plain", "", Vector4::one(), Rectangle(), {}},
        {"eight", "        color = #10203040\n", Vector4(16, 32, 48, 64) / 255.0f, Rectangle(), {}},
        {"six", "        color = #ff0000\n", Vector4::zero(), Rectangle(),
         {"parseColor -- Error attempting to parse property as an RGBA color (not specified as a color string): "
          "#ff0000"}},
        {"full", "        region = 1, 2, 3, 4\n", Vector4::one(), Rectangle(1, 2, 3, 4), {}},
        {"short", "        region = 5, 6\n", Vector4::one(), Rectangle(5, 6, 0, 0), {}},
        // A number that is not finite reads as a missing one; 1e39 is beyond the floats.
        {"hostile", "        region = nan, 2, 1e39, -inf\n", Vector4::one(), Rectangle(0, 2, 0, 0),
         {"create -- Image 'hostile' region x nan is not a finite number; it is left as it was.",
          "create -- Image 'hostile' region width inf is not a finite number; it is left as it was.",
          "create -- Image 'hostile' region height -inf is not a finite number; it is left as it was."}},
    };
    for (const Row& row : rows)
    {
        LogCapture log;
        // Each row has a file name of its own, because the fixture holds every theme until the
        // test ends and a repeated path would return the first row's theme from the cache.
        Theme* theme = load(std::string("    image ") + row.id + "\n    {\n" + row.keys + "    }\n",
                            std::string(row.id) + ".theme");
        ASSERT_NE(theme, nullptr) << row.id;
        // The whole list is compared, so an extra warning fails as well as a missing one, and the
        // order of the three for "hostile" is fixed: x, width, height.
        EXPECT_EQ(log.warnings(), row.warnings) << row.id;
        gameplay::Properties request;
        request.setString("cursor", row.id);
        Theme::ThemeImage* image = nullptr;
        theme->lookUpSprites(&request, nullptr, &image, nullptr);
        ASSERT_NE(image, nullptr) << row.id;
        EXPECT_EQ(image->getColor(), row.color) << row.id;
        EXPECT_EQ(image->getRegion(), row.region) << row.id;
    }
}

TEST_F(ThemeTest, RegionsBecomeTextureCoordinatesWithVOneAtTheTop)
{
    // The atlas is 256 by 128, so u is x / 256 and v is 1 - y / 128. For the 16-pixel image that
    // gives a right edge of 0.0625 and a bottom of 0.875.
    Theme* theme = load(R"(
    image corner
    {
        region = 0, 0, 16, 16
    }
    skin frame
    {
        border
        {
            top = 10
            bottom = 10
            left = 10
            right = 10
        }
        region = 0, 0, 30, 30
    }
)");
    ASSERT_NE(theme, nullptr);
    gameplay::Properties request;
    request.setString("cursor", "corner");
    request.setString("skin", "frame");
    Theme::ThemeImage* image = nullptr;
    Theme::Skin* skin = nullptr;
    theme->lookUpSprites(&request, nullptr, &image, &skin);
    ASSERT_NE(image, nullptr);
    ASSERT_NE(skin, nullptr);
    expectUVs(image->getUVs(), 0.0f, 1.0f, 0.0625f, 0.875f, "image");

    // Columns at 0, 10, 20 and 30 pixels of 256; rows at 0, 10, 20 and 30 of 128.
    const float u[4] = {0.0f, 10.0f / 256, 20.0f / 256, 30.0f / 256};
    const float v[4] = {1.0f, 1.0f - 10.0f / 128, 1.0f - 20.0f / 128, 1.0f - 30.0f / 128};
    // Relies on the areas being numbered row by row from 0 to 8. Area 5 is row 1, column 2: u runs
    // from 20/256 to 30/256 and v from 1 - 10/128 to 1 - 20/128.
    for (int area = Theme::Skin::TOP_LEFT; area <= Theme::Skin::BOTTOM_RIGHT; ++area)
    {
        const int row = area / 3;
        const int column = area % 3;
        expectUVs(skin->getUVs(area), u[column], v[row], u[column + 1], v[row + 1], "area " + std::to_string(area));
    }
    // Nine is one past the last area and must give zeros, not a read beyond the array.
    expectUVs(skin->getUVs(9), 0, 0, 0, 0, "past the last area");
    // An empty region has no extent, so both u values are 0 and both v values are 1.
    expectUVs(theme->getEmptyImage()->getUVs(), 0.0f, 1.0f, 0.0f, 1.0f, "empty image");
    EXPECT_EQ(theme->getEmptyImage()->getColor(), Vector4::zero());
}

TEST_F(ThemeTest, TheAtlasIsSampledWithMipmapsAndClampedEdges)
{
    Theme* theme = load("");
    ASSERT_NE(theme, nullptr);
    gameplay::Texture* texture = theme->getTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->isMipmapped());
    EXPECT_EQ(texture->getWidth(), ATLAS_WIDTH);

    gameplay::SpriteBatch* batch = theme->getSpriteBatch();
    ASSERT_NE(batch, nullptr);
    // Draws once with the theme's batch before the sampler is read, so the parameters checked are
    // those in force after real use.
    batch->start();
    batch->draw(0, 0, 8, 8, 0, 1, 1, 0, Vector4::one());
    batch->finish();

    // glGetTexParameteriv reports on the texture bound at the time, so the atlas is bound
    // explicitly, whatever the batch left behind.
    glBindTexture(GL_TEXTURE_2D, texture->getHandle());
    struct Row
    {
        GLenum parameter;
        GLint value;
    };
    const Row rows[] = {{GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR},
                        {GL_TEXTURE_MAG_FILTER, GL_LINEAR},
                        {GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE},
                        {GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE}};
    for (const Row& row : rows)
    {
        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, row.parameter, &value);
        EXPECT_EQ(value, row.value) << std::hex << row.parameter;
    }
}

TEST_F(ThemeTest, LookUpLeavesOutputsAloneForAbsentKeysAndUnknownIds)
{
    Theme* theme = load(R"(
    image known
    {
    }
    skin held
    {
    }
)");
    ASSERT_NE(theme, nullptr);
    // Fetches a real skin first. Starting the second look-up from a pointer that is not null tells
    // an output left alone from one reset to null.
    gameplay::Properties first;
    first.setString("skin", "held");
    Theme::Skin* skin = nullptr;
    theme->lookUpSprites(&first, nullptr, nullptr, &skin);
    ASSERT_NE(skin, nullptr);

    gameplay::Properties second;
    second.setString("cursor", "known");
    second.setString("skin", "unknown");
    Theme::ImageList* list = nullptr;
    Theme::ThemeImage* cursor = nullptr;
    Theme::Skin* kept = skin;
    // Covers three cases in one call: no key for the list, a known id for the cursor and an
    // unknown id for the skin. Only the cursor may change.
    theme->lookUpSprites(&second, &list, &cursor, &kept);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(kept, skin);
    ASSERT_NE(cursor, nullptr);
    EXPECT_STREQ(cursor->getId(), "known");
}

// A game whose configuration is written before it runs.
class DefaultThemeTest : public gameplay::test::DrawingFixture, public ::testing::WithParamInterface<const char*>
{
protected:
    // Does not call the base SetUp; it prepares the folder and starts the game itself. The
    // shaders, atlas, theme and configuration must all be written before run. The same a.theme is
    // there for every parameter, so the configuration text alone decides whether it becomes the
    // default.
    void SetUp() override
    {
        GP_REQUIRE_GL(gl);
        copyEngineShaders(files, {"sprite.vert", "sprite.frag"});
        gameplay::test::PngWriter png(4, 2, PNG_COLOR_TYPE_RGB_ALPHA);
        png.pixels.assign(png.rowBytes() * 2, 255);
        files.write("res/ui/a.png", png.encode());
        files.write("res/ui/a.theme", "theme\n{\n    texture = a.png\n    style Form\n    {\n    }\n}\n");
        files.write("game.config", GetParam());
        ASSERT_EQ(run(), 0);
    }
};

// A suite of its own, since parameters are attached to a fixture class and these configurations
// must not reach the tests that expect a theme.
class NoDefaultThemeTest : public DefaultThemeTest
{
};

// The second getDefault has to return the same object without warning again, which the one-entry
// list checks. The fallback still has a 1 by 1 texture and a sprite batch, so callers can use it
// like a loaded theme, but it has no styles.
TEST_P(NoDefaultThemeTest, IsTheEmptyThemeWithOneWarning)
{
    LogCapture log;
    Theme* theme = Theme::getDefault();
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(Theme::getDefault(), theme);
    EXPECT_EQ(log.warnings(), Strings{"getDefault -- No default theme detected."});
    EXPECT_STREQ(theme->getPath(), "");
    EXPECT_EQ(theme->getStyle("Form"), nullptr);
    ASSERT_NE(theme->getTexture(), nullptr);
    EXPECT_EQ(theme->getTexture()->getWidth(), 1u);
    EXPECT_EQ(theme->getTexture()->getHeight(), 1u);
    EXPECT_NE(theme->getSpriteBatch(), nullptr);
    EXPECT_EQ(theme->getEmptyImage()->getRegion(), Rectangle());
    // The built-in theme is not cached under its empty path.
    EXPECT_EQ(Theme::create(""), nullptr);
    // Still 1: neither the repeated getDefault nor the failed create has added a reference.
    EXPECT_EQ(theme->getRefCount(), 1u);
}

// Three ways to have no default: no ui namespace, a ui namespace naming a file that does not
// exist, and one without a theme key. All must end in the same single warning.
INSTANTIATE_TEST_SUITE_P(Configurations, NoDefaultThemeTest,
                         ::testing::Values("window\n{\n    title = t\n}\n",
                                           "ui\n{\n    theme = res/ui/missing.theme\n}\n",
                                           "ui\n{\n}\n"));

class ConfiguredDefaultThemeTest : public DefaultThemeTest
{
};

// Traces the count through the shared cache: getDefault leaves it at 1, create with the same path
// returns the same theme, and the release gives that extra reference back. After finalizeDefault
// the next getDefault must find the configured theme again.
TEST_P(ConfiguredDefaultThemeTest, IsTheThemeTheUiNamespaceNames)
{
    LogCapture log;
    Theme* theme = Theme::getDefault();
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(log.warnings(), Strings{});
    EXPECT_STREQ(theme->getPath(), "res/ui/a.theme");
    EXPECT_NE(theme->getStyle("Form"), nullptr);
    // The default holds the one reference; a form's create adds its own.
    EXPECT_EQ(theme->getRefCount(), 1u);
    Theme* same = Theme::create("res/ui/a.theme");
    EXPECT_EQ(same, theme);
    same->release();

    Theme::finalizeDefault();
    // Cleared so that the check below covers only what the second getDefault logs. From here on
    // the old pointer is no longer used.
    log.clear();
    Theme* next = Theme::getDefault();
    EXPECT_EQ(log.warnings(), Strings{});
    EXPECT_STREQ(next->getPath(), "res/ui/a.theme");
}

// In the second configuration ui lies two levels down, inside game and screens, so a look at the
// top-level namespaces alone would miss it.
INSTANTIATE_TEST_SUITE_P(Configurations, ConfiguredDefaultThemeTest,
                         ::testing::Values("ui\n{\n    theme = res/ui/a.theme\n}\n",
                                           "game\n{\n    screens\n    {\n        ui\n        {\n"
                                           "            theme = res/ui/a.theme\n        }\n    }\n}\n"));

}
