#include "ui/Form.h"
#include "ui/ControlFactory.h"
#include "ui/JoystickControl.h"
#include "ui/TextBox.h"
#include "ui/Theme.h"
#include "app/Platform.h"
#include "input/Gamepad.h"
#include "scene/Camera.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "script/ScriptController.h"

#include "LogCapture.h"
#include "MathPrint.h"
#include "PropertiesText.h"
#include "SceneEye.h"
#include "TestControls.h"
#include "UiGameFixture.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <functional>
#include <string>
#include <vector>

// Input through the platform's dispatch, which offers every event to the
// forms before the game: pointer targets and contact slots, the focus,
// keys, and gamepads (physical pads fed by hand, on the test clock).

using gameplay::Camera;
using gameplay::Container;
using gameplay::Control;
using gameplay::ControlFactory;
using gameplay::Form;
using gameplay::Gamepad;
using gameplay::JoystickControl;
using gameplay::Keyboard;
using gameplay::Layout;
using gameplay::Mouse;
using gameplay::Node;
using gameplay::Platform;
using gameplay::Rectangle;
using gameplay::Scene;
using gameplay::TextBox;
using gameplay::Theme;
using gameplay::Touch;
using gameplay::Vector2;
using gameplay::Vector3;
using gameplay::test::adopt;
using gameplay::test::LogCapture;
using gameplay::test::Released;
using gameplay::test::TestContainer;
using gameplay::test::TestControl;
using Strings = std::vector<std::string>;

namespace
{

const char* eventName(Control::Listener::EventType evt)
{
    switch (evt)
    {
    case Control::Listener::PRESS:
        return "PRESS";
    case Control::Listener::RELEASE:
        return "RELEASE";
    case Control::Listener::CLICK:
        return "CLICK";
    case Control::Listener::TEXT_CHANGED:
        return "TEXT_CHANGED";
    case Control::Listener::FOCUS_GAINED:
        return "FOCUS_GAINED";
    case Control::Listener::FOCUS_LOST:
        return "FOCUS_LOST";
    default:
        return "OTHER";
    }
}

/** Every event of the controls it watches, "<id> <EVENT>", in order. */
class EventLog : public Control::Listener
{
public:
    Strings lines;

    void controlEvent(Control* control, EventType evt) override { record(control, evt); }

    void record(const Control* control, EventType evt) { lines.push_back(std::string(control->getId()) + " " + eventName(evt)); }

    Strings take()
    {
        Strings taken;
        taken.swap(lines);
        return taken;
    }
};

/** A control that records the input its handlers get, "<id> touch|mouse|key <evt> <x> <y>|<key> [<contact>]". */
class Target : public TestControl
{
public:
    Strings* input = nullptr;
    bool consumeKeys = false;

    bool touchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex) override
    {
        note("touch " + std::to_string(evt) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
             std::to_string(contactIndex));
        return TestControl::touchEvent(evt, x, y, contactIndex);
    }

    bool keyEvent(Keyboard::KeyEvent evt, int key) override
    {
        note("key " + std::to_string(evt) + " " + std::to_string(key));
        if (onKey)
            onKey();
        return consumeKeys;
    }

    std::function<void()> onKey;

    /** Runs onGamepad, consuming nothing. */
    bool gamepadEvent(Gamepad::GamepadEvent, Gamepad*, unsigned int) override
    {
        if (onGamepad)
            onGamepad();
        return false;
    }

    std::function<void()> onGamepad;

private:
    void note(const std::string& line)
    {
        if (input)
            input->push_back(std::string(getId()) + " " + line);
    }
};

// A container that records the keys offered to it and takes none.
class KeyBox : public TestContainer
{
public:
    Strings* input = nullptr;

    bool keyEvent(Keyboard::KeyEvent evt, int key) override
    {
        input->push_back(std::string(getId()) + " key " + std::to_string(evt) + " " + std::to_string(key));
        return false;
    }
};

class FormInputTest : public gameplay::test::UiGameFixture
{
protected:
    void SetUp() override
    {
        UiGameFixture::SetUp();
        if (HasFatalFailure())
            return;
        frame();
        game->take();
    }

    /** A registered form at bounds whose events and focus changes go to the log. */
    Released<Form> form(const char* id, const Rectangle& bounds)
    {
        Released<Form> made(Form::create(id, nullptr, Layout::LAYOUT_ABSOLUTE));
        made->setBounds(bounds);
        made->addListener(&log, Control::Listener::PRESS | Control::Listener::RELEASE | Control::Listener::CLICK);
        made->update(0.0f);
        return made;
    }

    /** A child control at bounds whose events, focus changes and input are recorded. */
    Target* target(Container* parent, const char* id, const Rectangle& bounds, bool canFocus = true)
    {
        Target* control = adopt(parent, new Target());
        control->setId(id);
        control->setBounds(bounds);
        control->setCanFocus(canFocus);
        control->input = &input;
        watch(control);
        return control;
    }

    TestContainer* box(Container* parent, const char* id, const Rectangle& bounds)
    {
        TestContainer* container = adopt(parent, new TestContainer());
        container->setId(id);
        container->setBounds(bounds);
        container->onHook = [this, container](Control::Listener::EventType evt) {
            if (evt == Control::Listener::FOCUS_GAINED || evt == Control::Listener::FOCUS_LOST)
                log.record(container, evt);
        };
        return container;
    }

    void watch(TestControl* control)
    {
        control->addListener(&log, Control::Listener::PRESS | Control::Listener::RELEASE | Control::Listener::CLICK);
        control->onHook = [this, control](Control::Listener::EventType evt) {
            if (evt == Control::Listener::FOCUS_GAINED || evt == Control::Listener::FOCUS_LOST)
                log.record(control, evt);
        };
    }

    static void mouse(Mouse::MouseEvent evt, int x, int y) { Platform::mouseEventInternal(evt, x, y, 0); }
    static void touch(Touch::TouchEvent evt, int x, int y, unsigned int contact)
    {
        Platform::touchEventInternal(evt, x, y, contact, false);
    }
    static void key(Keyboard::KeyEvent evt, int code) { Platform::keyEventInternal(evt, code); }

    static std::string focusId()
    {
        const Control* focus = Form::getFocusControl();
        return focus ? focus->getId() : "(none)";
    }

    Strings takeInput()
    {
        Strings taken;
        taken.swap(input);
        return taken;
    }

    EventLog log;
    Strings input;
};

TEST_F(FormInputTest, TheFormRegisteredLastTakesThePointer)
{
    Released<Form> lower = form("lower", Rectangle(0, 0, 100, 100));
    target(lower.get(), "a", Rectangle(10, 10, 30, 30), false);
    target(lower.get(), "hidden", Rectangle(60, 60, 30, 30), false);
    // A row scrolled out of its list's view: its clip has no area.
    TestContainer* list = box(lower.get(), "list", Rectangle(5, 45, 30, 10));
    target(list, "row", Rectangle(0, 100, 30, 10), false);
    Released<Form> upper = form("upper", Rectangle(50, 50, 100, 100));
    target(upper.get(), "b", Rectangle(0, 0, 20, 20), false);
    // A form slid off the screen, registered last.
    Released<Form> gone = form("gone", Rectangle(-500, -500, 100, 100));
    lower->update(0.0f);
    upper->update(0.0f);
    ASSERT_EQ(list->getControl("row")->getClipBounds(), Rectangle());
    ASSERT_EQ(gone->getClipBounds().width, 0.0f);

    const struct
    {
        int x, y;
        Strings events;
        Strings game;
        // A second contact slides over the point between the press and the release.
        bool slide = false;
    } cases[] = {
        {55, 55, {"b PRESS", "b RELEASE", "b CLICK"}, {}},
        {20, 20, {"a PRESS", "a RELEASE", "a CLICK"}, {}},
        // Where the upper form has no control it still covers the lower one.
        {80, 80, {"upper PRESS", "upper RELEASE", "upper CLICK"}, {}},
        {300, 300, {}, {"mouseEvent 0 300 300 0", "mouseEvent 1 300 300 0"}},
        // Neither the row out of view nor the form off the screen is hit at their clips' corner.
        {0, 0, {"lower PRESS", "lower RELEASE", "lower CLICK"}, {}},
        // The other contact passing leaves the control pressed: the release still clicks.
        {20, 20, {"a PRESS", "a RELEASE", "a CLICK"}, {"touchEvent 2 300 300 1"}, true},
    };
    for (const auto& c : cases)
    {
        mouse(Mouse::MOUSE_PRESS_LEFT_BUTTON, c.x, c.y);
        if (c.slide)
        {
            touch(Touch::TOUCH_MOVE, c.x - 5, c.y, 1);
            touch(Touch::TOUCH_MOVE, c.x, c.y, 1);
            touch(Touch::TOUCH_MOVE, 300, 300, 1);
            EXPECT_EQ(lower->getControl("a")->getState(), Control::ACTIVE);
        }
        mouse(Mouse::MOUSE_RELEASE_LEFT_BUTTON, c.x, c.y);
        EXPECT_EQ(log.take(), c.events) << c.x << ", " << c.y;
        EXPECT_EQ(game->take(), c.game) << c.x << ", " << c.y;
    }

    // A form that lets input through shows what lies below it.
    upper->setConsumeInputEvents(false);
    mouse(Mouse::MOUSE_PRESS_LEFT_BUTTON, 80, 80);
    EXPECT_EQ(log.take(), Strings{"hidden PRESS"});
    mouse(Mouse::MOUSE_RELEASE_LEFT_BUTTON, 80, 80);
    EXPECT_EQ(game->take(), Strings{});
}

