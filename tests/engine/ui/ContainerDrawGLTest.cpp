#include "ui/Container.h"
#include "ui/Form.h"
#include "ui/Theme.h"
#include "animation/AnimationValue.h"
#include "app/Game.h"

#include "ControlFixture.h"
#include "EngineThemeFixture.h"

#include <gtest/gtest.h>

#include <string>

// Containers over a theme: sizing to their children, which children they
// draw, and scrolling with the engine theme's bar images: alignment beside
// the bars, page jumps and thumb drags, the bars' sprites and a picture.

using gameplay::Container;
using gameplay::Control;
using gameplay::Game;
using gameplay::Mouse;
using gameplay::Rectangle;
using gameplay::Theme;
using gameplay::Touch;
using gameplay::Vector2;
using gameplay::Vector4;
using gameplay::test::adopt;
using gameplay::test::GLContext;
using gameplay::test::Released;
using gameplay::test::TestContainer;
using gameplay::test::TestControl;
using gameplay::test::TestForm;

namespace
{

// Lays a tree out as forms do, a few passes so changes reach every level.
void layOut(TestForm* form)
{
    for (int i = 0; i < 3; ++i)
        form->updateLayout(Vector2::zero());
}

class ContainerThemeTest : public gameplay::test::ControlFixture
{
};

TEST_F(ContainerThemeTest, AutoSizedContainerHoldsAChildAtFractionalPlacesInsideBorderAndPadding)
{
    Released<TestContainer> panel(new TestContainer());
    panel->initialize("Panel", style("Panel"), nullptr);
    ASSERT_EQ(panel->getAutoSize(), Control::AUTO_SIZE_BOTH);
    TestControl* child = adopt(panel.get(), new TestControl());
    child->setSize(40, 30);
    child->setX(0.5f, true);
    child->setY(0.25f, true);
    panel->updateLayout(Vector2::zero());
    panel->updateLayout(Vector2::zero());
    // Border (2, 4, 3, 5) of the normal skin plus padding (3, 5, 7, 9) around content in which the child, at half
    // the width and a quarter of the height, ends on the far edges.
    EXPECT_EQ(panel->getWidth(), 3 + 5 + 7 + 9 + 80.0f);
    EXPECT_EQ(panel->getHeight(), 2 + 4 + 3 + 5 + 40.0f);
    EXPECT_EQ(child->getBounds(), Rectangle(40, 10, 40, 30));
}

TEST_F(ContainerThemeTest, HiddenAndOutsideChildrenAreNotDrawn)
{
    Released<TestForm> form(new TestForm());
    form->setBounds(Rectangle(0, 0, 128, 96));
    TestContainer* panel = adopt(form.get(), new TestContainer());
    panel->initialize("Panel", style("Panel"), nullptr);
    panel->setBounds(Rectangle(10, 10, 60, 60));
    TestControl* shown = adopt(panel, new TestControl());
    shown->initialize("Control", style("Control"), nullptr);
    shown->setBounds(Rectangle(0, 0, 20, 20));
    TestControl* hidden = adopt(panel, new TestControl());
    hidden->initialize("Control", style("Control"), nullptr);
    hidden->setBounds(Rectangle(20, 0, 20, 20));
    TestControl* outside = adopt(panel, new TestControl());
    outside->initialize("Control", style("Control"), nullptr);
    outside->setBounds(Rectangle(200, 200, 20, 20));

    auto draw = [&] {
        form->update(0.0f);
        layOut(form.get());
        return form->draw(form.get(), Rectangle(0, 0, 128, 96));
    };
    // Nine parts each for the panel, the shown and the hidden child; none for the one outside.
    EXPECT_EQ(draw(), 27u);
    hidden->setVisible(false);
    EXPECT_EQ(draw(), 18u);
    EXPECT_EQ(hidden->getFocusIndex(), 2);
    EXPECT_EQ(panel->getControl(1u), hidden);
}

// The engine's theme, whose containers have a 6-pixel border, 4-pixel
// padding and bar images 6 pixels thick.
class ContainerScrollBarTest : public gameplay::test::EngineThemeFixture
{
protected:
    ContainerScrollBarTest() : EngineThemeFixture(160, 140) {}

    void SetUp() override
    {
        EngineThemeFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        form.reset(new TestForm());
        form->setBounds(Rectangle(0, 0, 160, 140));
    }

    void TearDown() override
    {
        form.reset();
        EngineThemeFixture::TearDown();
    }

    // A 120 x 100 container at (10, 10) in the form; its content area is 94 x 80 beside the vertical bar.
    TestContainer* scroller(Container::Scroll scroll)
    {
        TestContainer* box = adopt(form.get(), new TestContainer());
        box->initialize("Container", theme->getStyle("Container"), nullptr);
        box->setBounds(Rectangle(10, 10, 120, 100));
        box->setScroll(scroll);
        return box;
    }

