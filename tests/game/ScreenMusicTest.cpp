// The title's and the race's music: looped while the screen lasts, stopped when
// it finishes; without a song (or a device) the screen is silent and works.
#include "LevelBase.h"
#include "MainMenu.h"

#include "RacerFixture.h"

using namespace gameplay;

namespace
{

class ScreenMusicTest : public RacerFixture
{
};

struct MusicScreen
{
    const char* name;
    MainGame::ScreenKind kind;
    // Makes the screen and hands out its music.
    std::function<GameScreen*(MainGame*, AudioSource**)> make;
    // Input that finishes the screen once it may.
    std::function<void(MainGame*)> finish;
};

const MusicScreen SCREENS[] = {
    {"title", MainGame::SCREEN_MENU,
     [](MainGame* g, AudioSource** music) {
         MainMenu* menu = new MainMenu(g);
         *music = menu->getMusic();
         return menu;
     },
     [](MainGame* g) { g->keyEvent(Keyboard::KEY_PRESS, 'a'); }},
    {"race", MainGame::SCREEN_LEVEL,
     [](MainGame* g, AudioSource** music) {
         LevelBase* level = new LevelBase(g, 2);
         *music = level->getMusic();
         return level;
     },
     // What the player reaching the finish does.
     [](MainGame* g) { g->getScreen()->setFinished(); }},
};

}

TEST_F(ScreenMusicTest, PlaysLoopedUntilTheScreenFinishes)
{
    ASSERT_EQ(game->run(), 0);
    FileSystem::setResourcePath(GAME_TEST_BUILD_DIR);
    for (const MusicScreen& s : SCREENS)
    {
        SCOPED_TRACE(s.name);
        AudioSource* music = nullptr;
        std::unique_ptr<GameScreen> screen(s.make(game.get(), &music));
        ASSERT_NE(music, nullptr);
        EXPECT_TRUE(music->isLooped());
        screen->enter();
        EXPECT_EQ(music->getState(), AudioSource::PLAYING);
        screen->setFinished();
        EXPECT_EQ(music->getState(), AudioSource::STOPPED);
        screen->setFinished();
        EXPECT_EQ(music->getState(), AudioSource::STOPPED);
    }
}

TEST_F(ScreenMusicTest, WithoutTheSongTheScreenIsSilentButWorks)
{
    start();
    for (const MusicScreen& s : SCREENS)
    {
        SCOPED_TRACE(s.name);
        AudioSource* music = nullptr;
        delete s.make(game.get(), &music);
        EXPECT_EQ(music, nullptr);

        game->setScreen(s.kind);
        frame(600);
        s.finish(game.get());
        frame(16);
        EXPECT_NE(game->getScreenKind(), s.kind) << "finished and replaced";
    }
}
