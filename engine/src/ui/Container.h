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
 * (one reference each) and is their parent, sorts them by zIndex, lays them
 * out before its own bounds and marks them dirty when its rectangles move.
 * Layouts, scrolling, focus traversal, removal and the children's update and
 * drawing come with the containers.
 */
class Container : public Control
{
    friend class Control;

public:
    /**
     * Retains the control, appends it and becomes its parent, taking it
     * from its former parent; returns its index. A control already in this
     * container keeps its place.
     */
    unsigned int addControl(Control* control);

    const std::vector<Control*>& getControls() const;

    /** Sets dirty bits on every child, and inside child containers too when recursive. */
    void setChildrenDirty(int bits, bool recursive);

    /** Lays out every visible child at the container's origin; true when any child's rectangles changed. */
    bool layoutChildren();

    bool isContainer() const override;

    const char* getType() const override;

    /** Whether this is a form, the top of a control tree. */
    virtual bool isForm() const;

protected:
    Container();

    /** Releases every child, clearing its parent link first. */
    ~Container() override;

    /** Sorts the children by ascending zIndex, keeping the order of equal ones. */
    void sortControlsByZIndex();

    std::vector<Control*> _controls;
};

}

#endif
