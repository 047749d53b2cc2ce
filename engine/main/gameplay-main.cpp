// The program entry of every game built on the engine: the game is a global
// object, constructed before main, that main hands to the platform.
#include "app/Game.h"
#include "core/Logger.h"
#include "app/Platform.h"
#include "SdlApplication.h"

using namespace gameplay;

int main(int argc, char** argv)
{
    Platform::setArguments(argc, argv);
    Game* game = Game::getInstance();
    if (!game)
    {
        GP_ERROR("No game object: define the game as a global object.");
        return 1;
    }
    std::unique_ptr<platform::SdlApplication> application = platform::SdlApplication::create();
    if (!application)
        return 1;
    Platform* platform = Platform::create(game, *application);
    const int result = platform->enterMessagePump();
    delete platform;
    return result;
}
