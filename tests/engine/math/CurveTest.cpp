/*
 * Checks keyframe curves: layout, exact end keys, the interpolation types, sub-ranges with loop
 * blends, quaternion spans, and the errors logged for bad input. Tests build curves with
 * Curve::create() or makeCurve(), sample them directly or through evaluate1() and eased(), and
 * compare with values worked out separately. Tests that read warnings use the CurveTest fixture,
 * whose log text is shared and cleared before each one; tests that read errors use LogCapture. The
 * last test makes random cases from seeds, evaluates each call both plainly and from kept
 * segments, and shrinks the first case where the two disagree.
 */
#include "math/Curve.h"
#include "core/Logger.h"
#include "math/Quaternion.h"
#include "math/Vector3.h"

#include "LogCapture.h"
#include "RandomSeeds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <vector>

using gameplay::Curve;
using gameplay::Logger;
using gameplay::Quaternion;
using gameplay::Vector3;
using gameplay::test::LogCapture;

namespace
{

// Gives back the one reference that Curve::create() hands out, instead of deleting the curve.
// unique_ptr does not call it for a null pointer, so a null from create() needs no check here.
struct ReleaseCurve
{
    void operator()(Curve* curve) const { curve->release(); }
};
using CurvePtr = std::unique_ptr<Curve, ReleaseCurve>;

}

namespace gameplay
{

// The evaluation from kept segments, which clips make.
struct CurveAccess
{
    using Segments = Curve::Segments;

    // The segments kept between calls live with the caller in kept, not in the const curve, so a
    // caller passes the same object again for each call of a run.
    static void evaluateFrom(const Curve& curve, Segments& kept, float time, float start, float end, float loopBlend,
                             float* dst)
    {
        curve.evaluateFrom(kept, time, start, end, loopBlend, dst);
    }
};

}

using gameplay::CurveAccess;

namespace
{

// Loops over the types run from -1, the unknown type, up to this bound. TypesAndNamesMatch ties it
// to BOUNCE_OUT_IN, the highest type.
const int TYPE_COUNT = 47;

// Does no range check, so that tests can hand a curve -1 or 47, which are no types.
Curve::InterpolationType typeAt(int value)
{
    return static_cast<Curve::InterpolationType>(value);
}

// A curve of the given key times and values (values key after key), all of one type.
CurvePtr makeCurve(const std::vector<float>& times, const std::vector<float>& values, Curve::InterpolationType type)
{
    // times must not be empty, and values must hold the same number of components for each key: 12
    // values over 2 keys make 6 components.
    const unsigned int components = static_cast<unsigned int>(values.size() / times.size());
    CurvePtr curve(Curve::create(static_cast<unsigned int>(times.size()), components));
    // Callers pass temporary vectors and evaluate after these are gone, so the curve has to hold
    // its own copies. The cast is there because setPoint() takes a plain float*.
    for (unsigned int i = 0; i < times.size(); ++i)
        curve->setPoint(i, times[i], const_cast<float*>(&values[i * components]), type);
    return curve;
}

float evaluate1(const Curve& curve, float time)
{
    // Room for one float: a curve with more components would write past it.
    float value = 0;
    curve.evaluate(time, &value);
    return value;
}

// The easing of type at t, read through a curve from 0 to 1. Exact 0 and 1
// would hit the end keys, so they come from a segment starting at an interior
// key and from the loop blend.
float eased(Curve::InterpolationType type, float t)
{
    // Time 0.5 is both an inner key and t = 0 of the segment from 0 to 1, so the easing itself is
    // worked out there.
    if (t == 0.0f)
        return evaluate1(*makeCurve({0, 0.5f, 1}, {7, 0, 1}, type), 0.5f);
    float value = 0;
    if (t == 1.0f)
    {
        // Half a unit past the end with a loop blend of 0.5 is the very end of the blend, t = 1.
        // The blend runs from the last key, 0, to the first, 1, so the value read is the eased t.
        makeCurve({0, 1}, {1, 0}, type)->evaluate(1.5f, 0, 1, 0.5f, &value);
        return value;
    }
    return evaluate1(*makeCurve({0, 1}, {0, 1}, type), t);
}

// Stricter than ==, as it also tells 0 from -0.
bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

// Captures the warning level while the fixture lives.
class CurveTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The text is static and outlives a test, so what an earlier one logged has to go first.
        log().clear();
        Logger::set(Logger::LEVEL_WARN, &capture);
    }

    // Without this, capture() would stay installed and later tests would write their warnings into
    // log().
    void TearDown() override { Logger::set(Logger::LEVEL_WARN, (Logger::LogFunction)nullptr); }

    static std::string& log()
    {
        static std::string text;
        return text;
    }

    // Static because Logger is given a plain function pointer; for the same reason the text lives
    // in log() rather than in a member.
    static void capture(Logger::Level, const char* message) { log() += message; }
};

