#ifndef GAMEPLAY_TEST_SCENELOADERACCESS_H_
#define GAMEPLAY_TEST_SCENELOADERACCESS_H_

#include "scene/Bundle.h"
#include "scene/NodeIndex.h"
#include "scene/SceneLoader.h"

#include <cstdint>

namespace gameplay
{

// Loads a scene file with a loader of its own, and tells the work of its scene's index, and the nodes the
// walks of all its indexes met.
struct SceneLoaderAccess
{
    static Scene* load(const char* url, uint64_t* walks, uint64_t* places, uint64_t* walkedNodes = nullptr)
    {
        SceneLoader loader;
        Scene* scene = loader.loadInternal(url);
        *walks = loader._sceneWalks;
        *places = loader._scenePlaces;
        if (walkedNodes)
            *walkedNodes = loader._walkedNodes;
        return scene;
    }

    // Bundle::loadNode(id, scene), but the records the load reads for skins and the node does not reach go to
    // unreached, as a scene load's do, instead of going once the call's index is gone.
    static Node* loadNode(Bundle* bundle, const char* id, Scene* scene, UnreachedRecords* unreached)
    {
        NodeIndex index(scene);
        return bundle->loadNodeWithIndex(id, &index, nullptr, nullptr, unreached);
    }
};

}

#endif
