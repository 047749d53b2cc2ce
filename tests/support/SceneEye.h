#ifndef GAMEPLAY_TEST_SCENEEYE_H_
#define GAMEPLAY_TEST_SCENEEYE_H_

// A scene's point of view for drawing checks, benchmarks and fuzz targets.
#include "math/Quaternion.h"
#include "math/Vector3.h"
#include "scene/Camera.h"
#include "scene/Node.h"
#include "scene/Scene.h"

namespace gameplay
{
namespace test
{

// Adds a node "eye" at position, pitched by pitch radians about x (0 looks
// down -z), carrying a square perspective camera that becomes the scene's
// active one, replacing any camera active before. The scene holds the node and
// camera; the returned camera carries no reference for the caller.
inline Camera* addEye(Scene* scene, float fieldOfView, float nearPlane, float farPlane, const Vector3& position,
                      float pitch)
{
    Node* eye = Node::create("eye");
    Camera* camera = Camera::createPerspective(fieldOfView, 1.0f, nearPlane, farPlane);
    eye->setCamera(camera);
    camera->release();
    eye->setTranslation(position);
    Quaternion rotation;
    Quaternion::createFromAxisAngle(Vector3(1.0f, 0.0f, 0.0f), pitch, &rotation);
    eye->setRotation(rotation);
    scene->addNode(eye);
    scene->setActiveCamera(camera);
    eye->release();
    return camera;
}

}
}

#endif
