#ifndef GAMEPLAY_CALLER_CALLPROGRAM_H_
#define GAMEPLAY_CALLER_CALLPROGRAM_H_

#include "CallChoices.h"
#include "CallDescription.h"
#include "CallWorld.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace gameplay
{
namespace caller
{

/**
 * Writes random, well-typed script programs from the call description: the
 * world's lines, the line WORLD_END, then lines that each call a bound
 * function (a member of an object a global holds, a static, a constructor)
 * with arguments from the globals or from edge values (nil, objects of
 * another class, huge and non-finite numbers, names no enumeration has), and
 * keep what it gives in a global; define script functions that the calls
 * register with the engine (which keep what they are handed and make calls
 * of their own); let globals go; collect garbage; and, as comment lines the
 * runner acts on, run frames (FRAME) and shut the game down and run it again
 * (RESTART), and connect or disconnect a pad (PAD). Each line stands alone, so any of them can be left out.
 */
class CallProgram
{
public:
    static const char* const WORLD_END;
    static const char* const FRAME;
    static const char* const RESTART;
    static const char* const PAD;

    CallProgram(const CallDescription& description, CallChoices& choices);

    /** The world's lines, WORLD_END and up to steps lines (fewer when the choices run out). */
    std::vector<std::string> write(const CallWorld& world, size_t steps);

    /**
     * One call of every entry, its arguments fitting (objects of the world's
     * globals, usual numbers), or with nils: a call for each parameter that
     * takes an object or nil, nil there. Members are called on a global of
     * their class; those of a class the world keeps none of are left out.
     */
    std::vector<std::string> sweep(const CallWorld& world, bool nils);

    /** How a line calls entry: "Path.new", "Path.name", "receiver:name" or "name". */
    static std::string callee(const CallDescription& description, const CallEntry& entry,
                              const std::string& receiver);

private:
    struct Function
    {
        std::string name;
        size_t event;
    };

    std::string step();
    /** A call of entry (on receiver, for a member), its result kept in a global when it is an object. */
    std::string call(const CallEntry& entry, const std::string& receiver);
    std::string memberCall();
    std::string staticCall();
    std::string defineFunction();
    std::string argument(const CallEntry& entry, const CallParameter& parameter);
    std::string object(const std::string& className, bool nullable);
    std::string number(const std::string& type);
    std::string text(const CallEntry& entry, const std::string& parameter);
    std::string functionName(const CallEntry& entry);
    std::string table(const ScriptType& type);
    /** A global to keep a call's result in: a new one, or now and then one of the class that holds another. */
    std::string keep(const std::string& className);
    std::string newVariable(const std::string& className);
    /** Starts from the world's globals. */
    void startFrom(const CallWorld& world);
    void hold(const std::string& className);
    const CallVariable* pickVariable(const std::string& className);

    const CallDescription& _description;
    CallChoices& _choices;
    std::vector<CallVariable> _variables;
    // The classes with members that a global holds objects of (or of a class derived from them).
    std::set<std::string> _held;
    std::vector<Function> _functions;
    // Members of each class, and the statics and constructors of the classes that have any.
    std::map<std::string, std::vector<const CallEntry*>> _members;
    std::vector<std::vector<const CallEntry*>> _makers;
    std::vector<const CallEntry*> _globals;
    // While sweep writes: every argument fits, but for the parameter that gets nil.
    const CallParameter* _nil = nullptr;
    bool _fitting = false;
    // The event an argument of the call being written named, for the function it registers.
    size_t _event = 0;
    int _nextVariable = 1;
};

}
}

#endif
