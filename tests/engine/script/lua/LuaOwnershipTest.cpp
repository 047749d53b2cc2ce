/*
 * Checks what a Lua script sees of an engine object once that object's owner is gone, has been
 * replaced or has taken it over: it still works, it reads as nil, or its use raises the error that
 * the object is empty. Most tests fill a table of rows, and check passes each script to run, which
 * wraps it in a function, calls it through the script controller, collects garbage and compares
 * the notes. The rows of one test share one Lua state, so globals and redefined callbacks carry
 * over from row to row. Small C functions registered with ScriptUtil let scripts cause collisions,
 * pad events and shutdowns. The tests that shut the game down record results in C++ globals,
 * because the Lua state is closed by the time they compare.
 */
#include "app/Platform.h"
#include "physics/PhysicsCollisionObject.h"
#include "scene/Scene.h"
#include "script/ScriptUtil.h"
#include "script/lua/lua_Node.h"

#include "BundleWriter.h"
#include "ScriptFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using gameplay::BundleWriter;
using gameplay::Game;
using gameplay::PhysicsCollisionObject;
using gameplay::Platform;
using gameplay::Ref;
using gameplay::ScriptController;
using gameplay::ScriptUtil;
using gameplay::Vector3;
using gameplay::VertexFormat;
using gameplay::test::ScriptFixture;

namespace
{

// A few script lines and what they leave in the notes: values, or the
// script error they raise ("error <message>", without its position). Each
// runs as a script function the engine calls, under the sanitizers too: no
// row may touch freed memory.
struct Row
{
    // Printed when the row fails. It plays no part in the run.
    const char* what;
    // The body of a Lua function: its locals die when the row returns, while the globals it sets
    // last into the following rows.
    const char* script;
    // The exact text expected: the values of one note call are parted by spaces and closed by a
    // semicolon, so note('got', 5) leaves "got 5;". An empty text means that the script noted
    // nothing and raised nothing.
    const char* notes;
};

// The same, for lines put together from pieces.
struct BuiltRow
{
    const char* what;
    // Owned strings, because the rows are concatenated from temporaries: a const char* into one of
    // those would dangle as soon as the table is built.
    std::string script;
    std::string notes;
};

// collide(name): calls the script function name as a collision object's
// listener is called, with a collision pair and contact points that live
// only for the call.
int collide(lua_State* state)
{
    // The argument is checked before any C++ object exists here, since luaL_checkstring may leave
    // the function by a long jump when the argument is not a string, and that would skip
    // destructors.
    const std::string function = luaL_checkstring(state, 1);
    // Separate heap blocks that are freed on return, so a script value still pointing into one of
    // them would be a read of freed memory that a sanitizer can report. The coordinates all
    // differ, so a note tells the two points apart: x of the first is 1, z of the second is 6.
    auto pair = std::make_unique<PhysicsCollisionObject::CollisionPair>(nullptr, nullptr);
    auto pointA = std::make_unique<Vector3>(1.0f, 2.0f, 3.0f);
    auto pointB = std::make_unique<Vector3>(4.0f, 5.0f, 6.0f);
    // The signature string names the four arguments in the order they follow: the event type in
    // square brackets, passed as an int, then the pair and the two points in angle brackets,
    // passed as pointers. The two lists must stay in step.
    Game::getInstance()->getScriptController()->executeFunction<void>(
        function.c_str(),
        "[PhysicsCollisionObject::CollisionListener::EventType]<PhysicsCollisionObject::CollisionPair><Vector3>"
        "<Vector3>",
        static_cast<int>(PhysicsCollisionObject::CollisionListener::COLLIDING), pair.get(), pointA.get(),
        pointB.get());
    return 0;
}

// collideWith(name, node): as collide, with a pair of the node's collision object and none.
int collideWith(lua_State* state)
{
    const std::string function = luaL_checkstring(state, 1);
    bool matched = false;
    auto* node = static_cast<gameplay::Node*>(ScriptUtil::getInstance(state, 2, "Node", &matched));
    // The value of matched is not looked at: a null node simply gives a pair of two nulls. The
    // pair lives on this function's stack, so what a script keeps of it must not depend on this
    // variable after the return.
    PhysicsCollisionObject::CollisionPair pair(node ? node->getCollisionObject() : nullptr, nullptr);
    // One point serves as both contact points, since the rows that use this function look at the
    // pair alone.
    const Vector3 point;
    Game::getInstance()->getScriptController()->executeFunction<void>(
        function.c_str(),
        "[PhysicsCollisionObject::CollisionListener::EventType]<PhysicsCollisionObject::CollisionPair><Vector3>"
        "<Vector3>",
        static_cast<int>(PhysicsCollisionObject::CollisionListener::COLLIDING), &pair, &point, &point);
    return 0;
}

// The platform's side of a pad: connectPad(handle) announces a device of 4 buttons, disconnectPad(handle) its going.
int connectPad(lua_State* state)
{
    // The handle is whatever number the script chose, and disconnectPad must be given the same one
    // to name this pad. The rows use a different handle for each connection, and the 4 passed here
    // is what they read back with getButtonCount.
    Platform::gamepadEventConnectedInternal(static_cast<unsigned int>(luaL_checkinteger(state, 1)), 4, 2, 0, 1, 2,
                                            "Maker", "Pad");
    return 0;
}

// Takes the pad away while a script is still running, so that the same script can go on to use the
// object it kept.
int disconnectPad(lua_State* state)
{
    Platform::gamepadEventDisconnectedInternal(static_cast<unsigned int>(luaL_checkinteger(state, 1)));
    return 0;
}

// A bundle of a scene with one node and a mesh. (Fonts need GL for their effect.)
bool writeWorld(const std::string& path)
{
    BundleWriter bundle;
    BundleWriter::Mesh mesh;
    // Three floats make one vertex, so the nine numbers below are the corners (0, 0, 0), (1, 0, 0)
    // and (0, 1, 0). Changing the element list without the vertex data would change how the data
    // is split.
    mesh.elements = {{VertexFormat::POSITION, 3}};
    mesh.vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    BundleWriter::MeshPart part;
    // Each index must stay below the vertex count of 3. The number of indices is also what a row
    // expects from getIndexCount on the part it kept.
    part.indices = {0, 1, 2};
    mesh.parts.push_back(part);
    bundle.addMesh("triangle", mesh);
    BundleWriter::Node node;
    node.id = "crate";
    const float ambient[3] = {0.0f, 0.0f, 0.0f};
    // The names "world", "crate" and "triangle" are the ones scripts load by, so renaming one here
    // breaks the rows that ask for it.
    bundle.addScene("world", {node}, "", ambient);
    // Callers assert this result: without the file every load in their rows would fail and hide
    // what the rows are about.
    return bundle.save(path);
}

// Runs short scripts the way the engine runs its callbacks and turns their outcome into one string
// to compare. SetUp defines the Lua side, __run and the agent "scout"; run and the check overloads
// are the C++ side that feeds rows through it.
class LuaOwnershipTest : public ScriptFixture
{
protected:
    // __run calls the chunk under pcall and notes a failure as "error" plus the message with its
    // position cut off: [string "x"]:3: boom becomes "error boom;". The extra parentheses around
    // gsub drop its second result, the number of replacements, which would otherwise be noted too.
    // The agent's callback is registered by name, so a row changes it by defining a new global
    // onMessage, and that definition stays for the rows after it until one replaces it.
    void SetUp() override
    {
        // Has to come first: the frame, the registration and the Lua text below all work on what
        // the base fixture sets up.
        ScriptFixture::SetUp();
        frame();
        // Registered for all tests, whereas the other C functions are registered by the tests that
        // call them.
        ScriptUtil::registerFunction("collide", collide);
        // An agent on the node "scout" whose "message" function each row may define.
        lua("function __run(chunk)\n"
            "    local ok, e = pcall(chunk)\n"
            "    if not ok then note('error', (tostring(e):gsub('^%[string \".-\"%]:%d+: ', ''))) end\n"
            "end\n"
            "ai = Game.getInstance():getAIController()\n"
            "scout = Node.create('scout') scoutAgent = AIAgent.create() scout:setAgent(scoutAgent)\n"
            "function onMessage(m) return false end\n"
            "scoutAgent:addScriptCallback('message', 'onMessage')\n");
    }

    void TearDown() override
    {
        // Tests that shut the game down end with no Lua state, and then there is nothing left to
        // run the cleanup in. Otherwise the agent and its node are dropped and collected here,
        // while the state is still open.
        if (scripts->getLuaState())
            lua("scout = nil scoutAgent = nil collectgarbage()");
    }

