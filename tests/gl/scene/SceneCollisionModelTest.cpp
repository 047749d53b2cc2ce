#include "core/FileSystem.h"
#include "graphics/Mesh.h"
#include "math/Ray.h"
#include "physics/PhysicsCollisionShape.h"
#include "physics/PhysicsController.h"
#include "scene/Model.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include "DrawingFixture.h"
#include "LogCapture.h"
#include "TempDir.h"

#include <string>

// A node of the generated models bundle lends its model as the collision
// geometry of others in a scene file: a node with a model of its own and an
// empty one. Mesh shapes read their triangles from the bundle the model
// came from; the models live on GL buffers, hence the context.

using namespace gameplay;
using gameplay::test::LogCapture;

namespace
{

class SceneCollisionModelTest : public gameplay::test::DrawingFixture
{
protected:
    void TearDown() override
    {
        if (scene)
            scene->release();
    }

    // Where a ray straight down (-Z) through the node's origin meets the world.
    float topBelow(Node* node)
    {
        const Vector3 above = node->getTranslationWorld() + Vector3(0, 0, 20);
        PhysicsController::HitResult hit;
        if (!game->getPhysicsController()->rayTest(Ray(above, Vector3(0, 0, -1)), 40.0f, &hit))
            return -1000.0f;
        EXPECT_EQ(hit.object, node->getCollisionObject());
        return hit.point.z;
    }

    Scene* scene = nullptr;
};

}

TEST_F(SceneCollisionModelTest, ARigidBodyModelGivesAMeshBodyTheOtherNodesTrianglesAndBothKeepTheirModels)
{
    gameplay::test::TempDir dir;
    FileSystem::setResourcePath(GAMEPLAY_TEST_RESOURCE_DIR);
    const std::string file = dir.write("hulls.scene", R"(
scene hulls
{
    path = res/Models.gpb
    node car
    {
        rigidBodyModel = box
        collisionObject
        {
            type = RIGID_BODY
            shape = MESH
        }
    }
    node hull
    {
        translate = 0, 10, 0
        collisionMesh = box
        collisionObject
        {
            type = RIGID_BODY
            shape = MESH
        }
    }
}
)");
    LogCapture log;
    scene = Scene::load(file.c_str());
    ASSERT_NE(scene, nullptr) << log.text();
    EXPECT_TRUE(log.errors().empty()) << log.text();
    Node* box = scene->findNode("box");
    Node* car = scene->findNode("car");
    Node* hull = scene->findNode("hull");
    ASSERT_TRUE(box && car && hull);

    // Each model is back on its own node, and the borrower without one has none.
    ASSERT_NE(box->getModel(), nullptr);
    ASSERT_NE(car->getModel(), nullptr);
    EXPECT_STREQ(box->getModel()->getMesh()->getUrl(), "res/Models.gpb#boxMesh");
    EXPECT_STREQ(car->getModel()->getMesh()->getUrl(), "res/Models.gpb#carMesh");
    EXPECT_EQ(box->getModel()->getNode(), box);
    EXPECT_EQ(car->getModel()->getNode(), car);
    EXPECT_EQ(hull->getModel(), nullptr);
    EXPECT_EQ(box->getCollisionObject(), nullptr);

    // Both bodies are the box's triangles: their tops stand as high above their origins as the box's.
    const float boxTop = box->getModel()->getMesh()->getBoundingBox().max.z;
    ASSERT_NE(boxTop, car->getModel()->getMesh()->getBoundingBox().max.z);
    for (Node* node : {car, hull})
    {
        SCOPED_TRACE(node->getId());
        ASSERT_NE(node->getCollisionObject(), nullptr);
        EXPECT_EQ(node->getCollisionObject()->getCollisionShape()->getType(), PhysicsCollisionShape::SHAPE_MESH);
        EXPECT_NEAR(topBelow(node), node->getTranslationWorld().z + boxTop, 1e-3f);
    }
}
