#include "ui/Slider.h"
#include "ui/ThemeImage.h"
#include "app/Game.h"
#include "input/Gamepad.h"
#include "input/Keyboard.h"
#include "input/Mouse.h"
#include "input/Touch.h"

#include "LogCapture.h"
#include "TextControlFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

// Sliders: the value and its events, snapping, pointer, arrows, wheel and
// gamepad stick, the value text, auto-size and where the track is drawn.

using gameplay::Control;
using gameplay::Font;
using gameplay::Gamepad;
using gameplay::Keyboard;
using gameplay::Mouse;
using gameplay::Rectangle;
using gameplay::Slider;
using gameplay::Theme;
using gameplay::Touch;
using gameplay::test::LogCapture;
using gameplay::test::Released;
using gameplay::test::TextProbe;
using EventType = gameplay::Control::Listener::EventType;
using Events = std::vector<EventType>;
using Strings = std::vector<std::string>;

namespace
{

/** A slider probe with the fields its steps leave behind. */
class SliderProbe : public TextProbe<Slider>
{
public:
    const std::string& valueText() const { return _valueText; }
    float trackHeight() const { return _trackHeight; }
    int countEvents(EventType type) const
    {
        int count = 0;
        for (EventType evt : hookEvents)
            count += evt == type;
        return count;
    }
};

class SliderTest : public gameplay::test::TextControlFixture
{
protected:
    void SetUp() override
    {
        TextControlFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Text at 20 without border or padding; a 16-pixel track between 8-pixel caps, a 10 x 12 marker.
        Theme* theme = load(R"(
    imageList bar
    {
        image minCap
        {
            region = 0, 0, 4, 8
        }
        image track
        {
            region = 8, 0, 16, 16
        }
        image maxCap
        {
            region = 28, 0, 4, 8
        }
        image marker
        {
            region = 40, 0, 10, 12
        }
    }
    style Plain
    {
        stateNormal
        {
            font = res/Font.gpb
            fontSize = 20
            imageList = bar
        }
    }
    style Bare
    {
        stateNormal
        {
            imageList = bar
        }
    }
)");
        ASSERT_NE(theme, nullptr);
        plain = theme->getStyle("Plain");
        bare = theme->getStyle("Bare");
        ASSERT_TRUE(plain && bare);
    }

    /**
     * A laid-out slider of plain style over [min, max], 110 wide: a usable
     * width of 100 beside the marker, whose centre runs from x 5 to x 105.
     */
    Released<SliderProbe> slider(float min, float max, float step, const std::string& more = "")
    {
        Released<SliderProbe> control(new SliderProbe());
        control->initialize("Slider", plain,
                            description("slider s\n{\nstyle = Plain\nmin = " + std::to_string(min) + "\nmax = " + std::to_string(max) +
                                        "\nstep = " + std::to_string(step) + "\n" + more + "\n}\n"));
        control->setBounds(Rectangle(0, 0, 110, 40));
        control->layout();
        control->hookEvents.clear();
        return control;
    }

