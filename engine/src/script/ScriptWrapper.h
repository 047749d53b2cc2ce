#ifndef GAMEPLAY_SCRIPTWRAPPER_H_
#define GAMEPLAY_SCRIPTWRAPPER_H_

#include "core/Ref.h"
#include "script/ScriptUtil.h"

#include <lua.hpp>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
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
 * does not know), find (false for a name it does not know) and toString (""
 * for a value it does not name). Each bound enumeration's header in
 * script/lua specialises it.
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
 * order; the first whose argument types fit and whose arguments convert is
 * called, and its result pushed. Otherwise the wrapper raises a script
 * error, after the script's position ("file:line: "): "Invalid number of
 * parameters (expected 2 or 3).", "<wrapper> - Failed to match the given
 * parameters to a valid function signature." or "Failed to convert
 * parameter 1 to type 'Camera'." (with the reason after a colon where there
 * is one: "...to type 'int': 2147483648 is out of range.").
 *
 * Parameter types: bool (a boolean); integer types (a number within the
 * type's range) and floating-point types (a number); bound enumerations (a
 * name, string or nil; a name the enumeration does not know, or nil, is
 * taken as 0 with a warning naming the parameter and the value); const
 * char* (a string; nil fails) and NullableText (a string or nil);
 * std::string (a string); pointers to numbers (a table of numbers, not
 * empty: the engine reads a fixed number of elements, at most 16, and the
 * elements a short table lacks read as zeros); bound classes by pointer (an
 * object, a table of objects or nil) and by reference or value (an object);
 * Taken<T> (an object the call takes over: the script's own, which is
 * emptied after the call, or nil); Array<T> (a table, or objects as for a
 * pointer, whose size the call checks: reads and writes) and Index<T> (an
 * index the call checks against a count: below). Results: the same, with
 * objects returned by pointer borrowed, by value copied and owned, and
 * Owned<T> (a new reference the script takes over) owned. A script object
 * of a reference-counted object holds a reference of its own, borrowed or
 * not; a borrowed object of another class that a member returns keeps the
 * object it was asked of alive (it may live inside it).
 *
 * The object itself is Class* for members; Taken<Class> for a member that
 * gives back one of the script object's references (release) and
 * Given<Class> for one that gives it one more (addRef). It must be an
 * object of the class with the metatable it was made with: a script that
 * gave it another (debug.setmetatable) gets a script error.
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

    /** A text result made with new[] for the caller: the script gets a copy, and the text is freed. */
    struct OwnedText
    {
        char* text;
    };

    static OwnedText owned(char* text)
    {
        return OwnedText{text};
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
        HELD,     // reference-counted (or may be): the script object holds a reference
        COPIED,   // a value: the script object owns a copy
        LENT,     // valid for the call only: the script object is emptied when the function returns
        BORROWED  // none of these: the script object borrows it
    };

    template <typename T>
    static ScriptUtil::ObjectHandling handling(Passing passing)
    {
        ScriptUtil::ObjectHandling result{nullptr, nullptr, passing == LENT, &ScriptClass<T>::NAME,
                                          [](void* object) { dispose<T>(static_cast<ScriptUtil::LuaObject*>(object)); },
                                          nullptr};
        if (passing == HELD)
            result.reference = [](void* instance) { return referenceOf(static_cast<T*>(instance)); };
        if constexpr (std::is_copy_constructible_v<T> && std::is_destructible_v<T>)
        {
            if (passing == COPIED)
            {
                result.copy = [](const void* instance) -> void* {
                    T* copy = new T(*static_cast<const T*>(instance));
                    watch(copy);
                    return copy;
                };
            }
        }
        if constexpr (IsTracked<T>::value)
            result.tracked = [](void* instance) { return ScriptClass<T>::tracked(static_cast<T*>(instance)); };
        return result;
    }

    /**
     * The classes whose objects an owner may free at any time (annotated
     * tracked) say so in ScriptClass: tracked(object) gives the object as the
     * class its lifeline is kept by. A value class with pointers to such
     * objects (a collision pair) gives forget(value, object), which clears
     * them; the values a script owns are watched (ScriptLifeline).
     */
    template <typename T, typename = void>
    struct IsTracked : std::false_type
    {
    };

    template <typename T>
    struct IsTracked<T, std::void_t<decltype(&ScriptClass<T>::tracked)>> : std::true_type
    {
    };

    template <typename T, typename = void>
    struct Forgets : std::false_type
    {
    };

    template <typename T>
    struct Forgets<T, std::void_t<decltype(&ScriptClass<T>::forget)>> : std::true_type
    {
    };

    /**
     * Watches a value the script now owns, when its class keeps pointers to
     * tracked objects: it is listed under the objects it points at
     * (ScriptClass<T>::targets).
     */
    template <typename T>
    static void watch([[maybe_unused]] T* value)
    {
        if constexpr (Forgets<T>::value)
        {
            const void* objects[ScriptClass<T>::TARGETS];
            ScriptClass<T>::targets(value, objects);
            ScriptLifeline::watch(
                value,
                [](void* watched, const void* object) { ScriptClass<T>::forget(static_cast<T*>(watched), object); },
                objects, ScriptClass<T>::TARGETS);
        }
    }

    /** After a call that may have written into a watched value: lists it under what it points at now. */
    template <typename T>
    static void retarget([[maybe_unused]] T* value)
    {
        if constexpr (Forgets<std::remove_const_t<T>>::value)
        {
            if (!value)
                return;
            using Class = std::remove_const_t<T>;
            const void* objects[ScriptClass<Class>::TARGETS];
            ScriptClass<Class>::targets(value, objects);
            ScriptLifeline::retarget(const_cast<Class*>(value), objects, ScriptClass<Class>::TARGETS);
        }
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

    /**
     * An array parameter whose size the call checks: a table of numbers or,
     * for a class, what a pointer parameter takes (an object, a table of
     * objects or nil). The wrapper hands the engine reads(n) where the call
     * reads n elements and writes(n) where it writes n.
     */
    template <typename T>
    class Array
    {
    public:
        using Element = std::remove_const_t<T>;

        /** The script's elements; a script error when it gave fewer than count. */
        T* reads(uint64_t count) const
        {
            if (count > _elements.size())
                raiseTooFew(_state, _position, _elements.size(), count);
            return _elements;
        }

        /**
         * count elements for the call to write, starting as the script's
         * (so one it reads first, too, finds them); the script's table holds
         * them after the call.
         */
        T* writes(uint64_t count) const
        {
            static_assert(std::is_arithmetic_v<Element>, "only number arrays are written back");
            if (count > MAX_WRITTEN)
                raiseTooMany(_state, _position, count);
            _written = static_cast<size_t>(count);
            _output.reset(new Element[_written ? _written : 1]());
            for (size_t i = 0; i < _written && i < _elements.size(); ++i)
                _output[i] = _elements[static_cast<unsigned int>(i)];
            return _output.get();
        }

    private:
        friend class ScriptWrapper;

        lua_State* _state = nullptr;
        int _index = 0;
        int _position = 0;
        ScriptUtil::LuaArray<Element> _elements;
        mutable std::unique_ptr<Element[]> _output;
        mutable size_t _written = 0;
    };

    /** An index parameter that the call checks against a count. */
    template <typename T>
    class Index
    {
    public:
        /** The index; a script error when it is not below count. */
        T below(uint64_t count) const
        {
            if (static_cast<uint64_t>(_value) >= count)
                raiseOutOfRange(_state, _position, static_cast<uint64_t>(_value), count);
            return _value;
        }

    private:
        friend class ScriptWrapper;

        T _value = T();
        lua_State* _state = nullptr;
        int _position = 0;
    };

    template <typename Class, typename... Entries>
    static int method(lua_State* state, const char* name, const Entries&... entries);

    template <typename... Entries>
    static int function(lua_State* state, const char* name, const Entries&... entries);

    /**
     * The collector: gives back the references the script object holds, or
     * deletes an object it owns; a borrowed one is left alone. Either way the
     * script object is empty afterwards. An object of another class (its
     * metatable replaced) is disposed of as its own.
     */
    template <typename Class>
    static int collect(lua_State* state, const char* name);

    /** What collect does for a script object of Class. */
    template <typename Class>
    static void dispose(ScriptUtil::LuaObject* object);

    /** Gives back references on an object, or deletes an object that is not reference-counted. */
    template <typename Class>
    static void discard(Class* instance, Ref* reference, unsigned int references);

    /**
     * Pushes object as a script object of its class (nil for null). A
     * reference-counted object is held: owned hands over the caller's
     * reference, else the script object takes one. Any other object is owned
     * (deleted when collected) or borrowed. An object being destroyed (a Ref
     * whose last reference is gone) gives nil, and so does any object while
     * the state closes (an owned one is disposed of).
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
        std::string failedReason;
        // The class of an empty object itself, when a member was called on one.
        const char* emptySelf;
        // The wrapper's name, for its warnings.
        const char* name;
    };

    // An overload that was not called.
    static constexpr int NOT_TAKEN = -1;

    // The most elements a call may have an output array made for.
    static constexpr uint64_t MAX_WRITTEN = uint64_t(1) << 24;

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
        OWNED_TEXT,
        TAKEN,
        ARRAY,
        INDEX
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

    template <typename T>
    struct IsArray : std::false_type
    {
    };

    template <typename T>
    struct IsArray<Array<T>> : std::true_type
    {
    };

    template <typename T>
    struct IsIndex : std::false_type
    {
    };

    template <typename T>
    struct IsIndex<Index<T>> : std::true_type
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
        else if constexpr (std::is_same_v<D, OwnedText>)
            return OWNED_TEXT;
        else if constexpr (IsTaken<D>::value)
            return TAKEN;
        else if constexpr (IsArray<D>::value)
            return ARRAY;
        else if constexpr (IsIndex<D>::value)
            return INDEX;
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

    // The name of a number type, as errors show it.
    template <typename N>
    static constexpr const char* numberName()
    {
        if constexpr (std::is_same_v<N, bool>)
            return "bool";
        else if constexpr (std::is_same_v<N, char>)
            return "char";
        else if constexpr (std::is_same_v<N, signed char>)
            return "signed char";
        else if constexpr (std::is_same_v<N, unsigned char>)
            return "unsigned char";
        else if constexpr (std::is_same_v<N, short>)
            return "short";
        else if constexpr (std::is_same_v<N, unsigned short>)
            return "unsigned short";
        else if constexpr (std::is_same_v<N, int>)
            return "int";
        else if constexpr (std::is_same_v<N, unsigned int>)
            return "unsigned int";
        else if constexpr (std::is_same_v<N, long>)
            return "long";
        else if constexpr (std::is_same_v<N, unsigned long>)
            return "unsigned long";
        else if constexpr (std::is_same_v<N, long long>)
            return "long long";
        else if constexpr (std::is_same_v<N, unsigned long long>)
            return "unsigned long long";
        else if constexpr (std::is_same_v<N, float>)
            return "float";
        else
            return "double";
    }

    // "float*" for an array of floats.
    template <typename N>
    static const char* arrayName()
    {
        static const std::string name = std::string(numberName<N>()) + "*";
        return name.c_str();
    }

    // Whether a number is one of the integer type I: truncated toward zero, it must fit.
    template <typename I>
    static bool fitsInteger(lua_Number number)
    {
        // 2 to the power of the type's value bits: exact in a double, unlike the largest value.
        constexpr lua_Number top = 2.0 * static_cast<lua_Number>(uintmax_t(1) << (std::numeric_limits<I>::digits - 1));
        constexpr lua_Number bottom = std::is_signed_v<I> ? -top : 0.0;
        return number > bottom - 1.0 && number < top;
    }

    template <typename... T>
    struct Types
    {
    };

    // How one parameter type is tested (fits), converted into a holder
    // (convert: false when the value does not convert, with why() telling
    // more where it can), checked once its overload is taken (accept) and
    // handed on (get).
    template <typename P, Kind K = kindOf<P>()>
    struct Arg;

    // What most parameters share: nothing more to say, nothing to check.
    struct Plain
    {
        static std::string why(lua_State*, int)
        {
            return std::string();
        }
        template <typename Holder>
        static void accept(lua_State*, int, int, const Holder&, const char*)
        {
        }
    };

    template <typename P>
    struct Arg<P, BOOL> : Plain
    {
        using Holder = bool;
        static bool fits(lua_State* state, int index)
        {
            return lua_type(state, index) == LUA_TBOOLEAN;
        }
        static bool convert(lua_State* state, int index, int, Holder& holder)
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
    struct Number : Plain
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
            return numberName<Holder>();
        }
    };

    // An integer: a number out of the type's range fails rather than wraps.
    template <typename P>
    struct Integer : Number<P>
    {
        using Holder = typename Number<P>::Holder;
        static bool convert(lua_State* state, int index, int, Holder& holder)
        {
            const lua_Number number = lua_tonumber(state, index);
            if (!fitsInteger<Holder>(number))
                return false;
            holder = static_cast<Holder>(number);
            return true;
        }
        static std::string why(lua_State* state, int index)
        {
            return outOfRange(state, index);
        }
    };

    template <typename P>
    struct Arg<P, SIGNED> : Integer<P>
    {
    };

    template <typename P>
    struct Arg<P, UNSIGNED> : Integer<P>
    {
    };

    template <typename P>
    struct Arg<P, REAL> : Number<P>
    {
        static bool convert(lua_State* state, int index, int, typename Number<P>::Holder& holder)
        {
            holder = static_cast<typename Number<P>::Holder>(lua_tonumber(state, index));
            return true;
        }
    };

    // Enumerations and texts: a string, or nil.
    struct Named : Plain
    {
        static bool fits(lua_State* state, int index)
        {
            const int type = lua_type(state, index);
            return type == LUA_TSTRING || type == LUA_TNIL;
        }
    };

    template <typename E>
    struct EnumHolder
    {
        E value;
        bool known;
    };

    template <typename P>
    struct Arg<P, ENUM> : Named
    {
        using E = std::remove_cv_t<std::remove_reference_t<P>>;
        using Holder = EnumHolder<E>;
        static bool convert(lua_State* state, int index, int, Holder& holder)
        {
            holder.known = ScriptEnum<E>::find(lua_tostring(state, index), &holder.value);
            if (!holder.known)
                holder.value = static_cast<E>(0);
            return true;
        }
        // A typo (a misspelt name, or a misspelt constant that reads as nil) would pass silently as 0.
        static void accept(lua_State* state, int index, int position, const Holder& holder, const char* name)
        {
            if (!holder.known)
                warnUnknownName(state, index, position, type(), ScriptEnum<E>::toString(holder.value), name);
        }
        static E get(const Holder& holder)
        {
            return holder.value;
        }
        static const char* type()
        {
            return ScriptEnum<E>::TYPE;
        }
    };

    // A text read with getString: isStdString for std::string; nil passes
    // (as null) only where Nullable says so, so no null text reaches the
    // engine through a const char* or std::string parameter.
    template <typename Result, bool IsStdString, bool Nullable>
    struct Text : Named
    {
        using Holder = const char*;
        static bool convert(lua_State* state, int index, int, Holder& holder)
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

    // A number array the engine reads a fixed number of elements of (a
    // vector's, a matrix's): a table that is not empty, padded with zeros. A
    // light userdata is refused: nobody knows how far its pointer reaches,
    // nor whether what it points into still lives.
    template <typename P>
    struct Arg<P, NUMBER_ARRAY> : Plain
    {
        using E = std::remove_cv_t<std::remove_pointer_t<std::remove_cv_t<P>>>;
        using Holder = ScriptUtil::LuaArray<E>;
        static bool fits(lua_State* state, int index)
        {
            return lua_type(state, index) == LUA_TTABLE;
        }
        static bool convert(lua_State* state, int index, int, Holder& holder)
        {
            holder = readArray(state, index, static_cast<E*>(nullptr));
            return static_cast<E*>(holder) != nullptr;
        }
        static std::string why(lua_State*, int)
        {
            return "the table is empty";
        }
        static E* get(const Holder& holder)
        {
            return holder;
        }
        static const char* type()
        {
            return arrayName<E>();
        }
    };

    template <typename P>
    struct Arg<P, OBJECT_POINTER> : Plain
    {
        using T = std::remove_cv_t<std::remove_pointer_t<std::remove_cv_t<P>>>;
        using Holder = ScriptUtil::LuaArray<T>;
        static bool fits(lua_State* state, int index)
        {
            const int type = lua_type(state, index);
            return type == LUA_TUSERDATA || type == LUA_TTABLE || type == LUA_TNIL;
        }
        static bool convert(lua_State* state, int index, int, Holder& holder)
        {
            bool success = false;
            holder = ScriptUtil::getObjectPointer<T>(state, index, ScriptClass<T>::NAME, false, &success);
            return success;
        }
        static std::string why(lua_State* state, int index)
        {
            return objectReason<T>(state, index, false);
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
    struct Arg<P, OBJECT> : Plain
    {
        using T = std::remove_cv_t<std::remove_reference_t<P>>;
        using Holder = ScriptUtil::LuaArray<T>;
        static bool fits(lua_State* state, int index)
        {
            const int type = lua_type(state, index);
            return type == LUA_TUSERDATA || type == LUA_TNIL;
        }
        static bool convert(lua_State* state, int index, int, Holder& holder)
        {
            bool success = false;
            holder = ScriptUtil::getObjectPointer<T>(state, index, ScriptClass<T>::NAME, true, &success);
            return success && static_cast<T*>(holder);
        }
        static std::string why(lua_State* state, int index)
        {
            return objectReason<T>(state, index, false);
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
    struct Arg<P, TAKEN> : Plain
    {
        using T = typename std::remove_cv_t<std::remove_reference_t<P>>::Type;
        using Holder = Taken<T>;
        static bool fits(lua_State* state, int index)
        {
            const int type = lua_type(state, index);
            return type == LUA_TUSERDATA || type == LUA_TNIL;
        }
        static bool convert(lua_State* state, int index, int, Holder& holder)
        {
            holder = Holder{{nullptr, nullptr}};
            if (lua_isnil(state, index))
                return true;
            bool success = false;
            holder.object = ScriptUtil::getObjectPointer<T>(state, index, ScriptClass<T>::NAME, false, &success);
            holder.script = ScriptUtil::getObject(state, index, ScriptClass<T>::NAME);
            return success && holder.object && holder.script->owned;
        }
        static std::string why(lua_State* state, int index)
        {
            return objectReason<T>(state, index, true);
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

    // An array whose size the call checks (Array): numbers from a table,
    // objects as a pointer parameter reads them.
    template <typename P>
    struct Arg<P, ARRAY> : Plain
    {
        using A = std::remove_cv_t<std::remove_reference_t<P>>;
        using E = typename A::Element;
        using Holder = A;
        static bool fits(lua_State* state, int index)
        {
            if constexpr (std::is_arithmetic_v<E>)
                return lua_type(state, index) == LUA_TTABLE;
            else
                return Arg<E*>::fits(state, index);
        }
        static bool convert(lua_State* state, int index, int position, Holder& holder)
        {
            holder._state = state;
            holder._index = lua_absindex(state, index);
            holder._position = position;
            if constexpr (std::is_arithmetic_v<E>)
            {
                holder._elements = readArray(state, index, static_cast<E*>(nullptr));
                return true;
            }
            else
                return Arg<E*>::convert(state, index, position, holder._elements);
        }
        static std::string why(lua_State* state, int index)
        {
            if constexpr (std::is_arithmetic_v<E>)
                return std::string();
            else
                return Arg<E*>::why(state, index);
        }
        static const Holder& get(const Holder& holder)
        {
            return holder;
        }
        static const char* type()
        {
            if constexpr (std::is_arithmetic_v<E>)
                return arrayName<E>();
            else
                return ScriptClass<E>::TYPE;
        }
    };

    template <typename P>
    struct Arg<P, INDEX> : Plain
    {
        using Holder = std::remove_cv_t<std::remove_reference_t<P>>;
        using T = decltype(Holder::_value);
        static bool fits(lua_State* state, int index)
        {
            return lua_type(state, index) == LUA_TNUMBER;
        }
        static bool convert(lua_State* state, int index, int position, Holder& holder)
        {
            holder._state = state;
            holder._position = position;
            return Integer<T>::convert(state, index, position, holder._value);
        }
        static std::string why(lua_State* state, int index)
        {
            return outOfRange(state, index);
        }
        static const Holder& get(const Holder& holder)
        {
            return holder;
        }
        static const char* type()
        {
            return numberName<T>();
        }
    };

    // After the call: what a parameter handed over leaves its script object,
    // and what the call wrote into an array goes back to the script's table.
    template <typename P, typename Holder>
    static void finish([[maybe_unused]] lua_State* state, [[maybe_unused]] const Holder& holder)
    {
        if constexpr (kindOf<P>() == OBJECT_POINTER || kindOf<P>() == OBJECT)
        {
            // A value the call could write into may point at other tracked objects now.
            using Target = std::remove_reference_t<std::remove_pointer_t<std::remove_reference_t<P>>>;
            if constexpr (!std::is_const_v<Target>)
                retarget(static_cast<Target*>(holder));
        }
        else if constexpr (kindOf<P>() == TAKEN)
        {
            if (holder.script)
                ScriptUtil::handOver(holder.script);
        }
        else if constexpr (kindOf<P>() == ARRAY)
        {
            if constexpr (std::is_arithmetic_v<typename Holder::Element>)
            {
                for (size_t i = 0; i < holder._written; ++i)
                {
                    if constexpr (std::is_same_v<typename Holder::Element, bool>)
                        lua_pushboolean(state, holder._output[i]);
                    else
                        lua_pushnumber(state, static_cast<lua_Number>(holder._output[i]));
                    lua_rawseti(state, holder._index, static_cast<int>(i + 1));
                }
            }
        }
    }

    // Why an object did not convert, when its script object says more than its type.
    template <typename T>
    static std::string objectReason(lua_State* state, int index, bool taken)
    {
        const ScriptUtil::LuaObject* object = ScriptUtil::getObject(state, index, ScriptClass<T>::NAME);
        if (object && !object->instance)
            return "the object was released or handed over";
        if (taken && object && !object->owned)
            return "it is borrowed, and only the script's own objects can be handed over";
        if (!object && ScriptUtil::toObject(state, index) &&
            ScriptUtil::hasMetatable(state, index, &ScriptClass<T>::NAME))
            return "its metatable was replaced";
        return std::string();
    }

    // "2147483648 is out of range".
    static std::string outOfRange(lua_State* state, int index);

    // Script errors of the checks of Array and Index.
    [[noreturn]] static void raiseTooFew(lua_State* state, int position, size_t size, uint64_t count);
    [[noreturn]] static void raiseTooMany(lua_State* state, int position, uint64_t count);
    [[noreturn]] static void raiseOutOfRange(lua_State* state, int position, uint64_t index, uint64_t count);

    // The game's script controller, which keeps the errors of the script functions a call runs; null for none.
    static ScriptController* gameController();

    // Gives results, or raises the first error of a script function the call ran: in the calling script, so a
    // script that calls the engine from its own callback unwinds once.
    static int passErrors(lua_State* state, ScriptController::CallErrors& errors, int results)
    {
        if (errors.raised())
            raiseCallError(state, errors);
        return results;
    }

    // Raises the error that errors holds, as it was raised.
    [[noreturn]] static void raiseCallError(lua_State* state, ScriptController::CallErrors& errors);

    // The warning for a name an enumeration does not know (or nil).
    static void warnUnknownName(lua_State* state, int index, int position, const char* type, const char* taken,
                                const char* wrapper);

    // The object itself, checked as Class (name, its tag, and type, its native name): an object made as Class.
    static ScriptUtil::LuaObject* selfObject(lua_State* state, ScriptUtil::ClassTag name, const char* type);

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
        static void finish(Class* self)
        {
            // A member (a field set) may have pointed the value at other tracked objects.
            retarget(self);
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
    struct Result<R, OWNED_TEXT>
    {
        static int push(lua_State* state, OwnedText value)
        {
            std::unique_ptr<char[]> text(value.text);
            lua_pushstring(state, text.get());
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
        if (Arg<P>::convert(state, index, position, holder))
            return true;
        // The first failure tells, unless a later one says why it was refused.
        std::string reason = Arg<P>::why(state, index);
        if (!attempt.failedType || (!reason.empty() && attempt.failedReason.empty()))
        {
            attempt.failedParameter = position;
            attempt.failedType = Arg<P>::type();
            attempt.failedReason = std::move(reason);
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
        (Arg<P>::accept(state, first + static_cast<int>(I), static_cast<int>(I) + 1, std::get<I>(holders),
                        attempt.name),
         ...);
        using R = decltype(f(self..., Arg<P>::get(std::get<I>(holders))...));
        int results = 0;
        if constexpr (std::is_void_v<R>)
            f(self..., Arg<P>::get(std::get<I>(holders))...);
        else
            results = Result<R>::push(state, f(self..., Arg<P>::get(std::get<I>(holders))...));
        (finish<P>(state, std::get<I>(holders)), ...);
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
            ScriptUtil::LuaObject* object = selfObject(state, &ScriptClass<Class>::NAME, ScriptClass<Class>::TYPE);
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
    Attempt attempt{lua_gettop(state), false, 0, nullptr, std::string(), nullptr, name};
    ScriptController::CallErrors errors(gameController());
    int results = NOT_TAKEN;
    if ((((results = MethodEntry<Class, decltype(&Entries::operator())>::call(state, attempt, entries)) >= 0) || ...))
        return passErrors(state, errors, results);
    fail(state, name, attempt, {MethodEntry<Class, decltype(&Entries::operator())>::COUNT...});
}

template <typename... Entries>
int ScriptWrapper::function(lua_State* state, const char* name, const Entries&... entries)
{
    Attempt attempt{lua_gettop(state), false, 0, nullptr, std::string(), nullptr, name};
    ScriptController::CallErrors errors(gameController());
    int results = NOT_TAKEN;
    if ((((results = FunctionEntry<decltype(&Entries::operator())>::call(state, attempt, entries)) >= 0) || ...))
        return passErrors(state, errors, results);
    fail(state, name, attempt, {FunctionEntry<decltype(&Entries::operator())>::COUNT...});
}

template <typename Class>
int ScriptWrapper::collect(lua_State* state, const char* name)
{
    Attempt attempt{lua_gettop(state), lua_gettop(state) == 1, 0, nullptr, std::string(), nullptr, name};
    if (attempt.count != 1 || lua_type(state, 1) != LUA_TUSERDATA)
        fail(state, name, attempt, {1});
    ScriptUtil::LuaObject* object = ScriptUtil::toObject(state, 1);
    if (!object)
        return 0;
    // A collection runs inside whatever call allocated: what a release's script functions raise is not that
    // call's error.
    ScriptController::CallErrors errors(gameController());
    // An object of another class that a script gave this class's metatable (or this collector) is its own class's
    // to dispose of.
    if (object->type != &ScriptClass<Class>::NAME)
        ScriptUtil::disposeAsPushed(object);
    else
        dispose<Class>(object);
    return 0;
}

template <typename Class>
void ScriptWrapper::dispose(ScriptUtil::LuaObject* object)
{
    // Once only, even when a script calls the collector itself.
    Class* instance = static_cast<Class*>(object->instance);
    const bool owned = object->owned && instance;
    Ref* reference = object->reference;
    unsigned int references = object->references;
    ScriptUtil::empty(object);
    if (owned)
        discard(instance, reference, references);
}

template <typename Class>
void ScriptWrapper::discard(Class* instance, Ref* reference, unsigned int references)
{
    if (reference)
    {
        for (; references > 0; --references)
            reference->release();
    }
    else if constexpr (!std::is_base_of_v<Ref, Class> && std::is_destructible_v<Class>)
    {
        if constexpr (Forgets<Class>::value)
            ScriptLifeline::unwatch(instance);
        delete instance;
    }
}

template <typename T>
void ScriptWrapper::pushObject(lua_State* state, T* object, bool owned)
{
    using Class = std::remove_const_t<T>;
    Class* instance = const_cast<Class*>(object);
    Ref* reference = instance ? referenceOf(instance) : nullptr;
    // Nothing is handed out as if it lived on: an object being destroyed (its
    // last reference gone), or any object while the state closes (what its
    // finalizers make then is never collected).
    if (!instance || (reference && !owned && reference->getRefCount() == 0) || ScriptUtil::closing())
    {
        if (instance && owned)
            discard(instance, reference, 1);
        lua_pushnil(state);
        return;
    }
    ScriptUtil::LuaObject* userdata = ScriptUtil::newObject(state, instance, &ScriptClass<Class>::NAME);
    if (!userdata)
    {
        if (owned)
            discard(instance, reference, 1);
        ScriptUtil::missingMetatable(state, &ScriptClass<Class>::NAME);
    }
    if (reference)
        ScriptUtil::holdReference(userdata, reference, owned);
    else
        userdata->owned = owned;
    if constexpr (IsTracked<Class>::value)
        ScriptUtil::track(userdata, ScriptClass<Class>::tracked(instance));
    if (owned)
        watch(instance);
}

}

#endif
