// What a script keeps of a material, a sprite batch or a parameter outlives
// what it belongs to: a technique or pass of a material that went, a
// parameter bound to a render state or a batch that went. Materials need
// effects, and so a GL context (tests/engine/script/lua/LuaOwnershipTest.cpp
// has the other families).
#include "app/Platform.h"
#include "scene/Terrain.h"
#include "script/ScriptUtil.h"

#include "BuildFiles.h"
#include "GLContext.h"
#include "ScriptFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// The game's virtual pad: one button, "fire", at the top left.
const char* const PAD_FORM = R"(form pad
{
    theme = res/ui/default.theme
    size = 100, 100
    button fire
    {
        style = Button
        position = 0, 0
        size = 40, 40
        mapping = A
    }
}
)";

// touch(x, y): a finger goes down at (x, y), as the window reports it.
int touch(lua_State* state)
{
    gameplay::Platform::touchEventInternal(gameplay::Touch::TOUCH_PRESS, static_cast<int>(luaL_checkinteger(state, 1)),
                                           static_cast<int>(luaL_checkinteger(state, 2)), 0, false);
    return 0;
}

int shutDown(lua_State*)
{
    gameplay::Platform::shutdownInternal();
    return 0;
}

// keep(text): what a script notes where its state may be gone when the test reads it.
std::string __kept;

int keep(lua_State* state)
{
    __kept += std::string(luaL_checkstring(state, 1)) + ";";
    return 0;
}

class LuaGraphicsOwnershipTest : public gameplay::test::ScriptFixture
{
protected:
    LuaGraphicsOwnershipTest() : gl(16, 16) {}

    void SetUp() override
    {
        GP_REQUIRE_GL(gl);
        gameplay::test::copyEngineTheme(files);
        gameplay::test::copyBuildFile(files, gameplay::Terrain::DEFAULT_MATERIAL_PATH);
        gameplay::test::copyEngineShaders(files, {"terrain.vert", "terrain.frag"});
        files.write("res/pad.form", PAD_FORM);
        files.write("game.config", "gamepads\n{\n    form = res/pad.form\n}\n");
        ScriptFixture::SetUp();
        gameplay::ScriptUtil::registerFunction("touch", touch);
        gameplay::ScriptUtil::registerFunction("shutDown", shutDown);
        // A material whose world-view-projection matrix is auto-bound, drawn by a model on a node: the binding is
        // made when the model binds the material to its node.
        lua("VS = 'attribute vec3 a_position; uniform mat4 u_worldViewProjectionMatrix; "
            "void main() { gl_Position = u_worldViewProjectionMatrix * vec4(a_position, 1.0); }' "
            "FS = 'void main() { gl_FragColor = vec4(1.0); }' "
            "function effect() return Effect.createFromSource(VS, FS) end "
            "function material() return Material.create(effect()) end "
            "function drawn(m) "
            "m:setParameterAutoBinding('u_worldViewProjectionMatrix', 'WORLD_VIEW_PROJECTION_MATRIX') "
            "local model = Model.create(Mesh.createQuad(0, 0, 1, 1)) model:setMaterial(m) "
            "Node.create('drawn'):setModel(model) return m:getParameter('u_worldViewProjectionMatrix') end "
            "function pixel() return Texture.create('RGBA', 1, 1, {0, 0, 0, 0}) end");
    }

    gameplay::test::GLContext gl;
};

// A parameter whose binding went with what it belonged to binds no value ("not set").
TEST_F(LuaGraphicsOwnershipTest, WhatAScriptKeepsOfAMaterialOutlivesIt)
{
    const char* const notSet =
        "bind -- Material parameter value not set for: 'u_worldViewProjectionMatrix' in effect: ''.";
    const CallRow rows[] = {
        {"a technique whose material went",
         "local t do t = material():getTechnique() end collectgarbage() note(t:getMaterial(), t:getPassCount())",
         "nil 1;", ""},
        {"a pass whose technique went, bound",
         "local p do p = material():getTechnique():getPassByIndex(0) end collectgarbage() note(p:getTechnique()) "
         "p:bind() p:unbind() note('bound')",
         "nil;bound;", ""},
        {"a parameter auto-bound to a material that went",
         "local q do q = drawn(material()) end collectgarbage() local e = effect() e:bind() q:bind(e)", "", notSet},
        {"a parameter auto-bound to a material that dropped it",
         "local m = material() local q = drawn(m) m:removeParameter('u_worldViewProjectionMatrix') "
         "local e = effect() e:bind() q:bind(e)",
         "", notSet},
        {"an auto-bound parameter copied into another",
         "local copy = MaterialParameter.create('u_worldViewProjectionMatrix') drawn(material()):cloneInto(copy) "
         "local e = effect() e:bind() copy:bind(e)",
         "", notSet},
        // The patch makes its materials anew when a flag changes their defines.
        {"a terrain patch's material made anew, whose terrain's node went",
         "local old do local s = Scene.create('t') local eye = s:addNode('eye') "
         "eye:setCamera(Camera.createPerspective(45, 1, 0.1, 100)) s:setActiveCamera(eye:getCamera()) "
         "local ground = s:addNode('ground') local t = Terrain.create(HeightField.create(3, 3)) ground:setTerrain(t) "
         "old = t:getPatch(0):getMaterial(0) note(old:getNodeBinding():getId()) t:setFlag('DEBUG_PATCHES', true) "
         "t:draw() note(t:getPatch(0):getMaterial(0):getNodeBinding():getId()) end collectgarbage() "
         "note(old:getNodeBinding())",
         "ground;ground;nil;", ""},
        {"a sprite batch's projection whose batch went",
         "local q, e do local b = SpriteBatch.create(pixel()) q = b:getMaterial():getParameter('u_projectionMatrix') "
         "e = b:getMaterial():getTechnique():getPassByIndex(0):getEffect() end collectgarbage() e:bind() q:bind(e)",
         "",
         "bind -- Material parameter value not set for: 'u_projectionMatrix' in effect: "
         "'res/shaders/sprite.vert;res/shaders/sprite.frag;'."},
    };
    expectRows(rows);
}

// The shutdown frees the virtual pad, whose form's button a script keeps
// pressed: the button leaves the input as the pad goes, and its function
// runs from the pad's destructor, the state still open under the script
// that shut the game down. The pad it asks for is gone.
TEST_F(LuaGraphicsOwnershipTest, APadAskedForAsItGoesIsGone)
{
    gameplay::ScriptUtil::registerFunction("keep", keep);
    __kept.clear();
    frame();
    lua("function onFire(control, evt) if evt == 'RELEASE' then "
        "keep(evt) keep(tostring(Game.getInstance():getGamepad(0))) "
        "keep(select(2, pcall(keptPad.getButtonCount, keptPad))) end end "
        "function pressAndShutDown() keptPad = Game.getInstance():getGamepad(0) "
        "fire = keptPad:getForm():getControl('fire') fire:addScriptCallback('controlEvent', 'onFire') "
        "collectgarbage() local b = fire:getAbsoluteBounds() touch(b:x() + b:width() / 2, b:y() + b:height() / 2) "
        "shutDown() end");
    scripts->executeFunction<void>("pressAndShutDown");
    EXPECT_EQ(nullptr, scripts->getLuaState());
    EXPECT_EQ("RELEASE;nil;The 'Gamepad' object is empty: it was released or handed over.;", __kept);
}

}
