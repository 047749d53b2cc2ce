#ifndef GAMEPLAY_LAYOUT_H_
#define GAMEPLAY_LAYOUT_H_

#include "core/Ref.h"

namespace gameplay
{

class Container;

/**
 * Places the children of a container. A layout only writes the children's
 * positions (pixels, through setPosition), relative to the container's
 * content area; their sizes stay theirs. The container runs its layout at
 * the end of its own measure, once its size is known.
 */
class Layout : public Ref
{
    friend class Container;

public:
    enum Type
    {
        LAYOUT_FLOW = 0,
        LAYOUT_VERTICAL = 1,
        LAYOUT_ABSOLUTE = 2
    };

    virtual Type getType() = 0;

protected:
    Layout() = default;
    ~Layout() override = default;

    /** Positions the container's children; only the container calls it. */
    virtual void update(const Container* container) = 0;

private:
    Layout(const Layout&) = delete;
    Layout& operator=(const Layout&) = delete;
};

}

#endif
