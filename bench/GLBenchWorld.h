#ifndef GAMEPLAY_BENCH_GLBENCHWORLD_H_
#define GAMEPLAY_BENCH_GLBENCHWORLD_H_

// What drawing benchmarks share: Mesa's software renderer on an off-screen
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

// Makes the context current with the default render state; false without one.
inline bool startGL(std::unique_ptr<test::GLContext>& gl, int width, int height)
{
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    gl.reset(new test::GLContext(width, height));
    if (!gl->isValid())
        return false;
    FileSystem::setResourcePath(GAMEPLAY_BENCH_RESOURCE_DIR);
    RenderState::createDefaultStateBlock();
    return true;
}

// The world, made once; null, with the benchmark skipped, when it is not ready.
template <class World>
World* readyWorld(benchmark::State& state, const char* missing)
{
    static World world;
    if (world.ready())
        return &world;
    state.SkipWithError(missing);
    return nullptr;
}

}
}

#endif
