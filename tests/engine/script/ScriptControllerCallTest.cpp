#include "script/ScriptController.h"
#include "script/ScriptUtil.h"
#include "physics/PhysicsCollisionObject.h"
#include "scene/Node.h"
#include "ui/Control.h"

#include "LogCapture.h"
#include "ScriptFixture.h"
#include "TestControls.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using gameplay::Control;
using gameplay::Game;
using gameplay::Keyboard;
using gameplay::Node;
using gameplay::PhysicsCollisionObject;
using gameplay::ScriptController;
using gameplay::ScriptUtil;
using gameplay::test::LogCapture;
using gameplay::test::ScriptFixture;

namespace
{

using Strings = std::vector<std::string>;

using gameplay::test::TestControl;

// "capture" keeps each argument as "type value" (a userdata as "userdata") in the global "captured".
class ScriptCallTest : public ScriptFixture
{
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        lua("captured = 'not called'\n"
            "function capture(...)\n"
            "    local parts = {}\n"
            "    for i = 1, select('#', ...) do\n"
            "        local v = select(i, ...)\n"
            "        parts[i] = type(v) == 'userdata' and 'userdata' or type(v) .. ' ' .. tostring(v)\n"
            "    end\n"
            "    captured = table.concat(parts, ', ')\n"
            "end\n");
    }

    std::string captured()
    {
        const std::string text = scripts->getString("captured");
        scripts->setString("captured", "not called");
        return text;
    }

    // The va_list form, as script targets call it.
    void callWithList(const char* func, const char* args, ...)
    {
        va_list list;
        va_start(list, args);
        scripts->executeFunction<void>(func, args, &list);
        va_end(list);
    }
};

TEST_F(ScriptCallTest, ArgumentsArriveAsTheSignatureSays)
{
    int local = 0;
    const struct
    {
        const char* name;
        std::function<void(ScriptController*)> call;
        const char* expected;
    } cases[] = {
        {"no signature", [](ScriptController* s) { s->executeFunction<void>("capture"); }, ""},
        {"empty signature", [](ScriptController* s) { s->executeFunction<void>("capture", ""); }, ""},
        {"uiui", [](ScriptController* s) { s->executeFunction<void>("capture", "uiui", 1u, 4000000000u); },
         "number 1, number 4000000000"},
        {"ui then f", [](ScriptController* s) { s->executeFunction<void>("capture", "uif", 7u, 2.5f); },
         "number 7, number 2.5"},
        {"ui then b", [](ScriptController* s) { s->executeFunction<void>("capture", "uibb", 7u, true, false); },
         "number 7, boolean true, boolean false"},
        {"ui then l", [](ScriptController* s) { s->executeFunction<void>("capture", "uil", 7u, -5000000000L); },
         "number 7, number -5000000000"},
        {"ui then d", [](ScriptController* s) { s->executeFunction<void>("capture", "uid", 7u, 0.25); },
         "number 7, number 0.25"},
        {"c, h, i", [](ScriptController* s) { s->executeFunction<void>("capture", "chi", 'A', short(-2), 3); },
         "number 65, number -2, number 3"},
        {"the character after u is skipped",
         [](ScriptController* s) { s->executeFunction<void>("capture", "uxi", 5u, 6); }, "number 5, number 6"},
        {"s", [](ScriptController* s) { s->executeFunction<void>("capture", "ss", "text", static_cast<char*>(nullptr)); },
         "string text, nil nil"},
        {"p", [&local](ScriptController* s) { s->executeFunction<void>("capture", "p", &local); }, "userdata"},
        {"enums",
         [](ScriptController* s) {
             s->executeFunction<void>("capture", "[Keyboard::KeyEvent][Keyboard::Key]", Keyboard::KEY_PRESS,
                                      Keyboard::KEY_ESCAPE);
         },
         "string KEY_PRESS, string KEY_ESCAPE"},
        {"enum value without a name",
         [](ScriptController* s) { s->executeFunction<void>("capture", "[Keyboard::Key]i", 12345, 1); },
         "string , number 1"},
        {"va_list form",
         [this](ScriptController*) { callWithList("capture", "[Mouse::MouseEvent]iii", 8, 1, 2, -3); },
         "string MOUSE_WHEEL, number 1, number 2, number -3"},
    };
    for (const auto& c : cases)
    {
        c.call(scripts);
        EXPECT_EQ(c.expected, captured()) << c.name;
    }
}

