#ifndef GAMEPLAY_PHYSICSSHAPECACHE_H_
#define GAMEPLAY_PHYSICSSHAPECACHE_H_

#include "physics/PhysicsCollisionShape.h"

#include <cstddef>
#include <list>
#include <unordered_map>

namespace gameplay
{

/**
 * The physics controller's shape cache: every live collision shape, with
 * boxes, spheres and capsules indexed by their size so that a new object of
 * an equal size shares one. It holds no references.
 *
 * A shape is indexed by the sizes Bullet reports for it (a box's half
 * extents with margin, a sphere's radius, a capsule's radius and half
 * height), which rounding can set apart from the sizes it was made from:
 * such a shape is never found by its own sizes, only by the ones Bullet
 * reports. -0 and +0 are one size; a size that is NaN finds nothing and
 * nothing finds it. Of several shapes of one size the oldest is found.
 */
class PhysicsShapeCache
{
public:
    /** A kind of shape and up to three sizes (0 where a kind has fewer). */
    struct Key
    {
        PhysicsCollisionShape::Type type;
        float sizes[3];
    };

    PhysicsShapeCache();
    ~PhysicsShapeCache();

    /** The oldest listed shape of that kind and size, without a new reference; null when there is none. */
    PhysicsCollisionShape* find(const Key& key) const;

    /** Lists a new shape; a box, sphere or capsule can then be found by its size. */
    void add(PhysicsCollisionShape* shape);

    /** Forgets a shape; nothing when it is not listed. */
    void remove(PhysicsCollisionShape* shape);

    /** How many shapes are listed. */
    size_t size() const;

private:
    struct KeyHash
    {
        size_t operator()(const Key& key) const;
    };

    struct KeyEqual
    {
        bool operator()(const Key& a, const Key& b) const;
    };

    typedef std::list<PhysicsCollisionShape*> Shapes;

    // Where a listed shape sits; shapes that cannot be found have no list.
    struct Place
    {
        Key key;
        Shapes* shapes;
        Shapes::iterator at;
    };

    PhysicsShapeCache(const PhysicsShapeCache&) = delete;
    PhysicsShapeCache& operator=(const PhysicsShapeCache&) = delete;

    // The shapes of each size, oldest first.
    std::unordered_map<Key, Shapes, KeyHash, KeyEqual> _bySize;
    std::unordered_map<const PhysicsCollisionShape*, Place> _places;
};

}

#endif
