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
 * of their own, or re-enter: call members of what they were handed, of what
 * told them and of what they reach from it, and hand it to the members of
 * others, which changes what the engine was walking when it called them);
 * let globals go; collect garbage; and, as comment lines the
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

    // What a re-entering function was handed or reached from it: an argument, a local it keeps, or a global
    // standing for what told it; nullable when it may be nil there.
    struct Kin
    {
        std::string name;
        std::string className;
        bool nullable;
    };

    // A member and the parameter of it that takes objects of some class.
    struct Taker
    {
        const CallEntry* entry;
        const CallParameter* parameter;
    };

    std::string step();
    /** A call of entry (on receiver, for a member), its result kept in a global when it is an object. */
    std::string call(const CallEntry& entry, const std::string& receiver);
    std::string memberCall();
    std::string staticCall();
    /** A call that registers a script function with a global. */
    std::string registration();
    std::string defineFunction();
    /** The opening statements of a re-entering function for event, which start its kin. */
    std::string startKin(size_t event);
    /** A statement of a re-entering function. */
    std::string reenter();
    /** Reaches an object from one of the kin (its owner, child, sibling, node) and keeps it in a local. */
    std::string relative();
    /** Calls a member of one of the kin. */
    std::string kinCall();
    /** Hands one of the kin to a member of another object (a kin or a global) that takes it. */
    std::string handKin();
    /** A call on receiver of what may be nil, its object result kept in a local the kin gain. */
    std::string kinStatement(const CallEntry& entry, const Kin& receiver);
    /** A constructor's or static's call that makes a new object of the class for an argument; empty: none. */
    std::string fresh(const std::string& className);
    const Kin* pickKin(const std::string& className);
    const std::vector<Taker>& takers(const std::string& className);
    /** The call of entry without keeping its result. */
    std::string expression(const CallEntry& entry, const std::string& receiver);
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
    // Members that reach another object from one (get*, as*, find*, objectA), by class.
    std::map<std::string, std::vector<const CallEntry*>> _getters;
    std::map<std::string, std::vector<Taker>> _takers;
    // While sweep writes: every argument fits, but for the parameter that gets nil.
    const CallParameter* _nil = nullptr;
    bool _fitting = false;
    // The event an argument of the call being written named, for the function it registers.
    size_t _event = 0;
    int _nextVariable = 1;
    // While a re-entering function is written: its kin, its name and event, and the argument handed to a member.
    std::vector<Kin> _kin;
    std::string _self;
    size_t _selfEvent = 0;
    int _nextLocal = 1;
    const CallParameter* _handedAt = nullptr;
    std::string _handed;
    // Above 0 while an argument's new object is written: its own arguments come from the globals.
    int _depth = 0;
};

}
}

#endif
