/*
 * Writes small form descriptions to the fixture's folder, builds forms from them and compares
 * bounds, focus indexes, reference counts and captured warnings with values worked out by hand.
 * Released handles give up their form at the end of the scope, while controls passed through adopt
 * are watched by raw pointer, which holds only as long as their form lives. A LogCapture has to
 * exist before the call whose warnings are wanted. Forms share one global list that getForm
 * searches and updateAll walks, so a form left unreleased by one test could still be found by the
 * next.
 */
#include "ui/Form.h"
#include "ui/ControlFactory.h"
#include "ui/ImageControl.h"
#include "ui/Slider.h"
#include "ui/Theme.h"
#include "animation/Animation.h"
#include "app/Platform.h"
#include "scene/Node.h"

#include "LogCapture.h"
#include "MathPrint.h"
#include "TestControls.h"
#include "UiGameFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

// Forms without a theme: reading ".form" files, the form list, the frame's
// update of every form, resizes, and forms attached to scene nodes.

using gameplay::Animation;
using gameplay::Control;
using gameplay::ControlFactory;
using gameplay::Curve;
using gameplay::Form;
using gameplay::Layout;
using gameplay::Node;
using gameplay::Platform;
using gameplay::Rectangle;
using gameplay::Theme;
using gameplay::test::adopt;
using gameplay::test::LogCapture;
using gameplay::test::Released;
using gameplay::test::TestControl;

namespace
{

/** A control that counts its updates and can act inside one. */
class Updating : public TestControl
{
public:
    // Raised before onUpdate runs, so a callback already sees the update it is part of.
    int updates = 0;
    // May be left empty. What it captures by reference has to outlive the last update of the
    // control.
    std::function<void()> onUpdate;

