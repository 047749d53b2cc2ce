#ifndef GAMEPLAY_SCRIPTCONTROLLER_H_
#define GAMEPLAY_SCRIPTCONTROLLER_H_

#include "core/ListenerWalk.h"
#include "input/Gamepad.h"
#include "input/Keyboard.h"
#include "input/Mouse.h"
#include "input/Touch.h"

#include <cstdarg>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

struct lua_State;

namespace gameplay
{

class Ref;
class ScriptAllocator;

/**
 * How objects of a registered class handed to a script function as plain
 * pointers (the "<Class>" arguments of a signature) become script objects.
 * Each function is null where it does not apply.
 */
struct ScriptObjectHandling
{
    /** The object's Ref, or null: the script object then holds a reference on it. */
    Ref* (*reference)(void* instance);
    /** A copy for the script to own: value classes, whose argument may live only for the call. */
    void* (*copy)(const void* instance);
    /** The object lives only for the call: its script object is emptied when the function returns. */
    bool lent;
    /** The class's tag (ScriptUtil::ClassTag): the address of its registered name in the program. */
    const char* const* type;
    /** Disposes of a script object (ScriptUtil::LuaObject) of the class as its collector does. */
    void (*dispose)(void* object);
    /** For a class whose objects an owner may free at any time: the object as the class it is tracked by. */
    const void* (*tracked)(void* instance);
};

/**
 * Gives the name of an enumeration value of the named enumeration type
 * ("Keyboard::Key"), or an empty text when it knows neither.
 */
typedef const char* (*luaStringEnumConversionFunction)(const std::string& enumName, unsigned int value);

/**
 * Owns the game's one Lua state: loads script files once each from the
 * resource folder, reads and writes script globals for native code, calls
 * script functions with typed arguments, and keeps the script functions
 * registered for the engine's own events.
 *
 * The game makes the controller at start-up and initialises it; the engine's
 * bindings (ScriptUtil) register into the game's controller. Script errors
 * never reach native code: a failed call is logged as a warning. Under an
 * engine function that a script called, the first error also ends the
 * script calls of that function, and its binding raises the error in the
 * calling script (CallErrors).
 *
 * Calling a script function takes a signature that describes the arguments
 * that follow, one code each, read left to right:
 *
 *     "b"        int, pushed as a boolean
 *     "c" "h" "i" int, "l" long: an integer
 *     "d" "f"    double (a float arrives as double): a number
 *     "p"        pointer: a light userdata
 *     "s"        const char*: a string; null gives nil
 *     "u?"       unsigned int: an unsigned integer; the character after "u" is skipped
 *     "[Enum]"   int: the enumerator's name ("Keyboard::Key" gives "KEY_ESCAPE"), or ""
 *     "<Class>"  pointer to an engine object: an object of that class (the
 *                metatable of the name without "::"); null gives nil. The
 *                script object holds a reference on a reference-counted
 *                object, and is handed over again while it lives (the same
 *                object for the same node); it owns a copy of a value (a
 *                vector, a collision pair); other objects are borrowed, and
 *                those lent for the call (an AI message) are emptied when
 *                the function returns
 *
 * A function name may be a path of table fields ("ui.onClick").
 */
class ScriptController
{
    friend class ScriptUtil;

public:
    ScriptController();

    /** Closes the script state if finalize was not called. */
    ~ScriptController();

    /**
     * Creates the script state with the standard libraries and the engine's
     * bindings, adds the resource folder to the module path, and replaces
     * print, loadfile and dofile with forms that use the engine's output and
     * resource folder. Sets the global table arg to the process arguments.
     */
    void initialize();

    /**
     * Closes the script state; later calls of script functions do nothing.
     * Called while a script runs (from an engine function it called), it
     * closes the state once the outermost script call has returned.
     */
    void finalize();

    /**
     * Runs a script file, a path relative to the resource folder or absolute,
     * once in each script state (a state made again after finalize runs it
     * again); again only when forceReload is set. A file that fails to
     * compile or run logs a warning and is tried again by the next call.
     */
    void loadScript(const char* path, bool forceReload = false);

