#ifndef GAMEPLAY_PLATFORM_SDLEVENTTRANSLATOR_H_
#define GAMEPLAY_PLATFORM_SDLEVENTTRANSLATOR_H_

#include "Event.h"

#include <cstdint>
#include <deque>
#include <string>
#include <utility>

union SDL_Event;

namespace gameplay
{
namespace platform
{

/**
 * Turns SDL's events into platform events: Apple key codes and modifier
 * flags, modifier keys as FLAGS_CHANGED, bottom-left mouse locations, drags
 * told apart from moves, precise wheel deltas.
 *
 * Key characters are derived from the key and the modifiers rather than from
 * SDL's separate text events, so every key-down carries its text at once:
 * the layout's character for the key, upper case for letters when shift or
 * caps lock (not both) is on, the US shifted symbol for digits and
 * punctuation under shift, the control character for control+letter, and
 * Apple's values for the keys that type no text (return "\r", backspace
 * 0x7F, the arrows U+F700 to U+F703, function keys U+F704 and up, ...).
 * Option does not change characters.
 */
class SdlEventTranslator
{
public:
    /**
     * Translates one SDL event for a window whose content area is windowHeight
     * points high. Returns false when the event means nothing here (and for a
     * caps-lock release and modifier auto-repeats, which have no counterpart).
     */
    bool translate(const SDL_Event& sdlEvent, int windowHeight, Event* event);

    /**
     * Announces a pointer warp to (x, y) in window points, top-left origin, so
     * the motion event it causes is dropped rather than reported as a move.
     * Several warps may be pending; only the last few are remembered. Like
     * translate, for the thread that runs the event loop only.
     */
    void expectWarp(int x, int y);

    /** Modifier flags for an SDL modifier state (SDL_Keymod bits). */
    static std::uint32_t modifierFlags(std::uint16_t sdlModifiers);

    /** The text a key types; sdlKeycode is an SDL_Keycode, sdlModifiers SDL_Keymod bits. */
    static std::string characters(std::int32_t sdlKeycode, std::uint16_t sdlModifiers);

private:
    std::uint32_t _modifierFlags = 0;
    // Warps whose motion has not arrived yet, oldest first.
    std::deque<std::pair<int, int>> _pendingWarps;
};

}
}

#endif
