#ifndef GAMEPLAY_KEYTABLE_H_
#define GAMEPLAY_KEYTABLE_H_

#include "input/Keyboard.h"

#include <cstdint>

namespace gameplay
{

/**
 * The engine key of a key on an Apple ANSI keyboard, given by its positional
 * key code and the modifier flags of platform::Event.
 *
 * Letters follow shift and caps lock (upper case when exactly one is on),
 * digits and punctuation follow shift alone, every other key ignores the
 * modifiers. Modifier keys come from modifierKey, not translate.
 */
class KeyTable
{
public:
    /** KEY_NONE for codes without an engine key (F11, F12, keypad enter and equals, modifiers, anything above 126). */
    static Keyboard::Key translate(std::uint16_t keyCode, std::uint32_t modifierFlags);

    /**
     * The engine key of a modifier key (codes 54 to 62) and the flag bit that
     * tells whether it is down; KEY_NONE and 0 for any other code. Left and
     * right keys share one key and one bit.
     */
    static Keyboard::Key modifierKey(std::uint16_t keyCode, std::uint32_t* flag);

    /**
     * The character a press of key types: the key's value for 8, 9, 27 and
     * 32 to 126, 10 for Return and keypad Enter, and 0 (none) for the rest.
     */
    static int character(int key);

private:
    KeyTable() = delete;
};

}

#endif
