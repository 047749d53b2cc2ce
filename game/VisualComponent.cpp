/*
 * Ties a component to a scene node, either owned through setNode() or found by name when first
 * needed. Position and active changes reach the node through getNode(), so they also work for a
 * component that has none yet.
 */
#include "VisualComponent.h"

using namespace gameplay;

VisualComponent::VisualComponent(MainGame* game, const char* nodeName)
    : GameComponent(game), _lookupNode(nullptr), _ownNode(nullptr), _nodeName(nodeName ? nodeName : "")
{
}

VisualComponent::~VisualComponent()
{
    if (!_ownNode)
        return;
    // Without a scene there is nothing to remove the node from, but its reference is still
    // released below.
    if (Scene* scene = getScene())
        scene->removeNode(_ownNode);
    _ownNode->release();
}

void VisualComponent::setPosition(const Vector2& position)
{
    _position = position;
    if (Node* node = getNode())
        node->setTranslation(position.x, position.y, 1.0f);
}

PhysicsCollisionObject* VisualComponent::getCollisionObject()
{
    Node* node = getNode();
    return node ? node->getCollisionObject() : nullptr;
}

void VisualComponent::activeChanged(bool active)
{
    if (Node* node = getNode())
        node->setActive(active);
}

Node* VisualComponent::getNode()
{
    if (_ownNode)
        return _ownNode;
    if (_lookupNode)
        return _lookupNode;
    if (_nodeName.empty())
        return nullptr;
    Scene* scene = getScene();
    if (!scene)
        return nullptr;
    // The found node is kept without a reference, so it has to stay alive while this component
    // uses it.
    _lookupNode = scene->findNode(_nodeName.c_str(), true, true);
    return _lookupNode;
}

void VisualComponent::setNode(Node* node)
{
    Scene* scene = getScene();
    if (scene && node)
        scene->addNode(node);
    // Kept even without a scene, so the destructor still releases it.
    _ownNode = node;
}

Vector2 VisualComponent::getPosition() const
{
    return _position;
}
