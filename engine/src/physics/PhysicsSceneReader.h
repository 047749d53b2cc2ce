// The reader of a scene file's physics, which the scene loader hands its nodes' collision objects and its
// "physics" namespace, with a lookup of the nodes it has built.
#ifndef GAMEPLAY_PHYSICSSCENEREADER_H_
#define GAMEPLAY_PHYSICSSCENEREADER_H_

#include <functional>

namespace gameplay
{

class Node;
class PhysicsRigidBody;
class Properties;

/**
 * Reads the physics of a scene file for the scene loader: collision objects and constraints.
 *
 * It finds nodes by id through the lookup the loader gives it, so a model to
 * borrow or a body to join is looked up among the nodes of the load, in the
 * loader's index. Errors are logged under the names a scene file's users
 * know: "applyNodeProperty" for a collision object, "loadPhysics" for the
 * physics namespace.
 */
class PhysicsSceneReader
{
public:
    /** The node of an id in the scene being loaded; null when there is none. */
    using NodeLookup = std::function<Node*(const char* id)>;

    explicit PhysicsSceneReader(NodeLookup findNode);

    /**
     * Gives node the collision object of a "collisionObject" namespace, built
     * on another node's model when the node's own namespace (nodeProperties;
     * another of the same id elsewhere in the scene, a wheel of another car,
     * is not this node's) names one by "rigidBodyModel" or "collisionMesh".
     * Returns false and logs when properties is another namespace, or the
     * named node is missing or has no model; true when the collision object's
     * own creation fails, which has said why.
     */
    bool applyCollisionObject(Node* node, Properties* properties, Properties* nodeProperties);

    /**
     * Sets the world's gravity and joins rigid bodies with the constraints of
     * a "physics" namespace, once every collision object exists. Returns
     * false and logs at the first thing wrong.
     */
    bool loadPhysics(Properties* physics);

private:
    // The rigid body of the node a constraint's key names; null after an error.
    PhysicsRigidBody* constraintBody(Properties* constraint, const char* key);

    NodeLookup _findNode;
};

}

#endif
