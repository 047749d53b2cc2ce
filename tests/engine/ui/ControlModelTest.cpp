/*
 * Exercises controls directly, through test subclasses that expose their dirty bits, relative
 * bounds and measure counts. Setters store a value as pixels or as a fraction and mark the bounds
 * dirty; updateLayout then measures what is dirty, a container before its children, turns
 * fractions into pixels, derives absolute and clip rectangles and returns whether anything
 * changed. Tests of a single setter therefore clear the dirty bits first, while tests of positions
 * run a layout before they read pixels. The later tests cover the parent's side: nesting, z-order,
 * moving a child between containers and ownership.
 */
#include "ui/Container.h"
#include "ui/Control.h"
#include "ui/Form.h"
#include "animation/Animation.h"
#include "animation/AnimationValue.h"

#include "LogCapture.h"
#include "MathPrint.h"
#include "TestControls.h"
#include "TestGame.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <limits>
#include <string>
#include <vector>

// A control's bounds setters, alignment names and animatable properties, and
// the rectangles its layout step computes. No theme: these controls have no
// style, so borders, margins and paddings are 0.

using gameplay::AnimationValue;
using gameplay::Control;
using gameplay::Curve;
using gameplay::Rectangle;
using gameplay::Vector2;
using gameplay::test::adopt;
using gameplay::test::LogCapture;
using gameplay::test::Released;
using gameplay::test::TestContainer;
using gameplay::test::TestControl;
using gameplay::test::TestForm;
using Strings = std::vector<std::string>;

namespace
{

class ControlModelTest : public gameplay::test::GameFixture
{
protected:
    // A fatal failure here keeps the test body from running, which matters because layouts at the
    // root read the game's viewport and animations advance with its frames.
    void SetUp() override { ASSERT_EQ(run(), 0); }

