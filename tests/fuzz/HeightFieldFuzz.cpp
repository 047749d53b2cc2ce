// Feeds arbitrary bytes to the height-field readers. The first byte picks
// the reader (PNG, RAW, R16), the next four the RAW width and height, the
// rest is the file, written to a scratch folder (under TMPDIR, which
// scripts/fuzz.sh puts in memory); whatever loads is sampled across and
// beyond its grid.
#include "FuzzLog.h"
#include "TempDir.h"
#include "scene/HeightField.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace
{

// Also the resource path, so the readers find the file by its name.
const gameplay::test::TempDir* folder;

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gameplay::fuzz::silenceLog();
    static const gameplay::test::TempDir dir;
    folder = &dir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    static const char* const names[] = {"map.png", "map.raw", "map.R16"};
    const char* name = names[data[0] % 3];
    const unsigned int width = data[1] | (data[2] << 8);
    const unsigned int height = data[3] | (data[4] << 8);

    // A PNG may declare any size up to 16384 a side in a few bytes; such
    // fields are legal and only cost memory (a gigabyte each), so they are skipped.
    if (data[0] % 3 == 0 && size >= 5 + 24)
    {
        const uint8_t* header = data + 5 + 16;
        const uint32_t pngWidth = (header[0] << 24) | (header[1] << 16) | (header[2] << 8) | header[3];
        const uint32_t pngHeight = (header[4] << 24) | (header[5] << 16) | (header[6] << 8) | header[7];
        if (pngWidth > 2048 || pngHeight > 2048)
            return 0;
    }

    FILE* file = std::fopen((folder->path() + name).c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data + 5, 1, size - 5, file);
    std::fclose(file);

    gameplay::HeightField* field = data[0] % 3 == 0 ? gameplay::HeightField::createFromImage(name, -5.0f, 20.0f)
                                                    : gameplay::HeightField::createFromRAW(name, width, height, -5.0f,
                                                                                           20.0f);
    if (!field)
        return 0;
    volatile float sum = 0.0f;
    const float columns = static_cast<float>(field->getColumnCount());
    const float rows = static_cast<float>(field->getRowCount());
    for (float column = -1.0f; column <= columns + 1.0f; column += 0.75f)
        sum = sum + field->getHeight(column, rows * 0.5f) + field->getHeight(columns * 0.5f, column);
    field->release();
    return 0;
}
