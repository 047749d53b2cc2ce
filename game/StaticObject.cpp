/*
 * Clones a named template into a placed node with collision; the constructor does all the work and
 * the other methods add nothing to it.
 */
#include "StaticObject.h"

#include "CarMotion.h"
#include "LevelBase.h"

using namespace gameplay;

StaticObject::StaticObject(MainGame* game, const char* name, const Vector2& placement, float rotation,
                           bool isFinish)
    : VisualComponent(game, nullptr), _placement(placement), _rotation(rotation)
{
    LevelBase* level = getLevel();
    Scene* templates = level ? level->getTemplateScene() : nullptr;
    Node* original = templates ? templates->findNode(name, true, true) : nullptr;
    // The placement and rotation are stored even when this leaves the piece without a node.
    if (!original)
        return;
    Node* node = original->clone();
    // Passing the clone's own z back in changes only x and y.
    node->setTranslation(placement.x, placement.y, node->getTranslationZ());
    node->rotateZ(rotation * CarMotion::DEGREES);
    const std::string collision = std::string("res/Collisions.physics#") + (isFinish ? name : "Mesh");
    node->setCollisionObject(collision.c_str());
    // setNode takes over the reference from clone(), so none is released here.
    setNode(node);
}

void StaticObject::update(float elapsedTime)
{
    (void)elapsedTime;
}

const Vector2& StaticObject::getPlacement() const
{
    return _placement;
}

float StaticObject::getRotation() const
{
    return _rotation;
}
