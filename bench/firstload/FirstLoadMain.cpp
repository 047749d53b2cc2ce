// One load in a fresh process, for the benchmarks' first-load rows (see
// FirstLoad.h): "scene <path>" loads a scene file or bundle with Scene::load
// (a bundle on the benchmarks' GL context, made before the clock starts);
// "tree" makes the scene benchmarks' tree of 10,000 nodes and its world
// matrices. Prints the CPU seconds the load took; exits with 1 when it fails.
#include "scene/Node.h"
#include "scene/Scene.h"

#include "GLBenchWorld.h"
#include "SceneTree.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <sys/resource.h>

namespace
{

double cpuSeconds()
{
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

bool endsWith(const std::string& text, const char* end)
{
    const size_t length = std::strlen(end);
    return text.size() >= length && text.compare(text.size() - length, length, end) == 0;
}

}

int main(int argc, char** argv)
{
    using namespace gameplay;
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "scene" && argc > 2)
    {
        const std::string path = argv[2];
        if (endsWith(path, ".gpb") && !bench::startGL())
            return 1;
        const double start = cpuSeconds();
        Scene* scene = Scene::load(path.c_str());
        const double seconds = cpuSeconds() - start;
        if (!scene)
            return 1;
        scene->release();
        std::printf("%.6f\n", seconds);
        return 0;
    }
    if (what == "tree")
    {
        const double start = cpuSeconds();
        Node* root = Node::create("root");
        bench::fillSceneTree(root);
        root->getWorldMatrix();
        const double seconds = cpuSeconds() - start;
        root->release();
        std::printf("%.6f\n", seconds);
        return 0;
    }
    std::fprintf(stderr, "usage: %s scene <path> | tree\n", argc > 0 ? argv[0] : "first_load");
    return 1;
}