TEST(CurveNames, TypesAndNamesMatch)
{
    struct Case
    {
        const char* name;
        int value;
    };
    // Names match as a whole and by case: lower case, a trailing blank or a family without its
    // variant give -1.
    const Case cases[] = {
        {"BEZIER", 0},          {"BSPLINE", 1},         {"FLAT", 2},           {"HERMITE", 3},
        {"LINEAR", 4},          {"SMOOTH", 5},          {"STEP", 6},           {"QUADRATIC_IN", 7},
        {"CUBIC_OUT", 12},      {"SINE_IN_OUT", 25},    {"EXPONENTIAL_OUT_IN", 30}, {"ELASTIC_IN", 35},
        {"OVERSHOOT_IN_OUT", 41}, {"BOUNCE_OUT_IN", 46},
        {"linear", -1},         {"LINEAR ", -1},        {"", -1},              {"BOUNCE", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value, Curve::interpolationTypeFromName(c.name)) << c.name;
    EXPECT_EQ(-1, Curve::interpolationTypeFromName(nullptr));

    // The numbers matter as well as the names: CurveEasing::family() counts on four variants per
    // family from 7 on, so CUBIC_OUT is 7 + 4 + 1 = 12.
    EXPECT_EQ(12, Curve::CUBIC_OUT);
    EXPECT_EQ(35, Curve::ELASTIC_IN);
    EXPECT_EQ(TYPE_COUNT - 1, Curve::BOUNCE_OUT_IN);
}

TEST(CurveBasics, NewCurveLayout)
{
    CurvePtr curve(Curve::create(3, 2));
    EXPECT_EQ(1u, curve->getRefCount());
    EXPECT_EQ(3u, curve->getPointCount());
    EXPECT_EQ(2u, curve->getComponentCount());
    EXPECT_EQ(0, curve->getStartTime());
    EXPECT_EQ(1, curve->getEndTime());

    // Values start zeroed and every type is linear.
    float value[2] = {5, 5};
    // The buffer starts at 5, so the zeros show that evaluate() wrote both components.
    curve->evaluate(0.5f, value);
    EXPECT_EQ(0, value[0]);
    EXPECT_EQ(0, value[1]);

    EXPECT_EQ(6.0f, Curve::lerp(0.25f, 4, 12));
}

TEST(CurveBasics, OnePointCurveIsConstant)
{
    CurvePtr curve(Curve::create(1, 2));
    float key[2] = {3, -4};
    // The sole point may sit at 0.5; the rule that the first point is at 0 and the last at 1 does
    // not hold for it. With no second key there is no segment, so the type, the range and the loop
    // blend have no effect.
    curve->setPoint(0, 0.5f, key, Curve::BOUNCE_IN);
    for (float time : {-1.0f, 0.0f, 0.3f, 1.0f, 2.0f})
    {
        for (float loop : {0.0f, 0.5f})
        {
            float value[2] = {0, 0};
            curve->evaluate(time, 0.2f, 0.7f, loop, value);
            EXPECT_EQ(3, value[0]);
            EXPECT_EQ(-4, value[1]);
        }
    }
}

TEST(CurveBasics, EndKeysComeBackBitForBit)
{
    // Awkward values that any arithmetic would disturb.
    const float first[3] = {0.1f, 1e-8f, -123.456f};
    const float last[3] = {0.7f, 3.3333333f, 1e30f};
    const float middle[3] = {-2, 2, 0};
    float tangent[3] = {9, -9, 0.5f};
    for (int type = -1; type < TYPE_COUNT; ++type)
    {
        SCOPED_TRACE(type);
        CurvePtr curve(Curve::create(3, 3));
        curve->setPoint(0, 0, const_cast<float*>(first), typeAt(type), tangent, tangent);
        curve->setPoint(1, 0.4f, const_cast<float*>(middle), typeAt(type), tangent, tangent);
        curve->setPoint(2, 1, const_cast<float*>(last), typeAt(type), tangent, tangent);
        float value[3];
        // At 0 and 1 the stored floats must come back untouched for every type, even BSPLINE,
        // which does not pass through its inner keys.
        curve->evaluate(0, value);
        EXPECT_EQ(0, std::memcmp(first, value, sizeof(value)));
        curve->evaluate(1, value);
        EXPECT_EQ(0, std::memcmp(last, value, sizeof(value)));
    }
}

TEST(CurveBasics, EqualComponentsAreCopiedExactly)
{
    const float a[3] = {0, 0.1f, 1};
    const float b[3] = {4, 0.1f, -1};
    // The tangents of the middle component, 7 and -3, would bend a HERMITE or BEZIER curve away
    // from 0.1. The value must still be 0.1 to the bit: a component that is equal at both keys is
    // taken as constant.
    float in[3] = {5, 7, 5};
    float out[3] = {-5, -3, -5};
    for (int type = -1; type < TYPE_COUNT; ++type)
    {
        SCOPED_TRACE(type);
        CurvePtr curve(Curve::create(2, 3));
        curve->setPoint(0, 0, const_cast<float*>(a), typeAt(type), in, out);
        curve->setPoint(1, 1, const_cast<float*>(b), typeAt(type), in, out);
        for (float time : {0.1f, 0.37f, 0.5f, 0.99f})
        {
            float value[3];
            curve->evaluate(time, value);
            EXPECT_TRUE(sameBits(0.1f, value[1])) << "at " << time << ": " << value[1];
        }
    }
}

TEST(CurveInterpolation, LinearAndStepOverUnevenKeys)
{
    const std::vector<float> times = {0, 0.1f, 0.25f, 0.7f, 0.75f, 1};
    const std::vector<float> values = {0, 10, -5, 40, 41, 0};
    CurvePtr linear = makeCurve(times, values, Curve::LINEAR);
    CurvePtr step = makeCurve(times, values, Curve::STEP);
    for (int i = 0; i <= 1000; ++i)
    {
        const float time = i / 1000.0f;
        // Finds the segment by hand: the last key at or before time, but no later than the next to
        // last, so time 1 stays in the final segment. At 0.3 that is the key at 0.25, f is 0.05 /
        // 0.45 and the value is -5 + 45 / 9 = 0.
        size_t k = 0;
        while (k + 2 < times.size() && time >= times[k + 1])
            ++k;
        const double f = (time - times[k]) / (times[k + 1] - times[k]);
        EXPECT_NEAR(values[k] + (values[k + 1] - values[k]) * f, evaluate1(*linear, time), 1e-4) << time;
        // STEP holds the left key until the next one; at time 1 itself the last key's 0 takes over
        // from 41.
        const float held = time == 1.0f ? values.back() : values[k];
        EXPECT_EQ(held, evaluate1(*step, time)) << time;
    }
}

TEST(CurveInterpolation, UnknownTypeInterpolatesLinearly)
{
    // The unknown name gives -1, and 47 is one past the last type. Both have to fall back to
    // linear: 2 + 2 x 0.25 = 2.5 and 2 + 2 x 0.75 = 3.5.
    const auto unknown = typeAt(Curve::interpolationTypeFromName("WOBBLE"));
    CurvePtr curve = makeCurve({0, 1}, {2, 4}, unknown);
    EXPECT_FLOAT_EQ(2.5f, evaluate1(*curve, 0.25f));
    CurvePtr beyond = makeCurve({0, 1}, {2, 4}, typeAt(47));
    EXPECT_FLOAT_EQ(3.5f, evaluate1(*beyond, 0.75f));
}

TEST(CurveInterpolation, BezierMatchesDeCasteljau)
{
    CurvePtr curve(Curve::create(2, 1));
    float p0 = 1, p1 = 5, p2 = -3, p3 = 2;
    // BEZIER tangents are control points, not slopes: the out tangent of one key and the in
    // tangent of the next are p1 and p2. The outer two belong to no segment and may be null.
    curve->setPoint(0, 0, &p0, Curve::BEZIER, nullptr, &p1);
    curve->setPoint(1, 1, &p3, Curve::BEZIER, &p2, nullptr);
    for (float t = 0.05f; t < 1; t += 0.05f)
    {
        auto mix = [t](double a, double b) { return a + (b - a) * t; };
        // Three rounds of mixing give the point. At t = 0.5 they yield 3, 1 and -0.5, then 2 and
        // 0.25, then 1.125.
        const double a = mix(p0, p1), b = mix(p1, p2), c = mix(p2, p3);
        EXPECT_NEAR(mix(mix(a, b), mix(b, c)), evaluate1(*curve, t), 1e-5) << t;
    }
}

TEST(CurveInterpolation, HermiteAndFlatFollowTheirTangents)
{
    float a = 1, b = 3, aOut = 4, bIn = -2;
    CurvePtr hermite(Curve::create(2, 1));
    hermite->setPoint(0, 0, &a, Curve::HERMITE, nullptr, &aOut);
    hermite->setPoint(1, 1, &b, Curve::HERMITE, &bIn, nullptr);
    CurvePtr flat = makeCurve({0, 1}, {1, 3}, Curve::FLAT);

    // Sampling 2h inside each end keeps t - h and t + h off the end keys, which are returned as
    // stored. The curve has bent a little by then: the flat one already has a slope of about 0.024
    // at 0.002, within the 0.05 allowed.
    const float h = 1e-3f;
    auto slope = [h](const Curve& c, float t) { return (evaluate1(c, t + h) - evaluate1(c, t - h)) / (2 * h); };
    EXPECT_NEAR(aOut, slope(*hermite, 2 * h), 0.05);
    EXPECT_NEAR(bIn, slope(*hermite, 1 - 2 * h), 0.05);
    EXPECT_NEAR(0, slope(*flat, 2 * h), 0.05);
    EXPECT_NEAR(0, slope(*flat, 1 - 2 * h), 0.05);
    EXPECT_FLOAT_EQ(2, evaluate1(*flat, 0.5f));
}

TEST(CurveInterpolation, SmoothIsContinuousInSlopeAcrossKeys)
{
    CurvePtr curve = makeCurve({0, 0.25f, 0.5f, 0.75f, 1}, {0, 4, 1, 7, 2}, Curve::SMOOTH);
    // One-sided second-order slopes on either side of each interior key.
    const float h = 1e-3f;
    auto f = [&curve](float t) { return evaluate1(*curve, t); };
    for (float key : {0.25f, 0.5f, 0.75f})
    {
        SCOPED_TRACE(key);
        // Three-point differences that stay on one side of the key, so that neither slope mixes
        // samples from both segments.
        const float left = (3 * f(key) - 4 * f(key - h) + f(key - 2 * h)) / (2 * h);
        const float right = (-3 * f(key) + 4 * f(key + h) - f(key + 2 * h)) / (2 * h);
        EXPECT_NEAR(left, right, 0.05f);
    }
    // With even spacing the automatic tangent is the slope between the two neighbours.
    EXPECT_NEAR((1 - 0) / 0.5f, (-3 * f(0.25f) + 4 * f(0.25f + h) - f(0.25f + 2 * h)) / (2 * h), 0.05f);
    // Neighbours 4 and 7, half a time unit apart, give 6.
    EXPECT_NEAR((7 - 4) / 0.5f, (-3 * f(0.5f) + 4 * f(0.5f + h) - f(0.5f + 2 * h)) / (2 * h), 0.05f);
}

TEST(CurveInterpolation, BsplineApproximatesInteriorKeysContinuously)
{
    CurvePtr curve = makeCurve({0, 0.25f, 0.5f, 0.75f, 1}, {0, 6, 0, 6, 0}, Curve::BSPLINE);
    const float h = 1e-4f;
    for (float key : {0.25f, 0.5f})
    {
        SCOPED_TRACE(key);
        // The curve passes through (previous + 4 key + next) / 6, not the key itself.
        const float weighted = key == 0.25f ? (0 + 24 + 0) / 6.0f : (6 + 0 + 6) / 6.0f;
        // At 0.25 the weights give (0 + 24 + 0) / 6 = 4, though the key is 6. The sample just
        // before the key gets a looser bound, as the curve has moved a little between the two.
        EXPECT_NEAR(weighted, evaluate1(*curve, key), 1e-4f);
        EXPECT_NEAR(weighted, evaluate1(*curve, key - h), 1e-2f);
    }
}

TEST(CurveRanges, SubRangesRunBetweenKeys)
{
    struct Case
    {
        const char* name;
        // time is a fraction of the range from start to end, while loopBlend is in the curve's own
        // time. In the sub-range case, 0.25 past the end of a range of length 0.5 is 0.125, half
        // of the 0.25 blend, so the value is half way from 10 back to 0.
        float time, start, end, loopBlend, expected;
    };
    // Keys at 0, 0.5 and 1 with values 0, 10 and 30.
    const Case cases[] = {
        {"start between keys falls back to the key at 0", 0, 0.25f, 1, 0, 0},
        {"half way over the whole curve", 0.5f, 0.25f, 1, 0, 10},
        {"second half, start", 0, 0.5f, 1, 0, 10},
        {"second half, middle", 0.5f, 0.5f, 1, 0, 20},
        {"second half, end", 1, 0.5f, 1, 0, 30},
        {"end between keys falls back too", 1, 0.25f, 0.75f, 0, 10},
        {"clamped past the range", 1.5f, 0, 0.5f, 0, 10},
        {"clamped before the range", -1, 0.5f, 1, 0, 10},
        {"loop blend half way back", 1.1f, 0, 1, 0.2f, 15},
        {"loop blend done", 1.2f, 0, 1, 0.2f, 0},
        {"loop blend in a sub-range", 1.25f, 0, 0.5f, 0.25f, 5},
        {"before the range with loop blend", -0.1f, 0, 1, 0.2f, 15},
    };
    // A time below the range blends as well: -0.1 is half of the 0.2 blend, and 15 is half way
    // between 0 and 30.
    CurvePtr curve = makeCurve({0, 0.5f, 1}, {0, 10, 30}, Curve::LINEAR);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        float value = -1;
        curve->evaluate(c.time, c.start, c.end, c.loopBlend, &value);
        EXPECT_NEAR(c.expected, value, 1e-5f);
    }
}