TEST_F(ScriptCallTest, AnUnknownEnumTypeIsReportedAndPassesAnEmptyString)
{
    LogCapture log;
    scripts->executeFunction<void>("capture", "[Nothing::Here]", 1);
    EXPECT_EQ("string ", captured());
    EXPECT_EQ(Strings{"lua_stringFromEnumGlobal -- Unrecognized enumeration type 'Nothing::Here'."}, log.errors());
}

TEST_F(ScriptCallTest, ObjectsArriveWithTheirClassesMetatable)
{
    // A nested class's metatable is registered under the names joined; a value arrives as the script's own copy.
    lua("function pairClass(p) note(getmetatable(p) == debug.getregistry().PhysicsCollisionObjectCollisionPair) "
        "kept = p end");
    PhysicsCollisionObject::CollisionPair pair(nullptr, nullptr);
    scripts->executeFunction<void>("pairClass", "<PhysicsCollisionObject::CollisionPair>", &pair);
    EXPECT_EQ("true;", notes());
    lua_getglobal(state, "kept");
    const auto* copy = static_cast<ScriptUtil::LuaObject*>(lua_touserdata(state, -1));
    lua_pop(state, 1);
    EXPECT_NE(static_cast<void*>(&pair), copy->instance);
    EXPECT_TRUE(copy->owned);

    TestControl* control = new TestControl();
    scripts->executeFunction<void>("capture", "<Control>", static_cast<Control*>(nullptr));
    EXPECT_EQ("nil nil", captured());
    scripts->executeFunction<void>("capture", "<Control>[Control::Listener::EventType]", control, Control::Listener::CLICK);
    EXPECT_EQ("userdata, string CLICK", captured());

    // The script's object holds a reference while it lives; collecting it gives the reference back.
    lua("function keep(c) kept = c end collectgarbage()");
    scripts->executeFunction<void>("keep", "<Control>", control);
    EXPECT_EQ(2u, control->getRefCount());
    lua("kept = nil collectgarbage() collectgarbage()");
    EXPECT_EQ(1u, control->getRefCount());
    EXPECT_TRUE(control->isEnabled());
    control->release();
}

// A name keeps what it learnt of the signature it was called with last: a
// call with another signature, even one written into the same buffer, must
// hand each argument over as its own code says.
TEST_F(ScriptCallTest, ANameCalledWithAnotherSignatureHandsEachArgumentAsItsCodeSays)
{
    lua("function which(...) local r = debug.getregistry() local parts = {} "
        "for _, a in ipairs({...}) do local kind = type(a) "
        "for _, n in ipairs({'Node', 'Control', 'PhysicsCollisionObjectCollisionPair'}) do "
        "if getmetatable(a) == r[n] then kind = n end end parts[#parts + 1] = kind end "
        "note(table.concat(parts, ',')) end");
    Node* node = Node::create("n");
    TestControl* control = new TestControl();
    PhysicsCollisionObject::CollisionPair pair(nullptr, nullptr);
    char signature[128];
    const struct
    {
        const char* signature;
        std::function<void(ScriptController*, const char*)> call;
        const char* note;
    } calls[] = {
        {"<Node>", [&](ScriptController* s, const char* args) { s->executeFunction<void>("which", args, node); },
         "Node;"},
        {"<Control>",
         [&](ScriptController* s, const char* args) {
             s->executeFunction<void>("which", args, static_cast<Control*>(control));
         },
         "Control;"},
        {"<Control><Node>",
         [&](ScriptController* s, const char* args) {
             s->executeFunction<void>("which", args, static_cast<Control*>(control), node);
         },
         "Control,Node;"},
        {"i<Node>[Control::Listener::EventType]<PhysicsCollisionObject::CollisionPair>",
         [&](ScriptController* s, const char* args) {
             s->executeFunction<void>("which", args, 1, node, Control::Listener::CLICK, &pair);
         },
         "number,Node,string,PhysicsCollisionObjectCollisionPair;"},
        {"ii", [&](ScriptController* s, const char* args) { s->executeFunction<void>("which", args, 1, 2); },
         "number,number;"},
        {"<Node>", [&](ScriptController* s, const char* args) { s->executeFunction<void>("which", args, node); },
         "Node;"},
        // A name last called with objects, called with none: no signature and no list, then an empty one.
        {"", [&](ScriptController* s, const char*) { s->executeFunction<void>("which"); }, ";"},
        {"<Node>", [&](ScriptController* s, const char* args) { s->executeFunction<void>("which", args, node); },
         "Node;"},
        {"", [&](ScriptController* s, const char* args) { s->executeFunction<void>("which", args); }, ";"},
    };
    for (const auto& c : calls)
    {
        std::snprintf(signature, sizeof(signature), "%s", c.signature);
        c.call(scripts, signature);
        EXPECT_EQ(c.note, notes()) << c.signature;
    }
    lua("collectgarbage() collectgarbage()");
    EXPECT_EQ(1u, node->getRefCount());
    EXPECT_EQ(1u, control->getRefCount());
    control->release();
    node->release();
}

