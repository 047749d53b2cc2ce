/*
 * Drives labels, buttons and their relatives by hand and compares what they report or draw with
 * values worked out in the test. The fixture loads a theme with two styles, one with a font and
 * one without. Its helpers measure text with the control's own font, count rendered rows and
 * record which events reach a listener. A size, colour or position is usually read after layout(),
 * because a setter alone may leave it as it was. Pixel checks need a fixed order: clear the frame,
 * draw, then read back, or older ink would be counted.
 */
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/Label.h"
#include "ui/RadioButton.h"
#include "ui/TextBox.h"
#include "app/Game.h"
#include "graphics/Font.h"
#include "input/Gamepad.h"

#include "LogCapture.h"
#include "TextControlFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Labels and buttons: text, state font, auto-size, text placement and
// drawing, listeners they refuse, creation and the gamepad mapping.

using gameplay::Button;
using gameplay::CheckBox;
using gameplay::Control;
using gameplay::Font;
using gameplay::Game;
using gameplay::Gamepad;
using gameplay::Label;
using gameplay::RadioButton;
using gameplay::Rectangle;
using gameplay::TextBox;
using gameplay::Theme;
using gameplay::test::LogCapture;
using gameplay::test::Released;
using gameplay::test::TextProbe;
using EventType = gameplay::Control::Listener::EventType;
using Strings = std::vector<std::string>;

namespace
{

// Adds the two test styles and the measuring, drawing and listening helpers to the shared text
// fixture. The style pointers are set in SetUp() for each test.
class LabelTest : public gameplay::test::TextControlFixture
{
protected:
    // A fatal assertion in the base SetUp() only returns from that function, and so does a skip.
    // Both are therefore checked here before the theme is loaded.
    void SetUp() override
    {
        TextControlFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Red text at 20, at 48 while focused, half-transparent while disabled; no border or padding.
        Theme* theme = load(R"(
    style Plain
    {
        stateNormal
        {
            font = res/Font.gpb
            fontSize = 20
            textColor = #ff0000ff
            opacity = 0.5
        }
        stateFocus
        {
            fontSize = 48
        }
        stateDisabled
        {
            textColor = #00ff0080
        }
    }
    style NoFont
    {
        stateNormal
        {
            textColor = #ff0000ff
        }
    }
)");
        // A fatal failure in SetUp() keeps the test body from running, so the tests use both style
        // pointers without checking them again.
        ASSERT_NE(theme, nullptr);
        plain = theme->getStyle("Plain");
        noFont = theme->getStyle("NoFont");
        ASSERT_TRUE(plain && noFont);
    }

    /** The text's measure at size, as the label takes it. */
    static void measure(Font* font, const char* text, unsigned int size, unsigned int* width, unsigned int* height)
    {
        font->measureText(text, size, width, height);
    }

    /** Clears to black, draws control and counts the rows holding red ink. */
    template <class C>
    int inkRows(C* control)
    {
        // Wipes what an earlier draw left, so that two calls in one test can be compared with each
        // other.
        game->clear(Game::CLEAR_COLOR, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0);
        control->draw(form.get(), screen());
        int rows = 0;
        for (unsigned int y = 0; y < gl.height(); ++y)
        {
            for (unsigned int x = 0; x < gl.width(); ++x)
            {
                // Plain has an opacity of 0.5, so its red cannot be expected at full strength over
                // black. The threshold of 60 lies well below half of 255 and still ignores the
                // faintest glyph edges.
                if (at(x, y).r > 60)
                {
                    // One red pixel is enough for the row; leaving the inner loop here keeps a
                    // wide glyph from counting it several times.
                    ++rows;
                    break;
                }
            }
        }
        return rows;
    }

