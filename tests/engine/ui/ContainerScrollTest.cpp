/*
 * Feeds touch, wheel and stick input straight into a container and checks where its content ends
 * up, how fast it still moves, and what its scroll bars show. Input changes the scroll position or
 * speed at once. The layout passes then clamp the position to the content, advance a coasting
 * throw by the time on the test clock, and decide when the bars fade. So the order of calls
 * matters: input, clock step and layout pass each see the state the one before left behind.
 * Content that moves up or left has a negative position, down to the view size minus the content
 * size.
 */
#include "ui/Container.h"
#include "ui/Theme.h"
#include "animation/Animation.h"
#include "animation/AnimationClip.h"
#include "animation/AnimationValue.h"

#include "LogCapture.h"
#include "MathPrint.h"
#include "PropertiesText.h"
#include "TestControls.h"
#include "TestGame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

// Scrolling a styleless container (no border, padding or bar images, so the
// visible area is the container's size) by drag, throw and wheel, on the
// test clock, with the layout passes a form would run each frame.

using gameplay::AnimationTarget;
using gameplay::Container;
using gameplay::Mouse;
using gameplay::Rectangle;
using gameplay::Theme;
using gameplay::Touch;
using gameplay::Vector2;
using gameplay::test::adopt;
using gameplay::test::Released;
using gameplay::test::TestContainer;
using gameplay::test::TestControl;

namespace
{

// Milliseconds, the unit of clock.advance(): about 16.67 for one frame at 60 Hz. The friction
// test's ratio of 1 - 5 / 60 per frame rests on this step.
const double FRAME = 1000.0 / 60.0;

// The clock, run() and frame() are inherited. Tests that only need layout call pass() and step the
// clock themselves; those that play an animation use frame().
class ContainerScrollTest : public gameplay::test::GameFixture
{
protected:
    void SetUp() override
    {
        // A fatal failure here also keeps the test body from running, so no test works with a game
        // that did not start.
        ASSERT_EQ(run(), 0);
        // The capture spans the request for the default theme and ends with SetUp, before a test
        // opens a capture of its own.
        gameplay::test::LogCapture log;
        Theme::getDefault();
    }

    // A 100 x 100 container scrolling vertically over one child of that size.
    Released<TestContainer> scroller(float contentWidth, float contentHeight,
                                     Container::Scroll scroll = Container::SCROLL_VERTICAL)
    {
        // The scroll mode and the content are both in place before the closing pass, so a test
        // starts with a measured content size and settled bars. The caller owns the container
        // through the returned holder, and the container holds the content.
        Released<TestContainer> box(new TestContainer());
        box->setBounds(Rectangle(0, 0, 100, 100));
        box->setScroll(scroll);
        TestControl* content = adopt(box.get(), new TestControl());
        content->setSize(contentWidth, contentHeight);
        pass(box.get());
        return box;
    }

    // The layout passes of one frame.
    static void pass(TestContainer* box)
    {
        // Both passes run at the same clock time, so a throw or a stick moves the content once for
        // each clock step, not once for each pass: 500 pixels a second over 100 ms gives 50
        // pixels, not 100.
        box->updateLayout(Vector2::zero());
        box->updateLayout(Vector2::zero());
    }

    // Reads the vertical position: 0 at the start of the content, and for 400 pixels of content in
    // a view of 100, -300 at the end.
    static float y(const TestContainer* box) { return box->getScrollPosition().y; }

