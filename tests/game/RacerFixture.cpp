#include "RacerFixture.h"

#include <cstdio>

using namespace gameplay;

std::vector<int> RacerFixture::exitStatuses;

void RacerFixture::recordExit(int status)
{
    exitStatuses.push_back(status);
}

RacerFixture::RacerFixture()
{
    exitStatuses.clear();
    Platform::setExitFunctionForTesting(&recordExit);
    Platform::setDisplaySize(1280, 720);
    game.reset(new MainGame());
}

RacerFixture::~RacerFixture()
{
    if (game->getState() != Game::UNINITIALIZED)
        Platform::shutdownInternal();
    game.reset();
    Platform::setExitFunctionForTesting(nullptr);
}

void RacerFixture::start()
{
    ASSERT_EQ(game->run(), 0);
    game->frame();
}

void RacerFixture::frame(double ms)
{
    clock.advance(ms);
    game->frame();
}

Probe::Probe(MainGame* game, const std::string& name, std::vector<std::string>* log)
    : GameComponent(game), _name(name), _log(log)
{
}

Probe::~Probe()
{
    record("deleted");
}

static std::string numbers(std::initializer_list<double> values)
{
    std::string text;
    for (double value : values)
    {
        char number[32];
        std::snprintf(number, sizeof(number), " %g", value);
        text += number;
    }
    return text;
}

void Probe::enter()
{
    record("enter");
}

void Probe::update(float elapsedTime)
{
    record("update" + numbers({elapsedTime}));
}

void Probe::render(float elapsedTime)
{
    record("render" + numbers({elapsedTime}));
}

void Probe::keyEvent(Keyboard::KeyEvent evt, int key)
{
    record("keyEvent" + numbers({static_cast<double>(evt), static_cast<double>(key)}));
}

void Probe::touchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex)
{
    record("touchEvent" + numbers({static_cast<double>(evt), static_cast<double>(x), static_cast<double>(y),
                                   static_cast<double>(contactIndex)}));
}

bool Probe::mouseEvent(Mouse::MouseEvent evt, int x, int y, int wheelDelta)
{
    record("mouseEvent" + numbers({static_cast<double>(evt), static_cast<double>(x), static_cast<double>(y),
                                   static_cast<double>(wheelDelta)}));
    return false;
}

void Probe::activeChanged(bool active)
{
    record("activeChanged" + numbers({active ? 1.0 : 0.0}));
}

void Probe::record(const std::string& call)
{
    _log->push_back(_name + " " + call);
}
