#ifndef GAMEPLAY_CONTAINER_H_
#define GAMEPLAY_CONTAINER_H_

#include "ui/Control.h"

#include <vector>

namespace gameplay
{

/**
 * A control that holds other controls, in drawing order.
 *
 * This is the first form of the class, not a mock: it keeps its children
 * (one reference each); layout, scrolling and focus come with the user
 * interface.
 */
class Container : public Control
{
public:
    /** Retains the control and appends it; returns its index. */
    unsigned int addControl(Control* control);

    const std::vector<Control*>& getControls() const;

    bool isContainer() const override;

    const char* getType() const override;

protected:
    Container();
    ~Container() override;

    std::vector<Control*> _controls;
};

}

#endif
