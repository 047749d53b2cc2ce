#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/Container.h"
#include "ui/RadioButton.h"
#include "ui/Slider.h"
#include "ui/TextBox.h"
#include "ui/ThemeStyle.h"
#include "input/Keyboard.h"
#include "input/Mouse.h"
#include "input/Touch.h"

#include "TextControlFixture.h"

#include <gtest/gtest.h>

// Controls of the engine's theme that own a copy of their style and are
// given another: what they took from the copy (scroll bars, slider pieces,
// the caret, the state image) is taken from the new style in the same call,
// so they draw and take a press at once, before any update. And a style
// borrowed from another control's copy outlives that control. The faults
// these catch are reads of freed memory: run them under the sanitizers.

using gameplay::Button;
using gameplay::CheckBox;
using gameplay::Container;
using gameplay::Control;
using gameplay::Keyboard;
using gameplay::Mouse;
using gameplay::Rectangle;
using gameplay::Slider;
using gameplay::TextBox;
using gameplay::Touch;
using gameplay::Vector2;
using gameplay::test::adopt;
using gameplay::test::RadioProbe;
using gameplay::test::Released;
using gameplay::test::TestContainer;
using gameplay::test::TestControl;
using gameplay::test::TextProbe;

namespace
{

class ControlRestyleTest : public gameplay::test::TextControlFixture
{
protected:
    /**
     * Gives control a copy of its style (a look change), lets the form's
     * steps take what they cache from the copy, then moves the control to
     * the engine's style of that id, which deletes the copy. Nothing runs
     * between that and what the test does next.
     */
    template <class P>
    void restyle(P* control, const char* style)
    {
        control->setOpacity(0.5f);
        EXPECT_TRUE(control->ownsStyle());
        control->update(0.0f);
        control->updateLayout(Vector2::zero());
        control->setStyle(engine->getStyle(style));
        EXPECT_FALSE(control->ownsStyle());
        EXPECT_EQ(control->getOpacity(), 1.0f);
    }
};

TEST_F(ControlRestyleTest, AScrollContainerDrawsAndPagesWithTheNewStylesBars)
{
    Released<TestContainer> box(new TestContainer());
    box->initialize("Container", engine->getStyle("Container"), nullptr);
    box->setBounds(Rectangle(0, 0, 120, 100));
    box->setScroll(Container::SCROLL_BOTH);
    adopt(box.get(), new TestControl())->setSize(300, 300);
    restyle(box.get(), "Container");

    // The skin, then three sprites for each bar.
    const unsigned int skin = box->drawSkin(form.get(), screen());
    EXPECT_EQ(box->draw(form.get(), screen()), skin + 6u);
    // A press on the thumb of the vertical bar, in the band beside the content.
    const float band = box->getAbsoluteBounds().right() - box->contentBounds().right();
    const int x = static_cast<int>(box->getWidth() - band * 0.5f);
    const int y = static_cast<int>(box->contentBounds().y - box->getAbsoluteBounds().y) + 2;
    box->scrollMouseEvent(Mouse::MOUSE_PRESS_LEFT_BUTTON, x, y, 0);
    EXPECT_TRUE(box->draggingVerticalBar());
    box->scrollMouseEvent(Mouse::MOUSE_RELEASE_LEFT_BUTTON, x, y, 0);
}

TEST_F(ControlRestyleTest, ASliderDrawsAndFollowsAPressWithTheNewStylesPieces)
{
    Released<TextProbe<Slider>> slider(make<Slider>("Slider", nullptr, "min = 0\nmax = 10\nsize = 120, 40"));
    restyle(slider.get(), "Slider");
    // The track, its caps and the marker.
    EXPECT_EQ(slider->drawImages(form.get(), screen()), 4u);
    EXPECT_TRUE(slider->touchEvent(Touch::TOUCH_PRESS, 200, 5, 0));
    EXPECT_EQ(slider->getValue(), 10.0f);
}

TEST_F(ControlRestyleTest, APressedTextBoxDrawsTheNewStylesCaret)
{
    Released<TextProbe<TextBox>> box(make<TextBox>("TextBox", nullptr, "text = abc\nsize = 120, 40"));
    box->setState(Control::ACTIVE);
    restyle(box.get(), "TextBox");
    EXPECT_EQ(box->drawImages(form.get(), screen()), 1u);
    EXPECT_EQ(box->drawText(form.get(), screen()), 1u);
    box->touchEvent(Touch::TOUCH_PRESS, 0, 5, 0);
    EXPECT_EQ(box->getCaretLocation(), 0u);
}

TEST_F(ControlRestyleTest, ACheckBoxDrawsTheNewStylesImage)
{
    Released<TextProbe<CheckBox>> box(make<CheckBox>("CheckBox", nullptr, "text = Sound\nsize = 120, 30"));
    box->setState(Control::ACTIVE);
    restyle(box.get(), "CheckBox");
    EXPECT_EQ(box->drawImages(form.get(), screen()), 1u);
    box->keyEvent(Keyboard::KEY_RELEASE, Keyboard::KEY_RETURN);
    EXPECT_TRUE(box->isChecked());
}

TEST_F(ControlRestyleTest, ARadioButtonDrawsTheNewStylesImage)
{
    Released<RadioProbe> radio(makeRadio("restyled"));
    radio->setText("Easy");
    radio->setSize(120, 30);
    radio->setState(Control::ACTIVE);
    restyle(radio.get(), "RadioButton");
    EXPECT_EQ(radio->drawImages(form.get(), screen()), 1u);
    radio->keyEvent(Keyboard::KEY_RELEASE, Keyboard::KEY_RETURN);
    EXPECT_TRUE(radio->isSelected());
}

// b:setStyle(a:getStyle()) where a owns its copy: b takes a copy of its own, so a may go.
TEST_F(ControlRestyleTest, AStyleBorrowedFromAnotherControlsCopyOutlivesThatControl)
{
    const unsigned int references = engine->getRefCount();
    Released<TextProbe<Button>> lender(make<Button>("Button", nullptr, "text = Go\nsize = 80, 30"));
    lender->setOpacity(0.4f);
    Released<TextProbe<Button>> borrower(make<Button>("Button", nullptr, "text = Stop\nsize = 80, 30"));
    borrower->setStyle(lender->getStyle());
    EXPECT_TRUE(borrower->ownsStyle());
    EXPECT_NE(borrower->getStyle(), lender->getStyle());
    lender.reset();

    borrower->layout();
    EXPECT_FLOAT_EQ(borrower->getOpacity(), 0.4f);
    EXPECT_EQ(borrower->drawText(form.get(), screen()), 1u);
    EXPECT_GT(borrower->drawSkin(form.get(), screen()), 0u);
    EXPECT_EQ(borrower->getTheme(), engine);

    // A theme's own style is shared, not copied.
    borrower->setStyle(engine->getStyle("Label"));
    EXPECT_FALSE(borrower->ownsStyle());
    EXPECT_EQ(borrower->getStyle(), engine->getStyle("Label"));
    borrower.reset();
    EXPECT_EQ(engine->getRefCount(), references);
}

}
