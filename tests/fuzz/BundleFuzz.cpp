// Feeds arbitrary bytes to the bundle reader from memory: header, reference
// table, and every record the references name: fonts, meshes, scenes and
// nodes (read alone and into the scene read before them), with the
// animations objects both loads read.
//
// There is no GL context here. A font record that reads cleanly reaches
// Texture::create, whose size check against GL's (absent, so zero) maximum
// refuses every texture that has texels; the resource path points nowhere,
// so a font over an empty texture fails at its effect before any shader is
// compiled, and models find no material file. Meshes are made all the same:
// their GL calls go to libglvnd's no-op entry points.
#include "scene/Bundle.h"
#include "core/FileSystem.h"
#include "graphics/Font.h"
#include "graphics/Mesh.h"
#include "FuzzLog.h"
#include "core/MemoryStream.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gameplay
{

// Mesh records are read through the reader's internal entry too: the public one opens files by path.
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

    // The ids of the first references of a type: a table of thousands would make one input take minutes.
    static std::vector<std::string> ids(Bundle* bundle, unsigned int type)
    {
        std::vector<std::string> found;
        for (const Bundle::Reference& ref : bundle->_references)
        {
            if (ref.type == type && found.size() < 32)
                found.push_back(ref.id);
        }
        return found;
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
    using gameplay::BundleAccess;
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
    BundleAccess::readMeshes(bundle);
    bundle->getObjectId(bundle->getObjectCount());

    for (const std::string& id : BundleAccess::ids(bundle, Bundle::MESH))
    {
        if (gameplay::Mesh* mesh = bundle->loadMesh(id.c_str()))
            mesh->release();
    }
    gameplay::Scene* scene = bundle->loadScene();
    for (const std::string& id : BundleAccess::ids(bundle, Bundle::SCENE))
    {
        if (gameplay::Scene* other = bundle->loadScene(id.c_str()))
            other->release();
    }
    for (const std::string& id : BundleAccess::ids(bundle, Bundle::NODE))
    {
        if (gameplay::Node* node = bundle->loadNode(id.c_str()))
            node->release();
        // Into the scene: child records naming its nodes move them.
        if (scene)
        {
            if (gameplay::Node* node = bundle->loadNode(id.c_str(), scene))
            {
                if (!node->getParent() && node->getScene() != scene)
                    scene->addNode(node);
                node->release();
            }
        }
    }
    if (scene)
        scene->release();
    bundle->release();
    return 0;
}
