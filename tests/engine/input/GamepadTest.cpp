#include "input/Gamepad.h"

#include "ui/Button.h"
#include "ui/Container.h"
#include "ui/Form.h"
#include "app/Game.h"
#include "ui/JoystickControl.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using gameplay::Button;
using gameplay::Container;
using gameplay::Control;
using gameplay::Form;
using gameplay::Game;
using gameplay::Gamepad;
using gameplay::JoystickControl;
using gameplay::Vector2;
using gameplay::test::LogCapture;

namespace
{

struct PadEvent
{
    Gamepad::GamepadEvent evt;
    Gamepad* gamepad;
    bool operator==(const PadEvent& other) const { return evt == other.evt && gamepad == other.gamepad; }
};

std::ostream& operator<<(std::ostream& out, const PadEvent& event)
{
    return out << "{" << event.evt << ", " << event.gamepad << "}";
}

// Records what the game hears from the gamepads.
class PadGame : public Game
{
public:
    void gamepadEvent(Gamepad::GamepadEvent evt, Gamepad* gamepad) override { events.push_back({evt, gamepad}); }

    std::vector<PadEvent> events;

protected:
    void initialize() override {}
    void finalize() override {}
    void update(float) override {}
    void render(float) override {}
};

// Controls as a loaded form file would make them.
class TestJoystick : public JoystickControl
{
public:
    explicit TestJoystick(unsigned int index) { _index = index; }
    void setValue(float x, float y) { _value.set(x, y); }
};

class TestButton : public Button
{
public:
    explicit TestButton(Gamepad::ButtonMapping mapping) { _mapping = mapping; }
    void press(bool pressed) { _state = pressed ? ACTIVE : NORMAL; }
};

class TestContainer : public Container
{
};

class TestForm : public Form
{
};

// Adds a new control to a container, which keeps the only reference.
template <typename T>
T* adopt(Container* container, T* control)
{
    container->addControl(control);
    control->release();
    return control;
}

class GamepadTest : public ::testing::Test
{
protected:
    void TearDown() override { Gamepad::clear(); }

    Gamepad* addPhysical(unsigned int handle, unsigned int joysticks = 2, unsigned int triggers = 2)
    {
        return Gamepad::add(handle, 20, joysticks, triggers, 0x54C, 0x268, "Sony", "PS3");
    }

    Gamepad* addVirtual() { return Gamepad::add(new TestForm()); }

