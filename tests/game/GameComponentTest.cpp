/*
 * Checks how a GameComponent passes lifecycle, frame and input calls on to its children, how a
 * change of its active state spreads to them, and that deleting them is left to others. The probes
 * write the calls they receive as text into one shared log, so a single comparison shows both
 * which calls arrived and in which order. Tests that look only at later calls empty the log first.
 */
#include "GameComponent.h"

#include "RacerFixture.h"

using namespace gameplay;
using Strings = std::vector<std::string>;

namespace
{

class GameComponentTest : public RacerFixture
{
protected:
    GameComponentTest() : parent(game.get(), "parent", &log), a(game.get(), "a", &log), b(game.get(), "b", &log)
    {
        parent.getChildren() = {&a, &b};
    }

    // Members are destroyed in reverse, so the children go before the parent that still lists
    // them; this relies on a component leaving its children alone when it is destroyed.
    Probe parent;
    Probe a;
    Probe b;
};

// The base part of a probe: the forwarding under test, not the probe's own recording.
class Forwarder : public GameComponent
{
public:
    using GameComponent::GameComponent;
};

}

TEST_F(GameComponentTest, ForwardsFramesAndInputToEveryChildInOrder)
{
    Forwarder forwarder(game.get());
    forwarder.getChildren() = {&a, &b};
    forwarder.enter();
    forwarder.update(16);
    forwarder.render(16);
    forwarder.keyEvent(Keyboard::KEY_PRESS, 'a');
    forwarder.touchEvent(Touch::TOUCH_MOVE, 3, 4, 2);
    EXPECT_TRUE(forwarder.mouseEvent(Mouse::MOUSE_WHEEL, 5, 6, -1)) << "handled, though every child says no";
    EXPECT_EQ(log, (Strings{"a enter", "b enter", "a update 16", "b update 16", "a keyEvent 0 97", "b keyEvent 0 97",
                            "a touchEvent 2 3 4 2", "b touchEvent 2 3 4 2", "a mouseEvent 8 5 6 -1",
                            "b mouseEvent 8 5 6 -1"}));
}

TEST_F(GameComponentTest, SetActiveChangesTheChildrenBeforeTellingTheParent)
{
    parent.setActive(true);
    EXPECT_TRUE(log.empty()) << "already active: nothing changes";

    b.setActive(false);
    // Drops what b's own change logged, leaving only the effects of the parent's call.
    log.clear();
    parent.setActive(false);
    EXPECT_FALSE(parent.isActive());
    EXPECT_FALSE(a.isActive());
    EXPECT_EQ(log, (Strings{"a activeChanged 0", "parent activeChanged 0"})) << "b was inactive already";

    log.clear();
    // b was switched off on its own, yet it comes back with the parent: its earlier state is not
    // remembered.
    parent.setActive(true);
    EXPECT_EQ(log, (Strings{"a activeChanged 1", "b activeChanged 1", "parent activeChanged 1"}));
}

TEST_F(GameComponentTest, AComponentDoesNotDeleteItsChildren)
{
    {
        Forwarder forwarder(game.get());
        forwarder.getChildren().push_back(new Probe(game.get(), "child", &log));
        Probe* child = static_cast<Probe*>(forwarder.getChildren()[0]);
        EXPECT_EQ(forwarder.getGame(), game.get());
        // Emptied before the delete, so the forwarder holds no dangling pointer when the block
        // ends.
        forwarder.getChildren().clear();
        delete child;
    }
    EXPECT_EQ(log, Strings{"child deleted"});
}

TEST_F(GameComponentTest, SceneAndLevelAreTheGamesCurrentOnes)
{
    EXPECT_EQ(a.getScene(), nullptr);
    EXPECT_EQ(a.getLevel(), nullptr);
    Scene* scene = Scene::create("race");
    game->setScene(scene);
    EXPECT_EQ(a.getScene(), scene);
    // The game lets go of the scene before the test gives up its reference.
    game->setScene(nullptr);
    scene->release();
}
