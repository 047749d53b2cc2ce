// Feeds arbitrary bytes to the PVR reader (both header versions).
#include "TextureFileFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    gameplay::fuzz::readTextureFile(data, size, &gameplay::TextureFile::createCompressedPVRTC);
    return 0;
}
