/*
 * Drives a text box with key and touch events and reads back its text, caret, change events and
 * draw counts. One fixture counts text changes through a listener; the other measures how a line
 * too wide for the box shifts sideways to keep the caret in view. The box carries state from call
 * to call, such as the caret, a held control key, the last key and the line offset, so the steps
 * within a test build on one another and their order matters. After a test sets bounds or a
 * control state, layout runs before positions or draws are checked.
 */
#include "ui/TextBox.h"
#include "input/Keyboard.h"
#include "input/Touch.h"

#include "LogCapture.h"
#include "TextControlFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

// The text box: typing, the editing keys with and without the control key,
// password mode, the caret by index and by touch, and when the caret is
// drawn. Keys and touches go straight to the box's entry points.

using gameplay::Control;
using gameplay::Font;
using gameplay::Keyboard;
using gameplay::Rectangle;
using gameplay::TextBox;
using gameplay::Theme;
using gameplay::Touch;
using gameplay::Vector2;
using gameplay::test::LogCapture;
using gameplay::test::Released;
using gameplay::test::TextProbe;
using EventType = gameplay::Control::Listener::EventType;
using Strings = std::vector<std::string>;

namespace
{

class TextBoxTest : public gameplay::test::TextControlFixture
{
protected:
    class Counter : public Control::Listener
    {
    public:
        void controlEvent(Control*, EventType evt) override
        {
            if (evt == EventType::TEXT_CHANGED)
                ++changes;
        }
        int changes = 0;
    };

    // A skip or fatal failure in the base SetUp returns from that function alone, so it has to be
    // asked for here; otherwise a box would be made on a fixture that isn't ready.
    void SetUp() override
    {
        TextControlFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        box = make<TextBox>("TextBox");
        box->setBounds(Rectangle(10, 10, 200, 40));
        box->addListener(&counter, EventType::TEXT_CHANGED);
        box->layout();
    }

    // The box goes first, while the base fixture is still set up and the counter registered as its
    // listener still exists.
    void TearDown() override
    {
        box.reset();
        TextControlFixture::TearDown();
    }

    /** Types each character as KEY_CHAR. */
    void type(const char* text)
    {
        // The cast keeps a byte above 127 positive where char is signed; without it, such a byte
        // would arrive as a negative key code.
        for (const char* c = text; *c; ++c)
            box->keyEvent(Keyboard::KEY_CHAR, static_cast<unsigned char>(*c));
    }

    void press(int key) { box->keyEvent(Keyboard::KEY_PRESS, key); }

    /** A text, the caret at caret and the count of changes cleared. */
    void start(const char* text, unsigned int caret)
    {
        // The text has to come before the caret, because setCaretLocation limits the index to the
        // length of the current text. The count is cleared last, so that nothing done during the
        // preparation is counted.
        box->setText(text);
        box->setCaretLocation(caret);
        counter.changes = 0;
    }

    /** Takes the number of TEXT_CHANGED events since the last call. */
    int changes()
    {
        // Reading also resets, so an expectation covers just the steps since the previous call or
        // the last start().
        const int n = counter.changes;
        counter.changes = 0;
        return n;
    }