// Objects handed over by a direct call are made ahead, inside a protected
// call, and kept on a thread in the registry, which a script can reach and
// drop, run or replace. Each call of a node with no script object must still
// hand over an object of its own, over more calls than are made ahead at
// once, and every reference the objects took must come back when they are
// collected.
TEST_F(ScriptCallTest, ObjectsHandedOverDirectlyOutliveTheirThreadTamperedWith)
{
    lua("kept = {}\n"
        "function keep(n) kept[#kept + 1] = n note(n:getId()) end\n"
        "function threads() local r, found = debug.getregistry(), {} for k, v in pairs(r) do "
        "if type(v) == 'thread' and v ~= r[1] then found[#found + 1] = k end end return found end\n"
        "function distinct() local seen, count = {}, 0 for _, n in ipairs(kept) do "
        "if not seen[n] then seen[n] = true count = count + 1 end end note(count) end");
    const int calls = 80;
    std::vector<Node*> nodes;
    for (int i = 0; i < calls; ++i)
        nodes.push_back(Node::create("n"));
    const struct
    {
        const char* what;
        const char* tamper;
    } rows[] = {
        {"untouched", ""},
        {"the thread dropped", "local r = debug.getregistry() for _, k in ipairs(threads()) do r[k] = nil end"},
        {"the thread run",
         "local r = debug.getregistry() for _, k in ipairs(threads()) do coroutine.resume(r[k], 1, 2) end"},
        {"the thread replaced",
         "local r = debug.getregistry() for _, k in ipairs(threads()) do r[k] = coroutine.create(print) end"},
    };
    std::string expected;
    for (int i = 0; i < calls; ++i)
        expected += "n;";
    for (const auto& row : rows)
    {
        if (*row.tamper)
        {
            lua("note(#threads())");
            EXPECT_EQ("1;", notes()) << row.what;
        }
        lua(row.tamper);
        lua("collectgarbage() collectgarbage()");
        for (Node* node : nodes)
            scripts->executeFunction<void>("keep", "<Node>", node);
        EXPECT_EQ(expected, notes()) << row.what;
        lua("distinct()");
        EXPECT_EQ(std::to_string(calls) + ";", notes()) << row.what;
        for (Node* node : nodes)
            EXPECT_EQ(2u, node->getRefCount()) << row.what;
        lua("kept = {}");
        lua("collectgarbage() collectgarbage()");
        for (Node* node : nodes)
            EXPECT_EQ(1u, node->getRefCount()) << row.what;
        EXPECT_EQ(0, lua_gettop(state)) << row.what;
    }
    for (Node* node : nodes)
        node->release();
}

// Spares are made with the metatables of the classes of the call that ran
// short, and any call may take them: whatever a spare was made for, each
// object arrives as its own class, over several batches of spares.
TEST_F(ScriptCallTest, ObjectsArriveAsTheirClassWhateverCallTheirSpareWasMadeFor)
{
    lua("function which(...) local r = debug.getregistry() local parts = {} "
        "for _, a in ipairs({...}) do local kind = type(a) "
        "if getmetatable(a) == r.Node then kind = a:getId() elseif getmetatable(a) == r.Control then kind = 'Control' "
        "end parts[#parts + 1] = kind end note(table.concat(parts, ',')) end");
    Node* node = Node::create("n");
    Control* control = new TestControl();
    const struct
    {
        const char* signature;
        std::function<void(ScriptController*)> call;
        const char* note;
    } cycle[] = {
        {"<Node>", [&](ScriptController* s) { s->executeFunction<void>("which", "<Node>", node); }, "n;"},
        {"<Control><Node>",
         [&](ScriptController* s) { s->executeFunction<void>("which", "<Control><Node>", control, node); },
         "Control,n;"},
        {"<Control>", [&](ScriptController* s) { s->executeFunction<void>("which", "<Control>", control); },
         "Control;"},
        {"<Node><Node><Control>",
         [&](ScriptController* s) {
             s->executeFunction<void>("which", "<Node><Node><Control>", node, node, control);
         },
         "n,n,Control;"},
    };
    std::string expected;
    for (int i = 0; i < 120; ++i)
    {
        cycle[i % 4].call(scripts);
        expected += cycle[i % 4].note;
    }
    EXPECT_EQ(expected, notes());
    lua("collectgarbage() collectgarbage()");
    EXPECT_EQ(1u, node->getRefCount());
    EXPECT_EQ(1u, control->getRefCount());
    control->release();
    node->release();
}

