// What a script passes is checked before the engine uses it: one table of
// script lines per family, each row run as a script function the engine
// calls, under the sanitizers too (no row may read or write past memory, or
// abort). A row expects what it notes and the script error it raises
// ("error <message>", without its position), and the warnings it logs.
#include "scene/Node.h"
#include "script/ScriptController.h"

#include "LogCapture.h"
#include "ScriptFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/resource.h>

namespace
{

class LuaArgumentTest : public gameplay::test::ScriptFixture
{
protected:
    // Each test starts after one frame has run. The fixture's own SetUp goes first, since the
    // frame needs what it prepares.
    void SetUp() override
    {
        ScriptFixture::SetUp();
        frame();
    }
};

TEST_F(LuaArgumentTest, ACountIsCheckedAgainstTheTableItCounts)
{
    // What a call reads is worked out from its other arguments, so the number in the error may not
    // appear in the script line. Two keys of property 9, which has three components, need 2 * 3 =
    // 6 values; a 2 by 2 RGBA image needs 2 * 2 * 4 = 16; 2^30 loopback frames take two elements
    // each, 2147483648 in all, and run into a fixed limit instead. Rows with exactly enough
    // elements stand beside the failing ones, so a check that refused an exact fit would show. Two
    // vertex elements of three floats make the 24 bytes noted.
    const CallRow rows[] = {
        {"floats fewer than their count", "MaterialParameter.create('u'):setFloatArray({1, 2, 3}, 100000)",
         "error Parameter 1 has 3 elements, fewer than the 100000 the call reads.;", ""},
        {"floats as many as their count", "MaterialParameter.create('u'):setFloatArray({1, 2, 3}, 3) note('set')",
         "set;", ""},
        {"vectors fewer than their count",
         "MaterialParameter.create('u'):setVector3Array({Vector3.new(), Vector3.new()}, 3)",
         "error Parameter 1 has 2 elements, fewer than the 3 the call reads.;", ""},
        {"format elements fewer than their count",
         "VertexFormat.new({VertexFormat.Element.new('POSITION', 3)}, 5)",
         "error Parameter 1 has 1 element, fewer than the 5 the call reads.;", ""},
        {"one element object for two", "VertexFormat.new(VertexFormat.Element.new('POSITION', 3), 2)",
         "error Parameter 1 has 1 element, fewer than the 2 the call reads.;", ""},
        {"format elements as many as their count",
         "local f = VertexFormat.new({VertexFormat.Element.new('POSITION', 3), VertexFormat.Element.new('NORMAL', 3)}, "
         "2) note(f:getElementCount(), f:getVertexSize())",
         "2 24;", ""},
        {"key times fewer than the keys", "Node.create('n'):createAnimation('a', 10, 3, {0, 100}, {1, 2, 3}, 'LINEAR')",
         "error Parameter 4 has 2 elements, fewer than the 3 the call reads.;", ""},
        {"key values fewer than keys by components",
         "Node.create('n'):createAnimation('a', 9, 2, {0, 100}, {1, 2, 3}, 'LINEAR')",
         "error Parameter 5 has 3 elements, fewer than the 6 the call reads.;", ""},
        {"key tangents fewer than keys by components",
         "Node.create('n'):createAnimation('a', 10, 2, {0, 100}, {1, 2}, {0}, {0, 0}, 'HERMITE')",
         "error Parameter 6 has 1 element, fewer than the 2 the call reads.;", ""},
        {"keys as many as their count",
         "note(Node.create('n'):createAnimation('a', 10, 2, {0, 100}, {1, 2}, 'LINEAR'):getDuration())", "100;", ""},
        {"end values fewer than the property's components",
         "Node.create('n'):createAnimationFromTo('a', 9, {1, 2, 3}, {1, 2}, 'LINEAR', 100)",
         "error Parameter 4 has 2 elements, fewer than the 3 the call reads.;", ""},
        {"floats to set fewer than their count", "AnimationValue.new(4):setFloats(0, {1}, 3)",
         "error Parameter 2 has 1 element, fewer than the 3 the call reads.;", ""},
        {"pixels fewer than the image's", "Image.create(2, 2, 'RGBA', {1, 2, 3})",
         "error Parameter 4 has 3 elements, fewer than the 16 the call reads.;", ""},
        {"pixels as many as the image's",
         "local i = Image.create(1, 1, 'RGB', {1, 2, 3}) note(i:getWidth(), i:getFormat())", "1 RGB;", ""},
        {"loopback frames past what a call may write",
         "Game.getInstance():getAudioController():renderLoopback({}, 2^30)",
         "error Parameter 1 would take 2147483648 elements, more than the 16777216 a call may write.;", ""},
    };
    expectRows(rows);
}

TEST_F(LuaArgumentTest, AnOutputArrayIsSizedByTheEngineAndGivenBack)
{
    // A call fills the script's table with what the engine wrote and leaves later elements alone.
    // Halfway between {0, 10, 20} and {2, 30, 40} the curve gives 1, 20, 30, and the fourth 9
    // survives. getFloats(1, t, 2) on {4, 5, 6} skips one value and gives 5 and 6, while five
    // floats from offset 2 would end at 7, past the three there are, so that table stays empty.
    // The point straight ahead of the camera lands in the middle of the 100 by 100 rectangle, at
    // 50 50.
    const CallRow rows[] = {
        {"a curve's value of more components than a short table holds",
         "local c = Curve.create(2, 20) local t = {} c:evaluate(0.5, t) note(#t)", "20;", ""},
        {"a curve's value",
         "local c = Curve.create(2, 3) c:setPoint(0, 0, {0, 10, 20}, 'LINEAR') c:setPoint(1, 1, {2, 30, 40}, 'LINEAR') "
         "local t = {9, 9, 9, 9} c:evaluate(0.5, 0, 1, 0, t) note(t[1], t[2], t[3], t[4])",
         "1 20 30 9;", ""},
        {"components of an animation value",
         "local v = AnimationValue.new(3) v:setFloats(0, {4, 5, 6}, 3) local t = {} v:getFloats(1, t, 2) "
         "note(#t, t[1], t[2])",
         "2 5 6;", ""},
        {"components past an animation value",
         "local t = {} AnimationValue.new(3):getFloats(2, t, 5) note(#t)", "0;", ""},
        {"a projected point",
         "local c = Camera.createPerspective(90, 1, 1, 100) local eye = Node.create('eye') eye:setCamera(c) "
         "local x, y = {}, {} c:project(Rectangle.new(0, 0, 100, 100), Vector3.new(0, 0, -10), x, y) note(x[1], y[1])",
         "50 50;", ""},
        {"a value smoothed in place", "local x = {0} MathUtil.smooth(x, 10, 50, 100) note(x[1] > 0 and x[1] < 10)",
         "true;", ""},
        {"a quaternion into four tables",
         "local x, y, z, w = {}, {}, {}, {} Quaternion.slerp(0, 0, 0, 1, 0, 0, 0, 1, 0.5, x, y, z, w) "
         "note(x[1], y[1], z[1], w[1])",
         "0 0 0 1;", ""},
        {"a destination vector", "local v = Vector3.new() Node.create('n'):getForwardVector(v) note(v:z())", "-1;", ""},
        {"no destination vector", "Node.create('n'):getBackVector(nil)",
         "error Failed to convert parameter 1 to type 'Vector3'.;",
         "getObjectPointer -- Attempting to pass NULL for required non-NULL parameter at index 2 (likely a "
         "reference or by-value parameter)."},
    };
    expectRows(rows);
}

// Where a call reads an object unchecked, now or when it tells a listener it kept, nil is refused before
// the engine sees it (each of these read a null pointer). Each row: the script, the type the error names,
// its parameter, and the stack index the conversion's warning gives.
TEST_F(LuaArgumentTest, NilWhereACallReadsAnObjectRaises)
{
    const struct
    {
        const char* what;
        const char* script;
        // Counted as the script writes the arguments, without the receiver of a colon call.
        int parameter;
        const char* type;
        // The position on the Lua stack, where the receiver of a colon call takes index 1. So
        // schedule(nil) has its parameter 1 at index 2, while centerOfMassMidpoint(nil, ...),
        // called with a dot, has its parameter 1 at index 1.
        int index;
    } rows[] = {
        {"the midpoint of no node", "PhysicsConstraint.centerOfMassMidpoint(nil, Node.create('n'))", 1, "Node", 1},
        {"the midpoint of no second node, through a derived class",
         "PhysicsHingeConstraint.centerOfMassMidpoint(Node.create('n'), nil)", 2, "Node", 2},
        {"the offset from no node", "PhysicsConstraint.getTranslationOffset(nil, Vector3.new())", 1, "Node", 1},
        {"the rotation from no node", "PhysicsConstraint.getRotationOffset(nil, Vector3.new())", 1, "Node", 1},
        {"no clip to schedule", "Game.getInstance():getAnimationController():schedule(nil)", 1, "AnimationClip", 2},
        // The last overload tried takes a path.
        {"aliases from no namespace", "FileSystem.loadResourceAliases(nil)", 1, "const char*", 1},
        {"a state block cloned into none", "RenderState.StateBlock.create():cloneInto(nil)", 1,
         "RenderState::StateBlock", 2},
        {"a theme image of no namespace", "Theme.ThemeImage.create(1, 1, nil, Vector4.new())", 3, "Properties", 3},
        {"no listener for a node, which moves", "local n = Node.create('n') n:addListener(nil) n:setTranslationX(1)",
         1, "Transform::Listener", 2},
        {"no listener for the physics status", "Game.getInstance():getPhysicsController():addStatusListener(nil)", 1,
         "PhysicsController::Listener", 2},
        {"no listener for a clip's start",
         "Node.create('n'):createAnimationFromTo('a', 10, {0}, {1}, 'LINEAR', 100):getClip():addBeginListener(nil)", 1,
         "AnimationClip::Listener", 2},
    };
    for (const auto& row : rows)
    {
        // Fresh for each row, so that what is compared below comes from this row's script alone.
        std::string warnings;
        EXPECT_EQ("error Failed to convert parameter " + std::to_string(row.parameter) + " to type '" + row.type +
                      "'.;",
                  runAsCall(row.script, &warnings))
            << row.what;
        // The script error and the warning come from the same refused conversion, so both have to
        // point at the same argument, each in its own numbering.
        EXPECT_EQ("getObjectPointer -- Attempting to pass NULL for required non-NULL parameter at index " +
                      std::to_string(row.index) + " (likely a reference or by-value parameter).",
                  warnings)
            << row.what;
    }
}

// Nil where an object is missing, found by the typed random caller: a skin told of no transform, a wheel of
// no node, a clone context mapping no node (a camera's copy then listened to a node nothing held for it). A
// body made for no node crashed as it was made.
TEST_F(LuaArgumentTest, NilForAMissingObjectIsNoObject)
{
    // Both definitions share one file and are picked by the name after the '#', so the file has to
    // be there before the first two rows load from it.
    files.write("objects.physics", "collisionObject box\n{\n    type = RIGID_BODY\n    shape = BOX\n    mass = 1\n}\n"
                                   "collisionObject walker\n{\n    type = CHARACTER\n    shape = CAPSULE\n}\n");
    // In these rows the call goes on instead of raising: create gives nil, the skin takes the call
    // without effect on the script, and a vehicle told to add a nil wheel still counts 0. The last
    // row drops the camera's copy and the walker and then collects, so that whatever their
    // destruction touches is touched inside the row, before it notes 'collected'.
    const CallRow rows[] = {
        {"a body of no node", "note(PhysicsRigidBody.create(nil, Properties.create('objects.physics#box')))", "nil;",
         ""},
        {"a character of no node",
         "note(PhysicsCharacter.create(nil, Properties.create('objects.physics#walker')))", "nil;", ""},
        {"a skin told of no transform", "local skin = MeshSkin.new() skin:transformChanged(nil, 1) note('told')",
         "told;", ""},
        {"a wheel of no node",
         "local car = Scene.create('world'):addNode('car') "
         "local v = car:setCollisionObject('VEHICLE', PhysicsCollisionShape.box(), "
         "PhysicsRigidBody.Parameters.new(2)):asVehicle() "
         "local w = PhysicsVehicleWheel.create(nil, Properties.new()) v:addWheel(w) note(w, v:getNumWheels())",
         "nil 0;", ""},
        {"a clone context mapping no node",
         "local walker = Scene.create('world'):addNode('walker') local context = NodeCloneContext.new() "
         "context:registerClonedNode(nil, walker) "
         "local copy = Camera.createOrthographic(10, 10, 0.5, 1, 3.14):clone(context) "
         "note(context:findClonedNode(nil), copy:getNode()) copy = nil walker = nil collectgarbage() note('collected')",
         "nil nil;collected;", ""},
    };
    expectRows(rows);
}

// A box's or frustum's corners and a joint's palette rows are arrays the engine writes: given a script's one
// vector, each wrote past it. Scripts do not see them.
TEST_F(LuaArgumentTest, WhatWritesAnArrayIntoOneObjectIsNotBound)
{
    // The members are looked up and not called: one that is not bound reads as nil, and a binding
    // added for any of the five would show here as another value.
    EXPECT_EQ("nil nil nil nil nil;",
              runAsCall("local f = Camera.createPerspective(45, 1, 1, 10):getFrustum() "
                        "note(BoundingBox.new().getCorners, f.getCorners, f.getNearCorners, f.getFarCorners, "
                        "Joint.create('j').writeMatrixPalette)"));
}

// A shape definition's type says which of its data it holds and gives back: a script that set it would
// leak a height field, or release box sizes read as one.
TEST_F(LuaArgumentTest, AFieldThatSaysWhatAValueHoldsIsReadOnly)
{
    // An accessor called without a value reads its field and with one sets it, as isExplicit does
    // in the last row. For type the second form is refused. The 1 in the error counts the object
    // itself, so d:type('SHAPE_BOX') passes two.
    const CallRow rows[] = {
        {"a height field's definition made a box",
         "local d = PhysicsCollisionShape.heightfield(HeightField.create(2, 2)) note(d:type()) d:type('SHAPE_BOX')",
         "SHAPE_HEIGHTFIELD;error Invalid number of parameters (expected 1).;", ""},
        {"a box's definition made a height field", "local d = PhysicsCollisionShape.box() d:type('SHAPE_HEIGHTFIELD')",
         "error Invalid number of parameters (expected 1).;", ""},
        {"a field that says nothing of what it holds",
         "local d = PhysicsCollisionShape.box() d:isExplicit(true) note(d:isExplicit())", "true;", ""},
    };
    expectRows(rows);
}

TEST_F(LuaArgumentTest, AnIndexPastItsArrayRaises)
{
    // The two bad indices are stopped at different places. 1000 fits an unsigned int and is
    // compared with the format's single element; -1 does not fit and is refused by the conversion,
    // before the index is compared with anything. The first element is 0, as in native code, and
    // not 1 as in a Lua table.
    const CallRow rows[] = {
        {"an element past the format",
         "VertexFormat.new({VertexFormat.Element.new('POSITION', 3)}, 1):getElement(1000)",
         "error Index 1000 (parameter 1) is out of range: there is 1.;", ""},
        {"the format's element",
         "note(VertexFormat.new({VertexFormat.Element.new('NORMAL', 3)}, 1):getElement(0):usage())", "NORMAL;", ""},
        {"a negative index", "VertexFormat.new({VertexFormat.Element.new('POSITION', 3)}, 1):getElement(-1)",
         "error Failed to convert parameter 1 to type 'unsigned int': -1 is out of range.;", ""},
    };
    expectRows(rows);
}

TEST_F(LuaArgumentTest, AnIntegerOutOfItsTypesRangeRaises)
{
    // The script's number is checked before it is narrowed. 2^31 is one past the largest int,
    // while -2^31 is the smallest and passes. 2^32 + 3 would wrap to a believable 3, so it must
    // raise. As a joint count, 2^31 fits an unsigned int, gets through the conversion and meets
    // the skin's own limit, which logs a warning and keeps the earlier 2. A fraction in range is
    // cut off: 2.9 becomes 2. The pcall around setInt lets that row destroy its message before it
    // raises the error again, with level 0 so that no position is added.
    const CallRow rows[] = {
        {"a negative parameter count", "AIMessage.create(1, 'a', 'b', -1)",
         "error Failed to convert parameter 4 to type 'unsigned int': -1 is out of range.;", ""},
        {"a parameter count past the most a message has", "note(AIMessage.create(1, 'a', 'b', 5000))", "nil;",
         "create -- A message has at most 1024 parameters; 5000 asked for."},
        {"an int past its range",
         "local m = AIMessage.create(1, 'a', 'b', 1) local ok, e = pcall(m.setInt, m, 0, 2^31) AIMessage.destroy(m) "
         "error(e, 0)",
         "error Failed to convert parameter 2 to type 'int': 2147483648 is out of range.;", ""},
        {"the smallest int",
         "local m = AIMessage.create(1, 'a', 'b', 1) m:setInt(0, -2^31) note(m:getInt(0)) AIMessage.destroy(m)",
         "-2147483648;", ""},
        {"a joint count past the most a skin has",
         "local s = MeshSkin.new() s:setJointCount(2) s:setJointCount(2^31) note(s:getJointCount())", "2;",
         "setJointCount -- A skin has at most 16777216 joints; 2147483648 asked for."},
        {"an unsigned int past its range", "HeightField.create(2^32 + 3, 2)",
         "error Failed to convert parameter 1 to type 'unsigned int': 4294967299 is out of range.;", ""},
        {"infinity", "HeightField.create(math.huge, 2)",
         "error Failed to convert parameter 1 to type 'unsigned int': inf is out of range.;", ""},
        {"a fraction within range", "note(HeightField.create(2.9, 2):getColumnCount())", "2;", ""},
    };
    expectRows(rows);
}

TEST_F(LuaArgumentTest, AnUnknownNameIsTakenAsZeroWithAWarning)
{
    // A wrong name does not raise: the call goes on with the value 0, and the warning tells which
    // name that is. For collision object types it is RIGID_BODY, so the misspelt ghost becomes a
    // rigid body; for curves it is BEZIER. DepthFunction has no name for 0, so its warning gives
    // the bare number. A misspelt constant has already become nil when the call sees it, so the
    // warning can only say nil and not what the script wrote.
    const CallRow rows[] = {
        {"a misspelt collision object type",
         "local n = Node.create('n') n:setCollisionObject('GHOST_OBJECTT', PhysicsCollisionShape.box()) "
         "note(n:getCollisionObject():getType())",
         "RIGID_BODY;",
         "lua_Node_setCollisionObject -- Parameter 1 (PhysicsCollisionObject::Type): 'GHOST_OBJECTT' is no name "
         "of it; 'RIGID_BODY' is taken."},
        {"a misspelt constant, which reads as nil", "Curve.create(1, 1):setPoint(0, 0, {1}, Curve.LINEARR)", "",
         "lua_Curve_setPoint -- Parameter 4 (Curve::InterpolationType): nil is no name of it; 'BEZIER' is taken."},
        {"a name of no enumerator for 0", "RenderState.StateBlock.create():setDepthFunction('LESSS')", "",
         "lua_RenderStateStateBlock_setDepthFunction -- Parameter 1 (RenderState::DepthFunction): 'LESSS' is no "
         "name of it; 0 is taken."},
        {"a known name", "local c = Curve.create(1, 1) c:setPoint(0, 0, {1}, Curve.STEP) note('set')", "set;", ""},
    };
    expectRows(rows);
}

TEST_F(LuaArgumentTest, AnEmptyTableIsNoArrayAndASparseOneCostsWhatItHolds)
{
    // Elements 1 to 4 and then 8, 16, ... 2^28, all in the hash part: its
    // length operator finds the border at 2^28.
    lua("function sparse(value)\n"
        "    local t = {}\n"
        "    for i = 28, 2, -1 do t[2^i] = value end\n"
        "    t[1], t[2], t[3] = value, value, value\n"
        "    return t\n"
        "end\n");
    // An empty table or nil counts as 0 elements where the call has a count to compare with; where
    // a fixed size is read, the empty table itself is the error. Numbers are converted one after
    // another and the first nil raises: sparse(1) holds 1 to 4, so its fifth element fails the
    // call even though only 2 were asked for. Objects are counted up to the first hole instead, so
    // from a table of the same shape four vectors can be read and five cannot.
    const CallRow rows[] = {
        {"an empty table where a fixed size is read", "Vector3.new({})",
         "error Failed to convert parameter 1 to type 'float*': the table is empty.;", ""},
        {"an empty table for a count of 0", "MaterialParameter.create('u'):setFloatArray({}, 0) note('set')", "set;",
         ""},
        {"an empty table for a count of 1", "MaterialParameter.create('u'):setFloatArray({}, 1)",
         "error Parameter 1 has 0 elements, fewer than the 1 the call reads.;", ""},
        {"nil for a count of 1", "MaterialParameter.create('u'):setVector3Array(nil, 1)",
         "error Parameter 1 has 0 elements, fewer than the 1 the call reads.;", ""},
        {"a hole in the numbers", "MaterialParameter.create('u'):setFloatArray({1, nil, 3}, 3)",
         "error number expected, got nil;", ""},
        {"a sparse table of numbers", "local t = sparse(1) note(#t) MaterialParameter.create('u'):setFloatArray(t, 2)",
         "268435456;error number expected, got nil;", ""},
        {"a sparse table of vectors, read up to its first hole",
         "local t = sparse(Vector3.new()) MaterialParameter.create('u'):setVector3Array(t, 4) note('set') "
         "MaterialParameter.create('u'):setVector3Array(t, 5)",
         "set;error Parameter 1 has 4 elements, fewer than the 5 the call reads.;", ""},
    };
    expectRows(rows);

    // A table whose length operator claims 2^28 floats costs what it holds, not a gigabyte.
    rusage before{};
    // ru_maxrss is the highest memory use of the process so far and does not fall when memory is
    // freed, so the difference between the two readings is how far the call between them pushed
    // the peak up.
    getrusage(RUSAGE_SELF, &before);
    // Element 5 is the first hole, so the conversion gives up after four floats.
    EXPECT_EQ("error number expected, got nil;", runAsCall("Vector3.new(sparse(1))"));
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // Linux reports kilobytes, so the limit is 256 MB. Room for 2^28 floats of four bytes would be
    // 1048576 kilobytes, four times as much, which leaves slack for ordinary allocations without
    // hiding that one.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256 * 1024) << "kilobytes more at the peak";
}

TEST_F(LuaArgumentTest, AnObjectIsTrustedOnlyWithTheMetatableItWasMadeWith)
{
    // The namespace row below loads this file and then lets go of it, keeping only the namespace
    // nested in it.
    files.write("kept.properties", "inner one\n{\n    key = value\n}\n");
    // How an object was made decides what it is, not the metatable it carries now; a receiver and
    // an argument get different messages for the same mismatch. The file row puts the FILE*
    // metatable back before closing, since close needs it, and the registry row restores its entry
    // before noting. Two rows keep the right metatable but lose the owner, the parent file or the
    // agent, and the object left behind reports that it is empty. Collection follows the original
    // type as well: the vector is deleted and the node released, whichever metatable they carry by
    // then.
    const CallRow rows[] = {
        {"a vector given the node's metatable",
         "local v = Vector3.new(1, 2, 3) debug.setmetatable(v, debug.getregistry().Node) v:getId()",
         "error The object is not a 'Node': its metatable was replaced.;", ""},
        {"such a vector passed as a node",
         "local v = Vector3.new() debug.setmetatable(v, debug.getregistry().Node) Scene.create('s'):addNode(v)",
         "error Failed to convert parameter 1 to type 'Node': its metatable was replaced.;", ""},
        {"a node given the vector's metatable",
         "local n = Node.create('n') debug.setmetatable(n, debug.getregistry().Vector3) n:x()",
         "error The object is not a 'Vector3': its metatable was replaced.;", ""},
        {"a file given the node's metatable",
         "local file = io.tmpfile() debug.setmetatable(file, debug.getregistry().Node) "
         "local ok, e = pcall(file.getId, file) debug.setmetatable(file, debug.getregistry()['FILE*']) file:close() "
         "error(e, 0)",
         "error The object is not a 'Node': it was not made by the engine.;", ""},
        // A class's metatable is kept under its tag: the registry's entry of its name is the script's.
        {"the registry's metatable of one class swapped for another's",
         "local registry = debug.getregistry() local saved = registry.Vector3 registry.Vector3 = registry.Node "
         "local ok, e = pcall(function() return Vector3.new(1, 2, 3):x() end) registry.Vector3 = saved "
         "note(ok, e)",
         "true 1;", ""},
        {"a namespace whose file the script let go through the debug library",
         "local ns = Properties.create('kept.properties'):getNextNamespace() debug.setuservalue(ns, nil) "
         "collectgarbage() ns:getNamespace()",
         "error The 'Properties' object is empty: it was released or handed over.;", ""},
        {"the state machine of an agent the script released",
         "local agent = AIAgent.create() local machine = agent:getStateMachine() agent:release() collectgarbage() "
         "machine:getActiveState()",
         "error The 'AIStateMachine' object is empty: it was released or handed over.;", ""},
        {"a node converted to one of its classes",
         "local n = Node.create('n') n:setTranslationX(4) convert(n, 'Transform') note(n:getTranslationX())", "4;",
         ""},
        {"a vector collected with the node's metatable (deleted as a vector)",
         "local v = Vector3.new(1, 2, 3) debug.setmetatable(v, debug.getregistry().Node) v = nil collectgarbage() "
         "note('collected')",
         "collected;", ""},
        {"a node collected with the vector's metatable (released)",
         "local n = Node.create('n') debug.setmetatable(n, debug.getregistry().Vector3) n = nil collectgarbage() "
         "note('collected')",
         "collected;", ""},
    };
    expectRows(rows);
}

// A finalizer (__gc) that raises runs in whatever collector step comes next,
// and any allocating call can take a step: the native calls into the state
// run inside a protected call, so the error is logged like any other.
class LuaFinalizerTest : public LuaArgumentTest
{
protected:
    // Prepares what the tests arm, call, read and load. A pause of 0 keeps the collector from
    // waiting between cycles. The finalizer is Lua's error function itself: called with the dying
    // table, it raises that table, which is not a string, and this is why the expected warnings
    // say '(no message)'.
    void SetUp() override
    {
        LuaArgumentTest::SetUp();
        // Two objects whose finalizers raise, and a collection that stops at
        // the first: the second waits for the next collector step.
        lua("function arm()\n"
            "    collectgarbage('setpause', 0)\n"
            "    local failing = {__gc = error}\n"
            "    setmetatable({}, failing) setmetatable({}, failing)\n"
            "    pcall(collectgarbage)\n"
            "end\n"
            "function noteText(text) note(text) end\n"
            "number = 1.5\n");
        files.write("loaded.lua", "loaded = true");
    }

