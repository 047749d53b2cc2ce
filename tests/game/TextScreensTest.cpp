// The title, won and lost screens: their input delays, their text layout and the title's music.
#include "LevelBase.h"
#include "LostScreen.h"
#include "MainMenu.h"
#include "WinScreen.h"

#include "RacerFixture.h"

#include <functional>

using namespace gameplay;

namespace
{

class TextScreensTest : public RacerFixture
{
};

// One input as a player gives it, through the game.
struct Input
{
    // Goes into the failure trace, to tell which input of the table broke a loop.
    const char* name;
    std::function<void(MainGame*)> send;
};

// Presses, releases and characters are all here because each of them alone has to be enough to
// finish a text screen. The position 10, 10 is arbitrary: no test that uses the table looks at
// where the input lands.
const Input INPUTS[] = {
    {"key press", [](MainGame* g) { g->keyEvent(Keyboard::KEY_PRESS, 'a'); }},
    {"key release", [](MainGame* g) { g->keyEvent(Keyboard::KEY_RELEASE, Keyboard::KEY_UP_ARROW); }},
    {"character", [](MainGame* g) { g->keyEvent(Keyboard::KEY_CHAR, 'a'); }},
    {"touch", [](MainGame* g) { g->touchEvent(Touch::TOUCH_PRESS, 10, 10, 0); }},
    {"touch release", [](MainGame* g) { g->touchEvent(Touch::TOUCH_RELEASE, 10, 10, 0); }},
    {"left button", [](MainGame* g) { g->mouseEvent(Mouse::MOUSE_PRESS_LEFT_BUTTON, 10, 10, 0); }},
    {"right button release", [](MainGame* g) { g->mouseEvent(Mouse::MOUSE_RELEASE_RIGHT_BUTTON, 10, 10, 0); }},
    {"middle button", [](MainGame* g) { g->mouseEvent(Mouse::MOUSE_PRESS_MIDDLE_BUTTON, 10, 10, 0); }},
};

// Kept apart from INPUTS because these must leave a screen open however long it has been showing.
const Input MOUSE_MOTION[] = {
    {"move", [](MainGame* g) { g->mouseEvent(Mouse::MOUSE_MOVE, 10, 10, 0); }},
    {"wheel", [](MainGame* g) { g->mouseEvent(Mouse::MOUSE_WHEEL, 10, 10, 2); }},
};

// The lost screen is left out: it takes input early and acts on it later, so it has a test of its
// own.
const MainGame::ScreenKind DELAYED_SCREENS[] = {MainGame::SCREEN_MENU, MainGame::SCREEN_WON_RACE,
                                                MainGame::SCREEN_WON_GAME};

}

TEST_F(TextScreensTest, TitleAndWinScreensIgnoreInputForHalfASecond)
{
    start();
    for (MainGame::ScreenKind kind : DELAYED_SCREENS)
    {
        for (const Input& input : INPUTS)
        {
            SCOPED_TRACE(testing::Message() << "screen " << kind << ", " << input.name);
            // A new screen for each input, since the one before has been finished and its delay
            // has already run out.
            game->setScreen(kind);
            // Both sides of the limit: at 499 ms the input is ignored, and one millisecond later,
            // at exactly 500 ms, the same input finishes the screen.
            clock.advance(499);
            input.send(game.get());
            EXPECT_FALSE(game->getScreen()->isFinished());
            clock.advance(1);
            input.send(game.get());
            EXPECT_TRUE(game->getScreen()->isFinished());
        }
    }
}

TEST_F(TextScreensTest, MouseMotionNeverFinishesAScreen)
{
    start();
    for (MainGame::ScreenKind kind : {MainGame::SCREEN_MENU, MainGame::SCREEN_WON_RACE, MainGame::SCREEN_WON_GAME,
                                      MainGame::SCREEN_LOST})
    {
        for (const Input& input : MOUSE_MOTION)
        {
            SCOPED_TRACE(testing::Message() << "screen " << kind << ", " << input.name);
            game->setScreen(kind);
            // Far beyond both the half second and the one second delay, so a screen that stays
            // open does so because of the kind of input and not because it came too early.
            clock.advance(5000);
            input.send(game.get());
            // The lost screen finishes in an update and not when the input arrives, so without
            // this call a wrongly accepted motion would go unnoticed there.
            game->getScreen()->update(16);
            EXPECT_FALSE(game->getScreen()->isFinished());
        }
    }
}

TEST_F(TextScreensTest, TheLostScreenActsOnInputAfterOneSecond)
{
    start();
    for (const Input& input : INPUTS)
    {
        SCOPED_TRACE(input.name);
        game->setScreen(MainGame::SCREEN_LOST);
        // The input is sent once, well inside the delay, and never repeated. The screen has to
        // remember it, unlike the title and win screens, which drop early input.
        clock.advance(200);
        input.send(game.get());
        EXPECT_FALSE(game->getScreen()->isFinished());
        // Runs 49 frames, from 200 ms to 984 ms (200 + 49 * 16), the last frame end before the
        // limit. The single frame after the loop then lands on exactly 1000 ms.
        for (int elapsed = 200; elapsed + 16 < 1000; elapsed += 16)
            frame(16);
        EXPECT_EQ(game->getScreenKind(), MainGame::SCREEN_LOST);
        frame(16);
        EXPECT_EQ(game->getScreenKind(), MainGame::SCREEN_LEVEL) << "the first update from 1000 ms on";
    }

    game->setScreen(MainGame::SCREEN_LOST);
    // 300 frames of 16 ms are 4.8 seconds, well past the delay, so time alone does not close the
    // screen.
    for (int i = 0; i < 300; ++i)
        frame(16);
    EXPECT_EQ(game->getScreenKind(), MainGame::SCREEN_LOST) << "without input it stays";
}

