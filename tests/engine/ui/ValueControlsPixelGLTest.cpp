#include "ui/ImageControl.h"
#include "ui/JoystickControl.h"
#include "ui/Slider.h"
#include "ui/ThemeImage.h"
#include "app/Game.h"
#include "graphics/Image.h"
#include "input/Touch.h"

#include "AtlasPixels.h"
#include "TextControlFixture.h"

#include <gtest/gtest.h>
#include <png.h>

#include <string>

// Sliders, an image control and a joystick of the engine's theme drawn into
// a frame buffer: each marker where its value puts it on the track, the
// picture in its destination rectangle, the knob moved by the touch from the
// base's centre. The picture is saved as ValueControls.png.

using gameplay::Control;
using gameplay::Game;
using gameplay::ImageControl;
using gameplay::JoystickControl;
using gameplay::Rectangle;
using gameplay::Slider;
using gameplay::Theme;
using gameplay::Touch;
using gameplay::Vector2;
using gameplay::test::AtlasPixels;
using gameplay::test::GLContext;
using gameplay::test::near;
using gameplay::test::PngWriter;
using gameplay::test::Probe;
using gameplay::test::Released;
using gameplay::test::Rgb;
using gameplay::test::TextProbe;

namespace
{

template <class Base>
class Laid : public Probe<Base>
{
public:
    void layout()
    {
        this->update(0.0f);
        this->updateLayout(Vector2::zero());
    }
};

class ValueControlsPixelTest : public gameplay::test::TextControlFixture
{
protected:
    Rgb pixel(float x, float y) const
    {
        const GLContext::Pixel p = at(unsigned(x), unsigned(y));
        return Rgb{p.r, p.g, p.b};
    }

    /** The atlas colour at the centre of image, over the background. */
    Rgb centreOf(const AtlasPixels& atlas, const Theme::ThemeImage* image) const
    {
        const Rectangle& region = image->getRegion();
        return atlas.over(int(region.x + region.width / 2), int(region.y + region.height / 2), background);
    }

    static std::string text(const Rgb& c)
    {
        return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
    }

    const Rgb background = {236, 239, 242};
};

TEST_F(ValueControlsPixelTest, MarkersKnobAndPictureLandWhereTheirValuesPutThem)
{
    AtlasPixels atlas(gameplay::Image::create("res/ui/default.png"));
    ASSERT_TRUE(atlas.valid());

    // Sliders 128 wide: padding 4 and 4 leaves a 120-pixel content, a usable 100 beside the 20-pixel marker.
    Released<Laid<Slider>> sliders[3];
    const float values[3] = {0, 50, 100};
    for (int i = 0; i < 3; ++i)
    {
        sliders[i].reset(new Laid<Slider>());
        sliders[i]->initialize("Slider", engine->getStyle("Slider"),
                               description("slider s\n{\nmin = 0\nmax = 100\nvalue = " + std::to_string(values[i]) +
                                           "\nposition = 4, " + std::to_string(4 + 40 * i) + "\nsize = 128, 30\n}\n"));
    }

    PngWriter png(8, 8, PNG_COLOR_TYPE_RGB_ALPHA);
    for (int i = 0; i < 64; ++i)
        png.pixels.insert(png.pixels.end(), {200, 30, 40, 255});
    const std::string file = files.write("red.png", png.encode());
    Released<Laid<ImageControl>> image(new Laid<ImageControl>());
    image->initialize("Image", engine->getStyle("Image"),
                      description("image i\n{\npath = " + file + "\nposition = 140, 4\nsize = 40, 40\n"
                                  "dstRegion = 10, 10, 16, 16\n}\n"));

    // An absolute joystick: a 64-pixel base centred in 100 x 80, a 24-pixel knob, radius 20. The press is
    // (10, 15) right of and above the base's centre, (50, 40) inside the control.
    Released<Laid<JoystickControl>> stick(new Laid<JoystickControl>());
    stick->initialize("Joystick", engine->getStyle("Joystick"),
                      description("joystick j\n{\nposition = 140, 46\nsize = 100, 80\nradius = 20\n"
                                  "outerRegion = 64, 64\ninnerRegion = 24, 24\n}\n"));
    stick->layout();
    ASSERT_TRUE(stick->touchEvent(Touch::TOUCH_PRESS, 50 + 10, 40 - 15, 0));
    EXPECT_EQ(stick->getValue(), Vector2(0.5f, 0.75f));

    game->clear(Game::CLEAR_COLOR, background.r / 255.0f, background.g / 255.0f, background.b / 255.0f, 1, 1, 0);
    unsigned int drawn = 0;
    for (auto& slider : sliders)
    {
        slider->layout();
        drawn += slider->draw(form.get(), screen());
    }
    image->layout();
    drawn += image->draw(form.get(), screen());
    stick->layout();
    drawn += stick->draw(form.get(), screen());
    const std::string picture = savePicture("ValueControls");
    EXPECT_GE(drawn, 3u * 4 + 1 + 2) << picture;

    // Each marker's centre at x 4 + 4 + 10 + value, on the track's middle line; the track's colour elsewhere.
    const Theme::ThemeImage* marker = sliders[0]->getImage("marker", Control::NORMAL);
    const Rgb markerColour = centreOf(atlas, marker);
    for (int i = 0; i < 3; ++i)
    {
        const float midY = 4 + 40 * i + 2 + 13;
        for (int j = 0; j < 3; ++j)
        {
            const Rgb got = pixel(4 + 4 + 10 + values[j], midY);
            if (i == j)
                EXPECT_TRUE(near(got, markerColour)) << "slider " << values[i] << ": " << text(got) << " expected "
                                                     << text(markerColour) << "; " << picture;
            else
                EXPECT_FALSE(near(got, markerColour)) << "slider " << values[i] << " at " << values[j] << "; " << picture;
        }
    }

    // The picture in white light: its own colour inside the destination, the background around it.
    EXPECT_TRUE(near(pixel(140 + 10 + 8, 4 + 10 + 8), Rgb{200, 30, 40})) << text(pixel(158, 22)) << "; " << picture;
    EXPECT_TRUE(near(pixel(140 + 5, 4 + 5), background)) << picture;
    EXPECT_TRUE(near(pixel(140 + 30, 4 + 30), background)) << picture;

    // The base centred in the control at (158, 54); the knob's centre moved by (10, 15) from the base's centre.
    const Theme::ThemeImage* outer = stick->getImage("outer", Control::NORMAL);
    const Theme::ThemeImage* inner = stick->getImage("inner", Control::NORMAL);
    const Rgb knobColour = centreOf(atlas, inner);
    const Rgb knob = pixel(158 + 32 + 10, 54 + 32 - 15);
    EXPECT_TRUE(near(knob, knobColour)) << text(knob) << " expected " << text(knobColour) << "; " << picture;
    EXPECT_FALSE(near(pixel(158 + 32, 54 + 32), knobColour)) << "the knob left its resting place; " << picture;
    const Rgb baseColour = centreOf(atlas, outer);
    EXPECT_TRUE(near(pixel(158 + 40, 54 + 40), baseColour)) << text(pixel(198, 94)) << " expected "
                                                            << text(baseColour) << "; " << picture;
}

}
