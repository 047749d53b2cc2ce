// Loading a generated 20 MB mesh bundle (a ground grid of 312 by 312 cells:
// 389,376 vertices of position, normal, colour and texture coordinates, and
// 584,064 32-bit indices) through Bundle::create and loadMesh, up to its
// vertex and index buffers on an off-screen context of Mesa's software
// renderer, beside the reader alone (readMeshData) and a bulk fread of the
// same file into a new buffer. The goal is within twice the bulk read: one
// read per array, never per element.

#include "graphics/Mesh.h"
#include "scene/Bundle.h"

#include "BundleWriter.h"
#include "GLContext.h"
#include "Shapes.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

using namespace gameplay;

namespace
{

// The bundle, written once into a temporary file that goes when the process ends.
struct MeshBundle
{
    MeshBundle()
    {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        gl.reset(new test::GLContext(16, 16));
        char name[] = "/tmp/gameplay-mesh-bench-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0)
            return;
        close(fd);
        BundleWriter writer;
        const models::Color green(0.3f, 0.6f, 0.3f);
        writer.addMesh("ground", models::groundGrid(312, 312, 312, 312, green, green).toRecord());
        if (!writer.save(name))
            return;
        path = name;
        size = static_cast<int64_t>(writer.bytes().size());
    }

    ~MeshBundle()
    {
        if (!path.empty())
            std::remove(path.c_str());
    }

    bool ready() const { return gl && gl->isValid() && !path.empty(); }

    std::unique_ptr<test::GLContext> gl;
    std::string path;
    int64_t size = 0;
};

MeshBundle& meshBundle()
{
    static MeshBundle bundle;
    return bundle;
}

void BM_LoadMeshBundle(benchmark::State& state)
{
    MeshBundle& file = meshBundle();
    if (!file.ready())
    {
        state.SkipWithError("no GL context or no bundle file");
        return;
    }
    for (auto _ : state)
    {
        Bundle* bundle = Bundle::create(file.path.c_str());
        Mesh* mesh = bundle ? bundle->loadMesh("ground") : nullptr;
        if (!mesh)
        {
            state.SkipWithError("the mesh did not load");
            if (bundle)
                bundle->release();
            return;
        }
        benchmark::DoNotOptimize(mesh->getVertexBuffer());
        mesh->release();
        bundle->release();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * file.size);
}
BENCHMARK(BM_LoadMeshBundle)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reader alone, without the upload into GL buffers: readMeshData by url.
void BM_ReadMeshBundleData(benchmark::State& state)
{
    MeshBundle& file = meshBundle();
    if (!file.ready())
    {
        state.SkipWithError("no GL context or no bundle file");
        return;
    }
    const std::string url = file.path + "#ground";
    for (auto _ : state)
    {
        std::unique_ptr<Bundle::MeshData> data(Bundle::readMeshData(url.c_str()));
        if (!data)
        {
            state.SkipWithError("the mesh data did not load");
            return;
        }
        benchmark::DoNotOptimize(data->vertexData);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * file.size);
}
BENCHMARK(BM_ReadMeshBundleData)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FreadMeshBundle(benchmark::State& state)
{
    MeshBundle& file = meshBundle();
    if (!file.ready())
    {
        state.SkipWithError("no GL context or no bundle file");
        return;
    }
    for (auto _ : state)
    {
        FILE* f = std::fopen(file.path.c_str(), "rb");
        std::fseek(f, 0, SEEK_END);
        const long size = std::ftell(f);
        std::fseek(f, 0, SEEK_SET);
        std::unique_ptr<unsigned char[]> bytes(new unsigned char[static_cast<size_t>(size)]);
        const size_t read = std::fread(bytes.get(), 1, static_cast<size_t>(size), f);
        std::fclose(f);
        benchmark::DoNotOptimize(bytes.get());
        if (read != static_cast<size_t>(size))
        {
            state.SkipWithError("short read");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * file.size);
}
BENCHMARK(BM_FreadMeshBundle)->Unit(benchmark::kMillisecond)->UseRealTime();

}