// Making spares allocates, and the collector steps it runs may call
// finalizers that hand objects to scripts themselves, taking spares or
// making more meanwhile: every call still hands over an object of its class
// holding a reference of its own. Each call hands a node of its own, which
// has no script object yet.
Node* finalizerNode = nullptr;
std::vector<Node*> finalizerNodes;
ScriptController* finalizerScripts = nullptr;

// Hands finalizerNode, or when none is set a new node, kept in finalizerNodes.
int keepFromNative(lua_State*)
{
    Node* node = finalizerNode;
    if (!node)
    {
        node = Node::create("n");
        finalizerNodes.push_back(node);
    }
    finalizerScripts->executeFunction<void>("keep", "<Node>", node);
    return 0;
}

TEST_F(ScriptCallTest, SparesAreMadeWhileFinalizersHandObjectsToScripts)
{
    finalizerNode = nullptr;
    finalizerNodes.clear();
    finalizerScripts = scripts;
    ScriptUtil::registerFunction("keepFromNative", keepFromNative);
    // Each call leaves a table whose finalizer makes a call, 300 in all; the
    // collector makes a whole cycle at every allocation, and runs what waits
    // to be finalized, so they run while the spares of later calls are made.
    lua("kept, left = {}, 300 collectgarbage('setpause', 0) collectgarbage('setstepmul', 1000000) "
        "function keep(n) kept[#kept + 1] = n "
        "if left > 0 then left = left - 1 setmetatable({}, {__gc = function() keepFromNative() end}) end end");
    for (int i = 0; i < 200; ++i)
        keepFromNative(state);
    lua("collectgarbage('setpause', 200) collectgarbage('setstepmul', 200) "
        "while left > 0 or collectgarbage('count') ~= collectgarbage('count') do collectgarbage() end "
        "collectgarbage() collectgarbage() local r, wrong = debug.getregistry(), 0 for _, n in ipairs(kept) do "
        "if getmetatable(n) ~= r.Node or n:getId() ~= 'n' then wrong = wrong + 1 end end note(#kept, wrong)");
    EXPECT_EQ("500 0;", notes());
    ASSERT_EQ(500u, finalizerNodes.size());
    for (Node* node : finalizerNodes)
        EXPECT_EQ(2u, node->getRefCount());
    lua("kept = nil collectgarbage() collectgarbage()");
    for (Node* node : finalizerNodes)
    {
        EXPECT_EQ(1u, node->getRefCount());
        node->release();
    }
    finalizerNodes.clear();
    EXPECT_EQ(0, lua_gettop(state));
}

// A node handed to scripts again while its script object lives is handed
// that object, and no new one is made. What that object no longer is (held,
// of its class, with its metatable), and whatever a script put in place of
// the table that keeps it, gives a new object holding a reference of its
// own, on the direct path and the protected one ("s" goes protected).
TEST_F(ScriptCallTest, ANodeHandedOverAgainIsItsLiveScriptObjectOrANewOne)
{
    lua("function first(...) a = select(select('#', ...), ...) end\n"
        "function second(...) b = select(select('#', ...), ...) note(rawequal(a, b), b:getId()) end\n"
        "function handed() for k, v in pairs(debug.getregistry()) do local m = type(v) == 'table' and "
        "getmetatable(v) if m and m.__mode == 'v' then return k, v end end end\n"
        "function retable(value) local key, t = handed() local copy = {} for k in pairs(t) do copy[k] = value end "
        "debug.getregistry()[key] = copy end\n"
        "function renode(m) local c = {} for k, v in pairs(m) do c[k] = v end c.__index = c return c end\n"
        "function keepOther(n) o = n end");
    Node* node = Node::create("n");
    Node* other = Node::create("o");
    // Kept from its second call on.
    scripts->executeFunction<void>("first", "<Node>", node);
    scripts->executeFunction<void>("first", "<Node>", node);
    lua("handedKey = handed() a = nil collectgarbage() collectgarbage()");
    const struct
    {
        const char* what;
        const char* tamper;
        bool same;
    } rows[] = {
        {"kept by the script", "", true},
        {"given a reference and one given back", "a:addRef() a:release()", true},
        {"given back its reference", "a:release()", false},
        {"collected", "a = nil collectgarbage() collectgarbage()", false},
        {"its collector called", "debug.getmetatable(a).__gc(a)", false},
        {"converted", "convert(a, 'Transform')", false},
        {"converted and back", "convert(a, 'Transform') convert(a, 'Node')", true},
        {"given another metatable", "debug.setmetatable(a, renode(debug.getmetatable(a)))", false},
        {"the table dropped", "debug.getregistry()[handedKey] = nil", false},
        {"the table replaced by a number", "debug.getregistry()[handedKey] = 7", false},
        {"the entry another node's object", "retable(o)", false},
        {"the entry a file", "retable(io.stdout)", false},
        {"the entry a text", "retable('x')", false},
    };
    const char* const signatures[] = {"<Node>", "s<Node>"};
    for (const char* signature : signatures)
    {
        for (const auto& row : rows)
        {
            const std::string what = std::string(row.what) + " " + signature;
            scripts->executeFunction<void>("keepOther", "<Node>", other);
            if (signature[0] == 's')
                scripts->executeFunction<void>("first", signature, "x", node);
            else
                scripts->executeFunction<void>("first", signature, node);
            lua(row.tamper);
            if (signature[0] == 's')
                scripts->executeFunction<void>("second", signature, "x", node);
            else
                scripts->executeFunction<void>("second", signature, node);
            EXPECT_EQ(std::string(row.same ? "true" : "false") + " n;", notes()) << what;
            // Both hold one reference at most; the one the script gave back is gone.
            EXPECT_GE(3u, node->getRefCount()) << what;
            lua("a, b, o = nil debug.getregistry()[handedKey] = nil collectgarbage() collectgarbage()");
            EXPECT_EQ(1u, node->getRefCount()) << what;
            EXPECT_EQ(1u, other->getRefCount()) << what;
            EXPECT_EQ(0, lua_gettop(state)) << what;
        }
    }
    other->release();
    node->release();
}

