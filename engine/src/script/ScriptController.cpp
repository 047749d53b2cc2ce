// The script controller, in this order: error text and protected running; life (initialize with the
// script state and its definitions, finalize, close); loading scripts and urls; the callbacks of the
// engine's events; globals read and written by dotted path; calling script functions: signatures and
// their cached plans, pushing arguments (plain values, objects, spare script objects), the call,
// errors and results.
#include "script/ScriptController.h"
#include "app/Game.h"
#include "app/Platform.h"
#include "core/FileSystem.h"
#include "core/ListenerWalk.h"
#include "core/Logger.h"
#include "core/Url.h"
#include "script/ScriptAllocator.h"
#include "script/ScriptHandedOut.h"
#include "script/ScriptUtil.h"
#include "script/lua/lua_all_bindings.h"

#include <lua.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <utility>

namespace gameplay
{

static const char* const CALLBACK_NAMES[] = {
    "initialize", "update",     "render",     "finalize",          "resizeEvent",       "keyEvent",
    "mouseEvent", "touchEvent", "gestureSwipeEvent", "gesturePinchEvent", "gestureTapEvent", "gamepadEvent",
};

// Script definitions run once by initialize. print joins its arguments as
// table.concat does, so only strings and numbers can be printed; loadfile
// and dofile find relative names in the resource folder.
static const char* const PRINT_DEFINITION =
    "function print(...)\n"
    "    ScriptController.print(table.concat({...}, \"\\t\"), \"\\n\")\n"
    "end\n";

static const char* const LOADFILE_DEFINITION =
    "do\n"
    "    local loadfileOriginal = loadfile\n"
    "    function loadfile(filename)\n"
    "        if filename ~= nil and not FileSystem.isAbsolutePath(filename) then\n"
    "            FileSystem.createFileFromAsset(filename)\n"
    "            filename = FileSystem.getResourcePath() .. filename\n"
    "        end\n"
    "        return loadfileOriginal(filename)\n"
    "    end\n"
    "end\n";

static const char* const DOFILE_DEFINITION =
    "do\n"
    "    local dofileOriginal = dofile\n"
    "    function dofile(filename)\n"
    "        if filename ~= nil and not FileSystem.isAbsolutePath(filename) then\n"
    "            FileSystem.createFileFromAsset(filename)\n"
    "            filename = FileSystem.getResourcePath() .. filename\n"
    "        end\n"
    "        return dofileOriginal(filename)\n"
    "    end\n"
    "end\n";

// A call asks the stack for room for this many arguments at once, then for each further one.
static const int ARGUMENTS_IN_FIRST_ROOM = 8;
// The protected call's C function is given LUA_MINSTACK (20) slots: its work
// pointer, the globals and the function, and this many arguments of up to
// three slots each (an object, its metatable while it is made, a copy kept
// below the function while it is lent) fit without asking for more.
static const int ARGUMENTS_IN_C_ROOM = 5;
static_assert(3 + 3 * ARGUMENTS_IN_C_ROOM <= LUA_MINSTACK, "the first arguments fit a C function's room");

/** A number as Lua writes it, without the allocation of converting it in place. */
static std::string numberText(lua_Number number)
{
    char text[64];
    std::snprintf(text, sizeof(text), LUA_NUMBER_FMT, number);
    return text;
}

/**
 * The text of the error object on top of the stack; for any other value
 * than a string or number, its type ("(error object is a table value)"). A
 * number is written here rather than converted in place: lua_tostring would
 * allocate, and an allocation outside a protected call may run a finalizer
 * that raises. Nothing of a value's own (__tostring) runs.
 */
static std::string errorText(lua_State* state)
{
    if (lua_type(state, -1) == LUA_TSTRING)
        return lua_tostring(state, -1);
    if (lua_type(state, -1) == LUA_TNUMBER)
        return numberText(lua_tonumber(state, -1));
    return std::string("(error object is a ") + luaL_typename(state, -1) + " value)";
}

// Every piece of Lua work the controller does for native code runs inside
// one protected call: any allocation can start a collector step, and a
// finalizer (__gc) that raises during a step outside a protected call would
// end the process. Each runs a C function given its work as a light
// userdata (pushing those two allocates nothing).
template <typename Work>
static int runProtected(lua_State* state, int (*function)(lua_State*), Work* work)
{
    lua_pushcfunction(state, function);
    lua_pushlightuserdata(state, work);
    return lua_pcall(state, 1, 0, 0);
}

template <typename Work>
static Work& workOf(lua_State* state)
{
    Work* work = static_cast<Work*>(lua_touserdata(state, 1));
    lua_pop(state, 1);
    return *work;
}

static int collectGarbageProtected(lua_State* state)
{
    lua_gc(state, LUA_GCCOLLECT, 0);
    return 0;
}

// The global "convert": gives an engine object another class, the object's
// own class or one related to it (a base, or a derived class the object
// really is).
static int lua_convert(lua_State* state)
{
    if (lua_gettop(state) != 2)
        return luaL_error(state, "Invalid number of parameters (expected 2).");
    if (lua_type(state, 1) != LUA_TUSERDATA || lua_type(state, 2) != LUA_TSTRING ||
        !ScriptUtil::convertObject(state, 1, lua_tostring(state, 2)))
        return luaL_error(state, "lua_convert - Failed to match the given parameters to a valid function signature.");
    return 0;
}

// The engine relies on a script error unwinding the native frames it leaves (the
// C++ build of Lua throws); the C build jumps over them and skips their
// destructors. A process can end up on the C build without a word: the two
// export the same symbols, and a game that links the C build as part of its
// own executable serves the engine's calls too.
struct UnwindProbe
{
    bool* unwound;
    ~UnwindProbe() { *unwound = true; }
};

static int raiseInsideFrame(lua_State* state)
{
    UnwindProbe probe{static_cast<bool*>(lua_touserdata(state, 1))};
    return luaL_error(state, "raised inside a native frame");
}

static bool errorsUnwindNativeFrames(lua_State* state)
{
    bool unwound = false;
    lua_pushcfunction(state, raiseInsideFrame);
    lua_pushlightuserdata(state, &unwound);
    if (lua_pcall(state, 1, 0, 0) != LUA_OK)
        lua_pop(state, 1);
    return unwound;
}

ScriptController::ScriptController()
    : _allocator(new ScriptAllocator()), _lua(nullptr), _spares(nullptr), _sparesReference(LUA_NOREF), _spareTypes(),
      _sightings(), _running(0), _closePending(false), _closing(false), _raisedLevel(0), _lastCallRaised(false),
      _callErrors(nullptr), _event(nullptr)
{
}

ScriptController::~ScriptController()
{
    // The game deletes its controller without finalize when it ends without a shutdown.
    finalize();
}

// An error outside any protected call ends the process; this says why first.
static int panic(lua_State* state)
{
    GP_ERROR("Unprotected error in a call to the Lua API (%s).", errorText(state).c_str());
    return 0;
}

// Runs a chunk of script text under a protected call; false leaves the error on the stack.
static bool runDefinition(lua_State* state, const char* text)
{
    return luaL_loadstring(state, text) == LUA_OK && lua_pcall(state, 0, 0, 0) == LUA_OK;
}

void ScriptController::initialize()
{
    if (_lua)
        return;
    // A controller initialized again (a game started after its shutdown) registers the classes anew.
    _hierarchy.clear();
    _stringFromEnum.clear();
    _lua = lua_newstate(ScriptAllocator::allocate, _allocator.get());
    if (!_lua)
    {
        GP_ERROR("Failed to initialize Lua scripting engine.");
        return;
    }
    lua_atpanic(_lua, panic);
    if (!errorsUnwindNativeFrames(_lua))
    {
        GP_ERROR("Lua runs as its C build, which skips the engine's destructors on every script error, so "
                 "scripts are not run. Link the C++ build (liblua5.2-c++, which gameplay::gameplay brings) "
                 "rather than the C build (liblua5.2) into the game.");
        lua_close(_lua);
        _lua = nullptr;
        return;
    }
    luaL_openlibs(_lua);

    lua_RegisterAllBindings();
    ScriptUtil::registerFunction("convert", lua_convert);

    // require finds modules in the resource folder too.
    lua_getglobal(_lua, "package");
    lua_getfield(_lua, -1, "path");
    std::string path = lua_tostring(_lua, -1) ? lua_tostring(_lua, -1) : "";
    path += ";";
    path += FileSystem::getResourcePath();
    path += "?.lua";
    lua_pop(_lua, 1);
    lua_pushstring(_lua, path.c_str());
    lua_setfield(_lua, -2, "path");
    lua_pop(_lua, 1);

    const struct
    {
        const char* function;
        const char* text;
    } definitions[] = {
        {"print()", PRINT_DEFINITION},
        {"loadfile()", LOADFILE_DEFINITION},
        {"dofile()", DOFILE_DEFINITION},
    };
    for (const auto& definition : definitions)
    {
        if (!runDefinition(_lua, definition.text))
        {
            GP_ERROR("Failed to load custom %s function with error: '%s'.", definition.function,
                     errorText(_lua).c_str());
            lua_pop(_lua, 1);
            return;
        }
    }

    int argc = 0;
    char** argv = nullptr;
    if (Game* game = Game::getInstance())
        game->getArguments(&argc, &argv);
    else
        Platform::getArguments(&argc, &argv);
    lua_createtable(_lua, argc, 0);
    for (int i = 0; i < argc; ++i)
    {
        lua_pushstring(_lua, argv[i]);
        lua_rawseti(_lua, -2, i);
    }
    lua_setglobal(_lua, "arg");
}

void ScriptController::finalize()
{
    if (!_lua)
        return;
    // Closing under a running script would pull its state from under it.
    if (_running > 0)
    {
        _closePending = true;
        return;
    }
    close();
}

bool ScriptController::isClosePending() const
{
    return _closePending;
}

bool ScriptController::isClosing() const
{
    return _closing;
}

void ScriptController::close()
{
    // Cleared first: what the collectors release may call scripts, which then find no state.
    lua_State* state = _lua;
    _lua = nullptr;
    _closePending = false;
    _closing = true;
    _names.clear();
    _argumentClasses.clear();
    // A state made again (the game run after its shutdown) loads every script anew.
    _loadedScripts.clear();
    _spares = nullptr;
    _sparesReference = LUA_NOREF;
    ++ScriptUtil::_closing;
    lua_close(state);
    --ScriptUtil::_closing;
    giveBackUnfinalized();
    _closing = false;
}

void ScriptController::giveBackUnfinalized()
{
    // A reference given back may reach a script, which may leave more.
    while (_allocator->hasUnfinalized())
    {
        for (ScriptUtil::LuaObject& object : _allocator->takeUnfinalized())
        {
            // As the collector finds it: an object whose owner freed it holds only its lifeline.
            const auto found = _objectHandling.find(*object.type);
            if (object.lifeline && !object.lifeline->alive())
                ScriptUtil::empty(&object);
            else if (found != _objectHandling.end() && found->second.dispose)
                found->second.dispose(&object);
        }
    }
}

ScriptController::Running::Running(ScriptController* controller) : _controller(controller)
{
    ++_controller->_running;
}

ScriptController::Running::~Running()
{
    if (--_controller->_running > 0)
        return;
    if (_controller->_closePending && _controller->_lua)
        _controller->close();
    else if (_controller->_allocator->hasUnfinalized())
        _controller->giveBackUnfinalized();
}

// Compiles and runs a file (the work is its name).
static int loadFileProtected(lua_State* state)
{
    const std::string& file = workOf<const std::string>(state);
    if (luaL_loadfile(state, file.c_str()) != LUA_OK)
        return lua_error(state);
    lua_call(state, 0, 0);
    return 0;
}

void ScriptController::loadScript(const char* path, bool forceReload)
{
    if (!_lua || !path)
        return;
    const bool loaded = _loadedScripts.count(path) != 0;
    if (loaded && !forceReload)
        return;
    // Recorded before it runs, so a script that loads itself does not loop.
    if (!loaded)
        _loadedScripts.insert(path);
    Running running(this);

    // The script library opens the file itself: resource aliases do not apply.
    std::string file = FileSystem::isAbsolutePath(path) ? path : FileSystem::getResourcePath() + std::string(path);
    const int top = lua_gettop(_lua);
    if (runProtected(_lua, loadFileProtected, &file) != LUA_OK)
    {
        GP_WARN("Failed to run Lua script with error: '%s'.", errorText(_lua).c_str());
        // A forced reload of a path that had loaded keeps it.
        if (!loaded)
            _loadedScripts.erase(path);
    }
    lua_settop(_lua, top);
}

std::string ScriptController::loadUrl(const char* url)
{
    std::string file;
    std::string id;
    if (url)
        splitUrl(url, &file, &id);
    if (id.empty())
        return file;
    if (!file.empty())
        loadScript(file.c_str(), false);
    return id;
}

ScriptController::ScriptCallback ScriptController::toCallback(const char* name)
{
    for (int callback = 0; callback < CALLBACK_COUNT; ++callback)
    {
        if (name && std::strcmp(name, CALLBACK_NAMES[callback]) == 0)
            return static_cast<ScriptCallback>(callback);
    }
    return CALLBACK_COUNT;
}

void ScriptController::registerCallback(const char* callback, const char* function)
{
    const ScriptCallback kind = toCallback(callback);
    if (kind == CALLBACK_COUNT)
    {
        GP_WARN("Invalid script callback function specified: %s", callback ? callback : "");
        return;
    }
    if (function)
        _callbacks[kind].emplace_back(function);
}

void ScriptController::unregisterCallback(const char* callback, const char* function)
{
    const ScriptCallback kind = toCallback(callback);
    if (kind == CALLBACK_COUNT)
    {
        GP_WARN("Invalid script callback function specified: %s", callback ? callback : "");
        return;
    }
    std::vector<ListenerEntry<std::string>>& list = _callbacks[kind];
    for (auto it = list.begin(); function && it != list.end(); ++it)
    {
        if (it->value == function)
        {
            list.erase(it);
            return;
        }
    }
}

void ScriptController::runCallbacks(ScriptCallback callback, const char* signature, ...)
{
    va_list arguments;
    va_start(arguments, signature);
    const Event event(this, CALLBACK_NAMES[callback]);
    walkListeners([this, callback] { return &_callbacks[callback]; },
                  [&](const ListenerEntry<std::string>& function) {
                      va_list copy;
                      va_copy(copy, arguments);
                      executeFunction<void>(function.value.c_str(), signature, &copy);
                      va_end(copy);
                      return true;
                  });
    va_end(arguments);
}

void ScriptController::runInitializeCallbacks()
{
    runCallbacks(INITIALIZE, nullptr);
}

void ScriptController::runUpdateCallbacks(float elapsedTime)
{
    runCallbacks(UPDATE, "f", elapsedTime);
}

void ScriptController::runRenderCallbacks(float elapsedTime)
{
    runCallbacks(RENDER, "f", elapsedTime);
}

void ScriptController::runFinalizeCallbacks()
{
    // Every list is emptied first, so nothing registered runs after the game is gone.
    const std::vector<ListenerEntry<std::string>> finalizers = _callbacks[FINALIZE];
    for (std::vector<ListenerEntry<std::string>>& list : _callbacks)
        list.clear();
    // Each runs, whatever one before raised and whatever call caused the teardown: none runs again.
    const CallsApart apart(this);
    const Event event(this, CALLBACK_NAMES[FINALIZE]);
    for (const ListenerEntry<std::string>& function : finalizers)
        executeFunction<void>(function.value.c_str());

    // A __gc metamethod can raise.
    if (_lua)
    {
        Running running(this);
        lua_pushcfunction(_lua, collectGarbageProtected);
        if (lua_pcall(_lua, 0, 0, 0) != LUA_OK)
        {
            GP_WARN("Failed to collect script garbage with error '%s'.", errorText(_lua).c_str());
            lua_pop(_lua, 1);
        }
    }
}

void ScriptController::resizeEvent(unsigned int width, unsigned int height)
{
    runCallbacks(RESIZE_EVENT, "uiui", width, height);
}

void ScriptController::keyEvent(Keyboard::KeyEvent evt, int key)
{
    runCallbacks(KEY_EVENT, "[Keyboard::KeyEvent][Keyboard::Key]", evt, key);
}

void ScriptController::touchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex)
{
    runCallbacks(TOUCH_EVENT, "[Touch::TouchEvent]iiui", evt, x, y, contactIndex);
}

