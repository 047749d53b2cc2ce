/*
 * Checks which scene node a component moves and who owns it: none at all, one found in the scene
 * by name, or one handed over with setNode. The fixture gives the game an empty scene, and
 * reference counts taken before and after deleting the component show what it held.
 */
#include "VisualComponent.h"

#include "RacerFixture.h"

using namespace gameplay;

namespace
{

class VisualComponentTest : public RacerFixture
{
protected:
    VisualComponentTest() : scene(Scene::create("race")) { game->setScene(scene); }

    ~VisualComponentTest() override
    {
        // The game lets go of the scene before the fixture gives up its own reference.
        game->setScene(nullptr);
        scene->release();
    }

    Scene* scene;
};

}

TEST_F(VisualComponentTest, WithoutNodeOrNameThereIsNothingToMove)
{
    VisualComponent component(game.get(), nullptr);
    EXPECT_EQ(component.getNode(), nullptr);
    EXPECT_EQ(component.getCollisionObject(), nullptr);
    component.setPosition(Vector2(3, 4));
    EXPECT_EQ(component.getPosition(), Vector2(3, 4)) << "the position is kept, with no node to move";
    component.setActive(false);
}

TEST_F(VisualComponentTest, ANamedNodeIsLookedUpUntilFoundAndLeftInTheScene)
{
    VisualComponent* component = new VisualComponent(game.get(), "Sky");
    EXPECT_EQ(component->getNode(), nullptr);

    Node* parent = scene->addNode("ground");
    Node* sky = Node::create("Sky");
    parent->addChild(sky);
    EXPECT_EQ(component->getNode(), sky) << "searched again, below the top level";

    component->setPosition(Vector2(-2, 5));
    EXPECT_EQ(sky->getTranslation(), Vector3(-2, 5, 1));
    component->setActive(false);
    EXPECT_FALSE(sky->isActive());

    delete component;
    EXPECT_EQ(scene->findNode("Sky"), sky) << "a looked-up node is not the component's";
    // One reference from create and one from the parent; the component took none.
    EXPECT_EQ(sky->getRefCount(), 2u);
    sky->release();
}

TEST_F(VisualComponentTest, AnOwnNodeJoinsTheSceneAndLeavesItWithTheComponent)
{
    VisualComponent* component = new VisualComponent(game.get(), "Sky");
    Node* own = Node::create("car");
    // The component takes over the reference from create. This extra one keeps the node alive, so
    // its count can still be read after the component is deleted.
    own->addRef();
    component->setNode(own);
    EXPECT_EQ(component->getNode(), own) << "the own node comes before any name";
    EXPECT_EQ(scene->findNode("car"), own);
    EXPECT_EQ(own->getRefCount(), 3u) << "ours, the component's and the scene's";

    delete component;
    EXPECT_EQ(scene->findNode("car"), nullptr);
    EXPECT_EQ(own->getRefCount(), 1u);
    own->release();
}
