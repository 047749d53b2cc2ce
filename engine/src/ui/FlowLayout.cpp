#include "ui/FlowLayout.h"
#include "ui/Container.h"

#include <algorithm>

namespace gameplay
{

// Not retained: the instance clears it when it goes.
static FlowLayout* _instance = nullptr;

FlowLayout::FlowLayout() : _horizontalSpacing(0), _verticalSpacing(0)
{
}

FlowLayout::~FlowLayout()
{
    _instance = nullptr;
}

FlowLayout* FlowLayout::create()
{
    if (_instance)
        _instance->addRef();
    else
        _instance = new FlowLayout();
    return _instance;
}

Layout::Type FlowLayout::getType()
{
    return LAYOUT_FLOW;
}

void FlowLayout::setSpacing(int horizontalSpacing, int verticalSpacing)
{
    _horizontalSpacing = horizontalSpacing;
    _verticalSpacing = verticalSpacing;
}

int FlowLayout::getHorizontalSpacing() const
{
    return _horizontalSpacing;
}

int FlowLayout::getVerticalSpacing() const
{
    return _verticalSpacing;
}

void FlowLayout::update(const Container* container)
{
    // The normal border, as the content area's: a state that draws a thicker one moves nothing.
    const Theme::SideRegions& border = container->getBorder(Control::NORMAL);
    const Theme::SideRegions& padding = container->getPadding();
    const float width = container->getBounds().width - border.left - border.right - padding.left - padding.right;
    // A container whose width follows its children holds them in one row: wrapping at a width they make
    // would feed back into it.
    const bool wraps = (container->getAutoSize() & Control::AUTO_SIZE_WIDTH) == 0;

    float x = 0.0f;
    float rowTop = 0.0f;
    float rowHeight = 0.0f;
    for (Control* control : container->getControls())
    {
        if (!control->isVisible())
            continue;
        const Theme::SideRegions& margin = control->getMargin();
        const Rectangle& bounds = control->getBounds();
        x += margin.left;
        if (wraps && bounds.width + x >= width)
        {
            rowTop += rowHeight + _verticalSpacing;
            x = margin.left;
            rowHeight = 0.0f;
        }
        control->setPosition(x, rowTop + margin.top);
        x += bounds.width + margin.right + _horizontalSpacing;
        rowHeight = std::max(rowHeight, bounds.height + margin.top + margin.bottom);
    }
}

}
