#include "RandomSceneCheck.h"
#include "TempDir.h"
#include "WalkedSceneLoad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

// Random bundles and scene files over them (RandomScenePair), each loaded
// twice and walked (RandomSceneCheck). A fixed set of seeds runs here;
// scripts/random-scenes.sh runs as many as one wants and shrinks a failing
// pair, which then becomes a row of SceneFileTest.

using gameplay::test::RandomSceneCheck;
using gameplay::test::RandomScenePair;

namespace
{

using Record = gameplay::BundleWriter::Node;
using Transforms = std::vector<std::pair<std::string, std::string>>;

Record record(const std::string& id, std::vector<Record> children = {}, std::vector<float> matrix = {})
{
    Record node;
    node.id = id;
    node.children = std::move(children);
    std::copy(matrix.begin(), matrix.end(), node.transform);
    return node;
}

RandomScenePair::Entry entry(const std::string& id, const std::string& url, Transforms transforms,
                             std::vector<RandomScenePair::Entry> children = {})
{
    RandomScenePair::Entry e;
    e.id = id;
    e.url = url;
    e.transforms = std::move(transforms);
    e.children = std::move(children);
    return e;
}

std::string faultText(const std::vector<RandomSceneCheck::Fault>& faults)
{
    std::string text;
    for (const RandomSceneCheck::Fault& fault : faults)
        text += fault.kind + ": " + fault.text + "\n";
    return text;
}

}

TEST(SceneFileRandomTest, RandomPairsLoadAsAWalkingLoadAndAgainAlike)
{
    for (uint32_t seed = 1; seed <= 300; ++seed)
    {
        const RandomSceneCheck::SeedNote note(seed);
        bool tooBig = false;
        const RandomScenePair pair = RandomSceneCheck::loadable(seed, &tooBig);
        ASSERT_FALSE(tooBig) << "seed " << seed << " is too big to check";
        const std::vector<RandomSceneCheck::Fault> faults = RandomSceneCheck::check(pair);
        EXPECT_TRUE(faults.empty()) << "seed " << seed << "\n" << faultText(faults) << pair.outline();
    }
}