// The collector clears a collected object's entry before its finalizer gives
// the reference back: a finalizer that runs before it and hands the same
// node to a script gets a new object, never the one being finalized.
TEST_F(ScriptCallTest, AnObjectBeingFinalizedIsNotHandedOverAgain)
{
    finalizerNode = Node::create("n");
    finalizerScripts = scripts;
    ScriptUtil::registerFunction("keepFromNative", keepFromNative);
    // The table's finalizer was set last, so it runs first.
    lua("function keep(n) kept = n end "
        "function drop(n) setmetatable({}, {__gc = function() keepFromNative() end}) end");
    for (int i = 0; i < 40; ++i)
    {
        if (i % 2)
            scripts->executeFunction<void>("drop", "s<Node>", "x", finalizerNode);
        else
            scripts->executeFunction<void>("drop", "<Node>", finalizerNode);
        lua("collectgarbage() collectgarbage() note(kept:getId()) kept = nil collectgarbage() collectgarbage()");
        EXPECT_EQ("n;", notes()) << i;
        EXPECT_EQ(1u, finalizerNode->getRefCount()) << i;
    }
    finalizerNode->release();
    finalizerNode = nullptr;
}

// A call of a node whose script object lives allocates nothing, so leaves the
// collector nothing to do, however many times it is made.
TEST_F(ScriptCallTest, ARepeatedCallOfALiveObjectAllocatesNothing)
{
    lua("function take(n) end function keep(n) kept = n end");
    Node* node = Node::create("n");
    const auto bytes = [this] { return lua_gc(state, LUA_GCCOUNT, 0) * 1024 + lua_gc(state, LUA_GCCOUNTB, 0); };
    const struct
    {
        const char* what;
        const char* function;
    } rows[] = {
        {"dropped by the function", "take"},
        {"kept by the function", "keep"},
    };
    for (const auto& row : rows)
    {
        // The first call finds the name, the second makes spare objects.
        for (int i = 0; i < 2; ++i)
            scripts->executeFunction<void>(row.function, "<Node>", node);
        const int before = bytes();
        for (int i = 0; i < 1000; ++i)
            scripts->executeFunction<void>(row.function, "<Node>", node);
        EXPECT_EQ(before, bytes()) << row.what;
        // Ours, and at most the objects of the first two calls (the first is not kept).
        EXPECT_GE(3u, node->getRefCount()) << row.what;
    }
    lua("kept = nil collectgarbage() collectgarbage()");
    EXPECT_EQ(1u, node->getRefCount());
    node->release();
}