    void update(float elapsedTime) override
    {
        // The base class does its work first, so the callback acts on a control whose own update
        // is complete.
        TestControl::update(elapsedTime);
        ++updates;
        if (onUpdate)
            onUpdate();
    }
};

class FormTest : public gameplay::test::UiGameFixture
{
protected:
    // Passes no style and an absolute layout, so the form comes from code alone and no file is
    // read. The handle takes over the reference that create returns, which is why a fresh form
    // counts exactly one reference in the node test below.
    static Released<Form> make(const char* id)
    {
        return Released<Form>(Form::create(id, nullptr, Layout::LAYOUT_ABSOLUTE));
    }
};

TEST_F(FormTest, FilesThatAreNoFormsAreRefusedWithAWarning)
{
    // Well-formed text whose top namespace is a container and not a form: the refusal comes from
    // the kind of namespace, not from a parse error.
    files.write("box.form", "container box\n{\n    size = 10, 10\n}\n");
    const struct
    {
        const char* url;
        std::string warning;
    } cases[] = {
        {"box.form", "create -- Invalid properties file for form: box.form"},
        {"missing.form", "create -- Failed to load properties file for Form."},
    };
    for (const auto& c : cases)
    {
        LogCapture log;
        EXPECT_EQ(Form::create(c.url), nullptr) << c.url;
        // The expected warning is searched for among all those logged, not compared with the whole
        // list, so further warnings logged on the way do not fail the row.
        const std::vector<std::string> warnings = log.warnings();
        EXPECT_NE(std::find(warnings.begin(), warnings.end(), c.warning), warnings.end()) << log.text();
        // A refused file must leave nothing behind in the form list under the id it names.
        EXPECT_EQ(Form::getForm("box"), nullptr);
    }
}

TEST_F(FormTest, AFileBuildsTheFormAndItsChildren)
{
    files.write("menu.form", "form menu\n{\n    position = 5, 6\n    size = 100, 80\n"
                             "    batchingEnabled = yes\n    container panel\n    {\n        size = 20, 30\n    }\n}\n");
    Released<Form> form(Form::create("menu.form"));
    ASSERT_NE(form, nullptr);
    EXPECT_STREQ(form->getId(), "menu");
    EXPECT_STREQ(form->getType(), "form");
    // The value "yes" in the file does not count as true, so batching stays off.
    EXPECT_FALSE(form->isBatchingEnabled());
    ASSERT_NE(form->getControl("panel"), nullptr);
    // Laid out as soon as it is made.
    EXPECT_EQ(form->getAbsoluteBounds(), Rectangle(5, 6, 100, 80));
    EXPECT_EQ(form->getControl("panel")->getAbsoluteBounds().width, 20.0f);
    EXPECT_EQ(Form::getForm("menu"), form.get());
}

// Runs each row as a form file of its own and compares the complete list of warnings, so a
// missing, extra or reordered warning fails it. The rule under test is that a number that is not
// finite leaves just its own field alone, while the finite numbers beside it are still taken. Text
// such as 1e39 belongs here too: it is beyond the range of a float, about 3.4e38, and arrives as
// infinity.
TEST_F(FormTest, HostileNumbersAreRefusedWithAWarningAndTheValueKept)
{
    // Each row: the children of a form, a check of what was kept, the warnings.
    struct Row
    {
        const char* what;
        const char* children;
        std::function<void(Form*)> check;
        std::vector<std::string> warnings;
    };
    // A std::string and not a literal, because the rows join it with + to literals, and two
    // literals cannot be added.
    const std::string refused = " is not a finite number; it is left as it was.";
    const Row rows[] = {
        {"a NaN margin before a sibling",
         "container list\n{\nsize = 100, 100\nlayout = LAYOUT_VERTICAL\nlabel a\n{\nsize = 50, 20\nmargin\n{\n"
         "top = nan\nbottom = 4\n}\n}\nlabel b\n{\nsize = 50, 20\n}\n}\n",
         [](Form* form) {
             // With the NaN refused, label a starts at 0, is 20 high and keeps its bottom margin
             // of 4, which puts b at 0 + 20 + 4 = 24. Had the NaN been stored, it would have
             // spread into the place of every sibling below.
             EXPECT_EQ(form->getControl("a")->getMargin().top, 0.0f);
             EXPECT_EQ(form->getControl("a")->getMargin().bottom, 4.0f);
             EXPECT_EQ(form->getControl("b")->getY(), 24.0f);
         },
         {"setMargin -- Control 'a' margin top nan" + refused}},
        {"infinite paddings",
         "container c\n{\nsize = 50, 50\npadding\n{\nleft = inf\nright = 1e39\ntop = 3\n}\n}\n",
         [](Form* form) {
             // Left and right are refused one by one and stay 0; the finite top of 3 in the same
             // block is still set.
             const gameplay::Theme::SideRegions& padding = form->getControl("c")->getPadding();
             EXPECT_EQ(padding.left, 0.0f);
             EXPECT_EQ(padding.right, 0.0f);
             EXPECT_EQ(padding.top, 3.0f);
         },
         {"setPadding -- Control 'c' padding left inf" + refused,
          "setPadding -- Control 'c' padding right inf" + refused}},
        {"positions and sizes",
         "container c\n{\nposition = nan, 5\nsize = 30, -inf\n}\ncontainer d\n{\nx = inf\nwidth = nan%\nheight = 7\n}\n",
         [](Form* form) {
             const Control* c = form->getControl("c");
             EXPECT_EQ(c->getBounds(), Rectangle(0, 5, 30, 0));
             // The width of 30 was accepted and ended auto-sizing for that side. The refused
             // height changed neither the value nor the flag, so the height alone is still
             // automatic.
             EXPECT_EQ(c->getAutoSize(), Control::AUTO_SIZE_HEIGHT);
             const Control* d = form->getControl("d");
             EXPECT_EQ(d->getBounds(), Rectangle(0, 0, 0, 7));
             // A refused "nan%" must not leave the percentage flag set either, or the kept width
             // of 0 would be read as a fraction of the parent.
             EXPECT_FALSE(d->isWidthPercentage());
         },
         {"setX -- Control 'c' x nan" + refused, "setHeight -- Control 'c' height -inf" + refused,
          "setX -- Control 'd' x inf" + refused, "setWidth -- Control 'd' width nan" + refused}},
        {"opacities",
         "label a\n{\nopacity = nan\nstateHover\n{\nopacity = -inf\n}\nstateFocus\n{\nopacity = 0.5\n}\n}\n",
         [](Form* form) {
             const Control* a = form->getControl("a");
             EXPECT_EQ(a->getOpacity(Control::NORMAL), 1.0f);
             // The refused hover value leaves hover at 1, and the finite focus value after it is
             // still read.
             EXPECT_EQ(a->getOpacity(Control::HOVER), 1.0f);
             EXPECT_EQ(a->getOpacity(Control::FOCUS), 0.5f);
         },
         {"setOpacity -- Control 'a' opacity nan" + refused, "setOpacity -- Control 'a' opacity -inf" + refused}},
        {"a scroll wheel speed", "container c\n{\nscroll = SCROLL_VERTICAL\nscrollWheelSpeed = nan\n}\n",
         [](Form* form) {
             EXPECT_EQ(static_cast<gameplay::Container*>(form->getControl("c"))->getScrollWheelSpeed(), 400.0f);
         },
         {"setScrollWheelSpeed -- Container 'c' scroll wheel speed nan" + refused}},
        {"a scrolling friction", "container c\n{\nscroll = SCROLL_VERTICAL\nscrollingFriction = -1e39\n}\n",
         [](Form* form) {
             EXPECT_EQ(static_cast<gameplay::Container*>(form->getControl("c"))->getScrollingFriction(), 1.0f);
         },
         {"setScrollingFriction -- Container 'c' scrolling friction -inf" + refused}},
        // The value kept is still clamped into the range read.
        {"slider ranges, steps and values",
         "slider s\n{\nmin = nan\nmax = inf\nstep = -inf\nvalue = nan\n}\n"
         "slider t\n{\nmin = 10\nmax = 20\nstep = 5\nvalue = -inf\n}\n",
         [](Form* form) {
             const auto* s = static_cast<const gameplay::Slider*>(form->getControl("s"));
             EXPECT_EQ(s->getMin(), 0.0f);
             // Both ends of the range stay 0 here, so the kept value of 0 already lies inside it.
             EXPECT_EQ(s->getMax(), 0.0f);
             EXPECT_EQ(s->getStep(), 0.0f);
             EXPECT_EQ(s->getValue(), 0.0f);
             const auto* t = static_cast<const gameplay::Slider*>(form->getControl("t"));
             EXPECT_EQ(t->getStep(), 5.0f);
             // The refused value leaves 0, which is then clamped into 10 to 20 and ends as 10.
             EXPECT_EQ(t->getValue(), 10.0f);
         },
         {"setMin -- Slider 's' min nan" + refused, "setMax -- Slider 's' max inf" + refused,
          "initialize -- Slider 's' value nan" + refused, "setStep -- Slider 's' step -inf" + refused,
          "initialize -- Slider 't' value -inf" + refused}},
        {"image regions", "image i\n{\nsrcRegion = nan, 2, 3, inf\ndstRegion = 5, -inf, 7, 8\n}\n",
         [](Form* form) {
             const auto* i = static_cast<const gameplay::ImageControl*>(form->getControl("i"));
             // A rectangle is judged part by part: x and height stay 0 while y = 2 and width = 3
             // are taken.
             EXPECT_EQ(i->getRegionSrc(), Rectangle(0, 2, 3, 0));
             EXPECT_EQ(i->getRegionDst(), Rectangle(5, 0, 7, 8));
         },
         {"setRegionSrc -- ImageControl 'i' source region x nan" + refused,
          "setRegionSrc -- ImageControl 'i' source region height inf" + refused,
          "setRegionDst -- ImageControl 'i' destination region y -inf" + refused}},
        // One more than the largest index would not fit in an int.
        {"a focus index at the top of the int range, then a control without one",
         "button a\n{\nfocusIndex = 2147483647\n}\nbutton b\n{\n}\nbutton c\n{\nfocusIndex = 99999999999\n}\n",
         [](Form* form) {
             EXPECT_EQ(form->getControl("a")->getFocusIndex(), INT_MAX - 1);
             // Without an index of its own b would get one more than a, but a already sits at the
             // cap, so b stops there too and adds no warning.
             EXPECT_EQ(form->getControl("b")->getFocusIndex(), INT_MAX - 1);
             EXPECT_EQ(form->getControl("c")->getFocusIndex(), INT_MAX - 1) << "read as the largest int";
         },
         {"setFocusIndex -- Focus index 2147483647 of control 'a' is above the largest, 2147483646; the control "
          "takes 2147483646.",
          "setFocusIndex -- Focus index 2147483647 of control 'c' is above the largest, 2147483646; the control "
          "takes 2147483646."}},
        {"the largest focus index, then a control without one", "button a\n{\nfocusIndex = 2147483646\n}\nbutton b\n{\n}\n",
         [](Form* form) {
             EXPECT_EQ(form->getControl("a")->getFocusIndex(), INT_MAX - 1);
             // The cap itself is a legal index: a takes it without a warning, and b shares it
             // because nothing higher is allowed.
             EXPECT_EQ(form->getControl("b")->getFocusIndex(), INT_MAX - 1);
         },
         {}},
    };
    // The same file name is rewritten for each row, so a row sees only its own children, and the
    // form is released before the next one is built.
    for (const Row& row : rows)
    {
        files.write("hostile.form", std::string("form hostile\n{\nsize = 200, 200\n") + row.children + "}\n");
        // Starts before create, since the warnings come from reading the file, and stays on
        // through the frames, so a warning repeated on each update would also break the
        // comparison.
        LogCapture log;
        Released<Form> form(Form::create("hostile.form"));
        ASSERT_NE(form, nullptr) << row.what;
        // The checks follow two full frames: a refused number must not reappear when the layout
        // runs again.
        for (int i = 0; i < 2; ++i)
            frame(16);
        row.check(form.get());
        EXPECT_EQ(log.warnings(), row.warnings) << row.what;
    }
}

TEST_F(FormTest, NestedControlsAreInPlaceAsSoonAsTheFormIsMadeAndAfterAResize)
{
    // Each level of nesting is placed against its parent's rectangles, fractions of its size included.
    files.write("deep.form", "form deep\n{\n    position = 5, 6\n    size = 50%, 300\n"
                             "    container outer\n    {\n        position = 10, 20\n        size = 50%, 200\n"
                             "        container middle\n        {\n            position = 7, 9\n"
                             "            size = 50%, 100\n            container inner\n            {\n"
                             "                position = 3, 4\n                size = 50%, 50\n"
                             "                button fire\n                {\n                    position = 2, 1\n"
                             "                    size = 50%, 20\n                }\n            }\n        }\n    }\n}\n");
    Released<Form> form(Form::create("deep.form"));
    ASSERT_NE(form, nullptr);
    Control* fire = form->getControl("fire");
    ASSERT_NE(fire, nullptr);
    // Taken before any frame has run, so it shows what create alone worked out.
    const Rectangle made = fire->getAbsoluteBounds();
    // Six frames are more than the five levels from the form down to the button. A layout that
    // settled one level per frame would end at other bounds than those taken at the start.
    for (int i = 0; i < 6; ++i)
        frame(16);
    EXPECT_EQ(made, fire->getAbsoluteBounds());
    // Halved at each of five levels from a view 800 wide: 400, 200, 100, 50, 25.
    EXPECT_EQ(fire->getWidth(), 25.0f);

    game->setViewport(Rectangle(0, 0, 1600, 600));
    Platform::resizeEventInternal(1600, 600);
    frame(16);
    // Taken after a single frame; the six that follow must not move the button any further.
    const Rectangle resized = fire->getAbsoluteBounds();
    // The same five halvings from 1600: 800, 400, 200, 100, 50.
    EXPECT_EQ(fire->getWidth(), 50.0f);
    for (int i = 0; i < 6; ++i)
        frame(16);
    EXPECT_EQ(resized, fire->getAbsoluteBounds());
}

TEST_F(FormTest, FortyLevelsOfNestingAreInPlaceAsSoonAsTheFormIsMade)
{
    // Every level is as wide as its parent and 1, 2 further in: the button's place and size need them all.
    std::string text = "form deep\n{\n    position = 5, 6\n    size = 400, 300\n";
    const int LEVELS = 40;
    for (int level = 0; level < LEVELS; ++level)
        text += "container c" + std::to_string(level) + "\n{\n    position = 1, 2\n    size = 100%, 100%\n";
    text += "button fire\n{\n    position = 3, 4\n    size = 50%, 10\n}\n";
    // One brace more than there are containers: 40 close the containers and the last closes the
    // form. The button has closed its own block.
    for (int level = 0; level <= LEVELS; ++level)
        text += "}\n";
    files.write("deeper.form", text);

    Released<Form> form(Form::create("deeper.form"));
    ASSERT_NE(form, nullptr);
    Control* fire = form->getControl("fire");
    ASSERT_NE(fire, nullptr);
    // x is 5 + 40 * 1 + 3 = 48 and y is 6 + 40 * 2 + 4 = 90. The width is half of the 400 that
    // passes unchanged through every 100% level.
    const Rectangle placed(5 + LEVELS * 1 + 3, 6 + LEVELS * 2 + 4, 200, 10);
    EXPECT_EQ(fire->getAbsoluteBounds(), placed);
    frame(16);
    EXPECT_EQ(fire->getAbsoluteBounds(), placed);
}

// A form of 20,000 labels (about 0.6 MB): each child is taken without
// sorting the children or reading their focus indexes again, and they end
// where a sort after each put them: by z-index, the file's order among equals.
TEST_F(FormTest, AFormOfManyControlsKeepsTheirOrderAndFocusIndexes)
{
    const int count = 20000;
    std::string text = "form many\n{\n    size = 400, 300\n";
    // Only l5 differs: its high z-index moves it behind all the others in the order, and its focus
    // index starts the count anew for the labels after it.
    for (int i = 0; i < count; ++i)
        text += "label l" + std::to_string(i) + "\n{\n    size = 10, 10\n" +
                (i == 5 ? "    zIndex = 100000\n    focusIndex = 70000\n" : "") + "}\n";
    text += "}\n";
    files.write("many.form", text);

    Released<Form> form(Form::create("many.form"));
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->getControlCount(), static_cast<unsigned int>(count));
    // The u suffix selects the overload that takes an index; a plain 0 could equally convert to a
    // null id.
    EXPECT_STREQ(form->getControl(0u)->getId(), "l0");
    // With l5 gone to the end, l6 moves up from place 6 to place 5.
    EXPECT_STREQ(form->getControl(5u)->getId(), "l6");
    EXPECT_STREQ(form->getControl(static_cast<unsigned int>(count - 1))->getId(), "l5");
    // Labels without an index count up from 1 in file order, so l0 has 1 and l4 has 5.
    EXPECT_EQ(form->getControl("l4")->getFocusIndex(), 5);
    // Those after the one with its own index count on from it.
    EXPECT_EQ(form->getControl("l6")->getFocusIndex(), 70001);
    // The last label, l19999, is 19994 places after l5: 70000 + 19994 = 89994. Sorting by z-index
    // has no say in this, as the count follows the file.
    EXPECT_EQ(form->getControl(("l" + std::to_string(count - 1)).c_str())->getFocusIndex(), 70000 + count - 6);
}

