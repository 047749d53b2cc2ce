#include "ai/AIAgent.h"
#include "script/lua/lua_Button.h"
#include "script/lua/lua_Container.h"
#include "script/lua/lua_Control.h"
#include "script/lua/lua_Global.h"
#include "script/lua/lua_GestureGestureEvent.h"
#include "script/lua/lua_Node.h"
#include "script/lua/lua_Scene.h"
#include "script/lua/lua_ScriptTarget.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "script/ScriptUtil.h"
#include "script/ScriptWrapper.h"
#include "ui/Button.h"

#include "LogCapture.h"
#include "ScriptFixture.h"
#include "TestControls.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using gameplay::AIAgent;
using gameplay::AIState;
using gameplay::Button;
using gameplay::Container;
using gameplay::Control;
using gameplay::Gesture;
using gameplay::Node;
using gameplay::Scene;
using gameplay::ScriptTarget;
using gameplay::ScriptUtil;
using gameplay::ScriptWrapper;
using gameplay::Transform;
using gameplay::Vector3;
using gameplay::test::LogCapture;
using gameplay::test::Released;
using gameplay::test::ScriptFixture;
using gameplay::test::TestContainer;
using gameplay::test::TestControl;

namespace
{

using Strings = std::vector<std::string>;

class TestButton : public gameplay::test::Probe<Button>
{
};

class LuaBindingsTest : public ScriptFixture
{
protected:
    // Makes a global of a borrowed object, as an engine callback hands it over.
    template <typename T>
    void share(const char* global, T* object)
    {
        lua(std::string("function __share(o) ") + global + " = o end");
        scripts->executeFunction<void>("__share", (std::string("<") + gameplay::ScriptClass<T>::TYPE + ">").c_str(),
                                       object);
    }

    // The engine object a global holds.
    void* instance(const char* global)
    {
        lua_getglobal(state, global);
        auto* object = static_cast<ScriptUtil::LuaObject*>(lua_touserdata(state, -1));
        lua_pop(state, 1);
        return object ? object->instance : nullptr;
    }

