/*
 * Writes Lua test programs, as lines of text, from the description of what scripts can call and a
 * source of choices. write() puts step() lines after the world's own, while sweep() goes through
 * the description's entries once instead. Both build calls with call() and expression(), which ask
 * argument() for text that suits each parameter. _variables, _held and _functions record what the
 * program so far has defined, and startFrom() sets them anew for each program. While a re-entering
 * function body is written, _kin lists the objects it was handed or has reached.
 */
#include "CallProgram.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

namespace gameplay
{
namespace caller
{

// Each marker starts with "--", which Lua reads as a comment, so it can stand among the program's
// lines. WORLD_END parts the world's lines from the steps; FRAME is followed by a number.
const char* const CallProgram::WORLD_END = "--world end";
const char* const CallProgram::FRAME = "--frame";
const char* const CallProgram::RESTART = "--restart";
const char* const CallProgram::PAD = "--pad";

namespace
{

// The events script functions are registered for: the class that sends each (where a script names it), the
// classes of what each hands them (by position; empty: a value that is no object), and the classes of the globals
// that stand for what tells them or owns what they are handed (a joint's skin, a visit's scene, an agent's
// controller). The first few are engine events scripts name; the others are reached through the function that
// registers them (a visit, a collision listener, a clip's listener, a timer).
const struct
{
    // Index 0, the empty name, means no event wherever an index is kept, so picks of a real event
    // start at 1. In arguments, null and "" both mean that no object is handed at that position;
    // "" is needed where a later position holds one, as in gamepadEvent.
    const char* name;
    const char* sender;
    const char* arguments[4];
    const char* tellers[2];
    bool named() const { return sender != nullptr; }
} EVENTS[] = {
    {"", nullptr, {}, {}},
    {"transformChanged", "Transform", {"Transform"}, {"MeshSkin", "Scene"}},
    {"message", "AIAgent", {"AIMessage"}, {"AIAgent", "AIController"}},
    {"enter", "AIState", {"AIAgent", "AIState"}, {"AIController"}},
    {"exit", "AIState", {"AIAgent", "AIState"}, {"AIController"}},
    {"update", "AIState", {"AIAgent", "AIState"}, {"AIController"}},
    {"controlEvent", "Control", {"Control"}, {"Form"}},
    {"statusEvent", "PhysicsController", {}, {"PhysicsController"}},
    {"initialize", "ScriptController", {}, {"Game"}},
    {"finalize", "ScriptController", {}, {"Game"}},
    {"render", "ScriptController", {}, {"Game"}},
    {"keyEvent", "ScriptController", {}, {"Game"}},
    {"gamepadEvent", "ScriptController", {"", "Gamepad"}, {"Game"}},
    {"visit", nullptr, {"Node"}, {"Scene"}},
    {"collision", nullptr, {"", "PhysicsCollisionObjectCollisionPair", "Vector3", "Vector3"}, {"PhysicsController"}},
    {"clip", nullptr, {"AnimationClip"}, {"AnimationController"}},
    {"timer", nullptr, {}, {"Game"}},
};
constexpr size_t EVENT_COUNT = sizeof(EVENTS) / sizeof(EVENTS[0]);

size_t eventNamed(const char* name)
{
    for (size_t i = 0; i < EVENT_COUNT; ++i)
    {
        if (std::strcmp(EVENTS[i].name, name) == 0)
            return i;
    }
    return 0;
}

// Numbers: the usual ones, and those at and past the edges of what a parameter holds.
const char* const SMALL_INTEGERS[] = {"0", "1", "2", "3", "4", "8", "16"};
const char* const EDGE_INTEGERS[] = {"-1",           "255",       "256",         "65535",           "65536",
                                     "2^31 - 1",     "2^31",      "-2^31",       "2^32",            "2^53",
                                     "1e300",        "-1e300",    "math.huge",   "-math.huge",      "0/0",
                                     "0.5",          "math.maxinteger", "math.mininteger", "100000"};
const char* const USUAL_REALS[] = {"0", "1", "-1", "0.5", "2", "10", "100", "0.25", "3.14"};
const char* const EDGE_REALS[] = {"1e30",  "-1e30",     "1e300",      "-1e300",   "math.huge",
                                  "-math.huge", "0/0",  "1e-45",      "3.5e38",   "16777217", "-0.0"};
const char* const IDS[] = {"'a'", "'n1'", "'root'", "'arm'", "'crate'", "'ball'", "'form'", "'button'", "''"};
const char* const TEXTS[] = {"'a'", "''", "'x y'", "'%s%d'", "'#'", "string.rep('x', 300)", "'idle'"};

template <size_t N>
const char* pick(CallChoices& choices, const char* const (&list)[N])
{
    return list[choices.below(N)];
}

std::string lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// Members that change what objects hold, free or replace them, or run the engine: called more often.
bool changes(const std::string& name)
{
    static const char* const VERBS[] = {"set",   "add",   "remove", "assign", "release", "clear", "create",
                                        "clone", "destroy", "reset", "finalize", "initialize", "play", "stop",
                                        "update", "exit", "run", "frame", "visit", "load", "send", "insert",
                                        "detach", "attach", "replace", "begin", "end", "register", "unregister"};
    for (const char* verb : VERBS)
    {
        if (name.compare(0, std::strlen(verb), verb) == 0)
            return true;
    }
    return false;
}

// Members that register a script function by name.
bool registers(const CallEntry& entry)
{
    // The parameter's name decides along with its type: a TEXT called "functionName" or "method"
    // marks the entry. text() tests the same words first, so it is functionName() that fills such
    // a parameter.
    for (const CallParameter& parameter : entry.parameters)
    {
        const std::string name = lower(parameter.name);
        if (parameter.type.kind == ScriptType::TEXT && (contains(name, "function") || contains(name, "method")))
            return true;
    }
    return false;
}

// Members that reach another object of the engine from one (its owner, node, children, siblings, other
// classes), given at most numbers and texts.
bool reaches(const CallDescription& description, const CallEntry& entry)
{
    static const char* const VERBS[] = {"get", "as", "find", "object"};
    bool named = false;
    for (const char* verb : VERBS)
        named = named || entry.name.compare(0, std::strlen(verb), verb) == 0;
    const CallClass* result = description.findClass(entry.result.name);
    if (!named || entry.result.kind != ScriptType::BORROWED || !result || result->value)
        return false;
    for (const CallParameter& parameter : entry.parameters)
    {
        if (parameter.type.isObject() || parameter.type.kind == ScriptType::READS ||
            parameter.type.kind == ScriptType::WRITES || parameter.type.kind == ScriptType::NUMBERS)
            return false;
    }
    return true;
}

}

CallProgram::CallProgram(const CallDescription& description, CallChoices& choices)
    : _description(description), _choices(choices)
{
    // The lists hold pointers into the description's entries, so the description must outlive this
    // object and not be read again meanwhile. Grouping makers by class lets staticCall() choose
    // the class first, so one with many overloads is no likelier than one with a single
    // constructor.
    std::map<std::string, std::vector<const CallEntry*>> makers;
    for (const CallEntry& entry : description.entries())
    {
        if (entry.kind == CallEntry::MEMBER)
        {
            // Mutators go in twice, and what registers a script function twice more, so that functions run.
            std::vector<const CallEntry*>& members = _members[entry.className];
            // A plain getter stands here once, "setName" twice, and an "addListener" with a
            // function name parameter four times (1 + 1 + 2), so memberCall() picks that one four
            // times as often as the getter.
            members.push_back(&entry);
            if (changes(entry.name))
                members.push_back(&entry);
            if (registers(entry))
                members.insert(members.end(), 2, &entry);
            if (reaches(description, entry))
                _getters[entry.className].push_back(&entry);
        }
        else if (entry.kind == CallEntry::FUNCTION)
            _globals.push_back(&entry);
        else
            makers[entry.className].push_back(&entry);
    }
    for (auto& maker : makers)
        _makers.push_back(maker.second);
}

// steps is an upper bound: a step that finds nothing to write gives an empty line, which is
// dropped but still counted, and the loop ends early once the choices run out.
std::vector<std::string> CallProgram::write(const CallWorld& world, size_t steps)
{
    startFrom(world);
    std::vector<std::string> lines = world.lines;
    lines.push_back(WORLD_END);
    for (size_t i = 0; i < steps && !_choices.exhausted(); ++i)
    {
        const std::string line = step();
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

// Without nils each entry gives one line; with nils it gives one for each OBJECT parameter, with
// nil at that place, so parameters (OBJECT, NUMBER, OBJECT) give two lines and an entry with no
// OBJECT gives nothing. Members whose class has no object in the world are skipped. The result
// leaves out the world's own lines and WORLD_END, unlike that of write().
std::vector<std::string> CallProgram::sweep(const CallWorld& world, bool nils)
{
    startFrom(world);
    _fitting = true;
    // What lets an object go or ends its owner's work comes after every other call, which would find the
    // world's objects empty.
    static const std::set<std::string> LAST = {"release", "destroy", "finalize", "exit", "run", "clear"};
    std::vector<std::string> lines;
    std::vector<std::string> last;
    for (const CallEntry& entry : _description.entries())
    {
        std::vector<std::string>& into = LAST.count(entry.name) ? last : lines;
        std::string receiver;
        if (entry.kind == CallEntry::MEMBER)
        {
            const CallVariable* variable = pickVariable(entry.className);
            if (!variable)
                continue;
            // A copy of the name: call() may add to _variables below, and with nils it can run
            // several times, so the pointer might not outlast the first.
            receiver = variable->name;
        }
        for (const CallParameter& parameter : entry.parameters)
        {
            if (!nils || parameter.type.kind != ScriptType::OBJECT)
                continue;
            // argument() knows the parameter by its address, so of several with the same type just
            // this one is meant.
            _nil = &parameter;
            into.push_back(call(entry, receiver));
        }
        if (!nils)
            into.push_back(call(entry, receiver));
        // Only the world's globals: a line before may have failed, and what it kept is nil.
        _variables = world.variables;
    }
    _nil = nullptr;
    _fitting = false;
    lines.insert(lines.end(), last.begin(), last.end());
    return lines;
}

std::string CallProgram::step()
{
    // The bounds are running totals: 52 in a hundred steps are member calls, 66 - 52 = 14 are
    // constructor or static calls, 7 define a function, and so on.
    const size_t roll = _choices.below(100);
    if (roll < 52)
        return memberCall();
    if (roll < 66)
        return staticCall();
    if (roll < 73)
        return defineFunction();
    if (roll < 77)
        return registration();
    if (roll < 81)
    {
        // A global lets go of what it held.
        if (_variables.empty())
            return "";
        // The global stays in _variables, so later lines may still name it and pass nil where an
        // object is expected.
        return _variables[_choices.below(_variables.size())].name + " = nil";
    }
    if (roll < 86)
        return "collectgarbage()";
    if (roll < 92)
        return std::string(FRAME) + " " + pick(_choices, USUAL_REALS);
    if (roll < 93)
        return _choices.percent(50) ? RESTART : PAD;
    if (roll < 96 && !_globals.empty())
        return call(*_globals[_choices.below(_globals.size())], "");
    // An object seen as another class of its hierarchy.
    const CallVariable* variable = pickVariable("");
    const CallClass* described = variable ? _description.findClass(variable->className) : nullptr;
    if (!described || described->bases.empty())
        return "";
    return "convert(" + variable->name + ", '" + described->bases[_choices.below(described->bases.size())] + "')";
}

std::string CallProgram::memberCall()
{
    // A class a global holds an object of, each as likely as the others (a member of every class gets its
    // turn, however few globals hold one); values less often.
    std::vector<const std::string*> classes;
    for (const std::string& name : _held)
        classes.push_back(&name);
    const std::string* chosen = nullptr;
    // A value class is passed over 60 times in a hundred. If the globals hold nothing else, all
    // four tries fail with a chance of 0.6^4, about 13 in a hundred, and a static call is written
    // instead.
    for (int attempt = 0; attempt < 4 && !chosen && !classes.empty(); ++attempt)
    {
        const std::string* candidate = classes[_choices.below(classes.size())];
        if (_description.findClass(*candidate)->value && _choices.percent(60))
            continue;
        chosen = candidate;
    }
    const CallVariable* variable = chosen ? pickVariable(*chosen) : nullptr;
    if (!variable)
        return staticCall();
    const std::vector<const CallEntry*>& members = _members[*chosen];
    return call(*members[_choices.below(members.size())], variable->name);
}

std::string CallProgram::registration()
{
    // Each member that registers a script function as likely as the others, on a global of its class.
    std::vector<const CallEntry*> registering;
    for (const std::string& className : _held)
    {
        for (const CallEntry* entry : _members[className])
        {
            if (registers(*entry))
                registering.push_back(entry);
        }
    }
    for (int attempt = 0; attempt < 4 && !registering.empty(); ++attempt)
    {
        const CallEntry* entry = registering[_choices.below(registering.size())];
        if (const CallVariable* variable = pickVariable(entry->className))
            return call(*entry, variable->name);
    }
    return memberCall();
}

std::string CallProgram::staticCall()
{
    if (_makers.empty())
        return "";
    const std::vector<const CallEntry*>& makers = _makers[_choices.below(_makers.size())];
    return call(*makers[_choices.below(makers.size())], "");
}

// Uses the class's path, not its registered name: "PhysicsRigidBody.Parameters.new" for the
// constructor of PhysicsRigidBodyParameters. A free function has no class and leaves the switch
// without reading described.
std::string CallProgram::callee(const CallDescription& description, const CallEntry& entry,
                                const std::string& receiver)
{
    const CallClass* described = description.findClass(entry.className);
    switch (entry.kind)
    {
    case CallEntry::CONSTRUCTOR:
        return described->path + ".new";
    case CallEntry::STATIC:
        return described->path + "." + entry.name;
    case CallEntry::MEMBER:
        return receiver + ":" + entry.name;
    case CallEntry::FUNCTION:
        break;
    }
    return entry.name;
}

std::string CallProgram::call(const CallEntry& entry, const std::string& receiver)
{
    // The arguments are written before keep(): a new global made first could turn up as an
    // argument of the very call that is to fill it. receiver may also refer into _variables, which
    // keep() can make grow, so it is not used after that.
    const std::string made = expression(entry, receiver);
    if (entry.result.isObject())
        return keep(entry.result.name) + " = " + made;
    return made;
}

std::string CallProgram::expression(const CallEntry& entry, const std::string& receiver)
{
    // Each call starts with no event. text() sets one when it writes an event name, and
    // functionName() then looks for a function made for it, which works when the event parameter
    // comes before the function's.
    _event = 0;
    std::string arguments;
    for (const CallParameter& parameter : entry.parameters)
        arguments += (arguments.empty() ? "" : ", ") + argument(entry, parameter);
    return callee(_description, entry, receiver) + "(" + arguments + ")";
}

// Writes one line, such as "function f1(a1, a2, a3, a4); v5 = a1; v6 = a2; return true; end" for
// the event enter. The body either re-enters the engine through its kin or makes up to three
// ordinary calls. The function joins _functions only at the end, so picks from that list inside
// its body find earlier ones.
std::string CallProgram::defineFunction()
{
    const std::string name = "f" + std::to_string(_functions.size() + 1);
    const size_t event = 1 + _choices.below(EVENT_COUNT - 1);
    // Its statements are apart by "; ", so a shrinker can take them out one by one.
    std::string line = "function " + name + "(a1, a2, a3, a4)";
    // It keeps what it is handed, as the classes its event hands over.
    for (size_t i = 0; i < 4; ++i)
    {
        // The new global is listed at once but gets its object only when the function runs; until
        // then lines that name it pass nil.
        const char* className = EVENTS[event].arguments[i];
        if (className && *className && _choices.percent(80))
            line += "; " + newVariable(className) + " = a" + std::to_string(i + 1);
    }
    if (_choices.percent(60))
    {
        // It re-enters the engine that runs it.
        _self = name;
        _selfEvent = event;
        _nextLocal = 1;
        line += startKin(event);
        const size_t statements = 1 + _choices.below(6);
        for (size_t i = 0; i < statements; ++i)
        {
            const std::string made = reenter();
            if (!made.empty())
                line += "; " + made;
        }
        // The kin include names known in this body only; left in place, argument() would write a1
        // or r1 into lines outside it.
        _kin.clear();
        _self.clear();
        _selfEvent = 0;
    }
    else
    {
        const size_t calls = _choices.below(4);
        for (size_t i = 0; i < calls; ++i)
        {
            const std::string made = _choices.percent(75) ? memberCall() : staticCall();
            if (!made.empty())
                line += "; " + made;
        }
    }
    if (_choices.percent(50))
        line += _choices.percent(50) ? "; return true" : "; return false";
    _functions.push_back({name, event});
    return line + "; end";
}

// Lists the objects the body can start from and returns the statements that prepare them. For
// enter these are a1 as AIAgent and a2 as AIState, if described and no values, and an AIController
// global if there is one. Arguments are marked nullable, globals are not.
std::string CallProgram::startKin(size_t event)
{
    std::string statements;
    for (size_t i = 0; i < 4; ++i)
    {
        const char* handed = EVENTS[event].arguments[i];
        const CallClass* described = handed && *handed ? _description.findClass(handed) : nullptr;
        if (!described || described->value)
            continue;
        const std::string name = "a" + std::to_string(i + 1);
        std::string className = handed;
        // A transform is told as one: it is a node or a joint, which the script sees once it converts it.
        if (className == "Transform")
        {
            // The class is a guess; pcall keeps an error from a wrong one from ending the
            // function.
            className = _choices.percent(50) ? "Joint" : "Node";
            statements += "; pcall(convert, " + name + ", '" + className + "')";
        }
        _kin.push_back({name, className, true});
    }
    for (const char* teller : EVENTS[event].tellers)
    {
        if (!teller)
            continue;
        if (const CallVariable* variable = pickVariable(teller))
            _kin.push_back({variable->name, variable->className, false});
    }
    return statements;
}

std::string CallProgram::reenter()
{
    const size_t roll = _choices.below(100);
    if (roll < 25)
        return relative();
    if (roll < 60)
        return kinCall();
    if (roll < 90)
        return handKin();
    return _choices.percent(75) ? memberCall() : staticCall();
}

std::string CallProgram::relative()
{
    std::vector<const Kin*> reaching;
    for (const Kin& kin : _kin)
    {
        if (_getters.count(kin.className))
            reaching.push_back(&kin);
    }
    if (reaching.empty())
        return kinCall();
    // A copy, not a reference: kinStatement() adds to _kin and reads its receiver after that, when
    // a reference into _kin might no longer hold. kinCall() and handKin() need their copies for
    // the same reason.
    const Kin from = *reaching[_choices.below(reaching.size())];
    const std::vector<const CallEntry*>& getters = _getters[from.className];
    return kinStatement(*getters[_choices.below(getters.size())], from);
}

std::string CallProgram::kinCall()
{
    if (_kin.empty())
        return memberCall();
    const Kin receiver = _kin[_choices.below(_kin.size())];
    const auto members = _members.find(receiver.className);
    if (members == _members.end())
        return memberCall();
    return kinStatement(*members->second[_choices.below(members->second.size())], receiver);
}

std::string CallProgram::handKin()
{
    if (_kin.empty())
        return memberCall();
    const Kin handed = _kin[_choices.below(_kin.size())];
    const std::vector<Taker>& candidates = takers(handed.className);
    for (int attempt = 0; attempt < 4 && !candidates.empty(); ++attempt)
    {
        const Taker taker = candidates[_choices.below(candidates.size())];
        // Its receiver: one of the kin of the member's class, else a global.
        Kin receiver;
        // Kin are tried 60 times in a hundred; otherwise, or when none fits, a global is the
        // receiver. Nothing keeps the receiver apart from the handed object, so a member may get
        // its own object as the argument.
        const Kin* kin = _choices.percent(60) ? pickKin(taker.entry->className) : nullptr;
        if (kin)
            receiver = *kin;
        else if (const CallVariable* variable = pickVariable(taker.entry->className))
            receiver = {variable->name, variable->className, false};
        else
            continue;
        // argument() writes _handed at this one parameter. It is cleared after the statement, or a
        // later call of the same member would get a name from this body.
        _handedAt = taker.parameter;
        _handed = handed.name;
        const std::string statement = kinStatement(*taker.entry, receiver);
        _handedAt = nullptr;
        return statement;
    }
    return kinCall();
}

// With a1 nullable, an object result gives "local r1 = a1 and a1:getNode()" and any other "if a1
// then a1:setName('a') end". Only the receiver is guarded: an argument may still be nil. The
// expression is written before r1 joins the kin, so it cannot name itself.
std::string CallProgram::kinStatement(const CallEntry& entry, const Kin& receiver)
{
    const std::string made = expression(entry, receiver.name);
    if (entry.result.isObject())
    {
        // Kept for the statements after it, which may find it nil.
        const std::string local = "r" + std::to_string(_nextLocal++);
        _kin.push_back({local, entry.result.name, true});
        return "local " + local + " = " + (receiver.nullable ? receiver.name + " and " : "") + made;
    }
    return receiver.nullable ? "if " + receiver.name + " then " + made + " end" : made;
}

// Writes a constructor or static call whose OWNED result passes as the class, to stand inside
// another call's arguments. The text is empty when no such maker exists, and argument() then goes
// on as usual.
std::string CallProgram::fresh(const std::string& className)
{
    std::vector<const CallEntry*> makers;
    for (const std::vector<const CallEntry*>& ofClass : _makers)
    {
        for (const CallEntry* entry : ofClass)
        {
            if (entry->result.kind == ScriptType::OWNED && _description.passesAs(entry->result.name, className))
                makers.push_back(entry);
        }
    }
    if (makers.empty())
        return "";
    // Its own arguments are the usual ones; the call being written goes on with its own event and handed kin.
    const size_t event = _event;
    const CallParameter* handedAt = _handedAt;
    // A raised _depth turns off the kin branch of argument(), so a maker's own arguments do not
    // call fresh() again and the nesting ends. expression() also clears _event, which the outer
    // call may still need for a function name, hence the restoring below.
    ++_depth;
    const std::string made = expression(*makers[_choices.below(makers.size())], "");
    --_depth;
    _event = event;
    _handedAt = handedAt;
    return made;
}

const CallProgram::Kin* CallProgram::pickKin(const std::string& className)
{
    std::vector<const Kin*> fitting;
    for (const Kin& kin : _kin)
    {
        if (_description.passesAs(kin.className, className))
            fitting.push_back(&kin);
    }
    return fitting.empty() ? nullptr : fitting[_choices.below(fitting.size())];
}

// Filled once for each class and kept, even when empty, so the entries are walked a single time
// for it. A member with two fitting parameters stands twice, once for each. TAKEN is left out,
// since kin need not be the script's own objects.
const std::vector<CallProgram::Taker>& CallProgram::takers(const std::string& className)
{
    const auto known = _takers.find(className);
    if (known != _takers.end())
        return known->second;
    std::vector<Taker>& found = _takers[className];
    for (const CallEntry& entry : _description.entries())
    {
        if (entry.kind != CallEntry::MEMBER)
            continue;
        for (const CallParameter& parameter : entry.parameters)
        {
            const ScriptType::Kind kind = parameter.type.kind;
            if ((kind == ScriptType::OBJECT || kind == ScriptType::REQUIRED) &&
                _description.passesAs(className, parameter.type.name))
                found.push_back({&entry, &parameter});
        }
    }
    return found;
}

std::string CallProgram::argument(const CallEntry& entry, const CallParameter& parameter)
{
    const ScriptType& type = parameter.type;
    if (&parameter == _handedAt)
        return _handed;
    if (!_kin.empty() && !_depth && type.isObject())
    {
        // A re-entering function passes what it was handed or reached, or a new object of its own.
        const size_t roll = _choices.below(100);
        // Rolls 0 to 34 pass kin and 35 to 49 a fresh object; the others, and those that find
        // nothing, go on to the switch. TAKEN gets no kin here.
        const Kin* kin = roll < 35 && type.kind != ScriptType::TAKEN ? pickKin(type.name) : nullptr;
        if (kin)
            return kin->name;
        const std::string made = roll >= 35 && roll < 50 ? fresh(type.name) : "";
        if (!made.empty())
            return made;
    }
    switch (type.kind)
    {
    case ScriptType::BOOL:
        if (_choices.percent(3))
            return "nil";
        return _choices.percent(50) ? "true" : "false";
    case ScriptType::NUMBER:
    case ScriptType::INDEX:
        return number(type.name);
    case ScriptType::TEXT:
        return text(entry, parameter.name);
    case ScriptType::NULLABLE_TEXT:
        return _choices.percent(15) ? "nil" : text(entry, parameter.name);
    case ScriptType::ENUM:
    {
        const std::vector<std::string>* names = _description.enumerators(type.name);
        const size_t roll = _choices.below(100);
        if (roll < 86 && names && !names->empty())
            return "'" + (*names)[_choices.below(names->size())] + "'";
        return roll < 95 ? "'NOPE'" : "nil";
    }
    case ScriptType::OBJECT:
        if (&parameter == _nil)
            return "nil";
        return object(type.name, !_fitting);
    case ScriptType::REQUIRED:
    case ScriptType::TAKEN:
        return object(type.name, false);
    case ScriptType::NUMBERS:
    case ScriptType::READS:
    case ScriptType::WRITES:
        return table(type);
    default:
        return "nil";
    }
}

std::string CallProgram::object(const std::string& className, bool nullable)
{
    // The fixed 50 of a sweep passes by the nil and the unrelated object and takes a fitting
    // global if there is one. Otherwise, when nullable, rolls 0 to 7 give nil, 8 to 10 any global
    // at all, 11 to 89 a fitting one, and 90 up go on to the fresh value; when not nullable, 0 to
    // 10 all give any global.
    const size_t roll = _fitting ? 50 : _choices.below(100);
    if (nullable && roll < 8)
        return "nil";
    if (roll < 11)
    {
        // An object of another class, or anything a function kept.
        if (!_variables.empty())
            return _variables[_choices.below(_variables.size())].name;
    }
    if (const CallVariable* variable = pickVariable(className))
    {
        if (roll < 90)
            return variable->name;
    }
    // A fresh value where the class makes one from nothing.
    const CallClass* described = _description.findClass(className);
    // Only a value class with a parameterless constructor is made here. For other classes the
    // answer is nil, even at a roll of 90 and up with a fitting global at hand.
    for (const CallEntry& entry : _description.entries())
    {
        if (described && entry.kind == CallEntry::CONSTRUCTOR && entry.className == className &&
            entry.parameters.empty() && described->value)
            return described->path + ".new()";
    }
    return "nil";
}

std::string CallProgram::number(const std::string& type)
{
    const bool integer = type != "float" && type != "double";
    if (integer)
        return _choices.percent(78) ? pick(_choices, SMALL_INTEGERS) : pick(_choices, EDGE_INTEGERS);
    return _choices.percent(70) ? pick(_choices, USUAL_REALS) : pick(_choices, EDGE_REALS);
}

// Goes by words in the parameter's name, and the order of the tests decides: "fileName" holds both
// "file" and "name" and gets a path, as that test comes first.
std::string CallProgram::text(const CallEntry& entry, const std::string& parameter)
{
    const std::string name = lower(parameter);
    if (contains(name, "function") || contains(name, "method"))
        return functionName(entry);
    if (contains(name, "event") || (name == "callback" && entry.name == "registerCallback"))
    {
        // An engine event, now and then one nobody sends.
        if (_choices.percent(8))
            return "'nope'";
        // A re-entering function names its own event now and then (to take itself off, or add itself again);
        // mostly an event the class sends.
        size_t event = EVENTS[_selfEvent].named() && _choices.percent(40) ? _selfEvent : 0;
        if (!event && _choices.percent(70))
        {
            std::vector<size_t> sent;
            for (size_t i = 1; i < EVENT_COUNT; ++i)
            {
                if (EVENTS[i].named() && _description.passesAs(entry.className, EVENTS[i].sender))
                    sent.push_back(i);
            }
            event = sent.empty() ? 0 : sent[_choices.below(sent.size())];
        }
        // Index 0 has no sender, so an event not yet chosen gets a random one here. Of the indexes
        // 1 to 16 twelve have a sender. When a ByteChoices has run out below() gives 0, and the
        // loop still ends, at index 1.
        while (!EVENTS[event].named())
            event = 1 + _choices.below(EVENT_COUNT - 1);
        _event = event;
        return std::string("'") + EVENTS[event].name + "'";
    }
    if (contains(name, "url") || contains(name, "path") || contains(name, "file"))
    {
        const std::vector<std::string>& paths = CallWorld::paths();
        return "'" + paths[_choices.below(paths.size())] + "'";
    }
    if (contains(name, "id") || contains(name, "name"))
        return pick(_choices, IDS);
    return pick(_choices, TEXTS);
}

std::string CallProgram::functionName(const CallEntry& entry)
{
    size_t wanted = _event;
    if (!wanted)
    {
        const std::string name = lower(entry.name);
        if (contains(name, "visit"))
            wanted = eventNamed("visit");
        else if (contains(name, "collision"))
            wanted = eventNamed("collision");
        else if (entry.className == "AnimationClip")
            wanted = eventNamed("clip");
        else if (contains(name, "schedule"))
            wanted = eventNamed("timer");
    }
    if (!_self.empty() && _choices.percent(25))
        return "'" + _self + "'";
    std::vector<const Function*> fitting;
    for (const Function& function : _functions)
    {
        if (!wanted || function.event == wanted)
            fitting.push_back(&function);
    }
    // With functions to choose from, 85 in a hundred name a fitting one, 7 any of them, 4 the next
    // name defineFunction() will use and 4 'nope'. Before the first function is defined rolls
    // under 96 all give 'f1'. Inside a body the next name is that of the function being written.
    const size_t roll = _choices.below(100);
    if (roll < 85 && !fitting.empty())
        return "'" + fitting[_choices.below(fitting.size())]->name + "'";
    if (roll < 92 && !_functions.empty())
        return "'" + _functions[_choices.below(_functions.size())].name + "'";
    // One not defined yet, or never.
    return roll < 96 ? "'f" + std::to_string(_functions.size() + 1) + "'" : "'nope'";
}

std::string CallProgram::table(const ScriptType& type)
{
    // NUMBERS takes at most 16, so 17 and 32 go past that; 4 and 16 stand twice and each come up 2
    // times in 11.
    static const size_t LENGTHS[] = {0, 1, 2, 3, 4, 4, 8, 16, 16, 17, 32};
    const size_t length = LENGTHS[_choices.below(sizeof(LENGTHS) / sizeof(LENGTHS[0]))];
    const bool objects = _description.findClass(type.name) != nullptr;
    std::string elements;
    for (size_t i = 0; i < length; ++i)
    {
        elements += i ? ", " : "";
        if (objects)
            elements += object(type.name, false);
        else
            elements += number(type.name);
    }
    return "{" + elements + "}";
}

std::string CallProgram::keep(const std::string& className)
{
    // Now and then the result takes the place of what a global of its class held.
    if (!_fitting && _choices.percent(25))
    {
        if (const CallVariable* variable = pickVariable(className))
        {
            // pickVariable() also returns globals of derived classes. Putting a Node into a global
            // listed as a Joint would leave its entry in _variables wrong, so only one of the same
            // class is reused.
            if (variable->className == className)
                return variable->name;
        }
    }
    return newVariable(className);
}

// The number only goes up until startFrom(), so these names do not repeat within a program, even
// after sweep() drops the globals they belonged to.
std::string CallProgram::newVariable(const std::string& className)
{
    const std::string name = "v" + std::to_string(_nextVariable++);
    _variables.push_back({name, className});
    hold(className);
    return name;
}

void CallProgram::startFrom(const CallWorld& world)
{
    _variables = world.variables;
    _functions.clear();
    _nextVariable = 1;
    _held.clear();
    for (const CallVariable& variable : _variables)
        hold(variable.className);
}

// Bases count as held too, so a global of a derived class gives the members of its bases their
// turn. Classes without members are left out, which is why memberCall() finds a list that is not
// empty.
void CallProgram::hold(const std::string& className)
{
    const CallClass* described = _description.findClass(className);
    if (!described)
        return;
    if (_members.count(className))
        _held.insert(className);
    for (const std::string& base : described->bases)
    {
        if (_members.count(base))
            _held.insert(base);
    }
}

// An empty name fits every global. The pointer leads into _variables and must be used before
// newVariable() adds to it.
const CallVariable* CallProgram::pickVariable(const std::string& className)
{
    std::vector<const CallVariable*> fitting;
    for (const CallVariable& variable : _variables)
    {
        if (className.empty() || _description.passesAs(variable.className, className))
            fitting.push_back(&variable);
    }
    return fitting.empty() ? nullptr : fitting[_choices.below(fitting.size())];
}

}
}