TEST_F(FormTest, GetFormMatchesTheWholeIdOfTheFirstRegistered)
{
    Released<Form> first = make("hud");
    Released<Form> second = make("hud");
    Released<Form> longer = make("hud2");
    EXPECT_EQ(Form::getForm("hud"), first.get());
    EXPECT_EQ(Form::getForm("hud2"), longer.get());
    // A prefix of a registered id is no match, and neither is a null id, which is answered with
    // null.
    EXPECT_EQ(Form::getForm("hu"), nullptr);
    EXPECT_EQ(Form::getForm(nullptr), nullptr);
    // Drops the only reference, so the form leaves the list and the second one with the same id
    // becomes the first match.
    first.reset();
    EXPECT_EQ(Form::getForm("hud"), second.get());
}

TEST_F(FormTest, UpdateAllSkipsDisabledAndHiddenForms)
{
    Released<Form> shown = make("shown");
    Released<Form> disabled = make("disabled");
    Released<Form> hidden = make("hidden");
    Updating* a = adopt(shown.get(), new Updating());
    Updating* b = adopt(disabled.get(), new Updating());
    Updating* c = adopt(hidden.get(), new Updating());
    // Disabled and hidden are tested on separate forms, so each flag has to stop the update by
    // itself. The controls inside stay enabled and visible.
    disabled->setEnabled(false);
    hidden->setVisible(false);
    Form::updateAll(16.0f);
    EXPECT_EQ(a->updates, 1);
    EXPECT_EQ(b->updates, 0);
    EXPECT_EQ(c->updates, 0);
}

