#include "app/WindowConfig.h"

#include "core/Properties.h"

namespace gameplay
{

WindowConfig WindowConfig::read(const Properties* config, float screenWidth, float screenHeight)
{
    WindowConfig result;
    Properties* window = config ? config->getNamespace("window", true) : nullptr;
    if (!window)
        return result;

    if (const char* title = window->getString("title"))
        result.title = title;
    const int width = window->getInt("width");
    const int height = window->getInt("height");
    if (width != 0)
        result.width = width;
    if (height != 0)
        result.height = height;
    result.fullScreen = window->getBool("fullscreen", false);
    result.resizable = window->getBool("resizable", false);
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
