#ifndef GAMEPLAY_CHECKBOX_H_
#define GAMEPLAY_CHECKBOX_H_

#include "ui/Button.h"

namespace gameplay
{

/**
 * A button with an on/off value, shown by the "checked" or "unchecked"
 * image of its state at its left edge. A click, or Return released while
 * the box is pressed, toggles it; every change raises VALUE_CHANGED.
 *
 *     checkBox sound
 *     {
 *         style = CheckBox
 *         text = Sound
 *         checked = true
 *     }
 */
class CheckBox : public Button
{
public:
    /** A new check box with that id (null is the empty id) in style, or the default theme's "CheckBox" style. */
    static CheckBox* create(const char* id, Theme::Style* style);

    /** A new check box from a description namespace ("checked" besides the button's keys). */
    static CheckBox* create(Theme::Style* style, Properties* properties);

    bool isChecked();

    /** On a change: stores it, marks the state dirty (the image follows) and raises VALUE_CHANGED. */
    void setChecked(bool checked);

    const char* getType() const override;

    /** Refuses, with an error and for every flag, a mask holding TEXT_CHANGED. */
    void addListener(Listener* listener, int eventFlags) override;

    /** Return released while the box is pressed (ACTIVE) toggles it; the key is never consumed. */
    bool keyEvent(Keyboard::KeyEvent evt, int key) override;

protected:
    CheckBox();
    ~CheckBox() override;

    /** Also takes the image of the value in the state. */
    void updateState(State state) override;

    void measure() override;
    void updateAbsoluteBounds(const Vector2& offset) override;
    unsigned int drawImages(Form* form, const Rectangle& clip) override;

    /** Also reads "checked", without an event. */
    void initialize(const char* typeName, Theme::Style* style, Properties* properties) override;

    /** CLICK toggles. */
    void controlEvent(Listener::EventType evt) override;

    bool _checked;
    Theme::ThemeImage* _image;

private:
    const char* imageId() const;
};

}

#endif
