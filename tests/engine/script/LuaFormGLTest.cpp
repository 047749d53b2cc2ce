#include "app/Platform.h"
#include "ui/Form.h"

#include "BuildFiles.h"
#include "GLContext.h"
#include "ScriptFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace gameplay;

namespace
{

// A menu whose "ok" button names a script function in the file; scripts add
// their own listener to "cancel".
const char* const MENU_FORM = R"(form menu
{
    theme = res/ui/default.theme
    size = 200, 100
    button ok
    {
        style = Button
        position = 10, 10
        size = 80, 30
        text = OK
        listener = onOk
    }
    button cancel
    {
        style = Button
        position = 100, 10
        size = 80, 30
        text = Cancel
    }
}
)";

// Scripts making forms on the engine's theme, drawn on a GL context, and using its font.
class LuaFormTest : public test::ScriptFixture
{
protected:
    LuaFormTest() : gl(64, 64) {}

    void SetUp() override
    {
        GP_REQUIRE_GL(gl);
        test::copyEngineTheme(files);
        files.write("res/menu.form", MENU_FORM);
        ScriptFixture::SetUp();
    }

    // A click at the centre of a control, as the window reports it.
    static void click(Control* control)
    {
        ASSERT_NE(nullptr, control);
        const Rectangle& bounds = control->getAbsoluteBounds();
        const int x = static_cast<int>(bounds.x + bounds.width * 0.5f);
        const int y = static_cast<int>(bounds.y + bounds.height * 0.5f);
        EXPECT_TRUE(Platform::mouseEventInternal(Mouse::MOUSE_PRESS_LEFT_BUTTON, x, y, 0));
        EXPECT_TRUE(Platform::mouseEventInternal(Mouse::MOUSE_RELEASE_LEFT_BUTTON, x, y, 0));
    }

    std::vector<std::string> mouseEvents()
    {
        std::vector<std::string> lines;
        for (const std::string& line : game->take())
        {
            if (line.rfind("mouseEvent", 0) == 0)
                lines.push_back(line);
        }
        return lines;
    }

    test::GLContext gl;
};

TEST_F(LuaFormTest, AClickReachesTheScriptsListeners)
{
    lua("function onOk(control, evt) note(control:getId(), evt) end "
        "function onCancel(control, evt) note('cancel', evt) end "
        "form = Form.create('res/menu.form') "
        "note(form:getId(), form:getControlCount(), form:getControl('ok'):getType()) "
        "form:getControl('cancel'):addScriptCallback('controlEvent', 'onCancel')");
    EXPECT_EQ("menu 2 button;", notes());
    frame(16);
    game->take();

    Form* form = Form::getForm("menu");
    ASSERT_NE(nullptr, form);
    click(form->getControl("ok"));
    EXPECT_EQ("ok PRESS;ok FOCUS_GAINED;ok RELEASE;ok CLICK;", notes());
    click(form->getControl("cancel"));
    EXPECT_EQ("cancel PRESS;ok FOCUS_LOST;cancel FOCUS_GAINED;cancel RELEASE;cancel CLICK;", notes());
    EXPECT_EQ(std::vector<std::string>{}, mouseEvents()) << "the form consumed the clicks";

    // The script's reference is the form's last: collected, it leaves the form list.
    lua("form = nil collectgarbage()");
    EXPECT_EQ(nullptr, Form::getForm("menu"));
    Platform::mouseEventInternal(Mouse::MOUSE_PRESS_LEFT_BUTTON, 50, 25, 0);
    EXPECT_EQ("", notes());
    EXPECT_EQ(std::vector<std::string>{"mouseEvent 0 50 25 0"}, mouseEvents());
}