TEST_F(ScriptCallTest, MalformedSignaturesCallNothing)
{
    const struct
    {
        const char* signature;
        const char* error;
    } cases[] = {
        {"x", "executeFunctionHelper -- Invalid argument type '120'."},
        {"iu", "executeFunctionHelper -- Invalid argument type '117'."},
        {"i[Keyboard::Key", "executeFunctionHelper -- Invalid argument type '91'."},
        {"i<Control", "executeFunctionHelper -- Invalid argument type '60'."},
    };
    for (const auto& c : cases)
    {
        LogCapture log;
        scripts->executeFunction<void>("capture", c.signature, 1, 2);
        EXPECT_EQ("not called", captured()) << c.signature;
        EXPECT_EQ(Strings{c.error}, log.errors()) << c.signature;
        EXPECT_EQ(0, lua_gettop(state));
    }
}

TEST_F(ScriptCallTest, FailedCallsAreWarnings)
{
    lua("t = {} function raise() error('boom', 0) end");
    const struct
    {
        const char* function;
        const char* warning;
    } cases[] = {
        // A plain global counts as found even when nil; the call then fails.
        {"missing", "executeFunctionHelper -- Failed to call function 'missing' with error 'attempt to call a nil value "
                    "(function 'missing')'."},
        {"a.f", "executeFunctionHelper -- Failed to call function 'a.f'"},
        {"capture.f", "executeFunctionHelper -- Failed to call function 'capture.f'"},
        {"t.f", "executeFunctionHelper -- Failed to call function 't.f' with error 'attempt to call a nil value "
                "(function 't.f')'."},
        {"raise", "executeFunctionHelper -- Failed to call function 'raise' with error 'boom'."},
    };
    for (const auto& c : cases)
    {
        LogCapture log;
        scripts->executeFunction<void>(c.function);
        EXPECT_EQ(Strings{c.warning}, log.warnings());
    }

    LogCapture log;
    scripts->executeFunction<void>(nullptr);
    EXPECT_EQ(Strings{"executeFunctionHelper -- Lua function name must be non-null."}, log.errors());
}

TEST_F(ScriptCallTest, DottedNamesReachTableFields)
{
    lua("ui = {buttons = {}} function ui.buttons.onClick(x) note('click', x) end");
    scripts->executeFunction<void>("ui.buttons.onClick", "i", 3);
    EXPECT_EQ("click 3;", notes());
}

TEST_F(ScriptCallTest, ResultsAreReadAsTheirTypeOrGiveTheDefault)
{
    lua("function answer() return 42 end function text() return '42' end function yes() return true end "
        "function half() return 2.5 end function tbl() return {} end function none() end "
        "function big() return 300 end function negative() return -1 end");
    EXPECT_EQ(42, scripts->executeFunction<int>("answer"));
    EXPECT_EQ(42, scripts->executeFunction<int>("text"));
    EXPECT_EQ(42L, scripts->executeFunction<long>("answer"));
    EXPECT_EQ(42, scripts->executeFunction<short>("text"));
    EXPECT_EQ(44, scripts->executeFunction<unsigned char>("big"));
    EXPECT_EQ(4294967295u, scripts->executeFunction<unsigned int>("negative"));
    EXPECT_EQ(2.5f, scripts->executeFunction<float>("half"));
    EXPECT_EQ(2.5, scripts->executeFunction<double>("half"));
    EXPECT_EQ("42", scripts->executeFunction<std::string>("answer"));
    EXPECT_EQ("42", scripts->executeFunction<std::string>("text"));
    EXPECT_TRUE(scripts->executeFunction<bool>("yes"));

    const struct
    {
        const char* name;
        std::function<bool(ScriptController*)> givesDefault;
        const char* warning;
    } failures[] = {
        {"int of a table", [](ScriptController* s) { return s->executeFunction<int>("tbl") == 0; },
         "executeFunction -- Invalid result of function 'tbl': number expected, got table."},
        {"bool of a number", [](ScriptController* s) { return !s->executeFunction<bool>("answer"); },
         "executeFunction -- Invalid result of function 'answer': boolean expected, got number."},
        {"string of nothing", [](ScriptController* s) { return s->executeFunction<std::string>("none").empty(); },
         "executeFunction -- Invalid result of function 'none': string expected, got nil."},
        {"double of a boolean", [](ScriptController* s) { return s->executeFunction<double>("yes") == 0.0; },
         "executeFunction -- Invalid result of function 'yes': number expected, got boolean."},
        {"unsigned of a failed call",
         [](ScriptController* s) { return s->executeFunction<unsigned long>("missing") == 0; },
         "executeFunctionHelper -- Failed to call function 'missing' with error 'attempt to call a nil value "
         "(function 'missing')'."},
    };
    for (const auto& c : failures)
    {
        LogCapture log;
        EXPECT_TRUE(c.givesDefault(scripts)) << c.name;
        EXPECT_EQ(Strings{c.warning}, log.warnings()) << c.name;
    }
}

