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

std::vector<Node*> makeNodes()
{
    std::vector<Node*> nodes;
    for (int i = 0; i < NODE_COUNT; ++i)
        nodes.push_back(Node::create("animated"));
    return nodes;
}

void releaseNodes(std::vector<Node*>& nodes)
{
    for (Node* node : nodes)
        node->release();
}

void BM_AnimationControllerUpdate(benchmark::State& state)
{
    gameplay::bench::RunningGame running;
    std::vector<Node*> nodes = makeNodes();
    for (int i = 0; i < NODE_COUNT; ++i)
    {
        Keys keys(i);
        Animation* animation = nodes[i]->createAnimation("move", Transform::ANIMATE_TRANSLATE, KEY_COUNT, keys.times,
                                                         keys.translation, Curve::LINEAR);
        animation->buildChannel(nodes[i], Transform::ANIMATE_ROTATE, KEY_COUNT, keys.times, keys.rotation,
                                Curve::LINEAR);
        animation->buildChannel(nodes[i], Transform::ANIMATE_SCALE, KEY_COUNT, keys.times, keys.scale, Curve::LINEAR);
        AnimationClip* clip = animation->getClip();
        clip->setRepeatCount(AnimationClip::REPEAT_INDEFINITE);
        clip->play();
    }
    gameplay::AnimationController* controller = running.game.getAnimationController();
    controller->update(0.0f);

    for (auto _ : state)
        controller->update(FRAME_MS);
    state.SetItemsProcessed(state.iterations() * NODE_COUNT);
    releaseNodes(nodes);
}
BENCHMARK(BM_AnimationControllerUpdate)->Unit(benchmark::kMicrosecond);

void BM_AnimationHandLoop(benchmark::State& state)
{
    gameplay::bench::RunningGame running;
    std::vector<Node*> nodes = makeNodes();
    std::vector<Curve*> curves;
    for (int i = 0; i < NODE_COUNT; ++i)
    {
        Keys keys(i);
        curves.push_back(curveOf(keys.times, keys.translation, 3, false));
        curves.push_back(curveOf(keys.times, keys.rotation, 4, true));
        curves.push_back(curveOf(keys.times, keys.scale, 3, false));
    }

    float elapsed = 0.0f;
    for (auto _ : state)
    {
        elapsed += FRAME_MS;
        const float t = std::fmod(elapsed, static_cast<float>(DURATION)) / static_cast<float>(DURATION);
        Transform::suspendTransformChanged();
        for (int i = 0; i < NODE_COUNT; ++i)
        {
            float v[4];
            curves[i * 3]->evaluate(t, 0.0f, 1.0f, 0.0f, v);
            nodes[i]->setTranslation(v[0], v[1], v[2]);
            curves[i * 3 + 1]->evaluate(t, 0.0f, 1.0f, 0.0f, v);
            nodes[i]->setRotation(v[0], v[1], v[2], v[3]);
            curves[i * 3 + 2]->evaluate(t, 0.0f, 1.0f, 0.0f, v);
            nodes[i]->setScale(v[0], v[1], v[2]);
        }
        Transform::resumeTransformChanged();
    }
    state.SetItemsProcessed(state.iterations() * NODE_COUNT);
    for (Curve* curve : curves)
        curve->release();
    releaseNodes(nodes);
}
BENCHMARK(BM_AnimationHandLoop)->Unit(benchmark::kMicrosecond);

}
