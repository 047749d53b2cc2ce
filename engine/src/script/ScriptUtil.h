#ifndef GAMEPLAY_SCRIPTUTIL_H_
#define GAMEPLAY_SCRIPTUTIL_H_

#include "core/Ref.h"
#include "script/ScriptController.h"
#include "script/ScriptLifeline.h"

#include <lua.hpp>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace gameplay
{

/**
 * What the script bindings (script/lua) build on: registering classes,
 * constants and functions in the game's script state, the class hierarchy
 * and the enum-to-string functions, and reading arguments: texts,
 * booleans, engine objects and arrays.
 *
 * Every member without a lua_State parameter works on the state of the
 * game's script controller. The forms that take a state serve the bindings,
 * which may run in a coroutine of that state.
 */
class ScriptUtil
{
public:
    /**
     * An engine object as a script holds it (a full userdata whose metatable
     * is the one registered for the object's class). instance points at the
     * object as that class, so a class with several bases is reached at the
     * right address. owned is true when collecting the userdata disposes of
     * the object: it gives back the references the script object holds, or,
     * for an object that is not reference-counted, deletes it.
     *
     * A script object of a reference-counted object (a Ref, whatever class
     * the script sees it as) holds references of its own: reference is the
     * object's Ref and references how many it holds, one from the start.
     * Borrowed objects of other classes hold nothing (owned false). An empty
     * script object (instance null) was collected, released or handed over;
     * using it is a script error.
     */
    struct LuaObject
    {
        void* instance;
        Ref* reference;
        unsigned int references;
        // Next to references, in the room its 4 bytes leave: the collector's
        // work follows the bytes scripts make.
        bool owned;
        // The class the object was pushed (or converted) as. A script can give
        // a userdata any metatable, and change the registry's: the wrappers
        // trust this tag, which the program alone sets.
        const char* const* type;
        // The script object this one lives inside (keepAlive), or null. Its
        // user value holds the owner; a script can cut that (debug library),
        // so the owner is checked to still be held, and alive, at every use.
        const void* owner;
        // For an object whose owner may free it at any time (a pad, a
        // collision object): its lifeline, held; the script object is empty
        // once it is cut. Null for any other object.
        ScriptLifeline* lifeline;
        // objectMark(): an object the program made. What such an object still
        // holds when Lua frees it without its collector is given back all the
        // same (ScriptAllocator).
        uint64_t mark;
    };

    /**
     * A class's tag: the address of its registered name in the program
     * (ScriptClass<T>::NAME), which no script can make or change.
     */
    typedef const char* const* ClassTag;

    /** How objects of a registered class are handed to script functions. */
    typedef ScriptObjectHandling ObjectHandling;

    /** Converts an object pointer of one registered class to another (up with static_cast, down with dynamic_cast). */
    typedef void* (*ClassCast)(void* instance);

    /**
     * An array read from a script argument. Copies share it. Data the
     * array owns (read from a table) is freed by the last copy; borrowed
     * data (a pointer the script passed in) never is. size() is how many
     * elements the script gave: the table's, 1 for a single object, 0 for
     * nil or an empty table, and 0 for a pointer, whose size nobody knows.
     */
    template <typename T>
    class LuaArray
    {
    public:
        /** Borrows data, which may be null, of size elements. */
        explicit LuaArray(T* data = nullptr, size_t size = 0) : _data(data), _size(size), _holder(nullptr)
        {
        }

        LuaArray(const LuaArray& copy) : _data(copy._data), _size(copy._size), _holder(copy._holder)
        {
            if (_holder)
                ++_holder->count;
        }

        LuaArray(LuaArray&& other) noexcept : _data(other._data), _size(other._size), _holder(other._holder)
        {
            other._data = nullptr;
            other._size = 0;
            other._holder = nullptr;
        }

        LuaArray& operator=(LuaArray other) noexcept
        {
            std::swap(_data, other._data);
            std::swap(_size, other._size);
            std::swap(_holder, other._holder);
            return *this;
        }

        ~LuaArray()
        {
            drop();
        }

        /** Takes over data, made with new[], of which size elements are the script's. */
        void adopt(T* data, size_t size)
        {
            drop();
            _data = data;
            _size = size;
            _holder = new Holder{1, [](T* owned) { delete[] owned; }};
        }

        /** Whether the array frees its data. */
        bool owned() const
        {
            return _holder != nullptr;
        }

        /** How many elements the script gave. */
        size_t size() const
        {
            return _size;
        }

        operator T*() const
        {
            return _data;
        }

        T& operator[](unsigned int index)
        {
            return _data[index];
        }

        const T& operator[](unsigned int index) const
        {
            return _data[index];
        }

    private:
        // Borrowed data needs no holder: only owned data is shared and counted.
        // The holder frees the data, so arrays of classes that cannot be
        // deleted here (only ever borrowed) still compile.
        struct Holder
        {
            int count;
            void (*free)(T* data);
        };

        void drop()
        {
            if (_holder && --_holder->count == 0)
            {
                _holder->free(_data);
                delete _holder;
            }
            _data = nullptr;
            _size = 0;
            _holder = nullptr;
        }

        T* _data;
        size_t _size;
        Holder* _holder;
    };

    /**
     * Collects the elements of an array as they are read, so a table whose
     * length operator claims far more than it holds costs only what it
     * holds: the reading stops at the first missing element.
     */
    template <typename T>
    class ArrayBuilder
    {
    public:
        void add(const T& element)
        {
            if (_size == _capacity)
                grow(_capacity ? 2 * _capacity : 4);
            _data[_size++] = element;
        }

        /**
         * The elements read, in an array of at least minimum elements (the
         * rest value-initialised); null when none was read.
         */
        LuaArray<T> finish(size_t minimum)
        {
            LuaArray<T> array;
            if (_size == 0)
                return array;
            if (_capacity < minimum)
                grow(minimum);
            array.adopt(_data.release(), _size);
            return array;
        }

    private:
        void grow(size_t capacity)
        {
            std::unique_ptr<T[]> data(new T[capacity]());
            for (size_t i = 0; i < _size; ++i)
                data[i] = _data[i];
            _data = std::move(data);
            _capacity = capacity;
        }

        std::unique_ptr<T[]> _data;
        size_t _size = 0;
        size_t _capacity = 0;
    };

    /** Stores a table holding each (name, function) pair of functions (ended by a null name) as the global name. */
    static void registerLibrary(const char* name, const luaL_Reg* functions);

    // Constants: with an empty scope path the global name; otherwise field
    // name of the innermost table of the path, walked from the globals
    // ({"Keyboard"} gives Keyboard.KEY_ESCAPE).
    static void registerConstantBool(const std::string& name, bool value, const std::vector<std::string>& scopePath);
    static void registerConstantNumber(const std::string& name, double value,
                                       const std::vector<std::string>& scopePath);
    static void registerConstantString(const std::string& name, const std::string& value,
                                       const std::vector<std::string>& scopePath);

    /**
     * Makes the class table (a global, or a field of the innermost table of
     * scopePath under the name's remainder: "AIAgentListener" in scope
     * "AIAgent" becomes AIAgent.Listener) and the metatable registered under
     * name, which holds the members and indexes itself. newFunction becomes
     * the table's "new", deleteFunction the metatable's "__gc"; any of the
     * lists and functions may be null.
     */
    static void registerClass(const char* name, const luaL_Reg* members, lua_CFunction newFunction,
                              lua_CFunction deleteFunction, const luaL_Reg* statics,
                              const std::vector<std::string>& scopePath = std::vector<std::string>());

    /** Sets the global luaFunction to a native function. */
    static void registerFunction(const char* luaFunction, lua_CFunction cppFunction);

    /**
     * Records that the registered class derived derives from base, so that
     * a parameter of base accepts its objects. upcast turns a derived
     * instance into a base one; downcast (null when base has no virtual
     * functions) turns a base instance into a derived one, or null when the
     * object is not of the derived class.
     */
    static void setGlobalHierarchyPair(const std::string& base, const std::string& derived, ClassCast upcast,
                                       ClassCast downcast);

    /** Appends a function that names enumeration values; the controller asks them in order. */
    static void addStringFromEnumConversionFunction(luaStringEnumConversionFunction stringFromEnum);

    /** Says how objects of the registered class name are handed to script functions (ObjectHandling). */
    static void setObjectHandling(const char* name, const ObjectHandling& handling);

    /**
     * Pushes a new script object of the class type (its registered name's
     * tag) for instance, holding nothing (borrowed), and returns it for the
     * caller to fill in. A null type makes a plain userdata of no class,
     * which no wrapper takes.
     *
     * The class's metatable is the one registered with it, kept under its
     * tag, so a script that replaces the registry's entry of the name changes
     * nothing. When a script replaced that too (with anything but a table),
     * nothing is pushed and null returned: the caller disposes of what it
     * meant to hand over and raises missingMetatable.
     */
    static LuaObject* newObject(lua_State* state, void* instance, ClassTag type);

    /** The mark of the script objects the program makes: chosen at random once per process. */
    static uint64_t objectMark();

    /** Raises the script error for a class whose metatable newObject did not find. */
    [[noreturn]] static void missingMetatable(lua_State* state, ClassTag type);

    /**
     * Whether the value at index has the metatable registered with the
     * class type (a script may give an object another).
     */
    static bool hasMetatable(lua_State* state, int index, ClassTag type);

    /**
     * Whether the script state is being closed: a script object made now
     * would never be collected (Lua frees what its finalizers make while it
     * closes without finalizing it), so nothing that holds is handed out.
     */
    static bool closing()
    {
        return _closing > 0;
    }

    /** The tag of the registered class name (ObjectHandling); null for a name no class has. */
    static ClassTag classTag(const char* name);

    /**
     * Makes the script object hold a reference on reference: the caller's
     * own, handed over, when adopt is set; else a new one. An object already
     * being destroyed (no references left) is left borrowed.
     */
    static void holdReference(LuaObject* object, Ref* reference, bool adopt);

    /** Empties the script object without releasing or deleting anything (but its lifeline). */
    static void empty(LuaObject* object);

    /** Gives the script object the lifeline of a tracked object, object as the class it is tracked by. */
    static void track(LuaObject* userdata, const void* object)
    {
        userdata->lifeline = ScriptLifeline::hold(object);
    }

    /**
     * After a call that took one of the references the script object holds
     * (or the object itself): empties the script object once it holds none.
     */
    static void handOver(LuaObject* object);

    /**
     * Keeps the script object at owner alive while the script object at
     * index lives: an object that lives inside another needs its owner. Once
     * the owner is no longer held (a script cut it) or is empty, the object
     * is empty too.
     */
    static void keepAlive(lua_State* state, int index, int owner);

    /**
     * The script object at index when it is an object of the registered
     * class type (or of a class derived from it); null otherwise.
     */
    static LuaObject* getObject(lua_State* state, int index, const char* type);

    /**
     * The script object at index when it is one (a userdata made by
     * newObject); null for any other value. An object whose owner is gone,
     * or whose lifeline is cut, is emptied first. However long the chain of
     * owners (a namespace in a namespace, 200 deep), the check takes three
     * slots of the stack.
     */
    static LuaObject* toObject(lua_State* state, int index);

    /**
     * Disposes of an object as its own class's collector does: for a
     * collector that finds an object of another class, which a script gave
     * its class's metatable.
     */
    static void disposeAsPushed(LuaObject* object);

    /**
     * Reads the object, or the array of objects, at index as type, the
     * class's registered name:
     * - nil gives null; with nonNull it logs a warning and fails;
     * - an object made as type or as a class derived from it (its tag
     *   decides, not its metatable) gives the object (borrowed), reached as
     *   type; an empty one fails (logged with nonNull); any other userdata
     *   fails without a message;
     * - a table gives an owned array of copies of its elements from 1 up to
     *   #t or the first nil, for classes copied by value only (vectors,
     *   rectangles, ...): a table of reference-counted or other objects
     *   fails; an empty table gives null. An element of another class logs
     *   a warning, fails and leaves a value-initialised element, as does any
     *   other value.
     * success tells whether the argument was read.
     */
    template <typename T>
    static LuaArray<T> getObjectPointer(lua_State* state, int index, const char* type, bool nonNull, bool* success);

    template <typename T>
    static LuaArray<T> getObjectPointer(int index, const char* type, bool nonNull, bool* success)
    {
        return getObjectPointer<T>(gameState(), index, type, nonNull, success);
    }

    // Number arrays: a table gives an owned array of its elements 1 to #t,
    // each converted or raising a script error ("number expected, got
    // string", also for a missing one, before more than the elements read
    // is allocated), followed by zeros up to 16 elements, so an engine
    // function that reads a fixed size (a matrix) never reads past a short
    // table; an empty table gives null; a light userdata gives its pointer,
    // borrowed; anything else raises "Expected a <type> pointer (an array
    // represented as a Lua table), got '<type>' instead.".
    static LuaArray<bool> getBoolPointer(lua_State* state, int index);
    static LuaArray<short> getShortPointer(lua_State* state, int index);
    static LuaArray<int> getIntPointer(lua_State* state, int index);
    static LuaArray<long> getLongPointer(lua_State* state, int index);
    static LuaArray<unsigned char> getUnsignedCharPointer(lua_State* state, int index);
    static LuaArray<unsigned short> getUnsignedShortPointer(lua_State* state, int index);
    static LuaArray<unsigned int> getUnsignedIntPointer(lua_State* state, int index);
    static LuaArray<unsigned long> getUnsignedLongPointer(lua_State* state, int index);
    static LuaArray<float> getFloatPointer(lua_State* state, int index);
    static LuaArray<double> getDoublePointer(lua_State* state, int index);

    static LuaArray<bool> getBoolPointer(int index);
    static LuaArray<short> getShortPointer(int index);
    static LuaArray<int> getIntPointer(int index);
    static LuaArray<long> getLongPointer(int index);
    static LuaArray<unsigned char> getUnsignedCharPointer(int index);
    static LuaArray<unsigned short> getUnsignedShortPointer(int index);
    static LuaArray<unsigned int> getUnsignedIntPointer(int index);
    static LuaArray<unsigned long> getUnsignedLongPointer(int index);
    static LuaArray<float> getFloatPointer(int index);
    static LuaArray<double> getDoublePointer(int index);

    /** The boolean at index n; any other value raises the script error "boolean expected, got <type>". */
    static bool luaCheckBool(lua_State* state, int n);

    /**
     * The text of the string argument at index; null for nil when
     * isStdString is false. Anything else logs an error and gives null.
     */
    static const char* getString(lua_State* state, int index, bool isStdString);
    static const char* getString(int index, bool isStdString);

    /**
     * The instance of the userdata at index as the registered class type:
     * its own class or, through the hierarchy, one derived from it. Null
     * with matched false when the argument is no object of those classes.
     */
    static void* getInstance(lua_State* state, int index, const char* type, bool* matched);

    /**
     * Gives the object at index the class className in place: its instance
     * is cast to that class (down with a check of the object's real class)
     * and it gets the class's metatable. False, with the object unchanged,
     * when the object is not of that class, or when it is owned and the two
     * classes would dispose of it differently (released or deleted).
     */
    static bool convertObject(lua_State* state, int index, const char* className);

    /** The length of the table at index as array readers count it: at most INT_MAX. */
    static int tableLength(lua_State* state, int index);

private:
    friend class ScriptController;

    ScriptUtil() = delete;

    static lua_State* gameState();

    // Script states being closed (ScriptController).
    static unsigned int _closing;

    /** The script object at index and its instance as type, when its class is type or one derived from it. */
    static LuaObject* match(lua_State* state, int index, const char* type, void** instance);

    /** The registered class derived, when it derives from base; null otherwise. */
    static const ScriptController::DerivedClass* findDerived(const ScriptController* controller, const char* base,
                                                             const char* derived);

    static void warnNullParameter(int index);
    static void warnArrayElement(int index);
};

template <typename T>
ScriptUtil::LuaArray<T> ScriptUtil::getObjectPointer(lua_State* state, int index, const char* type, bool nonNull,
                                                      bool* success)
{
    *success = false;
    switch (lua_type(state, index))
    {
    case LUA_TNIL:
        if (nonNull)
        {
            warnNullParameter(index);
            return LuaArray<T>();
        }
        *success = true;
        return LuaArray<T>();
    case LUA_TTABLE:
        // Only classes copied by value can be copied out of a table; every
        // other class (every Ref class) is refused rather than sliced or
        // released twice.
        if constexpr (std::is_default_constructible_v<T> && std::is_copy_assignable_v<T> &&
                      !std::is_base_of_v<Ref, T> && !std::is_polymorphic_v<T>)
        {
            *success = true;
            // Read as the elements arrive, up to the first missing one: the length operator
            // of a sparse table can claim far more than the table holds.
            const int count = tableLength(state, index);
            const int table = lua_absindex(state, index);
            ArrayBuilder<T> array;
            for (int i = 0; i < count; ++i)
            {
                lua_rawgeti(state, table, i + 1);
                const int elementType = lua_type(state, -1);
                const T* element = nullptr;
                if (elementType == LUA_TUSERDATA)
                {
                    bool matched = false;
                    element = static_cast<const T*>(getInstance(state, -1, type, &matched));
                    if (!matched)
                    {
                        warnArrayElement(index);
                        *success = false;
                    }
                }
                lua_pop(state, 1);
                if (elementType == LUA_TNIL)
                    break;
                array.add(element ? *element : T());
            }
            return array.finish(0);
        }
        else
            return LuaArray<T>();
    default:
    {
        bool matched = false;
        void* instance = getInstance(state, index, type, &matched);
        if (!matched)
            return LuaArray<T>();
        // An empty object (collected, released or handed over) stands for nothing, not for null.
        if (!instance)
        {
            if (nonNull)
                warnNullParameter(index);
            return LuaArray<T>();
        }
        *success = true;
        return LuaArray<T>(static_cast<T*>(instance), 1);
    }
    }
}

}

#endif
