/*
 * Drives a whole MainGame through frames and input events, and checks which screen follows which,
 * when a race counts as won, and what reaches the current screen. A finished screen is replaced in
 * the next frame, so the tests mark it finished, run a frame and then look at the kind and level
 * index. Races get their files from the fixture, and a level factory can put in races whose Probe
 * children write calls to the shared log. That log is cleared after the race is entered, so
 * expectations list only what the test itself caused.
 */
#include "MainGame.h"

#include "LevelBase.h"
#include "LostScreen.h"
#include "MainMenu.h"
#include "WinScreen.h"

#include "LogCapture.h"
#include "RacerFixture.h"

#include <algorithm>

using namespace gameplay;
using Strings = std::vector<std::string>;

namespace
{

// A race with a scene and a probe child, entered without the stand-in's music.
class SceneRace : public LevelBase
{
public:
    SceneRace(MainGame* game, int levelIndex, Strings* log) : LevelBase(game, levelIndex)
    {
        setScene(Scene::create("race"));
        getChildren().push_back(new Probe(game, "car", log));
    }
};

class MainGameTest : public RacerFixture
{
protected:
    // Finishes the current screen as a player would and runs the frame that moves on; in a race,
    // place - 1 opponents reach the finish before the player (0: the player never does).
    void finishScreen(int place = 0)
    {
        // Outside a race there is no level, so place has no effect on menus and result screens.
        if (LevelBase* level = game->getLevel())
        {
            // Places follow the order of these calls, so the opponents must come before the
            // player. For place 3, opponents 0 and 1 are registered first; for 1 or 0 the loop
            // does not run.
            for (int i = 0; i + 1 < place; ++i)
                level->registerFinish(level->getOpponents()[static_cast<size_t>(i)]);
            if (place > 0)
                level->registerFinish(level->getPlayer());
        }
        // Marking the screen finished changes nothing yet; the frame after it makes the switch. In
        // a race the result must be registered before that frame.
        game->getScreen()->setFinished();
        frame(16);
    }

    // Every race of the game on the same straight.
    void writeLevels()
    {
        for (int i = 0; i < MainGame::LEVEL_COUNT; ++i)
            writeLevel(i, mapTrack({{0, 25}, {0, -25}}) + mapObject("START", 0, 20));
    }

    // Starts the game in a race whose one child records what reaches the screen.
    void startInProbeRace()
    {
        writeLevels();
        // The factory is asked when a race is entered, so it has to be set before setScreen().
        game->setLevelFactory([this](MainGame* g, int index) {
            LevelBase* level = new LevelBase(g, index);
            level->getChildren().push_back(new Probe(g, "screen", &log));
            return level;
        });
        start();
        game->setScreen(MainGame::SCREEN_LEVEL);
        // Drops what the probe wrote while the race was being entered.
        log.clear();
    }

};

}

TEST_F(MainGameTest, StartsOnTheTitleScreen)
{
    start();
    EXPECT_EQ(game->getScreenKind(), MainGame::SCREEN_MENU);
    EXPECT_NE(dynamic_cast<MainMenu*>(game->getScreen()), nullptr);
    EXPECT_EQ(game->getLevelIndex(), 0);
    EXPECT_EQ(game->getLevel(), nullptr);
}

TEST_F(MainGameTest, TheScreenFlowFollowsTheTransitionTable)
{
    writeLevels();
    start();
    // Each step finishes the current screen with the given place, then names the screen and level
    // index expected after it. With {2, SCREEN_LOST, 3}, second place in the last race loses, and
    // the next step retries level 3. The index moves on when the won-race screen is left, not when
    // the race is won, and returns to 0 on the won-game screen.
    struct Step
    {
        int place;
        MainGame::ScreenKind next;
        int levelIndex;
    };
    // From the title: lose the first race, then win all four; the won-game screen leads back to the title.
    const Step steps[] = {
        {0, MainGame::SCREEN_LEVEL, 0},     {0, MainGame::SCREEN_LOST, 0},      {0, MainGame::SCREEN_LEVEL, 0},
        {1, MainGame::SCREEN_WON_RACE, 0},  {0, MainGame::SCREEN_LEVEL, 1},     {1, MainGame::SCREEN_WON_RACE, 1},
        {0, MainGame::SCREEN_LEVEL, 2},     {1, MainGame::SCREEN_WON_RACE, 2},  {0, MainGame::SCREEN_LEVEL, 3},
        {2, MainGame::SCREEN_LOST, 3},      {0, MainGame::SCREEN_LEVEL, 3},     {1, MainGame::SCREEN_WON_RACE, 3},
        {0, MainGame::SCREEN_WON_GAME, 0},  {0, MainGame::SCREEN_MENU, 0},      {0, MainGame::SCREEN_LEVEL, 0},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(testing::Message() << "to " << step.next << " at level " << step.levelIndex);
        finishScreen(step.place);
        EXPECT_EQ(game->getScreenKind(), step.next);
        EXPECT_EQ(game->getLevelIndex(), step.levelIndex);
        // A new screen that was already finished would be skipped by the next frame.
        EXPECT_FALSE(game->getScreen()->isFinished());
    }
    EXPECT_EQ(game->getLevel()->getLevelIndex(), 0);
}

