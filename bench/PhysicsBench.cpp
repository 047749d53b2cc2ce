// Physics costs beside bare Bullet in the same process.
//
// The race's pattern: each frame the three cars (ghost objects) move, and
// each tests its collision object against the 300 scenery boxes and the
// other cars with collidesWith, with no simulation step; the reference makes
// the same contact-pair tests on a bare Bullet collision world.
//
// Stepping: 1,000 awake boxes resting on a ground box, one update of 1/60 s
// a frame, beside a bare Bullet dynamics world of the same bodies.
#include "BenchGame.h"
#include "physics/PhysicsController.h"
#include "physics/PhysicsRigidBody.h"
#include "physics/bullet.h"
#include "scene/Node.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace gameplay;

namespace
{

const int SCENERY = 300;
const int CARS = 3;
const int BOXES = 1000;

using bench::physics;

// Scenery on a 20 x 15 grid, 4 apart; cars drive along the lanes between its rows.
Vector3 sceneryPlace(int i)
{
    return Vector3(static_cast<float>(i % 20) * 4.0f, static_cast<float>(i / 20) * 4.0f, 0.0f);
}

Vector3 carPlace(int car, int frame)
{
    return Vector3(static_cast<float>(frame % 400) * 0.2f, static_cast<float>(car) * 4.0f + 2.0f, 0.0f);
}

const Vector3 SCENERY_SIZE(2.0f, 2.0f, 2.0f);
const Vector3 CAR_SIZE(2.0f, 1.0f, 1.0f);

// The first candidate a car touches, as the race looks for it; -1 for none.
int firstHit(PhysicsCollisionObject* car, const std::vector<PhysicsCollisionObject*>& candidates)
{
    for (size_t i = 0; i < candidates.size(); ++i)
    {
        if (candidates[i] != car && car->collidesWith(candidates[i]))
            return static_cast<int>(i);
    }
    return -1;
}

void BM_RaceContactTests_Ours(benchmark::State& state)
{
    physics();
    std::vector<Node*> nodes;
    std::vector<PhysicsCollisionObject*> candidates;
    for (int i = 0; i < SCENERY; ++i)
    {
        Node* node = Node::create("scenery");
        node->setTranslation(sceneryPlace(i));
        candidates.push_back(node->setCollisionObject(PhysicsCollisionObject::RIGID_BODY,
                                                      PhysicsCollisionShape::box(SCENERY_SIZE)));
        nodes.push_back(node);
    }
    std::vector<Node*> cars;
    for (int c = 0; c < CARS; ++c)
    {
        Node* node = Node::create("car");
        node->setTranslation(carPlace(c, 0));
        candidates.push_back(node->setCollisionObject(PhysicsCollisionObject::GHOST_OBJECT,
                                                      PhysicsCollisionShape::box(CAR_SIZE)));
        cars.push_back(node);
        nodes.push_back(node);
    }

    int frame = 0;
    int hits = 0;
    for (auto _ : state)
    {
        ++frame;
        for (int c = 0; c < CARS; ++c)
            cars[c]->setTranslation(carPlace(c, frame));
        for (int c = 0; c < CARS; ++c)
            hits += firstHit(cars[c]->getCollisionObject(), candidates) >= 0;
    }
    benchmark::DoNotOptimize(hits);
    state.counters["hits"] = static_cast<double>(hits);
    for (Node* node : nodes)
        node->release();
}
BENCHMARK(BM_RaceContactTests_Ours)->Unit(benchmark::kMicrosecond);

struct BareContactCallback : public btCollisionWorld::ContactResultCallback
{
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override
    {
        if (isTouching(point))
            result = true;
        return 0;
    }

