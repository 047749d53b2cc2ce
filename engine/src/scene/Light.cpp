// Directional, point and spot lights, with what a type lacks refused.
#include "scene/Light.h"

#include "core/Logger.h"
#include "scene/Node.h"
#include "scene/NodeCloneContext.h"
#include "core/Properties.h"

#include <cmath>
#include <cstring>

namespace gameplay
{

// Callers log through here and then carry on with a neutral result, so a wrong call on a light is
// reported but does not stop the program. The name, the message and the line end are separate log
// calls that together make one line.
static void logUnsupported(const char* operation, int type)
{
    Logger::log(Logger::LEVEL_ERROR, "%s -- ", operation);
    Logger::log(Logger::LEVEL_ERROR, "Unsupported light type (%d).", type);
    Logger::log(Logger::LEVEL_ERROR, "\n");
}

// The type passed in must match the record allocated here: the destructor and the accessors choose
// the union member by _type alone.
Light::Light(Light::Type type, const Vector3& color) : _type(type), _node(nullptr)
{
    _directional = new Directional{color};
}

Light::Light(Light::Type type, const Vector3& color, float range) : _type(type), _node(nullptr)
{
    // The inverse is worked out once and kept beside the range: a range of 4 stores 0.25. The
    // range must not be zero, which create checks before it calls createPoint.
    _point = new Point{color, range, 1.0f / range};
}

Light::Light(Light::Type type, const Vector3& color, float range, float innerAngle, float outerAngle)
    : _type(type), _node(nullptr)
{
    // The values fill Spot by position, so their order must follow its fields, each angle directly
    // before its cosine. An inner angle of 0 stores a cosine of 1.
    _spot = new Spot{color, range, 1.0f / range, innerAngle, std::cos(innerAngle), outerAngle, std::cos(outerAngle)};
}

Light::~Light()
{
    // The same relink as setNode makes, here with no new node, done while the light's record still
    // exists.
    Transform::relink(_node, static_cast<Node*>(nullptr), this);
    // The union holds bare pointers and frees nothing itself, so the record has to be deleted
    // through the member of its own type.
    switch (_type)
    {
    case DIRECTIONAL:
        delete _directional;
        break;
    case POINT:
        delete _point;
        break;
    case SPOT:
        delete _spot;
        break;
    default:
        GP_ERROR("Invalid light type (%d).", _type);
        break;
    }
}

Light* Light::createDirectional(const Vector3& color)
{
    return new Light(DIRECTIONAL, color);
}

Light* Light::createDirectional(float red, float green, float blue)
{
    return new Light(DIRECTIONAL, Vector3(red, green, blue));
}

Light* Light::createPoint(const Vector3& color, float range)
{
    return new Light(POINT, color, range);
}

Light* Light::createPoint(float red, float green, float blue, float range)
{
    return new Light(POINT, Vector3(red, green, blue), range);
}

Light* Light::createSpot(const Vector3& color, float range, float innerAngle, float outerAngle)
{
    return new Light(SPOT, color, range, innerAngle, outerAngle);
}

Light* Light::createSpot(float red, float green, float blue, float range, float innerAngle, float outerAngle)
{
    return new Light(SPOT, Vector3(red, green, blue), range, innerAngle, outerAngle);
}

// Checks the type, then the color, then what the type needs, and builds the light last, so a
// refusal has nothing to free.
Light* Light::create(Properties* properties)
{
    const char* typeStr = properties && properties->exists("type") ? properties->getString("type") : "";
    Light::Type type;
    // The match is exact, case included: "point" is refused.
    if (std::strcmp(typeStr, "DIRECTIONAL") == 0)
        type = DIRECTIONAL;
    else if (std::strcmp(typeStr, "POINT") == 0)
        type = POINT;
    else if (std::strcmp(typeStr, "SPOT") == 0)
        type = SPOT;
    else
    {
        GP_ERROR("Invalid 'type' parameter for light definition.");
        return nullptr;
    }

    Vector3 color;
    if (!properties->getVector3("color", &color))
    {
        GP_ERROR("Missing valid 'color' parameter for light definition.");
        return nullptr;
    }

    switch (type)
    {
    case SPOT:
    {
        // All three are read first and then tested in turn, so only the first bad one is logged.
        // With range 10, innerAngle 0.5 and outerAngle 0 the first two tests pass and the third
        // refuses the light. A zero written out in the properties is refused too.
        const float range = properties->getFloat("range");
        const float innerAngle = properties->getFloat("innerAngle");
        const float outerAngle = properties->getFloat("outerAngle");
        if (range == 0.0f)
        {
            GP_ERROR("Missing valid 'range' parameter for spot light definition.");
            return nullptr;
        }
        if (innerAngle == 0.0f)
        {
            GP_ERROR("Missing valid 'innerAngle' parameter for spot light definition.");
            return nullptr;
        }
        if (outerAngle == 0.0f)
        {
            GP_ERROR("Missing valid 'outerAngle' parameter for spot light definition.");
            return nullptr;
        }
        return createSpot(color, range, innerAngle, outerAngle);
    }
    case POINT:
    {
        const float range = properties->getFloat("range");
        // A zero range would leave the light without a finite inverse, as the constructor divides
        // by it.
        if (range == 0.0f)
        {
            GP_ERROR("Missing valid 'range' parameter for point light definition.");
            return nullptr;
        }
        return createPoint(color, range);
    }
    // Only DIRECTIONAL gets here, since any other type name has already returned; it needs nothing
    // beyond the color.
    default:
        return createDirectional(color);
    }
}

Light::Type Light::getLightType() const
{
    return _type;
}

Node* Light::getNode() const
{
    return _node;
}

void Light::setNode(Node* node)
{
    Transform::relink(_node, node, this);
}

// Ordinary moves of the node change nothing here. Only a reference count of zero, the sign of a
// node being destroyed, clears the pointer, so that the destructor and the setters do not reach a
// node that is gone.
void Light::transformChanged(Transform* transform, long /*cookie*/)
{
    // A node being destroyed tells its listeners one last time; its list goes with it.
    if (_node && transform == _node && _node->getRefCount() == 0)
        _node = nullptr;
}

// The reference points into the light's own record: it shows later setColor calls and must not
// outlive the light.
const Vector3& Light::getColor() const
{
    switch (_type)
    {
    case DIRECTIONAL:
        return _directional->color;
    case POINT:
        return _point->color;
    case SPOT:
        return _spot->color;
    default:
        logUnsupported("getColor", _type);
        return Vector3::zero();
    }
}

void Light::setColor(const Vector3& color)
{
    switch (_type)
    {
    case DIRECTIONAL:
        _directional->color = color;
        break;
    case POINT:
        _point->color = color;
        break;
    case SPOT:
        _spot->color = color;
        break;
    default:
        logUnsupported("setColor", _type);
        break;
    }
}

void Light::setColor(float red, float green, float blue)
{
    setColor(Vector3(red, green, blue));
}

float Light::getRange() const
{
    switch (_type)
    {
    case POINT:
        return _point->range;
    case SPOT:
        return _spot->range;
    default:
        logUnsupported("getRange", _type);
        return 0.0f;
    }
}

void Light::setRange(float range)
{
    switch (_type)
    {
    case POINT:
        _point->range = range;
        // Has to change with the range, because getRangeInverse returns the stored value: a new
        // range of 8 stores 0.125.
        _point->rangeInverse = 1.0f / range;
        break;
    case SPOT:
        _spot->range = range;
        _spot->rangeInverse = 1.0f / range;
        break;
    default:
        logUnsupported("setRange", _type);
        // Returns instead of breaking, so a light without a range leaves its node's bounds
        // unmarked.
        return;
    }
    if (_node)
        _node->markBoundsDirty();
}

float Light::getRangeInverse() const
{
    switch (_type)
    {
    case POINT:
        return _point->rangeInverse;
    case SPOT:
        return _spot->rangeInverse;
    default:
        logUnsupported("getRangeInverse", _type);
        return 0.0f;
    }
}

// The angle fields exist only in the spot record: reading them through any
// other record would run past its end.
Light::Spot* Light::spot(const char* operation) const
{
    if (_type == SPOT)
        return _spot;
    // The operation is the name of the public method, so the log shows which call was made and not
    // this helper.
    logUnsupported(operation, _type);
    return nullptr;
}

float Light::getInnerAngle() const
{
    const Spot* s = spot("getInnerAngle");
    return s ? s->innerAngle : 0.0f;
}

// Stores the angle and its cosine together, as getInnerAngleCos does no calculation. Unlike
// setOuterAngle it does not mark the node's bounds.
void Light::setInnerAngle(float innerAngle)
{
    if (Spot* s = spot("setInnerAngle"))
    {
        s->innerAngle = innerAngle;
        s->innerAngleCos = std::cos(innerAngle);
    }
}

float Light::getOuterAngle() const
{
    const Spot* s = spot("getOuterAngle");
    return s ? s->outerAngle : 0.0f;
}

void Light::setOuterAngle(float outerAngle)
{
    Spot* s = spot("setOuterAngle");
    if (!s)
        return;
    s->outerAngle = outerAngle;
    s->outerAngleCos = std::cos(outerAngle);
    // Marked after the new angle is stored, and only for an attached light; other types have
    // already returned above.
    if (_node)
        _node->markBoundsDirty();
}

// The 0 given for other types is a fallback, not the cosine of the 0 that getInnerAngle gives for
// them, which would be 1. Callers that need to tell should ask getLightType first.
float Light::getInnerAngleCos() const
{
    const Spot* s = spot("getInnerAngleCos");
    return s ? s->innerAngleCos : 0.0f;
}

float Light::getOuterAngleCos() const
{
    const Spot* s = spot("getOuterAngleCos");
    return s ? s->outerAngleCos : 0.0f;
}

// Goes through the create functions, so the copy has a record of its own and its inverse range and
// cosines are calculated afresh from the copied range and angles.
Light* Light::clone(NodeCloneContext& context)
{
    Light* copy = nullptr;
    switch (_type)
    {
    case DIRECTIONAL:
        copy = createDirectional(getColor());
        break;
    case POINT:
        copy = createPoint(getColor(), getRange());
        break;
    case SPOT:
        copy = createSpot(getColor(), getRange(), getInnerAngle(), getOuterAngle());
        break;
    default:
        GP_ERROR("Invalid light type (%d).", _type);
        return nullptr;
    }
    // Sets only the light's side of the link: the node is not given the copy here, so the copy
    // relies on transformChanged to drop the pointer when that node goes.
    copy->setNode(context.findClonedNode(_node));
    return copy;
}

}
