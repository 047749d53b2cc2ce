#include "GLContext.h"
#include "app/Game.h"
#include "graphics/RenderState.h"
#include "math/Vector4.h"

#include <limits>

using gameplay::Game;
using gameplay::RenderState;
using gameplay::Vector4;
using gameplay::test::GLContext;

namespace
{

// Only clear() is exercised: the game is never started.
class ClearingGame : public Game
{
protected:
    void initialize() override {}
    void finalize() override {}
    void update(float) override {}
    void render(float) override {}
};

// The game's start-up makes the default state block; without run() the test does.
class GameClearTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GP_REQUIRE_GL(gl);
        RenderState::createDefaultStateBlock();
    }

    void TearDown() override { RenderState::releaseDefaultStateBlock(); }

    GLContext gl{8, 8};
    ClearingGame game;
};

const GLContext::Pixel RED{255, 0, 0, 255};
const GLContext::Pixel BLUE{0, 0, 255, 255};
const GLContext::Pixel GREEN{0, 255, 0, 255};

float clearValue(GLenum name)
{
    GLfloat values[4] = {};
    glGetFloatv(name, values);
    return values[0];
}

float depthAt(unsigned int x, unsigned int y)
{
    GLfloat depth = -1.0f;
    glReadPixels(static_cast<GLint>(x), static_cast<GLint>(y), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    return depth;
}

}

// GL hears of the clear colour only when it changes: a colour changed behind
// the game's back stays until the game is asked for a different one.
TEST_F(GameClearTest, ClearColorIsSetOnlyWhenItChanges)
{
    game.clear(Game::CLEAR_COLOR, Vector4(1, 0, 0, 1), 1.0f, 0);
    EXPECT_EQ(gl.pixel(4, 4), RED) << gl.savePicture("GameClear_first");

    glClearColor(0, 0, 1, 1);
    game.clear(Game::CLEAR_COLOR, 1, 0, 0, 1, 1.0f, 0);
    EXPECT_EQ(gl.pixel(4, 4), BLUE) << gl.savePicture("GameClear_cached");

    game.clear(Game::CLEAR_COLOR, Vector4(0, 1, 0, 1), 1.0f, 0);
    EXPECT_EQ(gl.pixel(4, 4), GREEN) << gl.savePicture("GameClear_changed");
}

TEST_F(GameClearTest, AColourWithANaNIsAlwaysSetAgain)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    game.clear(Game::CLEAR_COLOR, Vector4(1, 0, 0, nan), 1.0f, 0);

    glClearColor(0, 0, 1, 1);
    game.clear(Game::CLEAR_COLOR, Vector4(1, 0, 0, nan), 1.0f, 0);

    EXPECT_EQ(clearValue(GL_COLOR_CLEAR_VALUE), 1.0f);
}

TEST_F(GameClearTest, ClearStencilIsSetOnlyWhenItChanges)
{
    game.clear(Game::CLEAR_STENCIL, Vector4(), 1.0f, 5);
    EXPECT_EQ(clearValue(GL_STENCIL_CLEAR_VALUE), 5.0f);

    glClearStencil(9);
    game.clear(Game::CLEAR_STENCIL, Vector4(), 1.0f, 5);
    EXPECT_EQ(clearValue(GL_STENCIL_CLEAR_VALUE), 9.0f);
}

// A material that drew with depth writes off would otherwise mask the next
// depth clear, even when the clear depth itself is unchanged.
TEST_F(GameClearTest, DepthClearReEnablesDepthWritesAStateBlockTurnedOff)
{
    glClearDepth(0.25);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    RenderState::StateBlock* block = RenderState::StateBlock::create();
    block->setDepthWrite(false);
    block->bind();

    game.clear(Game::CLEAR_DEPTH, Vector4(), 1.0f, 0);

    GLboolean writes = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
    EXPECT_EQ(writes, GL_TRUE);
    EXPECT_EQ(depthAt(4, 4), 1.0f);
    block->release();
}

TEST_F(GameClearTest, OneCallClearsEveryBufferNamed)
{
    glClearDepth(0.25);
    glClearStencil(7);
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    game.clear(Game::CLEAR_COLOR_DEPTH, Vector4(1, 0, 0, 1), 0.5f, 0);

    EXPECT_EQ(gl.pixel(4, 4), RED);
    EXPECT_NEAR(depthAt(4, 4), 0.5f, 1e-6f);
    GLint stencil = -1;
    glReadPixels(4, 4, 1, 1, GL_STENCIL_INDEX, GL_INT, &stencil);
    EXPECT_EQ(stencil, 7);
}
