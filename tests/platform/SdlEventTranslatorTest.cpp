/*
 * Feeds hand-built SDL events to the translator and checks the platform events that come out,
 * which follow macOS conventions for key codes, modifier flags, characters and a bottom-left
 * origin. Small builders fill in an SDL event, and the fixture's translated and dropped state
 * which of the two outcomes is expected. The translator keeps state between events, namely the
 * last modifier flags and the pointer warps still expected, so the order of calls within a case
 * matters. Key characters and flags are also checked directly through static functions that need
 * no translator.
 */
#include "SdlEventTranslator.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

using gameplay::platform::Event;
using gameplay::platform::SdlEventTranslator;

namespace
{

// Vertical positions are flipped against this height: an SDL y of 700 becomes 720 - 700 = 20.
const int WINDOW_HEIGHT = 720;

// mod is the modifier state after the event, as SDL reports it, so a shift press passes the shift
// bit and the release of the last shift passes none. A nonzero repeat marks auto-repeat.
SDL_Event key(Uint32 type, SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod, Uint8 repeat = 0)
{
    // SDL_Event is a union with no initial value, so it is cleared first to keep unset fields from
    // holding garbage.
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event button(Uint32 type, Uint8 which, int x, int y)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    e.button.button = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// state is the mask of buttons held during the motion, not a button number; 0 means a plain move.
SDL_Event motion(int x, int y, int dx, int dy, Uint32 state = 0)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    e.motion.state = state;
    return e;
}

// data1 and data2 carry the new width and height for size events and are left at 0 for the others.
SDL_Event windowEvent(Uint8 which, int data1 = 0, int data2 = 0)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = which;
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

// GoogleTest builds a new fixture for each test, so flags and expected warps don't leak from one
// case to the next.
class SdlEventTranslatorTest : public ::testing::Test
{
protected:
    /** Translates and expects an event to come out. */
    Event translated(const SDL_Event& e)
    {
        // A dropped event fails the test but doesn't stop it, so the caller then compares a
        // default event.
        Event out;
        EXPECT_TRUE(translator.translate(e, WINDOW_HEIGHT, &out)) << "SDL event " << e.type;
        return out;
    }

    // This runs the translator for real, so it also changes its state: dropping a warp motion uses
    // up that warp.
    bool dropped(const SDL_Event& e)
    {
        Event out;
        return !translator.translate(e, WINDOW_HEIGHT, &out);
    }

    SdlEventTranslator translator;
};

}

TEST_F(SdlEventTranslatorTest, KeysCarryAppleCodeFlagsAndRepeat)
{
    // One left and one right modifier are mixed here to show that the side makes no difference to
    // the flags.
    Event down = translated(key(SDL_KEYDOWN, SDL_SCANCODE_UP, SDLK_UP, KMOD_LSHIFT | KMOD_RCTRL));
    EXPECT_EQ(Event::KEY_DOWN, down.type);
    EXPECT_EQ(126, down.keyCode);
    EXPECT_EQ(Event::SHIFT_FLAG | Event::CONTROL_FLAG, down.modifierFlags);
    EXPECT_FALSE(down.isRepeat);

    EXPECT_TRUE(translated(key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, KMOD_NONE, 1)).isRepeat);

    Event up = translated(key(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a, KMOD_NONE));
    EXPECT_EQ(Event::KEY_UP, up.type);
    // 0 is the real code of the A key, so it can't be used to mean that there is no key.
    EXPECT_EQ(0, up.keyCode);
}

TEST(SdlEventTranslatorFlags, EachModifierHasItsBitAndSidesShareIt)
{
    struct Row
    {
        Uint16 mod;
        std::uint32_t flags;
    } rows[] = {
        {KMOD_NONE, 0},
        {KMOD_CAPS, Event::CAPS_LOCK_FLAG},
        {KMOD_LSHIFT, Event::SHIFT_FLAG},
        {KMOD_RSHIFT, Event::SHIFT_FLAG},
        {KMOD_LCTRL, Event::CONTROL_FLAG},
        {KMOD_RCTRL, Event::CONTROL_FLAG},
        {KMOD_LALT, Event::OPTION_FLAG},
        {KMOD_RALT, Event::OPTION_FLAG},
        {KMOD_LGUI, Event::COMMAND_FLAG},
        {KMOD_RGUI, Event::COMMAND_FLAG},
        // Num lock has no Apple counterpart.
        {KMOD_NUM, 0},
        {KMOD_LSHIFT | KMOD_RSHIFT | KMOD_CAPS, Event::SHIFT_FLAG | Event::CAPS_LOCK_FLAG},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.flags, SdlEventTranslator::modifierFlags(row.mod)) << "mod " << row.mod;
}

