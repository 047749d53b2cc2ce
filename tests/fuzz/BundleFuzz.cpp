// Feeds arbitrary bytes to the bundle reader from memory: header, reference
// table, every font record and every mesh record it names.
//
// There is no GL context here. A font record that reads cleanly reaches
// Texture::create, whose size check against GL's (absent, so zero) maximum
// refuses every texture that has texels; the resource path points nowhere,
// so a font over an empty texture fails at its effect before any shader is
// compiled.
#include "scene/Bundle.h"
#include "core/FileSystem.h"
#include "graphics/Font.h"
#include "FuzzLog.h"
#include "core/MemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace gameplay
{

// Mesh records are read through the reader's internal entry: the public one opens files by path.
struct BundleAccess
{
    static void readMeshes(Bundle* bundle)
    {
        for (const Bundle::Reference& ref : bundle->_references)
        {
            if (ref.type != Bundle::MESH || !bundle->seekTo(ref.id.c_str(), Bundle::MESH))
                continue;
            delete bundle->readMeshData();
        }
    }
};

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gameplay::fuzz::silenceLog();
    gameplay::FileSystem::setResourcePath("/nonexistent-bundle-fuzz/");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using gameplay::Bundle;
    Bundle* bundle = Bundle::create(gameplay::MemoryStream::create(data, size), "fuzz.gpb");
    if (!bundle)
        return 0;
    for (unsigned int i = 0; i < bundle->getObjectCount(); ++i)
    {
        const char* id = bundle->getObjectId(i);
        bundle->contains(id);
        gameplay::Font* font = bundle->loadFont(id);
        if (font)
            font->release();
    }
    gameplay::BundleAccess::readMeshes(bundle);
    bundle->getObjectId(bundle->getObjectCount());
    bundle->release();
    return 0;
}
