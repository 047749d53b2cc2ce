// The vertical layout: children stacked downwards, or upwards.
#include "ui/VerticalLayout.h"
#include "ui/Container.h"

namespace gameplay
{

VerticalLayout::VerticalLayout() : _bottomToTop(false), _spacing(0)
{
}

VerticalLayout* VerticalLayout::create()
{
    return new VerticalLayout();
}

Layout::Type VerticalLayout::getType()
{
    return LAYOUT_VERTICAL;
}

void VerticalLayout::setSpacing(int spacing)
{
    _spacing = spacing;
}

int VerticalLayout::getSpacing() const
{
    return _spacing;
}

void VerticalLayout::setBottomToTop(bool bottomToTop)
{
    _bottomToTop = bottomToTop;
}

bool VerticalLayout::getBottomToTop() const
{
    return _bottomToTop;
}

// Walks the children once with a running y. A child sits at y plus its top margin, then y grows by
// both vertical margins, the height and the spacing: with spacing 5, margins of 2 above and 3
// below and heights 20 and 30, the children land at 2 and 32.
void VerticalLayout::arrange(const Container* container, const std::function<float(const Control*)>& heightOf,
                             const std::function<void(Control*, float, float, float)>& visit) const
{
    const std::vector<Control*>& controls = container->getControls();
    // The count is taken once, so visit must not add or remove children.
    const size_t count = controls.size();
    float y = 0.0f;
    for (size_t i = 0; i < count; ++i)
    {
        Control* control = controls[_bottomToTop ? count - 1 - i : i];
        // A hidden child takes no room, not even the spacing.
        if (!control->isVisible())
            continue;
        const Theme::SideRegions& margin = control->getMargin();
        const float height = heightOf(control);
        visit(control, margin.left, y + margin.top, height);
        y += margin.top + static_cast<float>(_spacing) + height + margin.bottom;
    }
}

void VerticalLayout::update(const Container* container)
{
    // Only positions are set here; the height handed to the visitor goes unused.
    arrange(container, [](const Control* control) { return control->getHeight(); },
            [](Control* control, float x, float y, float) { control->setPosition(x, y); });
}

}
