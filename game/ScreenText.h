#ifndef SCREENTEXT_H_
#define SCREENTEXT_H_

#include <string>

/**
 * One line of a screen's text as it is drawn for a viewport: top-left corner
 * and size in whole pixels, colour as 0xRRGGBBAA. The screens compute their
 * lines from the viewport's size, so a test can check the layout without
 * drawing.
 */
struct ScreenText
{
    std::string text;
    unsigned int colour;
    int x;
    int y;
    unsigned int size;
};

#endif