// Easing, read through curves from 0 to 1.
class CurveEasing : public testing::Test
{
protected:
    // Types from 7 on come in families of four, in the order of Variant: family(9, OUT_IN) is 7 +
    // 36 + 3 = 46, BOUNCE_OUT_IN. Reordering either enum would make the tests compare the wrong
    // curves.
    static Curve::InterpolationType family(int index, int variant) { return typeAt(7 + 4 * index + variant); }
    enum Variant
    {
        IN,
        OUT,
        IN_OUT,
        OUT_IN
    };
};

TEST_F(CurveEasing, EveryTypeRunsFromZeroToOneWithoutJumps)
{
    for (int type = Curve::QUADRATIC_IN; type <= Curve::BOUNCE_OUT_IN; ++type)
    {
        SCOPED_TRACE(type);
        CurvePtr curve = makeCurve({0, 1}, {0, 1}, typeAt(type));
        EXPECT_NEAR(0, eased(typeAt(type), 0), 1e-4f);
        EXPECT_NEAR(1, eased(typeAt(type), 1), 1e-4f);
        // ELASTIC_OUT_IN keeps u in its second half and so ends near 0.97 before
        // the exact 1 at t = 1; the last step is left out for it.
        const int steps = type == Curve::ELASTIC_OUT_IN ? 3999 : 4000;
        float previous = evaluate1(*curve, 0);
        for (int i = 1; i <= steps; ++i)
        {
            const float value = evaluate1(*curve, i / 4000.0f);
            // A bound of 0.03 over a step of 1/4000 allows a slope of 120, so steep easings pass
            // while a break of 0.03 or more between two branches does not.
            ASSERT_LT(std::fabs(value - previous), 0.03f) << "at " << i / 4000.0f;
            previous = value;
        }
    }
}

