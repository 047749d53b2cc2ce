/*
 * Checks how a GameScreen drives its children, holds its scene and signals that it has finished.
 * Each test builds a screen with two probes, whose shared log shows the calls and deletions that
 * reach them. setScene takes over the reference that create gave, so a test that inspects a scene
 * after the screen has let it go first takes a second reference.
 */
#include "GameScreen.h"

#include "RacerFixture.h"

using namespace gameplay;
using Strings = std::vector<std::string>;

namespace
{

class CountingScreen : public GameScreen
{
public:
    using GameScreen::GameScreen;
    // Counts calls instead of setting a flag, so that repeated ones show.
    void onFinished() override { ++finishedCalls; }
    int finishedCalls = 0;
};

class GameScreenTest : public RacerFixture
{
protected:
    // A screen with two probes as children, owned by the screen.
    CountingScreen* makeScreen()
    {
        CountingScreen* screen = new CountingScreen(game.get());
        screen->getChildren() = {new Probe(game.get(), "a", &log), new Probe(game.get(), "b", &log)};
        return screen;
    }

};

}

TEST_F(GameScreenTest, WithoutASceneRenderOnlyClears)
{
    std::unique_ptr<CountingScreen> screen(makeScreen());
    screen->update(16);
    screen->render(16);
    // Only update reaches the children; render adds no second pair of lines here.
    EXPECT_EQ(log, (Strings{"a update 16", "b update 16"}));
}

TEST_F(GameScreenTest, WithASceneEveryChildIsUpdatedAgainFromRender)
{
    std::unique_ptr<CountingScreen> screen(makeScreen());
    screen->setScene(Scene::create("race"));
    screen->update(16);
    screen->render(16);
    EXPECT_EQ(log, (Strings{"a update 16", "b update 16", "a update 16", "b update 16"}));
}

TEST_F(GameScreenTest, SetSceneMakesItTheGamesScene)
{
    std::unique_ptr<CountingScreen> screen(makeScreen());
    Scene* first = Scene::create("first");
    // The count goes from 1 to 2: one reference for the screen, one for the test.
    first->addRef();
    screen->setScene(first);
    EXPECT_EQ(game->getScene(), first);

    Scene* second = Scene::create("second");
    screen->setScene(second);
    EXPECT_EQ(game->getScene(), second);
    EXPECT_EQ(first->getRefCount(), 1u) << "the screen let go of the scene it replaced";
    first->release();
}

TEST_F(GameScreenTest, DeletingAScreenDeletesItsChildrenThenReleasesItsScene)
{
    CountingScreen* screen = makeScreen();
    Scene* scene = Scene::create("race");
    scene->addRef();
    screen->setScene(scene);
    delete screen;
    EXPECT_EQ(log, (Strings{"a deleted", "b deleted"}));
    // The game forgets the scene too, even though the test's reference still keeps it alive.
    EXPECT_EQ(game->getScene(), nullptr);
    EXPECT_EQ(scene->getRefCount(), 1u);
    scene->release();
}

TEST_F(GameScreenTest, EverySetFinishedCallsOnFinished)
{
    std::unique_ptr<CountingScreen> screen(makeScreen());
    EXPECT_FALSE(screen->isFinished());
    screen->setFinished();
    screen->setFinished();
    EXPECT_TRUE(screen->isFinished());
    EXPECT_EQ(screen->finishedCalls, 2);
}
