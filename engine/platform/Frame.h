#ifndef GAMEPLAY_PLATFORM_FRAME_H_
#define GAMEPLAY_PLATFORM_FRAME_H_

namespace gameplay
{
namespace platform
{

/**
 * A rectangle in screen points: the main screen, or a window's content area.
 * Screen coordinates have their origin at the top left of the main screen,
 * the same space Application::warpCursor takes.
 */
struct Frame
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

}
}

#endif
