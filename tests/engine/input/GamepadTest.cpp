/*
 * Drives the gamepad registry without hardware and checks what the game hears and what a pad reads
 * back. The pads live in static state of Gamepad and are not handed a game: adding, removing or
 * setting one ends in gamepadEvent on the fixture's PadGame, which appends to a list the tests
 * compare. The game therefore has to exist before the first pad is added, and the registry is
 * emptied after each test. Further tests cover forms that fail to load and the parsing of button
 * names, where captured log messages are part of the expected result.
 */
#include "input/Gamepad.h"

#include "app/Game.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using gameplay::Game;
using gameplay::Gamepad;
using gameplay::Vector2;
using gameplay::test::LogCapture;

namespace
{

struct PadEvent
{
    Gamepad::GamepadEvent evt;
    Gamepad* gamepad;
    // Pads are compared by address, so two pads with the same handle and names still count as
    // different.
    bool operator==(const PadEvent& other) const { return evt == other.evt && gamepad == other.gamepad; }
};

// GoogleTest finds this operator through the namespace of PadEvent and uses it to print a failed
// comparison as event and address instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const PadEvent& event)
{
    return out << "{" << event.evt << ", " << event.gamepad << "}";
}

// Records what the game hears from the gamepads.
class PadGame : public Game
{
public:
    // The pointer is stored but not followed, so recorded events can still be compared once their
    // pad has been removed.
    void gamepadEvent(Gamepad::GamepadEvent evt, Gamepad* gamepad) override { events.push_back({evt, gamepad}); }

    std::vector<PadEvent> events;

protected:
    void initialize() override {}
    void finalize() override {}
    void update(float) override {}
    void render(float) override {}
};

class GamepadTest : public ::testing::Test
{
protected:
    // Runs before the fixture's members are destroyed, so the pads go while the game still exists.
    // Without it, pads from one test would show up in the next one's counts and indices.
    void TearDown() override { Gamepad::clear(); }

    // With the defaults, sticks and triggers have the valid indices 0 and 1, which makes 2 the
    // first index out of range in the tests below.
    Gamepad* addPhysical(unsigned int handle, unsigned int joysticks = 2, unsigned int triggers = 2)
    {
        return Gamepad::add(handle, 20, joysticks, triggers, 0x54C, 0x268, "Sony", "PS3");
    }

