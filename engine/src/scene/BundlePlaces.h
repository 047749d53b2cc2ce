#ifndef GAMEPLAY_BUNDLEPLACES_H_
#define GAMEPLAY_BUNDLEPLACES_H_

#include "core/FileStamp.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace gameplay
{

/**
 * Where the records of one type lie in a bundle file, by id, with the file's
 * stamp and header: enough to open the same file again at one of them,
 * checking the stamp, the header and the id's entry instead of reading the
 * reference table.
 */
struct BundlePlaces
{
    struct Entry
    {
        // Where the id's entry of the reference table starts.
        uint64_t position;
        unsigned int offset;
    };

    // The file's state when its table was read: a file written since may give the id an earlier entry.
    FileStamp stamp;
    std::array<unsigned char, 15> header{};
    std::unordered_map<std::string, Entry> entries;
};

}

#endif
