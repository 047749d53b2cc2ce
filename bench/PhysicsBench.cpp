// Physics costs beside bare Bullet in the same process.
//
// The race's pattern: each frame the three cars (ghost objects) move, and
// each tests its collision object against the 300 scenery boxes and the
// other cars with collidesWith, with no simulation step; the reference makes
// the same contact-pair tests on a bare Bullet collision world.
//
// Stepping: 1,000 awake boxes resting on a ground box, one update of 1/60 s
// a frame, beside a bare Bullet dynamics world of the same bodies.
//
// Queries: 128 rays (half straight down onto the grid, half along its rows)
// and 64 sphere sweeps a round over 1,000 static boxes, beside Bullet's own
// rayTest and convexSweepTest with its closest-hit callbacks on a bare world
// of the same objects.
//
// Distinct shapes: 2,500 and 20,000 static boxes of as many sizes made on
// nodes and released again, as a level file full of differently sized
// scenery makes them, beside a bare Bullet world given a shape and a body
// for each.
#include "BenchGame.h"
#include "KeptWorld.h"
#include "math/Ray.h"
#include "physics/PhysicsController.h"
#include "physics/PhysicsRigidBody.h"
#include "physics/bullet.h"
#include "scene/Node.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace gameplay;

namespace
{

const int SCENERY = 300;
const int CARS = 3;
const int BOXES = 1000;

using bench::keptWorld;
using bench::physics;

// What the worlds of our side say when the headless game is not the game
// instance: their objects would not have been made.
const char* const NO_PHYSICS = "the headless game is not the game instance, or an object was not made";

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

// The scenery and the cars as collision objects of the game's physics world.
struct ContactWorld
{
    ContactWorld()
    {
        if (!physics())
            return;
        for (int i = 0; i < SCENERY; ++i)
        {
            Node* node = Node::create("scenery");
            node->setTranslation(sceneryPlace(i));
            candidates.push_back(node->setCollisionObject(PhysicsCollisionObject::RIGID_BODY,
                                                          PhysicsCollisionShape::box(SCENERY_SIZE)));
            nodes.push_back(node);
        }
        for (int c = 0; c < CARS; ++c)
        {
            Node* node = Node::create("car");
            node->setTranslation(carPlace(c, 0));
            candidates.push_back(node->setCollisionObject(PhysicsCollisionObject::GHOST_OBJECT,
                                                          PhysicsCollisionShape::box(CAR_SIZE)));
            cars.push_back(node);
            nodes.push_back(node);
        }
    }

    ~ContactWorld()
    {
        for (Node* node : nodes)
            node->release();
    }

    bool ready() const
    {
        return physics() && candidates.size() == SCENERY + CARS &&
               std::find(candidates.begin(), candidates.end(), nullptr) == candidates.end();
    }

