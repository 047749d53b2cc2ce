#ifndef GAMEPLAY_LABEL_H_
#define GAMEPLAY_LABEL_H_

#include "ui/Control.h"

#include <string>

namespace gameplay
{

/**
 * A control that shows one text in the font, size, colour and alignment of
 * its style's current state; the base of every control that carries text.
 *
 * An auto-sized label measures its text at the NORMAL state's font size, so
 * a state with a larger font draws larger without moving its neighbours:
 *
 *     label title
 *     {
 *         style = Label
 *         text = Best lap
 *         autoSize = AUTO_SIZE_BOTH
 *     }
 */
class Label : public Control
{
public:
    /** A new label with that id (null is the empty id) in style, or the default theme's "Label" style. */
    static Label* create(const char* id, Theme::Style* style);

    /** A new label from a description namespace ("text" besides the keys every control reads). */
    static Label* create(Theme::Style* style, Properties* properties);

    /** Null is the empty text. A new text makes an auto-sized label's bounds dirty. */
    void setText(const char* text);

    /** Never null. */
    const char* getText();

    const char* getType() const override;

    /** Refuses, with an error and for every flag, a mask holding TEXT_CHANGED or VALUE_CHANGED. */
    void addListener(Listener* listener, int eventFlags) override;

protected:
    Label();
    ~Label() override;

    /**
     * Runs initialize on control, new with the reference of its creation,
     * and gives it id when there is no description; control is returned.
     */
    template <class T>
    static T* initializeNew(T* control, const char* typeName, const char* id, Theme::Style* style,
                            Properties* properties)
    {
        static_cast<Label*>(control)->initialize(typeName, style, properties);
        if (!properties)
            control->setId(id);
        return control;
    }

    /** Also takes the current state's text colour, times the effective opacity. */
    void update(float elapsedTime) override;

    /** Also takes the state's font. */
    void updateState(State state) override;

    /** Auto-size from the text at the NORMAL font size, plus the NORMAL border and the padding. */
    void measure() override;

    /** Also lays the text out over the content bounds, from whole-pixel x and y. */
    void updateAbsoluteBounds(const Vector2& offset) override;

    /** The text in the current state's font and size, cut to the control's own clip; 1, or 0 with nothing drawn. */
    unsigned int drawText(Form* form, const Rectangle& clip) override;

    /** Also reads "text". */
    void initialize(const char* typeName, Theme::Style* style, Properties* properties) override;

    /** Draws text as drawText draws the label's own, laid out in area with justify, wrapped when wrap is set. */
    unsigned int drawString(Form* form, const char* text, const Rectangle& area, Font::Justify justify, bool wrap);

    std::string _text;
    // The current state's font; the style holds it.
    Font* _font;
    Vector4 _textColor;
    Rectangle _textBounds;
};

}

#endif