TEST_F(FormInputTest, AControlThatLetsInputThroughIsNoTargetButItsChildrenAre)
{
    Released<Form> f = form("f", Rectangle(0, 0, 200, 200));
    TestContainer* panel = box(f.get(), "panel", Rectangle(10, 10, 100, 100));
    panel->setConsumeInputEvents(false);
    panel->addListener(&log, Control::Listener::PRESS);
    target(panel, "child", Rectangle(10, 10, 20, 20), false);
    f->update(0.0f);

    mouse(Mouse::MOUSE_PRESS_LEFT_BUTTON, 80, 80);
    EXPECT_EQ(log.take(), Strings{"f PRESS"});
    mouse(Mouse::MOUSE_RELEASE_LEFT_BUTTON, 80, 80);
    log.take();
    mouse(Mouse::MOUSE_PRESS_LEFT_BUTTON, 25, 25);
    EXPECT_EQ(log.take(), Strings{"child PRESS"});
    EXPECT_EQ(takeInput(), Strings{"child touch 0 5 5 0"});
    mouse(Mouse::MOUSE_RELEASE_LEFT_BUTTON, 25, 25);
    EXPECT_EQ(game->take(), Strings{});
}

TEST_F(FormInputTest, APressFocusesTheControlPressedOnlyWhenItTakesTheFocus)
{
    Released<Form> f = form("f", Rectangle(0, 0, 200, 200));
    TestContainer* panel = box(f.get(), "panel", Rectangle(0, 0, 100, 100));
    target(panel, "plain", Rectangle(0, 0, 20, 20), false);
    target(panel, "field", Rectangle(0, 30, 20, 20));
    // A list takes the focus (it scrolls); its rows do not, but one cut by its lower edge and its last one, out
    // of view, do.
    TestContainer* list = box(f.get(), "list", Rectangle(100, 0, 100, 100));
    list->setScroll(Container::SCROLL_VERTICAL);
    target(list, "row", Rectangle(0, 0, 100, 30), false);
    target(list, "cut", Rectangle(0, 85, 100, 30));
    target(list, "bottom", Rectangle(0, 200, 100, 30));
    Released<Form> bare = form("bare", Rectangle(300, 0, 100, 100));
    target(bare.get(), "label", Rectangle(0, 0, 20, 20), false);
    f->update(0.0f);
    bare->update(0.0f);

    const struct
    {
        const char* what;
        int x, y;
        std::string focus;
        Strings events;
    } cases[] = {
        {"on a focusable control", 5, 35, "field", {"field PRESS", "field FOCUS_GAINED", "field RELEASE", "field CLICK"}},
        {"on the focused control", 5, 35, "field", {"field PRESS", "field RELEASE", "field CLICK"}},
        // No container hands the focus on to a child of its own.
        {"on a control that cannot take it", 5, 5, "field", {"plain PRESS", "plain RELEASE", "plain CLICK"}},
        {"on the form's background", 50, 150, "field", {"f PRESS", "f RELEASE", "f CLICK"}},
        {"on a row of a list", 150, 15, "field", {"row PRESS", "row RELEASE", "row CLICK"}},
        {"where no ancestor takes it", 305, 5, "field", {"label PRESS", "label RELEASE", "label CLICK"}},
        // A container that takes the focus takes it itself.
        {"on the list's background", 150, 60, "list", {"field FOCUS_LOST", "list FOCUS_GAINED"}},
        {"on a row of the focused list", 150, 15, "list", {"row PRESS", "row RELEASE", "row CLICK"}},
        // Focused where it was pressed: scrolled into view, it would slide from under the pointer.
        {"on a control cut by the list's edge", 150, 92, "cut",
         {"cut PRESS", "list FOCUS_LOST", "cut FOCUS_GAINED", "cut RELEASE", "cut CLICK"}},
        {"outside every form", 500, 500, "(none)", {"cut FOCUS_LOST"}},
    };
    for (const auto& c : cases)
    {
        mouse(Mouse::MOUSE_PRESS_LEFT_BUTTON, c.x, c.y);
        EXPECT_EQ(focusId(), c.focus) << c.what;
        mouse(Mouse::MOUSE_RELEASE_LEFT_BUTTON, c.x, c.y);
        EXPECT_EQ(log.take(), c.events) << c.what;
        // Nothing pressed in the list scrolls it to its focusable row.
        EXPECT_EQ(list->getScrollPosition(), Vector2::zero()) << c.what;
    }
}

TEST_F(FormInputTest, APressedControlFollowsThePointerAndClicksOnlyWhenReleasedOnIt)
{
    Released<Form> f = form("f", Rectangle(0, 0, 200, 200));
    target(f.get(), "button", Rectangle(10, 10, 40, 20), false);
    f->update(0.0f);

    mouse(Mouse::MOUSE_PRESS_LEFT_BUTTON, 20, 20);
    EXPECT_EQ(Form::getActiveControl(0), f->getControl("button"));
    EXPECT_EQ(f->getControl("button")->getState(), Control::ACTIVE);
    mouse(Mouse::MOUSE_MOVE, 150, 150);
    mouse(Mouse::MOUSE_MOVE, 300, 300);
    mouse(Mouse::MOUSE_RELEASE_LEFT_BUTTON, 300, 300);
    EXPECT_EQ(log.take(), (Strings{"button PRESS", "button RELEASE"}));
    EXPECT_EQ(takeInput(), (Strings{"button touch 0 10 10 0", "button touch 2 140 140 0", "button touch 2 290 290 0",
                                    "button touch 1 290 290 0"}));
    // The pressed control consumed even what happened outside the form.
    EXPECT_EQ(game->take(), Strings{});
    EXPECT_EQ(f->getControl("button")->getState(), Control::NORMAL);
    EXPECT_EQ(Form::getActiveControl(0), nullptr);

    // Hovering, then leaving.
    mouse(Mouse::MOUSE_MOVE, 20, 20);
    EXPECT_EQ(f->getControl("button")->getState(), Control::HOVER);
    mouse(Mouse::MOUSE_MOVE, 300, 300);
    EXPECT_EQ(f->getControl("button")->getState(), Control::NORMAL);
    EXPECT_EQ(Form::getActiveControl(0), nullptr);
    EXPECT_EQ(game->take(), Strings{"mouseEvent 7 300 300 0"});
}

TEST_F(FormInputTest, HiddenDisabledAndRemovedControlsLeaveTheSlots)
{
    Released<Form> f = form("f", Rectangle(0, 0, 200, 200));
    Target* pressed = target(f.get(), "pressed", Rectangle(0, 0, 20, 20));
    Target* hovered = target(f.get(), "hovered", Rectangle(0, 30, 20, 20), false);
    Target* removed = target(f.get(), "removed", Rectangle(0, 60, 20, 20), false);
    f->update(0.0f);

    touch(Touch::TOUCH_PRESS, 5, 5, 1);
    mouse(Mouse::MOUSE_MOVE, 5, 35);
    touch(Touch::TOUCH_PRESS, 5, 65, 2);
    ASSERT_EQ(Form::getActiveControl(1), pressed);
    ASSERT_EQ(Form::getActiveControl(0), hovered);
    ASSERT_EQ(Form::getFocusControl(), pressed);
    log.take();

    // Hidden or disabled: out of the slots and the focus; a press ends with RELEASE, without CLICK.
    pressed->setVisible(false);
    EXPECT_EQ(log.take(), (Strings{"pressed RELEASE", "pressed FOCUS_LOST"}));
    hovered->setEnabled(false);
    EXPECT_EQ(log.take(), Strings{});
    EXPECT_EQ(Form::getActiveControl(1), nullptr);
    EXPECT_EQ(Form::getActiveControl(0), nullptr);
    EXPECT_EQ(Form::getFocusControl(), nullptr);
    EXPECT_EQ(pressed->getState(), Control::NORMAL);
    EXPECT_EQ(hovered->getState(), Control::DISABLED);

    // Removed: out of the slot and back to NORMAL, its press ended the same way.
    removed->addRef();
    f->removeControl(removed);
    EXPECT_EQ(log.take(), Strings{"removed RELEASE"});
    EXPECT_EQ(Form::getActiveControl(2), nullptr);
    EXPECT_EQ(removed->getState(), Control::NORMAL);
    removed->release();

    // The contacts let go later: their presses have ended already.
    touch(Touch::TOUCH_RELEASE, 5, 5, 1);
    touch(Touch::TOUCH_RELEASE, 5, 65, 2);
    EXPECT_EQ(log.take(), Strings{});
}

