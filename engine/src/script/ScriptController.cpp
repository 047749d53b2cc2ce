#include "script/ScriptController.h"
#include "app/Game.h"
#include "app/Platform.h"
#include "core/FileSystem.h"
#include "core/Logger.h"
#include "scene/SceneLoader.h"
#include "script/ScriptUtil.h"
#include "script/lua/lua_all_bindings.h"

#include <lua.hpp>

#include <cstring>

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

/** The text of the error object on top of the stack. */
static const char* errorText(lua_State* state)
{
    const char* text = lua_tostring(state, -1);
    return text ? text : "(error object is not a string)";
}

// Lua work that can raise (metamethods, finalizers) runs through these under
// a protected call: outside one, an error ends the process.

static int getGlobalProtected(lua_State* state)
{
    lua_getglobal(state, lua_tostring(state, 1));
    return 1;
}

// Walks "a.b.c" from the globals: every part but the last must give a table.
// Returns the value and whether the walk got to it.
static int walkPathProtected(lua_State* state)
{
    size_t length = 0;
    const char* part = lua_tolstring(state, 1, &length);
    const char* end = part + length;
    lua_rawgeti(state, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    while (true)
    {
        const char* dot = static_cast<const char*>(std::memchr(part, '.', end - part));
        const char* partEnd = dot ? dot : end;
        if (partEnd == part)
            break;
        lua_pushlstring(state, part, partEnd - part);
        lua_gettable(state, -2);
        if (!dot)
        {
            lua_pushboolean(state, 1);
            return 2;
        }
        if (!lua_istable(state, -1))
            break;
        lua_remove(state, -2);
        part = dot + 1;
    }
    lua_pushnil(state);
    lua_pushboolean(state, 0);
    return 2;
}

static int setGlobalProtected(lua_State* state)
{
    lua_settop(state, 2);
    lua_setglobal(state, lua_tostring(state, 1));
    return 0;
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
    {
        lua_pushstring(state, "Invalid number of parameters (expected 2).");
        lua_error(state);
    }
    if (lua_type(state, 1) != LUA_TUSERDATA || lua_type(state, 2) != LUA_TSTRING ||
        !ScriptUtil::convertObject(state, 1, lua_tostring(state, 2)))
    {
        lua_pushstring(state, "lua_convert - Failed to match the given parameters to a valid function signature.");
        lua_error(state);
    }
    return 0;
}

ScriptController::ScriptController() : _lua(nullptr), _running(0), _closePending(false)
{
}

ScriptController::~ScriptController()
{
    // The game deletes its controller without finalize when it ends without a shutdown.
    finalize();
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
    _lua = luaL_newstate();
    if (!_lua)
    {
        GP_ERROR("Failed to initialize Lua scripting engine.");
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
            GP_ERROR("Failed to load custom %s function with error: '%s'.", definition.function, errorText(_lua));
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

void ScriptController::close()
{
    // Cleared first: what the collectors release may call scripts, which then find no state.
    lua_State* state = _lua;
    _lua = nullptr;
    _closePending = false;
    lua_close(state);
}

ScriptController::Running::Running(ScriptController* controller) : _controller(controller)
{
    ++_controller->_running;
}

ScriptController::Running::~Running()
{
    if (--_controller->_running == 0 && _controller->_closePending && _controller->_lua)
        _controller->close();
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
    const std::string file = FileSystem::isAbsolutePath(path) ? path : FileSystem::getResourcePath() + std::string(path);
    const int top = lua_gettop(_lua);
    if (luaL_loadfile(_lua, file.c_str()) != LUA_OK || lua_pcall(_lua, 0, LUA_MULTRET, 0) != LUA_OK)
    {
        GP_WARN("Failed to run Lua script with error: '%s'.", errorText(_lua));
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
        SceneLoader::splitUrl(url, &file, &id);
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
        _callbacks[kind].push_back(function);
}

void ScriptController::unregisterCallback(const char* callback, const char* function)
{
    const ScriptCallback kind = toCallback(callback);
    if (kind == CALLBACK_COUNT)
    {
        GP_WARN("Invalid script callback function specified: %s", callback ? callback : "");
        return;
    }
    std::vector<std::string>& list = _callbacks[kind];
    for (std::vector<std::string>::iterator it = list.begin(); function && it != list.end(); ++it)
    {
        if (*it == function)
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
    for (size_t i = 0; i < _callbacks[callback].size(); ++i)
    {
        // A copy: the function may register into this list, which can move it.
        const std::string function = _callbacks[callback][i];
        va_list copy;
        va_copy(copy, arguments);
        executeFunction<void>(function.c_str(), signature, &copy);
        va_end(copy);
    }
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
    const std::vector<std::string> finalizers = _callbacks[FINALIZE];
    for (std::vector<std::string>& list : _callbacks)
        list.clear();
    for (const std::string& function : finalizers)
        executeFunction<void>(function.c_str());

    // A __gc metamethod can raise.
    if (_lua)
    {
        Running running(this);
        lua_pushcfunction(_lua, collectGarbageProtected);
        if (lua_pcall(_lua, 0, 0, 0) != LUA_OK)
        {
            GP_WARN("Failed to collect script garbage with error '%s'.", errorText(_lua));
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
    for (size_t i = 0; i < _callbacks[MOUSE_EVENT].size(); ++i)
    {
        const std::string function = _callbacks[MOUSE_EVENT][i];
        if (executeFunction<bool>(function.c_str(), "[Mouse::MouseEvent]iii", evt, x, y, wheelDelta))
            return true;
    }
    return false;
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
        if (lua_type(state, -1) != LUA_TSTRING && lua_type(state, -1) != LUA_TNUMBER)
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

// Every call looks its function up: inline, so a plain name costs about what lua_getglobal does.
inline ScriptController::Lookup ScriptController::pushGlobalByPath(const char* name)
{
    size_t length = 0;
    for (; name[length]; ++length)
    {
        if (name[length] == '.')
            return pushPath(name);
    }
    // Plain names stay cheap: a raw read, which leaves the globals table below the value.
    lua_rawgeti(_lua, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushlstring(_lua, name, length);
    lua_rawget(_lua, -2);
    if (!lua_isnil(_lua, -1))
        return FOUND;
    // A nil counts as found, unless a metatable of the globals answers
    // through __index, or raises: that lookup is protected.
    if (!lua_getmetatable(_lua, -2))
        return FOUND;
    lua_pop(_lua, 3);
    lua_pushcfunction(_lua, getGlobalProtected);
    lua_pushlstring(_lua, name, length);
    return lua_pcall(_lua, 1, 1, 0) == LUA_OK ? FOUND : FAILED;
}

ScriptController::Lookup ScriptController::pushPath(const char* name)
{
    lua_pushcfunction(_lua, walkPathProtected);
    lua_pushstring(_lua, name);
    if (lua_pcall(_lua, 1, 2, 0) != LUA_OK)
        return FAILED;
    const bool found = lua_toboolean(_lua, -1) != 0;
    lua_pop(_lua, found ? 1 : 2);
    return found ? FOUND : MISSING;
}

bool ScriptController::pushGlobalForGetter(const char* name)
{
    if (!_lua || !name || !lua_checkstack(_lua, 4))
        return false;
    switch (pushGlobalByPath(name))
    {
    case FOUND:
        return true;
    case FAILED:
        GP_WARN("Failed to read global '%s' with error '%s'.", name, errorText(_lua));
        return false;
    default:
        return false;
    }
}

namespace
{

// Each getter puts the stack back as it found it.
class StackRestore
{
public:
    explicit StackRestore(lua_State* state) : _state(state), _top(state ? lua_gettop(state) : 0) {}
    ~StackRestore()
    {
        if (_state)
            lua_settop(_state, _top);
    }

private:
    lua_State* _state;
    int _top;
};

}

template <typename T>
T ScriptController::getValue(const char* name, T defaultValue)
{
    Running running(this);
    StackRestore restore(_lua);
    T value;
    const char* expected = nullptr;
    if (!pushGlobalForGetter(name) || !readValue(_lua, &value, &expected))
        return defaultValue;
    return value;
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

const char* ScriptController::getString(const char* name)
{
    Running running(this);
    StackRestore restore(_lua);
    if (!pushGlobalForGetter(name))
        return nullptr;
    if (lua_type(_lua, -1) == LUA_TSTRING)
        return lua_tostring(_lua, -1);
    if (lua_type(_lua, -1) != LUA_TNUMBER)
        return nullptr;
    // No global holds a number's text, so the controller keeps it.
    _numberText = lua_tostring(_lua, -1);
    return _numberText.c_str();
}

void ScriptController::setGlobal(const char* name)
{
    lua_rawgeti(_lua, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    if (!lua_getmetatable(_lua, -1))
    {
        lua_pushstring(_lua, name);
        lua_pushvalue(_lua, -3);
        lua_rawset(_lua, -3);
        lua_pop(_lua, 2);
        return;
    }
    // A __newindex metamethod may answer (or raise).
    lua_pop(_lua, 2);
    lua_pushcfunction(_lua, setGlobalProtected);
    lua_insert(_lua, -2);
    lua_pushstring(_lua, name);
    lua_insert(_lua, -2);
    if (lua_pcall(_lua, 2, 0, 0) != LUA_OK)
    {
        GP_WARN("Failed to set global '%s' with error '%s'.", name, errorText(_lua));
        lua_pop(_lua, 1);
    }
}

// Setters need the state and a name; they do nothing without either.
template <typename Push>
void ScriptController::setValue(const char* name, Push push)
{
    if (!_lua || !name || !lua_checkstack(_lua, 4))
        return;
    Running running(this);
    push(_lua);
    setGlobal(name);
}

void ScriptController::setBool(const char* name, bool v)
{
    setValue(name, [v](lua_State* state) { lua_pushboolean(state, v); });
}

void ScriptController::setChar(const char* name, char v)
{
    setValue(name, [v](lua_State* state) { lua_pushinteger(state, v); });
}

void ScriptController::setShort(const char* name, short v)
{
    setValue(name, [v](lua_State* state) { lua_pushinteger(state, v); });
}

void ScriptController::setInt(const char* name, int v)
{
    setValue(name, [v](lua_State* state) { lua_pushinteger(state, v); });
}

void ScriptController::setLong(const char* name, long v)
{
    setValue(name, [v](lua_State* state) { lua_pushinteger(state, v); });
}

void ScriptController::setUnsignedChar(const char* name, unsigned char v)
{
    setValue(name, [v](lua_State* state) { lua_pushunsigned(state, v); });
}

void ScriptController::setUnsignedShort(const char* name, unsigned short v)
{
    setValue(name, [v](lua_State* state) { lua_pushunsigned(state, v); });
}

void ScriptController::setUnsignedInt(const char* name, unsigned int v)
{
    setValue(name, [v](lua_State* state) { lua_pushunsigned(state, v); });
}

void ScriptController::setUnsignedLong(const char* name, unsigned long v)
{
    setValue(name, [v](lua_State* state) { lua_pushunsigned(state, static_cast<lua_Unsigned>(v)); });
}

void ScriptController::setFloat(const char* name, float v)
{
    setValue(name, [v](lua_State* state) { lua_pushnumber(state, v); });
}

void ScriptController::setDouble(const char* name, double v)
{
    setValue(name, [v](lua_State* state) { lua_pushnumber(state, v); });
}

void ScriptController::setString(const char* name, const char* v)
{
    setValue(name, [v](lua_State* state) { lua_pushstring(state, v); });
}

// --- Calling script functions -------------------------------------------------

bool ScriptController::executeFunctionHelper(int resultCount, const char* func, const char* args, va_list* list)
{
    if (!_lua)
        return false;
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
    // Pushing never raises: the stack is asked for room first (the lookup, the
    // function and the first arguments at once, an object taking up to three
    // slots: itself, its metatable while it is made and a copy kept below the
    // function; each further argument on its own), and a stack that cannot
    // grow abandons the call.
    if (!lua_checkstack(_lua, 4 + 3 * ARGUMENTS_IN_FIRST_ROOM))
    {
        GP_ERROR("Too many arguments.");
        return false;
    }
    switch (pushGlobalByPath(func))
    {
    case MISSING:
        GP_WARN("Failed to call function '%s'", func);
        return false;
    case FAILED:
        GP_WARN("Failed to call function '%s' with error '%s'.", func, errorText(_lua));
        return false;
    default:
        break;
    }

    // Objects lent for the call are kept below the function (found when the first is pushed), to be emptied
    // once it returns.
    int function = 0;
    int lent = 0;
    int argumentCount = 0;
    for (const char* s = args; s && *s; ++s)
    {
        if (argumentCount >= ARGUMENTS_IN_FIRST_ROOM && !lua_checkstack(_lua, 3))
        {
            GP_ERROR("Too many arguments.");
            return false;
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
            GP_ERROR("Invalid argument type '%d'.", *s);
            return false;
        }
        switch (*s)
        {
        case 'b':
            lua_pushboolean(_lua, va_arg(*list, int) != 0);
            break;
        case 'c':
        case 'h':
        case 'i':
            lua_pushinteger(_lua, va_arg(*list, int));
            break;
        case 'l':
            lua_pushinteger(_lua, va_arg(*list, long));
            break;
        case 'd':
        case 'f':
            lua_pushnumber(_lua, va_arg(*list, double));
            break;
        case 'p':
            lua_pushlightuserdata(_lua, va_arg(*list, void*));
            break;
        case 's':
        {
            const char* text = va_arg(*list, const char*);
            if (text)
                lua_pushstring(_lua, text);
            else
                lua_pushnil(_lua);
            break;
        }
        case 'u':
            // The character after "u" is skipped, whatever it is.
            lua_pushunsigned(_lua, va_arg(*list, unsigned int));
            ++s;
            break;
        case '[':
        {
            const std::string type(s + 1, close);
            const unsigned int value = static_cast<unsigned int>(va_arg(*list, int));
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
            lua_pushstring(_lua, name);
            s = close;
            break;
        }
        case '<':
        {
            // Nested classes register under their names joined: "A::B" is "AB".
            std::string type;
            for (const char* c = s + 1; c < close; ++c)
            {
                if (c[0] == ':' && c[1] == ':')
                    ++c;
                else
                    type += *c;
            }
            void* object = va_arg(*list, void*);
            if (object)
            {
                if (pushArgument(object, type.c_str()))
                {
                    if (lent == 0)
                        function = lua_gettop(_lua) - argumentCount - 1;
                    lua_pushvalue(_lua, -1);
                    lua_insert(_lua, function++);
                    ++lent;
                }
            }
            else
                lua_pushnil(_lua);
            s = close;
            break;
        }
        default:
            GP_ERROR("Invalid argument type '%d'.", *s);
            return false;
        }
        ++argumentCount;
    }

    const bool called = lua_pcall(_lua, argumentCount, resultCount, 0) == LUA_OK;
    for (int i = function - lent; i < function; ++i)
        ScriptUtil::empty(static_cast<ScriptUtil::LuaObject*>(lua_touserdata(_lua, i)));
    if (!called)
    {
        GP_WARN("Failed to call function '%s' with error '%s'.", func, errorText(_lua));
        return false;
    }
    return true;
}

bool ScriptController::pushArgument(void* object, const char* type)
{
    const auto found = _objectHandling.find(type);
    const ScriptObjectHandling* handling = found == _objectHandling.end() ? nullptr : &found->second;
    // A value may live only for the call (a contact point on the caller's stack): the script keeps a copy.
    if (handling && handling->copy)
    {
        ScriptUtil::newObject(_lua, handling->copy(object), type)->owned = true;
        return false;
    }
    ScriptUtil::LuaObject* userdata = ScriptUtil::newObject(_lua, object, type);
    Ref* reference = handling && handling->reference ? handling->reference(object) : nullptr;
    if (reference)
        ScriptUtil::holdReference(userdata, reference, false);
    // What holds nothing is borrowed: the object's owner keeps it alive, at least for the call.
    return handling && handling->lent && !userdata->owned;
}

template <typename T>
T ScriptController::readResult(const char* func)
{
    T value;
    const char* expected = nullptr;
    if (readValue(_lua, &value, &expected))
        return value;
    GP_WARN_AS("executeFunction", "Invalid result of function '%s': %s expected, got %s.", func, expected,
               luaL_typename(_lua, -1));
    return T();
}

template <typename T>
T ScriptController::call(const char* func, const char* args, va_list* list)
{
    if constexpr (std::is_void_v<T>)
    {
        if (!_lua)
            return;
        Running running(this);
        const int top = lua_gettop(_lua);
        executeFunctionHelper(0, func, args, list);
        lua_settop(_lua, top);
    }
    else
    {
        if (!_lua)
            return T();
        Running running(this);
        const int top = lua_gettop(_lua);
        const T result = executeFunctionHelper(1, func, args, list) ? readResult<T>(func) : T();
        lua_settop(_lua, top);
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