    Released<TextProbe<TextBox>> box;
    Counter counter;
};

TEST_F(TextBoxTest, TypingInsertsAtTheCaretAndAnnouncesEachCharacter)
{
    type("ab");
    EXPECT_STREQ(box->getText(), "ab");
    EXPECT_EQ(box->getCaretLocation(), 2u);
    EXPECT_EQ(changes(), 2);
    // HOME puts the caret back to 0, so the next character lands in front of "ab" and the caret
    // ends up behind it, at 1.
    press(Keyboard::KEY_HOME);
    type("x");
    EXPECT_STREQ(box->getText(), "xab");
    EXPECT_EQ(box->getCaretLocation(), 1u);
    EXPECT_EQ(box->getLastKeypress(), 'x');
    press(Keyboard::KEY_END);
    EXPECT_EQ(box->getCaretLocation(), 3u);
    // One change for the "x": HOME and END move the caret without announcing anything.
    EXPECT_EQ(changes(), 1);

    // What the font cannot draw, and the editing keys as characters, change nothing.
    for (int key : {1, 31, 127, 200, int(Keyboard::KEY_BACKSPACE), int(Keyboard::KEY_RETURN), int(Keyboard::KEY_ESCAPE)})
    {
        // The key is recorded as the last key even though it inserts nothing, so the two effects
        // are checked separately.
        box->keyEvent(Keyboard::KEY_CHAR, key);
        EXPECT_STREQ(box->getText(), "xab") << key;
        EXPECT_EQ(box->getLastKeypress(), key);
    }
    // The counter adds up over the whole loop, so a single zero here covers every key in it.
    EXPECT_EQ(changes(), 0);
}

TEST_F(TextBoxTest, EditingKeysAtTheEdgesChangeNothing)
{
    start("abc", 0);
    press(Keyboard::KEY_BACKSPACE);
    press(Keyboard::KEY_LEFT_ARROW);
    EXPECT_STREQ(box->getText(), "abc");
    EXPECT_EQ(box->getCaretLocation(), 0u);
    start("abc", 3);
    press(Keyboard::KEY_DELETE);
    press(Keyboard::KEY_RIGHT_ARROW);
    EXPECT_STREQ(box->getText(), "abc");
    EXPECT_EQ(box->getCaretLocation(), 3u);
    EXPECT_EQ(changes(), 0);

    // From "abc" with the caret at 3, BACKSPACE removes the "c" and leaves the caret at 2. Two
    // steps left reach 0, where DELETE takes the "a" and the caret stays. That makes two changes,
    // since the arrows announce none.
    press(Keyboard::KEY_BACKSPACE);
    EXPECT_STREQ(box->getText(), "ab");
    EXPECT_EQ(box->getCaretLocation(), 2u);
    press(Keyboard::KEY_LEFT_ARROW);
    press(Keyboard::KEY_LEFT_ARROW);
    press(Keyboard::KEY_DELETE);
    EXPECT_STREQ(box->getText(), "b");
    EXPECT_EQ(box->getCaretLocation(), 0u);
    press(Keyboard::KEY_RIGHT_ARROW);
    EXPECT_EQ(box->getCaretLocation(), 1u);
    EXPECT_EQ(changes(), 2);

    // Keys without a row do nothing but count as the last key.
    press(Keyboard::KEY_UP_ARROW);
    EXPECT_EQ(box->getLastKeypress(), int(Keyboard::KEY_UP_ARROW));
    EXPECT_EQ(box->getCaretLocation(), 1u);
}

// Going back, a word step skips white space first and then the word; going forward, it passes the
// word first and then the white space behind it. From 9 in "one two  " BACKSPACE therefore removes
// "two" together with both spaces and stops at 4, while RIGHT from 0 in "one two" lands at 4, on
// the "t". Tabs and newlines separate words as spaces do.
TEST_F(TextBoxTest, TheControlKeyMovesAndDeletesByWords)
{
    struct Row
    {
        const char* text;
        unsigned int caret;
        int key;
        const char* after;
        unsigned int caretAfter;
    };
    // The DELETE rows start at a word, in the white space and inside a word. On white space, just
    // the gap goes: "one  two" from 3 becomes "onetwo". Inside a word, the part before the caret
    // stays: "one two" from 5 becomes "one t".
    const Row rows[] = {
        {"one two  three", 14, Keyboard::KEY_BACKSPACE, "one two  ", 9},
        {"one two  ", 9, Keyboard::KEY_BACKSPACE, "one ", 4},
        {"one", 3, Keyboard::KEY_BACKSPACE, "", 0},
        {"one two", 0, Keyboard::KEY_RIGHT_ARROW, "one two", 4},
        {"one two", 4, Keyboard::KEY_RIGHT_ARROW, "one two", 7},
        {"one two", 7, Keyboard::KEY_LEFT_ARROW, "one two", 4},
        {"one two", 4, Keyboard::KEY_LEFT_ARROW, "one two", 0},
        {"one two", 2, Keyboard::KEY_LEFT_ARROW, "one two", 0},
        {"one\ttwo\nthree", 8, Keyboard::KEY_LEFT_ARROW, "one\ttwo\nthree", 4},
        {"one two", 0, Keyboard::KEY_DELETE, "two", 0},
        {"one  two", 3, Keyboard::KEY_DELETE, "onetwo", 3},
        {"one two", 5, Keyboard::KEY_DELETE, "one t", 5},
    };
    for (const Row& row : rows)
    {
        start(row.text, row.caret);
        // The box remembers that control is down until it gets the release, so the key that
        // follows is taken as a word command.
        press(Keyboard::KEY_CTRL);
        press(row.key);
        box->keyEvent(Keyboard::KEY_RELEASE, Keyboard::KEY_CTRL);
        const std::string name = std::string(row.text) + " from " + std::to_string(row.caret) + " key " + std::to_string(row.key);
        EXPECT_STREQ(box->getText(), row.after) << name;
        EXPECT_EQ(box->getCaretLocation(), row.caretAfter) << name;
        // Removing a whole word counts as one change, however many characters go. The std::string
        // makes the comparison one of contents; two const char pointers would be compared by
        // address.
        EXPECT_EQ(changes(), std::string(row.text) != row.after ? 1 : 0) << name;
    }

    // Released, the keys go by characters again.
    start("one two", 7);
    press(Keyboard::KEY_LEFT_ARROW);
    EXPECT_EQ(box->getCaretLocation(), 6u);
}

// A word step that stopped at the space in "my pin" would give away where the hidden words begin.
// So control with LEFT goes from 6 straight to 0, and RIGHT goes from 0 straight to 6.
TEST_F(TextBoxTest, PasswordModeShowsTheMaskAndMovesOverItAsOneWord)
{
    EXPECT_EQ(box->getInputMode(), TextBox::TEXT);
    EXPECT_EQ(box->getPasswordChar(), '*');
    start("my pin", 6);
    box->setInputMode(TextBox::PASSWORD);
    EXPECT_EQ(box->getDisplayedText(), "******");
    EXPECT_STREQ(box->getText(), "my pin");
    press(Keyboard::KEY_CTRL);
    press(Keyboard::KEY_LEFT_ARROW);
    EXPECT_EQ(box->getCaretLocation(), 0u);
    press(Keyboard::KEY_RIGHT_ARROW);
    EXPECT_EQ(box->getCaretLocation(), 6u);
    // Control is still held from above, so this removes all six characters, the space included. By
    // the rule for plain text, "my " would be left.
    press(Keyboard::KEY_BACKSPACE);
    EXPECT_STREQ(box->getText(), "");
    // The mask is derived from the stored text when asked for: a new mask character shows at once,
    // and switching back to TEXT brings the real characters back.
    box->setPasswordChar('#');
    box->setText("abc");
    EXPECT_EQ(box->getDisplayedText(), "###");
    box->setInputMode(TextBox::TEXT);
    EXPECT_EQ(box->getDisplayedText(), "abc");
}

// A press or character of TAB doesn't even replace the last key, which stays 'a'; the release does
// record it. The results are false throughout, so the caller can tell that the box did not take
// the key.
TEST_F(TextBoxTest, TabIsLeftAloneAsAPressOrACharacter)
{
    type("a");
    for (Keyboard::KeyEvent evt : {Keyboard::KEY_PRESS, Keyboard::KEY_CHAR})
    {
        EXPECT_FALSE(box->keyEvent(evt, Keyboard::KEY_TAB));
        EXPECT_STREQ(box->getText(), "a");
        EXPECT_EQ(box->getLastKeypress(), 'a') << evt;
    }
    EXPECT_FALSE(box->keyEvent(Keyboard::KEY_RELEASE, Keyboard::KEY_TAB));
    EXPECT_EQ(box->getLastKeypress(), int(Keyboard::KEY_TAB));
    EXPECT_FALSE(box->keyEvent(Keyboard::KEY_CHAR, 'b')) << "no key is consumed";
}

TEST_F(TextBoxTest, TheCaretStaysWithinTheText)
{
    start("hello", 0);
    box->setCaretLocation(1000);
    EXPECT_EQ(box->getCaretLocation(), 5u);
    box->setCaretLocation(2);
    EXPECT_EQ(box->getCaretLocation(), 2u);

    // Shortened under the caret: typing appends, once; nothing reads past the text.
    start("abcdef", 6);
    box->setText("ab");
    EXPECT_EQ(box->getCaretLocation(), 6u) << "setText leaves the caret";
    type("x");
    EXPECT_STREQ(box->getText(), "abx");
    EXPECT_EQ(box->getCaretLocation(), 3u);
    EXPECT_EQ(changes(), 1);

    struct Row
    {
        int key;
        bool ctrl;
        const char* after;
        unsigned int caret;
    };
    // The caret stands at 13 when the text shrinks to the 7 characters of "one two", and the keys
    // act as if it stood at 7. Control with LEFT goes to 4, a plain BACKSPACE leaves "one tw" with
    // the caret at 6, and control with DELETE finds nothing behind the end.
    const Row rows[] = {
        {Keyboard::KEY_LEFT_ARROW, true, "one two", 4},     {Keyboard::KEY_RIGHT_ARROW, true, "one two", 7},
        {Keyboard::KEY_BACKSPACE, true, "one ", 4},         {Keyboard::KEY_DELETE, true, "one two", 7},
        {Keyboard::KEY_BACKSPACE, false, "one tw", 6},      {Keyboard::KEY_LEFT_ARROW, false, "one two", 6},
    };
    for (const Row& row : rows)
    {
        start("one two three", 13);
        box->setText("one two");
        if (row.ctrl)
            press(Keyboard::KEY_CTRL);
        press(row.key);
        // Sent for the rows without control as well, so a held key cannot carry over into the next
        // row.
        box->keyEvent(Keyboard::KEY_RELEASE, Keyboard::KEY_CTRL);
        EXPECT_STREQ(box->getText(), row.after) << row.key << " ctrl " << row.ctrl;
        EXPECT_EQ(box->getCaretLocation(), row.caret) << row.key << " ctrl " << row.ctrl;
    }

    // The caret is drawn at the end, not looked up beyond it.
    start("abcdef", 6);
    box->setText("ab");
    // The caret is drawn for a pressed or focused box, so without focus the draw count below would
    // be 0 whatever the caret's index.
    ASSERT_TRUE(box->setFocus());
    box->layout();
    EXPECT_EQ(box->drawImages(form.get(), screen()), 1u);
    EXPECT_EQ(box->getCaretLocation(), 2u);
}

TEST_F(TextBoxTest, ATouchWhilePressedPlacesTheCaret)
{
    start("abc", 0);
    const Rectangle& text = box->textBounds();
    const Rectangle& bounds = box->getAbsoluteBounds();
    // Relative to the control, as the form delivers touches.
    const int middle = int(text.y + text.height / 2 - bounds.y);
    // Two pixels inside the right edge of the text area, which is far beyond the end of the short
    // "abc".
    const int right = int(text.x + text.width - bounds.x) - 2;
    const int bottom = int(bounds.height) - 1;

    EXPECT_FALSE(box->touchEvent(Touch::TOUCH_PRESS, right, bottom, 0));
    EXPECT_EQ(box->getCaretLocation(), 0u) << "not pressed";

    // The pressed state is set by hand because the touches go straight to the box, without a form
    // that would set it first.
    box->setState(Control::ACTIVE);
    box->layout();
    box->touchEvent(Touch::TOUCH_RELEASE, right, bottom, 0);
    EXPECT_EQ(box->getCaretLocation(), 0u) << "a release places nothing";

    EXPECT_FALSE(box->touchEvent(Touch::TOUCH_PRESS, right, bottom, 0));
    EXPECT_EQ(box->getCaretLocation(), 3u) << "below and right of the text: the end";

    box->touchEvent(Touch::TOUCH_MOVE, 0, middle, 0);
    EXPECT_EQ(box->getCaretLocation(), 0u) << "left of the text: onto its left edge";

    // The caret is placed at 1 to learn where that character starts, then moved away to 3, so the
    // touch has to bring it back. The extra pixel puts the touch inside the character, not on its
    // border with the one before.
    Vector2 second;
    box->setCaretLocation(1);
    box->getCaretPosition(&second);
    box->setCaretLocation(3);
    box->touchEvent(Touch::TOUCH_MOVE, int(second.x - bounds.x) + 1, middle, 0);
    EXPECT_EQ(box->getCaretLocation(), 1u) << "on the second character";
}

TEST_F(TextBoxTest, TheCaretPositionFollowsTheLaidOutText)
{
    start("abc", 0);
    Vector2 first;
    box->getCaretPosition(&first);
    EXPECT_EQ(first.x, box->textBounds().x);
    Vector2 end;
    box->setCaretLocation(3);
    box->getCaretPosition(&end);
    // Three characters at this font size are wider than 10 pixels, so the margin shows that the
    // caret really moved. The equal y below shows that it stayed on its line.
    EXPECT_GT(end.x, first.x + 10);
    EXPECT_EQ(end.y, first.y);
}

TEST_F(TextBoxTest, TheCaretIsDrawnOnlyWhilePressedOrFocusedAndWithAnImage)
{
    start("abc", 3);
    EXPECT_EQ(box->drawImages(form.get(), screen()), 0u) << "neither pressed nor focused";
    box->setState(Control::ACTIVE);
    box->layout();
    EXPECT_EQ(box->drawImages(form.get(), screen()), 1u) << "pressed";
    // Back to NORMAL before taking the focus, so that the next draw is owed to the focus and not
    // to the press.
    box->setState(Control::NORMAL);
    box->layout();
    ASSERT_TRUE(box->setFocus());
    EXPECT_EQ(box->drawImages(form.get(), screen()), 1u) << "focused";
    box->setText("");
    EXPECT_EQ(box->drawImages(form.get(), screen()), 1u) << "at the start of an empty text";

    // A text area lower than the line lays out no character: no caret, rather than one at the screen's corner.
    box->setText("abc");
    box->setCaretLocation(3);
    box->setHeight(24);
    box->layout();
    // The case rests on a text area lower than the font size; if the style's borders no longer led
    // to that, the test stops here instead of checking something else.
    ASSERT_LT(box->textBounds().height, float(box->getFontSize(Control::NORMAL)));
    EXPECT_EQ(box->drawImages(form.get(), screen()), 0u);

    // This style names a font but no caret image. The focused box then draws no image, while
    // drawText still returns 1, so it is the caret that is missing and not the whole box.
    Theme* theme = load(R"(
    style NoCaret
    {
        stateNormal
        {
            font = res/Font.gpb
            fontSize = 16
        }
    }
)");
    ASSERT_NE(theme, nullptr);
    Released<TextProbe<TextBox>> plain(make<TextBox>("TextBox", theme->getStyle("NoCaret")));
    plain->setBounds(Rectangle(0, 0, 100, 20));
    plain->setText("abc");
    ASSERT_TRUE(plain->setFocus());
    plain->layout();
    EXPECT_EQ(plain->drawImages(form.get(), screen()), 0u);
    EXPECT_EQ(plain->drawText(form.get(), screen()), 1u);
}

TEST_F(TextBoxTest, ControlLettersInsertNothing)
{
    start("abc", 3);
    for (int letter : {'a', 'c', 'v', 'x', 'A', 'z'})
    {
        // Control is pressed and released around every letter, so each one is tried with a fresh
        // press and the "v" typed after the loop arrives without it.
        press(Keyboard::KEY_CTRL);
        box->keyEvent(Keyboard::KEY_CHAR, letter);
        EXPECT_STREQ(box->getText(), "abc") << char(letter);
        EXPECT_EQ(box->getCaretLocation(), 3u) << char(letter);
        box->keyEvent(Keyboard::KEY_RELEASE, Keyboard::KEY_CTRL);
    }
    EXPECT_EQ(changes(), 0);
    // Let go of, the letters are text again.
    type("v");
    EXPECT_STREQ(box->getText(), "abcv");
    EXPECT_EQ(changes(), 1);
}

/** A text box whose line offset and layout area can be read, after the box brought the caret into view. */
class TextBoxLineProbe : public TextProbe<TextBox>
{
public:
    Rectangle area()
    {
        // The same font, size, alignment and displayed text that belong to the current state are
        // passed on, so the mask is what gets measured in password mode. lineArea takes the
        // alignment by pointer, hence the local variable.
        const State state = getState();
        Font::Justify justify = getTextAlignment(state);
        return lineArea(getFont(state), getFontSize(state), getDisplayedText(), &justify);
    }