    Theme::Style* plain = nullptr;
    Theme::Style* bare = nullptr;
};

TEST_F(SliderTest, SetValueClampsAndRaisesAnEventOnlyOnAChange)
{
    Released<SliderProbe> s(slider(0, 100, 0));
    struct Row
    {
        float set;
        float stored;
        int events;
    };
    const Row rows[] = {{150, 100, 1}, {150, 100, 0}, {-5, 0, 1}, {42.5f, 42.5f, 1}, {42.5f, 42.5f, 0}};
    for (const Row& row : rows)
    {
        s->hookEvents.clear();
        s->setValue(row.set);
        EXPECT_EQ(s->getValue(), row.stored) << row.set;
        EXPECT_EQ(s->countEvents(EventType::VALUE_CHANGED), row.events) << row.set;
    }

    // With min above max every value at or above min gives max.
    s->setMin(10);
    s->setMax(5);
    s->setValue(20);
    EXPECT_EQ(s->getValue(), 5);
    s->setValue(7);
    EXPECT_EQ(s->getValue(), 10) << "below min";
}

TEST_F(SliderTest, DescriptionKeysAndTheInitialValue)
{
    Released<SliderProbe> s(slider(0, 10, 0.5f,
                                   "value = 12\nvalueTextVisible = true\nvalueTextPrecision = 1\n"
                                   "valueTextAlignment = ALIGN_TOP_RIGHT"));
    EXPECT_EQ(s->getMin(), 0);
    EXPECT_EQ(s->getMax(), 10);
    EXPECT_EQ(s->getStep(), 0.5f);
    EXPECT_EQ(s->getValue(), 10) << "clamped";
    EXPECT_TRUE(s->isValueTextVisible());
    EXPECT_EQ(s->getValueTextPrecision(), 1u);
    EXPECT_EQ(s->getValueTextAlignment(), Font::ALIGN_TOP_RIGHT);
    EXPECT_EQ(s->valueText(), "10.0");
    EXPECT_TRUE(s->canFocus());
    EXPECT_STREQ(s->getType(), "slider");

    Released<Slider> plainMade(Slider::create("made", plain));
    EXPECT_STREQ(plainMade->getId(), "made");
    EXPECT_EQ(plainMade->getValueTextAlignment(), Font::ALIGN_BOTTOM_HCENTER);
    EXPECT_FALSE(plainMade->isValueTextVisible());
}

TEST_F(SliderTest, PointerPressesAndDragsFollowTheUsableWidthAndSnap)
{
    Released<SliderProbe> s(slider(0, 10, 2.5f));
    ASSERT_EQ(s->contentBounds().width, 110);
    struct Row
    {
        Touch::TouchEvent evt;
        Control::State state;
        int x;
        bool consumed;
        float value;
    };
    const Row rows[] = {
        {Touch::TOUCH_PRESS, Control::NORMAL, 45, true, 5},   // 4 before snapping
        {Touch::TOUCH_PRESS, Control::NORMAL, -10, true, 0},  // left of the edge
        {Touch::TOUCH_PRESS, Control::NORMAL, 150, true, 10}, // beyond the usable width
        {Touch::TOUCH_PRESS, Control::NORMAL, 105, true, 10},
        {Touch::TOUCH_MOVE, Control::NORMAL, 25, false, 10},  // not pressed
        {Touch::TOUCH_MOVE, Control::ACTIVE, 25, true, 2.5f}, // 2 snaps up
        {Touch::TOUCH_MOVE, Control::ACTIVE, 66, true, 5},    // 6.1 snaps down
        {Touch::TOUCH_RELEASE, Control::ACTIVE, 95, false, 5},
    };
    for (const Row& row : rows)
    {
        s->setState(row.state);
        EXPECT_EQ(s->touchEvent(row.evt, row.x, 5, 0), row.consumed) << row.evt << " at " << row.x;
        EXPECT_EQ(s->getValue(), row.value) << row.evt << " at " << row.x;
    }
}

TEST_F(SliderTest, APressOnTheMarkersCentreGivesItsValue)
{
    // The engine's slider 128 wide: padding 4 leaves a 120-pixel content, a usable 100 beside the 20-pixel
    // marker, drawn from x 4 + value (ValueControlsPixelTest): its centre is at 14 + value.
    Released<TextProbe<Slider>> s(make<Slider>("Slider", nullptr, "min = 0\nmax = 100"));
    s->setBounds(Rectangle(30, 0, 128, 30));
    s->layout();
    ASSERT_EQ(s->contentBounds().x - s->getAbsoluteBounds().x, 4);
    ASSERT_EQ(s->getImage("marker", Control::NORMAL)->getRegion().width, 20);
    struct Row
    {
        int x;
        float value;
    };
    const Row rows[] = {
        {14, 0}, {39, 25}, {64, 50}, {89, 75}, {114, 100},
        // Between the content's edge and the marker's centre at either end: the end.
        {4, 0}, {10, 0}, {118, 100}, {124, 100},
    };
    for (const Row& row : rows)
    {
        s->setValue(50);
        EXPECT_TRUE(s->touchEvent(Touch::TOUCH_PRESS, row.x, 15, 0)) << row.x;
        EXPECT_FLOAT_EQ(s->getValue(), row.value) << "at " << row.x;
    }
}

TEST_F(SliderTest, ArrowsStepFromTheValueWithoutSnapping)
{
    struct Row
    {
        float step;
        float start;
        int key;
        float expected;
    };
    const Row rows[] = {
        {0, 50, Keyboard::KEY_RIGHT_ARROW, 50.5f}, {0, 50, Keyboard::KEY_LEFT_ARROW, 49.5f},
        {5, 50, Keyboard::KEY_RIGHT_ARROW, 55},    {5, 98, Keyboard::KEY_RIGHT_ARROW, 100},
        {5, 2, Keyboard::KEY_LEFT_ARROW, 0},       {5, 52, Keyboard::KEY_RIGHT_ARROW, 57},
    };
    for (const Row& row : rows)
    {
        Released<SliderProbe> s(slider(0, 100, row.step));
        s->setValue(row.start);
        EXPECT_TRUE(s->keyEvent(Keyboard::KEY_PRESS, row.key));
        EXPECT_EQ(s->getValue(), row.expected) << row.step << " " << row.start << " " << row.key;
    }

    Released<SliderProbe> s(slider(0, 100, 0));
    s->setValue(50);
    EXPECT_FALSE(s->keyEvent(Keyboard::KEY_RELEASE, Keyboard::KEY_RIGHT_ARROW));
    EXPECT_FALSE(s->keyEvent(Keyboard::KEY_PRESS, Keyboard::KEY_UP_ARROW));
    EXPECT_FALSE(s->keyEvent(Keyboard::KEY_CHAR, 'a'));
    EXPECT_EQ(s->getValue(), 50);
}

TEST_F(SliderTest, WheelStepsOnlyWithTheFocusAndOutsideContainersItWouldScroll)
{
    const int notch = Mouse::WHEEL_DELTA_PER_NOTCH;
    Released<SliderProbe> s(slider(0, 100, 0));
    s->setValue(20);
    EXPECT_FALSE(s->mouseEvent(Mouse::MOUSE_WHEEL, 0, 0, notch)) << "no focus";
    EXPECT_EQ(s->getValue(), 20);

    // A notch moves a tenth of the range, a trackpad's part of a notch that part of it.
    form->addControl(s.get());
    ASSERT_TRUE(s->setFocus());
    struct Row
    {
        int delta;
        float value;
    };
    const Row rows[] = {{notch, 30}, {-2 * notch, 10}, {notch / 2, 15}, {-1, 14}, {-notch, 4}, {-notch, 0}};
    for (const Row& row : rows)
    {
        EXPECT_TRUE(s->mouseEvent(Mouse::MOUSE_WHEEL, 0, 0, row.delta)) << row.delta;
        EXPECT_FLOAT_EQ(s->getValue(), row.value) << row.delta;
    }
    s->setValue(10);
    EXPECT_FALSE(s->mouseEvent(Mouse::MOUSE_PRESS_LEFT_BUTTON, 0, 0, 0));

    // Inside a container that the wheel would scroll, at any depth, the wheel is left to the container; one
    // whose content fits its view on the wheel's axis (down, or sideways where it scrolls only that way) leaves
    // it to the slider. The slider, 110 x 40, sits in a container of its own.
    using gameplay::Container;
    const struct
    {
        const char* what;
        Container::Scroll scroll;
        Rectangle outer;
        bool sliderTakesIt;
    } containers[] = {
        {"no container around it scrolls", Container::SCROLL_NONE, Rectangle(0, 0, 60, 20), true},
        {"a list that scrolls down over more than its view", Container::SCROLL_VERTICAL, Rectangle(0, 0, 200, 30),
         false},
        {"a form that scrolls down, its content fitting", Container::SCROLL_VERTICAL, Rectangle(0, 0, 200, 100), true},
        {"a list that scrolls across over more than its view", Container::SCROLL_HORIZONTAL, Rectangle(0, 0, 60, 20),
         false},
        {"a list that scrolls across, its content fitting across", Container::SCROLL_HORIZONTAL,
         Rectangle(0, 0, 200, 20), true},
    };
    for (const auto& row : containers)
    {
        SCOPED_TRACE(row.what);
        gameplay::test::TestContainer* outer = gameplay::test::adopt(form.get(), new gameplay::test::TestContainer());
        gameplay::test::TestContainer* inner = gameplay::test::adopt(outer, new gameplay::test::TestContainer());
        inner->addControl(s.get());
        outer->setBounds(row.outer);
        outer->setScroll(row.scroll);
        form->update(0.0f);
        ASSERT_TRUE(s->hasFocus() || s->setFocus());
        s->setValue(10);
        EXPECT_EQ(s->mouseEvent(Mouse::MOUSE_WHEEL, 0, 0, notch), row.sliderTakesIt);
        EXPECT_EQ(s->getValue(), row.sliderTakesIt ? 20 : 10);
        form->removeControl(outer);
    }
    form->addControl(s.get());
    ASSERT_TRUE(s->setFocus());

    // A notch on a range beyond the floats moves a tenth of it too.
    s->setMin(-3e38f);
    s->setMax(3e38f);
    s->setValue(0);
    EXPECT_TRUE(s->mouseEvent(Mouse::MOUSE_WHEEL, 0, 0, notch));
    EXPECT_FLOAT_EQ(s->getValue(), 6e37f);
}

TEST_F(SliderTest, AWheelNotchMovesAtLeastOneStepAndPartsOfNotchesAddUp)
{
    const int notch = Mouse::WHEEL_DELTA_PER_NOTCH;
    struct Row
    {
        float min, max, step, start;
        int delta;
        float value;
    };
    const Row rows[] = {
        // Steps coarser than a tenth of the range: a notch is one step either way.
        {0, 100, 25, 50, notch, 75},  {0, 100, 25, 50, -notch, 25}, {0, 2, 1, 1, notch, 2},
        {0, 2, 1, 1, -notch, 0},      {0, 1, 0.5f, 0.5f, notch, 1},  {0, 1, 0.5f, 0.5f, -notch, 0},
        {0, 100, 25, 100, notch, 100}, {0, 2, 1, 1, 3 * notch, 2},
        // A range above 0 at its minimum: the first notch moves too.
        {1, 10, 1, 1, notch, 2},      {1, 10, 1, 10, -notch, 9},
        // A finer step: a tenth of the range, snapped.
        {0, 100, 5, 50, notch, 60},   {0, 100, 5, 50, -notch, 40},
    };
    for (const Row& row : rows)
    {
        Released<SliderProbe> s(slider(row.min, row.max, row.step));
        s->setValue(row.start);
        form->addControl(s.get());
        ASSERT_TRUE(s->setFocus());
        EXPECT_TRUE(s->mouseEvent(Mouse::MOUSE_WHEEL, 0, 0, row.delta));
        EXPECT_FLOAT_EQ(s->getValue(), row.value)
            << row.min << ".." << row.max << " step " << row.step << " from " << row.start << " by " << row.delta;
        form->removeControl(s.get());
    }

    // A trackpad's parts of a notch on 0..100 by 25: the value goes to the step nearest their sum.
    Released<SliderProbe> s(slider(0, 100, 25));
    s->setValue(50);
    form->addControl(s.get());
    ASSERT_TRUE(s->setFocus());
    struct Part
    {
        int delta;
        float value;
    };
    // Each part moves the sum by a tenth of a step per unit: 60, 70, 75, 65, 55.
    const Part parts[] = {{4, 50}, {4, 75}, {2, 75}, {-4, 75}, {-4, 50}};
    for (const Part& part : parts)
    {
        EXPECT_TRUE(s->mouseEvent(Mouse::MOUSE_WHEEL, 0, 0, part.delta));
        EXPECT_FLOAT_EQ(s->getValue(), part.value) << part.delta;
    }
    // A value moved by the arrows starts the sum again from it.
    ASSERT_TRUE(s->keyEvent(Keyboard::KEY_PRESS, Keyboard::KEY_RIGHT_ARROW));
    ASSERT_EQ(s->getValue(), 75);
    EXPECT_TRUE(s->mouseEvent(Mouse::MOUSE_WHEEL, 0, 0, 4));
    EXPECT_EQ(s->getValue(), 75) << "85 stays at 75";
    EXPECT_TRUE(s->mouseEvent(Mouse::MOUSE_WHEEL, 0, 0, 4));
    EXPECT_EQ(s->getValue(), 100);
    form->removeControl(s.get());

    // So does a value, a range or a step set: after a part of a notch on 0..100 by 25 at 50 (60 unsnapped), a
    // second part sums to 60 from the value again, where the old sum would reach 75. A range moved up from
    // 0..10 at 0 to 1..10 at 1 moves by a step at the first notch.
    const struct
    {
        const char* what;
        float min, max, step, start;
        int before;
        std::function<void(Slider*)> change;
        int delta;
        float value;
    } changes[] = {
        {"setValue", 0, 100, 25, 50, 4, [](Slider* c) { c->setValue(50); }, 4, 50},
        {"setMin", 0, 100, 25, 50, 4, [](Slider* c) { c->setMin(0); }, 4, 50},
        {"setMax", 0, 100, 25, 50, 4, [](Slider* c) { c->setMax(100); }, 4, 50},
        {"setStep", 0, 100, 25, 50, 4, [](Slider* c) { c->setStep(25); }, 4, 50},
        {"a range moved up",
         0, 10, 1, 0, 0,
         [](Slider* c) {
             c->setMin(1);
             c->setValue(1);
         },
         notch, 2},
    };
    for (const auto& change : changes)
    {
        Released<SliderProbe> c(slider(change.min, change.max, change.step));
        c->setValue(change.start);
        form->addControl(c.get());
        ASSERT_TRUE(c->setFocus());
        if (change.before != 0)
        {
            EXPECT_TRUE(c->mouseEvent(Mouse::MOUSE_WHEEL, 0, 0, change.before));
        }
        ASSERT_EQ(c->getValue(), change.start) << change.what;
        change.change(c.get());
        EXPECT_TRUE(c->mouseEvent(Mouse::MOUSE_WHEEL, 0, 0, change.delta));
        EXPECT_FLOAT_EQ(c->getValue(), change.value) << change.what;
        form->removeControl(c.get());
    }
}

TEST_F(SliderTest, TheSecondStickMovesTheValueEveryFrame)
{
    Gamepad* pad = Gamepad::add(7, 4, 2, 0, 0x1, 0x2, "Test", "Pad");
    ASSERT_NE(pad, nullptr);

    Released<SliderProbe> s(slider(0, 100, 0));
    s->setValue(10);
    pad->setJoystickValue(1, 0.5f, 0.9f);
    EXPECT_FALSE(s->gamepadEvent(Gamepad::JOYSTICK_EVENT, pad, 0)) << "the first stick";
    EXPECT_TRUE(s->gamepadEvent(Gamepad::JOYSTICK_EVENT, pad, 1));
    EXPECT_FALSE(s->gamepadEvent(Gamepad::BUTTON_EVENT, pad, 1));
    s->update(1000.0f);
    EXPECT_FLOAT_EQ(s->getValue(), 10.25f) << "per frame, whatever the frame's length";
    s->update(0.0f);
    EXPECT_FLOAT_EQ(s->getValue(), 10.5f);

    // A step: the unsnapped sum keeps growing, so a slow stick crosses a step after enough frames.
    Released<SliderProbe> stepped(slider(0, 100, 1));
    stepped->setValue(10);
    pad->setJoystickValue(1, 0.5f, 0.0f);
    ASSERT_TRUE(stepped->gamepadEvent(Gamepad::JOYSTICK_EVENT, pad, 1));
    stepped->update(0.0f);
    EXPECT_EQ(stepped->getValue(), 10) << "10.25 snaps back";
    stepped->update(0.0f);
    EXPECT_EQ(stepped->getValue(), 11) << "10.5 rounds away from zero";

    // A centred reading stops it.
    pad->setJoystickValue(1, 0.0f, 0.0f);
    ASSERT_TRUE(s->gamepadEvent(Gamepad::JOYSTICK_EVENT, pad, 1));
    s->update(0.0f);
    EXPECT_FLOAT_EQ(s->getValue(), 10.5f);
    Gamepad::clear();
}

TEST_F(SliderTest, TheValueTextFollowsThePrecisionFromTheNextSetValue)
{
    Released<SliderProbe> s(slider(0, 10, 0));
    s->setValue(3.14159f);
    s->setValueTextPrecision(2);
    s->setValueTextVisible(true);
    EXPECT_EQ(s->valueText(), "") << "filled only by the next setValue";
    s->setValue(3.14159f);
    EXPECT_EQ(s->valueText(), "3.14");
    s->setValueTextPrecision(0);
    s->setValue(3.14159f);
    EXPECT_EQ(s->valueText(), "3");
    s->setValueTextVisible(false);
    s->setValue(5);
    EXPECT_EQ(s->valueText(), "3") << "a hidden text is left alone";
}

TEST_F(SliderTest, DegenerateRangesStepsAndPrecisionsStayFinite)
{
    // min equal to max: pointer and marker at the start, no NaN.
    Released<SliderProbe> flat(slider(5, 5, 0));
    EXPECT_TRUE(flat->touchEvent(Touch::TOUCH_PRESS, 60, 5, 0));
    EXPECT_EQ(flat->getValue(), 5);
    EXPECT_EQ(flat->drawImages(form.get(), screen()), 4u);

    // A track narrower than the marker: the ratio is 0 rather than a division by zero or a flipped one.
    Released<SliderProbe> narrow(slider(0, 10, 0));
    narrow->setBounds(Rectangle(0, 0, 8, 40));
    narrow->layout();
    for (int x : {-5, 0, 4, 20})
    {
        EXPECT_TRUE(narrow->touchEvent(Touch::TOUCH_PRESS, x, 5, 0));
        EXPECT_EQ(narrow->getValue(), 0) << x;
    }

    // A step so small the quotient is beyond an int: the value is not snapped.
    Released<SliderProbe> tiny(slider(0, 10, 0));
    tiny->setStep(1e-30f);
    EXPECT_TRUE(tiny->touchEvent(Touch::TOUCH_PRESS, 45, 5, 0));
    EXPECT_FLOAT_EQ(tiny->getValue(), 4);
    tiny->setStep(2.5f);
    EXPECT_TRUE(tiny->touchEvent(Touch::TOUCH_PRESS, 45, 5, 0));
    EXPECT_EQ(tiny->getValue(), 5);

    // Precision from the file: huge and negative counts are held to 0..32.
    struct Row
    {
        const char* precision;
        unsigned int expected;
    };
    const Row rows[] = {{"2000000000", 32}, {"-3", 0}, {"33", 32}, {"7", 7}};
    for (const Row& row : rows)
    {
        Released<SliderProbe> s(
            slider(0, 10, 0, std::string("value = 1\nvalueTextVisible = true\nvalueTextPrecision = ") + row.precision));
        EXPECT_EQ(s->getValueTextPrecision(), row.expected) << row.precision;
        EXPECT_EQ(s->valueText().size(), row.expected ? row.expected + 2 : 1) << row.precision;
    }
    Released<SliderProbe> s(slider(-1e38f, 1e38f, 0));
    s->setValueTextPrecision(4000000000u);
    EXPECT_EQ(s->getValueTextPrecision(), Slider::MAX_VALUE_TEXT_PRECISION);
    s->setValueTextVisible(true);
    s->setValue(-1e38f);
    EXPECT_EQ(s->valueText(), "-99999996802856924650656260769173209088." + std::string(32, '0'));
}

TEST_F(SliderTest, RangesWiderThanTheFloatsKeepPressesArrowsAndTheMarker)
{
    const float huge = 3e38f;
    struct Row
    {
        float min, max, step;
        int x;
        float pressed;
        float right;
    };
    const Row rows[] = {
        // Half way along [-3e38, 3e38] is 0; an arrow moves a two-hundredth of the range.
        {-huge, huge, 0, 55, 0, 3e36f},
        {-huge, huge, 0, 80, 1.5e38f, 1.53e38f},
        // 1.5 steps of 1e38 snap to 2.
        {-huge, huge, 1e38f, 80, 2e38f, huge},
        // 1.5 steps of 2e38 would snap to 4e38, beyond the floats: unsnapped.
        {-huge, huge, 2e38f, 105, huge, huge},
    };
    for (const Row& row : rows)
    {
        const std::string name = std::to_string(row.min) + ".." + std::to_string(row.max) + " step " +
                                 std::to_string(row.step) + " at " + std::to_string(row.x);
        Released<SliderProbe> s(slider(0, 10, 0));
        s->setMin(row.min);
        s->setMax(row.max);
        s->setStep(row.step);
        EXPECT_TRUE(s->touchEvent(Touch::TOUCH_PRESS, row.x, 5, 0)) << name;
        EXPECT_FLOAT_EQ(s->getValue(), row.pressed) << name;
        EXPECT_TRUE(s->keyEvent(Keyboard::KEY_PRESS, Keyboard::KEY_RIGHT_ARROW)) << name;
        EXPECT_FLOAT_EQ(s->getValue(), row.right) << name;
    }

    // The marker alone (the track and caps made clear) half way along the 100 usable pixels: at 50 to 60.
    Released<SliderProbe> s(slider(0, 10, 0));
    s->setMin(-huge);
    s->setMax(huge);
    s->setValue(0);
    for (const char* piece : {"track", "minCap", "maxCap"})
        s->setImageColor(piece, gameplay::Vector4::zero());
    s->layout();
    game->clear(gameplay::Game::CLEAR_COLOR, 0, 0, 0, 1, 1, 0);
    EXPECT_EQ(s->drawImages(form.get(), screen()), 4u);
    EXPECT_GT(at(55, 20).r, 100);
    EXPECT_LT(at(5, 20).r, 100);
}

TEST_F(SliderTest, NumbersThatAreNotFiniteAreRefusedWithAWarningAndTheValueKept)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::string refused = " is not a finite number; it is left as it was.";
    Gamepad* pad = Gamepad::add(7, 4, 2, 0, 0x1, 0x2, "Test", "Pad");
    ASSERT_NE(pad, nullptr);
    // The stick's reading, then a frame.
    auto stick = [pad](float x) {
        return [pad, x](SliderProbe* s) {
            pad->setJoystickValue(1, x, 0.0f);
            EXPECT_TRUE(s->gamepadEvent(Gamepad::JOYSTICK_EVENT, pad, 1));
            s->update(0.0f);
        };
    };
    struct Row
    {
        const char* what;
        float min, max, step, value;
        std::function<void(SliderProbe*)> act;
        float keptMin, keptMax, keptStep, keptValue;
        Strings warnings;
    };
    const float huge = 3e38f;
    const Row rows[] = {
        {"min", 0, 100, 5, 50, [&](SliderProbe* s) { s->setMin(nan); }, 0, 100, 5, 50,
         {"setMin -- Slider 's' min nan" + refused}},
        {"max", 0, 100, 5, 50, [&](SliderProbe* s) { s->setMax(-inf); }, 0, 100, 5, 50,
         {"setMax -- Slider 's' max -inf" + refused}},
        // An infinite step is no step either: no multiple of it but 0.
        {"step", 0, 100, 5, 50, [&](SliderProbe* s) { s->setStep(inf); }, 0, 100, 5, 50,
         {"setStep -- Slider 's' step inf" + refused}},
        // Not clamped to an end: refused.
        {"value", 0, 100, 5, 50, [&](SliderProbe* s) { s->setValue(inf); }, 0, 100, 5, 50,
         {"setValue -- Slider 's' value inf" + refused}},
        {"a NaN value", 0, 100, 0, 50, [&](SliderProbe* s) { s->setValue(nan); }, 0, 100, 0, 50,
         {"setValue -- Slider 's' value nan" + refused}},
        {"a NaN stick", 0, 100, 0, 50, stick(nan), 0, 100, 0, 50, {"gamepadEvent -- Slider 's' stick x nan" + refused}},
        // Without the refusal a frame of an infinite stick would throw the value to the end.
        {"an infinite stick", 0, 100, 0, 50, stick(inf), 0, 100, 0, 50,
         {"gamepadEvent -- Slider 's' stick x inf" + refused}},
        // A stick far beyond full deflection on the widest range: the sums stay within the floats, at the end.
        {"a huge stick", -huge, huge, 0, huge, stick(1e30f), -huge, huge, 0, huge, {}},
        {"a huge stick with a step", -huge, huge, 1e38f, huge, stick(1e30f), -huge, huge, 1e38f, huge, {}},
    };
    for (const Row& row : rows)
    {
        Released<SliderProbe> s(slider(0, 10, 0));
        s->setMin(row.min);
        s->setMax(row.max);
        s->setStep(row.step);
        s->setValue(row.value);
        // A frame at the centre first, so that every reading of the stick is a change.
        pad->setJoystickValue(1, 0.0f, 0.0f);
        s->hookEvents.clear();
        LogCapture log;
        row.act(s.get());
        EXPECT_EQ(s->getMin(), row.keptMin) << row.what;
        EXPECT_EQ(s->getMax(), row.keptMax) << row.what;
        EXPECT_EQ(s->getStep(), row.keptStep) << row.what;
        EXPECT_EQ(s->getValue(), row.keptValue) << row.what;
        EXPECT_EQ(s->countEvents(EventType::VALUE_CHANGED), 0) << row.what;
        EXPECT_EQ(log.warnings(), row.warnings) << row.what;
    }
    Gamepad::clear();
}

