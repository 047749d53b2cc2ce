// The engine key of an Apple ANSI key code under the modifiers, and the character it types.
#include "input/KeyTable.h"

#include "Event.h"

#include <array>

namespace gameplay
{

namespace
{

using platform::Event;

// How a key code's value depends on the modifiers.
enum KeyKind : unsigned char
{
    // Must stay zero: makeTable value-initialises its array, and that is what marks the codes it
    // never assigns as having no key.
    NONE = 0,
    LETTER,   // lower case value; shift xor caps lock gives the capital
    SHIFTED,  // two values; shift alone chooses
    FIXED     // one value
};

// The two values are plain ints so that an entry can be filled from a character or from a Keyboard
// enumerator; translate casts the chosen one back to Keyboard::Key.
struct KeyEntry
{
    KeyKind kind;
    int plain;
    int shifted;
};

// The highest key code with an entry. The array has one slot more than this, so that 126 itself is
// a valid index.
constexpr int LAST_KEY_CODE = 126;

constexpr KeyEntry letter(char c)
{
    // Holds only for 'a' to 'z'. For 'd' it gives 100 - 97 + 65 = 68, which is 'D'. The engine's
    // letter keys are thus taken to equal their ASCII codes.
    return {LETTER, c, c - 'a' + 'A'};
}

constexpr KeyEntry shifted(int plain, int withShift)
{
    return {SHIFTED, plain, withShift};
}

constexpr KeyEntry fixed(int key)
{
    // The second value only fills the field; translate reads plain for this kind.
    return {FIXED, key, key};
}

std::array<KeyEntry, LAST_KEY_CODE + 1> makeTable()
{
    // The braces zero every entry, so a code left out below, such as 10 or 52, translates to
    // KEY_NONE.
    std::array<KeyEntry, LAST_KEY_CODE + 1> t{};

    // Key codes number positions on the keyboard, not letters, so they follow no alphabetical
    // order and each letter needs its own line.
    t[0] = letter('a');
    t[1] = letter('s');
    t[2] = letter('d');
    t[3] = letter('f');
    t[4] = letter('h');
    t[5] = letter('g');
    t[6] = letter('z');
    t[7] = letter('x');
    t[8] = letter('c');
    t[9] = letter('v');
    t[11] = letter('b');
    t[12] = letter('q');
    t[13] = letter('w');
    t[14] = letter('e');
    t[15] = letter('r');
    t[16] = letter('y');
    t[17] = letter('t');
    t[31] = letter('o');
    t[32] = letter('u');
    t[34] = letter('i');
    t[35] = letter('p');
    t[37] = letter('l');
    t[38] = letter('j');
    t[40] = letter('k');
    t[45] = letter('n');
    t[46] = letter('m');

    // The digit codes do not run in order either: 22 is six and 23 is five, 25 is nine and 26 is
    // seven. Caps lock leaves all of these keys alone.
    t[18] = shifted(Keyboard::KEY_ONE, Keyboard::KEY_EXCLAM);
    t[19] = shifted(Keyboard::KEY_TWO, Keyboard::KEY_AT);
    t[20] = shifted(Keyboard::KEY_THREE, Keyboard::KEY_NUMBER);
    t[21] = shifted(Keyboard::KEY_FOUR, Keyboard::KEY_DOLLAR);
    t[22] = shifted(Keyboard::KEY_SIX, Keyboard::KEY_CIRCUMFLEX);
    t[23] = shifted(Keyboard::KEY_FIVE, Keyboard::KEY_PERCENT);
    t[24] = shifted(Keyboard::KEY_EQUAL, Keyboard::KEY_PLUS);
    t[25] = shifted(Keyboard::KEY_NINE, Keyboard::KEY_LEFT_PARENTHESIS);
    t[26] = shifted(Keyboard::KEY_SEVEN, Keyboard::KEY_AMPERSAND);
    t[27] = shifted(Keyboard::KEY_MINUS, Keyboard::KEY_UNDERSCORE);
    t[28] = shifted(Keyboard::KEY_EIGHT, Keyboard::KEY_ASTERISK);
    t[29] = shifted(Keyboard::KEY_ZERO, Keyboard::KEY_RIGHT_PARENTHESIS);
    t[30] = shifted(Keyboard::KEY_RIGHT_BRACKET, Keyboard::KEY_RIGHT_BRACE);
    t[33] = shifted(Keyboard::KEY_LEFT_BRACKET, Keyboard::KEY_LEFT_BRACE);
    t[39] = shifted(Keyboard::KEY_APOSTROPHE, Keyboard::KEY_QUOTE);
    t[41] = shifted(Keyboard::KEY_SEMICOLON, Keyboard::KEY_COLON);
    t[42] = shifted(Keyboard::KEY_BACK_SLASH, Keyboard::KEY_BAR);
    t[43] = shifted(Keyboard::KEY_COMMA, Keyboard::KEY_LESS_THAN);
    t[44] = shifted(Keyboard::KEY_SLASH, Keyboard::KEY_QUESTION);
    t[47] = shifted(Keyboard::KEY_PERIOD, Keyboard::KEY_GREATER_THAN);
    t[50] = shifted(Keyboard::KEY_GRAVE, Keyboard::KEY_TILDE);

    t[36] = fixed(Keyboard::KEY_RETURN);
    t[48] = fixed(Keyboard::KEY_TAB);
    t[49] = fixed(Keyboard::KEY_SPACE);
    t[51] = fixed(Keyboard::KEY_BACKSPACE);
    t[53] = fixed(Keyboard::KEY_ESCAPE);
    // Most keypad digits give their navigation keys, such as KEY_KP_END for 83, and they do so
    // under all modifiers because the entries are fixed.
    t[65] = fixed(Keyboard::KEY_KP_DELETE);
    t[67] = fixed(Keyboard::KEY_KP_MULTIPLY);
    t[69] = fixed(Keyboard::KEY_KP_PLUS);
    t[71] = fixed(Keyboard::KEY_NUM_LOCK);
    t[75] = fixed(Keyboard::KEY_KP_DIVIDE);
    t[78] = fixed(Keyboard::KEY_KP_MINUS);
    t[82] = fixed(Keyboard::KEY_KP_INSERT);
    t[83] = fixed(Keyboard::KEY_KP_END);
    t[84] = fixed(Keyboard::KEY_KP_DOWN);
    t[85] = fixed(Keyboard::KEY_KP_PG_DOWN);
    t[86] = fixed(Keyboard::KEY_KP_LEFT);
    t[87] = fixed(Keyboard::KEY_KP_FIVE);
    t[88] = fixed(Keyboard::KEY_KP_RIGHT);
    t[89] = fixed(Keyboard::KEY_KP_HOME);
    t[91] = fixed(Keyboard::KEY_KP_UP);
    t[92] = fixed(Keyboard::KEY_KP_PG_UP);
    // Function keys are scattered too: 96 is F5 while 99 is F3, so a key cannot be computed from
    // its code.
    t[96] = fixed(Keyboard::KEY_F5);
    t[97] = fixed(Keyboard::KEY_F6);
    t[98] = fixed(Keyboard::KEY_F7);
    t[99] = fixed(Keyboard::KEY_F3);
    t[100] = fixed(Keyboard::KEY_F8);
    t[101] = fixed(Keyboard::KEY_F9);
    t[105] = fixed(Keyboard::KEY_PRINT);
    t[109] = fixed(Keyboard::KEY_F10);
    t[114] = fixed(Keyboard::KEY_INSERT);
    t[115] = fixed(Keyboard::KEY_HOME);
    t[116] = fixed(Keyboard::KEY_PG_UP);
    t[117] = fixed(Keyboard::KEY_DELETE);
    t[118] = fixed(Keyboard::KEY_F4);
    t[119] = fixed(Keyboard::KEY_END);
    t[120] = fixed(Keyboard::KEY_F2);
    t[121] = fixed(Keyboard::KEY_PG_DOWN);
    t[122] = fixed(Keyboard::KEY_F1);
    t[123] = fixed(Keyboard::KEY_LEFT_ARROW);
    t[124] = fixed(Keyboard::KEY_RIGHT_ARROW);
    t[125] = fixed(Keyboard::KEY_DOWN_ARROW);
    t[126] = fixed(Keyboard::KEY_UP_ARROW);
    // F11 (103), F12 (111), keypad enter (76) and equals (81) have no engine key here.
    return t;
}

const std::array<KeyEntry, LAST_KEY_CODE + 1>& table()
{
    // Built on the first call and kept for the rest of the run; the language makes this
    // initialisation happen once even with several threads.
    static const std::array<KeyEntry, LAST_KEY_CODE + 1> t = makeTable();
    return t;
}

}

Keyboard::Key KeyTable::translate(std::uint16_t keyCode, std::uint32_t modifierFlags)
{
    // Has to come before the lookup, since std::array does not check its index. Modifier codes 54
    // to 62 pass this test but have no entry, so they end as KEY_NONE; modifierKey handles them.
    if (keyCode > LAST_KEY_CODE)
        return Keyboard::KEY_NONE;
    const KeyEntry& entry = table()[keyCode];
    const bool shift = (modifierFlags & Event::SHIFT_FLAG) != 0;
    const bool capsLock = (modifierFlags & Event::CAPS_LOCK_FLAG) != 0;
    switch (entry.kind)
    {
    case LETTER:
        // The comparison is an exclusive or: shift or caps lock alone gives 'A', both together
        // give 'a' again.
        return static_cast<Keyboard::Key>(shift != capsLock ? entry.shifted : entry.plain);
    case SHIFTED:
        return static_cast<Keyboard::Key>(shift ? entry.shifted : entry.plain);
    case FIXED:
        return static_cast<Keyboard::Key>(entry.plain);
    case NONE:
        break;
    }
    return Keyboard::KEY_NONE;
}

// Left and right keys of a pair return the same key and the same flag, so the caller cannot tell
// the sides apart from the result.
Keyboard::Key KeyTable::modifierKey(std::uint16_t keyCode, std::uint32_t* flag)
{
    Keyboard::Key key = Keyboard::KEY_NONE;
    std::uint32_t bit = 0;
    switch (keyCode)
    {
    case 56:
    case 60:
        key = Keyboard::KEY_SHIFT;
        bit = Event::SHIFT_FLAG;
        break;
    case 57:
        key = Keyboard::KEY_CAPS_LOCK;
        bit = Event::CAPS_LOCK_FLAG;
        break;
    case 58:
    case 61:
        key = Keyboard::KEY_ALT;
        bit = Event::OPTION_FLAG;
        break;
    case 59:
    case 62:
        key = Keyboard::KEY_CTRL;
        bit = Event::CONTROL_FLAG;
        break;
    case 54:
    case 55:
        key = Keyboard::KEY_HYPER;
        bit = Event::COMMAND_FLAG;
        break;
    default:
        break;
    }
    // Written for other keys as well, as 0, so the caller never reads a stale bit. A null flag is
    // allowed when only the key is wanted.
    if (flag)
        *flag = bit;
    return key;
}

int KeyTable::character(int key)
{
    // Keys from 32 to 126 share their value with the printable ASCII character, so the key is
    // returned as it is: 65 types 'A'. Shift and caps lock must already be applied, as translate
    // does.
    if (key == Keyboard::KEY_BACKSPACE || key == Keyboard::KEY_TAB || key == Keyboard::KEY_ESCAPE ||
        (key >= 32 && key <= 126))
        return key;
    // Text wants a line feed where the key says carriage return.
    if (key == Keyboard::KEY_RETURN || key == Keyboard::KEY_KP_ENTER)
        return 10;
    // Zero means that the key types nothing, as for KEY_NONE.
    return 0;
}

}