    /** The events (bits) a listener registered with flags on a new T hears when each of the five events is raised. */
    template <class T>
    int hear(const char* type, int flags)
    {
        // Collects events as bits in one mask, so the result can be compared directly with the
        // flags the listener was registered with. An event that arrives without being asked for
        // shows up as an extra bit.
        struct Recorder : Control::Listener
        {
            int heard = 0;
            void controlEvent(Control*, EventType evt) override { heard |= evt; }
        } recorder;
        // Declared after the recorder and so destroyed before it: the listener outlives the
        // control that may point to it.
        Released<TextProbe<T>> control(make<T>(type));
        control->addListener(&recorder, flags);
        // Doubling the bit visits every event only while the event values are consecutive powers
        // of two from PRESS to TEXT_CHANGED. A new event beyond that range needs a new upper
        // bound.
        for (int bit = EventType::PRESS; bit <= EventType::TEXT_CHANGED; bit <<= 1)
            control->notifyListeners(static_cast<EventType>(bit));
        // Runs after a refused registration too, so removing a listener that was never added has
        // to be tolerated.
        control->removeListener(&recorder);
        return recorder.heard;
    }

    Theme::Style* plain = nullptr;
    Theme::Style* noFont = nullptr;
};

// Bit 1 of the dirty bits stands for the bounds. It should be set only when the stored text really
// changes and the size depends on the text.
TEST_F(LabelTest, NullTextIsEmptyAndOnlyANewTextOnAnAutoSizedLabelMarksTheBounds)
{
    Released<TextProbe<Label>> label(make<Label>("Label", plain));
    label->setAutoSize(Control::AUTO_SIZE_BOTH);
    label->layout();

    struct Row
    {
        const char* text;
        const char* expected;
        bool dirty;
    };
    // The rows run in order on one label, each starting from the text the row before left. The
    // first null meets an empty text and changes nothing, while the null after "Go" empties it and
    // marks the bounds. The last two rows show that null and "" count as the same text.
    const Row rows[] = {
        {nullptr, "", false},  {"Go", "Go", true},   {"Go", "Go", false},
        {nullptr, "", true},   {nullptr, "", false}, {"", "", false},
    };
    for (const Row& row : rows)
    {
        // Cleared for every row, so the bit tested below can only come from this setText().
        label->clearDirtyBits();
        label->setText(row.text);
        EXPECT_STREQ(label->getText(), row.expected) << (row.text ? row.text : "null");
        EXPECT_EQ((label->dirtyBits() & 1) != 0, row.dirty) << (row.text ? row.text : "null");
    }

    label->setAutoSize(Control::AUTO_SIZE_NONE);
    // Cleared after the mode change, so whatever setAutoSize() marks is not blamed on setText().
    // Afterwards no bit at all may be set, not just the one for the bounds.
    label->clearDirtyBits();
    label->setText("Fixed");
    EXPECT_STREQ(label->getText(), "Fixed");
    EXPECT_EQ(label->dirtyBits(), 0);
}

TEST_F(LabelTest, ANewTextResizesAnAutoSizedLabelAtTheNextLayout)
{
    Released<TextProbe<Label>> label(make<Label>("Label", plain));
    label->setText("Go");
    label->setAutoSize(Control::AUTO_SIZE_BOTH);
    label->layout();
    unsigned int width = 0;
    unsigned int height = 0;
    measure(label->font(), "Go", 20, &width, &height);
    // A text measured as zero wide would let the comparisons below pass without showing anything.
    ASSERT_GT(width, 0u);
    EXPECT_EQ(label->getWidth(), float(width));
    EXPECT_EQ(label->getHeight(), float(height));

    label->setText("Go further");
    // setText() only marks the label; the old width stands until layout() measures again.
    EXPECT_EQ(label->getWidth(), float(width));
    label->layout();
    unsigned int longer = 0;
    measure(label->font(), "Go further", 20, &longer, &height);
    // Makes sure the two texts differ in width, so the last check can tell a new measure from the
    // old one.
    EXPECT_GT(longer, width);
    EXPECT_EQ(label->getWidth(), float(longer));
}

// The expected width is the text's width plus the left and right border and padding, and the
// height adds the top and bottom ones in the same way.
TEST_F(LabelTest, AutoSizeIncludesTheNormalBorderAndThePadding)
{
    // The engine's Button: padding 2, 2, 6, 6 and a bordered skin.
    Released<TextProbe<Button>> button(make<Button>("Button"));
    button->setText("Fire");
    button->setAutoSize(Control::AUTO_SIZE_BOTH);
    button->layout();
    const Theme::SideRegions& border = button->getBorder(Control::NORMAL);
    const Theme::SideRegions& padding = button->getPadding();
    // With a padding of zero the sums below would also hold for a button that ignores its padding.
    ASSERT_GT(padding.left, 0.0f);
    unsigned int width = 0;
    unsigned int height = 0;
    measure(button->font(), "Fire", button->getFontSize(Control::NORMAL), &width, &height);
    EXPECT_EQ(button->getWidth(), width + border.left + border.right + padding.left + padding.right);
    EXPECT_EQ(button->getHeight(), height + border.top + border.bottom + padding.top + padding.bottom);
}

// Auto-size measures with the normal state's font, so a label does not change its size when it
// gets the focus. Only the drawing uses the font size of the current state.
TEST_F(LabelTest, ALargerFocusFontKeepsTheNormalMeasureButDrawsLarger)
{
    Released<TextProbe<Label>> label(make<Label>("Label", plain));
    label->setText("Hi");
    label->setAutoSize(Control::AUTO_SIZE_BOTH);
    label->layout();
    const Rectangle normalBounds = label->getBounds();

    label->setState(Control::FOCUS);
    // Forces a new measure. Otherwise the unchanged bounds could simply mean that layout() had
    // nothing to do.
    label->setDirty(1);
    label->layout();
    EXPECT_EQ(label->getFontSize(label->getState()), 48u);
    EXPECT_EQ(label->getBounds(), normalBounds);

    // Drawn in room for either size.
    label->setSize(200, 100);
    label->layout();
    const int focusRows = inkRows(label.get());
    label->setState(Control::NORMAL);
    label->layout();
    const int normalRows = inkRows(label.get());
    // Guards the comparison after it: with no normal ink at all, a single focused row would be
    // enough to pass.
    EXPECT_GT(normalRows, 5);
    // 48 against 20 is a ratio of 2.4, so asking for more than double leaves some room for the
    // rounding of glyphs to whole rows.
    EXPECT_GT(focusRows, normalRows * 2);
}

// Each row starts from 77 x 33. With AUTO_SIZE_WIDTH, layout() replaces the 77 by the measured
// width of "Go" and leaves the 33 alone; AUTO_SIZE_HEIGHT does the reverse, and AUTO_SIZE_NONE
// keeps both.
TEST_F(LabelTest, AutoSizeOfOneDimensionKeepsTheOther)
{
    struct Row
    {
        Control::AutoSize mode;
        bool widthFollows;
        bool heightFollows;
    };
    const Row rows[] = {
        {Control::AUTO_SIZE_WIDTH, true, false},
        {Control::AUTO_SIZE_HEIGHT, false, true},
        {Control::AUTO_SIZE_NONE, false, false},
    };
    for (const Row& row : rows)
    {
        Released<TextProbe<Label>> label(make<Label>("Label", plain));
        label->setText("Go");
        label->setSize(77, 33);
        label->setAutoSize(row.mode);
        label->layout();
        unsigned int width = 0;
        unsigned int height = 0;
        measure(label->font(), "Go", 20, &width, &height);
        EXPECT_EQ(label->getWidth(), row.widthFollows ? float(width) : 77.0f) << row.mode;
        EXPECT_EQ(label->getHeight(), row.heightFollows ? float(height) : 33.0f) << row.mode;
    }
}

// A missing font must not shrink the label to nothing: even with both dimensions on auto-size the
// 50 x 20 set before stays, and drawing reports no batches.
TEST_F(LabelTest, WithoutAFontNothingIsMeasuredOrDrawn)
{
    Released<TextProbe<Label>> label(make<Label>("Label", noFont));
    label->setText("Go");
    label->setSize(50, 20);
    label->setAutoSize(Control::AUTO_SIZE_BOTH);
    label->layout();
    EXPECT_EQ(label->font(), nullptr);
    EXPECT_EQ(label->getWidth(), 50.0f);
    EXPECT_EQ(label->getHeight(), 20.0f);
    EXPECT_EQ(label->drawText(form.get(), screen()), 0u);
}

TEST_F(LabelTest, ANewFontIsTakenAtOnceAlsoWhenTheLabelHasItsOwnStyleAlready)
{
    // The first look change copies the style and takes its look at the next update; later ones change the copy,
    // whose old font may go with the change: the label lets go of it in the same call.
    Released<TextProbe<Label>> label(make<Label>("Label"));
    label->layout();
    ASSERT_NE(label->font(), nullptr);
    label->setTextColor(gameplay::Vector4(1, 0, 0, 1));
    label->layout();
    // Without a style of its own the label would take the first-change path described above, and
    // the test would miss the case it is for.
    ASSERT_TRUE(label->ownsStyle());
    // No layout() follows, so the check below sees what this call did by itself.
    label->setFont(nullptr);
    EXPECT_EQ(label->font(), nullptr);
}

// Only the position loses its fraction: 10.7 becomes 10 and 4.2 becomes 4, while the size keeps
// its 60.5 x 20.25.
TEST_F(LabelTest, TextIsLaidOutFromWholePixelsOfTheContent)
{
    Released<TextProbe<Label>> label(make<Label>("Label", plain));
    label->setBounds(Rectangle(10.7f, 4.2f, 60.5f, 20.25f));
    label->layout();
    EXPECT_EQ(label->textBounds(), Rectangle(10.0f, 4.0f, 60.5f, 20.25f));

    // The engine's Label has no border or padding; the Button's content starts inside them.
    Released<TextProbe<Button>> button(make<Button>("Button"));
    button->setBounds(Rectangle(3.5f, 0, 80, 30));
    button->layout();
    const Rectangle& content = button->contentBounds();
    // The cast to int cuts towards zero, which equals rounding down for the positive coordinates
    // used here.
    EXPECT_EQ(button->textBounds(), Rectangle(float(int(content.x)), float(int(content.y)), content.width,
                                              content.height));
}

TEST_F(LabelTest, TextColourIsTheStatesWithItsAlphaTimesTheOpacity)
{
    Released<TextProbe<Label>> label(make<Label>("Label", plain));
    label->layout();
    // Alpha ff times the opacity 0.5 gives 0.5.
    EXPECT_EQ(label->textColor(), gameplay::Vector4(1, 0, 0, 0.5f));

    label->setEnabled(false);
    label->layout();
    // The disabled colour's alpha is 80 in hex, 128 of 255, and that state sets no opacity of its
    // own, so the normal 0.5 still applies: about 0.251.
    const float alpha = 128.0f / 255.0f * 0.5f;
    EXPECT_NEAR(label->textColor().w, alpha, 1e-6f);
    // Full green shows that the colour itself came from the disabled state, not just the alpha.
    EXPECT_EQ(label->textColor().y, 1.0f);
}

// drawText() returns the number of batches it drew: 0 for an empty text or a null form, 1 for a
// text of any visible length here.
TEST_F(LabelTest, TextIsDrawnInOneBatchCutToTheControlsOwnClip)
{
    Released<TextProbe<Label>> label(make<Label>("Label", plain));
    label->setBounds(Rectangle(0, 0, 120, 40));
    label->layout();
    EXPECT_EQ(label->drawText(form.get(), screen()), 0u) << "no text";

    label->setText("Hi");
    EXPECT_EQ(label->drawText(form.get(), screen()), 1u);
    EXPECT_EQ(label->drawText(nullptr, screen()), 0u) << "no form";

    // The clip handed down is not the label's: the text is cut to its own.
    game->clear(Game::CLEAR_COLOR, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0);
    label->drawText(form.get(), Rectangle(0, 0, 1, 1));
    // Counts pixels, not rows. A clip of 1 x 1 would let one pixel through at most, so more than
    // 20 proves that the passed clip was not the one used.
    int ink = 0;
    for (unsigned int y = 0; y < 40; ++y)
    {
        for (unsigned int x = 0; x < 120; ++x)
            ink += at(x, y).r > 60;
    }
    EXPECT_GT(ink, 20);
    // Reducing the bounds reduces the label's own clip after the next layout(). inkRows() scans
    // the whole screen, so ink that escaped the clip would be found as well.
    label->setBounds(Rectangle(0, 0, 120, 3));
    label->layout();
    EXPECT_EQ(inkRows(label.get()), 0) << "text above a three-pixel clip is cut";
}

TEST_F(LabelTest, ListenersForEventsTheControlNeverRaisesAreRefused)
{
    const char* const notText = "addListener -- TEXT_CHANGED event is not applicable to this control.";
    const char* const notValue = "addListener -- VALUE_CHANGED event is not applicable to this control.";
    const int CLICK = EventType::CLICK;
    const int VALUE = EventType::VALUE_CHANGED;
    const int TEXT = EventType::TEXT_CHANGED;
    const int PRESS = EventType::PRESS;
    struct Row
    {
        const char* type;
        int flags;
        const char* error;
    };
    // Where both flags of a label are refused, as in the second row, only the TEXT_CHANGED error
    // is expected. The check boxes and radio buttons accept VALUE_CHANGED and name themselves in
    // their error; the text box accepts TEXT_CHANGED instead.
    const Row rows[] = {
        {"Label", CLICK | TEXT, notText},
        {"Label", TEXT | VALUE, notText},
        {"Label", PRESS | VALUE, notValue},
        {"Label", PRESS | CLICK, nullptr},
        {"Button", CLICK | TEXT, notText},
        {"Button", VALUE, notValue},
        {"CheckBox", CLICK | TEXT, "addListener -- TEXT_CHANGED event is not applicable to CheckBox."},
        {"CheckBox", VALUE | CLICK, nullptr},
        {"RadioButton", VALUE | TEXT, "addListener -- TEXT_CHANGED event is not applicable to RadioButton."},
        {"RadioButton", VALUE, nullptr},
        {"TextBox", CLICK | VALUE, notValue},
        {"TextBox", TEXT | PRESS, nullptr},
    };
    for (const Row& row : rows)
    {
        const std::string name = std::string(row.type) + " " + std::to_string(row.flags);
        // A new capture for each row keeps one row's errors out of the next.
        LogCapture log;
        int heard = 0;
        // The template argument must be known at compile time, so the name is matched by hand. The
        // final else takes every other name as a TextBox; a row with a new type needs its own
        // branch.
        if (std::string(row.type) == "Label")
            heard = hear<Label>(row.type, row.flags);
        else if (std::string(row.type) == "Button")
            heard = hear<Button>(row.type, row.flags);
        else if (std::string(row.type) == "CheckBox")
            heard = hear<CheckBox>(row.type, row.flags);
        else if (std::string(row.type) == "RadioButton")
            heard = hear<RadioButton>(row.type, row.flags);
        else
            heard = hear<TextBox>(row.type, row.flags);
        // Compares the whole list, so a second or unexpected error fails the row as well as a
        // missing one.
        EXPECT_EQ(log.errors(), row.error ? Strings{row.error} : Strings{}) << name;
        // A refused mask registers none of its flags.
        EXPECT_EQ(heard, row.error ? 0 : row.flags) << name;
    }
}

TEST_F(LabelTest, CreateMakesControlsOfTheirTypeFromAnIdOrADescription)
{
    Theme::Style* labelStyle = engine->getStyle("Label");
    Released<Label> byId(Label::create("title", labelStyle));
    EXPECT_STREQ(byId->getId(), "title");
    EXPECT_STREQ(byId->getType(), "label");
    EXPECT_EQ(byId->getStyle(), labelStyle);
    EXPECT_STREQ(byId->getText(), "");
    EXPECT_FALSE(byId->canFocus());
    // A null id is stored as an empty string, so getId() can be compared as text.
    Released<Label> noId(Label::create(nullptr, labelStyle));
    EXPECT_STREQ(noId->getId(), "");

    // The button's style is passed on purpose: finding the label's style afterwards shows that it
    // came from the type name in the description.
    Released<Label> described(Label::create(engine->getStyle("Button"), description("label title\n{\n    text = Best lap\n}\n")));
    EXPECT_STREQ(described->getId(), "title");
    EXPECT_STREQ(described->getText(), "Best lap");
    EXPECT_EQ(described->getStyle(), labelStyle) << "the type name picks the style";

    Released<Button> button(Button::create("ok", engine->getStyle("Button")));
    EXPECT_STREQ(button->getType(), "button");
    EXPECT_STREQ(button->getId(), "ok");
    EXPECT_EQ(button->getStyle(), engine->getStyle("Button"));
    // BUTTON_A is the mapping of a button that was never given one.
    EXPECT_EQ(button->getMapping(), Gamepad::BUTTON_A);
    button->setMapping(Gamepad::BUTTON_Y);
    EXPECT_EQ(button->getMapping(), Gamepad::BUTTON_Y);

    struct Row
    {
        const char* mapping;
        Gamepad::ButtonMapping expected;
        Strings warnings;
    };
    // Without a mapping line the default stays. The prefix BUTTON_ is optional, so "R2" and
    // "BUTTON_R2" give the same button. The unknown "R4" falls back to BUTTON_A and is the one row
    // that logs a warning.
    const Row rows[] = {
        {nullptr, Gamepad::BUTTON_A, {}},
        {"R2", Gamepad::BUTTON_R2, {}},
        {"BUTTON_R2", Gamepad::BUTTON_R2, {}},
        {"MENU3", Gamepad::BUTTON_MENU3, {}},
        {"R4", Gamepad::BUTTON_A, {"getButtonMappingFromString -- Unknown GamepadButton string."}},
    };
    for (const Row& row : rows)
    {
        // The mapping line is left out altogether for a null row, which differs from giving it an
        // empty value.
        const std::string text =
            std::string("button fire\n{\n    text = Fire\n") + (row.mapping ? std::string("    mapping = ") + row.mapping + "\n" : "") + "}\n";
        LogCapture log;
        Released<Button> made(Button::create(engine->getStyle("Button"), description(text)));
        EXPECT_EQ(made->getMapping(), row.expected) << text;
        EXPECT_EQ(log.warnings(), row.warnings) << text;
        EXPECT_STREQ(made->getText(), "Fire");
    }
    // Ties the enumerator to its number, so inserting a button before it fails here.
    EXPECT_EQ(int(Gamepad::BUTTON_R2), 14);
}

// The button takes the focus without having been added to a form. setFocus() reports whether the
// focus moved, so the second call returns false although the button still has it.
TEST_F(LabelTest, ANewButtonCanTakeTheFocus)
{
    Released<Button> button(Button::create("ok", engine->getStyle("Button")));
    EXPECT_TRUE(button->canFocus());
    EXPECT_TRUE(button->setFocus());
    EXPECT_TRUE(button->hasFocus());
    EXPECT_FALSE(button->setFocus()) << "it already has it";
}

}
