#ifndef GAMEPLAY_TEST_PROCESSREADS_H_
#define GAMEPLAY_TEST_PROCESSREADS_H_

#include <cstdint>
#include <fstream>
#include <string>

namespace gameplay
{
namespace test
{

/**
 * The bytes this process has read from files so far (rchar of
 * /proc/self/io): the difference over a load bounds the reading it did,
 * whatever the time it took. 0 where the kernel does not tell.
 */
inline uint64_t bytesReadByProcess()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value)
    {
        if (key == "rchar:")
            return value;
    }
    return 0;
}

}
}

#endif