TEST_F(SdlEventTranslatorTest, ModifierKeysBecomeFlagsChangedWithTheFlagsAfterThem)
{
    // Left shift down, right shift down, left shift up: shift is still held.
    Event leftDown = translated(key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT));
    EXPECT_EQ(Event::FLAGS_CHANGED, leftDown.type);
    EXPECT_EQ(56, leftDown.keyCode);
    EXPECT_EQ(Event::SHIFT_FLAG, leftDown.modifierFlags);
    EXPECT_TRUE(leftDown.characters.empty());

    // The released key is the left one, but the right shift remains in the mask, so the flag stays
    // set. The flags therefore describe the whole keyboard, and only the key code names the key
    // that changed.
    Event leftUp = translated(key(SDL_KEYUP, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_RSHIFT));
    EXPECT_EQ(Event::FLAGS_CHANGED, leftUp.type);
    EXPECT_EQ(Event::SHIFT_FLAG, leftUp.modifierFlags);

    Event rightUp = translated(key(SDL_KEYUP, SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_NONE));
    EXPECT_EQ(60, rightUp.keyCode);
    EXPECT_EQ(0u, rightUp.modifierFlags);

    Event command = translated(key(SDL_KEYDOWN, SDL_SCANCODE_RGUI, SDLK_RGUI, KMOD_RGUI));
    EXPECT_EQ(Event::FLAGS_CHANGED, command.type);
    EXPECT_EQ(54, command.keyCode);
    EXPECT_EQ(Event::COMMAND_FLAG, command.modifierFlags);

    // Holding a modifier down changes no flags, so a repeat has nothing to report.
    EXPECT_TRUE(dropped(key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL, 1))) << "modifier auto-repeat";
}

TEST_F(SdlEventTranslatorTest, CapsLockReportsEachToggleOnItsPressOnly)
{
    // SDL sends both a press and a release for each tap, but the lock changes only once. Passing
    // the release as well would report one toggle twice.
    Event on = translated(key(SDL_KEYDOWN, SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, KMOD_CAPS));
    EXPECT_EQ(Event::FLAGS_CHANGED, on.type);
    EXPECT_EQ(57, on.keyCode);
    EXPECT_EQ(Event::CAPS_LOCK_FLAG, on.modifierFlags);
    EXPECT_TRUE(dropped(key(SDL_KEYUP, SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, KMOD_CAPS)));

    // The second tap turns the lock off, so its press arrives with no caps bit and gives empty
    // flags.
    Event off = translated(key(SDL_KEYDOWN, SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, KMOD_NONE));
    EXPECT_EQ(0u, off.modifierFlags);
}

