#include "input/Gamepad.h"

#include "app/Platform.h"
#include "script/ScriptController.h"
#include "ui/Button.h"
#include "ui/Form.h"

#include "DrawingFixture.h"
#include "MathPrint.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <vector>

using namespace gameplay;

namespace
{

// A pad a game names in "game.config": two sticks and the buttons A and B.
const char* const PAD_FORM = R"(form pad
{
    theme = res/ui/default.theme
    size = 320, 120
    joystick move
    {
        style = Joystick
        position = 0, 0
        size = 60, 60
        outerRegion = 60, 60
        innerRegion = 20, 20
        radius = 20
        index = 0
    }
    joystick look
    {
        style = Joystick
        position = 70, 0
        size = 60, 60
        outerRegion = 60, 60
        innerRegion = 20, 20
        radius = 20
        index = 1
    }
    button fire
    {
        style = Button
        position = 150, 0
        size = 40, 40
        mapping = A
    }
    button jump
    {
        style = Button
        position = 200, 0
        size = 40, 40
        mapping = BUTTON_B
    }
}
)";

// What binding keeps and leaves: a stick slot that does not exist, a button
// inside a container that asked for focus and no input, a label.
const char* const BINDING_FORM = R"(form binding
{
    theme = res/ui/default.theme
    size = 320, 120
    joystick aim
    {
        style = Joystick
        size = 40, 40
        radius = 10
        index = 1
    }
    joystick extra
    {
        style = Joystick
        position = 50, 0
        size = 40, 40
        radius = 10
        index = 2
    }
    container panel
    {
        position = 100, 0
        size = 100, 60
        button fire
        {
            style = Button
            size = 40, 40
            mapping = X
            canFocus = true
            consumeInputEvents = false
        }
    }
    button menu
    {
        style = Button
        position = 220, 0
        size = 40, 40
        mapping = MENU2
    }
    label caption
    {
        style = Label
        position = 0, 70
        size = 100, 20
        text = Pad
    }
}
)";

/**
 * A started game over a GL context whose resource folder holds the engine's
 * theme and the pad forms ("res/pad.form", "res/binding.form"); config, when
 * set before SetUp, is written as "game.config".
 */
class VirtualGamepadTest : public test::DrawingFixture
{
protected:
    VirtualGamepadTest() : DrawingFixture(64, 64) {}

    void SetUp() override
    {
        GP_REQUIRE_GL(gl);
        test::copyEngineTheme(files);
        files.write("res/pad.form", PAD_FORM);
        files.write("res/binding.form", BINDING_FORM);
        if (!config.empty())
            files.write("game.config", config);
        ASSERT_EQ(run(), 0);
        frame();
        game->take();
    }

    Gamepad* addPhysical(unsigned int handle) { return Gamepad::add(handle, 20, 2, 2, 0x54C, 0x268, "Sony", "PS3"); }

    static Vector2 stick(const Gamepad* pad, unsigned int index)
    {
        Vector2 value(9, 9);
        pad->getJoystickValues(index, &value);
        return value;
    }

    // The centre of a control of the pad's form, in window pixels.
    static void centreOf(const Gamepad* pad, const char* id, int* x, int* y)
    {
        Control* control = pad->getForm()->getControl(id);
        ASSERT_NE(nullptr, control) << id;
        const Rectangle& bounds = control->getAbsoluteBounds();
        *x = static_cast<int>(bounds.x + bounds.width * 0.5f);
        *y = static_cast<int>(bounds.y + bounds.height * 0.5f);
    }

    // The game's lines of pointer events since the last call.
    std::vector<std::string> pointerEvents()
    {
        std::vector<std::string> lines;
        for (const std::string& line : game->take())
        {
            if (line.rfind("mouseEvent", 0) == 0 || line.rfind("touchEvent", 0) == 0)
                lines.push_back(line);
        }
        return lines;
    }

    std::string config;
};

class VirtualGamepadConfigTest : public VirtualGamepadTest
{
protected:
    VirtualGamepadConfigTest() { config = "gamepads\n{\n    form = res/pad.form\n}\n"; }
};