    PadGame game;
};

TEST_F(GamepadTest, ConnectionsAndRemovalsReachTheGame)
{
    Gamepad* a = addPhysical(7);
    Gamepad* other = addPhysical(8);
    // A handle is not a unique key: adding 7 again creates a second pad with its own connection
    // event, and the first one stays registered.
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
    // The registry held 7, 8, 7. Removing indices 0 and 2 moves the remaining pad from index 1 to
    // 0, so indices do not stay fixed across a removal.
    EXPECT_EQ(other, Gamepad::getGamepad(0));
}

TEST_F(GamepadTest, SettersReportOnlyChanges)
{
    Gamepad* pad = addPhysical(1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    game.events.clear();

    // The steps run in order on one pad, and each expectation depends on the state left by the
    // steps before. Reordering them changes the results: "buttons unchanged" is silent only
    // because the previous step already set 0x5.
    struct Step
    {
        const char* name;
        // A plain function pointer, which the lambdas convert to only while they capture nothing.
        // That is why NaN reaches them through the value parameter.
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
        // NaN compares unequal to itself, so setting it twice reports twice. An index out of range
        // must report nothing.
        EXPECT_EQ(step.reported ? 1u : 0u, game.events.size()) << step.name;
    }

    // The kind of event follows the setter.
    game.events.clear();
    // The steps left no button down and NaN in stick 0 and trigger 0, so these three calls are all
    // changes. The stick moves on both axes but still yields a single event.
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
    // The enumerators are bit positions, not masks: R2 is 14 and RIGHT is 19, so the state is
    // 0x4000 | 0x80000 = 0x84000.
    pad->setButtons((1u << Gamepad::BUTTON_R2) | (1u << Gamepad::BUTTON_RIGHT));
    pad->setJoystickValue(0, 0.5f, -1.0f);
    pad->setJoystickValue(1, 0.25f, 0.25f); // beyond the pad's one stick
    pad->setTriggerValue(0, 0.75f);

    EXPECT_TRUE(pad->isButtonDown(Gamepad::BUTTON_R2));
    EXPECT_TRUE(pad->isButtonDown(Gamepad::BUTTON_RIGHT));
    EXPECT_FALSE(pad->isButtonDown(Gamepad::BUTTON_A));

    // 9 lies outside anything set on the pad, so a value left unwritten can be told from a stick
    // at rest.
    Vector2 stick(9, 9);
    pad->getJoystickValues(0, &stick);
    EXPECT_EQ(Vector2(0.5f, -1.0f), stick);
    stick.set(9, 9);
    pad->getJoystickValues(1, &stick); // not below the joystick count: nothing written
    EXPECT_EQ(Vector2(9, 9), stick);

    EXPECT_EQ(0.75f, pad->getTriggerValue(0));
    // An index beyond the trigger count reads as 0, unlike the stick getter, which leaves the
    // caller's vector untouched.
    EXPECT_EQ(0.0f, pad->getTriggerValue(1));
    EXPECT_FALSE(pad->isVirtual());
    EXPECT_STREQ("Sony", pad->getVendorString());
}

TEST_F(GamepadTest, PhysicalPadWithoutNamesHasEmptyStrings)
{
    Gamepad* pad = Gamepad::add(1, 0, 0, 0, 0, 0, nullptr, nullptr);
    // EXPECT_STREQ treats a null pointer and "" as different, so this also proves that the getter
    // does not pass the null through.
    EXPECT_STREQ("", pad->getVendorString());
    EXPECT_STREQ("", pad->getProductString());
}

TEST_F(GamepadTest, VirtualPadWhoseFormDoesNotLoadIsNotRegistered)
{
    LogCapture log;
    EXPECT_EQ(nullptr, Gamepad::add("res/missing.form"));
    EXPECT_EQ(nullptr, Gamepad::add(static_cast<const char*>(nullptr)));
    EXPECT_EQ(0u, Gamepad::getGamepadCount());
    EXPECT_TRUE(game.events.empty());
    // The missing file logs one error, while the null path logs two: first the one about the empty
    // URL, then the one from add, which prints the path as ''.
    EXPECT_EQ((std::vector<std::string>{
                  "add -- Failed to load the form 'res/missing.form' of a virtual gamepad.",
                  "create -- Attempting to create a Properties object from an empty URL!",
                  "add -- Failed to load the form '' of a virtual gamepad.",
              }),
              log.errors());
}

TEST_F(GamepadTest, ButtonMappingFromString)
{
    // Names are accepted with and without the "BUTTON_" prefix, and the table mixes both
    // spellings.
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
    // Checks messages of every level, so a recognised name must not log at all.
    EXPECT_TRUE(log.messages().empty());

    // Unknown names, including wrong case and half names, warn and give BUTTON_A.
    for (const char* text : {"a", "BUTTON_", "BUTTON_r2", "BUTTONA", "R4", "", "BUTTON_BUTTON_A"})
    {
        // Clearing first makes the list below hold just this name's warning. The warning matters
        // because the returned BUTTON_A is the same value a valid "A" gives. "BUTTON_BUTTON_A"
        // shows that the prefix is dropped at most once.
        log.clear();
        EXPECT_EQ(Gamepad::BUTTON_A, Gamepad::getButtonMappingFromString(text)) << text;
        EXPECT_EQ(std::vector<std::string>{"getButtonMappingFromString -- Unknown GamepadButton string."},
                  log.warnings())
            << text;
    }
}

}
