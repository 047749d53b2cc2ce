#ifndef GAMEPLAY_LIGHT_H_
#define GAMEPLAY_LIGHT_H_

#include "core/Ref.h"
#include "math/Vector3.h"
#include "scene/Transform.h"

namespace gameplay
{

class Node;
class NodeCloneContext;
class Properties;

/**
 * A directional, point or spot light, placed and aimed by the node it is
 * attached to.
 *
 * An operation a type does not have (the range of a directional light, the
 * angles of anything but a spot light) logs an error; getters then give 0.
 */
class Light : public Ref, public Transform::Listener
{
    friend class Node;

public:
    enum Type
    {
        DIRECTIONAL = 1,
        POINT = 2,
        SPOT = 3
    };

    static Light* createDirectional(const Vector3& color);
    static Light* createDirectional(float red, float green, float blue);
    static Light* createPoint(const Vector3& color, float range);
    static Light* createPoint(float red, float green, float blue, float range);
    /** Angles in radians. */
    static Light* createSpot(const Vector3& color, float range, float innerAngle, float outerAngle);
    static Light* createSpot(float red, float green, float blue, float range, float innerAngle, float outerAngle);

    /**
     * A light from a "light" namespace: "type" DIRECTIONAL, POINT or SPOT,
     * "color", and for point and spot lights a non-zero "range" (and spot
     * "innerAngle" and "outerAngle"). Logs what is wrong and returns null.
     */
    static Light* create(Properties* properties);

    Light::Type getLightType() const;

    Node* getNode() const;

    const Vector3& getColor() const;
    void setColor(const Vector3& color);
    void setColor(float red, float green, float blue);

    float getRange() const;
    /** Also dirties the bounds of the node it is attached to. */
    void setRange(float range);
    float getRangeInverse() const;

    float getInnerAngle() const;
    void setInnerAngle(float innerAngle);
    float getOuterAngle() const;
    /** Also dirties the bounds of the node it is attached to. */
    void setOuterAngle(float outerAngle);
    float getInnerAngleCos() const;
    float getOuterAngleCos() const;

    /** A light of the same values, on the copy of its node when the context has one. */
    Light* clone(NodeCloneContext& context);

private:
    struct Directional
    {
        Vector3 color;
    };

    struct Point
    {
        Vector3 color;
        float range;
        float rangeInverse;
    };

    struct Spot
    {
        Vector3 color;
        float range;
        float rangeInverse;
        float innerAngle;
        float innerAngleCos;
        float outerAngle;
        float outerAngleCos;
    };

    Light(Light::Type type, const Vector3& color);
    Light(Light::Type type, const Vector3& color, float range);
    Light(Light::Type type, const Vector3& color, float range, float innerAngle, float outerAngle);
    ~Light() override;

    Light(const Light&) = delete;
    Light& operator=(const Light&) = delete;

    /** Called by Node::setLight; the node holds the reference. */
    void setNode(Node* node);

    // Its node tells it when it goes: a copy a clone linked to a node that does not hold it forgets it then.
    void transformChanged(Transform* transform, long cookie) override;

    // The spot record; null, after logging for operation, for other types.
    Spot* spot(const char* operation) const;

    Light::Type _type;
    union
    {
        Directional* _directional;
        Point* _point;
        Spot* _spot;
    };
    Node* _node;
};

}

#endif