    // Press at (50, from), one move to (50, to) after moveAfter ms, release after releaseAfter ms more.
    void drag(TestContainer* box, int from, int to, double moveAfter, double releaseAfter)
    {
        // The finger stays at x 50 and is released where the move left it, so the release adds no
        // distance. The gap before it decides the outcome: the tests below get a throw with 50 ms
        // and none with 150 ms. No layout pass runs in here, so the position is not clamped until
        // the caller runs one.
        box->scrollTouchEvent(Touch::TOUCH_PRESS, 50, from, 0);
        clock.advance(moveAfter);
        box->scrollTouchEvent(Touch::TOUCH_MOVE, 50, to, 0);
        clock.advance(releaseAfter);
        box->scrollTouchEvent(Touch::TOUCH_RELEASE, 50, to, 0);
    }
};

// With 50 pixels of content in a view of 100 there is no range to scroll. The drags go 30 pixels
// one way and 130 the other, on both axes.
TEST_F(ContainerScrollTest, ContentThatFitsRestsAtTheOriginWithoutBars)
{
    Released<TestContainer> box = scroller(50, 50, Container::SCROLL_BOTH);
    for (const int to : {80, -80})
    {
        box->scrollTouchEvent(Touch::TOUCH_PRESS, 50, 50, 0);
        box->scrollTouchEvent(Touch::TOUCH_MOVE, to, to, 0);
        // The move itself is not clamped, so the content is off its place until the next layout
        // pass pulls it back.
        EXPECT_NE(box->getScrollPosition(), Vector2::zero());
        pass(box.get());
        EXPECT_EQ(box->getScrollPosition(), Vector2::zero()) << to;
        // Ends this contact's drag, so the press in the next round starts a new one.
        box->scrollTouchEvent(Touch::TOUCH_RELEASE, to, to, 0);
    }
    EXPECT_EQ(box->scrollBarBounds(), Rectangle());
}

// The visible size is 10 - 20 - 20 = -30 on each axis, which must give empty bar bounds and not a
// bar of negative length.
TEST_F(ContainerScrollTest, AContainerSmallerThanItsPaddingShowsNoBar)
{
    // 10 x 10 inside 20 pixels of padding on every side: the visible area is negative.
    Released<TestContainer> box(new TestContainer());
    box->initialize("Container", nullptr, nullptr);
    box->setPadding(20, 20, 20, 20);
    box->setBounds(Rectangle(0, 0, 10, 10));
    box->setScroll(Container::SCROLL_BOTH);
    pass(box.get());
    EXPECT_EQ(box->scrollBarBounds(), Rectangle());

    // Content does not give it room either.
    TestControl* content = adopt(box.get(), new TestControl());
    content->setSize(50, 50);
    // The container's own size is fixed and stays the same, so it is marked dirty to have the next
    // pass measure the new content.
    box->setDirty(1);
    pass(box.get());
    // The total is the content's 50 pixels alone, without the 40 pixels of padding above and below
    // it.
    EXPECT_EQ(box->totalHeight(), 50.0f);
    EXPECT_EQ(box->scrollBarBounds(), Rectangle());
}

TEST_F(ContainerScrollTest, DragMovesTheContentAndTheClampBringsItBack)
{
    Released<TestContainer> box = scroller(100, 400);
    // The bar's length is the view's share of the content: 100 x 100 / 400 = 25. Its thickness is
    // 0 because there are no bar images.
    EXPECT_EQ(box->scrollBarBounds(), Rectangle(0, 0, 0, 25));
    EXPECT_EQ(box->totalHeight(), 400.0f);

    box->scrollTouchEvent(Touch::TOUCH_PRESS, 50, 10, 0);
    // The finger goes down by 30, which takes the content past its start. The position shows 30
    // until the pass clamps it to 0.
    box->scrollTouchEvent(Touch::TOUCH_MOVE, 50, 40, 0);
    EXPECT_EQ(y(box.get()), 30.0f);
    pass(box.get());
    EXPECT_EQ(y(box.get()), 0.0f);

    // Distance counts from the last touch point, not from the press: 40 to -60 is -100, added to
    // the clamped position 0. Counted from the press at 10 it would be -70.
    box->scrollTouchEvent(Touch::TOUCH_MOVE, 50, -60, 0);
    pass(box.get());
    EXPECT_EQ(y(box.get()), -100.0f);
    EXPECT_EQ(box->getControl(0u)->getAbsoluteBounds().y, -100.0f);
    // The bar's offset scales like its length: 100 x 100 / 400 = 25.
    EXPECT_EQ(box->scrollBarBounds(), Rectangle(0, 25, 0, 25));
    // Another 940 pixels up would give -1040; the clamp stops at 100 - 400 = -300. The contact has
    // not been released, so the container still counts as scrolling.
    box->scrollTouchEvent(Touch::TOUCH_MOVE, 50, -1000, 0);
    pass(box.get());
    EXPECT_EQ(y(box.get()), -300.0f);
    EXPECT_TRUE(box->isScrolling());
}

TEST_F(ContainerScrollTest, LateReleaseLeavesTheContentStill)
{
    Released<TestContainer> box = scroller(100, 5000);
    // The release comes 150 ms after the move, too late for a throw. The content is long enough
    // that the clamp cannot be what holds it still.
    drag(box.get(), 100, 0, 50, 150);
    EXPECT_EQ(box->scrollVelocity(), Vector2::zero());
    const float rest = y(box.get());
    for (int i = 0; i < 10; ++i)
    {
        clock.advance(FRAME);
        pass(box.get());
    }
    EXPECT_EQ(y(box.get()), rest);
    // Content at rest is not laid out again every frame.
    EXPECT_EQ(box->dirtyBits(), 0);
}

TEST_F(ContainerScrollTest, QuickReleaseCoastsAndSlowsByTheFriction)
{
    Released<TestContainer> box = scroller(100, 5000);
    drag(box.get(), 100, 0, 50, 50);
    // 100 pixels up in the 50 ms since the move that set the direction.
    EXPECT_EQ(box->scrollVelocity(), Vector2(0, -2000));
    // No time has passed since the release, so this pass gives the starting speed and position for
    // the comparisons in the loop.
    pass(box.get());
    float velocity = box->scrollVelocity().y;
    float position = y(box.get());
    int frames = 0;
    // From 2000 pixels a second, each frame keeps 11/12 of the speed, so it falls below 100 after
    // about 35 frames. The limit of 200 only keeps a coast that does not stop from hanging the
    // test; the check after the loop then fails.
    while (velocity != 0.0f && frames < 200)
    {
        clock.advance(FRAME);
        pass(box.get());
        const float next = box->scrollVelocity().y;
        // While coasting, the speed shrinks by a fixed ratio. It may drop to 0 only in the frame
        // where that ratio would have taken it below 100.
        if (next != 0.0f)
            EXPECT_NEAR(next / velocity, 1.0 - 5.0 / 60.0, 1e-4);
        else
            EXPECT_LT(std::fabs(velocity) * (1.0 - 5.0 / 60.0), 100.0);
        // Holds for the last frame too: the step that ends the coast still moves the content a
        // little.
        EXPECT_LT(y(box.get()), position);
        position = y(box.get());
        velocity = next;
        ++frames;
    }
    EXPECT_GT(frames, 10);
    EXPECT_EQ(velocity, 0.0f);
}

// A drag places the content at each move; between moves it stays, whatever speed the last move had. Only the
// release may throw it, and only one soon after a move.
TEST_F(ContainerScrollTest, ADragHeldStillMovesNothingAndOnlyAReleaseMayThrow)
{
    const struct
    {
        // Names the row in the trace of a failed check.
        const char* what;
        bool moveBeforeRelease;
        bool glides;
    } rows[] = {
        {"let go after holding still", false, false},
        {"moved again after holding still, then let go at once", true, true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        Released<TestContainer> box = scroller(100, 5000);
        box->scrollTouchEvent(Touch::TOUCH_PRESS, 50, 300, 0);
        clock.advance(FRAME);
        // 20 pixels in one frame is a fast move, so a drag that coasted between moves would drift
        // visibly in the 30 still frames that follow.
        box->scrollTouchEvent(Touch::TOUCH_MOVE, 50, 280, 0);
        pass(box.get());
        EXPECT_EQ(y(box.get()), -20.0f);
        for (int i = 0; i < 30; ++i)
        {
            clock.advance(FRAME);
            pass(box.get());
        }
        EXPECT_EQ(y(box.get()), -20.0f);
        // Held still, the content is not laid out again every frame.
        EXPECT_EQ(box->dirtyBits(), 0);
        // Remembers where the finger is, so that the release below happens on the spot and cannot
        // move the content itself.
        int to = 280;
        if (row.moveBeforeRelease)
        {
            to = 260;
            box->scrollTouchEvent(Touch::TOUCH_MOVE, 50, to, 0);
            pass(box.get());
        }
        // Either -20, or -40 after the second move. The release follows one frame later: over 500
        // ms after the last move in the first row, about 17 ms after it in the second.
        const float released = y(box.get());
        clock.advance(FRAME);
        box->scrollTouchEvent(Touch::TOUCH_RELEASE, 50, to, 0);
        for (int i = 0; i < 5; ++i)
        {
            clock.advance(FRAME);
            pass(box.get());
        }
        if (row.glides)
            EXPECT_LT(y(box.get()), released);
        else
            EXPECT_EQ(y(box.get()), released);
    }
}

// The friction factor for 500 ms would be 1 - 5 x 0.5 = -1.5, turning a speed of -2000 into +3000.
// The speed must end at 0 instead, with the content moved on in the throw's direction and then at
// rest.
TEST_F(ContainerScrollTest, LongFrameStopsTheCoastInsteadOfReversingIt)
{
    Released<TestContainer> box = scroller(100, 5000);
    drag(box.get(), 100, 0, 50, 50);
    pass(box.get());
    const float before = y(box.get());
    clock.advance(500);
    pass(box.get());
    EXPECT_EQ(box->scrollVelocity(), Vector2::zero());
    const float after = y(box.get());
    EXPECT_LT(after, before);
    clock.advance(FRAME);
    pass(box.get());
    EXPECT_EQ(y(box.get()), after);
}

// Content larger than its view both ways moves only on the axes its container scrolls, whatever moves it: the
// wheel moves it down, or sideways in a container that scrolls only sideways; a drag and a stick move it on
// the scrolling axes; a container that does not scroll is not moved.
TEST_F(ContainerScrollTest, TheContentMovesOnlyOnTheAxesItsContainerScrolls)
{
    const struct
    {
        const char* input;
        // A std::function lets lambdas that need the fixture's clock share one table with those
        // that capture nothing.
        std::function<void(TestContainer*)> move;
    } inputs[] = {
        {"a notch of the wheel",
         [](TestContainer* box) {
             // A negative delta moves on through the content. At the default wheel speed of 400 a
             // notch is worth 40 pixels.
             box->scrollMouseEvent(Mouse::MOUSE_WHEEL, 0, 0, -Mouse::WHEEL_DELTA_PER_NOTCH);
         }},
        {"a drag up and left, let go still",
         [this](TestContainer* box) {
             box->scrollTouchEvent(Touch::TOUCH_PRESS, 50, 80, 0);
             box->scrollTouchEvent(Touch::TOUCH_MOVE, 20, 50, 0);
             // Half a second of stillness before the release rules out a throw, leaving just the
             // drag's 30 pixels on each axis.
             clock.advance(500);
             box->scrollTouchEvent(Touch::TOUCH_RELEASE, 20, 50, 0);
         }},
        {"a stick pushed up and right for a tenth of a second",
         [this](TestContainer* box) {
             // The two signs work differently: x 500 moves the content by -50 in a tenth of a
             // second, and so does y -500.
             box->startScrolling(500, -500);
             clock.advance(100);
             // The stick sets only a speed; this pass turns it into distance. It has to run before
             // stopScrolling(), which clears the speed.
             pass(box);
             box->stopScrolling();
         }},
    };
    const struct
    {
        Container::Scroll mode;
        // Expected positions in the order of the inputs table: wheel, drag, stick. A new input
        // needs an entry here in each mode, and the loop's count raised.
        Vector2 moved[3];
    } modes[] = {
        {Container::SCROLL_VERTICAL, {Vector2(0, -40), Vector2(0, -30), Vector2(0, -50)}},
        {Container::SCROLL_HORIZONTAL, {Vector2(-40, 0), Vector2(-30, 0), Vector2(-50, 0)}},
        {Container::SCROLL_BOTH, {Vector2(0, -40), Vector2(-30, -30), Vector2(-50, -50)}},
        {Container::SCROLL_NONE, {Vector2(), Vector2(), Vector2()}},
    };
    for (const auto& mode : modes)
    {
        for (int i = 0; i < 3; ++i)
        {
            // A new container for each pair keeps the results independent. Content of 5000 pixels
            // both ways leaves room to -4900 on either axis, so the clamp does not hide a
            // movement.
            Released<TestContainer> box = scroller(5000, 5000, mode.mode);
            inputs[i].move(box.get());
            pass(box.get());
            EXPECT_EQ(box->getScrollPosition(), mode.moved[i]) << "mode " << mode.mode << ", " << inputs[i].input;
        }
    }
}

TEST_F(ContainerScrollTest, FirstDragAfterALongRestMovesWithTheFingerOnly)
{
    Released<TestContainer> box = scroller(100, 5000);
    // The ten seconds of rest must not count as scrolling time in the pass after the move: the
    // result is the finger's 70 - 100 = -30 and no more.
    clock.advance(10000);
    box->scrollTouchEvent(Touch::TOUCH_PRESS, 50, 100, 0);
    box->scrollTouchEvent(Touch::TOUCH_MOVE, 50, 70, 0);
    pass(box.get());
    EXPECT_EQ(y(box.get()), -30.0f);
}

TEST_F(ContainerScrollTest, AWheelNotchMovesTheContentAFixedDistanceAndNeverConsumes)
{
    // 5000 pixels of content in a view of 100: the content ends at -4900.
    Released<TestContainer> box = scroller(100, 5000);
    const int notch = Mouse::WHEEL_DELTA_PER_NOTCH;
    struct Row
    {
        float speed;
        int delta;
        // The position after this row. The rows run on one container and build on each other, so
        // changing or moving one shifts those after it.
        float y;
    };
    const Row rows[] = {
        {400, -notch, -40},       // one notch towards the user: 40 pixels down the content
        {400, -2 * notch, -120},  {400, notch / 2, -100}, // a trackpad's half notch: half of it
        {400, -3, -112},          {100, -notch, -122},    // a slower wheel
        {400, 1000 * notch, 0},   // not past the start
        {400, -1000 * notch, -4900}, {3e38f, -notch, -4900}, // nor past the end, whatever the speed
        {400, notch, -4860},
    };
    for (const Row& row : rows)
    {
        // Distance per notch is a tenth of the speed, in proportion to the delta: 400 gives 40
        // pixels a notch, 100 gives 10, which takes -112 to -122.
        box->setScrollWheelSpeed(row.speed);
        EXPECT_FALSE(box->scrollMouseEvent(Mouse::MOUSE_WHEEL, 0, 0, row.delta));
        pass(box.get());
        EXPECT_FLOAT_EQ(y(box.get()), row.y) << row.speed << " " << row.delta;
        EXPECT_EQ(box->scrollVelocity(), Vector2::zero());
    }

    // A throw still coasting stops: the notch moves the content by its distance from where it is.
    box->setScrollWheelSpeed(400);
    // Far from both ends, so neither the throw nor the notch can run into the clamp.
    box->setScrollPosition(Vector2(0, -2000));
    // 50 pixels up with the release one frame after the move, which is soon enough to throw.
    drag(box.get(), 50, 0, FRAME, FRAME);
    clock.advance(FRAME);
    pass(box.get());
    ASSERT_NE(box->scrollVelocity(), Vector2::zero());
    const float thrown = y(box.get());
    box->scrollMouseEvent(Mouse::MOUSE_WHEEL, 0, 0, -notch);
    // Gives a throw that was still running time to add its own distance; exactly 40 pixels shows
    // that the notch ended it.
    clock.advance(FRAME);
    pass(box.get());
    EXPECT_FLOAT_EQ(y(box.get()), thrown - 40);
    EXPECT_EQ(box->scrollVelocity(), Vector2::zero());

    // Touches and button presses are reported as not consumed either, even when the container acts
    // on them.
    EXPECT_FALSE(box->scrollTouchEvent(Touch::TOUCH_PRESS, 1, 1, 0));
    EXPECT_FALSE(box->scrollTouchEvent(Touch::TOUCH_MOVE, 1, 2, 0));
    EXPECT_FALSE(box->scrollTouchEvent(Touch::TOUCH_RELEASE, 1, 2, 0));
    EXPECT_FALSE(box->scrollMouseEvent(Mouse::MOUSE_PRESS_LEFT_BUTTON, 1, 1, 0));
}

TEST_F(ContainerScrollTest, NumbersThatAreNotFiniteAreRefusedAndTheContentScrollsOn)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The shared ending of the expected warnings, which are compared as whole strings.
    const std::string refused = " is not a finite number; it is left as it was.";
    gameplay::AnimationValue opacity(1);
    opacity.setFloat(0, nan);
    struct Row
    {
        const char* what;
        std::function<void(TestContainer*)> act;
        // In the order they are logged: x before y when both parts of a position are refused.
        std::vector<std::string> warnings;
    };
    const Row rows[] = {
        {"a position", [&](TestContainer* box) { box->setScrollPosition(Vector2(nan, -inf)); },
         {"setScrollPosition -- Container 'box' scroll position x nan" + refused,
          "setScrollPosition -- Container 'box' scroll position y -inf" + refused}},
        {"a part of a position", [&](TestContainer* box) { box->setScrollPosition(Vector2(inf, -200)); },
         {"setScrollPosition -- Container 'box' scroll position x inf" + refused}},
        // A stick's pair is taken whole or not at all.
        {"a stick's speed", [&](TestContainer* box) { box->startScrolling(5, inf); },
         {"startScrolling -- Container 'box' speed y inf" + refused}},
        {"a friction", [&](TestContainer* box) { box->setScrollingFriction(nan); },
         {"setScrollingFriction -- Container 'box' scrolling friction nan" + refused}},
        {"a wheel speed", [&](TestContainer* box) { box->setScrollWheelSpeed(-inf); },
         {"setScrollWheelSpeed -- Container 'box' scroll wheel speed -inf" + refused}},
        {"the bars' opacity",
         [&](TestContainer* box) { box->setAnimationPropertyValue(Container::ANIMATE_SCROLLBAR_OPACITY, &opacity); },
         {"setAnimationPropertyValue -- Container 'box' scroll bar opacity nan" + refused}},
    };
    // The good half of the partial position, y -200, equals the starting position, so one set of
    // checks fits all rows. The stick's good x of 5 must not get through: the speed has to stay
    // zero on both axes.
    for (const Row& row : rows)
    {
        Released<TestContainer> box = scroller(100, 5000);
        box->setId("box");
        // A start away from 0 tells a refused value apart from one that reset the position.
        box->setScrollPosition(Vector2(0, -200));
        pass(box.get());
        // Opened after the setup, so that it holds just what the row's own call logs.
        gameplay::test::LogCapture log;
        row.act(box.get());
        EXPECT_EQ(log.warnings(), row.warnings) << row.what;
        EXPECT_EQ(box->getScrollPosition(), Vector2(0, -200)) << row.what;
        EXPECT_EQ(box->scrollVelocity(), Vector2::zero()) << row.what;
        // Friction 1, wheel speed 400 and opacity 1 are the values a new container has; none of
        // the rows may change them.
        EXPECT_EQ(box->getScrollingFriction(), 1.0f) << row.what;
        EXPECT_EQ(box->getScrollWheelSpeed(), 400.0f) << row.what;
        EXPECT_EQ(box->scrollBarOpacity(), 1.0f) << row.what;
        // One notch moves the content 40 pixels from where it was.
        box->scrollMouseEvent(Mouse::MOUSE_WHEEL, 0, 0, -Mouse::WHEEL_DELTA_PER_NOTCH);
        pass(box.get());
        EXPECT_FLOAT_EQ(y(box.get()), -240.0f) << row.what;
    }
}

// The last argument of a touch event is the contact. The one that pressed first owns the drag
// until its own release, and moves and releases of another are ignored.
TEST_F(ContainerScrollTest, SecondContactCannotTakeOverADrag)
{
    Released<TestContainer> box = scroller(100, 5000);
    box->scrollTouchEvent(Touch::TOUCH_PRESS, 50, 50, 0);
    box->scrollTouchEvent(Touch::TOUCH_PRESS, 50, 90, 1);
    // Would move the content by -90 if the second contact were followed.
    box->scrollTouchEvent(Touch::TOUCH_MOVE, 50, 0, 1);
    EXPECT_EQ(y(box.get()), 0.0f);
    box->scrollTouchEvent(Touch::TOUCH_RELEASE, 50, 0, 1);
    // Still measured from the first contact's press at 50, so its drag outlived the other's
    // release: 20 - 50 = -30.
    box->scrollTouchEvent(Touch::TOUCH_MOVE, 50, 20, 0);
    EXPECT_EQ(y(box.get()), -30.0f);
    box->scrollTouchEvent(Touch::TOUCH_RELEASE, 50, 20, 0);
    // Now the other contact may start one.
    box->scrollTouchEvent(Touch::TOUCH_PRESS, 50, 50, 1);
    // 10 pixels more, on top of the -30 that the first drag left.
    box->scrollTouchEvent(Touch::TOUCH_MOVE, 50, 40, 1);
    EXPECT_EQ(y(box.get()), -40.0f);
}

TEST_F(ContainerScrollTest, ScrollNoneResetsThePositionAndScrollingReachesDescendants)
{
    Released<TestContainer> box = scroller(100, 5000);
    TestContainer* inner = adopt(box.get(), new TestContainer());
    box->scrollTouchEvent(Touch::TOUCH_PRESS, 50, 50, 0);
    // 5 pixels from the press do not yet count as scrolling; the 20 pixels reached by the next
    // move do.
    box->scrollTouchEvent(Touch::TOUCH_MOVE, 50, 45, 0);
    EXPECT_FALSE(inner->isScrolling());
    box->scrollTouchEvent(Touch::TOUCH_MOVE, 50, 30, 0);
    EXPECT_TRUE(box->isScrolling());
    // The inner container was not touched: it reports scrolling because the container around it
    // does.
    EXPECT_TRUE(inner->isScrolling());

    inner->startScrolling(0, -300);
    EXPECT_EQ(inner->scrollVelocity(), Vector2(0, -300));
    // Stopping reaches outwards as well: the call on the inner container also ends the scrolling
    // of the outer one, as the last check of this block shows.
    inner->stopScrolling();
    EXPECT_EQ(inner->scrollVelocity(), Vector2::zero());
    EXPECT_FALSE(box->isScrolling());

    box->setScroll(Container::SCROLL_NONE);
    EXPECT_EQ(box->getScrollPosition(), Vector2::zero());
    // The drag in progress ended with it: scrolling again, the container takes the next contact's press.
    EXPECT_EQ(box->trackedContact(), -1);
    box->setScroll(Container::SCROLL_VERTICAL);
    box->scrollTouchEvent(Touch::TOUCH_PRESS, 50, 50, 1);
    // Contact 0 was not released, so a drag left over from before SCROLL_NONE would have kept
    // contact 1 out.
    EXPECT_EQ(box->trackedContact(), 1);
}

TEST_F(ContainerScrollTest, BarsFadeAfterRestAndShowAgainOnAPress)
{
    std::unique_ptr<gameplay::Properties> root =
        gameplay::test::parseProperties("container box\n{\nscroll = SCROLL_VERTICAL\nscrollBarsAutoHide = true\n}\n");
    Released<TestContainer> box(new TestContainer());
    // Auto-hide comes from the properties here, so the bars start at opacity 0, and a first pass
    // at rest leaves them there.
    box->initialize("Container", nullptr, root->getNextNamespace());
    box->setBounds(Rectangle(0, 0, 100, 100));
    adopt(box.get(), new TestControl())->setSize(100, 400);
    EXPECT_EQ(box->scrollBarOpacity(), 0.0f);
    pass(box.get());
    EXPECT_EQ(box->scrollBarOpacity(), 0.0f);

    box->scrollTouchEvent(Touch::TOUCH_PRESS, 50, 50, 0);
    EXPECT_EQ(box->scrollBarOpacity(), 1.0f);
    box->scrollTouchEvent(Touch::TOUCH_MOVE, 50, 40, 0);
    // Long enough for the release not to throw, so the next pass finds the content at rest and
    // starts the fade.
    clock.advance(200);
    box->scrollTouchEvent(Touch::TOUCH_RELEASE, 50, 40, 0);
    pass(box.get());
    // The fade starts from 0.99, so a value just below 1 shows that it has begun before any
    // animation time has passed.
    EXPECT_EQ(box->scrollBarOpacity(), 0.99f);
    gameplay::Animation* fade = box->AnimationTarget::getAnimation("scrollbar-fade-out");
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->getDuration(), 1500u);