    /**
     * Resolves a script reference to a function name: "file#name" loads file
     * (not forced) and gives name; any other text is given back whole.
     */
    std::string loadUrl(const char* url);

    /**
     * Appends function to the list of an engine event: "initialize",
     * "update", "render", "finalize", "resizeEvent", "keyEvent", "mouseEvent",
     * "touchEvent", "gestureSwipeEvent", "gesturePinchEvent",
     * "gestureTapEvent" or "gamepadEvent". Any other name logs a warning and
     * registers nothing.
     */
    void registerCallback(const char* callback, const char* function);

    /** Removes the first entry of function from the event's list, if any; names are checked as above. */
    void unregisterCallback(const char* callback, const char* function);

    // Each runner calls the functions registered for its event in list
    // order: those registered when it began and still registered when their
    // turn comes. A function registered during the walk runs in the next.
    void runInitializeCallbacks();
    void runUpdateCallbacks(float elapsedTime);
    void runRenderCallbacks(float elapsedTime);

    /**
     * Empties every list, then calls the "finalize" functions that were
     * registered, then collects the script state's garbage.
     */
    void runFinalizeCallbacks();

    void resizeEvent(unsigned int width, unsigned int height);
    void keyEvent(Keyboard::KeyEvent evt, int key);
    void touchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex);

    /** Stops at the first function that returns true; returns whether one did. */
    bool mouseEvent(Mouse::MouseEvent evt, int x, int y, int wheelDelta);

    void gestureSwipeEvent(int x, int y, int direction);
    void gesturePinchEvent(int x, int y, float scale);
    void gestureTapEvent(int x, int y);

    // Scripts have no callbacks for these; they exist so the dispatch is uniform.
    void gestureLongTapEvent(int x, int y, float duration);
    void gestureDragEvent(int x, int y);
    void gestureDropEvent(int x, int y);

    void gamepadEvent(Gamepad::GamepadEvent evt, Gamepad* gamepad);

    // Script globals. A getter takes a name or a path of table fields
    // ("config.window.width") and gives defaultValue when the value cannot
    // be read as the type: booleans only for getBool, numbers and numeric
    // strings for the others. A setter sets the top-level global of exactly
    // that name.
    bool getBool(const char* name, bool defaultValue = false);
    char getChar(const char* name, char defaultValue = 0);
    short getShort(const char* name, short defaultValue = 0);
    int getInt(const char* name, int defaultValue = 0);
    long getLong(const char* name, long defaultValue = 0);
    unsigned char getUnsignedChar(const char* name, unsigned char defaultValue = 0);
    unsigned short getUnsignedShort(const char* name, unsigned short defaultValue = 0);
    unsigned int getUnsignedInt(const char* name, unsigned int defaultValue = 0);
    unsigned long getUnsignedLong(const char* name, unsigned long defaultValue = 0);
    float getFloat(const char* name, float defaultValue = 0.0f);
    double getDouble(const char* name, double defaultValue = 0.0);

    /**
     * The text of a string or number global; null when it is neither. A
     * string's text belongs to the script state and lives while the global
     * keeps it; a number's text is a copy valid until the next getString.
     */
    const char* getString(const char* name);

    void setBool(const char* name, bool v);
    void setChar(const char* name, char v);
    void setShort(const char* name, short v);
    void setInt(const char* name, int v);
    void setLong(const char* name, long v);
    void setUnsignedChar(const char* name, unsigned char v);
    void setUnsignedShort(const char* name, unsigned short v);
    void setUnsignedInt(const char* name, unsigned int v);
    void setUnsignedLong(const char* name, unsigned long v);
    void setFloat(const char* name, float v);
    void setDouble(const char* name, double v);
    void setString(const char* name, const char* v);

    /**
     * Calls a script function and gives its result as T: void, bool, char,
     * short, int, long, their unsigned forms, float, double or std::string.
     * A failed call, or a result that cannot be read as T, logs a warning
     * and gives false, 0 or "". Every form leaves the script stack as it
     * found it, so calls can be made from inside a running script.
     */
    template <typename T = void>
    T executeFunction(const char* func)
    {
        return call<T>(func, nullptr, nullptr);
    }

