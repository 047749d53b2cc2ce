#ifndef GAMEPLAY_MOUSE_H_
#define GAMEPLAY_MOUSE_H_

namespace gameplay
{

/** Mouse events. Scripts see the enumerators by name. */
class Mouse
{
public:
    enum MouseEvent
    {
        MOUSE_PRESS_LEFT_BUTTON = 0,
        MOUSE_RELEASE_LEFT_BUTTON = 1,
        // 2 is not used.
        MOUSE_PRESS_MIDDLE_BUTTON = 3,
        MOUSE_RELEASE_MIDDLE_BUTTON = 4,
        MOUSE_PRESS_RIGHT_BUTTON = 5,
        MOUSE_RELEASE_RIGHT_BUTTON = 6,
        MOUSE_MOVE = 7,
        MOUSE_WHEEL = 8
    };

    /** The wheel delta of one notch of a wheel, one line scrolled: MOUSE_WHEEL counts tenths of a line. */
    static constexpr int WHEEL_DELTA_PER_NOTCH = 10;

private:
    Mouse() = delete;
};

}

#endif
