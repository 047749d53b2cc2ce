/*
 * Places children of fixed size in containers of fixed size and compares the resulting coordinates
 * exactly. A typical test makes a box with container(), adds children in order with child(), runs
 * layOut() and reads positions(), which lists them in the container's own order. Other tests check
 * how layout instances are held: flow and absolute layouts are shared between containers, so a
 * setting made through one shows in the other, while each container has a vertical layout of its
 * own.
 */
#include "ui/AbsoluteLayout.h"
#include "ui/Container.h"
#include "ui/FlowLayout.h"
#include "ui/VerticalLayout.h"

#include "MathPrint.h"
#include "TestControls.h"
#include "TestGame.h"

#include <gtest/gtest.h>

#include <vector>

// The three layouts placing the children of styleless containers (no
// border, padding or margins), so positions are plain sums of sizes.

using gameplay::AbsoluteLayout;
using gameplay::Container;
using gameplay::FlowLayout;
using gameplay::Layout;
using gameplay::Rectangle;
using gameplay::Vector2;
using gameplay::VerticalLayout;
using gameplay::test::adopt;
using gameplay::test::Released;
using gameplay::test::TestContainer;
using gameplay::test::TestControl;

namespace
{

class LayoutTest : public gameplay::test::GameFixture
{
protected:
    // A game that does not start is a fatal failure, which keeps the test body from running.
    void SetUp() override { ASSERT_EQ(run(), 0); }

    // The box lies at the origin, so a child's absolute position equals its position inside the
    // box.
    Released<TestContainer> container(Layout::Type type, float width, float height)
    {
        Released<TestContainer> box(new TestContainer());
        box->setLayout(type);
        box->setBounds(Rectangle(0, 0, width, height));
        return box;
    }

    // The returned pointer is for use while the box lives; the tests do not release it themselves.
    static TestControl* child(TestContainer* box, float width, float height)
    {
        TestControl* control = adopt(box, new TestControl());
        control->setSize(width, height);
        return control;
    }

    // Two passes, as a form runs them when the first one moves something.
    static void layOut(TestContainer* box)
    {
        box->updateLayout(Vector2::zero());
        box->updateLayout(Vector2::zero());
    }

