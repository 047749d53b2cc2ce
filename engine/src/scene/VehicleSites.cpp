// The places among a node's children whose subtrees carry a vehicle.
#include "scene/VehicleSites.h"

#include "scene/Node.h"

#include <iterator>

namespace gameplay
{

void VehicleSites::add(Node* child)
{
    _byPlace.emplace(child->_siblingPlace, child);
}

// Finds the entry by the child's current place, so call it before that place changes, or the old
// entry stays.
void VehicleSites::remove(const Node* child)
{
    const auto found = _byPlace.find(child->_siblingPlace);
    if (found != _byPlace.end() && found->second == child)
        _byPlace.erase(found);
}

Node* VehicleSites::first() const
{
    return _byPlace.empty() ? nullptr : _byPlace.begin()->second;
}

Node* VehicleSites::before(const Node* node) const
{
    // With 2, 5 and 9 listed, a node at 5 lands on 5 and steps back to 2; node itself need not be
    // listed.
    const auto next = _byPlace.lower_bound(node->_siblingPlace);
    return next == _byPlace.begin() ? nullptr : std::prev(next)->second;
}

Node* VehicleSites::after(const Node* node) const
{
    // Passes over node's own place: from 5 it lands on 9.
    const auto next = _byPlace.upper_bound(node->_siblingPlace);
    return next == _byPlace.end() ? nullptr : next->second;
}

}
