#ifndef STATICOBJECT_H_
#define STATICOBJECT_H_

#include "VisualComponent.h"

#include <string>

/**
 * A piece of scenery placed from the map: a clone of the template node of
 * its name in the level's template scene, keeping the template's height.
 * The finish ("WIND") has its own collision object; every other piece the
 * common "Mesh" one. Its component position stays (0, 0): the node is
 * placed directly.
 */
class StaticObject : public VisualComponent
{
public:
    /** Without a template node of that name in the current level, the object has no node. */
    StaticObject(MainGame* game, const char* name, const gameplay::Vector2& placement, float rotation, bool isFinish);

    /** Scenery does nothing. */
    void update(float elapsedTime) override;

    const gameplay::Vector2& getPlacement() const;

    /** Degrees about the world Z axis. */
    float getRotation() const;

private:
    gameplay::Vector2 _placement;
    float _rotation;
};

#endif
