#ifndef GAMEPLAY_BENCH_GLBENCHWORLD_H_
#define GAMEPLAY_BENCH_GLBENCHWORLD_H_

// What drawing benchmarks share: Mesa's software renderer on one off-screen
// context with the build's resources, and one world per benchmark file made
// on first use.
#include "core/FileSystem.h"
#include "graphics/RenderState.h"

#include "GLContext.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace gameplay
{
namespace bench
{

// The process's one 64 x 64 context, made on first use and current again at
// every call; null without GL. One for all worlds: the engine's caches (themes
// and fonts by path) hand a later world the GL objects an earlier one made.
inline test::GLContext* sharedGL()
{
    static std::unique_ptr<test::GLContext> gl;
    if (!gl)
    {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        gl.reset(new test::GLContext(64, 64));
    }
    if (!gl->isValid())
        return nullptr;
    gl->makeCurrent();
    return gl.get();
}

// Makes the shared context current with the default render state; false without one.
inline bool startGL()
{
    if (!sharedGL())
        return false;
    FileSystem::setResourcePath(GAMEPLAY_BENCH_RESOURCE_DIR);
    RenderState::createDefaultStateBlock();
    return true;
}

// The world, made once; null, with the benchmark skipped, when it is not ready.
// The shared context is made current again: a benchmark in between may have
// used one of its own.
template <class World>
World* readyWorld(benchmark::State& state, const char* missing)
{
    static World world;
    if (world.ready() && sharedGL())
        return &world;
    state.SkipWithError(missing);
    return nullptr;
}

}
}

#endif