TEST(SdlEventTranslatorCharacters, KeysTypeWhatTheyWouldOnAMac)
{
    // Caps lock acts on letters only, so 1 stays 1, and with shift it cancels out to a small a.
    // Control turns a letter into its place in the alphabet: a gives 1 and z gives 26, or 0x1a.
    // Option leaves the letter as it is. Keys that type nothing give an empty string.
    struct Row
    {
        SDL_Keycode sym;
        Uint16 mod;
        // UTF-8 bytes. Arrow and function keys use private code points, so U+F700 takes three
        // bytes, while 0xE4 takes the two bytes c3 a4.
        std::string characters;
    } rows[] = {
        {SDLK_a, KMOD_NONE, "a"},
        {SDLK_a, KMOD_LSHIFT, "A"},
        {SDLK_a, KMOD_CAPS, "A"},
        {SDLK_a, KMOD_CAPS | KMOD_RSHIFT, "a"},
        {SDLK_a, KMOD_LCTRL, "\x01"},
        {SDLK_z, KMOD_RCTRL, "\x1a"},
        {SDLK_a, KMOD_LALT, "a"},
        {SDLK_1, KMOD_NONE, "1"},
        {SDLK_1, KMOD_LSHIFT, "!"},
        {SDLK_1, KMOD_CAPS, "1"},
        {SDLK_EQUALS, KMOD_NONE, "="},
        {SDLK_EQUALS, KMOD_LSHIFT, "+"},
        {SDLK_BACKQUOTE, KMOD_LSHIFT, "~"},
        {SDLK_QUOTE, KMOD_LSHIFT, "\""},
        {SDLK_BACKSLASH, KMOD_LSHIFT, "|"},
        {SDLK_SLASH, KMOD_RSHIFT, "?"},
        {SDLK_SPACE, KMOD_LSHIFT, " "},
        {SDLK_RETURN, KMOD_NONE, "\r"},
        {SDLK_TAB, KMOD_NONE, "\t"},
        {SDLK_ESCAPE, KMOD_NONE, "\x1b"},
        {SDLK_BACKSPACE, KMOD_NONE, "\x7f"},
        {SDLK_KP_ENTER, KMOD_NONE, "\x03"},
        {SDLK_KP_7, KMOD_NONE, "7"},
        {SDLK_KP_0, KMOD_NONE, "0"},
        {SDLK_KP_PLUS, KMOD_NONE, "+"},
        {SDLK_UP, KMOD_NONE, "\xef\x9c\x80"},    // U+F700
        {SDLK_RIGHT, KMOD_NONE, "\xef\x9c\x83"}, // U+F703
        {SDLK_F1, KMOD_NONE, "\xef\x9c\x84"},    // U+F704
        {SDLK_F12, KMOD_NONE, "\xef\x9c\x8f"},   // U+F70F
        {SDLK_DELETE, KMOD_NONE, "\xef\x9c\xa8"}, // U+F728
        {SDLK_PAGEDOWN, KMOD_NONE, "\xef\x9c\xad"}, // U+F72D
        {0xE4, KMOD_NONE, "\xc3\xa4"},           // a German layout's a-umlaut key
        {SDLK_LSHIFT, KMOD_LSHIFT, ""},
        {SDLK_APPLICATION, KMOD_NONE, ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.characters, SdlEventTranslator::characters(row.sym, row.mod))
            << "keycode " << row.sym << " mod " << row.mod;
}

TEST_F(SdlEventTranslatorTest, KeyDownAndUpCarryCharacters)
{
    // The text follows the modifiers of the event itself, so a release after shift is let go gives
    // the small letter although the press gave the capital.
    EXPECT_EQ("A", translated(key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT)).characters);
    EXPECT_EQ("a", translated(key(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a, KMOD_NONE)).characters);
}

TEST_F(SdlEventTranslatorTest, MouseLocationsHaveABottomLeftOrigin)
{
    // The top edge in SDL is y 0 and comes out as 720 - 0 = 720, and the bottom edge at 720 comes
    // out as 0.
    Event top = translated(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 0));
    EXPECT_EQ(Event::LEFT_MOUSE_DOWN, top.type);
    EXPECT_FLOAT_EQ(10.0f, top.locationX);
    EXPECT_FLOAT_EQ(720.0f, top.locationY);

    Event bottom = translated(button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 720));
    EXPECT_EQ(Event::LEFT_MOUSE_UP, bottom.type);
    EXPECT_FLOAT_EQ(0.0f, bottom.locationY);
}

