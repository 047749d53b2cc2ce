#include "ui/JoystickControl.h"

namespace gameplay
{

JoystickControl::JoystickControl() : _index(0)
{
}

JoystickControl::~JoystickControl()
{
}

unsigned int JoystickControl::getIndex() const
{
    return _index;
}

const Vector2& JoystickControl::getValue() const
{
    return _value;
}

const char* JoystickControl::getType() const
{
    return "joystick";
}

}