    // Hidden children are listed too, with whatever position they have, so the indices always
    // match the order of adding.
    static std::vector<Vector2> positions(const TestContainer* box)
    {
        std::vector<Vector2> placed;
        for (const gameplay::Control* control : box->getControls())
            placed.emplace_back(control->getX(), control->getY());
        return placed;
    }
};

TEST_F(LayoutTest, FlowFillsRowsAndWrapsWhenAChildReachesTheEdge)
{
    // The second child ends at 40 + 40 = 80, short of 100, and stays in the first row. The third
    // one's y is 20, the taller of 10 and 20, not the height of its direct neighbour alone.
    Released<TestContainer> box = container(Layout::LAYOUT_FLOW, 100, 100);
    child(box.get(), 40, 10);
    child(box.get(), 40, 20);
    child(box.get(), 40, 15);
    layOut(box.get());
    // 40 + 80 >= 100: the third child opens a row as high as the first row's tallest.
    EXPECT_EQ(positions(box.get()), (std::vector<Vector2>{{0, 0}, {40, 0}, {0, 20}}));
}

TEST_F(LayoutTest, FlowChildAsWideAsTheRowStartsANewRowEvenFirst)
{
    Released<TestContainer> box = container(Layout::LAYOUT_FLOW, 100, 100);
    // The wide child reaches the edge at 100 >= 100 and leaves an empty row behind: 0 + 7 puts it
    // at y 7. The next row starts at 7 + 10 + 7 = 24, and its second child at x 30 + 3 = 33.
    static_cast<FlowLayout*>(box->getLayout())->setSpacing(3, 7);
    child(box.get(), 100, 10);
    child(box.get(), 30, 10);
    child(box.get(), 30, 10);
    layOut(box.get());
    // An empty first row, verticalSpacing high; spacing between neighbours and after the row.
    EXPECT_EQ(positions(box.get()), (std::vector<Vector2>{{0, 7}, {0, 24}, {33, 24}}));
}

TEST_F(LayoutTest, FlowInstanceAndItsSpacingAreSharedUntilTheLastRelease)
{
    Released<TestContainer> first = container(Layout::LAYOUT_FLOW, 100, 100);
    Released<TestContainer> second = container(Layout::LAYOUT_FLOW, 100, 100);
    ASSERT_EQ(first->getLayout(), second->getLayout());
    static_cast<FlowLayout*>(first->getLayout())->setSpacing(4, 9);
    const FlowLayout* shared = static_cast<FlowLayout*>(second->getLayout());
    EXPECT_EQ(shared->getHorizontalSpacing(), 4);
    EXPECT_EQ(shared->getVerticalSpacing(), 9);

    // Both containers must give up the flow layout before create() is called; with one still
    // holding it, the old instance and its spacing of 4 and 9 would come back.
    first->setLayout(Layout::LAYOUT_VERTICAL);
    second->setLayout(Layout::LAYOUT_ABSOLUTE);
    Released<FlowLayout> fresh(FlowLayout::create());
    EXPECT_EQ(fresh->getRefCount(), 1u);
    EXPECT_EQ(fresh->getHorizontalSpacing(), 0);
    EXPECT_EQ(fresh->getVerticalSpacing(), 0);

    Released<AbsoluteLayout> absolute(AbsoluteLayout::create());
    EXPECT_EQ(absolute.get(), second->getLayout());
    // One reference belongs to the second container and one to the pointer made here.
    EXPECT_EQ(absolute->getRefCount(), 2u);
}

TEST_F(LayoutTest, VerticalStacksVisibleChildrenWithSpacingAfterEach)
{
    struct Row
    {
        const char* what;
        bool bottomToTop;
        bool hideMiddle;
        std::vector<Vector2> expected;
    };
    // Heights are 20, 30 and 10 with spacing 5. Downwards: 0, then 20 + 5 = 25, then 25 + 30 + 5 =
    // 60. With the middle hidden the third moves up to 25, and the hidden child stays at its
    // initial 0. Bottom to top stacks from the last child, still starting at y 0: 0, then 10 + 5 =
    // 15, then 15 + 30 + 5 = 50. The box's height of 200 plays no part.
    const Row rows[] = {
        {"top to bottom", false, false, {{0, 0}, {0, 25}, {0, 60}}},
        {"hidden middle takes no room", false, true, {{0, 0}, {0, 0}, {0, 25}}},
        {"bottom to top", true, false, {{0, 50}, {0, 15}, {0, 0}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        Released<TestContainer> box = container(Layout::LAYOUT_VERTICAL, 100, 200);
        VerticalLayout* layout = static_cast<VerticalLayout*>(box->getLayout());
        layout->setSpacing(5);
        layout->setBottomToTop(row.bottomToTop);
        EXPECT_EQ(layout->getSpacing(), 5);
        EXPECT_EQ(layout->getBottomToTop(), row.bottomToTop);
        child(box.get(), 50, 20);
        TestControl* middle = child(box.get(), 50, 30);
        child(box.get(), 50, 10);
        middle->setVisible(!row.hideMiddle);
        layOut(box.get());
        EXPECT_EQ(positions(box.get()), row.expected);
    }
}

// Separate instances keep the spacing and direction set for one container from changing another.
TEST_F(LayoutTest, VerticalLayoutIsOwnedByEachContainer)
{
    Released<TestContainer> first = container(Layout::LAYOUT_VERTICAL, 100, 100);
    Released<TestContainer> second = container(Layout::LAYOUT_VERTICAL, 100, 100);
    EXPECT_NE(first->getLayout(), second->getLayout());
    EXPECT_EQ(first->getLayout()->getType(), Layout::LAYOUT_VERTICAL);
}

// An x of 0.5 as a fraction of the 200-pixel box is 100. The absolute layout resolves it and keeps
// the fraction; flow and vertical write their own x of 0, which turns the child's position into
// plain pixels.
TEST_F(LayoutTest, FractionalPositionSurvivesOnlyTheAbsoluteLayout)
{
    const struct
    {
        Layout::Type type;
        bool keepsFraction;
        float x;
    } rows[] = {
        {Layout::LAYOUT_ABSOLUTE, true, 100},
        {Layout::LAYOUT_FLOW, false, 0},
        {Layout::LAYOUT_VERTICAL, false, 0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.type);
        Released<TestContainer> box = container(row.type, 200, 100);
        TestControl* control = child(box.get(), 20, 20);
        control->setX(0.5f, true);
        layOut(box.get());
        EXPECT_EQ(control->isXPercentage(), row.keepsFraction);
        EXPECT_EQ(control->getX(), row.x);
        EXPECT_EQ(control->getAbsoluteBounds().x, row.x);
    }
}

}
