#include "ui/Form.h"
#include "ui/Theme.h"
#include "app/Game.h"
#include "graphics/gl.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include "ControlFixture.h"
#include "GLDrawRecorder.h"
#include "SceneEye.h"

#include <gtest/gtest.h>

#include <string>

// Forms on the test theme: the theme and style a form file names, drawing
// on the screen and on a scene node, and batching.

using gameplay::Form;
using gameplay::Game;
using gameplay::Node;
using gameplay::Rectangle;
using gameplay::Scene;
using gameplay::Theme;
using gameplay::Vector3;
using gameplay::test::DrawRecorder;
using gameplay::test::Released;

namespace
{

class FormDrawTest : public gameplay::test::ControlFixture
{
protected:
    // A form from a file of that body inside "form <id> { ... }".
    Released<Form> load(const std::string& body, const char* id = "f")
    {
        const std::string name = std::string(id) + ".form";
        files.write(name, std::string("form ") + id + "\n{\n" + body + "\n}\n");
        return Released<Form>(Form::create(name.c_str()));
    }

    // Three framed 20 x 20 panels side by side, nine sprites each, on a form without a skin.
    static std::string threePanels(const char* batching)
    {
        std::string body = std::string("style = FocusOnly\nsize = 100, 40\nbatchingEnabled = ") + batching + "\n";
        for (int i = 0; i < 3; ++i)
            body += "container p" + std::to_string(i) + "\n{\n    style = Control\n    position = " +
                    std::to_string(i * 30) + ", 0\n    size = 20, 20\n}\n";
        return body;
    }

    static float depthAt(unsigned int x, unsigned int y)
    {
        GLfloat depth = -1.0f;
        glReadPixels(static_cast<GLint>(x), static_cast<GLint>(y), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        return depth;
    }
};

TEST_F(FormDrawTest, TheFileNamesThemeAndStyle)
{
    Released<Form> plain = load("size = 10, 10");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getTheme(), theme);
    // The test theme has no "Form" style.
    EXPECT_EQ(plain->getStyle(), theme->getEmptyStyle());

    Released<Form> unknown = load("style = Nope", "u");
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->getStyle(), theme->getEmptyStyle());

    Released<Form> styled = load("style = Panel", "s");
    ASSERT_NE(styled, nullptr);
    EXPECT_EQ(styled->getStyle(), theme->getStyle("Panel"));
}

TEST_F(FormDrawTest, NamingTheDefaultThemesFileTakesNoReferenceBeyondTheControls)
{
    const unsigned int before = theme->getRefCount();
    Released<Form> form = load("theme = res/ui/test.theme\nstyle = Panel\ncontainer c\n{\n    style = Control\n}\n");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->getTheme(), theme);
    // One each for the form and its child.
    EXPECT_EQ(theme->getRefCount(), before + 2);
    form.reset();
    EXPECT_EQ(theme->getRefCount(), before);

    // Another theme lives exactly as long as the controls using it.
    files.write("res/ui/other.theme", "theme\n{\n    texture = atlas.png\n    style Form\n    {\n    }\n}\n");
    Released<Form> other = load("theme = res/ui/other.theme", "o");
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other->getTheme(), theme);
    EXPECT_STREQ(other->getTheme()->getPath(), "res/ui/other.theme");
    EXPECT_EQ(other->getStyle(), other->getTheme()->getStyle("Form"));
    EXPECT_EQ(other->getTheme()->getRefCount(), 1u);
}

TEST_F(FormDrawTest, HiddenOrEmptyFormsDrawNothing)
{
    Released<Form> form = load("style = Control\nsize = 40, 30");
    ASSERT_NE(form, nullptr);
    form->setBatchingEnabled(false);
    EXPECT_EQ(form->draw(), 9u);
    form->setVisible(false);
    form->update(0.0f);
    EXPECT_EQ(form->draw(), 0u);
    form->setVisible(true);
    form->setSize(0, 30);
    form->update(0.0f);
    EXPECT_EQ(form->draw(), 0u);
    form->setSize(40, 0);
    form->update(0.0f);
    EXPECT_EQ(form->draw(), 0u);
}

TEST_F(FormDrawTest, AScreenFormClearsTheDepthBufferFirst)
{
    Released<Form> form = load("style = Control\nsize = 40, 30");
    ASSERT_NE(form, nullptr);
    game->clear(Game::CLEAR_DEPTH, 0.0f, 0.0f, 0.0f, 1.0f, 0.25f, 0);
    ASSERT_FLOAT_EQ(depthAt(100, 80), 0.25f);
    EXPECT_GT(form->draw(), 0u);
    EXPECT_FLOAT_EQ(depthAt(100, 80), 1.0f);
}

TEST_F(FormDrawTest, BatchingDrawsEachThemeOnce)
{
    Released<Form> batched = load(threePanels("true"), "b");
    ASSERT_NE(batched, nullptr);
    {
        DrawRecorder draws;
        EXPECT_EQ(batched->draw(), 1u);
        EXPECT_EQ(draws.calls().size(), 1u);
    }
    // Twice the same: the batch list starts empty for every draw.
    EXPECT_EQ(batched->draw(), 1u);
    batched.reset();

    Released<Form> unbatched = load(threePanels("false"), "n");
    ASSERT_NE(unbatched, nullptr);
    DrawRecorder draws;
    // What the controls drew, each panel's batch drawn at once.
    EXPECT_EQ(unbatched->draw(), 27u);
    EXPECT_EQ(draws.calls().size(), 3u);
}

TEST_F(FormDrawTest, ANodesFormLiesOnItsPlaneWithItsTopEdgeAtItsHeight)
{
    Released<Scene> scene(Scene::create());
    gameplay::Camera* camera = gameplay::test::addEye(scene.get(), 45.0f, 1.0f, 100.0f, Vector3(20, 10, 60), 0.0f);
    Node* board = scene->addNode("board");
    // A 40 x 20 framed form: red edges, 2 units at the top and 4 at the bottom, green inside.
    Released<Form> form = load("style = Control\nsize = 40, 20");
    ASSERT_NE(form, nullptr);
    board->setForm(form.get());
    game->clear(Game::CLEAR_COLOR_DEPTH, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0);
    EXPECT_EQ(form->draw(), 1u);

    auto colourAt = [&](float x, float y) {
        const gameplay::test::GLContext::Pixel p = at(screenOf(camera, Vector3(x, y, 0)));
        if (p.r > 120 && p.g < 60)
            return 'r';
        if (p.g > 120 && p.r < 60)
            return 'g';
        return p.r + p.g + p.b == 0 ? '-' : '?';
    };
    // Local y = 20 - form y: the thick bottom border is near local 0, the thin top one near 20.
    EXPECT_EQ(colourAt(20, 19.5f), 'r');
    EXPECT_EQ(colourAt(20, 17), 'g');
    EXPECT_EQ(colourAt(20, 3), 'r');
    EXPECT_EQ(colourAt(20, 10), 'g');
    EXPECT_EQ(colourAt(20, 22), '-');
    EXPECT_EQ(colourAt(20, -2), '-');
    EXPECT_EQ(colourAt(-2, 10), '-');
    board->setForm(nullptr);
}

}
