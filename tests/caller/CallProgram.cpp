#include "CallProgram.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

namespace gameplay
{
namespace caller
{

const char* const CallProgram::WORLD_END = "--world end";
const char* const CallProgram::FRAME = "--frame";
const char* const CallProgram::RESTART = "--restart";
const char* const CallProgram::PAD = "--pad";

namespace
{

// The events script functions are registered for, and the classes of what each hands them (by position; empty:
// a value that is no object). The first few are engine events scripts name; the others are reached through the
// function that registers them (a visit, a collision listener, a clip's listener).
const struct
{
    const char* name;
    bool named;
    const char* arguments[4];
} EVENTS[] = {
    {"", false, {}},
    {"transformChanged", true, {"Transform"}},
    {"message", true, {"AIMessage"}},
    {"enter", true, {"AIAgent", "AIState"}},
    {"exit", true, {"AIAgent", "AIState"}},
    {"update", true, {"AIAgent", "AIState"}},
    {"controlEvent", true, {"Control"}},
    {"statusEvent", true, {}},
    {"initialize", true, {}},
    {"finalize", true, {}},
    {"render", true, {}},
    {"keyEvent", true, {}},
    {"gamepadEvent", true, {"", "Gamepad"}},
    {"visit", false, {"Node"}},
    {"collision", false, {"", "PhysicsCollisionObjectCollisionPair", "Vector3", "Vector3"}},
    {"clip", false, {"AnimationClip"}},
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

}

CallProgram::CallProgram(const CallDescription& description, CallChoices& choices)
    : _description(description), _choices(choices)
{
    std::map<std::string, std::vector<const CallEntry*>> makers;
    for (const CallEntry& entry : description.entries())
    {
        if (entry.kind == CallEntry::MEMBER)
        {
            // Mutators go in twice.
            std::vector<const CallEntry*>& members = _members[entry.className];
            members.push_back(&entry);
            if (changes(entry.name))
                members.push_back(&entry);
        }
        else if (entry.kind == CallEntry::FUNCTION)
            _globals.push_back(&entry);
        else
            makers[entry.className].push_back(&entry);
    }
    for (auto& maker : makers)
        _makers.push_back(maker.second);
}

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
            receiver = variable->name;
        }
        for (const CallParameter& parameter : entry.parameters)
        {
            if (!nils || parameter.type.kind != ScriptType::OBJECT)
                continue;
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
    const size_t roll = _choices.below(100);
    if (roll < 55)
        return memberCall();
    if (roll < 70)
        return staticCall();
    if (roll < 76)
        return defineFunction();
    if (roll < 81)
    {
        // A global lets go of what it held.
        if (_variables.empty())
            return "";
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

std::string CallProgram::staticCall()
{
    if (_makers.empty())
        return "";
    const std::vector<const CallEntry*>& makers = _makers[_choices.below(_makers.size())];
    return call(*makers[_choices.below(makers.size())], "");
}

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
    _event = 0;
    std::string arguments;
    for (const CallParameter& parameter : entry.parameters)
        arguments += (arguments.empty() ? "" : ", ") + argument(entry, parameter);
    const std::string expression = callee(_description, entry, receiver) + "(" + arguments + ")";
    if (entry.result.isObject())
        return keep(entry.result.name) + " = " + expression;
    return expression;
}

std::string CallProgram::defineFunction()
{
    const std::string name = "f" + std::to_string(_functions.size() + 1);
    const size_t event = 1 + _choices.below(EVENT_COUNT - 1);
    // Its statements are apart by "; ", so a shrinker can take them out one by one.
    std::string line = "function " + name + "(a1, a2, a3, a4)";
    // It keeps what it is handed, as the classes its event hands over.
    for (size_t i = 0; i < 4; ++i)
    {
        const char* className = EVENTS[event].arguments[i];
        if (className && *className && _choices.percent(80))
            line += "; " + newVariable(className) + " = a" + std::to_string(i + 1);
    }
    const size_t calls = _choices.below(4);
    for (size_t i = 0; i < calls; ++i)
    {
        const std::string made = _choices.percent(75) ? memberCall() : staticCall();
        if (!made.empty())
            line += "; " + made;
    }
    if (_choices.percent(50))
        line += _choices.percent(50) ? "; return true" : "; return false";
    _functions.push_back({name, event});
    return line + "; end";
}

std::string CallProgram::argument(const CallEntry& entry, const CallParameter& parameter)
{
    const ScriptType& type = parameter.type;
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
        size_t event = 0;
        while (!EVENTS[event].named)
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
    }
    std::vector<const Function*> fitting;
    for (const Function& function : _functions)
    {
        if (!wanted || function.event == wanted)
            fitting.push_back(&function);
    }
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
            if (variable->className == className)
                return variable->name;
        }
    }
    return newVariable(className);
}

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
