#ifndef GAMEPLAY_BENCH_KEPTWORLD_H_
#define GAMEPLAY_BENCH_KEPTWORLD_H_

// Google Benchmark calls a benchmark's function several times in its first
// repetition (one iteration, then more, until the run is long enough) and
// once in each later one, and reports the iterations of the last call. A
// world built inside the function is built again at every call: callgrind
// counts each build into the function, and the process pays for it. A kept
// world is built by the first call that asks for it and kept while the calls
// ask for it; asking for a world of another type frees it first, so the
// objects of one benchmark (bodies in the game's physics world, agents,
// playing clips) never weigh on another's.
#include <benchmark/benchmark.h>

namespace gameplay
{
namespace bench
{

class KeptWorld
{
public:
    virtual ~KeptWorld() = default;
};

template <class World>
class KeptWorldOf : public KeptWorld
{
public:
    World world;
};

// Left to the end of the process: static destructors of the engine's caches
// may have run before this one would.
inline KeptWorld*& keptWorldSlot()
{
    static KeptWorld* kept = nullptr;
    return kept;
}

/**
 * The world of type World, built when the world kept so far is of another
 * type (which is freed first); null, with the benchmark skipped with
 * missing, when World::ready() says it is not what the benchmark needs.
 */
template <class World>
World* keptWorld(benchmark::State& state, const char* missing)
{
    KeptWorld*& slot = keptWorldSlot();
    KeptWorldOf<World>* kept = dynamic_cast<KeptWorldOf<World>*>(slot);
    if (!kept)
    {
        delete slot;
        slot = nullptr;
        kept = new KeptWorldOf<World>();
        slot = kept;
    }
    if (kept->world.ready())
        return &kept->world;
    state.SkipWithError(missing);
    return nullptr;
}

}
}

#endif
