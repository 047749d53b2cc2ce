// Reading a race-level-sized TMX map against the floor of TinyXML's bare parse of the same text,
// reading every cell of a map of many tilesets against the same cells over one tileset, and the
// first load of a large zlib layer in a fresh allocator beside the same load warm.
#include "TmxMap.h"
#include "TmxTestSupport.h"
#include "TmxUtil.h"

#include <benchmark/benchmark.h>
#include <tinyxml.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include <malloc.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace
{

std::string zlibCompress(const std::string& bytes)
{
    uLongf length = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(length, '\0');
    compress(reinterpret_cast<Bytef*>(&out[0]), &length, reinterpret_cast<const Bytef*>(bytes.data()),
             static_cast<uLong>(bytes.size()));
    out.resize(length);
    return out;
}

// About 450 KB: a 256 x 256 base64+zlib layer, a 256 x 256 CSV layer, 600
// objects with properties and a 400-point polyline, laid out as Tiled writes them.
std::string generateMap()
{
    std::mt19937 random(7);
    auto gid = [&random] {
        const uint32_t flips[] = {0u, 0u, 0u, 0x80000000u, 0x40000000u};
        return (1 + random() % 256) | flips[random() % 5];
    };

    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<map version=\"1.10\" tiledversion=\"1.10.2\" orientation=\"orthogonal\" renderorder=\"right-down\" "
                       "width=\"256\" height=\"256\" tilewidth=\"32\" tileheight=\"32\" infinite=\"0\" nextlayerid=\"4\" "
                       "nextobjectid=\"602\">\n"
                       " <tileset firstgid=\"1\" name=\"road\" tilewidth=\"32\" tileheight=\"32\" tilecount=\"256\" columns=\"16\">\n"
                       "  <image source=\"road.png\" width=\"512\" height=\"512\"/>\n"
                       " </tileset>\n";

    std::string bytes;
    for (int i = 0; i < 256 * 256; ++i)
    {
        const uint32_t value = gid();
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>(value >> shift & 0xff));
    }
    const std::string packed = zlibCompress(bytes);
    text += " <layer id=\"1\" name=\"Ground\" width=\"256\" height=\"256\">\n  <data encoding=\"base64\" compression=\"zlib\">\n   " +
            Tmx::base64Encode(packed.data(), packed.size()) + "\n  </data>\n </layer>\n";

    text += " <layer id=\"2\" name=\"Decor\" width=\"256\" height=\"256\">\n  <data encoding=\"csv\">\n";
    for (int y = 0; y < 256; ++y)
    {
        for (int x = 0; x < 256; ++x)
            text += std::to_string(random() % 4 == 0 ? 1 + random() % 256 : 0u) + (x == 255 && y == 255 ? "\n" : ",");
        if (y != 255)
            text += "\n";
    }
    text += "</data>\n </layer>\n";

    text += " <objectgroup id=\"3\" name=\"Objects\">\n";
    for (int i = 0; i < 600; ++i)
    {
        const std::string n = std::to_string(i + 1);
        text += "  <object id=\"" + n + "\" name=\"Tree" + n + "\" type=\"R=" + std::to_string(random() % 360) +
                "\" x=\"" + std::to_string(random() % 8192) + "\" y=\"" + std::to_string(random() % 8192) +
                "\" width=\"32\" height=\"32\">\n   <properties>\n"
                "    <property name=\"kind\" value=\"oak\"/>\n"
                "    <property name=\"height\" type=\"int\" value=\"" + std::to_string(random() % 10) + "\"/>\n"
                "   </properties>\n  </object>\n";
    }
    text += "  <object id=\"601\" name=\"Track\" x=\"4096\" y=\"4096\">\n   <polyline points=\"";
    for (int i = 0; i < 400; ++i)
        text += (i ? " " : "") + std::to_string(static_cast<int>(random() % 4000) - 2000) + "." +
                std::to_string(random() % 100) + "," + std::to_string(static_cast<int>(random() % 4000) - 2000);
    text += "\"/>\n  </object>\n </objectgroup>\n</map>\n";
    return text;
}

struct MapFile
{
    std::string text = generateMap();
    std::string path = (std::filesystem::temp_directory_path() / ("tmx-bench-" + std::to_string(getpid()) + ".tmx")).string();

    MapFile() { std::ofstream(path, std::ios::binary) << text; }
    ~MapFile() { std::remove(path.c_str()); }
};

const MapFile& mapFile()
{
    static const MapFile file;
    return file;
}

