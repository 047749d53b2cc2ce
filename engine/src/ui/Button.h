#ifndef GAMEPLAY_BUTTON_H_
#define GAMEPLAY_BUTTON_H_

#include "ui/Label.h"
#include "input/Gamepad.h"

namespace gameplay
{

/**
 * A label that takes the focus and stands for one gamepad button, so a form
 * of buttons can serve as a virtual gamepad. Its presses, releases and
 * clicks come from the form's pointer and gamepad dispatch.
 *
 *     button fire
 *     {
 *         style = Button
 *         text = Fire
 *         mapping = X
 *     }
 */
class Button : public Label
{
public:
    /** A new button with that id (null is the empty id) in style, or the default theme's "Button" style. */
    static Button* create(const char* id, Theme::Style* style);

    /** A new button from a description namespace ("text", "mapping" besides the keys every control reads). */
    static Button* create(Theme::Style* style, Properties* properties);

    /** The gamepad button this control stands for; BUTTON_A unless set. */
    Gamepad::ButtonMapping getMapping() const;
    void setMapping(Gamepad::ButtonMapping mapping);

    /** "button": the virtual gamepad binds controls of exactly this type. */
    const char* getType() const override;

protected:
    Button();
    ~Button() override;

    /** Also reads "mapping" as a gamepad button name ("R2" or "BUTTON_R2"). */
    void initialize(const char* typeName, Theme::Style* style, Properties* properties) override;

    /**
     * For the buttons that show a square image at their left edge, as high
     * as the control with 5 pixels before the text. Auto-size makes room for
     * the NORMAL state's image of that id: the height at least the image's
     * plus the NORMAL border and the padding, then the width (the text's, so
     * only with a font) grown by the height and the gap.
     */
    void measureWithImage(const char* imageId);

    /** Moves the laid-out text right of the image. */
    void placeTextAfterImage();

    /** Draws image square at the content's top left, as high as the content; 1, or 0 without an image or a form. */
    unsigned int drawLeftImage(Form* form, Theme::ThemeImage* image);

    Gamepad::ButtonMapping _mapping;
};

}

#endif
