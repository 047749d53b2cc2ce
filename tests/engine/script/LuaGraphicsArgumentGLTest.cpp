// What a script passes to the graphics classes is checked before GL or the
// engine reads it: meshes, lines and textures made on a GL context, one
// table of script lines (tests/engine/script/lua/LuaArgumentTest.cpp has the
// rest of the families).
#include "GLContext.h"
#include "ScriptFixture.h"

#include <gtest/gtest.h>

namespace
{

class LuaGraphicsArgumentTest : public gameplay::test::ScriptFixture
{
protected:
    LuaGraphicsArgumentTest() : gl(16, 16) {}

    void SetUp() override
    {
        GP_REQUIRE_GL(gl);
        ScriptFixture::SetUp();
        // A mesh of four vertices of three floats.
        lua("function quadMesh() "
            "return Mesh.createMesh(VertexFormat.new({VertexFormat.Element.new('POSITION', 3)}, 1), 4) end");
    }

    gameplay::test::GLContext gl;
};

TEST_F(LuaGraphicsArgumentTest, AnArrayTheCallReadsIsCheckedAgainstItsCount)
{
    const CallRow rows[] = {
        {"vertex data fewer than the mesh's", "quadMesh():setVertexData({1, 2, 3})",
         "error Parameter 1 has 3 elements, fewer than the 12 the call reads.;", ""},
        {"vertex data fewer than the vertices from a start",
         "quadMesh():setVertexData({1, 2, 3}, 2)",
         "error Parameter 1 has 3 elements, fewer than the 6 the call reads.;", ""},
        {"vertex data for the vertices from a start", "quadMesh():setVertexData({1, 2, 3}, 3) note('set')", "set;",
         ""},
        {"vertex data fewer than a range", "quadMesh():setVertexData({1, 2, 3, 4, 5}, 1, 2)",
         "error Parameter 1 has 5 elements, fewer than the 6 the call reads.;", ""},
        {"vertex data for a range", "quadMesh():setVertexData({1, 2, 3, 4, 5, 6}, 1, 2) note('set')", "set;", ""},
        {"line points fewer than their count", "Mesh.createLines({Vector3.new()}, 5)",
         "error Parameter 1 has 1 element, fewer than the 5 the call reads.;", ""},
        {"line points", "note(Mesh.createLines({Vector3.new(), Vector3.new(1, 0, 0)}, 2):getVertexCount())", "2;", ""},
        {"pixels fewer than the texture's", "Texture.create('RGBA', 2, 2, {1, 2, 3})",
         "error Parameter 4 has 3 elements, fewer than the 16 the call reads.;", ""},
        {"pixels of an alpha texture", "note(Texture.create('ALPHA', 2, 1, {1, 2}):getWidth())", "2;", ""},
        {"a misspelt sampler filter, which GL would get as 0",
         "Texture.Sampler.create(Texture.create('RGB', 1, 1, {1, 2, 3})):setFilterMode('LINEARR', 'LINEAR')", "",
         "lua_TextureSampler_setFilterMode -- Parameter 1 (Texture::Filter): 'LINEARR' is no name of it; 0 is "
         "taken."},
    };
    expectRows(rows);
}

}
