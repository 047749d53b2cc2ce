#ifndef GAMEPLAY_FLOWLAYOUT_H_
#define GAMEPLAY_FLOWLAYOUT_H_

#include "ui/Layout.h"

#include <functional>

namespace gameplay
{

class Control;
class Vector2;

/**
 * Fills rows from left to right and starts a new row when a child would
 * reach the right edge of the content area (a child at least as wide as the
 * row starts a new row even as the first of its row, leaving an empty row
 * verticalSpacing high). In a container whose width follows its children
 * the rows are as wide as the container made itself, and only a child that
 * would pass their edge starts a new row, never the first of its row.
 * Hidden children take no room.
 *
 * One instance is shared by all containers with a flow layout, so they share
 * one spacing pair: setting it for one sets it for all. The instance is made
 * again after the last container lets it go.
 */
class FlowLayout : public Layout
{
    friend class Container;

public:
    /** The shared instance, with one more reference for the caller. */
    static FlowLayout* create();

    Type getType() override;

    /** Pixels between neighbours in a row, and between rows (also after the last row). */
    void setSpacing(int horizontalSpacing, int verticalSpacing);
    int getHorizontalSpacing() const;
    int getVerticalSpacing() const;

protected:
    /**
     * Fills rows from the left, a child that would reach the right edge
     * starting the next row. A container whose width follows its children
     * has its rows as wide as it made itself, and a child that ends on the
     * edge stays in its row.
     */
    void update(const Container* container) override;

private:
    /**
     * Visits the visible children of container where rows width wide put
     * them, each with the size sizeOf gives it: visit(child, x, y, size).
     * A child that would reach the right edge starts the next row; where
     * fitsEdge is set, only one that would pass it does, and never the first
     * of its row.
     */
    void arrange(const Container* container, float width, bool fitsEdge,
                 const std::function<Vector2(const Control*)>& sizeOf,
                 const std::function<void(Control*, float, float, const Vector2&)>& visit) const;

    FlowLayout();
    ~FlowLayout() override;

    int _horizontalSpacing;
    int _verticalSpacing;
};

}

#endif
