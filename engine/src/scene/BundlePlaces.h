#ifndef GAMEPLAY_BUNDLEPLACES_H_
#define GAMEPLAY_BUNDLEPLACES_H_

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace gameplay
{

/**
 * Where the records of one type lie in a bundle file, by id, with the file's
 * header: enough to open the same file again at one of them, checking only
 * the header and the id's entry instead of reading the reference table.
 */
struct BundlePlaces
{
    struct Entry
    {
        // Where the id's entry of the reference table starts.
        uint64_t position;
        unsigned int offset;
    };

    std::array<unsigned char, 15> header{};
    std::unordered_map<std::string, Entry> entries;
};

}

#endif