TEST_F(FormInputTest, NoClickEndsADragOfAScrollingContainer)
{
    Released<Form> f = form("f", Rectangle(0, 0, 200, 200));
    TestContainer* list = box(f.get(), "list", Rectangle(0, 0, 100, 100));
    list->setScroll(Container::SCROLL_VERTICAL);
    target(list, "row", Rectangle(0, 0, 100, 80), false);
    target(list, "spacer", Rectangle(0, 80, 100, 300), false);
    f->update(0.0f);

    touch(Touch::TOUCH_PRESS, 50, 60, 1);
    touch(Touch::TOUCH_MOVE, 50, 45, 1);
    touch(Touch::TOUCH_MOVE, 50, 30, 1);
    touch(Touch::TOUCH_RELEASE, 50, 30, 1);
    // The drag does not click.
    EXPECT_EQ(log.take(), (Strings{"row PRESS", "row RELEASE"}));

    // Without a drag the release clicks.
    frame(500);
    touch(Touch::TOUCH_PRESS, 50, 20, 1);
    touch(Touch::TOUCH_RELEASE, 50, 20, 1);
    const Strings events = log.take();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events.back(), events[0].substr(0, events[0].find(' ')) + " CLICK");
}

TEST_F(FormInputTest, ContactsBeyondTheTenSlotsStillReachTheirControl)
{
    Released<Form> f = form("f", Rectangle(0, 0, 200, 200));
    target(f.get(), "pad", Rectangle(10, 10, 40, 40), false);
    f->update(0.0f);

    touch(Touch::TOUCH_PRESS, 20, 20, 10);
    EXPECT_EQ(takeInput(), Strings{"pad touch 0 10 10 10"});
    EXPECT_EQ(log.take(), Strings{});
    EXPECT_EQ(Form::getActiveControl(10), nullptr);
    for (unsigned int slot = 0; slot < 10; ++slot)
        EXPECT_EQ(Form::getActiveControl(slot), nullptr) << slot;
    EXPECT_EQ(f->getControl("pad")->getState(), Control::NORMAL);
    EXPECT_EQ(game->take(), Strings{});

    touch(Touch::TOUCH_PRESS, 20, 20, 9);
    EXPECT_EQ(Form::getActiveControl(9), f->getControl("pad"));
}

TEST_F(FormInputTest, KeysGoToTheFocusAndTabMovesItOnlyOnItsCharacter)
{
    Released<Form> f = form("f", Rectangle(0, 0, 200, 200));
    target(f.get(), "one", Rectangle(0, 0, 20, 20))->setFocusIndex(1);
    Target* two = target(f.get(), "two", Rectangle(0, 30, 20, 20));
    two->setFocusIndex(2);
    target(f.get(), "three", Rectangle(0, 60, 20, 20))->setFocusIndex(3);
    f->update(0.0f);
    two->setFocus();
    log.take();

    // Escape reaches the game even past a control that takes every key.
    two->consumeKeys = true;
    key(Keyboard::KEY_PRESS, Keyboard::KEY_ESCAPE);
    EXPECT_EQ(takeInput(), Strings{});
    EXPECT_EQ(game->take(), Strings{"keyEvent 0 27"});
    key(Keyboard::KEY_PRESS, Keyboard::KEY_A);
    EXPECT_EQ(takeInput(), Strings{"two key 0 97"});
    EXPECT_EQ(game->take(), Strings{});
    two->consumeKeys = false;

    key(Keyboard::KEY_PRESS, Keyboard::KEY_SHIFT);
    key(Keyboard::KEY_PRESS, Keyboard::KEY_TAB);
    EXPECT_EQ(focusId(), "two");
    key(Keyboard::KEY_CHAR, Keyboard::KEY_TAB);
    EXPECT_EQ(focusId(), "one");
    key(Keyboard::KEY_RELEASE, Keyboard::KEY_SHIFT);
    key(Keyboard::KEY_CHAR, Keyboard::KEY_TAB);
    EXPECT_EQ(focusId(), "two");
    EXPECT_EQ(log.take(), (Strings{"two FOCUS_LOST", "one FOCUS_GAINED", "one FOCUS_LOST", "two FOCUS_GAINED"}));
    EXPECT_EQ(takeInput(), (Strings{"two key 0 225", "two key 0 9", "one key 1 225"}));
    // The TAB characters that moved the focus were consumed; the rest was not.
    EXPECT_EQ(game->take(), (Strings{"keyEvent 0 225", "keyEvent 0 9", "keyEvent 1 225"}));

    // Without a focus nothing is consumed.
    Form::clearFocus();
    key(Keyboard::KEY_CHAR, Keyboard::KEY_TAB);
    EXPECT_EQ(game->take(), Strings{"keyEvent 2 9"});
}

// A key goes up from the focus through the containers it was in when the key
// came, each while it still holds the one below: a reaction that moves the
// focus into another container does not send the key up that one.
TEST_F(FormInputTest, AKeyGoesUpTheChainTheFocusWasInWhenItCame)
{
    Released<Form> f = form("f", Rectangle(0, 0, 200, 200));
    KeyBox* from = adopt(f.get(), new KeyBox());
    from->setId("from");
    from->input = &input;
    KeyBox* to = adopt(f.get(), new KeyBox());
    to->setId("to");
    to->input = &input;
    Target* moved = target(from, "moved", Rectangle(0, 0, 20, 20));
    f->update(0.0f);
    moved->setFocus();

    key(Keyboard::KEY_PRESS, Keyboard::KEY_A);
    EXPECT_EQ(takeInput(), (Strings{"moved key 0 97", "from key 0 97"}));
    game->take();

    moved->onKey = [&] {
        moved->onKey = nullptr;
        to->addControl(moved);
    };
    key(Keyboard::KEY_PRESS, Keyboard::KEY_B);
    EXPECT_EQ(takeInput(), Strings{"moved key 0 98"});
    EXPECT_EQ(game->take(), Strings{"keyEvent 0 98"}) << "not taken: the game hears it";
}

TEST_F(FormInputTest, FocusScrollsTheControlWhollyIntoItsContainersView)
{
    Released<Form> f = form("f", Rectangle(0, 0, 300, 300));
    TestContainer* view = box(f.get(), "view", Rectangle(10, 10, 100, 100));
    view->setScroll(Container::SCROLL_BOTH);
    target(view, "content", Rectangle(0, 0, 400, 400), false);
    const struct
    {
        const char* where;
        Rectangle bounds;
        Vector2 scroll;
    } cases[] = {
        {"left", Rectangle(50, 180, 20, 20), Vector2(-50, -150)},
        {"right", Rectangle(300, 180, 20, 20), Vector2(-220, -150)},
        {"above", Rectangle(180, 40, 20, 20), Vector2(-150, -40)},
        {"below", Rectangle(180, 330, 20, 20), Vector2(-150, -250)},
        {"inside", Rectangle(180, 180, 20, 20), Vector2(-150, -150)},
    };
    for (const auto& c : cases)
    {
        Target* item = target(view, c.where, c.bounds);
        f->update(0.0f);
        view->setScrollPosition(Vector2(-150, -150));
        f->update(0.0f);
        Form::clearFocus();
        item->setFocus();
        EXPECT_EQ(view->getScrollPosition(), c.scroll) << c.where;
        EXPECT_EQ(view->getActiveControl(), item) << c.where;
        f->update(0.0f);
        const Rectangle& shown = item->getAbsoluteBounds();
        const Rectangle& area = view->getAbsoluteBounds();
        EXPECT_TRUE(area.contains(shown)) << c.where << ": " << shown.x << ", " << shown.y;
        view->removeControl(item);
    }
}

