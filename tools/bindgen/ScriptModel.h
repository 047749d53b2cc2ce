#ifndef BINDGEN_SCRIPTMODEL_H_
#define BINDGEN_SCRIPTMODEL_H_

#include <map>
#include <string>
#include <vector>

namespace bindgen
{

/**
 * A C++ type as the headers declare it, reduced to what binding needs: the
 * underlying kind, its name, and how it is reached (pointers, reference,
 * const).
 */
struct TypeRef
{
    enum Base
    {
        VOID,
        BOOL,
        CHAR,
        SIGNED,
        UNSIGNED,
        REAL,
        ENUM,
        RECORD,
        STD_STRING,
        OTHER
    };

    Base base = OTHER;
    // Primitives: the canonical spelling ("unsigned int"); enums and
    // records: the qualified name without "gameplay::" ("Theme::UVs").
    std::string name;
    int pointers = 0;
    bool reference = false;
    bool rvalueReference = false;
    bool array = false;
    // const on what the pointer or reference reaches, or on the value itself.
    bool constTarget = false;
    // The declaration's own spelling, for reports.
    std::string spelling;
};

struct Parameter
{
    std::string name;
    TypeRef type;
    bool hasDefault = false;
    // The default is a null pointer ("nullptr", "NULL" or "0").
    bool nullDefault = false;
    // The default's tokens joined ("0", "true", "nullptr").
    std::string defaultValue;
};

/** A public function, constructor or data member of a class. */
struct Member
{
    enum Kind
    {
        METHOD,
        STATIC_METHOD,
        CONSTRUCTOR,
        FIELD,
        STATIC_FIELD
    };

    Kind kind = METHOD;
    std::string name;
    // The class that declares it, qualified ("Transform").
    std::string owner;
    std::vector<Parameter> parameters;
    // The result; for a field, its type.
    TypeRef result;
    // A const method; for a field, a const one (read only).
    bool isConst = false;
};

struct ClassModel
{
    std::string qualifiedName; // "PhysicsCollisionObject::CollisionPair"
    std::string header;        // "physics/PhysicsCollisionObject.h"
    bool nested = false;
    bool abstract = false;
    bool hasVirtuals = false;
    // A copy constructor or destructor that is deleted or not public.
    bool copyBlocked = false;
    bool destructorBlocked = false;
    // Declares a constructor of any access; without one the class has the implicit default constructor.
    bool declaresConstructor = false;
    // Public bases in declaration order, qualified.
    std::vector<std::string> bases;
    // Public members in declaration order.
    std::vector<Member> members;
    // Every name the class declares, of any access (they hide the bases' members of that name).
    std::vector<std::string> declaredNames;
    // Names a using-declaration brings back from a base.
    std::vector<std::string> usingNames;
};

struct EnumModel
{
    std::string qualifiedName; // "Keyboard::Key"
    std::string header;
    // An enum class: its enumerators are named through it.
    bool scoped = false;
    std::vector<std::pair<std::string, long long>> enumerators;
};

/** A free function of the engine's namespace. */
struct FunctionModel
{
    std::string name;
    std::string header;
    std::vector<Parameter> parameters;
    TypeRef result;
};

/** What the headers hold: every class, enumeration and free function of the engine's namespace. */
struct HeaderModel
{
    std::map<std::string, ClassModel> classes;
    std::map<std::string, EnumModel> enums;
    std::map<std::string, std::vector<FunctionModel>> functions;
};

}

#endif