    frame();
    frame(750);
    // Half of the 1500 ms has gone, so the opacity is near the middle. The wide bounds allow for
    // the time of the starting frame.
    EXPECT_GT(box->scrollBarOpacity(), 0.3f);
    EXPECT_LT(box->scrollBarOpacity(), 0.7f);
    // 750 + 760 = 1510 ms, just past the end of the fade.
    frame(760);
    EXPECT_EQ(box->scrollBarOpacity(), 0.0f);

    // A press during a second fade stops it; the next rest plays the same animation again.
    box->scrollTouchEvent(Touch::TOUCH_PRESS, 50, 50, 0);
    box->scrollTouchEvent(Touch::TOUCH_RELEASE, 50, 50, 0);
    // A press without a move leaves the layout clean; something else has to bring the next scroll step.
    box->setDirty(1);
    pass(box.get());
    frame(100);
    EXPECT_LT(box->scrollBarOpacity(), 0.99f);
    box->scrollTouchEvent(Touch::TOUCH_PRESS, 50, 50, 0);
    // Back to full at once from the middle of a fade. The check after another 100 ms shows that
    // the fade was stopped too and does not lower the value again.
    EXPECT_EQ(box->scrollBarOpacity(), 1.0f);
    frame(100);
    EXPECT_EQ(box->scrollBarOpacity(), 1.0f);
    clock.advance(200);
    box->scrollTouchEvent(Touch::TOUCH_RELEASE, 50, 50, 0);
    box->setDirty(1);
    pass(box.get());
    EXPECT_EQ(box->scrollBarOpacity(), 0.99f);
    // The same object as in the first fade: the animation is kept and replayed, not created anew
    // for each rest.
    EXPECT_EQ(box->AnimationTarget::getAnimation("scrollbar-fade-out"), fade);
    frame(1600);
    EXPECT_EQ(box->scrollBarOpacity(), 0.0f);
}