    std::vector<Node*> nodes;
    std::vector<PhysicsCollisionObject*> candidates;
    std::vector<Node*> cars;
};

void BM_RaceContactTests_Ours(benchmark::State& state)
{
    ContactWorld* w = keptWorld<ContactWorld>(state, NO_PHYSICS);
    if (!w)
        return;
    int frame = 0;
    int hits = 0;
    for (auto _ : state)
    {
        ++frame;
        for (int c = 0; c < CARS; ++c)
            w->cars[c]->setTranslation(carPlace(c, frame));
        for (int c = 0; c < CARS; ++c)
            hits += firstHit(w->cars[c]->getCollisionObject(), w->candidates) >= 0;
    }
    benchmark::DoNotOptimize(hits);
    state.counters["hits"] = static_cast<double>(hits);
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

// The same objects in a bare Bullet collision world.
struct BareContactWorld
{
    BareContactWorld()
    {
        for (int i = 0; i < SCENERY; ++i)
        {
            btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &sceneryShape);
            info.m_startWorldTransform.setIdentity();
            info.m_startWorldTransform.setOrigin(toBullet(sceneryPlace(i)));
            objects.emplace_back(new btRigidBody(info));
            world.addCollisionObject(objects.back().get());
            candidates.push_back(objects.back().get());
        }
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
    }

    ~BareContactWorld()
    {
        for (auto& object : objects)
            world.removeCollisionObject(object.get());
    }

    bool ready() const { return true; }

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    btBoxShape sceneryShape{toBullet(SCENERY_SIZE * 0.5f)};
    btBoxShape carShape{toBullet(CAR_SIZE * 0.5f)};
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<btCollisionObject*> candidates;
    std::vector<btCollisionObject*> cars;
};

void BM_RaceContactTests_Bullet(benchmark::State& state)
{
    BareContactWorld* w = keptWorld<BareContactWorld>(state, "");
    if (!w)
        return;
    BareContactCallback callback;
    int frame = 0;
    int hits = 0;
    for (auto _ : state)
    {
        ++frame;
        for (int c = 0; c < CARS; ++c)
            w->cars[c]->getWorldTransform().setOrigin(toBullet(carPlace(c, frame)));
        for (int c = 0; c < CARS; ++c)
        {
            for (btCollisionObject* candidate : w->candidates)
            {
                if (candidate == w->cars[c])
                    continue;
                callback.result = false;
                w->world.contactPairTest(w->cars[c], candidate, callback);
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
}
BENCHMARK(BM_RaceContactTests_Bullet)->Unit(benchmark::kMicrosecond);

// 1,000 unit boxes on a 40 x 25 grid, resting on the ground, never allowed to sleep.
Vector3 boxPlace(int i)
{
    return Vector3(static_cast<float>(i % 40) * 1.5f, 0.5f, static_cast<float>(i / 40) * 1.5f);
}

const Vector3 GROUND_SIZE(200.0f, 1.0f, 200.0f);
const Vector3 GROUND_PLACE(30.0f, -0.5f, 20.0f);

// The ground and the boxes in the game's physics world, settled for 30 frames.
struct BoxesWorld
{
    BoxesWorld()
    {
        PhysicsController* controller = physics();
        if (!controller)
            return;
        Node* ground = Node::create("ground");
        ground->setTranslation(GROUND_PLACE);
        made += ground->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::box(GROUND_SIZE))
                    ? 1
                    : 0;
        nodes.push_back(ground);
        PhysicsRigidBody::Parameters parameters(1.0f);
        for (int i = 0; i < BOXES; ++i)
        {
            Node* node = Node::create("box");
            node->setTranslation(boxPlace(i));
            PhysicsCollisionObject* box = node->setCollisionObject(
                PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::box(Vector3::one()), &parameters);
            nodes.push_back(node);
            if (!box)
                continue;
            box->getBulletObject()->setActivationState(DISABLE_DEACTIVATION);
            ++made;
        }
        for (int i = 0; i < 30; ++i)
            controller->update(1000.0f / 60.0f);
    }

    ~BoxesWorld()
    {
        for (Node* node : nodes)
            node->release();
    }

    bool ready() const { return physics() && made == BOXES + 1; }

    std::vector<Node*> nodes;
    int made = 0;
};

void BM_BoxesStep_Ours(benchmark::State& state)
{
    BoxesWorld* w = keptWorld<BoxesWorld>(state, NO_PHYSICS);
    if (!w)
        return;
    PhysicsController* controller = physics();
    for (auto _ : state)
        controller->update(1000.0f / 60.0f);
    benchmark::DoNotOptimize(w->nodes.back()->getTranslationY());
}
BENCHMARK(BM_BoxesStep_Ours)->Unit(benchmark::kMicrosecond);

// A bare Bullet dynamics world of the parts the controller builds its own from.
struct BareWorld
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
};

// The same bodies in a bare Bullet dynamics world, settled the same way.
struct BareBoxesWorld : public BareWorld
{
    BareBoxesWorld()
    {
        world.setGravity(btVector3(0.0f, -9.8f, 0.0f));
        btVector3 inertia;
        boxShape.calculateLocalInertia(1.0f, inertia);
        add(GROUND_PLACE, 0.0f, &groundShape, btVector3(0, 0, 0));
        for (int i = 0; i < BOXES; ++i)
            add(boxPlace(i), 1.0f, &boxShape, inertia)->setActivationState(DISABLE_DEACTIVATION);
        for (int i = 0; i < 30; ++i)
            world.stepSimulation(1000.0f / 60.0f * 0.001f, 10, 1.0f / 60.0f);
    }

    ~BareBoxesWorld()
    {
        for (auto& body : bodies)
            world.removeRigidBody(body.get());
    }

    btRigidBody* add(const Vector3& place, float mass, btCollisionShape* shape, const btVector3& localInertia)
    {
        btTransform start;
        start.setIdentity();
        start.setOrigin(toBullet(place));
        states.emplace_back(new btDefaultMotionState(start));
        bodies.emplace_back(
            new btRigidBody(btRigidBody::btRigidBodyConstructionInfo(mass, states.back().get(), shape, localInertia)));
        world.addRigidBody(bodies.back().get());
        return bodies.back().get();
    }

    bool ready() const { return true; }

    btBoxShape groundShape{toBullet(GROUND_SIZE * 0.5f)};
    btBoxShape boxShape{btVector3(0.5f, 0.5f, 0.5f)};
    std::vector<std::unique_ptr<btDefaultMotionState>> states;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
};

void BM_BoxesStep_Bullet(benchmark::State& state)
{
    BareBoxesWorld* w = keptWorld<BareBoxesWorld>(state, "");
    if (!w)
        return;
    for (auto _ : state)
        w->world.stepSimulation(1000.0f / 60.0f * 0.001f, 10, 1.0f / 60.0f);
    benchmark::DoNotOptimize(w->bodies.back()->getWorldTransform().getOrigin().y());
}
BENCHMARK(BM_BoxesStep_Bullet)->Unit(benchmark::kMicrosecond);

// 1,000 unit boxes on a 40 x 25 grid, 3 apart; the sweeping spheres start in the lanes between them.
Vector3 sceneryBoxPlace(int i)
{
    return Vector3(static_cast<float>(i % 40) * 3.0f, 0.0f, static_cast<float>(i / 40) * 3.0f);
}

const int RAYS = 128;
const int SWEEPERS = 8;
const int SWEEPS_EACH = 8;
const float SWEEP_RADIUS = 0.4f;

// Half the rays come straight down from 10 above onto the grid, half run along its rows from before its start.
void rayAt(int i, Vector3* from, Vector3* direction, float* distance)
{
    if (i % 2 == 0)
    {
        from->set(static_cast<float>(i * 37 % 1200) * 0.1f, 10.0f, static_cast<float>(i * 53 % 750) * 0.1f);
        direction->set(0.0f, -1.0f, 0.0f);
        *distance = 20.0f;
    }
    else
    {
        from->set(-5.0f, static_cast<float>(i % 5) * 0.2f - 0.4f, static_cast<float>(i % 25) * 3.0f + 0.1f);
        direction->set(1.0f, 0.0f, 0.0f);
        *distance = 130.0f;
    }
}

Vector3 sweeperPlace(int s)
{
    return Vector3(static_cast<float>(s) * 15.0f + 1.5f, 0.0f, 1.5f);
}

// Each sweeper crosses the rows of boxes towards the far side, at a slant that varies by sweep.
Vector3 sweepEnd(int s, int k)
{
    return sweeperPlace(s) + Vector3(static_cast<float>(k - SWEEPS_EACH / 2) * 2.0f, 0.0f, 30.0f);
}

// Hits per round of queries, shown beside the time so both sides can be seen to agree.
void reportHits(benchmark::State& state, int hits)
{
    state.counters["hits"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

// Counts a bare test's hit and keeps its fraction, as our tests keep their result.
template <class Callback>
void countHit(const Callback& callback, int* hits, btScalar* fraction)
{
    if (!callback.hasHit())
        return;
    ++*hits;
    *fraction = callback.m_closestHitFraction;
}

struct QueryWorld
{
    std::vector<Node*> nodes;
    std::vector<PhysicsCollisionObject*> sweepers;
    int made = 0;

    QueryWorld()
    {
        if (!physics())
            return;
        for (int i = 0; i < BOXES; ++i)
        {
            Node* node = Node::create("box");
            node->setTranslation(sceneryBoxPlace(i));
            made += node->setCollisionObject(PhysicsCollisionObject::RIGID_BODY,
                                             PhysicsCollisionShape::box(Vector3::one()))
                        ? 1
                        : 0;
            nodes.push_back(node);
        }
        for (int s = 0; s < SWEEPERS; ++s)
        {
            Node* node = Node::create("sweeper");
            node->setTranslation(sweeperPlace(s));
            sweepers.push_back(node->setCollisionObject(PhysicsCollisionObject::GHOST_OBJECT,
                                                        PhysicsCollisionShape::sphere(SWEEP_RADIUS)));
            made += sweepers.back() ? 1 : 0;
            nodes.push_back(node);
        }
        // A few frames settle the broadphase trees, as in a running game.
        for (int i = 0; i < 10; ++i)
            physics()->update(1000.0f / 60.0f);
    }

    ~QueryWorld()
    {
        for (Node* node : nodes)
            node->release();
    }

    bool ready() const { return physics() && made == BOXES + SWEEPERS; }
};

void BM_RayTests_Ours(benchmark::State& state)
{
    if (!keptWorld<QueryWorld>(state, NO_PHYSICS))
        return;
    PhysicsController* controller = physics();
    PhysicsController::HitResult result;
    int hits = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < RAYS; ++i)
        {
            Vector3 from, direction;
            float distance;
            rayAt(i, &from, &direction, &distance);
            hits += controller->rayTest(Ray(from, direction), distance, &result);
        }
    }
    benchmark::DoNotOptimize(result.fraction);
    reportHits(state, hits);
}
BENCHMARK(BM_RayTests_Ours)->Unit(benchmark::kMicrosecond);

void BM_SweepTests_Ours(benchmark::State& state)
{
    QueryWorld* world = keptWorld<QueryWorld>(state, NO_PHYSICS);
    if (!world)
        return;
    PhysicsController* controller = physics();
    PhysicsController::HitResult result;
    int hits = 0;
    for (auto _ : state)
    {
        for (int s = 0; s < SWEEPERS; ++s)
        {
            for (int k = 0; k < SWEEPS_EACH; ++k)
                hits += controller->sweepTest(world->sweepers[s], sweepEnd(s, k), &result);
        }
    }
    benchmark::DoNotOptimize(result.fraction);
    reportHits(state, hits);
}
BENCHMARK(BM_SweepTests_Ours)->Unit(benchmark::kMicrosecond);

// The same objects in a bare Bullet world built as the controller builds its own.
struct BareQueryWorld : public BareWorld
{
    btGhostPairCallback ghostPairs;
    btBoxShape boxShape{btVector3(0.5f, 0.5f, 0.5f)};
    btSphereShape sphereShape{SWEEP_RADIUS};
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<btCollisionObject*> sweepers;

    BareQueryWorld()
    {
        world.getBroadphase()->getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairs);
        world.getDispatchInfo().m_allowedCcdPenetration = 0.0001f;
        for (int i = 0; i < BOXES; ++i)
        {
            btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &boxShape);
            info.m_startWorldTransform.setIdentity();
            info.m_startWorldTransform.setOrigin(toBullet(sceneryBoxPlace(i)));
            objects.emplace_back(new btRigidBody(info));
            world.addRigidBody(static_cast<btRigidBody*>(objects.back().get()));
        }
        for (int s = 0; s < SWEEPERS; ++s)
        {
            btPairCachingGhostObject* ghost = new btPairCachingGhostObject();
            ghost->setCollisionShape(&sphereShape);
            ghost->getWorldTransform().setOrigin(toBullet(sweeperPlace(s)));
            ghost->setCollisionFlags(ghost->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
            objects.emplace_back(ghost);
            world.addCollisionObject(ghost);
            sweepers.push_back(ghost);
        }
        for (int i = 0; i < 10; ++i)
            world.stepSimulation(1000.0f / 60.0f * 0.001f, 10, 1.0f / 60.0f);
    }

    ~BareQueryWorld()
    {
        for (auto& object : objects)
            world.removeCollisionObject(object.get());
    }

    bool ready() const { return true; }
};

// Bullet's closest-hit sweep, passing over the object that sweeps.
struct BareSweepCallback : public btCollisionWorld::ClosestConvexResultCallback
{
    explicit BareSweepCallback(btCollisionObject* me)
        : ClosestConvexResultCallback(btVector3(0, 0, 0), btVector3(0, 0, 0)), me(me)
    {
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return proxy->m_clientObject != me && ClosestConvexResultCallback::needsCollision(proxy);
    }

