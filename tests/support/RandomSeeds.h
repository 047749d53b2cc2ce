#ifndef GAMEPLAY_TEST_RANDOMSEEDS_H_
#define GAMEPLAY_TEST_RANDOMSEEDS_H_

#include <cstdlib>

namespace gameplay
{
namespace test
{

/** The seeds a seeded random check runs: usual, or GAMEPLAY_RANDOM_SEEDS=n for a long run of n. */
inline unsigned int randomSeeds(unsigned int usual)
{
    const char* text = std::getenv("GAMEPLAY_RANDOM_SEEDS");
    const unsigned long asked = text ? std::strtoul(text, nullptr, 10) : 0;
    return asked > 0 ? static_cast<unsigned int>(asked) : usual;
}

}
}

#endif