TEST_F(FormInputTest, ListenersMayReleaseTheControlTheyAreToldAbout)
{
    Released<Form> f = form("f", Rectangle(0, 0, 200, 200));
    Container* panel = box(f.get(), "panel", Rectangle(0, 0, 100, 100));
    Target* doomed = target(panel, "doomed", Rectangle(10, 10, 20, 20));
    bool destroyed = false;
    doomed->destroyed = &destroyed;
    doomed->onHook = [panel, doomed](Control::Listener::EventType evt) {
        if (evt == Control::Listener::PRESS)
            panel->removeControl(doomed);
    };
    f->update(0.0f);
    mouse(Mouse::MOUSE_PRESS_LEFT_BUTTON, 15, 15);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(Form::getActiveControl(0), nullptr);
    EXPECT_NE(focusId(), "doomed");
    mouse(Mouse::MOUSE_RELEASE_LEFT_BUTTON, 15, 15);

    TextBox* field = adopt(panel, TextBox::create("box", nullptr));
    field->setText("ab");
    struct Remover : Control::Listener
    {
        Container* parent;
        void controlEvent(Control* control, EventType) override { parent->removeControl(control); }
    } remover;
    remover.parent = panel;
    field->addListener(&remover, Control::Listener::TEXT_CHANGED);
    ASSERT_TRUE(field->setFocus());
    key(Keyboard::KEY_PRESS, Keyboard::KEY_HOME);
    key(Keyboard::KEY_PRESS, Keyboard::KEY_DELETE);
    EXPECT_EQ(panel->getControl("box"), nullptr);
    EXPECT_EQ(Form::getFocusControl(), nullptr);

    // A PRESS reaction that takes the pressed control's container out of the form, which the game keeps, ends
    // the press there; the focus the press would give does not follow the control out of the form.
    TestContainer* sub = box(panel, "sub", Rectangle(40, 40, 50, 50));
    Target* kept = target(sub, "kept", Rectangle(0, 0, 20, 20));
    sub->addRef();
    const Released<Control> keep(sub);
    struct PanelRemover : Control::Listener
    {
        Container* from;
        Container* removed;
        void controlEvent(Control*, EventType) override { from->removeControl(removed); }
    } panelRemover;
    panelRemover.from = panel;
    panelRemover.removed = sub;
    kept->addListener(&panelRemover, Control::Listener::PRESS);
    f->update(0.0f);
    log.take();
    mouse(Mouse::MOUSE_PRESS_LEFT_BUTTON, 45, 45);
    mouse(Mouse::MOUSE_RELEASE_LEFT_BUTTON, 45, 45);
    EXPECT_EQ(log.take(), (Strings{"kept PRESS", "kept RELEASE"}));
    EXPECT_EQ(Form::getFocusControl(), nullptr);
    kept->removeListener(&panelRemover);
}

// Hiding or disabling the focus control tells it FOCUS_LOST, whose reaction may remove it or its container:
// the call finishes on the control it holds, and the focus is nowhere. Run under the sanitizers.
TEST_F(FormInputTest, HidingOrDisablingTheFocusSurvivesAReactionThatRemovesIt)
{
    const struct
    {
        const char* how;
        std::function<void(Control*)> act;
    } actions[] = {
        {"hidden", [](Control* control) { control->setVisible(false); }},
        {"disabled", [](Control* control) { control->setEnabled(false); }},
    };
    for (const auto& action : actions)
    {
        for (const bool container : {false, true})
        {
            SCOPED_TRACE(std::string(action.how) + (container ? ", its container removed" : ", itself removed"));
            Released<Form> f = form("f", Rectangle(0, 0, 200, 200));
            TestContainer* panel = box(f.get(), "panel", Rectangle(0, 0, 100, 100));
            Target* field = target(panel, "field", Rectangle(10, 10, 50, 20));
            bool destroyed = false;
            field->destroyed = &destroyed;
            f->update(0.0f);
            ASSERT_TRUE(field->setFocus());
            Form* owner = f.get();
            field->onHook = [owner, panel, field, container](Control::Listener::EventType evt) {
                if (evt != Control::Listener::FOCUS_LOST)
                    return;
                if (container)
                    owner->removeControl(panel);
                else
                    panel->removeControl(field);
            };
            action.act(field);
            EXPECT_TRUE(destroyed);
            EXPECT_EQ(Form::getFocusControl(), nullptr);
            EXPECT_EQ(f->getControl("field"), nullptr);
        }
    }
}

// A control stretched far across its form (bounds from a file) gets a point in it relative to its own corner,
// held within 2^29 pixels rather than wrapped by a conversion out of the int range.
TEST_F(FormInputTest, LocalCoordinatesOfAFarReachingControlStayWithinTheIntRange)
{
    Released<Form> f = form("f", Rectangle(0, 0, 200, 200));
    const float far = 4294967296.0f;
    target(f.get(), "wide", Rectangle(-far, -far, 2 * far, 2 * far), false);
    f->update(0.0f);
    touch(Touch::TOUCH_PRESS, 20, 30, 1);
    EXPECT_EQ(takeInput(), Strings{"wide touch 0 536870912 536870912 1"});
    touch(Touch::TOUCH_RELEASE, 20, 30, 1);
}

TEST_F(FormInputTest, APointerOverAFormOnANodePicksItsControls)
{
    Released<Scene> scene(Scene::create());
    Camera* camera = gameplay::test::addEye(scene.get(), 45.0f, 1.0f, 100.0f, Vector3(20, 10, 60), 0.0f);
    Node* board = scene->addNode("board");
    Released<Form> f = form("board", Rectangle(0, 0, 40, 20));
    target(f.get(), "knob", Rectangle(5, 5, 10, 10), false);
    f->update(0.0f);
    board->setForm(f.get());

    auto press = [&](const Vector3& local) {
        Vector2 screen;
        camera->project(game->getViewport(), local, &screen);
        const int x = static_cast<int>(screen.x);
        const int y = static_cast<int>(screen.y);
        mouse(Mouse::MOUSE_PRESS_LEFT_BUTTON, x, y);
        mouse(Mouse::MOUSE_RELEASE_LEFT_BUTTON, x, y);
        return log.take();
    };
    // Form (10, 10) is local (10, 20 - 10).
    EXPECT_EQ(press(Vector3(10, 10, 0)), (Strings{"knob PRESS", "knob RELEASE", "knob CLICK"}));
    EXPECT_EQ(takeInput().front().substr(0, 12), "knob touch 0");
    // Form (10, 2) is above the knob: local y 18.
    EXPECT_EQ(press(Vector3(10, 18, 0)), (Strings{"board PRESS", "board RELEASE", "board CLICK"}));
    EXPECT_EQ(press(Vector3(10, 25, 0)), Strings{});
    EXPECT_EQ(game->take().size(), 2u);
    board->setForm(nullptr);
}

// Physical pads fed by hand: their changes reach the forms through the platform.
class FormGamepadTest : public FormInputTest
{
protected:
    void TearDown() override
    {
        Gamepad::clear();
        FormInputTest::TearDown();
    }

    static Gamepad* pad(unsigned int joysticks)
    {
        return Gamepad::add(1, 20, joysticks, 0, 0, 0, "Test", "Pad");
    }

    static unsigned int bit(Gamepad::ButtonMapping button) { return 1u << button; }
};

TEST_F(FormGamepadTest, ButtonXPressesAndClicksTheFocusControl)
{
    Released<Form> f = form("f", Rectangle(0, 0, 200, 200));
    Target* button = target(f.get(), "button", Rectangle(10, 10, 40, 20));
    f->update(0.0f);
    Gamepad* gamepad = pad(0);
    // Without a focus the pad's events go to the game.
    gamepad->setButtons(bit(Gamepad::BUTTON_X));
    gamepad->setButtons(0);
    EXPECT_EQ(log.take(), Strings{});
    button->setFocus();
    log.take();
    game->take();

    gamepad->setButtons(bit(Gamepad::BUTTON_X));
    EXPECT_EQ(log.take(), Strings{"button PRESS"});
    EXPECT_EQ(button->getState(), Control::ACTIVE);
    EXPECT_EQ(Form::getActiveControl(0), button);
    gamepad->setButtons(0);
    EXPECT_EQ(log.take(), (Strings{"button RELEASE", "button CLICK"}));
    EXPECT_EQ(button->getState(), Control::NORMAL);
    EXPECT_EQ(Form::getActiveControl(0), nullptr);
    EXPECT_EQ(game->take(), Strings{});

    // A dispatch without a pad reads no buttons.
    EXPECT_FALSE(Form::dispatchGamepadEvent(Gamepad::BUTTON_EVENT, nullptr, 0));

    // A focus disabled behind the form's back is not pressed.
    button->setState(Control::DISABLED);
    gamepad->setButtons(bit(Gamepad::BUTTON_X));
    gamepad->setButtons(0);
    EXPECT_EQ(log.take(), Strings{});
    EXPECT_EQ(button->getState(), Control::DISABLED);
}