TEST_F(TextScreensTest, AKeyHeldThroughAFinishFinishesTheNextScreenOnRelease)
{
    // Two levels, so that winning the first leads to the win screen of a race and leaves a second
    // one to go on to.
    for (int level = 0; level < 2; ++level)
        writeLevel(level, mapTrack({{0, 25}, {0, -25}}) + mapObject("START", 0, 20));
    start();
    game->setScreen(MainGame::SCREEN_LEVEL);
    // Pressed during the race and not let go until the win screen is up, so the win screen sees
    // the release without ever having seen the press.
    game->keyEvent(Keyboard::KEY_PRESS, Keyboard::KEY_UP_ARROW);
    // What the player's car does at the finish.
    LevelBase* race = game->getLevel();
    // The finish is registered before the screen is finished, so that the race already has the
    // player's result when the next frame picks the following screen.
    race->registerFinish(race->getPlayer());
    race->setFinished();
    frame(16);
    ASSERT_EQ(game->getScreenKind(), MainGame::SCREEN_WON_RACE);
    // Longer than the win screen's half second; a release before that would be ignored.
    frame(600);
    game->keyEvent(Keyboard::KEY_RELEASE, Keyboard::KEY_UP_ARROW);
    frame(16);
    EXPECT_EQ(game->getScreenKind(), MainGame::SCREEN_LEVEL);
    EXPECT_EQ(game->getLevelIndex(), 1);
}

TEST(TextScreenLayout, LinesArePlacedForTheViewport)
{
    // Expected lines for one viewport size. Horizontal positions and text sizes follow the width,
    // vertical positions follow the height, and fractions are cut off: the first title line is at
    // a seventh of the width, 1280 / 7 = 182.86 giving 182 and 800 / 7 = 114.29 giving 114.
    struct Case
    {
        float w, h;
        std::vector<ScreenText> menu, wonRace, wonGame, lost;
    };
    // Colours are packed as red, green, blue, alpha from the highest byte down, so the final ff
    // means opaque.
    const unsigned int MAGENTA = 0xff00ffff, PURPLE = 0x800080ff, TEAL = 0x00c0c0ff, CYAN = 0x00ffffff,
                       RED = 0xff0000ff;
    // The two sizes differ in aspect ratio, 16:9 and 4:3, so a layout that mixed up width and
    // height could not match both.
    const Case cases[] = {
        {1280, 720,
         {{"KORVELINE", MAGENTA, 182, 120, 58},
          {"VROMMEL", MAGENTA, 160, 180, 213},
          {"USE ARROW KEYS", PURPLE, 320, 450, 51},
          {"BY ODRANEK FOR TAVRO", TEAL, 355, 600, 25}},
         {{"YOU WON THIS RACE.", CYAN, 213, 288, 64}, {"PRESS ANY KEY", TEAL, 457, 396, 32}},
         {{"YOU WON THIS GAME.", MAGENTA, 128, 288, 71}, {"PRESS ANY KEY", MAGENTA, 457, 396, 32}},
         {{"FAIL: YOU LOSE.", RED, 365, 288, 51}, {"PRESS ANY KEY", RED, 457, 396, 32}}},
        {800, 600,
         {{"KORVELINE", MAGENTA, 114, 100, 36},
          {"VROMMEL", MAGENTA, 100, 150, 133},
          {"USE ARROW KEYS", PURPLE, 200, 375, 32},
          {"BY ODRANEK FOR TAVRO", TEAL, 222, 500, 16}},
         {{"YOU WON THIS RACE.", CYAN, 133, 240, 40}, {"PRESS ANY KEY", TEAL, 285, 330, 20}},
         {{"YOU WON THIS GAME.", MAGENTA, 80, 240, 44}, {"PRESS ANY KEY", MAGENTA, 285, 330, 20}},
         {{"FAIL: YOU LOSE.", RED, 228, 240, 32}, {"PRESS ANY KEY", RED, 285, 330, 20}}},
    };
    auto expectLines = [](const std::vector<ScreenText>& actual, const std::vector<ScreenText>& expected) {
        // A fatal assertion inside a lambda leaves just the lambda. It keeps the loop from
        // indexing past the shorter list, while the caller goes on to check the other screens.
        ASSERT_EQ(actual.size(), expected.size());
        for (size_t i = 0; i < actual.size(); ++i)
        {
            SCOPED_TRACE(expected[i].text);
            EXPECT_EQ(actual[i].text, expected[i].text);
            EXPECT_EQ(actual[i].colour, expected[i].colour);
            EXPECT_EQ(actual[i].x, expected[i].x);
            EXPECT_EQ(actual[i].y, expected[i].y);
            EXPECT_EQ(actual[i].size, expected[i].size);
        }
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        expectLines(MainMenu::layout(c.w, c.h), c.menu);
        expectLines(WinScreen::layout(false, c.w, c.h), c.wonRace);
        expectLines(WinScreen::layout(true, c.w, c.h), c.wonGame);
        expectLines(LostScreen::layout(c.w, c.h), c.lost);
    }
}
