#ifndef GAMEPLAY_TEST_SCENELOADERACCESS_H_
#define GAMEPLAY_TEST_SCENELOADERACCESS_H_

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
};

}

#endif