// Shrunk pairs the check once refused while the loads were right.
TEST(SceneFileRandomTest, ShrunkPairsTheCheckOnceRefusedPass)
{
    struct Row
    {
        const char* what;
        RandomScenePair pair;
    };
    std::vector<Row> rows;
    {
        // Entries applied again below nodes that had them (as the loader then did) scale one node to 16384 over
        // rotations: a world
        // element near zero beside terms of thousands rounds differently in the engine's float products and in
        // the check's (seed 2200000620; 2600017074, 2600023654 and 2600025193 the same).
        RandomScenePair pair;
        pair.mainPath = "res/main.gpb";
        RandomScenePair::BundleFile main;
        main.path = pair.mainPath;
        main.hasScene = true;
        main.records = {
            record("a", {record("b1")}, {1, 0, 0, 0, 0, 0.5f, 0.866025f, 0, 0, -0.866025f, 0.5f, 0, 1, 1, 0, 1})};
        main.scene = {record("b1")};
        RandomScenePair::BundleFile other;
        other.path = "res/b2.gpb";
        other.records = {record("b1", {record("c1"), record("a")}),
                         record("b2"),
                         record("b"),
                         record("c1", {record("c", {},
                                              {2, 0, 0, 0, 0, -1, 1.73205f, 0, 0, -1.73205f, -1, 0, 1, -1, -2, 1})}),
                         record("b2", {record("b")}),
                         record("b"),
                         record("b2")};
        pair.bundles = {main, other};
        pair.entries = {
            entry("b", "res/b2.gpb#b*", {{"scale", "2, 2, 2"}},
                  {entry("e1", "", {{"rotate", "0, 0, 1, 270"}},
                         {entry("b1", "", {{"scale", "2, 2, 2"}, {"scale", "2, 2, 2"}})})}),
            entry("b", "res/b2.gpb#c*", {}, {entry("b1", "res/main.gpb#a", {{"rotate", "0, 0, 1, 30"}})}),
        };
        rows.push_back({"world matrices of large nested scales", pair});
    }
    {
        // b2's skin names the joint b1, whose skin names ab, the joint whose record takes b1 in: nothing holds ab
        // once the first url is loaded. The second url moves b1 out of it, and its skin then holds ab; the loader
        // keeps the records it read for skins to its end, the check let go of them after each url and emptied
        // b1's skin (seed 3500006094).
        auto skinned = [](const std::string& id, bool joint, const std::string& to, std::vector<Record> children) {
            Record node = record(id, std::move(children));
            node.type = joint ? gameplay::BundleWriter::JOINT : gameplay::BundleWriter::PLAIN_NODE;
            if (to.empty())
                return node;
            node.model.mesh = RandomScenePair::MESH_ID;
            node.model.skinned = true;
            node.model.skin.joints = {"#" + to};
            return node;
        };
        RandomScenePair pair;
        RandomScenePair::BundleFile first;
        first.path = "res/b1.gpb";
        first.hasScene = true;
        first.records = {record("a2", {record("b1")})};
        RandomScenePair::BundleFile second;
        second.path = "res/b2.gpb";
        second.records = {skinned("b2", false, "b1", {}), skinned("b1", true, "ab", {}),
                          skinned("ab", true, "", {record("b1")})};
        pair.bundles = {first, second};
        pair.entries = {entry("a1", "res/b2.gpb#b2", {}), entry("b", "res/b1.gpb#a2", {})};
        rows.push_back({"a later url moves a skinned joint out of the skeleton its skin names", pair});
    }
    {
        // Scales whose product is past the float range: the engine's world matrix holds infinities where the
        // check's doubles do not (seed 3800040868, whose entries were then applied again below nodes that had
        // them, scaling one node 2^128 times).
        RandomScenePair pair;
        pair.entries = {entry("a", "", {{"scale", "1e20, 1e20, 1e20"}}, {entry("b", "", {{"scale", "1e20, 1e20, 1e20"}})})};
        rows.push_back({"world matrices past the float range", pair});
    }
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        const std::vector<RandomSceneCheck::Fault> faults = RandomSceneCheck::check(row.pair);
        EXPECT_TRUE(faults.empty()) << faultText(faults) << row.pair.outline();
    }
}

// The walked load gives up at its budget, not a node later, and says so; a pair that gives up is no fault.
TEST(SceneFileRandomTest, TheWalkedLoadStopsAtItsBudget)
{
    const RandomScenePair pair = RandomSceneCheck::loadable(7);
    gameplay::test::TempDir folder;
    pair.write(folder);
    uint64_t needed = 0;
    {
        const gameplay::test::WalkedSceneLoad walked(pair);
        ASSERT_NE(walked.scene(), nullptr) << walked.rejection().reason;
        needed = walked.visited();
    }
    ASSERT_GT(needed, 0u);
    struct Row
    {
        uint64_t budget;
        bool loads;
    } rows[] = {{0, false}, {needed - 1, false}, {needed, true}};
    for (const Row& row : rows)
    {
        const gameplay::test::WalkedSceneLoad walked(pair, row.budget);
        EXPECT_EQ(walked.scene() != nullptr, row.loads) << row.budget;
        EXPECT_EQ(walked.rejection().tooBig, !row.loads) << row.budget;
        EXPECT_LE(walked.visited(), row.budget + 1) << row.budget;
    }

    bool tooBig = true;
    RandomSceneCheck::loadable(pair, &tooBig);
    EXPECT_FALSE(tooBig);
    EXPECT_FALSE(RandomSceneCheck::tooBig({}));
    EXPECT_TRUE(RandomSceneCheck::tooBig({{RandomSceneCheck::TOO_BIG, "walks"}}));
}
