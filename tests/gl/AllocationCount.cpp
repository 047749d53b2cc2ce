/*
 * Replaces the program's global new and delete so that an AllocationCount can report how many
 * allocations, from any thread, happened since it was made. Counting runs while at least one such
 * object lives, and each subtracts its own starting value, so they may overlap.
 */
#include "AllocationCount.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{

std::atomic<int> counters{0};
std::atomic<unsigned long> count{0};

void* allocate(std::size_t size)
{
    if (counters.load(std::memory_order_relaxed) > 0)
        count.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure, so an empty request takes one
    // byte.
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

void* operator new(std::size_t size)
{
    return allocate(size);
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
