// Scene-graph costs per node, recorded so later changes can be compared:
// the world matrices of a 10,000-node tree after its root moves, and the
// visible-node iteration of a 10,000-node scene against a camera frustum; the
// making of that tree with its world matrices, in a warm process and as the
// first thing a fresh process does.

#include "scene/Camera.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include "FirstLoad.h"
#include "KeptWorld.h"
#include "SceneTree.h"

#include <benchmark/benchmark.h>

namespace bench = gameplay::bench;
using gameplay::Camera;
using gameplay::Node;
using gameplay::Scene;

namespace
{

using bench::fillSceneTree;
const int NODE_COUNT = bench::SCENE_TREE_NODES;

// The tree under a root of its own.
struct TreeWorld
{
    TreeWorld() : root(Node::create("root")) { fillSceneTree(root); }
    ~TreeWorld() { root->release(); }
    bool ready() const { return true; }

    Node* root;
};

void BM_WorldMatrixAfterRootMoves(benchmark::State& state)
{
    Node* root = bench::keptWorld<TreeWorld>(state, "")->root;
    for (auto _ : state)
    {
        root->translateX(0.001f);
        benchmark::DoNotOptimize(root->getWorldMatrix());
    }
    state.SetItemsProcessed(state.iterations() * NODE_COUNT);
}
BENCHMARK(BM_WorldMatrixAfterRootMoves)->Unit(benchmark::kMicrosecond);

// The tree in a scene with a camera, in front of it, its world matrices made.
struct VisibleWorld
{
    VisibleWorld() : scene(Scene::create("bench"))
    {
        Node* eye = Node::create("eye");
        Camera* camera = Camera::createPerspective(60.0f, 16.0f / 9.0f, 0.2f, 100.0f);
        eye->setCamera(camera);
        camera->release();
        scene->addNode(eye);
        eye->release();
        Node* world = scene->addNode("world");
        // Nodes without models are points: the root must stand inside the view too.
        world->setTranslation(0.0f, 0.0f, -1.0f);
        fillSceneTree(world);
        world->getWorldMatrix();
    }
    ~VisibleWorld() { scene->release(); }
    bool ready() const { return true; }

    Scene* scene;
};

void BM_VisibleNodeIteration(benchmark::State& state)
{
    Scene* scene = bench::keptWorld<VisibleWorld>(state, "")->scene;
    int visible = 0;
    for (auto _ : state)
    {
        visible = 0;
        scene->reset();
        for (Node* node = scene->getNext(); node; node = scene->getNext())
            ++visible;
        benchmark::DoNotOptimize(visible);
    }
    state.counters["visible"] = visible;
    state.SetItemsProcessed(state.iterations() * NODE_COUNT);
}
BENCHMARK(BM_VisibleNodeIteration)->Unit(benchmark::kMicrosecond);

}

namespace
{

// The tree made, its world matrices computed, and freed, in a process that has done it before.
void BM_MakeTheTree(benchmark::State& state)
{
    for (auto _ : state)
    {
        Node* root = Node::create("root");
        fillSceneTree(root);
        benchmark::DoNotOptimize(root->getWorldMatrix());
        root->release();
    }
    state.SetItemsProcessed(state.iterations() * NODE_COUNT);
}
BENCHMARK(BM_MakeTheTree)->Unit(benchmark::kMicrosecond);

// The same, as the first thing a fresh process does (FirstLoad.h): its freeing left out.
void BM_FirstMakeTheTree(benchmark::State& state)
{
    bench::runFirstLoads(state, "tree");
}
BENCHMARK(BM_FirstMakeTheTree)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(5);

}