    // A container laid out at the root with these pixel bounds.
    Released<TestContainer> parentAt(const Rectangle& bounds)
    {
        Released<TestContainer> parent(new TestContainer());
        parent->setBounds(bounds);
        // Laid out at once, so the container already has measured bounds when a test lays out a
        // child on its own.
        parent->updateLayout(Vector2::zero());
        return parent;
    }
};

TEST_F(ControlModelTest, NewControlHasTheDocumentedDefaults)
{
    Released<TestControl> control(new TestControl());
    EXPECT_STREQ(control->getId(), "");
    EXPECT_EQ(control->getBounds(), Rectangle());
    // Bit 1 is the bounds bit that the later tests watch. A new control starts with it set, so its
    // first layout measures it.
    EXPECT_EQ(control->dirtyBits(), 3);
    EXPECT_TRUE(control->getConsumeInputEvents());
    EXPECT_EQ(control->getAlignment(), Control::ALIGN_TOP_LEFT);
    EXPECT_EQ(control->getAutoSize(), Control::AUTO_SIZE_BOTH);
    EXPECT_EQ(control->getStyle(), nullptr);
    EXPECT_EQ(control->getTheme(), nullptr);
    EXPECT_TRUE(control->isVisible());
    EXPECT_EQ(control->effectiveOpacity(), 1.0f);
    // Both indices stay at -1 until a container hands out real ones as the control is added.
    EXPECT_EQ(control->getZIndex(), -1);
    EXPECT_EQ(control->getFocusIndex(), -1);
    EXPECT_FALSE(control->canFocus());
    EXPECT_EQ(control->getState(), Control::NORMAL);
    EXPECT_EQ(control->getParent(), nullptr);
    EXPECT_STREQ(control->getType(), "control");
    EXPECT_FALSE(control->isContainer());

    control->setId("ok");
    EXPECT_STREQ(control->getId(), "ok");
    // A null id is stored as the empty string, so getId still gives a string that can be compared.
    control->setId(nullptr);
    EXPECT_STREQ(control->getId(), "");
}

TEST_F(ControlModelTest, CoordinateSettersChangeOnlyWhenValueOrKindDiffers)
{
    struct Row
    {
        const char* what;
        // A pointer to member lets one table drive all four coordinate setters, which share this
        // signature.
        void (Control::*set)(float, bool);
        float first;
        bool firstPercentage;
        float second;
        bool secondPercentage;
        bool dirty;
    };
    // The same number can mean two things: 0.5 is half a pixel or half of the parent. A change of
    // kind alone must therefore mark the bounds, as the rows "x to fraction" and "y to pixels"
    // expect.
    const Row rows[] = {
        {"x same", &Control::setX, 10, false, 10, false, false},
        {"x new value", &Control::setX, 10, false, 11, false, true},
        {"x to fraction", &Control::setX, 0.5f, false, 0.5f, true, true},
        {"y same fraction", &Control::setY, 0.5f, true, 0.5f, true, false},
        {"y to pixels", &Control::setY, 0.5f, true, 0.5f, false, true},
        {"width same", &Control::setWidth, 40, false, 40, false, false},
        {"height to fraction", &Control::setHeight, 40, false, 0.25f, true, true},
    };
    for (const Row& row : rows)
    {
        Released<TestControl> control(new TestControl());
        (control.get()->*row.set)(row.first, row.firstPercentage);
        // Construction and the first call both leave bits set; without this the second call's
        // effect could not be seen. For the width row the first call has also switched auto size
        // off, so repeating it changes nothing at all.
        control->clearDirtyBits();
        (control.get()->*row.set)(row.second, row.secondPercentage);
        EXPECT_EQ(control->dirtyBits() == 1, row.dirty) << row.what;
    }
}

TEST_F(ControlModelTest, BoundsSettersRefuseNumbersThatAreNotFinite)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::string refused = " is not a finite number; it is left as it was.";
    struct Row
    {
        const char* what;
        std::function<void(Control*)> set;
        // The bounds expected after the call, in pixels.
        Rectangle bounds;
        std::vector<std::string> warnings;
    };
    // The control starts at (1, 2, 30, 40) in pixels.
    const Row rows[] = {
        {"x", [&](Control* c) { c->setX(nan); }, {1, 2, 30, 40}, {"setX -- Control 'c' x nan" + refused}},
        {"y", [&](Control* c) { c->setY(-inf, true); }, {1, 2, 30, 40}, {"setY -- Control 'c' y -inf" + refused}},
        {"width", [&](Control* c) { c->setWidth(inf); }, {1, 2, 30, 40}, {"setWidth -- Control 'c' width inf" + refused}},
        {"height", [&](Control* c) { c->setHeight(nan, true); }, {1, 2, 30, 40},
         {"setHeight -- Control 'c' height nan" + refused}},
        // The pair turns both into pixels: both are kept.
        {"position", [&](Control* c) { c->setPosition(7, nan); }, {1, 2, 30, 40},
         {"setPosition -- Control 'c' y nan" + refused}},
        {"size", [&](Control* c) { c->setSize(nan, 9); }, {1, 2, 30, 9}, {"setWidth -- Control 'c' width nan" + refused}},
        {"bounds", [&](Control* c) { c->setBounds(Rectangle(inf, 3, 5, -inf)); }, {1, 2, 5, 40},
         {"setPosition -- Control 'c' x inf" + refused, "setHeight -- Control 'c' height -inf" + refused}},
    };
    // The position is taken or refused as a pair, the two sizes one by one. In the "bounds" row x
    // is infinite, so y = 3 is dropped with it and (1, 2) stays; then width 5 is taken and height
    // -inf refused, which gives (1, 2, 5, 40) and two warnings. The "size" row likewise keeps
    // width 30 but takes height 9.
    for (const Row& row : rows)
    {
        Released<TestControl> control(new TestControl());
        control->setId("c");
        control->setBounds(Rectangle(1, 2, 30, 40));
        // Capturing starts after the valid set-up calls, so the list holds what the row's own call
        // logged.
        LogCapture log;
        row.set(control.get());
        EXPECT_EQ(control->getBounds(), row.bounds) << row.what;
        // The y and height rows pass true for the fraction flag. A refused number must not switch
        // the kind either, or the old pixels would be read as a fraction.
        EXPECT_FALSE(control->isXPercentage() || control->isYPercentage() || control->isWidthPercentage() ||
                     control->isHeightPercentage())
            << row.what;
        EXPECT_EQ(log.warnings(), row.warnings) << row.what;
    }

    // An index at the top of the int range leaves room for the next one a container gives.
    LogCapture log;
    Released<TestContainer> parent(new TestContainer());
    TestControl* last = new TestControl();
    last->setId("last");
    last->setFocusIndex(INT_MAX);
    EXPECT_EQ(last->getFocusIndex(), INT_MAX - 1);
    adopt(parent.get(), last);
    // Counting on from 2147483646 would pass the limit, so the new control shares that index with
    // the one before it. The single warning below comes from the explicit setter call, not from
    // this step.
    EXPECT_EQ(adopt(parent.get(), new TestControl())->getFocusIndex(), INT_MAX - 1);
    EXPECT_EQ(log.warnings(), Strings{"setFocusIndex -- Focus index 2147483647 of control 'last' is above the "
                                      "largest, 2147483646; the control takes 2147483646."});
}

