// Named script events of an engine object: registered with their signatures, callbacks added and
// removed by event name, and fired to the callbacks there when the event began and still there, once each.
#include "core/ScriptTarget.h"
#include "app/Game.h"
#include "core/ListenerWalk.h"
#include "core/Logger.h"
#include "core/Url.h"
#include "script/ScriptController.h"

#include <cstdarg>
#include <cstring>

namespace gameplay
{

static ScriptController* scriptController()
{
    Game* game = Game::getInstance();
    return game ? game->getScriptController() : nullptr;
}

// The name addScriptCallback stores for a url, found the way the script
// controller's loadUrl finds it but without loading anything. Removal must
// resolve a url exactly so, or a callback added as "a.onMove" could never be
// removed.
static std::string callbackFunctionName(const std::string& url)
{
    std::string file;
    std::string id;
    splitUrl(url, &file, &id);
    return id.empty() ? file : id;
}

ScriptTarget::Callback::Callback(const std::string& function) : function(function), added(nextListenerMark())
{
}

namespace
{

// A target whose addScriptCallback is loading the url's script file, which may let the target go: its
// destructor empties the entry. Nested loads stack up, innermost first.
struct Loading
{
    explicit Loading(ScriptTarget* target) : target(target), outer(__loading)
    {
        __loading = this;
    }

    ~Loading()
    {
        __loading = outer;
    }

    Loading(const Loading&) = delete;
    Loading& operator=(const Loading&) = delete;

    static Loading* __loading;
    ScriptTarget* target;
    Loading* outer;
};

Loading* Loading::__loading = nullptr;

}

ScriptTarget::ScriptTarget() : _first{nullptr, nullptr, nullptr}
{
}

ScriptTarget::~ScriptTarget()
{
    for (Loading* loading = Loading::__loading; loading; loading = loading->outer)
    {
        if (loading->target == this)
            loading->target = nullptr;
    }
    delete _first.callbacks;
    for (Event& event : _more)
        delete event.callbacks;
}

ScriptTarget::Event* ScriptTarget::findEvent(const char* eventName)
{
    return const_cast<Event*>(static_cast<const ScriptTarget*>(this)->findEvent(eventName));
}

const ScriptTarget::Event* ScriptTarget::findEvent(const char* eventName) const
{
    if (!eventName || !_first.name)
        return nullptr;
    if (std::strcmp(_first.name, eventName) == 0)
        return &_first;
    for (const Event& event : _more)
    {
        if (std::strcmp(event.name, eventName) == 0)
            return &event;
    }
    return nullptr;
}

void ScriptTarget::registerEvent(const char* eventName, const char* signature)
{
    if (!eventName)
        return;
    if (Event* event = findEvent(eventName))
    {
        event->signature = signature ? signature : "";
        delete event->callbacks;
        event->callbacks = nullptr;
        return;
    }
    const Event event{eventName, signature ? signature : "", nullptr};
    if (!_first.name)
        _first = event;
    else
        _more.push_back(event);
}

void ScriptTarget::addScriptCallback(const std::string& eventName, const std::string& function)
{
    if (!findEvent(eventName.c_str()))
    {
        GP_ERROR("Attempting to add a script callback for unsupported event '%s'.", eventName.c_str());
        return;
    }

    // loadUrl loads the url's script file, which needs the script controller;
    // without one the name is all that can be kept. The file runs first, and
    // may let this target go: then nothing is added.
    ScriptController* scripts = scriptController();
    std::string name;
    if (scripts)
    {
        const Loading loading(this);
        name = scripts->loadUrl(function.c_str());
        if (!loading.target)
            return;
    }
    else
    {
        name = callbackFunctionName(function);
    }

    Event* event = findEvent(eventName.c_str());
    if (!event->callbacks)
        event->callbacks = new std::vector<Callback>();
    event->callbacks->push_back(Callback(name));
}

void ScriptTarget::removeScriptCallback(const std::string& eventName, const std::string& function)
{
    if (!findEvent(eventName.c_str()))
    {
        GP_ERROR("Attempting to remove a script callback for unsupported event '%s'.", eventName.c_str());
        return;
    }

    std::vector<Callback>* callbacks = getCallbacks(eventName.c_str());
    if (!callbacks)
        return;

    const std::string name = callbackFunctionName(function);
    if (name.empty())
        return;
    for (std::vector<Callback>::iterator it = callbacks->begin(); it != callbacks->end(); ++it)
    {
        if (it->function == name)
        {
            callbacks->erase(it);
            return;
        }
    }
}

std::vector<ScriptTarget::Callback>* ScriptTarget::getCallbacks(const char* eventName)
{
    Event* event = findEvent(eventName);
    return event ? event->callbacks : nullptr;
}

bool ScriptTarget::hasScriptCallbacks(const char* eventName) const
{
    const Event* event = findEvent(eventName);
    return event && event->callbacks && !event->callbacks->empty();
}

// Both forms look the list up again before every call: a script may add or
// remove callbacks, or the target may re-register the event, while it runs.
// Every call gets its own copy of the arguments, since a call consumes them.

bool ScriptTarget::invokeCallbacks(const char* eventName, va_list* arguments, bool untilHandled)
{
    // Most events never get a callback, and transforms fire on every move.
    if (!hasScriptCallbacks(eventName))
        return false;
    ScriptController* scripts = scriptController();
    if (!scripts)
        return false;
    const ScriptController::Event event(scripts, eventName);
    bool handled = false;
    walkListeners([this, eventName] { return getCallbacks(eventName); }, [&](const Callback& callback) {
        const std::string& function = callback.function;
        const Event* event = findEvent(eventName);
        const std::string signature = event ? event->signature : "";

        va_list copy;
        va_copy(copy, *arguments);
        if (untilHandled)
            handled = scripts->executeFunction<bool>(function.c_str(), signature.c_str(), &copy);
        else
            scripts->executeFunction(function.c_str(), signature.c_str(), &copy);
        va_end(copy);
        return !(untilHandled && handled);
    });
    return handled;
}

template <>
void ScriptTarget::invokeScriptEvent<void>(const char* eventName, ...)
{
    va_list arguments;
    va_start(arguments, eventName);
    invokeCallbacks(eventName, &arguments, false);
    va_end(arguments);
}

template <>
bool ScriptTarget::invokeScriptEvent<bool>(const char* eventName, ...)
{
    va_list arguments;
    va_start(arguments, eventName);
    const bool handled = invokeCallbacks(eventName, &arguments, true);
    va_end(arguments);
    return handled;
}

}