TEST_F(SliderTest, AutoSizedHeightHoldsTextTrackAndValueText)
{
    Released<SliderProbe> s(slider(0, 10, 0, "text = Volume"));
    s->setAutoSize(Control::AUTO_SIZE_HEIGHT);
    s->layout();
    EXPECT_EQ(s->trackHeight(), 16);
    EXPECT_EQ(s->getHeight(), 20 + 16);
    s->setValueTextVisible(true);
    EXPECT_NE(s->dirtyBits() & 1, 0);
    s->layout();
    EXPECT_EQ(s->getHeight(), 20 + 16 + 20);
    s->layout();
    EXPECT_EQ(s->getHeight(), 56) << "steady at every measure";

    // Without a font the height starts from the frame at every measure instead of growing.
    Released<SliderProbe> bareSlider(new SliderProbe());
    bareSlider->initialize("Slider", bare, nullptr);
    bareSlider->setBounds(Rectangle(0, 0, 110, 40));
    bareSlider->setAutoSize(Control::AUTO_SIZE_HEIGHT);
    for (int i = 0; i < 3; ++i)
    {
        bareSlider->setDirty(1);
        bareSlider->layout();
        EXPECT_EQ(bareSlider->getHeight(), 16) << i;
    }
}

TEST_F(SliderTest, TheTrackSitsInTheBandTheTextsLeave)
{
    // The band's centre line for each text arrangement, in a 100-pixel content at font size 20.
    struct Row
    {
        const char* text;
        bool valueVisible;
        Font::Justify labelAlign;
        Font::Justify valueAlign;
        float midY;
    };
    const Row rows[] = {
        {"", false, Font::ALIGN_TOP_LEFT, Font::ALIGN_TOP_LEFT, 50},
        {"A", true, Font::ALIGN_TOP_LEFT, Font::ALIGN_TOP_LEFT, 50},
        {"A", false, Font::ALIGN_TOP_LEFT, Font::ALIGN_BOTTOM_LEFT, 60},
        {"A", false, Font::ALIGN_BOTTOM_LEFT, Font::ALIGN_TOP_LEFT, 40},
        {"", true, Font::ALIGN_BOTTOM_LEFT, Font::ALIGN_TOP_HCENTER, 60},
        {"", true, Font::ALIGN_TOP_LEFT, Font::ALIGN_BOTTOM_HCENTER, 40},
    };
    for (const Row& row : rows)
    {
        Released<SliderProbe> s(slider(0, 10, 0, std::string("text = ") + row.text));
        s->setBounds(Rectangle(0, 0, 110, 100));
        s->setTextAlignment(row.labelAlign);
        s->setValueTextVisible(row.valueVisible);
        s->setValueTextAlignment(row.valueAlign);
        s->setValue(10);
        s->layout();
        // The track alone at x 50: 16 rows centred on the band's middle.
        game->clear(gameplay::Game::CLEAR_COLOR, 0, 0, 0, 1, 1, 0);
        EXPECT_EQ(s->drawImages(form.get(), screen()), 4u);
        const std::string name = std::string(row.text) + (row.valueVisible ? " value" : "");
        const unsigned int mid = unsigned(row.midY);
        EXPECT_GT(at(50, mid - 8).r, 100) << name;
        EXPECT_GT(at(50, mid + 7).r, 100) << name;
        EXPECT_LT(at(50, mid - 9).r, 100) << name;
        EXPECT_LT(at(50, mid + 8).r, 100) << name;
    }
}

TEST_F(SliderTest, TextChangedListenersAreRefused)
{
    struct Recorder : Control::Listener
    {
        void controlEvent(Control*, EventType) override {}
    } recorder;
    Released<SliderProbe> s(slider(0, 10, 0));
    LogCapture log;
    s->addListener(&recorder, EventType::VALUE_CHANGED | EventType::TEXT_CHANGED);
    EXPECT_EQ(log.errors(), Strings{"addListener -- TEXT_CHANGED event is not applicable to Slider."});
    EXPECT_FALSE(s->hasListenerRegistry());
    s->addListener(&recorder, EventType::VALUE_CHANGED);
    EXPECT_TRUE(s->hasListenerRegistry());
    s->removeListener(&recorder);
}

}
