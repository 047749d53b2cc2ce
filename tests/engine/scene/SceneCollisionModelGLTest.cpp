#include "core/FileSystem.h"
#include "graphics/Mesh.h"
#include "math/Ray.h"
#include "physics/PhysicsCollisionShape.h"
#include "physics/PhysicsController.h"
#include "scene/Model.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include "DrawingFixture.h"
#include "HostileBundles.h"
#include "LogCapture.h"
#include "TempDir.h"

#include <string>
#include <vector>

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

// Every body borrowing the model reads its triangles from the bundle the
// load holds open: a reopen per body read the bundle's whole reference table
// again, so a bundle of many nodes took the square of its size (4,000 bodies:
// 4.7 s).
TEST_F(SceneCollisionModelTest, ManyBodiesBorrowingOneModelFromABundleOfManyNodes)
{
    const unsigned int bodies = 4000;
    BundleWriter writer;
    writer.addMesh("m", gameplay::test::triangleMesh());
    std::vector<BundleWriter::Node> nodes(1);
    nodes[0].id = "hull";
    nodes[0].model.mesh = "m";
    std::string text = "scene hulls\n{\n    path = hulls.gpb\n";
    for (unsigned int i = 0; i < bodies; ++i)
    {
        nodes.emplace_back();
        nodes.back().id = "n" + std::to_string(i);
        // Apart, so that Bullet pairs no two of them.
        text += "    node n" + std::to_string(i) + "\n    {\n        translate = " + std::to_string(i * 3) +
                ", 0, 0\n        rigidBodyModel = hull\n        collisionObject\n        {\n"
                "            type = RIGID_BODY\n            shape = MESH\n            mass = 0\n        }\n    }\n";
    }
    const float ambient[3] = {0, 0, 0};
    writer.addScene("s", nodes, "", ambient);
    gameplay::test::TempDir dir;
    dir.write("hulls.gpb", writer.bytes());
    const std::string file = dir.write("hulls.scene", text + "}\n");

    LogCapture log;
    scene = Scene::load(file.c_str());
    ASSERT_NE(scene, nullptr) << log.text();
    EXPECT_TRUE(log.errors().empty()) << log.text();
    unsigned int meshBodies = 0;
    for (unsigned int i = 0; i < bodies; ++i)
    {
        Node* node = scene->findNode(("n" + std::to_string(i)).c_str(), false);
        ASSERT_NE(node, nullptr) << i;
        PhysicsCollisionObject* object = node->getCollisionObject();
        if (object && object->getCollisionShape()->getType() == PhysicsCollisionShape::SHAPE_MESH)
            ++meshBodies;
        EXPECT_EQ(node->getModel(), nullptr) << i;
    }
    EXPECT_EQ(meshBodies, bodies);
    EXPECT_NE(scene->findNode("hull")->getModel(), nullptr);
}
