// Scene-graph costs per node, recorded so later changes can be compared:
// the world matrices of a 10,000-node tree after its root moves, and the
// visible-node iteration of a 10,000-node scene against a camera frustum.

#include "scene/Camera.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include <benchmark/benchmark.h>

using gameplay::Camera;
using gameplay::Node;
using gameplay::Scene;

namespace
{

const int NODE_COUNT = 10000;

// Ten top-level branches of 999 children each, spread in front of the eye.
void fill(Node* root)
{
    for (int branch = 0; branch < 10; ++branch)
    {
        Node* group = Node::create("group");
        group->setTranslation(static_cast<float>(branch * 4 - 20), 0.0f, -30.0f);
        root->addChild(group);
        group->release();
        for (int i = 0; i < NODE_COUNT / 10 - 1; ++i)
        {
            Node* leaf = Node::create("leaf");
            leaf->setTranslation(static_cast<float>(i % 30) - 15.0f, static_cast<float>(i / 30 % 30) - 15.0f,
                                 static_cast<float>(i % 7));
            group->addChild(leaf);
            leaf->release();
        }
    }
}

void BM_WorldMatrixAfterRootMoves(benchmark::State& state)
{
    Node* root = Node::create("root");
    fill(root);
    for (auto _ : state)
    {
        root->translateX(0.001f);
        benchmark::DoNotOptimize(root->getWorldMatrix());
    }
    state.SetItemsProcessed(state.iterations() * NODE_COUNT);
    root->release();
}
BENCHMARK(BM_WorldMatrixAfterRootMoves)->Unit(benchmark::kMicrosecond);

void BM_VisibleNodeIteration(benchmark::State& state)
{
    Scene* scene = Scene::create("bench");
    Node* eye = Node::create("eye");
    Camera* camera = Camera::createPerspective(60.0f, 16.0f / 9.0f, 0.2f, 100.0f);
    eye->setCamera(camera);
    camera->release();
    scene->addNode(eye);
    eye->release();
    Node* world = scene->addNode("world");
    // Nodes without models are points: the root must stand inside the view too.
    world->setTranslation(0.0f, 0.0f, -1.0f);
    fill(world);
    world->getWorldMatrix();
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
    scene->release();
}
BENCHMARK(BM_VisibleNodeIteration)->Unit(benchmark::kMicrosecond);

}
