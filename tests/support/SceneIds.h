#ifndef GAMEPLAY_TEST_SCENEIDS_H_
#define GAMEPLAY_TEST_SCENEIDS_H_

#include "scene/Node.h"
#include "scene/Scene.h"

#include <string>
#include <vector>

namespace gameplay
{
namespace test
{

/** The ids of a scene's top-level nodes, in order. */
inline std::vector<std::string> topLevelIds(const Scene* scene)
{
    std::vector<std::string> ids;
    for (Node* node = scene->getFirstNode(); node; node = node->getNextSibling())
        ids.push_back(node->getId());
    return ids;
}

}
}

#endif
