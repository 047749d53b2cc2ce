#include "ui/Control.h"

namespace gameplay
{

Control::Control() : _state(NORMAL), _consumeInputEvents(true), _canFocus(false)
{
}

Control::~Control()
{
}

Control::State Control::getState() const
{
    return _state;
}

bool Control::isEnabled() const
{
    return _state != DISABLED;
}

bool Control::isContainer() const
{
    return false;
}

const char* Control::getType() const
{
    return "control";
}

void Control::setConsumeInputEvents(bool consume)
{
    _consumeInputEvents = consume;
}

bool Control::getConsumeInputEvents() const
{
    return _consumeInputEvents;
}

void Control::setCanFocus(bool canFocus)
{
    _canFocus = canFocus;
}

bool Control::canFocus() const
{
    return _canFocus;
}

}
