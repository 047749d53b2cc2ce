/*
 * Drives controls directly through calls such as setFocus(), setEnabled() and notifyListeners(),
 * then compares what each receiver heard. Listeners write into one string log, the control's hook
 * keeps its own event list, and a recorder collects the script calls of the running game, so the
 * order between the three can be checked. Log entries hold the number of the event: 1 is PRESS, 2
 * RELEASE, 4 CLICK, 512 FOCUS_GAINED and 1024 FOCUS_LOST. Tests of state changes clear the dirty
 * bits first and then expect exactly 2, the bit for a changed state.
 */
#include "ui/Control.h"
#include "ui/Form.h"

#include "ScriptCallRecorder.h"
#include "TestControls.h"
#include "TestGame.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// How a control tells its own hook, its listeners and its scripts what
// happens to it, and how focus and enabling move. No theme: these controls
// have no style.

using gameplay::Control;
using gameplay::Form;
using gameplay::test::adopt;
using gameplay::test::Released;
using gameplay::test::ScriptCallRecorder;
using gameplay::test::TestContainer;
using gameplay::test::TestControl;
using EventType = gameplay::Control::Listener::EventType;
using Events = std::vector<EventType>;
using Strings = std::vector<std::string>;

namespace
{

// Writes what it hears into a shared log, then runs an optional action.
class LoggingListener : public Control::Listener
{
public:
    // Keeps only the pointer to the log, so the log must outlive the listener. Several listeners
    // can share one log, which is how their order is compared.
    LoggingListener(const std::string& name, Strings* log) : name(name), log(log) {}

    void controlEvent(Control*, EventType evt) override
    {
        // Logged before the action runs, so whatever the action adds comes after this entry. A
        // CLICK heard by a listener named "b" gives "b 4".
        log->push_back(name + " " + std::to_string(evt));
        if (action)
            action();
    }

    std::string name;
    Strings* log;
    // Empty by default, which tests as false and skips the call. Tests use it to change the
    // control from inside a notification.
    std::function<void()> action;
};

class ControlEventsTest : public gameplay::test::GameFixture
{
protected:
    void SetUp() override
    {
        // A failed run() leaves SetUp here with scripts still null; gtest then skips the test
        // body, and the reset in TearDown does no harm.
        ASSERT_EQ(run(), 0);
        scripts.reset(new ScriptCallRecorder(game->getScriptController()));
    }

    // gtest calls this before it destroys the fixture, so the recorder goes while the base fixture
    // is still whole.
    void TearDown() override { scripts.reset(); }

    // The names of the script functions called so far.
    Strings scriptFunctions() const
    {
        Strings names;
        for (const ScriptCallRecorder::Call& call : scripts->calls())
            names.push_back(call.function);
        return names;
    }