TEST_F(FormGamepadTest, AHeldDirectionRepeatsAfterMoreThan300Milliseconds)
{
    Released<Form> f = form("f", Rectangle(0, 0, 200, 300));
    const char* ids[] = {"r0", "r1", "r2", "r3"};
    for (int i = 0; i < 4; ++i)
        target(f.get(), ids[i], Rectangle(0, 10 + 50.0f * i, 50, 20))->setFocusIndex(i);
    f->update(0.0f);
    f->getControl("r0")->setFocus();
    Gamepad* gamepad = pad(0);

    gamepad->setButtons(bit(Gamepad::BUTTON_DOWN));
    frame(16);
    EXPECT_EQ(focusId(), "r1");
    frame(300);
    EXPECT_EQ(focusId(), "r1");
    frame(1);
    EXPECT_EQ(focusId(), "r2");
    gamepad->setButtons(0);
    frame(16);
    gamepad->setButtons(bit(Gamepad::BUTTON_DOWN));
    frame(16);
    EXPECT_EQ(focusId(), "r3");
    // Select held: no moves.
    gamepad->setButtons(bit(Gamepad::BUTTON_UP) | bit(Gamepad::BUTTON_A));
    frame(400);
    EXPECT_EQ(focusId(), "r3");
}

// The scrolling ends however the stick's hold on the list ends: the stick let go, the pad unplugged, the focus
// taken away or moved out of the list.
TEST_F(FormGamepadTest, TheSecondStickScrollsTheFocusControlsContainer)
{
    Gamepad* gamepad = nullptr;
    const struct
    {
        const char* what;
        std::function<void()> end;
        std::string focus;
    } endings[] = {
        {"the stick let go", [&gamepad] { gamepad->setJoystickValue(1, 0.0f, 0.0f); }, "item"},
        {"the pad unplugged", [] { Platform::gamepadEventDisconnectedInternal(1); }, "item"},
        {"the focus cleared", [] { Form::clearFocus(); }, "(none)"},
        {"the focus moved out of the list", [] { Form::getForm("f")->getControl("outside")->setFocus(); }, "outside"},
    };
    for (const auto& ending : endings)
    {
        SCOPED_TRACE(ending.what);
        Released<Form> f = form("f", Rectangle(0, 0, 300, 300));
        TestContainer* list = box(f.get(), "list", Rectangle(0, 0, 100, 100));
        list->setScroll(Container::SCROLL_VERTICAL);
        Target* item = target(list, "item", Rectangle(0, 0, 50, 20));
        target(list, "spacer", Rectangle(0, 20, 50, 1000), false);
        target(f.get(), "outside", Rectangle(150, 0, 50, 20));
        f->update(0.0f);
        item->setFocus();
        gamepad = pad(2);

        gamepad->setJoystickValue(1, 0.0f, -0.8f);
        frame(100);
        frame(100);
        const float scrolled = list->getScrollPosition().y;
        EXPECT_LT(scrolled, -30.0f);
        frame(100);
        EXPECT_LT(list->getScrollPosition().y, scrolled - 30.0f);

        ending.end();
        frame(100);
        const float stopped = list->getScrollPosition().y;
        frame(100);
        frame(100);
        EXPECT_EQ(list->getScrollPosition().y, stopped);
        // The first stick alone did not move the focus.
        EXPECT_EQ(focusId(), ending.focus);
        Form::clearFocus();
        Platform::gamepadEventDisconnectedInternal(1);
    }
}

// A FOCUS_LOST reaction (a control's hook, or a script's callback) may remove the control the focus moves to,
// the old focus or the container of both: however the focus moves, it ends on a live control of the form or
// nowhere. Run under the sanitizers.
TEST_F(FormGamepadTest, AFocusMoveSurvivesAFocusLostReactionRemovingWhatItWorksOn)
{
    Gamepad* gamepad = pad(0);
    lua_State* state = game->getScriptController()->getLuaState();
    ASSERT_EQ(luaL_dostring(state, "function leaving(control, evt)\n"
                                   "    if evt == 'FOCUS_LOST' then Form.getForm('f'):removeControl('box') end\n"
                                   "end\n"),
              LUA_OK)
        << lua_tostring(state, -1);

    // f holds box, which holds a (the focus) and, below a and after it in focus order, inner holding b.
    struct Tree
    {
        Form* f;
        Container* box;
        Container* inner;
        Control* b;
    };
    const struct
    {
        const char* how;
        std::function<void(const Tree&)> move;
    } moves[] = {
        {"TAB", [](const Tree&) { key(Keyboard::KEY_CHAR, Keyboard::KEY_TAB); }},
        {"gamepad DOWN",
         [this, gamepad](const Tree&) {
             // Long after the previous row's move, which a pad without a focus does not forget.
             frame(400);
             gamepad->setButtons(bit(Gamepad::BUTTON_DOWN));
             frame(16);
             gamepad->setButtons(0);
             frame(16);
         }},
        {"setFocus", [](const Tree& tree) { tree.b->setFocus(); }},
        {"setActiveControl", [](const Tree& tree) { tree.box->setActiveControl(tree.inner); }},
        {"a press",
         [](const Tree&) {
             mouse(Mouse::MOUSE_PRESS_LEFT_BUTTON, 40, 70);
             mouse(Mouse::MOUSE_RELEASE_LEFT_BUTTON, 40, 70);
         }},
    };
    const struct
    {
        const char* what;
        // Null: the script's callback above.
        std::function<void(const Tree&)> react;
        std::string focus;
    } reactions[] = {
        {"removes the target", [](const Tree& tree) { tree.inner->removeControl("b"); }, "(none)"},
        {"removes the old focus", [](const Tree& tree) { tree.box->removeControl("a"); }, "b"},
        {"removes their container", [](const Tree& tree) { tree.f->removeControl("box"); }, "(none)"},
        {"removes their container from a script", nullptr, "(none)"},
    };
    for (const auto& move : moves)
    {
        for (const auto& reaction : reactions)
        {
            SCOPED_TRACE(std::string(move.how) + ", the reaction " + reaction.what);
            Released<Form> f = form("f", Rectangle(0, 0, 300, 300));
            TestContainer* outer = box(f.get(), "box", Rectangle(0, 0, 250, 250));
            Target* a = target(outer, "a", Rectangle(10, 10, 50, 20));
            TestContainer* inner = box(outer, "inner", Rectangle(10, 50, 200, 150));
            Target* b = target(inner, "b", Rectangle(10, 10, 50, 20));
            f->update(0.0f);
            ASSERT_TRUE(a->setFocus());
            const Tree tree{f.get(), outer, inner, b};
            if (reaction.react)
            {
                const std::function<void(const Tree&)>& react = reaction.react;
                a->onHook = [&tree, &react](Control::Listener::EventType evt) {
                    if (evt == Control::Listener::FOCUS_LOST)
                        react(tree);
                };
            }
            else
            {
                a->onHook = nullptr;
                a->addScriptCallback("controlEvent", "leaving");
            }

            move.move(tree);
            EXPECT_EQ(focusId(), reaction.focus);
            if (Control* focus = Form::getFocusControl())
            {
                EXPECT_EQ(f->getControl(focus->getId()), focus);
            }
            Form::clearFocus();
            log.take();
            takeInput();
            game->take();
            // The script's objects of this row's form hold it: collected, the next row's "f" is the only one.
            lua_gc(state, LUA_GCCOLLECT, 0);
        }
    }
}

