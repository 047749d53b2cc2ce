// Our math beside glm on the same inputs, one pair per operation.
#include "math/Matrix.h"
#include "math/Quaternion.h"
#include "math/Vector4.h"

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstring>
#include <random>
#include <vector>

using gameplay::Matrix;
using gameplay::Quaternion;
using gameplay::Vector4;

namespace
{

// Operations per iteration. Each benchmark multiplies its iterations by this, so the items rate
// counts single operations.
const int COUNT = 1024;

// The same random, well-conditioned inputs in both layouts (both column-major).
struct Inputs
{
    // Parallel arrays: index i holds the same value in the engine's type and in its glm twin, so
    // both sides of a pair do the same work.
    std::vector<Matrix> a, b;
    std::vector<glm::mat4> ga, gb;
    std::vector<Vector4> v;
    std::vector<glm::vec4> gv;
    std::vector<Quaternion> q1, q2;
    std::vector<glm::quat> gq1, gq2;
    std::vector<float> t;

    Inputs()
    {
        // A fixed seed gives every run the same inputs.
        std::mt19937 rng(1234);
        std::uniform_real_distribution<float> d(-1.0f, 1.0f);
        for (int i = 0; i < COUNT; ++i)
        {
            Matrix ma, mb;
            for (int k = 0; k < 16; ++k)
            {
                // k % 5 == 0 picks elements 0, 5, 10 and 15, the diagonal. These lie around 2,
                // from 1.5 to 2.5, and the others between -0.5 and 0.5, which keeps the matrices
                // away from singular for the inversion pair.
                ma.m[k] = d(rng) * 0.5f + (k % 5 == 0 ? 2.0f : 0.0f);
                mb.m[k] = d(rng) * 0.5f + (k % 5 == 0 ? 2.0f : 0.0f);
            }
            a.push_back(ma);
            b.push_back(mb);
            glm::mat4 gma, gmb;
            // A plain copy is enough because both types store 16 floats column by column. The size
            // relies on m being an array member, not a pointer.
            std::memcpy(&gma[0][0], ma.m, sizeof(ma.m));
            std::memcpy(&gmb[0][0], mb.m, sizeof(mb.m));
            ga.push_back(gma);
            gb.push_back(gmb);

            // The order in which the arguments draw from rng is up to the compiler, so the glm
            // twin is copied from vec's members rather than drawn again. With w = 1 the
            // translation column takes part in the transform.
            Vector4 vec(d(rng), d(rng), d(rng), 1.0f);
            v.push_back(vec);
            gv.push_back(glm::vec4(vec.x, vec.y, vec.z, vec.w));

            Quaternion r1(d(rng), d(rng), d(rng), d(rng));
            Quaternion r2(d(rng), d(rng), d(rng), d(rng));
            // Normalized before the copies are made, since slerp expects unit quaternions and both
            // libraries must get the same ones.
            r1.normalize();
            r2.normalize();
            q1.push_back(r1);
            q2.push_back(r2);
            // This glm constructor takes w first, unlike the x, y, z, w members it is filled from.
            gq1.push_back(glm::quat(r1.w, r1.x, r1.y, r1.z));
            gq2.push_back(glm::quat(r2.w, r2.x, r2.y, r2.z));
            // Maps [-1, 1) to [0, 1) for the slerp fraction: -1 gives 0 and 0 gives 0.5.
            t.push_back((d(rng) + 1.0f) * 0.5f);
        }
    }
};

// Built by whichever benchmark asks first. The benchmarks call it ahead of their loops, so the
// construction is not timed.
const Inputs& inputs()
{
    static const Inputs value;
    return value;
}

void Multiply_Ours(benchmark::State& state)
{
    const Inputs& in = inputs();
    std::vector<Matrix> out(COUNT);
    for (auto _ : state)
    {
        for (int i = 0; i < COUNT; ++i)
            Matrix::multiply(in.a[i], in.b[i], &out[i]);
        // Letting the pointer escape and then clobbering memory makes the compiler treat the
        // stores to out as observed; otherwise it could drop the work.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * COUNT);
}

void Multiply_Glm(benchmark::State& state)
{
    const Inputs& in = inputs();
    std::vector<glm::mat4> out(COUNT);
    for (auto _ : state)
    {
        for (int i = 0; i < COUNT; ++i)
            out[i] = in.ga[i] * in.gb[i];
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * COUNT);
}

void MultiplyChain_Ours(benchmark::State& state)
{
    const Inputs& in = inputs();
    for (auto _ : state)
    {
        // Each product needs the one before it, so the multiplications cannot overlap as the
        // independent ones in Multiply_Ours can: this measures latency. The accumulator starts
        // afresh in each iteration.
        Matrix acc;
        for (int i = 0; i < COUNT; ++i)
            acc.multiply(in.a[i]);
        benchmark::DoNotOptimize(acc);
    }
    state.SetItemsProcessed(state.iterations() * COUNT);
}

void MultiplyChain_Glm(benchmark::State& state)
{
    const Inputs& in = inputs();
    for (auto _ : state)
    {
        // The 1.0f puts ones on the diagonal, an identity, so the first product is simply ga[0].
        glm::mat4 acc(1.0f);
        for (int i = 0; i < COUNT; ++i)
            acc = acc * in.ga[i];
        benchmark::DoNotOptimize(acc);
    }
    state.SetItemsProcessed(state.iterations() * COUNT);
}

void TransformVector_Ours(benchmark::State& state)
{
    const Inputs& in = inputs();
    // One matrix serves all the vectors, so it can stay loaded while only the vectors change.
    const Matrix& m = in.a[0];
    std::vector<Vector4> out(COUNT);
    for (auto _ : state)
    {
        for (int i = 0; i < COUNT; ++i)
            m.transformVector(in.v[i], &out[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * COUNT);
}

void TransformVector_Glm(benchmark::State& state)
{
    const Inputs& in = inputs();
    const glm::mat4& m = in.ga[0];
    std::vector<glm::vec4> out(COUNT);
    for (auto _ : state)
    {
        for (int i = 0; i < COUNT; ++i)
            out[i] = m * in.gv[i];
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * COUNT);
}

void Invert_Ours(benchmark::State& state)
{
    const Inputs& in = inputs();
    std::vector<Matrix> out(COUNT);
    for (auto _ : state)
    {
        // The result goes to a separate array, leaving the shared inputs as they were for later
        // iterations and for the other benchmarks.
        for (int i = 0; i < COUNT; ++i)
            in.a[i].invert(&out[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * COUNT);
}

void Invert_Glm(benchmark::State& state)
{
    const Inputs& in = inputs();
    std::vector<glm::mat4> out(COUNT);
    for (auto _ : state)
    {
        for (int i = 0; i < COUNT; ++i)
            out[i] = glm::inverse(in.ga[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * COUNT);
}

void Slerp_Ours(benchmark::State& state)
{
    const Inputs& in = inputs();
    std::vector<Quaternion> out(COUNT);
    for (auto _ : state)
    {
        // The random pairs have dot products of either sign and a different fraction each, so one
        // pass mixes the cases a slerp may branch on.
        for (int i = 0; i < COUNT; ++i)
            Quaternion::slerp(in.q1[i], in.q2[i], in.t[i], &out[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * COUNT);
}

void Slerp_Glm(benchmark::State& state)
{
    const Inputs& in = inputs();
    std::vector<glm::quat> out(COUNT);
    for (auto _ : state)
    {
        for (int i = 0; i < COUNT; ++i)
            out[i] = glm::slerp(in.gq1[i], in.gq2[i], in.t[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * COUNT);
}

}

BENCHMARK(Multiply_Ours);
BENCHMARK(Multiply_Glm);
BENCHMARK(MultiplyChain_Ours);
BENCHMARK(MultiplyChain_Glm);
BENCHMARK(TransformVector_Ours);
BENCHMARK(TransformVector_Glm);
BENCHMARK(Invert_Ours);
BENCHMARK(Invert_Glm);
BENCHMARK(Slerp_Ours);
BENCHMARK(Slerp_Glm);