    std::unique_ptr<ScriptCallRecorder> scripts;
    // Starts empty in each test, because gtest builds a new fixture object for each one.
    Strings log;
};

// Flags without a registering bit, 0 among them, are accepted without error but leave the control
// with no registry at all. The row with two focus flags shows that combining them changes nothing.
TEST_F(ControlEventsTest, OnlyThePressToTextChangedBitsRegisterListeners)
{
    struct Row
    {
        int flags;
        bool registers;
    };
    const Row rows[] = {
        {Control::Listener::PRESS, true},
        {Control::Listener::TEXT_CHANGED, true},
        {Control::Listener::MIDDLE_CLICK, false},
        {Control::Listener::RIGHT_CLICK, false},
        {Control::Listener::FOCUS_GAINED, false},
        {Control::Listener::FOCUS_LOST | Control::Listener::FOCUS_GAINED, false},
        {0, false},
    };
    for (const Row& row : rows)
    {
        Released<TestControl> control(new TestControl());
        LoggingListener listener("l", &log);
        control->addListener(&listener, row.flags);
        EXPECT_EQ(control->hasListenerRegistry(), row.registers) << row.flags;
    }
}

TEST_F(ControlEventsTest, FocusEventsReachTheHookAndScriptsButNoListener)
{
    Released<TestControl> control(new TestControl());
    control->setCanFocus(true);
    control->addScriptCallback("controlEvent", "onControl");
    LoggingListener listener("l", &log);
    control->addListener(&listener, Control::Listener::FOCUS_GAINED);
    // Makes sure the empty log below comes from the listener never having been registered.
    ASSERT_FALSE(control->hasListenerRegistry());

    ASSERT_TRUE(control->setFocus());
    EXPECT_EQ(control->hookEvents, Events{Control::Listener::FOCUS_GAINED});
    EXPECT_EQ(log, Strings{});
    ASSERT_EQ(scripts->calls().size(), 1u);
    EXPECT_EQ(scripts->calls()[0].function, "onControl");
    // The control, then the event by name.
    ASSERT_EQ(scripts->calls()[0].arguments.size(), 2u);
    EXPECT_EQ(scripts->calls()[0].arguments[1], "FOCUS_GAINED");
}

// Each call with PRESS | CLICK makes one entry per bit, so two calls make four. One PRESS
// therefore logs "l 1" twice and one CLICK "l 4" twice, while RELEASE, sent between them, leaves
// no "l 2" because its bit was not asked for.
TEST_F(ControlEventsTest, ListenerAddedTwiceHearsTwiceAndOneRemovalTakesAllFour)
{
    Released<TestControl> control(new TestControl());
    LoggingListener listener("l", &log);
    control->addListener(&listener, Control::Listener::PRESS | Control::Listener::CLICK);
    control->addListener(&listener, Control::Listener::PRESS | Control::Listener::CLICK);

    for (EventType evt : {Control::Listener::PRESS, Control::Listener::RELEASE, Control::Listener::CLICK})
        control->notifyListeners(evt);
    EXPECT_EQ(log, (Strings{"l 1", "l 1", "l 4", "l 4"}));

    log.clear();
    control->removeListener(&listener);
    EXPECT_FALSE(control->hasListenerRegistry());
    // Notifying must also work with no registry left, and log nothing.
    control->notifyListeners(Control::Listener::PRESS);
    control->notifyListeners(Control::Listener::CLICK);
    EXPECT_EQ(log, Strings{});
}

TEST_F(ControlEventsTest, RegistryGoesWithTheLastListenerAndComesBackWithTheNext)
{
    Released<TestControl> control(new TestControl());
    LoggingListener a("a", &log);
    LoggingListener b("b", &log);

    control->removeListener(&a); // no registry yet
    // Removing null is tried both without a registry and, further down, with one; in neither case
    // may it change anything.
    control->removeListener(nullptr);
    EXPECT_FALSE(control->hasListenerRegistry());

    control->addListener(&a, Control::Listener::PRESS);
    control->addListener(&b, Control::Listener::VALUE_CHANGED);
    // The listener for VALUE_CHANGED still holds the registry, so it stays although no PRESS
    // listener is left.
    control->removeListener(&a);
    EXPECT_TRUE(control->hasListenerRegistry());
    control->removeListener(nullptr);
    EXPECT_TRUE(control->hasListenerRegistry());
    control->removeListener(&b);
    EXPECT_FALSE(control->hasListenerRegistry());

    control->addListener(&b, Control::Listener::PRESS);
    EXPECT_TRUE(control->hasListenerRegistry());
    control->notifyListeners(Control::Listener::PRESS);
    EXPECT_EQ(log, Strings{"b 1"});
}

TEST_F(ControlEventsTest, NotificationGoesToTheHookThenListenersInOrderThenScripts)
{
    Released<TestControl> control(new TestControl());
    control->addScriptCallback("controlEvent", "first");
    control->addScriptCallback("controlEvent", "second");
    // Logs how many script calls were recorded by the time the hook runs. The count 0 here and
    // again in the action of a shows that the scripts come after both.
    control->onHook = [this](EventType) { log.push_back("hook, scripts " + std::to_string(scripts->calls().size())); };
    LoggingListener a("a", &log);
    LoggingListener b("b", &log);
    a.action = [this] { log.push_back("scripts " + std::to_string(scripts->calls().size())); };
    // b goes in before a, so the expected order "b 4", "a 4" can only come from the order of
    // adding, not from names or declarations.
    control->addListener(&b, Control::Listener::CLICK);
    control->addListener(&a, Control::Listener::CLICK);

    control->notifyListeners(Control::Listener::CLICK);
    EXPECT_EQ(log, (Strings{"hook, scripts 0", "b 4", "a 4", "scripts 0"}));
    EXPECT_EQ(scriptFunctions(), (Strings{"first", "second"}));
}

// Listeners that change the registry while it is being walked: the walk uses
// the list as it was when the notification began.
TEST_F(ControlEventsTest, ListenersMayChangeTheRegistryDuringANotification)
{
    Released<TestControl> control(new TestControl());
    LoggingListener a("a", &log);
    LoggingListener b("b", &log);
    LoggingListener c("c", &log);
    LoggingListener d("d", &log);
    // In the first round the list is a, b, c. The action of a takes out a and c and adds d; b is
    // still registered and gets its turn, c is passed over and d is not in the list being walked.
    // The registry then holds b and d, which is what the second round hears.
    a.action = [&] {
        control->removeListener(&a);
        control->removeListener(&c);
        control->addListener(&d, Control::Listener::PRESS);
    };
    for (LoggingListener* listener : {&a, &b, &c})
        control->addListener(listener, Control::Listener::PRESS);

    control->notifyListeners(Control::Listener::PRESS);
    // c was removed before its turn, so it does not hear it (it may be gone); d waits for the next.
    EXPECT_EQ(log, (Strings{"a 1", "b 1"}));
    log.clear();
    control->notifyListeners(Control::Listener::PRESS);
    EXPECT_EQ(log, (Strings{"b 1", "d 1"}));

    // Removing every listener deletes the registry under the walk.
    log.clear();
    // Here b empties the registry during its own call. The walk has to go on without touching the
    // deleted registry, and d, though in the list when the notification began, is no longer
    // called.
    b.action = [&] {
        control->removeListener(&b);
        control->removeListener(&d);
    };
    control->notifyListeners(Control::Listener::PRESS);
    EXPECT_EQ(log, (Strings{"b 1"}));
    EXPECT_FALSE(control->hasListenerRegistry());
}

// The test gives up its own reference in the middle of the notification. The log still says
// "alive" right after release(), and the script is called afterwards, so the control must last
// until the scripts have had their turn.
TEST_F(ControlEventsTest, ListenerMayReleaseTheLastReferenceDuringANotification)
{
    // Lives outside the control, so it can still be read once the control is gone.
    bool destroyed = false;
    // A plain pointer, because the listener gives up this reference; an owner such as Released
    // would give it up a second time. After the notification the pointer must not be used again.
    TestControl* control = new TestControl();
    control->destroyed = &destroyed;
    control->addScriptCallback("controlEvent", "onControl");
    LoggingListener listener("l", &log);
    listener.action = [&] {
        control->release();
        log.push_back(destroyed ? "gone" : "alive");
    };
    control->addListener(&listener, Control::Listener::RELEASE);

    control->notifyListeners(Control::Listener::RELEASE);
    EXPECT_EQ(log, (Strings{"l 2", "alive"}));
    EXPECT_EQ(scriptFunctions(), Strings{"onControl"});
    // The script's object of the control held the last reference until it was collected.
    lua_gc(game->getScriptController()->getLuaState(), LUA_GCCOLLECT, 0);
    EXPECT_TRUE(destroyed);
}

// A control that is set to consume input still returns false from each entry point: the setting
// alone does not make these calls report an event as consumed. The gamepad call gets a null pad
// and must cope with it.
TEST_F(ControlEventsTest, InputEntryPointsConsumeNothing)
{
    Released<TestControl> control(new TestControl());
    EXPECT_TRUE(control->getConsumeInputEvents());
    EXPECT_FALSE(control->touchEvent(gameplay::Touch::TOUCH_PRESS, 1, 2, 0));
    EXPECT_FALSE(control->keyEvent(gameplay::Keyboard::KEY_PRESS, 'a'));
    EXPECT_FALSE(control->mouseEvent(gameplay::Mouse::MOUSE_PRESS_LEFT_BUTTON, 1, 2, 0));
    EXPECT_FALSE(control->gamepadEvent(gameplay::Gamepad::BUTTON_EVENT, nullptr, 0));
}

TEST_F(ControlEventsTest, FocusMovesWithLostThenGainedAndBothStatesDirty)
{
    Released<TestControl> first(new TestControl());
    Released<TestControl> second(new TestControl());
    Released<TestControl> unfocusable(new TestControl());
    first->setCanFocus(true);
    second->setCanFocus(true);
    Strings order;
    // Both hooks write into one list, so the order of events across the two controls can be
    // compared.
    first->onHook = [&](EventType evt) { order.push_back("first " + std::to_string(evt)); };
    second->onHook = [&](EventType evt) { order.push_back("second " + std::to_string(evt)); };

    EXPECT_FALSE(unfocusable->setFocus());
    EXPECT_EQ(Form::getFocusControl(), nullptr);
    // Nor does a hidden or a disabled one, or one in a hidden or disabled container.
    for (const char* how : {"hidden", "disabled", "in a hidden container", "in a disabled container"})
    {
        Released<TestContainer> container(new TestContainer());
        TestControl* control = adopt(container.get(), new TestControl());
        control->setCanFocus(true);
        // The text of the row picks the target and the change: "container" selects the parent, and
        // "hidden" selects visibility instead of enabling. In the container rows the control
        // itself stays visible and enabled.
        Control* changed = std::strstr(how, "container") ? static_cast<Control*>(container.get()) : control;
        if (std::strstr(how, "hidden"))
            changed->setVisible(false);
        else
            changed->setEnabled(false);
        EXPECT_FALSE(control->setFocus()) << how;
        EXPECT_EQ(Form::getFocusControl(), nullptr) << how;
    }

    ASSERT_TRUE(first->setFocus());
    EXPECT_TRUE(first->hasFocus());
    EXPECT_FALSE(first->setFocus()); // already there: no events
    // Taking the focus marked the state as changed; clearing it here leaves only the bits set by
    // the move to second.
    first->clearDirtyBits();
    second->clearDirtyBits();

    // A refused request must not take the focus away from the control that has it.
    EXPECT_FALSE(unfocusable->setFocus());
    EXPECT_EQ(Form::getFocusControl(), first.get());

    ASSERT_TRUE(second->setFocus());
    EXPECT_EQ(Form::getFocusControl(), second.get());
    // The first 512 comes from the earlier setFocus() on first. The move itself adds "first 1024"
    // and then "second 512", so the old control hears of its loss before the new one hears of its
    // gain.
    EXPECT_EQ(order, (Strings{"first 512", "first 1024", "second 512"}));
    EXPECT_EQ(first->dirtyBits(), 2);
    EXPECT_EQ(second->dirtyBits(), 2);

    // A control that goes away leaves the focus silently.
    order.clear();
    // Drops the last reference while the control has the focus. The focus must become null rather
    // than keep pointing at the destroyed control, and its hook is not called.
    second.reset();
    EXPECT_EQ(Form::getFocusControl(), nullptr);
    EXPECT_EQ(order, Strings{});
}

// FOCUS is worked out when the state is read: a control set to HOVER reports FOCUS if it has the
// focus and HOVER if not. The other states are reported as they were set.
TEST_F(ControlEventsTest, HoverReadsAsFocusOnlyWhileFocused)
{
    const struct
    {
        Control::State state;
        bool focused;
        Control::State reported;
    } rows[] = {
        {Control::HOVER, false, Control::HOVER},   {Control::HOVER, true, Control::FOCUS},
        {Control::NORMAL, true, Control::NORMAL},  {Control::ACTIVE, true, Control::ACTIVE},
        {Control::DISABLED, true, Control::DISABLED},
    };
    for (const auto& row : rows)
    {
        Released<TestControl> control(new TestControl());
        control->setCanFocus(true);
        // Focused first: a disabled control does not take the focus.
        if (row.focused)
        {
            ASSERT_TRUE(control->setFocus());
        }
        control->setState(row.state);
        EXPECT_EQ(control->getState(), row.reported) << row.state << " " << row.focused;
    }
}

// Enabling a control that is not disabled changes nothing, so ACTIVE and HOVER survive it. The
// earlier state is not remembered: ACTIVE, disabled and enabled again, ends as NORMAL.
TEST_F(ControlEventsTest, EnablingMovesBetweenNormalAndDisabledOnlyOnAChange)
{
    const struct
    {
        Control::State start;
        std::vector<bool> calls;
        Control::State end;
        bool stateDirty;
    } rows[] = {
        {Control::ACTIVE, {true}, Control::ACTIVE, false},
        {Control::HOVER, {true, true}, Control::HOVER, false},
        {Control::NORMAL, {false}, Control::DISABLED, true},
        {Control::ACTIVE, {false, true}, Control::NORMAL, true},
        {Control::NORMAL, {false, false}, Control::DISABLED, true},
        {Control::DISABLED, {true}, Control::NORMAL, true},
    };
    for (const auto& row : rows)
    {
        Released<TestControl> control(new TestControl());
        control->setState(row.start);
        // Clears what construction and setState() may have marked, so the check below sees only
        // the setEnabled() calls.
        control->clearDirtyBits();
        for (bool enabled : row.calls)
            control->setEnabled(enabled);
        EXPECT_EQ(control->getState(), row.end) << row.start;
        EXPECT_EQ(control->isEnabled(), row.end != Control::DISABLED);
        // Compares the whole set of bits, so in the rows that expect a change no bit but the state
        // bit may be set.
        EXPECT_EQ(control->dirtyBits() == 2, row.stateDirty) << row.start;
    }
}

TEST_F(ControlEventsTest, DisablingOrHidingTheFocusOrAnAncestorDropsTheFocus)
{
    for (const char* how : {"disable container", "hide container", "disable child", "hide child"})
    {
        Released<TestContainer> container(new TestContainer());
        TestControl* child = adopt(container.get(), new TestControl());
        Released<TestControl> other(new TestControl());
        child->setCanFocus(true);
        ASSERT_TRUE(child->setFocus());

        // Changing a control that is neither the focus nor above it must leave the focus alone.
        other->setEnabled(false);
        other->setVisible(false);
        EXPECT_EQ(Form::getFocusControl(), child) << how;

        Control* target = std::string(how).find("container") != std::string::npos
                              ? static_cast<Control*>(container.get())
                              : child;
        if (std::string(how).find("disable") == 0)
            target->setEnabled(false);
        else
            target->setVisible(false);
        EXPECT_EQ(Form::getFocusControl(), nullptr) << how;
        // Exactly one loss follows the gain, and it goes to the child even when the container was
        // the one changed.
        EXPECT_EQ(child->hookEvents, (Events{Control::Listener::FOCUS_GAINED, Control::Listener::FOCUS_LOST})) << how;
    }
}

// isChild() asks whether the candidate is somewhere above the control: leaf->isChild(root) is true
// across two levels. A control is not its own child, and a null or unrelated candidate gives
// false.
TEST_F(ControlEventsTest, HierarchyQueriesLookAtEveryAncestor)
{
    Released<TestContainer> root(new TestContainer());
    TestContainer* middle = adopt(root.get(), new TestContainer());
    TestControl* leaf = adopt(middle, new TestControl());
    Released<TestControl> stranger(new TestControl());

    const struct
    {
        Control* candidate;
        bool isChild;
    } rows[] = {{leaf, false}, {middle, true}, {root.get(), true}, {stranger.get(), false}, {nullptr, false}};
    for (const auto& row : rows)
        EXPECT_EQ(leaf->isChild(row.candidate), row.isChild) << row.candidate;
    EXPECT_FALSE(root->isChild(leaf));

    EXPECT_TRUE(leaf->isEnabledInHierarchy());
    EXPECT_TRUE(leaf->isVisibleInHierarchy());
    // Disabling the root changes the answer for the leaf's hierarchy but not the leaf's own state,
    // so isEnabled() stays true.
    root->setEnabled(false);
    EXPECT_FALSE(leaf->isEnabledInHierarchy());
    EXPECT_TRUE(leaf->isEnabled());
    root->setEnabled(true);
    middle->setVisible(false);
    EXPECT_FALSE(leaf->isVisibleInHierarchy());
    // Visibility is looked up towards the root only; a hidden container does not affect its
    // parent.
    EXPECT_TRUE(root->isVisibleInHierarchy());

    EXPECT_EQ(leaf->getParent(), middle);
    // The topmost ancestor here is a plain container and not a form, so there is no form to
    // return.
    EXPECT_EQ(leaf->getTopLevelForm(), nullptr);
}

}
