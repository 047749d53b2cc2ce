#ifndef GAMEPLAY_FLOWLAYOUT_H_
#define GAMEPLAY_FLOWLAYOUT_H_

#include "ui/Layout.h"

namespace gameplay
{

/**
 * Fills rows from left to right and starts a new row when a child would
 * reach the right edge of the content area (a child at least as wide as the
 * row starts a new row even as the first of its row, leaving an empty row
 * verticalSpacing high). Hidden children take no room.
 *
 * One instance is shared by all containers with a flow layout, so they share
 * one spacing pair: setting it for one sets it for all. The instance is made
 * again after the last container lets it go.
 */
class FlowLayout : public Layout
{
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
     * starting the next row; a container whose width follows its children
     * keeps them in one row.
     */
    void update(const Container* container) override;

private:
    FlowLayout();
    ~FlowLayout() override;

    int _horizontalSpacing;
    int _verticalSpacing;
};

}

#endif