TEST_F(VirtualGamepadConfigTest, TheFormsControlsDriveThePad)
{
    ASSERT_EQ(1u, Gamepad::getGamepadCount());
    Gamepad* pad = Gamepad::getGamepad(0);
    ASSERT_NE(nullptr, pad);
    ASSERT_TRUE(pad->isVirtual());
    EXPECT_EQ(2u, pad->getJoystickCount());
    EXPECT_EQ(2u, pad->getButtonCount());
    EXPECT_STREQ("pad", pad->getForm()->getId());

    int x = 0;
    int y = 0;
    centreOf(pad, "move", &x, &y);
    EXPECT_EQ(Vector2::zero(), stick(pad, 0));

    // Dragged through the platform's dispatch as the window reports it: right
    // is +x, up is +y, each axis a fraction of the radius (20), then at most
    // unit length; released, the stick springs back. The other stick stays.
    const struct
    {
        Mouse::MouseEvent evt;
        int dx, dy;
        Vector2 expected;
    } drag[] = {
        {Mouse::MOUSE_PRESS_LEFT_BUTTON, 0, 0, Vector2(0.0f, 0.0f)},
        {Mouse::MOUSE_MOVE, 10, -5, Vector2(0.5f, 0.25f)},
        {Mouse::MOUSE_MOVE, -20, 20, Vector2(-1.0f, -1.0f)},
        {Mouse::MOUSE_MOVE, 200, 0, Vector2(1.0f, 0.0f)}, // far outside the control: still its drag
        {Mouse::MOUSE_RELEASE_LEFT_BUTTON, 200, 0, Vector2(0.0f, 0.0f)},
    };
    for (const auto& step : drag)
    {
        EXPECT_TRUE(Platform::mouseEventInternal(step.evt, x + step.dx, y + step.dy, 0)) << step.dx << "," << step.dy;
        EXPECT_EQ(step.expected, stick(pad, 0)) << step.dx << "," << step.dy;
        EXPECT_EQ(Vector2::zero(), stick(pad, 1));
    }
    EXPECT_EQ(std::vector<std::string>{}, pointerEvents()) << "the sticks took the drag";

    // Button A is down exactly while pressed: not while hovered, still while
    // the pressing pointer strays off it, and not after the release. A second
    // contact holds B meanwhile.
    int ax = 0;
    int ay = 0;
    int bx = 0;
    int by = 0;
    centreOf(pad, "fire", &ax, &ay);
    centreOf(pad, "jump", &bx, &by);
    Platform::mouseEventInternal(Mouse::MOUSE_MOVE, ax, ay, 0);
    EXPECT_FALSE(pad->isButtonDown(Gamepad::BUTTON_A)) << "hovered";
    Platform::mouseEventInternal(Mouse::MOUSE_PRESS_LEFT_BUTTON, ax, ay, 0);
    EXPECT_TRUE(pad->isButtonDown(Gamepad::BUTTON_A));
    EXPECT_FALSE(pad->isButtonDown(Gamepad::BUTTON_B));
    Platform::touchEventInternal(Touch::TOUCH_PRESS, bx, by, 1, false);
    EXPECT_TRUE(pad->isButtonDown(Gamepad::BUTTON_B));
    Platform::mouseEventInternal(Mouse::MOUSE_MOVE, ax + 300, ay + 300, 0);
    EXPECT_TRUE(pad->isButtonDown(Gamepad::BUTTON_A)) << "dragged off while pressed";
    Platform::mouseEventInternal(Mouse::MOUSE_RELEASE_LEFT_BUTTON, ax + 300, ay + 300, 0);
    EXPECT_FALSE(pad->isButtonDown(Gamepad::BUTTON_A));
    EXPECT_TRUE(pad->isButtonDown(Gamepad::BUTTON_B));
    Platform::touchEventInternal(Touch::TOUCH_RELEASE, bx, by, 1, false);
    EXPECT_FALSE(pad->isButtonDown(Gamepad::BUTTON_B));
    EXPECT_FALSE(pad->isButtonDown(Gamepad::BUTTON_X)) << "no control bound";

    // The pressed controls took their releases wherever they came; the pad's form itself
    // takes nothing, so a press between its controls is the game's.
    EXPECT_EQ(std::vector<std::string>{}, pointerEvents());
    Platform::mouseEventInternal(Mouse::MOUSE_PRESS_LEFT_BUTTON, ax, ay + 50, 0);
    EXPECT_EQ(std::vector<std::string>{"mouseEvent 0 " + std::to_string(ax) + " " + std::to_string(ay + 50) + " 0"},
              pointerEvents());
}

