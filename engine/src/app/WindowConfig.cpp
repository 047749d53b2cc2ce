// Reads the window the configuration asks for: title, size, full screen, resizable, multisampling.
#include "app/WindowConfig.h"

#include "core/Logger.h"
#include "core/Properties.h"

#include <utility>

namespace gameplay
{

// Starts from a default WindowConfig and overwrites it from the "window" namespace, so a null
// config or a missing namespace yields the defaults. A width or height of 0 means not given and
// leaves the default in place.
WindowConfig WindowConfig::read(const Properties* config, float screenWidth, float screenHeight)
{
    WindowConfig result;
    Properties* window = config ? config->getNamespace("window", true) : nullptr;
    if (!window)
        return result;

    if (const char* title = window->getString("title"))
        result.title = title;
    // A negative size would become a huge unsigned display size further on.
    int width = window->getInt("width");
    int height = window->getInt("height");
    // The pairs point at the locals, so resetting a negative size to 0 makes the checks below
    // treat it as not given.
    for (auto size : {std::make_pair("width", &width), std::make_pair("height", &height)})
    {
        if (*size.second < 0)
        {
            GP_WARN("Window %s %d is negative; using the default.", size.first, *size.second);
            *size.second = 0;
        }
    }
    if (width != 0)
        result.width = width;
    if (height != 0)
        result.height = height;
    result.fullScreen = window->getBool("fullscreen", false);
    result.resizable = window->getBool("resizable", false);
    // Tests the locals, not result, which already holds defaults: full screen with 800 x 0 keeps
    // width 800 and the default height, not the screen's.
    if (result.fullScreen && width == 0 && height == 0)
    {
        result.width = static_cast<int>(screenWidth);
        result.height = static_cast<int>(screenHeight);
    }
    const int samples = window->getInt("samples");
    result.samples = samples > 0 ? samples : 0;
    return result;
}

}
