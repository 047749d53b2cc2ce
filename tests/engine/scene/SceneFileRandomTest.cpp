#include "RandomSceneCheck.h"

#include <gtest/gtest.h>

// Random bundles and scene files over them (RandomScenePair), each loaded
// twice and walked (RandomSceneCheck). A fixed set of seeds runs here;
// scripts/random-scenes.sh runs as many as one wants and shrinks a failing
// pair, which then becomes a row of SceneFileTest.

using gameplay::test::RandomSceneCheck;
using gameplay::test::RandomScenePair;

TEST(SceneFileRandomTest, RandomPairsLoadAsAWalkingLoadAndAgainAlike)
{
    for (uint32_t seed = 1; seed <= 300; ++seed)
    {
        const RandomSceneCheck::SeedNote note(seed);
        const RandomScenePair pair = RandomSceneCheck::loadable(seed);
        const std::vector<RandomSceneCheck::Fault> faults = RandomSceneCheck::check(pair);
        std::string text;
        for (const RandomSceneCheck::Fault& fault : faults)
            text += fault.kind + ": " + fault.text + "\n";
        EXPECT_TRUE(faults.empty()) << "seed " << seed << "\n" << text << pair.outline();
    }
}