TEST_F(VirtualGamepadTest, VirtualPadBindsTheFormsJoysticksAndButtons)
{
    Gamepad* pad = Gamepad::add("res/binding.form");
    ASSERT_NE(nullptr, pad);
    EXPECT_TRUE(pad->isVirtual());
    EXPECT_EQ(Gamepad::VIRTUAL_HANDLE, pad->getHandle());
    EXPECT_STREQ("None", pad->getVendorString());
    EXPECT_STREQ("Virtual", pad->getProductString());
    EXPECT_EQ(0u, pad->getVendorId());
    const std::vector<std::string> heard = game->take();
    ASSERT_EQ(1u, heard.size());
    EXPECT_EQ(0u, heard[0].rfind("gamepadEvent 0 ", 0)) << heard[0];
    // A frame lays the new form out with the others, as the game's first frame does for its pads.
    frame(16);

    // The pad reads the controls, so they take their input and the form lets it through.
    Form* form = pad->getForm();
    ASSERT_NE(nullptr, form);
    Control* fire = form->getControl("fire");
    ASSERT_NE(nullptr, fire);
    EXPECT_FALSE(form->getConsumeInputEvents());
    EXPECT_TRUE(form->getControl("aim")->getConsumeInputEvents());
    EXPECT_TRUE(fire->getConsumeInputEvents());
    EXPECT_FALSE(fire->canFocus());

    // The stick with index 2 has no slot; the label is no part of the pad.
    EXPECT_EQ(1u, pad->getJoystickCount());
    EXPECT_EQ(2u, pad->getButtonCount());
    EXPECT_EQ(0u, pad->getTriggerCount());

    // Stick slot 0 is empty and reads zero, even with its neighbour dragged;
    // slot 1 is not below the count and reads nothing.
    int x = 0;
    int y = 0;
    centreOf(pad, "aim", &x, &y);
    Platform::mouseEventInternal(Mouse::MOUSE_PRESS_LEFT_BUTTON, x, y, 0);
    Platform::mouseEventInternal(Mouse::MOUSE_MOVE, x + 5, y, 0);
    EXPECT_EQ(Vector2::zero(), stick(pad, 0));
    EXPECT_EQ(Vector2(9, 9), stick(pad, 1));
    Platform::mouseEventInternal(Mouse::MOUSE_RELEASE_LEFT_BUTTON, x + 5, y, 0);

    // The nested button is bound by its mapping.
    centreOf(pad, "fire", &x, &y);
    Platform::mouseEventInternal(Mouse::MOUSE_PRESS_LEFT_BUTTON, x, y, 0);
    EXPECT_TRUE(pad->isButtonDown(Gamepad::BUTTON_X));
    EXPECT_FALSE(pad->isButtonDown(Gamepad::BUTTON_MENU2));
    EXPECT_NE(fire, Form::getFocusControl()) << "a pad's button takes no focus";
    Platform::mouseEventInternal(Mouse::MOUSE_RELEASE_LEFT_BUTTON, x, y, 0);
    EXPECT_FALSE(pad->isButtonDown(Gamepad::BUTTON_X));
    EXPECT_EQ(0.0f, pad->getTriggerValue(0));
}

