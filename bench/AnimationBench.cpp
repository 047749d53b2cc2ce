// The animation controller's update of 1,000 nodes, each played by a clip of
// three channels (translation, rotation, scale; 8 linear keys each), beside
// a hand loop that evaluates the same curves at the same times and sets the
// same transforms. Both run inside one transform batch, as the controller's
// update does, so the difference is what the animation system adds.

#include "animation/Animation.h"
#include "animation/AnimationClip.h"
#include "animation/AnimationController.h"
#include "math/Curve.h"
#include "math/Quaternion.h"
#include "scene/Node.h"

#include "BenchGame.h"
#include "KeptWorld.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using gameplay::Animation;
using gameplay::AnimationClip;
using gameplay::Curve;
using gameplay::Node;
using gameplay::Quaternion;
using gameplay::Transform;

namespace
{

const int NODE_COUNT = 1000;
const unsigned int KEY_COUNT = 8;
const unsigned long DURATION = 1400;
const float FRAME_MS = 16.0f;

// Keys of one node: three channels, every key at 200 ms steps.
struct Keys
{
    unsigned long times[KEY_COUNT];
    float translation[KEY_COUNT * 3];
    float rotation[KEY_COUNT * 4];
    float scale[KEY_COUNT * 3];

    explicit Keys(int node)
    {
        for (unsigned int k = 0; k < KEY_COUNT; ++k)
        {
            times[k] = k * (DURATION / (KEY_COUNT - 1));
            const float phase = static_cast<float>(node % 17) + static_cast<float>(k);
            for (unsigned int c = 0; c < 3; ++c)
            {
                translation[k * 3 + c] = std::sin(phase + static_cast<float>(c));
                scale[k * 3 + c] = 1.0f + 0.25f * std::cos(phase * 0.5f + static_cast<float>(c));
            }
            Quaternion q;
            Quaternion::createFromAxisAngle(gameplay::Vector3(0.3f, 1.0f, 0.2f), phase * 0.4f, &q);
            rotation[k * 4 + 0] = q.x;
            rotation[k * 4 + 1] = q.y;
            rotation[k * 4 + 2] = q.z;
            rotation[k * 4 + 3] = q.w;
        }
    }
};

// The curve a channel builds from these keys: times from 0 to 1.
Curve* curveOf(const unsigned long* times, float* values, unsigned int components, bool rotation)
{
    Curve* curve = Curve::create(KEY_COUNT, components);
    if (rotation)
        curve->setQuaternionOffset(0);
    for (unsigned int k = 0; k < KEY_COUNT; ++k)
        curve->setPoint(k, static_cast<float>(times[k]) / static_cast<float>(DURATION), values + k * components,
                        Curve::LINEAR);
    return curve;
}

// NODE_COUNT nodes of the headless game, each played by a clip of its own
// from the first frame on.
struct ClipWorld
{
    ClipWorld()
    {
        gameplay::Game* game = gameplay::bench::instanceGame();
        if (!game)
            return;
        for (int i = 0; i < NODE_COUNT; ++i)
            nodes.push_back(Node::create("animated"));
        for (int i = 0; i < NODE_COUNT; ++i)
        {
            Keys keys(i);
            Node* node = nodes[i];
            Animation* animation = node->createAnimation("move", Transform::ANIMATE_TRANSLATE, KEY_COUNT, keys.times,
                                                         keys.translation, Curve::LINEAR);
            animation->buildChannel(node, Transform::ANIMATE_ROTATE, KEY_COUNT, keys.times, keys.rotation,
                                    Curve::LINEAR);
            animation->buildChannel(node, Transform::ANIMATE_SCALE, KEY_COUNT, keys.times, keys.scale, Curve::LINEAR);
            AnimationClip* clip = animation->getClip();
            clip->setRepeatCount(AnimationClip::REPEAT_INDEFINITE);
            clip->play();
        }
        controller = game->getAnimationController();
        // Each clip begins in this update: the frames measured only step them.
        controller->update(0.0f);
    }

    ~ClipWorld()
    {
        for (Node* node : nodes)
            node->release();
    }

    bool ready() const
    {
        return controller && gameplay::bench::instanceGame() &&
               controller->getState() == gameplay::AnimationController::RUNNING;
    }

    std::vector<Node*> nodes;
    gameplay::AnimationController* controller = nullptr;
};

// The same keys in curves of their own, and as many nodes to set.
struct CurveWorld
{
    CurveWorld()
    {
        for (int i = 0; i < NODE_COUNT; ++i)
            nodes.push_back(Node::create("animated"));
        for (int i = 0; i < NODE_COUNT; ++i)
        {
            Keys keys(i);
            curves.push_back(curveOf(keys.times, keys.translation, 3, false));
            curves.push_back(curveOf(keys.times, keys.rotation, 4, true));
            curves.push_back(curveOf(keys.times, keys.scale, 3, false));
        }
    }

    ~CurveWorld()
    {
        for (Curve* curve : curves)
            curve->release();
        for (Node* node : nodes)
            node->release();
    }

    bool ready() const { return true; }

    std::vector<Node*> nodes;
    std::vector<Curve*> curves;
};

// One frame of each, out of line, so that callgrind can count the frames
// alone: --toggle-collect on either name, its instructions over its calls.
__attribute__((noinline)) void updateFrame(gameplay::AnimationController* controller)
{
    controller->update(FRAME_MS);
}

__attribute__((noinline)) void handFrame(CurveWorld& w, float elapsed)
{
    const float t = std::fmod(elapsed, static_cast<float>(DURATION)) / static_cast<float>(DURATION);
    Transform::suspendTransformChanged();
    for (int i = 0; i < NODE_COUNT; ++i)
    {
        float v[4];
        w.curves[i * 3]->evaluate(t, 0.0f, 1.0f, 0.0f, v);
        w.nodes[i]->setTranslation(v[0], v[1], v[2]);
        w.curves[i * 3 + 1]->evaluate(t, 0.0f, 1.0f, 0.0f, v);
        w.nodes[i]->setRotation(v[0], v[1], v[2], v[3]);
        w.curves[i * 3 + 2]->evaluate(t, 0.0f, 1.0f, 0.0f, v);
        w.nodes[i]->setScale(v[0], v[1], v[2]);
    }
    Transform::resumeTransformChanged();
}

void BM_AnimationControllerUpdate(benchmark::State& state)
{
    ClipWorld* w = gameplay::bench::keptWorld<ClipWorld>(state, "the headless game is not the game instance, or "
                                                                "the clips are not running");
    if (!w)
        return;
    for (auto _ : state)
        updateFrame(w->controller);
    // A clip that stopped would have made the frames cheaper than the work named.
    if (w->controller->getState() != gameplay::AnimationController::RUNNING)
        state.SkipWithError("the clips stopped running");
    state.SetItemsProcessed(state.iterations() * NODE_COUNT);
}
BENCHMARK(BM_AnimationControllerUpdate)->Unit(benchmark::kMicrosecond);

void BM_AnimationHandLoop(benchmark::State& state)
{
    CurveWorld* w = gameplay::bench::keptWorld<CurveWorld>(state, "no curves");
    if (!w)
        return;
    float elapsed = 0.0f;
    for (auto _ : state)
    {
        elapsed += FRAME_MS;
        handFrame(*w, elapsed);
    }
    state.SetItemsProcessed(state.iterations() * NODE_COUNT);
}
BENCHMARK(BM_AnimationHandLoop)->Unit(benchmark::kMicrosecond);

}
