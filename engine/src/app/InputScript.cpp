// The reader of input scripts: one event per line, injected at its frame by the test hooks.
#include "app/InputScript.h"

#include "core/Logger.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace gameplay
{

namespace
{

// Turns the text of an input script into a list of events with frame numbers, and hands out the
// events of one frame on request. Each line is split into words, its event name is looked up in a
// table that gives the type and argument counts, and the arguments are converted and stored in the
// event. Parsing stops at the first bad line with an error and leaves the entries of an earlier
// script in place. Positions are stored as written and flipped only when a frame's events are
// asked for, since that needs the window's height.
bool parseInt(const std::string& word, long* value)
{
    // An empty word would pass the end test below and read as 0.
    if (word.empty())
        return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old error would look
    // like a new one. Its base of 0 lets the prefix decide: "126" is decimal and "0x20000" is
    // 131072.
    errno = 0;
    *value = std::strtol(word.c_str(), &end, 0);
    // The whole word must be used up: "12ab" stops at 'a' and is refused.
    return errno == 0 && *end == '\0';
}

bool parseFloat(const std::string& word, float* value)
{
    if (word.empty())
        return false;
    char* end = nullptr;
    *value = std::strtof(word.c_str(), &end);
    return *end == '\0';
}

// One event name of the script language, with the type it produces and the number of arguments it
// accepts.
struct Kind
{
    const char* name;
    platform::Event::Type type;
    // Arguments required, then optional ones.
    int required;
    int optional;
};

const Kind KINDS[] = {
    {"keydown", platform::Event::KEY_DOWN, 1, 1},
    {"keyup", platform::Event::KEY_UP, 1, 1},
    {"flags", platform::Event::FLAGS_CHANGED, 2, 0},
    {"mousedown", platform::Event::LEFT_MOUSE_DOWN, 2, 1},
    {"mouseup", platform::Event::LEFT_MOUSE_UP, 2, 1},
    {"mousemove", platform::Event::MOUSE_MOVED, 2, 2},
    {"drag", platform::Event::LEFT_MOUSE_DRAGGED, 2, 1},
    {"wheel", platform::Event::SCROLL_WHEEL, 3, 0},
    {"close", platform::Event::WINDOW_WILL_CLOSE, 0, 0},
};

// Left, right and other buttons have event types of their own.
platform::Event::Type forButton(platform::Event::Type leftType, int button)
{
    if (button == 0)
        return leftType;
    // Button 1 is the right one; 2 and above share the "other" types, and buttonNumber tells them
    // apart.
    const int step = button == 1 ? 1 : 2;
    switch (leftType)
    {
    case platform::Event::LEFT_MOUSE_DOWN:
        return step == 1 ? platform::Event::RIGHT_MOUSE_DOWN : platform::Event::OTHER_MOUSE_DOWN;
    case platform::Event::LEFT_MOUSE_UP:
        return step == 1 ? platform::Event::RIGHT_MOUSE_UP : platform::Event::OTHER_MOUSE_UP;
    // Only drags get here, because moves and wheel events do not go through this function.
    default:
        return step == 1 ? platform::Event::RIGHT_MOUSE_DRAGGED : platform::Event::OTHER_MOUSE_DRAGGED;
    }
}

}

bool InputScript::parse(const std::string& text)
{
    // Filled on the side and swapped in at the end, so a failure on any line leaves _entries
    // untouched.
    std::vector<Entry> entries;
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line))
    {
        ++lineNumber;
        const size_t comment = line.find('#');
        if (comment != std::string::npos)
            line.erase(comment);
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string word; in >> word;)
            words.push_back(word);
        // Blank and comment-only lines are skipped after being counted, so errors name the line as
        // an editor shows it.
        if (words.empty())
            continue;

        long frame = 0;
        if (!parseInt(words[0], &frame) || frame < 1)
        {
            GP_ERROR("Line %d: expected a frame number from 1, found '%s'.", lineNumber, words[0].c_str());
            return false;
        }
        if (words.size() < 2)
        {
            GP_ERROR("Line %d: an event name must follow the frame number.", lineNumber);
            return false;
        }
        const Kind* kind = nullptr;
        for (const Kind& k : KINDS)
        {
            if (words[1] == k.name)
                kind = &k;
        }
        if (!kind)
        {
            GP_ERROR("Line %d: unknown event '%s'.", lineNumber, words[1].c_str());
            return false;
        }
        // The frame number and the event name are not arguments.
        const int arguments = static_cast<int>(words.size()) - 2;
        if (arguments < kind->required || arguments > kind->required + kind->optional)
        {
            GP_ERROR("Line %d: '%s' takes %d to %d arguments, found %d.", lineNumber, kind->name, kind->required,
                     kind->required + kind->optional, arguments);
            return false;
        }
        // Key codes and flags are integers; positions, deltas and wheel lines may be fractions.
        const bool integers = kind->type == platform::Event::KEY_DOWN || kind->type == platform::Event::KEY_UP ||
                              kind->type == platform::Event::FLAGS_CHANGED;
        // Four slots fit the longest event, mousemove with 2 required and 2 optional arguments; a
        // longer one needs bigger arrays. Optional arguments left out stay 0, which means no
        // modifier flags, no movement or the left button.
        long ints[4] = {0, 0, 0, 0};
        float floats[4] = {0, 0, 0, 0};
        for (int i = 0; i < arguments; ++i)
        {
            const std::string& word = words[2 + i];
            // A button number (the third argument of clicks and drags) is an integer too.
            const bool wantInt = integers || (i == 2 && kind->type != platform::Event::MOUSE_MOVED &&
                                              kind->type != platform::Event::SCROLL_WHEEL);
            // An argument goes into one array at its own index and the other keeps 0 there. "6
            // mousedown 10 20 1" sets floats[0] to 10, floats[1] to 20 and ints[2] to 1, which
            // makes it a RIGHT_MOUSE_DOWN.
            const bool ok = wantInt ? parseInt(word, &ints[i]) : parseFloat(word, &floats[i]);
            // Only integers must not be negative; deltas and wheel lines may be.
            if (!ok || (wantInt && ints[i] < 0))
            {
                GP_ERROR("Line %d: argument %d of '%s' is not a %s: '%s'.", lineNumber, i + 1, kind->name,
                         wantInt ? "non-negative integer" : "number", word.c_str());
                return false;
            }
        }

        Entry entry;
        entry.frame = static_cast<unsigned int>(frame);
        platform::Event& event = entry.event;
        event.type = kind->type;
        switch (kind->type)
        {
        case platform::Event::KEY_DOWN:
        case platform::Event::KEY_UP:
        case platform::Event::FLAGS_CHANGED:
            // keyCode has 16 bits, so without this check 0x1007E would be cut down to 0x7E, a
            // different key.
            if (ints[0] > 0xFFFF)
            {
                GP_ERROR("Line %d: key code %ld is above 0xFFFF.", lineNumber, ints[0]);
                return false;
            }
            event.keyCode = static_cast<std::uint16_t>(ints[0]);
            event.modifierFlags = static_cast<std::uint32_t>(ints[1]);
            break;
        case platform::Event::WINDOW_WILL_CLOSE:
            break;
        default:
            event.locationX = floats[0];
            event.locationY = floats[1];
            if (kind->type == platform::Event::MOUSE_MOVED)
            {
                event.deltaX = floats[2];
                event.deltaY = floats[3];
            }
            else if (kind->type == platform::Event::SCROLL_WHEEL)
            {
                event.deltaY = floats[2];
            }
            else
            {
                event.buttonNumber = static_cast<int>(ints[2]);
                event.type = forButton(kind->type, event.buttonNumber);
            }
            break;
        }
        entries.push_back(entry);
    }
    _entries.swap(entries);
    return true;
}

bool InputScript::load(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        GP_ERROR("Cannot read the input script '%s'.", path);
        return false;
    }
    // An empty file gives an empty text, which parses as a script without events.
    std::ostringstream text;
    text << file.rdbuf();
    return parse(text.str());
}

std::vector<platform::Event> InputScript::eventsAt(unsigned int frame, int windowHeight) const
{
    std::vector<platform::Event> events;
    for (const Entry& entry : _entries)
    {
        // Every entry is checked, so a script's lines need not be in frame order.
        if (entry.frame != frame)
            continue;
        // The flip is made on a copy, so the stored entry stays top-down and the height may differ
        // between calls. In a window 720 high, y 20 becomes 700.
        platform::Event event = entry.event;
        // Scripts are written top-down, as a person reads the screen.
        event.locationY = static_cast<float>(windowHeight) - event.locationY;
        events.push_back(event);
    }
    return events;
}

}
