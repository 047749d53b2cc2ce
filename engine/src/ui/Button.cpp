#include "ui/Button.h"

namespace gameplay
{

Button::Button() : _mapping(Gamepad::BUTTON_A)
{
}

Button::~Button()
{
}

Gamepad::ButtonMapping Button::getMapping() const
{
    return _mapping;
}

const char* Button::getType() const
{
    return "button";
}

}
