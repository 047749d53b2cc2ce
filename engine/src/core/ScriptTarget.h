#ifndef GAMEPLAY_SCRIPTTARGET_H_
#define GAMEPLAY_SCRIPTTARGET_H_

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

namespace gameplay
{

/**
 * Base of every engine object whose named events call script functions.
 *
 * A derived class declares its events with their argument signatures in its
 * constructor (registerEvent) and fires them with invokeScriptEvent; scripts
 * add and remove callbacks by event name. The signature is the script
 * controller's: "<Class>" an engine object, "[Enum]" an enumeration value,
 * letters for plain values ("f" a float, "s" a string, ...). The arguments
 * given to invokeScriptEvent must match it in number, order and kind.
 *
 * Not locked: events fire and callbacks change under the game lock.
 */
class ScriptTarget
{
public:
    /**
     * Appends a callback to the event. function is a script url: "file#name"
     * loads the file (once) and names the function; any other text is the
     * function name as is (a table member such as "a.onMove" included). Logs
     * an error and adds nothing when the event was never registered.
     */
    virtual void addScriptCallback(const std::string& eventName, const std::string& function);

    /**
     * Removes the first callback of the event whose function is the one
     * addScriptCallback would store for the same text; later duplicates stay.
     * Loads nothing. Logs an error when the event was never registered.
     */
    virtual void removeScriptCallback(const std::string& eventName, const std::string& function);

    virtual ~ScriptTarget();

protected:
    /** One script function attached to an event, with the mark it was added with (walkListeners). */
    struct Callback
    {
        explicit Callback(const std::string& function);

        std::string function;
        uint64_t added;
    };

    ScriptTarget();

    /**
     * Declares an event with its argument signature (null means none). Doing
     * it again replaces the signature and drops the event's callbacks. Both
     * texts are kept, not copied: they must live as long as the target (the
     * literals a class declares its events with).
     */
    void registerEvent(const char* eventName, const char* signature);

    /**
     * Calls every callback of the event, in order, each with the same
     * arguments: those it had when the event came and still has when their
     * turn comes; a callback added meanwhile is called for the next event.
     * Unregistered events and events without callbacks do nothing.
     *
     * The bool form stops at the first function that returns true and returns
     * true; false when none does.
     */
    template <typename T>
    T invokeScriptEvent(const char* eventName, ...);

    /** True when at least one callback is attached to the event. */
    bool hasScriptCallbacks(const char* eventName) const;

private:
    ScriptTarget(const ScriptTarget&) = delete;
    ScriptTarget& operator=(const ScriptTarget&) = delete;

    // A declared event: its name and signature as registered, and its
    // callbacks in insertion order, null until the first one is added.
    struct Event
    {
        const char* name;
        const char* signature;
        std::vector<Callback>* callbacks;
    };

    /** The declared event of that name; null when there is none. */
    Event* findEvent(const char* eventName);
    const Event* findEvent(const char* eventName) const;

    /** The event's callback list, or null when the event has none or is unknown. */
    std::vector<Callback>* getCallbacks(const char* eventName);

    // Calls the event's callbacks in order, each with its own copy of the
    // arguments; with untilHandled, stops at the first that returns true.
    bool invokeCallbacks(const char* eventName, va_list* arguments, bool untilHandled);

    // Every node is a target that declares one event: the first is kept in
    // place, so declaring it allocates nothing; the others follow it.
    Event _first;
    std::vector<Event> _more;
};

template <>
void ScriptTarget::invokeScriptEvent<void>(const char* eventName, ...);

template <>
bool ScriptTarget::invokeScriptEvent<bool>(const char* eventName, ...);

}

#endif
