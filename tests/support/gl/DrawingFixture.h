#ifndef GAMEPLAY_TEST_DRAWINGFIXTURE_H_
#define GAMEPLAY_TEST_DRAWINGFIXTURE_H_

#include "core/FileSystem.h"
#include "core/Stream.h"
#include "app/Game.h"
#include "graphics/Image.h"
#include "math/Rectangle.h"
#include "math/Vector2.h"
#include "math/Vector3.h"
#include "scene/Camera.h"
#include "scene/Model.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include "BuildFiles.h"
#include "GLContext.h"
#include "PngWriter.h"
#include "TempDir.h"
#include "TestGame.h"

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>

namespace gameplay
{
namespace test
{

/**
 * A running game over a fresh GL context whose viewport is the context's
 * frame buffer, with the build's resource folder (engine shaders, generated
 * fonts) as the resource path.
 */
class DrawingFixture : public GameFixture
{
protected:
    explicit DrawingFixture(unsigned int width = 64, unsigned int height = 64) : gl(width, height) {}

    void SetUp() override
    {
        GP_REQUIRE_GL(gl);
        FileSystem::setResourcePath(GAMEPLAY_TEST_RESOURCE_DIR);
        ASSERT_EQ(run(), 0);
        game->setViewport(Rectangle(0.0f, 0.0f, static_cast<float>(gl.width()), static_cast<float>(gl.height())));
    }

    /** Copies the engine's shaders of these names into folder's res/shaders/, for a folder made the resource path. */
    static void copyEngineShaders(const TempDir& folder, std::initializer_list<const char*> names)
    {
        test::copyEngineShaders(folder, names);
    }

    /** The pixel at (x, y) counted from the top left, as sprites are placed. */
    GLContext::Pixel at(unsigned int x, unsigned int y) const { return gl.pixel(x, gl.height() - 1 - y); }

    /** The dark blue drawModels clears to, as read back. */
    static constexpr GLContext::Pixel BACKGROUND{0, 0, 51, 255};

    /** Clears to BACKGROUND and draws every visible model of the scene, as a game's render would. */
    void drawModels(Scene* scene)
    {
        game->clear(Game::CLEAR_COLOR_DEPTH, 0.0f, 0.0f, 0.2f, 1.0f, 1.0f, 0);
        scene->reset();
        for (Node* node = scene->getNext(); node; node = scene->getNext())
        {
            if (node->getModel())
                node->getModel()->draw();
        }
    }

    /** The pixel nearest a point given in pixels from the top left. */
    GLContext::Pixel at(const Vector2& p) const
    {
        return at(static_cast<unsigned int>(std::lround(p.x)), static_cast<unsigned int>(std::lround(p.y)));
    }

    /** Where a world point lands through camera on the whole frame buffer, in pixels from the top left. */
    Vector2 screenOf(const Camera* camera, const Vector3& world) const
    {
        Vector2 screen;
        camera->project(Rectangle(0.0f, 0.0f, static_cast<float>(gl.width()), static_cast<float>(gl.height())),
                        world, &screen);
        return screen;
    }

    /** Writes the frame buffer as "<name>.png" into the build folder's test-pictures/. */
    std::string savePicture(const std::string& name) const
    {
        std::vector<unsigned char> pixels = gl.readPixels();
        Image* image = Image::create(gl.width(), gl.height(), Image::RGBA, pixels.data());
        std::string line = savePng(name, image);
        if (image)
            image->release();
        return line;
    }

    GLContext gl;
};

}
}

#endif