// A style belongs to its theme, or to the control whose own copy it is; a
// particle emitter's sprite batch to the emitter. Each may go while the
// object the script asked still lives: what the script keeps is empty then.
TEST_F(LuaFormTest, AStyleOrBatchItsOwnerLetsGoIsEmptyForTheScript)
{
    // A second theme of the same look: themes are cached by their file.
    std::ifstream theme(files.path() + "res/ui/default.theme");
    std::stringstream text;
    text << theme.rdbuf();
    files.write("res/ui/other.theme", text.str());
    lua("other = Theme.create('res/ui/other.theme')");

    const std::string styleEmpty = "error The 'Theme::Style' object is empty: it was released or handed over.;";
    const std::string batchEmpty = "error The 'SpriteBatch' object is empty: it was released or handed over.;";
    const std::string rows[][3] = {
        {"a control's own style, after it took another",
         "local b = Button.create('b', other:getStyle('Button')) b:setTextColor(Vector4.new(1, 0, 0, 1)) "
         "local own = b:getStyle() note(own:getTheme() ~= nil) b:setStyle(other:getStyle('Label')) own:getTheme()",
         "true;" + styleEmpty},
        {"a theme's style, after the control that alone held the theme took another",
         "local b do b = Button.create('b', Theme.create('res/ui/default.theme'):getStyle('Button')) end "
         "collectgarbage() local kept = b:getStyle() note(kept:getTheme() ~= nil) "
         "b:setStyle(other:getStyle('Button')) collectgarbage() kept:getTheme()",
         "true;" + styleEmpty},
        {"a theme's style, while the script holds the theme",
         "local b = Button.create('b', other:getStyle('Button')) local kept = b:getStyle() "
         "b:setStyle(other:getStyle('Label')) note(kept:getTheme() ~= nil)",
         "true;"},
        {"an emitter's batch, after the emitter took another texture",
         "local e = ParticleEmitter.create('res/ui/default.png', 'BLEND_ADDITIVE', 10) local batch = e:getSpriteBatch() "
         "note(batch:getSampler() ~= nil) e:setTexture('res/ui/default.png', 'BLEND_OPAQUE') "
         "note(e:getSpriteBatch():getSampler() ~= nil) batch:getSampler()",
         "true;true;" + batchEmpty},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row[2], runAsCall(row[1])) << row[0];
    lua("other = nil collectgarbage()");

    // What an owner frees only as it goes keeps the owner's script object alive.
    const std::string kept[][3] = {
        {"a uniform of an effect the script let go",
         "local u do u = Effect.createFromFile('res/shaders/sprite.vert', 'res/shaders/sprite.frag')"
         ":getUniform('u_projectionMatrix') end collectgarbage() note(u:getName(), u:getEffect() ~= nil)",
         "u_projectionMatrix true;"},
        {"the mesh batch of a sprite batch the script let go",
         "local m do m = SpriteBatch.create('res/ui/default.png'):getMeshBatch() end collectgarbage() "
         "note(m:getCapacity() > 0)",
         "true;"},
    };
    for (const auto& row : kept)
        EXPECT_EQ(row[2], runAsCall(row[1])) << row[0];
}

// A size variant of the theme's font (a font needs GL for its effect) is handed over: the font takes
// the script's reference, the script's object of it is emptied, and collecting releases nothing twice.
// A variant that holds the font (itself, or one it was given as a variant) is refused, and the
// reference handed over released all the same: no two fonts are left holding each other.
TEST_F(LuaFormTest, ASizeVariantIsHandedToTheFont)
{
    lua("function loaded() return Bundle.create('res/Font.gpb'):loadFont(Font.create('res/Font.gpb'):getId()) end");
    const std::string empty = "false The 'Font' object is empty: it was released or handed over.;";
    const std::string taken = empty + "1 true;";
    const std::string takenFromA = empty + "true;";
    const char* const refused =
        "addSizeVariant -- A size variant must be another font, one that does not hold this one among its sizes.";
    const CallRow rows[] = {
        {"another font",
         "local font = loaded() local sizes = font:getSizeCount() local variant = loaded() "
         "font:addSizeVariant(variant) note(pcall(variant.getSize, variant)) "
         "variant = nil collectgarbage() note(font:getSizeCount() - sizes, font:getSize(sizes) == font:getSize(0))",
         taken.c_str(), ""},
        {"the font itself", "local font = loaded() font:addSizeVariant(font) note(pcall(font.getSize, font))",
         empty.c_str(), refused},
        {"each font the other's",
         "local a, b = loaded(), loaded() local sizes = b:getSizeCount() b:addRef() a:addSizeVariant(b) "
         "b:addSizeVariant(a) note(pcall(a.getSize, a)) note(b:getSizeCount() == sizes)",
         takenFromA.c_str(), refused},
    };
    expectRows(rows);
}

// A form keeps its node unheld: it is drawn on the node that holds it, which tells it when it goes, and on no
// other (a node that did not hold it could go first).
TEST_F(LuaFormTest, AFormIsDrawnOnlyOnTheNodeThatHoldsIt)
{
    lua("local form = Form.create('f', nil) do local n = Node.create('n') form:setNode(n) end collectgarbage() "
        "form:draw() do local m = Node.create('m') m:setForm(form) form:draw() note(m:getForm() ~= nil) end "
        "collectgarbage() form:draw() note('drawn')");
    EXPECT_EQ("true;drawn;", notes());
}

// A label measures and draws with its look's font, which the look holds: a font the look lets go of
// (its last holder) must not be what the label measures or draws with next.
TEST_F(LuaFormTest, ALabelNeverUsesTheFontItsLookLetGoOf)
{
    lua("local form = Form.create('fonts', nil) local label = Label.create('l', nil) form:addControl(label) "
        "label:setText('hi') label:setAutoSize('AUTO_SIZE_BOTH') "
        "do label:setFont(Bundle.create('res/Font.gpb'):loadFont(Font.create('res/Font.gpb'):getId())) end "
        "collectgarbage() form:update(0) local width = label:getWidth() note(width > 0) "
        "label:setFont(nil) collectgarbage() label:setText('much longer') form:update(0) form:draw() "
        "note(label:getWidth() == width)");
    // Without a font the label keeps the size it had.
    EXPECT_EQ("true;true;", notes());
}

}
