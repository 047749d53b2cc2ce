#ifndef GAMEPLAY_FUZZ_FUZZGL_H_
#define GAMEPLAY_FUZZ_FUZZGL_H_

// The off-screen context of the targets that draw. Mesa's interpreting
// software renderer: the compiling one spends seconds per shader variant
// under the sanitizers, and the targets compile many small variants and
// draw only a few pixels.
#include "GLContext.h"
#include "TempDir.h"

#include <cstdlib>
#include <memory>

namespace gameplay
{
namespace fuzz
{

// The context, current, and a temporary folder for the target's files; aborts without a context.
inline void startGL(std::unique_ptr<test::GLContext>& gl, std::unique_ptr<test::TempDir>& dir, int size)
{
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("GALLIUM_DRIVER", "softpipe", 1);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    gl.reset(new test::GLContext(size, size));
    if (!gl->isValid())
        std::abort();
    dir.reset(new test::TempDir());
}

}
}

#endif
