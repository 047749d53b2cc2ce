// The shared absolute layout: children stay where they were put.
#include "ui/AbsoluteLayout.h"

namespace gameplay
{

// Not retained: the instance clears it when it goes.
static AbsoluteLayout* _instance = nullptr;

AbsoluteLayout* AbsoluteLayout::create()
{
    if (_instance)
        _instance->addRef();
    else
        _instance = new AbsoluteLayout();
    return _instance;
}

AbsoluteLayout::~AbsoluteLayout()
{
    _instance = nullptr;
}

Layout::Type AbsoluteLayout::getType()
{
    return LAYOUT_ABSOLUTE;
}

void AbsoluteLayout::update(const Container*)
{
}

}
