// Text boxes: editing at the caret, word moves, password masking and the line scrolled to keep the caret in view.
#include "ui/TextBox.h"
#include "app/Platform.h"
#include "core/Logger.h"
#include "core/Properties.h"
#include "graphics/SpriteBatch.h"
#include "ui/ThemeImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gameplay
{

namespace
{

// Compares with four characters only, so a char of negative value is simply no whitespace;
// std::isspace would need a cast for it.
bool isWhitespace(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

}

TextBox::TextBox()
    : _caretLocation(0), _lastKeypress(0), _fontSize(0), _caretImage(nullptr), _passwordChar('*'), _inputMode(TEXT),
      _ctrlPressed(false), _textOffset(0.0f)
{
    _canFocus = true;
}

TextBox::~TextBox()
{
}

TextBox* TextBox::create(const char* id, Theme::Style* style)
{
    return initializeNew(new TextBox(), "TextBox", id, style, nullptr);
}

TextBox* TextBox::create(Theme::Style* style, Properties* properties)
{
    return initializeNew(new TextBox(), "TextBox", nullptr, style, properties);
}

// A null name gives TEXT silently, an unknown one with an error. The comparison is exact, so
// "password" in lower case is unknown.
TextBox::InputMode TextBox::getInputMode(const char* inputMode)
{
    if (!inputMode || std::strcmp(inputMode, "TEXT") == 0)
        return TEXT;
    if (std::strcmp(inputMode, "PASSWORD") == 0)
        return PASSWORD;
    GP_ERROR("Failed to get corresponding textbox inputmode for unsupported value '%s'.", inputMode);
    return TEXT;
}

unsigned int TextBox::getCaretLocation() const
{
    return _caretLocation;
}

// The end of the text is a valid place, after the last character: with "abc", 3 stays 3 and 10
// becomes 3.
void TextBox::setCaretLocation(unsigned int index)
{
    _caretLocation = std::min(index, static_cast<unsigned int>(_text.size()));
}

// Without a font, or with a null position, nothing is written. Laying out the line may also scroll
// it, as drawing does, so the position is the one the caret is drawn at.
void TextBox::getCaretPosition(Vector2* position)
{
    clampCaret();
    const State state = getState();
    Font* font = getFont(state);
    if (!font || !position)
        return;
    const ShownLine line = shownLine(font, state);
    font->getLocationAtIndex(line.text.c_str(), line.area, line.size, position, _caretLocation, line.alignment, false,
                             getTextRightToLeft(state));
}

int TextBox::getLastKeypress()
{
    return _lastKeypress;
}

void TextBox::setPasswordChar(char character)
{
    _passwordChar = character;
}

char TextBox::getPasswordChar()
{
    return _passwordChar;
}

void TextBox::setInputMode(InputMode inputMode)
{
    _inputMode = inputMode;
}

TextBox::InputMode TextBox::getInputMode()
{
    return _inputMode;
}

// A password shows one mask character per char of the text, so an index into the shown text is
// also one into _text. The caret, the word moves and the hit tests rely on that.
std::string TextBox::getDisplayedText() const
{
    return _inputMode == PASSWORD ? std::string(_text.size(), _passwordChar) : _text;
}

const char* TextBox::getType() const
{
    return "textBox";
}

// The whole mask is refused: flags that come with VALUE_CHANGED are not registered either.
void TextBox::addListener(Listener* listener, int eventFlags)
{
    if (eventFlags & Listener::VALUE_CHANGED)
    {
        GP_ERROR("VALUE_CHANGED event is not applicable to this control.");
        return;
    }
    Control::addListener(listener, eventFlags);
}

bool TextBox::touchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex)
{
    // The text may have become shorter since the caret was placed, and the layout in placeCaret
    // reads the caret.
    clampCaret();
    if ((evt == Touch::TOUCH_PRESS || evt == Touch::TOUCH_MOVE) && getState() == ACTIVE)
        placeCaret(x, y);
    return Control::touchEvent(evt, x, y, contactIndex);
}

bool TextBox::keyEvent(Keyboard::KeyEvent evt, int key)
{
    // Returns before anything is recorded: a tab is neither inserted nor kept as the last key, and
    // Control does not see it here. Its release goes on below.
    if (key == Keyboard::KEY_TAB && (evt == Keyboard::KEY_PRESS || evt == Keyboard::KEY_CHAR))
        return false;
    // An edit's listeners may let this box go; the key is still taken after them.
    const RefHold held(this);
    // Has to come before the edits: inserting or erasing beyond the end of a std::string is an
    // error.
    clampCaret();
    const unsigned int length = static_cast<unsigned int>(_text.size());

    if (evt == Keyboard::KEY_CHAR)
    {
        // These keys arrive as characters too. Backspace already erases on KEY_PRESS, and none of
        // the three may end up in the text.
        const bool editingKey =
            key == Keyboard::KEY_BACKSPACE || key == Keyboard::KEY_RETURN || key == Keyboard::KEY_ESCAPE;
        // With the control key held a letter is a command (select all, copy, paste), not text.
        if (!editingKey && !_ctrlPressed && _font && _font->isCharacterSupported(key))
        {
            _text.insert(_text.begin() + _caretLocation, static_cast<char>(key & 0xFF));
            // Moved before the listeners are told, so that they find the caret after the new
            // character.
            ++_caretLocation;
            notifyListeners(Listener::TEXT_CHANGED);
        }
    }
    else if (evt == Keyboard::KEY_RELEASE)
    {
        if (key == Keyboard::KEY_CTRL)
            _ctrlPressed = false;
    }
    else if (evt == Keyboard::KEY_PRESS)
    {
        switch (key)
        {
        case Keyboard::KEY_CTRL:
            _ctrlPressed = true;
            break;
        case Keyboard::KEY_BACKSPACE:
            // With "one two" and the caret at 7, Ctrl erases from 4 and leaves "one "; without
            // Ctrl only the last "o" goes. At 0 there is nothing to erase and no event.
            if (_caretLocation > 0)
                erase(_ctrlPressed ? previousWordStart(_caretLocation) : _caretLocation - 1, _caretLocation);
            break;
        case Keyboard::KEY_DELETE:
            // With "one two" and the caret at 0, Ctrl erases up to 4 and leaves "two". The caret
            // stays where it is.
            if (_caretLocation < length)
                erase(_caretLocation, _ctrlPressed ? nextWordStart(_caretLocation) : _caretLocation + 1);
            break;
        case Keyboard::KEY_LEFT_ARROW:
            // Caret moves raise no event of their own; only edits raise TEXT_CHANGED.
            if (_caretLocation > 0)
                _caretLocation = _ctrlPressed ? previousWordStart(_caretLocation) : _caretLocation - 1;
            break;
        case Keyboard::KEY_RIGHT_ARROW:
            if (_caretLocation < length)
                _caretLocation = _ctrlPressed ? nextWordStart(_caretLocation) : _caretLocation + 1;
            break;
        case Keyboard::KEY_HOME:
            _caretLocation = 0;
            break;
        case Keyboard::KEY_END:
            _caretLocation = length;
            break;
        default:
            break;
        }
    }
    // Runs after the listeners of an edit, as does the call to Control: both need the hold taken
    // above.
    _lastKeypress = key;
    return Control::keyEvent(evt, key);
}

void TextBox::updateState(State state)
{
    Label::updateState(state);
    // caretWidth works from this size and the image below, so both are taken together for the same
    // state.
    _fontSize = getFontSize(state);
    _caretImage = getImage("textCaret", state);
}

unsigned int TextBox::drawImages(Form* form, const Rectangle&)
{
    clampCaret();
    const State state = getState();
    if (!form || (state != ACTIVE && !hasFocus()))
        return 0;
    const float width = caretWidth();
    Font* font = getFont(state);
    SpriteBatch* batch = _style ? _style->getTheme()->getSpriteBatch() : nullptr;
    // A positive width also means there is a caret image, since caretWidth gives 0 without one;
    // the code below uses the image unchecked.
    if (!(width > 0.0f) || !font || !batch)
        return 0;

    const ShownLine line = shownLine(font, state);
    Vector2 location;
    // Text the area cannot hold is not laid out; the caret has no place then.
    if (font->getLocationAtIndex(line.text.c_str(), line.area, line.size, &location, _caretLocation, line.alignment,
                                 false, getTextRightToLeft(state)) < 0)
        return 0;
    const Theme::UVs& uvs = _caretImage->getUVs();
    Vector4 color = _caretImage->getColor();
    color.w *= _opacity;
    startBatch(form, batch);
    // Centred on the location and as high as the font size: a caret 4 wide at x 100 covers 98 to
    // 102.
    batch->draw(location.x - width * 0.5f, location.y, width, static_cast<float>(line.size), uvs.u1, uvs.v1, uvs.u2,
                uvs.v2, color, _clip);
    finishBatch(form, batch);
    return 1;
}

// Replaces the label's drawing, so that a password reaches the screen only as mask characters, in
// the same scrolled area the caret is placed in.
unsigned int TextBox::drawText(Form* form, const Rectangle&)
{
    if (!_font)
        return 0;
    const ShownLine line = shownLine(_font, getState());
    return drawString(form, line.text.c_str(), line.area, line.alignment, false);
}

// The one source of text, size, alignment and area for drawing, caret and hit tests, which
// therefore agree. The alignment is set before lineArea, which may change it. The call also
// updates _textOffset.
TextBox::ShownLine TextBox::shownLine(Font* font, State state)
{
    ShownLine line;
    line.size = getFontSize(state);
    line.text = getDisplayedText();
    line.alignment = getTextAlignment(state);
    line.area = lineArea(font, line.size, line.text, &line.alignment);
    return line;
}

void TextBox::initialize(const char* typeName, Theme::Style* style, Properties* properties)
{
    Label::initialize(typeName, style, properties);
    if (properties)
        _inputMode = getInputMode(properties->getString("inputMode"));
}

void TextBox::controlEvent(Listener::EventType evt)
{
    // Nothing after this call touches a member; the keyboard then follows the focus.
    Label::controlEvent(evt);
    if (evt == Listener::FOCUS_GAINED)
        Platform::displayKeyboard(true);
    else if (evt == Listener::FOCUS_LOST)
        Platform::displayKeyboard(false);
}

// Finds the area to lay the line out in, scrolled by _textOffset, which lasts between calls. With
// a box 100 wide, a line of 150 and a caret 4 wide (room 2), a caret at the end gives 150 + 2 -
// 100 = 52, so it is drawn at 98, just inside. Moved back to 60 it scrolls nothing; at 30 the
// offset becomes 28.
Rectangle TextBox::lineArea(Font* font, unsigned int size, const std::string& shown, Font::Justify* justify)
{
    unsigned int lineWidth = 0;
    font->measureText(shown.c_str(), size, &lineWidth, nullptr);
    const float line = static_cast<float>(lineWidth);
    const float visible = _textBounds.width;
    // Half the caret, rounded up, since it is drawn centred on its place and must fit at both
    // edges.
    const float room = std::ceil(caretWidth() * 0.5f);
    if (!(line + room > visible))
    {
        // The line fits: a scroll left from a longer text is dropped and the style's alignment
        // holds.
        _textOffset = 0.0f;
        return _textBounds;
    }

    // A size wider than the line: no glyph of it reaches the area's right edge, where it would be cut.
    *justify = static_cast<Font::Justify>((*justify & 0xF0) | Font::ALIGN_LEFT);
    Rectangle area(_textBounds.x, _textBounds.y, line + static_cast<float>(size), _textBounds.height);
    Vector2 caret;
    // When the caret has no location the old offset is kept, though still limited below.
    if (font->getLocationAtIndex(shown.c_str(), area, size, &caret, _caretLocation, *justify, false,
                                 getTextRightToLeft(getState())) >= 0)
    {
        // Moved only as far as it takes: the text keeps still while the caret moves inside the box.
        const float x = caret.x - area.x;
        if (x - room < _textOffset)
            _textOffset = x - room;
        else if (x + room > _textOffset + visible)
            _textOffset = x + room - visible;
    }
    // Never further than the line's end (and the caret after it) at the box's right edge.
    _textOffset = std::ceil(std::max(0.0f, std::min(_textOffset, line + room - visible)));
    // The offset is never negative here: a caret at the line's start with a room of 2 asks for -2,
    // which is raised to 0.
    area.x -= _textOffset;
    return area;
}

// Scales the image to the font size, keeping its proportions: a region 4 by 32 at size 16 gives a
// width of 2. No image or an empty region gives 0, which means no caret.
float TextBox::caretWidth() const
{
    if (!_caretImage)
        return 0.0f;
    const Rectangle& region = _caretImage->getRegion();
    if (region.isEmpty() || !(region.height > 0.0f))
        return 0.0f;
    return _fontSize * region.width / region.height;
}

void TextBox::clampCaret()
{
    _caretLocation = std::min(_caretLocation, static_cast<unsigned int>(_text.size()));
}

// Steps back over whitespace, then over the word before it: in "one two  " from 9 it passes both
// spaces and "two" and returns 4. For a position above 0 the result is always smaller.
unsigned int TextBox::previousWordStart(unsigned int position) const
{
    if (position == 0)
        return position;
    // Searched in the shown text, so a masked password counts as one word and its spaces are not
    // given away.
    const std::string shown = getDisplayedText();
    // Signed, because the loops run down to -1 when the word starts the text; the result is then
    // 0.
    int i = static_cast<int>(std::min(position, static_cast<unsigned int>(shown.size()))) - 1;
    while (i >= 0 && isWhitespace(shown[i]))
        --i;
    while (i >= 0 && !isWhitespace(shown[i]))
        --i;
    return static_cast<unsigned int>(i + 1);
}

// Passes the rest of the word, then the whitespace after it: in "one two" from 0 it stops at 3 and
// returns 4. In the last word it returns the length.
unsigned int TextBox::nextWordStart(unsigned int position) const
{
    const std::string shown = getDisplayedText();
    const unsigned int length = static_cast<unsigned int>(shown.size());
    if (position >= length)
        return position;
    unsigned int i = position + 1;
    while (i < length && !isWhitespace(shown[i]))
        ++i;
    while (i < length && isWhitespace(shown[i]))
        ++i;
    return i;
}

// Tries the point itself, then the same x at the line's height, then the nearer end of the text.
// The caret stays as it was if not even the text's start has a location.
void TextBox::placeCaret(int x, int y)
{
    const State state = getState();
    Font* font = getFont(state);
    if (!font)
        return;
    const bool rightToLeft = getTextRightToLeft(state);
    const ShownLine line = shownLine(font, state);

    // The event's coordinates count from the control's corner, the line's area is absolute.
    Vector2 point(x + _absoluteBounds.x, y + _absoluteBounds.y);
    Vector2 found;
    int index = font->getIndexAtLocation(line.text.c_str(), line.area, line.size, point, &found, line.alignment, false,
                                         rightToLeft);
    if (index != -1)
    {
        _caretLocation = static_cast<unsigned int>(index);
        return;
    }

    // Above or below the line: onto it.
    Vector2 start;
    if (font->getLocationAtIndex(line.text.c_str(), line.area, line.size, &start, 0, line.alignment, false,
                                 rightToLeft) < 0)
        return;
    point.y = start.y;
    index = font->getIndexAtLocation(line.text.c_str(), line.area, line.size, point, &found, line.alignment, false,
                                     rightToLeft);
    if (index != -1)
    {
        _caretLocation = static_cast<unsigned int>(index);
        return;
    }

    // Beside the line: the end of the text nearer the point.
    const unsigned int length = static_cast<unsigned int>(line.text.size());
    Vector2 end;
    if (font->getLocationAtIndex(line.text.c_str(), line.area, line.size, &end, length, line.alignment, false,
                                 rightToLeft) < 0)
        end = start;
    // Distances rather than sides, so it holds for right-to-left text too. With the start at 10
    // and the end at 110, a point at 130 is 120 and 20 away and gives the length; a tie, as when
    // the end has no location, gives 0.
    _caretLocation = std::fabs(point.x - start.x) <= std::fabs(point.x - end.x) ? 0 : length;
}

// Removes [start, end), which must lie within the text; the callers check that it is not empty, so
// each call is a real change. The caret is set before the listeners are told, or they could find
// it beyond the shortened text.
void TextBox::erase(unsigned int start, unsigned int end)
{
    _text.erase(start, end - start);
    _caretLocation = start;
    notifyListeners(Listener::TEXT_CHANGED);
}

}