TEST_F(ControlModelTest, FractionsKeepThePixelBoundsUntilMeasured)
{
    Released<TestControl> control(new TestControl());
    control->setX(7, false);
    control->setX(0.5f, true);
    EXPECT_TRUE(control->isXPercentage());
    EXPECT_EQ(control->relativeBounds().x, 0.5f);
    // No layout has run, so there is no parent width to take half of yet; getX still gives the
    // last pixel value, 7.
    EXPECT_EQ(control->getX(), 7.0f);
    control->setX(9, false);
    EXPECT_FALSE(control->isXPercentage());
    EXPECT_EQ(control->getX(), 9.0f);

    // setPosition writes pixels and clears both fraction bits.
    control->setY(0.25f, true);
    control->setPosition(9, 3);
    EXPECT_FALSE(control->isXPercentage());
    EXPECT_FALSE(control->isYPercentage());
    // Width and height were not set by any of these calls and are still 0.
    EXPECT_EQ(control->getBounds(), Rectangle(9, 3, 0, 0));
}

TEST_F(ControlModelTest, SizeSettersSwitchTheirAutoSizeBitOffEvenWithoutAChange)
{
    const struct
    {
        const char* what;
        // Lambdas without captures convert to plain function pointers, so no std::function is
        // needed here.
        void (*set)(Control*);
        // The part of AUTO_SIZE_BOTH that remains: setting the width leaves the height following
        // the content, and the other way round.
        Control::AutoSize left;
    } rows[] = {
        {"width, current value", [](Control* c) { c->setWidth(0, false); }, Control::AUTO_SIZE_HEIGHT},
        {"height, current value", [](Control* c) { c->setHeight(0, false); }, Control::AUTO_SIZE_WIDTH},
        {"setSize", [](Control* c) { c->setSize(3, 4); }, Control::AUTO_SIZE_NONE},
        {"setBounds", [](Control* c) { c->setBounds(Rectangle(1, 2, 3, 4)); }, Control::AUTO_SIZE_NONE},
        {"position only", [](Control* c) { c->setPosition(1, 2); }, Control::AUTO_SIZE_BOTH},
    };
    for (const auto& row : rows)
    {
        Released<TestControl> control(new TestControl());
        control->clearDirtyBits();
        // The control is new and its size is 0, so the two "current value" rows change no number.
        // Naming a size is enough to end auto sizing on that side.
        row.set(control.get());
        EXPECT_EQ(control->getAutoSize(), row.left) << row.what;
        // The size no longer follows the content: it is measured again.
        EXPECT_NE(control->dirtyBits() & 1, 0) << row.what;
    }
}

TEST_F(ControlModelTest, InternalSizeSettersLeaveDirtBitsAndAutoSizeAlone)
{
    Released<TestControl> control(new TestControl());
    control->setHeight(0.5f, true);
    // setHeight has just switched the height's bit off. Both are put back so that a change made by
    // the internal setters would show.
    control->setAutoSize(Control::AUTO_SIZE_BOTH);
    control->clearDirtyBits();

    control->setWidthInternal(30);
    control->setHeightInternal(25);
    EXPECT_EQ(control->getWidth(), 30.0f);
    // A width held in pixels has one value for both rectangles, so the stored one moves along with
    // the measured one, unlike the fractional height below.
    EXPECT_EQ(control->relativeBounds().width, 30.0f);
    // A fractional height takes the pixels and stays the fraction it was: the next measure does not read the
    // pixels as a fraction.
    EXPECT_EQ(control->relativeBounds().height, 0.5f);
    EXPECT_TRUE(control->isHeightPercentage());
    EXPECT_EQ(control->getHeight(), 25.0f);
    // A set bit would ask for another measure, and a cleared auto size bit would stop the size
    // from following its content.
    EXPECT_EQ(control->dirtyBits(), 0);
    EXPECT_EQ(control->getAutoSize(), Control::AUTO_SIZE_BOTH);
}

TEST_F(ControlModelTest, FlagSettersMarkBoundsOnlyOnAChange)
{
    Released<TestControl> control(new TestControl());
    control->clearDirtyBits();
    // These three calls repeat the defaults of a new control, so none of them may cause a layout.
    control->setAlignment(Control::ALIGN_TOP_LEFT);
    control->setAutoSize(Control::AUTO_SIZE_BOTH);
    control->setVisible(true);
    EXPECT_EQ(control->dirtyBits(), 0);
    control->setAlignment(Control::ALIGN_BOTTOM);
    EXPECT_EQ(control->dirtyBits(), 1);
    control->clearDirtyBits();
    control->setAutoSize(Control::AUTO_SIZE_NONE);
    EXPECT_EQ(control->dirtyBits(), 1);
    control->clearDirtyBits();
    // Visibility counts as a layout change, since hidden controls are left out of the layout.
    control->setVisible(false);
    EXPECT_EQ(control->dirtyBits(), 1);
}

