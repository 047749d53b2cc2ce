// The shape cache: live shapes, with boxes, spheres and capsules indexed by the sizes Bullet reports.
#include "physics/PhysicsShapeCache.h"

#include "physics/bullet.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace gameplay
{

// -0 and +0 compare equal, so they must hash alike.
static float foldedSize(float size)
{
    // The comparison is also true for -0, so the literal replaces its sign bit. KeyHash reads raw
    // bits, and without this two keys that KeyEqual calls equal could land in different buckets.
    return size == 0.0f ? 0.0f : size;
}

// A key that holds NaN is never equal to anything, itself included.
static bool isComparable(const PhysicsShapeCache::Key& key)
{
    return !std::isnan(key.sizes[0]) && !std::isnan(key.sizes[1]) && !std::isnan(key.sizes[2]);
}

// The sizes Bullet reports for a shape of the cached kinds, as a lookup compares them.
static bool reportedKey(PhysicsCollisionShape::Type type, const btCollisionShape* shape,
                        PhysicsShapeCache::Key* key)
{
    key->type = type;
    switch (type)
    {
    case PhysicsCollisionShape::SHAPE_BOX:
    {
        // Bullet keeps a box's extents less the margin and adds it back here, so the sum can
        // differ in its last bits from the size the box was made with.
        const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
        key->sizes[0] = half.x();
        key->sizes[1] = half.y();
        key->sizes[2] = half.z();
        return true;
    }
    case PhysicsCollisionShape::SHAPE_SPHERE:
        key->sizes[0] = static_cast<const btSphereShape*>(shape)->getRadius();
        // KeyHash and KeyEqual read all three sizes, so the unused ones must be 0 here and in the
        // keys passed to find().
        key->sizes[1] = key->sizes[2] = 0.0f;
        return true;
    case PhysicsCollisionShape::SHAPE_CAPSULE:
    {
        const btCapsuleShape* capsule = static_cast<const btCapsuleShape*>(shape);
        key->sizes[0] = capsule->getRadius();
        key->sizes[1] = capsule->getHalfHeight();
        key->sizes[2] = 0.0f;
        return true;
    }
    default:
        return false;
    }
}

size_t PhysicsShapeCache::KeyHash::operator()(const Key& key) const
{
    // Seeding with the type sets apart kinds with the same numbers, such as a sphere of radius 1
    // and a box key starting with 1.
    uint64_t hash = static_cast<uint64_t>(key.type) * 0x9E3779B97F4A7C15ull;
    for (float size : key.sizes)
    {
        const float folded = foldedSize(size);
        uint32_t bits;
        std::memcpy(&bits, &folded, sizeof(bits));
        hash = (hash ^ bits) * 0x100000001B3ull;
        // Multiplying carries bits only upwards; the shift brings high ones back down, where a
        // bucket choice or a narrower size_t would otherwise lose them.
        hash ^= hash >> 29;
    }
    return static_cast<size_t>(hash);
}

bool PhysicsShapeCache::KeyEqual::operator()(const Key& a, const Key& b) const
{
    return a.type == b.type && a.sizes[0] == b.sizes[0] && a.sizes[1] == b.sizes[1] && a.sizes[2] == b.sizes[2];
}

PhysicsShapeCache::PhysicsShapeCache() = default;

PhysicsShapeCache::~PhysicsShapeCache() = default;

PhysicsCollisionShape* PhysicsShapeCache::find(const Key& key) const
{
    if (!isComparable(key))
        return nullptr;
    const auto found = _bySize.find(key);
    // front() needs a list that is not empty, which remove() ensures by erasing a size along with
    // its last shape.
    return found == _bySize.end() ? nullptr : found->second.front();
}

void PhysicsShapeCache::add(PhysicsCollisionShape* shape)
{
    Place place{};
    if (reportedKey(shape->getType(), shape->_shape, &place.key) && isComparable(place.key))
    {
        // Elements of an unordered_map keep their address through rehashing.
        place.shapes = &_bySize[place.key];
        // Appending keeps the oldest shape in front, and a list iterator stays valid while other
        // shapes come and go.
        place.at = place.shapes->insert(place.shapes->end(), shape);
    }
    _places.emplace(shape, place);
}

void PhysicsShapeCache::remove(PhysicsCollisionShape* shape)
{
    const auto found = _places.find(shape);
    if (found == _places.end())
        return;
    const Place& place = found->second;
    if (place.shapes)
    {
        place.shapes->erase(place.at);
        if (place.shapes->empty())
            _bySize.erase(place.key);
    }
    // This goes last because place refers into the entry.
    _places.erase(found);
}

size_t PhysicsShapeCache::size() const
{
    return _places.size();
}

}
