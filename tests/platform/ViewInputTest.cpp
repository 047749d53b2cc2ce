/*
 * Feeds hand-made platform events to a ViewInput and compares what reaches a recording game, one
 * text line per call. The fixture joins a fake application, its window and the ViewInput under
 * test; send() delivers events in order and takes the lines recorded so far. Held keys, the left
 * button, mouse capture and registered gestures live in the ViewInput, so they carry over from one
 * send() to the next within a test, and the order of the cases matters. Two tests skip the fixture
 * and check the key table directly, one of them starting from SDL scancodes.
 */
#include "app/ViewInput.h"

#include "Event.h"
#include "FakeApplication.h"
#include "FakeWindow.h"
#include "KeyCodeTable.h"
#include "input/KeyTable.h"

#include "TestGame.h"

#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using gameplay::Gesture;
using gameplay::KeyTable;
using gameplay::ViewInput;
using gameplay::platform::Event;
using gameplay::platform::FakeApplication;
using gameplay::platform::Frame;
using gameplay::platform::KeyCodeTable;
using gameplay::platform::Window;
using gameplay::platform::WindowSettings;
using Strings = std::vector<std::string>;

namespace
{

constexpr std::uint32_t SHIFT = Event::SHIFT_FLAG;
constexpr std::uint32_t CAPS = Event::CAPS_LOCK_FLAG;

// Apple key codes the cases use.
constexpr std::uint16_t A = 0, B = 11, ONE = 18, EQUALS = 24, GRAVE = 50, RETURN = 36, ESCAPE = 53, F11 = 103,
                        UP = 126, LEFT_SHIFT = 56, RIGHT_SHIFT = 60, CAPS_LOCK = 57, LEFT_CONTROL = 59;

Event key(Event::Type type, std::uint16_t code, std::uint32_t flags = 0, bool repeat = false)
{
    Event e;
    e.type = type;
    e.keyCode = code;
    e.modifierFlags = flags;
    e.isRepeat = repeat;
    return e;
}

Event down(std::uint16_t code, std::uint32_t flags = 0)
{
    return key(Event::KEY_DOWN, code, flags);
}

// A repeat is a KEY_DOWN that differs from a first press only in isRepeat. The engine gets nothing
// for it: in the "held with repeats" case two repeats add no line.
Event repeat(std::uint16_t code, std::uint32_t flags = 0)
{
    return key(Event::KEY_DOWN, code, flags, true);
}

Event up(std::uint16_t code, std::uint32_t flags = 0)
{
    return key(Event::KEY_UP, code, flags);
}

// Modifier keys have no down or up event of their own. The event carries the key's code and the
// flags in force after the change, so a set flag reads as a press and a cleared one as a release.
Event flags(std::uint16_t code, std::uint32_t flagsAfter)
{
    return key(Event::FLAGS_CHANGED, code, flagsAfter);
}

// Locations are in the window with y growing upward from the bottom edge, the opposite of what the
// game receives. The deltas matter for the wheel and for captured moves.
Event pointer(Event::Type type, float x, float y, float deltaX = 0.0f, float deltaY = 0.0f)
{
    Event e;
    e.type = type;
    e.locationX = x;
    e.locationY = y;
    e.deltaX = deltaX;
    e.deltaY = deltaY;
    return e;
}

// The touch position is a fraction of the view from 0 to 1, with y measured from the bottom, so
// (1, 0) is the bottom right corner.
Event magnify(float touchX, float touchY, float magnification)
{
    Event e;
    e.type = Event::MAGNIFY;
    e.touchX = touchX;
    e.touchY = touchY;
    e.magnification = magnification;
    return e;
}

// A game that records what reaches it, and a 1280 x 720 window at (100, 50) on the screen.
class ViewInputTest : public gameplay::test::GameFixture
{
protected:
    // The window has to exist before the ViewInput, which is handed a plain pointer to it. Its
    // origin is away from (0, 0) so that a mix-up of window and screen coordinates shows in the
    // warp test.
    ViewInputTest()
    {
        WindowSettings settings;
        settings.frame = Frame{100.0f, 50.0f, 1280.0f, 720.0f};
        window = app.createWindow(settings);
        input.reset(new ViewInput(&app, window.get()));
    }

