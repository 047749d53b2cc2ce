#ifndef GAMEPLAY_VERTICALLAYOUT_H_
#define GAMEPLAY_VERTICALLAYOUT_H_

#include "ui/Layout.h"

namespace gameplay
{

/**
 * Stacks the visible children downwards from the top of the content area,
 * each followed by the spacing (the last one too). bottomToTop only reverses
 * the order: the last child is placed at the top. Each container has its own.
 */
class VerticalLayout : public Layout
{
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
    VerticalLayout();
    ~VerticalLayout() override = default;

    bool _bottomToTop;
    int _spacing;
};

}

#endif
