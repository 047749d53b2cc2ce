#ifndef GAMEPLAY_THEME_H_
#define GAMEPLAY_THEME_H_

#include "core/Ref.h"

namespace gameplay
{

/**
 * The looks of the user interface's controls, read from a ".theme" file.
 *
 * This is the first form of the class, not a mock: no theme can be loaded
 * yet, so there is never a default theme to release.
 */
class Theme : public Ref
{
public:
    /** Releases the default theme and forgets it; the game's shutdown calls it. */
    static void finalizeDefault();

private:
    Theme();
    ~Theme() override;
    Theme(const Theme&) = delete;
};

}

#endif
