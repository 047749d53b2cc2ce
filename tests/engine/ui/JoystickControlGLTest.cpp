/*
 * Feeds touches straight into joystick controls and checks the value, the displacement, the
 * placement of base and knob and the pixels drawn. Touch points are relative to the control and
 * count downwards, while value and displacement count upwards. One contact is tracked from press
 * to release. The displacement is limited to the radius on each axis, and the value is the
 * displacement divided by the radius. An absolute base sits in the middle of the control, whereas
 * a relative one is placed around the point of the press.
 */
#include "ui/JoystickControl.h"
#include "app/Game.h"
#include "input/Touch.h"

#include "LogCapture.h"
#include "TextControlFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

// Joysticks: one tracked touch, the value limited per axis, relative and
// absolute bases, the description's keys and what is drawn where.

using gameplay::Container;
using gameplay::Control;
using gameplay::Game;
using gameplay::JoystickControl;
using gameplay::Rectangle;
using gameplay::Touch;
using gameplay::Vector2;
using gameplay::test::adopt;
using gameplay::test::LogCapture;
using gameplay::test::Probe;
using gameplay::test::Released;
using gameplay::test::TestContainer;
using EventType = gameplay::Control::Listener::EventType;
using Strings = std::vector<std::string>;

namespace
{

// The common ending of the warnings for refused numbers, kept as a std::string so that it can be
// joined to literals with +.
const std::string REFUSED = " is not a finite number; it is left as it was.";

class JoystickProbe : public Probe<JoystickControl>
{
public:
    using JoystickControl::drawImages;

    // Updates and lays out the joystick by itself. Inside a container the parent has to be laid
    // out first, because the joystick's place on the screen is counted from it.
    void layout()
    {
        update(0.0f);
        updateLayout(Vector2::zero());
    }

    using JoystickControl::knobRegion;

