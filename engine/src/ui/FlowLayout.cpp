// The shared flow layout: rows filled left to right, wrapping at the content's edge.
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
    // The next create then makes a new instance instead of adding a reference to this one.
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

void FlowLayout::arrange(const Container* container, float width, bool fitsEdge,
                         const std::function<Vector2(const Control*)>& sizeOf,
                         const std::function<void(Control*, float, float, const Vector2&)>& visit) const
{
    float x = 0.0f;
    float rowTop = 0.0f;
    float rowHeight = 0.0f;
    bool rowHolds = false;
    for (Control* control : container->getControls())
    {
        if (!control->isVisible())
            continue;
        const Theme::SideRegions& margin = control->getMargin();
        const Vector2 size = sizeOf(control);
        x += margin.left;
        const float end = size.x + x;
        // The right margin is not part of end. With width 100 and two children 50 wide, no margins
        // or spacing, the second ends at 100: it wraps when fitsEdge is false and stays when it is
        // true.
        if (fitsEdge ? rowHolds && end > width : end >= width)
        {
            rowTop += rowHeight + static_cast<float>(_verticalSpacing);
            // The child's left margin was added to the old row's x, so it is applied afresh here.
            x = margin.left;
            rowHeight = 0.0f;
        }
        visit(control, x, rowTop + margin.top, size);
        // Not reset on a wrap, because the wrapped child is placed in the new row at once.
        rowHolds = true;
        // A child 40 wide at x 0 with right margin 5 and spacing 10 leaves x at 55, before the
        // next one's left margin.
        x += size.x + margin.right + static_cast<float>(_horizontalSpacing);
        // Margins count: 20 high with margins 3 and 5 needs 28.
        rowHeight = std::max(rowHeight, size.y + margin.top + margin.bottom);
    }
}

void FlowLayout::update(const Container* container)
{
    // Uses the children's bounds as they stand, so they must be measured before this runs.
    arrange(container, container->rowWidth(), container->rowsFitTheEdge(),
            [](const Control* control) {
                const Rectangle& bounds = control->getBounds();
                return Vector2(bounds.width, bounds.height);
            },
            [](Control* control, float x, float y, const Vector2&) { control->setPosition(x, y); });
}

}