TEST_F(FormTest, UpdateAllSurvivesFormsReleasedAndMadeDuringIt)
{
    Released<Form> first = make("first");
    // A plain pointer, because the callback gives up this reference in the middle of the update; a
    // Released handle would give it up a second time at the end of the test.
    Form* second = Form::create("second", nullptr, Layout::LAYOUT_ABSOLUTE);
    Updating* killer = adopt(first.get(), new Updating());
    Form* made = nullptr;
    // Acts inside the walk over the forms: it removes a form that is in the list and adds a new
    // one. The null check makes it act once, so the second updateAll only counts.
    killer->onUpdate = [&] {
        if (second)
        {
            second->release();
            second = nullptr;
            made = Form::create("made", nullptr, Layout::LAYOUT_ABSOLUTE);
        }
    };
    Updating* inMade = nullptr;
    Form::updateAll(16.0f);
    EXPECT_EQ(Form::getForm("second"), nullptr);
    ASSERT_NE(made, nullptr);
    // The control joins only after the first pass. Whether the new form was already visited in the
    // pass that made it is left open; the next pass has to reach it exactly once.
    inMade = adopt(made, new Updating());
    Form::updateAll(16.0f);
    EXPECT_EQ(inMade->updates, 1);
    EXPECT_EQ(killer->updates, 2);
    made->release();
}