    PadGame game;
};

TEST_F(GamepadTest, GetGamepadFindsPhysicalPadsBehindVirtualOnes)
{
    Gamepad* v = addVirtual();
    Gamepad* p1 = addPhysical(1);
    Gamepad* p2 = addPhysical(2);
    ASSERT_EQ(3u, Gamepad::getGamepadCount());

    const struct
    {
        unsigned int index;
        bool preferPhysical;
        Gamepad* expected;
    } cases[] = {
        {0, true, p1}, {1, true, p2}, {2, true, nullptr}, {3, true, nullptr},
        {0, false, v}, {1, false, p1}, {2, false, p2},   {3, false, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Gamepad::getGamepad(c.index, c.preferPhysical))
            << c.index << (c.preferPhysical ? " physical" : " any");
}

TEST_F(GamepadTest, GetGamepadFallsBackToVirtualPadsWithoutPhysicalOnes)
{
    Gamepad* v = addVirtual();
    EXPECT_EQ(v, Gamepad::getGamepad(0));
    EXPECT_EQ(nullptr, Gamepad::getGamepad(1));
}

TEST_F(GamepadTest, ConnectionsAndRemovalsReachTheGame)
{
    Gamepad* a = addPhysical(7);
    Gamepad* other = addPhysical(8);
    Gamepad* b = addPhysical(7);
    EXPECT_EQ((std::vector<PadEvent>{
                  {Gamepad::CONNECTED_EVENT, a}, {Gamepad::CONNECTED_EVENT, other}, {Gamepad::CONNECTED_EVENT, b}}),
              game.events);

    game.events.clear();
    Gamepad::remove(99u); // no pad has it
    EXPECT_TRUE(game.events.empty());

    // Both pads with the shared handle go, each with its own event, in registry order.
    Gamepad::remove(7u);
    EXPECT_EQ((std::vector<PadEvent>{{Gamepad::DISCONNECTED_EVENT, a}, {Gamepad::DISCONNECTED_EVENT, b}}),
              game.events);
    EXPECT_EQ(1u, Gamepad::getGamepadCount());
    EXPECT_EQ(other, Gamepad::getGamepad(0));
}

TEST_F(GamepadTest, SettersReportOnlyChanges)
{
    Gamepad* pad = addPhysical(1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    game.events.clear();

    struct Step
    {
        const char* name;
        void (*set)(Gamepad*, float);
        float value;
        bool reported;
    } steps[] = {
        {"buttons set", [](Gamepad* p, float) { p->setButtons(0x5); }, 0, true},
        {"buttons unchanged", [](Gamepad* p, float) { p->setButtons(0x5); }, 0, false},
        {"buttons released", [](Gamepad* p, float) { p->setButtons(0); }, 0, true},
        {"stick x", [](Gamepad* p, float) { p->setJoystickValue(1, 0.5f, 0.0f); }, 0, true},
        {"stick unchanged", [](Gamepad* p, float) { p->setJoystickValue(1, 0.5f, 0.0f); }, 0, false},
        {"stick y only", [](Gamepad* p, float) { p->setJoystickValue(1, 0.5f, -0.25f); }, 0, true},
        {"other stick untouched", [](Gamepad* p, float) { p->setJoystickValue(0, 0.0f, 0.0f); }, 0, false},
        {"stick NaN", [](Gamepad* p, float v) { p->setJoystickValue(0, v, 0.0f); }, nan, true},
        {"stick NaN again", [](Gamepad* p, float v) { p->setJoystickValue(0, v, 0.0f); }, nan, true},
        {"stick out of range", [](Gamepad* p, float) { p->setJoystickValue(2, 1.0f, 1.0f); }, 0, false},
        {"trigger", [](Gamepad* p, float) { p->setTriggerValue(1, 0.75f); }, 0, true},
        {"trigger unchanged", [](Gamepad* p, float) { p->setTriggerValue(1, 0.75f); }, 0, false},
        {"trigger NaN", [](Gamepad* p, float v) { p->setTriggerValue(0, v); }, nan, true},
        {"trigger out of range", [](Gamepad* p, float) { p->setTriggerValue(2, 1.0f); }, 0, false},
    };
    for (const Step& step : steps)
    {
        game.events.clear();
        step.set(pad, step.value);
        EXPECT_EQ(step.reported ? 1u : 0u, game.events.size()) << step.name;
    }

    // The kind of event follows the setter.
    game.events.clear();
    pad->setButtons(1);
    pad->setJoystickValue(0, 0.1f, 0.1f);
    pad->setTriggerValue(0, 0.1f);
    EXPECT_EQ((std::vector<PadEvent>{{Gamepad::BUTTON_EVENT, pad},
                                     {Gamepad::JOYSTICK_EVENT, pad},
                                     {Gamepad::TRIGGER_EVENT, pad}}),
              game.events);
}

TEST_F(GamepadTest, PhysicalPadReadsWhatWasSet)
{
    Gamepad* pad = addPhysical(1, 1, 1);
    pad->setButtons((1u << Gamepad::BUTTON_R2) | (1u << Gamepad::BUTTON_RIGHT));
    pad->setJoystickValue(0, 0.5f, -1.0f);
    pad->setJoystickValue(1, 0.25f, 0.25f); // beyond the pad's one stick
    pad->setTriggerValue(0, 0.75f);

    EXPECT_TRUE(pad->isButtonDown(Gamepad::BUTTON_R2));
    EXPECT_TRUE(pad->isButtonDown(Gamepad::BUTTON_RIGHT));
    EXPECT_FALSE(pad->isButtonDown(Gamepad::BUTTON_A));

    Vector2 stick(9, 9);
    pad->getJoystickValues(0, &stick);
    EXPECT_EQ(Vector2(0.5f, -1.0f), stick);
    stick.set(9, 9);
    pad->getJoystickValues(1, &stick); // not below the joystick count: nothing written
    EXPECT_EQ(Vector2(9, 9), stick);

    EXPECT_EQ(0.75f, pad->getTriggerValue(0));
    EXPECT_EQ(0.0f, pad->getTriggerValue(1));
    EXPECT_FALSE(pad->isVirtual());
    EXPECT_STREQ("Sony", pad->getVendorString());
}

TEST_F(GamepadTest, PhysicalPadWithoutNamesHasEmptyStrings)
{
    Gamepad* pad = Gamepad::add(1, 0, 0, 0, 0, 0, nullptr, nullptr);
    EXPECT_STREQ("", pad->getVendorString());
    EXPECT_STREQ("", pad->getProductString());
}

TEST_F(GamepadTest, VirtualPadBindsTheFormsJoysticksAndButtons)
{
    TestForm* form = new TestForm();
    TestJoystick* stick = adopt(form, new TestJoystick(1));
    adopt(form, new TestJoystick(2)); // no such stick slot
    TestContainer* panel = adopt(form, new TestContainer());
    TestButton* fire = adopt(panel, new TestButton(Gamepad::BUTTON_X));
    TestButton* jump = adopt(form, new TestButton(Gamepad::BUTTON_MENU2));
    fire->setCanFocus(true);
    fire->setConsumeInputEvents(false);

    Gamepad* pad = Gamepad::add(form);
    ASSERT_NE(nullptr, pad);
    EXPECT_TRUE(pad->isVirtual());
    EXPECT_EQ(form, pad->getForm());
    EXPECT_EQ(Gamepad::VIRTUAL_HANDLE, pad->getHandle());
    EXPECT_STREQ("None", pad->getVendorString());
    EXPECT_STREQ("Virtual", pad->getProductString());
    EXPECT_EQ((std::vector<PadEvent>{{Gamepad::CONNECTED_EVENT, pad}}), game.events);

    // The pad reads the controls, so they take their input and the form lets it through.
    EXPECT_FALSE(form->getConsumeInputEvents());
    EXPECT_TRUE(stick->getConsumeInputEvents());
    EXPECT_TRUE(fire->getConsumeInputEvents());
    EXPECT_FALSE(fire->canFocus());

    EXPECT_EQ(1u, pad->getJoystickCount());
    EXPECT_EQ(2u, pad->getButtonCount());
    EXPECT_EQ(0u, pad->getTriggerCount());

    // Stick slot 0 is empty and reads zero; slot 1 is not below the count.
    stick->setValue(0.5f, 0.5f);
    Vector2 value(9, 9);
    pad->getJoystickValues(0, &value);
    EXPECT_EQ(Vector2::zero(), value);
    value.set(9, 9);
    pad->getJoystickValues(1, &value);
    EXPECT_EQ(Vector2(9, 9), value);

    EXPECT_FALSE(pad->isButtonDown(Gamepad::BUTTON_X));
    fire->press(true);
    EXPECT_TRUE(pad->isButtonDown(Gamepad::BUTTON_X));
    EXPECT_FALSE(pad->isButtonDown(Gamepad::BUTTON_MENU2));
    jump->press(true);
    EXPECT_TRUE(pad->isButtonDown(Gamepad::BUTTON_MENU2));
    EXPECT_FALSE(pad->isButtonDown(Gamepad::BUTTON_A)); // no control bound
    EXPECT_EQ(0.0f, pad->getTriggerValue(0));
}

TEST_F(GamepadTest, VirtualPadWhoseFormDoesNotLoadIsNotRegistered)
{
    LogCapture log;
    EXPECT_EQ(nullptr, Gamepad::add("res/missing.form"));
    EXPECT_EQ(nullptr, Gamepad::add(static_cast<Form*>(nullptr)));
    EXPECT_EQ(0u, Gamepad::getGamepadCount());
    EXPECT_TRUE(game.events.empty());
    EXPECT_EQ((std::vector<std::string>{
                  "add -- Failed to load the form 'res/missing.form' of a virtual gamepad.",
                  "add -- Attempting to create a virtual gamepad without a form.",
              }),
              log.errors());
}

TEST_F(GamepadTest, ButtonMappingFromString)
{
    const struct
    {
        const char* text;
        Gamepad::ButtonMapping expected;
    } cases[] = {
        {"A", Gamepad::BUTTON_A},         {"BUTTON_A", Gamepad::BUTTON_A},
        {"B", Gamepad::BUTTON_B},         {"C", Gamepad::BUTTON_C},
        {"X", Gamepad::BUTTON_X},         {"BUTTON_Y", Gamepad::BUTTON_Y},
        {"Z", Gamepad::BUTTON_Z},         {"MENU1", Gamepad::BUTTON_MENU1},
        {"BUTTON_MENU4", Gamepad::BUTTON_MENU4}, {"L1", Gamepad::BUTTON_L1},
        {"L3", Gamepad::BUTTON_L3},       {"BUTTON_R2", Gamepad::BUTTON_R2},
        {"R3", Gamepad::BUTTON_R3},       {"UP", Gamepad::BUTTON_UP},
        {"DOWN", Gamepad::BUTTON_DOWN},   {"BUTTON_LEFT", Gamepad::BUTTON_LEFT},
        {"RIGHT", Gamepad::BUTTON_RIGHT},
    };
    LogCapture log;
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Gamepad::getButtonMappingFromString(c.text)) << c.text;
    EXPECT_EQ(14, Gamepad::getButtonMappingFromString("BUTTON_R2"));
    EXPECT_TRUE(log.messages().empty());

    // Unknown names, including wrong case and half names, warn and give BUTTON_A.
    for (const char* text : {"a", "BUTTON_", "BUTTON_r2", "BUTTONA", "R4", "", "BUTTON_BUTTON_A"})
    {
        log.clear();
        EXPECT_EQ(Gamepad::BUTTON_A, Gamepad::getButtonMappingFromString(text)) << text;
        EXPECT_EQ(std::vector<std::string>{"getButtonMappingFromString -- Unknown GamepadButton string."},
                  log.warnings())
            << text;
    }
}

}