TEST_F(ControlModelTest, AlignmentNamesAreMatchedExactly)
{
    const struct
    {
        const char* name;
        Control::Alignment value;
    } rows[] = {
        {"ALIGN_LEFT", Control::ALIGN_LEFT},
        {"ALIGN_HCENTER", Control::ALIGN_HCENTER},
        {"ALIGN_RIGHT", Control::ALIGN_RIGHT},
        {"ALIGN_TOP", Control::ALIGN_TOP},
        {"ALIGN_VCENTER", Control::ALIGN_VCENTER},
        {"ALIGN_BOTTOM", Control::ALIGN_BOTTOM},
        {"ALIGN_TOP_LEFT", Control::ALIGN_TOP_LEFT},
        {"ALIGN_VCENTER_LEFT", Control::ALIGN_VCENTER_LEFT},
        {"ALIGN_BOTTOM_LEFT", Control::ALIGN_BOTTOM_LEFT},
        {"ALIGN_TOP_HCENTER", Control::ALIGN_TOP_HCENTER},
        {"ALIGN_VCENTER_HCENTER", Control::ALIGN_VCENTER_HCENTER},
        {"ALIGN_BOTTOM_HCENTER", Control::ALIGN_BOTTOM_HCENTER},
        {"ALIGN_TOP_RIGHT", Control::ALIGN_TOP_RIGHT},
        {"ALIGN_VCENTER_RIGHT", Control::ALIGN_VCENTER_RIGHT},
        {"ALIGN_BOTTOM_RIGHT", Control::ALIGN_BOTTOM_RIGHT},
        {nullptr, Control::ALIGN_TOP_LEFT},
    };
    LogCapture log;
    for (const auto& row : rows)
        EXPECT_EQ(Control::getAlignment(row.name), row.value) << (row.name ? row.name : "null");
    // A null name quietly gives the default, so the whole table must pass without an error.
    EXPECT_EQ(log.errors(), Strings{});

    // Unlike null, an unknown name is reported, though it falls back to the same top left value.
    // Case and a trailing space both count; the quotes in the message make the space visible.
    EXPECT_EQ(Control::getAlignment("align_left"), Control::ALIGN_TOP_LEFT);
    EXPECT_EQ(Control::getAlignment("ALIGN_LEFT "), Control::ALIGN_TOP_LEFT);
    EXPECT_EQ(log.errors(),
              (Strings{"getAlignment -- Failed to get corresponding control alignment for unsupported value "
                       "'align_left'.",
                       "getAlignment -- Failed to get corresponding control alignment for unsupported value "
                       "'ALIGN_LEFT '."}));
}

TEST_F(ControlModelTest, AnimationPropertiesHaveTheirComponentCounts)
{
    Released<TestControl> control(new TestControl());
    const struct
    {
        // Held as int so that the table can also list ids that belong to no property. Those give
        // UINT_MAX, which cannot be taken for a real count.
        int id;
        unsigned int count;
    } rows[] = {
        {Control::ANIMATE_POSITION, 2},    {Control::ANIMATE_POSITION_X, 1}, {Control::ANIMATE_POSITION_Y, 1},
        {Control::ANIMATE_SIZE, 2},        {Control::ANIMATE_SIZE_WIDTH, 1}, {Control::ANIMATE_SIZE_HEIGHT, 1},
        {Control::ANIMATE_OPACITY, 1},     {0, UINT_MAX},                    {8, UINT_MAX},
        {99, UINT_MAX},
    };
    for (const auto& row : rows)
        EXPECT_EQ(control->getAnimationPropertyComponentCount(row.id), row.count) << row.id;
}

