#ifndef GAMEPLAY_GESTURE_H_
#define GAMEPLAY_GESTURE_H_

namespace gameplay
{

/** Gesture events and swipe directions. Scripts see the enumerators by name. */
class Gesture
{
public:
    enum GestureEvent
    {
        GESTURE_TAP = 0,
        GESTURE_SWIPE = 1,
        GESTURE_PINCH = 2,
        GESTURE_LONG_TAP = 3,
        GESTURE_DRAG = 4,
        GESTURE_DROP = 5,
        GESTURE_ANY_SUPPORTED = -1
    };

    /** Swipe directions are bits, so a diagonal swipe may carry two. */
    static constexpr int SWIPE_DIRECTION_UP = 1 << 0;
    static constexpr int SWIPE_DIRECTION_DOWN = 1 << 1;
    static constexpr int SWIPE_DIRECTION_LEFT = 1 << 2;
    static constexpr int SWIPE_DIRECTION_RIGHT = 1 << 3;

private:
    Gesture() = delete;
};

}

#endif
