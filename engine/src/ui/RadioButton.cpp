// Radio buttons and their groups, at most one selected per group, across forms.
#include "ui/RadioButton.h"
#include "core/Logger.h"
#include "core/Properties.h"

#include <algorithm>

namespace gameplay
{

std::vector<RadioButton*> RadioButton::_radioButtons;

RadioButton::RadioButton() : _selected(false), _image(nullptr)
{
}

RadioButton::~RadioButton()
{
    _radioButtons.erase(std::remove(_radioButtons.begin(), _radioButtons.end(), this), _radioButtons.end());
}

RadioButton* RadioButton::create(const char* id, Theme::Style* style)
{
    return enlist(initializeNew(new RadioButton(), "RadioButton", id, style, nullptr));
}

RadioButton* RadioButton::create(Theme::Style* style, Properties* properties)
{
    return enlist(initializeNew(new RadioButton(), "RadioButton", nullptr, style, properties));
}

RadioButton* RadioButton::enlist(RadioButton* button)
{
    _radioButtons.push_back(button);
    return button;
}

bool RadioButton::isSelected() const
{
    return _selected;
}

void RadioButton::setSelected(bool selected)
{
    // A listener told of the group's change may release this button.
    const RefHold hold(this);
    if (selected)
        deselectGroup(_groupId.c_str());
    if (_selected != selected)
    {
        _selected = selected;
        setDirty(DIRTY_STATE);
        notifyListeners(Listener::VALUE_CHANGED);
    }
}

void RadioButton::deselectGroup(const char* groupId)
{
    const std::string group = groupId ? groupId : "";
    // A listener told of a member going off may make a new selected member, or select one not turned off yet:
    // walk again while such a member is on. Each member is turned off once; one that a listener selects again
    // after that keeps the listener's choice. Listeners and scripts may destroy members, which leave the list:
    // the walk holds every member it takes.
    RefHold held;
    std::vector<RadioButton*> walked;
    for (;;)
    {
        const size_t start = walked.size();
        for (RadioButton* button : _radioButtons)
        {
            if (button->_groupId == group && button->_selected &&
                std::find(walked.begin(), walked.end(), button) == walked.end())
                walked.push_back(held.hold(button));
        }
        if (walked.size() == start)
            break;
        for (size_t i = start; i < walked.size(); ++i)
            walked[i]->setSelected(false);
    }
}

const char* RadioButton::getGroupId() const
{
    return _groupId.c_str();
}

void RadioButton::setGroupId(const char* groupId)
{
    _groupId = groupId ? groupId : "";
}

const char* RadioButton::getType() const
{
    return "radioButton";
}

void RadioButton::addListener(Listener* listener, int eventFlags)
{
    if (eventFlags & Listener::TEXT_CHANGED)
    {
        GP_ERROR("TEXT_CHANGED event is not applicable to RadioButton.");
        return;
    }
    Control::addListener(listener, eventFlags);
}

bool RadioButton::keyEvent(Keyboard::KeyEvent evt, int key)
{
    if (getState() == ACTIVE && evt == Keyboard::KEY_RELEASE && key == Keyboard::KEY_RETURN)
        selectDirectly();
    return Control::keyEvent(evt, key);
}

void RadioButton::updateState(State state)
{
    Button::updateState(state);
    _image = getImage(imageId(), state);
}

void RadioButton::measure()
{
    measureWithImage(imageId());
}

void RadioButton::updateAbsoluteBounds(const Vector2& offset)
{
    Button::updateAbsoluteBounds(offset);
    placeTextAfterImage();
}

unsigned int RadioButton::drawImages(Form* form, const Rectangle&)
{
    return drawLeftImage(form, _image);
}

void RadioButton::initialize(const char* typeName, Theme::Style* style, Properties* properties)
{
    Button::initialize(typeName, style, properties);
    if (!properties)
        return;
    if (const char* group = properties->getString("group"))
        _groupId = group;
    if (properties->getBool("selected", false))
    {
        deselectGroup(_groupId.c_str());
        _selected = true;
    }
}

void RadioButton::controlEvent(Listener::EventType evt)
{
    Button::controlEvent(evt);
    if (evt == Listener::CLICK)
        selectDirectly();
}

void RadioButton::selectDirectly()
{
    if (_selected)
        return;
    const RefHold hold(this);
    deselectGroup(_groupId.c_str());
    _selected = true;
    notifyListeners(Listener::VALUE_CHANGED);
}

const char* RadioButton::imageId() const
{
    return _selected ? "selected" : "unselected";
}

}