TEST_F(CurveEasing, ExactValuesAtTheEnds)
{
    // The formula e^(10 (t - 1)) leaves about 0.00005 at t = 0, so an exact 0 has to come from a
    // case of its own, and likewise the exact 1 of the mirrored OUT.
    EXPECT_EQ(0.0f, eased(Curve::EXPONENTIAL_IN, 0));
    EXPECT_EQ(1.0f, eased(Curve::EXPONENTIAL_OUT, 1));
    for (int type = Curve::ELASTIC_IN; type <= Curve::ELASTIC_OUT_IN; ++type)
    {
        EXPECT_EQ(0.0f, eased(typeAt(type), 0)) << type;
        EXPECT_EQ(1.0f, eased(typeAt(type), 1)) << type;
    }
}

TEST_F(CurveEasing, VariantsMirrorAndChainTheInCurve)
{
    // OUT mirrors IN; IN_OUT and OUT_IN chain two half-size copies. OVERSHOOT and
    // ELASTIC shape their halves with their own constants and are left out of the chain.
    for (int index = 0; index < 10; ++index)
    {
        SCOPED_TRACE(index);
        // Indexes 7 and 8 are the families that start at types 35 and 39.
        const bool chained = index != 7 && index != 8;
        for (int i = 1; i < 200; ++i)
        {
            const float t = i / 200.0f;
            // For the quadratic family at t = 0.25, OUT is 1 - 0.75 x 0.75 = 0.4375.
            EXPECT_NEAR(1 - eased(family(index, IN), 1 - t), eased(family(index, OUT), t), 2e-5f) << t;
            if (!chained)
                continue;
            // Each half runs its easing over the doubled t at half height: the quadratic IN_OUT at
            // 0.25 is 0.5 x IN(0.5) = 0.125. At t = 0.5 the second half begins with OUT at 0,
            // which eased() reads from its inner key.
            const float inOut = t < 0.5f ? 0.5f * eased(family(index, IN), 2 * t)
                                         : 0.5f + 0.5f * eased(family(index, OUT), 2 * t - 1);
            const float outIn = t < 0.5f ? 0.5f * eased(family(index, OUT), 2 * t)
                                         : 0.5f + 0.5f * eased(family(index, IN), 2 * t - 1);
            // EXPONENTIAL_OUT_IN is not pinned at its middle: e^-10 / 2 off the chain.
            EXPECT_NEAR(inOut, eased(family(index, IN_OUT), t), 3e-5f) << t;
            // Half of e^-10 is about 2.3e-5, which fits the 3e-5 allowed here but would not fit
            // the 2e-5 of the mirror check.
            EXPECT_NEAR(outIn, eased(family(index, OUT_IN), t), 3e-5f) << t;
        }
    }
}

