// Feeds arbitrary bytes to the DDS reader (compressed and 24- or 32-bit RGB data).
#include "TextureFileFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    gameplay::fuzz::readTextureFile(data, size, &gameplay::TextureFile::createCompressedDDS);
    return 0;
}