TEST_F(MainGameTest, OnlyFirstPlaceWinsARace)
{
    writeLevels();
    start();
    // 0 stands for a player who never reaches the finish. The race is entered afresh for each
    // place, straight from the result screen before it.
    for (int place : {0, 2, 3, 1})
    {
        SCOPED_TRACE(place);
        game->setScreen(MainGame::SCREEN_LEVEL);
        finishScreen(place);
        EXPECT_EQ(game->getScreenKind(), place == 1 ? MainGame::SCREEN_WON_RACE : MainGame::SCREEN_LOST);
    }
}

TEST_F(MainGameTest, AnUnfinishedScreenStays)
{
    start();
    // Ten seconds of game time in all, without a key or touch.
    for (int i = 0; i < 100; ++i)
        frame(100);
    EXPECT_EQ(game->getScreenKind(), MainGame::SCREEN_MENU);
}

TEST_F(MainGameTest, WinScreensKnowWhetherTheGameIsWon)
{
    start();
    // Setting the screens directly needs no race to be run, and so no level files. Both kinds of
    // win share one class and differ only in what isGameWon() answers.
    game->setScreen(MainGame::SCREEN_WON_RACE);
    EXPECT_FALSE(dynamic_cast<WinScreen*>(game->getScreen())->isGameWon());
    game->setScreen(MainGame::SCREEN_WON_GAME);
    EXPECT_TRUE(dynamic_cast<WinScreen*>(game->getScreen())->isGameWon());
    game->setScreen(MainGame::SCREEN_LOST);
    EXPECT_NE(dynamic_cast<LostScreen*>(game->getScreen()), nullptr);
}

TEST_F(MainGameTest, ChildrenOfARaceWithASceneMoveTwiceAFrameWithTheSameTime)
{
    writeLevels();
    game->setLevelFactory([this](MainGame* g, int index) { return new SceneRace(g, index, &log); });
    start();
    game->setScreen(MainGame::SCREEN_LEVEL);
    log.clear();
    frame(16);
    // The whole log is compared, so a third update, a different time or a render of the child
    // would fail too.
    EXPECT_EQ(log, (Strings{"car update 16", "car update 16"}));

    // An empty factory brings back the game's own races, but only from the next time one is
    // entered.
    game->setLevelFactory(nullptr);
    game->setScreen(MainGame::SCREEN_LEVEL);
    EXPECT_EQ(dynamic_cast<SceneRace*>(game->getScreen()), nullptr) << "the game's own races again";
}

TEST_F(MainGameTest, KeysAreTrackedThenPassedToTheScreen)
{
    startInProbeRace();

    // Releasing a key that was never pressed leaves it up, yet the event is still passed on: it is
    // the first line in the log.
    game->keyEvent(Keyboard::KEY_RELEASE, Keyboard::KEY_UP_ARROW);
    EXPECT_FALSE(game->isKeyPressed(Keyboard::KEY_UP_ARROW));
    game->keyEvent(Keyboard::KEY_PRESS, Keyboard::KEY_UP_ARROW);
    game->keyEvent(Keyboard::KEY_PRESS, Keyboard::KEY_LEFT_ARROW);
    // Only a press of Escape ends the game. As a character it goes to the screen like any other,
    // which is why no exit is expected below.
    game->keyEvent(Keyboard::KEY_CHAR, Keyboard::KEY_ESCAPE);
    EXPECT_TRUE(game->isKeyPressed(Keyboard::KEY_UP_ARROW));
    EXPECT_TRUE(game->isKeyPressed(Keyboard::KEY_LEFT_ARROW));
    EXPECT_FALSE(game->isKeyPressed(Keyboard::KEY_ESCAPE)) << "a character is not a held key";
    game->keyEvent(Keyboard::KEY_RELEASE, Keyboard::KEY_UP_ARROW);
    EXPECT_FALSE(game->isKeyPressed(Keyboard::KEY_UP_ARROW));
    EXPECT_TRUE(game->isKeyPressed(Keyboard::KEY_LEFT_ARROW));
    EXPECT_TRUE(exitStatuses.empty());
    // The first number is the event (0 press, 1 release, 2 character), the second the key.
    EXPECT_EQ(log, (Strings{"screen keyEvent 1 4178", "screen keyEvent 0 4178", "screen keyEvent 0 4177",
                            "screen keyEvent 2 27", "screen keyEvent 1 4178"}));
}