    // Taking the record empties it, so each result holds only the lines of its own events. A call
    // whose result is ignored still serves to clear the record.
    Strings send(const std::vector<Event>& events)
    {
        for (const Event& e : events)
            input->handleEvent(e);
        return game->take();
    }

    // Members are destroyed in reverse order, so the ViewInput goes before the window and the
    // application it points to.
    FakeApplication app;
    std::unique_ptr<Window> window;
    std::unique_ptr<ViewInput> input;
};

struct SequenceCase
{
    const char* name;
    std::vector<Event> events;
    Strings expected;
};

// A press sends the key and then, if the key types something, its character. The up arrow sends
// 4178 with no character, and F11 or an unknown key sends key 0 alone.
TEST_F(ViewInputTest, KeySequencesGiveTheEngineKeysAndCharacters)
{
    // In a keyEvent line the first number is 0 for a press, 2 for a character and 1 for a release;
    // the second is the key or character code. All cases share one ViewInput, and some leave keys
    // down. The case of a release without a press therefore has to stay where every earlier case
    // has let go of A.
    const SequenceCase cases[] = {
        {"a", {down(A), up(A)}, {"keyEvent 0 97", "keyEvent 2 97", "keyEvent 1 97"}},
        {"shift+a, a released first",
         {flags(LEFT_SHIFT, SHIFT), down(A, SHIFT), up(A, SHIFT), flags(LEFT_SHIFT, 0)},
         {"keyEvent 0 225", "keyEvent 0 65", "keyEvent 2 65", "keyEvent 1 65", "keyEvent 1 225"}},
        // The release matches the press, or a game's set of held keys keeps 'A' for ever.
        {"shift+a, shift released first",
         {flags(LEFT_SHIFT, SHIFT), down(A, SHIFT), flags(LEFT_SHIFT, 0), up(A, 0)},
         {"keyEvent 0 225", "keyEvent 0 65", "keyEvent 2 65", "keyEvent 1 225", "keyEvent 1 65"}},
        {"a pressed, then shift held for its release",
         {down(A), flags(LEFT_SHIFT, SHIFT), up(A, SHIFT)},
         {"keyEvent 0 97", "keyEvent 2 97", "keyEvent 0 225", "keyEvent 1 97"}},
        {"two keys held across a shift change",
         {down(A, SHIFT), down(B, 0), up(A, 0), up(B, SHIFT)},
         {"keyEvent 0 65", "keyEvent 2 65", "keyEvent 0 98", "keyEvent 2 98", "keyEvent 1 65", "keyEvent 1 98"}},
        {"a released without a press we saw", {up(A, SHIFT)}, {"keyEvent 1 65"}},
        {"caps lock+a", {down(A, CAPS)}, {"keyEvent 0 65", "keyEvent 2 65"}},
        {"caps lock+shift+a", {down(A, CAPS | SHIFT)}, {"keyEvent 0 97", "keyEvent 2 97"}},
        {"shift+1", {down(ONE, SHIFT)}, {"keyEvent 0 33", "keyEvent 2 33"}},
        {"caps lock+1", {down(ONE, CAPS)}, {"keyEvent 0 49", "keyEvent 2 49"}},
        {"= and shift+=", {down(EQUALS), down(EQUALS, SHIFT)},
         {"keyEvent 0 61", "keyEvent 2 61", "keyEvent 0 43", "keyEvent 2 43"}},
        {"` and shift+`", {down(GRAVE), down(GRAVE, SHIFT)},
         {"keyEvent 0 96", "keyEvent 2 96", "keyEvent 0 126", "keyEvent 2 126"}},
        // Text gets a line feed for Return, not KEY_RETURN.
        {"return", {down(RETURN)}, {"keyEvent 0 13", "keyEvent 2 10"}},
        {"up arrow", {down(UP), up(UP)}, {"keyEvent 0 4178", "keyEvent 1 4178"}},
        {"escape", {down(ESCAPE)}, {"keyEvent 0 27", "keyEvent 2 27"}},
        {"F11", {down(F11)}, {"keyEvent 0 0"}},
        {"unknown key", {down(Event::KEY_CODE_UNKNOWN)}, {"keyEvent 0 0"}},
        {"held with repeats", {down(A), repeat(A), repeat(A), up(A)},
         {"keyEvent 0 97", "keyEvent 2 97", "keyEvent 1 97"}},
        // Both shift keys share one flag: letting go of one while the other is held still reads as down.
        {"left and right shift",
         {flags(LEFT_SHIFT, SHIFT), flags(RIGHT_SHIFT, SHIFT), flags(LEFT_SHIFT, SHIFT), flags(RIGHT_SHIFT, 0)},
         {"keyEvent 0 225", "keyEvent 0 225", "keyEvent 0 225", "keyEvent 1 225"}},
        {"caps lock on and off", {flags(CAPS_LOCK, CAPS), flags(CAPS_LOCK, 0)}, {"keyEvent 0 229", "keyEvent 1 229"}},
        {"control", {flags(LEFT_CONTROL, Event::CONTROL_FLAG), flags(LEFT_CONTROL, 0)},
         {"keyEvent 0 227", "keyEvent 1 227"}},
        {"flags change of a key that is no modifier", {flags(A, SHIFT)}, {}},
    };
    for (const SequenceCase& c : cases)
        EXPECT_EQ(send(c.events), c.expected) << c.name;
}

// The US layout as printed on the keys, reached from SDL scancodes through the
// platform's code table, so a swapped row in either table shows up.
TEST(KeyTable, EveryPrintableKeyTypesItsUSLayoutCharacter)
{
    // Index i means the same key in all three members, so the order of the scancodes must follow
    // the strings exactly.
    struct Row
    {
        std::vector<SDL_Scancode> scancodes;
        const char* plain;
        const char* shifted;
    };
    // SDL numbers the letter scancodes consecutively from A, so 'q' - 'a' = 16 leads to
    // SDL_SCANCODE_Q. This holds for lowercase a to z only; punctuation has to be listed by name.
    auto letters = [](const char* text) {
        std::vector<SDL_Scancode> codes;
        for (const char* c = text; *c; ++c)
            codes.push_back(static_cast<SDL_Scancode>(SDL_SCANCODE_A + (*c - 'a')));
        return codes;
    };
    // Takes the codes by value, so the row's punctuation keys are appended to a copy that is then
    // returned.
    auto withTail = [](std::vector<SDL_Scancode> codes, std::initializer_list<SDL_Scancode> tail) {
        codes.insert(codes.end(), tail);
        return codes;
    };
    const Row rows[] = {
        {{SDL_SCANCODE_GRAVE, SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_3, SDL_SCANCODE_4, SDL_SCANCODE_5,
          SDL_SCANCODE_6, SDL_SCANCODE_7, SDL_SCANCODE_8, SDL_SCANCODE_9, SDL_SCANCODE_0, SDL_SCANCODE_MINUS,
          SDL_SCANCODE_EQUALS},
         "`1234567890-=", "~!@#$%^&*()_+"},
        {withTail(letters("qwertyuiop"), {SDL_SCANCODE_LEFTBRACKET, SDL_SCANCODE_RIGHTBRACKET, SDL_SCANCODE_BACKSLASH}),
         "qwertyuiop[]\\", "QWERTYUIOP{}|"},
        {withTail(letters("asdfghjkl"), {SDL_SCANCODE_SEMICOLON, SDL_SCANCODE_APOSTROPHE}), "asdfghjkl;'",
         "ASDFGHJKL:\""},
        {withTail(letters("zxcvbnm"), {SDL_SCANCODE_COMMA, SDL_SCANCODE_PERIOD, SDL_SCANCODE_SLASH}), "zxcvbnm,./",
         "ZXCVBNM<>?"},
        {{SDL_SCANCODE_SPACE}, " ", " "},
    };
    for (const Row& row : rows)
    {
        // This must stop the test instead of just recording a failure, because the loop below
        // indexes the string by the number of scancodes.
        ASSERT_EQ(row.scancodes.size(), std::string(row.plain).size()) << row.plain;
        for (size_t i = 0; i < row.scancodes.size(); ++i)
        {
            // Goes the way a real key press does: SDL scancode to Apple key code here, then key
            // code and flags to a character in KeyTable.
            const std::uint16_t code = KeyCodeTable::fromScancode(row.scancodes[i]);
            const char plain = row.plain[i];
            const char shifted = row.shifted[i];
            // Decides what caps lock should do: with it on, 'q' becomes 'Q' but '1' stays '1'.
            // With shift as well, 'q' is plain again while '1' gives '!'.
            const bool isLetter = plain >= 'a' && plain <= 'z';
            SCOPED_TRACE(std::string("key ") + plain);
            EXPECT_EQ(KeyTable::translate(code, 0), plain);
            EXPECT_EQ(KeyTable::translate(code, SHIFT), shifted);
            // Caps lock changes letters only, and shift undoes it.
            EXPECT_EQ(KeyTable::translate(code, CAPS), isLetter ? shifted : plain);
            EXPECT_EQ(KeyTable::translate(code, CAPS | SHIFT), isLetter ? plain : shifted);
            // A printable key and the character it types have the same value, unlike Return, whose
            // key is 13 and whose character is 10.
            EXPECT_EQ(KeyTable::character(KeyTable::translate(code, 0)), plain);
        }
    }
}

TEST(KeyTable, CodesPastTheKeyboardGiveNoKey)
{
    // 127 is the first code after the up arrow's 126, and 0xFFFF is the largest value the 16-bit
    // parameter can hold, so both ends of the range are covered.
    for (int code : {127, 200, 0xFFFE, 0xFFFF})
        EXPECT_EQ(KeyTable::translate(static_cast<std::uint16_t>(code), SHIFT), gameplay::Keyboard::KEY_NONE)
            << code;
}

TEST_F(ViewInputTest, PositionsFlipToATopLeftOriginWithTheCurrentWindowHeight)
{
    // A mouseEvent line holds the action, x, y and the wheel delta. The flip is height minus y and
    // comes before the truncation: 720 - 699.5 = 20.5 gives 20, where truncating 699.5 first would
    // give 21.
    const SequenceCase cases[] = {
        {"bottom edge", {pointer(Event::LEFT_MOUSE_DOWN, 0.0f, 0.0f)},
         {"mouseEvent 0 0 720 0", "touchEvent 0 0 720 0"}},
        {"top edge", {pointer(Event::RIGHT_MOUSE_DOWN, 1280.0f, 720.0f)}, {"mouseEvent 5 1280 0 0"}},
        {"fractions truncate", {pointer(Event::RIGHT_MOUSE_UP, 10.7f, 699.5f)}, {"mouseEvent 6 10 20 0"}},
        {"move", {pointer(Event::MOUSE_MOVED, 3.0f, 700.0f)}, {"mouseEvent 7 3 20 0"}},
        {"middle button",
         {pointer(Event::OTHER_MOUSE_DOWN, 3.0f, 700.0f), pointer(Event::OTHER_MOUSE_UP, 3.0f, 700.0f)},
         {"mouseEvent 3 3 20 0", "mouseEvent 4 3 20 0"}},
        {"middle drag", {pointer(Event::OTHER_MOUSE_DRAGGED, 3.0f, 700.0f)}, {"mouseEvent 7 3 20 0"}},
        {"right drag", {pointer(Event::RIGHT_MOUSE_DRAGGED, 3.0f, 700.0f)}, {"mouseEvent 7 3 20 0"}},
    };
    for (const SequenceCase& c : cases)
        EXPECT_EQ(send(c.events), c.expected) << c.name;

    // The window was made smaller: the flip follows.
    app.window()->setFrame(Frame{100.0f, 50.0f, 640.0f, 480.0f});
    // The same point at the bottom edge now gives 480 instead of 720, which fails if the height is
    // remembered from construction.
    EXPECT_EQ(send({pointer(Event::RIGHT_MOUSE_DOWN, 0.0f, 0.0f)}), Strings{"mouseEvent 5 0 480 0"});
}

TEST_F(ViewInputTest, LeftButtonActionsNobodyConsumesComeAgainAsTouches)
{
    // gameConsumes is the answer the game gives to the mouse event; only a refusal of a left
    // button action leads to the touch.
    struct Case
    {
        const char* name;
        bool gameConsumes;
        Event event;
        Strings expected;
    };
    const Case cases[] = {
        {"press", false, pointer(Event::LEFT_MOUSE_DOWN, 10.0f, 700.0f),
         {"mouseEvent 0 10 20 0", "touchEvent 0 10 20 0"}},
        {"drag", false, pointer(Event::LEFT_MOUSE_DRAGGED, 11.0f, 700.0f),
         {"mouseEvent 7 11 20 0", "touchEvent 2 11 20 0"}},
        {"release", false, pointer(Event::LEFT_MOUSE_UP, 12.0f, 700.0f),
         {"mouseEvent 1 12 20 0", "touchEvent 1 12 20 0"}},
        {"consumed press", true, pointer(Event::LEFT_MOUSE_DOWN, 10.0f, 700.0f), {"mouseEvent 0 10 20 0"}},
        {"consumed drag", true, pointer(Event::LEFT_MOUSE_DRAGGED, 11.0f, 700.0f), {"mouseEvent 7 11 20 0"}},
        {"consumed release", true, pointer(Event::LEFT_MOUSE_UP, 12.0f, 700.0f), {"mouseEvent 1 12 20 0"}},
        // Other buttons and plain moves have no touch to fall back to.
        {"right press", false, pointer(Event::RIGHT_MOUSE_DOWN, 10.0f, 700.0f), {"mouseEvent 5 10 20 0"}},
        {"middle press", false, pointer(Event::OTHER_MOUSE_DOWN, 10.0f, 700.0f), {"mouseEvent 3 10 20 0"}},
        {"move", false, pointer(Event::MOUSE_MOVED, 10.0f, 700.0f), {"mouseEvent 7 10 20 0"}},
        {"wheel", false, pointer(Event::SCROLL_WHEEL, 10.0f, 700.0f, 0.0f, 1.0f), {"mouseEvent 8 10 20 10"}},
    };
    // The order of the cases counts: a left drag is ignored unless the button is down, so each
    // drag case relies on the press before it, and the release comes last.
    for (const Case& c : cases)
    {
        // Set before the event is sent, since the game's answer is needed while the event is being
        // handled.
        game->consumeMouse = c.gameConsumes;
        EXPECT_EQ(send({c.event}), c.expected) << c.name;
    }
}

TEST_F(ViewInputTest, LeftDragsCountOnlyWhileTheButtonIsDownInTheWindow)
{
    const Event drag = pointer(Event::LEFT_MOUSE_DRAGGED, 10.0f, 700.0f);
    EXPECT_EQ(send({drag}), Strings{}) << "no press seen";
    // The result is dropped on purpose: the call puts the button down and clears the press's own
    // lines, so the next count covers the drag alone.
    send({pointer(Event::LEFT_MOUSE_DOWN, 10.0f, 700.0f)});
    // Two lines are the mouse move and the touch move that follows because the game did not
    // consume it.
    EXPECT_EQ(send({drag}).size(), 2u) << "pressed";
    Event exited;
    exited.type = Event::MOUSE_EXITED;
    // Leaving the window ends the press, even though no button release was seen, so the drag after
    // it is ignored.
    EXPECT_EQ(send({exited, drag}), Strings{}) << "left the window";
}

TEST_F(ViewInputTest, WheelStepsAreTenthsOfALineTruncatedTowardZero)
{
    // Lines are multiplied by ten and cut toward zero: -1.26 gives -12.6 and then -12, where
    // rounding down would give -13. A step below a tenth, such as -0.09, still arrives, with delta
    // 0.
    const struct
    {
        float lines;
        int delta;
    } cases[] = {{0.35f, 3}, {-0.09f, 0}, {-0.35f, -3}, {2.0f, 20}, {-1.26f, -12}};
    for (const auto& c : cases)
    {
        const Strings expected{"mouseEvent 8 10 20 " + std::to_string(c.delta)};
        // The sideways delta of 0.5 is there to show that it has no effect on the result.
        EXPECT_EQ(send({pointer(Event::SCROLL_WHEEL, 10.0f, 700.0f, 0.5f, c.lines)}), expected) << c.lines;
    }
}

// While captured, x and y in the mouse line are the event's deltas, cut toward zero and not
// flipped: (-2.5, 4) arrives as -2 4. Each reported move also warps the cursor back to the centre,
// so it cannot run into the edge of the screen.
TEST_F(ViewInputTest, CapturedMovesDropTheFirstThenReportDeltasAndWarpToTheWindowCentre)
{
    game->consumeMouse = false;
    // Puts the left button down before the capture, so the left drag further on belongs to a
    // press.
    send({pointer(Event::LEFT_MOUSE_DOWN, 10.0f, 700.0f)});
    input->setMouseCaptured(true);

    EXPECT_EQ(send({pointer(Event::MOUSE_MOVED, 640.0f, 360.0f, 300.0f, 200.0f)}), Strings{})
        << "the capture's own jump";
    // The dropped move must not warp the cursor either.
    EXPECT_TRUE(app.cursorCalls().empty());

    // Captured drags of the left button are moves, with no touch.
    EXPECT_EQ(send({pointer(Event::MOUSE_MOVED, 645.0f, 363.0f, 5.0f, -3.0f),
                    pointer(Event::RIGHT_MOUSE_DRAGGED, 0.0f, 0.0f, -2.5f, 4.0f),
                    pointer(Event::LEFT_MOUSE_DRAGGED, 0.0f, 0.0f, 1.0f, 1.0f)}),
              (Strings{"mouseEvent 7 5 -3 0", "mouseEvent 7 -2 4 0", "mouseEvent 7 1 1 0"}));
    // One warp for each of the three moves; the dropped one added none.
    ASSERT_EQ(app.cursorCalls().size(), 3u);
    for (const FakeApplication::CursorCall& call : app.cursorCalls())
    {
        // The window's centre on the screen: its origin (100, 50) plus half its size.
        EXPECT_EQ(call.kind, FakeApplication::CursorCall::WARP);
        EXPECT_EQ(call.x, 740.0f);
        EXPECT_EQ(call.y, 410.0f);
    }

    // Capturing again changes nothing: the next move is not dropped.
    input->setMouseCaptured(true);
    // The deltas 7 and 8 get through. If the second call had started a new capture, this move
    // would have been swallowed like the first one.
    EXPECT_EQ(send({pointer(Event::MOUSE_MOVED, 0.0f, 0.0f, 7.0f, 8.0f)}), Strings{"mouseEvent 7 7 8 0"});

    // Middle drags keep positions while captured.
    EXPECT_EQ(send({pointer(Event::OTHER_MOUSE_DRAGGED, 3.0f, 700.0f, 9.0f, 9.0f)}), Strings{"mouseEvent 7 3 20 0"});

    input->setMouseCaptured(false);
    // send() clears only the game's record, not the cursor calls, so the count before the move is
    // kept for comparison.
    const size_t warps = app.cursorCalls().size();
    EXPECT_EQ(send({pointer(Event::MOUSE_MOVED, 3.0f, 700.0f, 9.0f, 9.0f)}), Strings{"mouseEvent 7 3 20 0"});
    EXPECT_EQ(app.cursorCalls().size(), warps);
}

TEST(ViewInputGestures, RegistrationUsesEachGestureValueAsABitMask)
{
    // Null pointers will do because registering gestures and asking about them needs neither the
    // application nor the window.
    ViewInput input(nullptr, nullptr);
    EXPECT_TRUE(input.isGestureRegistered(Gesture::GESTURE_TAP)) << "0 has no bits to miss";
    EXPECT_FALSE(input.isGestureRegistered(Gesture::GESTURE_PINCH));

    // A gesture counts as registered when all the bits of its value are set. GESTURE_LONG_TAP
    // contains the bits of swipe and pinch, so registering it alone turns those two on as well,
    // while drag and drop each need a bit it lacks.
    input.registerGesture(Gesture::GESTURE_LONG_TAP);
    const struct
    {
        Gesture::GestureEvent gesture;
        bool registered;
    } afterLongTap[] = {{Gesture::GESTURE_TAP, true},      {Gesture::GESTURE_SWIPE, true},
                        {Gesture::GESTURE_PINCH, true},    {Gesture::GESTURE_LONG_TAP, true},
                        {Gesture::GESTURE_DRAG, false},    {Gesture::GESTURE_DROP, false},
                        {Gesture::GESTURE_ANY_SUPPORTED, false}};
    for (const auto& c : afterLongTap)
        EXPECT_EQ(input.isGestureRegistered(c.gesture), c.registered) << c.gesture;

    // Clears the swipe bit. Long tap needs that bit and is lost with it; pinch does not and stays.
    input.unregisterGesture(Gesture::GESTURE_SWIPE);
    EXPECT_FALSE(input.isGestureRegistered(Gesture::GESTURE_LONG_TAP));
    EXPECT_TRUE(input.isGestureRegistered(Gesture::GESTURE_PINCH));
}

TEST_F(ViewInputTest, PinchesArriveAtTheTouchCentreInViewCoordinatesOnlyWhenRegistered)
{
    // x is 0.25 * 1280 = 320, and y is flipped like a mouse position: (1 - 0.75) * 720 = 180. The
    // magnification is passed on as it is, sign included.
    const Event pinch = magnify(0.25f, 0.75f, 0.5f);
    // The same pinch is sent before, during and after registration, so only the registration can
    // explain the difference.
    EXPECT_EQ(send({pinch}), Strings{});

    input->registerGesture(Gesture::GESTURE_PINCH);
    // A quarter across and three quarters up a 1280 x 720 view.
    EXPECT_EQ(send({pinch}), Strings{"gesturePinchEvent 320 180 0.5"});
    EXPECT_EQ(send({magnify(1.0f, 0.0f, -0.25f)}), Strings{"gesturePinchEvent 1280 720 -0.25"});

    input->unregisterGesture(Gesture::GESTURE_PINCH);
    EXPECT_EQ(send({pinch}), Strings{});
}

TEST_F(ViewInputTest, WindowEventsAreLeftToTheView)
{
    // handleEvent returns false for events it does not deal with, which is how the caller learns
    // that they are still to be handled.
    for (Event::Type type : {Event::NONE, Event::WINDOW_WILL_CLOSE, Event::WINDOW_DID_RESIZE})
    {
        Event e;
        e.type = type;
        e.width = 10;
        e.height = 10;
        EXPECT_FALSE(input->handleEvent(e)) << type;
    }
    // The contrast to the loop: a key event is dealt with and returns true. The record then holds
    // only the lines of this key, so the window events sent nothing to the game.
    EXPECT_TRUE(input->handleEvent(down(A)));
    EXPECT_EQ(game->take(), (Strings{"keyEvent 0 97", "keyEvent 2 97"}));
}

}
