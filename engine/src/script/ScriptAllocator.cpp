// The script state's allocator, keeping what script objects freed without their collector still held.
#include "script/ScriptAllocator.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace gameplay
{

namespace
{

// Every block of a script object's size carries this in front (the size keeps
// the block aligned as malloc aligns it): whether Lua made it for a userdata.
// Only a block's size reaches the allocator when it is freed, and other
// blocks may have the same size.
struct alignas(16) Front
{
    uint64_t userdata;
};

constexpr size_t FRONT = sizeof(Front);

// Where a userdata's memory lies in its block is Lua's own business: learnt
// once from a state of its own.
struct Layout
{
    size_t blockSize;
    size_t offset;
};

struct Probe
{
    void* block;
    size_t size;
};

void* probeAllocate(void* ud, void* block, size_t oldSize, size_t newSize)
{
    if (newSize == 0)
    {
        std::free(block);
        return nullptr;
    }
    void* result = std::realloc(block, newSize);
    if (!block && oldSize == LUA_TUSERDATA && result)
        *static_cast<Probe*>(ud) = Probe{result, newSize};
    return result;
}

int probeObject(lua_State* state)
{
    lua_newuserdata(state, sizeof(ScriptUtil::LuaObject));
    return 1;
}

Layout learnLayout()
{
    Probe probe{nullptr, 0};
    lua_State* state = lua_newstate(probeAllocate, &probe);
    if (!state)
        return Layout{0, 0};
    Layout layout{0, 0};
    lua_pushcfunction(state, probeObject);
    if (lua_pcall(state, 0, 1, 0) == LUA_OK && probe.block)
    {
        const char* object = static_cast<const char*>(lua_touserdata(state, -1));
        const char* block = static_cast<const char*>(probe.block);
        const size_t offset = static_cast<size_t>(object - block);
        if (object >= block && offset + sizeof(ScriptUtil::LuaObject) <= probe.size)
            layout = Layout{probe.size, offset};
    }
    lua_close(state);
    return layout;
}

const Layout& objectLayout()
{
    static const Layout layout = learnLayout();
    return layout;
}

}

ScriptAllocator::ScriptAllocator()
    : _objectBlockSize(objectLayout().blockSize), _objectOffset(objectLayout().offset)
{
}

void* ScriptAllocator::allocate(void* ud, void* block, size_t oldSize, size_t newSize)
{
    ScriptAllocator* allocator = static_cast<ScriptAllocator*>(ud);
    const size_t watched = allocator->_objectBlockSize;
    // With a null block, oldSize names the kind of object Lua makes.
    const bool fromFronted = watched != 0 && block && oldSize == watched;
    const bool toFronted = watched != 0 && newSize == watched;
    if (!fromFronted && !toFronted)
    {
        if (newSize == 0)
        {
            std::free(block);
            return nullptr;
        }
        return std::realloc(block, newSize);
    }

    char* oldFront = fromFronted ? static_cast<char*>(block) - FRONT : nullptr;
    if (newSize == 0)
    {
        // Most objects come here emptied by their collectors: that is read first, the rest out of line.
        const auto* object = reinterpret_cast<const ScriptUtil::LuaObject*>(static_cast<const char*>(block) +
                                                                             allocator->_objectOffset);
        if (reinterpret_cast<const Front*>(oldFront)->userdata && (object->instance || object->lifeline))
            allocator->keepUnfinalized(object);
        std::free(oldFront);
        return nullptr;
    }
    if (fromFronted && toFronted)
        return block;
    // The block moves between the two forms; on failure the old one stays as it was.
    const size_t kept = block ? std::min(oldSize, newSize) : 0;
    if (toFronted)
    {
        char* front = static_cast<char*>(std::malloc(FRONT + newSize));
        if (!front)
            return nullptr;
        reinterpret_cast<Front*>(front)->userdata = !block && oldSize == LUA_TUSERDATA;
        if (block)
        {
            std::memcpy(front + FRONT, block, kept);
            std::free(block);
        }
        return front + FRONT;
    }
    void* result = std::malloc(newSize);
    if (!result)
        return nullptr;
    std::memcpy(result, block, kept);
    std::free(oldFront);
    return result;
}

void ScriptAllocator::keepUnfinalized(const ScriptUtil::LuaObject* object)
{
    // Another userdata of the same size (no object of ours).
    if (object->mark != ScriptUtil::objectMark() || !object->type)
        return;
    // Lua is freeing its memory: nothing may raise or call back into it here.
    try
    {
        _unfinalized.push_back(*object);
    }
    catch (...)
    {
    }
}

std::vector<ScriptUtil::LuaObject> ScriptAllocator::takeUnfinalized()
{
    std::vector<ScriptUtil::LuaObject> taken;
    taken.swap(_unfinalized);
    return taken;
}

}