TEST_F(ControlModelTest, AnimatedValuesAreReadFromPixelsAndBlendedIntoTheSameKind)
{
    Released<TestContainer> parent = parentAt(Rectangle(0, 0, 200, 100));
    TestControl* control = adopt(parent.get(), new TestControl());
    control->setX(0.5f, true);
    control->setY(10, false);
    control->setSize(40, 20);
    // Half of the parent's width of 200 becomes x = 100 here; before this step the fraction has no
    // pixel value to read.
    control->updateLayout(Vector2::zero());

    AnimationValue value(2);
    control->getAnimationPropertyValue(Control::ANIMATE_POSITION, &value);
    EXPECT_EQ(value.getFloat(0), 100.0f); // the measured pixels, not the fraction
    EXPECT_EQ(value.getFloat(1), 10.0f);
    control->getAnimationPropertyValue(Control::ANIMATE_SIZE, &value);
    EXPECT_EQ(value.getFloat(0), 40.0f);
    EXPECT_EQ(value.getFloat(1), 20.0f);
    control->getAnimationPropertyValue(Control::ANIMATE_OPACITY, &value);
    EXPECT_EQ(value.getFloat(0), 1.0f);
    // A marker value: an unknown id must leave the caller's AnimationValue as it was.
    value.setFloat(0, -5.0f);
    control->getAnimationPropertyValue(99, &value);
    EXPECT_EQ(value.getFloat(0), -5.0f);

    // A fractional x stays a fraction; the pixel y blends from 10 towards 30.
    AnimationValue to(2);
    to.setFloat(0, 0.25f);
    to.setFloat(1, 30.0f);
    // A blend weight of 1 replaces the old values entirely: the fraction becomes 0.25 and y
    // becomes 30.
    control->setAnimationPropertyValue(Control::ANIMATE_POSITION, &to, 1.0f);
    EXPECT_TRUE(control->isXPercentage());
    EXPECT_EQ(control->relativeBounds().x, 0.25f);
    EXPECT_EQ(control->getY(), 30.0f);
    // The blend changed the stored fraction, and the pixels follow with the layout: 0.25 of 200 is
    // 50.
    control->updateLayout(Vector2::zero());
    EXPECT_EQ(control->getX(), 50.0f);

    AnimationValue y(1);
    y.setFloat(0, 50.0f);
    // Halfway from the current 30 to 50: 30 + (50 - 30) * 0.5 = 40.
    control->setAnimationPropertyValue(Control::ANIMATE_POSITION_Y, &y, 0.5f);
    EXPECT_EQ(control->getY(), 40.0f);
    EXPECT_FALSE(control->isYPercentage());

    // Unknown ids change nothing.
    control->clearDirtyBits();
    control->setAnimationPropertyValue(99, &to, 1.0f);
    EXPECT_EQ(control->dirtyBits(), 0);
}

TEST_F(ControlModelTest, SizeClipPlayedByTheGameFramesSwitchesAutoSizeOff)
{
    Released<TestControl> control(new TestControl());
    control->setAutoSize(Control::AUTO_SIZE_BOTH);
    float from[2] = {10.0f, 20.0f};
    float to[2] = {110.0f, 60.0f};
    gameplay::Animation* animation =
        control->createAnimationFromTo("grow", Control::ANIMATE_SIZE, from, to, Curve::LINEAR, 1000);
    ASSERT_NE(animation, nullptr);
    animation->play();
    // This frame gets the clip going, so the 500 ms of the next one bring it to the middle of its
    // 1000 ms.
    frame();
    frame(500);
    // Animated sizes count as sizes set by hand; with auto size left on, a layout could replace
    // them with the content's size.
    EXPECT_EQ(control->getAutoSize(), Control::AUTO_SIZE_NONE);
    // Halfway through, the width is 10 + (110 - 10) * 0.5 = 60 and the height 20 + (60 - 20) * 0.5
    // = 40.
    EXPECT_FLOAT_EQ(control->getWidth(), 60.0f);
    EXPECT_FLOAT_EQ(control->getHeight(), 40.0f);
    // The total of 1100 ms is past the end of the clip, so the values stop at the target and do
    // not overshoot.
    frame(600);
    EXPECT_FLOAT_EQ(control->getWidth(), 110.0f);
    EXPECT_FLOAT_EQ(control->getHeight(), 60.0f);
    // The control still finds its animation by id after the clip has run out.
    EXPECT_EQ(control->getAnimation("grow"), animation);
}

