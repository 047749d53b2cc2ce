#ifndef GAMEPLAY_PREFETCH_H_
#define GAMEPLAY_PREFETCH_H_

#include <cstddef>

namespace gameplay
{

/**
 * Asks the processor to bring the size bytes at address into the cache, for
 * a loop that knows what its next iterations will read: their cache misses
 * then overlap the work in between instead of stalling it one by one. A hint
 * only; nothing is read, so any address may be given.
 */
inline void prefetch(const void* address, size_t size)
{
    if (size == 0)
        return;
    const char* line = static_cast<const char*>(address);
    const char* last = line + size - 1;
    for (; line < last; line += 64)
        __builtin_prefetch(line);
    __builtin_prefetch(last);
}

}

#endif