    float offset()
    {
        // Called for its effect on the offset: without it, the value read could predate the last
        // key or caret move.
        area();
        return _textOffset;
    }
};

// Keeps one focused box whose line can be inspected. Its tests compare the box's own layout with
// widths measured separately through the font, so the two must use the same font size, 16.
class TextBoxLineTest : public gameplay::test::TextControlFixture
{
protected:
    void SetUp() override
    {
        TextControlFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        line.reset(new TextBoxLineProbe());
        line->initialize("TextBox", engine->getStyle("TextBox"), nullptr);
        line->setBounds(Rectangle(10, 10, 200, 40));
        line->layout();
        ASSERT_TRUE(line->setFocus());
    }

    void TearDown() override
    {
        line.reset();
        TextControlFixture::TearDown();
    }

    void type(const char* text)
    {
        for (const char* c = text; *c; ++c)
            line->keyEvent(Keyboard::KEY_CHAR, *c);
    }

    void key(int code, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            line->keyEvent(Keyboard::KEY_PRESS, code);
    }

    /** The width of the first count characters of the displayed text on one line. */
    float widthOf(size_t count)
    {
        // Measures the displayed characters from the start of the line, so the result is the
        // caret's distance from the first character when it stands at index count.
        unsigned int width = 0;
        line->font()->measureText(line->getDisplayedText().substr(0, count).c_str(), 16, &width, nullptr);
        return float(width);
    }