// The pad's controls may leave its form (the game's code or a script removes them): the pad still reads them
// every frame, through the forms' gamepad poll while a control has the focus, and counts each removed one as
// unbound. Run under the sanitizers.
TEST_F(VirtualGamepadTest, ControlsRemovedFromThePadsFormReadAsUnbound)
{
    lua_State* state = game->getScriptController()->getLuaState();
    for (const bool script : {false, true})
    {
        SCOPED_TRACE(script ? "removed by a script" : "removed by the game");
        Gamepad* pad = Gamepad::add("res/pad.form");
        ASSERT_NE(nullptr, pad);
        frame(16);
        // The focus in a form of the game's, so each frame polls the pad (the first pad, as no physical one is there).
        Form* menu = Form::create("menu", nullptr, Layout::LAYOUT_ABSOLUTE);
        Button* ok = Button::create("ok", nullptr);
        menu->addControl(ok);
        ok->release();

        // The first stick held off centre and both buttons pressed when they go.
        int x = 0;
        int y = 0;
        centreOf(pad, "move", &x, &y);
        Platform::touchEventInternal(Touch::TOUCH_PRESS, x, y, 1, false);
        Platform::touchEventInternal(Touch::TOUCH_MOVE, x + 10, y, 1, false);
        ASSERT_EQ(Vector2(0.5f, 0.0f), stick(pad, 0));
        centreOf(pad, "fire", &x, &y);
        Platform::touchEventInternal(Touch::TOUCH_PRESS, x, y, 2, false);
        centreOf(pad, "jump", &x, &y);
        Platform::touchEventInternal(Touch::TOUCH_PRESS, x, y, 3, false);
        ASSERT_TRUE(pad->isButtonDown(Gamepad::BUTTON_A));
        ASSERT_TRUE(pad->isButtonDown(Gamepad::BUTTON_B));
        // After the presses: a press where no control takes the focus clears it.
        ASSERT_TRUE(ok->setFocus());

        for (const char* id : {"move", "fire", "look", "jump"})
        {
            if (script)
            {
                const std::string chunk = std::string("Gamepad.getGamepad(0):getForm():removeControl('") + id + "')";
                ASSERT_EQ(LUA_OK, luaL_dostring(state, chunk.c_str())) << lua_tostring(state, -1);
            }
            else
            {
                pad->getForm()->removeControl(id);
            }
            ASSERT_EQ(nullptr, pad->getForm()->getControl(id));
            frame(16);
            frame(16);
            EXPECT_EQ(Vector2::zero(), stick(pad, 0)) << id;
            EXPECT_EQ(Vector2::zero(), stick(pad, 1)) << id;
        }
        EXPECT_FALSE(pad->isButtonDown(Gamepad::BUTTON_A));
        EXPECT_FALSE(pad->isButtonDown(Gamepad::BUTTON_B));
        EXPECT_EQ(ok, Form::getFocusControl());
        for (unsigned int contact = 1; contact <= 3; ++contact)
            Platform::touchEventInternal(Touch::TOUCH_RELEASE, x, y, contact, false);

        Form::clearFocus();
        menu->release();
        Gamepad::remove(pad);
        game->take();
    }
}

TEST_F(VirtualGamepadTest, GetGamepadFindsPhysicalPadsBehindVirtualOnes)
{
    Gamepad* v = Gamepad::add("res/pad.form");
    ASSERT_NE(nullptr, v);
    Gamepad* p1 = addPhysical(1);
    Gamepad* p2 = addPhysical(2);
    ASSERT_EQ(3u, Gamepad::getGamepadCount());

    const struct
    {
        unsigned int index;
        bool preferPhysical;
        Gamepad* expected;
    } cases[] = {
        {0, true, p1}, {1, true, p2}, {2, true, nullptr}, {3, true, nullptr},
        {0, false, v}, {1, false, p1}, {2, false, p2},   {3, false, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Gamepad::getGamepad(c.index, c.preferPhysical))
            << c.index << (c.preferPhysical ? " physical" : " any");
}

TEST_F(VirtualGamepadTest, GetGamepadFallsBackToVirtualPadsWithoutPhysicalOnes)
{
    Gamepad* v = Gamepad::add("res/pad.form");
    ASSERT_NE(nullptr, v);
    EXPECT_EQ(v, Gamepad::getGamepad(0));
    EXPECT_EQ(nullptr, Gamepad::getGamepad(1));
}

}
