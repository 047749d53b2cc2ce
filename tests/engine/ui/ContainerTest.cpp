/*
 * Builds small control trees from bare test controls and checks what a container does to them: the
 * indexes and references children get, where the focus goes, which sizes a layout pass yields, and
 * what a text description turns into. Test classes record what happened to them (measure counts, a
 * destroyed flag), and the fixture's helpers add named children and read or move the focus. Many
 * tests are tables of rows whose lambdas change a freshly built tree before one shared set of
 * checks runs. Ownership matters throughout: a control starts with its creator's reference, and
 * after adoption the parent holds the one that keeps it alive. Layout tests call updateLayout
 * repeatedly, because a pass may leave work for the next and returns whether it did.
 */
#include "ui/Container.h"
#include "ui/ControlFactory.h"
#include "ui/FlowLayout.h"
#include "ui/Form.h"
#include "ui/Theme.h"
#include "ui/VerticalLayout.h"
#include "animation/Animation.h"

#include "LogCapture.h"
#include "MathPrint.h"
#include "PropertiesText.h"
#include "TestControls.h"
#include "UiGameFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Containers without a theme: owning, ordering and finding children, moving
// the focus through a tree, reading descriptions through the control
// factory, and staying sound while children change the tree mid-walk.

using gameplay::Animation;
using gameplay::Container;
using gameplay::Control;
using gameplay::ControlFactory;
using gameplay::Curve;
using gameplay::Form;
using gameplay::Layout;
using gameplay::Properties;
using gameplay::Rectangle;
using gameplay::Theme;
using gameplay::Vector2;
using gameplay::test::adopt;
using gameplay::test::LogCapture;
using gameplay::test::parseProperties;
using gameplay::test::Released;
using gameplay::test::TestContainer;
using gameplay::test::TestControl;
using gameplay::test::TestForm;
using Controls = std::vector<Control*>;

namespace
{

/** A control that runs an action from its update, measure or draw. */
class Saboteur : public TestControl
{
public:
    // An empty function is skipped, so a Saboteur without hooks acts like a plain TestControl. The
    // tree-walk test selects one of these by pointer to member, which is why the three share one
    // type.
    std::function<void()> onUpdate, onMeasure, onDraw;

    void update(float elapsedTime) override
    {
        // The base update runs first, so the action is the last thing this control does in its
        // update, and it may detach the control from its parent.
        TestControl::update(elapsedTime);
        if (onUpdate)
            onUpdate();
    }

    void measure() override
    {
        TestControl::measure();
        if (onMeasure)
            onMeasure();
    }

    unsigned int draw(Form* form, const Rectangle& clip) override
    {
        // Here the action comes before the base draw, unlike in update and measure. The base draw
        // then still runs on this object, so whoever sets an action that removes this control must
        // keep another reference to it.
        if (onDraw)
            onDraw();
        return TestControl::draw(form, clip);
    }
};

// Made by the factory for "probe" namespaces: a control from the description.
Control* createProbe(Theme::Style* style, Properties* properties)
{
    // The new control's reference passes to the caller, who has to release it or hand it over. The
    // style and the properties may both be null, as they are when the factory test asks for a
    // probe.
    TestControl* control = new TestControl();
    control->initialize("Probe", style, properties);
    return control;
}

// Fixture with helpers that give children an id, focus index and bounds in one call, and read or
// move the global focus. The helpers return borrowed pointers: the parent owns the child, so a
// pointer is good as long as the tree or another reference holds the child.
class ContainerTest : public gameplay::test::UiGameFixture
{
protected:
    static TestControl* focusable(Container* parent, const char* id, int focusIndex, const Rectangle& bounds = {})
    {
        // Adoption comes first and hands out a default focus index. The setter below then replaces
        // it, so the caller's number is what counts, even one like 1 that a sibling already has.
        TestControl* control = adopt(parent, new TestControl());
        control->setId(id);
        control->setCanFocus(true);
        control->setFocusIndex(focusIndex);
        control->setBounds(bounds);
        return control;
    }

    static TestContainer* box(Container* parent, const char* id, int focusIndex, const Rectangle& bounds = {})
    {
        // Unlike focusable, this does not make the container able to take the focus itself. It
        // serves as a group whose children are reached through it, ordered among its siblings by
        // its own focus index.
        TestContainer* container = adopt(parent, new TestContainer());
        container->setId(id);
        container->setFocusIndex(focusIndex);
        container->setBounds(bounds);
        return container;
    }

    static std::string focusId()
    {
        // The placeholder lets a test compare and print the result without checking for a missing
        // focus control first.
        const Control* focus = Form::getFocusControl();
        return focus ? focus->getId() : "(none)";
    }

    // Moves the focus as the form does for TAB and the gamepad: through the focus control's parent.
    static bool shift(Container::FocusDirection direction)
    {
        // Needs a focus control that has a parent, since both are used unchecked. A test therefore
        // sets the focus, usually under ASSERT_TRUE, before it calls this.
        return Form::getFocusControl()->getParent()->shiftFocus(direction);
    }

    // A container read from the body of a "container" namespace.
    static Released<TestContainer> describe(const std::string& body)
    {
        // The body goes on lines of its own between the braces, so a row may end without a
        // newline. The name after "container" becomes the id, which is why described containers
        // answer to "box".
        root = parseProperties("container box\n{\n" + body + "\n}\n");
        Released<TestContainer> container(new TestContainer());
        // If parsing gave nothing, the container is initialized without properties, and the checks
        // in the test fail instead of this line crashing.
        container->initialize("Container", nullptr, root ? root->getNextNamespace() : nullptr);
        return container;
    }

