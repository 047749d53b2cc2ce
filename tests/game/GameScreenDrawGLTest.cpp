#include "GameScreen.h"

#include "GLContext.h"
#include "RacerFixture.h"

// A screen's scene drawn into the off-screen frame buffer: its active nodes'
// models appear, an inactive node's does not.

using namespace gameplay;
using gameplay::test::GLContext;

namespace
{

const char* const VS = "attribute vec3 a_position;\n"
                       "uniform mat4 u_world;\n"
                       "void main() { gl_Position = u_world * vec4(a_position, 1.0); }\n";
const char* const FS = "void main() { gl_FragColor = vec4(1.0); }\n";

const GLContext::Pixel WHITE{255, 255, 255, 255};
const GLContext::Pixel CLEARED{0, 0, 0, 0};

class GameScreenDrawTest : public RacerFixture
{
protected:
    void SetUp() override
    {
        GP_REQUIRE_GL(gl);
        start();
        game->setViewport(Rectangle(0.0f, 0.0f, static_cast<float>(gl.width()), static_cast<float>(gl.height())));
    }

    // A node with a white square half a unit wide, placed straight in clip space.
    static Node* squareNode(const char* id, float x)
    {
        Node* node = Node::create(id);
        Mesh* mesh = Mesh::createQuad(-0.25f, -0.25f, 0.5f, 0.5f);
        Model* model = Model::create(mesh);
        mesh->release();
        Effect* effect = Effect::createFromSource(VS, FS);
        Material* material = Material::create(effect);
        effect->release();
        material->setParameterAutoBinding("u_world", RenderState::WORLD_MATRIX);
        model->setMaterial(material);
        material->release();
        node->setModel(model);
        model->release();
        node->setTranslation(x, 0.0f, 0.0f);
        return node;
    }

    // The pixel at the centre of the square placed at x.
    GLContext::Pixel at(float x) const
    {
        return gl.pixel(static_cast<unsigned int>((x + 1.0f) * 0.5f * gl.width()), gl.height() / 2);
    }

    GLContext gl{64, 64};
};

}

TEST_F(GameScreenDrawTest, RenderDrawsTheModelsOfActiveNodes)
{
    std::unique_ptr<GameScreen> screen(new GameScreen(game.get()));
    Scene* scene = Scene::create("race");
    Node* shown = squareNode("shown", -0.5f);
    Node* hidden = squareNode("hidden", 0.0f);
    hidden->setActive(false);
    // Placed at 0.5 by its parent, which is at 0.
    Node* child = squareNode("child", 0.5f);
    hidden->addChild(child);
    scene->addNode(shown);
    scene->addNode(hidden);
    for (Node* node : {shown, hidden, child})
        node->release();
    screen->setScene(scene);

    screen->render(16);
    // The picture is written only when an expectation fails.
    const char* picture = "GameScreen_models";
    EXPECT_EQ(at(-0.5f), WHITE) << gl.savePicture(picture);
    EXPECT_EQ(at(0.0f), CLEARED) << "an inactive node is not drawn; " << gl.savePicture(picture);
    EXPECT_EQ(at(0.5f), WHITE) << "an inactive parent does not hide an active child; " << gl.savePicture(picture);
    EXPECT_EQ(at(-0.9f), CLEARED) << gl.savePicture(picture);
}
