#ifndef GAMEPLAY_TEST_RANDOMSCENECHECK_H_
#define GAMEPLAY_TEST_RANDOMSCENECHECK_H_

#include "RandomScenePair.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gameplay
{
namespace test
{

/**
 * The check of a random scene pair: written to a folder of its own and
 * loaded by Scene::load twice, the loads must give the same tree as each
 * other and as the walked load (WalkedSceneLoad), log nothing, keep every
 * node an entry stood for in the scene, and leave a tree whose links,
 * counts and world matrices hold, over which a NodeIndex answers as
 * findNode and findNodes do (SceneTreeReport.h). Memory faults are the
 * sanitizers' to find.
 */
class RandomSceneCheck
{
public:
    /** One fault: its kind (what a shrunk pair must still show) and what was seen. */
    struct Fault
    {
        std::string kind;
        std::string text;
    };

    /** The kind of the one fault of a pair too big for the walked load: it is neither passed nor failed. */
    static const char* const TOO_BIG;

    /**
     * The pair with what made the walked load refuse it taken out (an
     * entry's url that finds nothing, an animation of a missing target),
     * until it loads; a main scene that does not load is left for check()
     * to report. Loads in a folder of its own. The walked loads share one
     * budget (WalkedSceneLoad::NODE_BUDGET): when they run out of it, the
     * pair is returned as it is and tooBig (when given) is set.
     */
    static RandomScenePair loadable(RandomScenePair pair, bool* tooBig = nullptr);

    /** The loadable pair of the seed. */
    static RandomScenePair loadable(uint32_t seed, bool* tooBig = nullptr);

    /**
     * The faults of a loadable pair; empty when it passes, and the one fault
     * of kind TOO_BIG when the walked load runs out of its budget. With
     * trees, the reports of the walked load and of the first load are
     * written there.
     */
    static std::vector<Fault> check(const RandomScenePair& pair, std::string* trees = nullptr);

    /** Whether faults say the pair was too big to check. */
    static bool tooBig(const std::vector<Fault>& faults);

    /**
     * While it lives, a sanitizer's report that ends the process is
     * followed by a line naming the seed, so that a run of many seeds says
     * which one to shrink.
     */
    class SeedNote
    {
    public:
        explicit SeedNote(uint32_t seed);
        ~SeedNote();

        SeedNote(const SeedNote&) = delete;
        SeedNote& operator=(const SeedNote&) = delete;
    };
};

}
}

#endif
