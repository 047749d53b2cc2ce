#ifndef GAMEPLAY_CURVE_H_
#define GAMEPLAY_CURVE_H_

#include "core/Ref.h"

namespace gameplay
{

/**
 * A keyed curve over normalised time 0 to 1: a fixed number of key points, each
 * holding a value of a fixed number of float components, an in- and an
 * out-tangent and the interpolation type of the segment that starts there.
 *
 * Animation channels keep their key frames in curves. A span of four
 * components may be declared a rotation quaternion (setQuaternionOffset); it
 * is then interpolated spherically instead of component by component.
 *
 * The setters and evaluate() check what they are given (scripts reach them):
 * a point out of range, a time outside 0 to 1 or an end point moved, a
 * missing destination or a range out of order logs an error and changes
 * nothing; nothing outside the curve's own arrays or the caller's
 * destination is ever touched.
 */
class Curve : public Ref
{
public:
    /**
     * Interpolation types. The fixed int base lets a value read from a file
     * (-1 for an unknown name) be stored; types past BOUNCE_OUT_IN interpolate
     * linearly.
     */
    enum InterpolationType : int
    {
        BEZIER,
        BSPLINE,
        FLAT,
        HERMITE,
        LINEAR,
        SMOOTH,
        STEP,
        QUADRATIC_IN, QUADRATIC_OUT, QUADRATIC_IN_OUT, QUADRATIC_OUT_IN,
        CUBIC_IN, CUBIC_OUT, CUBIC_IN_OUT, CUBIC_OUT_IN,
        QUARTIC_IN, QUARTIC_OUT, QUARTIC_IN_OUT, QUARTIC_OUT_IN,
        QUINTIC_IN, QUINTIC_OUT, QUINTIC_IN_OUT, QUINTIC_OUT_IN,
        SINE_IN, SINE_OUT, SINE_IN_OUT, SINE_OUT_IN,
        EXPONENTIAL_IN, EXPONENTIAL_OUT, EXPONENTIAL_IN_OUT, EXPONENTIAL_OUT_IN,
        CIRCULAR_IN, CIRCULAR_OUT, CIRCULAR_IN_OUT, CIRCULAR_OUT_IN,
        ELASTIC_IN, ELASTIC_OUT, ELASTIC_IN_OUT, ELASTIC_OUT_IN,
        OVERSHOOT_IN, OVERSHOOT_OUT, OVERSHOOT_IN_OUT, OVERSHOOT_OUT_IN,
        BOUNCE_IN, BOUNCE_OUT, BOUNCE_IN_OUT, BOUNCE_OUT_IN
    };

    /**
     * A new curve with one reference. Every key time is 0 except the last
     * one's, 1; every type is LINEAR; values and tangents start at 0.
     * No point, or more than 2^26 floats of values and tangents, logs an
     * error and gives null.
     */
    static Curve* create(unsigned int pointCount, unsigned int componentCount);

    unsigned int getPointCount() const;

    unsigned int getComponentCount() const;

    float getStartTime() const;

    float getEndTime() const;

    /** setPoint without tangents. */
    void setPoint(unsigned int index, float time, float* value, InterpolationType type);

    /**
     * Sets a key's time and type and copies each of value, inValue and outValue
     * that is not null (component count floats each). index must be below the
     * point count and time in [0, 1]; with more than one point the first key
     * takes time 0 and the last time 1. Otherwise logs an error and changes
     * nothing.
     */
    void setPoint(unsigned int index, float time, float* value, InterpolationType type, float* inValue, float* outValue);

    /** Sets a key's type and copies each non-null tangent; an index out of range logs an error. */
    void setTangent(unsigned int index, InterpolationType type, float* inValue, float* outValue);

    /** Evaluates over the whole curve, without loop blending. */
    void evaluate(float time, float* dst) const;

    /**
     * Writes the value at time to dst (component count floats). startTime and
     * endTime pick a sub-range between key points (a time between two keys
     * falls back to the key before it); time 0 to 1 runs over that range.
     * With loopBlendTime 0 time is clamped to the range; otherwise a time past
     * the range blends from its last key back to its first over loopBlendTime.
     * A null dst, a range outside 0 to 1 or out of order, or a negative
     * loopBlendTime logs an error and writes nothing.
     */
    void evaluate(float time, float startTime, float endTime, float loopBlendTime, float* dst) const;

    /**
     * Declares components offset to offset + 3 a quaternion (x, y, z, w).
     * Warns and changes nothing when the span does not fit in the value.
     */
    void setQuaternionOffset(unsigned int offset);

    /** from + (to - from) * t. */
    static float lerp(float t, float from, float to);

    /** The type whose name matches exactly (case-sensitive), or -1. */
    static int interpolationTypeFromName(const char* name);

private:
    // Clips evaluate from the segments they used last, and ask for their keys ahead.
    friend class AnimationClip;
    friend struct CurveAccess;

    struct Point
    {
        float time;
        float* value;
        float* inValue;
        float* outValue;
        InterpolationType type;
    };

    Curve(unsigned int pointCount, unsigned int componentCount);

    ~Curve() override;

    Curve(const Curve&) = delete;
    Curve& operator=(const Curve&) = delete;

    // What a caller that evaluates the curve again and again keeps between
    // calls: the segments (each the index of its first point) that held the
    // range's start, its end and the time asked for last. Times change
    // little from one call to the next, so each is tried before a search.
    struct Segments
    {
        unsigned int rangeStart = 0;
        unsigned int rangeEnd = 0;
        unsigned int current = 0;
    };

    /**
     * evaluate() from the segments kept, which it leaves at the ones it used:
     * the same value, found without a search while the times stay in their
     * segments. Any values of kept are safe.
     */
    void evaluateFrom(Segments& kept, float time, float startTime, float endTime, float loopBlendTime,
                      float* dst) const;

    /** Both evaluations: without kept segments it searches every time. */
    void evaluateNear(Segments* kept, float time, float startTime, float endTime, float loopBlendTime,
                      float* dst) const;

    /** findSegment() that tries kept first and leaves there the segment found. */
    int findSegmentFrom(unsigned int& kept, float time, int lo, int hi) const;

    /** Whether index names a point; logs an error as caller when not. */
    bool hasPoint(const char* caller, unsigned int index) const;

    int findSegment(float time, int lo, int hi) const;

    void interpolate(int index, const Point* from, const Point* to, float t, float* dst) const;

    void interpolateRange(int type, int index, const Point* from, const Point* to, float t,
                          unsigned int begin, unsigned int end, float* dst) const;

    float quaternionParameter(int type, int index, const Point* from, const Point* to, float t) const;

    unsigned int _pointCount;
    unsigned int _componentCount;
    unsigned int _componentSize;
    unsigned int* _quaternionOffset;
    Point* _points;
    float* _storage;
};

}

#endif
