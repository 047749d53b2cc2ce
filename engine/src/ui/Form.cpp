#include "ui/Form.h"
#include "app/Game.h"
#include "graphics/SpriteBatch.h"
#include "math/Matrix.h"

namespace gameplay
{

// Not retained: a control forgets itself here when it goes.
static Control* _focusControl = nullptr;

Form::Form()
{
}

Form::~Form()
{
}

Form* Form::create(const char*)
{
    // Form files need the control factory, which is not in yet.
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

Control* Form::getFocusControl()
{
    return _focusControl;
}

void Form::setFocusControl(Control* control)
{
    if (Control* previous = _focusControl)
    {
        previous->setDirty(DIRTY_STATE);
        previous->notifyListeners(Control::Listener::FOCUS_LOST);
    }
    _focusControl = control;
    if (control)
    {
        control->setDirty(DIRTY_STATE);
        control->notifyListeners(Control::Listener::FOCUS_GAINED);
    }
}

void Form::controlHiddenOrDisabled(Control* control)
{
    if (_focusControl && (_focusControl == control || _focusControl->isChild(control)))
        setFocusControl(nullptr);
}

void Form::controlDisposed(Control* control)
{
    if (_focusControl == control)
        _focusControl = nullptr;
    // A control that leaves while pressed or hovered would keep that look wherever it goes next.
    if (control->_state == Control::ACTIVE || control->_state == Control::HOVER)
    {
        control->_state = Control::NORMAL;
        control->setDirty(DIRTY_STATE);
    }
}

unsigned int Form::draw()
{
    return 0;
}

void Form::startBatch(SpriteBatch* batch)
{
    if (batch->isStarted())
        return;
    const Game* game = Game::getInstance();
    const Rectangle viewport = game ? game->getViewport() : Rectangle();
    Matrix projection;
    Matrix::createOrthographicOffCenter(0.0f, viewport.width, viewport.height, 0.0f, 0.0f, 1.0f, &projection);
    batch->setProjectionMatrix(projection);
    batch->start();
}

void Form::finishBatch(SpriteBatch* batch)
{
    batch->finish();
}

const char* Form::getType() const
{
    return "form";
}

bool Form::isForm() const
{
    return true;
}

}
