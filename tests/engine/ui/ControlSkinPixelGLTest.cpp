#include "ui/Control.h"
#include "ui/Theme.h"
#include "ui/ThemeSkin.h"
#include "app/Game.h"
#include "graphics/Image.h"

#include "AtlasPixels.h"
#include "EngineThemeFixture.h"
#include "LogCapture.h"
#include "TestControls.h"

#include <gtest/gtest.h>

#include <string>

// A control with the engine's own button style, drawn through its form at a
// size far from the skin's: corners keep their size and colour from the
// atlas, edges and centre stretch, and disabling it shows the disabled skin.

using gameplay::Control;
using gameplay::Game;
using gameplay::Rectangle;
using gameplay::Theme;
using gameplay::Vector2;
using gameplay::Vector4;
using gameplay::test::AtlasPixels;
using gameplay::test::GLContext;
using gameplay::test::Released;
using gameplay::test::Rgb;
using gameplay::test::TestControl;
using gameplay::test::TestForm;

namespace
{

class ControlSkinPixelTest : public gameplay::test::EngineThemeFixture
{
protected:
    ControlSkinPixelTest() : EngineThemeFixture(240, 100) {}

    // Clears, updates and draws the control through a form; the sprite count.
    unsigned int draw(TestControl* control, TestForm* form)
    {
        game->clear(Game::CLEAR_COLOR, background.r / 255.0f, background.g / 255.0f, background.b / 255.0f, 1.0f,
                    1.0f, 0);
        control->update(0.0f);
        control->updateLayout(Vector2::zero());
        return control->draw(form, Rectangle(0, 0, float(gl.width()), float(gl.height())));
    }

    int differences(const AtlasPixels& atlas, const Theme::Skin* skin, const Rectangle& frame,
                    const std::string& picture)
    {
        auto drawn = [this](int x, int y) {
            const GLContext::Pixel p = at(unsigned(x), unsigned(y));
            return Rgb{p.r, p.g, p.b};
        };
        return countSkinDifferences(atlas, *skin, frame, background, drawn, picture);
    }

    const Rgb background = {40, 40, 40};
};

TEST_F(ControlSkinPixelTest, ButtonSkinStretchesAroundFixedCornersAndShowsTheDisabledSkin)
{
    const Rectangle frame(20, 20, 200, 60);
    Released<TestForm> form(new TestForm());
    Released<TestControl> button(new TestControl());
    button->initialize("Button", theme->getStyle("Button"), nullptr);
    button->setBounds(frame);

    AtlasPixels atlas(gameplay::Image::create("res/ui/default.png"));
    ASSERT_TRUE(atlas.valid());
    const Theme::Skin* normal = button->getSkin(Control::NORMAL);
    const Theme::Skin* disabled = button->getSkin(Control::DISABLED);
    ASSERT_TRUE(normal && disabled);
    ASSERT_NE(normal, disabled);
    // The comparison takes the atlas as drawn: untinted, fully opaque controls.
    ASSERT_EQ(normal->getColor(), Vector4::one());
    ASSERT_EQ(disabled->getColor(), Vector4::one());
    ASSERT_EQ(button->getOpacity(Control::DISABLED), 1.0f);
    ASSERT_LT(normal->getRegion().width, frame.width);
    ASSERT_LT(normal->getRegion().height, frame.height);

    EXPECT_EQ(draw(button.get(), form.get()), 9u);
    std::string picture = savePicture("ControlSkin_Button");
    EXPECT_EQ(differences(atlas, normal, frame, picture), 0);

    button->setEnabled(false);
    button->update(0.0f);
    EXPECT_EQ(draw(button.get(), form.get()), 9u);
    picture = savePicture("ControlSkin_ButtonDisabled");
    EXPECT_EQ(differences(atlas, disabled, frame, picture), 0);
}

}