TEST_F(CurveEasing, KnownShapes)
{
    struct Case
    {
        Curve::InterpolationType type;
        float t;
        double expected;
    };
    // OVERSHOOT_IN is t x t x ((s + 1) t - s) with s = 1.70158. Its slope is zero at t = 2s / (3
    // (s + 1)), about 0.42, and there it reaches -0.1. The last row comes to about 0.5017: its
    // sine runs over 3.083 periods, a twelfth past a whole one, and so is 0.5.
    const Case cases[] = {
        {Curve::QUADRATIC_IN, 0.5f, 0.25},
        {Curve::CUBIC_IN, 0.5f, 0.125},
        {Curve::QUARTIC_IN, 0.5f, 0.0625},
        {Curve::QUINTIC_IN, 0.5f, 0.03125},
        {Curve::SINE_IN, 0.5f, 1 - std::cos(M_PI / 4)},
        {Curve::EXPONENTIAL_IN, 0.5f, std::exp(-5.0)},
        {Curve::CIRCULAR_IN, 0.5f, 1 - std::sqrt(0.75)},
        {Curve::ELASTIC_OUT, 0.075f, 1},                 // on a zero of the oscillation
        {Curve::OVERSHOOT_IN, 1.70158f * 2 / 3 / 2.70158f, -0.1}, // the classic ten percent dip
        {Curve::BOUNCE_OUT, 4.0f / 11, 1},               // each bounce touches the top
        {Curve::BOUNCE_OUT, 8.0f / 11, 1},
        {Curve::BOUNCE_OUT, 10.0f / 11, 1},
        // The second half keeps u in the oscillation, not u - 2.
        {Curve::ELASTIC_OUT_IN, 0.75f, 0.5 * std::exp(-5.0) * std::sin((1.5 - 0.1125) * 2 * M_PI / 0.45) + 0.5},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.expected, eased(c.type, c.t), 1e-4) << c.type << " at " << c.t;
}

TEST_F(CurveEasing, BounceOutInBranchBoundaries)
{
    // Both sides of each boundary; the boundary itself belongs to the branch below it.
    auto a = [](float t) { return (15.8125f - 15.125f * t) * t - 3.625f; };
    // Neighbouring parabolas meet at about 0.5 at all three edges, 6/11, 7/11 and 9/11, so a
    // tolerance could not tell which branch was taken. Hence the comparison by bits below, which
    // holds only while these lines and the curve do their float operations in the same order.
    auto b = [](float t) { return (17.875f - 15.125f * t) * t - 4.75f; };
    auto c = [](float t) { return (22.0f - 15.125f * t) * t - 7.375f; };
    auto d = [](float t) { return (30.25f - 15.125f * t) * t - 14.125f; };
    const float edge1 = 0.54545456f, edge2 = 0.6363636f, edge3 = 0.8181818f;
    struct Case
    {
        float t;
        float expected;
    };
    // nextafter() steps to the adjoining float, the closest that a case can come to an edge.
    const Case cases[] = {
        {edge1, a(edge1)},
        {std::nextafter(edge1, 0.0f), a(std::nextafter(edge1, 0.0f))},
        {std::nextafter(edge1, 1.0f), b(std::nextafter(edge1, 1.0f))},
        {edge2, b(edge2)},
        {std::nextafter(edge2, 1.0f), c(std::nextafter(edge2, 1.0f))},
        {edge3, c(edge3)},
        {std::nextafter(edge3, 1.0f), d(std::nextafter(edge3, 1.0f))},
    };
    for (const Case& k : cases)
        EXPECT_TRUE(sameBits(k.expected, eased(Curve::BOUNCE_OUT_IN, k.t))) << k.t;
}

TEST_F(CurveTest, QuaternionSpanIsInterpolatedSpherically)
{
    const float s = std::sqrt(0.5f);
    // A scalar, a quaternion (identity to 90 degrees about z), a scalar.
    const std::vector<float> values = {0, 0, 0, 0, 1, 10, 2, 0, 0, s, s, 20};
    CurvePtr curve = makeCurve({0, 1}, values, Curve::LINEAR);
    // Components 1 to 4 become the quaternion's x, y, z and w; 0 and 5 go on being interpolated by
    // themselves.
    curve->setQuaternionOffset(1);
    EXPECT_EQ("", log());

    float value[6];
    curve->evaluate(0.5f, value);
    EXPECT_FLOAT_EQ(1, value[0]);
    EXPECT_FLOAT_EQ(15, value[5]);
    // Half way is 45 degrees: z = 0.3827 and w = 0.9239. Mixing the components one by one would
    // give 0.3536 and 0.8536, no longer of unit length.
    const Quaternion expected(Vector3(0, 0, 1), static_cast<float>(M_PI) / 4);
    EXPECT_NEAR(expected.x, value[1], 1e-5f);
    EXPECT_NEAR(expected.y, value[2], 1e-5f);
    EXPECT_NEAR(expected.z, value[3], 1e-5f);
    EXPECT_NEAR(expected.w, value[4], 1e-5f);
}

