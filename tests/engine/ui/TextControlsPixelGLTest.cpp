/*
 * Lays out and draws a label, two check boxes, a radio button and a text box, then reads the frame
 * buffer back and compares it with colours worked out from the atlas picture. The expected side
 * comes from the PNG itself and the positions from the probes' own content and text bounds, so
 * layout has to run before draw and draw before any pixel is read. Both helpers compare against
 * one background colour, the same one the frame is cleared to. Failure messages name the saved
 * picture so that a mismatch can be looked at.
 */
#include "ui/CheckBox.h"
#include "ui/Label.h"
#include "ui/RadioButton.h"
#include "ui/TextBox.h"
#include "ui/ThemeImage.h"
#include "app/Game.h"
#include "graphics/Image.h"

#include "AtlasPixels.h"
#include "TextControlFixture.h"

#include <gtest/gtest.h>

#include <string>

// The text controls of the engine's theme drawn into a frame buffer: state
// images where their squares are, text beside them, the caret after the
// last character. The picture is saved as TextControls.png.

using gameplay::CheckBox;
using gameplay::Control;
using gameplay::Game;
using gameplay::Label;
using gameplay::RadioButton;
using gameplay::Rectangle;
using gameplay::TextBox;
using gameplay::Theme;
using gameplay::Vector2;
using gameplay::Vector4;
using gameplay::test::AtlasPixels;
using gameplay::test::GLContext;
using gameplay::test::near;
using gameplay::test::RadioProbe;
using gameplay::test::Released;
using gameplay::test::Rgb;
using gameplay::test::TextProbe;

namespace
{

// Keeps the background next to the helpers because the clear, the blended expectations and the ink
// test must all agree on it; changing it in one place alone would make every comparison fail.
class TextControlsPixelTest : public gameplay::test::TextControlFixture
{
protected:
    // Drops the alpha channel, since the comparisons are made on colours already blended over the
    // background. The casts to unsigned mean that x and y must not be negative.
    Rgb pixel(int x, int y) const
    {
        const GLContext::Pixel p = at(unsigned(x), unsigned(y));
        return Rgb{p.r, p.g, p.b};
    }

    /** Differences between the square drawn at the control's content corner and the image over the background. */
    int imageDifferences(const AtlasPixels& atlas, const Control* control, Theme::ThemeImage* image,
                         const Rectangle& content, const std::string& picture)
    {
        // The region is in atlas pixels and the content corner in frame buffer pixels; the same x
        // and y offset is added to both, so the check holds only for an image drawn unscaled.
        const Rectangle& region = image->getRegion();
        int differences = 0;
        for (int y = 0; y < int(region.height); ++y)
        {
            for (int x = 0; x < int(region.width); ++x)
            {
                const Rgb expected = atlas.over(int(region.x) + x, int(region.y) + y, background);
                const Rgb drawn = pixel(int(content.x) + x, int(content.y) + y);
                // The counter goes up only for a pixel that is not near, because && stops before
                // the increment otherwise. Only the first three mismatches are reported one by
                // one, but all are counted, so a wholly wrong square does not flood the log and
                // still returns its full total.
                if (!near(expected, drawn) && ++differences <= 3)
                {
                    ADD_FAILURE() << control->getId() << " at (" << x << ", " << y << "): drawn " << drawn.r << ","
                                  << drawn.g << "," << drawn.b << " expected " << expected.r << "," << expected.g
                                  << "," << expected.b << "; see " << picture;
                }
            }
        }
        return differences;
    }

    /** Whether any pixel of the rows [top, bottom) between columns left and right differs from the background. */
    bool inked(int left, int right, int top, int bottom) const
    {
        // Stops at the first pixel that differs. An empty range of rows or columns gives false, so
        // a text area of no size counts as not drawn.
        for (int y = top; y < bottom; ++y)
        {
            for (int x = left; x < right; ++x)
            {
                if (!near(pixel(x, y), background))
                    return true;
            }
        }
        return false;
    }