TEST_F(ControlModelTest, FractionsMeasureAgainstTheParentsContentAndTheViewportAtTheRoot)
{
    Released<TestContainer> parent = parentAt(Rectangle(30, 40, 200, 100));
    TestControl* child = adopt(parent.get(), new TestControl());
    child->setWidth(0.5f, true);
    child->setHeight(0.25f, true);
    child->setX(0.1f, true);
    child->updateLayout(Vector2::zero());
    // Relative to the parent: x = 0.1 * 200, width = 0.5 * 200 and height = 0.25 * 100. The
    // parent's own offset enters only the absolute rectangle: 30 + 20 = 50 and 40 + 0 = 40.
    EXPECT_EQ(child->getBounds(), Rectangle(20, 0, 100, 25));
    EXPECT_EQ(child->getAbsoluteBounds(), Rectangle(50, 40, 100, 25));

    const Rectangle& viewport = game->getViewport();
    // With no parent the viewport is the area to fill. Half its height, aligned to the bottom,
    // puts the top edge at the other half; at full width, right alignment leaves x at 0.
    Released<TestControl> root(new TestControl());
    root->setWidth(1.0f, true);
    root->setHeight(0.5f, true);
    root->setAlignment(Control::ALIGN_BOTTOM_RIGHT);
    root->updateLayout(Vector2::zero());
    EXPECT_EQ(root->getBounds(), Rectangle(0, viewport.height * 0.5f, viewport.width, viewport.height * 0.5f));
}

// An alignment that names one axis leaves the other coordinate as it was set, and ALIGN_TOP_LEFT,
// the default, keeps both.
TEST_F(ControlModelTest, AlignmentPlacesTheControlInsideTheParent)
{
    // No style: margins, the parent's border and padding are 0.
    const struct
    {
        Control::Alignment alignment;
        float x, y;
    } rows[] = {
        {Control::ALIGN_TOP_LEFT, 5, 6},        {Control::ALIGN_LEFT, 0, 6},
        {Control::ALIGN_TOP, 5, 0},             {Control::ALIGN_BOTTOM_RIGHT, 160, 80},
        {Control::ALIGN_VCENTER_HCENTER, 80, 40}, {Control::ALIGN_BOTTOM_HCENTER, 80, 80},
        {Control::ALIGN_RIGHT, 160, 6},
    };
    for (const auto& row : rows)
    {
        Released<TestContainer> parent = parentAt(Rectangle(0, 0, 200, 100));
        TestControl* child = adopt(parent.get(), new TestControl());
        child->setBounds(Rectangle(5, 6, 40, 20));
        child->setAlignment(row.alignment);
        // The free space is 200 - 40 = 160 across and 100 - 20 = 80 down. Right and bottom take
        // all of it, centering takes half, 80 and 40, and an axis aligned left or top alone goes
        // to 0 in place of the 5 or 6 that was set.
        child->updateLayout(Vector2::zero());
        EXPECT_EQ(child->getBounds(), Rectangle(row.x, row.y, 40, 20)) << row.alignment;
    }
}

TEST_F(ControlModelTest, ControlOutsideItsParentsClipHasZeroClipRectangles)
{
    Released<TestContainer> parent = parentAt(Rectangle(10, 10, 100, 50));
    TestControl* inside = adopt(parent.get(), new TestControl());
    TestControl* partly = adopt(parent.get(), new TestControl());
    TestControl* outside = adopt(parent.get(), new TestControl());
    inside->setBounds(Rectangle(10, 10, 20, 20));
    partly->setBounds(Rectangle(90, -5, 20, 20));
    outside->setBounds(Rectangle(150, 10, 20, 20));
    // One call on the parent lays out all three children, against a clip area that spans 10 to 110
    // across and 10 to 60 down.
    parent->updateLayout(Vector2::zero());

    EXPECT_EQ(inside->getAbsoluteBounds(), Rectangle(20, 20, 20, 20));
    EXPECT_EQ(inside->absoluteClipBounds(), Rectangle(20, 20, 20, 20));
    // getClipBounds counts from the control's own corner, while getClip is in absolute
    // coordinates.
    EXPECT_EQ(inside->getClipBounds(), Rectangle(0, 0, 20, 20));
    EXPECT_EQ(inside->getClip(), Rectangle(20, 20, 20, 20));

    // The control covers 100 to 120 by 5 to 25. Cut to the parent that leaves 100 to 110 by 10 to
    // 25, so 10 x 15; its top 5 pixels are lost, hence the y of 5 in the local rectangle below.
    EXPECT_EQ(partly->absoluteClipBounds(), Rectangle(100, 10, 10, 15));
    EXPECT_EQ(partly->getClipBounds(), Rectangle(0, 5, 10, 15));

    // The position is still worked out for a control that cannot be seen; the clip rectangles
    // alone are zero.
    EXPECT_EQ(outside->getAbsoluteBounds(), Rectangle(160, 20, 20, 20));
    EXPECT_EQ(outside->absoluteClipBounds(), Rectangle());
    EXPECT_EQ(outside->getClip(), Rectangle());
}