    // Runs after a test that fails part way too, and for one that does not drain the collector
    // itself, so the finalizers still waiting raise under the protected call there and not in
    // later clean-up.
    void TearDown() override
    {
        runWaitingFinalizers();
    }

    // Leaves a finalizer that raises waiting, and the collector owing a step:
    // the next call that checks the collector runs it. (A restart clears the
    // debt that running a finalizer leaves; one allocation that checks
    // nothing first makes it owed.)
    void armFailingFinalizer()
    {
        lua("arm()");
        // The order matters: the restart clears the debt, then the new table raises it above zero.
        // An allocation made before the restart would be forgotten with the rest of the debt, and
        // the call under test would find no step owed.
        lua_gc(state, LUA_GCRESTART, 0);
        lua_createtable(state, 0, 0);
        // Only the allocation was wanted; the pop leaves the stack level for the call under test.
        lua_pop(state, 1);
    }

    // Runs what is left waiting, under a protected call, with the usual pause again.
    void runWaitingFinalizers()
    {
        // Undoes the 0 that arm set: at 200 the collector waits for memory use to double before it
        // starts a new cycle.
        lua_gc(state, LUA_GCSETPAUSE, 200);
        // A finalizer that raises ends the collection, but Lua does not run it again for the same
        // object, so each failed try gets past one of them. The first collection to finish without
        // an error leaves the loop, and the bound keeps it finite in any case.
        for (int i = 0; i < 4; ++i)
        {
            // Called directly, lua_gc would let the finalizer's error out with no protected call
            // to catch it, and Lua would go to its panic function and abort. Inside a function run
            // by lua_pcall the error comes back as a status.
            lua_pushcfunction(state, [](lua_State* s) {
                lua_gc(s, LUA_GCCOLLECT, 0);
                return 0;
            });
            if (lua_pcall(state, 0, 0, 0) == LUA_OK)
                break;
            // A failed lua_pcall leaves one error value on the stack, which would pile up over the
            // tries.
            lua_pop(state, 1);
        }
    }
};

TEST_F(LuaFinalizerTest, AFinalizerThatRaisesDuringANativeCallIsLogged)
{
    // Each row leads one native entry point into the waiting finalizer, whose error takes the
    // place of the call's own outcome. The misspelt function is therefore reported with the
    // finalizer's error and not as a nil value. getString gives null although 'number' holds 1.5:
    // turning a number into text allocates a string, which can start a collector step.
    const struct
    {
        const char* what;
        // The lambdas capture nothing, so a plain function pointer can hold them; the controller
        // comes in as an argument because they cannot reach the fixture.
        void (*call)(gameplay::ScriptController* scripts);
        const char* warning;
    } rows[] = {
        {"a call of a misspelt function", [](gameplay::ScriptController* s) { s->executeFunction<void>("misspelt"); },
         "executeFunctionHelper -- Failed to call function 'misspelt' with error 'error in __gc metamethod (no "
         "message)'."},
        {"a call with a text argument",
         [](gameplay::ScriptController* s) { s->executeFunction<void>("noteText", "s", "text"); },
         "executeFunctionHelper -- Failed to call function 'noteText' with error 'error in __gc metamethod (no "
         "message)'."},
        {"a call with an object argument",
         [](gameplay::ScriptController* s) {
             // create gives the test a reference of its own, which it hands back after the call.
             // The release is reached although the script call fails, because the error is logged
             // and does not pass through here.
             gameplay::Node* node = gameplay::Node::create("n");
             s->executeFunction<void>("noteText", "<Node>", node);
             node->release();
         },
         "executeFunctionHelper -- Failed to call function 'noteText' with error 'error in __gc metamethod (no "
         "message)'."},
        {"a global set", [](gameplay::ScriptController* s) { s->setString("text", "value"); },
         "setGlobal -- Failed to set global 'text' with error 'error in __gc metamethod (no message)'."},
        {"a number global read as text", [](gameplay::ScriptController* s) { EXPECT_EQ(nullptr, s->getString("number")); },
         "getGlobal -- Failed to read global 'number' with error 'error in __gc metamethod (no message)'."},
        {"a script loaded", [](gameplay::ScriptController* s) { s->loadScript("loaded.lua"); },
         "loadScript -- Failed to run Lua script with error: 'error in __gc metamethod (no message)'."},
    };
    for (const auto& row : rows)
    {
        // Armed again for each row, since a finalizer is used up by the call that runs it, and
        // before the capture starts, so that the log holds only what the row's call says.
        armFailingFinalizer();
        gameplay::test::LogCapture log;
        row.call(scripts);
        // The whole list is compared: a second warning fails the row, and so does a call that
        // never met the finalizer.
        EXPECT_EQ(std::vector<std::string>{row.warning}, log.warnings()) << row.what;
        // Drains what the row left waiting and restores the pause, so the next row arms from the
        // same starting point.
        runWaitingFinalizers();
    }
}

TEST_F(LuaFinalizerTest, AMisspeltCallbackOverFramesNeverEndsTheGame)
{
    // Registered before arming, so that it is the frame, and not the registration, that meets the
    // waiting finalizer.
    scripts->registerCallback("update", "misspelt");
    armFailingFinalizer();
    gameplay::test::LogCapture log;
    // In the first frame the callback's call runs into the finalizer. That error is then spent, so
    // the second frame gets as far as looking the function up and reports that it is nil. The
    // second warning also shows that a failed callback stays registered and is tried again.
    frame(16.0);
    frame(16.0);
    EXPECT_EQ((std::vector<std::string>{
                  "executeFunctionHelper -- Failed to call function 'misspelt' with error 'error in __gc metamethod "
                  "(no message)'.",
                  "executeFunctionHelper -- Failed to call function 'misspelt' with error 'attempt to call a nil "
                  "value (function 'misspelt' for event 'update')'."}),
              log.warnings());
    // A callback that fails is not dropped by itself, so the test takes it out to keep later
    // frames from calling it.
    scripts->unregisterCallback("update", "misspelt");
}

}
