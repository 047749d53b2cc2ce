#ifndef GAMEPLAY_TEXTBOX_H_
#define GAMEPLAY_TEXTBOX_H_

#include "ui/Label.h"

#include <string>

namespace gameplay
{

/**
 * A label whose text is edited in place: typed characters go in at the
 * caret, the editing keys move it and delete (with the control key, by
 * words), a touch while pressed places it, and every edit raises
 * TEXT_CHANGED. The caret image ("textCaret") is drawn while the box is
 * pressed or focused, scaled to the font height. In PASSWORD mode the box
 * shows one mask character per byte, and caret placement and word moves
 * work on what is shown.
 *
 * The text stays on one line: when it is wider than the box it is moved
 * sideways, so the caret is always inside the box (typing at the end keeps
 * the end in view, HOME shows the start), and touches find the characters
 * where they are shown. A character typed while the control key is held
 * goes in nowhere.
 *
 * The box consumes no key, so the form's ancestors see every key too; it
 * works on bytes, one key code each.
 *
 *     textBox name
 *     {
 *         style = TextBox
 *         text = Player
 *         inputMode = TEXT
 *     }
 */
class TextBox : public Label
{
public:
    enum InputMode
    {
        TEXT = 0x01,
        PASSWORD = 0x02
    };

    /** A new text box with that id (null is the empty id) in style, or the default theme's "TextBox" style. */
    static TextBox* create(const char* id, Theme::Style* style);

    /** A new text box from a description namespace ("inputMode" besides the label's keys). */
    static TextBox* create(Theme::Style* style, Properties* properties);

    /** "TEXT" (or null) and "PASSWORD"; any other name logs an error and gives TEXT. */
    static InputMode getInputMode(const char* inputMode);

    /** Between 0 (before the first byte) and the text's length; a text shortened by setText can leave it beyond. */
    unsigned int getCaretLocation() const;

    /** The smaller of index and the text's length. */
    void setCaretLocation(unsigned int index);

    /** Where the caret is drawn: the top of the laid-out character at the caret, on the screen. */
    void getCaretPosition(Vector2* position);

    /** The key code of the last key event handled, TAB excepted; 0 before any. */
    int getLastKeypress();

    void setPasswordChar(char character);
    char getPasswordChar();

    void setInputMode(InputMode inputMode);
    InputMode getInputMode();

    /** What is drawn: the text, or in PASSWORD mode one mask character per byte of it. */
    std::string getDisplayedText() const;

    const char* getType() const override;

    /** Refuses, with an error and for every flag, a mask holding VALUE_CHANGED. */
    void addListener(Listener* listener, int eventFlags) override;

    /** A press or move while pressed (ACTIVE) places the caret at the point; never consumed. */
    bool touchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex) override;

    /** Edits; never consumed. */
    bool keyEvent(Keyboard::KeyEvent evt, int key) override;

protected:
    TextBox();
    ~TextBox() override;

    /** Also takes the state's font size and caret image. */
    void updateState(State state) override;

    /** The caret, while pressed or focused and where the text is laid out; 1, or 0 with nothing drawn. */
    unsigned int drawImages(Form* form, const Rectangle& clip) override;

    /** The displayed text. */
    unsigned int drawText(Form* form, const Rectangle& clip) override;

    /** Also reads "inputMode". */
    void initialize(const char* typeName, Theme::Style* style, Properties* properties) override;

    /** Shows the on-screen keyboard while the box has the focus, where the platform has one. */
    void controlEvent(Listener::EventType evt) override;

    /**
     * Where the displayed text is laid out, unwrapped: the text bounds while
     * the line fits them; otherwise an area as wide as the line, left
     * aligned, moved left by the text offset, which this first brings the
     * caret into view with. justify is the current state's alignment, and the
     * alignment to lay out with on return.
     */
    Rectangle lineArea(Font* font, unsigned int size, const std::string& shown, Font::Justify* justify);

    unsigned int _caretLocation;
    int _lastKeypress;
    unsigned int _fontSize;
    Theme::ThemeImage* _caretImage;
    char _passwordChar;
    InputMode _inputMode;
    bool _ctrlPressed;
    // How far a line wider than the box is moved left, in whole pixels.
    float _textOffset;

private:
    // The displayed text as one line in the given state: what the caret and the drawing work on.
    struct ShownLine
    {
        unsigned int size;
        std::string text;
        Font::Justify alignment;
        Rectangle area;
    };

    // Lays the displayed text out with font at the state's size and alignment (lineArea).
    ShownLine shownLine(Font* font, State state);

    // The width the caret is drawn at; 0 without a caret to draw.
    float caretWidth() const;

    // Moves a caret left beyond the text back onto its end.
    void clampCaret();

    // Word boundaries of the displayed text around position.
    unsigned int previousWordStart(unsigned int position) const;
    unsigned int nextWordStart(unsigned int position) const;

    // Places the caret at a point relative to the control, as touchEvent describes.
    void placeCaret(int x, int y);

    // Erases the bytes from start up to end, leaves the caret at start and raises TEXT_CHANGED.
    void erase(unsigned int start, unsigned int end);
};

}

#endif