TEST_F(ControlModelTest, LayoutStepRunsOnlyWhenBoundsAreDirtyAndReportsMoves)
{
    Released<TestForm> form(new TestForm());
    form->setBounds(Rectangle(0, 0, 300, 200));
    TestContainer* panel = adopt(form.get(), new TestContainer());
    panel->setBounds(Rectangle(10, 10, 100, 100));
    TestControl* leaf = adopt(panel, new TestControl());
    leaf->setBounds(Rectangle(5, 5, 10, 10));
    EXPECT_EQ(leaf->getTopLevelForm(), form.get());
    EXPECT_TRUE(form->isForm());
    EXPECT_FALSE(panel->isForm());

    // A container is placed before its children: one pass places them all.
    EXPECT_TRUE(form->updateLayout(Vector2::zero()));
    // Offsets add up along the chain: 0 + 10 + 5 = 15 on both axes.
    EXPECT_EQ(leaf->getAbsoluteBounds(), Rectangle(15, 15, 10, 10));
    EXPECT_FALSE(form->updateLayout(Vector2::zero()));
    // The count is taken once the form has settled, so the checks below add exactly the measures
    // they cause.
    const int measured = leaf->measureCount;

    // Nothing dirty: no measuring at all.
    EXPECT_FALSE(form->updateLayout(Vector2::zero()));
    EXPECT_EQ(leaf->measureCount, measured);

    // Dirty but unmoved: measured, no change reported.
    leaf->setDirty(1);
    EXPECT_FALSE(form->updateLayout(Vector2::zero()));
    EXPECT_EQ(leaf->measureCount, measured + 1);

    // A moved container marks its children, which follow in the same pass.
    panel->setX(20);
    EXPECT_TRUE(form->updateLayout(Vector2::zero()));
    // The bit the panel set on its child has been used up within the pass, so the next one finds
    // nothing to do.
    EXPECT_EQ(leaf->dirtyBits() & 1, 0);
    EXPECT_EQ(leaf->getAbsoluteBounds(), Rectangle(25, 15, 10, 10));
    // One measure for the unmoved pass above and one for this move.
    EXPECT_EQ(leaf->measureCount, measured + 2);
    EXPECT_FALSE(form->updateLayout(Vector2::zero()));

    // A hidden child is not laid out.
    leaf->setVisible(false);
    // Moving the leaf marks its bounds dirty, so a measure can be held back only by its being
    // hidden.
    leaf->setX(50);
    const int hidden = leaf->measureCount;
    form->updateLayout(Vector2::zero());
    EXPECT_EQ(leaf->measureCount, hidden);
}

