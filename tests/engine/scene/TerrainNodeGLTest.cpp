/*
 * Hangs terrains on nodes and checks what each side then reports. setTerrain links both ways: the
 * node takes a reference and the terrain learns its node, whose world matrix from then on places
 * the terrain's bounds. The tests trace that link through bounding spheres up to the parent,
 * through reference counts as terrains change hands, through cloning, scene visits and culling,
 * and through scene files that build terrains while loading.
 */
#include "math/BoundingSphere.h"
#include "scene/Camera.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "scene/Terrain.h"
#include "scene/TerrainPatch.h"

#include "LogCapture.h"
#include "TerrainFixture.h"

#include <string>
#include <vector>

// Terrain on nodes: attaching, bounds, cloning, scene visits and following the node.

using gameplay::BoundingBox;
using gameplay::BoundingSphere;
using gameplay::Camera;
using gameplay::Node;
using gameplay::Scene;
using gameplay::Terrain;
using gameplay::Vector3;
using Strings = std::vector<std::string>;

namespace
{

class TerrainNodeTest : public gameplay::test::FixtureTerrainTest
{
};

// Compares within 1e-4 instead of exactly, since both spheres come out of float matrix work.
void expectSphere(const BoundingSphere& actual, const BoundingSphere& expected)
{
    EXPECT_NEAR(actual.center.x, expected.center.x, 1e-4f);
    EXPECT_NEAR(actual.center.y, expected.center.y, 1e-4f);
    EXPECT_NEAR(actual.center.z, expected.center.z, 1e-4f);
    EXPECT_NEAR(actual.radius, expected.radius, 1e-4f);
}

}

TEST_F(TerrainNodeTest, TheBoundingSphereHoldsTheTerrainUntilItIsTakenAway)
{
    Node* parent = Node::create("parent");
    Node* node = Node::create("ground");
    parent->addChild(node);
    node->setTranslation(5.0f, 1.0f, 0.0f);
    node->setScale(2.0f);
    node->setTerrain(terrain);
    EXPECT_EQ(terrain->getNode(), node);

    // Box first, then sphere, then world matrix: a sphere made from an already transformed box
    // could have another radius. The parent has no transform or content of its own, so it must
    // report the same sphere.
    BoundingSphere expected;
    expected.set(terrain->getBoundingBox());
    expected.transform(node->getWorldMatrix());
    expectSphere(node->getBoundingSphere(), expected);
    expectSphere(parent->getBoundingSphere(), expected);

    // Taking it away dirties the node and its ancestors.
    node->setTerrain(nullptr);
    EXPECT_EQ(terrain->getNode(), nullptr);
    // With nothing attached, the sphere shrinks to a point at the node's world position.
    expectSphere(node->getBoundingSphere(), BoundingSphere(Vector3(5.0f, 1.0f, 0.0f), 0.0f));
    EXPECT_EQ(parent->getBoundingSphere().radius, 0.0f);
    node->release();
    parent->release();
}

TEST_F(TerrainNodeTest, ATerrainBelongsToOneNodeAtATime)
{
    // Counts are compared with this starting value because the fixture holds references of its
    // own.
    const unsigned int references = terrain->getRefCount();
    Node* first = nodeWith(terrain, "first");
    EXPECT_EQ(terrain->getRefCount(), references + 1);
    first->setTerrain(terrain);
    EXPECT_EQ(terrain->getRefCount(), references + 1) << "the same terrain again changes nothing";

    Node* second = nodeWith(terrain, "second");
    // Attaching to the second node detaches the first, which gives its reference back. The count
    // therefore stays at one above the start instead of two.
    EXPECT_EQ(first->getTerrain(), nullptr);
    EXPECT_EQ(terrain->getNode(), second);
    EXPECT_EQ(terrain->getRefCount(), references + 1);

    // The first node no longer moves the terrain.
    const float before = terrain->getHeight(0.0f, 0.0f);
    first->setScale(1.0f, 10.0f, 1.0f);
    EXPECT_EQ(terrain->getHeight(0.0f, 0.0f), before);

    // A node that goes lets its terrain go.
    Node* last = Node::create("last");
    last->setTerrain(terrain);
    last->release();
    EXPECT_EQ(terrain->getNode(), nullptr);
    EXPECT_EQ(terrain->getRefCount(), references);
}

