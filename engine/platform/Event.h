#ifndef GAMEPLAY_PLATFORM_EVENT_H_
#define GAMEPLAY_PLATFORM_EVENT_H_

#include <cstdint>
#include <string>

namespace gameplay
{
namespace platform
{

/**
 * One input or window event as the windowing system reports it, before the
 * engine translates it into its own key and mouse events.
 *
 * Key codes are the positional codes of an Apple ANSI keyboard (0 is the 'A'
 * key, 126 the up arrow); KEY_CODE_UNKNOWN marks a key without one. Locations
 * are in window points with the origin at the bottom left, y growing upwards.
 */
struct Event
{
    enum Type
    {
        NONE = 0,
        KEY_DOWN,
        KEY_UP,
        /** A modifier key went down or up; modifierFlags holds the flags after it. */
        FLAGS_CHANGED,
        LEFT_MOUSE_DOWN,
        LEFT_MOUSE_UP,
        LEFT_MOUSE_DRAGGED,
        RIGHT_MOUSE_DOWN,
        RIGHT_MOUSE_UP,
        RIGHT_MOUSE_DRAGGED,
        /** Any button other than left and right; buttonNumber says which. */
        OTHER_MOUSE_DOWN,
        OTHER_MOUSE_UP,
        OTHER_MOUSE_DRAGGED,
        MOUSE_MOVED,
        MOUSE_ENTERED,
        MOUSE_EXITED,
        SCROLL_WHEEL,
        /** A two-finger pinch; magnification holds the change of scale. */
        MAGNIFY,
        /** The user asked to close the window. */
        WINDOW_WILL_CLOSE,
        /** The window's content area changed size; width and height hold the new size. */
        WINDOW_DID_RESIZE
    };

    /** Modifier flag bits, device independent: left and right keys share a bit. */
    static constexpr std::uint32_t CAPS_LOCK_FLAG = 0x10000;
    static constexpr std::uint32_t SHIFT_FLAG = 0x20000;
    static constexpr std::uint32_t CONTROL_FLAG = 0x40000;
    static constexpr std::uint32_t OPTION_FLAG = 0x80000;
    static constexpr std::uint32_t COMMAND_FLAG = 0x100000;

    static constexpr std::uint16_t KEY_CODE_UNKNOWN = 0xFFFF;

    Type type = NONE;

    /** Key events and FLAGS_CHANGED: the key's positional code. */
    std::uint16_t keyCode = KEY_CODE_UNKNOWN;
    /** Modifier flags in force after the event. */
    std::uint32_t modifierFlags = 0;
    /** KEY_DOWN: true for auto-repeats of a held key. */
    bool isRepeat = false;
    /** KEY_DOWN and KEY_UP: the text the key types with the modifiers in force, UTF-8 (may be empty). */
    std::string characters;

    /** Mouse events: 0 left, 1 right, 2 middle, 3 and up further buttons. */
    int buttonNumber = 0;
    /** Mouse and wheel events: pointer position in the window, bottom-left origin. */
    float locationX = 0.0f;
    float locationY = 0.0f;
    /** Moves and drags: pointer motion in points, y positive downwards. Wheel: lines scrolled, x positive to the right, y positive away from the user. */
    float deltaX = 0.0f;
    float deltaY = 0.0f;

    /** MAGNIFY: change of scale since the last pinch event. */
    float magnification = 0.0f;
    /** MAGNIFY: centre of the touches, 0 to 1 across the touch surface, y from the bottom. */
    float touchX = 0.0f;
    float touchY = 0.0f;

    /** WINDOW_DID_RESIZE: the new content size in points. */
    int width = 0;
    int height = 0;
};

}
}

#endif