// Chains of containers 2,000 deep (a form of them took seconds when each
// level waited a pass for the one above): every level is placed within a few
// passes, each control measured a few times, whatever the chain passes down
// (positions, fractions) or up (sizes that follow the content, a layout
// stacking by sizes).
TEST_F(ControlModelTest, DeepNestingSettlesInAFewPassesOfAFewMeasuresEach)
{
    // Deep enough that a layout needing one pass per level would miss the limits below by far.
    const int LEVELS = 2000;
    struct Row
    {
        const char* name;
        // Sets up one level of the chain, and the leaf at its end.
        void (*level)(TestContainer* container);
        void (*leaf)(TestControl* leaf);
        Rectangle leafBounds;
        Rectangle topBounds;
    };
    // The expected rectangles follow from the form at (5, 6), 400 x 300, and the number of levels.
    // In the second row the innermost container is 10 wide, like its leaf, and the other 1999 add
    // 1 each, so the top one is 10 + 1999 = 2009 wide and high.
    const Row rows[] = {
        {"each 1, 2 inside the one before, as wide and high as it",
         [](TestContainer* c) {
             // Every level moves 1 right and 2 down, so the last of 2000 stands at (2005, 4006),
             // and the leaf, 3 and 4 further in, at (2008, 4010). Full width is passed down
             // unchanged, which makes the leaf's half 200.
             c->setPosition(1, 2);
             c->setWidth(1.0f, true);
             c->setHeight(1.0f, true);
         },
         [](TestControl* leaf) {
             leaf->setPosition(3, 4);
             leaf->setWidth(0.5f, true);
             leaf->setHeight(10);
         },
         Rectangle(5 + LEVELS + 3, 6 + 2 * LEVELS + 4, 200, 10), Rectangle(6, 8, 400, 300)},
        {"each sized to its content, 1, 1 inside the one before",
         [](TestContainer* c) { c->setPosition(1, 1); },
         [](TestControl* leaf) { leaf->setBounds(Rectangle(0, 0, 10, 10)); },
         Rectangle(5 + LEVELS, 6 + LEVELS, 10, 10), Rectangle(6, 7, 10 + LEVELS - 1, 10 + LEVELS - 1)},
        {"each stacking a 10 x 10 control over the next, sized to its content",
         [](TestContainer* c) {
             c->setLayout(gameplay::Layout::LAYOUT_VERTICAL);
             // Added before the next container of the chain, so it lies above it and pushes it
             // down by 10. After 2000 levels the leaf is at 6 + 20000, and the top container is
             // 20010 high: 2000 of these controls and the leaf.
             adopt(c, new TestControl())->setSize(10, 10);
         },
         [](TestControl* leaf) { leaf->setSize(10, 10); },
         Rectangle(5, 6 + 10 * LEVELS, 10, 10), Rectangle(5, 6, 10, 10 * LEVELS + 10)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        Released<TestForm> form(new TestForm());
        form->setBounds(Rectangle(5, 6, 400, 300));
        std::vector<TestContainer*> chain;
        gameplay::Container* parent = form.get();
        for (int i = 0; i < LEVELS; ++i)
        {
            chain.push_back(new TestContainer());
            row.level(chain.back());
            parent->addControl(chain.back());
            parent = chain.back();
            // The parent took its own reference in addControl. Giving up the one from new leaves
            // the tree as the owner, and the raw pointers in chain stay valid as long as the form
            // lives.
            chain.back()->release();
        }
        TestControl* leaf = adopt(parent, new TestControl());
        row.leaf(leaf);

        // Counts the calls to updateLayout, including the last one that reports no change. The
        // limit of 10 makes a layout that does not settle fail the check below instead of looping
        // forever.
        int passes = 1;
        while (form->updateLayout(Vector2::zero()) && passes < 10)
            ++passes;
        EXPECT_LE(passes, 4);
        int measures = leaf->measureCount;
        for (TestContainer* container : chain)
            measures += container->measureCount;
        // An average of at most five measures for each of the 2001 controls counted, the chain and
        // its leaf. The extra controls of the stacking row are not in the sum.
        EXPECT_LE(measures, 5 * (LEVELS + 1));
        EXPECT_EQ(leaf->getAbsoluteBounds(), row.leafBounds);
        EXPECT_EQ(chain.front()->getAbsoluteBounds(), row.topBounds);
    }
}

TEST_F(ControlModelTest, ZIndexChangesResortTheParentKeepingEqualOnesInOrder)
{
    Released<TestContainer> parent(new TestContainer());
    TestControl* a = adopt(parent.get(), new TestControl());
    TestControl* b = adopt(parent.get(), new TestControl());
    TestControl* c = adopt(parent.get(), new TestControl());
    // Adopted as 0, 1 and 2.
    a->setZIndex(2);
    b->setZIndex(1);
    c->setZIndex(1);
    // b and c are both at 1 and keep the order in which they stood, so b comes first; a follows
    // with 2.
    EXPECT_EQ(parent->getControls(), (std::vector<Control*>{b, c, a}));
    b->setZIndex(3);
    EXPECT_EQ(parent->getControls(), (std::vector<Control*>{c, a, b}));

    // Adopting a child of another container moves it.
    Released<TestContainer> other(new TestContainer());
    EXPECT_EQ(other->addControl(a), 0u);
    // Adding a control to the container that already holds it gives its existing index and makes
    // no second entry.
    EXPECT_EQ(other->addControl(a), 0u);
    EXPECT_EQ(a->getParent(), other.get());
    EXPECT_EQ(parent->getControls(), (std::vector<Control*>{c, b}));
    // The one reference left belongs to the new container: the old one gave up its own when the
    // control moved, and adopting again took no extra one.
    EXPECT_EQ(a->getRefCount(), 1u);
}

TEST_F(ControlModelTest, DestroyedContainerClearsItsChildrensParentLink)
{
    // Declared outside the block and holding its own reference, the child outlives the container.
    Released<TestControl> child(new TestControl());
    {
        Released<TestContainer> parent(new TestContainer());
        parent->addControl(child.get());
        EXPECT_EQ(child->getParent(), parent.get());
        EXPECT_EQ(child->getRefCount(), 2u);
    }
    // The container is gone by now; a link left in place would point to freed memory.
    EXPECT_EQ(child->getParent(), nullptr);
    // Destroying the container also returned the reference it took in addControl, bringing the
    // count from 2 back to 1.
    EXPECT_EQ(child->getRefCount(), 1u);
}

}
