/*
 * Runs Lua chunks against the math, scene, material and physics bindings and checks what they
 * leave behind. A script passes its results to note(), which joins the values of one call with
 * spaces and ends the call with a semicolon; the test then compares the whole string from notes().
 * Objects cross the border both ways: C++ hands a parameter to a script function, and the engine
 * calls a script function back by its name. Where a scene must outlive the chunk that made it, it
 * is a Lua global, which a later chunk clears and collects.
 */
#include "graphics/MaterialParameter.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "script/lua/lua_MaterialParameter.h"
#include "script/lua/lua_Scene.h"

#include "LogCapture.h"
#include "ScriptFixture.h"

#include <gtest/gtest.h>

#include <string>

using gameplay::MaterialParameter;
using gameplay::Scene;
using gameplay::test::LogCapture;
using gameplay::test::ScriptFixture;

namespace
{

// Scripts using each subsystem through its generated bindings.
class LuaSubsystemsTest : public ScriptFixture
{
};

TEST_F(LuaSubsystemsTest, VectorAndMatrixArithmetic)
{
    // The rotation applies before the translation already in the matrix: (1, 0, 0) turns to (0, 1,
    // 0), then moves by (1, 2, 3) to (1, 3, 3). Rounding to thousandths hides the float error of
    // the quarter turn. A half turn about z gives a quaternion z of sin(pi / 2) = 1, and abs
    // accepts either sign.
    lua("local a = Vector3.new(1, 2, 3) local b = Vector3.new(4, 5, 6) "
        "note(a:dot(b), Vector3.dot(a, b), math.abs(a:length() - math.sqrt(14)) < 1e-5) "
        "a:add(b) note(a:x(), a:y(), a:z()) "
        "local c = Vector3.new() Vector3.cross(Vector3.unitX(), Vector3.unitY(), c) note(c:x(), c:y(), c:z()) "
        "local m = Matrix.new() Matrix.createTranslation(1, 2, 3, m) m:rotateZ(math.pi / 2) "
        "local p = Vector3.new(1, 0, 0) m:transformPoint(p) "
        "note(math.floor(p:x() * 1000 + 0.5) / 1000, math.floor(p:y() * 1000 + 0.5) / 1000, p:z()) "
        "local q = Quaternion.new() Quaternion.createFromAxisAngle(Vector3.unitZ(), math.pi, q) "
        "note(math.abs(q:z()) > 0.999)");
    EXPECT_EQ("32 32 true;5 7 9;0 0 1;1 3 3;true;", notes());
}

TEST_F(LuaSubsystemsTest, ANodeTreeIsBuiltAndSearched)
{
    // The second argument of findNode asks for a search below the top level and the third for an
    // exact id. So 'se' finds seat, while the flat search misses wheel, which is a child of car.
    // The wheel's world x is its own 1 plus the car's 10.
    lua("local scene = Scene.create('world') "
        "local car = scene:addNode('car') "
        "local wheel = Node.create('wheel') car:addChild(wheel) "
        "car:addChild(Node.create('seat')) "
        "note(scene:findNode('wheel'):getParent():getId(), car:getChildCount(), scene:findNode('se', true, false):getId()) "
        "note(scene:findNode('wheel', false), wheel:getRootNode():getId()) "
        "wheel:setTranslation(1, 2, 3) car:setTranslation(10, 0, 0) "
        "local world = wheel:getTranslationWorld() note(world:x(), world:y(), world:z()) "
        // The engine calls back with the nodes it visits.
        "function onVisit(node) note('visit', node:getId(), node:getType()) return true end "
        "scene:visit('onVisit')");
    // The visit reaches a parent before its children, and the children in the order they were
    // added; returning true from onVisit lets it go on below car.
    EXPECT_EQ("car 2 seat;nil car;11 2 3;visit car NODE;visit wheel NODE;visit seat NODE;", notes());
}

TEST_F(LuaSubsystemsTest, AMaterialParameterIsSet)
{
    // The test holds this reference until the release at the end, so the parameter outlives both
    // script calls.
    MaterialParameter* parameter = MaterialParameter::create("u_tint");
    lua("function set(p) note(p:getName()) p:setValue(Vector4.new(1, 0, 0, 1)) end");
    // The string gives the argument's type, so the raw pointer arrives in Lua as an object with
    // the parameter's methods.
    scripts->executeFunction<void>("set", "<MaterialParameter>", parameter);
    EXPECT_EQ(MaterialParameter::VECTOR4, parameter->getType());

    // Arrays are copied: the script's table is gone before the parameter is used.
    lua("function setArray(p) p:setFloatArray({1, 2, 3}, 3) p:setVector3Array({Vector3.one(), Vector3.zero()}, 2) "
        "p:setFloatArray({0.5, 0.25}, 2) collectgarbage() note(p:getCount()) end");
    scripts->executeFunction<void>("setArray", "<MaterialParameter>", parameter);
    EXPECT_EQ("u_tint;2;", notes());
    // Each array replaces the value before it, so the type and the count of 2 both come from the
    // last call, not from the three floats or the vectors.
    EXPECT_EQ(MaterialParameter::FLOAT_ARRAY, parameter->getType());
    parameter->release();
}

TEST_F(LuaSubsystemsTest, APhysicsRayTestFindsABody)
{
    // The box has edges of 2 around the origin, so the ray down from y = 10 meets its top at y =
    // 1. The second ray, at x = 10, passes a box that spans -1 to 1. Mass 0 makes the body static.
    lua("scene = Scene.create('world') "
        "local box = scene:addNode('box') "
        "box:setCollisionObject('RIGID_BODY', PhysicsCollisionShape.box(Vector3.new(2, 2, 2)), "
        "    PhysicsRigidBody.Parameters.new(0)) "
        "local physics = Game.getInstance():getPhysicsController() "
        "local hit = PhysicsController.HitResult.new() "
        "note(physics:rayTest(Ray.new(0, 10, 0, 0, -1, 0), 100, hit), hit:object():getType(), "
        "    hit:object():getNode():getId(), math.floor(hit:point():y() * 1000 + 0.5) / 1000) "
        // The hit's object is typed as the base class: convert gives its own.
        "local body = hit:object() convert(body, 'PhysicsRigidBody') note(body:isStatic(), body:getMass()) "
        "note(physics:rayTest(Ray.new(10, 10, 0, 0, -1, 0), 100))");
    EXPECT_EQ("true RIGID_BODY box 1;true 0;false;", notes());
    lua("scene = nil collectgarbage()");
}


// Shapes a script makes are checked where every shape is made: none of no
// finite size reaches Bullet, whose broadphase it would break for a box far away.
TEST_F(LuaSubsystemsTest, AShapeOfNoFiniteSizeFromAScriptIsRefusedAndTheWorldGoesOn)
{
    // The capture has to exist before the script runs, or the errors of the refused shapes would
    // be missed.
    LogCapture log;
    // The floor's top lies at y = 0: its centre is at -0.5 and it is 1 high. A refused shape makes
    // setCollisionObject return nil, and the script carries on to the bystander.
    lua("scene = Scene.create('world') "
        "local floor = scene:addNode('floor') floor:setTranslation(0, -0.5, 0) "
        "floor:setCollisionObject('RIGID_BODY', PhysicsCollisionShape.box(Vector3.new(100, 1, 100)), "
        "    PhysicsRigidBody.Parameters.new(0)) "
        "local function ghost(id, shape) return scene:addNode(id):setCollisionObject('GHOST_OBJECT', shape) end "
        "note(ghost('box', PhysicsCollisionShape.box(Vector3.new(0/0, 1, 1))), "
        "    ghost('ball', PhysicsCollisionShape.sphere(1/0)), ghost('pill', PhysicsCollisionShape.capsule(0.5, -1))) "
        "local bystander = scene:addNode('bystander') bystander:setTranslation(20, 1.5, 0) "
        "bystander:setCollisionObject('RIGID_BODY', PhysicsCollisionShape.box(Vector3.one()), "
        "    PhysicsRigidBody.Parameters.new(1))");
    const std::string refused = " must be numbers from 0 to 1e+06; no collision object is made.";
    // The messages follow the order of the ghost calls. The box reports half its size, so (nan, 1,
    // 1) becomes (nan, 0.5, 0.5).
    EXPECT_EQ(log.errors(), (std::vector<std::string>{
                                "createShape -- Collision shape of node 'box': box half extents (nan, 0.5, 0.5)" +
                                    refused,
                                "createShape -- Collision shape of node 'ball': sphere radius (inf)" + refused,
                                "createShape -- Collision shape of node 'pill': capsule radius and height (0.5, -1)" +
                                    refused}));
    // These frames let the bystander fall from 1.5 and come to rest on the floor.
    for (int i = 0; i < 120; ++i)
        frame(16);
    lua("local hit = PhysicsController.HitResult.new() "
        "local physics = Game.getInstance():getPhysicsController() "
        "note(physics:rayTest(Ray.new(20, 5, 0, 0, -1, 0), 10, hit), hit:object():getNode():getId(), "
        "    math.floor(scene:findNode('bystander'):getTranslationY() * 100 + 0.5) / 100) "
        "scene = nil collectgarbage()");
    // A unit box resting on y = 0 has its centre at 0.5. The ray at x = 20 meets it before the
    // floor, which shows that the world still simulates and answers after the refusals.
    EXPECT_EQ("nil nil nil;true bystander 0.5;", notes());
}

}
