#ifndef GAMEPLAY_TEST_SCENETREEREPORT_H_
#define GAMEPLAY_TEST_SCENETREEREPORT_H_

#include <string>
#include <vector>

namespace gameplay
{

class Scene;

namespace test
{

/**
 * A loaded scene written out and checked: its tree (the top-level nodes and
 * everything below them, then each skeleton that a skin leads to outside
 * it), one line a node, numbered in the order met: id, type, transform,
 * tags, camera (and whether it is the scene's active one), model and skin
 * (joints by number), animations and their clips. Two loads of the same
 * files must give the same text.
 *
 * faults lists what is wrong with the tree: a node met twice, or whose
 * parent or sibling links disagree, a count of children or top-level nodes
 * that is not the count walked, and a world matrix other than the product
 * of the local matrices up the tree, by more than float products round.
 */
struct SceneTreeReport
{
    std::string text;
    std::vector<std::string> faults;
};

/** The report of scene; tags and animations are asked for by these names (nodes cannot list them). */
SceneTreeReport reportSceneTree(Scene* scene, const std::vector<std::string>& tagNames,
                                const std::vector<std::string>& animationIds);

/**
 * Faults where the answers of a NodeIndex made over the scene are not a
 * walk's: find of each id of the scene's nodes (and of one no node has)
 * against Scene::findNode, findAll of prefixes against findNodes (each node
 * once), findBelow against Node::findNode where the index can tell.
 */
std::vector<std::string> indexFaults(Scene* scene);

/** The first line where two texts differ, both versions, for a report. */
std::string firstDifference(const std::string& expected, const std::string& actual);

}
}

#endif