bool ScriptController::mouseEvent(Mouse::MouseEvent evt, int x, int y, int wheelDelta)
{
    bool handled = false;
    const Event event(this, CALLBACK_NAMES[MOUSE_EVENT]);
    walkListeners([this] { return &_callbacks[MOUSE_EVENT]; },
                  [&](const ListenerEntry<std::string>& function) {
                      handled = executeFunction<bool>(function.value.c_str(), "[Mouse::MouseEvent]iii", evt, x, y,
                                                      wheelDelta);
                      return !handled;
                  });
    return handled;
}

void ScriptController::gestureSwipeEvent(int x, int y, int direction)
{
    runCallbacks(GESTURE_SWIPE_EVENT, "iii", x, y, direction);
}

void ScriptController::gesturePinchEvent(int x, int y, float scale)
{
    runCallbacks(GESTURE_PINCH_EVENT, "iif", x, y, scale);
}

void ScriptController::gestureTapEvent(int x, int y)
{
    runCallbacks(GESTURE_TAP_EVENT, "ii", x, y);
}

void ScriptController::gestureLongTapEvent(int, int, float)
{
}

void ScriptController::gestureDragEvent(int, int)
{
}

void ScriptController::gestureDropEvent(int, int)
{
}

void ScriptController::gamepadEvent(Gamepad::GamepadEvent evt, Gamepad* gamepad)
{
    runCallbacks(GAMEPAD_EVENT, "[Gamepad::GamepadEvent]<Gamepad>", evt, gamepad);
}

