#ifndef GAMEPLAY_VERTICALLAYOUT_H_
#define GAMEPLAY_VERTICALLAYOUT_H_

#include "ui/Layout.h"

#include <functional>

namespace gameplay
{

class Control;

/**
 * Stacks the visible children downwards from the top of the content area,
 * each followed by the spacing (the last one too). bottomToTop only reverses
 * the order: the last child is placed at the top. Each container has its own.
 */
class VerticalLayout : public Layout
{
    friend class Container;

public:
    /** A new layout; the caller owns its reference. */
    static VerticalLayout* create();

    Type getType() override;

    void setSpacing(int spacing);
    int getSpacing() const;

    void setBottomToTop(bool bottomToTop);
    bool getBottomToTop() const;

protected:
    void update(const Container* container) override;

private:
    /**
     * Visits the visible children of container where the stack puts them,
     * each as high as heightOf says: visit(child, x, y, height).
     */
    void arrange(const Container* container, const std::function<float(const Control*)>& heightOf,
                 const std::function<void(Control*, float, float, float)>& visit) const;

    VerticalLayout();
    ~VerticalLayout() override = default;

    bool _bottomToTop;
    int _spacing;
};

}

#endif
