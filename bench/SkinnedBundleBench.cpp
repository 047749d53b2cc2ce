// Loading a bundle of many skins over one large tree of joints (the hostile
// bundle of tests/support/HostileBundles.h): 20,101 joints nested in one node
// record and 5,000 models whose skins name eight of them each, about 5.7 MB,
// read from memory into a scene with loadScene on Mesa's software renderer.
// Beside it, the same bundle with models that have no skins (the reader
// without joint binding) and a copy of its bytes. The goal is under a second,
// within a few times the load without skins: joints are looked up in an index
// built once per load, never by a walk of the tree per joint. Then a bundle
// of many top-level nodes with a child each, and one of a single node with
// all the others as its children, against as many nodes without children.
// The skinned bundle's load is also timed as the first of a fresh process,
// read from a file.

#include "core/MemoryStream.h"
#include "scene/Bundle.h"
#include "scene/Scene.h"

#include "FirstLoad.h"
#include "GLBenchWorld.h"
#include "HostileBundles.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

using namespace gameplay;

namespace
{

const unsigned int BRANCHES = 100;
const unsigned int LEAVES = 200;
const unsigned int SKINS = 5000;
const unsigned int JOINTS = 8;

// The two bundles, written once.
struct SkinnedTree
{
    SkinnedTree()
        : skinned(test::skinnedTreeBundle(BRANCHES, LEAVES, SKINS, JOINTS)),
          plain(test::skinnedTreeBundle(BRANCHES, LEAVES, SKINS, JOINTS, false))
    {
    }

    bool ready() const { return bench::startGL(); }

    std::string skinned;
    std::string plain;
};

void loadScene(benchmark::State& state, const std::string& bytes)
{
    for (auto _ : state)
    {
        Bundle* bundle = Bundle::create(MemoryStream::create(bytes.data(), bytes.size()), "skins.gpb");
        Scene* scene = bundle ? bundle->loadScene() : nullptr;
        if (bundle)
            bundle->release();
        if (!scene)
        {
            state.SkipWithError("the scene did not load");
            return;
        }
        scene->release();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}

void BM_LoadManySkinsOverALargeTree(benchmark::State& state)
{
    if (SkinnedTree* tree = bench::readyWorld<SkinnedTree>(state, "no GL context"))
        loadScene(state, tree->skinned);
}
BENCHMARK(BM_LoadManySkinsOverALargeTree)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: the same tree and models, no skins to bind.
void BM_LoadTheTreeAndModelsWithoutSkins(benchmark::State& state)
{
    if (SkinnedTree* tree = bench::readyWorld<SkinnedTree>(state, "no GL context"))
        loadScene(state, tree->plain);
}
BENCHMARK(BM_LoadTheTreeAndModelsWithoutSkins)->Unit(benchmark::kMillisecond)->UseRealTime();

// The skinned bundle in a file, for a load by path in a fresh process.
struct SkinnedTreeFile
{
    SkinnedTreeFile()
    {
        std::ofstream out(path, std::ios::binary);
        const std::string bytes = test::skinnedTreeBundle(BRANCHES, LEAVES, SKINS, JOINTS);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    ~SkinnedTreeFile() { std::remove(path.c_str()); }

    std::string path =
        (std::filesystem::temp_directory_path() / ("skins-bench-" + std::to_string(getpid()) + ".gpb")).string();
};

// loadScene of the skinned bundle as the first load of a process (FirstLoad.h), on the same GL context.
void BM_FirstLoadManySkinsOverALargeTree(benchmark::State& state)
{
    static const SkinnedTreeFile file;
    bench::runFirstLoads(state, "scene " + file.path);
}
BENCHMARK(BM_FirstLoadManySkinsOverALargeTree)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// 25,000 top-level nodes with a child each (about 4.9 MB): every child record
// is looked up among the nodes read before it, in an index kept for the load.
// Beside it, 50,000 top-level nodes without children (no lookups), and one
// node whose record holds the other 49,999: children are appended, and their
// parent told of them, at a cost that does not grow with the children before.
struct ManyParents
{
    std::string parents = test::manyParentsBundle(25000, 1);
    std::string flat = test::manyParentsBundle(50000, 0);
    std::string oneParent = test::manyParentsBundle(1, 49999);
};

const ManyParents& manyParents()
{
    static const ManyParents bundles;
    return bundles;
}

void BM_LoadManyParentsWithAChildEach(benchmark::State& state)
{
    loadScene(state, manyParents().parents);
}
BENCHMARK(BM_LoadManyParentsWithAChildEach)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadAsManyNodesAtTheTopLevel(benchmark::State& state)
{
    loadScene(state, manyParents().flat);
}
BENCHMARK(BM_LoadAsManyNodesAtTheTopLevel)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadOneParentOfManyChildren(benchmark::State& state)
{
    loadScene(state, manyParents().oneParent);
}
BENCHMARK(BM_LoadOneParentOfManyChildren)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyManySkinsBundleBytes(benchmark::State& state)
{
    SkinnedTree* tree = bench::readyWorld<SkinnedTree>(state, "no GL context");
    if (!tree)
        return;
    for (auto _ : state)
    {
        std::unique_ptr<char[]> copy(new char[tree->skinned.size()]);
        std::memcpy(copy.get(), tree->skinned.data(), tree->skinned.size());
        benchmark::DoNotOptimize(copy.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(tree->skinned.size()));
}
BENCHMARK(BM_CopyManySkinsBundleBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

}