    // Three tinted panels, 80 x 50 each, stacked: 150 pixels of content.
    void fill(TestContainer* box)
    {
        box->setLayout(gameplay::Layout::LAYOUT_VERTICAL);
        const Vector4 tints[] = {Vector4(1, 0, 0, 1), Vector4(0, 1, 0, 1), Vector4(1, 0, 0, 1)};
        for (const Vector4& tint : tints)
        {
            TestContainer* child = adopt(box, new TestContainer());
            child->initialize("Container", theme->getStyle("Container"), nullptr);
            child->setSize(80, 50);
            child->setSkinColor(tint);
        }
    }

    unsigned int draw()
    {
        game->clear(Game::CLEAR_COLOR, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0);
        form->update(0.0f);
        layOut(form.get());
        return form->draw(form.get(), Rectangle(0, 0, 160, 140));
    }

    // 'r' or 'g' where a tinted child shows, '-' elsewhere.
    char tintAt(int x, int y) const
    {
        const GLContext::Pixel p = at(unsigned(x), unsigned(y));
        if (p.r > 120 && p.g < 60 && p.b < 60)
            return 'r';
        if (p.g > 120 && p.r < 60 && p.b < 60)
            return 'g';
        return '-';
    }

    Released<TestForm> form;
};

TEST_F(ContainerScrollBarTest, AlignmentInsideAScrollerKeepsClearOfTheBars)
{
    const struct
    {
        Container::Scroll scroll;
        Vector2 position;
    } rows[] = {
        {Container::SCROLL_NONE, {80, 70}},
        {Container::SCROLL_VERTICAL, {74, 70}},
        {Container::SCROLL_HORIZONTAL, {80, 64}},
        {Container::SCROLL_BOTH, {74, 64}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.scroll);
        TestContainer* box = scroller(row.scroll);
        TestControl* child = adopt(box, new TestControl());
        child->setSize(20, 10);
        child->setAlignment(Control::ALIGN_BOTTOM_RIGHT);
        layOut(form.get());
        EXPECT_EQ(Vector2(child->getX(), child->getY()), row.position);
        form->removeControl(box);
    }
}

// A scroller reaching 8 pixels past its parent's content area, whose right edge (x 100) cuts it: its bar, 5 to 11
// pixels in from its own right edge (x 97 to 103), shows up to the parent's edge and not past it.
TEST_F(ContainerScrollBarTest, BarsAreCutWhereTheParentCutsTheScroller)
{
    TestContainer* parent = adopt(form.get(), new TestContainer());
    parent->initialize("Container", theme->getStyle("Container"), nullptr);
    parent->setBounds(Rectangle(10, 10, 100, 100));
    TestContainer* box = adopt(parent, new TestContainer());
    box->initialize("Container", theme->getStyle("Container"), nullptr);
    box->setBounds(Rectangle(28, 0, 60, 60));
    fill(box);
    draw();
    const GLContext::Pixel inside = at(98, 32);
    const GLContext::Pixel past = at(101, 32);
    box->setScroll(Container::SCROLL_VERTICAL);
    draw();
    const std::string picture = savePicture("ContainerScroll_CutByParent");
    EXPECT_NE(at(98, 32), inside) << picture;
    EXPECT_EQ(at(101, 32), past) << picture;
}

TEST_F(ContainerScrollBarTest, BarsAreDrawnOnlyWhileTheContentIsLarger)
{
    TestContainer* box = scroller(Container::SCROLL_NONE);
    fill(box);
    const unsigned int plain = draw();
    box->setScroll(Container::SCROLL_VERTICAL);
    EXPECT_EQ(draw(), plain + 3);
    // Both bars are taken off the visible height: 100 - 20 - 6.
    EXPECT_EQ(box->scrollBarBounds(), Rectangle(0, 0, 0, 74.0f / 150.0f * 74.0f));

    box->setScroll(Container::SCROLL_BOTH);
    EXPECT_EQ(draw(), plain + 3);

    // Content that fits: no bar in either mode.
    for (Control* child : box->getControls())
        child->setHeight(10);
    box->setScroll(Container::SCROLL_NONE);
    const unsigned int small = draw();
    box->setScroll(Container::SCROLL_BOTH);
    EXPECT_EQ(draw(), small);
    EXPECT_EQ(box->scrollBarBounds(), Rectangle());
    EXPECT_EQ(box->getScrollPosition(), Vector2::zero());

    // Faded out: no bar either.
    for (Control* child : box->getControls())
        child->setHeight(50);
    // A container of fixed size is not measured again for its children's sizes alone.
    box->setDirty(1);
    gameplay::AnimationValue transparent(1);
    transparent.setFloat(0, 0.0f);
    box->setAnimationPropertyValue(Container::ANIMATE_SCROLLBAR_OPACITY, &transparent);
    EXPECT_EQ(draw(), plain);
}

TEST_F(ContainerScrollBarTest, ClicksBesideTheThumbPageAndTheThumbDrags)
{
    TestContainer* box = scroller(Container::SCROLL_VERTICAL);
    fill(box);
    box->setScrollPosition(Vector2(0, -38));
    box->setDirty(1);
    layOut(form.get());
    // The thumb: x 109..115 inside the container, y 10 + 74 x 38 / 150 for 74 x 74 / 150.
    const Rectangle& thumb = box->scrollBarBounds();
    ASSERT_FLOAT_EQ(thumb.y, 74.0f * 38.0f / 150.0f);

    box->scrollMouseEvent(Mouse::MOUSE_PRESS_LEFT_BUTTON, 112, 15, 0);
    box->scrollMouseEvent(Mouse::MOUSE_RELEASE_LEFT_BUTTON, 112, 15, 0);
    EXPECT_EQ(box->getScrollPosition().y, -8.0f);
    layOut(form.get());
    box->scrollMouseEvent(Mouse::MOUSE_PRESS_LEFT_BUTTON, 112, 95, 0);
    box->scrollMouseEvent(Mouse::MOUSE_RELEASE_LEFT_BUTTON, 112, 95, 0);
    EXPECT_EQ(box->getScrollPosition().y, -38.0f);
    // Beside the bar's column nothing pages.
    layOut(form.get());
    box->scrollMouseEvent(Mouse::MOUSE_PRESS_LEFT_BUTTON, 60, 95, 0);
    EXPECT_FALSE(box->draggingVerticalBar());
    box->scrollMouseEvent(Mouse::MOUSE_RELEASE_LEFT_BUTTON, 60, 95, 0);
    EXPECT_EQ(box->getScrollPosition().y, -38.0f);

    // On the thumb: 10 pixels of drag move the content 10 x 150 / 100.
    layOut(form.get());
    box->scrollMouseEvent(Mouse::MOUSE_PRESS_LEFT_BUTTON, 112, 40, 0);
    EXPECT_TRUE(box->draggingVerticalBar());
    box->scrollMouseEvent(Mouse::MOUSE_MOVE, 112, 50, 0);
    EXPECT_EQ(box->getScrollPosition().y, -53.0f);
    clock.advance(300);
    box->scrollMouseEvent(Mouse::MOUSE_RELEASE_LEFT_BUTTON, 112, 50, 0);
    EXPECT_FALSE(box->draggingVerticalBar());
}

TEST_F(ContainerScrollBarTest, ThumbDragInAContainerWithoutHeightMovesNothing)
{
    TestContainer* box = scroller(Container::SCROLL_VERTICAL);
    fill(box);
    box->setHeight(0);
    layOut(form.get());
    const Rectangle thumb = box->scrollBarBounds();
    const int onThumb = 10 + int(thumb.y + thumb.height * 0.5f);
    box->scrollMouseEvent(Mouse::MOUSE_PRESS_LEFT_BUTTON, 112, onThumb, 0);
    ASSERT_TRUE(box->draggingVerticalBar());
    const Vector2 before = box->getScrollPosition();
    box->scrollMouseEvent(Mouse::MOUSE_MOVE, 112, onThumb + 20, 0);
    EXPECT_EQ(box->getScrollPosition(), before);
    box->scrollMouseEvent(Mouse::MOUSE_RELEASE_LEFT_BUTTON, 112, onThumb + 20, 0);
    EXPECT_EQ(box->scrollVelocity(), Vector2::zero());
}

TEST_F(ContainerScrollBarTest, ScrolledContentIsCutAtTheEdgeBesideItsBar)
{
    TestContainer* box = scroller(Container::SCROLL_VERTICAL);
    fill(box);
    EXPECT_GT(draw(), 0u);
    std::string picture = savePicture("ContainerScroll_Top");
    // Content from y 20: red to 70, green to 100 where the content area ends (the child goes on to 120).
    EXPECT_EQ(tintAt(50, 40), 'r') << picture;
    EXPECT_EQ(tintAt(50, 85), 'g') << picture;
    EXPECT_EQ(tintAt(50, 104), '-') << picture;
    EXPECT_EQ(tintAt(50, 125), '-') << picture;
    // The bar: x 119..125 beside the content (which ends at 114), from y 20 down for 36.5 pixels.
    const GLContext::Pixel thumb = at(122, 30);
    const GLContext::Pixel band = at(122, 85);
    EXPECT_NE(thumb, band) << picture;

    box->scrollTouchEvent(Touch::TOUCH_PRESS, 50, 60, 0);
    box->scrollTouchEvent(Touch::TOUCH_MOVE, 50, 30, 0);
    clock.advance(300);
    box->scrollTouchEvent(Touch::TOUCH_RELEASE, 50, 30, 0);
    draw();
    picture = savePicture("ContainerScroll_Moved");
    ASSERT_EQ(box->getScrollPosition(), Vector2(0, -30));
    // Everything moved up by 30: green from 40, red again from 90.
    EXPECT_EQ(box->getControl(1u)->getAbsoluteBounds().y, 40.0f);
    EXPECT_EQ(tintAt(50, 30), 'r') << picture;
    EXPECT_EQ(tintAt(50, 55), 'g') << picture;
    EXPECT_EQ(tintAt(50, 95), 'r') << picture;
    EXPECT_EQ(tintAt(50, 104), '-') << picture;
    // The thumb moved down by 30 x 74 / 150 pixels.
    EXPECT_EQ(at(122, 30), band) << picture;
    EXPECT_EQ(at(122, 60), thumb) << picture;
}

}
