#ifndef GAMEPLAY_ANIMATIONVALUE_H_
#define GAMEPLAY_ANIMATIONVALUE_H_

namespace gameplay
{

/**
 * The float components of one animated property, passed between an animation
 * channel and its target.
 *
 * Reads and writes outside the components are refused with an error: a
 * read gives 0 (or leaves the caller's floats alone), a write changes nothing.
 */
class AnimationValue
{
    // Clips evaluate curves straight into the components.
    friend class AnimationClip;

public:
    /**
     * An array of componentCount floats; the contents start at 0. More than
     * 2^24 components log an error and make a value of none.
     */
    explicit AnimationValue(unsigned int componentCount);

    AnimationValue(const AnimationValue& copy);

    /** Copies count and floats; the array is reused when the counts match. */
    AnimationValue& operator=(const AnimationValue& v);

    ~AnimationValue();

    unsigned int getComponentCount() const;

    /** Component index, or 0 when index is out of range. */
    float getFloat(unsigned int index) const;

    /** Nothing when index is out of range. */
    void setFloat(unsigned int index, float value);

    /** Copies count components from index on into values; nothing unless all of them exist. */
    void getFloats(unsigned int index, float* values, unsigned int count) const;

    /** Copies count floats into the components from index on; nothing unless all of them exist. */
    void setFloats(unsigned int index, float* values, unsigned int count);

private:
    // The components of most properties (a vector, a quaternion, a colour)
    // are kept in the value itself, so a clip's values lie side by side.
    static const unsigned int LOCAL_COMPONENTS = 4;

    bool inRange(const char* operation, unsigned int index, unsigned int count) const;

    // Room for componentCount floats, uninitialised: the local array or a new one.
    float* storageFor(unsigned int componentCount);

    unsigned int _componentCount;
    unsigned int _componentSize;
    // _local, or an owned array for more components than it holds.
    float* _value;
    float _local[LOCAL_COMPONENTS];
};

// Inline: targets read every component of every channel each frame.
inline unsigned int AnimationValue::getComponentCount() const
{
    return _componentCount;
}

inline float AnimationValue::getFloat(unsigned int index) const
{
    if (index < _componentCount)
        return _value[index];
    return inRange("getFloat", index, 1) ? _value[index] : 0.0f;
}

}

#endif
