// What the bindings build on: registering classes, constants and functions, the class hierarchy, and
// reading arguments (texts, booleans, numbers, engine objects, arrays) with their checks.
#include "script/ScriptUtil.h"
#include "app/Game.h"
#include "core/Logger.h"
#include "script/ScriptObjectAt.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>

namespace gameplay
{

// The bindings register into, and read arguments from, the game's script state.
static ScriptController* gameScriptController()
{
    Game* game = Game::getInstance();
    return game ? game->getScriptController() : nullptr;
}

lua_State* ScriptUtil::gameState()
{
    ScriptController* controller = gameScriptController();
    return controller ? controller->getLuaState() : nullptr;
}

// Pushes the innermost table of scopePath, walked from the globals; pushes
// nothing and gives false (logged as caller) when a part is not a table.
static bool pushScope(lua_State* state, const std::vector<std::string>& scopePath, const char* caller)
{
    lua_pushglobaltable(state);
    for (const std::string& scope : scopePath)
    {
        lua_getfield(state, -1, scope.c_str());
        lua_remove(state, -2);
        if (!lua_istable(state, -1))
        {
            lua_pop(state, 1);
            GP_ERROR_AS(caller, "Scope '%s' is not a table.", scope.c_str());
            return false;
        }
    }
    return true;
}

template <typename Push>
static void registerConstant(const std::string& name, const std::vector<std::string>& scopePath, Push push)
{
    ScriptController* controller = gameScriptController();
    lua_State* state = controller ? controller->getLuaState() : nullptr;
    if (!state || !pushScope(state, scopePath, "registerConstant"))
        return;
    push(state);
    lua_setfield(state, -2, name.c_str());
    lua_pop(state, 1);
}

void ScriptUtil::registerLibrary(const char* name, const luaL_Reg* functions)
{
    lua_State* state = gameState();
    if (!state || !name)
        return;
    lua_newtable(state);
    if (functions)
        luaL_setfuncs(state, functions, 0);
    lua_setglobal(state, name);
}

void ScriptUtil::registerConstantBool(const std::string& name, bool value, const std::vector<std::string>& scopePath)
{
    registerConstant(name, scopePath, [value](lua_State* state) { lua_pushboolean(state, value); });
}

void ScriptUtil::registerConstantNumber(const std::string& name, double value,
                                        const std::vector<std::string>& scopePath)
{
    registerConstant(name, scopePath, [value](lua_State* state) { lua_pushnumber(state, value); });
}

void ScriptUtil::registerConstantString(const std::string& name, const std::string& value,
                                        const std::vector<std::string>& scopePath)
{
    registerConstant(name, scopePath, [&value](lua_State* state) { lua_pushstring(state, value.c_str()); });
}

void ScriptUtil::registerClass(const char* name, const luaL_Reg* members, lua_CFunction newFunction,
                               lua_CFunction deleteFunction, const luaL_Reg* statics,
                               const std::vector<std::string>& scopePath)
{
    lua_State* state = gameState();
    if (!state || !name)
        return;

    // A nested class is named within its scope by what follows each scope's
    // name: "PhysicsCollisionObjectCollisionPair" in "PhysicsCollisionObject" is "CollisionPair".
    std::string shortName = name;
    if (!scopePath.empty())
    {
        if (!pushScope(state, scopePath, "registerClass"))
            return;
        for (const std::string& scope : scopePath)
        {
            const size_t at = shortName.find(scope);
            if (at != std::string::npos)
                shortName = shortName.substr(at + scope.size());
        }
    }
    lua_newtable(state);

    // Members live in the registered metatable, which indexes itself.
    luaL_newmetatable(state, name);
    if (members)
        luaL_setfuncs(state, members, 0);
    lua_pushvalue(state, -1);
    lua_setfield(state, -2, "__index");
    if (deleteFunction)
    {
        lua_pushcfunction(state, deleteFunction);
        lua_setfield(state, -2, "__gc");
    }
    lua_setfield(state, -2, "__metatable");

    if (statics)
        luaL_setfuncs(state, statics, 0);
    if (newFunction)
    {
        lua_pushcfunction(state, newFunction);
        lua_setfield(state, -2, "new");
    }

    if (scopePath.empty())
    {
        lua_setglobal(state, name);
    }
    else
    {
        lua_setfield(state, -2, shortName.c_str());
        lua_pop(state, 1);
    }
}

void ScriptUtil::registerFunction(const char* luaFunction, lua_CFunction cppFunction)
{
    lua_State* state = gameState();
    if (!state || !luaFunction)
        return;
    lua_pushcfunction(state, cppFunction);
    lua_setglobal(state, luaFunction);
}

void ScriptUtil::setGlobalHierarchyPair(const std::string& base, const std::string& derived, ClassCast upcast,
                                        ClassCast downcast)
{
    if (ScriptController* controller = gameScriptController())
        controller->_hierarchy[base].push_back({derived, upcast, downcast});
}

void ScriptUtil::addStringFromEnumConversionFunction(luaStringEnumConversionFunction stringFromEnum)
{
    if (ScriptController* controller = gameScriptController())
        controller->_stringFromEnum.push_back(stringFromEnum);
}

unsigned int ScriptUtil::_closing = 0;

void ScriptUtil::setObjectHandling(const char* name, const ObjectHandling& handling)
{
    ScriptController* controller = gameScriptController();
    if (!controller || !name)
        return;
    controller->_objectHandling[name] = handling;
    controller->forgetArgumentClasses();
    // The class's metatable is kept under its tag as well: a script that
    // renames or replaces the registry's entry of the name reaches only that.
    lua_State* state = controller->getLuaState();
    if (state && handling.type)
    {
        luaL_getmetatable(state, name);
        lua_rawsetp(state, LUA_REGISTRYINDEX, handling.type);
    }
}

// Pushes the metatable registered with the class type; false, with nothing pushed, when a script put anything but a
// table in its place.
static bool pushMetatable(lua_State* state, ScriptUtil::ClassTag type)
{
    lua_rawgetp(state, LUA_REGISTRYINDEX, type);
    if (lua_istable(state, -1))
        return true;
    lua_pop(state, 1);
    return false;
}

ScriptUtil::LuaObject* ScriptUtil::newObject(lua_State* state, void* instance, ClassTag type)
{
    if (type && !pushMetatable(state, type))
        return nullptr;
    LuaObject* object = static_cast<LuaObject*>(lua_newuserdata(state, sizeof(LuaObject)));
    object->instance = instance;
    object->owned = false;
    object->reference = nullptr;
    object->references = 0;
    object->type = type;
    object->owner = nullptr;
    object->lifeline = nullptr;
    object->mark = objectMark();
    if (type)
    {
        lua_insert(state, -2);
        lua_setmetatable(state, -2);
    }
    return object;
}

uint64_t ScriptUtil::objectMark()
{
    // Never 0 (a blank object's), and no script can know it: no value a script crafts in a block of the same
    // size passes for an object of the program's.
    static const uint64_t mark = [] {
        uint64_t value = reinterpret_cast<uintptr_t>(&objectMark);
        try
        {
            std::random_device device;
            value ^= (uint64_t(device()) << 32) | device();
        }
        catch (...)
        {
            value ^= static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        }
        return value | 1;
    }();
    return mark;
}

void ScriptUtil::missingMetatable(lua_State* state, ClassTag type)
{
    luaL_error(state, "The metatable of the class '%s' was replaced.", *type);
    // luaL_error unwinds to the protected call and never returns.
    std::abort();
}

bool ScriptUtil::hasMetatable(lua_State* state, int index, ClassTag type)
{
    if (!lua_getmetatable(state, index))
        return false;
    lua_rawgetp(state, LUA_REGISTRYINDEX, type);
    const bool same = lua_rawequal(state, -1, -2) != 0;
    lua_pop(state, 2);
    return same;
}

void ScriptUtil::holdReference(LuaObject* object, Ref* reference, bool adopt)
{
    if (!adopt)
    {
        // Its destructor is running (a notification on the way out): a reference now would outlive it.
        if (reference->getRefCount() == 0)
            return;
        reference->addRef();
    }
    object->owned = true;
    object->reference = reference;
    object->references = 1;
}

void ScriptUtil::empty(LuaObject* object)
{
    object->instance = nullptr;
    object->owned = false;
    object->reference = nullptr;
    object->references = 0;
    if (object->lifeline)
    {
        object->lifeline->release();
        object->lifeline = nullptr;
    }
}

void ScriptUtil::handOver(LuaObject* object)
{
    if (object->reference && --object->references > 0)
        return;
    empty(object);
}

void ScriptUtil::keepAlive(lua_State* state, int index, int owner)
{
    index = lua_absindex(state, index);
    owner = lua_absindex(state, owner);
    // A user value must be a table.
    lua_createtable(state, 1, 0);
    lua_pushvalue(state, owner);
    lua_rawseti(state, -2, 1);
    lua_setuservalue(state, index);
    static_cast<LuaObject*>(lua_touserdata(state, index))->owner = lua_touserdata(state, owner);
}

ScriptUtil::LuaObject* scriptObjectAt(lua_State* state, int index)
{
    // A light userdata's length is 0.
    auto* object = static_cast<ScriptUtil::LuaObject*>(lua_touserdata(state, index));
    if (!object || lua_rawlen(state, index) != sizeof(ScriptUtil::LuaObject))
        return nullptr;
    return object->type ? object : nullptr;
}

static bool cut(const ScriptUtil::LuaObject* object)
{
    return object->lifeline && !object->lifeline->alive();
}

// Whether every owner above the object at index still holds it: each link's
// user value still names its owner, which is alive. Walked a link at a time
// with only the current link on the stack (and, while it is read, its user
// value and owner), so a chain of any length takes three slots. A chain that
// comes back on itself (a script can set user values, and an address freed
// can be taken again) holds nothing: the link last marked is met again,
// marks being set at the powers of two.
static bool ownersHeld(lua_State* state, int index, const ScriptUtil::LuaObject* object)
{
    if (!lua_checkstack(state, 3))
        return false;
    lua_pushvalue(state, index);
    bool held = true;
    const ScriptUtil::LuaObject* mark = object;
    size_t length = 0;
    size_t nextMark = 1;
    while (held && object->owner)
    {
        if (++length == nextMark)
        {
            mark = object;
            nextMark *= 2;
        }
        lua_getuservalue(state, -1);
        // A user value must be a table, but a script may have cut it.
        if (lua_istable(state, -1))
            lua_rawgeti(state, -1, 1);
        else
            lua_pushnil(state);
        // The link's owner in place of the link.
        lua_replace(state, -3);
        lua_pop(state, 1);
        const ScriptUtil::LuaObject* owner =
            lua_touserdata(state, -1) == object->owner ? scriptObjectAt(state, -1) : nullptr;
        held = owner && owner != mark && owner->instance && !cut(owner);
        object = owner;
    }
    lua_pop(state, 1);
    return held;
}

ScriptUtil::LuaObject* ScriptUtil::toObject(lua_State* state, int index)
{
    LuaObject* object = scriptObjectAt(state, index);
    // What lives inside an owner that is gone is gone too.
    if (object && object->instance && (cut(object) || (object->owner && !ownersHeld(state, index, object))))
        empty(object);
    return object;
}

void ScriptUtil::disposeAsPushed(LuaObject* object)
{
    ScriptController* controller = gameScriptController();
    if (!controller)
        return;
    const auto found = controller->_objectHandling.find(*object->type);
    if (found != controller->_objectHandling.end() && found->second.dispose)
        found->second.dispose(object);
}

ScriptUtil::ClassTag ScriptUtil::classTag(const char* name)
{
    ScriptController* controller = gameScriptController();
    if (!controller || !name)
        return nullptr;
    const auto found = controller->_objectHandling.find(name);
    return found == controller->_objectHandling.end() ? nullptr : found->second.type;
}

// Asked for every argument reached through a base class: the names are compared as they are, not copied.
const ScriptController::DerivedClass* ScriptUtil::findDerived(const ScriptController* controller, const char* base,
                                                              const char* derived)
{
    const auto found = controller->_hierarchy.find(base);
    if (found == controller->_hierarchy.end())
        return nullptr;
    for (const ScriptController::DerivedClass& entry : found->second)
    {
        if (entry.name == derived)
            return &entry;
    }
    return nullptr;
}

ScriptUtil::LuaObject* ScriptUtil::match(lua_State* state, int index, const char* type, void** instance)
{
    *instance = nullptr;
    LuaObject* object = toObject(state, index);
    if (!object)
        return nullptr;
    // The class the object was pushed as decides, not its metatable (a script can change that).
    const char* name = *object->type;
    if (std::strcmp(name, type) == 0)
    {
        *instance = object->instance;
        return object;
    }
    ScriptController* controller = gameScriptController();
    // The instance is stored as its own class; a base class may sit at another address.
    const ScriptController::DerivedClass* derived = controller ? findDerived(controller, type, name) : nullptr;
    if (!derived)
        return nullptr;
    *instance = object->instance ? derived->upcast(object->instance) : nullptr;
    return object;
}

void* ScriptUtil::getInstance(lua_State* state, int index, const char* type, bool* matched)
{
    void* instance = nullptr;
    *matched = match(state, index, type, &instance) != nullptr;
    return instance;
}

ScriptUtil::LuaObject* ScriptUtil::getObject(lua_State* state, int index, const char* type)
{
    void* instance = nullptr;
    return match(state, index, type, &instance);
}

bool ScriptUtil::convertObject(lua_State* state, int index, const char* className)
{
    ScriptController* controller = gameScriptController();
    LuaObject* object = toObject(state, index);
    const ClassTag target = classTag(className);
    if (!controller || !object || !target)
        return false;
    index = lua_absindex(state, index);

    // The object's class and its instance as className.
    const std::string current = *object->type;
    void* converted = nullptr;
    bool related = false;
    if (current == className)
    {
        converted = object->instance;
        related = true;
    }
    else if (const ScriptController::DerivedClass* up = findDerived(controller, className, current.c_str()))
    {
        // Up: the object's class derives from className.
        converted = up->upcast(object->instance);
        related = true;
    }
    else if (const ScriptController::DerivedClass* down = findDerived(controller, current.c_str(), className))
    {
        // Down: className derives from the object's class; the object's real class decides.
        converted = down->downcast ? down->downcast(object->instance) : nullptr;
        related = converted != nullptr;
    }
    if (!related)
        return false;

    // A script object that holds references gives them back whatever its
    // class. Any other owned object is deleted by its class's collector: it
    // may only move between classes that are not reference-counted.
    const auto counted = [controller](const std::string& name) {
        return name == "Ref" || findDerived(controller, "Ref", name.c_str()) != nullptr;
    };
    if (object->owned && !object->reference && counted(current) != counted(className))
        return false;

    if (!pushMetatable(state, target))
        return false;
    lua_setmetatable(state, index);
    object->instance = converted;
    object->type = target;
    return true;
}

void ScriptUtil::warnNullParameter(int index)
{
    GP_WARN_AS("getObjectPointer",
               "Attempting to pass NULL for required non-NULL parameter at index %d (likely a reference or by-value "
               "parameter).",
               index);
}

void ScriptUtil::warnArrayElement(int index)
{
    GP_WARN_AS("getObjectPointer", "Invalid type passed for an array element for parameter index %d.", index);
}

// Engine functions read fixed-size arrays without a count (a vector's 3
// floats, a matrix's 16): an array read from a table has at least this many
// elements, zero after the table's, so a short table is never read past.
static const size_t MIN_ARRAY_ELEMENTS = 16;

int ScriptUtil::tableLength(lua_State* state, int index)
{
    const size_t length = lua_rawlen(state, index);
    return length > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(length);
}

// Number arrays: a table's elements 1 to n, each converted as it is read
// (a missing one raises before more is allocated), or a light userdata's
// pointer.
template <typename T, typename Convert>
static ScriptUtil::LuaArray<T> readNumbers(lua_State* state, int index, const char* typeName, Convert convert)
{
    switch (lua_type(state, index))
    {
    case LUA_TTABLE:
    {
        const int table = lua_absindex(state, index);
        const int count = ScriptUtil::tableLength(state, table);
        ScriptUtil::ArrayBuilder<T> array;
        for (int i = 0; i < count; ++i)
        {
            lua_rawgeti(state, table, i + 1);
            array.add(convert(state));
            lua_pop(state, 1);
        }
        return array.finish(MIN_ARRAY_ELEMENTS);
    }
    case LUA_TLIGHTUSERDATA:
        return ScriptUtil::LuaArray<T>(static_cast<T*>(lua_touserdata(state, index)));
    default:
        luaL_error(state, "Expected a %s pointer (an array represented as a Lua table), got '%s' instead.", typeName,
                   luaL_typename(state, index));
        return ScriptUtil::LuaArray<T>();
    }
}

// The element conversions raise what luaL_check* would say about the value on top.
static lua_Integer checkInteger(lua_State* state)
{
    int isNumber = 0;
    const lua_Integer value = lua_tointegerx(state, -1, &isNumber);
    if (!isNumber)
        luaL_error(state, "%s expected, got %s", lua_typename(state, LUA_TNUMBER), luaL_typename(state, -1));
    return value;
}

static lua_Unsigned checkUnsigned(lua_State* state)
{
    int isNumber = 0;
    const lua_Unsigned value = lua_tounsignedx(state, -1, &isNumber);
    if (!isNumber)
        luaL_error(state, "%s expected, got %s", lua_typename(state, LUA_TNUMBER), luaL_typename(state, -1));
    return value;
}

static lua_Number checkNumber(lua_State* state)
{
    int isNumber = 0;
    const lua_Number value = lua_tonumberx(state, -1, &isNumber);
    if (!isNumber)
        luaL_error(state, "%s expected, got %s", lua_typename(state, LUA_TNUMBER), luaL_typename(state, -1));
    return value;
}

template <typename T>
static ScriptUtil::LuaArray<T> readIntegers(lua_State* state, int index, const char* typeName)
{
    return readNumbers<T>(state, index, typeName, [](lua_State* s) { return static_cast<T>(checkInteger(s)); });
}

template <typename T>
static ScriptUtil::LuaArray<T> readUnsigned(lua_State* state, int index, const char* typeName)
{
    return readNumbers<T>(state, index, typeName, [](lua_State* s) { return static_cast<T>(checkUnsigned(s)); });
}

template <typename T>
static ScriptUtil::LuaArray<T> readReals(lua_State* state, int index, const char* typeName)
{
    return readNumbers<T>(state, index, typeName, [](lua_State* s) { return static_cast<T>(checkNumber(s)); });
}

ScriptUtil::LuaArray<bool> ScriptUtil::getBoolPointer(lua_State* state, int index)
{
    return readNumbers<bool>(state, index, "bool", [](lua_State* s) { return luaCheckBool(s, -1); });
}

ScriptUtil::LuaArray<short> ScriptUtil::getShortPointer(lua_State* state, int index)
{
    return readIntegers<short>(state, index, "short");
}

ScriptUtil::LuaArray<int> ScriptUtil::getIntPointer(lua_State* state, int index)
{
    return readIntegers<int>(state, index, "int");
}

ScriptUtil::LuaArray<long> ScriptUtil::getLongPointer(lua_State* state, int index)
{
    return readIntegers<long>(state, index, "long");
}

ScriptUtil::LuaArray<unsigned char> ScriptUtil::getUnsignedCharPointer(lua_State* state, int index)
{
    return readUnsigned<unsigned char>(state, index, "unsigned char");
}

ScriptUtil::LuaArray<unsigned short> ScriptUtil::getUnsignedShortPointer(lua_State* state, int index)
{
    return readUnsigned<unsigned short>(state, index, "unsigned short");
}

ScriptUtil::LuaArray<unsigned int> ScriptUtil::getUnsignedIntPointer(lua_State* state, int index)
{
    return readUnsigned<unsigned int>(state, index, "unsigned int");
}

ScriptUtil::LuaArray<unsigned long> ScriptUtil::getUnsignedLongPointer(lua_State* state, int index)
{
    return readUnsigned<unsigned long>(state, index, "unsigned long");
}

ScriptUtil::LuaArray<float> ScriptUtil::getFloatPointer(lua_State* state, int index)
{
    return readReals<float>(state, index, "float");
}

ScriptUtil::LuaArray<double> ScriptUtil::getDoublePointer(lua_State* state, int index)
{
    return readReals<double>(state, index, "double");
}

ScriptUtil::LuaArray<bool> ScriptUtil::getBoolPointer(int index)
{
    return getBoolPointer(gameState(), index);
}

ScriptUtil::LuaArray<short> ScriptUtil::getShortPointer(int index)
{
    return getShortPointer(gameState(), index);
}

ScriptUtil::LuaArray<int> ScriptUtil::getIntPointer(int index)
{
    return getIntPointer(gameState(), index);
}

ScriptUtil::LuaArray<long> ScriptUtil::getLongPointer(int index)
{
    return getLongPointer(gameState(), index);
}

ScriptUtil::LuaArray<unsigned char> ScriptUtil::getUnsignedCharPointer(int index)
{
    return getUnsignedCharPointer(gameState(), index);
}

ScriptUtil::LuaArray<unsigned short> ScriptUtil::getUnsignedShortPointer(int index)
{
    return getUnsignedShortPointer(gameState(), index);
}

ScriptUtil::LuaArray<unsigned int> ScriptUtil::getUnsignedIntPointer(int index)
{
    return getUnsignedIntPointer(gameState(), index);
}

ScriptUtil::LuaArray<unsigned long> ScriptUtil::getUnsignedLongPointer(int index)
{
    return getUnsignedLongPointer(gameState(), index);
}

ScriptUtil::LuaArray<float> ScriptUtil::getFloatPointer(int index)
{
    return getFloatPointer(gameState(), index);
}

ScriptUtil::LuaArray<double> ScriptUtil::getDoublePointer(int index)
{
    return getDoublePointer(gameState(), index);
}

bool ScriptUtil::luaCheckBool(lua_State* state, int n)
{
    if (!lua_isboolean(state, n))
        luaL_error(state, "%s expected, got %s", lua_typename(state, LUA_TBOOLEAN), luaL_typename(state, n));
    return lua_toboolean(state, n) != 0;
}

const char* ScriptUtil::getString(lua_State* state, int index, bool isStdString)
{
    if (state && lua_type(state, index) == LUA_TSTRING)
        return lua_tostring(state, index);
    if (state && lua_isnil(state, index) && !isStdString)
        return nullptr;
    GP_ERROR_AS("getString", "Invalid string parameter (index = %d).", index);
    return nullptr;
}

const char* ScriptUtil::getString(int index, bool isStdString)
{
    return getString(gameState(), index, isStdString);
}

}
