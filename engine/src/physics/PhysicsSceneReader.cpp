// The physics of a scene file: its nodes' collision objects (on a borrowed model when the node names one),
// the "physics" namespace's gravity and constraints, and the checks of every number a constraint reads.
#include "physics/PhysicsSceneReader.h"

#include "app/Game.h"
#include "core/Logger.h"
#include "core/Properties.h"
#include "math/Quaternion.h"
#include "math/Vector3.h"
#include "physics/PhysicsController.h"
#include "physics/PhysicsFixedConstraint.h"
#include "physics/PhysicsGenericConstraint.h"
#include "physics/PhysicsHingeConstraint.h"
#include "physics/PhysicsRigidBody.h"
#include "physics/PhysicsSetting.h"
#include "physics/PhysicsSocketConstraint.h"
#include "physics/PhysicsSpringConstraint.h"
#include "scene/Model.h"
#include "scene/Node.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace gameplay
{

// The lookup is moved in and kept for the reader's life. Both applyCollisionObject and
// constraintBody call it, so whatever it refers to has to outlive this reader.
PhysicsSceneReader::PhysicsSceneReader(NodeLookup findNode) : _findNode(std::move(findNode))
{
}

// Three ways lead to setCollisionObject: no model key, a key that names the node itself, and a key
// that names another node, whose model is lent for the length of the call. The checks come before
// any model is moved, so an early false leaves both nodes as they were.
bool PhysicsSceneReader::applyCollisionObject(Node* node, Properties* properties, Properties* nodeProperties)
{
    if (std::strcmp(properties->getNamespace(), "collisionObject") != 0)
    {
        GP_ERROR_AS("applyNodeProperty",
                    "Attempting to set a physics collision object on a node using a '%s' definition.",
                    properties->getNamespace());
        return false;
    }

    // When the node has both keys, "rigidBodyModel" wins and "collisionMesh" is not read.
    const char* modelKey = nullptr;
    if (nodeProperties && nodeProperties->exists("rigidBodyModel"))
        modelKey = "rigidBodyModel";
    else if (nodeProperties && nodeProperties->exists("collisionMesh"))
        modelKey = "collisionMesh";
    if (!modelKey)
    {
        node->setCollisionObject(properties);
        return true;
    }

    const char* modelNodeId = nodeProperties->getString(modelKey);
    Node* modelNode = _findNode(modelNodeId);
    if (!modelNode)
    {
        GP_ERROR_AS("applyNodeProperty",
                    "Node '%s' does not exist; attempting to use its model for collision object creation.",
                    modelNodeId);
        return false;
    }
    Model* lent = modelNode->getModel();
    if (!lent)
    {
        GP_ERROR_AS("applyNodeProperty",
                    "Node '%s' does not have a model; attempting to use its model for collision object creation.",
                    modelNodeId);
        return false;
    }
    // A node that names itself already holds the model, so there is nothing to lend or to put
    // back.
    if (modelNode == node)
    {
        node->setCollisionObject(properties);
        return true;
    }

    // A model has one node: lending it takes it from its node for the while, so both are put back afterwards.
    Model* own = node->getModel();
    // The swap below takes this model off its node. The extra reference keeps it alive until it is
    // put back; a node without a model has null here and ends up with null again.
    if (own)
        own->addRef();
    // Held through both moves, so that the model cannot die between leaving one node and reaching
    // the other.
    lent->addRef();
    node->setModel(lent);
    // This has to run between the two swaps, while the lent model is on the node.
    node->setCollisionObject(properties);
    // The lent model goes home first, then the node gets its own back. Only after both moves are
    // the extra references dropped.
    modelNode->setModel(lent);
    node->setModel(own);
    lent->release();
    if (own)
        own->release();
    return true;
}

namespace
{

// Reads the numbers of one constraint namespace for its loader, all before the
// constraint is made. The first that breaks its rule is refused by its key, and
// nothing after it is read: the loader then makes nothing and the load fails.
class ConstraintNumbers
{
public:
    // The name is built once for the errors of this namespace. A constraint with the id "door" and
    // a negative breaking impulse logs: Failed to load constraint 'door' from properties object;
    // 'breakingImpulse' must be a number from 0 to infinity.
    explicit ConstraintNumbers(Properties* constraint)
        : _constraint(constraint), _what(std::string("constraint '") + constraint->getId() + "'"), _failed(false)
    {
    }

    Properties* properties() const { return _constraint; }

    /** Whether a number was refused, or the loader failed otherwise. */
    bool failed() const { return _failed; }
    // For a loader that has logged its own error: loadPhysics then stops without adding its
    // general "Failed to create" message.
    void fail() { _failed = true; }

    /** The vector of key when there is one; out is zero when the key is absent or no vector. */
    bool vector(const char* key, Vector3* out, VectorRule rule)
    {
        // True only for a vector that is there and keeps its rule. False means either absent or
        // refused, and a refused value stays in out, so callers must ask failed() before they use
        // what they read.
        return !_failed && _constraint->getVector3(key, out) && take(key, isSetting(*out, rule), settingRule(rule));
    }

    /** The axis-angle rotation of key; the identity when it is absent or no rotation. */
    void rotation(const char* key, Quaternion* out)
    {
        if (!_failed && _constraint->getQuaternionFromAxisAngle(key, out))
            take(key, isSetting(*out), rotationRule());
    }

    /** The number of key when it is there. */
    bool number(const char* key, float* out, NumberRule rule)
    {
        // As with vector(), false covers both absent and refused. An absent key leaves out
        // untouched, so it may still be uninitialised.
        return read(key, out) && take(key, isSetting(*out, rule), settingRule(rule));
    }

    /** The breaking impulse when it is there; it may be infinite. */
    bool breakingImpulse(float* out)
    {
        // The rule is a plain "not below 0", which infinity passes and NaN fails, as every
        // comparison with NaN is false.
        return read("breakingImpulse", out) &&
               take("breakingImpulse", isSetting(*out, NumberRule::BREAKING), settingRule(NumberRule::BREAKING));
    }

    /** Refuses key unless taken; whether it was taken. */
    bool take(const char* key, bool taken, const char* rule)
    {
        // This does not look at _failed itself: the readers above test it first, which is what
        // keeps the log to one refusal per constraint.
        if (!taken)
        {
            refuseKey("loadPhysics", _what.c_str(), key, rule);
            _failed = true;
        }
        return taken;
    }

private:
    // The test for the key comes before getFloat, so that a missing number is told apart from a
    // number that was written in the file.
    bool read(const char* key, float* out)
    {
        if (_failed || !_constraint->exists(key))
            return false;
        *out = _constraint->getFloat(key);
        return true;
    }

    Properties* _constraint;
    std::string _what;
    bool _failed;
};

// The offsets of a constraint namespace; absent ones are the identity rotation and the zero vector.
struct ConstraintOffsets
{
    ConstraintOffsets() = default;

    // Each read does nothing once an earlier one was refused, so the members after it keep their
    // defaults. The loaders check failed() before they hand any of these to the controller.
    explicit ConstraintOffsets(ConstraintNumbers& numbers)
    {
        numbers.rotation("rotationOffsetA", &rotationA);
        numbers.vector("translationOffsetA", &translationA, VectorRule::OFFSET);
        numbers.rotation("rotationOffsetB", &rotationB);
        numbers.vector("translationOffsetB", &translationB, VectorRule::OFFSET);
    }

    Quaternion rotationA;
    Vector3 translationA;
    Quaternion rotationB;
    Vector3 translationB;
};

// The four limits of generic and spring constraints; the angular ones are taken as radians.
struct ConstraintLimits
{
    explicit ConstraintLimits(ConstraintNumbers& numbers)
    {
        static const char* const keys[4] = {"angularLowerLimit", "angularUpperLimit", "linearLowerLimit",
                                            "linearUpperLimit"};
        // The first two keys are angles and need only be finite; the last two are lengths and must
        // stay within MAX_LENGTH. A component of 2e6 passes in "angularUpperLimit" but is refused
        // in "linearUpperLimit".
        for (int i = 0; i < 4; ++i)
            given[i] = numbers.vector(keys[i], &values[i], i < 2 ? VectorRule::FINITE : VectorRule::OFFSET);
    }

    // Sets only the limits the file gave, so the constraint keeps its own value for each absent
    // one. A spring constraint is passed here too.
    void apply(PhysicsGenericConstraint* generic) const
    {
        if (given[0])
            generic->setAngularLowerLimit(values[0]);
        if (given[1])
            generic->setAngularUpperLimit(values[1]);
        if (given[2])
            generic->setLinearLowerLimit(values[2]);
        if (given[3])
            generic->setLinearUpperLimit(values[3]);
    }

    // values[i] counts only where given[i] is true; both follow the order of the keys above.
    bool given[4];
    Vector3 values[4];
};

// All numbers are read and checked before a factory is called, so a refused one leaves no half-set
// constraint behind. A null with numbers not failed means that the controller made none, which
// loadPhysics reports.
PhysicsGenericConstraint* loadGenericConstraint(PhysicsController* controller, ConstraintNumbers& numbers,
                                                PhysicsRigidBody* a, PhysicsRigidBody* b)
{
    Properties* constraint = numbers.properties();
    const bool offset = constraint->exists("rotationOffsetA") || constraint->exists("translationOffsetA");
    ConstraintOffsets offsets = offset ? ConstraintOffsets(numbers) : ConstraintOffsets();
    const ConstraintLimits limits(numbers);
    if (numbers.failed())
        return nullptr;

    PhysicsGenericConstraint* generic = nullptr;
    if (!offset)
        generic = controller->createGenericConstraint(a, b);
    else if (b)
        generic = controller->createGenericConstraint(a, offsets.rotationA, offsets.translationA, b, offsets.rotationB,
                                                      offsets.translationB);
    else
        generic = controller->createGenericConstraint(a, offsets.rotationA, offsets.translationA);
    if (generic)
        limits.apply(generic);
    return generic;
}

// Two or three comma-separated numbers and nothing after them (white space aside): how many were read
// into values; 0 for anything else.
int parseLimits(const char* text, float values[3])
{
    // Null text becomes an empty one, from which strtof reads nothing, so the result is 0.
    const char* p = text ? text : "";
    int count = 0;
    for (;;)
    {
        char* end = nullptr;
        const float value = std::strtof(p, &end);
        // The test for a fourth number has to come before the store below, which would otherwise
        // write past values[2]. A trailing comma ends here too: after "10, 20," strtof finds no
        // number and the result is 0.
        if (end == p || count == 3)
            return 0;
        values[count++] = value;
        p = end;
        // The cast matters because isspace is undefined for a negative char. White space before a
        // number needs no step here, as strtof skips it.
        while (std::isspace(static_cast<unsigned char>(*p)))
            ++p;
        // "-90, 90, 0.5" returns 3 and "45" returns 1. Words such as "nan" and "inf" also count as
        // numbers to strtof, so the caller checks that the values are finite.
        if (*p == '\0')
            return count;
        if (*p != ',')
            return 0;
        ++p;
    }
}

// Null, with numbers failed, when "limits" does not parse.
PhysicsHingeConstraint* loadHingeConstraint(PhysicsController* controller, ConstraintNumbers& numbers,
                                            PhysicsRigidBody* a, PhysicsRigidBody* b)
{
    Properties* constraint = numbers.properties();
    // Degrees in the file.
    float values[3] = {0.0f, 0.0f, 1.0f};
    // -1 stands for no "limits" key, which leaves the hinge's limits alone; 0 is text that does
    // not parse. A single number is refused as well, since a lower and an upper angle are both
    // needed.
    const int count = constraint->exists("limits") ? parseLimits(constraint->getString("limits"), values) : -1;
    if (count == 0 || count == 1)
    {
        GP_ERROR("Failed to parse 'limits' attribute for hinge constraint '%s'.", constraint->getId());
        numbers.fail();
        return nullptr;
    }
    // The third number is the bounciness, a share of the speed the limit gives back.
    if (count > 0)
        numbers.take("limits",
                     std::isfinite(values[0]) && std::isfinite(values[1]) &&
                         (count < 3 || isSetting(values[2], NumberRule::SHARE)),
                     "finite angles and a bounciness from 0 to 1");
    // If the limits were just refused, this reads nothing and the check below ends the load.
    // Absent offsets keep their defaults, so the factories get a full set either way.
    const ConstraintOffsets offsets(numbers);
    if (numbers.failed())
        return nullptr;

    PhysicsHingeConstraint* hinge =
        b ? controller->createHingeConstraint(a, offsets.rotationA, offsets.translationA, b, offsets.rotationB,
                                              offsets.translationB)
          : controller->createHingeConstraint(a, offsets.rotationA, offsets.translationA);
    // The factor is pi / 180: "-90, 90" becomes -1.5708 and 1.5708 radians, with a bounciness of 1
    // because no third number was given.
    if (hinge && count > 0)
        hinge->setLimits(values[0] * 0.017453292f, values[1] * 0.017453292f, count == 3 ? values[2] : 1.0f);
    return hinge;
}

PhysicsSocketConstraint* loadSocketConstraint(PhysicsController* controller, ConstraintNumbers& numbers,
                                              PhysicsRigidBody* a, PhysicsRigidBody* b)
{
    if (!numbers.properties()->exists("translationOffsetA"))
        return controller->createSocketConstraint(a, b);
    // This reads all four offset keys. The factories below take only the translations, yet a
    // rotation offset that breaks its rule still fails the load.
    const ConstraintOffsets offsets(numbers);
    if (numbers.failed())
        return nullptr;
    return b ? controller->createSocketConstraint(a, offsets.translationA, b, offsets.translationB)
             : controller->createSocketConstraint(a, offsets.translationA);
}

PhysicsSpringConstraint* loadSpringConstraint(PhysicsController* controller, ConstraintNumbers& numbers,
                                              PhysicsRigidBody* a, PhysicsRigidBody* b)
{
    // Returns without marking numbers as failed, so loadPhysics logs its general message after
    // this one.
    if (!b)
    {
        GP_ERROR("Spring constraints require two rigid bodies.");
        return nullptr;
    }
    Properties* constraint = numbers.properties();
    // One offset key of either body is enough to choose the factory with offsets; those not given
    // go in as the identity or zero.
    const bool offset = constraint->exists("rotationOffsetA") || constraint->exists("translationOffsetA") ||
                        constraint->exists("rotationOffsetB") || constraint->exists("translationOffsetB");
    ConstraintOffsets offsets = offset ? ConstraintOffsets(numbers) : ConstraintOffsets();
    const ConstraintLimits limits(numbers);

    // Axes: linear X, Y, Z are 0 to 2, angular X, Y, Z 3 to 5.
    static const struct
    {
        // strength picks both the rule and the setter: a strength need only be finite, while a
        // damping must be a share from 0 to 1. So "linearStrengthX" of 50 is taken and
        // "linearDampingX" of 50 is refused.
        const char* key;
        int axis;
        bool strength;
    } axes[] = {{"angularDampingX", 3, false},  {"angularDampingY", 4, false},  {"angularDampingZ", 5, false},
                {"angularStrengthX", 3, true},  {"angularStrengthY", 4, true},  {"angularStrengthZ", 5, true},
                {"linearDampingX", 0, false},   {"linearDampingY", 1, false},   {"linearDampingZ", 2, false},
                {"linearStrengthX", 0, true},   {"linearStrengthY", 1, true},   {"linearStrengthZ", 2, true}};
    // Counted from the table, so values and given grow with it and stay in step with its rows.
    const int AXES = sizeof(axes) / sizeof(axes[0]);
    float values[AXES];
    bool given[AXES];
    for (int i = 0; i < AXES; ++i)
        given[i] = numbers.number(axes[i].key, &values[i], axes[i].strength ? NumberRule::FINITE : NumberRule::SHARE);
    if (numbers.failed())
        return nullptr;

    PhysicsSpringConstraint* spring =
        offset ? controller->createSpringConstraint(a, offsets.rotationA, offsets.translationA, b, offsets.rotationB,
                                                    offsets.translationB)
               : controller->createSpringConstraint(a, b);
    if (!spring)
        return nullptr;
    limits.apply(spring);
    // Only the rows the file gave are set; values[i] is uninitialised for the others.
    for (int i = 0; i < AXES; ++i)
    {
        if (!given[i])
            continue;
        if (axes[i].strength)
            spring->setStrength(axes[i].axis, values[i]);
        else
            spring->setDamping(axes[i].axis, values[i]);
    }
    return spring;
}

}

// Tells a missing node from a node without a rigid body by separate errors, and returns null for
// both, which ends the load.
PhysicsRigidBody* PhysicsSceneReader::constraintBody(Properties* constraint, const char* key)
{
    const char* id = constraint->getString(key);
    Node* node = _findNode(id);
    if (!node)
    {
        GP_ERROR_AS("loadPhysics", "Node '%s' to be used as '%s' for constraint '%s' cannot be found.", id, key,
                    constraint->getId());
        return nullptr;
    }
    PhysicsCollisionObject* object = node->getCollisionObject();
    // The type is checked before asRigidBody, so that a node with another kind of collision object
    // is refused here.
    if (!object || object->getType() != PhysicsCollisionObject::RIGID_BODY)
    {
        GP_ERROR_AS("loadPhysics", "Node '%s' to be used as '%s' does not have a rigid body.", id, key);
        return nullptr;
    }
    return object->asRigidBody();
}

// Nothing is undone on failure: the gravity and the constraints made before the first error stay.
// Without a controller the gravity is still checked but set nowhere, and a namespace with no
// children succeeds.
bool PhysicsSceneReader::loadPhysics(Properties* physics)
{
    Game* game = Game::getInstance();
    PhysicsController* controller = game ? game->getPhysicsController() : nullptr;
    Vector3 gravity;
    if (physics->exists("gravity") && physics->getVector3("gravity", &gravity))
    {
        // Every dynamic body of the world would take it.
        if (refusedKey(__func__, "physics", "gravity", gravity, VectorRule::GRAVITY))
            return false;
        if (controller)
            controller->setGravity(gravity);
    }

    // Starts the walk at the first child, wherever an earlier reader of these properties left off.
    physics->rewind();
    while (Properties* constraint = physics->getNextNamespace())
    {
        if (std::strcmp(constraint->getNamespace(), "constraint") != 0)
        {
            GP_ERROR("Unsupported 'physics' child namespace '%s'.", constraint->getNamespace());
            return false;
        }
        const std::string type = constraint->exists("type") ? constraint->getString("type") : "";
        if (!constraint->exists("rigidBodyA"))
        {
            GP_ERROR("Missing property 'rigidBodyA' for constraint '%s'.", constraint->getId());
            return false;
        }
        PhysicsRigidBody* a = constraintBody(constraint, "rigidBodyA");
        if (!a)
            return false;
        // Stays null when the file names no second body, which joins a to the world. A second body
        // that is named but cannot be found fails the load and does not fall back to the world.
        PhysicsRigidBody* b = nullptr;
        if (constraint->exists("rigidBodyB") && !(b = constraintBody(constraint, "rigidBodyB")))
            return false;

        ConstraintNumbers numbers(constraint);
        float impulse = 0.0f;
        // Read before the constraint is made, so a bad impulse is refused while there is nothing
        // to take back. It is applied at the end of the loop, once the constraint exists.
        const bool breaking = numbers.breakingImpulse(&impulse);
        if (numbers.failed())
            return false;

        // No world to join them in: every factory below would refuse.
        PhysicsConstraint* made = nullptr;
        if (type == "FIXED")
            made = controller ? controller->createFixedConstraint(a, b) : nullptr;
        else if (type == "GENERIC")
            made = controller ? loadGenericConstraint(controller, numbers, a, b) : nullptr;
        else if (type == "HINGE")
            made = controller ? loadHingeConstraint(controller, numbers, a, b) : nullptr;
        else if (type == "SOCKET")
            made = controller ? loadSocketConstraint(controller, numbers, a, b) : nullptr;
        else if (type == "SPRING")
            made = controller ? loadSpringConstraint(controller, numbers, a, b) : nullptr;
        else
        {
            GP_ERROR("Unsupported physics constraint type '%s'.", type.c_str());
            return false;
        }
        // Has to come before the null test: a refused number has already logged its reason, and
        // the general message is for a null without one.
        if (numbers.failed())
            return false;
        if (!made)
        {
            GP_ERROR("Failed to create physics constraint.");
            return false;
        }
        // Without the key the constraint keeps its own breaking impulse, and the 0 that impulse
        // starts with is never applied.
        if (breaking)
            made->setBreakingImpulse(impulse);
    }
    return true;
}

}