TEST_F(ContainerScrollTest, ContainerMayGoWhileItsBarsFade)
{
    Released<TestContainer> box = scroller(100, 400);
    box->setScrollBarsAutoHide(true);
    // Auto-hide was switched on while the bars were visible and the content at rest, so this pass
    // already starts a fade.
    pass(box.get());
    ASSERT_EQ(box->scrollBarOpacity(), 0.99f);
    frame();
    frame(500);
    EXPECT_LT(box->scrollBarOpacity(), 0.99f);
    // Gives up the test's hold on the container in the middle of its fade. The frames after it
    // bring the time to 2000 ms, past the fade's 1500, so its end is played too; getting through
    // them is the check.
    box.reset();
    frame(500);
    frame(1000);
}

TEST_F(ContainerScrollTest, ScrollBarOpacityIsAnimatable)
{
    Released<TestContainer> box = scroller(100, 400);
    EXPECT_EQ(box->getAnimationPropertyComponentCount(Container::ANIMATE_SCROLLBAR_OPACITY), 1u);
    // A property that is not the container's own is answered by the base control: width and height
    // make two components.
    EXPECT_EQ(box->getAnimationPropertyComponentCount(gameplay::Control::ANIMATE_SIZE), 2u);
    gameplay::AnimationValue value(1);
    value.setFloat(0, 0.0f);
    // The last argument is the blend weight: 1 + (0 - 1) x 0.25 = 0.75.
    box->setAnimationPropertyValue(Container::ANIMATE_SCROLLBAR_OPACITY, &value, 0.25f);
    EXPECT_EQ(box->scrollBarOpacity(), 0.75f);
    // Overwrites the 0 that was put in above, so the check reads the container's value and not the
    // test's own.
    box->getAnimationPropertyValue(Container::ANIMATE_SCROLLBAR_OPACITY, &value);
    EXPECT_EQ(value.getFloat(0), 0.75f);
}

// Without children the content size is 0, which cannot serve as the divisor of the bar's share.
// The bounds must come out empty, and a drag of 30 pixels on both axes is taken back by the next
// pass.
TEST_F(ContainerScrollTest, EmptyContentHasNoBar)
{
    Released<TestContainer> box(new TestContainer());
    box->setBounds(Rectangle(0, 0, 100, 100));
    box->setScroll(Container::SCROLL_BOTH);
    box->scrollTouchEvent(Touch::TOUCH_PRESS, 50, 50, 0);
    box->scrollTouchEvent(Touch::TOUCH_MOVE, 20, 20, 0);
    pass(box.get());
    EXPECT_EQ(box->scrollBarBounds(), Rectangle());
    EXPECT_EQ(box->getScrollPosition(), Vector2::zero());
}

}
