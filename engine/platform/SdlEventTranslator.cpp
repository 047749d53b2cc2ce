// SDL events into platform events: Apple key codes and modifier flags, key characters derived
// from key and modifiers, bottom-left mouse locations, drags and wheel deltas.
#include "SdlEventTranslator.h"

#include "KeyCodeTable.h"

#include <SDL.h>

#include <cstring>

namespace gameplay
{
namespace platform
{

namespace
{

// Apple's code points for keys that type no text.
constexpr std::uint32_t UP_ARROW_FUNCTION_KEY = 0xF700;
constexpr std::uint32_t DOWN_ARROW_FUNCTION_KEY = 0xF701;
constexpr std::uint32_t LEFT_ARROW_FUNCTION_KEY = 0xF702;
constexpr std::uint32_t RIGHT_ARROW_FUNCTION_KEY = 0xF703;
// F1 to F12 take consecutive values from here: specialKeyCharacter adds the key's distance from
// F1, so F12 becomes 0xF704 + 11 = 0xF70F.
constexpr std::uint32_t F1_FUNCTION_KEY = 0xF704;
constexpr std::uint32_t INSERT_FUNCTION_KEY = 0xF727;
constexpr std::uint32_t DELETE_FUNCTION_KEY = 0xF728;
constexpr std::uint32_t HOME_FUNCTION_KEY = 0xF729;
constexpr std::uint32_t END_FUNCTION_KEY = 0xF72B;
constexpr std::uint32_t PAGE_UP_FUNCTION_KEY = 0xF72C;
constexpr std::uint32_t PAGE_DOWN_FUNCTION_KEY = 0xF72D;
constexpr std::uint32_t PRINT_SCREEN_FUNCTION_KEY = 0xF72E;
constexpr std::uint32_t SCROLL_LOCK_FUNCTION_KEY = 0xF72F;
constexpr std::uint32_t PAUSE_FUNCTION_KEY = 0xF730;
constexpr std::uint32_t CLEAR_LINE_FUNCTION_KEY = 0xF739;
constexpr std::uint32_t ENTER_CHARACTER = 0x03;
constexpr std::uint32_t DELETE_CHARACTER = 0x7F;

// Apple codes of the modifier keys: right command (54) to right control (62).
constexpr std::uint16_t FIRST_MODIFIER_KEY_CODE = 54;
constexpr std::uint16_t LAST_MODIFIER_KEY_CODE = 62;
// Lies inside the modifier range above, so translate needs this separate constant to treat its
// release differently from that of the other modifiers.
constexpr std::uint16_t CAPS_LOCK_KEY_CODE = 57;

// Encodes one code point as one to four UTF-8 bytes; 0x110000 and above give an empty string. The
// up arrow, 0xF700, takes the three-byte branch and becomes EF 9C 80.
std::string utf8(std::uint32_t c)
{
    std::string out;
    if (c < 0x80)
    {
        out += static_cast<char>(c);
    }
    else if (c < 0x800)
    {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x110000)
    {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// Looks c up in the first string and returns the character at the same index in the second, so
// both must stay the same length and order: '2' is at index 2, which holds '@'. A character not
// listed comes back unchanged.
char shiftedSymbol(char c)
{
    static const char unshifted[] = "`1234567890-=[]\\;',./";
    static const char shifted[] = "~!@#$%^&*()_+{}|:\"<>?";
    const char* at = std::strchr(unshifted, c);
    // strchr also finds the terminating zero, so without the second test a zero character would
    // count as a listed symbol.
    return at && c != '\0' ? shifted[at - unshifted] : c;
}

// Code points for keys whose SDL keycode is not their text; 0 when the key types nothing.
std::uint32_t specialKeyCharacter(SDL_Keycode key)
{
    // These cases must be settled before characters() looks at the scancode bit: arrows, keypad
    // and similar keys carry that bit and would otherwise yield no text. Modifiers are not
    // consulted, so keypad digits come out as digits whatever num lock says.
    switch (key)
    {
    case SDLK_RETURN: return '\r';
    case SDLK_TAB: return '\t';
    case SDLK_ESCAPE: return 0x1B;
    case SDLK_BACKSPACE: return DELETE_CHARACTER;
    case SDLK_DELETE: return DELETE_FUNCTION_KEY;
    case SDLK_UP: return UP_ARROW_FUNCTION_KEY;
    case SDLK_DOWN: return DOWN_ARROW_FUNCTION_KEY;
    case SDLK_LEFT: return LEFT_ARROW_FUNCTION_KEY;
    case SDLK_RIGHT: return RIGHT_ARROW_FUNCTION_KEY;
    case SDLK_INSERT: return INSERT_FUNCTION_KEY;
    case SDLK_HOME: return HOME_FUNCTION_KEY;
    case SDLK_END: return END_FUNCTION_KEY;
    case SDLK_PAGEUP: return PAGE_UP_FUNCTION_KEY;
    case SDLK_PAGEDOWN: return PAGE_DOWN_FUNCTION_KEY;
    case SDLK_PRINTSCREEN: return PRINT_SCREEN_FUNCTION_KEY;
    case SDLK_SCROLLLOCK: return SCROLL_LOCK_FUNCTION_KEY;
    case SDLK_PAUSE: return PAUSE_FUNCTION_KEY;
    case SDLK_NUMLOCKCLEAR: return CLEAR_LINE_FUNCTION_KEY;
    case SDLK_KP_ENTER: return ENTER_CHARACTER;
    case SDLK_KP_DIVIDE: return '/';
    case SDLK_KP_MULTIPLY: return '*';
    case SDLK_KP_MINUS: return '-';
    case SDLK_KP_PLUS: return '+';
    case SDLK_KP_PERIOD: return '.';
    case SDLK_KP_EQUALS: return '=';
    case SDLK_KP_0: return '0';
    default: break;
    }
    // SDL numbers keypad 1 to 9 in a row with 0 after 9, which is why 0 has its own case. Keypad 5
    // gives '1' + 4 = '5'.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return static_cast<std::uint32_t>('1' + (key - SDLK_KP_1));
    // Stops at F12 because SDL's codes for F13 and up do not follow on from it; those keys return
    // 0 here.
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return F1_FUNCTION_KEY + static_cast<std::uint32_t>(key - SDLK_F1);
    return 0;
}

// SDL counts y down from the top edge, the events count up from the bottom: in a window 600 high,
// y = 0 becomes 600 and y = 599 becomes 1.
float flipY(int y, int windowHeight)
{
    return static_cast<float>(windowHeight - y);
}

}

// The KMOD masks tested here cover the left and right key of each pair, so either one sets the
// flag. Other SDL bits, such as num lock, are dropped.
std::uint32_t SdlEventTranslator::modifierFlags(std::uint16_t sdlModifiers)
{
    std::uint32_t flags = 0;
    if (sdlModifiers & KMOD_CAPS)
        flags |= Event::CAPS_LOCK_FLAG;
    if (sdlModifiers & KMOD_SHIFT)
        flags |= Event::SHIFT_FLAG;
    if (sdlModifiers & KMOD_CTRL)
        flags |= Event::CONTROL_FLAG;
    if (sdlModifiers & KMOD_ALT)
        flags |= Event::OPTION_FLAG;
    if (sdlModifiers & KMOD_GUI)
        flags |= Event::COMMAND_FLAG;
    return flags;
}

std::string SdlEventTranslator::characters(std::int32_t sdlKeycode, std::uint16_t sdlModifiers)
{
    const SDL_Keycode key = static_cast<SDL_Keycode>(sdlKeycode);
    if (const std::uint32_t special = specialKeyCharacter(key))
        return utf8(special);
    // Keycodes with the scancode bit set name keys without a character.
    if (key <= 0 || (key & SDLK_SCANCODE_MASK))
        return "";

    const bool shift = (sdlModifiers & KMOD_SHIFT) != 0;
    const bool caps = (sdlModifiers & KMOD_CAPS) != 0;
    const bool control = (sdlModifiers & KMOD_CTRL) != 0;
    if (key >= 'a' && key <= 'z')
    {
        // Control wins over shift and caps lock: control+c gives 3 with or without them.
        if (control)
            return utf8(static_cast<std::uint32_t>(key - 'a' + 1));
        // Shift and caps lock cancel each other out, so the letter is upper case only when exactly
        // one of them is on.
        const bool upper = shift != caps;
        return std::string(1, static_cast<char>(upper ? key - 'a' + 'A' : key));
    }
    // Only shift matters for the rest of ASCII; caps lock leaves digits and punctuation alone, and
    // control+2 still gives "2".
    if (key < 0x80)
        return std::string(1, shift ? shiftedSymbol(static_cast<char>(key)) : static_cast<char>(key));
    // Above ASCII the keycode is itself the code point, so 0xE9 becomes the bytes C3 A9.
    return utf8(static_cast<std::uint32_t>(key));
}

void SdlEventTranslator::expectWarp(int x, int y)
{
    // The system may never report some warps (a warp to where the pointer is); forget the oldest.
    const size_t MAX_PENDING_WARPS = 4;
    // Makes room before adding, so the list never exceeds four: a fifth unreported warp pushes out
    // the first.
    if (_pendingWarps.size() == MAX_PENDING_WARPS)
        _pendingWarps.pop_front();
    _pendingWarps.emplace_back(x, y);
}

// Works on a local event and copies it to out only at the end, so out is untouched when false is
// returned. A false return can still have changed state: the remembered modifier flags, or the
// list of pending warps.
bool SdlEventTranslator::translate(const SDL_Event& in, int windowHeight, Event* out)
{
    Event event;
    switch (in.type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    {
        const bool down = in.type == SDL_KEYDOWN;
        event.keyCode = KeyCodeTable::fromScancode(in.key.keysym.scancode);
        event.modifierFlags = modifierFlags(in.key.keysym.mod);
        // SDL's mouse and gesture events carry no modifier state, so the flags of the latest key
        // event are kept for them. This must come before the early return below, so that dropped
        // key events update them too.
        _modifierFlags = event.modifierFlags;
        if (event.keyCode >= FIRST_MODIFIER_KEY_CODE && event.keyCode <= LAST_MODIFIER_KEY_CODE)
        {
            // Caps lock toggles on each press; its release changes nothing.
            if (in.key.repeat || (!down && event.keyCode == CAPS_LOCK_KEY_CODE))
                return false;
            // Press and release both end up here; the type does not say which it was, so a
            // receiver has to look at modifierFlags.
            event.type = Event::FLAGS_CHANGED;
            break;
        }
        event.type = down ? Event::KEY_DOWN : Event::KEY_UP;
        event.isRepeat = down && in.key.repeat != 0;
        event.characters = characters(in.key.keysym.sym, in.key.keysym.mod);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    {
        const bool down = in.type == SDL_MOUSEBUTTONDOWN;
        switch (in.button.button)
        {
        case SDL_BUTTON_LEFT:
            event.type = down ? Event::LEFT_MOUSE_DOWN : Event::LEFT_MOUSE_UP;
            event.buttonNumber = 0;
            break;
        case SDL_BUTTON_RIGHT:
            event.type = down ? Event::RIGHT_MOUSE_DOWN : Event::RIGHT_MOUSE_UP;
            event.buttonNumber = 1;
            break;
        default:
            // SDL numbers middle 2, then the extra buttons 4 and up.
            event.type = down ? Event::OTHER_MOUSE_DOWN : Event::OTHER_MOUSE_UP;
            // The extra buttons move down by one, so SDL's 4 becomes 3 and 5 becomes 4. The drag
            // branch below must use the same numbers for a press and its drag to match.
            event.buttonNumber = in.button.button == SDL_BUTTON_MIDDLE ? 2 : in.button.button - 1;
            break;
        }
        event.locationX = static_cast<float>(in.button.x);
        event.locationY = flipY(in.button.y, windowHeight);
        event.modifierFlags = _modifierFlags;
        break;
    }
    case SDL_MOUSEMOTION:
    {
        // Compares in SDL's top-left coordinates, before any flip, as expectWarp stored them. With
        // (10, 10) and (50, 50) pending, a motion to (50, 50) is dropped and clears both entries.
        for (auto warp = _pendingWarps.begin(); warp != _pendingWarps.end(); ++warp)
        {
            if (warp->first == in.motion.x && warp->second == in.motion.y)
            {
                // Motions arrive in order, so earlier warps will not show up any more.
                _pendingWarps.erase(_pendingWarps.begin(), warp + 1);
                return false;
            }
        }
        // The state is a mask of all buttons held, but one motion gives one event: left is
        // preferred over right, and right over the others.
        const std::uint32_t state = in.motion.state;
        if (state & SDL_BUTTON_LMASK)
        {
            event.type = Event::LEFT_MOUSE_DRAGGED;
            event.buttonNumber = 0;
        }
        else if (state & SDL_BUTTON_RMASK)
        {
            event.type = Event::RIGHT_MOUSE_DRAGGED;
            event.buttonNumber = 1;
        }
        else if (state != 0)
        {
            event.type = Event::OTHER_MOUSE_DRAGGED;
            event.buttonNumber = (state & SDL_BUTTON_MMASK) ? 2 : ((state & SDL_BUTTON_X1MASK) ? 3 : 4);
        }
        else
        {
            event.type = Event::MOUSE_MOVED;
        }
        event.locationX = static_cast<float>(in.motion.x);
        event.locationY = flipY(in.motion.y, windowHeight);
        // The deltas keep SDL's direction, so moving down gives a positive deltaY while locationY
        // shrinks.
        event.deltaX = static_cast<float>(in.motion.xrel);
        event.deltaY = static_cast<float>(in.motion.yrel);
        event.modifierFlags = _modifierFlags;
        break;
    }
    case SDL_MOUSEWHEEL:
    {
        // With a flipped direction SDL delivers both wheel values negated; multiplying by -1
        // restores them, so receivers see one convention.
        const float sign = in.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        event.type = Event::SCROLL_WHEEL;
        event.deltaX = sign * in.wheel.preciseX;
        event.deltaY = sign * in.wheel.preciseY;
        event.locationX = static_cast<float>(in.wheel.mouseX);
        event.locationY = flipY(in.wheel.mouseY, windowHeight);
        event.modifierFlags = _modifierFlags;
        break;
    }
    case SDL_MULTIGESTURE:
        // Pinches are taken from two-finger gestures only; SDL reports other finger counts through
        // the same event type.
        if (in.mgesture.numFingers != 2)
            return false;
        event.type = Event::MAGNIFY;
        // Gesture values are fractions of the touch surface, not window points, so windowHeight
        // plays no part: y = 0.25 becomes touchY = 0.75.
        event.magnification = in.mgesture.dDist;
        event.touchX = in.mgesture.x;
        // SDL measures from the top; the event, like a trackpad, from the bottom.
        event.touchY = 1.0f - in.mgesture.y;
        event.modifierFlags = _modifierFlags;
        break;
    case SDL_WINDOWEVENT:
        switch (in.window.event)
        {
        case SDL_WINDOWEVENT_CLOSE:
            event.type = Event::WINDOW_WILL_CLOSE;
            break;
        // SDL sends this for every size change, whether made by the user or by the program, while
        // its RESIZED event leaves out the program's own. The size is in window units, which can
        // differ from drawable pixels.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            event.type = Event::WINDOW_DID_RESIZE;
            event.width = in.window.data1;
            event.height = in.window.data2;
            break;
        case SDL_WINDOWEVENT_ENTER:
            event.type = Event::MOUSE_ENTERED;
            break;
        case SDL_WINDOWEVENT_LEAVE:
            event.type = Event::MOUSE_EXITED;
            break;
        default:
            return false;
        }
        break;
    default:
        return false;
    }
    *out = event;
    return true;
}

}
}
