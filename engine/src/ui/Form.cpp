#include "ui/Form.h"

namespace gameplay
{

Form::Form()
{
}

Form::~Form()
{
}

Form* Form::create(const char*)
{
    // Form files need the control factory and themes, which are not in yet.
    return nullptr;
}

void Form::updateAll(float)
{
}

bool Form::dispatchTouchEvent(Touch::TouchEvent, int, int, unsigned int)
{
    return false;
}

bool Form::dispatchMouseEvent(Mouse::MouseEvent, int, int, int)
{
    return false;
}

bool Form::dispatchKeyEvent(Keyboard::KeyEvent, int)
{
    return false;
}

bool Form::dispatchGamepadEvent(Gamepad::GamepadEvent, Gamepad*, unsigned int)
{
    return false;
}

void Form::dispatchResizeEvent(unsigned int, unsigned int)
{
}

unsigned int Form::draw()
{
    return 0;
}

const char* Form::getType() const
{
    return "form";
}

}
