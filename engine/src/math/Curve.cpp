// Keyed curves: setting points and tangents with checks, evaluating a segment by its interpolation
// type (the easing functions, Hermite and Bezier, spherical for quaternion spans).
#include "math/Curve.h"
#include "core/Logger.h"
#include "math/Quaternion.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace gameplay
{

namespace
{

// The cubic Hermite weights of the two values (h00, h01) and the two tangents (h10, h11) at t.
struct HermiteBasis
{
    float h00, h01, h10, h11;

    // At t = 0 only h00 is 1 and at t = 1 only h01 is, with the other weights 0, so the curve
    // passes through both keys whatever the tangents. At 0.5 the weights are 0.5, 0.5, 0.125 and
    // -0.125 for h00, h01, h10 and h11.
    explicit HermiteBasis(float t)
    {
        const float t2 = t * t;
        const float t3 = t2 * t;
        h00 = 2.0f * t3 - 3.0f * t2 + 1.0f;
        h01 = -2.0f * t3 + 3.0f * t2;
        h10 = t3 - 2.0f * t2 + t;
        h11 = t3 - t2;
    }
};

// interpolationTypeFromName returns an index into this table as the type, so the order must follow
// the InterpolationType enumerators. The assertion below catches a missing name but not two that
// are swapped.
const char* const INTERPOLATION_NAMES[] = {
    "BEZIER", "BSPLINE", "FLAT", "HERMITE", "LINEAR", "SMOOTH", "STEP",
    "QUADRATIC_IN", "QUADRATIC_OUT", "QUADRATIC_IN_OUT", "QUADRATIC_OUT_IN",
    "CUBIC_IN", "CUBIC_OUT", "CUBIC_IN_OUT", "CUBIC_OUT_IN",
    "QUARTIC_IN", "QUARTIC_OUT", "QUARTIC_IN_OUT", "QUARTIC_OUT_IN",
    "QUINTIC_IN", "QUINTIC_OUT", "QUINTIC_IN_OUT", "QUINTIC_OUT_IN",
    "SINE_IN", "SINE_OUT", "SINE_IN_OUT", "SINE_OUT_IN",
    "EXPONENTIAL_IN", "EXPONENTIAL_OUT", "EXPONENTIAL_IN_OUT", "EXPONENTIAL_OUT_IN",
    "CIRCULAR_IN", "CIRCULAR_OUT", "CIRCULAR_IN_OUT", "CIRCULAR_OUT_IN",
    "ELASTIC_IN", "ELASTIC_OUT", "ELASTIC_IN_OUT", "ELASTIC_OUT_IN",
    "OVERSHOOT_IN", "OVERSHOOT_OUT", "OVERSHOOT_IN_OUT", "OVERSHOOT_OUT_IN",
    "BOUNCE_IN", "BOUNCE_OUT", "BOUNCE_IN_OUT", "BOUNCE_OUT_IN",
};

const int INTERPOLATION_TYPE_COUNT = sizeof(INTERPOLATION_NAMES) / sizeof(INTERPOLATION_NAMES[0]);
static_assert(INTERPOLATION_TYPE_COUNT == Curve::BOUNCE_OUT_IN + 1, "one name per interpolation type");

const float HALF_PI = 1.5707964f;
const float PI = 3.1415927f;
const float TWO_PI = 6.2831855f;

float clamp(float value, float lo, float hi)
{
    // Written so that NaN passes through; callers never index with it.
    return value < lo ? lo : (value > hi ? hi : value);
}

// The bounce curve shared by the BOUNCE family.
float bounce(float x)
{
    // Four arcs of one parabola, each shifted so that neighbours meet at 1, with low points at 0,
    // 0.75, 0.9375 and 0.984375. For x = 0.5 the second arc gives 7.5625 * 0.04545² + 0.75, about
    // 0.766.
    if (x < 0.36363637f)
        return 7.5625f * x * x;
    if (x < 0.72727275f)
    {
        x -= 0.54545456f;
        return 7.5625f * x * x + 0.75f;
    }
    if (x < 0.90909094f)
    {
        x -= 0.8181818f;
        return 7.5625f * x * x + 0.9375f;
    }
    x -= 0.95454544f;
    return 7.5625f * x * x + 0.984375f;
}

// Maps the segment fraction t through an easing type (QUADRATIC_IN .. BOUNCE_OUT_IN).
float ease(int type, float t)
{
    // Apart from rounding, the easing types take 0 to 0 and 1 to 1, so a segment still begins and
    // ends on its keys. In between, the elastic and overshoot types can leave the range 0 to 1.
    switch (type)
    {
    case Curve::QUADRATIC_IN:
        return t * t;
    case Curve::QUADRATIC_OUT:
        return -(t - 2.0f) * t;
    case Curve::QUADRATIC_IN_OUT:
    {
        // The IN_OUT types double t and run the IN shape at half height, then a mirrored copy
        // above it. Here t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
        const float u = t * 2.0f;
        if (u < 1.0f)
            return 0.5f * u * u;
        const float v = u - 1.0f;
        return 0.5f * (1.0f - (v - 2.0f) * v);
    }
    case Curve::QUADRATIC_OUT_IN:
        // The OUT_IN types slow down towards the middle instead of the ends. Both halves give 0.5
        // at t = 0.5; t = 0.25 gives 0.375 and t = 0.75 gives 0.625.
        if (t < 0.5f)
            return 2.0f * t * (1.0f - t);
        return 2.0f * t * (t - 1.0f) + 1.0f;

    case Curve::CUBIC_IN:
        return t * t * t;
    case Curve::CUBIC_OUT:
    {
        const float v = t - 1.0f;
        return v * v * v + 1.0f;
    }
    case Curve::CUBIC_IN_OUT:
    {
        float u = t * 2.0f;
        if (u < 1.0f)
            return 0.5f * u * u * u;
        // Shifts the second half to run from -1 to 0, so the cube rises to 0 at the end: t = 0.75
        // gives u = -0.5 and a result of 0.9375.
        u -= 2.0f;
        return 0.5f * (u * u * u + 2.0f);
    }
    case Curve::CUBIC_OUT_IN:
    {
        // An odd power keeps the sign of u, so one formula serves both halves. QUARTIC_OUT_IN
        // needs a branch because its even power loses the sign.
        const float u = 2.0f * t - 1.0f;
        return 0.5f * (u * u * u + 1.0f);
    }

    case Curve::QUARTIC_IN:
        return t * t * t * t;
    case Curve::QUARTIC_OUT:
    {
        const float v = t - 1.0f;
        return 1.0f - v * v * v * v;
    }
    case Curve::QUARTIC_IN_OUT:
    {
        float u = t * 2.0f;
        if (u < 1.0f)
            return 0.5f * u * u * u * u;
        u -= 2.0f;
        return -0.5f * (u * u * u * u - 2.0f);
    }
    case Curve::QUARTIC_OUT_IN:
    {
        const float u = 2.0f * t - 1.0f;
        if (u < 0.0f)
            return 0.5f * (1.0f - u * u * u * u);
        return 0.5f * (u * u * u * u + 1.0f);
    }

    case Curve::QUINTIC_IN:
        return t * t * t * t * t;
    case Curve::QUINTIC_OUT:
    {
        const float v = t - 1.0f;
        return v * v * v * v * v + 1.0f;
    }
    case Curve::QUINTIC_IN_OUT:
    {
        float u = t * 2.0f;
        if (u < 1.0f)
            return 0.5f * u * u * u * u * u;
        u -= 2.0f;
        return 0.5f * (u * u * u * u * u + 2.0f);
    }
    case Curve::QUINTIC_OUT_IN:
    {
        const float u = 2.0f * t - 1.0f;
        return 0.5f * (u * u * u * u * u + 1.0f);
    }

    case Curve::SINE_IN:
        return -(std::cos(t * HALF_PI) - 1.0f);
    case Curve::SINE_OUT:
        return std::sin(t * HALF_PI);
    case Curve::SINE_IN_OUT:
        return -0.5f * (std::cos(t * PI) - 1.0f);
    case Curve::SINE_OUT_IN:
        if (t < 0.5f)
            return 0.5f * std::sin(t * PI);
        return 1.0f - 0.5f * std::cos((2.0f * t - 1.0f) * HALF_PI);

    case Curve::EXPONENTIAL_IN:
        // The exponential never reaches 0 (at t = 0 it would give about 0.000045), so the end is
        // returned exactly. The other exponential types treat the ends they would miss in the same
        // way.
        if (t == 0.0f)
            return 0.0f;
        return std::exp(10.0f * (t - 1.0f));
    case Curve::EXPONENTIAL_OUT:
        if (t == 1.0f)
            return 1.0f;
        return 1.0f - std::exp(-10.0f * t);
    case Curve::EXPONENTIAL_IN_OUT:
        if (t == 0.0f || t == 1.0f)
            return t;
        if (t < 0.5f)
            return 0.5f * std::exp(10.0f * (2.0f * t - 1.0f));
        return 1.0f - 0.5f * std::exp(10.0f * (1.0f - 2.0f * t));
    case Curve::EXPONENTIAL_OUT_IN:
        if (t == 0.0f || t == 1.0f)
            return t;
        // The halves do not quite meet: the first approaches about 0.49998 and the second starts
        // at about 0.50002.
        if (t < 0.5f)
            return 0.5f - 0.5f * std::exp(-20.0f * t);
        return 0.5f + 0.5f * std::exp(20.0f * (t - 1.0f));

    case Curve::CIRCULAR_IN:
        // The root needs t no larger than 1 in size; beyond that it yields NaN.
        return -(std::sqrt(1.0f - t * t) - 1.0f);
    case Curve::CIRCULAR_OUT:
    {
        const float v = t - 1.0f;
        return std::sqrt(1.0f - v * v);
    }
    case Curve::CIRCULAR_IN_OUT:
    {
        float u = t * 2.0f;
        if (u < 1.0f)
            return 0.5f * (1.0f - std::sqrt(1.0f - u * u));
        u -= 2.0f;
        return 0.5f * (std::sqrt(1.0f - u * u) + 1.0f);
    }
    case Curve::CIRCULAR_OUT_IN:
    {
        const float u = 2.0f * t - 1.0f;
        const float r = std::sqrt(1.0f - u * u);
        if (u < 0.0f)
            return 0.5f * r;
        return 0.5f * (2.0f - r);
    }

    case Curve::ELASTIC_IN:
    {
        if (t == 0.0f || t == 1.0f)
            return t;
        const float v = t - 1.0f;
        // The offset 0.075 is a quarter of the period 0.3, which puts the sine at its peak of 1
        // when v is 0, so the swing grows into the value 1 at the end of the segment.
        return std::exp(10.0f * v) * std::sin((v - 0.075f) * -TWO_PI / 0.3f);
    }
    case Curve::ELASTIC_OUT:
        if (t == 0.0f || t == 1.0f)
            return t;
        return std::exp(-10.0f * t) * std::sin((t - 0.075f) * TWO_PI / 0.3f) + 1.0f;
    case Curve::ELASTIC_IN_OUT:
    {
        if (t == 0.0f || t == 1.0f)
            return t;
        // The same scheme with period 0.45 and quarter 0.1125. At u = 0 the sine is -1, so both
        // branches give 0.5 and the halves join.
        const float u = 2.0f * t - 1.0f;
        if (u < 0.0f)
            return -0.5f * std::exp(10.0f * u) * std::sin((u - 0.1125f) * TWO_PI / 0.45f);
        return 0.5f * std::exp(-10.0f * u) * std::sin((u - 0.1125f) * TWO_PI / 0.45f) + 1.0f;
    }
    case Curve::ELASTIC_OUT_IN:
    {
        if (t == 0.0f || t == 1.0f)
            return t;
        const float u = 2.0f * t;
        if (u < 1.0f)
            return 0.5f * std::exp(-10.0f * u) * std::sin((u - 0.1125f) * TWO_PI / 0.45f) + 0.5f;
        // The oscillation keeps u (not u - 2) in the second half; animations are tuned to this shape.
        return 0.5f * std::exp(10.0f * (u - 2.0f)) * std::sin((u - 0.1125f) * TWO_PI / 0.45f) + 0.5f;
    }

    case Curve::OVERSHOOT_IN:
        // The bracket is negative until t is about 0.63, so the value first moves away from its
        // target: t = 0.42 gives about -0.1.
        return (2.70158f * t - 1.70158f) * t * t;
    case Curve::OVERSHOOT_OUT:
    {
        const float v = t - 1.0f;
        return (2.70158f * v + 1.70158f) * v * v + 1.0f;
    }
    case Curve::OVERSHOOT_IN_OUT:
    {
        const float u = t * 2.0f;
        if (u < 1.0f)
            return (3.5949094f * u - 2.5949094f) * 0.5f * u * u;
        const float v = u - 2.0f;
        return 0.5f * ((3.5949094f * v + 2.5949094f) * v * v + 2.0f);
    }
    case Curve::OVERSHOOT_OUT_IN:
    {
        const float u = 2.0f * t - 1.0f;
        if (u < 0.0f)
            return 0.5f * ((3.5949094f * u + 2.5949094f) * u * u + 1.0f);
        return 0.5f * ((3.5949094f * u - 2.5949094f) * u * u + 1.0f);
    }

    case Curve::BOUNCE_IN:
        // BOUNCE_OUT run backwards and upside down: t = 0.5 gives 1 - 0.765625 = 0.234375.
        return 1.0f - bounce(1.0f - t);
    case Curve::BOUNCE_OUT:
        return bounce(t);
    case Curve::BOUNCE_IN_OUT:
        if (t < 0.5f)
            return 0.5f * (1.0f - bounce(1.0f - 2.0f * t));
        return 0.5f * bounce(2.0f * t - 1.0f) + 0.5f;
    case Curve::BOUNCE_OUT_IN:
        // These are the arcs of bounce at half size, multiplied out: 0.5 * bounce(2t) up to t =
        // 0.5, then the mirrored curve above it. The first arc, for example, is 0.5 * 7.5625 *
        // (2t)² = 15.125 * t².
        if (t < 0.18181819f)
            return 15.125f * t * t;
        if (t < 0.36363637f)
            return (15.125f * t - 8.25f) * t + 1.5f;
        if (t < 0.45454547f)
            return (15.125f * t - 12.375f) * t + 3.0f;
        if (t < 0.5f)
            return (15.125f * t - 14.4375f) * t + 3.9375f;
        if (t <= 0.54545456f)
            return (15.8125f - 15.125f * t) * t - 3.625f;
        if (t <= 0.6363636f)
            return (17.875f - 15.125f * t) * t - 4.75f;
        if (t <= 0.8181818f)
            return (22.0f - 15.125f * t) * t - 7.375f;
        return (30.25f - 15.125f * t) * t - 14.125f;
    default:
        return t;
    }
}

}

Curve::Curve(unsigned int pointCount, unsigned int componentCount)
    : _pointCount(pointCount), _componentCount(componentCount), _componentSize(sizeof(float) * componentCount),
      _quaternionOffset(nullptr), _points(nullptr), _storage(nullptr)
{
    // One zeroed block holds every key's value, in- and out-tangent.
    _points = new Point[_pointCount];
    // Widening to size_t before multiplying keeps the product from wrapping at 32 bits where
    // size_t is wider. The trailing parentheses do the zeroing.
    _storage = new float[static_cast<size_t>(_pointCount) * 3 * _componentCount]();
    float* next = _storage;
    for (unsigned int i = 0; i < _pointCount; ++i)
    {
        Point& point = _points[i];
        point.time = 0.0f;
        // Each point owns three consecutive runs of the block. With 4 components, point 1 has its
        // value at float 12, its in-tangent at 16 and its out-tangent at 20.
        point.value = next;
        point.inValue = next + _componentCount;
        point.outValue = next + 2 * _componentCount;
        point.type = LINEAR;
        next += 3 * _componentCount;
    }
    // Needs at least one point, which create ensures. Interior keys stay at time 0 until setPoint
    // moves them, and a curve of a single point has its key at 1.
    _points[_pointCount - 1].time = 1.0f;
}

Curve::~Curve()
{
    delete[] _points;
    // The value and tangent pointers in the points lead into this block, so it is freed once and
    // not per point.
    delete[] _storage;
    delete _quaternionOffset;
}

// A curve keeps three values of its components per point in one block; past
// this many floats (256 MB) a size is a mistake rather than key frames.
static const uint64_t MAX_CURVE_FLOATS = uint64_t(1) << 26;

Curve* Curve::create(unsigned int pointCount, unsigned int componentCount)
{
    if (pointCount == 0)
    {
        GP_ERROR("A curve needs at least one point.");
        return nullptr;
    }
    // Each point's record counts too: a curve of no components still holds its points.
    if (uint64_t(pointCount) * (uint64_t(componentCount) * 3 + sizeof(Point) / sizeof(float)) > MAX_CURVE_FLOATS)
    {
        GP_ERROR("A curve of %u points of %u components is larger than %llu floats.", pointCount, componentCount,
                 static_cast<unsigned long long>(MAX_CURVE_FLOATS));
        return nullptr;
    }
    return new Curve(pointCount, componentCount);
}

unsigned int Curve::getPointCount() const
{
    return _pointCount;
}

unsigned int Curve::getComponentCount() const
{
    return _componentCount;
}

float Curve::getStartTime() const
{
    // setPoint holds this at 0 whenever the curve has more than one point.
    return _points[0].time;
}

float Curve::getEndTime() const
{
    return _points[_pointCount - 1].time;
}

void Curve::setPoint(unsigned int index, float time, float* value, InterpolationType type)
{
    // The null tangents leave any set earlier in place.
    setPoint(index, time, value, type, nullptr, nullptr);
}

bool Curve::hasPoint(const char* caller, unsigned int index) const
{
    if (index < _pointCount)
        return true;
    // caller carries the name of the method that was asked, so the message is reported under that
    // name instead of this helper's.
    GP_ERROR_AS(caller, "Point %u is out of range; the curve has %u points.", index, _pointCount);
    return false;
}

void Curve::setPoint(unsigned int index, float time, float* value, InterpolationType type, float* inValue, float* outValue)
{
    if (!hasPoint(__func__, index))
        return;
    // Phrased as a negated range test so that NaN, which fails both comparisons, is refused too.
    if (!(time >= 0.0f && time <= 1.0f))
    {
        GP_ERROR("Point %u is given time %g; times lie from 0 to 1.", index, time);
        return;
    }
    // The ends of the curve stay at its ends: evaluation runs from the first key to the last.
    if (_pointCount > 1 && ((index == 0 && time != 0.0f) || (index == _pointCount - 1 && time != 1.0f)))
    {
        GP_ERROR("Point %u is given time %g; the first point of a curve is at time 0 and the last at 1.", index, time);
        return;
    }

    // Writing starts only after the checks, so a refused call leaves the point as it was. Each
    // array that is given must hold one float per component and is copied; a null one keeps the
    // old data. The order of interior times is not checked here.
    Point& point = _points[index];
    point.time = time;
    point.type = type;
    if (value)
        std::memcpy(point.value, value, _componentSize);
    if (inValue)
        std::memcpy(point.inValue, inValue, _componentSize);
    if (outValue)
        std::memcpy(point.outValue, outValue, _componentSize);
}

void Curve::setTangent(unsigned int index, InterpolationType type, float* inValue, float* outValue)
{
    if (!hasPoint(__func__, index))
        return;

    // Time and value stay, but the type is replaced even when both tangents are null.
    Point& point = _points[index];
    point.type = type;
    if (inValue)
        std::memcpy(point.inValue, inValue, _componentSize);
    if (outValue)
        std::memcpy(point.outValue, outValue, _componentSize);
}

void Curve::evaluate(float time, float* dst) const
{
    evaluate(time, 0.0f, 1.0f, 0.0f, dst);
}

void Curve::evaluate(float time, float startTime, float endTime, float loopBlendTime, float* dst) const
{
    evaluateNear(nullptr, time, startTime, endTime, loopBlendTime, dst);
}

void Curve::evaluateFrom(Segments& kept, float time, float startTime, float endTime, float loopBlendTime,
                         float* dst) const
{
    // kept belongs to the caller and carries the segments found last time into the next call. Its
    // entries are checked before use, so an outdated one costs a search and does not change which
    // segment is chosen.
    evaluateNear(&kept, time, startTime, endTime, loopBlendTime, dst);
}

// Inlined into both callers, so the plain evaluation carries no test of kept segments.
[[gnu::always_inline]] inline void Curve::evaluateNear(Segments* kept, float time, float startTime, float endTime,
                                                       float loopBlendTime, float* dst) const
{
    // Reported as the public call's.
    if (!dst)
    {
        GP_ERROR_AS("evaluate", "A curve needs somewhere to write its value.");
        return;
    }
    // The negated tests also refuse NaN. After any refusal dst is left unwritten.
    if (!(startTime >= 0.0f && startTime <= endTime && endTime <= 1.0f) || !(loopBlendTime >= 0.0f))
    {
        GP_ERROR_AS("evaluate", "Range %g to %g (loop blend %g) is not within 0 to 1, in order.", startTime, endTime,
                    loopBlendTime);
        return;
    }

    // With one key there is no segment to search or divide by, so the value is the same at any
    // time.
    if (_pointCount == 1)
    {
        std::memcpy(dst, _points[0].value, _componentSize);
        if (kept)
            kept->current = 0;
        return;
    }

    int min = 0;
    int max = static_cast<int>(_pointCount) - 1;
    float localTime = time;
    if (startTime > 0.0f || endTime < 1.0f)
    {
        // The end is searched from min upward, so the range cannot turn around. The kept variants
        // return what a full search would, only sooner when the range has not changed.
        min = kept ? findSegmentFrom(kept->rangeStart, startTime, 0, max) : findSegment(startTime, 0, max);
        max = kept ? findSegmentFrom(kept->rangeEnd, endTime, min, max) : findSegment(endTime, min, max);
        // The range snaps to the keys at or before its ends, and time becomes a fraction of it.
        // With keys at 0, 0.25, 0.5 and 1, a range from 0.3 to 0.6 runs from 0.25 to 0.5, and time
        // 0.5 lands on 0.375.
        localTime = _points[min].time + (_points[max].time - _points[min].time) * time;
    }

    // Strictly inside the kept segment, the search below would find it
    // again: the range's ends are neither clamped to nor at the time.
    if (kept)
    {
        const int k = static_cast<int>(kept->current);
        // The bounds come first because kept may stem from another range; k < max also guarantees
        // that key k + 1 exists. Times exactly on a key are left to the code below.
        if (k >= min && k < max && _points[k].time < localTime && localTime < _points[k + 1].time)
        {
            const Point* from = &_points[k];
            interpolate(k, from, from + 1, (localTime - from->time) / (from[1].time - from->time), dst);
            return;
        }
    }

    const Point* first = &_points[min];
    const Point* last = &_points[max];
    // Without a blend, times outside the range hold the nearest end. This also keeps the divisions
    // by loopBlendTime below from being reached with 0.
    if (loopBlendTime == 0.0f)
        localTime = clamp(localTime, first->time, last->time);

    // Exact equality is meaningful because clamp returns the end time itself. Copying the key
    // gives its value without rounding and without interpolating a rotation.
    if (localTime == first->time)
    {
        std::memcpy(dst, first->value, _componentSize);
        if (kept)
            kept->current = static_cast<unsigned int>(min);
        return;
    }
    if (localTime == last->time)
    {
        std::memcpy(dst, last->value, _componentSize);
        if (kept)
            kept->current = static_cast<unsigned int>(max);
        return;
    }

    const Point* from;
    const Point* to;
    int index;
    float t;
    if (localTime > last->time)
    {
        // Past the range: blend from its last key back to its first.
        from = last;
        to = first;
        index = max;
        // With the last key at 1, a blend time of 0.25 and localTime 1.1, t is 0.4. Going further
        // past the range than loopBlendTime makes t exceed 1. The last key's type shapes the
        // blend, as interpolate takes the type from the key it starts at.
        t = (localTime - last->time) / loopBlendTime;
    }
    else if (localTime < first->time)
    {
        // The mirror case before the range, going from the first key towards the last: with the
        // first key at 0, localTime -0.05 and blend time 0.25, t is 0.2.
        from = first;
        to = last;
        index = min;
        t = (first->time - localTime) / loopBlendTime;
    }
    else
    {
        index = findSegment(localTime, min, max);
        from = &_points[index];
        // The search can end on max when keys are out of order. Using the same key for both ends
        // avoids leaving the range, and interpolateRange then copies its components because the
        // ends are equal.
        to = index == max ? from : from + 1;
        t = (localTime - from->time) / (to->time - from->time);
    }
    if (kept)
        kept->current = static_cast<unsigned int>(index);

    interpolate(index, from, to, t, dst);
}

void Curve::setQuaternionOffset(unsigned int offset)
{
    // The count is tested first so that the unsigned subtraction cannot wrap. Seven components
    // allow offsets 0 to 3; a refused offset leaves the earlier setting alone.
    if (_componentCount < 4 || offset > _componentCount - 4)
    {
        GP_WARN("Quaternion offset %u does not fit a value of %u components (needs offset + 4 <= components).",
                offset, _componentCount);
        return;
    }
    // A null pointer stands for "no quaternion", which offset 0 could not express. Once set, the
    // same allocation is reused until the destructor frees it.
    if (!_quaternionOffset)
        _quaternionOffset = new unsigned int(offset);
    else
        *_quaternionOffset = offset;
}

float Curve::lerp(float t, float from, float to)
{
    // t is not limited, so an eased t below 0 or above 1 goes beyond the two values, as the
    // overshoot types need.
    return from + (to - from) * t;
}

int Curve::interpolationTypeFromName(const char* name)
{
    if (!name)
        return -1;
    // The match is exact, including case. The result is the enumerator's value, with -1 for an
    // unknown name.
    for (int i = 0; i < INTERPOLATION_TYPE_COUNT; ++i)
    {
        if (std::strcmp(name, INTERPOLATION_NAMES[i]) == 0)
            return i;
    }
    return -1;
}

int Curve::findSegment(float time, int lo, int hi) const
{
    // Signed bounds: hi may step below lo (even below 0) before the loop ends.
    const int first = lo;
    // lo and hi move during the search, so the original bounds are saved for the final clamp.
    const int last = hi;
    const int lastPoint = static_cast<int>(_pointCount) - 1;
    while (lo <= hi)
    {
        // Looks for the key at or before the time whose successor is later. With keys at 0, 0.25,
        // 0.5 and 1 and time 0.6, mid is 1 first, then lo becomes 2 and key 2 fits. When two keys
        // share a time, the search moves on to the later one, making a jump there.
        const int mid = lo + (hi - lo) / 2;
        // The last key has no successor: a time at or past it moves lo beyond hi.
        if (_points[mid].time <= time && mid < lastPoint && time < _points[mid + 1].time)
            return mid;
        if (time < _points[mid].time)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    // Only a time before the first key or keys out of order (a script may set them so) land outside the range.
    return hi < first ? first : (hi > last ? last : hi);
}

int Curve::findSegmentFrom(unsigned int& kept, float time, int lo, int hi) const
{
    // What findSegment would return when the kept segment holds the time.
    const int k = static_cast<int>(kept);
    // The last key is excluded because it has no successor to compare with. The test is the one
    // findSegment applies to a match, so with keys in order both give the same index.
    if (k >= lo && k <= hi && k < static_cast<int>(_pointCount) - 1 && _points[k].time <= time &&
        time < _points[k + 1].time)
        return k;
    const int found = findSegment(time, lo, hi);
    kept = static_cast<unsigned int>(found);
    return found;
}

void Curve::interpolate(int index, const Point* from, const Point* to, float t, float* dst) const
{
    // The key a segment starts at decides its type. The steps below reduce the type to one that
    // interpolateRange and quaternionParameter handle, so both work from the same t.
    int type = from->type;
    if (type == STEP)
    {
        // Holds the whole value, quaternion included, until the next key is reached.
        std::memcpy(dst, from->value, _componentSize);
        return;
    }
    if (type < 0 || type > BOUNCE_OUT_IN)
    {
        // setPoint and setTangent store whatever type they are given, so a number outside the list
        // is treated as linear here.
        type = LINEAR;
    }
    else if (type >= QUADRATIC_IN)
    {
        // Relies on the easing types lying together from QUADRATIC_IN to BOUNCE_OUT_IN. Easing
        // only reshapes t; what remains is a linear step.
        t = ease(type, t);
        type = LINEAR;
    }

    if (!_quaternionOffset)
    {
        interpolateRange(type, index, from, to, t, 0, _componentCount, dst);
        return;
    }

    // The value is handled in three parts: components before the quaternion, its four, and the
    // rest. With 10 components and offset 3, those are 0 to 2, 3 to 6 and 7 to 9, and either outer
    // part may be empty.
    const unsigned int q = *_quaternionOffset;
    interpolateRange(type, index, from, to, t, 0, q, dst);

    const float s = quaternionParameter(type, index, from, to, t);
    const float* a = from->value + q;
    const float* b = to->value + q;
    if (s >= 0.0f)
        Quaternion::slerp(a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3], s, dst + q, dst + q + 1, dst + q + 2, dst + q + 3);
    else
        Quaternion::slerp(b[0], b[1], b[2], b[3], a[0], a[1], a[2], a[3], s, dst + q, dst + q + 1, dst + q + 2, dst + q + 3);

    interpolateRange(type, index, from, to, t, q + 4, _componentCount, dst);
}

void Curve::interpolateRange(int type, int index, const Point* from, const Point* to, float t,
                             unsigned int begin, unsigned int end, float* dst) const
{
    const float* f = from->value;
    const float* v = to->value;
    const int lastPoint = static_cast<int>(_pointCount) - 1;

    switch (type)
    {
    case BEZIER:
    {
        // The tangents act as control values here, not slopes. With values 0 and 10, fOut 0 and
        // tIn 10, t = 0.25 gives 10 * 0.140625 + 10 * 0.015625 = 1.5625.
        const float* fOut = from->outValue;
        const float* tIn = to->inValue;
        const float u = 1.0f - t;
        const float b0 = u * u * u;
        const float b1 = 3.0f * t * u * u;
        const float b2 = 3.0f * t * t * u;
        const float b3 = t * t * t;
        // A component equal at both keys is copied unchanged, so its tangents or neighbours do not
        // bend it. The other types here do the same.
        for (unsigned int i = begin; i < end; ++i)
            dst[i] = f[i] == v[i] ? f[i] : f[i] * b0 + fOut[i] * b1 + tIn[i] * b2 + v[i] * b3;
        break;
    }
    case BSPLINE:
    {
        // At the ends of the curve a missing neighbour is replaced by the nearer key of the
        // segment. The second test for p3 covers a loop blend that starts at the last key, where
        // index + 2 would be past the array.
        const float* p0 = index > 0 ? _points[index - 1].value : f;
        const float* p3 = (index == lastPoint - 1 || index + 2 > lastPoint) ? v : _points[index + 2].value;
        const float t2 = t * t;
        const float t3 = t2 * t;
        const float u = 1.0f - t;
        // The weights blend four keys and do not pass through them: at t = 0 they are 1/6, 4/6,
        // 1/6 and 0, so p0 = 0, f = 0 and v = 6 give 1, not 0.
        const float b0 = u * u * u / 6.0f;
        const float b1 = (3.0f * t3 - 6.0f * t2 + 4.0f) / 6.0f;
        const float b2 = (-3.0f * t3 + 3.0f * t2 + 3.0f * t + 1.0f) / 6.0f;
        const float b3 = t3 / 6.0f;
        for (unsigned int i = begin; i < end; ++i)
            dst[i] = f[i] == v[i] ? f[i] : p0[i] * b0 + f[i] * b1 + v[i] * b2 + p3[i] * b3;
        break;
    }
    case FLAT:
    case HERMITE:
    case SMOOTH:
    {
        const HermiteBasis basis(t);
        const float h00 = basis.h00, h01 = basis.h01, h10 = basis.h10, h11 = basis.h11;
        if (type == FLAT)
        {
            // Leaving out the tangent terms makes both slopes zero, so the value leaves and
            // arrives at rest: from 0 to 10, t = 0.25 gives 1.5625.
            for (unsigned int i = begin; i < end; ++i)
                dst[i] = f[i] == v[i] ? f[i] : f[i] * h00 + v[i] * h01;
        }
        else if (type == HERMITE)
        {
            // The tangents are slopes per whole segment, since t runs from 0 to 1 whatever the
            // time between the keys.
            const float* fOut = from->outValue;
            const float* tIn = to->inValue;
            for (unsigned int i = begin; i < end; ++i)
                dst[i] = f[i] == v[i] ? f[i] : f[i] * h00 + v[i] * h01 + fOut[i] * h10 + tIn[i] * h11;
        }
        else
        {
            // Automatic tangents from the neighbouring keys, scaled by the time spacing.
            const Point* prev = index > 0 ? &_points[index - 1] : nullptr;
            // Taken from the pointer because in a loop blend the target is not the key after
            // index.
            const int toIndex = static_cast<int>(to - _points);
            const Point* next = (index == lastPoint - 1 || toIndex >= lastPoint) ? nullptr : &_points[toIndex + 1];
            // Scales the change across two segments down to this one's start. With prev at 0, from
            // at 0.25 and to at 1, inScale is 0.25, so a rise of 8 from prev to to becomes a slope
            // of 2.
            const float inScale = prev ? (from->time - prev->time) / (to->time - prev->time) : 0.0f;
            const float outScale = next ? (to->time - from->time) / (next->time - from->time) : 0.0f;
            for (unsigned int i = begin; i < end; ++i)
            {
                if (f[i] == v[i])
                {
                    dst[i] = f[i];
                    continue;
                }
                // Without a neighbour the slope falls back to that of a straight line between the
                // two keys.
                const float m0 = prev ? (v[i] - prev->value[i]) * inScale : v[i] - f[i];
                const float m1 = next ? (next->value[i] - f[i]) * outScale : v[i] - f[i];
                dst[i] = f[i] * h00 + v[i] * h01 + m0 * h10 + m1 * h11;
            }
        }
        break;
    }
    default:
        // Takes LINEAR and the easing types, whose t interpolate has already reshaped.
        for (unsigned int i = begin; i < end; ++i)
            dst[i] = f[i] == v[i] ? f[i] : lerp(t, f[i], v[i]);
        break;
    }
}

float Curve::quaternionParameter(int type, int index, const Point* from, const Point* to, float t) const
{
    const unsigned int q = *_quaternionOffset;
    const int lastPoint = static_cast<int>(_pointCount) - 1;
    const float t2 = t * t;
    const float t3 = t2 * t;
    const HermiteBasis basis(t);
    const float h00 = basis.h00, h01 = basis.h01, h10 = basis.h10, h11 = basis.h11;

    // The shaped types run their formula on the key times, giving a time along
    // the segment...
    float s;
    switch (type)
    {
    case BEZIER:
    {
        const float u = 1.0f - t;
        // One number has to steer the whole rotation, so only the first of the quaternion's four
        // tangent slots is read, and it is taken as a time.
        s = from->time * u * u * u + from->outValue[q] * 3.0f * t * u * u + to->inValue[q] * 3.0f * t2 * u + to->time * t3;
        break;
    }
    case FLAT:
        s = from->time * h00 + to->time * h01;
        break;
    case HERMITE:
        s = from->time * h00 + to->time * h01 + from->outValue[q] * h10 + to->inValue[q] * h11;
        break;
    case SMOOTH:
    {
        const Point* prev = index > 0 ? &_points[index - 1] : nullptr;
        const int toIndex = static_cast<int>(to - _points);
        const Point* next = (index == lastPoint - 1 || toIndex >= lastPoint) ? nullptr : &_points[toIndex + 1];
        // The product cancels down to the length of the previous segment, and the one for m1 to
        // the length of this one.
        const float m0 = prev ? (to->time - prev->time) * ((from->time - prev->time) / (to->time - prev->time))
                              : to->time - from->time;
        const float m1 = next ? (next->time - from->time) * ((to->time - from->time) / (next->time - from->time))
                              : to->time - from->time;
        s = from->time * h00 + to->time * h01 + m0 * h10 + m1 * h11;
        break;
    }
    default:
        // For linear and eased segments t is already the fraction slerp takes, so the conversion
        // below is skipped.
        return t;
    }

    // ...which slerp needs as a fraction of the segment. For keys at 0 and 1 this
    // changes nothing; elsewhere it keeps a rotation continuous across interior
    // keys and makes a loop blend run from the last key to the first.
    const float span = to->time - from->time;
    // Keys at 0.25 and 0.75 with FLAT and t = 0.25 give s = 0.328125, which becomes 0.078125 / 0.5
    // = 0.15625. In a loop blend from the last key to the first, span is negative and the quotient
    // still starts at 0. Keys sharing one time would divide by zero, so s is left as it is.
    if (span != 0.0f)
        s = (s - from->time) / span;
    return s;
}

}
