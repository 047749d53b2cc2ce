#ifndef GAMEPLAY_SCRIPTHANDEDOUT_H_
#define GAMEPLAY_SCRIPTHANDEDOUT_H_

struct lua_State;

namespace gameplay
{

class Ref;
struct ScriptObjectHandling;

/**
 * The script objects that calls handed to script functions, kept by the
 * engine object they hold, so that an object handed over again while its
 * script object lives is handed that one instead of a new one: a repeated
 * call then allocates nothing and leaves the collector nothing to do.
 *
 * Only script objects that hold a reference are kept: while one lives its
 * object cannot be freed, so no other object can take its address. The
 * table lives in the registry with weak values; Lua clears a collected
 * object's entry before its collector gives the reference back. A script
 * can reach the table (debug library): whatever it finds there is checked
 * in full before it is handed out, and anything else is a miss.
 */
class ScriptHandedOut
{
public:
    /** Whether script objects of an object handled so (reference its Ref, or null) are kept. */
    static bool kept(const ScriptObjectHandling& handling, const Ref* reference);

    /**
     * Pushes the kept script object of instance, when one lives and still is
     * what a new one would be: the class's object for instance, its metatable
     * the class's, holding a reference on reference, neither emptied, cut nor
     * living inside an owner. False, with nothing pushed, otherwise. Allocates
     * nothing.
     */
    static bool push(lua_State* state, void* instance, const ScriptObjectHandling& handling, Ref* reference);

    /**
     * Keeps the script object at index (one kept() allows) as its
     * instance's, in place of any other. Allocates: only inside a protected
     * call.
     */
    static void remember(lua_State* state, int index);

    /**
     * The function a direct call protects when it made script objects that
     * are not kept yet. Its arguments: an integer whose bit i says that
     * argument i of the call is to be kept, the function to call and its
     * arguments. Keeps them, calls the function and gives all its results.
     */
    static int rememberAndCall(lua_State* state);

private:
    ScriptHandedOut() = delete;
};

}

#endif
