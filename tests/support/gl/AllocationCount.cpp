/*
 * Replaces the global operator new and delete with versions over malloc and free, and counts
 * allocations while at least one counter object lives. The total only grows; each counter
 * remembers where it stood at its start and reports the difference, so counters may nest.
 */
#include "AllocationCount.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{

// How many counter objects are alive; above 0, allocations on any thread are counted.
std::atomic<int> counters{0};
std::atomic<unsigned long> count{0};

void* allocate(std::size_t size)
{
    if (counters.load(std::memory_order_relaxed) > 0)
        count.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would pass for running out of memory, so at least 1 byte is
    // asked for.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

}

namespace gameplay
{
namespace test
{

AllocationCount::AllocationCount()
{
    ++counters;
    _start = count.load();
}

AllocationCount::~AllocationCount()
{
    --counters;
}

unsigned long AllocationCount::allocations() const
{
    return count.load() - _start;
}

}
}

// Every unaligned form is replaced, so whichever form a library allocates
// with, the matching delete frees what malloc gave (the aligned forms stay the
// runtime's, in pairs).
void* operator new(std::size_t size)
{
    return allocate(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate(size);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return operator new(size, std::nothrow);
}

void* operator new[](std::size_t size)
{
    return allocate(size);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
