#include "ui/Container.h"

namespace gameplay
{

Container::Container()
{
}

Container::~Container()
{
    for (Control* control : _controls)
        control->release();
}

unsigned int Container::addControl(Control* control)
{
    control->addRef();
    _controls.push_back(control);
    return static_cast<unsigned int>(_controls.size() - 1);
}

const std::vector<Control*>& Container::getControls() const
{
    return _controls;
}

bool Container::isContainer() const
{
    return true;
}

const char* Container::getType() const
{
    return "container";
}

}
