// Vehicles and characters beside bare Bullet in the same process.
//
// Driving: 20 four-wheel cars accelerate along a static floor for 600 frames
// (ten seconds at 60 frames a second): each frame every car's update, then
// one physics update. The reference is Bullet's own ray-cast vehicle with its
// default raycaster and the same chassis and wheel settings, driven the same
// way in a bare dynamics world.
//
// Walking: 50 characters walk across a floor for 600 frames, beside Bullet's
// own kinematic character controller walking them the same way.
#include "BenchGame.h"
#include "physics/PhysicsCharacter.h"
#include "physics/PhysicsController.h"
#include "physics/PhysicsVehicle.h"
#include "physics/PhysicsVehicleWheel.h"
#include "physics/bullet.h"
#include "scene/Node.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace gameplay;

namespace
{

using bench::physics;

const int CARS = 20;
const int WALKERS = 50;
const int FRAMES = 600;
// Milliseconds, the unit the engine side passes to its updates. The Bullet side multiplies by
// 0.001 because stepSimulation takes seconds.
const float FRAME_MS = 1000.0f / 60.0f;

// Centred on FLOOR_PLACE, the floor spans x from -50 to 150 and z from -100 to 1100, with its top
// at y = 0. Start heights of cars and walkers are chosen against that top.
const Vector3 FLOOR_SIZE(200.0f, 1.0f, 1200.0f);
const Vector3 FLOOR_PLACE(50.0f, -0.5f, 500.0f);
const Vector3 CHASSIS_SIZE(2.0f, 0.6f, 4.0f);
const float CHASSIS_MASS = 800.0f;
// Each car's wheels, relative to its chassis: front (steering) first.
const Vector3 WHEEL_OFFSETS[4] = {Vector3(0.9f, -0.3f, 1.4f), Vector3(-0.9f, -0.3f, 1.4f),
                                  Vector3(0.9f, -0.3f, -1.4f), Vector3(-0.9f, -0.3f, -1.4f)};
const float REST_LENGTH = 0.6f;
const float RADIUS = 0.4f;
const float STIFFNESS = 20.0f;
const float COMPRESSION = 2.3f;
const float RELAXATION = 4.4f;
const float TRAVEL = 0.3f;

// Cars stand in a row along x, 5 apart with chassis 2 wide, so 3 units stay free between
// neighbours; the last of the 20 is at x = 95. At y = 0.9 the 0.6 high chassis has its underside
// at 0.6.
Vector3 carPlace(int car)
{
    return Vector3(static_cast<float>(car) * 5.0f, 0.9f, 0.0f);
}

// Where a wheel's strut meets the chassis when its offset is from the default point.
Vector3 connectionPoint(const Vector3& offset)
{
    // The strut is pushed outwards on either side, by 0.068 * 0.4 = 0.0272, so x = 0.9 becomes
    // 0.9272 and x = -0.9 becomes -0.9272. The height rises by 0.58 * 0.6 = 0.348, from -0.3 to
    // 0.048. On a car at y = 0.9 that is 0.948 above the floor, less than rest length plus radius
    // (1.0), so the wheels touch the ground from the start.
    const float side = offset.x > 0.0f ? 0.068f * RADIUS : -0.068f * RADIUS;
    return offset + Vector3(side, 0.58f * REST_LENGTH, 0.0f);
}

// The caller owns the returned node and has to release it.
Node* makeGround()
{
    Node* ground = Node::create("ground");
    ground->setTranslation(FLOOR_PLACE);
    ground->setCollisionObject(PhysicsCollisionObject::RIGID_BODY, PhysicsCollisionShape::box(FLOOR_SIZE));
    return ground;
}

// The cars of BM_VehiclesDrive_Ours under root, each a chassis node and four
// wheel nodes; false when one of them got no collision object.
bool makeCars(Node* root, std::vector<PhysicsVehicle*>& cars)
{
    // One parameter block serves all the chassis, since they differ only in place.
    PhysicsRigidBody::Parameters chassis(CHASSIS_MASS);
    for (int c = 0; c < CARS; ++c)
    {
        Node* node = Node::create("car");
        node->setTranslation(carPlace(c));
        root->addChild(node);
        // root took its own reference in addChild, so dropping this one leaves root as the owner.
        // Releasing root is then enough to clean up, also after a failure halfway.
        node->release();
        PhysicsCollisionObject* body = node->setCollisionObject(PhysicsCollisionObject::VEHICLE,
                                                                PhysicsCollisionShape::box(CHASSIS_SIZE), &chassis);
        if (!body)
            return false;
        // These pointers are borrowed from the nodes and are good only until root is released.
        cars.push_back(body->asVehicle());
        for (int w = 0; w < 4; ++w)
        {
            Node* wheelNode = Node::create("wheel");
            // Wheel nodes are children of root, not of the chassis node, so they need the car's
            // place added to their offset.
            wheelNode->setTranslation(carPlace(c) + WHEEL_OFFSETS[w]);
            root->addChild(wheelNode);
            wheelNode->release();
            PhysicsCollisionObject* object =
                wheelNode->setCollisionObject(PhysicsCollisionObject::VEHICLE_WHEEL, PhysicsCollisionShape::box());
            if (!object)
                return false;
            PhysicsVehicleWheel* wheel = object->asVehicleWheel();
            // Wheels 0 and 1 are the front pair in WHEEL_OFFSETS; the Bullet run makes the same
            // split with w < 2.
            wheel->setSteerable(w < 2);
            wheel->setWheelRadius(RADIUS);
            wheel->setStrutStiffness(STIFFNESS);
            wheel->setStrutDampingCompression(COMPRESSION);
            wheel->setStrutDampingRelaxation(RELAXATION);
            wheel->setStrutTravelMax(TRAVEL);
            // With no offset from the default point, the strut meets the chassis where
            // connectionPoint puts it for the Bullet cars. Changing this means changing that
            // function too, or the two runs no longer compare.
            wheel->setStrutConnectionOffset(Vector3::zero());
        }
    }
    return true;
}

// A body is made in the game instance's physics world.
const char* const NO_PHYSICS = "the headless game is not the game instance, or a body was not made";

// Each iteration builds fresh cars and floor with the clock stopped, times the 600 frames alone,
// and tears everything down with the clock stopped again, so no iteration starts from moved cars.
void BM_VehiclesDrive_Ours(benchmark::State& state)
{
    PhysicsController* controller = physics();
    if (!controller)
    {
        state.SkipWithError(NO_PHYSICS);
        return;
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        Node* ground = makeGround();
        Node* root = Node::create("root");
        std::vector<PhysicsVehicle*> cars;
        if (!makeCars(root, cars))
        {
            // The root may already hold some finished cars, and they go with it. The benchmark
            // library allows leaving its loop early only once an error is reported.
            root->release();
            ground->release();
            state.SkipWithError(NO_PHYSICS);
            return;
        }
        state.ResumeTiming();

        for (int frame = 0; frame < FRAMES; ++frame)
        {
            // Full drive with no steering and no brake, given anew each frame before the physics
            // step that uses it.
            for (PhysicsVehicle* car : cars)
                car->update(FRAME_MS, 0.0f, 0.0f, 1.0f);
            controller->update(FRAME_MS);
        }

        state.PauseTiming();
        // Read before root is released, as the cars go with it. Set beside the same counter of the
        // Bullet run, it shows whether both drove alike.
        state.counters["km/h"] = cars.back()->getSpeedKph();
        root->release();
        ground->release();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_VehiclesDrive_Ours)->Unit(benchmark::kMillisecond);

// A bare Bullet world as the physics controller builds it.
struct BareWorld
{
    BareWorld()
        : dispatcher(&configuration), world(&dispatcher, &broadphase, &solver, &configuration)
    {
        world.setGravity(btVector3(0.0f, -9.8f, 0.0f));
        // Bullet's ghost objects learn what they overlap through this callback. Without it the
        // walkers' sweeps would find no floor under them.
        broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghostPairCallback);
    }

    // Adds a body that the world owner keeps, and returns a borrowed pointer. The shape is not
    // owned: it may be shared by many bodies and must outlive them.
    btRigidBody* addBody(btCollisionShape* shape, const Vector3& place, float mass)
    {
        btTransform start;
        start.setIdentity();
        start.setOrigin(toBullet(place));
        btVector3 inertia(0.0f, 0.0f, 0.0f);
        // Mass 0 makes a static body in Bullet, which keeps zero inertia; the floor is added this
        // way.
        if (mass != 0.0f)
            shape->calculateLocalInertia(mass, inertia);
        states.emplace_back(new btDefaultMotionState(start));
        bodies.emplace_back(
            new btRigidBody(btRigidBody::btRigidBodyConstructionInfo(mass, states.back().get(), shape, inertia)));
        world.addRigidBody(bodies.back().get());
        return bodies.back().get();
    }

    ~BareWorld()
    {
        // Members are destroyed in reverse order, so the bodies would go before the world that
        // still lists them. They are taken out here while both are alive.
        for (auto& body : bodies)
            world.removeRigidBody(body.get());
    }

    // Declaration order matters: the dispatcher and the world are built from the members above
    // them, and the motion states must outlast the bodies that point to them.
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    btGhostPairCallback ghostPairCallback;
    std::vector<std::unique_ptr<btDefaultMotionState>> states;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
};

void BM_VehiclesDrive_Bullet(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        std::unique_ptr<BareWorld> bare(new BareWorld());
        // btBoxShape takes half extents, hence the 0.5: a 200 x 1 x 1200 floor is given as 100 x
        // 0.5 x 600.
        btBoxShape floorShape(toBullet(FLOOR_SIZE * 0.5f));
        btBoxShape chassisShape(toBullet(CHASSIS_SIZE * 0.5f));
        bare->addBody(&floorShape, FLOOR_PLACE, 0.0f);
        btDefaultVehicleRaycaster raycaster(&bare->world);
        std::vector<std::unique_ptr<btRaycastVehicle>> cars;
        btRaycastVehicle::btVehicleTuning tuning;
        for (int c = 0; c < CARS; ++c)
        {
            btRigidBody* chassis = bare->addBody(&chassisShape, carPlace(c), CHASSIS_MASS);
            // The cars start at rest, and a chassis that fell asleep would stop answering to its
            // wheels.
            chassis->setActivationState(DISABLE_DEACTIVATION);
            cars.emplace_back(new btRaycastVehicle(tuning, chassis, &raycaster));
            btRaycastVehicle* car = cars.back().get();
            bare->world.addAction(car);
            // Right is x, up is y and forward is z, matching WHEEL_OFFSETS, where the front wheels
            // have positive z.
            car->setCoordinateSystem(0, 1, 2);
            for (int w = 0; w < 4; ++w)
            {
                // The reference points into the car's wheel array, which the next addWheel may
                // move, so it is used only within this pass.
                btWheelInfo& wheel = car->addWheel(toBullet(connectionPoint(WHEEL_OFFSETS[w])), btVector3(0, -1, 0),
                                                   btVector3(-1, 0, 0), REST_LENGTH, RADIUS, tuning, w < 2);
                wheel.m_suspensionStiffness = STIFFNESS;
                wheel.m_wheelsDampingCompression = COMPRESSION;
                wheel.m_wheelsDampingRelaxation = RELAXATION;
                // Bullet wants this one in centimetres: 0.3 becomes 30.
                wheel.m_maxSuspensionTravelCm = TRAVEL * 100.0f;
            }
        }
        state.ResumeTiming();

        for (int frame = 0; frame < FRAMES; ++frame)
        {
            for (auto& car : cars)
            {
                for (int w = 0; w < 4; ++w)
                {
                    if (w < 2)
                    {
                        car->setSteeringValue(0.0f, w);
                    }
                    else
                    {
                        // Only the rear wheels drive. Two times 2000 on a mass of 800 gives 5 m/s²
                        // before losses, or at most about 180 km/h after the ten seconds.
                        car->applyEngineForce(2000.0f, w);
                        car->setBrake(0.0f, w);
                    }
                }
            }
            // The frame is as long as the fixed step, so a call normally makes one substep; 10 is
            // just the upper limit.
            bare->world.stepSimulation(FRAME_MS * 0.001f, 10, 1.0f / 60.0f);
        }

        state.PauseTiming();
        state.counters["km/h"] = cars.back()->getCurrentSpeedKmHour();
        // The world holds plain pointers to its actions, so the cars are removed before they are
        // destroyed.
        for (auto& car : cars)
            bare->world.removeAction(car.get());
        cars.clear();
        // The shapes were declared after the world and would be destroyed first at the end of the
        // scope. Resetting here ends the bodies while their shapes still exist, and keeps the cost
        // out of the timing.
        bare.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_VehiclesDrive_Bullet)->Unit(benchmark::kMillisecond);

// Walkers on a 10 x 5 grid, 3 apart, each walking its own way.
Vector3 walkerPlace(int i)
{
    // Walker 23 stands at x = 9, z = 6. With y = 1 a capsule of total height 2 just touches the
    // floor's top at 0.
    return Vector3(static_cast<float>(i % 10) * 3.0f, 1.0f, static_cast<float>(i / 10) * 3.0f);
}

Vector3 walkerVelocity(int i)
{
    // Speeds run from 1 to 3 along x and from 1 to 2 along z; walker 5 gets 3 and 2. Even the
    // fastest covers only 30 units in ten seconds, so nobody reaches the floor's edge.
    return Vector3(1.0f + static_cast<float>(i % 3), 0.0f, 1.0f + static_cast<float>(i % 2));
}

void BM_CharactersWalk_Ours(benchmark::State& state)
{
    PhysicsController* controller = physics();
    if (!controller)
    {
        state.SkipWithError(NO_PHYSICS);
        return;
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        Node* ground = makeGround();
        std::vector<Node*> walkers;
        bool made = true;
        for (int i = 0; i < WALKERS; ++i)
        {
            Node* node = Node::create("walker");
            node->setTranslation(walkerPlace(i));
            // Listed before its collision object is asked for, so the failure path releases this
            // node as well.
            walkers.push_back(node);
            PhysicsCollisionObject* walker =
                node->setCollisionObject(PhysicsCollisionObject::CHARACTER, PhysicsCollisionShape::capsule(0.4f, 2.0f));
            made = made && walker;
            if (walker)
                walker->asCharacter()->setVelocity(walkerVelocity(i));
        }
        if (!made)
        {
            for (Node* node : walkers)
                node->release();
            ground->release();
            state.SkipWithError(NO_PHYSICS);
            return;
        }
        state.ResumeTiming();

        // The velocity was set once at creation; the controller's update alone moves the walkers.
        for (int frame = 0; frame < FRAMES; ++frame)
            controller->update(FRAME_MS);

        state.PauseTiming();
        state.counters["x"] = walkers.back()->getTranslationX();
        for (Node* node : walkers)
            node->release();
        ground->release();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CharactersWalk_Ours)->Unit(benchmark::kMillisecond);

void BM_CharactersWalk_Bullet(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        std::unique_ptr<BareWorld> bare(new BareWorld());
        btBoxShape floorShape(toBullet(FLOOR_SIZE * 0.5f));
        // Bullet's capsule height leaves the caps out.
        btCapsuleShape walkerShape(0.4f, 2.0f - 0.8f);
        bare->addBody(&floorShape, FLOOR_PLACE, 0.0f);
        std::vector<std::unique_ptr<btPairCachingGhostObject>> ghosts;
        std::vector<std::unique_ptr<btKinematicCharacterController>> walkers;
        for (int i = 0; i < WALKERS; ++i)
        {
            ghosts.emplace_back(new btPairCachingGhostObject());
            btPairCachingGhostObject* ghost = ghosts.back().get();
            btTransform start;
            start.setIdentity();
            start.setOrigin(toBullet(walkerPlace(i)));
            ghost->setWorldTransform(start);
            ghost->setCollisionShape(&walkerShape);
            ghost->setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
            // The mask leaves out the character group, so these walkers collide with the floor but
            // not with each other.
            bare->world.addCollisionObject(ghost, btBroadphaseProxy::CharacterFilter,
                                           btBroadphaseProxy::StaticFilter | btBroadphaseProxy::DefaultFilter);
            walkers.emplace_back(new btKinematicCharacterController(ghost, &walkerShape, 0.1f));
            walkers.back()->setGravity(btVector3(0.0f, -9.8f, 0.0f));
            // Bullet takes a displacement per simulation step here, not a velocity: 3 units a
            // second becomes 0.05 per step.
            walkers.back()->setWalkDirection(toBullet(walkerVelocity(i)) * (FRAME_MS * 0.001f));
            bare->world.addAction(walkers.back().get());
        }
        state.ResumeTiming();

        for (int frame = 0; frame < FRAMES; ++frame)
            bare->world.stepSimulation(FRAME_MS * 0.001f, 10, 1.0f / 60.0f);

        state.PauseTiming();
        state.counters["x"] = ghosts.back()->getWorldTransform().getOrigin().x();
        for (size_t i = 0; i < walkers.size(); ++i)
        {
            // Both the action and the ghost leave the world before they are destroyed; the
            // controllers then go before the ghosts they point to, and the world goes last.
            bare->world.removeAction(walkers[i].get());
            bare->world.removeCollisionObject(ghosts[i].get());
        }
        walkers.clear();
        ghosts.clear();
        bare.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CharactersWalk_Bullet)->Unit(benchmark::kMillisecond);

}