    /** As above with arguments described by the signature args (see the class comment). */
    template <typename T = void>
    T executeFunction(const char* func, const char* args, ...);

    /** As above with a started argument list, which the call advances past the arguments it uses. */
    template <typename T = void>
    T executeFunction(const char* func, const char* args, va_list* list)
    {
        return call<T>(func, args, list);
    }

    /**
     * Whether the script function called last (the last call to return)
     * raised an error, or was not called because one under the same engine
     * call had (CallErrors). A walk that calls script functions, such as a
     * scene's visit, ends at one that did.
     */
    bool lastCallRaised() const;

    /**
     * Whether a script function raised under the innermost CallErrors: no
     * other is called until it ends. An engine loop that hands events to
     * script functions leaves those it has not handed yet where they wait
     * (a queue, a list of its own) and hands them on later.
     */
    bool errorPending() const;

    /** errorPending of the game's controller; false without a game or a controller. */
    static bool gameErrorPending();

    /**
     * Keeps the first error raised by a script function called while it is
     * the innermost one; those called under an inner one are that one's. A
     * binding runs its engine function under one, and raises the error in
     * the calling script once the function has returned. Once one holds an
     * error, calls of script functions do nothing and count as raised
     * (lastCallRaised) until it ends.
     */
    class CallErrors
    {
    public:
        /** Does nothing when controller is null. */
        explicit CallErrors(ScriptController* controller);
        ~CallErrors();

        bool raised() const
        {
            return _raised;
        }

        /** The error's text, as the warning of the failed call gave it. */
        const std::string& error() const
        {
            return _error;
        }

        /**
         * Pushes the error onto state's stack as the function raised it (a
         * table, a userdata, a boolean, nil or a number stays what it was),
         * once: the record holds it no longer.
         */
        void pushError(lua_State* state);

    private:
        friend class ScriptController;

        CallErrors(const CallErrors&) = delete;
        CallErrors& operator=(const CallErrors&) = delete;

        // Lets go of a value kept in the registry of the state it was kept in.
        void forgetValue();

        // _value: none kept (the error is its text), nil, or a registry reference.
        static const int NO_VALUE = 0;
        static const int NIL_VALUE = -1;

        ScriptController* _controller;
        CallErrors* _outer;
        bool _raised;
        int _value;
        lua_State* _valueState;
        std::string _error;
    };

    /**
     * Sets the script calls made while it lives apart from any engine call
     * that a script made: as when no script runs, each function that raises
     * is logged, no calling script hears of it, and no later call is
     * skipped for it. A teardown runs so, whatever call caused it: every
     * "finalize" function runs. Does nothing when controller is null.
     */
    class CallsApart
    {
    public:
        explicit CallsApart(ScriptController* controller);
        ~CallsApart();

    private:
        CallsApart(const CallsApart&) = delete;
        CallsApart& operator=(const CallsApart&) = delete;

        ScriptController* _controller;
        CallErrors* _outer;
    };

    /**
     * Names the engine event whose script functions are called while it
     * lives, so that the error of one that is missing says which event
     * called it. Only the calls made right under it are the event's, not
     * the calls their scripts cause. Does nothing when controller is null.
     */
    class Event
    {
    public:
        /** name is kept, not copied: it must outlive the object. */
        Event(ScriptController* controller, const char* name);
        ~Event();

    private:
        Event(const Event&) = delete;
        Event& operator=(const Event&) = delete;

        ScriptController* _controller;
        const char* _outer;
    };

    /** Whether finalize was called while a script ran: the state closes when the outermost script call returns. */
    bool isClosePending() const;

    /** Whether the state is closing now: its finalizers, and what they release, run. */
    bool isClosing() const;

    /** The script state: null before initialize and after finalize. */
    lua_State* getLuaState() const;

    /** Writes str to standard error; the target of the scripts' print. */
    static void print(const char* str);

