/*
 * Checks the text form of scripted input, where a line gives a frame number, an event name and the
 * event's arguments. The parse method turns the text into entries, and eventsAt then builds the
 * platform events of one frame for the window height it is given. A malformed line makes parse
 * return false, log one error and keep the entries it had before.
 */
#include "app/InputScript.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using gameplay::InputScript;
using gameplay::platform::Event;
using gameplay::test::LogCapture;

namespace
{

TEST(InputScriptTest, ReadsEventsByFrame)
{
    InputScript script;
    // Blank lines and comments, alone or after an event, give no entry, so these eleven lines make
    // nine entries.
    ASSERT_TRUE(script.parse("# a comment line\n"
                             "\n"
                             "3 keydown 126\n"
                             "3 keyup 0 0x20000   # shift held\n"
                             "4 flags 56 0x20000\n"
                             "5 mousedown 10 20\n"
                             "5 mouseup 10 20 1\n"
                             "6 drag 11 21 2\n"
                             "6 mousemove 30 40 -2 3\n"
                             "7 wheel 30 40 0.35\n"
                             "9 close\n"));
    ASSERT_EQ(script.entries().size(), 9u);

    // Events that share a frame come out in the order they were written.
    const std::vector<Event> three = script.eventsAt(3, 480);
    ASSERT_EQ(three.size(), 2u);
    EXPECT_EQ(three[0].type, Event::KEY_DOWN);
    EXPECT_EQ(three[0].keyCode, 126);
    EXPECT_EQ(three[1].type, Event::KEY_UP);
    EXPECT_EQ(three[1].modifierFlags, 0x20000u);

    const std::vector<Event> five = script.eventsAt(5, 480);
    ASSERT_EQ(five.size(), 2u);
    EXPECT_EQ(five[0].type, Event::LEFT_MOUSE_DOWN);
    // The optional last argument picks the button: without it the event is for the left one, 1
    // means the right one, and 2 gives an "other" event that carries the number.
    EXPECT_EQ(five[1].type, Event::RIGHT_MOUSE_UP);
    // Written top-down, delivered with the window's bottom-left origin.
    EXPECT_EQ(five[0].locationX, 10.0f);
    // 480 - 20 = 460. The height comes with each call and is not stored in the script.
    EXPECT_EQ(five[0].locationY, 460.0f);

    const std::vector<Event> six = script.eventsAt(6, 100);
    ASSERT_EQ(six.size(), 2u);
    EXPECT_EQ(six[0].type, Event::OTHER_MOUSE_DRAGGED);
    EXPECT_EQ(six[0].buttonNumber, 2);
    EXPECT_EQ(six[1].type, Event::MOUSE_MOVED);
    EXPECT_EQ(six[1].deltaX, -2.0f);
    EXPECT_EQ(six[1].deltaY, 3.0f);

    const std::vector<Event> seven = script.eventsAt(7, 100);
    ASSERT_EQ(seven.size(), 1u);
    EXPECT_FLOAT_EQ(seven[0].deltaY, 0.35f);

    // Using at() makes a missing event throw and fail the test, where an index would read past the
    // end.
    EXPECT_EQ(script.eventsAt(9, 100).at(0).type, Event::WINDOW_WILL_CLOSE);
    EXPECT_TRUE(script.eventsAt(8, 100).empty());
}

TEST(InputScriptTest, MalformedLinesAreNamedAndLeaveTheScriptUnchanged)
{
    struct Row
    {
        const char* text;
        const char* error;
    };
    // Line numbers count blank lines, as the "jump" row shows. The key code limit is 65535, so
    // 70000 parses as an integer but is refused for its range.
    const Row rows[] = {
        {"0 close", "parse -- Line 1: expected a frame number from 1, found '0'."},
        {"x close", "parse -- Line 1: expected a frame number from 1, found 'x'."},
        {"3", "parse -- Line 1: an event name must follow the frame number."},
        {"\n3 jump", "parse -- Line 2: unknown event 'jump'."},
        {"3 keydown", "parse -- Line 1: 'keydown' takes 1 to 2 arguments, found 0."},
        {"3 close now", "parse -- Line 1: 'close' takes 0 to 0 arguments, found 1."},
        {"3 keydown up", "parse -- Line 1: argument 1 of 'keydown' is not a non-negative integer: 'up'."},
        {"3 keydown 70000", "parse -- Line 1: key code 70000 is above 0xFFFF."},
        {"3 mousedown 1 2 -1", "parse -- Line 1: argument 3 of 'mousedown' is not a non-negative integer: '-1'."},
        {"3 wheel 1 2 much", "parse -- Line 1: argument 3 of 'wheel' is not a number: 'much'."},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.text);
        InputScript script;
        // A good script goes in first, so the final count of 1 proves that the failed parse
        // neither dropped the old entry nor added a new one.
        ASSERT_TRUE(script.parse("1 close"));
        // Starts after the good parse, so it holds only what the bad text logs. Comparing whole
        // vectors also demands exactly one error.
        LogCapture log;
        EXPECT_FALSE(script.parse(row.text));
        EXPECT_EQ(log.errors(), std::vector<std::string>{row.error});
        EXPECT_EQ(script.entries().size(), 1u);
    }
}

}