TEST_F(SdlEventTranslatorTest, ButtonsAreNumberedLeftRightMiddleThenExtras)
{
    // SDL numbers the buttons left 1, middle 2, right 3, so right and middle swap places here. The
    // extras just move down by one: X1 is 4 in SDL and becomes 3. Buttons beyond left and right
    // share the OTHER types, and only the number tells them apart.
    struct Row
    {
        Uint8 sdlButton;
        Event::Type down;
        Event::Type up;
        int number;
    } rows[] = {
        {SDL_BUTTON_LEFT, Event::LEFT_MOUSE_DOWN, Event::LEFT_MOUSE_UP, 0},
        {SDL_BUTTON_RIGHT, Event::RIGHT_MOUSE_DOWN, Event::RIGHT_MOUSE_UP, 1},
        {SDL_BUTTON_MIDDLE, Event::OTHER_MOUSE_DOWN, Event::OTHER_MOUSE_UP, 2},
        {SDL_BUTTON_X1, Event::OTHER_MOUSE_DOWN, Event::OTHER_MOUSE_UP, 3},
        {SDL_BUTTON_X2, Event::OTHER_MOUSE_DOWN, Event::OTHER_MOUSE_UP, 4},
    };
    for (const Row& row : rows)
    {
        Event down = translated(button(SDL_MOUSEBUTTONDOWN, row.sdlButton, 1, 1));
        Event up = translated(button(SDL_MOUSEBUTTONUP, row.sdlButton, 1, 1));
        EXPECT_EQ(row.down, down.type) << "button " << int(row.sdlButton);
        EXPECT_EQ(row.up, up.type) << "button " << int(row.sdlButton);
        EXPECT_EQ(row.number, down.buttonNumber) << "button " << int(row.sdlButton);
    }
}

TEST_F(SdlEventTranslatorTest, MotionIsADragOfTheHeldButtonLeftFirst)
{
    // With several buttons held one drag type has to win: left beats right, and right beats
    // middle. For example, right and middle together give a right drag with number 1.
    struct Row
    {
        Uint32 state;
        Event::Type type;
        int number;
    } rows[] = {
        {0, Event::MOUSE_MOVED, 0},
        {SDL_BUTTON_LMASK, Event::LEFT_MOUSE_DRAGGED, 0},
        {SDL_BUTTON_LMASK | SDL_BUTTON_RMASK, Event::LEFT_MOUSE_DRAGGED, 0},
        {SDL_BUTTON_RMASK | SDL_BUTTON_MMASK, Event::RIGHT_MOUSE_DRAGGED, 1},
        {SDL_BUTTON_MMASK, Event::OTHER_MOUSE_DRAGGED, 2},
        {SDL_BUTTON_X2MASK, Event::OTHER_MOUSE_DRAGGED, 4},
    };
    for (const Row& row : rows)
    {
        Event e = translated(motion(30, 700, 3, -4, row.state));
        EXPECT_EQ(row.type, e.type) << "state " << row.state;
        EXPECT_EQ(row.number, e.buttonNumber) << "state " << row.state;
    }
    // The location is flipped, 720 - 700 = 20, but the deltas are not.
    Event e = translated(motion(30, 700, 3, -4));
    EXPECT_FLOAT_EQ(30.0f, e.locationX);
    EXPECT_FLOAT_EQ(20.0f, e.locationY);
    // Deltas keep the screen's direction: y grows downwards.
    EXPECT_FLOAT_EQ(3.0f, e.deltaX);
    EXPECT_FLOAT_EQ(-4.0f, e.deltaY);
}

TEST_F(SdlEventTranslatorTest, MouseEventsCarryTheLastModifierFlags)
{
    // SDL mouse events have no modifier field, so the translator has to remember the flags from
    // the last key event. The returned event is ignored here; the call is made for that stored
    // state.
    translated(key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT));
    EXPECT_EQ(Event::SHIFT_FLAG, translated(button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 0, 0)).modifierFlags);
    translated(key(SDL_KEYUP, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_NONE));
    // Without the key release above, the shift flag would still be attached to this motion.
    EXPECT_EQ(0u, translated(motion(0, 0, 1, 1)).modifierFlags);
}

TEST_F(SdlEventTranslatorTest, WarpDropsOnlyTheMotionThatLandsOnItsTarget)
{
    // A move the user made before the warp took effect may still arrive first. It lands elsewhere,
    // so it passes and leaves the expected warp waiting. The motion at 640, 360 then uses it up.
    translator.expectWarp(640, 360);
    Event userMove = translated(motion(700, 300, 60, -60));
    EXPECT_EQ(Event::MOUSE_MOVED, userMove.type);
    EXPECT_TRUE(dropped(motion(640, 360, -60, 60)));
    // The next visit to the same point is a real move again.
    EXPECT_EQ(Event::MOUSE_MOVED, translated(motion(640, 360, 1, 0)).type);
}