    /** Writes str1 and then str2 to standard error. */
    static void print(const char* str1, const char* str2);

private:
    enum ScriptCallback
    {
        INITIALIZE = 0,
        UPDATE,
        RENDER,
        FINALIZE,
        RESIZE_EVENT,
        KEY_EVENT,
        MOUSE_EVENT,
        TOUCH_EVENT,
        GESTURE_SWIPE_EVENT,
        GESTURE_PINCH_EVENT,
        GESTURE_TAP_EVENT,
        GAMEPAD_EVENT,
        CALLBACK_COUNT
    };

    // How a lookup of a global ended.
    enum Lookup
    {
        FOUND,
        MISSING
    };

    ScriptController(const ScriptController&) = delete;
    ScriptController& operator=(const ScriptController&) = delete;

    static ScriptCallback toCallback(const char* name);

    template <typename T>
    T call(const char* func, const char* args, va_list* list);

    // What a kept name remembers of the signature it was last called with
    // when it was not all numbers: the classes of its first "<...>" codes,
    // and whether the call can still go direct (numbers and objects of those
    // classes only, none lent for the call, and no more arguments than a
    // direct call takes).
    static const int PLANNED_CLASSES = 4;
    struct Plan
    {
        int classCount;
        const ScriptObjectHandling* classes[PLANNED_CLASSES];
        bool direct;
        int argumentCount;
    };
    struct CachedName;

    // The work of the protected calls (ScriptController.cpp).
    struct Call;
    struct GlobalRead;
    struct GlobalWrite;

    /**
     * Makes a call callDirectly could not (status NOT_DIRECT) with
     * executeFunctionHelper, or logs the direct call's failure (any other
     * status) and pops what it left. Either way the stack is left as the
     * call found it. Returns false, with the failure logged, when the call
     * did not run to the end or its result could not be read.
     */
    bool callIndirectly(int resultCount, const char* func, const char* args, va_list* list,
                        bool (*read)(lua_State* state, void* value, const char** expected), void* value,
                        int status, const char* event);
    /**
     * Looks the function up (through the kept name's string when name is
     * one), pushes its arguments and calls it with resultCount results, read
     * with read into value, all inside one protected call. A function
     * that is missing raises an error that names it and event (null for
     * none). Returns false, with the failure logged, when it did not run to
     * the end or its result could not be read.
     */
    bool executeFunctionHelper(int resultCount, const char* func, const char* args, va_list* list,
                               bool (*read)(lua_State* state, void* value, const char** expected), void* value,
                               int name, const Plan& plan, const char* event);
    /** Logs a call that raised, with the error on top of the stack, and records it (lastCallRaised, CallErrors). */
    void warnFailedCall(const char* func);
    /** Keeps the error on top of the stack in errors when it is a value its text does not give back. */
    void keepErrorValue(CallErrors& errors);
    static int keepErrorValueProtected(lua_State* state);
    /** Ends a call of a script function: whether it raised becomes lastCallRaised. */
    void endCall();
    static void warnInvalidResult(const char* func, const char* expected, const char* got);

