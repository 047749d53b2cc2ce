#ifndef GAMEPLAY_INPUTSCRIPT_H_
#define GAMEPLAY_INPUTSCRIPT_H_

#include "Event.h"

#include <string>
#include <vector>

namespace gameplay
{

/**
 * Input events to inject at given frames, read from a text script so a test
 * can drive a whole game run the way a user would. One event per line:
 *
 *     # frame  event      arguments
 *     3        keydown    126          # Apple key code [modifier flags]
 *     4        keyup      126
 *     5        flags      56 0x20000   # modifier key code, flags after the change
 *     6        mousedown  10 20        # x y in window pixels, top-left origin [button: 0 left, 1 right, 2+ other]
 *     7        mouseup    10 20
 *     8        mousemove  30 40        # [dx dy]
 *     8        drag       30 40        # [button]
 *     9        wheel      30 40 0.5    # lines scrolled, positive away from the user
 *     12       close
 *
 * Numbers may be decimal or 0x-prefixed hexadecimal; '#' starts a comment.
 */
class InputScript
{
public:
    struct Entry
    {
        /** Frames count from 1. */
        unsigned int frame;
        platform::Event event;
    };

    /** Reads the script; false and an error naming the line when a line is malformed. */
    bool parse(const std::string& text);

    /** Reads the script from a file; false and an error when it cannot be read or parsed. */
    bool load(const char* path);

    /**
     * The events of a frame in script order, with y flipped to the events'
     * bottom-left origin for a window windowHeight pixels high.
     */
    std::vector<platform::Event> eventsAt(unsigned int frame, int windowHeight) const;

    const std::vector<Entry>& entries() const { return _entries; }

private:
    std::vector<Entry> _entries;
};

}

#endif