    bool result = false;
};

void BM_RaceContactTests_Bullet(benchmark::State& state)
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &configuration);
    btBoxShape sceneryShape(toBullet(SCENERY_SIZE * 0.5f));
    btBoxShape carShape(toBullet(CAR_SIZE * 0.5f));

    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<btCollisionObject*> candidates;
    for (int i = 0; i < SCENERY; ++i)
    {
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &sceneryShape);
        info.m_startWorldTransform.setIdentity();
        info.m_startWorldTransform.setOrigin(toBullet(sceneryPlace(i)));
        objects.emplace_back(new btRigidBody(info));
        world.addCollisionObject(objects.back().get());
        candidates.push_back(objects.back().get());
    }
    std::vector<btCollisionObject*> cars;
    for (int c = 0; c < CARS; ++c)
    {
        btPairCachingGhostObject* car = new btPairCachingGhostObject();
        car->setCollisionShape(&carShape);
        car->getWorldTransform().setOrigin(toBullet(carPlace(c, 0)));
        objects.emplace_back(car);
        world.addCollisionObject(car);
        candidates.push_back(car);
        cars.push_back(car);
    }

    BareContactCallback callback;
    int frame = 0;
    int hits = 0;
    for (auto _ : state)
    {
        ++frame;
        for (int c = 0; c < CARS; ++c)
            cars[c]->getWorldTransform().setOrigin(toBullet(carPlace(c, frame)));
        for (int c = 0; c < CARS; ++c)
        {
            for (btCollisionObject* candidate : candidates)
            {
                if (candidate == cars[c])
                    continue;
                callback.result = false;
                world.contactPairTest(cars[c], candidate, callback);
                if (callback.result)
                {
                    ++hits;
                    break;
                }
            }
        }
    }
    benchmark::DoNotOptimize(hits);
    state.counters["hits"] = static_cast<double>(hits);
    for (auto& object : objects)
        world.removeCollisionObject(object.get());
}
BENCHMARK(BM_RaceContactTests_Bullet)->Unit(benchmark::kMicrosecond);

// 1,000 unit boxes on a 40 x 25 grid, resting on the ground, never allowed to sleep.
Vector3 boxPlace(int i)
{
    return Vector3(static_cast<float>(i % 40) * 1.5f, 0.5f, static_cast<float>(i / 40) * 1.5f);
}

const Vector3 GROUND_SIZE(200.0f, 1.0f, 200.0f);
const Vector3 GROUND_PLACE(30.0f, -0.5f, 20.0f);

void BM_BoxesStep_Ours(benchmark::State& state)
{
    PhysicsController* controller = physics();
    std::vector<Node*> nodes;
    Node* ground = Node::create("ground");
    ground->setTranslation(GROUND_PLACE);
    ground->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::box(GROUND_SIZE));
    nodes.push_back(ground);
    PhysicsRigidBody::Parameters parameters(1.0f);
    for (int i = 0; i < BOXES; ++i)
    {
        Node* node = Node::create("box");
        node->setTranslation(boxPlace(i));
        PhysicsCollisionObject* box = node->setCollisionObject(PhysicsCollisionObject::RIGID_BODY,
                                                               PhysicsCollisionShape::box(Vector3::one()), &parameters);
        box->getBulletObject()->setActivationState(DISABLE_DEACTIVATION);
        nodes.push_back(node);
    }
    for (int i = 0; i < 30; ++i)
        controller->update(1000.0f / 60.0f);

    for (auto _ : state)
        controller->update(1000.0f / 60.0f);
    benchmark::DoNotOptimize(nodes.back()->getTranslationY());
    for (Node* node : nodes)
        node->release();
}
BENCHMARK(BM_BoxesStep_Ours)->Unit(benchmark::kMicrosecond);

void BM_BoxesStep_Bullet(benchmark::State& state)
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity(btVector3(0.0f, -9.8f, 0.0f));
    btBoxShape groundShape(toBullet(GROUND_SIZE * 0.5f));
    btBoxShape boxShape(btVector3(0.5f, 0.5f, 0.5f));
    btVector3 inertia;
    boxShape.calculateLocalInertia(1.0f, inertia);

    std::vector<std::unique_ptr<btDefaultMotionState>> states;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    auto add = [&](const Vector3& place, float mass, btCollisionShape* shape, const btVector3& localInertia) {
        btTransform start;
        start.setIdentity();
        start.setOrigin(toBullet(place));
        states.emplace_back(new btDefaultMotionState(start));
        bodies.emplace_back(new btRigidBody(
            btRigidBody::btRigidBodyConstructionInfo(mass, states.back().get(), shape, localInertia)));
        world.addRigidBody(bodies.back().get());
        return bodies.back().get();
    };
    add(GROUND_PLACE, 0.0f, &groundShape, btVector3(0, 0, 0));
    for (int i = 0; i < BOXES; ++i)
        add(boxPlace(i), 1.0f, &boxShape, inertia)->setActivationState(DISABLE_DEACTIVATION);
    for (int i = 0; i < 30; ++i)
        world.stepSimulation(1000.0f / 60.0f * 0.001f, 10, 1.0f / 60.0f);

    for (auto _ : state)
        world.stepSimulation(1000.0f / 60.0f * 0.001f, 10, 1.0f / 60.0f);
    benchmark::DoNotOptimize(bodies.back()->getWorldTransform().getOrigin().y());
    for (auto& body : bodies)
        world.removeRigidBody(body.get());
}
BENCHMARK(BM_BoxesStep_Bullet)->Unit(benchmark::kMicrosecond);

}
