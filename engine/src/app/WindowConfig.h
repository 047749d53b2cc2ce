#ifndef GAMEPLAY_WINDOWCONFIG_H_
#define GAMEPLAY_WINDOWCONFIG_H_

#include <string>

namespace gameplay
{

class Properties;

/**
 * The window the game asks for in the "window" namespace of its
 * configuration: title, size, full screen, resizable and multisampling.
 */
class WindowConfig
{
public:
    /**
     * Reads config's "window" namespace (found by name at any depth); a null
     * config or a missing namespace gives the defaults. A width or height of 0
     * keeps the default, and so does a negative one, with a warning; full screen without either takes the main screen's
     * size, screenWidth by screenHeight. Negative samples count as 0.
     */
    static WindowConfig read(const Properties* config, float screenWidth, float screenHeight);

    std::string title;
    int width = 1280;
    int height = 720;
    bool fullScreen = false;
    /** Off unless asked for: a fixed-size window is what most games draw for. */
    bool resizable = false;
    int samples = 0;
};

}

#endif
