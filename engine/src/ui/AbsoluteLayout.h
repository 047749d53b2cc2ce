#ifndef GAMEPLAY_ABSOLUTELAYOUT_H_
#define GAMEPLAY_ABSOLUTELAYOUT_H_

#include "ui/Layout.h"

namespace gameplay
{

/**
 * Leaves every child where it was put, in pixels or fractions of the
 * container's content size. One instance is shared by all containers; it is
 * made again after the last of them lets it go.
 */
class AbsoluteLayout : public Layout
{
public:
    /** The shared instance, with one more reference for the caller. */
    static AbsoluteLayout* create();

    Type getType() override;

protected:
    void update(const Container* container) override;

private:
    AbsoluteLayout() = default;
    ~AbsoluteLayout() override;
};

}

#endif