    // Keeps the parsed description alive after describe returns. The next call replaces it and
    // frees the one before, so pointers into the properties must not be kept across calls.
    static std::unique_ptr<Properties> root;
};

std::unique_ptr<Properties> ContainerTest::root;

TEST_F(ContainerTest, AdoptedChildrenGetDefaultZAndFocusIndexes)
{
    Released<TestContainer> parent(new TestContainer());
    std::vector<TestControl*> children;
    for (int i = 0; i < 3; ++i)
        children.push_back(adopt(parent.get(), new TestControl()));
    TestControl* fourth = new TestControl();
    // An index set before adding is kept. The fifth child then continues from it with 10 + 1 = 11,
    // while the z indexes go on counting 3, 4 unaffected.
    fourth->setFocusIndex(10);
    children.push_back(adopt(parent.get(), fourth));
    children.push_back(adopt(parent.get(), new TestControl()));

    const int zIndexes[] = {0, 1, 2, 3, 4};
    const int focusIndexes[] = {1, 2, 3, 10, 11};
    for (size_t i = 0; i < children.size(); ++i)
    {
        EXPECT_EQ(children[i]->getZIndex(), zIndexes[i]) << i;
        EXPECT_EQ(children[i]->getFocusIndex(), focusIndexes[i]) << i;
        EXPECT_EQ(children[i]->getParent(), parent.get());
    }

    // A present child: its index, nothing else.
    EXPECT_EQ(parent->addControl(children[1]), 1u);
    EXPECT_EQ(parent->getControlCount(), 5u);
    // Adding a child again takes no second reference. If it did, the count would be 2 here and the
    // child would outlive its parent.
    EXPECT_EQ(children[1]->getRefCount(), 1u);
    // The index equal to the count is the first invalid one and gives null.
    EXPECT_EQ(parent->getControl(5u), nullptr);
    EXPECT_EQ(parent->getControl(4u), children[4]);
}

TEST_F(ContainerTest, MovedChildStaysAliveWhenTheOldContainerHeldTheOnlyReference)
{
    Released<TestContainer> from(new TestContainer());
    Released<TestContainer> to(new TestContainer());
    bool destroyed = false;
    TestControl* child = adopt(from.get(), new TestControl());
    // The control reports its destruction through this pointer, so the flag has to outlive it.
    child->destroyed = &destroyed;
    from->setActiveControl(child);

    // The new container has to take its reference before the old one drops its own. In the other
    // order the count would reach zero in between and the child would be destroyed halfway through
    // the move.
    EXPECT_EQ(to->addControl(child), 0u);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(child->getRefCount(), 1u);
    EXPECT_EQ(child->getParent(), to.get());
    EXPECT_EQ(from->getControlCount(), 0u);
    // The child was made active above, so the old container must also clear that slot, or it would
    // point to a control it no longer holds.
    EXPECT_EQ(from->getActiveControl(), nullptr);
    // Destroying the new container must destroy the child too, which shows that the move left no
    // extra reference behind.
    to.reset();
    EXPECT_TRUE(destroyed);
}

TEST_F(ContainerTest, ZIndexOrdersChildrenOnlyUnderTheAbsoluteLayout)
{
    for (const Layout::Type type : {Layout::LAYOUT_ABSOLUTE, Layout::LAYOUT_VERTICAL, Layout::LAYOUT_FLOW})
    {
        SCOPED_TRACE(type);
        Released<TestContainer> parent(new TestContainer());
        parent->setLayout(type);
        TestControl* a = adopt(parent.get(), new TestControl());
        TestControl* b = adopt(parent.get(), new TestControl());
        TestControl* c = adopt(parent.get(), new TestControl());
        // The change comes after the child was added, so under the absolute layout the setter
        // itself has to reorder the siblings. The defaults of a and b are 0 and 1, hence c, a, b;
        // the other layouts keep the order of adding.
        c->setZIndex(-5);
        const Controls expected = type == Layout::LAYOUT_ABSOLUTE ? Controls{c, a, b} : Controls{a, b, c};
        EXPECT_EQ(parent->getControls(), expected);

        // A child with a lower zIndex than its elder siblings: its own index comes back.
        TestControl* d = new TestControl();
        d->setZIndex(-9);
        // -9 is below the -5 of c, so d goes to index 0 under the absolute layout. Elsewhere it is
        // appended after three siblings, at index 3.
        EXPECT_EQ(parent->addControl(d), type == Layout::LAYOUT_ABSOLUTE ? 0u : 3u);
        d->release();
    }
}

// Whatever came before (insertions out of order, z indexes changed or
// children added under another layout), an added control lands where a
// stable sort of all children by z index puts it.
TEST_F(ContainerTest, AnAddedControlLandsWhereASortOfAllChildrenPutsIt)
{
    struct Row
    {
        const char* what;
        Layout::Type before;
        // Brings the parent into the row's starting state under the layout in before. It runs
        // before the switch to the absolute layout.
        void (*build)(Container* parent);
    };
    const Row rows[] = {
        {"added in order", Layout::LAYOUT_ABSOLUTE,
         [](Container* parent) {
             adopt(parent, new TestControl());
             adopt(parent, new TestControl());
         }},
        {"one inserted ahead of lower ones", Layout::LAYOUT_ABSOLUTE,
         [](Container* parent) {
             adopt(parent, new TestControl());
             adopt(parent, new TestControl());
             // Asks for z 50 at index 0, in front of siblings with 0 and 1, so position and z
             // index disagree.
             TestControl* high = new TestControl();
             high->setZIndex(50);
             parent->insertControl(high, 0);
             high->release();
         }},
        {"one inserted in its place", Layout::LAYOUT_ABSOLUTE,
         [](Container* parent) {
             adopt(parent, new TestControl())->setZIndex(-4);
             adopt(parent, new TestControl());
             // With -4 in front and a default z index behind, -1 at index 1 fits the z order. An
             // insertion can therefore also leave the children sorted.
             TestControl* between = new TestControl();
             between->setZIndex(-1);
             parent->insertControl(between, 1);
             between->release();
         }},
        {"a z index lowered under a vertical layout", Layout::LAYOUT_VERTICAL,
         [](Container* parent) {
             adopt(parent, new TestControl());
             adopt(parent, new TestControl());
             // The vertical layout does not reorder on a z change, so the children stand as 0, 1,
             // -5 when the layout is switched later.
             adopt(parent, new TestControl())->setZIndex(-5);
         }},
        {"a high one added first under a flow layout", Layout::LAYOUT_FLOW,
         [](Container* parent) {
             // The flow layout keeps the order of adding, so 50 stays ahead of the default z index
             // of the next child.
             adopt(parent, new TestControl())->setZIndex(50);
             adopt(parent, new TestControl());
         }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        Released<TestContainer> parent(new TestContainer());
        parent->setLayout(row.before);
        row.build(parent.get());
        // The additions under test come after this switch, because the z index decides the
        // position only under the absolute layout.
        parent->setLayout(Layout::LAYOUT_ABSOLUTE);
        // -1 is the z index of a control that has none set, so the first round tests the default
        // and the second an explicit 3. The second control goes into the tree the first one left
        // behind.
        for (const int z : {-1, 3})
        {
            TestControl* added = new TestControl();
            if (z != -1)
                added->setZIndex(z);
            // Copied before the addition, so that the expected order is worked out from the
            // siblings alone and not from the result being checked.
            Controls expected = parent->getControls();
            const unsigned int index = parent->addControl(added);
            // The parent holds its own reference by now, so the pointer stays good for the
            // comparisons below.
            added->release();
            // Its z index is given as it is added.
            expected.push_back(added);
            // Stability matters for equal z indexes: the new control was pushed last, so it must
            // end up behind siblings with the same value, and those keep their order.
            std::stable_sort(expected.begin(), expected.end(),
                             [](const Control* a, const Control* b) { return a->getZIndex() < b->getZIndex(); });
            EXPECT_EQ(parent->getControls(), expected);
            // An assertion that stops the test, because a refused addition returns UINT_MAX and
            // the next line would read outside the vector.
            ASSERT_LT(index, expected.size());
            EXPECT_EQ(expected[index], added);
        }
    }
}

// An added control without a focus index takes the one after the largest
// its siblings have at that moment, however they came by theirs.
TEST_F(ContainerTest, AnAddedControlTakesTheFocusIndexAfterTheLargestOfItsSiblingsNow)
{
    struct Row
    {
        const char* what;
        // Changes the siblings after their indexes are 1, 5 and 6. The second argument is the
        // child with 6.
        void (*change)(Container* parent, TestControl* largest);
    };
    const Row rows[] = {
        {"nothing changed", [](Container*, TestControl*) {}},
        {"the largest removed", [](Container* parent, TestControl* largest) { parent->removeControl(largest); }},
        {"the largest lowered", [](Container*, TestControl* largest) { largest->setFocusIndex(2); }},
        {"another raised", [](Container* parent, TestControl*) { parent->getControl(0u)->setFocusIndex(40); }},
        {"every one removed",
         [](Container* parent, TestControl*) {
             // Removing index 0 moves the rest down, so the loop empties the container without
             // tracking positions. The next child then starts over at focus index 1.
             while (parent->getControlCount() > 0)
                 parent->removeControl(0u);
         }},
        {"a higher one inserted",
         [](Container* parent, TestControl*) {
             TestControl* inserted = new TestControl();
             inserted->setFocusIndex(70);
             parent->insertControl(inserted, 0);
             inserted->release();
         }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        Released<TestContainer> parent(new TestContainer());
        adopt(parent.get(), new TestControl());
        // Raising the second child to 5 after it was added makes the third one get 6, which leaves
        // a gap between 1 and 5.
        adopt(parent.get(), new TestControl())->setFocusIndex(5);
        TestControl* largest = adopt(parent.get(), new TestControl());
        ASSERT_EQ(largest->getFocusIndex(), 6);
        // Some rows remove the largest child, and the parent held the one reference to it. The
        // pointer must not be used after this call.
        row.change(parent.get(), largest);
        // Starting at 0 covers the emptied container, where the result is 1. The other rows expect
        // 7 when nothing changed, 6 after the removal or the lowering to 2, 41 after the raise to
        // 40 and 71 after the insertion of 70.
        int expected = 0;
        for (const Control* child : parent->getControls())
            expected = std::max(expected, child->getFocusIndex());
        EXPECT_EQ(adopt(parent.get(), new TestControl())->getFocusIndex(), expected + 1);
    }
}

// 20,000 controls added one by one (seconds when each add sorted all
// children): each comes last with the next z and focus index.
TEST_F(ContainerTest, ManyControlsAddedOneByOneEachComeLast)
{
    const unsigned int count = 20000;
    Released<TestContainer> parent(new TestContainer());
    for (unsigned int i = 0; i < count; ++i)
    {
        TestControl* control = new TestControl();
        ASSERT_EQ(parent->addControl(control), i);
        // Gives up the creator's reference; the checks below read the control through the one the
        // parent holds.
        control->release();
        EXPECT_EQ(control->getZIndex(), static_cast<int>(i));
        EXPECT_EQ(control->getFocusIndex(), static_cast<int>(i + 1));
    }
}

TEST_F(ContainerTest, ControlsAreFoundByIdDepthFirstAndRemovedByIdOnlyAmongChildren)
{
    Released<TestContainer> parent(new TestContainer());
    TestContainer* inner = adopt(parent.get(), new TestContainer());
    TestControl* grandchild = adopt(inner, new TestControl());
    grandchild->setId("a");
    TestControl* later = adopt(parent.get(), new TestControl());
    later->setId("a");

    // Two controls have the id "a". The search goes through inner's subtree before it reaches the
    // next sibling, so the grandchild is found and not the direct child.
    EXPECT_EQ(parent->getControl("a"), grandchild);
    EXPECT_EQ(parent->getControl("b"), nullptr);
    EXPECT_EQ(parent->getControl(static_cast<const char*>(nullptr)), nullptr);

    inner->setId("inner");
    // Removal by id looks at direct children, so the later control goes and the grandchild with
    // the same id stays, as the count of inner shows below.
    parent->removeControl("a");
    EXPECT_EQ(parent->getControls(), (Controls{inner}));
    EXPECT_EQ(inner->getControlCount(), 1u);
    parent->removeControl("A");
    // The cast chooses the overload that takes an id. A bare nullptr would fit the one that takes
    // a control just as well and would not compile.
    parent->removeControl(static_cast<const char*>(nullptr));
    // The grandchild's parent is inner, so asking the outer container to remove it changes
    // nothing.
    parent->removeControl(grandchild);
    EXPECT_EQ(parent->getControlCount(), 1u);
    parent->removeControl("inner");
    EXPECT_EQ(parent->getControlCount(), 0u);
}

TEST_F(ContainerTest, RemovedChildLeavesTheFormAndTheActiveSlot)
{
    Released<TestForm> form(new TestForm());
    TestContainer* panel = adopt(form.get(), new TestContainer());
    TestControl* child = focusable(panel, "child", 1);
    ASSERT_TRUE(child->setFocus());
    child->setState(Control::HOVER);
    panel->setActiveControl(child);
    // Released takes over one reference, so it needs one of its own next to the container's.
    // Without this the removal would destroy the child and the checks below would read freed
    // memory.
    child->addRef();
    Released<TestControl> held(child);

    // The u suffix picks the overload that takes an index, since a plain 0 could also be a null
    // pointer.
    panel->removeControl(0u);
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(panel->getActiveControl(), nullptr);
    EXPECT_EQ(Form::getFocusControl(), nullptr);
    // The hover state set above must not survive the removal, as must neither the focus nor the
    // active slot.
    EXPECT_EQ(child->getState(), Control::NORMAL);
    // What is left is the reference in held, so the container has given up its own.
    EXPECT_EQ(child->getRefCount(), 1u);
}

TEST_F(ContainerTest, RefusedAndOutOfRangeChangesLeaveTheTreeAlone)
{
    struct Row
    {
        const char* what;
        // Gets a tree in which outer holds a, b and inner, in this order, at indexes 0 to 2.
        std::function<void(TestContainer* outer, TestContainer* inner, TestControl* a, TestControl* b)> act;
        std::vector<std::string> errors;
        // False when the action takes a away from outer on purpose, so the checks of the original
        // places are left out.
        bool outerHoldsAB;
    };
    const Row rows[] = {
        {"insert past the end appends",
         [](TestContainer* outer, TestContainer*, TestControl*, TestControl*) {
             TestControl* c = new TestControl();
             outer->insertControl(c, 99);
             EXPECT_EQ(outer->getControl(3u), c);
             // An insertion gives no default z index, unlike addControl, so the control still has
             // the -1 of one that was not set.
             EXPECT_EQ(c->getZIndex(), -1);
             c->release();
         },
         {},
         true},
        {"insert of a child keeps its place",
         [](TestContainer* outer, TestContainer*, TestControl* a, TestControl*) {
             // A present child is not moved to the index asked for: a stays at 0, which the shared
             // checks confirm.
             outer->insertControl(a, 2);
             EXPECT_EQ(outer->getControlCount(), 3u);
         },
         {},
         true},
        {"remove past the end",
         [](TestContainer* outer, TestContainer*, TestControl*, TestControl*) { outer->removeControl(99u); },
         {},
         true},
        {"remove at the count",
         [](TestContainer* outer, TestContainer*, TestControl*, TestControl*) { outer->removeControl(3u); },
         {},
         true},
        {"add an ancestor",
         [](TestContainer* outer, TestContainer* inner, TestControl*, TestControl*) {
             // A refused addition returns UINT_MAX, because 0 is a valid index for a child.
             EXPECT_EQ(inner->addControl(outer), UINT_MAX);
         },
         {"addControl -- Container 'inner' cannot hold control 'outer', which is itself or one of its ancestors."},
         true},
        {"insert an ancestor",
         [](TestContainer* outer, TestContainer* inner, TestControl*, TestControl*) { inner->insertControl(outer, 0); },
         {"insertControl -- Container 'inner' cannot hold control 'outer', which is itself or one of its ancestors."},
         true},
        {"add itself",
         [](TestContainer* outer, TestContainer*, TestControl*, TestControl*) {
             EXPECT_EQ(outer->addControl(outer), UINT_MAX);
         },
         {"addControl -- Container 'outer' cannot hold control 'outer', which is itself or one of its ancestors."},
         true},
        {"add null",
         [](TestContainer* outer, TestContainer*, TestControl*, TestControl*) {
             EXPECT_EQ(outer->addControl(nullptr), UINT_MAX);
         },
         {"addControl -- Container 'outer' cannot hold a null control."},
         true},
        {"insert moves a child in from another container",
         [](TestContainer*, TestContainer* inner, TestControl* a, TestControl*) {
             // An insertion takes the child out of its old parent as addControl does, and the
             // count of 1 shows that the old reference was given up.
             inner->insertControl(a, 0);
             EXPECT_EQ(inner->getControl(0u), a);
             EXPECT_EQ(a->getParent(), inner);
             EXPECT_EQ(a->getRefCount(), 1u);
         },
         {},
         false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        Released<TestContainer> outer(new TestContainer());
        outer->setId("outer");
        TestControl* a = adopt(outer.get(), new TestControl());
        TestControl* b = adopt(outer.get(), new TestControl());
        TestContainer* inner = adopt(outer.get(), new TestContainer());
        inner->setId("inner");
        // Created after the tree is built, so it collects messages of the action and of the walks,
        // not of the setup.
        LogCapture log;
        row.act(outer.get(), inner, a, b);
        // Compares the whole list, so a row with no errors listed also fails when an unexpected
        // one is logged.
        EXPECT_EQ(log.errors(), row.errors);
        EXPECT_EQ(outer->getParent(), nullptr);
        if (row.outerHoldsAB)
        {
            EXPECT_EQ(outer->getControl(0u), a);
            EXPECT_EQ(a->getParent(), outer.get());
            EXPECT_EQ(b->getParent(), outer.get());
        }
        // The walks end: a refused cycle would recurse without end here.
        outer->update(0.0f);
        outer->updateLayout(Vector2::zero());
        outer->draw(nullptr, Rectangle(0, 0, 100, 100));
    }
}

TEST_F(ContainerTest, ChildrenMayChangeTheTreeWhileTheContainerWalksThem)
{
    struct Row
    {
        const char* what;
        // Names the hook that the row's walk reaches, so that one body can serve update, layout
        // and draw.
        std::function<void()> Saboteur::*hook;
        std::function<void(TestContainer*)> walk;
    };
    const Row rows[] = {
        {"update", &Saboteur::onUpdate, [](TestContainer* c) { c->update(0.0f); }},
        {"layout", &Saboteur::onMeasure, [](TestContainer* c) { c->updateLayout(Vector2::zero()); }},
        {"draw", &Saboteur::onDraw, [](TestContainer* c) { c->draw(nullptr, Rectangle(0, 0, 800, 600)); }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        Released<TestContainer> parent(new TestContainer());
        parent->setBounds(Rectangle(0, 0, 100, 100));
        Saboteur* first = adopt(parent.get(), new Saboteur());
        first->setSize(10, 10);
        bool victimGone = false;
        TestControl* victim = adopt(parent.get(), new TestControl());
        victim->destroyed = &victimGone;
        victim->setSize(10, 10);
        // Settles the layout before the hook is set, so that the action runs during the walk under
        // test and not here.
        parent->updateLayout(Vector2::zero());
        parent->updateLayout(Vector2::zero());
        // The passes above left the control up to date. Marking it dirty makes the layout row
        // measure it again, which is what runs its hook.
        first->setDirty(1);
        bool fired = false;
        (first->*row.hook) = [&] {
            // The action must happen once: a walk may reach the control again, and a second run
            // would use the victim after its removal and add another child.
            if (fired)
                return;
            fired = true;
            // Removes a sibling the walk has not reached yet, then the control being visited, then
            // adds a new one. Of two children none remain, which leaves the count of 1 checked
            // below.
            parent->removeControl(victim);
            parent->removeControl(first);
            adopt(parent.get(), new TestControl());
        };
        // The running action is stored inside this control. Without the extra reference its
        // removal could destroy the function while it is still executing.
        first->addRef();
        Released<Saboteur> keepFirst(first);

        row.walk(parent.get());
        EXPECT_TRUE(fired);
        // The removed sibling lived through the walk, was skipped, and went at its end.
        EXPECT_TRUE(victimGone);
        EXPECT_EQ(parent->getControlCount(), 1u);
        EXPECT_EQ(first->getParent(), nullptr);
    }
}

TEST_F(ContainerTest, HiddenChildKeepsItsSlotAndFocusIndexButIsNotLaidOut)
{
    Released<TestContainer> parent(new TestContainer());
    parent->setLayout(Layout::LAYOUT_VERTICAL);
    parent->setBounds(Rectangle(0, 0, 100, 100));
    TestControl* a = adopt(parent.get(), new TestControl());
    TestControl* hidden = adopt(parent.get(), new TestControl());
    TestControl* c = adopt(parent.get(), new TestControl());
    for (TestControl* control : {a, hidden, c})
        control->setSize(10, 10);
    // Hidden after it was added, so it already has its place at index 1 and its focus index of 2.
    hidden->setVisible(false);
    parent->updateLayout(Vector2::zero());
    parent->updateLayout(Vector2::zero());

    // The hidden child is not measured in either pass.
    EXPECT_EQ(hidden->measureCount, 0);
    EXPECT_EQ(parent->getControl(1u), hidden);
    EXPECT_EQ(hidden->getFocusIndex(), 2);
    // The third child follows directly below the first, which is 10 high. Had the hidden one
    // counted, it would be at 20.
    EXPECT_EQ(c->getY(), 10.0f);
}

TEST_F(ContainerTest, AutoSizedContainerHoldsEachVisibleChildWithItsOwnSize)
{
    // Without a style margins, borders and paddings are 0, and a test control's content asks for no size. Each
    // row's child sits beside one at 10, 20 sized 30 x 40.
    struct Row
    {
        const char* what;
        // Changes the row's child; its sibling alone would make the container 40 x 60, from 10 +
        // 30 and 20 + 40.
        std::function<void(TestControl*)> set;
        Rectangle container;
        Rectangle child;
    };
    const Row rows[] = {
        {"at pixels, reaching past the other", [](TestControl* c) { c->setBounds(Rectangle(5, 50, 60, 10)); },
         Rectangle(0, 0, 65, 60), Rectangle(5, 50, 60, 10)},
        {"at half the width: the container twice its width",
         [](TestControl* c) {
             // The container's width W must satisfy W = 0.5 W + 50, which gives 100, and the child
             // then starts at 50. The height stays at the sibling's 60.
             c->setSize(50, 10);
             c->setX(0.5f, true);
         },
         Rectangle(0, 0, 100, 60), Rectangle(50, 0, 50, 10)},
        {"at the whole width: outside on purpose, not counted",
         [](TestControl* c) {
             // The child starts where the container ends, so no width could hold it. The sibling
             // alone decides on 40, and the child lies at 40, outside.
             c->setSize(50, 10);
             c->setX(1.0f, true);
         },
         Rectangle(0, 0, 40, 60), Rectangle(40, 0, 50, 10)},
        {"aligned bottom right, larger than the other",
         [](TestControl* c) {
             // An aligned child counts with its size alone: the larger of 40 and 70, and of 60 and
             // 90. It then fills the container, so bottom right is the same as 0, 0.
             c->setSize(70, 90);
             c->setAlignment(Control::ALIGN_BOTTOM_RIGHT);
         },
         Rectangle(0, 0, 70, 90), Rectangle(0, 0, 70, 90)},
        {"a fraction of it, its content asking for nothing: it takes its fraction of the other's room",
         [](TestControl* c) {
             // A size relative to the container cannot also determine it, so the sibling sets 40 x
             // 60 and the child gets 0.5 * 40 = 20 by 0.9 * 60 = 54.
             c->setWidth(0.5f, true);
             c->setHeight(0.9f, true);
         },
         Rectangle(0, 0, 40, 60), Rectangle(0, 0, 20, 54)},
        {"hidden", [](TestControl* c) {
             // Large enough to show at once if it were counted. The bounds of a hidden child stay
             // as they were set.
             c->setBounds(Rectangle(0, 0, 500, 500));
             c->setVisible(false);
         },
         Rectangle(0, 0, 40, 60), Rectangle(0, 0, 500, 500)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        Released<TestContainer> parent(new TestContainer());
        // The expected sizes rest on a new container following its children in both directions, so
        // this is checked first.
        ASSERT_EQ(parent->getAutoSize(), Control::AUTO_SIZE_BOTH);
        adopt(parent.get(), new TestControl())->setBounds(Rectangle(10, 20, 30, 40));
        TestControl* child = adopt(parent.get(), new TestControl());
        row.set(child);
        // Repeats until a pass reports no change, and stops after four so that a layout that does
        // not settle fails the checks instead of hanging.
        for (int pass = 0; pass < 4 && parent->updateLayout(Vector2::zero()); ++pass)
        {
        }
        EXPECT_EQ(parent->getBounds(), row.container);
        EXPECT_EQ(child->getBounds(), row.child);
    }
}

TEST_F(ContainerTest, AChangedChildResizesItsAutoSizedAncestorsInOnePassUpToAFixedOne)
{
    Released<TestContainer> fixed(new TestContainer());
    // An explicit size ends the automatic one, so changes from below stop at this container.
    fixed->setSize(300, 300);
    TestContainer* middle = adopt(fixed.get(), new TestContainer());
    TestContainer* inner = adopt(middle, new TestContainer());
    TestControl* leaf = adopt(inner, new TestControl());
    inner->setPosition(5, 5);
    // Leaves nothing pending, so that the next pass does work caused by the leaf's change and by
    // nothing else.
    while (fixed->updateLayout(Vector2::zero()))
    {
    }

    // Taken after the tree has settled, to compare with the count after the change.
    const int fixedMeasures = fixed->measureCount;
    leaf->setSize(50, 40);
    EXPECT_TRUE(fixed->updateLayout(Vector2::zero()));
    // The fixed one is not measured again: its size does not follow its children.
    EXPECT_EQ(fixed->measureCount, fixedMeasures);
    EXPECT_EQ(inner->getAbsoluteBounds(), Rectangle(5, 5, 50, 40));
    // The inner container lies at 5, 5 in this one and measures 50 x 40, so the middle one needs 5
    // + 50 = 55 by 5 + 40 = 45.
    EXPECT_EQ(middle->getAbsoluteBounds(), Rectangle(0, 0, 55, 45));
    EXPECT_EQ(fixed->getAbsoluteBounds(), Rectangle(0, 0, 300, 300));
    // The inner one was cut to the middle one's clip from before it grew: the next pass lets it out.
    EXPECT_TRUE(fixed->updateLayout(Vector2::zero()));
    EXPECT_EQ(inner->absoluteClipBounds(), Rectangle(5, 5, 50, 40));
    // The third pass finds nothing to do, which shows that the layout settles.
    EXPECT_FALSE(fixed->updateLayout(Vector2::zero()));
}

TEST_F(ContainerTest, AnimationsAreFoundInChildrenDepthFirst)
{
    Released<TestContainer> parent(new TestContainer());
    TestContainer* inner = adopt(parent.get(), new TestContainer());
    TestControl* grandchild = adopt(inner, new TestControl());
    TestControl* child = adopt(parent.get(), new TestControl());
    float from = 0.0f;
    float to = 1.0f;
    Animation* deep = grandchild->createAnimationFromTo("fade", Control::ANIMATE_OPACITY, &from, &to, Curve::LINEAR, 10);
    Animation* near = child->createAnimationFromTo("slide", Control::ANIMATE_POSITION_X, &from, &to, Curve::LINEAR, 10);
    EXPECT_EQ(parent->getAnimation("fade"), deep);
    EXPECT_EQ(parent->getAnimation("slide"), near);
    EXPECT_EQ(parent->getAnimation("none"), nullptr);
    // The search goes down from the container it is called on. The animation belongs to a sibling
    // of inner, so it is not found from there.
    EXPECT_EQ(inner->getAnimation("slide"), nullptr);
}

TEST_F(ContainerTest, NextAndPreviousWalkTheTreeAndWrapAtTheTop)
{
    Released<TestForm> form(new TestForm());
    focusable(form.get(), "a", 1);
    TestContainer* k = box(form.get(), "k", 2);
    TestControl* b = focusable(k, "b", 1);
    focusable(k, "c", 2);
    focusable(form.get(), "d", 3);
    // This control and the next two are to be passed over for different reasons: hidden, disabled,
    // and a negative focus index.
    TestControl* skipped = focusable(form.get(), "hidden", 4);
    skipped->setVisible(false);
    focusable(form.get(), "disabled", 5)->setEnabled(false);
    focusable(form.get(), "excluded", -2);
    ASSERT_TRUE(b->setFocus());

    // The order is a, then b and c inside k, then d, and from there back to a. Four steps forward
    // return to b, and four steps back do the same; going back from d enters k at its last child,
    // c.
    const struct
    {
        Container::FocusDirection direction;
        const char* expected;
    } steps[] = {
        {Container::NEXT, "c"},     {Container::NEXT, "d"},     {Container::NEXT, "a"},
        {Container::NEXT, "b"},     {Container::PREVIOUS, "a"}, {Container::PREVIOUS, "d"},
        {Container::PREVIOUS, "c"}, {Container::PREVIOUS, "b"},
    };
    for (const auto& step : steps)
    {
        EXPECT_TRUE(shift(step.direction));
        EXPECT_EQ(focusId(), step.expected);
    }
    // The number names no direction, so the call reports that nothing moved.
    EXPECT_FALSE(form->shiftFocus(static_cast<Container::FocusDirection>(64)));
}

TEST_F(ContainerTest, EqualFocusIndexesAreSkippedAndATreeOfThemEndsTheMove)
{
    {
        // The first form lives in a scope of its own, so it is gone before the second one is
        // built.
        Released<TestForm> form(new TestForm());
        TestControl* a = focusable(form.get(), "a", 1);
        focusable(form.get(), "b", 1);
        focusable(form.get(), "c", 2);
        ASSERT_TRUE(a->setFocus());
        // The move looks for a higher index than the current 1, so b, which shares it, is passed
        // over and c with 2 is next.
        EXPECT_TRUE(shift(Container::NEXT));
        EXPECT_EQ(focusId(), "c");
    }
    Released<TestForm> form(new TestForm());
    TestContainer* k1 = box(form.get(), "k1", 1);
    TestContainer* k2 = box(form.get(), "k2", 1);
    TestControl* p = focusable(k1, "p", 1);
    focusable(k1, "q", 1);
    focusable(k2, "r", 1);
    focusable(k2, "s", 1);
    ASSERT_TRUE(p->setFocus());
    // Neither the children of k1 nor the two boxes offer a higher or lower index. The search has
    // to give up and return false rather than circle between them, and the focus stays on p.
    EXPECT_FALSE(shift(Container::NEXT));
    EXPECT_FALSE(shift(Container::PREVIOUS));
    EXPECT_EQ(focusId(), "p");
}

TEST_F(ContainerTest, SpatialMovesPickTheNearestFacingCandidate)
{
    Released<TestForm> form(new TestForm());
    form->setBounds(Rectangle(0, 0, 400, 300));
    // The column starts at 0, 0, so the bounds of its children can be read as form coordinates
    // when comparing them with below and beside.
    TestContainer* column = box(form.get(), "column", 1, Rectangle(0, 0, 100, 60));
    TestControl* top = focusable(column, "top", 1, Rectangle(40, 0, 20, 10));
    // Equal distance from the bottom of top: the first in child order wins.
    focusable(column, "right", 2, Rectangle(60, 30, 20, 10));
    focusable(column, "left", 3, Rectangle(20, 30, 20, 10));
    focusable(form.get(), "below", 2, Rectangle(40, 100, 20, 10));
    focusable(form.get(), "beside", 3, Rectangle(200, 0, 20, 10));
    // The spatial search compares laid-out positions, so the layout has to be settled before the
    // first move.
    form->updateLayout(Vector2::zero());
    form->updateLayout(Vector2::zero());
    ASSERT_TRUE(top->setFocus());

    EXPECT_TRUE(shift(Container::DOWN));
    EXPECT_EQ(focusId(), "right");
    // Nothing below inside the column: its parent is asked.
    EXPECT_TRUE(shift(Container::DOWN));
    EXPECT_EQ(focusId(), "below");
    EXPECT_TRUE(shift(Container::RIGHT));
    EXPECT_EQ(focusId(), "beside");
    EXPECT_TRUE(shift(Container::LEFT));
    // Left of "beside": the column container is nearest; inside it "right" faces the start point.
    EXPECT_EQ(focusId(), "right");
    EXPECT_TRUE(shift(Container::UP));
    EXPECT_EQ(focusId(), "top");
    // Nothing lies above top in the column or in the form, so the move fails and the focus stays.
    // Spatial moves do not wrap as NEXT and PREVIOUS do.
    EXPECT_FALSE(shift(Container::UP));
    EXPECT_EQ(focusId(), "top");
}

TEST_F(ContainerTest, SetFocusTriesActiveControlThenChildrenThenItself)
{
    Released<TestForm> form(new TestForm());
    TestContainer* k = box(form.get(), "k", 1);
    // Cannot take the focus, so the container has to pass over its first child when it looks for
    // one that can.
    TestControl* label = adopt(k, new TestControl());
    label->setId("label");
    TestControl* first = focusable(k, "first", 2);
    TestControl* second = focusable(k, "second", 3);

    EXPECT_TRUE(k->setFocus());
    EXPECT_EQ(focusId(), "first");
    // The focus lies inside already: true, no change.
    EXPECT_TRUE(k->setFocus());
    EXPECT_EQ(focusId(), "first");

    // Making a child active moves a focus that lies inside to it.
    k->setActiveControl(second);
    EXPECT_EQ(k->getActiveControl(), second);
    EXPECT_EQ(focusId(), "second");
    // The form is not a child of k, so the call is ignored and the active control stays.
    k->setActiveControl(form.get());
    EXPECT_EQ(k->getActiveControl(), second);

    // A control taking the focus becomes its parent's active control, which gets the focus back.
    first->setFocus();
    EXPECT_EQ(k->getActiveControl(), first);
    // Moves the focus out of k, so that the next call has to bring it back instead of finding it
    // already inside.
    TestControl* outside = focusable(form.get(), "outside", 2);
    outside->setFocus();
    EXPECT_TRUE(k->setFocus());
    EXPECT_EQ(focusId(), "first");

    // Nothing inside can take it: the container itself, when it can.
    TestContainer* empty = box(form.get(), "empty", 3);
    adopt(empty, new TestControl());
    EXPECT_FALSE(empty->setFocus());
    // Scrolling makes a container able to take the focus itself. That is the one difference
    // between the failed attempt above and the successful one below.
    empty->setScroll(Container::SCROLL_VERTICAL);
    EXPECT_TRUE(empty->setFocus());
    EXPECT_EQ(focusId(), "empty");
}

TEST_F(ContainerTest, FactoryMakesRegisteredTypesWhateverTheCase)
{
    ControlFactory* factory = ControlFactory::getInstance();
    EXPECT_EQ(ControlFactory::getInstance(), factory);
    const struct
    {
        const char* name;
        const char* type;
    } standard[] = {
        {"container", "container"}, {"Container", "container"},     {"CONTAINER", "container"},
        {"label", "label"},         {"Button", "button"},           {"checkBox", "checkBox"},
        {"RADIOBUTTON", "radioButton"}, {"textbox", "textBox"},
    };
    for (const auto& row : standard)
    {
        Released<Control> made(factory->createControl(row.name, nullptr, nullptr));
        ASSERT_NE(made, nullptr) << row.name;
        // The type comes back in the class's own spelling, whatever case was asked for, so
        // RADIOBUTTON gives radioButton.
        EXPECT_STREQ(made->getType(), row.type);
    }
    LogCapture log;
    // Forms are not made by the factory. An unknown or null name gives null without logging, which
    // the empty message list below confirms.
    EXPECT_EQ(factory->createControl("form", nullptr, nullptr), nullptr);
    EXPECT_EQ(factory->createControl(nullptr, nullptr, nullptr), nullptr);
    EXPECT_TRUE(log.messages().empty());

    EXPECT_TRUE(factory->registerCustomControl("probe", &createProbe));
    // Names are compared without regard to case, so this one is already taken, as are those of the
    // standard types below.
    EXPECT_FALSE(factory->registerCustomControl("PROBE", &createProbe));
    EXPECT_FALSE(factory->registerCustomControl("container", &createProbe));
    EXPECT_FALSE(factory->registerCustomControl("label", &createProbe));
    Released<Control> probe(factory->createControl("Probe", nullptr, nullptr));
    ASSERT_NE(probe, nullptr);
    // The type comes from the class of the control made, not from the name it was registered
    // under.
    EXPECT_STREQ(probe->getType(), "control");

    // Standard types can be unregistered as well, so this affects later callers until the factory
    // is finalized and created anew.
    factory->unregisterCustomControl("Container");
    EXPECT_EQ(factory->createControl("container", nullptr, nullptr), nullptr);
    // Ends the instance, so the pointer has to be fetched again. The new one knows the standard
    // types once more but not the probe registered above.
    ControlFactory::finalize();
    factory = ControlFactory::getInstance();
    Released<Control> again(factory->createControl("container", nullptr, nullptr));
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(factory->createControl("probe", nullptr, nullptr), nullptr);
}

TEST_F(ContainerTest, DescriptionSetsLayoutScrollingAndChildren)
{
    // Registered for this test itself, because the factory test finalizes the factory and the
    // registration would be lost.
    ControlFactory::getInstance()->registerCustomControl("probe", &createProbe);
    struct Row
    {
        const char* what;
        std::string body;
        // Runs after the description was read. Errors are compared separately, so a fallback value
        // can be told apart from a reported mistake.
        std::function<void(TestContainer*)> check;
        std::vector<std::string> errors;
    };
    const Row rows[] = {
        {"absolute by default, children sorted by zIndex",
         "probe a\n{\nzIndex = 3\n}\nprobe b\n{\nzIndex = 1\n}\nprobe c\n{\n}\nstateNormal\n{\n}\nform f\n{\n}\n"
         "margin\n{\n}\nactiveControl = c",
         [](TestContainer* box) {
             EXPECT_EQ(box->getLayout()->getType(), Layout::LAYOUT_ABSOLUTE);
             // Three, because the stateNormal, form and margin namespaces in the body do not
             // become children. An assertion that stops here, as the lines below use the children
             // by index.
             ASSERT_EQ(box->getControlCount(), 3u);
             // c had no zIndex and got the first default one.
             EXPECT_STREQ(box->getControl(0u)->getId(), "c");
             EXPECT_STREQ(box->getControl(1u)->getId(), "b");
             EXPECT_STREQ(box->getControl(2u)->getId(), "a");
             // The id is resolved once the children exist and are sorted, so c is found although
             // it was described last.
             EXPECT_EQ(box->getActiveControl(), box->getControl(0u));
             EXPECT_EQ(box->getScroll(), Container::SCROLL_NONE);
             EXPECT_FALSE(box->canFocus());
         },
         {}},
        {"layout key keeps the order",
         "layout = layout_flow\nprobe a\n{\nzIndex = 3\n}\nprobe b\n{\nzIndex = 1\n}\nactiveControl = nobody",
         [](TestContainer* box) {
             // Layout names are read whatever their case. Scroll names are not: the row with
             // scroll_vertical gets no scrolling and an error.
             EXPECT_EQ(box->getLayout()->getType(), Layout::LAYOUT_FLOW);
             // A flow layout keeps the order of the description, although a has the higher zIndex.
             EXPECT_STREQ(box->getControl(0u)->getId(), "a");
             EXPECT_EQ(box->getActiveControl(), nullptr);
         },
         {}},
        {"layout namespace wins over the key",
         "layout = LAYOUT_FLOW\nlayout\n{\ntype = LAYOUT_VERTICAL\nspacing = 6\n}",
         [](TestContainer* box) {
             // Stops on a wrong type, since the cast on the next line is valid only for a vertical
             // layout.
             ASSERT_EQ(box->getLayout()->getType(), Layout::LAYOUT_VERTICAL);
             EXPECT_EQ(static_cast<gameplay::VerticalLayout*>(box->getLayout())->getSpacing(), 6);
         },
         {}},
        {"flow spacing from the namespace",
         "layout\n{\ntype = LAYOUT_FLOW\nhorizontalSpacing = 2\nverticalSpacing = 5\n}",
         [](TestContainer* box) {
             const auto* flow = static_cast<gameplay::FlowLayout*>(box->getLayout());
             EXPECT_EQ(flow->getHorizontalSpacing(), 2);
             EXPECT_EQ(flow->getVerticalSpacing(), 5);
         },
         {}},
        {"unknown layout name", "layout = LAYOUT_GRID",
         [](TestContainer* box) { EXPECT_EQ(box->getLayout()->getType(), Layout::LAYOUT_ABSOLUTE); },
         {}},
        {"scroll keys",
         "scroll = SCROLL_BOTH\nscrollBarsAutoHide = true\nscrollWheelRequiresFocus = true\n"
         "scrollingFriction = 2.5\nscrollWheelSpeed = 120",
         [](TestContainer* box) {
             EXPECT_EQ(box->getScroll(), Container::SCROLL_BOTH);
             EXPECT_TRUE(box->canFocus());
             EXPECT_TRUE(box->isScrollBarsAutoHide());
             // Bars that hide themselves start out invisible; without the key they start at 1, as
             // the row with the defaults shows.
             EXPECT_EQ(box->scrollBarOpacity(), 0.0f);
             EXPECT_TRUE(box->getScrollWheelRequiresFocus());
             EXPECT_EQ(box->getScrollingFriction(), 2.5f);
             EXPECT_EQ(box->getScrollWheelSpeed(), 120.0f);
         },
         {}},
        {"scroll defaults",
         "scroll = SCROLL_HORIZONTAL",
         [](TestContainer* box) {
             EXPECT_EQ(box->getScroll(), Container::SCROLL_HORIZONTAL);
             EXPECT_EQ(box->scrollBarOpacity(), 1.0f);
             EXPECT_EQ(box->getScrollingFriction(), 1.0f);
             EXPECT_EQ(box->getScrollWheelSpeed(), 400.0f);
         },
         {}},
        {"unknown scroll name", "scroll = scroll_vertical",
         [](TestContainer* box) { EXPECT_EQ(box->getScroll(), Container::SCROLL_NONE); },
         {"getScroll -- Failed to get corresponding scroll state for unsupported value 'scroll_vertical'."}},
        {"nested containers",
         "container inner\n{\nlayout = LAYOUT_VERTICAL\nprobe deep\n{\n}\n}",
         [](TestContainer* box) {
             ASSERT_EQ(box->getControlCount(), 1u);
             const Control* inner = box->getControl("inner");
             ASSERT_NE(inner, nullptr);
             EXPECT_TRUE(inner->isContainer());
             // The search from the outer container reaches the grandchild, whose parent must be
             // the nested container and not the outer one.
             EXPECT_EQ(box->getControl("deep")->getParent(), inner);
         },
         {}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // Set up before the description is read, because the errors a row expects are logged while
        // reading.
        LogCapture log;
        Released<TestContainer> box = describe(row.body);
        EXPECT_STREQ(box->getId(), "box");
        row.check(box.get());
        EXPECT_EQ(log.errors(), row.errors);
    }
}

TEST_F(ContainerTest, CreatedContainerHasItsIdLayoutAndStyle)
{
    Released<Container> made(Container::create(nullptr, nullptr, Layout::LAYOUT_VERTICAL));
    // A null id becomes an empty string, so callers can compare the id without a null check.
    EXPECT_STREQ(made->getId(), "");
    EXPECT_EQ(made->getLayout()->getType(), Layout::LAYOUT_VERTICAL);
    // Created without a style, the container still gets one, unlike the test containers that are
    // initialized with null.
    EXPECT_NE(made->getStyle(), nullptr);
    EXPECT_FALSE(made->isForm());
    EXPECT_TRUE(made->isContainer());
    Released<Container> named(Container::create("panel", nullptr));
    EXPECT_STREQ(named->getId(), "panel");
    EXPECT_EQ(named->getLayout()->getType(), Layout::LAYOUT_ABSOLUTE);
    // A null name means no scrolling, as does one that is not recognized.
    EXPECT_EQ(Container::getScroll(nullptr), Container::SCROLL_NONE);
    EXPECT_EQ(Container::getScroll("SCROLL_VERTICAL"), Container::SCROLL_VERTICAL);
}

}
