#ifndef GAMEPLAY_TEST_CAMERASCENE_H_
#define GAMEPLAY_TEST_CAMERASCENE_H_

#include "math/Vector3.h"
#include "scene/Camera.h"
#include "scene/Node.h"
#include "scene/Scene.h"

namespace gameplay
{
namespace test
{

/**
 * A new scene whose active camera is a perspective one on a node "eye" at
 * eye, looking down -z. One reference for the caller.
 */
inline Scene* createCameraScene(const char* id, float fieldOfView, float aspectRatio, float nearPlane,
                                float farPlane, const Vector3& eye)
{
    Scene* scene = Scene::create(id);
    Node* node = Node::create("eye");
    Camera* camera = Camera::createPerspective(fieldOfView, aspectRatio, nearPlane, farPlane);
    node->setCamera(camera);
    camera->release();
    node->setTranslation(eye);
    scene->addNode(node);
    node->release();
    return scene;
}

}
}

#endif
