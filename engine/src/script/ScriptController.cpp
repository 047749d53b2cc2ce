#include "script/ScriptController.h"
#include "core/Logger.h"
#include "scene/SceneLoader.h"

#include <cstring>

namespace gameplay
{

static const char* const CALLBACK_NAMES[] = {
    "initialize", "update",     "render",     "finalize",          "resizeEvent",       "keyEvent",
    "mouseEvent", "touchEvent", "gestureSwipeEvent", "gesturePinchEvent", "gestureTapEvent", "gamepadEvent",
};

/**
 * Takes one argument per signature entry off the list, as the script engine
 * will when it turns them into script values. Returns false, with the
 * offending entry, when the signature has an entry it does not know.
 */
static bool consumeArguments(const char* signature, va_list* list, const char** badEntry)
{
    for (const char* s = signature; s && *s; ++s)
    {
        switch (*s)
        {
        case '<':
        case '[':
        {
            // An engine object travels as a pointer, an enumeration value as an int.
            const char close = *s == '<' ? '>' : ']';
            const char* end = std::strchr(s, close);
            if (!end)
            {
                *badEntry = s;
                return false;
            }
            if (close == '>')
                (void)va_arg(*list, void*);
            else
                (void)va_arg(*list, int);
            s = end;
            break;
        }
        case 'b': // bool, char and short arrive promoted to int
        case 'c':
        case 'h':
        case 'i':
            (void)va_arg(*list, int);
            break;
        case 'l':
            (void)va_arg(*list, long);
            break;
        case 'd': // float arrives promoted to double
        case 'f':
            (void)va_arg(*list, double);
            break;
        case 'p':
            (void)va_arg(*list, void*);
            break;
        case 's':
            (void)va_arg(*list, const char*);
            break;
        case 'u':
            if (s[1] != 'i')
            {
                *badEntry = s;
                return false;
            }
            (void)va_arg(*list, unsigned int);
            ++s;
            break;
        default:
            *badEntry = s;
            return false;
        }
    }
    return true;
}

ScriptController::ScriptController() : _hostFunction(nullptr)
{
}

ScriptController::~ScriptController()
{
}

void ScriptController::initialize()
{
    // There is no script engine to start yet.
}

void ScriptController::finalize()
{
    _loadedScripts.clear();
}

void ScriptController::loadScript(const char* path, bool forceReload)
{
    if (!path || !*path)
        return;
    if (_loadedScripts.count(path) && !forceReload)
        return;
    // With a script engine the file would run here; a failure would forget the path.
    _loadedScripts.insert(path);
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

void ScriptController::registerCallback(const char* callback, const char* function)
{
    for (int event = 0; event < CALLBACK_COUNT; ++event)
    {
        if (callback && std::strcmp(callback, CALLBACK_NAMES[event]) == 0)
        {
            _callbacks[event].push_back(function ? function : "");
            return;
        }
    }
    GP_WARN("Invalid script callback function specified: %s", callback ? callback : "");
}

void ScriptController::runCallbacks(CallbackEvent event, const char* signature, ...)
{
    // A copy: a script function may register more callbacks while it runs.
    const std::vector<std::string> functions = _callbacks[event];
    va_list arguments;
    va_start(arguments, signature);
    for (const std::string& function : functions)
    {
        va_list copy;
        va_copy(copy, arguments);
        executeFunction(function.c_str(), signature, &copy);
        va_end(copy);
    }
    va_end(arguments);
}

void ScriptController::runInitializeCallbacks()
{
    runCallbacks(INITIALIZE, nullptr);
}

void ScriptController::runFinalizeCallbacks()
{
    // Every list is emptied first, so nothing registered runs after the game is gone.
    std::vector<std::string> lists[CALLBACK_COUNT];
    for (int event = 0; event < CALLBACK_COUNT; ++event)
        lists[event].swap(_callbacks[event]);
    for (const std::string& function : lists[FINALIZE])
        executeFunction(function.c_str(), nullptr);
    // The script state's full garbage collection goes here once there is one.
}

void ScriptController::runUpdateCallbacks(float elapsedTime)
{
    runCallbacks(UPDATE, "f", elapsedTime);
}

void ScriptController::runRenderCallbacks(float elapsedTime)
{
    runCallbacks(RENDER, "f", elapsedTime);
}

void ScriptController::resizeEvent(unsigned int width, unsigned int height)
{
    runCallbacks(RESIZE_EVENT, "uiui", width, height);
}

void ScriptController::keyEvent(Keyboard::KeyEvent evt, int key)
{
    runCallbacks(KEY_EVENT, "[Keyboard::KeyEvent]i", evt, key);
}

void ScriptController::touchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex)
{
    runCallbacks(TOUCH_EVENT, "[Touch::TouchEvent]iiui", evt, x, y, contactIndex);
}

bool ScriptController::mouseEvent(Mouse::MouseEvent evt, int x, int y, int wheelDelta)
{
    const std::vector<std::string> functions = _callbacks[MOUSE_EVENT];
    for (const std::string& function : functions)
    {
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

void ScriptController::executeFunction(const char* function, const char* signature, ...)
{
    va_list list;
    va_start(list, signature);
    executeFunction(function, signature, &list);
    va_end(list);
}

void ScriptController::executeFunction(const char* function, const char* signature, va_list* list)
{
    if (_hostFunction)
    {
        _hostFunction(function, signature, list);
        return;
    }

    // No script engine yet: the arguments are taken and nothing runs.
    const char* badEntry = nullptr;
    if (!consumeArguments(signature, list, &badEntry))
    {
        GP_ERROR("Invalid argument type '%s' in signature '%s' of script function '%s'.", badEntry, signature,
                 function ? function : "");
    }
}

template <>
bool ScriptController::executeFunction<bool>(const char* function, const char* signature, ...)
{
    va_list list;
    va_start(list, signature);
    const bool result = executeFunction<bool>(function, signature, &list);
    va_end(list);
    return result;
}

template <>
bool ScriptController::executeFunction<bool>(const char* function, const char* signature, va_list* list)
{
    if (_hostFunction)
        return _hostFunction(function, signature, list);
    // Without a script engine no function can give true.
    executeFunction(function, signature, list);
    return false;
}

void ScriptController::setHostFunction(HostFunction function)
{
    _hostFunction = function;
}

}
