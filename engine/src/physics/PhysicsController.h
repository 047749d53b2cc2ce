#ifndef GAMEPLAY_PHYSICSCONTROLLER_H_
#define GAMEPLAY_PHYSICSCONTROLLER_H_

#include "math/Vector3.h"

namespace gameplay
{

/**
 * Runs the physics simulation for the game: the game creates it at start-up,
 * steps it every running frame and finalizes it at shutdown.
 *
 * This is the first form of the class, not a mock: it has the life cycle the
 * game drives and the gravity it starts with; the physics world, its collision
 * objects and their listeners come with the physics subsystem.
 */
class PhysicsController
{
public:
    /** Gravity (0, -9.8, 0), no world yet. */
    PhysicsController();

    /** The game deletes its controller through this after finalize(). */
    virtual ~PhysicsController();

    /** Creates the physics world; called once right after construction. */
    virtual void initialize();

    /** Destroys the physics world in the reverse order of its creation. */
    virtual void finalize();

    /** Does nothing: the simulation only moves through update(). */
    virtual void pause();

    /** Does nothing: see pause(). */
    virtual void resume();

    /** Steps the simulation by elapsedTime milliseconds. */
    virtual void update(float elapsedTime);

    /** The gravity the world is created with. */
    const Vector3& getGravity() const;

private:
    PhysicsController(const PhysicsController&) = delete;
    PhysicsController& operator=(const PhysicsController&) = delete;

    Vector3 _gravity;
};

}

#endif
