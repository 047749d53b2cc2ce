#ifndef GAMEPLAY_SCRIPTWRAPPER_H_
#define GAMEPLAY_SCRIPTWRAPPER_H_

#include "core/Ref.h"
#include "script/ScriptUtil.h"

#include <lua.hpp>

#include <initializer_list>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace gameplay
{

/**
 * The script name of a bound class: NAME is the name its metatable is
 * registered under ("PhysicsCollisionObjectCollisionPair"), TYPE the native
 * name that conversion errors show ("PhysicsCollisionObject::CollisionPair").
 * Each bound class's header in script/lua specialises it.
 */
template <typename T>
struct ScriptClass;

/**
 * The name conversions of a bound enumeration: fromString (0 for a name it
 * does not know) and toString ("" for a value it does not name). Each bound
 * enumeration's header in script/lua specialises it.
 */
template <typename E>
struct ScriptEnum;

/**
 * The one pattern every script binding follows. A wrapper hands its
 * overloads to method (members: the first argument is the object itself)
 * or function (statics and constructors) as lambdas whose parameter types
 * say how each script argument is tested and converted:
 *
 *     static int lua_Node_findNode(lua_State* state)
 *     {
 *         return ScriptWrapper::method<Node>(state, "lua_Node_findNode",
 *             [](Node* self, const char* id) { return self->findNode(id); },
 *             [](Node* self, const char* id, bool recursive) { return self->findNode(id, recursive); });
 *     }
 *
 * The overloads with as many parameters as the script passed are tried in
 * order; the first whose argument types fit and whose objects convert is
 * called, and its result pushed. Otherwise the wrapper raises a script
 * error: "Invalid number of parameters (expected 2 or 3).", "<wrapper> -
 * Failed to match the given parameters to a valid function signature." or
 * "Failed to convert parameter 1 to type 'Camera'.".
 *
 * Parameter types: bool (a boolean); integer and floating-point types (a
 * number); bound enumerations (a name, string or nil); const char* (a
 * string; nil fails) and NullableText (a string or nil); std::string (a
 * string); pointers to numbers (a table of numbers or a light userdata);
 * bound classes by pointer (an object, a table of objects or nil) and by
 * reference or value (an object); Taken<T> (an object the call takes over:
 * the script's own, which is emptied after the call, or nil). Results: the
 * same, with objects returned by pointer borrowed, by value copied and owned,
 * and Owned<T> (a new reference the script takes over) owned. A script
 * object of a reference-counted object holds a reference of its own, borrowed
 * or not; a borrowed object of another class that a member returns keeps the
 * object it was asked of alive (it may live inside it).
 *
 * The object itself is Class* for members; Taken<Class> for a member that
 * gives back one of the script object's references (release) and
 * Given<Class> for one that gives it one more (addRef).
 */
class ScriptWrapper
{
public:
    /** A result whose reference passes to the script: collecting it releases or deletes the object. */
    template <typename T>
    struct Owned
    {
        T* object;
    };

    template <typename T>
    static Owned<T> owned(T* object)
    {
        return Owned<T>{object};
    }

    /** An object and the script object it came from. */
    template <typename T>
    struct Passed
    {
        T* object;
        ScriptUtil::LuaObject* script;

        operator T*() const
        {
            return object;
        }

        T* operator->() const
        {
            return object;
        }
    };

    /**
     * An object the call takes over: a reference-counted object takes one of
     * the references its script object holds, any other object the script's
     * ownership. Only the script's own objects can be handed over; the
     * script object is emptied once it holds nothing.
     */
    template <typename T>
    struct Taken : Passed<T>
    {
        using Type = T;
    };

    /** The object of a member that gives its script object one more reference to hold. */
    template <typename T>
    struct Given : Passed<T>
    {
    };

    /** How a class's objects handed to script functions as arguments become script objects. */
    enum Passing
    {
        HELD,   // reference-counted (or may be): the script object holds a reference
        COPIED, // a value: the script object owns a copy
        LENT    // valid for the call only: the script object is emptied when the function returns
    };

    template <typename T>
    static ScriptUtil::ObjectHandling handling(Passing passing)
    {
        ScriptUtil::ObjectHandling result{nullptr, nullptr, passing == LENT};
        if (passing == HELD)
            result.reference = [](void* instance) { return referenceOf(static_cast<T*>(instance)); };
        if constexpr (std::is_copy_constructible_v<T> && std::is_destructible_v<T>)
        {
            if (passing == COPIED)
                result.copy = [](const void* instance) -> void* { return new T(*static_cast<const T*>(instance)); };
        }
        return result;
    }

    /** The object's Ref: its own base, or for another polymorphic class the Ref it really is; else null. */
    template <typename T>
    static Ref* referenceOf(T* object)
    {
        using Class = std::remove_const_t<T>;
        if constexpr (std::is_base_of_v<Ref, Class>)
            return static_cast<Ref*>(const_cast<Class*>(object));
        else if constexpr (std::is_polymorphic_v<Class>)
            return dynamic_cast<Ref*>(const_cast<Class*>(object));
        else
            return nullptr;
    }

    /** A text parameter for which nil passes a null text. */
    struct NullableText
    {
        const char* text;

        operator const char*() const
        {
            return text;
        }
    };

    template <typename Class, typename... Entries>
    static int method(lua_State* state, const char* name, const Entries&... entries);

    template <typename... Entries>
    static int function(lua_State* state, const char* name, const Entries&... entries);

    /**
     * The collector: gives back the references the script object holds, or
     * deletes an object it owns; a borrowed one is left alone.
     */
    template <typename Class>
    static int collect(lua_State* state, const char* name);

    /**
     * Pushes object as a script object of its class (nil for null). A
     * reference-counted object is held: owned hands over the caller's
     * reference, else the script object takes one. Any other object is owned
     * (deleted when collected) or borrowed.
     */
    template <typename T>
    static void pushObject(lua_State* state, T* object, bool owned);

    /** Derived instance to Base instance. */
    template <typename Base, typename Derived>
    static void* upcast(void* instance)
    {
        return static_cast<Base*>(static_cast<Derived*>(instance));
    }

    /** Base instance to Derived instance when the object is one; null otherwise, or when Base has no virtuals. */
    template <typename Base, typename Derived>
    static void* downcast(void* instance)
    {
        if constexpr (std::is_polymorphic_v<Base>)
            return dynamic_cast<Derived*>(static_cast<Base*>(instance));
        else
            return nullptr;
    }

private:
    // What a call has learnt while trying overloads.
    struct Attempt
    {
        int count;
        bool countMatched;
        int failedParameter;
        const char* failedType;
        // Why the failed parameter did not convert, when it says more than its type.
        const char* failedReason;
        // The class of an empty object itself, when a member was called on one.
        const char* emptySelf;
    };

    // An overload that was not called.
    static constexpr int NOT_TAKEN = -1;

    enum Kind
    {
        BOOL,
        SIGNED,
        UNSIGNED,
        REAL,
        ENUM,
        TEXT,
        NULLABLE_TEXT,
        STD_STRING,
        NUMBER_ARRAY,
        OBJECT_POINTER,
        OBJECT,
        OWNED,
        TAKEN
    };

    template <typename T>
    struct IsOwned : std::false_type
    {
    };

    template <typename T>
    struct IsOwned<Owned<T>> : std::true_type
    {
    };

    template <typename T>
    struct IsTaken : std::false_type
    {
    };

    template <typename T>
    struct IsTaken<Taken<T>> : std::true_type
    {
    };

    template <typename P>
    static constexpr Kind kindOf()
    {
        using D = std::remove_cv_t<std::remove_reference_t<P>>;
        if constexpr (std::is_same_v<D, bool>)
            return BOOL;
        else if constexpr (std::is_integral_v<D>)
            return std::is_signed_v<D> ? SIGNED : UNSIGNED;
        else if constexpr (std::is_floating_point_v<D>)
            return REAL;
        else if constexpr (std::is_enum_v<D>)
            return ENUM;
        else if constexpr (std::is_same_v<D, NullableText>)
            return NULLABLE_TEXT;
        else if constexpr (std::is_same_v<D, std::string>)
            return STD_STRING;
        else if constexpr (IsOwned<D>::value)
            return OWNED;
        else if constexpr (IsTaken<D>::value)
            return TAKEN;
        else if constexpr (std::is_pointer_v<D>)
        {
            using E = std::remove_cv_t<std::remove_pointer_t<D>>;
            if constexpr (std::is_same_v<E, char>)
                return TEXT;
            else if constexpr (std::is_arithmetic_v<E>)
                return NUMBER_ARRAY;
            else
                return OBJECT_POINTER;
        }
        else
            return OBJECT;
    }

    template <typename... T>
    struct Types
    {
    };

    // How one parameter type is tested (fits), converted into a holder
    // (convert: false when the value does not convert) and handed on (get).
    template <typename P, Kind K = kindOf<P>()>
    struct Arg;

    template <typename P>
    struct Arg<P, BOOL>
    {
        using Holder = bool;
        static bool fits(lua_State* state, int index)
        {
            return lua_type(state, index) == LUA_TBOOLEAN;
        }
        static bool convert(lua_State* state, int index, Holder& holder)
        {
            holder = ScriptUtil::luaCheckBool(state, index);
            return true;
        }
        static bool get(Holder holder)
        {
            return holder;
        }
        static const char* type()
        {
            return "bool";
        }
    };

    template <typename P>
    struct Number
    {
        using Holder = std::remove_cv_t<std::remove_reference_t<P>>;
        static bool fits(lua_State* state, int index)
        {
            return lua_type(state, index) == LUA_TNUMBER;
        }
        static Holder get(Holder holder)
        {
            return holder;
        }
        static const char* type()
        {
            return "number";
        }
    };

    template <typename P>
    struct Arg<P, SIGNED> : Number<P>
    {
        static bool convert(lua_State* state, int index, typename Number<P>::Holder& holder)
        {
            holder = static_cast<typename Number<P>::Holder>(lua_tointeger(state, index));
            return true;
        }
    };

    template <typename P>
    struct Arg<P, UNSIGNED> : Number<P>
    {
        static bool convert(lua_State* state, int index, typename Number<P>::Holder& holder)
        {
            holder = static_cast<typename Number<P>::Holder>(lua_tounsigned(state, index));
            return true;
        }
    };

    template <typename P>
    struct Arg<P, REAL> : Number<P>
    {
        static bool convert(lua_State* state, int index, typename Number<P>::Holder& holder)
        {
            holder = static_cast<typename Number<P>::Holder>(lua_tonumber(state, index));
            return true;
        }
    };

    // Enumerations and texts: a string, or nil.
    struct Named
    {
        static bool fits(lua_State* state, int index)
        {
            const int type = lua_type(state, index);
            return type == LUA_TSTRING || type == LUA_TNIL;
        }
    };

    template <typename P>
    struct Arg<P, ENUM> : Named
    {
        using Holder = std::remove_cv_t<std::remove_reference_t<P>>;
        static bool convert(lua_State* state, int index, Holder& holder)
        {
            holder = ScriptEnum<Holder>::fromString(lua_tostring(state, index));
            return true;
        }
        static Holder get(Holder holder)
        {
            return holder;
        }
        static const char* type()
        {
            return "enum";
        }
    };

    // A text read with getString: isStdString for std::string; nil passes
    // (as null) only where Nullable says so, so no null text reaches the
    // engine through a const char* or std::string parameter.
    template <typename Result, bool IsStdString, bool Nullable>
    struct Text : Named
    {
        using Holder = const char*;
        static bool convert(lua_State* state, int index, Holder& holder)
        {
            holder = ScriptUtil::getString(state, index, IsStdString);
            return Nullable || holder != nullptr;
        }
        static Result get(Holder holder)
        {
            return Result{holder};
        }
        static const char* type()
        {
            return IsStdString ? "std::string" : "const char*";
        }
    };

    template <typename P>
    struct Arg<P, TEXT> : Text<const char*, false, false>
    {
    };

    template <typename P>
    struct Arg<P, NULLABLE_TEXT> : Text<NullableText, false, true>
    {
    };

    template <typename P>
    struct Arg<P, STD_STRING> : Text<std::string, true, false>
    {
    };

    static ScriptUtil::LuaArray<bool> readArray(lua_State* state, int index, bool*)
    {
        return ScriptUtil::getBoolPointer(state, index);
    }
    static ScriptUtil::LuaArray<short> readArray(lua_State* state, int index, short*)
    {
        return ScriptUtil::getShortPointer(state, index);
    }
    static ScriptUtil::LuaArray<int> readArray(lua_State* state, int index, int*)
    {
        return ScriptUtil::getIntPointer(state, index);
    }
    static ScriptUtil::LuaArray<long> readArray(lua_State* state, int index, long*)
    {
        return ScriptUtil::getLongPointer(state, index);
    }
    static ScriptUtil::LuaArray<unsigned char> readArray(lua_State* state, int index, unsigned char*)
    {
        return ScriptUtil::getUnsignedCharPointer(state, index);
    }
    static ScriptUtil::LuaArray<unsigned short> readArray(lua_State* state, int index, unsigned short*)
    {
        return ScriptUtil::getUnsignedShortPointer(state, index);
    }
    static ScriptUtil::LuaArray<unsigned int> readArray(lua_State* state, int index, unsigned int*)
    {
        return ScriptUtil::getUnsignedIntPointer(state, index);
    }
    static ScriptUtil::LuaArray<unsigned long> readArray(lua_State* state, int index, unsigned long*)
    {
        return ScriptUtil::getUnsignedLongPointer(state, index);
    }
    static ScriptUtil::LuaArray<float> readArray(lua_State* state, int index, float*)
    {
        return ScriptUtil::getFloatPointer(state, index);
    }
    static ScriptUtil::LuaArray<double> readArray(lua_State* state, int index, double*)
    {
        return ScriptUtil::getDoublePointer(state, index);
    }

    template <typename P>
    struct Arg<P, NUMBER_ARRAY>
    {
        using E = std::remove_cv_t<std::remove_pointer_t<std::remove_cv_t<P>>>;
        using Holder = ScriptUtil::LuaArray<E>;
        static bool fits(lua_State* state, int index)
        {
            const int type = lua_type(state, index);
            return type == LUA_TTABLE || type == LUA_TLIGHTUSERDATA;
        }
        static bool convert(lua_State* state, int index, Holder& holder)
        {
            holder = readArray(state, index, static_cast<E*>(nullptr));
            return true;
        }
        static E* get(const Holder& holder)
        {
            return holder;
        }
        static const char* type()
        {
            return "array";
        }
    };

    template <typename P>
    struct Arg<P, OBJECT_POINTER>
    {
        using T = std::remove_cv_t<std::remove_pointer_t<std::remove_cv_t<P>>>;
        using Holder = ScriptUtil::LuaArray<T>;
        static bool fits(lua_State* state, int index)
        {
            const int type = lua_type(state, index);
            return type == LUA_TUSERDATA || type == LUA_TTABLE || type == LUA_TNIL;
        }
        static bool convert(lua_State* state, int index, Holder& holder)
        {
            bool success = false;
            holder = ScriptUtil::getObjectPointer<T>(state, index, ScriptClass<T>::NAME, false, &success);
            return success;
        }
        static T* get(const Holder& holder)
        {
            return holder;
        }
        static const char* type()
        {
            return ScriptClass<T>::TYPE;
        }
    };

    template <typename P>
    struct Arg<P, OBJECT>
    {
        using T = std::remove_cv_t<std::remove_reference_t<P>>;
        using Holder = ScriptUtil::LuaArray<T>;
        static bool fits(lua_State* state, int index)
        {
            const int type = lua_type(state, index);
            return type == LUA_TUSERDATA || type == LUA_TNIL;
        }
        static bool convert(lua_State* state, int index, Holder& holder)
        {
            bool success = false;
            holder = ScriptUtil::getObjectPointer<T>(state, index, ScriptClass<T>::NAME, true, &success);
            return success && static_cast<T*>(holder);
        }
        static T& get(const Holder& holder)
        {
            return *static_cast<T*>(holder);
        }
        static const char* type()
        {
            return ScriptClass<T>::TYPE;
        }
    };

    template <typename P>
    struct Arg<P, TAKEN>
    {
        using T = typename std::remove_cv_t<std::remove_reference_t<P>>::Type;
        using Holder = Taken<T>;
        static bool fits(lua_State* state, int index)
        {
            const int type = lua_type(state, index);
            return type == LUA_TUSERDATA || type == LUA_TNIL;
        }
        static bool convert(lua_State* state, int index, Holder& holder)
        {
            holder = Holder{{nullptr, nullptr}};
            if (lua_isnil(state, index))
                return true;
            bool success = false;
            holder.object = ScriptUtil::getObjectPointer<T>(state, index, ScriptClass<T>::NAME, false, &success);
            holder.script = ScriptUtil::getObject(state, index, ScriptClass<T>::NAME);
            return success && holder.object && holder.script->owned;
        }
        static Holder get(const Holder& holder)
        {
            return holder;
        }
        static const char* type()
        {
            return ScriptClass<T>::TYPE;
        }
    };

    // After the call: what a parameter handed over leaves its script object.
    template <typename P, typename Holder>
    static void finish([[maybe_unused]] const Holder& holder)
    {
        if constexpr (kindOf<P>() == TAKEN)
        {
            if (holder.script)
                ScriptUtil::handOver(holder.script);
        }
    }

    // Why an object parameter did not convert, when its script object says more than its type.
    template <typename P>
    static const char* failureReason([[maybe_unused]] lua_State* state, [[maybe_unused]] int index)
    {
        constexpr Kind kind = kindOf<P>();
        if constexpr (kind == OBJECT_POINTER || kind == OBJECT || kind == TAKEN)
        {
            using T = typename Arg<P>::T;
            const ScriptUtil::LuaObject* object = ScriptUtil::getObject(state, index, ScriptClass<T>::NAME);
            if (object && !object->instance)
                return "the object was released or handed over";
            if (kind == TAKEN && object && !object->owned)
                return "it is borrowed, and only the script's own objects can be handed over";
        }
        return nullptr;
    }

    // How the object itself is handed to a member: Class*, Taken<Class> or Given<Class>.
    template <typename Class, typename S>
    struct SelfArg;

    template <typename Class>
    struct SelfArg<Class, Class*>
    {
        static bool accepts(const ScriptUtil::LuaObject*)
        {
            return true;
        }
        static Class* make(Class* self, ScriptUtil::LuaObject*)
        {
            return self;
        }
        static void finish(Class*)
        {
        }
    };

    template <typename Class>
    struct SelfArg<Class, Taken<Class>>
    {
        static bool accepts(const ScriptUtil::LuaObject* object)
        {
            return object->owned;
        }
        static Taken<Class> make(Class* self, ScriptUtil::LuaObject* object)
        {
            return Taken<Class>{{self, object}};
        }
        static void finish(const Taken<Class>& self)
        {
            ScriptUtil::handOver(self.script);
        }
    };

    template <typename Class>
    struct SelfArg<Class, Given<Class>>
    {
        static bool accepts(const ScriptUtil::LuaObject* object)
        {
            return object->reference != nullptr;
        }
        static Given<Class> make(Class* self, ScriptUtil::LuaObject* object)
        {
            return Given<Class>{{self, object}};
        }
        static void finish(const Given<Class>& self)
        {
            ++self.script->references;
        }
    };

    // Pushes a result; gives the number of values pushed.
    template <typename R, Kind K = kindOf<R>()>
    struct Result;

    template <typename R>
    struct Result<R, BOOL>
    {
        static int push(lua_State* state, bool value)
        {
            lua_pushboolean(state, value);
            return 1;
        }
    };

    template <typename R>
    struct Result<R, SIGNED>
    {
        static int push(lua_State* state, R value)
        {
            lua_pushinteger(state, static_cast<lua_Integer>(value));
            return 1;
        }
    };

    template <typename R>
    struct Result<R, UNSIGNED>
    {
        static int push(lua_State* state, R value)
        {
            // Lua 5.2's unsigned type has 32 bits; wider values go as numbers.
            if constexpr (sizeof(R) <= sizeof(lua_Unsigned))
                lua_pushunsigned(state, static_cast<lua_Unsigned>(value));
            else
                lua_pushnumber(state, static_cast<lua_Number>(value));
            return 1;
        }
    };

    template <typename R>
    struct Result<R, REAL>
    {
        static int push(lua_State* state, R value)
        {
            lua_pushnumber(state, static_cast<lua_Number>(value));
            return 1;
        }
    };

    template <typename R>
    struct Result<R, ENUM>
    {
        static int push(lua_State* state, R value)
        {
            lua_pushstring(state, ScriptEnum<R>::toString(value));
            return 1;
        }
    };

    template <typename R>
    struct Result<R, TEXT>
    {
        static int push(lua_State* state, const char* value)
        {
            lua_pushstring(state, value);
            return 1;
        }
    };

    template <typename R>
    struct Result<R, STD_STRING>
    {
        static int push(lua_State* state, const std::string& value)
        {
            lua_pushlstring(state, value.data(), value.size());
            return 1;
        }
    };

    template <typename R>
    struct Result<R, NUMBER_ARRAY>
    {
        static int push(lua_State* state, R value)
        {
            lua_pushlightuserdata(state, const_cast<void*>(static_cast<const void*>(value)));
            return 1;
        }
    };

    template <typename R>
    struct Result<R, OBJECT_POINTER>
    {
        static int push(lua_State* state, R value)
        {
            pushObject(state, value, false);
            return 1;
        }
    };

    // A value type returned by value or by reference: the script owns a copy.
    template <typename R>
    struct Result<R, OBJECT>
    {
        static int push(lua_State* state, R&& value)
        {
            pushObject(state, new R(std::move(value)), true);
            return 1;
        }
    };

    template <typename R>
    struct Result<R, OWNED>
    {
        static int push(lua_State* state, R value)
        {
            pushObject(state, value.object, true);
            return 1;
        }
    };

    template <typename P, typename Holder>
    static bool convertArgument(lua_State* state, int index, int position, Holder& holder, Attempt& attempt)
    {
        if (Arg<P>::convert(state, index, holder))
            return true;
        // The first failure tells, unless a later one says why an object of its very class was refused.
        const char* reason = failureReason<P>(state, index);
        if (!attempt.failedType || (reason && !attempt.failedReason))
        {
            attempt.failedParameter = position;
            attempt.failedType = Arg<P>::type();
            attempt.failedReason = reason;
        }
        return false;
    }

    template <typename... P, size_t... I>
    static bool fitAll([[maybe_unused]] lua_State* state, [[maybe_unused]] int first, Types<P...>,
                       std::index_sequence<I...>)
    {
        return (Arg<P>::fits(state, first + static_cast<int>(I)) && ...);
    }

    // Converts the arguments from index first on and calls f with self... and them.
    template <typename F, typename... P, size_t... I, typename... Self>
    static int invoke([[maybe_unused]] lua_State* state, [[maybe_unused]] Attempt& attempt,
                      [[maybe_unused]] int first, Types<P...>, std::index_sequence<I...>, const F& f, Self... self)
    {
        std::tuple<typename Arg<P>::Holder...> holders;
        if (!(convertArgument<P>(state, first + static_cast<int>(I), static_cast<int>(I) + 1, std::get<I>(holders),
                                 attempt) &&
              ...))
            return NOT_TAKEN;
        using R = decltype(f(self..., Arg<P>::get(std::get<I>(holders))...));
        int results = 0;
        if constexpr (std::is_void_v<R>)
            f(self..., Arg<P>::get(std::get<I>(holders))...);
        else
            results = Result<R>::push(state, f(self..., Arg<P>::get(std::get<I>(holders))...));
        (finish<P>(std::get<I>(holders)), ...);
        // A borrowed object a member gives may live inside the object asked (argument 1): it keeps that alive.
        if constexpr (!std::is_void_v<R> && sizeof...(Self) > 0)
        {
            if constexpr (kindOf<R>() == OBJECT_POINTER)
            {
                if (lua_type(state, -1) == LUA_TUSERDATA &&
                    !static_cast<ScriptUtil::LuaObject*>(lua_touserdata(state, -1))->owned)
                    ScriptUtil::keepAlive(state, -1, 1);
            }
        }
        return results;
    }

    template <typename Class, typename M>
    struct MethodEntry;

    template <typename Class, typename C, typename R, typename S, typename... P>
    struct MethodEntry<Class, R (C::*)(S, P...) const>
    {
        template <typename F>
        static int call(lua_State* state, Attempt& attempt, const F& f)
        {
            if (attempt.count != static_cast<int>(sizeof...(P)) + 1)
                return NOT_TAKEN;
            attempt.countMatched = true;
            if (lua_type(state, 1) != LUA_TUSERDATA ||
                !fitAll(state, 2, Types<P...>(), std::index_sequence_for<P...>()))
                return NOT_TAKEN;
            // Only objects of the class itself: a derived class has its own members.
            ScriptUtil::LuaObject* object =
                static_cast<ScriptUtil::LuaObject*>(luaL_checkudata(state, 1, ScriptClass<Class>::NAME));
            Class* self = static_cast<Class*>(object->instance);
            if (!self)
            {
                attempt.emptySelf = ScriptClass<Class>::TYPE;
                return NOT_TAKEN;
            }
            if (!SelfArg<Class, S>::accepts(object))
                return NOT_TAKEN;
            const S selfArg = SelfArg<Class, S>::make(self, object);
            const int results =
                invoke(state, attempt, 2, Types<P...>(), std::index_sequence_for<P...>(), f, selfArg);
            if (results < 0)
                return results;
            SelfArg<Class, S>::finish(selfArg);
            return results;
        }
        static constexpr int COUNT = static_cast<int>(sizeof...(P)) + 1;
    };

    template <typename M>
    struct FunctionEntry;

    template <typename C, typename R, typename... P>
    struct FunctionEntry<R (C::*)(P...) const>
    {
        template <typename F>
        static int call(lua_State* state, Attempt& attempt, const F& f)
        {
            if (attempt.count != static_cast<int>(sizeof...(P)))
                return NOT_TAKEN;
            attempt.countMatched = true;
            if (!fitAll(state, 1, Types<P...>(), std::index_sequence_for<P...>()))
                return NOT_TAKEN;
            return invoke(state, attempt, 1, Types<P...>(), std::index_sequence_for<P...>(), f);
        }
        static constexpr int COUNT = static_cast<int>(sizeof...(P));
    };

    /** Raises the error for a call that no overload took. */
    [[noreturn]] static void fail(lua_State* state, const char* name, const Attempt& attempt,
                                  std::initializer_list<int> counts);
};

template <typename Class, typename... Entries>
int ScriptWrapper::method(lua_State* state, const char* name, const Entries&... entries)
{
    Attempt attempt{lua_gettop(state), false, 0, nullptr, nullptr, nullptr};
    int results = NOT_TAKEN;
    if ((((results = MethodEntry<Class, decltype(&Entries::operator())>::call(state, attempt, entries)) >= 0) || ...))
        return results;
    fail(state, name, attempt, {MethodEntry<Class, decltype(&Entries::operator())>::COUNT...});
}

template <typename... Entries>
int ScriptWrapper::function(lua_State* state, const char* name, const Entries&... entries)
{
    Attempt attempt{lua_gettop(state), false, 0, nullptr, nullptr, nullptr};
    int results = NOT_TAKEN;
    if ((((results = FunctionEntry<decltype(&Entries::operator())>::call(state, attempt, entries)) >= 0) || ...))
        return results;
    fail(state, name, attempt, {FunctionEntry<decltype(&Entries::operator())>::COUNT...});
}

template <typename Class>
int ScriptWrapper::collect(lua_State* state, const char* name)
{
    Attempt attempt{lua_gettop(state), lua_gettop(state) == 1, 0, nullptr, nullptr, nullptr};
    if (attempt.count != 1 || lua_type(state, 1) != LUA_TUSERDATA)
        fail(state, name, attempt, {1});
    ScriptUtil::LuaObject* object =
        static_cast<ScriptUtil::LuaObject*>(luaL_testudata(state, 1, ScriptClass<Class>::NAME));
    if (!object || !object->owned || !object->instance)
        return 0;
    // Once only, even when a script calls the collector itself.
    Class* instance = static_cast<Class*>(object->instance);
    Ref* reference = object->reference;
    unsigned int references = object->references;
    ScriptUtil::empty(object);
    if (reference)
    {
        for (; references > 0; --references)
            reference->release();
    }
    else if constexpr (!std::is_base_of_v<Ref, Class> && std::is_destructible_v<Class>)
        delete instance;
    return 0;
}

template <typename T>
void ScriptWrapper::pushObject(lua_State* state, T* object, bool owned)
{
    if (!object)
    {
        lua_pushnil(state);
        return;
    }
    using Class = std::remove_const_t<T>;
    ScriptUtil::LuaObject* userdata =
        ScriptUtil::newObject(state, const_cast<Class*>(object), ScriptClass<Class>::NAME);
    if (Ref* reference = referenceOf(object))
        ScriptUtil::holdReference(userdata, reference, owned);
    else
        userdata->owned = owned;
}

}

#endif
