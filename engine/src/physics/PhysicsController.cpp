#include "physics/PhysicsController.h"

namespace gameplay
{

PhysicsController::PhysicsController()
    : _gravity(0.0f, -9.8f, 0.0f)
{
}

PhysicsController::~PhysicsController() = default;

void PhysicsController::initialize()
{
    // The world is created here once collision objects exist to live in it.
}

void PhysicsController::finalize()
{
}

void PhysicsController::pause()
{
}

void PhysicsController::resume()
{
}

void PhysicsController::update(float /*elapsedTime*/)
{
}

const Vector3& PhysicsController::getGravity() const
{
    return _gravity;
}

}
