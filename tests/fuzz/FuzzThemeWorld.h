#ifndef GAMEPLAY_FUZZ_FUZZTHEMEWORLD_H_
#define GAMEPLAY_FUZZ_FUZZTHEMEWORLD_H_

// What the targets that lay out controls keep alive across inputs: the
// off-screen context, a running game whose viewport is the context's size,
// and the engine's theme, with the build's resources (the theme, its atlas,
// the font and the sprite and font shaders); GAMEPLAY_FUZZ_RESOURCE_DIR names
// the build folder.
#include "FuzzGL.h"
#include "FuzzGame.h"

#include "core/FileSystem.h"
#include "graphics/RenderState.h"
#include "math/Rectangle.h"
#include "ui/Theme.h"

#include <cstdlib>
#include <memory>

namespace gameplay
{
namespace fuzz
{

struct ThemeWorld
{
    explicit ThemeWorld(unsigned int size)
    {
        startGL(gl, dir, static_cast<int>(size));
        FileSystem::setResourcePath(GAMEPLAY_FUZZ_RESOURCE_DIR);
        RenderState::createDefaultStateBlock();
        game.run();
        game.setViewport(Rectangle(0.0f, 0.0f, float(size), float(size)));
        theme = Theme::create("res/ui/default.theme");
        if (!theme)
            std::abort();
    }

    ~ThemeWorld() { theme->release(); }

    std::unique_ptr<test::GLContext> gl;
    std::unique_ptr<test::TempDir> dir;
    FuzzGame game;
    Theme* theme = nullptr;
};

}
}

#endif
