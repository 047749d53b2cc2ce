#ifndef GAMEPLAY_TEST_PHYSICSVEHICLEACCESS_H_
#define GAMEPLAY_TEST_PHYSICSVEHICLEACCESS_H_

#include "physics/PhysicsVehicle.h"
#include "physics/PhysicsVehicleWheel.h"
#include "physics/bullet.h"

namespace gameplay
{

/** The Bullet vehicle behind a vehicle, and the Bullet wheel behind a wheel. */
struct PhysicsVehicleAccess
{
    static btRaycastVehicle* bulletVehicle(const PhysicsVehicle* vehicle) { return vehicle->_vehicle; }

    /** The Bullet wheel at index of the wheel's vehicle. */
    static btWheelInfo& bulletWheel(const PhysicsVehicle* vehicle, int index)
    {
        return vehicle->_vehicle->getWheelInfo(index);
    }
};

}

#endif
