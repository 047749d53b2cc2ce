#ifndef GAMEPLAY_RADIOBUTTON_H_
#define GAMEPLAY_RADIOBUTTON_H_

#include "ui/Button.h"

#include <string>
#include <vector>

namespace gameplay
{

/**
 * A button with a selected flag and a group id, of which at most one member
 * per group is selected; groups span forms, the empty id is a group like any
 * other. Shows the "selected" or "unselected" image of its state at its
 * left edge. A click, or Return released while the button is pressed,
 * selects it; every change raises VALUE_CHANGED.
 *
 *     radioButton easy
 *     {
 *         style = RadioButton
 *         text = Easy
 *         group = level
 *         selected = true
 *     }
 */
class RadioButton : public Button
{
public:
    /** A new radio button with that id (null is the empty id) in style, or the default theme's "RadioButton" style. */
    static RadioButton* create(const char* id, Theme::Style* style);

    /**
     * A new radio button from a description namespace ("group" and
     * "selected" besides the button's keys). A "selected" one clears its
     * group first, so of several the last created stays selected.
     */
    static RadioButton* create(Theme::Style* style, Properties* properties);

    bool isSelected() const;

    /**
     * Selecting clears the group first, this button included, then selects
     * it: the old member raises VALUE_CHANGED (off) before this one (on), and
     * the selected member itself raises two. Any change marks the state dirty.
     */
    void setSelected(bool selected);

    /**
     * Deselects every radio button of that group, in creation order, then
     * those its listeners selected or made meanwhile, so that none is left
     * on. Each member is held while the walk lasts, so a listener may release
     * any of them. Null is the empty group.
     */
    static void deselectGroup(const char* groupId);

    const char* getGroupId() const;

    /** Null is the empty group; the selection is left as it is. */
    void setGroupId(const char* groupId);

    const char* getType() const override;

    /** Refuses, with an error and for every flag, a mask holding TEXT_CHANGED. */
    void addListener(Listener* listener, int eventFlags) override;

    /** Return released while the button is pressed (ACTIVE) selects it; the key is never consumed. */
    bool keyEvent(Keyboard::KeyEvent evt, int key) override;

protected:
    RadioButton();
    ~RadioButton() override;

    /** Appends an initialised button to the class-wide list, as the create functions do; returns it. */
    static RadioButton* enlist(RadioButton* button);

    /** Also takes the image of the flag in the state. */
    void updateState(State state) override;

    void measure() override;
    void updateAbsoluteBounds(const Vector2& offset) override;
    unsigned int drawImages(Form* form, const Rectangle& clip) override;

    /** Also reads "group" and "selected"; a selected one clears its group, without an event of its own. */
    void initialize(const char* typeName, Theme::Style* style, Properties* properties) override;

    /** CLICK selects. */
    void controlEvent(Listener::EventType evt) override;

    std::string _groupId;
    bool _selected;
    Theme::ThemeImage* _image;

private:
    const char* imageId() const;

    // Selects this button, unless it is, with one VALUE_CHANGED; the state is left for the release of the press.
    void selectDirectly();

    // Every radio button that exists, in creation order; not retained.
    static std::vector<RadioButton*> _radioButtons;
};

}

#endif
