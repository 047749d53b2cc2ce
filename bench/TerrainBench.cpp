// A 1025 by 1025 terrain of 1,024 patches on a node.
//
// Drawing it with every patch outside the camera's view, beside a bare loop
// that tests the same world boxes against the same frustum: what the terrain
// adds to culling is its per-patch bookkeeping.
//
// A million ground heights through Terrain::getHeight (world position to grid
// through the cached inverse world matrix), beside HeightField::getHeight on
// the same points given as grid coordinates.

#include "graphics/RenderState.h"
#include "math/BoundingBox.h"
#include "math/Frustum.h"
#include "scene/Camera.h"
#include "scene/HeightField.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "scene/Terrain.h"
#include "scene/TerrainPatch.h"

#include "GLBenchWorld.h"
#include "SceneEye.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

using namespace gameplay;

namespace
{

const unsigned int SIDE = 1025;
const int HEIGHT_QUERIES = 1000000;

struct TerrainWorld
{
    TerrainWorld()
    {
        if (!bench::startGL())
            return;

        HeightField* field = HeightField::create(SIDE, SIDE);
        float* heights = field->getArray();
        for (unsigned int z = 0; z < SIDE; ++z)
        {
            for (unsigned int x = 0; x < SIDE; ++x)
                heights[z * SIDE + x] = 0.5f + 0.25f * std::sin(x * 0.05f) * std::cos(z * 0.03f);
        }
        terrain = Terrain::create(field, Vector3(1.0f, 40.0f, 1.0f), 32, 1);

        scene = Scene::create("bench");
        // High above the middle, looking up: every patch is behind the camera.
        Camera* camera =
            test::addEye(scene, 60.0f, 0.5f, 2000.0f, Vector3(0.0f, 100.0f, 0.0f), static_cast<float>(M_PI / 2.0));
        Node* ground = scene->addNode("ground");
        ground->setTerrain(terrain);

        frustum = camera->getFrustum();
        for (unsigned int i = 0; i < terrain->getPatchCount(); ++i)
            boxes.push_back(terrain->getPatch(i)->getBoundingBox(true));

        std::mt19937 random(7);
        std::uniform_real_distribution<float> position(-512.0f, 512.0f);
        for (int i = 0; i < HEIGHT_QUERIES; ++i)
            points.emplace_back(position(random), position(random));
    }

    ~TerrainWorld()
    {
        if (scene)
            scene->release();
        if (terrain)
            terrain->release();
        RenderState::releaseDefaultStateBlock();
    }

    bool ready() const { return terrain && terrain->getPatchCount() == 1024; }

    Terrain* terrain = nullptr;
    Scene* scene = nullptr;
    Frustum frustum;
    std::vector<BoundingBox> boxes;
    std::vector<Vector2> points;
};

void BM_TerrainDrawAllCulled(benchmark::State& state)
{
    TerrainWorld* w = bench::readyWorld<TerrainWorld>(state, "no GL context or terrain");
    if (!w)
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(w->terrain->draw());
    state.SetItemsProcessed(state.iterations() * w->boxes.size());
}
BENCHMARK(BM_TerrainDrawAllCulled)->Unit(benchmark::kMicrosecond);

// The floor: the same boxes against the same frustum, nothing else.
void BM_FrustumTestPatchBoxes(benchmark::State& state)
{
    TerrainWorld* w = bench::readyWorld<TerrainWorld>(state, "no GL context or terrain");
    if (!w)
        return;
    for (auto _ : state)
    {
        unsigned int visible = 0;
        for (const BoundingBox& box : w->boxes)
            visible += box.intersects(w->frustum) ? 1 : 0;
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * w->boxes.size());
}
BENCHMARK(BM_FrustumTestPatchBoxes)->Unit(benchmark::kMicrosecond);

void BM_TerrainGetHeight(benchmark::State& state)
{
    TerrainWorld* w = bench::readyWorld<TerrainWorld>(state, "no GL context or terrain");
    if (!w)
        return;
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (const Vector2& p : w->points)
            sum += w->terrain->getHeight(p.x, p.y);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * HEIGHT_QUERIES);
}
BENCHMARK(BM_TerrainGetHeight)->Unit(benchmark::kMillisecond);

// The same points as grid coordinates: cells are one unit and the grid is centred on the node.
void BM_HeightFieldGetHeight(benchmark::State& state)
{
    TerrainWorld* w = bench::readyWorld<TerrainWorld>(state, "no GL context or terrain");
    if (!w)
        return;
    const HeightField* field = w->terrain->getHeightField();
    const float half = (SIDE - 1) * 0.5f;
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (const Vector2& p : w->points)
            sum += field->getHeight(p.x + half, p.y + half);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * HEIGHT_QUERIES);
}
BENCHMARK(BM_HeightFieldGetHeight)->Unit(benchmark::kMillisecond);

}