TEST_F(TerrainNodeTest, ClonesHaveNoTerrain)
{
    Node* node = nodeWith(terrain);
    Node* copy = node->clone();
    EXPECT_EQ(copy->getTerrain(), nullptr);
    EXPECT_EQ(terrain->getNode(), node);
    copy->release();
}

TEST_F(TerrainNodeTest, PatchesFollowTheNodeAndAreVisitedOutOfView)
{
    Node* node = nodeWith(terrain);
    Scene* scene = view(node, Camera::createPerspective(60, 1, 0.5f, 100), Vector3(0, 0, 1000));
    // The argument true asks for the box in world space, so it has to be worked out again once the
    // node has moved.
    const BoundingBox before = terrain->getPatch(0)->getBoundingBox(true);
    node->setTranslation(0.0f, 0.0f, -5000.0f);
    const BoundingBox after = terrain->getPatch(0)->getBoundingBox(true);
    EXPECT_FLOAT_EQ(after.min.z, before.min.z - 5000.0f);
    EXPECT_FLOAT_EQ(after.max.x, before.max.x);

    // Far outside the camera's view, a terrain node is still visited; drawing culls its patches.
    Strings visited;
    scene->reset();
    for (Node* n = scene->getNext(); n; n = scene->getNext())
        visited.push_back(n->getId());
    // The camera's node is visited too, ahead of the terrain's.
    EXPECT_EQ(visited, (Strings{"eye", "ground"}));
    EXPECT_EQ(terrain->draw(), 0u);
}

TEST_F(TerrainNodeTest, SceneFilesAttachTerrainsByUrlAndInline)
{
    // Paths inside the inline namespace are found beside the scene file.
    const std::string file = files.write("ground.scene", "scene ground\n{\n"
                                                         "node byUrl\n{\nterrain = " + definition + "\n}\n"
                                                         "node inline\n{\n"
                                                         "    terrain\n    {\n"
                                                         "        heightmap = heights.png\n"
                                                         "        size = 128, 20, 128\n"
                                                         "        patchSize = 32\n"
                                                         "    }\n}\n"
                                                         "node broken\n{\nterrain\n{\nsize = 1, 1, 1\n}\n}\n"
                                                         "}\n");
    // Capturing starts before the load, so the warning about the broken node is caught as well.
    gameplay::test::LogCapture log;
    Scene* scene = Scene::load(file.c_str());
    ASSERT_NE(scene, nullptr) << log.text();

    // The definition's 16-cell patches over the 65 x 65 map.
    Node* byUrl = scene->findNode("byUrl");
    ASSERT_NE(byUrl, nullptr);
    Terrain* fromFile = byUrl->getTerrain();
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(fromFile->getNode(), byUrl);
    EXPECT_EQ(fromFile->getRefCount(), 1u) << "the node holds the only reference";
    // 65 points make 64 cells, and 64 / 16 gives 4 patches a side.
    EXPECT_EQ(fromFile->getPatchCount(), 16u);

    Node* inlineNode = scene->findNode("inline");
    ASSERT_NE(inlineNode, nullptr);
    Terrain* written = inlineNode->getTerrain();
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->getNode(), inlineNode);
    EXPECT_EQ(written->getRefCount(), 1u);
    // Patches of 32 cells over the same 64 give 2 a side.
    EXPECT_EQ(written->getPatchCount(), 4u);
    // A size of 128 over 64 cells is 2 units a cell, while the height of 20 is used as the scale
    // unchanged.
    EXPECT_FLOAT_EQ(written->getLocalScale().x, 2.0f);
    EXPECT_FLOAT_EQ(written->getLocalScale().y, 20.0f);

    // A definition that makes no terrain leaves its node bare; the load goes on.
    Node* broken = scene->findNode("broken");
    ASSERT_NE(broken, nullptr);
    // The broken block gives a size but no heightmap.
    EXPECT_EQ(broken->getTerrain(), nullptr);
    EXPECT_FALSE(log.warnings().empty());
    scene->release();
}