    /** Runs the script through the engine; what it noted, or the error it raised. */
    std::string run(const std::string& script)
    {
        // Redefines the global __row for this script. The line break before the closing end keeps
        // a Lua comment at the end of a script from swallowing it.
        lua("function __row() __run(function()\n" + script + "\nend) end");
        // Goes through the script controller rather than the lua helper, so that the row runs as a
        // function the engine calls, with whatever the engine does around such a call.
        scripts->executeFunction<void>("__row");
        // The row's locals are out of reach by now, so this collects them. The notes are read
        // afterwards, which means that anything noted by a callback during this collection still
        // counts for this row and not for the next.
        lua("collectgarbage()");
        return notes();
    }

    // Takes the count separately because the array decays to a pointer; callers pass sizeof(rows)
    // / sizeof(rows[0]).
    void check(const Row* rows, size_t count)
    {
        // A failed row does not stop the loop, so one run shows all the rows that differ. A row
        // that fails halfway may leave globals behind that upset the ones after it, so the first
        // failure is the one to look at first.
        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ(rows[i].notes, run(rows[i].script)) << rows[i].what;
    }

    // Takes the table by reference so that its length is deduced. A table of Row needs the other
    // overload and its explicit count.
    template <size_t N>
    void check(const BuiltRow (&rows)[N])
    {
        for (const BuiltRow& row : rows)
            EXPECT_EQ(row.notes, run(row.script)) << row.what;
    }
};

// In most rows the script keeps a part, drops the object the part came from, collects, and then
// uses the part. The global kept outlives the collection, so the part must either hold its owner
// alive or report that it is gone.
TEST_F(LuaOwnershipTest, WhatAScriptKeepsStaysAliveOrSaysItIsGone)
{
    // One namespace with the type "inner", the id "one" and a single key, which the second row
    // reads back as "inner one value" after the file object has been collected.
    files.write("kept.properties", "inner one\n{\n    key = value\n}\n");
    ASSERT_TRUE(writeWorld(files.path() + "world.gpb"));
    // The rows differ in which outcome is right. The collision row reads 1 and 6 from points that
    // no longer exist in C++, so the script must have values of its own. The walk row removes the
    // node the walk stands on: the next step gives nil instead of following the node that went,
    // and after reset the walk starts again at "b". The message row notes "got 5" during delivery
    // and fails afterwards, because keeping a delivered message does not prolong its life.
    const Row rows[] = {
        {"a node of a collected scene",
         "local s = Scene.create('tmp') kept = s:addNode('car') s = nil collectgarbage() "
         "note(kept:getId(), kept:getScene())",
         "car nil;"},
        {"a namespace of a collected file",
         "kept = Properties.create('kept.properties'):getNextNamespace() collectgarbage() "
         "note(kept:getNamespace(), kept:getId(), kept:getString('key'))",
         "inner one value;"},
        {"the state machine of a collected agent",
         "kept = AIAgent.create():getStateMachine() collectgarbage() "
         "note(kept:getActiveState():getId() == '', kept:getAgent():isEnabled())",
         "true false;"},
        {"a part of a collected mesh",
         "kept = Bundle.create('world.gpb'):loadMesh('triangle'):getPart(0) collectgarbage() note(kept:getIndexCount())",
         "3;"},
        {"a patch of a collected terrain",
         "kept = Terrain.create(HeightField.create(3, 3)):getPatch(0) collectgarbage() note(kept:getMaterialCount())",
         "1;"},
        {"a node handed to a script function",
         "local s = Scene.create('v') s:addNode('visited') "
         "function keep(n) kept = n return true end s:visit('keep') s = nil collectgarbage() note(kept:getId())",
         "visited;"},
        {"the pair and contact points of a collision",
         "function onCollision(e, pair, a, b) keptPair, keptA, keptB = pair, a, b end collide('onCollision') "
         "collectgarbage() note(keptA:x(), keptB:z(), keptPair:objectA())",
         "1 6 nil;"},
        {"the node a scene's walk gave last, removed and let go",
         "local s = Scene.create('walked') s:addNode('a') s:addNode('b') local n = s:getNext() s:removeNode(n) "
         "n = nil collectgarbage() note(s:getNext()) s:reset() note(s:getNext():getId())",
         "nil;b;"},
        // A render state does not hold the node it is bound to, nor a parameter the node whose getter it calls.
        {"what would keep a node unheld",
         "local r = debug.getregistry() note(r.RenderState.setNodeBinding, r.Material.setNodeBinding, "
         "r.Technique.setNodeBinding, r.Pass.setNodeBinding, r.MaterialParameter.bindValue)",
         "nil nil nil nil nil;"},
        {"a message kept from its delivery",
         "function onMessage(m) kept = m note('got', m:getId()) return false end "
         "ai:sendMessage(AIMessage.create(5, 'base', 'scout', 0)) kept:getId()",
         "got 5;error The 'AIMessage' object is empty: it was released or handed over.;"},
    };
    check(rows, sizeof(rows) / sizeof(rows[0]));
    // Globals survive run and its collection, so the objects of the last rows would otherwise stay
    // held after the table is done.
    lua("kept = nil keptPair = nil keptA = nil keptB = nil");
}

TEST_F(LuaOwnershipTest, AChainOfOwnersOfAnyLengthIsWalkedInTheSameRoom)
{
    // Each namespace keeps the one it came from alive: the deepest is checked through 200 owners.
    std::string deep;
    // Opens the namespaces one inside the other, n1 outermost and n200 innermost; the second loop
    // closes the same number. The two bounds and the 200 in the walk below must agree.
    for (int i = 1; i <= 200; ++i)
        deep += "n" + std::to_string(i) + "\n{\n";
    deep += "key = deep\n";
    for (int i = 1; i <= 200; ++i)
        deep += "}\n";
    files.write("deep.properties", deep);
    // Leaves the innermost namespace in ns and the i-th one in chain[i], so chain[200] and ns are
    // the same namespace. The chain table gives a row a handle on any link of the way.
    const std::string walk = "local ns = Properties.create('deep.properties') local chain = {} "
                             "for i = 1, 200 do ns = ns:getNextNamespace() chain[i] = ns end ";
    // The first row loses its local table only when it ends, so it shows the deepest namespace
    // working through a whole chain. The second clears the user value of the 100th namespace,
    // which is its link to the 99th, and drops the table. After the collection the walk from the
    // 200th upward ends at the 100th without reaching the file, so the use must be refused and not
    // read memory of the collected file.
    const BuiltRow rows[] = {
        {"the deepest of 200 namespaces", walk + "collectgarbage() note(ns:getNamespace(), ns:getString('key'))",
         "n200 deep;"},
        {"the deepest, after a script cut a link half way",
         walk + "debug.setuservalue(chain[100], nil) chain = nil collectgarbage() ns:getString('key')",
         "error The 'Properties' object is empty: it was released or handed over.;"},
    };
    check(rows);
}

TEST_F(LuaOwnershipTest, WhatAScriptPutsInTheRegistryNeverReachesAnObjectsMetatable)
{
    // The registry's entry of a class's name is the script's to change: pushes and convert use the metatable
    // registered with the class.
    for (const char* value : {"5", "'text'", "nil"})
    {
        // Everything between the swap and the restore runs under pcall, so r.Node is put back even
        // when the body fails, and the error is raised again afterwards with level 0, which adds
        // no position. Without that a failure for one value would spoil the runs for the next.
        const std::string script =
            std::string("local r = debug.getregistry() local saved = r.Node r.Node = ") + value +
            " local ok, e = pcall(function() "
            "local s = Scene.create('s') s:addNode('n'):setTranslationX(3) local n = s:findNode('n') "
            "convert(n, 'Transform') note(n:getTranslationX()) convert(n, 'Node') note(n:getId()) end) "
            "r.Node = saved if not ok then error(e, 0) end";
        // The 3 is the translation read while the object is seen as a Transform, and the n is the
        // id read after converting it back to Node, so both directions of convert have worked with
        // a wrong registry entry in place.
        EXPECT_EQ("3;n;", run(script)) << value;
    }

    // The metatable kept with the class is in the registry too: a script that replaces it gets a script error
    // from what would push an object of the class, and convert refuses the class.
    const std::string replace = "local r = debug.getregistry() local key "
                                "for k, v in pairs(r) do if type(k) == 'userdata' and v == r.Node then key = k end "
                                "end r[key] = 5 ";
    // The text in replace finds the entry by its value, the same table as r.Node under a userdata
    // key, and leaves r and key as locals, so what is appended must be part of the same chunk.
    // Each script puts the entry back before raising its error; otherwise no later row could make
    // a node.
    const std::string made = replace + "local ok, e = pcall(Node.create, 'n') r[key] = r.Node error(e, 0)";
    // The node is made and converted before the entry is replaced, since making it afterwards
    // would already fail and the convert call would not be reached.
    const std::string converted = "local t = Node.create('t') convert(t, 'Transform') " + replace +
                                  "local ok, e = pcall(convert, t, 'Node') r[key] = r.Node error(e, 0)";
    // The scene and its node also exist before the replacement. The function would note "visited"
    // if it ran; the expected notes hold nothing but the error, so the call must fail before the
    // function is entered.
    const std::string handed = "function onVisit(n) note('visited') return true end "
                               "local s = Scene.create('s') s:addNode('n') " +
                               replace + "local ok, e = pcall(s.visit, s, 'onVisit') r[key] = r.Node error(e, 0)";
    // The c_str pointers reach into the strings built above, which therefore have to stay alive
    // until expectRows returns. The fourth text is empty for the direct calls and names the failed
    // function for the one that goes through the engine.
    const CallRow rows[] = {
        {"a node made", made.c_str(), "error The metatable of the class 'Node' was replaced.;", ""},
        {"a node converted to", converted.c_str(),
         "error lua_convert - Failed to match the given parameters to a valid function signature.;", ""},
        // The call failed: the visit raises its error.
        {"a node handed to a script function", handed.c_str(), "error The metatable of the class 'Node' was replaced.;",
         "executeFunctionHelper -- Failed to call function 'onVisit' with error 'The metatable of the class 'Node' "
         "was replaced.'."},
    };
    expectRows(rows);
}

// The platform decides when a pad goes, so the script's object cannot keep it alive; it has to
// turn empty instead. The rows reach the pad by a getter and by a callback argument, since both
// ways must lead to the same result.
TEST_F(LuaOwnershipTest, APadThePlatformRemovesIsEmptyForTheScriptThatKeptIt)
{
    ScriptUtil::registerFunction("connectPad", connectPad);
    ScriptUtil::registerFunction("disconnectPad", disconnectPad);
    // Keeps the pad it is handed as an argument, and ignores events other than button events, so
    // that keptPad is set by the setButtons call of the row and not by the connection.
    lua("function onPad(evt, pad) if evt == 'BUTTON_EVENT' then keptPad = pad end end");
    scripts->registerCallback("gamepadEvent", "onPad");
    const std::string empty = "error The 'Gamepad' object is empty: it was released or handed over.;";
    // The last row connects a second pad after the first has gone. The new pad answers at index 0
    // with its 4 buttons, and the old object must still be empty: it must not come to stand for
    // the new pad, even if that one occupies the same place or the same memory.
    const BuiltRow rows[] = {
        {"the registry's management", "note(Gamepad.add, Gamepad.remove, Gamepad.clear, Gamepad.updateInternal)",
         "nil nil nil nil;"},
        {"a pad kept in a global",
         "connectPad(7) pad = Game.getInstance():getGamepad(0) note(pad:getButtonCount()) disconnectPad(7) "
         "note(Gamepad.getGamepadCount()) pad:getButtonCount()",
         "4;0;" + empty},
        {"a pad kept from a gamepadEvent function",
         "connectPad(8) Game.getInstance():getGamepad(0):setButtons(1) note(keptPad:isButtonDown('BUTTON_A')) "
         "disconnectPad(8) keptPad:isButtonDown('BUTTON_A')",
         "true;" + empty},
        {"a pad kept when another is connected in its place",
         "connectPad(9) pad = Game.getInstance():getGamepad(0) disconnectPad(9) connectPad(10) "
         "note(Game.getInstance():getGamepad(0):getButtonCount()) disconnectPad(10) pad:getButtonCount()",
         "4;" + empty},
    };
    check(rows);
    lua("pad = nil keptPad = nil");
}

// A node frees its collision object when it is given another, is given 'NONE' or goes away itself.
// The rows take each of these paths while the script still has the object, directly or inside
// another structure.
TEST_F(LuaOwnershipTest, ACollisionObjectItsNodeFreesIsEmptyForTheScript)
{
    ScriptUtil::registerFunction("collideWith", collideWith);
    // Keeps the pair beyond the callback that received it. The other arguments are not named
    // because no row here uses them.
    lua("function onCollision(e, pair) keptPair = pair end");
    // Leaves two locals for the rest of the row: the node n and its collision object co. The
    // snippet below replaces that object on the same node, so co is then the freed one.
    const std::string made = "local n = Node.create('n') n:setCollisionObject('GHOST_OBJECT', "
                             "PhysicsCollisionShape.sphere(1)) local co = n:getCollisionObject() ";
    const std::string swap = "n:setCollisionObject('GHOST_OBJECT', PhysicsCollisionShape.sphere(2)) ";
    const std::string empty = "error The 'PhysicsCollisionObject' object is empty: it was released or handed over.;";
    // Two outcomes are expected. An object the script holds directly raises the error, under the
    // name of the class it was last seen as. A pair or a hit result stays usable and gives nil for
    // the object that went. The row that points a pair at another object checks that the pair
    // follows its present object: releasing n, whose object it named first, leaves "GHOST_OBJECT",
    // and releasing m then gives "nil nil". The ray of the last row starts at y = 10 and goes
    // straight down to the box at the origin, so it hits.
    const BuiltRow rows[] = {
        {"after its node took another",
         made + "note(co:getType()) " + swap + "note(n:getCollisionObject():getType()) co:getType()",
         "GHOST_OBJECT;GHOST_OBJECT;" + empty},
        {"after its node dropped it",
         made + "note(n:setCollisionObject('NONE', PhysicsCollisionShape.sphere(1))) co:isEnabled()", "nil;" + empty},
        {"after its node went", made + "n:release() co:isEnabled()", empty},
        {"as the class it was converted to", made + "local ghost = co:asGhostObject() " + swap + "ghost:isKinematic()",
         "error The 'PhysicsGhostObject' object is empty: it was released or handed over.;"},
        {"through a pair kept from a collision, after its node took another",
         made + "collideWith('onCollision', n) note(keptPair:objectA():getType()) " + swap +
             "note(keptPair:objectA(), keptPair:objectB())",
         "GHOST_OBJECT;nil nil;"},
        {"through a pair kept from a collision, after its node went",
         made + "collideWith('onCollision', n) n:release() note(keptPair:objectA())", "nil;"},
        {"through a pair the script made",
         made + "local p = PhysicsCollisionObject.CollisionPair.new(co, co) " + swap + "note(p:objectA(), p:objectB())",
         "nil nil;"},
        {"through a pair whose field the script set after making it",
         made + "local p = PhysicsCollisionObject.CollisionPair.new(nil, nil) p:objectB(co) " + swap +
             "note(p:objectA(), p:objectB())",
         "nil nil;"},
        {"through a pair pointed at another object, after the first one's node went",
         made + "local p = PhysicsCollisionObject.CollisionPair.new(co, co) local m = Node.create('m') "
                "m:setCollisionObject('GHOST_OBJECT', PhysicsCollisionShape.sphere(1)) p:objectA(m:getCollisionObject()) "
                "p:objectB(m:getCollisionObject()) n:release() note(p:objectA():getType()) m:release() "
                "note(p:objectA(), p:objectB())",
         "GHOST_OBJECT;nil nil;"},
        {"through a hit result a ray test wrote",
         "local s = Scene.create('s') local box = s:addNode('box') "
         "box:setCollisionObject('RIGID_BODY', PhysicsCollisionShape.box(Vector3.new(2, 2, 2)), "
         "PhysicsRigidBody.Parameters.new(0)) local hit = PhysicsController.HitResult.new() "
         "note(Game.getInstance():getPhysicsController():rayTest(Ray.new(0, 10, 0, 0, -1, 0), 100, hit)) "
         "box:setCollisionObject('NONE', PhysicsCollisionShape.sphere(1)) note(hit:object())",
         "true;nil;"},
    };
    check(rows);
    lua("keptPair = nil");
}

// A constraint needs both bodies, and either one may be freed through its node while the script
// still holds the constraint. The rows vary which body goes, how it goes and which kind of
// constraint was made.
TEST_F(LuaOwnershipTest, AConstraintGoesWithEitherOfItsBodies)
{
    // Two bodies on their own nodes, a and b; ra and rb their rigid bodies, let go of by the end of the block
    // (a body keeps its node's script object alive).
    lua("function twoBodies() "
        "local a, b = Node.create('a'), Node.create('b') "
        "for _, n in ipairs({a, b}) do n:setCollisionObject('RIGID_BODY', PhysicsCollisionShape.box(), "
        "PhysicsRigidBody.Parameters.new(1)) end "
        "return a, b, a:getCollisionObject():asRigidBody(), b:getCollisionObject():asRigidBody() end "
        "pc = Game.getInstance():getPhysicsController()");
    // Frees the rigid body of node a by giving the node a ghost object. The variables a and ra
    // stay set, so the loss comes from the replacement and not from a collection.
    const std::string swapA = "a:setCollisionObject('GHOST_OBJECT', PhysicsCollisionShape.sphere(1)) ";
    // Lacks the start of the message, because the class named there differs from row to row.
    const std::string empty = " object is empty: it was released or handed over.;";
    // In the row where the first node is released, ra is cleared beforehand, since a body the
    // script holds keeps its node's script object. In the row where the second node is collected,
    // the inner block ends the locals and keptA holds the first node, so b alone is lost and the
    // collection has to empty the constraint. The last row converts the constraint first, and the
    // error names the class it was converted to.
    const BuiltRow rows[] = {
        {"while both bodies live",
         "local a, b, ra, rb = twoBodies() local c = pc:createFixedConstraint(ra, rb) note(c:isEnabled()) "
         "c:setEnabled(false) note(c:isEnabled(), c:getBreakingImpulse() > 0)",
         "true;false true;"},
        {"after the first body's node took another",
         "local a, b, ra, rb = twoBodies() local c = pc:createFixedConstraint(ra, rb) " + swapA + "c:isEnabled()",
         "error The 'PhysicsFixedConstraint'" + empty},
        {"after the second body's node dropped it",
         "local a, b, ra, rb = twoBodies() "
         "local c = pc:createHingeConstraint(ra, Quaternion.identity(), Vector3.zero(), rb) "
         "b:setCollisionObject('NONE', PhysicsCollisionShape.sphere(1)) c:setLimits(0, 1)",
         "error The 'PhysicsHingeConstraint'" + empty},
        {"after the first body's node went",
         "local a, b, ra, rb = twoBodies() local c = pc:createSocketConstraint(ra, rb) ra = nil a:release() "
         "c:setEnabled(false)",
         "error The 'PhysicsSocketConstraint'" + empty},
        {"after the second body's node was collected",
         "local c do local a, b, ra, rb = twoBodies() c = pc:createSpringConstraint(ra, Quaternion.identity(), "
         "Vector3.zero(), rb, Quaternion.identity(), Vector3.zero()) keptA = a end collectgarbage() "
         "c:getBreakingImpulse()",
         "error The 'PhysicsSpringConstraint'" + empty},
        {"of one body, as its base class, after its node took another",
         "local a, b, ra, rb = twoBodies() local c = pc:createGenericConstraint(ra) convert(c, 'PhysicsConstraint') " +
             swapA + "c:isEnabled()",
         "error The 'PhysicsConstraint'" + empty},
    };
    check(rows);
    // pc is the physics controller shared by all the rows, so it can be dropped only after the
    // table has run.
    lua("keptA = nil pc = nil");
}

// A context maps objects to their copies, and a script may forget either side before asking for
// the copy. The rows check that the context holds what it maps, that a later entry for the same
// key wins, and that cameras and lights copied through it do not depend on a node that has gone.
TEST_F(LuaOwnershipTest, ACloneContextHoldsWhatItMaps)
{
    // Returns just the animation. Its node is a temporary that no variable holds, so the rows also
    // show what becomes of an animation whose target node the script has forgotten.
    lua("function moving(id) return Node.create(id):createAnimationFromTo(id, Transform.ANIMATE_TRANSLATE_X(), {0}, "
        "{1}, 'LINEAR', 1000) end");
    // In the camera and light rows the node is registered as its own copy, (n, n), so the cloned
    // camera is linked to a node that already has one. Moving n after that copy was collected must
    // not notify freed memory; the 1 noted is the near plane given to createPerspective. The row
    // with empty notes expects no error and leaves the rest to the sanitizers. Where the node goes
    // first, the copy must forget it and give nil.
    const Row rows[] = {
        {"a node's copy, after the script let it go",
         "local ctx = NodeCloneContext.new() local a = Node.create('a') "
         "do ctx:registerClonedNode(a, Node.create('copy')) end collectgarbage() "
         "note(ctx:findClonedNode(a):getId(), ctx:findClonedNode(Node.create('other')))",
         "copy nil;"},
        {"a node's copy replaced",
         "local ctx = NodeCloneContext.new() local a = Node.create('a') ctx:registerClonedNode(a, Node.create('one')) "
         "ctx:registerClonedNode(a, Node.create('two')) collectgarbage() note(ctx:findClonedNode(a):getId())",
         "two;"},
        {"an animation's copy, after the script let it and its node go",
         "local ctx = NodeCloneContext.new() local a = moving('a') "
         "do ctx:registerClonedAnimation(a, moving('copy')) end collectgarbage() "
         "note(ctx:findClonedAnimation(a):getId())",
         "copy;"},
        {"a key and a copy let go with the context", "do local ctx = NodeCloneContext.new() "
                                                     "ctx:registerClonedNode(Node.create('a'), Node.create('b')) "
                                                     "ctx:registerClonedAnimation(moving('a'), moving('b')) end "
                                                     "collectgarbage()",
         ""},
        {"the skins waiting for their joints are the cloning's own", "note(NodeCloneContext.new().deferSkinJoints)",
         "nil;"},
        // A camera's copy linked to a node that does not take it listens to that node.
        {"a camera's copy on a node that keeps its own camera, let go before the node moves",
         "local ctx = NodeCloneContext.new() local n = Node.create('n') ctx:registerClonedNode(n, n) "
         "local c = Camera.createPerspective(45, 1, 1, 10) n:setCamera(c) "
         "do local copy = c:clone(ctx) note(copy:getNode():getId()) end collectgarbage() n:setTranslation(1, 2, 3) "
         "note(n:getCamera():getNearPlane())",
         "n;1;"},
        {"a camera's copy whose node goes first",
         "local copy do local ctx = NodeCloneContext.new() local n = Node.create('n') ctx:registerClonedNode(n, n) "
         "local c = Camera.createPerspective(45, 1, 1, 10) n:setCamera(c) copy = c:clone(ctx) end collectgarbage() "
         "note(copy:getNode())",
         "nil;"},
        {"a light's copy whose node goes first",
         "local copy do local ctx = NodeCloneContext.new() local n = Node.create('n') ctx:registerClonedNode(n, n) "
         "local l = Light.createPoint(1, 1, 1, 5) n:setLight(l) copy = l:clone(ctx) end collectgarbage() "
         "note(copy:getNode())",
         "nil;"},
    };
    check(rows, sizeof(rows) / sizeof(rows[0]));
}

// Cloning inside an open subtree puts off binding the joints until endSubtree, and in between a
// script can change or drop the source or the context. The rows interrupt the sequence at each of
// these places.
TEST_F(LuaOwnershipTest, ASkinWaitingForItsJointsOutlivesWhatAScriptDoesToItsSource)
{
    ASSERT_TRUE(writeWorld(files.path() + "world.gpb"));
    // A model skinned to the joints "root" and "arm" below it; its clone inside an open subtree waits for the
    // end of the subtree for its joints.
    lua("function skinned() local skin = MeshSkin.new() local root, arm = Joint.create('root'), Joint.create('arm') "
        "root:addChild(arm) skin:setJointCount(2) skin:setJoint(root, 0) skin:setJoint(arm, 1) "
        "skin:setRootJoint(root) local m = Model.create(Bundle.create('world.gpb'):loadMesh('triangle')) "
        "m:assignSkin(skin) return m end "
        "function joints(m) local s = m:getSkin() local function id(j) return j and j:getId() end "
        "return id(s:getJoint(0)), id(s:getJoint(1)), id(s:getRootJoint()) end");
    // The helper joints notes slot 0, slot 1 and the root joint, with nil for one that is not set.
    // A plain run goes from "nil nil nil" to "root arm root". A collected source still binds, so
    // the waiting entry must keep what it needs. A source given another skin leaves the copy with
    // its 2 slots but unbound, and a context that goes before the end leaves the copy unbound as
    // well.
    const Row rows[] = {
        {"bound at the end of the subtree",
         "local m = skinned() local ctx = NodeCloneContext.new() ctx:beginSubtree() local copy = m:clone(ctx) "
         "note(joints(copy)) ctx:endSubtree() note(joints(copy))",
         "nil nil nil;root arm root;"},
        {"its source given another skin before the end",
         "local m = skinned() local ctx = NodeCloneContext.new() ctx:beginSubtree() local copy = m:clone(ctx) "
         "m:assignSkin(MeshSkin.new()) ctx:endSubtree() note(copy:getSkin():getJointCount(), joints(copy))",
         "2 nil nil nil;"},
        {"its source collected before the end",
         "local ctx, copy = NodeCloneContext.new() do local m = skinned() ctx:beginSubtree() copy = m:clone(ctx) end "
         "collectgarbage() ctx:endSubtree() note(joints(copy))",
         "root arm root;"},
        {"its context collected before the end",
         "local copy do local ctx = NodeCloneContext.new() ctx:beginSubtree() copy = skinned():clone(ctx) end "
         "collectgarbage() note(joints(copy))",
         "nil nil nil;"},
    };
    check(rows, sizeof(rows) / sizeof(rows[0]));
}

// assignSkin takes the script's skin over: the script's own object turns empty and the skin is
// reached through the model from then on. The rows also cover skins that a getter returned, which
// are borrowed and cannot be handed to a second model.
TEST_F(LuaOwnershipTest, AModelsSkinGoesWithTheNextSkinItIsGiven)
{
    ASSERT_TRUE(writeWorld(files.path() + "world.gpb"));
    lua("function model() return Model.create(Bundle.create('world.gpb'):loadMesh('triangle')) end");
    // Without the leading "error " and the closing semicolon, which the rows add around it.
    const std::string empty = "The 'MeshSkin' object is empty: it was released or handed over.";
    // In the row with onGone the new skin has no joints and the old one has 1, so a noted 0 proves
    // that getSkin, asked while the old skin is being destroyed, already gives the new one. In the
    // batch row the tree is top, mid, skinned, hip; mid is taken out and top collected while
    // notices are suspended. The skin must not use the root node that went, so after resuming it
    // notes nil for the root while the joint "hip" stays.
    const BuiltRow rows[] = {
        {"a skin the script made, given to a model",
         "local m = model() local s = MeshSkin.new() s:setJointCount(2) m:assignSkin(s) "
         "note(m:getSkin():getJointCount()) s:getJointCount()",
         "2;error " + empty + ";"},
        {"a skin kept from its model, after the model took another",
         "local m = model() m:assignSkin(MeshSkin.new()) local kept = m:getSkin() m:assignSkin(MeshSkin.new()) "
         "kept:getJointCount()",
         "error " + empty + ";"},
        {"a skin kept from a model the script let go",
         "local kept do local m = model() m:assignSkin(MeshSkin.new()) kept = m:getSkin() end collectgarbage() "
         "note(kept:getJointCount(), kept:getModel() ~= nil)",
         "0 true;"},
        {"another model's skin",
         "local m, other = model(), model() other:assignSkin(MeshSkin.new()) m:assignSkin(other:getSkin())",
         "error Failed to convert parameter 1 to type 'MeshSkin': it is borrowed, and only the script's own objects "
         "can be handed over.;"},
        {"a skin cloned for a context, given to a model",
         "local m = model() local s = MeshSkin.new():cloneForContext(NodeCloneContext.new()) m:assignSkin(s) "
         "note(m:getSkin() ~= nil) s:getJointCount()",
         "true;error " + empty + ";"},
        {"a skin's palette, which its joints reallocate, and a joint's list of its skins",
         "local j = Joint.create('j') note(MeshSkin.new().getMatrixPalette, j.joinSkin, j.leaveSkin)", "nil nil nil;"},
        // The skin does not hold its root joint, which may hold its model.
        {"a root joint that left its tree and went",
         "local s = MeshSkin.new() local top = Node.create('top') do local j = Joint.create('root') top:addChild(j) "
         "s:setRootJoint(j) top:removeChild(j) end collectgarbage() note(s:getRootJoint(), s:getRootNode():getId())",
         "nil top;"},
        // The old skin's joint tells its "transformChanged" function as it goes, from the old skin's destructor.
        {"the skin asked for as a joint of the old one goes",
         "function onGone() if not keptSkin then keptSkin = skinnedModel:getSkin() end end "
         "skinnedModel = model() local s = MeshSkin.new() s:setJointCount(1) "
         "do local j = Joint.create('j') j:addScriptCallback('transformChanged', 'onGone') s:setJoint(j, 0) end "
         "skinnedModel:assignSkin(s) collectgarbage() skinnedModel:assignSkin(MeshSkin.new()) "
         "note(keptSkin:getJointCount())",
         "0;"},
        // Inside a batch the skin hears its node leave the root only at the end; the root goes before then.
        {"a root that held the model goes inside a batch",
         "local m = model() local s = MeshSkin.new() s:setJointCount(1) local top = Node.create('top') "
         "local mid = Node.create('mid') top:addChild(mid) local skinned = Node.create('skinned') "
         "mid:addChild(skinned) local hip = Joint.create('hip') skinned:addChild(hip) s:setJoint(hip, 0) "
         "m:assignSkin(s) skinned:setModel(m) s = m:getSkin() s:setRootJoint(hip) note(s:getRootNode():getId()) "
         "Transform.suspendTransformChanged() top:removeChild(mid) top = nil collectgarbage() "
         "s:bindClonedJoints(s) Transform.resumeTransformChanged() note(s:getRootNode(), s:getJoint(0):getId())",
         "top;nil hip;"},
    };
    check(rows);
    lua("skinnedModel = nil keptSkin = nil");
}

// A skin lets go of what a change takes out only once the change is made: a release may destroy a joint's
// parent, whose child then tells its "transformChanged" function, which changes the skin again. What the
// function leaves stays, every count comes back, and no joint keeps a skin that went.
TEST_F(LuaOwnershipTest, ASkinChangedFromANoticeInsideItsOwnChangeKeepsWhatTheNoticeDid)
{
    // The mesh is needed by modelSkin, so the rows on a model's skin depend on this file while
    // those on a free skin do not.
    ASSERT_TRUE(writeWorld(files.path() + "world.gpb"));
    // rig(skin): slot 0 holds the joint "root" (held by the skin alone), slot 1 its child "arm", which calls
    // act() once when it hears a move after armed is set. A free skin, or the skin of a model on a node of
    // the scene "world".
    lua("function rig(skin) local root = Joint.create('root') local arm = Joint.create('arm') root:addChild(arm) "
        "skin:setJointCount(2) skin:setJoint(root, 0) skin:setJoint(arm, 1) "
        "arm:addScriptCallback('transformChanged', 'onArm') keptArm = arm end "
        "function onArm() if armed then armed = false act() end end "
        "function modelSkin() world = Scene.create('world') "
        "local m = Model.create(Bundle.create('world.gpb'):loadMesh('triangle')) m:assignSkin(MeshSkin.new()) "
        "world:addNode('body'):setModel(m) return m:getSkin() end "
        "function id(n) return n and n:getId() end");
    // Ends the life of the skin, the scene and the arm. A reference count noted after it should be
    // back to what the script itself holds, so a reference the skin took and did not return shows
    // as a number too high.
    const char* const gone = "skin = nil world = nil keptArm = nil collectgarbage() ";
    // Take the first row: setting the count to 1 destroys "root", "arm" is told, and act puts
    // extra into slot 0. The count 2 is the script's reference plus the skin's, armed is false
    // because act has run, and after the cleanup 1 is left. The rows where act empties the slots
    // expect 1 at once. In the row that sets a slot twice, extra2 wins with 2 while extra returns
    // to 1. In the last row the 3 references to hip are its parent's, the script's and the source
    // skin's.
    const BuiltRow rows[] = {
        {"a count set again, whose release fills a slot",
         "skin = MeshSkin.new() extra = Joint.create('extra') rig(skin) collectgarbage() "
         "function act() skin:setJoint(extra, 0) end armed = true skin:setJointCount(1) "
         "collectgarbage() note(extra:getRefCount(), id(skin:getJoint(0)), armed) " +
             std::string(gone) + "note(extra:getRefCount(), extra:getScene())",
         "2 extra false;1 nil;"},
        {"a count set again in a model's skin, whose release fills a slot",
         "skin = modelSkin() extra = Joint.create('extra') rig(skin) collectgarbage() "
         "function act() skin:setJoint(extra, 0) end armed = true skin:setJointCount(1) "
         "collectgarbage() note(extra:getRefCount(), id(skin:getJoint(0)), id(extra:getScene())) " +
             std::string(gone) + "note(extra:getRefCount(), extra:getScene())",
         "2 extra world;1 nil;"},
        {"a joint set, whose release empties every slot",
         "skin = MeshSkin.new() extra = Joint.create('extra') rig(skin) collectgarbage() "
         "function act() skin:setJointCount(0) end armed = true skin:setJoint(extra, 0) "
         "collectgarbage() note(extra:getRefCount(), keptArm:getRefCount(), skin:getJointCount(), extra:getScene()) " +
             std::string(gone) + "note(extra:getRefCount())",
         "1 1 0 nil;1;"},
        {"a joint set in a model's skin, whose release empties every slot",
         "skin = modelSkin() extra = Joint.create('extra') rig(skin) collectgarbage() "
         "function act() skin:setJointCount(0) end armed = true skin:setJoint(extra, 0) "
         "collectgarbage() note(extra:getRefCount(), skin:getJointCount(), extra:getScene()) " +
             std::string(gone) + "note(extra:getRefCount())",
         "1 0 nil;1;"},
        {"a joint set, whose release sets the slot again",
         "skin = MeshSkin.new() extra = Joint.create('extra') extra2 = Joint.create('extra2') rig(skin) "
         "collectgarbage() function act() skin:setJoint(extra2, 0) end armed = true skin:setJoint(extra, 0) "
         "collectgarbage() note(extra:getRefCount(), extra2:getRefCount(), id(skin:getJoint(0))) " +
             std::string(gone) + "note(extra:getRefCount(), extra2:getRefCount(), extra2:getScene())",
         "1 2 extra2;1 1 nil;"},
        {"a joint set in a model's skin, whose release sets the slot again",
         "skin = modelSkin() extra = Joint.create('extra') extra2 = Joint.create('extra2') rig(skin) "
         "collectgarbage() function act() skin:setJoint(extra2, 0) end armed = true skin:setJoint(extra, 0) "
         "collectgarbage() note(id(skin:getJoint(0)), extra:getScene(), id(extra2:getScene())) " +
             std::string(gone) + "note(extra:getRefCount(), extra2:getRefCount(), extra2:getScene())",
         "extra2 nil world;1 1 nil;"},
        // The skin holds the top of its root joint's tree; letting go of it destroys the root joint and the
        // tree, whose node "arm" is told as it leaves it.
        {"a root joint set, whose release of the old root node sets another",
         "skin = MeshSkin.new() local tops = {} local function tree(name) local top = Node.create('top' .. name) "
         "local j = Joint.create('j' .. name) top:addChild(j) tops[name] = top return j end "
         "skin:setRootJoint(tree('1')) keptArm = Node.create('arm') tops['1']:addChild(keptArm) "
         "keptArm:addScriptCallback('transformChanged', 'onArm') local j2, j3 = tree('2'), tree('3') "
         "local top2, top3 = tops['2'], tops['3'] tops = nil collectgarbage() "
         "function act() skin:setRootJoint(j3) end armed = true skin:setRootJoint(j2) "
         "collectgarbage() "
         "note(top2:getRefCount(), top3:getRefCount(), id(skin:getRootJoint()), id(skin:getRootNode())) " +
             std::string(gone) + "note(top3:getRefCount(), j3:getScene())",
         "1 2 j3 top3;1 nil;"},
        // The slot's joint "t" is held by the skin alone: binding the slot to "hip" below the root destroys it.
        {"joints bound again, whose release empties every slot",
         "local top = Node.create('top') local hip = Joint.create('hip') top:addChild(hip) "
         "local source = MeshSkin.new() source:setJointCount(1) source:setJoint(hip, 0) source:setRootJoint(hip) "
         "skin = MeshSkin.new() skin:setJointCount(1) skin:setRootJoint(hip) "
         "do local t = Joint.create('t') keptArm = Node.create('arm') t:addChild(keptArm) skin:setJoint(t, 0) end "
         "keptArm:addScriptCallback('transformChanged', 'onArm') collectgarbage() "
         "function act() skin:setJointCount(0) end armed = true skin:bindClonedJoints(source) "
         "collectgarbage() note(hip:getRefCount(), skin:getJointCount(), armed) " +
             std::string(gone) + "note(hip:getRefCount())",
         "3 0 false;3;"},
    };
    check(rows);
    // act is a global function that the rows redefine, so it is dropped along with the spare
    // joints.
    lua("extra = nil extra2 = nil act = nil collectgarbage()");
}

TEST_F(LuaOwnershipTest, AnObjectWhoseFinalizerLuaCannotCallStillGivesBackWhatItHeld)
{
    // deepest(make) calls itself under pcall until Lua refuses one more C call, then makes an object there, the
    // only one waiting for its finalizer, and collects: calling the finalizer is one C call too many ("error in
    // __gc metamethod (C stack overflow)"). The level above makes another and collects it as usual. Each made
    // object is held by its parent too, and a held one shows 2 references: its parent's and the note's.
    lua("function deepest(make) local ok, e = pcall(deepest, make) if ok then return end "
        "if tostring(e):find('__gc', 1, true) then gcError = e end make() collectgarbage() end");
    // The struct has no name because it is used for this one table. Its scripts share globals such
    // as parent and agent, which have to last from the first run of a case to the second.
    const struct
    {
        const char* what;
        // Runs once per case and makes the lasting owner that will hold the objects.
        const char* setUp;
        // Becomes the body of a function that deepest calls twice: at the innermost level, where
        // the finalizer cannot be called, and one level above, after that failure came back
        // through pcall.
        const char* make;
        // Notes the count of each object the owner holds, in a run of its own.
        const char* references;
    } cases[] = {
        {"a node", "parent = Node.create('parent')", "parent:addChild(Node.create('child'))",
         "local n = parent:getFirstChild() while n do note(n:getRefCount()) n = n:getNextSibling() end"},
        {"an AI state", "agent = AIAgent.create() made = 0",
         "made = made + 1 agent:getStateMachine():addState(AIState.create('s' .. made))",
         "for i = 1, made do note(agent:getStateMachine():getState('s' .. i):getRefCount()) end"},
    };
    for (const auto& c : cases)
    {
        // Garbage is collected before the descent, so that no other object is waiting when the
        // limit is reached. The expected text comes from note(gcError) and not from the handler in
        // __run: deepest has caught the error itself, and the row ends normally.
        EXPECT_EQ("error in __gc metamethod (C stack overflow);",
                  run(std::string(c.setUp) + " gcError = nil collectgarbage() deepest(function() " + c.make +
                      " end) note(gcError)"))
            << c.what;
        // Given back once the script that was running has returned.
        EXPECT_EQ("2;2;", run(c.references)) << c.what;
    }
    lua("parent = nil agent = nil");
}

// A "transformChanged" function can be called while its node is being destroyed. An object kept
// from such a call must turn empty, whereas one kept from an ordinary move holds the node alive.
TEST_F(LuaOwnershipTest, ANodeThatTellsItsCallbacksAsItGoesIsLentToThem)
{
    // Appends to the list what it is handed, so the rows can count the calls with #moved and use
    // the object later.
    lua("function onMoved(t) moved[#moved + 1] = t end");
    const std::string watched = "moved = {} local n = Node.create('n') n:addScriptCallback('transformChanged', "
                                "'onMoved') ";
    // Names 'Transform' although the object is a node, because that is the class under which the
    // callback receives it.
    const std::string empty = "error The 'Transform' object is empty: it was released or handed over.;";
    // In the first row the move to 2 calls the function while the node lives; dropping n then does
    // not end the node, so there is one call and the 2 can still be read. In the other two the
    // single call comes from the node's end, and the kept object fails after it.
    const BuiltRow rows[] = {
        {"a node that moved, kept",
         watched + "n:setTranslationX(2) n = nil collectgarbage() note(#moved, moved[1]:getTranslationX())", "1 2;"},
        {"a node released by the script, kept as it goes",
         watched + "n:release() note(#moved) moved[1]:getTranslationX()", "1;" + empty},
        {"a node collected, kept as it goes", watched + "n = nil collectgarbage() note(#moved) moved[1]:getTranslationX()",
         "1;" + empty},
    };
    check(rows);
    lua("moved = nil");
}

TEST_F(LuaOwnershipTest, AMessageACallConsumesLeavesItsScriptObjectEmpty)
{
    // Two refusals must be told apart. A message the script made and has already sent or destroyed
    // is "released or handed over". A message that onMessage receives is "borrowed": it belongs to
    // the delivery in progress, and sending or destroying it there is refused while reading it
    // still works, as the final 6 shows. The row with id 3 queues its message with a delay of 50
    // and leaves it waiting for the check after the table.
    const Row rows[] = {
        {"destroyed, then used", "local m = AIMessage.create(1, 'a', 'b', 0) AIMessage.destroy(m) m:getId()",
         "error The 'AIMessage' object is empty: it was released or handed over.;"},
        {"destroyed twice", "local m = AIMessage.create(1, 'a', 'b', 0) AIMessage.destroy(m) AIMessage.destroy(m)",
         "error Failed to convert parameter 1 to type 'AIMessage': the object was released or handed over.;"},
        {"sent, then used",
         "function onMessage(m) note('got', m:getId()) return false end "
         "local m = AIMessage.create(2, 'a', 'scout', 0) ai:sendMessage(m) m:getSender()",
         "got 2;error The 'AIMessage' object is empty: it was released or handed over.;"},
        {"queued, then sent again",
         "local m = AIMessage.create(3, 'a', 'scout', 0) ai:sendMessage(m, 50) ai:sendMessage(m)",
         "error Failed to convert parameter 1 to type 'AIMessage': the object was released or handed over.;"},
        {"re-sent by the function it is delivered to",
         "function onMessage(m) note(pcall(ai.sendMessage, ai, m, 10)) return false end "
         "ai:sendMessage(AIMessage.create(4, 'a', 'scout', 0))",
         "false Failed to convert parameter 1 to type 'AIMessage': it is borrowed, and only the script's own "
         "objects can be handed over.;"},
        {"sent at once by the function it is delivered to",
         "function onMessage(m) note(pcall(ai.sendMessage, ai, m)) return false end "
         "ai:sendMessage(AIMessage.create(4, 'a', 'scout', 0))",
         "false Failed to convert parameter 1 to type 'AIMessage': it is borrowed, and only the script's own "
         "objects can be handed over.;"},
        {"destroyed by the function it is delivered to",
         "function onMessage(m) local ok, e = pcall(AIMessage.destroy, m) note(ok, e, m:getId()) return false end "
         "ai:sendMessage(AIMessage.create(6, 'a', 'scout', 0))",
         "false Failed to convert parameter 1 to type 'AIMessage': it is borrowed, and only the script's own "
         "objects can be handed over. 6;"},
    };
    check(rows, sizeof(rows) / sizeof(rows[0]));

    // The queued message is the controller's: delivered once, then freed.
    run("function onMessage(m) note('got', m:getId()) return false end");
    // 60 exceeds the delay of 50, so this frame delivers the queued message. The plain onMessage
    // was put back just before, because the last row's version tries to destroy what it receives.
    frame(60.0);
    // Message 3 is the one message that was queued successfully; the attempts to send a borrowed
    // message were refused, so they must not show up here.
    EXPECT_EQ("got 3;", notes());
}

TEST_F(LuaOwnershipTest, WhatTheEngineTakesOverLeavesTheScript)
{
    // The first row notes what pcall returns, so the refusal appears as "false" and the message
    // without ending the row. In the third the field comes from the first terrain and goes to a
    // second one that is collected at once; reading 3 columns afterwards shows that this terrain's
    // end did not take the field away from the first.
    const Row rows[] = {
        {"a terrain's height field",
         "local field = HeightField.create(3, 3) terrain = Terrain.create(field) note(pcall(field.getRowCount, field)) "
         "field = nil collectgarbage() note(terrain:getHeightField():getRowCount())",
         "false The 'HeightField' object is empty: it was released or handed over.;3;"},
        {"a height field given twice",
         "local field = HeightField.create(3, 3) terrain = Terrain.create(field) Terrain.create(field)",
         "error Failed to convert parameter 1 to type 'HeightField': the object was released or handed over.;"},
        {"a height field from a getter",
         "local field = HeightField.create(3, 3) terrain = Terrain.create(field) "
         "note(Terrain.create(terrain:getHeightField()) ~= nil) collectgarbage() "
         "note(terrain:getHeightField():getColumnCount())",
         "true;3;"},
        // A state does not own its listener: one a script made could dangle, and it could do nothing.
        {"a state's listener", "note(AIState.Listener.new)", "nil;"},
    };
    check(rows, sizeof(rows) / sizeof(rows[0]));
    lua("terrain = nil");
}

TEST_F(LuaOwnershipTest, ReleaseGivesBackOnlyTheScriptsOwnReferences)
{
    // For a node in a scene the count of 2 is the scene's reference plus the one of the script
    // object just fetched, so a release that took the scene's would show less or lose the node.
    // After addRef one release leaves the object usable with a count of 1, and the second empties
    // it. The row with two addRef calls notes nothing; it is for the sanitizers to notice
    // references not returned at collection.
    const Row rows[] = {
        {"a node the script made", "local n = Node.create('n') n:release() n:getId()",
         "error The 'Node' object is empty: it was released or handed over.;"},
        {"a node a scene holds",
         "local s = Scene.create('s') s:addNode('x') s:findNode('x'):release() collectgarbage() "
         "local x = s:findNode('x') note(x:getId(), x:getRefCount())",
         "x 2;"},
        {"twice", "local n = Node.create('n') n:release() n:release()",
         "error The 'Node' object is empty: it was released or handed over.;"},
        {"after addRef",
         "local n = Node.create('n') n:addRef() note(n:getRefCount()) n:release() note(n:getId(), n:getRefCount()) "
         "n:release() n:getId()",
         "2;n 1;error The 'Node' object is empty: it was released or handed over.;"},
        {"collected after addRef", "local n = Node.create('n') n:addRef() n:addRef() n = nil collectgarbage()", ""},
        {"a node seen as a base class",
         "local s = Scene.create('s') s:addNode('x') local x = s:findNode('x') convert(x, 'Ref') x:release() "
         "collectgarbage() local ok, e = pcall(x.getRefCount, x) note(ok, e, s:findNode('x'):getRefCount())",
         "false The 'Ref' object is empty: it was released or handed over. 2;"},
    };
    check(rows, sizeof(rows) / sizeof(rows[0]));
}

TEST_F(LuaOwnershipTest, WhatALoadGivesIsTheScriptsOwn)
{
    ASSERT_TRUE(writeWorld(files.path() + "world.gpb"));

    // Each script puts its result in the global held, which survives the collection in run and can
    // be examined from C++ afterwards.
    const char* const loads[] = {
        "held = Scene.load('world.gpb')",
        "held = Bundle.create('world.gpb'):loadScene()",
        "held = Bundle.create('world.gpb'):loadScene('world')",
        "held = Bundle.create('world.gpb'):loadNode('crate')",
        "held = Bundle.create('world.gpb'):loadMesh('triangle')",
    };
    for (const char* load : loads)
    {
        EXPECT_EQ("", run(load)) << load;
        lua_getglobal(state, "held");
        // Reads the engine pointer out of the Lua userdata. The value can be popped at once
        // because the global still refers to it.
        auto* object = static_cast<ScriptUtil::LuaObject*>(lua_touserdata(state, -1));
        lua_pop(state, 1);
        // Stops the test rather than the loop alone: the lines below use the pointer, and
        // lua_touserdata gives null when the load left no userdata.
        ASSERT_TRUE(object && object->reference) << load;
        // Copied out of the userdata before the collection below, which frees the userdata itself.
        Ref* held = object->reference;
        // A reference of the test's own keeps the object alive while the script's is dropped. If
        // the load left nothing extra behind, exactly 1 remains, and the release at the end of the
        // loop destroys the object.
        held->addRef();
        lua("held = nil collectgarbage()");
        EXPECT_EQ(1u, held->getRefCount()) << load << ": the script's reference is given back";
        held->release();
    }
}

// Set from a script after it has shut the game down. It is a C++ variable because nothing noted in
// the Lua state could be read once that state is closed.
bool __afterShutdown = false;

// Begins the shutdown from inside a running script, so its caller goes on executing in a state
// that is due to close.
int shutDown(lua_State*)
{
    Platform::shutdownInternal();
    return 0;
}

// keep(text): what a script notes where the state it runs in is closing.
std::string __kept;

// Uses the same closing semicolon as the notes, so the expected texts look alike, but the text is
// held in C++ and outlives the Lua state.
int keep(lua_State* state)
{
    __kept += std::string(luaL_checkstring(state, 1)) + ";";
    return 0;
}

// Being called at all is the proof: the script that calls it got past the shutdown.
int afterShutdown(lua_State*)
{
    __afterShutdown = true;
    return 0;
}

// What a script reaches of the frame loop, natively where scripts do not see it (updateOnce, renderOnce).
int callFrame(lua_State*)
{
    Game::getInstance()->frame();
    return 0;
}

int callUpdateOnce(lua_State*)
{
    Game::getInstance()->updateOnce();
    return 0;
}

// Counts the screens drawn through renderOnce, which tells a draw that was carried out from one
// that was refused.
int __drawn = 0;

int countDrawn(lua_State*)
{
    ++__drawn;
    return 0;
}

// Passes the drawing function by name, so countDrawn must have been registered before this is
// called.
int callRenderOnce(lua_State*)
{
    Game::getInstance()->renderOnce("countDrawn");
    return 0;
}

// Owned by the test that sets it, with one reference that the test gives back itself.
gameplay::Node* __watchedNode = nullptr;

// Gives a script an object for a node it did not make. The result 1 tells Lua that one value was
// pushed.
int pushWatchedNode(lua_State* state)
{
    gameplay::ScriptWrapper::pushObject(state, __watchedNode, false);
    return 1;
}

TEST_F(LuaOwnershipTest, NoFrameRunsOnceTheShutdownHasBegun)
{
    // Registered under the names used in the Lua text below; countDrawn is there for renderOnce
    // rather than for the scripts.
    for (const auto& function :
         {std::make_pair("callFrame", callFrame), std::make_pair("callUpdateOnce", callUpdateOnce),
          std::make_pair("callRenderOnce", callRenderOnce), std::make_pair("countDrawn", countDrawn),
          std::make_pair("pushWatchedNode", pushWatchedNode)})
        ScriptUtil::registerFunction(function.first, function.second);
    __drawn = 0;
    __watchedNode = gameplay::Node::create("watched");
    // steps tries all three ways into the frame loop. It is called by the test, by the "finalize"
    // callback and by the finalizer of the global closing, which stays reachable and therefore
    // runs as the state closes. That finalizer also stores a node in a global at a moment when no
    // later collection can be counted on.
    lua("function steps() callFrame() callUpdateOnce() callRenderOnce() end\n"
        "function onFinalize() steps() end\n"
        "closing = setmetatable({}, {__gc = function() steps() kept = pushWatchedNode() end})\n");
    scripts->registerCallback("finalize", "onFinalize");

    // Until then they run (updateOnce and renderOnce are the native game's: scripts do not see them).
    game->take();
    EXPECT_EQ("nil nil;", run("steps() note(Game.getInstance().updateOnce, Game.getInstance().renderOnce)"));
    // One frame was recorded although three functions ran: update and render come from callFrame,
    // while renderOnce shows in the counter instead. This is the baseline that the checks after
    // the shutdown are compared with.
    EXPECT_EQ((std::vector<std::string>{"update 0", "render 0"}), game->take());
    EXPECT_EQ(1, __drawn);

    // A "finalize" function, and a finalizer run as the state closes, come after the game's finalize.
    Platform::shutdownInternal();
    // Taking the record above emptied it, so an update or render let through during the shutdown
    // would stand beside "finalize" here. The unchanged counter below says the same of renderOnce.
    EXPECT_EQ(std::vector<std::string>{"finalize"}, game->take());
    EXPECT_EQ(1, __drawn);
    EXPECT_EQ(1u, __watchedNode->getRefCount()) << "a finalizer kept a node as the state closed";
    // Gives back the test's own reference, the last one if the check above held.
    __watchedNode->release();
}

TEST_F(LuaOwnershipTest, AShutdownAScriptBeginsEndsTheFrameItRunsIn)
{
    ScriptUtil::registerFunction("shutDown", shutDown);
    lua("function onUpdate() shutDown() end function onRender() note('render') end");
    scripts->registerCallback("update", "onUpdate");
    scripts->registerCallback("render", "onRender");
    // Discards what was recorded before, so that the comparison covers this one frame.
    game->take();
    // The game's own update is recorded first, then the script's update function shuts the game
    // down, which records "finalize". A render entry after that would mean that the frame had gone
    // on.
    frame(16.0);
    // The audio controller's update and the render that follow are not run: their controllers are gone.
    EXPECT_EQ((std::vector<std::string>{"update 16", "finalize"}), game->take());
    EXPECT_EQ(Game::UNINITIALIZED, game->getState());
}

TEST_F(LuaOwnershipTest, WhatTheShutdownFreesIsEmptyForTheScriptThatBeganIt)
{
    // A native call may shut the game down while a script runs: the state closes when the script returns,
    // but the controllers, the audio listener and the configuration go at once.
    ScriptUtil::registerFunction("shutDown", shutDown);
    // keep stands in for note, since the texts are compared after the state has closed.
    ScriptUtil::registerFunction("keep", keep);
    __kept.clear();
    // uses lists each object with a method name and the arguments for it. try calls them under
    // pcall and keeps "true" for a success or the message for a failure. The same list is tried
    // before and after the shutdown, so the second pass works on objects the script had already
    // fetched.
    lua("function uses(g) return { "
        "{g:getPhysicsController(), 'getGravity'}, {g:getAIController(), 'findAgent', 'scout'}, "
        "{g:getAnimationController(), 'stopAllAnimations'}, {g:getAudioController(), 'hasContext'}, "
        "{g:getAudioListener(), 'getGain'}, {g:getConfig(), 'exists', 'window'} } end "
        "function try(kept) for _, use in ipairs(kept) do local o = use[1] "
        "local ok, e = pcall(o[use[2]], o, table.unpack(use, 3)) keep(tostring(ok or e)) end end "
        "function inner() local kept = uses(Game.getInstance()) try(kept) shutDown() try(kept) "
        "keep(tostring(Game.getInstance():getScriptController() ~= nil)) end");
    // Called directly and not by run, which would go on using the Lua state after the script
    // returned.
    scripts->executeFunction<void>("inner");
    const std::string empty = " object is empty: it was released or handed over.;";
    // Six successes before the shutdown, then one refusal for each of the six objects, in the
    // order uses lists them. The last "true" shows that the script controller is still to be had,
    // since the running script depends on it.
    EXPECT_EQ(std::string("true;true;true;true;true;true;") + "The 'PhysicsController'" + empty +
                  "The 'AIController'" + empty + "The 'AnimationController'" + empty + "The 'AudioController'" +
                  empty + "The 'AudioListener'" + empty + "The 'Properties'" + empty + "true;",
              __kept);
    // The state may close only when the outermost script call has returned; by here it has.
    EXPECT_EQ(nullptr, scripts->getLuaState());
}

// Reading a name a class table does not have gives nil rather than an error, so each nil noted
// stands for one function that scripts do not get.
TEST_F(LuaOwnershipTest, WhatTheGameOrAMeshMakesAndFreesNoScriptMakes)
{
    // A second controller or listener a script made held clips (a world, a sound context) nothing tore down in
    // order: a clip it scheduled leaked. A part a script made apart from its mesh could never be freed.
    EXPECT_EQ("nil nil nil nil nil;", run("note(AnimationController.new, AudioController.new, PhysicsController.new, "
                                          "AudioListener.new, MeshPart.create)"));
}

// The function that draws a screen runs inside ScreenDisplayer.start, which notes the time once it returns.
TEST_F(LuaOwnershipTest, AScreensDrawingFunctionMayEndTheScreen)
{
    // The screen is ended from within start, while its drawing function is still running. The
    // "back" shows that start returned normally to the script afterwards.
    EXPECT_EQ("drawn;back;", run("function draw() note('drawn') ScreenDisplayer.finish() end "
                                 "ScreenDisplayer.start('draw', 0) note('back')"))
        << "finished by its drawing function";
    // The shutdown forgets the screen without waiting out its time (an hour); the state closes once the
    // script has returned.
    ScriptUtil::registerFunction("shutDown", shutDown);
    ScriptUtil::registerFunction("keep", keep);
    __kept.clear();
    // draw shuts the game down while both start and inner are still active, so "back" is kept only
    // if start returns in spite of the hour asked for.
    lua("function draw() keep('drawn') shutDown() end "
        "function inner() ScreenDisplayer.start('draw', 3600000) keep('back') end");
    scripts->executeFunction<void>("inner");
    // Reaching this line soon is part of the check: waiting out the 3600000 milliseconds would
    // hold up the whole run.
    EXPECT_EQ("drawn;back;", __kept);
    EXPECT_EQ(nullptr, scripts->getLuaState());
}

TEST_F(LuaOwnershipTest, NoScriptClosesTheStateItRunsIn)
{
    // The platform's entry points that end the game or pump its input are not the scripts'.
    EXPECT_EQ("nil nil nil nil nil nil;",
              run("note(Platform.shutdownInternal, Platform.signalShutdown, Platform.exitProcess, "
                  "debug.getregistry().Platform.enterMessagePump, Platform.keyEventInternal, "
                  "Platform.gamepadEventConnectedInternal)"));

    // An engine function a script calls may shut the game down: the state closes once the
    // outermost script call returns, and what the script holds goes with it.
    ScriptUtil::registerFunction("shutDown", shutDown);
    // Called by outer as its last step, after inner has shut the game down and a collection has
    // run.
    ScriptUtil::registerFunction("afterShutdown", afterShutdown);
    lua("function inner() local s = Scene.create('held') shutDown() collectgarbage() note(s:getId()) end "
        "function outer() pcall(inner) collectgarbage() afterShutdown() end");
    __afterShutdown = false;
    // inner begins the shutdown two script levels deep and is called under pcall, so a failure
    // inside it cannot keep outer from going on. The state has to survive the return of inner and
    // the second collection, and close when outer returns.
    scripts->executeFunction<void>("outer");
    // Proves that outer ran to its end after the shutdown. The next two checks then show that the
    // state and the game were closed nevertheless.
    EXPECT_TRUE(__afterShutdown);
    EXPECT_EQ(nullptr, scripts->getLuaState());
    EXPECT_EQ(Game::UNINITIALIZED, game->getState());
}

}
