#ifndef VISUALCOMPONENT_H_
#define VISUALCOMPONENT_H_

#include "GameComponent.h"

#include <string>

/**
 * A component with one scene-graph node and a position on the ground plane
 * (the world X-Y plane, Z up): the cars, the track copies and the scenery.
 *
 * The node is either the component's own (created or cloned, added to the
 * game's current scene, one reference held) or one looked up by name in
 * that scene (not owned). Deactivating the component deactivates its node.
 */
class VisualComponent : public GameComponent
{
public:
    /** nodeName, when not null, names a node to look up in the game's current scene. */
    VisualComponent(MainGame* game, const char* nodeName);

    /** Takes the own node out of the game's current scene and releases it; a looked-up node is left alone. */
    ~VisualComponent() override;

    /** Stores the position and moves the node to (x, y, 1.0); without a node only the position is kept. */
    virtual void setPosition(const gameplay::Vector2& position);

    /** The collision object of the node; null without a node. */
    virtual gameplay::PhysicsCollisionObject* getCollisionObject();

    /** Sets the node's active flag (which also switches its collision object). */
    void activeChanged(bool active) override;

    /**
     * The own node; else the looked-up node; else, when there is a name, the
     * node of that name in the game's current scene (searched again on each
     * call until found); else null.
     */
    gameplay::Node* getNode();

    /** Adds node to the game's current scene and keeps it as the own node, taking over the caller's reference. */
    void setNode(gameplay::Node* node);

    gameplay::Vector2 getPosition() const;

private:
    gameplay::Node* _lookupNode;
    gameplay::Node* _ownNode;
    std::string _nodeName;
    gameplay::Vector2 _position;
};

#endif
