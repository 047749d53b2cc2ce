// Property-file reading against the floor of merely splitting the same bytes into lines,
// and the same text read through Properties::create from a file.
#include "core/MemoryStream.h"
#include "core/Properties.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

// About 1 MB of material-like text: comments, variables, nested namespaces, inheritance.
const std::string& propertyText()
{
    static const std::string text = [] {
        std::string out = "// generated\nmaterial base\n{\n    ambient = 0.2,0.2,0.2\n    technique t\n    {\n"
                          "        pass p\n        {\n            depthTest = true\n        }\n    }\n}\n";
        for (int i = 0; out.size() < 1000000; ++i)
        {
            const std::string n = std::to_string(i);
            out += "\n/* material " + n + "\n   generated block */\n";
            out += "material m" + n + (i % 4 == 0 ? " : base" : "") + "\n{\n";
            out += "    ${tint} = 0." + n + ",0.5,0.25\n";
            out += "    diffuse = ${tint}\n    specular = 0.125\n    shininess = " + n + "\n";
            out += "    // texture of this one\n    texture = res/textures/t" + n + ".png\n";
            out += "    technique t\n    {\n        pass p\n        {\n";
            out += "            vertexShader = res/shaders/textured.vert\n";
            out += "            fragmentShader = res/shaders/textured.frag\n";
            out += "            defines = SPECULAR;TEXTURE_REPEAT\n";
            out += "            sampler u_diffuseTexture\n            {\n                path = res/t" + n +
                   ".png\n                mipmap = true\n                wrapS = REPEAT\n            }\n";
            out += "            renderState { }\n";
            out += "        }\n    }\n}\n";
        }
        return out;
    }();
    return text;
}

void BM_PropertiesCreateFromStream(benchmark::State& state)
{
    const std::string& text = propertyText();
    for (auto _ : state)
    {
        std::unique_ptr<gameplay::MemoryStream> stream(gameplay::MemoryStream::create(text.data(), text.size()));
        std::unique_ptr<gameplay::Properties> properties(gameplay::Properties::createFromStream(stream.get()));
        benchmark::DoNotOptimize(properties.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

// The first bytes of the text, cut after a whole material, in a file of its own, written once per
// process (a benchmark's function runs several times); removed at exit.
const std::string& propertyFile(size_t bytes)
{
    static std::map<size_t, std::string> made;
    std::string& path = made[bytes];
    if (!path.empty())
        return path;
    const std::string& text = propertyText();
    size_t end = bytes >= text.size() ? text.size() : text.find("\n}\n", bytes);
    end = end == std::string::npos ? text.size() : std::min(text.size(), end + 3);
    char name[] = "/tmp/gameplay-bench-properties-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0)
        std::abort();
    close(fd);
    std::ofstream(name, std::ios::binary).write(text.data(), static_cast<std::streamsize>(end));
    static const int cleanup = std::atexit([] {
        for (const auto& file : made)
            std::remove(file.second.c_str());
    });
    (void)cleanup;
    path = name;
    return path;
}

// Properties::create on a file: about 1 MB, and a material file's few kilobytes (a terrain opens its
// material file hundreds of times).
void BM_PropertiesCreateFromFile(benchmark::State& state)
{
    const std::string& path = propertyFile(static_cast<size_t>(state.range(0)));
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const int64_t size = static_cast<int64_t>(in.tellg());
    for (auto _ : state)
    {
        std::unique_ptr<gameplay::Properties> properties(gameplay::Properties::create(path.c_str()));
        benchmark::DoNotOptimize(properties.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}

// The floor: find every line and look at its first non-blank byte, nothing more.
void BM_LineSplitFloor(benchmark::State& state)
{
    const std::string& text = propertyText();
    for (auto _ : state)
    {
        const char* p = text.data();
        const char* end = p + text.size();
        size_t lines = 0, firstBytes = 0;
        while (p < end)
        {
            const char* newline = static_cast<const char*>(memchr(p, '\n', static_cast<size_t>(end - p)));
            const char* lineEnd = newline ? newline : end;
            while (p < lineEnd && (*p == ' ' || *p == '\t'))
                ++p;
            firstBytes += p < lineEnd ? static_cast<unsigned char>(*p) : 0;
            ++lines;
            p = lineEnd + 1;
        }
        benchmark::DoNotOptimize(lines);
        benchmark::DoNotOptimize(firstBytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

}

BENCHMARK(BM_PropertiesCreateFromStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PropertiesCreateFromFile)->Arg(1000000)->Arg(4000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LineSplitFloor)->Unit(benchmark::kMillisecond);
