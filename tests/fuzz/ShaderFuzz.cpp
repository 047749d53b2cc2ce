// Shader files from arbitrary bytes: a vertex and a fragment shader and two
// files they may "#include" (one in a sub-folder), with defines, through
// Effect::createFromFile on an off-screen context (Mesa's software renderer).
// Include expansion, its nesting limit and the defines' lines all run before
// the driver's compiler sees the text.
//
// The input is five parts separated by NUL bytes: defines, s/main.vert,
// s/main.frag, s/a.glsl, s/b/c.glsl. Input with ".." is passed over, so no
// include leaves the target's folder.
#include "FuzzGL.h"
#include "FuzzLog.h"

#include "core/FileSystem.h"
#include "graphics/Effect.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace gameplay;

namespace
{

struct World
{
    World()
    {
        fuzz::startGL(gl, dir, 4);
        FileSystem::setResourcePath(dir->path().c_str());
    }

    std::unique_ptr<test::GLContext> gl;
    std::unique_ptr<test::TempDir> dir;
};

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = (fuzz::silenceLog(), true);
    (void)quiet;
    static World world;

    const std::string input(reinterpret_cast<const char*>(data), size);
    if (input.find("..") != std::string::npos)
        return 0;
    std::vector<std::string> parts;
    for (size_t start = 0;;)
    {
        const size_t end = input.find('\0', start);
        parts.push_back(input.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos || parts.size() == 5)
            break;
        start = end + 1;
    }
    parts.resize(5);
    const char* const files[] = {"s/main.vert", "s/main.frag", "s/a.glsl", "s/b/c.glsl"};
    for (size_t i = 0; i < 4; ++i)
        world.dir->write(files[i], parts[i + 1]);

    Effect* effect = Effect::createFromFile("s/main.vert", "s/main.frag", parts[0].c_str());
    if (effect)
    {
        volatile GLint sink = effect->getVertexAttribute("a_position") + static_cast<GLint>(effect->getUniformCount());
        (void)sink;
        effect->bind();
        effect->release();
    }
    return 0;
}