    Vector2 caret()
    {
        Vector2 position;
        line->getCaretPosition(&position);
        return position;
    }

    Released<TextBoxLineProbe> line;
    // Thirty characters, far wider than the box.
    const char* const typed = "abcdefghijklmnopqrstuvwxyz0123";
    // The engine's caret is 2 pixels wide at the box's font size of 16: the text leaves it 1 beside it.
    const float room = 1;
};

TEST_F(TextBoxLineTest, ALongLineMovesSoTheCaretStaysInsideTheBox)
{
    const Rectangle text = line->textBounds();
    const float right = text.x + text.width;
    ASSERT_GT(text.width, 150);
    // The first caret position past the box's right edge with the start in view.
    size_t past = 0;
    line->setText(typed);
    while (past < 30 && widthOf(past) + room <= text.width)
        ++past;
    ASSERT_LT(past, 25u);
    // The text was set for measuring alone; the first row has to type into an empty box.
    line->setText("");

    enum Expected
    {
        START,       // the first character at the box's left edge
        END,         // the end of the text at its right edge, the caret's room after it
        CARET_RIGHT, // the caret at the right edge
        KEPT         // the text where it was: the caret moved inside the box
    };
    // The rows run on the same box, each from where the one before left it, so they can't be
    // reordered or dropped singly. "right, within the box" goes from 0 to past - 1, the next step
    // crosses the edge, and two more make past + 2; the step back to past + 1 is then inside the
    // box and moves nothing.
    const struct
    {
        const char* what;
        std::function<void()> act;
        Expected expected;
    } rows[] = {
        {"typing at the end", [&] { type(typed); }, END},
        {"three to the left", [&] { key(Keyboard::KEY_LEFT_ARROW, 3); }, KEPT},
        {"home", [&] { key(Keyboard::KEY_HOME); }, START},
        {"right, within the box", [&] { key(Keyboard::KEY_RIGHT_ARROW, int(past) - 1); }, START},
        {"right, past its edge", [&] { key(Keyboard::KEY_RIGHT_ARROW); }, CARET_RIGHT},
        {"right again", [&] { key(Keyboard::KEY_RIGHT_ARROW, 2); }, CARET_RIGHT},
        {"left", [&] { key(Keyboard::KEY_LEFT_ARROW); }, KEPT},
        {"end", [&] { key(Keyboard::KEY_END); }, END},
        {"backspace at the end", [&] { key(Keyboard::KEY_BACKSPACE, 4); }, END},
        {"delete in the middle", [&] { key(Keyboard::KEY_LEFT_ARROW, 10); key(Keyboard::KEY_DELETE, 3); }, END},
        {"delete at the start until it fits", [&] { key(Keyboard::KEY_HOME); key(Keyboard::KEY_DELETE, 12); }, START},
        {"typing at the end of a line that fits", [&] { key(Keyboard::KEY_END); type("x"); }, START},
    };
    // The offset after the previous row, which a KEPT row must find unchanged.
    float before = 0;
    for (const auto& row : rows)
    {
        row.act();
        const float offset = line->offset();
        const Rectangle area = line->area();
        const Vector2 at = caret();
        const size_t length = line->getDisplayedText().size();
        switch (row.expected)
        {
        case START:
            EXPECT_EQ(offset, 0) << row.what;
            EXPECT_EQ(area.x, text.x) << row.what;
            break;
        case END:
            // The two checks together allow a gap of up to one pixel before the edge, from
            // rounding to whole pixels, but no overlap. After deletions they also show that the
            // shortened line was pulled back, leaving no empty space behind its end.
            EXPECT_NEAR(area.x + widthOf(length) + room, right, 1.0f) << row.what;
            EXPECT_LE(area.x + widthOf(length) + room, right) << row.what;
            break;
        case CARET_RIGHT:
            EXPECT_NEAR(at.x + room, right, 1.0f) << row.what;
            break;
        case KEPT:
            EXPECT_EQ(offset, before) << row.what;
            break;
        }
        EXPECT_EQ(offset, std::floor(offset)) << row.what << ": whole pixels";
        // The caret is always drawn inside the box, on the line.
        EXPECT_GE(at.x, text.x) << row.what;
        EXPECT_LE(at.x + room, right) << row.what;
        EXPECT_EQ(at.y, text.y + float(int(text.height - 16) / 2)) << row.what << ": one line, centred";
        before = offset;
    }
    // Adds up the rows: 30 typed, less 4, 3 and 12 deleted, plus the final "x" gives 12.
    EXPECT_EQ(line->getDisplayedText().size(), 12u);
}

TEST_F(TextBoxLineTest, TouchesFindTheCharactersWhereTheMovedLineShowsThem)
{
    type(typed);
    const float offset = line->offset();
    // An offset above 0 means that the start of the line is hidden on the left. Without that, the
    // touches would not show whether the shift is taken into account.
    ASSERT_GT(offset, 0);
    const Rectangle& bounds = line->getAbsoluteBounds();
    // On screen, relative to the control as the form delivers touches.
    auto shownAt = [&](unsigned int index) {
        line->setCaretLocation(index);
        const Vector2 position = caret();
        return int(position.x - bounds.x);
    };
    const int x25 = shownAt(25);
    const int x28 = shownAt(28);
    const int middle = int(line->textBounds().y + 10 - bounds.y);
    line->setState(Control::ACTIVE);
    line->layout();
    ASSERT_EQ(line->offset(), offset) << "the characters looked at are in view";

    const struct
    {
        const char* what;
        Touch::TouchEvent evt;
        int x, y;
        unsigned int caret;
    } rows[] = {
        {"on a character", Touch::TOUCH_PRESS, x25 + 1, middle, 25},
        {"above the line", Touch::TOUCH_MOVE, x28 + 1, 0, 28},
        {"below the line", Touch::TOUCH_MOVE, x25 + 1, int(bounds.height) - 1, 25},
        {"right of the end", Touch::TOUCH_MOVE, int(bounds.width) - 1, middle, 30},
    };
    for (const auto& row : rows)
    {
        line->touchEvent(row.evt, row.x, row.y, 0);
        EXPECT_EQ(line->getCaretLocation(), row.caret) << row.what;
        // offset() brings the caret into view first, so an equal value means that the touch put it
        // on a character already visible.
        EXPECT_EQ(line->offset(), offset) << row.what;
    }

    // Left of the shown text, the caret goes to the hidden character there, and the line moves to show it.
    line->touchEvent(Touch::TOUCH_MOVE, 0, middle, 0);
    // Which hidden character is hit depends on the widths in the font, so a range is checked:
    // before 25, which was in view, but not all the way back at 0.
    EXPECT_GT(line->getCaretLocation(), 0u);
    EXPECT_LT(line->getCaretLocation(), 25u);
    EXPECT_LT(line->offset(), offset);
    const Vector2 at = caret();
    EXPECT_GE(at.x, line->textBounds().x);
}

TEST_F(TextBoxTest, InputModesByNameAndFromDescriptions)
{
    struct Row
    {
        const char* name;
        TextBox::InputMode mode;
        Strings errors;
    };
    // Names are matched with their case: "password" is not "PASSWORD", so it logs an error and
    // falls back to TEXT. A null name gives TEXT without an error.
    const Row rows[] = {
        {nullptr, TextBox::TEXT, {}},
        {"TEXT", TextBox::TEXT, {}},
        {"PASSWORD", TextBox::PASSWORD, {}},
        {"password",
         TextBox::TEXT,
         {"getInputMode -- Failed to get corresponding textbox inputmode for unsupported value 'password'."}},
    };
    for (const Row& row : rows)
    {
        // A new capture for each row keeps one row's errors out of the next. They are compared
        // before the box is created, so whatever creation logs doesn't count here.
        LogCapture log;
        EXPECT_EQ(TextBox::getInputMode(row.name), row.mode);
        EXPECT_EQ(log.errors(), row.errors);

        // The row with the null name leaves the inputMode line out, which checks the default for a
        // description that doesn't mention it.
        const std::string text = std::string("textBox pin\n{\n    text = 1234\n") +
                                 (row.name ? std::string("    inputMode = ") + row.name + "\n" : "") + "}\n";
        Released<TextBox> made(TextBox::create(engine->getStyle("TextBox"), description(text)));
        EXPECT_EQ(made->getInputMode(), row.mode) << text;
        EXPECT_STREQ(made->getText(), "1234");
        EXPECT_STREQ(made->getType(), "textBox");
        EXPECT_TRUE(made->canFocus());
    }
    // Made from an id and a style, with no description: the caret starts at 0 and the last key
    // reads 0 until one arrives.
    Released<TextBox> byId(TextBox::create("name", engine->getStyle("TextBox")));
    EXPECT_STREQ(byId->getId(), "name");
    EXPECT_EQ(byId->getCaretLocation(), 0u);
    EXPECT_EQ(byId->getLastKeypress(), 0);
}

}