/**
 * Reads the value on top of the stack as T without raising (a failed check
 * outside a protected call would end the process): a boolean only for bool,
 * a string or number for std::string, a number or numeric string for the
 * numbers, narrowed to T. Gives false, with the kind T needs, when it cannot.
 */
template <typename T>
static bool readValue(lua_State* state, T* value, const char** expected)
{
    int isNumber = 0;
    if constexpr (std::is_same_v<T, bool>)
    {
        *expected = "boolean";
        if (!lua_isboolean(state, -1))
            return false;
        *value = lua_toboolean(state, -1) != 0;
        return true;
    }
    else if constexpr (std::is_same_v<T, std::string>)
    {
        *expected = "string";
        // Not converted in place: a result is read outside a protected call when the call needed none.
        if (lua_type(state, -1) == LUA_TNUMBER)
        {
            *value = numberText(lua_tonumber(state, -1));
            return true;
        }
        if (lua_type(state, -1) != LUA_TSTRING)
            return false;
        size_t length = 0;
        const char* text = lua_tolstring(state, -1, &length);
        value->assign(text, length);
        return true;
    }
    else if constexpr (std::is_floating_point_v<T>)
    {
        *value = static_cast<T>(lua_tonumberx(state, -1, &isNumber));
    }
    else if constexpr (std::is_unsigned_v<T>)
    {
        *value = static_cast<T>(lua_tounsignedx(state, -1, &isNumber));
    }
    else
    {
        *value = static_cast<T>(lua_tointegerx(state, -1, &isNumber));
    }
    *expected = "number";
    return isNumber != 0;
}

// --- Globals ------------------------------------------------------------------

