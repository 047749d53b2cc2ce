// The stand-in race: its keys, its place and the captured mouse.
#include "LevelBase.h"

#include "RacerFixture.h"

using namespace gameplay;

namespace
{

class LevelBaseTest : public RacerFixture
{
};

}

TEST_F(LevelBaseTest, KeysOneToThreeFinishInThatPlace)
{
    start();
    struct Case
    {
        Keyboard::KeyEvent evt;
        int key;
        int place;
    };
    const Case cases[] = {
        {Keyboard::KEY_PRESS, '1', 1},       {Keyboard::KEY_PRESS, '2', 2},   {Keyboard::KEY_PRESS, '3', 3},
        {Keyboard::KEY_PRESS, '4', 0},       {Keyboard::KEY_PRESS, '0', 0},   {Keyboard::KEY_CHAR, '1', 0},
        {Keyboard::KEY_RELEASE, '1', 0},     {Keyboard::KEY_PRESS, Keyboard::KEY_UP_ARROW, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "event " << c.evt << " key " << c.key);
        game->setScreen(MainGame::SCREEN_LEVEL);
        LevelBase* level = game->getLevel();
        ASSERT_NE(level, nullptr);
        game->keyEvent(c.evt, c.key);
        EXPECT_EQ(level->getPlayerPlace(), c.place);
        EXPECT_EQ(level->isFinished(), c.place != 0);
    }
}

TEST_F(LevelBaseTest, EnteringARaceCapturesTheMouse)
{
    start();
    game->setMouseCaptured(false);
    game->setScreen(MainGame::SCREEN_LEVEL);
    EXPECT_TRUE(game->isMouseCaptured());
}

TEST(LevelBaseLayout, NamesTheRace)
{
    const std::vector<ScreenText> lines = LevelBase::layout(2, 1280, 720);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "RACE 3");
    EXPECT_EQ(lines[0].x, 426);
    EXPECT_EQ(lines[0].y, 216);
    EXPECT_EQ(lines[0].size, 128u);
}
