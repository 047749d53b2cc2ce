#ifndef GAMEPLAY_FUZZ_TEXTUREFILEFUZZ_H_
#define GAMEPLAY_FUZZ_TEXTUREFILEFUZZ_H_

// What both texture file targets do with the bytes: read them from memory,
// and for a file that reads, check the level table against the header's
// promises and read every byte of every level.
#include "graphics/TextureFile.h"
#include "core/MemoryStream.h"
#include "FuzzLog.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace gameplay
{
namespace fuzz
{

typedef std::unique_ptr<TextureFile> (*TextureFileReader)(Stream* stream, const char* path);

inline void readTextureFile(const uint8_t* data, size_t size, TextureFileReader reader)
{
    static bool quiet = (silenceLog(), true);
    (void)quiet;

    std::unique_ptr<MemoryStream> stream(MemoryStream::create(data, size));
    if (!stream)
        return;
    const std::unique_ptr<TextureFile> file = reader(stream.get(), "fuzz");
    if (!file)
        return;

    const unsigned int width = file->getWidth();
    const unsigned int height = file->getHeight();
    if (width < 1 || width > TextureFile::MAX_SIDE || height < 1 || height > TextureFile::MAX_SIDE)
        __builtin_trap();
    if (file->getLevelCount() < 1 || file->getLevelCount() > 15)
        __builtin_trap();
    unsigned long long total = 0;
    unsigned int sum = 0;
    for (unsigned int i = 0; i < file->getLevelCount(); ++i)
    {
        const TextureFile::Level level = file->getLevel(i);
        if (level.size != TextureFile::levelSize(file->getFormat(), level.width, level.height))
            __builtin_trap();
        total += level.size;
        // Reading every byte lets the sanitizer catch a level that runs past the data.
        for (size_t b = 0; b < level.size; ++b)
            sum += level.data[b];
    }
    if (total > size)
        __builtin_trap();
    volatile unsigned int sink = sum;
    (void)sink;
}

}
}

#endif