// A container leaves the input when it is hidden, disabled, taken out of its container and kept (as a game
// keeps a menu to show again), moved elsewhere, or when the form around it is destroyed. Every press inside
// ends then (the pad's and the contacts': RELEASE, never CLICK; a list's drag and a stick's touch let go), the
// hovers end, and the focus inside is dropped with FOCUS_LOST: the releases that come later click nothing, and
// the pad's A, keys and TAB reach nothing inside. Run under the sanitizers.
TEST_F(FormGamepadTest, AContainerLeavingTheInputEndsThePressesAndTheFocusInsideIt)
{
    lua_State* state = game->getScriptController()->getLuaState();
    Gamepad* gamepad = pad(0);
    struct Tree
    {
        Released<Form>* f;
        Form* other;
        Container* menu;
        Container* panel;
    };
    const struct
    {
        const char* what;
        std::function<void(const Tree&)> act;
    } rows[] = {
        {"the panel hidden", [](const Tree& t) { t.panel->setVisible(false); }},
        {"the menu around it hidden", [](const Tree& t) { t.menu->setVisible(false); }},
        {"the panel disabled", [](const Tree& t) { t.panel->setEnabled(false); }},
        {"the menu around it disabled", [](const Tree& t) { t.menu->setEnabled(false); }},
        {"the panel removed and kept", [](const Tree& t) { t.menu->removeControl(t.panel); }},
        {"the menu around it removed and kept", [](const Tree& t) { (*t.f)->removeControl(t.menu); }},
        {"the menu removed by a script",
         [state](const Tree&) {
             ASSERT_EQ(luaL_dostring(state, "Form.getForm('f'):removeControl('menu')"), LUA_OK)
                 << lua_tostring(state, -1);
         }},
        {"the panel moved into another form", [](const Tree& t) { t.other->addControl(t.panel); }},
        {"the panel moved to another container of its form", [](const Tree& t) { (*t.f)->insertControl(t.panel, 0); }},
        {"its form destroyed", [](const Tree& t) { t.f->reset(); }},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        Released<Form> f = form("f", Rectangle(0, 0, 300, 300));
        Released<Form> other = form("other", Rectangle(400, 0, 300, 300));
        TestContainer* menu = box(f.get(), "menu", Rectangle(0, 0, 250, 250));
        TestContainer* panel = box(menu, "panel", Rectangle(0, 0, 200, 200));
        Target* field = target(panel, "field", Rectangle(10, 10, 50, 20));
        Target* button = target(panel, "button", Rectangle(10, 50, 50, 20), false);
        Target* hovered = target(panel, "hovered", Rectangle(10, 90, 50, 20), false);
        TestContainer* list = box(panel, "list", Rectangle(100, 10, 80, 80));
        list->setScroll(Container::SCROLL_VERTICAL);
        target(list, "row", Rectangle(0, 0, 80, 400), false);
        const auto description = gameplay::test::parseProperties("joystick stick\n{\n    radius = 10\n}\n");
        JoystickControl* stick = adopt(panel, JoystickControl::create(nullptr, description->getNextNamespace()));
        stick->setBounds(Rectangle(10, 130, 40, 40));
        f->update(0.0f);
        // The game keeps both containers.
        menu->addRef();
        panel->addRef();
        const Released<Control> keptMenu(menu);
        const Released<Control> keptPanel(panel);

        // The list dragged by contact 3 (its press on a row, which does not take the focus), the focus on the
        // field pressed by the pad, the button pressed by contact 1, a control hovered by contact 2 and the stick
        // held by contact 4.
        touch(Touch::TOUCH_PRESS, 140, 50, 3);
        touch(Touch::TOUCH_MOVE, 140, 30, 3);
        ASSERT_TRUE(field->setFocus());
        gamepad->setButtons(bit(Gamepad::BUTTON_A));
        touch(Touch::TOUCH_PRESS, 15, 55, 1);
        touch(Touch::TOUCH_MOVE, 15, 95, 2);
        touch(Touch::TOUCH_PRESS, 20, 140, 4);
        touch(Touch::TOUCH_MOVE, 45, 165, 4);
        ASSERT_EQ(log.take(), (Strings{"row PRESS", "field FOCUS_GAINED", "field PRESS", "button PRESS"}));
        ASSERT_EQ(hovered->getState(), Control::HOVER);
        ASSERT_EQ(list->trackedContact(), 3);
        ASSERT_NE(stick->getValue(), Vector2::zero());

        row.act(Tree{&f, other.get(), menu, panel});
        EXPECT_EQ(log.take(), (Strings{"field RELEASE", "button RELEASE", "row RELEASE", "field FOCUS_LOST"}));
        EXPECT_EQ(focusId(), "(none)");
        for (unsigned int slot = 0; slot < 10; ++slot)
            EXPECT_EQ(Form::getActiveControl(slot), nullptr) << slot;
        for (const Control* control : {static_cast<const Control*>(field), static_cast<const Control*>(button),
                                       static_cast<const Control*>(hovered)})
            EXPECT_EQ(control->getState(), Control::NORMAL) << control->getId();
        EXPECT_EQ(list->trackedContact(), -1);
        EXPECT_EQ(stick->getValue(), Vector2::zero());

        gamepad->setButtons(0);
        touch(Touch::TOUCH_RELEASE, 15, 55, 1);
        touch(Touch::TOUCH_RELEASE, 140, 30, 3);
        touch(Touch::TOUCH_RELEASE, 45, 165, 4);
        EXPECT_EQ(log.take(), Strings{});
        takeInput();
        game->take();
        gamepad->setButtons(bit(Gamepad::BUTTON_A));
        gamepad->setButtons(0);
        key(Keyboard::KEY_PRESS, Keyboard::KEY_A);
        key(Keyboard::KEY_CHAR, Keyboard::KEY_TAB);
        EXPECT_EQ(log.take(), Strings{});
        EXPECT_EQ(takeInput(), Strings{});
        EXPECT_EQ(focusId(), "(none)");
        Strings keys;
        for (const std::string& line : game->take())
        {
            if (line.compare(0, 8, "keyEvent") == 0)
                keys.push_back(line);
        }
        EXPECT_EQ(keys, (Strings{"keyEvent 0 97", "keyEvent 2 9"}));
        // The script's object of the form holds it: collected, the next row's "f" is the only one.
        lua_gc(state, LUA_GCCOLLECT, 0);
    }
}

