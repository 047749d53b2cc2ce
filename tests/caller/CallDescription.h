#ifndef GAMEPLAY_CALLER_CALLDESCRIPTION_H_
#define GAMEPLAY_CALLER_CALLDESCRIPTION_H_

#include <map>
#include <string>
#include <vector>

namespace gameplay
{
namespace caller
{

/** A parameter's or result's type as scripts see it (engine/src/script/lua/bindings.txt says each). */
struct ScriptType
{
    enum Kind
    {
        VOID,
        BOOL,
        NUMBER,        // name: the C type ("unsigned int")
        TEXT,
        NULLABLE_TEXT, // a text or nil
        ENUM,          // name: the enumeration ("Keyboard::Key")
        OBJECT,        // an object of the class name or one that passes as it, or nil
        REQUIRED,      // the same, never nil
        TAKEN,         // the script's own object, which the call takes over
        NUMBERS,       // a table of at most 16 numbers of type name
        READS,         // a table (numbers, or objects of the class name) the call reads a counted part of
        WRITES,        // a table the call writes a counted part of
        INDEX,         // an integer checked against a count
        OWNED,         // a result the script owns
        COPY,          // a result copied for the script
        BORROWED       // a result the script borrows
    };

    Kind kind = VOID;
    std::string name;

    /** Whether a value of this type is an object of a bound class (a parameter or result). */
    bool isObject() const;
    /** Whether name is an integer type. */
    bool isInteger() const;
};

struct CallParameter
{
    std::string name;
    ScriptType type;
};

/** One overload, at one argument count, of something a script calls. */
struct CallEntry
{
    enum Kind
    {
        CONSTRUCTOR, // Class.new(...)
        STATIC,      // Class.name(...)
        MEMBER,      // object:name(...)
        FUNCTION     // name(...)
    };

    Kind kind = FUNCTION;
    std::string className;
    std::string name;
    std::vector<CallParameter> parameters;
    ScriptType result;
};

struct CallClass
{
    std::string name; // registered ("PhysicsRigidBodyParameters")
    std::string path; // as scripts reach its table ("PhysicsRigidBody.Parameters")
    bool ref = false;
    bool value = false;
    bool tracked = false;
    bool lent = false;
    bool abstract = false;
    // The classes whose parameters take its objects.
    std::vector<std::string> bases;
};

/**
 * What scripts can call, read from the description the binding generator
 * writes beside the bindings: every bound class, enumeration and overload
 * with its parameter and result types.
 */
class CallDescription
{
public:
    /** Reads the description's text; false with error naming the line when a line is not understood. */
    bool read(const std::string& text, std::string& error);

    /** Reads the description from a file; false with error set when it cannot be read or understood. */
    bool readFile(const std::string& path, std::string& error);

    const std::map<std::string, CallClass>& classes() const { return _classes; }
    const std::vector<CallEntry>& entries() const { return _entries; }

    /** The enumerators of an enumeration by its qualified name; null when it is not bound. */
    const std::vector<std::string>* enumerators(const std::string& name) const;

    /** The class by registered name; null when it is not bound. */
    const CallClass* findClass(const std::string& name) const;

    /** Whether an object of derived may be passed where a parameter takes base. */
    bool passesAs(const std::string& derived, const std::string& base) const;

private:
    std::map<std::string, CallClass> _classes;
    std::map<std::string, std::vector<std::string>> _enums;
    std::vector<CallEntry> _entries;
};

}
}

#endif
