#ifndef GAMEPLAY_TEST_HEAPBYTES_H_
#define GAMEPLAY_TEST_HEAPBYTES_H_

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
#define GAMEPLAY_TEST_HEAP_OF_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GAMEPLAY_TEST_HEAP_OF_SANITIZER 1
#endif
#endif

#ifdef GAMEPLAY_TEST_HEAP_OF_SANITIZER
#include <cstddef>
// The sanitizer runtime's own count; GCC installs no header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace gameplay
{
namespace test
{

/**
 * The bytes the process's allocator has handed out and not taken back: the
 * sanitizer's count in a sanitizer build (glibc's allocator is not used
 * there), glibc's otherwise, its arenas and its separately mapped blocks.
 * The difference across a few calls is what they keep.
 */
inline long long heapBytesInUse()
{
#ifdef GAMEPLAY_TEST_HEAP_OF_SANITIZER
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks) + static_cast<long long>(info.hblkhd);
#endif
}

}
}

#endif
