/*
 * Pins the numeric values of the input enumerations for keys, mouse, touch, gestures and gamepads.
 * Each test fills a table through one macro, which pairs an enumerator with a literal number, and
 * then loops over the table comparing the two. No input objects are created and nothing is shared
 * between the tests but the row type and the macro. A failure here means that a public number has
 * changed, even if the code that uses the enumerator by name still compiles and works.
 */
#include "input/Gamepad.h"
#include "input/Gesture.h"
#include "input/Keyboard.h"
#include "input/Mouse.h"
#include "input/Touch.h"

#include <gtest/gtest.h>

using gameplay::Gamepad;
using gameplay::Gesture;
using gameplay::Keyboard;
using gameplay::Mouse;
using gameplay::Touch;

namespace
{

// One row of a table. The value is a plain int so that enumerators of unrelated enumerations fit
// in the same array; the name is kept because an int no longer tells which enumerator it came
// from.
struct Code
{
    const char* name;
    int value;
    int expected;
};

// The # operator turns the argument into text as written, so CODE(Keyboard::KEY_PAUSE, 19) becomes
// {"Keyboard::KEY_PAUSE", Keyboard::KEY_PAUSE, 19}. Name and value thus cannot drift apart. The
// macro is undefined again at the end, after its last table.
#define CODE(enumerator, expected) {#enumerator, enumerator, expected}

// Scripts and saved key bindings rely on these numbers, so each is spelled out
// rather than derived.
TEST(InputCodesTest, NonPrintableKeys)
{
    // Several numbering schemes meet here. Escape, backspace, tab and return have their ASCII
    // control codes, and the euro, pound and yen signs their Unicode code points. F1 to F12 run
    // without a gap from 190 to 201. Keypad keys have codes of their own, such as 0x10B7 for
    // KEY_KP_HOME against 0x1050 for KEY_HOME, so a game can tell the two apart.
    const Code codes[] = {
        CODE(Keyboard::KEY_NONE, 0),
        CODE(Keyboard::KEY_PAUSE, 19),
        CODE(Keyboard::KEY_SCROLL_LOCK, 0x1014),
        CODE(Keyboard::KEY_PRINT, 0x1061),
        CODE(Keyboard::KEY_SYSREQ, 0x106A),
        CODE(Keyboard::KEY_BREAK, 0x106B),
        CODE(Keyboard::KEY_ESCAPE, 27),
        CODE(Keyboard::KEY_BACKSPACE, 8),
        CODE(Keyboard::KEY_TAB, 9),
        CODE(Keyboard::KEY_BACK_TAB, 0x89),
        CODE(Keyboard::KEY_RETURN, 13),
        CODE(Keyboard::KEY_CAPS_LOCK, 0xE5),
        CODE(Keyboard::KEY_SHIFT, 0xE1),
        CODE(Keyboard::KEY_CTRL, 0xE3),
        CODE(Keyboard::KEY_ALT, 0xE9),
        CODE(Keyboard::KEY_MENU, 0x1067),
        CODE(Keyboard::KEY_HYPER, 0x10ED),
        CODE(Keyboard::KEY_INSERT, 0x1063),
        CODE(Keyboard::KEY_HOME, 0x1050),
        CODE(Keyboard::KEY_PG_UP, 0x1055),
        CODE(Keyboard::KEY_DELETE, 0x10FF),
        CODE(Keyboard::KEY_END, 0x1057),
        CODE(Keyboard::KEY_PG_DOWN, 0x1056),
        CODE(Keyboard::KEY_LEFT_ARROW, 0x1051),
        CODE(Keyboard::KEY_RIGHT_ARROW, 0x1053),
        CODE(Keyboard::KEY_UP_ARROW, 0x1052),
        CODE(Keyboard::KEY_DOWN_ARROW, 0x1054),
        CODE(Keyboard::KEY_NUM_LOCK, 0x107F),
        CODE(Keyboard::KEY_KP_PLUS, 0x10AB),
        CODE(Keyboard::KEY_KP_MINUS, 0x10AD),
        CODE(Keyboard::KEY_KP_MULTIPLY, 0x10AA),
        CODE(Keyboard::KEY_KP_DIVIDE, 0x10AF),
        CODE(Keyboard::KEY_KP_ENTER, 0x108D),
        CODE(Keyboard::KEY_KP_HOME, 0x10B7),
        CODE(Keyboard::KEY_KP_UP, 0x10B8),
        CODE(Keyboard::KEY_KP_PG_UP, 0x10B9),
        CODE(Keyboard::KEY_KP_LEFT, 0x10B4),
        CODE(Keyboard::KEY_KP_FIVE, 0x10B5),
        CODE(Keyboard::KEY_KP_RIGHT, 0x10B6),
        CODE(Keyboard::KEY_KP_END, 0x10B1),
        CODE(Keyboard::KEY_KP_DOWN, 0x10B2),
        CODE(Keyboard::KEY_KP_PG_DOWN, 0x10B3),
        CODE(Keyboard::KEY_KP_INSERT, 0x10B0),
        CODE(Keyboard::KEY_KP_DELETE, 0x10AE),
        CODE(Keyboard::KEY_F1, 190),
        CODE(Keyboard::KEY_F2, 191),
        CODE(Keyboard::KEY_F3, 192),
        CODE(Keyboard::KEY_F4, 193),
        CODE(Keyboard::KEY_F5, 194),
        CODE(Keyboard::KEY_F6, 195),
        CODE(Keyboard::KEY_F7, 196),
        CODE(Keyboard::KEY_F8, 197),
        CODE(Keyboard::KEY_F9, 198),
        CODE(Keyboard::KEY_F10, 199),
        CODE(Keyboard::KEY_F11, 200),
        CODE(Keyboard::KEY_F12, 201),
        CODE(Keyboard::KEY_EURO, 0x20AC),
        CODE(Keyboard::KEY_POUND, 0xA3),
        CODE(Keyboard::KEY_YEN, 0xA5),
        CODE(Keyboard::KEY_MIDDLE_DOT, 0x95),
        CODE(Keyboard::KEY_SEARCH, 0xFFAA),
    };
    // An expectation rather than an assertion, so one run lists every wrong code. The name is
    // streamed because all rows fail on the same source line.
    for (const Code& code : codes)
        EXPECT_EQ(code.expected, code.value) << code.name;
}

TEST(InputCodesTest, PrintableKeysAreTheirAsciiCodes)
{
    // Digits and letters are pinned by the two ends of their runs: 48 and 57 leave room for
    // exactly ten digits, 65 and 90 for 26 capitals. Capital and small letters are separate codes,
    // 32 apart, as with 65 and 97 for A.
    const Code codes[] = {
        CODE(Keyboard::KEY_SPACE, 32),         CODE(Keyboard::KEY_EXCLAM, 33),
        CODE(Keyboard::KEY_QUOTE, 34),         CODE(Keyboard::KEY_PERCENT, 37),
        CODE(Keyboard::KEY_APOSTROPHE, 39),    CODE(Keyboard::KEY_SLASH, 47),
        CODE(Keyboard::KEY_ZERO, 48),          CODE(Keyboard::KEY_NINE, 57),
        CODE(Keyboard::KEY_QUESTION, 63),      CODE(Keyboard::KEY_AT, 64),
        CODE(Keyboard::KEY_CAPITAL_A, 65),     CODE(Keyboard::KEY_CAPITAL_Z, 90),
        CODE(Keyboard::KEY_LEFT_BRACKET, 91),  CODE(Keyboard::KEY_BACK_SLASH, 92),
        CODE(Keyboard::KEY_RIGHT_BRACKET, 93), CODE(Keyboard::KEY_CIRCUMFLEX, 94),
        CODE(Keyboard::KEY_UNDERSCORE, 95),    CODE(Keyboard::KEY_GRAVE, 96),
        CODE(Keyboard::KEY_A, 97),             CODE(Keyboard::KEY_Z, 122),
        CODE(Keyboard::KEY_LEFT_BRACE, 123),   CODE(Keyboard::KEY_BAR, 124),
        CODE(Keyboard::KEY_RIGHT_BRACE, 125),  CODE(Keyboard::KEY_TILDE, 126),
    };
    for (const Code& code : codes)
        EXPECT_EQ(code.expected, code.value) << code.name;
}

TEST(InputCodesTest, EventsAndButtons)
{
    // Values are unique only within their own enumeration: 0 is a key press, a left button press,
    // a touch press and a tap at once, so a number means nothing without its kind. The swipe
    // directions are single bits, so up and left together give 1 | 4 = 5 without ambiguity.
    // GESTURE_ANY_SUPPORTED is -1, outside the range 0 to 5 of the real gestures. The gamepad
    // buttons run from 0 to 19 and serve as bit positions in a pad's button state, so inserting
    // one in the middle would shift the bits of those after it.
    const Code codes[] = {
        CODE(Keyboard::KEY_PRESS, 0),
        CODE(Keyboard::KEY_RELEASE, 1),
        CODE(Keyboard::KEY_CHAR, 2),
        // The mouse events skip 2.
        CODE(Mouse::MOUSE_PRESS_LEFT_BUTTON, 0),
        CODE(Mouse::MOUSE_RELEASE_LEFT_BUTTON, 1),
        CODE(Mouse::MOUSE_PRESS_MIDDLE_BUTTON, 3),
        CODE(Mouse::MOUSE_RELEASE_MIDDLE_BUTTON, 4),
        CODE(Mouse::MOUSE_PRESS_RIGHT_BUTTON, 5),
        CODE(Mouse::MOUSE_RELEASE_RIGHT_BUTTON, 6),
        CODE(Mouse::MOUSE_MOVE, 7),
        CODE(Mouse::MOUSE_WHEEL, 8),
        CODE(Touch::TOUCH_PRESS, 0),
        CODE(Touch::TOUCH_RELEASE, 1),
        CODE(Touch::TOUCH_MOVE, 2),
        CODE(Gesture::GESTURE_TAP, 0),
        CODE(Gesture::GESTURE_SWIPE, 1),
        CODE(Gesture::GESTURE_PINCH, 2),
        CODE(Gesture::GESTURE_LONG_TAP, 3),
        CODE(Gesture::GESTURE_DRAG, 4),
        CODE(Gesture::GESTURE_DROP, 5),
        CODE(Gesture::GESTURE_ANY_SUPPORTED, -1),
        CODE(Gesture::SWIPE_DIRECTION_UP, 1),
        CODE(Gesture::SWIPE_DIRECTION_DOWN, 2),
        CODE(Gesture::SWIPE_DIRECTION_LEFT, 4),
        CODE(Gesture::SWIPE_DIRECTION_RIGHT, 8),
        CODE(Gamepad::CONNECTED_EVENT, 0),
        CODE(Gamepad::DISCONNECTED_EVENT, 1),
        CODE(Gamepad::BUTTON_EVENT, 2),
        CODE(Gamepad::JOYSTICK_EVENT, 3),
        CODE(Gamepad::TRIGGER_EVENT, 4),
        CODE(Gamepad::BUTTON_A, 0),
        CODE(Gamepad::BUTTON_B, 1),
        CODE(Gamepad::BUTTON_C, 2),
        CODE(Gamepad::BUTTON_X, 3),
        CODE(Gamepad::BUTTON_Y, 4),
        CODE(Gamepad::BUTTON_Z, 5),
        CODE(Gamepad::BUTTON_MENU1, 6),
        CODE(Gamepad::BUTTON_MENU2, 7),
        CODE(Gamepad::BUTTON_MENU3, 8),
        CODE(Gamepad::BUTTON_MENU4, 9),
        CODE(Gamepad::BUTTON_L1, 10),
        CODE(Gamepad::BUTTON_L2, 11),
        CODE(Gamepad::BUTTON_L3, 12),
        CODE(Gamepad::BUTTON_R1, 13),
        CODE(Gamepad::BUTTON_R2, 14),
        CODE(Gamepad::BUTTON_R3, 15),
        CODE(Gamepad::BUTTON_UP, 16),
        CODE(Gamepad::BUTTON_DOWN, 17),
        CODE(Gamepad::BUTTON_LEFT, 18),
        CODE(Gamepad::BUTTON_RIGHT, 19),
    };
    for (const Code& code : codes)
        EXPECT_EQ(code.expected, code.value) << code.name;
}

#undef CODE

}