    static int callProtected(lua_State* state);
    /**
     * Makes a call that needs no protected pushes to the function of a kept
     * name and gives its status; NOT_DIRECT, with nothing pushed, when it
     * needs them or the raw read does not find the function.
     */
    int callDirectly(const CachedName* name, const char* args, va_list* list, int resultCount);
    static const int NOT_DIRECT = -1;
    /**
     * Makes a call whose plan goes direct the way callDirectly does: each
     * object becomes one of the spare script objects (spareCount, enough,
     * are left on spares), made ahead inside a protected call, so nothing allocates
     * before lua_pcall. NOT_DIRECT, with nothing pushed and the list as it
     * was, when the function is not found raw or an object cannot (it is
     * being destroyed, or its class's metatable is gone): the protected path
     * then makes the call.
     */
    int callWithObjects(int name, const char* args, va_list* list, const Plan& plan, lua_State* spares,
                        int spareCount, int resultCount);
    /**
     * Makes a call of func, kept as name, that callDirectly could not (or was
     * not asked: the name was last called with objects) with
     * callWithObjects when its plan lets it (making spare objects first when
     * too few are left), and gives its status; else NOT_DIRECT, with nothing
     * pushed. When making spares raised, its status, with the error above a
     * nil where the globals would be.
     */
    int callKept(const char* func, CachedName* name, const char* args, va_list* list, int resultCount);
    /**
     * Pushes the live script object of object kept from an earlier call
     * (ScriptHandedOut), else a spare script object of object as handling
     * says, one of the *spareCount on spares' stack, with *fresh set when it
     * is to be kept; false, with nothing pushed, when it cannot.
     */
    bool pushSpareObject(lua_State* spares, int* spareCount, void* object, const ScriptObjectHandling* handling,
                         bool* fresh);
    /** The thread whose stack holds the spare objects, when it is still the registry's and never ran; else null. */
    lua_State* spareObjects();
    /**
     * Makes spare objects up to SPARE_OBJECTS for calls planned as plan
     * under a protected call; false, with the error on top, when it raised.
     */
    bool makeSpareObjects(const Plan& plan);
    struct SpareRequest;
    static int makeSpareObjectsProtected(lua_State* state);
    static const int SPARE_OBJECTS = 32;
    /** The entry of the script string kept for func; null when none is kept. */
    CachedName* cachedName(const char* func);
    /** The plan of the signature args, kept in name until it is called with another. */
    const Plan& planOf(CachedName* name, const char* args);
    /** Plans signature for name and keeps the plan there. */
    const Plan& planSignature(CachedName* name, const char* signature);
    /** Forgets the classes found for the codes met so far, when a class's handling changes. */
    void forgetArgumentClasses();
    /** Keeps the script string of a function name, in place of the least used one when full. */
    void cacheName(lua_State* state, const char* name);
    void pushAndCall(lua_State* state, Call& call);

    /** Pushes the value of a global or of a path of table fields; raises what a metamethod raises. */
    static Lookup pushGlobalByPath(lua_State* state, const char* name);

    /** Reads a global with read, under a protected call; false when it cannot be read (logged when it raised). */
    bool readGlobal(const char* name, bool (*read)(ScriptController*, lua_State*, void*), void* value);
    static int readGlobalProtected(lua_State* state);
    /** Reads a string's own text, or a number's as a copy the controller keeps until the next getString. */
    static bool readGlobalText(ScriptController* controller, lua_State* state, void* value);

    template <typename T>
    T getValue(const char* name, T defaultValue);

    /** Sets the global name to what push pushes, under a protected call. */
    void writeGlobal(const char* name, void (*push)(lua_State*, const void*), const void* value);
    static int writeGlobalProtected(lua_State* state);

    /**
     * Pushes an engine object handed to a script function as an argument of a
     * class handled so (null for a class no binding registered): its live
     * kept script object, or a new one, kept when it holds a reference
     * (ScriptHandedOut); true when it is lent for the call.
     */
    bool pushArgument(lua_State* state, void* object, const ScriptObjectHandling* handling);

    /**
     * Whether object was handed over lately as a new script object: one is
     * kept (ScriptHandedOut) from the object's second call on, so calls that
     * each hand a new object, which never comes back, do not pay for keeping
     * it (a new entry of a weak table, and the collector's walks of it).
     */
    bool seenBefore(const void* object);

    /** How objects of the class of a "<...>" code (the text from first to last) are handed over; null for none. */
    const ScriptObjectHandling* argumentClass(const char* first, const char* last);

    // Script runs nest (a script calls the engine, which calls a script):
    // the state is closed only when the outermost one has returned.
    class Running
    {
    public:
        explicit Running(ScriptController* controller);
        ~Running();

    private:
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

        ScriptController* _controller;
    };

    void close();

    /**
     * Gives back what the script objects Lua freed without their collectors
     * still held (ScriptAllocator), as the collectors would have. Called when
     * no script runs: a reference given back may reach a script.
     */
    void giveBackUnfinalized();

    void runCallbacks(ScriptCallback callback, const char* signature, ...);

    // A registered class derived from another, with the casts between their instances.
    struct DerivedClass
    {
        std::string name;
        void* (*upcast)(void*);
        void* (*downcast)(void*);
    };