    btCollisionObject* me;
};

void BM_RayTests_Bullet(benchmark::State& state)
{
    BareQueryWorld* bare = keptWorld<BareQueryWorld>(state, "");
    if (!bare)
        return;
    int hits = 0;
    btScalar fraction = 0.0f;
    for (auto _ : state)
    {
        for (int i = 0; i < RAYS; ++i)
        {
            Vector3 from, direction;
            float distance;
            rayAt(i, &from, &direction, &distance);
            const btVector3 start = toBullet(from);
            const btVector3 end = start + toBullet(direction * distance);
            btCollisionWorld::ClosestRayResultCallback callback(start, end);
            bare->world.rayTest(start, end, callback);
            countHit(callback, &hits, &fraction);
        }
    }
    benchmark::DoNotOptimize(fraction);
    reportHits(state, hits);
}
BENCHMARK(BM_RayTests_Bullet)->Unit(benchmark::kMicrosecond);

void BM_SweepTests_Bullet(benchmark::State& state)
{
    BareQueryWorld* bare = keptWorld<BareQueryWorld>(state, "");
    if (!bare)
        return;
    int hits = 0;
    btScalar fraction = 0.0f;
    for (auto _ : state)
    {
        for (int s = 0; s < SWEEPERS; ++s)
        {
            btTransform start = bare->sweepers[s]->getWorldTransform();
            for (int k = 0; k < SWEEPS_EACH; ++k)
            {
                btTransform end = start;
                end.setOrigin(toBullet(sweepEnd(s, k)));
                BareSweepCallback callback(bare->sweepers[s]);
                bare->world.convexSweepTest(&bare->sphereShape, start, end, callback,
                                            bare->world.getDispatchInfo().m_allowedCcdPenetration);
                countHit(callback, &hits, &fraction);
            }
        }
    }
    benchmark::DoNotOptimize(fraction);
    reportHits(state, hits);
}
BENCHMARK(BM_SweepTests_Bullet)->Unit(benchmark::kMicrosecond);


// Half extents from 0.5 to 1.49 along each axis, distinct for the first million.
Vector3 distinctHalfExtents(int i)
{
    return Vector3(0.5f + static_cast<float>(i % 100) * 0.01f, 0.5f + static_cast<float>(i / 100 % 100) * 0.01f,
                   0.5f + static_cast<float>(i / 10000) * 0.01f);
}

// A 100-wide grid, 4 apart: no two boxes touch.
Vector3 distinctBoxPlace(int i)
{
    return Vector3(static_cast<float>(i % 100) * 4.0f, 0.0f, static_cast<float>(i / 100) * 4.0f);
}

void BM_DistinctBoxes_Ours(benchmark::State& state)
{
    if (!physics())
    {
        state.SkipWithError(NO_PHYSICS);
        return;
    }
    const int count = static_cast<int>(state.range(0));
    std::vector<Node*> nodes(count);
    for (auto _ : state)
    {
        for (int i = 0; i < count; ++i)
        {
            nodes[i] = Node::create("scenery");
            nodes[i]->setTranslation(distinctBoxPlace(i));
            nodes[i]->setCollisionObject(PhysicsCollisionObject::RIGID_BODY,
                                         PhysicsCollisionShape::box(distinctHalfExtents(i) * 2.0f));
        }
        for (Node* node : nodes)
            node->release();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DistinctBoxes_Ours)->Arg(2500)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_DistinctBoxes_Bullet(benchmark::State& state)
{
    BareWorld bare;
    btDiscreteDynamicsWorld& world = bare.world;
    const int count = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<btBoxShape>> shapes(count);
    std::vector<std::unique_ptr<btDefaultMotionState>> states(count);
    std::vector<std::unique_ptr<btRigidBody>> bodies(count);
    for (auto _ : state)
    {
        for (int i = 0; i < count; ++i)
        {
            shapes[i].reset(new btBoxShape(toBullet(distinctHalfExtents(i))));
            btTransform start;
            start.setIdentity();
            start.setOrigin(toBullet(distinctBoxPlace(i)));
            states[i].reset(new btDefaultMotionState(start));
            bodies[i].reset(new btRigidBody(btRigidBody::btRigidBodyConstructionInfo(
                0.0f, states[i].get(), shapes[i].get(), btVector3(0.0f, 0.0f, 0.0f))));
            world.addRigidBody(bodies[i].get(), 1, -1);
        }
        for (int i = 0; i < count; ++i)
        {
            world.removeRigidBody(bodies[i].get());
            bodies[i].reset();
            states[i].reset();
            shapes[i].reset();
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DistinctBoxes_Bullet)->Arg(2500)->Arg(20000)->Unit(benchmark::kMillisecond);

}