TEST_F(MainGameTest, EscapeEndsTheGameBeforeTheScreenSeesIt)
{
    startInProbeRace();
    game->keyEvent(Keyboard::KEY_PRESS, Keyboard::KEY_ESCAPE);
    // The exit is only recorded here, so the test can go on to check that the key was neither
    // passed on nor kept as held.
    EXPECT_EQ(exitStatuses, std::vector<int>{0});
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(game->isKeyPressed(Keyboard::KEY_ESCAPE));
}

TEST_F(MainGameTest, TouchesInsideAnAreaCountOnlyWhileDown)
{
    // The left and right halves of the 1280 x 720 display. The game is not started, so contacts
    // are tracked without a screen.
    const Rectangle left(0, 0, 640, 720);
    const Rectangle right(640, 0, 640, 720);
    EXPECT_FALSE(game->isTouchInside(left));

    game->touchEvent(Touch::TOUCH_PRESS, 100, 100, 0);
    EXPECT_TRUE(game->isTouchInside(left));
    EXPECT_FALSE(game->isTouchInside(right));
    game->touchEvent(Touch::TOUCH_PRESS, 700, 100, 9);
    EXPECT_TRUE(game->isTouchInside(right));
    // The bottom left corner of the right half, so both of its edges are tested at once.
    game->touchEvent(Touch::TOUCH_MOVE, 640, 720, 9);
    EXPECT_TRUE(game->isTouchInside(right)) << "edges are inside";
    game->touchEvent(Touch::TOUCH_RELEASE, 640, 720, 9);
    // Contact 0 is still down at (100, 100), which does not count for this half.
    EXPECT_FALSE(game->isTouchInside(right));
    game->touchEvent(Touch::TOUCH_MOVE, 900, 300, 9);
    EXPECT_FALSE(game->isTouchInside(right)) << "a released contact that moves is not down";
    // Contact 0 was never released, so its move carries the touch from the left half to the right.
    game->touchEvent(Touch::TOUCH_MOVE, 900, 300, 0);
    EXPECT_TRUE(game->isTouchInside(right));
    EXPECT_FALSE(game->isTouchInside(left));
}

TEST_F(MainGameTest, ContactsBeyondTheTenthAreIgnored)
{
    startInProbeRace();
    // Large enough to hold any point used here, so a contact stored by mistake would be found.
    const Rectangle everywhere(-10000, -10000, 20000, 20000);
    // Indices start at 0, so 10 is the first one too many. The last value does not fit a signed
    // 32-bit int, where it would turn negative and pass a plain "less than ten" test.
    for (unsigned int contact : {10u, 11u, 4000000000u})
    {
        for (Touch::TouchEvent evt : {Touch::TOUCH_PRESS, Touch::TOUCH_MOVE})
            game->touchEvent(evt, 5, 5, contact);
    }
    EXPECT_FALSE(game->isTouchInside(everywhere));
    EXPECT_TRUE(log.empty());

    game->touchEvent(Touch::TOUCH_PRESS, 5, 5, 9);
    EXPECT_TRUE(game->isTouchInside(everywhere));
    EXPECT_EQ(log, Strings{"screen touchEvent 0 5 5 9"});
}

TEST_F(MainGameTest, EveryMouseEventIsHandled)
{
    EXPECT_TRUE(game->mouseEvent(Mouse::MOUSE_MOVE, 1, 2, 0)) << "even without a screen";
    startInProbeRace();
    // The probe answers false, so the true comes from the game itself.
    EXPECT_TRUE(game->mouseEvent(Mouse::MOUSE_WHEEL, 1, 2, 3));
    EXPECT_EQ(log, Strings{"screen mouseEvent 8 1 2 3"});
}

TEST_F(MainGameTest, WithoutAFontOneErrorIsLoggedAndTheGamePlaysOn)
{
    // Has to exist before start(), since the message is logged during initialize.
    test::LogCapture capture;
    start();
    EXPECT_EQ(game->getFont(), nullptr);
    for (int i = 0; i < 40; ++i)
        frame(16);
    game->keyEvent(Keyboard::KEY_PRESS, 'a');
    frame(16);
    EXPECT_EQ(game->getScreenKind(), MainGame::SCREEN_LEVEL);
    frame(16);

    const Strings errors = capture.errors();
    // Counts this one message over the start, the title screen and the race. Other errors do not
    // matter here, and no level files were written.
    EXPECT_EQ(std::count(errors.begin(), errors.end(),
                         "initialize -- No font in 'res/Font.gpb': the screens show no text."),
              1);
}

TEST_F(MainGameTest, FinalizeDeletesTheScreen)
{
    start();
    // Only the game's state is torn down; the object lives on and can still be asked.
    Platform::shutdownInternal();
    EXPECT_EQ(game->getScreen(), nullptr);
    EXPECT_EQ(game->getFont(), nullptr);
}