// A name called once with numbers is called again without looking it up by its text: the call must still find
// what the name names at that moment, however the script changed the globals in between.
TEST_F(ScriptCallTest, ARepeatedCallFindsWhatTheNameNamesNow)
{
    const char* const nilCall = "executeFunctionHelper -- Failed to call function 'f' with error 'attempt to call a "
                                "nil value (function 'f')'.";
    const struct
    {
        const char* what;
        const char* before;
        const char* between;
        const char* notes;
        std::vector<std::string> warnings;
    } cases[] = {
        {"the same function", "function f(x) note('f', x) end", "", "f 1;f 2;", {}},
        {"a function defined again", "function f(x) note('old', x) end", "function f(x) note('new', x) end",
         "old 1;new 2;", {}},
        {"a function removed", "function f(x) note('f', x) end", "f = nil", "f 1;", {nilCall}},
        {"a function that now raises", "function f(x) note('f', x) end", "function f() error('late', 0) end", "f 1;",
         {"executeFunctionHelper -- Failed to call function 'f' with error 'late'."}},
        {"a function only the globals' metatable gives",
         "f = nil setmetatable(_G, {__index = function(t, k) if k == 'f' then return function(x) note('meta', x) "
         "end end end})",
         "", "meta 1;meta 2;", {}},
        {"a metatable of the globals that raises", "f = nil setmetatable(_G, {__index = function() error('strict', 0) end})",
         "", "",
         {"executeFunctionHelper -- Failed to call function 'f' with error 'strict'.",
          "executeFunctionHelper -- Failed to call function 'f' with error 'strict'."}},
        {"the kept name written over in the registry", "function f(x) note('f', x) end",
         "local r = debug.getregistry() for k, v in pairs(r) do if v == 'f' then r[k] = {} end end", "f 1;f 2;", {}},
    };
    for (const auto& c : cases)
    {
        lua(c.before);
        LogCapture log;
        scripts->executeFunction<void>("f", "i", 1);
        lua(c.between);
        scripts->executeFunction<void>("f", "ui", 2u);
        EXPECT_EQ(c.notes, notes()) << c.what;
        EXPECT_EQ(c.warnings, log.warnings()) << c.what;
        EXPECT_EQ(0, lua_gettop(state)) << c.what;
        lua("setmetatable(_G, nil) f = nil");
    }
}

