// Feeds property text to the animation reader on a node and on a material
// parameter, then plays every clip it made (with a cross-fade) for a few
// frames of a headless game's controller, clones the node and lets all go.
#include "FuzzGame.h"
#include "FuzzLog.h"
#include "animation/Animation.h"
#include "animation/AnimationClip.h"
#include "animation/AnimationController.h"
#include "app/Game.h"
#include "core/MemoryStream.h"
#include "core/Properties.h"
#include "graphics/MaterialParameter.h"
#include "math/Vector4.h"
#include "scene/Node.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{

// The controller that clips play on comes with a started game.
using gameplay::fuzz::FuzzGame;

// The game is built and run on the first call only and is never deleted, so every input shares one
// controller and its state carries over between inputs.
gameplay::AnimationController* controller()
{
    static FuzzGame* game = [] {
        // Set before run() so the audio startup can see it; the final 0 keeps a value already
        // present in the environment.
        setenv("ALSOFT_DRIVERS", "null", 0);
        FuzzGame* started = new FuzzGame();
        started->run();
        return started;
    }();
    return game->getAnimationController();
}

void play(gameplay::Animation* animation, std::vector<gameplay::AnimationClip*>& clips)
{
    if (!animation)
        return;
    gameplay::AnimationClip* first = animation->getClip();
    clips.push_back(first);
    for (unsigned int i = 0; i < animation->getClipCount(); ++i)
        clips.push_back(animation->getClip(i));
    // The list is shared by the calls for one input, so this also calls play() again on clips
    // gathered from earlier animations.
    for (gameplay::AnimationClip* clip : clips)
        clip->play();
    if (animation->getClipCount() > 0)
        first->crossFade(animation->getClip(0u), 250);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The comma expression runs silenceLog() once, ahead of the game's startup in controller().
    static bool quiet = (gameplay::fuzz::silenceLog(), true);
    (void)quiet;
    gameplay::AnimationController* animations = controller();

    std::unique_ptr<gameplay::MemoryStream> stream(gameplay::MemoryStream::create(data, size));
    std::unique_ptr<gameplay::Properties> root(gameplay::Properties::createFromStream(stream.get()));
    if (!root)
        return 0;

    gameplay::Node* node = gameplay::Node::create("node");
    gameplay::Node* child = gameplay::Node::create("child");
    node->addChild(child);
    // The parent's reference keeps the child alive, so the raw pointer stays usable until node is
    // released.
    child->release();
    gameplay::MaterialParameter* parameter = gameplay::MaterialParameter::create("u_color");
    parameter->setValue(gameplay::Vector4(1.0f, 0.5f, 0.25f, 1.0f));

    std::vector<gameplay::AnimationClip*> clips;
    for (gameplay::Properties* ns = root->getNextNamespace(); ns; ns = root->getNextNamespace())
    {
        play(node->createAnimation("node", ns), clips);
        play(child->createAnimation("child", ns), clips);
        play(parameter->createAnimation("parameter", ns), clips);
    }

    // The running total goes 0, 16, 266, 1266, 6266, so the third update passes the 250 given to
    // crossFade.
    const float steps[] = {0.0f, 16.0f, 250.0f, 1000.0f, 5000.0f};
    for (float elapsed : steps)
        animations->update(elapsed);

    gameplay::Node* copy = node->clone();
    animations->update(16.0f);
    copy->release();
    node->release();
    parameter->release();
    // Updates the controller once more after the node, its copy and the parameter have been
    // released; the pointers in clips are not used here.
    animations->update(16.0f);
    return 0;
}
