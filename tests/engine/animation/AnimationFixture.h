#ifndef GAMEPLAY_TEST_ANIMATIONFIXTURE_H_
#define GAMEPLAY_TEST_ANIMATIONFIXTURE_H_

#include "TestGame.h"

#include <string>

namespace gameplay
{
namespace test
{

/**
 * A started game (its first frame run, its calls taken) and a node to
 * animate. ramp() makes an animation whose x translation equals its time:
 * with a clip playing at speed 1 from its start, x reads the clip's time.
 */
class AnimationFixture : public GameFixture
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(run(), 0);
        frame();
        game->take();
        node = Node::create("node");
    }

    void TearDown() override
    {
        if (node)
            node->release();
    }

    Animation* ramp(unsigned long duration = 1000, const char* id = "ramp", Node* target = nullptr)
    {
        unsigned long times[2] = {0, duration};
        float values[2] = {0.0f, static_cast<float>(duration)};
        return (target ? target : node)
            ->createAnimation(id, Transform::ANIMATE_TRANSLATE_X, 2, times, values, Curve::LINEAR);
    }

    float x() const { return node->getTranslationX(); }

    AnimationController* controller() const { return game->getAnimationController(); }

    Node* node = nullptr;
};

/** Records each event into the game's calls as "<name> BEGIN", "<name> END" or "<name> TIME". */
class ClipEvents : public AnimationClip::Listener
{
public:
    ClipEvents(TestGame* game, const std::string& name) : _game(game), _name(name) {}

    void animationEvent(AnimationClip*, EventType type) override
    {
        static const char* const NAMES[] = {"BEGIN", "END", "TIME"};
        _game->record(_name + " " + NAMES[type]);
    }

private:
    TestGame* _game;
    std::string _name;
};

}
}

#endif
