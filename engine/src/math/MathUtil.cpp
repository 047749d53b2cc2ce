// Frame-rate-independent smoothing of a scalar towards a target.
#include "math/MathUtil.h"

namespace gameplay
{

void MathUtil::smooth(float* x, float target, float elapsedTime, float responseTime)
{
    if (elapsedTime > 0)
    {
        // A negative response time would push the value past the target.
        if (responseTime < 0)
            responseTime = 0;
        *x += (target - *x) * elapsedTime / (elapsedTime + responseTime);
    }
}

void MathUtil::smooth(float* x, float target, float elapsedTime, float riseTime, float fallTime)
{
    if (elapsedTime > 0)
    {
        float delta = target - *x;
        smooth(x, target, elapsedTime, delta > 0 ? riseTime : fallTime);
    }
}

}
