#ifndef GAMEPLAY_TOUCH_H_
#define GAMEPLAY_TOUCH_H_

namespace gameplay
{

/** Touch events. Scripts see the enumerators by name. */
class Touch
{
public:
    enum TouchEvent
    {
        TOUCH_PRESS = 0,
        TOUCH_RELEASE = 1,
        TOUCH_MOVE = 2
    };

private:
    Touch() = delete;
};

}

#endif