TEST_F(CurveTest, QuaternionOffsetThatDoesNotFitWarnsAndIsIgnored)
{
    struct Case
    {
        unsigned int components, offset;
        const char* message;
    };
    const Case cases[] = {
        {4, 1, "setQuaternionOffset -- Quaternion offset 1 does not fit a value of 4 components (needs offset + 4 <= components).\n"},
        {3, 0, "setQuaternionOffset -- Quaternion offset 0 does not fit a value of 3 components (needs offset + 4 <= components).\n"},
        {6, 3, "setQuaternionOffset -- Quaternion offset 3 does not fit a value of 6 components (needs offset + 4 <= components).\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.offset);
        log().clear();
        std::vector<float> values(2 * c.components, 0.0f);
        values[c.components + c.components - 1] = 2; // the last component runs 0 to 2
        CurvePtr curve = makeCurve({0, 1}, values, Curve::LINEAR);
        curve->setQuaternionOffset(c.offset);
        EXPECT_EQ(c.message, log());

        // Still interpolated one component at a time.
        std::vector<float> value(c.components + 1, 99.0f);
        // The buffer is one float longer than the curve's value and filled with 99, which shows a
        // write past the last component. The 1 expected next is the plain middle of 0 and 2.
        curve->evaluate(0.5f, value.data());
        EXPECT_EQ(1, value[c.components - 1]);
        EXPECT_EQ(0, value[0]);
        EXPECT_EQ(99, value[c.components]);
    }
}

TEST_F(CurveTest, ShapedQuaternionsStayContinuousAcrossKeysAndLoop)
{
    const float s = std::sqrt(0.5f);
    // Identity, 90 degrees and 180 degrees about z.
    const std::vector<float> values = {0, 0, 0, 1, 0, 0, s, s, 0, 0, 1, 0};
    // (BEZIER takes its quaternion control points from the tangents as given, so it is not checked here.)
    for (Curve::InterpolationType type : {Curve::FLAT, Curve::SMOOTH, Curve::HERMITE})
    {
        SCOPED_TRACE(type);
        const bool loops = type != Curve::SMOOTH; // its automatic tangents mean nothing across the wrap
        CurvePtr curve = makeCurve({0, 0.5f, 1}, values, type);
        curve->setQuaternionOffset(0);
        float before[4], after[4];
        // Comparing components rather than rotations also catches a flipped sign: -q is the same
        // rotation as q, but would be a jump here.
        curve->evaluate(0.5f - 1e-4f, before);
        curve->evaluate(0.5f + 1e-4f, after);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(values[4 + i], before[i], 1e-2f);
            EXPECT_NEAR(values[4 + i], after[i], 1e-2f);
        }

        if (!loops)
            continue;
        // A loop blend starts from the last key and ends on the first.
        float start[4], end[4];
        // 1.001 is a hundredth of the way into a blend of 0.1 and 1.099 is 99 hundredths, so the
        // values lie close to the last key and to the first.
        curve->evaluate(1.001f, 0, 1, 0.1f, start);
        curve->evaluate(1.099f, 0, 1, 0.1f, end);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(values[8 + i], start[i], 2e-2f);
            EXPECT_NEAR(values[i], end[i], 2e-2f);
        }
    }
}

// Scripts reach the setters and evaluate(): a broken precondition logs an
// error and changes nothing, in every build, and nothing outside the curve or
// the destination is touched.
TEST(CurvePreconditions, ABrokenPreconditionLogsAnErrorAndChangesNothing)
{
    // All cases share this curve, so the checks after the loop cover what the whole series did to
    // it.
    CurvePtr curve = makeCurve({0, 0.5f, 1}, {0, 10, 30}, Curve::LINEAR);
    float key = 50;
    float value[2] = {-1, 99};
    const struct
    {
        const char* what;
        // A plain function pointer, so the lambdas capture nothing and get the curve, the key and
        // the destination as arguments.
        void (*run)(Curve* curve, float* key, float* value);
        const char* error;
    } cases[] = {
        {"a point out of range", [](Curve* c, float* k, float*) { c->setPoint(3, 0.5f, k, Curve::STEP); },
         "setPoint -- Point 3 is out of range; the curve has 3 points."},
        {"a tangent out of range", [](Curve* c, float* k, float*) { c->setTangent(7, Curve::STEP, k, k); },
         "setTangent -- Point 7 is out of range; the curve has 3 points."},
        {"a time past 1", [](Curve* c, float* k, float*) { c->setPoint(1, 1.5f, k, Curve::STEP); },
         "setPoint -- Point 1 is given time 1.5; times lie from 0 to 1."},
        {"a time that is no number", [](Curve* c, float* k, float*) { c->setPoint(1, std::nanf(""), k, Curve::STEP); },
         "setPoint -- Point 1 is given time nan; times lie from 0 to 1."},
        {"the first point moved", [](Curve* c, float* k, float*) { c->setPoint(0, 0.25f, k, Curve::STEP); },
         "setPoint -- Point 0 is given time 0.25; the first point of a curve is at time 0 and the last at 1."},
        {"the last point moved", [](Curve* c, float* k, float*) { c->setPoint(2, 0.75f, k, Curve::STEP); },
         "setPoint -- Point 2 is given time 0.75; the first point of a curve is at time 0 and the last at 1."},
        {"no destination", [](Curve* c, float*, float*) { c->evaluate(0.5f, nullptr); },
         "evaluate -- A curve needs somewhere to write its value."},
        {"a range below 0", [](Curve* c, float*, float* v) { c->evaluate(0.5f, -1, 2, 0, v); },
         "evaluate -- Range -1 to 2 (loop blend 0) is not within 0 to 1, in order."},
        {"a start after the end", [](Curve* c, float*, float* v) { c->evaluate(0.5f, 0.8f, 0.2f, 0, v); },
         "evaluate -- Range 0.8 to 0.2 (loop blend 0) is not within 0 to 1, in order."},
        {"a negative loop blend", [](Curve* c, float*, float* v) { c->evaluate(2, 0, 1, -1, v); },
         "evaluate -- Range 0 to 1 (loop blend -1) is not within 0 to 1, in order."},
    };
    for (const auto& c : cases)
    {
        // A new capture for each case, so that errors() holds that case's messages alone; exactly
        // one is expected.
        LogCapture log;
        c.run(curve.get(), &key, value);
        EXPECT_EQ(std::vector<std::string>{c.error}, log.errors()) << c.what;
    }
    EXPECT_EQ(-1, value[0]);
    EXPECT_EQ(99, value[1]);
    EXPECT_EQ(0, curve->getStartTime());
    EXPECT_EQ(1, curve->getEndTime());
    // A middle point that had taken the key's 50, the STEP type or another time would change at
    // least one of these two values.
    EXPECT_FLOAT_EQ(10.0f, evaluate1(*curve, 0.5f));
    EXPECT_FLOAT_EQ(20.0f, evaluate1(*curve, 0.75f));
}

TEST(CurvePreconditions, ACurveNeedsPointsAndAFittingSize)
{
    LogCapture log;
    EXPECT_EQ(nullptr, Curve::create(0, 3));
    // 65536 x 65536 is 2^32, which wraps to 0 in 32 bits, so the size has to be checked in a way
    // that does not wrap. The next call has 0 components and so a product of 0, yet it is refused
    // for its number of points.
    EXPECT_EQ(nullptr, Curve::create(65536, 65536));
    EXPECT_EQ(nullptr, Curve::create(1u << 31, 0));
    EXPECT_EQ((std::vector<std::string>{"create -- A curve needs at least one point.",
                                        "create -- A curve of 65536 points of 65536 components is larger than "
                                        "67108864 floats.",
                                        "create -- A curve of 2147483648 points of 0 components is larger than "
                                        "67108864 floats."}),
              log.errors());
}