TEST_F(FormTest, AResizeLaysFractionalFormsOutAgain)
{
    files.write("half.form", "form half\n{\n    size = 50%, 50%\n    container inner\n    {\n"
                             "        size = 50%, 10\n    }\n}\n");
    Released<Form> form(Form::create("half.form"));
    ASSERT_NE(form, nullptr);
    frame(16);
    // Half of a view 800 wide, and the inner container takes half of that again.
    EXPECT_EQ(form->getWidth(), 400.0f);
    EXPECT_EQ(form->getControl("inner")->getWidth(), 200.0f);

    // The viewport is changed first and the event sent after it; the frame then lays the form out
    // from 1000 x 600, giving 500 x 300 and an inner width of 250.
    game->setViewport(Rectangle(0, 0, 1000, 600));
    Platform::resizeEventInternal(1000, 600);
    frame(16);
    EXPECT_EQ(form->getWidth(), 500.0f);
    EXPECT_EQ(form->getHeight(), 300.0f);
    EXPECT_EQ(form->getControl("inner")->getWidth(), 250.0f);
}

TEST_F(FormTest, NodesHoldTheirFormAndTellItTheirNode)
{
    Released<Node> node(Node::create("board"));
    Released<Node> other(Node::create("other"));
    Released<Form> a = make("a");
    Released<Form> b = make("b");
    // The steps build on each other, so their order matters: each row expects the state that the
    // rows before it left behind. A form has one reference from its handle and one more while a
    // node holds it. Setting the same form again must not add a third, and moving b to another
    // node must clear the first node and still leave b at 2.
    const struct
    {
        const char* step;
        // Stored here and run in the loop, so building the table changes nothing.
        std::function<void()> act;
        Form* attached;
        Node* nodeOfA;
        Node* nodeOfB;
        unsigned int refsOfA;
        unsigned int refsOfB;
    } steps[] = {
        {"attach", [&] { node->setForm(a.get()); }, a.get(), node.get(), nullptr, 2, 1},
        {"again", [&] { node->setForm(a.get()); }, a.get(), node.get(), nullptr, 2, 1},
        {"replace", [&] { node->setForm(b.get()); }, b.get(), nullptr, node.get(), 1, 2},
        {"move to another node", [&] { other->setForm(b.get()); }, nullptr, nullptr, other.get(), 1, 2},
        {"attach again", [&] { node->setForm(a.get()); }, a.get(), node.get(), other.get(), 2, 2},
        {"release", [&] { node->setForm(nullptr); }, nullptr, nullptr, other.get(), 1, 2},
        {"node goes", [&] { other.reset(); }, nullptr, nullptr, nullptr, 1, 1},
    };
    for (const auto& s : steps)
    {
        // The last step destroys the other node, which has to drop its reference to b and clear
        // the node b points to.
        s.act();
        EXPECT_EQ(node->getForm(), s.attached) << s.step;
        EXPECT_EQ(a->getNode(), s.nodeOfA) << s.step;
        EXPECT_EQ(b->getNode(), s.nodeOfB) << s.step;
        EXPECT_EQ(a->getRefCount(), s.refsOfA) << s.step;
        EXPECT_EQ(b->getRefCount(), s.refsOfB) << s.step;
    }
}

TEST_F(FormTest, NodeAnimationsIncludeTheFormsControlsButClonesGetNoForm)
{
    Released<Node> node(Node::create("board"));
    Released<Form> form = make("board");
    TestControl* control = adopt(form.get(), new TestControl());
    float from = 0.0f;
    float to = 1.0f;
    // The animation belongs to a control in the form, not to the node, so the node can find it
    // only by looking through its form.
    Animation* fade = control->createAnimationFromTo("fade", Control::ANIMATE_OPACITY, &from, &to, Curve::LINEAR, 10);
    node->setForm(form.get());
    EXPECT_EQ(node->getAnimation("fade"), fade);
    EXPECT_EQ(node->getAnimation("none"), nullptr);

    Released<Node> copy(node->clone());
    EXPECT_EQ(copy->getForm(), nullptr);
    EXPECT_EQ(copy->getAnimation("fade"), nullptr);
    // One reference is the handle's and one the original node's; a copy that shared the form would
    // make it 3.
    EXPECT_EQ(form->getRefCount(), 2u);
}

}
