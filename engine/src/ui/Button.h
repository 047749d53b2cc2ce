#ifndef GAMEPLAY_BUTTON_H_
#define GAMEPLAY_BUTTON_H_

#include "ui/Control.h"
#include "input/Gamepad.h"

namespace gameplay
{

/**
 * A push button; a virtual gamepad uses it as the button it maps to.
 *
 * This is the first form of the class, not a mock: it holds the gamepad
 * mapping; text, looks and clicks come with the user interface.
 */
class Button : public Control
{
public:
    /** The gamepad button this control stands for. */
    Gamepad::ButtonMapping getMapping() const;

    const char* getType() const override;

protected:
    Button();
    ~Button() override;

    Gamepad::ButtonMapping _mapping;
};

}

#endif