TEST_F(ScriptCallTest, ARepeatedCallSurvivesTheGlobalsReplacedInTheRegistry)
{
    lua("function f(x) note('f', x) end");
    scripts->executeFunction<void>("f", "i", 1);
    EXPECT_EQ("f 1;", notes());

    lua_rawgeti(state, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushinteger(state, 5);
    lua_rawseti(state, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    {
        LogCapture log;
        scripts->executeFunction<void>("f", "i", 2);
        ASSERT_EQ(1u, log.warnings().size());
        EXPECT_NE(std::string::npos, log.warnings()[0].find("Failed to call function 'f'")) << log.warnings()[0];
    }
    lua_rawseti(state, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    scripts->executeFunction<void>("f", "i", 3);
    EXPECT_EQ("f 3;", notes());
}

TEST_F(ScriptCallTest, ManyNamesCalledInTurnAreEachFound)
{
    std::string expected;
    for (int i = 0; i < 40; ++i)
        lua("function f" + std::to_string(i) + "(x) note('f" + std::to_string(i) + "', x) end");
    for (int round = 0; round < 3; ++round)
    {
        for (int i = 0; i < 40; ++i)
        {
            scripts->executeFunction<void>(("f" + std::to_string(i)).c_str(), "i", round);
            expected += "f" + std::to_string(i) + " " + std::to_string(round) + ";";
        }
    }
    EXPECT_EQ(expected, notes());
    EXPECT_EQ("7", scripts->executeFunction<std::string>("tostring", "i", 7));
}

// Native code below a running script keeps its values on the stack; a call must not disturb them.
int __heightsChecked = 0;

int callEveryForm(lua_State* state)
{
    Game* game = Game::getInstance();
    ScriptController* scripts = game->getScriptController();
    lua_pushstring(state, "below");
    const int top = lua_gettop(state);
    const std::vector<std::function<void()>> forms = {
        [scripts] { scripts->executeFunction<void>("noop"); },
        [scripts] { scripts->executeFunction<void>("noop", "i", 1); },
        [scripts] { scripts->executeFunction<void>("missing", "i", 1); },
        [scripts] { scripts->executeFunction<void>("a.b.c"); },
        [scripts] { scripts->executeFunction<void>("noop", "x", 1); },
        [scripts] { scripts->executeFunction<void>("raise", "i", 1); },
        [scripts] { scripts->executeFunction<int>("three"); },
        [scripts] { scripts->executeFunction<int>("three", "ii", 1, 2); },
        [scripts] { scripts->executeFunction<bool>("missing"); },
        [scripts] { scripts->executeFunction<std::string>("raise", "s", "x"); },
        [scripts] { scripts->executeFunction<double>("noop"); },
    };
    for (const std::function<void()>& form : forms)
    {
        form();
        if (lua_gettop(state) == top && std::string(lua_tostring(state, -1)) == "below")
            ++__heightsChecked;
    }
    lua_pop(state, 1);
    return 0;
}

TEST_F(ScriptCallTest, EveryFormLeavesTheStackAsItFoundIt)
{
    lua("function noop() end function three() return 1, 2, 3 end function raise() error('x') end");
    LogCapture log;

    auto checkForms = [this](int top) {
        const std::vector<std::function<void()>> forms = {
            [this] { scripts->executeFunction<void>("noop"); },
            [this] { scripts->executeFunction<void>("three", "ii", 1, 2); },
            [this] { callWithList("noop", "i", 1); },
            [this] { callWithList("missing", "i", 1); },
            [this] { scripts->executeFunction<void>("a.b"); },
            [this] { scripts->executeFunction<void>("noop", "iu", 1, 2); },
            [this] { scripts->executeFunction<void>("raise"); },
            [this] { scripts->executeFunction<int>("three"); },
            [this] { scripts->executeFunction<bool>("three", "s", "a"); },
            [this] { scripts->executeFunction<std::string>("missing"); },
            [this] { scripts->executeFunction<float>("raise", "f", 1.0f); },
            [this] { scripts->executeFunction<bool>("three", "i", 1); },
        };
        for (size_t i = 0; i < forms.size(); ++i)
        {
            forms[i]();
            EXPECT_EQ(top, lua_gettop(state)) << "form " << i;
        }
    };
    checkForms(0);
    lua_pushinteger(state, 5);
    checkForms(1);
    EXPECT_EQ(5, lua_tointeger(state, -1));
    lua_pop(state, 1);

    // The same from inside a native function that a script called.
    ScriptUtil::registerFunction("callEveryForm", callEveryForm);
    __heightsChecked = 0;
    lua("callEveryForm()");
    EXPECT_EQ(11, __heightsChecked);
}

TEST_F(ScriptCallTest, AFullStackAbandonsTheCallInsteadOfEndingTheProcess)
{
    // Fill the stack until it can hardly grow; pushing arguments must then fail softly.
    while (lua_checkstack(state, 64))
    {
        for (int i = 0; i < 32; ++i)
            lua_pushboolean(state, 1);
    }
    const int top = lua_gettop(state);
    LogCapture log;
    scripts->executeFunction<void>("capture", "iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii", 1, 2,
                                   3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
                                   27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48,
                                   49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68);
    EXPECT_EQ(Strings{"executeFunctionHelper -- Too many arguments."}, log.errors());
    EXPECT_EQ(top, lua_gettop(state));
    lua_settop(state, 0);
    EXPECT_EQ("not called", captured());
}

// The engine links Lua's C++ build: a script error unwinds as an exception, so
// the destructors of the native frames it leaves run. Lua's C build would skip them.
bool __guardRan = false;

struct Guard
{
    ~Guard() { __guardRan = true; }
};

int raiseWithGuard(lua_State* state)
{
    Guard guard;
    return luaL_error(state, "raised past a guard");
}

TEST_F(ScriptCallTest, AScriptErrorUnwindsTheNativeFramesItLeaves)
{
    ScriptUtil::registerFunction("raiseWithGuard", raiseWithGuard);
    lua("function callsNative() raiseWithGuard() end");
    __guardRan = false;
    LogCapture log;
    scripts->executeFunction<void>("callsNative");
    EXPECT_TRUE(__guardRan);
    ASSERT_EQ(1u, log.warnings().size());
    EXPECT_NE(std::string::npos, log.warnings()[0].find("raised past a guard")) << log.warnings()[0];
}

TEST_F(ScriptCallTest, AfterFinalizeCallsDoNothing)
{
    scripts->finalize();
    LogCapture log;
    scripts->executeFunction<void>("capture", "i", 1);
    EXPECT_EQ(0, scripts->executeFunction<int>("capture"));
    EXPECT_EQ("", scripts->executeFunction<std::string>("capture", "x", 1));
    EXPECT_TRUE(log.messages().empty());
}

}
