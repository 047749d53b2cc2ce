// The matrix palette of a 64-joint skin whose skeleton moves every frame:
// the rig above the root joint moves, then the skin's palette is refreshed
// (every joint's world matrix, times its inverse bind pose, times the bind
// shape, three rows written). Beside it a hand loop over plain arrays that
// makes the same matrix products in the same order and writes the same rows,
// so the difference is what the scene graph and the skin add.
//
// Both time the refresh alone (the move comes before the clock starts); the
// move itself, which tells all 64 joints, is timed on its own.

#include "graphics/Mesh.h"
#include "math/Matrix.h"
#include "math/Vector3.h"
#include "math/Vector4.h"
#include "scene/Joint.h"
#include "scene/MeshSkin.h"
#include "scene/Model.h"
#include "scene/Node.h"

#include "KeptWorld.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

using gameplay::Joint;
using gameplay::Matrix;
using gameplay::Mesh;
using gameplay::MeshSkin;
using gameplay::Model;
using gameplay::Node;
using gameplay::Vector4;
using gameplay::VertexFormat;

namespace
{

using Clock = std::chrono::steady_clock;

const int JOINT_COUNT = 64;
const float STEP = 0.001f;

// Joint i hangs below joint (i - 1) / 2: a tree six levels deep.
int parentOf(int joint)
{
    return joint == 0 ? -1 : (joint - 1) / 2;
}

// Each joint's pose relative to its parent, and the inverse of its world
// matrix in the bind pose.
struct Skeleton
{
    Matrix local[JOINT_COUNT];
    Matrix inverseBindPose[JOINT_COUNT];
    Matrix bindShape;

    Skeleton()
    {
        Matrix bindWorld[JOINT_COUNT];
        for (int i = 0; i < JOINT_COUNT; ++i)
        {
            Matrix::createRotationZ(0.1f * static_cast<float>(i % 5), &local[i]);
            local[i].m[12] = i == 0 ? 0.0f : 0.5f * static_cast<float>(i % 3);
            local[i].m[13] = i == 0 ? 0.0f : 1.0f;
            if (parentOf(i) < 0)
                bindWorld[i] = local[i];
            else
                Matrix::multiply(bindWorld[parentOf(i)], local[i], &bindWorld[i]);
            bindWorld[i].invert(&inverseBindPose[i]);
        }
        Matrix::createScale(1.0f, 1.0f, 1.0f, &bindShape);
        bindShape.m[14] = 0.25f;
    }
};

// The rig, its 64 joints, and a skinned model on a node of its own.
class Rig
{
public:
    Rig()
    {
        _rig = Node::create("rig");
        std::vector<Joint*> joints;
        for (int i = 0; i < JOINT_COUNT; ++i)
        {
            Joint* joint = Joint::create("joint");
            const Matrix& local = _skeleton.local[i];
            joint->set(gameplay::Vector3::one(), local, gameplay::Vector3(local.m[12], local.m[13], local.m[14]));
            joint->setInverseBindPose(_skeleton.inverseBindPose[i]);
            (parentOf(i) < 0 ? _rig : joints[static_cast<size_t>(parentOf(i))])->addChild(joint);
            joint->release();
            joints.push_back(joint);
        }

        _skin = new MeshSkin();
        _skin->setBindShape(_skeleton.bindShape.m);
        _skin->setJointCount(JOINT_COUNT);
        for (int i = 0; i < JOINT_COUNT; ++i)
            _skin->setJoint(joints[static_cast<size_t>(i)], static_cast<unsigned int>(i));
        _skin->setRootJoint(joints[0]);
        const VertexFormat::Element position(VertexFormat::POSITION, 3);
        Mesh* mesh = Mesh::createMesh(VertexFormat(&position, 1), 1);
        Model* model = Model::create(mesh);
        mesh->release();
        model->assignSkin(_skin);
        _skinned = Node::create("skinned");
        _skinned->setModel(model);
        model->release();
    }

    ~Rig()
    {
        _skinned->release();
        _rig->release();
    }

    void move() { _rig->translateX(STEP); }
    Vector4* refresh() { return _skin->getMatrixPalette(); }
    bool ready() const { return true; }

private:
    const Skeleton _skeleton;
    Node* _rig;
    Node* _skinned;
    MeshSkin* _skin;
};

void BM_SkinPaletteRefresh(benchmark::State& state)
{
    Rig& rig = *gameplay::bench::keptWorld<Rig>(state, "");
    for (auto _ : state)
    {
        rig.move();
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(rig.refresh());
        benchmark::ClobberMemory();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations() * JOINT_COUNT);
}
BENCHMARK(BM_SkinPaletteRefresh)->UseManualTime();

// One joint of the hand loop: its world matrix, then its rows. Out of line,
// as the engine's per-joint work is, which also keeps GCC from turning the
// products into scalar code when it sees the whole loop at once.
__attribute__((noinline)) void skinJoint(const Matrix& parentWorld, const Matrix& local, const Matrix& inverseBindPose,
                                         const Matrix& bindShape, Matrix* world, Vector4* rows)
{
    Matrix::multiply(parentWorld, local, world);
    Matrix t;
    Matrix::multiply(*world, inverseBindPose, &t);
    Matrix::multiply(t, bindShape, &t);
    const float* m = t.m;
    rows[0].x = m[0], rows[0].y = m[4], rows[0].z = m[8], rows[0].w = m[12];
    rows[1].x = m[1], rows[1].y = m[5], rows[1].z = m[9], rows[1].w = m[13];
    rows[2].x = m[2], rows[2].y = m[6], rows[2].z = m[10], rows[2].w = m[14];
}

// The skeleton alone, for the hand loop.
struct BareSkeleton : Skeleton
{
    bool ready() const { return true; }
};

void BM_SkinPaletteHandLoop(benchmark::State& state)
{
    const Skeleton& skeleton = *gameplay::bench::keptWorld<BareSkeleton>(state, "");
    Matrix rig;
    Matrix world[JOINT_COUNT];
    Vector4 palette[JOINT_COUNT * 3];
    for (auto _ : state)
    {
        rig.m[12] += STEP;
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < JOINT_COUNT; ++i)
        {
            const int parent = parentOf(i);
            skinJoint(parent < 0 ? rig : world[parent], skeleton.local[i], skeleton.inverseBindPose[i],
                      skeleton.bindShape, &world[i], palette + i * 3);
        }
        benchmark::DoNotOptimize(palette);
        benchmark::ClobberMemory();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations() * JOINT_COUNT);
}
BENCHMARK(BM_SkinPaletteHandLoop)->UseManualTime();

// What the move costs before the refresh: the rig and its 64 joints are told.
void BM_SkinSkeletonMove(benchmark::State& state)
{
    Rig& rig = *gameplay::bench::keptWorld<Rig>(state, "");
    for (auto _ : state)
    {
        rig.move();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * JOINT_COUNT);
}
BENCHMARK(BM_SkinSkeletonMove);

}
