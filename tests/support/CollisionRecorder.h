#ifndef GAMEPLAY_TEST_COLLISIONRECORDER_H_
#define GAMEPLAY_TEST_COLLISIONRECORDER_H_

#include "physics/PhysicsCollisionObject.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace gameplay
{
namespace test
{

/**
 * A collision listener that writes its events into a list as text,
 * "COLLIDING a b" with the names given to the pair's objects ("null" for
 * none, "?" for an object without a name), and keeps the last points.
 */
class CollisionRecorder : public PhysicsCollisionObject::CollisionListener
{
public:
    CollisionRecorder(std::vector<std::string>* log, std::map<const PhysicsCollisionObject*, std::string> names)
        : _log(log), _names(names)
    {
    }

    void collisionEvent(EventType type, const PhysicsCollisionObject::CollisionPair& pair, const Vector3& pointA,
                        const Vector3& pointB) override
    {
        _log->push_back(std::string(type == COLLIDING ? "COLLIDING " : "NOT_COLLIDING ") + name(pair.objectA) + " " +
                        name(pair.objectB));
        lastPointA = pointA;
        lastPointB = pointB;
        if (onEvent)
            onEvent();
    }

    /** Runs after each event is written. */
    std::function<void()> onEvent;
    Vector3 lastPointA;
    Vector3 lastPointB;

private:
    std::string name(const PhysicsCollisionObject* object) const
    {
        if (!object)
            return "null";
        auto it = _names.find(object);
        return it == _names.end() ? "?" : it->second;
    }

    std::vector<std::string>* _log;
    std::map<const PhysicsCollisionObject*, std::string> _names;
};

}
}

#endif
