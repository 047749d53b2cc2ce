#ifndef GAMEPLAY_TEST_SCENEIDS_H_
#define GAMEPLAY_TEST_SCENEIDS_H_

#include "scene/AbandonedNodes.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include <string>
#include <unordered_set>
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

/**
 * What the walks through a scene meet, skeletons included: how many nodes
 * findNodes("") names and how many calls a visit makes, and how many
 * different nodes each meets.
 */
struct SceneWalks
{
    size_t found = 0;
    size_t foundNodes = 0;
    size_t visited = 0;
    size_t visitedNodes = 0;
};

inline SceneWalks walkScene(Scene* scene)
{
    SceneWalks walks;
    std::vector<Node*> found;
    walks.found = scene->findNodes("", found, true, false);
    walks.foundNodes = std::unordered_set<Node*>(found.begin(), found.end()).size();
    struct Visitor
    {
        std::vector<Node*> met;
        bool visit(Node* node)
        {
            met.push_back(node);
            return true;
        }
    } visitor;
    scene->visit(&visitor, &Visitor::visit);
    walks.visited = visitor.met.size();
    walks.visitedNodes = std::unordered_set<Node*>(visitor.met.begin(), visitor.met.end()).size();
    return walks;
}

/**
 * Has every node top holds (AbandonedNodes::reach, top too) let go of its
 * model: skins whose skeletons hold each other's models keep each other's
 * trees alive until then.
 */
inline void releaseModels(Node* top)
{
    AbandonedNodes::releaseModels(AbandonedNodes::reach({top}));
}

/** The same for every node scene holds. */
inline void releaseModels(Scene* scene)
{
    std::vector<Node*> tops;
    for (Node* node = scene->getFirstNode(); node; node = node->getNextSibling())
        tops.push_back(node);
    AbandonedNodes::releaseModels(AbandonedNodes::reach(std::move(tops)));
}

/**
 * Releases the caller's scene as a game does, without letting go of any
 * model first, and gives the ids of the nodes it held (AbandonedNodes::reach
 * of its top-level nodes, skeletons through skins too) that outlive it.
 */
inline std::vector<std::string> releaseScene(Scene* scene)
{
    std::vector<Node*> tops;
    for (Node* node = scene->getFirstNode(); node; node = node->getNextSibling())
        tops.push_back(node);
    const std::vector<Node*> held = AbandonedNodes::reach(std::move(tops));
    std::vector<char> gone(held.size(), 0);
    for (size_t i = 0; i < held.size(); ++i)
        held[i]->setUserObject(&gone[i], [](void* flag) { *static_cast<char*>(flag) = 1; });
    scene->release();
    std::vector<std::string> left;
    for (size_t i = 0; i < held.size(); ++i)
    {
        if (gone[i])
            continue;
        left.push_back(held[i]->getId());
        held[i]->setUserObject(nullptr);
    }
    return left;
}

}
}

#endif
