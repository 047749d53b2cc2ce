// Loading a text scene file of 64,000 empty top-level nodes (about 1.8 MB)
// with Scene::load, against reading the same file into properties alone. Each
// node entry looks its id up in an index kept for the load, not by a walk of
// the scene made so far, so the load follows the file's size. Beside it, the
// same load as the first of a fresh process.

#include "core/Properties.h"
#include "scene/Scene.h"

#include "FirstLoad.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

using namespace gameplay;

namespace
{

struct ManyNodesFile
{
    ManyNodesFile()
    {
        std::ofstream out(path, std::ios::binary);
        out << "scene big\n{\n";
        for (int i = 0; i < 64000; ++i)
            out << "node n" << i << "\n{\n}\n";
        out << "}\n";
    }
    ~ManyNodesFile() { std::remove(path.c_str()); }

    std::string path =
        (std::filesystem::temp_directory_path() / ("scene-bench-" + std::to_string(getpid()) + ".scene")).string();
};

const ManyNodesFile& manyNodesFile()
{
    static const ManyNodesFile file;
    return file;
}

void BM_LoadSceneFileOfManyNodes(benchmark::State& state)
{
    const ManyNodesFile& file = manyNodesFile();
    for (auto _ : state)
    {
        Scene* scene = Scene::load(file.path.c_str());
        if (!scene || scene->getNodeCount() != 64000)
        {
            state.SkipWithError("the scene did not load");
            return;
        }
        scene->release();
    }
}
BENCHMARK(BM_LoadSceneFileOfManyNodes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The load as a game makes it, once in a process: the CPU time of the load
// alone, the process's start left out.
void BM_FirstLoadSceneFileOfManyNodes(benchmark::State& state)
{
    bench::runFirstLoads(state, "scene " + manyNodesFile().path);
}
BENCHMARK(BM_FirstLoadSceneFileOfManyNodes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The reference: the property reader alone over the same file.
void BM_ReadSceneFileProperties(benchmark::State& state)
{
    const ManyNodesFile& file = manyNodesFile();
    for (auto _ : state)
    {
        std::unique_ptr<Properties> properties(Properties::create(file.path.c_str()));
        if (!properties)
        {
            state.SkipWithError("the file did not read");
            return;
        }
        benchmark::DoNotOptimize(properties.get());
    }
}
BENCHMARK(BM_ReadSceneFileProperties)->Unit(benchmark::kMillisecond)->UseRealTime();

}
