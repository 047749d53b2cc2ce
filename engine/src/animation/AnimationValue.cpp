// The float components of one animated property, with reads and writes outside them refused.
#include "animation/AnimationValue.h"

#include "core/Logger.h"

#include <algorithm>
#include <cstring>

namespace gameplay
{

// A count from a script can be anything; past this (64 MB of floats) it is a mistake, not a value.
static const unsigned int MAX_COMPONENT_COUNT = 1u << 24;

// Runs before the size and storage are worked out, so a refused count leaves a consistent empty
// value. An accepted one cannot overflow the byte size: 2^24 floats of 4 bytes are 67,108,864
// bytes.
static unsigned int checkedCount(unsigned int componentCount)
{
    if (componentCount <= MAX_COMPONENT_COUNT)
        return componentCount;
    GP_ERROR_AS("AnimationValue", "A value has at most %u components; %u asked for: it has none.",
                MAX_COMPONENT_COUNT, componentCount);
    return 0;
}

// The initialisers depend on the members' declaration order: the size and the storage both read
// the count already checked.
AnimationValue::AnimationValue(unsigned int componentCount)
    : _componentCount(checkedCount(componentCount)), _componentSize(_componentCount * sizeof(float)),
      _value(storageFor(_componentCount))
{
    std::fill(_value, _value + _componentCount, 0.0f);
}

// Takes storage of its own: a copied pointer would lead into the other value's local array, or
// have one heap array deleted twice.
AnimationValue::AnimationValue(const AnimationValue& copy)
    : _componentCount(copy._componentCount), _componentSize(copy._componentSize),
      _value(storageFor(copy._componentCount))
{
    std::memcpy(_value, copy._value, _componentSize);
}

AnimationValue& AnimationValue::operator=(const AnimationValue& v)
{
    // Without this, memcpy would be given the same memory as source and destination, which it does
    // not allow.
    if (this == &v)
        return *this;
    if (_componentCount != v._componentCount || _componentSize != v._componentSize)
    {
        if (_value != _local)
            delete[] _value;
        _componentCount = v._componentCount;
        _componentSize = v._componentSize;
        _value = storageFor(_componentCount);
    }
    std::memcpy(_value, v._value, _componentSize);
    return *this;
}

AnimationValue::~AnimationValue()
{
    // The local array is part of the object, so only a heap array is deleted.
    if (_value != _local)
        delete[] _value;
}

// With room for 4, a count of 4 or 0 gives the local array and 5 a new one, which the value must
// delete.
float* AnimationValue::storageFor(unsigned int componentCount)
{
    return componentCount <= LOCAL_COMPONENTS ? _local : new float[componentCount];
}

// Summed in 64 bits: index + count must not wrap around to a small number.
bool AnimationValue::inRange(const char* operation, unsigned int index, unsigned int count) const
{
    if (static_cast<unsigned long long>(index) + count <= _componentCount)
        return true;
    Logger::log(Logger::LEVEL_ERROR, "%s -- ", operation);
    Logger::log(Logger::LEVEL_ERROR, "%u components from index %u asked for; the value has %u.", count, index,
                _componentCount);
    Logger::log(Logger::LEVEL_ERROR, "\n");
    return false;
}

void AnimationValue::setFloat(unsigned int index, float value)
{
    if (inRange("setFloat", index, 1))
        _value[index] = value;
}

void AnimationValue::getFloats(unsigned int index, float* values, unsigned int count) const
{
    // Null is tested first, so it is ignored without an error being logged.
    if (values && inRange("getFloats", index, count))
        std::memcpy(values, _value + index, count * sizeof(float));
}

void AnimationValue::setFloats(unsigned int index, float* values, unsigned int count)
{
    // The source must not overlap the components written, since memcpy does not handle overlap.
    if (values && inRange("setFloats", index, count))
        std::memcpy(_value + index, values, count * sizeof(float));
}

}