void BM_TmxParseFile(benchmark::State& state)
{
    const MapFile& file = mapFile();
    for (auto _ : state)
    {
        Tmx::TmxMap map;
        map.parseFile(file.path);
        if (map.getErrorCode() != 0 || map.getNumLayers() != 2)
            state.SkipWithError(map.getErrorText().c_str());
        benchmark::DoNotOptimize(map.getLayer(0));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.text.size()));
}

// The floor: TinyXML alone turning the same text into its element tree.
void BM_TinyXmlParseFloor(benchmark::State& state)
{
    const MapFile& file = mapFile();
    for (auto _ : state)
    {
        TiXmlDocument document;
        document.Parse(file.text.c_str());
        benchmark::DoNotOptimize(document.FirstChild());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.text.size()));
}

// A map of 400 tilesets and a 2000 x 2000 layer going through all their tiles
// (about 200 KB), parsed and every cell read; beside it the same layer over one
// tileset. Each cell finds its tileset in a tree built once per map.
// Made once per process: a benchmark's function runs several times.
const std::string& manyTilesetsMap(int tilesets)
{
    static std::map<int, std::string> texts;
    std::string& text = texts[tilesets];
    if (text.empty())
        text = tmxtest::manyTilesetsMap(tilesets, 2000, 2000);
    return text;
}

void parseAndReadEveryCell(benchmark::State& state, int tilesets)
{
    const std::string& text = manyTilesetsMap(tilesets);
    for (auto _ : state)
    {
        Tmx::TmxMap map;
        map.parseText(text);
        const Tmx::TmxLayer* layer = map.getLayer(0);
        if (!layer || layer->getCellCount() != 2000u * 2000u)
        {
            state.SkipWithError("the map did not read");
            return;
        }
        int64_t sum = 0;
        for (size_t i = 0; i < layer->getCellCount(); ++i)
            sum += layer->getCell(i).tilesetIndex;
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_TmxReadEveryCellOfManyTilesets(benchmark::State& state)
{
    parseAndReadEveryCell(state, 400);
}

void BM_TmxReadEveryCellOfOneTileset(benchmark::State& state)
{
    parseAndReadEveryCell(state, 1);
}

// The 2000 x 2000 zlib layer over one tileset (about 42 KB of text), parsed.
const std::string& largeZlibLayerMap()
{
    return manyTilesetsMap(1);
}

bool parseLargeZlibLayer()
{
    Tmx::TmxMap map;
    map.parseText(largeZlibLayerMap());
    const Tmx::TmxLayer* layer = map.getLayer(0);
    return layer && layer->getCellCount() == 2000u * 2000u && layer->getCell(size_t(1999999)).gid != 0;
}

double processSeconds()
{
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Warm: the allocator keeps the pages of the loads before.
void BM_TmxLoadLargeZlibLayer(benchmark::State& state)
{
    largeZlibLayerMap();
    for (auto _ : state)
    {
        if (!parseLargeZlibLayer())
            state.SkipWithError("the map did not read");
    }
}

// A first load: each load runs once in a child process whose allocator hands
// every large block out as new pages (as a fresh process's does), and the
// child's CPU time for it, page faults included, is the iteration's time.
void BM_TmxFirstLoadLargeZlibLayer(benchmark::State& state)
{
    largeZlibLayerMap();
    for (auto _ : state)
    {
        int channel[2];
        if (pipe(channel) != 0)
        {
            state.SkipWithError("no pipe");
            return;
        }
        const pid_t child = fork();
        if (child == 0)
        {
            close(channel[0]);
            mallopt(M_MMAP_THRESHOLD, 128 * 1024);
            mallopt(M_TRIM_THRESHOLD, 128 * 1024);
            malloc_trim(0);
            const double start = processSeconds();
            const bool read = parseLargeZlibLayer();
            const double seconds = read ? processSeconds() - start : -1.0;
            const ssize_t written = write(channel[1], &seconds, sizeof(seconds));
            _exit(written == sizeof(seconds) ? 0 : 1);
        }
        close(channel[1]);
        double seconds = -1.0;
        const ssize_t got = child > 0 ? read(channel[0], &seconds, sizeof(seconds)) : 0;
        close(channel[0]);
        if (child > 0)
            waitpid(child, nullptr, 0);
        if (got != sizeof(seconds) || seconds < 0.0)
        {
            state.SkipWithError("the child did not read the map");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

}

BENCHMARK(BM_TmxReadEveryCellOfManyTilesets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TmxReadEveryCellOfOneTileset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TmxLoadLargeZlibLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TmxFirstLoadLargeZlibLayer)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TmxParseFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TinyXmlParseFloor)->Unit(benchmark::kMillisecond);