// Pushes the value of a global ("name") or of a path of table fields
// ("a.b.c", every part but the last a table), metamethods and all: it runs
// inside a protected call. A plain name is always found (nil included).
ScriptController::Lookup ScriptController::pushGlobalByPath(lua_State* state, const char* name)
{
    const char* dot = std::strchr(name, '.');
    if (!dot)
    {
        lua_getglobal(state, name);
        return FOUND;
    }
    const char* part = name;
    lua_rawgeti(state, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    while (true)
    {
        const char* partEnd = dot ? dot : part + std::strlen(part);
        if (partEnd == part)
            return MISSING;
        lua_pushlstring(state, part, partEnd - part);
        lua_gettable(state, -2);
        lua_remove(state, -2);
        if (!dot)
            return FOUND;
        if (!lua_istable(state, -1))
            return MISSING;
        part = dot + 1;
        dot = std::strchr(part, '.');
    }
}

// A getter's work: the name, and how to read the value into the result.
struct ScriptController::GlobalRead
{
    ScriptController* controller;
    const char* name;
    bool (*read)(ScriptController* controller, lua_State* state, void* value);
    void* value;
    bool found;
};

int ScriptController::readGlobalProtected(lua_State* state)
{
    GlobalRead& work = workOf<GlobalRead>(state);
    work.found = pushGlobalByPath(state, work.name) == FOUND &&
                 work.read(work.controller, state, work.value);
    return 0;
}

template <typename T>
static bool readGlobalValue(ScriptController*, lua_State* state, void* value)
{
    const char* expected = nullptr;
    return readValue(state, static_cast<T*>(value), &expected);
}

bool ScriptController::readGlobal(const char* name, bool (*read)(ScriptController*, lua_State*, void*), void* value)
{
    if (!_lua || !name || !lua_checkstack(_lua, 2))
        return false;
    Running running(this);
    const int top = lua_gettop(_lua);
    GlobalRead work{this, name, read, value, false};
    if (runProtected(_lua, readGlobalProtected, &work) != LUA_OK)
    {
        GP_WARN_AS("getGlobal", "Failed to read global '%s' with error '%s'.", name, errorText(_lua).c_str());
        work.found = false;
    }
    lua_settop(_lua, top);
    return work.found;
}

template <typename T>
T ScriptController::getValue(const char* name, T defaultValue)
{
    T value;
    return readGlobal(name, readGlobalValue<T>, &value) ? value : defaultValue;
}

bool ScriptController::getBool(const char* name, bool defaultValue)
{
    return getValue<bool>(name, defaultValue);
}

char ScriptController::getChar(const char* name, char defaultValue)
{
    return getValue<char>(name, defaultValue);
}

short ScriptController::getShort(const char* name, short defaultValue)
{
    return getValue<short>(name, defaultValue);
}

int ScriptController::getInt(const char* name, int defaultValue)
{
    return getValue<int>(name, defaultValue);
}

long ScriptController::getLong(const char* name, long defaultValue)
{
    return getValue<long>(name, defaultValue);
}

unsigned char ScriptController::getUnsignedChar(const char* name, unsigned char defaultValue)
{
    return getValue<unsigned char>(name, defaultValue);
}

unsigned short ScriptController::getUnsignedShort(const char* name, unsigned short defaultValue)
{
    return getValue<unsigned short>(name, defaultValue);
}

unsigned int ScriptController::getUnsignedInt(const char* name, unsigned int defaultValue)
{
    return getValue<unsigned int>(name, defaultValue);
}

unsigned long ScriptController::getUnsignedLong(const char* name, unsigned long defaultValue)
{
    return getValue<unsigned long>(name, defaultValue);
}

float ScriptController::getFloat(const char* name, float defaultValue)
{
    return getValue<float>(name, defaultValue);
}

double ScriptController::getDouble(const char* name, double defaultValue)
{
    return getValue<double>(name, defaultValue);
}

bool ScriptController::readGlobalText(ScriptController* controller, lua_State* state, void* value)
{
    const char** text = static_cast<const char**>(value);
    if (lua_type(state, -1) == LUA_TSTRING)
    {
        *text = lua_tostring(state, -1);
        return true;
    }
    if (lua_type(state, -1) != LUA_TNUMBER)
        return false;
    // No global holds a number's text, so the controller keeps it.
    controller->_numberText = lua_tostring(state, -1);
    *text = controller->_numberText.c_str();
    return true;
}

const char* ScriptController::getString(const char* name)
{
    const char* text = nullptr;
    return readGlobal(name, readGlobalText, &text) ? text : nullptr;
}

// A setter's work: the name and the value to push.
struct ScriptController::GlobalWrite
{
    const char* name;
    void (*push)(lua_State* state, const void* value);
    const void* value;
};

int ScriptController::writeGlobalProtected(lua_State* state)
{
    GlobalWrite& work = workOf<GlobalWrite>(state);
    work.push(state, work.value);
    lua_setglobal(state, work.name);
    return 0;
}

// Setters need the state and a name; they do nothing without either.
void ScriptController::writeGlobal(const char* name, void (*push)(lua_State*, const void*), const void* value)
{
    if (!_lua || !name || !lua_checkstack(_lua, 2))
        return;
    Running running(this);
    const int top = lua_gettop(_lua);
    GlobalWrite work{name, push, value};
    if (runProtected(_lua, writeGlobalProtected, &work) != LUA_OK)
        GP_WARN_AS("setGlobal", "Failed to set global '%s' with error '%s'.", name, errorText(_lua).c_str());
    lua_settop(_lua, top);
}

template <typename T>
static void pushInteger(lua_State* state, const void* value)
{
    lua_pushinteger(state, static_cast<lua_Integer>(*static_cast<const T*>(value)));
}

template <typename T>
static void pushUnsigned(lua_State* state, const void* value)
{
    // Lua 5.2's unsigned type has 32 bits; a wider value goes as a number.
    lua_pushnumber(state, static_cast<lua_Number>(*static_cast<const T*>(value)));
}

template <typename T>
static void pushReal(lua_State* state, const void* value)
{
    lua_pushnumber(state, static_cast<lua_Number>(*static_cast<const T*>(value)));
}

void ScriptController::setBool(const char* name, bool v)
{
    writeGlobal(
        name, [](lua_State* state, const void* value) { lua_pushboolean(state, *static_cast<const bool*>(value)); },
        &v);
}

void ScriptController::setChar(const char* name, char v)
{
    writeGlobal(name, pushInteger<char>, &v);
}

void ScriptController::setShort(const char* name, short v)
{
    writeGlobal(name, pushInteger<short>, &v);
}

void ScriptController::setInt(const char* name, int v)
{
    writeGlobal(name, pushInteger<int>, &v);
}

void ScriptController::setLong(const char* name, long v)
{
    writeGlobal(name, pushInteger<long>, &v);
}

void ScriptController::setUnsignedChar(const char* name, unsigned char v)
{
    writeGlobal(name, pushUnsigned<unsigned char>, &v);
}

void ScriptController::setUnsignedShort(const char* name, unsigned short v)
{
    writeGlobal(name, pushUnsigned<unsigned short>, &v);
}

void ScriptController::setUnsignedInt(const char* name, unsigned int v)
{
    writeGlobal(name, pushUnsigned<unsigned int>, &v);
}

void ScriptController::setUnsignedLong(const char* name, unsigned long v)
{
    writeGlobal(name, pushUnsigned<unsigned long>, &v);
}

void ScriptController::setFloat(const char* name, float v)
{
    writeGlobal(name, pushReal<float>, &v);
}

void ScriptController::setDouble(const char* name, double v)
{
    writeGlobal(name, pushReal<double>, &v);
}

void ScriptController::setString(const char* name, const char* v)
{
    writeGlobal(
        name, [](lua_State* state, const void* value) { lua_pushstring(state, static_cast<const char*>(value)); }, v);
}

// --- Calling script functions -------------------------------------------------

// One call of a script function: what to call with what, how to read its
// result, and what became of it.
struct ScriptController::Call
{
    enum Outcome
    {
        CALLED,
        MISSING,          // a dotted name whose path ends before the function
        INVALID_ARGUMENT, // a code the signature does not know; invalid holds it
        TOO_MANY          // the stack cannot take the arguments
    };

    ScriptController* controller;
    int resultCount;
    const char* func;
    const char* args;
    va_list* list;
    // The kept name's string (LUA_NOREF for none) and what its signature needs.
    int name;
    Plan plan;
    // The event the function is called for; null for none.
    const char* event;
    // Reads the result into value; false, with the kind it needed, when it cannot.
    bool (*read)(lua_State* state, void* value, const char** expected);
    void* value;

    Outcome outcome;
    char invalid;
    bool resultRead;
    const char* expected;
    const char* got;
    // Objects lent for the call, emptied when it ends, however it ends.
    std::vector<ScriptUtil::LuaObject*> lent;
};

// Pushes an argument whose code is a number, a boolean or a plain pointer,
// none of which allocates; false, the list untouched, for any other code.
static inline bool pushPlainArgument(lua_State* state, char code, va_list& list)
{
    switch (code)
    {
    case 'b':
        lua_pushboolean(state, va_arg(list, int) != 0);
        return true;
    case 'c':
    case 'h':
    case 'i':
        lua_pushinteger(state, va_arg(list, int));
        return true;
    case 'l':
        lua_pushinteger(state, va_arg(list, long));
        return true;
    case 'd':
    case 'f':
        lua_pushnumber(state, va_arg(list, double));
        return true;
    case 'p':
        lua_pushlightuserdata(state, va_arg(list, void*));
        return true;
    case 'u':
        lua_pushunsigned(state, va_arg(list, unsigned int));
        return true;
    default:
        return false;
    }
}

// The number of arguments of a signature made of plain codes only (as
// pushPlainArgument takes, "u" with the character it skips), at most the
// first room's worth; -1 for any other signature.
static int plainArgumentCount(const char* args)
{
    int count = 0;
    for (const char* s = args; s && *s; ++s, ++count)
    {
        if (count == ARGUMENTS_IN_FIRST_ROOM)
            return -1;
        switch (*s)
        {
        case 'b':
        case 'c':
        case 'h':
        case 'i':
        case 'l':
        case 'd':
        case 'f':
        case 'p':
            break;
        case 'u':
            if (!*++s)
                return -1;
            break;
        default:
            return -1;
        }
    }
    return count;
}

// Pushes the globals and the function a kept name's string names in them,
// read raw: a found value is what any lookup gives, and a raw read allocates
// nothing and runs no metamethod. False, with nothing pushed, when the
// globals are no table or the read finds no function (a metamethod of the
// globals may give one, and a value with __call is called: only a protected
// lookup by the name's text may run that).
static bool pushKeptFunction(lua_State* state, int name)
{
    lua_rawgeti(state, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    // A raw read of anything but a table would read it as one.
    if (!lua_istable(state, -1))
    {
        lua_pop(state, 1);
        return false;
    }
    lua_rawgeti(state, LUA_REGISTRYINDEX, name);
    lua_rawget(state, -2);
    // Anything else is called, or named as missing, by the protected path.
    if (!lua_isfunction(state, -1))
    {
        lua_pop(state, 2);
        return false;
    }
    return true;
}

// Raises, in place of Lua's bare "attempt to call a nil value", an error that
// names the function and the event it was called for when the value on top
// of the stack cannot be called.
static void raiseIfNotCallable(lua_State* state, const char* func, const char* event)
{
    if (lua_isfunction(state, -1))
        return;
    if (luaL_getmetafield(state, -1, "__call"))
    {
        lua_pop(state, 1);
        return;
    }
    if (event)
        lua_pushfstring(state, "attempt to call a %s value (function '%s' for event '%s')", luaL_typename(state, -1),
                        func, event);
    else
        lua_pushfstring(state, "attempt to call a %s value (function '%s')", luaL_typename(state, -1), func);
    lua_error(state);
}

int ScriptController::callProtected(lua_State* state)
{
    // The work pointer stays at the bottom: the call's values are found from the top.
    Call& call = *static_cast<Call*>(lua_touserdata(state, 1));
    call.controller->pushAndCall(state, call);
    return 0;
}

void ScriptController::pushAndCall(lua_State* state, Call& call)
{
    // A global's name is made a script string once and kept: making it again
    // (hashing and finding the text) costs more than the lookup. What the
    // kept string does not find by a raw read (the function is gone, the
    // globals give it through a metamethod, or a script wrote over the
    // string in the registry) is looked up by its text.
    if (call.name == LUA_NOREF || !pushKeptFunction(state, call.name))
    {
        if (pushGlobalByPath(state, call.func) == MISSING)
        {
            call.outcome = Call::MISSING;
            return;
        }
        if (call.name == LUA_NOREF && !std::strchr(call.func, '.') && !lua_isnil(state, -1))
            cacheName(state, call.func);
    }
    raiseIfNotCallable(state, call.func, call.event);

    // Objects lent for the call are kept below the function (found when the first is pushed), so they live
    // until it returns.
    int function = 0;
    int argumentCount = 0;
    int objectCount = 0;
    for (const char* s = call.args; s && *s; ++s)
    {
        if (argumentCount >= ARGUMENTS_IN_C_ROOM && !lua_checkstack(state, 3))
        {
            call.outcome = Call::TOO_MANY;
            return;
        }
        // A code of several characters must be complete: "u" and one more, "[...]", "<...>".
        const char* close = s;
        if (*s == 'u')
            close = s + 1;
        else if (*s == '[')
            close = std::strchr(s + 1, ']');
        else if (*s == '<')
            close = std::strchr(s + 1, '>');
        if (!close || !*close)
        {
            call.outcome = Call::INVALID_ARGUMENT;
            call.invalid = *s;
            return;
        }
        va_list& list = *call.list;
        if (pushPlainArgument(state, *s, list))
        {
            // The character after "u" is skipped, whatever it is.
            if (*s == 'u')
                ++s;
            ++argumentCount;
            continue;
        }
        switch (*s)
        {
        case 's':
        {
            const char* text = va_arg(list, const char*);
            if (text)
                lua_pushstring(state, text);
            else
                lua_pushnil(state);
            break;
        }
        case '[':
        {
            const std::string type(s + 1, close);
            const unsigned int value = static_cast<unsigned int>(va_arg(list, int));
            const char* name = "";
            for (luaStringEnumConversionFunction stringFromEnum : _stringFromEnum)
            {
                const char* text = stringFromEnum(type, value);
                if (text && *text)
                {
                    name = text;
                    break;
                }
            }
            lua_pushstring(state, name);
            s = close;
            break;
        }
        case '<':
        {
            void* object = va_arg(list, void*);
            const bool planned = objectCount < call.plan.classCount;
            if (object)
            {
                const ScriptObjectHandling* handling =
                    planned ? call.plan.classes[objectCount] : argumentClass(s + 1, close);
                if (pushArgument(state, object, handling))
                {
                    if (call.lent.empty())
                        function = lua_gettop(state) - argumentCount - 1;
                    call.lent.push_back(static_cast<ScriptUtil::LuaObject*>(lua_touserdata(state, -1)));
                    lua_pushvalue(state, -1);
                    lua_insert(state, function++);
                }
            }
            else
                lua_pushnil(state);
            ++objectCount;
            s = close;
            break;
        }
        default:
            call.outcome = Call::INVALID_ARGUMENT;
            call.invalid = *s;
            return;
        }
        ++argumentCount;
    }

    lua_call(state, argumentCount, call.resultCount);
    call.outcome = Call::CALLED;
    if (!call.read)
        return;
    call.resultRead = call.read(state, call.value, &call.expected);
    if (!call.resultRead)
        call.got = luaL_typename(state, -1);
}

// Function names are short: comparing them here costs less than a call into the C library. The kept
// text's length bounds the loop; text is read only while it matches, so never past its end.
static inline bool sameText(const std::string& kept, const char* text)
{
    const char* a = kept.c_str();
    for (size_t i = 0, length = kept.size(); i <= length; ++i)
    {
        if (a[i] != text[i])
            return false;
    }
    return true;
}

// The entry of a short list that matches, the list kept with the entries met
// most in front: a match found behind the first moves one place forward. Null
// when none matches.
template <typename Entry, typename Matches>
[[gnu::noinline]] static Entry* findBehindFirst(std::vector<Entry>& entries, Matches matches)
{
    for (size_t i = 1; i < entries.size(); ++i)
    {
        if (!matches(entries[i]))
            continue;
        std::swap(entries[i], entries[i - 1]);
        return &entries[i - 1];
    }
    return nullptr;
}

// The first entry is asked for inline: the search behind it, and the moves, are out of the way.
template <typename Entry, typename Matches>
static inline Entry* findRecent(std::vector<Entry>& entries, Matches matches)
{
    if (!entries.empty() && matches(entries[0]))
        return &entries[0];
    return findBehindFirst(entries, matches);
}

// The common call (a global function given numbers, called before) made the
// way a raw call is, with nothing that allocates before lua_pcall protects
// the call: the name is the script string kept for it (making it again
// allocates), the function a raw read of the globals, the arguments numbers,
// booleans and plain pointers, and reading a result allocates nothing. So no
// collector step, and no finalizer that raises, can come before the
// protection.
int ScriptController::callDirectly(const CachedName* name, const char* args, va_list* list, int resultCount)
{
    const int argumentCount = plainArgumentCount(args);
    if (argumentCount < 0 || !name || (argumentCount > 0 && !list) || !lua_checkstack(_lua, argumentCount + 2) ||
        !pushKeptFunction(_lua, name->reference))
        return NOT_DIRECT;
    // The globals stay below the function: the caller pops them with the results, or with the error.
    for (const char* s = args; argumentCount > 0 && *s; ++s)
    {
        pushPlainArgument(_lua, *s, *list);
        if (*s == 'u')
            ++s;
    }
    return lua_pcall(_lua, argumentCount, resultCount, 0);
}

// A script that writes over the registry could give a kept name another
// string: the call then finds what that string names, as if the script had
// assigned the global itself, and a value of any other kind finds nothing.
inline ScriptController::CachedName* ScriptController::cachedName(const char* func)
{
    // The names called most stay in front, the one called last most often first.
    return func ? findRecent(_names, [func](const CachedName& entry) { return sameText(entry.name, func); })
                : nullptr;
}

// A name is mostly called with the signature it was called with last: the
// classes of its codes are then the ones kept, found without reading the
// codes again. A code that is not complete ends the plan; the call reports it.
inline const ScriptController::Plan& ScriptController::planOf(CachedName* name, const char* args)
{
    const char* signature = args ? args : "";
    if (name->planned && sameText(name->signature, signature))
        return name->plan;
    return planSignature(name, signature);
}

const ScriptController::Plan& ScriptController::planSignature(CachedName* name, const char* signature)
{
    Plan plan{0, {}, true, 0};
    for (const char* s = signature; *s; ++s, ++plan.argumentCount)
    {
        if (*s == 'u')
        {
            if (!*++s)
            {
                plan.direct = false;
                break;
            }
        }
        else if (*s == '<')
        {
            const char* close = std::strchr(s + 1, '>');
            if (!close || plan.classCount == PLANNED_CLASSES)
            {
                plan.direct = false;
                break;
            }
            const ScriptObjectHandling* handling = argumentClass(s + 1, close);
            plan.classes[plan.classCount++] = handling;
            // A class no binding registered, or one whose objects are lent for the call, takes the protected path.
            plan.direct = plan.direct && handling && !handling->lent;
            s = close;
        }
        else if (*s == '[')
        {
            // Texts and enumerators are made as script strings, which allocates.
            plan.direct = false;
            s = std::strchr(s + 1, ']');
            if (!s)
                break;
        }
        else if (!std::strchr("bchildfp", *s))
        {
            plan.direct = false;
            if (*s != 's')
                break;
        }
    }
    plan.direct = plan.direct && plan.argumentCount <= ARGUMENTS_IN_FIRST_ROOM;
    name->plan = plan;
    name->signature = signature;
    name->planned = true;
    return name->plan;
}

// Gives a new script object of object what handling says it holds, reference being the object's Ref (null for
// none); true when it is lent for the call.
static bool adoptArgument(ScriptUtil::LuaObject* userdata, void* object, const ScriptObjectHandling& handling,
                          Ref* reference)
{
    // A value may live only for the call (a contact point on the caller's stack): the script keeps a copy.
    if (handling.copy)
    {
        userdata->instance = handling.copy(object);
        userdata->owned = true;
        return false;
    }
    if (handling.tracked)
        ScriptUtil::track(userdata, handling.tracked(object));
    if (reference)
        ScriptUtil::holdReference(userdata, reference, false);
    // What holds nothing is borrowed: the object's owner keeps it alive, at
    // least for the call. An object being destroyed (a node telling its own
    // listeners as it goes) holds nothing either, and is lent for the call.
    return (handling.lent || reference) && !userdata->owned;
}

// A call of a kept name goes direct when its arguments are numbers, or
// numbers and objects its plan allows.
int ScriptController::callKept(const char* func, CachedName* name, const char* args, va_list* list, int resultCount)
{
    // callWithObjects reads both.
    if (!name || !args || !list)
        return NOT_DIRECT;
    const Plan* plan = &planOf(name, args);
    // The globals, the function, the arguments and a metatable while an object is made, or the function that
    // keeps new objects and its mask.
    if (!plan->direct || !lua_checkstack(_lua, plan->argumentCount + 4))
        return NOT_DIRECT;
    lua_State* spares = nullptr;
    int spareCount = 0;
    if (plan->classCount > 0)
    {
        spares = spareObjects();
        spareCount = spares ? lua_gettop(spares) : 0;
    }
    Plan kept;
    if (spareCount < plan->classCount)
    {
        // Kept apart from the name's entry, which the scripts below may move.
        kept = *plan;
        plan = &kept;
        if (!makeSpareObjects(kept))
        {
            // As a direct call leaves a failure: the error above the globals' place.
            lua_pushnil(_lua);
            lua_insert(_lua, -2);
            return LUA_ERRRUN;
        }
        // Finalizers that ran meanwhile may have called scripts, which move or drop the names' entries (and
        // the thread).
        name = cachedName(func);
        spares = spareObjects();
        spareCount = spares ? lua_gettop(spares) : 0;
        if (!name || spareCount < plan->classCount)
            return NOT_DIRECT;
    }
    return callWithObjects(name->reference, args, list, *plan, spares, spareCount, resultCount);
}

int ScriptController::callWithObjects(int name, const char* args, va_list* list, const Plan& plan,
                                      lua_State* spares, int spareCount, int resultCount)
{
    if (!pushKeptFunction(_lua, name))
        return NOT_DIRECT;
    va_list start;
    va_copy(start, *list);
    int object = 0;
    int pushed = 0;
    // The arguments that are new script objects to keep (ScriptHandedOut), a bit each.
    lua_Unsigned keep = 0;
    for (const char* s = args; *s; ++s, ++pushed)
    {
        if (pushPlainArgument(_lua, *s, *list))
        {
            if (*s == 'u')
                ++s;
            continue;
        }
        // The plan lets through plain codes and complete "<...>" codes only.
        while (*++s != '>')
        {
        }
        void* instance = va_arg(*list, void*);
        const ScriptObjectHandling* handling = plan.classes[object++];
        if (!instance)
        {
            lua_pushnil(_lua);
            continue;
        }
        bool fresh = false;
        if (!pushSpareObject(spares, &spareCount, instance, handling, &fresh))
        {
            // What was taken is garbage now; its objects give back what they hold when collected. The globals
            // and the function go too.
            lua_pop(_lua, pushed + 2);
            va_end(*list);
            va_copy(*list, start);
            va_end(start);
            return NOT_DIRECT;
        }
        if (fresh)
            keep |= lua_Unsigned(1) << pushed;
    }
    va_end(start);
    if (keep)
    {
        // Keeping them allocates: the protected call does it before it calls the function.
        const int function = lua_gettop(_lua) - plan.argumentCount;
        lua_pushcfunction(_lua, ScriptHandedOut::rememberAndCall);
        lua_insert(_lua, function);
        lua_pushunsigned(_lua, keep);
        lua_insert(_lua, function + 1);
        return lua_pcall(_lua, plan.argumentCount + 2, resultCount, 0);
    }
    return lua_pcall(_lua, plan.argumentCount, resultCount, 0);
}

bool ScriptController::pushSpareObject(lua_State* spares, int* spareCount, void* object,
                                       const ScriptObjectHandling* handling, bool* fresh)
{
    // An object being destroyed is lent for the call, which only the protected path does.
    Ref* reference = handling->reference ? handling->reference(object) : nullptr;
    if (reference && reference->getRefCount() == 0)
        return false;
    // The object's script object, when one lives, costs nothing.
    const bool kept = ScriptHandedOut::kept(*handling, reference);
    if (kept && ScriptHandedOut::push(_lua, object, *handling, reference))
        return true;
    // Only a blank object is a spare: a thread a script put in the registry's entry holds none.
    auto* userdata = static_cast<ScriptUtil::LuaObject*>(lua_touserdata(spares, -1));
    if (!userdata || userdata->instance || userdata->type)
        return false;
    const int slot = --*spareCount;
    lua_xmove(spares, _lua, 1);
    if (!handling->type || slot >= SPARE_OBJECTS || _spareTypes[slot] != handling->type)
    {
        // Made for another class: the metatable kept under this one's tag (see ScriptUtil::setObjectHandling);
        // the protected path reports one that is gone.
        lua_rawgetp(_lua, LUA_REGISTRYINDEX, handling->type);
        if (!lua_istable(_lua, -1))
        {
            // Back where it was, still blank.
            lua_pop(_lua, 1);
            lua_xmove(_lua, spares, 1);
            ++*spareCount;
            return false;
        }
        lua_setmetatable(_lua, -2);
    }
    userdata->instance = object;
    userdata->type = handling->type;
    adoptArgument(userdata, object, *handling, reference);
    *fresh = kept && seenBefore(object);
    return true;
}

inline lua_State* ScriptController::spareObjects()
{
    if (!_spares)
        return nullptr;
    // A script can replace the registry's entry (the thread may then be gone) or run the thread.
    lua_rawgeti(_lua, LUA_REGISTRYINDEX, _sparesReference);
    const bool kept = lua_tothread(_lua, -1) == _spares;
    lua_pop(_lua, 1);
    return kept && lua_status(_spares) == LUA_OK ? _spares : nullptr;
}

struct ScriptController::SpareRequest
{
    ScriptController* controller;
    const Plan* plan;
};

bool ScriptController::makeSpareObjects(const Plan& plan)
{
    SpareRequest request{this, &plan};
    return runProtected(_lua, makeSpareObjectsProtected, &request) == LUA_OK;
}

int ScriptController::makeSpareObjectsProtected(lua_State* state)
{
    const SpareRequest request = workOf<SpareRequest>(state);
    ScriptController* controller = request.controller;
    const Plan& plan = *request.plan;
    if (!lua_checkstack(state, plan.classCount + 3))
        luaL_error(state, "not enough memory");
    // The thread stays on this stack while spares are made: a finalizer that
    // an allocation runs may drop the registry's entry.
    if (controller->spareObjects())
    {
        lua_rawgeti(state, LUA_REGISTRYINDEX, controller->_sparesReference);
    }
    else
    {
        controller->_spares = lua_newthread(state);
        lua_pushvalue(state, -1);
        if (controller->_sparesReference == LUA_NOREF)
            controller->_sparesReference = luaL_ref(state, LUA_REGISTRYINDEX);
        else
            lua_rawseti(state, LUA_REGISTRYINDEX, controller->_sparesReference);
    }
    lua_State* spares = controller->_spares;
    if (!lua_checkstack(spares, SPARE_OBJECTS))
        luaL_error(state, "not enough memory");
    // Each spare gets the metatable of the class it will likely be taken for
    // while it is the newest object: Lua then files it among the objects to
    // finalize at no cost. Given its first metatable when taken, it would be
    // looked for in the list of every object made or finalized since, a walk
    // that grows with the calls made in between. The arguments of a call take
    // spares from the top, so the plan's classes repeat in that order.
    // Each goes to the thread at once: room for many on this stack would grow
    // it after every collection, which shrinks it.
    const int metatables = lua_gettop(state) + 1;
    const char* const* types[PLANNED_CLASSES];
    for (int i = 0; i < plan.classCount; ++i)
    {
        types[i] = plan.classes[i]->type;
        lua_rawgetp(state, LUA_REGISTRYINDEX, types[i]);
        if (!lua_istable(state, -1))
            types[i] = nullptr;
    }
    for (int slot = lua_gettop(spares); slot < SPARE_OBJECTS; ++slot)
    {
        auto* blank = static_cast<ScriptUtil::LuaObject*>(lua_newuserdata(state, sizeof(ScriptUtil::LuaObject)));
        *blank = ScriptUtil::LuaObject{};
        blank->mark = ScriptUtil::objectMark();
        // A script the allocation ran may have made spares itself, taken some, or replaced the thread.
        if (controller->_spares != spares)
            break;
        slot = lua_gettop(spares);
        if (slot >= SPARE_OBJECTS)
            break;
        const int which = plan.classCount > 1 ? (SPARE_OBJECTS - 1 - slot) % plan.classCount : 0;
        if (types[which])
        {
            lua_pushvalue(state, metatables + which);
            lua_setmetatable(state, -2);
        }
        controller->_spareTypes[slot] = types[which];
        lua_xmove(state, spares, 1);
    }
    return 0;
}

void ScriptController::forgetArgumentClasses()
{
    _argumentClasses.clear();
    for (CachedName& entry : _names)
        entry.planned = false;
}

// Runs inside the protected call: making the string and its reference allocates.
void ScriptController::cacheName(lua_State* state, const char* name)
{
    if (_names.size() == NAME_CACHE_SIZE)
    {
        luaL_unref(state, LUA_REGISTRYINDEX, _names.back().reference);
        _names.pop_back();
    }
    lua_pushstring(state, name);
    const int reference = luaL_ref(state, LUA_REGISTRYINDEX);
    _names.push_back(CachedName{name, reference, false, std::string(), Plan{0, {}, false, 0}});
}

bool ScriptController::callIndirectly(int resultCount, const char* func, const char* args, va_list* list,
                                      bool (*read)(lua_State*, void*, const char**), void* value, int status,
                                      const char* event)
{
    if (status != NOT_DIRECT)
    {
        warnFailedCall(func);
        // The error and the globals the direct call read.
        lua_pop(_lua, 2);
        return false;
    }
    const int top = lua_gettop(_lua);
    // Read before any script runs: a call the function makes may move the entry.
    CachedName* name = cachedName(func);
    const int reference = name ? name->reference : LUA_NOREF;
    const Plan plan = name ? planOf(name, args) : Plan{0, {}, false, 0};
    const bool called = executeFunctionHelper(resultCount, func, args, list, read, value, reference, plan, event);
    lua_settop(_lua, top);
    return called;
}

bool ScriptController::executeFunctionHelper(int resultCount, const char* func, const char* args, va_list* list,
                                             bool (*read)(lua_State*, void*, const char**), void* value, int name,
                                             const Plan& plan, const char* event)
{
    if (!func)
    {
        GP_ERROR("Lua function name must be non-null.");
        return false;
    }
    if (args && *args && !list)
    {
        GP_ERROR("Lua function argument list must be non-null.");
        return false;
    }
    Call call{this,  resultCount,  func, args,  list,    name,    plan, event,
              read,  value,        Call::CALLED, 0,     false,   nullptr, nullptr, {}};
    if (!lua_checkstack(_lua, 2))
    {
        GP_ERROR("Too many arguments.");
        return false;
    }
    const int status = runProtected(_lua, callProtected, &call);
    // First of all, before anything can collect them: what was lent lives for the call only.
    for (ScriptUtil::LuaObject* lent : call.lent)
        ScriptUtil::empty(lent);
    if (status != LUA_OK)
    {
        warnFailedCall(func);
        return false;
    }
    switch (call.outcome)
    {
    case Call::MISSING:
        GP_WARN("Failed to call function '%s'", func);
        return false;
    case Call::INVALID_ARGUMENT:
        GP_ERROR("Invalid argument type '%d'.", call.invalid);
        return false;
    case Call::TOO_MANY:
        GP_ERROR("Too many arguments.");
        return false;
    default:
        break;
    }
    if (read && !call.resultRead)
    {
        warnInvalidResult(func, call.expected, call.got);
        return false;
    }
    return true;
}

void ScriptController::warnFailedCall(const char* func)
{
    std::string error = errorText(_lua);
    GP_WARN_AS("executeFunctionHelper", "Failed to call function '%s' with error '%s'.", func, error.c_str());
    _raisedLevel = _running;
    if (_callErrors && !_callErrors->_raised)
    {
        _callErrors->_raised = true;
        _callErrors->_error = std::move(error);
        keepErrorValue(*_callErrors);
    }
}

void ScriptController::keepErrorValue(CallErrors& errors)
{
    // A string is given back whole by its text; nil needs no keeping.
    const int type = lua_type(_lua, -1);
    if (type == LUA_TSTRING)
        return;
    if (type == LUA_TNIL)
    {
        errors._value = CallErrors::NIL_VALUE;
        return;
    }
    // Keeping it allocates, which may run a finalizer that raises: inside a protected call. Should that fail,
    // the error is raised as its text.
    int reference = LUA_NOREF;
    if (!lua_checkstack(_lua, 3))
        return;
    lua_pushcfunction(_lua, keepErrorValueProtected);
    lua_pushvalue(_lua, -2);
    lua_pushlightuserdata(_lua, &reference);
    if (lua_pcall(_lua, 2, 0, 0) != LUA_OK)
    {
        lua_pop(_lua, 1);
        return;
    }
    if (reference > 0)
    {
        errors._value = reference;
        errors._valueState = _lua;
    }
}

int ScriptController::keepErrorValueProtected(lua_State* state)
{
    int* reference = static_cast<int*>(lua_touserdata(state, 2));
    lua_settop(state, 1);
    *reference = luaL_ref(state, LUA_REGISTRYINDEX);
    return 0;
}

void ScriptController::CallErrors::pushError(lua_State* state)
{
    const int value = _value;
    _value = NO_VALUE;
    if (value == NIL_VALUE)
    {
        lua_pushnil(state);
        return;
    }
    // A state closed and made again since has no such reference: the text stands in.
    if (value > 0 && _controller->_lua == _valueState && lua_checkstack(state, 2))
    {
        lua_rawgeti(state, LUA_REGISTRYINDEX, value);
        luaL_unref(state, LUA_REGISTRYINDEX, value);
        return;
    }
    lua_pushlstring(state, _error.data(), _error.size());
}

void ScriptController::CallErrors::forgetValue()
{
    // While an error unwinds the stack, the registry is left alone: the value then goes with the state.
    if (_controller->_lua == _valueState && std::uncaught_exceptions() == 0 && lua_checkstack(_valueState, 2))
        luaL_unref(_valueState, LUA_REGISTRYINDEX, _value);
    _value = NO_VALUE;
}

ScriptController::CallsApart::CallsApart(ScriptController* controller)
    : _controller(controller), _outer(controller ? controller->_callErrors : nullptr)
{
    if (_controller)
        _controller->_callErrors = nullptr;
}

ScriptController::CallsApart::~CallsApart()
{
    if (_controller)
        _controller->_callErrors = _outer;
}

ScriptController::Event::Event(ScriptController* controller, const char* name)
    : _controller(controller), _outer(controller ? controller->_event : nullptr)
{
    if (_controller)
        _controller->_event = name;
}

ScriptController::Event::~Event()
{
    if (_controller)
        _controller->_event = _outer;
}

void ScriptController::endCall()
{
    // A call nested in this one that raised has ended already and cleared its level.
    _lastCallRaised = _raisedLevel == _running;
    _raisedLevel = 0;
}

bool ScriptController::lastCallRaised() const
{
    return _lastCallRaised;
}

// Once a script function has raised under an engine call that a script made, no other runs until that call
// returns and raises the error: one that calls the engine from inside would otherwise start the call's work
// again from every level of its recursion.
bool ScriptController::errorPending() const
{
    return _callErrors && _callErrors->_raised;
}

bool ScriptController::gameErrorPending()
{
    Game* game = Game::getInstance();
    ScriptController* scripts = game ? game->getScriptController() : nullptr;
    return scripts && scripts->errorPending();
}

void ScriptController::warnInvalidResult(const char* func, const char* expected, const char* got)
{
    GP_WARN_AS("executeFunction", "Invalid result of function '%s': %s expected, got %s.", func, expected, got);
}

// The same argument class is named call after call ("<Node>" for every
// transform change): the handlings found last are kept with the text of their
// code, compared here without building the class's name.
const ScriptObjectHandling* ScriptController::argumentClass(const char* first, const char* last)
{
    // The classes named most stay in front.
    const size_t length = static_cast<size_t>(last - first);
    const ArgumentClass* recent = findRecent(_argumentClasses, [first, last, length](const ArgumentClass& entry) {
        return entry.code.size() == length && std::equal(first, last, entry.code.data());
    });
    if (recent)
        return recent->handling;
    // Nested classes register under their names joined: "A::B" is "AB".
    std::string type;
    for (const char* c = first; c < last; ++c)
    {
        if (c[0] == ':' && c[1] == ':')
            ++c;
        else
            type += *c;
    }
    const auto found = _objectHandling.find(type);
    const ScriptObjectHandling* handling = found == _objectHandling.end() ? nullptr : &found->second;
    if (_argumentClasses.size() == NAME_CACHE_SIZE)
        _argumentClasses.pop_back();
    _argumentClasses.push_back(ArgumentClass{std::string(first, last), handling});
    return handling;
}

bool ScriptController::pushArgument(lua_State* state, void* object, const ScriptObjectHandling* handling)
{
    // A class no binding registered arrives as a plain userdata, which no wrapper takes.
    if (!handling)
    {
        ScriptUtil::newObject(state, object, nullptr);
        return false;
    }
    Ref* reference = handling->reference ? handling->reference(object) : nullptr;
    // An object being destroyed holds nothing: it is lent for the call, as a new object.
    const bool kept = ScriptHandedOut::kept(*handling, reference) && reference->getRefCount() > 0;
    if (kept && ScriptHandedOut::push(state, object, *handling, reference))
        return false;
    ScriptUtil::LuaObject* userdata = ScriptUtil::newObject(state, object, handling->type);
    if (!userdata)
        ScriptUtil::missingMetatable(state, handling->type);
    const bool lent = adoptArgument(userdata, object, *handling, reference);
    if (kept && seenBefore(object))
        ScriptHandedOut::remember(state, -1);
    return lent;
}

bool ScriptController::seenBefore(const void* object)
{
    const void*& slot = _sightings[(reinterpret_cast<uintptr_t>(object) / alignof(std::max_align_t)) % SIGHTINGS];
    if (slot == object)
        return true;
    slot = object;
    return false;
}

template <typename T>
static bool readResultValue(lua_State* state, void* value, const char** expected)
{
    return readValue(state, static_cast<T*>(value), expected);
}

// A name last called with objects is mostly called with them again, which callDirectly never takes: callKept
// makes the call first.
template <typename CachedName>
static inline bool withObjects(const CachedName* name, const char* args, va_list* list)
{
    return name && name->plan.classCount > 0 && args && list;
}

template <typename T>
T ScriptController::call(const char* func, const char* args, va_list* list)
{
    // The common call is made directly here; anything else, or its failure, goes through the helper. Each
    // path leaves the stack as it found it.
    if constexpr (std::is_void_v<T>)
    {
        if (!_lua || errorPending())
        {
            _lastCallRaised = _lua != nullptr;
            return;
        }
        Running running(this);
        // The event is this call's only: none that its function causes is called for it.
        const char* event = std::exchange(_event, nullptr);
        CachedName* name = cachedName(func);
        int status = withObjects(name, args, list) ? NOT_DIRECT : callDirectly(name, args, list, 0);
        if (status == NOT_DIRECT)
            status = callKept(func, name, args, list, 0);
        if (status == LUA_OK)
            lua_pop(_lua, 1);
        else
            callIndirectly(0, func, args, list, nullptr, nullptr, status, event);
        _event = event;
        endCall();
    }
    else
    {
        if (!_lua || errorPending())
        {
            _lastCallRaised = _lua != nullptr;
            return T();
        }
        Running running(this);
        const char* event = std::exchange(_event, nullptr);
        T result = T();
        CachedName* name = cachedName(func);
        int status = withObjects(name, args, list) ? NOT_DIRECT : callDirectly(name, args, list, 1);
        if (status == NOT_DIRECT)
            status = callKept(func, name, args, list, 1);
        if (status == LUA_OK)
        {
            const char* expected = nullptr;
            if (!readValue(_lua, &result, &expected))
            {
                warnInvalidResult(func, expected, luaL_typename(_lua, -1));
                result = T();
            }
            // The result and the globals below the function.
            lua_pop(_lua, 2);
        }
        else if (!callIndirectly(1, func, args, list, readResultValue<T>, &result, status, event))
            result = T();
        _event = event;
        endCall();
        return result;
    }
}

template void ScriptController::call<void>(const char*, const char*, va_list*);
template bool ScriptController::call<bool>(const char*, const char*, va_list*);
template char ScriptController::call<char>(const char*, const char*, va_list*);
template short ScriptController::call<short>(const char*, const char*, va_list*);
template int ScriptController::call<int>(const char*, const char*, va_list*);
template long ScriptController::call<long>(const char*, const char*, va_list*);
template unsigned char ScriptController::call<unsigned char>(const char*, const char*, va_list*);
template unsigned short ScriptController::call<unsigned short>(const char*, const char*, va_list*);
template unsigned int ScriptController::call<unsigned int>(const char*, const char*, va_list*);
template unsigned long ScriptController::call<unsigned long>(const char*, const char*, va_list*);
template float ScriptController::call<float>(const char*, const char*, va_list*);
template double ScriptController::call<double>(const char*, const char*, va_list*);
template std::string ScriptController::call<std::string>(const char*, const char*, va_list*);

lua_State* ScriptController::getLuaState() const
{
    return _lua;
}

void ScriptController::print(const char* str)
{
    gameplay::print("%s", str ? str : "");
}

void ScriptController::print(const char* str1, const char* str2)
{
    gameplay::print("%s%s", str1 ? str1 : "", str2 ? str2 : "");
}

}