// The pad's select press ends when select is let go on that pad, on the control it pressed, wherever the focus
// went since: RELEASE, and CLICK only when that control still has the focus and can take it. A press whose
// control is hidden, disabled or taken out of the form while held ends then, without CLICK; so does one whose
// pad is unplugged. No other button's release clicks, and a d-pad walk back onto a control whose press ended
// releases it no more. Run under the sanitizers.
TEST_F(FormGamepadTest, ThePadsSelectReleaseEndsThePressItBegan)
{
    using EventType = Control::Listener::EventType;
    struct Tree
    {
        Form* f;
        Container* panel;
        Control* a;
        Control* b;
    };
    using React = std::function<void(const Tree&)>;
    Gamepad* gamepad = nullptr;
    const std::function<void()> pressA = [&gamepad] { gamepad->setButtons(bit(Gamepad::BUTTON_A)); };
    const std::function<void()> releaseA = [&gamepad] { gamepad->setButtons(0); };
    const struct
    {
        const char* what;
        std::function<void()> press;
        React onPress;
        React onRelease;
        std::function<void()> release;
        Strings pressed;
        Strings released;
        std::string focus;
        Control::State state;
    } rows[] = {
        {"nothing else happens", pressA, nullptr, nullptr, releaseA, {"a PRESS"}, {"a RELEASE", "a CLICK"}, "a",
         Control::NORMAL},
        {"its PRESS moves the focus", pressA, [](const Tree& t) { t.b->setFocus(); }, nullptr, releaseA,
         {"a PRESS", "a FOCUS_LOST", "b FOCUS_GAINED"}, {"a RELEASE"}, "b", Control::NORMAL},
        {"its PRESS clears the focus", pressA, [](const Tree&) { Form::clearFocus(); }, nullptr, releaseA,
         {"a PRESS", "a FOCUS_LOST"}, {"a RELEASE"}, "(none)", Control::NORMAL},
        {"its PRESS hides it", pressA, [](const Tree& t) { t.a->setVisible(false); }, nullptr, releaseA,
         {"a PRESS", "a RELEASE", "a FOCUS_LOST"}, {}, "(none)", Control::NORMAL},
        {"its PRESS disables its container", pressA, [](const Tree& t) { t.panel->setEnabled(false); }, nullptr,
         releaseA, {"a PRESS", "a RELEASE", "a FOCUS_LOST"}, {}, "(none)", Control::NORMAL},
        {"its PRESS removes its container", pressA, [](const Tree& t) { t.f->removeControl(t.panel); }, nullptr,
         releaseA, {"a PRESS", "a RELEASE", "a FOCUS_LOST"}, {}, "(none)", Control::NORMAL},
        {"its RELEASE moves the focus", pressA, nullptr, [](const Tree& t) { t.b->setFocus(); }, releaseA,
         {"a PRESS"}, {"a RELEASE", "a FOCUS_LOST", "b FOCUS_GAINED"}, "b", Control::NORMAL},
        {"the mouse button is let go over it while A is held", pressA, nullptr, nullptr,
         [] { mouse(Mouse::MOUSE_RELEASE_LEFT_BUTTON, 20, 20); }, {"a PRESS"}, {}, "a", Control::ACTIVE},
        // A pointer pressing what the pad holds begins no press of its own: one PRESS, one RELEASE, one CLICK.
        {"the mouse presses and lets go of it while A is held",
         [&pressA] {
             pressA();
             mouse(Mouse::MOUSE_PRESS_LEFT_BUTTON, 20, 20);
             mouse(Mouse::MOUSE_RELEASE_LEFT_BUTTON, 20, 20);
         },
         nullptr, nullptr, releaseA, {"a PRESS"}, {"a RELEASE", "a CLICK"}, "a", Control::NORMAL},
        {"a touch presses and lets go of it while A is held",
         [&pressA] {
             pressA();
             touch(Touch::TOUCH_PRESS, 20, 20, 1);
             touch(Touch::TOUCH_RELEASE, 20, 20, 1);
         },
         nullptr, nullptr, releaseA, {"a PRESS"}, {"a RELEASE", "a CLICK"}, "a", Control::NORMAL},
        {"the pad is unplugged while A is held", pressA, nullptr, nullptr,
         [] { Platform::gamepadEventDisconnectedInternal(1); }, {"a PRESS"}, {"a RELEASE"}, "a", Control::NORMAL},
        {"X is let go while A is held", [&gamepad] { gamepad->setButtons(bit(Gamepad::BUTTON_A) | bit(Gamepad::BUTTON_X)); },
         nullptr, nullptr, [&gamepad] { gamepad->setButtons(bit(Gamepad::BUTTON_A)); }, {"a PRESS"}, {}, "a",
         Control::ACTIVE},
        // A touch presses it; the pad's d-pad is pressed and let go.
        {"the d-pad is let go while a touch holds it", [] { touch(Touch::TOUCH_PRESS, 20, 20, 1); }, nullptr,
         nullptr,
         [&gamepad] {
             gamepad->setButtons(bit(Gamepad::BUTTON_DOWN));
             gamepad->setButtons(0);
         },
         {"a PRESS"}, {}, "a", Control::ACTIVE},
    };
    // Reacts to a's PRESS and RELEASE after the log has them.
    struct Reaction : Control::Listener
    {
        std::function<void(EventType)> act;
        void controlEvent(Control*, EventType evt) override { act(evt); }
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        gamepad = pad(0);
        Reaction reaction;
        Released<Form> f = form("f", Rectangle(0, 0, 300, 300));
        TestContainer* panel = box(f.get(), "panel", Rectangle(0, 0, 100, 40));
        Target* a = target(panel, "a", Rectangle(10, 10, 50, 20));
        Target* b = target(f.get(), "b", Rectangle(10, 60, 50, 20));
        f->update(0.0f);
        panel->addRef();
        const Released<Control> kept(panel);
        const Tree tree{f.get(), panel, a, b};
        ASSERT_TRUE(a->setFocus());
        log.take();
        reaction.act = [&row, &tree](EventType evt) {
            if (evt == Control::Listener::PRESS && row.onPress)
                row.onPress(tree);
            if (evt == Control::Listener::RELEASE && row.onRelease)
                row.onRelease(tree);
        };
        a->addListener(&reaction, Control::Listener::PRESS | Control::Listener::RELEASE);

        row.press();
        EXPECT_EQ(log.take(), row.pressed);
        row.release();
        EXPECT_EQ(log.take(), row.released);
        EXPECT_EQ(focusId(), row.focus);
        EXPECT_EQ(a->getState(), row.state);

        // With every button let go, the d-pad walks from b up onto a when a can take the focus: nothing on the
        // way releases or clicks a, which stays pressed only while the touch holds it.
        if (Gamepad::getGamepadCount() == 0)
            gamepad = pad(0);
        a->removeListener(&reaction);
        gamepad->setButtons(0);
        b->setFocus();
        log.take();
        frame(400);
        gamepad->setButtons(bit(Gamepad::BUTTON_UP));
        frame(16);
        gamepad->setButtons(0);
        frame(16);
        const bool takesFocus = a->isVisibleInHierarchy() && a->isEnabledInHierarchy() && a->getTopLevelForm();
        EXPECT_EQ(focusId(), takesFocus ? "a" : "b");
        for (const std::string& line : log.take())
            EXPECT_NE(line.find("FOCUS"), std::string::npos) << line;
        EXPECT_EQ(a->getState() == Control::ACTIVE, Form::getActiveControl(1) == a);

        touch(Touch::TOUCH_RELEASE, 20, 20, 1);
        Form::clearFocus();
        Platform::gamepadEventDisconnectedInternal(1);
        log.take();
        takeInput();
        game->take();
    }
}