    // The error a chunk raises, without the script position that errors raised
    // through luaL_error start with; "" when it runs.
    std::string error(const std::string& chunk)
    {
        lua("__ok, __error = pcall(function() " + chunk + " end)");
        const char* text = scripts->getString("__error");
        std::string message = scripts->getBool("__ok") || !text ? std::string() : std::string(text);
        const std::string position = "[string \"";
        if (message.compare(0, position.size(), position) == 0)
            message = message.substr(message.find(": ", message.find("\"]:")) + 2);
        return message;
    }
};

// The words after each line's verb, for lines that start with verb.
std::vector<std::string> wordsOf(const std::string& path, const std::string& verb)
{
    std::ifstream file(path);
    std::vector<std::string> words;
    std::string line;
    while (std::getline(file, line))
    {
        std::istringstream parts(line.substr(0, line.find('#')));
        std::string first, word;
        if (parts >> first && first == verb)
        {
            while (parts >> word)
                words.push_back(word);
        }
    }
    return words;
}

TEST_F(LuaBindingsTest, EveryListedNameIsRegisteredOnceItsHeaderExists)
{
    const std::string listed = std::string(BINDING_LIST_DIR) + "exposed.txt";
    const std::vector<std::string> pendingWords = wordsOf(std::string(BINDING_LIST_DIR) + "annotations.txt", "pending");
    const std::set<std::string> pending(pendingWords.begin(), pendingWords.end());
    const std::vector<std::string> classes = wordsOf(listed, "class");
    const std::vector<std::string> enums = wordsOf(listed, "enum");
    ASSERT_EQ(125u, classes.size());
    ASSERT_EQ(49u, enums.size());
    EXPECT_EQ(0, lua_gettop(state));

    std::string waiting;
    for (const std::string& name : classes)
    {
        luaL_getmetatable(state, name.c_str());
        const bool registered = lua_istable(state, -1);
        lua_pop(state, 1);
        if (pending.count(name))
        {
            waiting += " " + name;
            EXPECT_FALSE(registered) << name << " is bound: drop its pending mark and rerun the generator";
        }
        else
            EXPECT_TRUE(registered) << name;
    }
    for (const std::string& name : enums)
    {
        LogCapture log;
        gameplay::lua_stringFromEnumGlobal(name, 0);
        if (pending.count(name))
            waiting += " " + name;
        else
            EXPECT_TRUE(log.errors().empty()) << name;
    }
    std::cout << "Pending (bound when their headers land):" << waiting << "\n";
    RecordProperty("pending", waiting);

    lua("note(type(Theme.ThemeImage), type(PhysicsCollisionObject.CollisionPair), "
        "PhysicsCollisionObject.CollisionPair.__metatable == debug.getregistry().PhysicsCollisionObjectCollisionPair)");
    EXPECT_EQ("table table true;", notes());
}

TEST_F(LuaBindingsTest, EnumeratorsAreTheirOwnNamesBothWays)
{
    lua("note(Keyboard.KEY_ESCAPE, Gesture.GESTURE_ANY_SUPPORTED, Node.JOINT, AnimationClip.Listener.BEGIN, "
        "PhysicsCollisionObject.CollisionListener.NOT_COLLIDING)");
    EXPECT_EQ("KEY_ESCAPE GESTURE_ANY_SUPPORTED JOINT BEGIN NOT_COLLIDING;", notes());

    // GESTURE_ANY_SUPPORTED is -1; an unknown name is 0, an unnamed value "".
    EXPECT_EQ(Gesture::GESTURE_ANY_SUPPORTED, gameplay::lua_enumFromString_GestureGestureEvent("GESTURE_ANY_SUPPORTED"));
    EXPECT_EQ(0, gameplay::lua_enumFromString_GestureGestureEvent("GESTURE_SOMETHING"));
    EXPECT_STREQ("", gameplay::lua_stringFromEnum_GestureGestureEvent(static_cast<Gesture::GestureEvent>(17)));
    lua("function named(e) note(e) end");
    scripts->executeFunction<void>("named", "[Gesture::GestureEvent]", Gesture::GESTURE_ANY_SUPPORTED);
    EXPECT_EQ("GESTURE_ANY_SUPPORTED;", notes());

    // A name crosses into the engine as its value and comes back as the name.
    lua("local n = Node.create('n') note(n:getType())");
    EXPECT_EQ("NODE;", notes());
}

TEST_F(LuaBindingsTest, WrongArgumentsRaiseTheWrappersMessages)
{
    Scene* scene = Scene::create("s");
    Node* child = scene->addNode("child");
    share("scene", scene);
    lua("node = scene:findNode('child') camera = Camera.createPerspective(45, 1, 1, 10)");

    const struct
    {
        const char* chunk;
        const char* error;
    } cases[] = {
        {"node:setActive(1)", "lua_Node_setActive - Failed to match the given parameters to a valid function signature."},
        {"node:setActive(true, 2)", "Invalid number of parameters (expected 2)."},
        // Defaults: one count per accepted form.
        {"node:findNode()", "Invalid number of parameters (expected 2, 3 or 4)."},
        {"Game.getInstance():getScriptController():loadScript()", "Invalid number of parameters (expected 2 or 3)."},
        // Objects of another class, and a listener interface that only its own class satisfies.
        {"node:setCamera(Node.create('other'))", "Failed to convert parameter 1 to type 'Camera'."},
        {"node:addListener(camera)", "Failed to convert parameter 1 to type 'Transform::Listener'."},
        {"Vector3.new(1, 2, 3):dot(nil)", "Failed to convert parameter 1 to type 'Vector3'."},
        // Tables of objects only for value types.
        {"node:addChild({Node.create('a')})", "Failed to convert parameter 1 to type 'Node'."},
        // No null text reaches the engine.
        {"node:setId(nil)", "Failed to convert parameter 1 to type 'const char*'."},
        {"node:addScriptCallback('transformChanged', nil)", "Failed to convert parameter 2 to type 'std::string'."},
        {"Vector3.new({1, 'x', 3})", "number expected, got string"},
        {"Vector3.new('a')", "lua_Vector3__init - Failed to match the given parameters to a valid function signature."},
        {"MaterialParameter.create('p'):setFloatArray(5, 1)",
         "lua_MaterialParameter_setFloatArray - Failed to match the given parameters to a valid function signature."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.error, error(c.chunk)) << c.chunk;

    // A member checks that the object is of its own class.
    EXPECT_NE(std::string::npos, error("node.getId(camera)").find("Node expected, got userdata"));

    LogCapture log;
    error("Vector3.new(1, 2, 3):dot(nil)");
    EXPECT_EQ(Strings{"getObjectPointer -- Attempting to pass NULL for required non-NULL parameter at index 2 "
                      "(likely a reference or by-value parameter)."},
              log.warnings());
    EXPECT_EQ(nullptr, child->getCamera());
    lua("node = nil scene = nil camera = nil collectgarbage()");
    scene->release();
}

TEST_F(LuaBindingsTest, NumberArraysAreReadUpToTheirLength)
{
    lua("local v = Vector3.new({1, 2, '3'}) note(v:x(), v:y(), v:z()) "
        "local w = Vector3.new({4, 5, 6, x = 7, y = 8}) note(w:x(), w:y(), w:z()) "
        // A short table reads as zeros where the engine reads further.
        "local u = Vector3.new({9}) note(u:x(), u:y(), u:z()) "
        "note(Matrix.new({2}):determinant())");
    EXPECT_EQ("1 2 3;4 5 6;9 0 0;0;", notes());
    // An empty table reads as no array at all, which a fixed-size reader cannot take.
    EXPECT_EQ("Failed to convert parameter 1 to type 'float*': the table is empty.", error("Matrix.new({})"));

    // Owned copies for tables, borrowed pointers for light userdata.
    float borrowed[3] = {1.0f, 2.0f, 3.0f};
    lua_createtable(state, 3, 1);
    for (int i = 1; i <= 3; ++i)
    {
        lua_pushnumber(state, i * 10);
        lua_rawseti(state, -2, i);
    }
    lua_pushnumber(state, 99);
    lua_setfield(state, -2, "x");
    lua_pushlightuserdata(state, borrowed);
    {
        ScriptUtil::LuaArray<float> owned = ScriptUtil::getFloatPointer(state, -2);
        ScriptUtil::LuaArray<float> copy = owned;
        EXPECT_TRUE(copy.owned());
        EXPECT_EQ(3u, copy.size()) << "the table's elements, whatever follows them";
        EXPECT_EQ(30.0f, copy[2]);
        EXPECT_EQ(0.0f, copy[3]);
        ScriptUtil::LuaArray<float> light = ScriptUtil::getFloatPointer(state, -1);
        EXPECT_FALSE(light.owned());
        EXPECT_EQ(borrowed, static_cast<float*>(light));
    }
    lua_pop(state, 2);

    // An empty table is no array.
    lua_newtable(state);
    {
        ScriptUtil::LuaArray<float> none = ScriptUtil::getFloatPointer(state, -1);
        EXPECT_EQ(nullptr, static_cast<float*>(none));
        EXPECT_FALSE(none.owned());
        EXPECT_EQ(0u, none.size());
    }
    lua_pop(state, 1);

    // What is not an array.
    lua_register(state, "readFloats", [](lua_State* s) {
        ScriptUtil::getFloatPointer(s, 1);
        return 0;
    });
    EXPECT_EQ("Expected a float pointer (an array represented as a Lua table), got 'number' instead.",
              error("readFloats(5)"));
    lua_register(state, "readBools", [](lua_State* s) {
        ScriptUtil::getBoolPointer(s, 1);
        return 0;
    });
    EXPECT_EQ("boolean expected, got number", error("readBools({true, 1})"));
}

TEST_F(LuaBindingsTest, ObjectArraysCopyValueTypesOnly)
{
    lua("a = Vector3.new(1, 0, 0) b = Vector3.new(0, 2, 0) n = Node.create('n')");
    int index = 0;
    const auto read = [this, &index](const char* table, bool* success) {
        lua("__t = " + std::string(table));
        lua_getglobal(state, "__t");
        index = lua_gettop(state);
        ScriptUtil::LuaArray<Vector3> array =
            ScriptUtil::getObjectPointer<Vector3>(state, index, "Vector3", false, success);
        lua_pop(state, 1);
        return array;
    };
    bool success = false;
    ScriptUtil::LuaArray<Vector3> vectors = read("{a, b}", &success);
    EXPECT_TRUE(success);
    EXPECT_TRUE(vectors.owned());
    EXPECT_EQ(2.0f, vectors[1].y);
    EXPECT_NE(instance("b"), static_cast<Vector3*>(vectors) + 1) << "copies, not the script's objects";

    LogCapture log;
    ScriptUtil::LuaArray<Vector3> mixed = read("{a, n}", &success);
    EXPECT_FALSE(success);
    EXPECT_EQ(Strings{"getObjectPointer -- Invalid type passed for an array element for parameter index " +
                      std::to_string(index) + "."},
              log.warnings());
    EXPECT_EQ(0.0f, mixed[1].x);

    lua("__t = {n}");
    lua_getglobal(state, "__t");
    ScriptUtil::getObjectPointer<Node>(state, -1, "Node", false, &success);
    lua_pop(state, 1);
    EXPECT_FALSE(success) << "reference-counted objects cannot be copied out of a table";
}

TEST_F(LuaBindingsTest, ABaseClassParameterGetsItsOwnSubobject)
{
    // A node is a Transform (an AnimationTarget and a ScriptTarget) and a Ref:
    // as a ScriptTarget it sits at another address than as a Node.
    Node* node = Node::create("n");
    share("node", node);
    ASSERT_NE(static_cast<void*>(node), static_cast<void*>(static_cast<ScriptTarget*>(node)));
    lua_getglobal(state, "node");
    bool success = false;
    ScriptUtil::LuaArray<ScriptTarget> target = ScriptUtil::getObjectPointer<ScriptTarget>(state, -1, "ScriptTarget",
                                                                                           true, &success);
    lua_pop(state, 1);
    EXPECT_TRUE(success);
    EXPECT_EQ(static_cast<ScriptTarget*>(node), static_cast<ScriptTarget*>(target));

    // The same through a wrapper: a script target call on the node works.
    lua_register(state, "attach", [](lua_State* s) {
        return ScriptWrapper::function(s, "attach", [](ScriptTarget* t, const char* event, const char* function) {
            t->addScriptCallback(event, function);
        });
    });
    lua("function moved(t) note('moved', t:getTranslationX()) end attach(node, 'transformChanged', 'moved')");
    node->setTranslationX(4.0f);
    EXPECT_EQ("moved 4;", notes());
    lua("node = nil collectgarbage()");
    node->release();
}

TEST_F(LuaBindingsTest, ConvertChecksTheObjectsRealClass)
{
    Scene* scene = Scene::create("s");
    scene->addNode("root");
    share("scene", scene);
    lua("function moved(t) note('moved', t:getTranslationX()) end "
        "local root = scene:findNode('root') reg = debug.getregistry() "
        // Up to a base, back down, and to a base at another address.
        "convert(root, 'Transform') note(getmetatable(root) == reg.Transform, root:getTranslationX()) "
        "convert(root, 'Node') note(root:getId()) "
        "convert(root, 'ScriptTarget') root:addScriptCallback('transformChanged', 'moved') "
        "convert(root, 'Node') root:setTranslationX(2) "
        // Classes the node is not: unrelated, derived, or a value type; the object stays as it was.
        "note(pcall(convert, root, 'Camera')) note(pcall(convert, root, 'Joint')) note(pcall(convert, root, 'Vector3')) "
        "note(getmetatable(root) == reg.Node, root:getId())");
    EXPECT_EQ("true 0;root;moved 2;"
              "false lua_convert - Failed to match the given parameters to a valid function signature.;"
              "false lua_convert - Failed to match the given parameters to a valid function signature.;"
              "false lua_convert - Failed to match the given parameters to a valid function signature.;"
              "true root;",
              notes());

    // A node's script object holds its reference whatever class it is seen as, and gives it back as any of them.
    lua("local owned = Node.create('o') convert(owned, 'Transform') note(getmetatable(owned) == reg.Transform) "
        "convert(owned, 'Node') convert(owned, 'Ref') note(owned:getRefCount()) "
        "seen = Node.create('t') convert(seen, 'Transform')");
    EXPECT_EQ("true;1;", notes());
    Node* seen = static_cast<Node*>(static_cast<Transform*>(instance("seen")));
    seen->addRef();
    lua("seen = nil collectgarbage()");
    EXPECT_EQ(1u, seen->getRefCount());
    seen->release();
    lua("scene = nil collectgarbage()");
    scene->release();
}

TEST_F(LuaBindingsTest, CreatedObjectsAreReleasedBorrowedOnesLeftAlone)
{
    lua("held = Node.create('held')");
    Node* held = static_cast<Node*>(instance("held"));
    ASSERT_NE(nullptr, held);
    held->addRef();
    EXPECT_EQ(2u, held->getRefCount());
    lua("held = nil collectgarbage()");
    EXPECT_EQ(1u, held->getRefCount());

    // From a getter: each script object holds a reference until it is collected.
    Scene* scene = Scene::create("s");
    scene->addNode(held);
    share("scene", scene);
    lua("for i = 1, 3 do local n = scene:findNode('held') note(n:getId()) end collectgarbage()");
    EXPECT_EQ("held;held;held;", notes());
    EXPECT_EQ(2u, held->getRefCount());

    // A value returned by reference is the script's own copy.
    held->setTranslation(1.0f, 2.0f, 3.0f);
    lua("local t = scene:findNode('held'):getTranslation() t:set(0, 0, 0) note(t:y()) collectgarbage()");
    EXPECT_EQ("0;", notes());
    EXPECT_EQ(2.0f, held->getTranslationY());

    // The collector runs once, even when a script calls it itself.
    lua("local n = Node.create('twice') n:__gc() n:__gc() note(pcall(n.getId, n))");
    EXPECT_EQ("false The 'Node' object is empty: it was released or handed over.;", notes());

    lua("scene = nil collectgarbage()");
    scene->release();
    held->release();
}

TEST_F(LuaBindingsTest, ControlsAreCheckedAndConvertedByTheirRealClass)
{
    Released<TestContainer> container(new TestContainer());
    Released<TestControl> control(new TestControl());
    Released<TestButton> button(new TestButton());
    button->setId("ok");
    share("container", static_cast<Container*>(container.get()));
    share("control", static_cast<Control*>(control.get()));
    // A getter hands a button over as a Control.
    share("button", static_cast<Control*>(button.get()));
    lua("label = Label.create('text', nil)");

    const struct
    {
        const char* chunk;
        const char* error;
    } cases[] = {
        {"control:setEnabled(1)",
         "lua_Control_setEnabled - Failed to match the given parameters to a valid function signature."},
        {"control:setEnabled(true, 2)", "Invalid number of parameters (expected 2)."},
        {"container:addControl(Node.create('n'))", "Failed to convert parameter 1 to type 'Control'."},
        {"convert(control, 'Button')",
         "lua_convert - Failed to match the given parameters to a valid function signature."},
        {"convert(button, 'Container')",
         "lua_convert - Failed to match the given parameters to a valid function signature."},
        // A button is a label, not the other way round.
        {"convert(label, 'Button')", "lua_convert - Failed to match the given parameters to a valid function signature."},
        {"convert(label, 'Slider')", "lua_convert - Failed to match the given parameters to a valid function signature."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.error, error(c.chunk)) << c.chunk;

    // A button passes where a Control is expected, and a ScriptTarget member called
    // on it registers the callback its click then calls with the control and the event's name.
    lua("convert(button, 'Button') note(button:getType(), getmetatable(button) == debug.getregistry().Button) "
        "container:addControl(button) control:setEnabled(false) "
        "function clicked(c, e) note(c:getId(), e, c:isEnabled()) end "
        "button:addScriptCallback('controlEvent', 'clicked')");
    EXPECT_EQ("button true;", notes());
    ASSERT_EQ(1u, container->getControls().size());
    EXPECT_EQ(static_cast<Control*>(button.get()), container->getControls()[0]);
    EXPECT_FALSE(control->isEnabled());
    button->notifyListeners(Control::Listener::CLICK);
    EXPECT_EQ("ok CLICK true;", notes());
    lua("note(label:getId(), getmetatable(label) == debug.getregistry().Label) "
        "container = nil control = nil button = nil label = nil collectgarbage()");
    EXPECT_EQ("text true;", notes()) << "the label is left as it was";
}

TEST_F(LuaBindingsTest, AIClassesShowTheirScriptViews)
{
    Node* node = Node::create("scout");
    share("node", node);
    lua("ai = Game.getInstance():getAIController() agent = AIAgent.create() node:setAgent(agent) "
        "machine = agent:getStateMachine() reg = debug.getregistry() "
        // The listener interfaces, neither with a constructor: a state does not own its listener.
        "note(type(AIAgent.Listener), type(AIState.Listener), "
        "AIAgent.Listener.__metatable == reg.AIAgentListener, AIState.Listener.__metatable == reg.AIStateListener, "
        "AIAgent.Listener.new, type(AIState.Listener.new)) "
        // What scripts do not see: the controller's frame calls, a message's delivery time and collector.
        "note(reg.AIController.update, AIController.new, reg.AIMessage.getDeliveryTime, "
        "reg.AIMessage.__gc, reg.AIAgent.update, reg.AIState.enter) "
        // The controller's collector (it is tracked) gives back what the script object holds, never the controller.
        "local kept = Game.getInstance():getAIController() reg.AIController.__gc(kept) "
        "local ok, e = pcall(kept.findAgent, kept, 'scout') note(ok, e, ai:findAgent('scout') ~= nil)");
    EXPECT_EQ("table table true true nil nil;nil nil nil nil nil nil;false The 'AIController' object is empty: it "
              "was released or handed over. true;",
              notes());

    const struct
    {
        const char* chunk;
        const char* error;
    } cases[] = {
        {"agent:setEnabled(1)",
         "lua_AIAgent_setEnabled - Failed to match the given parameters to a valid function signature."},
        {"agent:setEnabled(true, 2)", "Invalid number of parameters (expected 2)."},
        {"ai:sendMessage(agent)", "Failed to convert parameter 1 to type 'AIMessage'."},
        {"agent:setListener(machine)", "Failed to convert parameter 1 to type 'AIAgent::Listener'."},
        // No null text reaches the engine.
        {"ai:findAgent(nil)", "Failed to convert parameter 1 to type 'const char*'."},
        {"machine:setState(agent)", "Failed to convert parameter 1 to type 'AIState'."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.error, error(c.chunk)) << c.chunk;

    // Parameter types by name.
    lua("local m = AIMessage.create(3, 'a', 'b', 2) m:setFloat(0, 1.5) "
        "note(AIMessage.UNDEFINED == 'UNDEFINED', m:getParameterType(0), m:getParameterType(1), m:getFloat(0)) "
        "AIMessage.destroy(m)");
    EXPECT_EQ("true FLOAT UNDEFINED 1.5;", notes());

    // A nil where an object may be given: nothing is sent, added or changed.
    lua("machine:addState('idle') machine:setState('idle') "
        "ai:sendMessage(nil) ai:sendMessage(nil, 5) "
        "note(machine:addState(nil), machine:setState(nil), machine:getActiveState():getId())");
    EXPECT_EQ("nil false idle;", notes());
    frame(10.0f);
    EXPECT_STREQ("idle", node->getAgent()->getStateMachine()->getActiveState()->getId());

    // A state from create is the script's own; an agent from a getter holds a reference while it lives.
    lua("made = AIState.create('made')");
    auto* made = static_cast<AIState*>(instance("made"));
    ASSERT_NE(nullptr, made);
    made->addRef();
    AIAgent* agent = node->getAgent();
    lua("made = nil collectgarbage() "
        "for i = 1, 3 do local a = node:getAgent() note(a == nil, a:getRefCount()) a = nil collectgarbage() end");
    EXPECT_EQ("false 4;false 4;false 4;", notes());
    EXPECT_EQ(1u, made->getRefCount());
    made->release();
    EXPECT_EQ(3u, agent->getRefCount()) << "the script's, the node's and the controller's";
    lua("agent = nil machine = nil collectgarbage()");
    EXPECT_EQ(2u, agent->getRefCount());

    lua("node = nil collectgarbage()");
    node->release();
}

}
