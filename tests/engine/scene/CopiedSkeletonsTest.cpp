/*
 * Compares CopiedSkeletons::find with Node::findNode over a table of small rigs. A row builds
 * trees of named nodes, joins them by skins and lists the roots to search from. The loop at the
 * end makes one CopiedSkeletons for all the roots of a row, then asks it for the id of every node
 * in the rig below every root. Results are compared as pointers, so another node with the same id
 * counts as a wrong answer.
 */
#include "scene/CopiedSkeletons.h"

#include "scene/Node.h"
#include "scene/Scene.h"

#include "SkinFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The joints of the skins a clone copied are looked up as findNode below
// each copied root finds them, whatever the skeletons the roots lead to:
// chains of them, skeletons that lead a search back to where it came from,
// ids met in several trees, roots below a parent.

using gameplay::CopiedSkeletons;
using gameplay::Node;
using gameplay::test::NamedRig;

TEST(CopiedSkeletonsTest, EveryAnswerIsWhatFindNodeFindsBelowTheRoot)
{
    struct Row
    {
        const char* name;
        void (*build)(NamedRig& t);
        // Keys into the rig's nodes, not ids: several rows give a node an id that differs from its
        // key.
        std::vector<std::string> roots;
    };
    const Row rows[] = {
        {"a chain of skeletons, each holding the models skinned to the next",
         [](NamedRig& t) {
             for (const char* level : {"0", "1", "2", "3"})
             {
                 const std::string s = std::string("s") + level;
                 t.add(s, "", true);
                 t.add(std::string("a") + level, s);
                 t.add(std::string("b") + level, s);
             }
             for (const char* level : {"0", "1", "2"})
             {
                 // The sum is an int, so it is cast back to a character: level "0" gives "s1". The
                 // loop stops at level 2 because s3 has no next skeleton. With two skins per
                 // level, s3 can be reached from s0 in 2 * 2 * 2 = 8 ways.
                 const std::string next = std::string("s") + char(level[0] + 1);
                 t.skin(std::string("a") + level, {next});
                 t.skin(std::string("b") + level, {next});
             }
         },
         {"s0", "s1", "s2", "s3"}},
        {"a deeper skeleton holding a node of an earlier root's id, and one of an id of its own tree",
         [](NamedRig& t) {
             t.add("s0", "", true);
             t.add("a0", "s0");
             t.add("k", "a0", false, "x");
             t.add("s1", "", true);
             t.add("a1", "s1");
             t.add("k1", "s1", false, "s0");
             t.add("s2", "", true);
             // The id "x" is also held by k in the first tree, so the answer for it depends on the
             // root: below s1 it can be reached only through the skin on a1.
             t.add("k2", "s2", false, "x");
             t.skin("a0", {"s1"});
             t.skin("a1", {"s2"});
         },
         {"s0", "s1", "s2"}},
        {"two skeletons holding each other's models: each search comes back to its own root",
         [](NamedRig& t) {
             t.add("A", "", true);
             t.add("mA", "A");
             t.add("B", "", true);
             t.add("mB", "B");
             // Shares its id with root A, so a search from A for "A" has a candidate inside B as
             // well as the root it returns to.
             t.add("kB", "B", false, "A");
             t.skin("mA", {"B"});
             t.skin("mB", {"A"});
         },
         {"A", "B"}},
        {"a skeleton leading to two that hold each other's models: their searches meet their own roots",
         [](NamedRig& t) {
             t.add("C", "", true);
             t.add("mC", "C");
             t.add("A", "", true);
             t.add("mA", "A");
             t.add("B", "", true);
             t.add("mB", "B");
             // C stands outside the loop of A and B, so a search from C circles back to A, not to
             // the root it began at.
             t.skin("mC", {"A"});
             t.skin("mA", {"B"});
             t.skin("mB", {"A"});
         },
         {"C", "A", "B"}},
        {"a root below a parent, whose tree a skeleton its search enters leads back to",
         [](NamedRig& t) {
             t.add("T", "", true);
             t.add("R", "T", true);
             t.add("m", "R");
             t.add("S", "", true);
             t.add("mS", "S");
             t.skin("m", {"S"});
             // Closes the circle through the parent: R leads to S, S to T, and T holds R as a
             // child.
             t.skin("mS", {"T"});
         },
         {"R", "S"}},
        {"a skin leading into a part of its own tree, which holds the root's id",
         [](NamedRig& t) {
             t.add("R", "", true);
             t.add("m", "R");
             t.add("side", "R");
             t.add("late", "R", false, "k");
             // Taken by the skin at the top of a tree of its own, then hung in the root's tree.
             t.add("j", "", true);
             t.add("k", "j", false, "R");
             t.skin("m", {"j"});
             // Comes after the skin call, so j was still a root when the skin took it. From now on
             // j can be reached twice below R, by way of side and through the skin on m.
             t.nodes.at("side")->addChild(t.nodes.at("j"));
         },
         {"R"}},
        {"an id in the root's own tree and in a skeleton its search enters first",
         [](NamedRig& t) {
             t.add("R", "", true);
             t.add("m", "R");
             t.add("deep", "m", false, "x");
             t.add("S", "", true);
             t.add("y", "S", false, "x");
             t.skin("m", {"S"});
         },
         {"R", "S"}},
        {"two nodes of one id in the root's tree",
         [](NamedRig& t) {
             t.add("R", "", true);
             t.add("p", "R");
             t.add("deep", "p", false, "x");
             // Sits one level higher than deep but is added after its branch, so a depth-first
             // walk and a level-by-level walk would pick different nodes.
             t.add("near", "R", false, "x");
         },
         {"R"}},
        {"roots below a parent, and a tree no root leads to holding their ids",
         [](NamedRig& t) {
             t.add("T", "", false);
             t.add("R", "T", true);
             t.add("m", "R");
             t.add("up", "T", false, "m");
             t.add("S", "", true);
             t.add("kS", "S", false, "m");
             t.add("U", "", true);
             // No skin leads to U, so this node must not be the answer for "R"; likewise "up" lies
             // beside R, not below it.
             t.add("kU", "U", false, "R");
             t.skin("m", {"S"});
         },
         {"R", "S"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        NamedRig t;
        row.build(t);
        std::vector<Node*> roots;
        for (const std::string& name : row.roots)
            roots.push_back(t.nodes.at(name));
        // Shared by all the roots of the row, so what was found for one root must not spoil the
        // answers for the next.
        CopiedSkeletons skeletons(roots);
        // An id no node has: the search has to run through everything it can reach, and must still
        // end where skins form a circle.
        std::vector<std::string> ids = {"none"};
        // Nodes that share an id put it in the list more than once, so a repeated question must
        // get the same answer.
        for (const auto& entry : t.nodes)
            ids.push_back(entry.second->getId());
        for (Node* root : roots)
        {
            for (const std::string& id : ids)
                EXPECT_EQ(skeletons.find(root, id.c_str()), root->findNode(id.c_str()))
                    << "below " << root->getId() << ", id " << id;
        }
    }
}