// Reactions to the events of a focus move may move the focus again, clear it, take it back, hide, disable or
// un-focus the target or its container, or unplug the pad whose poll made the move. However the focus moves,
// it ends where the last reaction sent it (or nowhere, when the target can no longer take it), and every
// control hears FOCUS_LOST and FOCUS_GAINED in pairs, each at most once. A disabled target is not pressed by
// the pad's select button afterwards. Each row runs from the controls' own hooks and from a script's
// "controlEvent" function. Run under the sanitizers.
TEST_F(FormGamepadTest, AReactionToAFocusMoveReplacesTheMove)
{
    using EventType = Control::Listener::EventType;
    const EventType LOST = Control::Listener::FOCUS_LOST;
    const EventType GAINED = Control::Listener::FOCUS_GAINED;

    lua_State* state = game->getScriptController()->getLuaState();
    // Unplugs the pad as the platform does when the device goes.
    lua_register(state, "unplug", [](lua_State*) -> int {
        Platform::gamepadEventDisconnectedInternal(1);
        return 0;
    });

    // f holds box (scrolling, so the pad's poll reads the second stick after its move) with a (the focus),
    // inner holding b (where TAB, the pad's DOWN and a press go), and c. The game keeps inner.
    struct Tree
    {
        Container* box;
        Control* a;
        Control* inner;
        Control* b;
        Control* c;
    };
    Gamepad* gamepad = nullptr;
    const struct
    {
        const char* how;
        std::function<void(const Tree&)> move;
    } moves[] = {
        {"TAB", [](const Tree&) { key(Keyboard::KEY_CHAR, Keyboard::KEY_TAB); }},
        {"setFocus", [](const Tree& tree) { tree.b->setFocus(); }},
        {"a press",
         [](const Tree&) {
             mouse(Mouse::MOUSE_PRESS_LEFT_BUTTON, 30, 70);
             mouse(Mouse::MOUSE_RELEASE_LEFT_BUTTON, 30, 70);
         }},
        {"the pad's DOWN",
         [this, &gamepad](const Tree&) {
             // Long after the previous row's move, which a pad without a focus does not forget.
             frame(400);
             gamepad->setButtons(bit(Gamepad::BUTTON_DOWN));
             frame(16);
             if (Gamepad::getGamepadCount() > 0)
                 gamepad->setButtons(0);
             frame(16);
         }},
    };

    struct Trigger
    {
        const char* who;
        EventType when;
        std::function<void(const Tree&)> act;
        const char* script;
    };
    const std::function<void(const Tree&)> unplug = [](const Tree&) {
        Platform::gamepadEventDisconnectedInternal(1);
    };
    const struct
    {
        const char* what;
        std::vector<Trigger> triggers;
        std::string focus;
        Strings events;
    } reactions[] = {
        {"a's FOCUS_LOST moves the focus elsewhere",
         {{"a", LOST, [](const Tree& t) { t.c->setFocus(); }, "f:getControl('c'):setFocus()"}},
         "c",
         {"a FOCUS_LOST", "c FOCUS_GAINED"}},
        {"a's FOCUS_LOST clears the focus",
         {{"a", LOST, [](const Tree&) { Form::clearFocus(); }, "Form.clearFocus()"}},
         "(none)",
         {"a FOCUS_LOST"}},
        {"a's FOCUS_LOST focuses a",
         {{"a", LOST, [](const Tree& t) { t.a->setFocus(); }, "control:setFocus()"}},
         "a",
         {"a FOCUS_LOST", "a FOCUS_GAINED"}},
        {"a's FOCUS_LOST hides the target",
         {{"a", LOST, [](const Tree& t) { t.b->setVisible(false); }, "f:getControl('b'):setVisible(false)"}},
         "(none)",
         {"a FOCUS_LOST"}},
        {"a's FOCUS_LOST disables the target",
         {{"a", LOST, [](const Tree& t) { t.b->setEnabled(false); }, "f:getControl('b'):setEnabled(false)"}},
         "(none)",
         {"a FOCUS_LOST"}},
        {"a's FOCUS_LOST un-focuses the target",
         {{"a", LOST, [](const Tree& t) { t.b->setCanFocus(false); }, "f:getControl('b'):setCanFocus(false)"}},
         "(none)",
         {"a FOCUS_LOST"}},
        {"a's FOCUS_LOST hides the target's container",
         {{"a", LOST, [](const Tree& t) { t.inner->setVisible(false); }, "f:getControl('inner'):setVisible(false)"}},
         "(none)",
         {"a FOCUS_LOST"}},
        {"a's FOCUS_LOST disables the target's container",
         {{"a", LOST, [](const Tree& t) { t.inner->setEnabled(false); }, "f:getControl('inner'):setEnabled(false)"}},
         "(none)",
         {"a FOCUS_LOST"}},
        {"a's FOCUS_LOST unplugs the pad", {{"a", LOST, unplug, "unplug()"}}, "b", {"a FOCUS_LOST", "b FOCUS_GAINED"}},
        {"b's FOCUS_GAINED moves the focus elsewhere",
         {{"b", GAINED, [](const Tree& t) { t.c->setFocus(); }, "f:getControl('c'):setFocus()"}},
         "c",
         {"a FOCUS_LOST", "b FOCUS_GAINED", "b FOCUS_LOST", "c FOCUS_GAINED"}},
        {"b's FOCUS_GAINED clears the focus",
         {{"b", GAINED, [](const Tree&) { Form::clearFocus(); }, "Form.clearFocus()"}},
         "(none)",
         {"a FOCUS_LOST", "b FOCUS_GAINED", "b FOCUS_LOST"}},
        {"b's FOCUS_GAINED hides b",
         {{"b", GAINED, [](const Tree& t) { t.b->setVisible(false); }, "control:setVisible(false)"}},
         "(none)",
         {"a FOCUS_LOST", "b FOCUS_GAINED", "b FOCUS_LOST"}},
        {"b's FOCUS_GAINED sends the focus back",
         {{"b", GAINED, [](const Tree& t) { t.a->setFocus(); }, "f:getControl('a'):setFocus()"}},
         "a",
         {"a FOCUS_LOST", "b FOCUS_GAINED", "b FOCUS_LOST", "a FOCUS_GAINED"}},
        {"b's FOCUS_GAINED unplugs the pad", {{"b", GAINED, unplug, "unplug()"}}, "b", {"a FOCUS_LOST", "b FOCUS_GAINED"}},
        // Taken out of the form with its container, b is left by the focus.
        {"b's FOCUS_GAINED removes its container",
         {{"b", GAINED, [](const Tree& t) { t.box->removeControl(t.inner); }, "control:getParent():getParent():removeControl('inner')"}},
         "(none)",
         {"a FOCUS_LOST", "b FOCUS_GAINED", "b FOCUS_LOST"}},
        // Each control is told FOCUS_GAINED once a move: sent back, the focus stays where it is.
        {"b's and c's FOCUS_GAINED send the focus to each other",
         {{"b", GAINED, [](const Tree& t) { t.c->setFocus(); }, "f:getControl('c'):setFocus()"},
          {"c", GAINED, [](const Tree& t) { t.b->setFocus(); }, "f:getControl('b'):setFocus()"}},
         "c",
         {"a FOCUS_LOST", "b FOCUS_GAINED", "b FOCUS_LOST", "c FOCUS_GAINED"}},
    };

    for (const auto& move : moves)
    {
        for (const auto& reaction : reactions)
        {
            for (const bool script : {false, true})
            {
                SCOPED_TRACE(std::string(move.how) + ", " + reaction.what + (script ? ", from a script" : ""));
                gamepad = pad(2);
                Released<Form> f = form("f", Rectangle(0, 0, 300, 300));
                TestContainer* outer = box(f.get(), "box", Rectangle(0, 0, 250, 250));
                outer->setScroll(Container::SCROLL_VERTICAL);
                Target* a = target(outer, "a", Rectangle(10, 10, 50, 20));
                TestContainer* inner = box(outer, "inner", Rectangle(10, 50, 200, 60));
                Target* b = target(inner, "b", Rectangle(0, 10, 50, 20));
                Target* c = target(outer, "c", Rectangle(10, 150, 50, 20));
                f->update(0.0f);
                inner->addRef();
                const Released<Control> kept(inner);
                ASSERT_TRUE(a->setFocus());
                log.take();
                const Tree tree{outer, a, inner, b, c};

                bool armed = true;
                std::string chunk = "armed = true\n"
                                    "function react(control, evt)\n"
                                    "    local f = Form.getForm('f')\n"
                                    "    if not armed then return end\n";
                for (const Trigger& trigger : reaction.triggers)
                {
                    chunk += std::string("    if control:getId() == '") + trigger.who + "' and evt == '" +
                             eventName(trigger.when) + "' then " + trigger.script + " end\n";
                }
                chunk += "end\n";
                ASSERT_EQ(luaL_dostring(state, chunk.c_str()), LUA_OK) << lua_tostring(state, -1);
                for (Target* control : {a, b, c})
                {
                    if (script)
                    {
                        control->addScriptCallback("controlEvent", "react");
                        continue;
                    }
                    control->onHook = [this, control, &armed, &reaction, &tree](EventType evt) {
                        if (evt == Control::Listener::FOCUS_GAINED || evt == Control::Listener::FOCUS_LOST)
                            log.record(control, evt);
                        for (const Trigger& trigger : reaction.triggers)
                        {
                            if (armed && evt == trigger.when && std::string(control->getId()) == trigger.who)
                                trigger.act(tree);
                        }
                    };
                }

                move.move(tree);
                Strings focusEvents;
                for (const std::string& line : log.take())
                {
                    if (line.find("FOCUS") != std::string::npos)
                        focusEvents.push_back(line);
                }
                EXPECT_EQ(focusId(), reaction.focus);
                EXPECT_EQ(focusEvents, reaction.events);
                if (Control* focus = Form::getFocusControl())
                {
                    EXPECT_EQ(f->getControl(focus->getId()), focus);
                    EXPECT_TRUE(focus->isVisibleInHierarchy() && focus->isEnabledInHierarchy() && focus->canFocus());
                }

                // The pad's select button presses the focus, and only it.
                armed = false;
                ASSERT_EQ(luaL_dostring(state, "armed = false"), LUA_OK);
                if (Gamepad::getGamepadCount() > 0)
                {
                    const Control::State states[] = {a->getState(), b->getState(), c->getState()};
                    gamepad->setButtons(bit(Gamepad::BUTTON_X));
                    gamepad->setButtons(0);
                    const Strings pressed = reaction.focus == "(none)"
                                                ? Strings{}
                                                : Strings{reaction.focus + " PRESS", reaction.focus + " RELEASE",
                                                          reaction.focus + " CLICK"};
                    EXPECT_EQ(log.take(), pressed);
                    const Control* controls[] = {a, b, c};
                    for (int i = 0; i < 3; ++i)
                        EXPECT_EQ(controls[i]->getState(), states[i]) << controls[i]->getId();
                }

                Form::clearFocus();
                Platform::gamepadEventDisconnectedInternal(1);
                log.take();
                takeInput();
                game->take();
                // The script's objects of this row's form hold it: collected, the next row's "f" is the only one.
                lua_gc(state, LUA_GCCOLLECT, 0);
            }
        }
    }
}

// A focus control's handler of a pad event may unplug the pad: the event then reaches neither its ancestors
// nor the game, which would read the pad. Run under the sanitizers.
TEST_F(FormGamepadTest, APadEventWhoseHandlerUnplugsThePadGoesNoFurther)
{
    Released<Form> f = form("f", Rectangle(0, 0, 200, 200));
    Target* button = target(f.get(), "button", Rectangle(10, 10, 40, 20));
    f->update(0.0f);
    ASSERT_TRUE(button->setFocus());
    Gamepad* gamepad = pad(2);
    game->take();
    int handled = 0;
    button->onGamepad = [&handled] {
        ++handled;
        Platform::gamepadEventDisconnectedInternal(1);
    };
    gamepad->setJoystickValue(0, 0.5f, 0.0f);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(Gamepad::getGamepadCount(), 0u);
    EXPECT_EQ(game->take(), Strings{"gamepadEvent 1 1"});
}

}
