#ifndef GAMEPLAY_SCRIPTALLOCATOR_H_
#define GAMEPLAY_SCRIPTALLOCATOR_H_

#include "script/ScriptUtil.h"

#include <cstddef>
#include <vector>

struct lua_State;

namespace gameplay
{

/**
 * The memory of the game's script state: allocated and freed as the C
 * library does, watching the script objects' blocks as they are freed.
 *
 * Lua frees a script object without running its collector when the
 * collector cannot be called: at Lua's limit of nested C calls ("error in
 * __gc metamethod (C stack overflow)", a collection started under nested
 * pcalls), or when a script gave it a metatable without one. What such an
 * object still holds (references, an object it owns, a lifeline) is kept
 * here, copied out of the block before it is freed, for the controller to
 * give back once no script runs (takeUnfinalized).
 */
class ScriptAllocator
{
public:
    ScriptAllocator();

    /** lua_Alloc: ud is the allocator. */
    static void* allocate(void* ud, void* block, size_t oldSize, size_t newSize);

    /** Whether freed script objects wait to be given back. */
    bool hasUnfinalized() const
    {
        return !_unfinalized.empty();
    }

    /** The script objects freed while they still held something; the list is empty afterwards. */
    std::vector<ScriptUtil::LuaObject> takeUnfinalized();

private:
    ScriptAllocator(const ScriptAllocator&) = delete;
    ScriptAllocator& operator=(const ScriptAllocator&) = delete;

    // Keeps a copy of the script object in a userdata block being freed, which still holds something, when it is one.
    void keepUnfinalized(const ScriptUtil::LuaObject* object);

    // The size of a script object's block (0 when unknown: no block is watched) and the object's place in it.
    size_t _objectBlockSize;
    size_t _objectOffset;
    std::vector<ScriptUtil::LuaObject> _unfinalized;
};

}

#endif
