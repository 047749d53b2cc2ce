#ifndef GAMEPLAY_PLATFORM_WINDOWSETTINGS_H_
#define GAMEPLAY_PLATFORM_WINDOWSETTINGS_H_

#include "Frame.h"
#include "PixelFormat.h"

#include <string>

namespace gameplay
{
namespace platform
{

/** How Application::createWindow makes a window and its OpenGL context. */
struct WindowSettings
{
    /** Content area in screen points; ignored when fullScreen is set. */
    Frame frame;
    /** Covers the main screen without borders instead of using frame. */
    bool fullScreen = false;
    /** A titled window the user may resize and close. */
    bool resizable = true;
    std::string title;
    PixelFormat pixelFormat;
};

}
}

#endif
