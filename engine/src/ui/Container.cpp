#include "ui/Container.h"

#include <algorithm>

namespace gameplay
{

Container::Container()
{
}

Container::~Container()
{
    for (Control* control : _controls)
    {
        if (control->_parent == this)
            control->_parent = nullptr;
        control->release();
    }
}

unsigned int Container::addControl(Control* control)
{
    if (control->_parent == this)
    {
        const auto found = std::find(_controls.begin(), _controls.end(), control);
        return static_cast<unsigned int>(found - _controls.begin());
    }
    control->addRef();
    _controls.push_back(control);
    // One tree: the former parent lets the control go, after this container took its reference.
    if (Container* former = control->_parent)
    {
        const auto place = std::find(former->_controls.begin(), former->_controls.end(), control);
        if (place != former->_controls.end())
        {
            former->_controls.erase(place);
            control->release();
        }
    }
    control->_parent = this;
    return static_cast<unsigned int>(_controls.size() - 1);
}

const std::vector<Control*>& Container::getControls() const
{
    return _controls;
}

void Container::setChildrenDirty(int bits, bool recursive)
{
    for (Control* control : _controls)
    {
        control->setDirty(bits);
        if (recursive && control->isContainer())
            static_cast<Container*>(control)->setChildrenDirty(bits, true);
    }
}

bool Container::layoutChildren()
{
    bool changed = false;
    for (Control* control : _controls)
    {
        if (control->isVisible() && control->updateLayout(Vector2::zero()))
            changed = true;
    }
    return changed;
}

void Container::sortControlsByZIndex()
{
    std::stable_sort(_controls.begin(), _controls.end(),
                     [](const Control* a, const Control* b) { return a->getZIndex() < b->getZIndex(); });
}

bool Container::isContainer() const
{
    return true;
}

const char* Container::getType() const
{
    return "container";
}

bool Container::isForm() const
{
    return false;
}

}