TEST(CurvePreconditions, KeysOutOfOrderNeverLeadOutsideTheCurve)
{
    // Inner keys before their predecessors send the segment search below the
    // range; an unsigned index would wrap around and read far outside the keys.
    CurvePtr backwards = makeCurve({0, 0.9f, 0.1f, 1}, {1, 2, 3, 4}, Curve::LINEAR);
    float value[2] = {0, 99};
    // The range starts at 0.5, among keys whose times run 0, 0.9, 0.1, 1. value[1] stands guard
    // behind the curve's one component.
    backwards->evaluate(0.05f, 0.5f, 1, 0, value);
    EXPECT_TRUE(std::isfinite(value[0]));
    EXPECT_EQ(99, value[1]);

    std::mt19937 random(1);
    std::uniform_real_distribution<float> unit(0, 1);
    for (int i = 0; i < 200; ++i)
    {
        CurvePtr shuffled = makeCurve({0, unit(random), unit(random), unit(random), 1}, {0, 1, 2, 3, 4}, Curve::SMOOTH);
        float range[2] = {unit(random), unit(random)};
        // evaluate() refuses a start after the end, so without the swap about half of the rounds
        // would evaluate nothing.
        if (range[0] > range[1])
            std::swap(range[0], range[1]);
        // Times from -0.25 to 1.25 reach past both ends of the range, into the clamp or the loop
        // blend. With shuffled keys no particular value is expected, so the guard alone is
        // checked.
        shuffled->evaluate(unit(random) * 1.5f - 0.25f, range[0], range[1], unit(random) * 0.2f, value);
        EXPECT_EQ(99, value[1]);
    }
}


// A curve and the calls made on it, for the check of evaluations from kept
// segments: made from a seed, shrunk by dropping calls, printed as a row.
struct KeptSegmentsCase
{
    struct Call
    {
        float time, start, end, loopBlend;
    };

    // Starts at 0 and, with more than one key, ends at 1, as setPoint() demands; shrink() keeps
    // both.
    std::vector<float> times;
    // times.size() x components each, key after key.
    std::vector<float> values, inValues, outValues;
    // From -1 to TYPE_COUNT, which takes in one unknown type at either end.
    std::vector<int> types;
    unsigned int components = 1;
    // -1 means that the curve has no quaternion.
    int quaternionOffset = -1;
    // What the caller kept before the first call: anything.
    unsigned int kept[3] = {0, 0, 0};
    std::vector<Call> calls;
    // Keys out of order: only memory safety is asked of them.
    bool ordered = true;

    // All draws come from one engine in a fixed order, so a seed makes the same case again with
    // the same standard library. Adding or moving a draw changes the cases that the seeds stand
    // for.
    explicit KeptSegmentsCase(unsigned int seed)
    {
        std::mt19937 random(seed);
        auto unit = [&random] { return std::uniform_real_distribution<float>(0, 1)(random); };
        auto chance = [&unit](float p) { return unit() < p; };
        // n must not be 0. Where it could be, the calls below first check the number of keys or
        // components.
        auto below = [&random](unsigned int n) { return static_cast<unsigned int>(random() % n); };

        // One key in about a twentieth of the cases, otherwise 2 to 12.
        const unsigned int keys = chance(0.05f) ? 1 : 2 + below(11);
        ordered = !chance(0.1f);
        times.push_back(0);
        for (unsigned int i = 1; i + 1 < keys; ++i)
            times.push_back(unit());
        if (keys > 1)
            times.push_back(1);
        if (ordered)
            std::sort(times.begin(), times.end());
        // Two keys may share a time, the first two and the last two too.
        if (keys > 2 && chance(0.3f))
        {
            // The end keys must stay at 0 and 1. In the last pair the earlier key therefore moves
            // to 1; in any other pair the later key takes the earlier one's time, so with i = 0
            // the second key goes to 0.
            const unsigned int i = below(keys - 1);
            if (i + 2 == keys)
                times[i] = times[i + 1];
            else
                times[i + 1] = times[i];
        }
        components = 1 + below(6);
        // The offset runs from 0 to components - 4, so that four floats fit behind it: with 6
        // components it is 0, 1 or 2.
        if (components >= 4 && chance(0.5f))
            quaternionOffset = static_cast<int>(below(components - 3));
        for (unsigned int i = 0; i < keys * components; ++i)
        {
            // About a tenth of the values are exactly 1, so neighbouring keys now and then agree
            // in a component, which evaluation then has to copy.
            values.push_back(chance(0.1f) ? 1.0f : unit() * 4 - 2);
            inValues.push_back(unit() * 4 - 2);
            outValues.push_back(unit() * 4 - 2);
        }
        for (unsigned int i = 0; i < keys; ++i)
            types.push_back(static_cast<int>(below(TYPE_COUNT + 2)) - 1);
        // Indexes up to keys + 1 lie in the curve or just past it, and about three in ten are any
        // number at all, since evaluateFrom() has to cope with whatever it is handed.
        for (unsigned int& segment : kept)
            segment = chance(0.3f) ? static_cast<unsigned int>(random()) : below(keys + 2);

        // Runs of frames over one range, now and then a jump or a new range;
        // times and range ends on keys now and then.
        auto timeOrKey = [&] { return chance(0.15f) ? times[below(keys)] : unit(); };
        // Declared outside the loop, so a range that is not drawn again carries over from the call
        // before, and the time mostly moves on from it by -0.02 to 0.08. That makes runs of nearby
        // times in which kept segments still apply.
        Call call = {unit(), 0, 1, 0};
        const unsigned int count = 1 + below(40);
        for (unsigned int i = 0; i < count; ++i)
        {
            if (i == 0 || chance(0.2f))
            {
                call.start = 0;
                call.end = 1;
                if (chance(0.6f))
                {
                    call.start = timeOrKey();
                    call.end = timeOrKey();
                    if (call.start > call.end)
                        std::swap(call.start, call.end);
                }
                call.loopBlend = chance(0.6f) ? 0.0f : unit() * 0.5f;
            }
            // A clip asks for the range's very start and end when it begins and ends.
            if (chance(0.1f))
                call.time = unit() * 1.6f - 0.3f;
            else if (chance(0.1f))
                call.time = timeOrKey();
            else if (chance(0.1f))
                call.time = chance(0.5f) ? 0.0f : 1.0f;
            else
                call.time += unit() * 0.1f - 0.02f;
            calls.push_back(call);
        }
    }