TEST_F(SdlEventTranslatorTest, WarpsInARowAreEachDropped)
{
    // The second call must not replace the first, or the motion to 10, 10 would pass as a user
    // move. Both targets are used up by the two drops, so a later visit to 10, 10 counts as real.
    translator.expectWarp(10, 10);
    translator.expectWarp(20, 20);
    EXPECT_TRUE(dropped(motion(10, 10, 5, 5)));
    EXPECT_TRUE(dropped(motion(20, 20, 10, 10)));
    EXPECT_EQ(Event::MOUSE_MOVED, translated(motion(10, 10, -10, -10)).type);
}

TEST_F(SdlEventTranslatorTest, WheelUsesPreciseLinesAndUndoesFlippedDirection)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEWHEEL;
    // The whole-line count is 0 while the precise value is 0.35, as with a slow smooth scroll, so
    // reading the integer field would lose the movement.
    e.wheel.y = 0;
    e.wheel.preciseY = 0.35f;
    e.wheel.preciseX = -0.5f;
    // The location comes from the wheel event's own mouse position and is flipped like others: 720
    // - 700 = 20.
    e.wheel.mouseX = 5;
    e.wheel.mouseY = 700;
    Event normal = translated(e);
    EXPECT_EQ(Event::SCROLL_WHEEL, normal.type);
    EXPECT_FLOAT_EQ(0.35f, normal.deltaY);
    EXPECT_FLOAT_EQ(-0.5f, normal.deltaX);
    EXPECT_FLOAT_EQ(5.0f, normal.locationX);
    EXPECT_FLOAT_EQ(20.0f, normal.locationY);

    // Flipped means SDL has reversed the sign, so the value is negated back: 0.35 comes out as
    // -0.35.
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    EXPECT_FLOAT_EQ(-0.35f, translated(e).deltaY);
}

TEST_F(SdlEventTranslatorTest, TwoFingerGestureIsAMagnify)
{
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MULTIGESTURE;
    // The finger count decides: two fingers make a magnify, with dDist passed on unchanged as the
    // magnification.
    e.mgesture.numFingers = 2;
    e.mgesture.dDist = 0.05f;
    e.mgesture.x = 0.25f;
    // Touch positions are fractions from 0 to 1, so the flip is against 1 instead of the window
    // height: 1 - 0.75 = 0.25.
    e.mgesture.y = 0.75f;
    Event pinch = translated(e);
    EXPECT_EQ(Event::MAGNIFY, pinch.type);
    EXPECT_FLOAT_EQ(0.05f, pinch.magnification);
    EXPECT_FLOAT_EQ(0.25f, pinch.touchX);
    EXPECT_FLOAT_EQ(0.25f, pinch.touchY);

    // Everything else stays the same, so the drop is due to the third finger alone.
    e.mgesture.numFingers = 3;
    EXPECT_TRUE(dropped(e));
}

TEST_F(SdlEventTranslatorTest, WindowEvents)
{
    EXPECT_EQ(Event::WINDOW_WILL_CLOSE, translated(windowEvent(SDL_WINDOWEVENT_CLOSE)).type);
    // The size comes from the event's data fields, not from the window height passed to translate,
    // which is still 720.
    Event resize = translated(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600));
    EXPECT_EQ(Event::WINDOW_DID_RESIZE, resize.type);
    EXPECT_EQ(800, resize.width);
    EXPECT_EQ(600, resize.height);
    EXPECT_EQ(Event::MOUSE_ENTERED, translated(windowEvent(SDL_WINDOWEVENT_ENTER)).type);
    EXPECT_EQ(Event::MOUSE_EXITED, translated(windowEvent(SDL_WINDOWEVENT_LEAVE)).type);
    // SDL reports a resize twice (RESIZED after SIZE_CHANGED); only one may pass.
    EXPECT_TRUE(dropped(windowEvent(SDL_WINDOWEVENT_RESIZED, 800, 600)));
    EXPECT_TRUE(dropped(windowEvent(SDL_WINDOWEVENT_EXPOSED)));
}

TEST_F(SdlEventTranslatorTest, EventsWithoutCounterpartAreDropped)
{
    // Typed text already travels in the characters of the key events, so SDL's separate text event
    // gives nothing.
    SDL_Event text;
    SDL_zero(text);
    text.type = SDL_TEXTINPUT;
    EXPECT_TRUE(dropped(text));
}
