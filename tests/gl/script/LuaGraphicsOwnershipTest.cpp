// What a script keeps of a material, a sprite batch or a parameter outlives
// what it belongs to: a technique or pass of a material that went, a
// parameter bound to a render state or a batch that went. Materials need
// effects, and so a GL context (tests/engine/script/lua/LuaOwnershipTest.cpp
// has the other families).
#include "scene/Terrain.h"

#include "BuildFiles.h"
#include "GLContext.h"
#include "ScriptFixture.h"

#include <gtest/gtest.h>

namespace
{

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
        ScriptFixture::SetUp();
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



}