    // The script state's memory, for the state's lifetime and what its closing frees.
    std::unique_ptr<ScriptAllocator> _allocator;
    lua_State* _lua;
    std::map<std::string, std::vector<DerivedClass>, std::less<>> _hierarchy;
    std::vector<ListenerEntry<std::string>> _callbacks[CALLBACK_COUNT];
    std::set<std::string> _loadedScripts;
    std::vector<luaStringEnumConversionFunction> _stringFromEnum;
    std::map<std::string, ScriptObjectHandling, std::less<>> _objectHandling;
    std::string _numberText;
    // The names of functions called directly, each a registry reference to its string; most used first.
    struct CachedName
    {
        std::string name;
        int reference;
        // The signature of the last call that was planned, and its plan.
        bool planned;
        std::string signature;
        Plan plan;
    };
    static const size_t NAME_CACHE_SIZE = 16;
    std::vector<CachedName> _names;
    // The classes of the "<...>" codes met lately, with their code's text; most used first.
    struct ArgumentClass
    {
        std::string code;
        const ScriptObjectHandling* handling;
    };
    std::vector<ArgumentClass> _argumentClasses;
    // A thread kept in the registry (under _sparesReference) whose stack holds
    // blank script objects for the direct calls with objects. No script can
    // read the stack of a thread that never ran; one that a script ran is
    // replaced.
    lua_State* _spares;
    int _sparesReference;
    // The class whose metatable each spare on the thread's stack (bottom
    // first) was given when it was made; null for none.
    const char* const* _spareTypes[SPARE_OBJECTS];
    // The objects last handed over as new script objects, by their address
    // (seenBefore); only compared, never reached through.
    static const size_t SIGHTINGS = 64;
    const void* _sightings[SIGHTINGS];
    unsigned int _running;
    bool _closePending;
    bool _closing;
    // The nesting level (_running) of the call that raised last, until that call ends; 0 for none.
    unsigned int _raisedLevel;
    bool _lastCallRaised;
    // The innermost CallErrors, on the native stack.
    CallErrors* _callErrors;
    // The event whose functions are called now (Event); null for none.
    const char* _event;
};

// Every script call into the engine makes one: inline, it costs a few stores.
inline ScriptController::CallErrors::CallErrors(ScriptController* controller)
    : _controller(controller), _outer(controller ? controller->_callErrors : nullptr), _raised(false),
      _value(NO_VALUE), _valueState(nullptr)
{
    if (_controller)
        _controller->_callErrors = this;
}

inline ScriptController::CallErrors::~CallErrors()
{
    if (!_controller)
        return;
    _controller->_callErrors = _outer;
    if (_value > 0)
        forgetValue();
}

template <typename T>
T ScriptController::executeFunction(const char* func, const char* args, ...)
{
    va_list list;
    va_start(list, args);
    if constexpr (std::is_void_v<T>)
    {
        call<void>(func, args, &list);
        va_end(list);
    }
    else
    {
        T result = call<T>(func, args, &list);
        va_end(list);
        return result;
    }
}

// The result types; each is built once, in ScriptController.cpp.
extern template void ScriptController::call<void>(const char*, const char*, va_list*);
extern template bool ScriptController::call<bool>(const char*, const char*, va_list*);
extern template char ScriptController::call<char>(const char*, const char*, va_list*);
extern template short ScriptController::call<short>(const char*, const char*, va_list*);
extern template int ScriptController::call<int>(const char*, const char*, va_list*);
extern template long ScriptController::call<long>(const char*, const char*, va_list*);
extern template unsigned char ScriptController::call<unsigned char>(const char*, const char*, va_list*);
extern template unsigned short ScriptController::call<unsigned short>(const char*, const char*, va_list*);
extern template unsigned int ScriptController::call<unsigned int>(const char*, const char*, va_list*);
extern template unsigned long ScriptController::call<unsigned long>(const char*, const char*, va_list*);
extern template float ScriptController::call<float>(const char*, const char*, va_list*);
extern template double ScriptController::call<double>(const char*, const char*, va_list*);
extern template std::string ScriptController::call<std::string>(const char*, const char*, va_list*);

}

#endif
