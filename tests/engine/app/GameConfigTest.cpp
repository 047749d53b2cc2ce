/*
 * Checks how a game reads game.config: what an absent or unreadable file gives, and what start-up
 * makes of the aliases, gamepad and scripts sections. The file has to be in place before the first
 * successful getConfig() or run(), because a loaded configuration is kept. Results are read from
 * outside, through resolved aliases, the captured log and the record of hooks and script calls
 * that take() hands over.
 */
#include "app/Game.h"

#include "core/FileSystem.h"
#include "app/Platform.h"
#include "core/Properties.h"
#include "script/ScriptController.h"

#include "LogCapture.h"
#include "TestGame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using gameplay::FileSystem;
using gameplay::Game;
using gameplay::Keyboard;
using gameplay::Platform;
using gameplay::Properties;
using gameplay::test::GameFixture;
using gameplay::test::LogCapture;
using Strings = std::vector<std::string>;

namespace
{

class GameConfigTest : public GameFixture
{
};

TEST_F(GameConfigTest, MissingFileIsAnEmptyConfiguration)
{
    // getConfig() works before run() and loads on demand. The second call has to return the same
    // pointer, so an empty configuration is kept like any other.
    Properties* config = game->getConfig();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->getNextProperty(), nullptr);
    EXPECT_EQ(config->getNextNamespace(), nullptr);
    EXPECT_EQ(game->getConfig(), config);
}

TEST_F(GameConfigTest, RunLoadsTheFileAndItsAliases)
{
    files.write("game.config", "window\n{\n    title = Racer\n}\n"
                               "aliases\n{\n    configTestCar = res/cars/red.gpb\n}\n");
    ASSERT_EQ(run(), 0);
    ASSERT_NE(game->getConfig(), nullptr);
    EXPECT_STREQ(game->getConfig()->getNamespace("window", true)->getString("title"), "Racer");
    EXPECT_STREQ(FileSystem::resolvePath("@configTestCar"), "res/cars/red.gpb");
}

TEST_F(GameConfigTest, AFileThatDoesNotLoadIsTriedAgain)
{
    files.mkdir("game.config");  // exists, cannot be read
    LogCapture log;
    // Null tells a file that failed to load from a missing one, which gives an empty
    // configuration.
    EXPECT_EQ(game->getConfig(), nullptr);
    EXPECT_EQ(log.warnings(), (Strings{"create -- Failed to open file 'game.config'."}));

    // Start-up treats it as empty.
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(game->getConfig(), nullptr);

    // The directory holds the name, so it has to go before a file can be written there.
    std::filesystem::remove(files.path() + "game.config");
    files.write("game.config", "aliases\n{\n    configTestRetry = a.png\n}\n");
    // run() is already over, so the alias checked below comes from this getConfig() call itself.
    ASSERT_NE(game->getConfig(), nullptr);
    EXPECT_STREQ(FileSystem::resolvePath("@configTestRetry"), "a.png");
}

TEST_F(GameConfigTest, EveryGamepadNamespaceWithAFormMakesAVirtualPadInFileOrder)
{
    // Two of the four namespaces count. "gamepad one" and "gamepads" begin with gamepad and have a
    // form; the plain "gamepad" has no form, and the nested one is not at the top level.
    files.write("game.config", "gamepad one\n{\n    form = res/first.form\n}\n"
                               "gamepad\n{\n    size = 3\n}\n"
                               "window\n{\n    gamepad nested\n    {\n        form = res/nested.form\n    }\n}\n"
                               "gamepads\n{\n    form = res/second.form\n}\n");
    LogCapture log;
    ASSERT_EQ(run(), 0);
    // Forms cannot be loaded yet, so each pad made shows as its failed form load.
    EXPECT_EQ(log.errors(), (Strings{"add -- Failed to load the form 'res/first.form' of a virtual gamepad.",
                                     "add -- Failed to load the form 'res/second.form' of a virtual gamepad."}));
}

TEST_F(GameConfigTest, ScriptCallbacksAreRegisteredAndBadEntriesSkipped)
{
    // A valid entry has text on both sides of the '#'. Here initialize and keyEvent do; two
    // entries have no '#', "game.lua#" lacks the function and "#onResize" lacks the file.
    files.write("game.config", "scripts\n{\n"
                               "    initialize = game.lua#onInitialize\n"
                               "    update = noFunction.lua\n"
                               "    render = noFile\n"
                               "    finalize = game.lua#\n"
                               "    resizeEvent = #onResize\n"
                               "    keyEvent = input.lua#onKey\n"
                               "}\n");
    LogCapture log;
    ASSERT_EQ(run(), 0);
    // Each refusal shows the form that works, with the entry's own callback name.
    EXPECT_EQ(log.errors(),
              (Strings{"startup -- Invalid update script callback function 'noFunction.lua'. Expected "
                       "'file#function', such as 'game.lua#update'.",
                       "startup -- Invalid render script callback function 'noFile'. Expected 'file#function', "
                       "such as 'game.lua#render'.",
                       "startup -- Invalid finalize script callback function 'game.lua#'. Expected 'file#function', "
                       "such as 'game.lua#finalize'.",
                       "startup -- Invalid resizeEvent script callback function '#onResize'. Expected "
                       "'file#function', such as 'game.lua#resizeEvent'."}));

    // The entries after a bad one still count; the bad ones register nothing.
    frame();
    // The game's hook gets the numbers 0 and 32, while the script gets the names of the same two
    // values.
    Platform::keyEventInternal(Keyboard::KEY_PRESS, Keyboard::KEY_SPACE);
    EXPECT_EQ(game->take(), (Strings{"initialize", "script onInitialize()", "update 0", "render 0",
                                     "keyEvent 0 32", "script onKey(KEY_PRESS, KEY_SPACE)"}));
}

// A start-up script that runs the game again is refused: the game is starting. It used to hear of a shutdown
// that never happened.
TEST_F(GameConfigTest, AStartUpScriptCannotRunTheGameAgain)
{
    files.write("game.config", "scripts\n{\n    initialize = start.lua#onInitialize\n}\n");
    // The code outside the function runs when the script is loaded, in the middle of run(). So
    // ranAgain keeps what the inner run() returned and the state at that moment.
    files.write("start.lua", "local game = Game.getInstance() ranAgain = game:run() .. ' ' .. game:getState() "
                             "function onInitialize() end");
    LogCapture log;
    ASSERT_EQ(run(), 0);
    EXPECT_STREQ("-1 UNINITIALIZED", game->getScriptController()->getString("ranAgain"));
    EXPECT_EQ(Strings{"run -- The game is starting: its start-up scripts cannot start it again."}, log.errors());
    EXPECT_EQ(Game::RUNNING, game->getState());
}

}