    CurvePtr curve() const
    {
        CurvePtr made(Curve::create(static_cast<unsigned int>(times.size()), components));
        for (unsigned int i = 0; i < times.size(); ++i)
        {
            const size_t at = static_cast<size_t>(i) * components;
            made->setPoint(i, times[i], const_cast<float*>(&values[at]), typeAt(types[i]),
                           const_cast<float*>(&inValues[at]), const_cast<float*>(&outValues[at]));
        }
        // Without this condition, -1 would turn into a huge unsigned offset and log a warning.
        if (quaternionOffset >= 0)
            made->setQuaternionOffset(static_cast<unsigned int>(quaternionOffset));
        return made;
    }

    // The first call whose value from kept segments differs from the plain
    // evaluation's, or which writes past the components; -1 when none does.
    int firstFailure() const
    {
        // Built anew each time, as shrink() asks again after taking out keys.
        CurvePtr made = curve();
        // Passed on from call to call: a wrong value may depend on what earlier calls left here,
        // so the calls have to run in order from the first.
        CurveAccess::Segments segments;
        segments.rangeStart = kept[0];
        segments.rangeEnd = kept[1];
        segments.current = kept[2];
        for (size_t i = 0; i < calls.size(); ++i)
        {
            const Call& c = calls[i];
            // Eight floats leave room beyond the six components a case has at most, so
            // near[components] is a slot that must keep its 99.
            float plain[8];
            float near[8];
            std::fill(plain, plain + 8, 99.0f);
            std::fill(near, near + 8, 99.0f);
            made->evaluate(c.time, c.start, c.end, c.loopBlend, plain);
            CurveAccess::evaluateFrom(*made, segments, c.time, c.start, c.end, c.loopBlend, near);
            // Compares bits, not with a tolerance: kept segments must lead to the same result, not
            // to a close one.
            const bool same = std::memcmp(plain, near, sizeof(float) * components) == 0;
            if ((ordered && !same) || near[components] != 99.0f)
                return static_cast<int>(i);
        }
        return -1;
    }

    // Drops each call, then each inner key, whose removal keeps the case failing.
    void shrink()
    {
        // Goes from the back, so that erasing call i leaves the indexes still to come unchanged. A
        // smaller case that still fails replaces this one at once, and later tries build on it.
        for (size_t i = calls.size(); i-- > 0;)
        {
            KeptSegmentsCase smaller = *this;
            smaller.calls.erase(smaller.calls.begin() + static_cast<long>(i));
            if (!smaller.calls.empty() && smaller.firstFailure() >= 0)
                *this = smaller;
        }
        // The condition is tested before the decrement takes effect, so i runs from the next to
        // last key down to 1. The first and last keys stay, as a curve needs them at 0 and 1.
        for (size_t i = times.size() - 1; i-- > 1;)
        {
            KeptSegmentsCase smaller = *this;
            smaller.times.erase(smaller.times.begin() + static_cast<long>(i));
            smaller.types.erase(smaller.types.begin() + static_cast<long>(i));
            for (std::vector<float>* floats : {&smaller.values, &smaller.inValues, &smaller.outValues})
            {
                // Key i owns the floats from i x components on. All three arrays have to lose them
                // along with its time and type, or later keys would read a neighbour's values.
                const auto at = floats->begin() + static_cast<long>(i * components);
                floats->erase(at, at + components);
            }
            if (smaller.firstFailure() >= 0)
                *this = smaller;
        }
    }

    std::string describe() const
    {
        // std::to_string() rounds floats to six decimals, so the text is for reading; the seed in
        // the failure message brings back the exact case.
        std::string text = "components " + std::to_string(components) + ", quaternion at " +
                           std::to_string(quaternionOffset) + (ordered ? "" : ", out of order") + "\nkept " +
                           std::to_string(kept[0]) + " " + std::to_string(kept[1]) + " " + std::to_string(kept[2]);
        auto list = [](const std::vector<float>& floats) {
            std::string out;
            for (float f : floats)
                out += " " + std::to_string(f);
            return out;
        };
        text += "\ntimes" + list(times) + "\nvalues" + list(values) + "\nin" + list(inValues) + "\nout" +
                list(outValues) + "\ntypes";
        for (int type : types)
            text += " " + std::to_string(type);
        for (const Call& c : calls)
            text += "\ncall " + std::to_string(c.time) + " in " + std::to_string(c.start) + ".." +
                    std::to_string(c.end) + " blend " + std::to_string(c.loopBlend);
        return text;
    }
};

TEST(CurveKeptSegments, GiveThePlainEvaluationsValueWhateverTheyKept)
{
    const unsigned int seeds = gameplay::test::randomSeeds(3000);
    for (unsigned int seed = 1; seed <= seeds; ++seed)
    {
        KeptSegmentsCase failing(seed);
        if (failing.firstFailure() < 0)
            continue;
        failing.shrink();
        // firstFailure() runs again here because dropping calls moves the index of the failing
        // one.
        ADD_FAILURE() << "seed " << seed << ", call " << failing.firstFailure() << " of the shrunk case:\n"
                      << failing.describe();
        // One shrunk case is enough for a report, so the remaining seeds are not tried.
        return;
    }
}
}