    // The light surface the theme is made for.
    const Rgb background = {236, 239, 242};
};

TEST_F(TextControlsPixelTest, ImagesLandInTheirSquaresAndTheCaretFollowsTheText)
{
    // Reads the picture a second time, apart from the theme's texture, so that a fault in loading
    // or sampling the texture cannot hide in the expected colours too.
    AtlasPixels atlas(gameplay::Image::create("res/ui/default.png"));
    ASSERT_TRUE(atlas.valid());

    Released<TextProbe<Label>> label(make<Label>("Label"));
    label->setId("label");
    label->setText("Laps");
    label->setBounds(Rectangle(8, 2, 120, 24));

    // 24 high with padding 2 and 2: a 20-pixel content, the images' own size.
    Released<TextProbe<CheckBox>> checked(make<CheckBox>("CheckBox"));
    checked->setId("checked");
    checked->setText("On");
    checked->setChecked(true);
    checked->setBounds(Rectangle(8, 30, 110, 24));
    Released<TextProbe<CheckBox>> unchecked(make<CheckBox>("CheckBox"));
    unchecked->setId("unchecked");
    unchecked->setText("Off");
    unchecked->setBounds(Rectangle(130, 30, 110, 24));
    Released<RadioProbe> radio(makeRadio("pixels"));
    radio->setId("radio");
    radio->setText("Easy");
    radio->setSelected(true);
    radio->setBounds(Rectangle(8, 58, 110, 24));

    Released<TextProbe<TextBox>> box(make<TextBox>("TextBox"));
    box->setId("box");
    box->setText("Hello");
    // Five is the length of "Hello", which puts the caret behind the last character.
    box->setCaretLocation(5);
    box->setBounds(Rectangle(8, 86, 200, 40));
    ASSERT_TRUE(box->setFocus());

    // Has to come before the draws, with the fixture's background scaled from 0..255 to the 0..1
    // that clear takes.
    game->clear(Game::CLEAR_COLOR, background.r / 255.0f, background.g / 255.0f, background.b / 255.0f, 1.0f, 1.0f,
                0);
    unsigned int drawn = 0;
    // Layout fills in the content and text bounds that the checks below read, so each control is
    // laid out before it is drawn.
    label->layout();
    checked->layout();
    unchecked->layout();
    radio->layout();
    box->layout();
    drawn += label->draw(form.get(), screen());
    drawn += checked->draw(form.get(), screen());
    drawn += unchecked->draw(form.get(), screen());
    drawn += radio->draw(form.get(), screen());
    drawn += box->draw(form.get(), screen());
    // Saved before the first check on the drawing, so the picture exists whichever of them fails.
    const std::string picture = savePicture("TextControls");
    EXPECT_GT(drawn, 8u) << picture;

    // Borrows the control and its image; the Released holders above outlive the table. The bounds
    // are copies taken after layout.
    struct Square
    {
        const Control* control;
        Theme::ThemeImage* image;
        Rectangle content;
        float textX;
    };
    const Square squares[] = {
        {checked.get(), checked->getImage("checked", Control::NORMAL), checked->contentBounds(), checked->textBounds().x},
        {unchecked.get(), unchecked->getImage("unchecked", Control::NORMAL), unchecked->contentBounds(), unchecked->textBounds().x},
        {radio.get(), radio->getImage("selected", Control::NORMAL), radio->contentBounds(), radio->textBounds().x},
    };
    for (const Square& square : squares)
    {
        // The atlas colours are compared without a tint, so an image colour other than white would
        // give false differences. This and the height check are asserts because the pixel
        // comparison means nothing without them.
        ASSERT_EQ(square.image->getColor(), Vector4::one()) << "the comparison takes the atlas untinted";
        ASSERT_EQ(square.content.height, square.image->getRegion().height) << square.control->getId();
        EXPECT_EQ(imageDifferences(atlas, square.control, square.image, square.content, picture), 0);
        // The text starts past the square and the gap, and is drawn there.
        EXPECT_EQ(square.textX, square.content.x + 24 + 5) << square.control->getId();
        // Begins at the text's left edge, past the image, so the square's own pixels cannot pass
        // for text.
        EXPECT_TRUE(inked(int(square.textX), int(square.content.x + square.content.width), int(square.content.y),
                          int(square.content.y + square.content.height)))
            << square.control->getId() << "; see " << picture;
    }
    // If both states used one image, the two squares could match their expectations without
    // showing that the state picks the image.
    EXPECT_NE(checked->getImage("checked", Control::NORMAL), unchecked->getImage("unchecked", Control::NORMAL));

    const Rectangle& labelText = label->textBounds();
    EXPECT_TRUE(inked(int(labelText.x), int(labelText.x + 60), int(labelText.y), int(labelText.y + labelText.height)))
        << picture;

    // The caret: the image's colour in a column centred on the end of the text, nothing of the text after it.
    Vector2 caret;
    box->getCaretPosition(&caret);
    Theme::ThemeImage* caretImage = box->getImage("textCaret", Control::NORMAL);
    const Rectangle& caretRegion = caretImage->getRegion();
    // Takes the middle of the caret's region, away from edges that may be soft, blended over the
    // background as on screen.
    const Rgb caretColour =
        atlas.over(int(caretRegion.x + caretRegion.width / 2), int(caretRegion.y + caretRegion.height / 2), background);
    const Rgb middle = pixel(int(caret.x), int(caret.y) + 8);
    EXPECT_TRUE(near(middle, caretColour)) << "drawn " << middle.r << "," << middle.g << "," << middle.b << " expected "
                                           << caretColour.r << "," << caretColour.g << "," << caretColour.b << "; see "
                                           << picture;
    const Rectangle& text = box->textBounds();
    // Guards against a caret left at the start of the text, which could still have the right
    // colour.
    EXPECT_GT(caret.x, text.x + 20) << "after five characters";
    // Compares two pixels of the box with each other, four columns right of the caret and four
    // inside the text's right edge, so the result does not depend on the box's own fill colour.
    const Rgb inside = pixel(int(caret.x) + 4, int(caret.y) + 8);
    const Rgb beyond = pixel(int(text.x + text.width) - 4, int(caret.y) + 8);
    EXPECT_TRUE(near(inside, beyond)) << "nothing between the caret and the box's right edge; see " << picture;
}

}