    const Vector2& displacement() const { return _displacement; }
    const Rectangle& screenRegion() const { return _screenRegion; }
    float radius() const { return _radius; }
    // Counts the value changes among the events the probe has recorded since the list was last
    // cleared; other kinds of event are left out.
    size_t valueEvents() const
    {
        size_t count = 0;
        for (EventType evt : hookEvents)
            count += evt == EventType::VALUE_CHANGED;
        return count;
    }
};

class JoystickControlTest : public gameplay::test::TextControlFixture
{
protected:
    // Wraps the body in a joystick namespace with the id j, the name the expected warnings carry.
    Released<JoystickProbe> joystick(const std::string& body)
    {
        Released<JoystickProbe> control(new JoystickProbe());
        control->initialize("Joystick", engine->getStyle("Joystick"), description("joystick j\n{\n" + body + "\n}\n"));
        return control;
    }
};

TEST_F(JoystickControlTest, OneTouchIsTrackedAndLimitedPerAxis)
{
    Released<JoystickProbe> stick(joystick("radius = 50\nouterRegion = 100, 100\nsize = 100, 100"));
    stick->layout();
    // Without a "relative" key the base is absolute. The rows below rely on that: a 100 x 100 base
    // fills the control, and its centre is (50, 50).
    ASSERT_FALSE(stick->isRelative());
    ASSERT_EQ(stick->screenRegion().width, 100);

    struct Row
    {
        Touch::TouchEvent evt;
        int x;
        int y;
        unsigned int contact;
        bool consumed;
        Vector2 value;
        Vector2 displacement;
        size_t events;
    };
    // One gesture after another on the same stick, so each row starts from the state the last one
    // left. A press at (75, 25) is 25 right of and 25 above the centre, which over a radius of 50
    // gives 0.5 on both axes. The move to (95, 5) is about 64 from the centre and still gives 0.9
    // twice, because the limit holds for each axis and not for the length.
    const Row rows[] = {
        {Touch::TOUCH_PRESS, 75, 25, 0, true, {0.5f, 0.5f}, {25, 25}, 1},
        {Touch::TOUCH_MOVE, 100, 50, 0, true, {1, 0}, {50, 0}, 1},
        {Touch::TOUCH_MOVE, 150, 50, 0, true, {1, 0}, {50, 0}, 0},   // x beyond the radius: on the circle
        {Touch::TOUCH_MOVE, 95, 5, 0, true, {0.9f, 0.9f}, {45, 45}, 1}, // a long diagonal within both axes
        {Touch::TOUCH_MOVE, 50, 160, 0, true, {0, -1}, {0, -50}, 1},
        {Touch::TOUCH_PRESS, 10, 10, 1, false, {0, -1}, {0, -50}, 0}, // a second finger
        {Touch::TOUCH_MOVE, 20, 20, 1, false, {0, -1}, {0, -50}, 0},
        {Touch::TOUCH_RELEASE, 20, 20, 1, false, {0, -1}, {0, -50}, 0},
        {Touch::TOUCH_RELEASE, 60, 60, 0, true, {0, 0}, {0, 0}, 1},
        {Touch::TOUCH_RELEASE, 60, 60, 0, false, {0, 0}, {0, 0}, 0}, // nothing tracked
        {Touch::TOUCH_MOVE, 90, 50, 0, false, {0, 0}, {0, 0}, 0},
        {Touch::TOUCH_PRESS, 50, 50, 2, true, {0, 0}, {0, 0}, 0},    // at the centre: no change
        {Touch::TOUCH_RELEASE, 50, 50, 2, true, {0, 0}, {0, 0}, 0},  // already zero
    };
    int line = 0;
    for (const Row& row : rows)
    {
        ++line;
        // Cleared for each row, so the count says whether this one touch changed the value. A
        // touch that leaves the value as it was may be consumed and still send no event.
        stick->hookEvents.clear();
        EXPECT_EQ(stick->touchEvent(row.evt, row.x, row.y, row.contact), row.consumed) << "row " << line;
        EXPECT_NEAR(stick->getValue().x, row.value.x, 1e-6f) << "row " << line;
        EXPECT_NEAR(stick->getValue().y, row.value.y, 1e-6f) << "row " << line;
        EXPECT_NEAR(stick->displacement().x, row.displacement.x, 1e-4f) << "row " << line;
        EXPECT_NEAR(stick->displacement().y, row.displacement.y, 1e-4f) << "row " << line;
        EXPECT_EQ(stick->valueEvents(), row.events) << "row " << line;
    }
}

TEST_F(JoystickControlTest, DescriptionKeysAndTheirDefaults)
{
    struct Row
    {
        const char* body;
        float radius;
        bool relative;
        Vector2 inner;
        Vector2 outer;
        int index;
        Strings warnings;
    };
    // The engine theme's base is 96 x 96, its knob 48 x 48.
    const Row rows[] = {
        {"radius = 0.5", 1, false, {48, 48}, {96, 96}, 0, {}},
        {"relative = true\nradius = 30\nindex = 1", 30, true, {48, 48}, {96, 96}, 1, {}},
        {"relative = false\nradius = 30\ninnerRegion = 20, 22\nouterRegion = 64, 66", 30, false, {20, 22}, {64, 66}, 0,
         {}},
        {"index = 1", 1, false, {48, 48}, {96, 96}, 1,
         {"initialize -- JoystickControl: required attribute 'radius' is missing."}},
        // Numbers that are not finite: the radius stays 1, a size keeps the image's part.
        {"radius = nan\ninnerRegion = nan, 22\nouterRegion = 64, -1e39", 1, false, {48, 22}, {64, 96}, 0,
         {"initialize -- JoystickControl 'j' radius nan" + REFUSED,
          "setInnerRegionSize -- JoystickControl 'j' inner region size x nan" + REFUSED,
          "setOuterRegionSize -- JoystickControl 'j' outer region size y -inf" + REFUSED}},
        {"radius = inf", 1, false, {48, 48}, {96, 96}, 0, {"initialize -- JoystickControl 'j' radius inf" + REFUSED}},
    };
    for (const Row& row : rows)
    {
        LogCapture log;
        Released<JoystickProbe> stick(joystick(row.body));
        EXPECT_EQ(stick->radius(), row.radius) << row.body;
        EXPECT_EQ(stick->isRelative(), row.relative) << row.body;
        EXPECT_EQ(stick->getInnerRegionSize(), row.inner) << row.body;
        EXPECT_EQ(stick->getOuterRegionSize(), row.outer) << row.body;
        // On creation the base's rectangle on the screen takes the outer region's size, be it from
        // the description or from the image.
        EXPECT_EQ(stick->screenRegion().width, row.outer.x) << row.body;
        EXPECT_EQ(stick->screenRegion().height, row.outer.y) << row.body;
        EXPECT_EQ(stick->getIndex(), row.index) << row.body;
        EXPECT_EQ(log.warnings(), row.warnings) << row.body;
    }

    Released<JoystickProbe> stick(joystick("radius = 10"));
    stick->setOuterRegionSize(Vector2(40, 30));
    EXPECT_EQ(stick->getOuterRegionSize(), Vector2(40, 30));
    EXPECT_EQ(stick->screenRegion().width, 96) << "the base's placement keeps its size";
    stick->setInnerRegionSize(Vector2(5, 6));
    EXPECT_EQ(stick->getInnerRegionSize(), Vector2(5, 6));
    // Started after the two accepted calls, so it holds only what the calls with infinity and NaN
    // say.
    LogCapture log;
    stick->setOuterRegionSize(Vector2(std::numeric_limits<float>::infinity(), 31));
    stick->setInnerRegionSize(Vector2(7, std::numeric_limits<float>::quiet_NaN()));
    // Each axis is judged alone: infinity leaves the 40 while 31 replaces the 30. In the inner
    // region 7 replaces the 5 and NaN leaves the 6.
    EXPECT_EQ(stick->getOuterRegionSize(), Vector2(40, 31));
    EXPECT_EQ(stick->getInnerRegionSize(), Vector2(7, 6));
    // The extra parentheses keep the macro from splitting its arguments at the comma in the list.
    EXPECT_EQ(log.warnings(), (Strings{"setOuterRegionSize -- JoystickControl 'j' outer region size x inf" + REFUSED,
                                       "setInnerRegionSize -- JoystickControl 'j' inner region size y nan" + REFUSED}));
    stick->setRelative(true);
    EXPECT_TRUE(stick->isRelative());
    EXPECT_STREQ(stick->getType(), "joystick");
}

TEST_F(JoystickControlTest, MadeWithoutADescriptionItWarnsAndDrawsNothing)
{
    LogCapture log;
    Released<JoystickControl> made(JoystickControl::create("pad", engine->getStyle("Joystick")));
    EXPECT_EQ(log.warnings(), Strings{"initialize -- JoystickControl creation without properties object is unsupported."});
    EXPECT_STREQ(made->getId(), "pad");
    // Without a description the joystick is relative, the opposite of what a description without
    // the key gives.
    EXPECT_TRUE(made->isRelative());
    made->setInnerRegionSize(Vector2(5, 5));
    // With no description read there is no region to resize, so the new size is not kept and both
    // sizes read as zero.
    EXPECT_EQ(made->getInnerRegionSize(), Vector2::zero());
    EXPECT_EQ(made->getOuterRegionSize(), Vector2::zero());

    Released<JoystickProbe> stick(new JoystickProbe());
    stick->initialize("Joystick", engine->getStyle("Joystick"), nullptr);
    stick->setBounds(Rectangle(0, 0, 100, 100));
    stick->layout();
    // The touch is still tracked and consumed. Only the drawing has nothing to show, and that
    // holds for a relative and for an absolute base.
    EXPECT_TRUE(stick->touchEvent(Touch::TOUCH_PRESS, 30, 30, 0));
    stick->setState(Control::ACTIVE);
    stick->layout();
    EXPECT_EQ(stick->drawImages(form.get(), screen()), 0u);
    stick->setRelative(false);
    EXPECT_EQ(stick->drawImages(form.get(), screen()), 0u);
}

TEST_F(JoystickControlTest, ARelativeBaseIsDrawnUnderTheTouchWhereverTheControlSits)
{
    struct Row
    {
        Vector2 parent;
        Vector2 base;
    };
    // The second: inside a container away from the screen's origin.
    const Row rows[] = {{{0, 0}, {8, 28}}, {{100, 30}, {108, 58}}};
    // The press at (30, 40) inside the control is at (40, 60) on the screen for the first parent.
    // Half of the 64-pixel base is 32, so its corner is (8, 28); the second parent adds its own
    // (100, 30).
    for (const Row& row : rows)
    {
        Released<TestContainer> parent(new TestContainer());
        parent->setBounds(Rectangle(row.parent.x, row.parent.y, 150, 98));
        // release() hands the joystick from its handle to the container, which owns it from then
        // on. The raw pointer is good until the parent goes at the end of the row.
        JoystickProbe* stick =
            adopt(parent.get(), joystick("relative = true\nradius = 20\nouterRegion = 64, 64\ninnerRegion = 16, 16").release());
        stick->setBounds(Rectangle(10, 20, 100, 70));
        // The parent goes first, so the joystick's layout counts from the parent's final place.
        parent->update(0.0f);
        parent->updateLayout(Vector2::zero());
        stick->layout();

        EXPECT_EQ(stick->drawImages(form.get(), screen()), 0u) << "not drawn before a touch";
        ASSERT_TRUE(stick->touchEvent(Touch::TOUCH_PRESS, 30, 40, 0));
        EXPECT_EQ(stick->screenRegion().x, row.base.x);
        EXPECT_EQ(stick->screenRegion().y, row.base.y);
        // The base is centred on the press itself, so a first touch gives no displacement wherever
        // it lands.
        EXPECT_EQ(stick->getValue(), Vector2::zero());
        ASSERT_TRUE(stick->touchEvent(Touch::TOUCH_MOVE, 40, 30, 0));
        // 10 right and 10 up from the press; over the radius of 20 that is 0.5 on each axis.
        EXPECT_EQ(stick->displacement(), Vector2(10, 10));
        EXPECT_EQ(stick->getValue(), Vector2(0.5f, 0.5f));

        // The touches are given to the joystick directly, so the test sets the active state itself
        // before it draws.
        stick->setState(Control::ACTIVE);
        stick->layout();
        game->clear(Game::CLEAR_COLOR, 0, 0, 0, 1, 1, 0);
        EXPECT_EQ(stick->drawImages(form.get(), screen()), 2u);
        // The base under the finger, the knob under it where it moved: the base's centre plus the displacement.
        const std::string saved = savePicture("Joystick_Relative");
        const unsigned int touchX = unsigned(row.parent.x + 10 + 30);
        const unsigned int touchY = unsigned(row.parent.y + 20 + 40);
        // The knob has moved to up and right of this point and no longer covers it, so the colour
        // here is the base's.
        EXPECT_GT(at(touchX, touchY).r, 0) << saved;
        EXPECT_EQ(at(unsigned(row.base.x) - 2, touchY).r, 0) << "nothing left of the base; " << saved;
        // From the base's corner, 32 reaches its centre, 10 is the displacement and 8 is half the
        // knob. The displacement is subtracted for y because the screen counts downwards. For the
        // first parent this gives (42, 42).
        EXPECT_EQ(stick->knobRegion(), Rectangle(row.base.x + 32 + 10 - 8, row.base.y + 32 - 10 - 8, 16, 16));
        const gameplay::test::GLContext::Pixel knob = at(touchX + 10, touchY - 10);
        EXPECT_GT(knob.b, 150) << saved;
        EXPECT_GT(knob.b, knob.r + 50) << saved;
        ASSERT_TRUE(stick->touchEvent(Touch::TOUCH_RELEASE, 40, 30, 0));
    }
}

TEST_F(JoystickControlTest, TheKnobIsCentredOnTheBaseAtRestAndMovedByTheDisplacementUpToTheRadius)
{
    // An 80-pixel base centred in 120 x 100 at (40, 10): at (60, 20), its centre at (100, 60), which is (60, 50)
    // inside the control. Touches are measured from there.
    Released<JoystickProbe> stick(joystick("radius = 40\nouterRegion = 80, 80\ninnerRegion = 20, 20"));
    stick->setBounds(Rectangle(40, 10, 120, 100));
    stick->layout();
    struct Row
    {
        const char* where;
        Touch::TouchEvent evt;
        int x, y;
        Rectangle knob;
        Vector2 value;
    };
    // Touches are 40 away from (60, 50) for a full deflection, which moves the knob's corner from
    // its rest at (90, 50) by the same 40. The touch at x = 119 is 59 away and is limited to 40,
    // so the knob stops at 130. The first row releases a touch that was never pressed, which
    // leaves the stick at rest.
    const Row rows[] = {
        {"at rest", Touch::TOUCH_RELEASE, 0, 0, {90, 50, 20, 20}, {0, 0}},
        {"pressed on the base's centre", Touch::TOUCH_PRESS, 60, 50, {90, 50, 20, 20}, {0, 0}},
        {"right", Touch::TOUCH_MOVE, 100, 50, {130, 50, 20, 20}, {1, 0}},
        {"up", Touch::TOUCH_MOVE, 60, 10, {90, 10, 20, 20}, {0, 1}},
        {"left", Touch::TOUCH_MOVE, 20, 50, {50, 50, 20, 20}, {-1, 0}},
        {"down", Touch::TOUCH_MOVE, 60, 90, {90, 90, 20, 20}, {0, -1}},
        {"halfway right and up", Touch::TOUCH_MOVE, 80, 30, {110, 30, 20, 20}, {0.5f, 0.5f}},
        {"beyond the radius, right", Touch::TOUCH_MOVE, 119, 50, {130, 50, 20, 20}, {1, 0}},
        {"at rest again", Touch::TOUCH_RELEASE, 119, 50, {90, 50, 20, 20}, {0, 0}},
    };
    int line = 0;
    for (const Row& row : rows)
    {
        ++line;
        // The result is not checked, since the first row's release is not consumed while the later
        // touches are.
        stick->touchEvent(row.evt, row.x, row.y, 0);
        stick->layout();
        game->clear(Game::CLEAR_COLOR, 0, 0, 0, 1, 1, 0);
        // Two images, base and knob, are drawn in every row: an absolute joystick shows both at
        // rest as well.
        ASSERT_EQ(stick->drawImages(form.get(), screen()), 2u) << row.where;
        EXPECT_EQ(stick->knobRegion(), row.knob) << row.where;
        EXPECT_EQ(stick->getValue(), row.value) << row.where;
        // The knob's blue at its centre, the base's grey at the base's centre once the knob has left it.
        const std::string saved = savePicture("Joystick_Knob" + std::to_string(line));
        const gameplay::test::GLContext::Pixel knob = at(unsigned(row.knob.x + 10), unsigned(row.knob.y + 10));
        EXPECT_GT(knob.b, knob.r + 50) << row.where << "; " << saved;
        // At rest the knob lies over the base's centre and hides its grey, so that pixel is tested
        // only in rows where the knob has moved away.
        if (row.knob.x != 90 || row.knob.y != 50)
        {
            EXPECT_LT(at(100, 60).b, 100) << row.where << "; " << saved;
        }
    }
}

TEST_F(JoystickControlTest, AnAbsoluteBaseSitsCentredAndTheKnobMovesWithTheDisplacement)
{
    Released<JoystickProbe> stick(joystick("radius = 40\nouterRegion = 80, 80\ninnerRegion = 20, 20"));
    stick->setBounds(Rectangle(40, 10, 120, 100));
    // Opacity zero does not cut the count of images drawn.
    stick->setOpacity(0.0f);
    stick->layout();
    game->clear(Game::CLEAR_COLOR, 0, 0, 0, 1, 1, 0);
    EXPECT_EQ(stick->drawImages(form.get(), screen()), 2u) << "drawn while not touched, whatever the opacity";
    // Half of what the control has left over around the base: (120 - 80) / 2 = 20 across and (100
    // - 80) / 2 = 10 down.
    EXPECT_EQ(stick->screenRegion().x, 40 + 20);
    EXPECT_EQ(stick->screenRegion().y, 10 + 10);

    // Its callback stays empty, as only the registration is tested and no event is sent.
    struct Recorder : Control::Listener
    {
        void controlEvent(Control*, EventType) override {}
    } recorder;
    LogCapture log;
    // One event in the mask that does not apply refuses the whole call. VALUE_CHANGED is not
    // registered on its own either, so no registry is made.
    stick->addListener(&recorder, EventType::TEXT_CHANGED | EventType::VALUE_CHANGED);
    EXPECT_EQ(log.errors(), Strings{"addListener -- TEXT_CHANGED event is not applicable to this control."});
    EXPECT_FALSE(stick->hasListenerRegistry());
}

}
