// Animations: animation property files with their clips, and the animation records of bundles.

#include "animation/Animation.h"
#include "animation/AnimationClip.h"
#include "animation/AnimationController.h"
#include "app/Game.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "scene/Transform.h"

#include "SceneFiles.h"

#include <functional>
#include <string>
#include <vector>

namespace gameplay
{
namespace scaling
{

namespace
{

// Builds animation data as property text and bundle bytes, and adds shapes that measure the engine
// reading, searching, playing and releasing it. The helpers only make strings and records; a
// shape's outer function prepares the input for a size n and returns a Load, whose run does the
// engine work later. The run therefore holds copies of paths and sizes, since the outer function's
// locals are gone by then. What a run made goes with the node or scene it releases at its end.
const float AMBIENT[3] = {0, 0, 0};
// Nodes, and so channels, of the long animation: at n = 1000 each of the four has 4,000 keys,
// 16,000 keys in all.
const unsigned int LONG_CHANNELS = 4;
// Keys a clip covers. longAnimationClips places the clips by it and the bundle's key count is n
// times it, so both must use this value for the last clip to end on the last key.
const unsigned int CLIP_KEYS = 4;

// "0 10 20 ..." and "0 0 0 1 1 1 ...": count keys of a translation.
std::string keyTimes(unsigned int count)
{
    std::string text;
    for (unsigned int i = 0; i < count; ++i)
        text += (i ? " " : "") + std::to_string(i * 10);
    return text;
}

std::string keyValues(unsigned int count)
{
    std::string text;
    // Three numbers a key: x runs through 0 to 9, y stays 0 and z runs through 0 to 2, so key 11
    // is "1 0 2".
    for (unsigned int i = 0; i < count; ++i)
        text += (i ? " " : "") + std::to_string(i % 10) + " 0 " + std::to_string(i % 3);
    return text;
}

std::string animationFile(unsigned int keys, unsigned int clips)
{
    // Clip i spans frames i to i + 1, each starting on the frame where the one before ends; with
    // 1,000 clips the last ends at frame 1000, so frameCount is 1001. Without clips frameCount is
    // 1 and no clip block is written.
    std::string text = "animation\n{\n    property = ANIMATE_TRANSLATE\n    keyCount = " + std::to_string(keys) +
                       "\n    keyTimes = " + keyTimes(keys) + "\n    keyValues = " + keyValues(keys) +
                       "\n    curve = LINEAR\n    frameCount = " + std::to_string(clips + 1) + "\n";
    for (unsigned int i = 0; i < clips; ++i)
        text += "    clip " + id("c", i) + "\n    {\n        begin = " + std::to_string(i) + "\n        end = " +
                std::to_string(i + 1) + "\n        repeatCount = 2\n    }\n";
    return text + "}\n";
}

// A channel record of a translation on target with two keys.
BundleWriter::AnimationChannel channel(const std::string& target)
{
    BundleWriter::AnimationChannel c;
    c.target = target;
    c.attribute = Transform::ANIMATE_TRANSLATE;
    c.keyTimes = {0, 1000};
    // Three floats a key, so the two times above take six values: (0, 0, 0), then (1, 2, 3).
    c.keyValues = {0, 0, 0, 1, 2, 3};
    return c;
}

// A scene "s" of count nodes "n<i>" and an animation of a channel on each,
// made by channelOf from the node's id; the channels in that order of their
// nodes.
std::string animatedNodesBundle(unsigned int count, const std::string& animationId,
                                const std::function<BundleWriter::AnimationChannel(const std::string&)>& channelOf,
                                Order order = Order::JOINING)
{
    BundleWriter w;
    std::vector<BundleWriter::Node> nodes(count);
    BundleWriter::Animation animation;
    animation.id = animationId;
    for (unsigned int i = 0; i < count; ++i)
        nodes[i].id = id("n", i);
    // Only the channels take the order; the nodes keep n0, n1, n2 and so on, so the scene's node
    // order is the same whatever order is asked for.
    for (unsigned int i : inOrder(count, order))
        animation.channels.push_back(channelOf(nodes[i].id));
    w.addScene("s", nodes, "", AMBIENT);
    w.addAnimations("animations", {animation});
    return w.bytes();
}

// A translation of target through keys keys 10 ms apart.
BundleWriter::AnimationChannel longChannel(const std::string& target, unsigned int keys)
{
    BundleWriter::AnimationChannel c;
    c.target = target;
    c.attribute = Transform::ANIMATE_TRANSLATE;
    for (unsigned int k = 0; k < keys; ++k)
    {
        // Time and values are added together, which keeps three floats for each time: key 9 is at
        // 90 ms with (9, 1, 2).
        c.keyTimes.push_back(k * 10);
        c.keyValues.insert(c.keyValues.end(), {static_cast<float>(k), 1.0f, static_cast<float>(k % 7)});
    }
    return c;
}

// A clip file of count clips of CLIP_KEYS keys each, one after another
// from the start, a frame per key, each repeating until stopped.
std::string longAnimationClips(unsigned int keys, unsigned int count)
{
    // Keys are numbered from 0, so frameCount is the last key's number: 4,000 keys give 3999,
    // which is also where clip 999 ends (3996 to 3999). keys must be at least 1, since 0 - 1 wraps
    // in unsigned arithmetic. The text has no keys of its own, as createClips reads it for an
    // animation that already has them.
    std::string text = "animation\n{\n    frameCount = " + std::to_string(keys - 1) + "\n";
    for (unsigned int i = 0; i < count; ++i)
        text += "    clip " + id("c", i) + "\n    {\n        begin = " + std::to_string(i * CLIP_KEYS) +
                "\n        end = " + std::to_string(i * CLIP_KEYS + CLIP_KEYS - 1) +
                "\n        repeatCount = INDEFINITE\n    }\n";
    return text + "}\n";
}

}

// Files are written while a load is prepared, so the run itself only reads them. Loop variables
// are captured by value, because the shapes are kept after the loops have ended.
void addAnimationShapes(std::vector<Shape>& shapes)
{
    const char* reader = "animations";
    // Lines are read up to 2,047 characters: the keys grow from 30 to 240, each file read 100 times a load.
    shapes.push_back({reader, "keys of one animation (read 100 times)", "keys", 30, Needs::NOTHING,
                      [](unsigned int n, const Folder& folder) {
                          const std::string text = animationFile(n, 0);
                          const std::string path = folder.write("keys.animation", text);
                          Load load;
                          load.bytes = text.size() * 100;
                          load.run = [path] {
                              Node* node = Node::create("target");
                              bool made = true;
                              // Each pass reads the same file under a new id, a0 to a99, and the
                              // first failure ends the loop and fails the run.
                              for (int i = 0; i < 100 && made; ++i)
                                  made = node->createAnimation(id("a", i).c_str(), path.c_str()) != nullptr;
                              node->release();
                              return made;
                          };
                          return load;
                      }});
    shapes.push_back({reader, "clips of one animation, each found by id", "clips", 1000, Needs::NOTHING,
                      [](unsigned int n, const Folder& folder) {
                          const std::string text = animationFile(3, n);
                          const std::string path = folder.write("clips.animation", text);
                          Load load;
                          load.bytes = text.size();
                          load.run = [path, n] {
                              Node* node = Node::create("target");
                              Animation* animation = node->createAnimation("clips", path.c_str());
                              bool found = animation && animation->getClipCount() == n;
                              // One lookup for each clip: if each walked the clips from the first,
                              // 1,000 clips would take 500,500 comparisons and 8,000 about 32
                              // million.
                              for (unsigned int i = 0; found && i < n; ++i)
                                  found = animation->getClip(id("c", i).c_str()) != nullptr;
                              node->release();
                              return found;
                          };
                          return load;
                      }});
    // The scene's nodes go in their order, each letting go of its channel: the channels' order is the file's.
    for (const Order order : ORDERS)
    {
        shapes.push_back({reader,
                          std::string("channels of one animation in a bundle, loaded and released, the channels ") +
                              orderName(order),
                          "channels", 5000, Needs::GL, [order](unsigned int n, const Folder& folder) {
                              return bundleLoad(folder, animatedNodesBundle(n, "all", channel, order), id("n", n - 1));
                          }});
    }
    shapes.push_back({reader, "animations of one node in a bundle, the last found by id", "animations", 5000, Needs::GL,
                      [](unsigned int n, const Folder& folder) {
                          BundleWriter w;
                          std::vector<BundleWriter::Node> nodes(1);
                          nodes[0].id = "target";
                          // Each animation is a record of its own with one channel, all on the one
                          // node, so the node's animations are what grows with n.
                          std::vector<BundleWriter::Animation> animations(n);
                          for (unsigned int i = 0; i < n; ++i)
                          {
                              animations[i].id = id("a", i);
                              animations[i].channels.push_back(channel("target"));
                          }
                          w.addScene("s", nodes, "", AMBIENT);
                          w.addAnimations("animations", animations);
                          const std::string bytes = w.bytes();
                          const std::string path = folder.write("shape.gpb", bytes);
                          Load load;
                          load.bytes = bytes.size();
                          load.run = [path, n] {
                              Scene* scene = loadBundleScene(path);
                              Node* target = scene ? scene->findNode("target") : nullptr;
                              // Worked out before the release, because target belongs to the
                              // scene; a scene that failed to load leaves target null and the run
                              // returns false.
                              const bool found = target && target->getAnimation(id("a", n - 1).c_str());
                              if (scene)
                                  scene->release();
                              return found;
                          };
                          return load;
                      }});
    // Each clip plays its own keys for two frames, and goes with the scene
    // while it plays; the animation grows with the clips, so memory or work
    // per clip that grew with the whole animation would be quadratic. The
    // clips go in the animation's order, and leave the controller's running
    // list, which has them in the order they were played.
    for (const Order order : ORDERS)
    {
        shapes.push_back({reader,
                          std::string("clips over one long animation of a bundle, played ") + orderName(order) +
                              ", released while playing",
                          "clips", 1000, Needs::GAME, [order](unsigned int n, const Folder& folder) {
                              // The key count follows n, so that every clip has keys of its own:
                              // clip 2 plays keys 8 to 11.
                              const unsigned int keys = n * CLIP_KEYS;
                              auto channelOf = [keys](const std::string& target) { return longChannel(target, keys); };
                              const std::string bundle = animatedNodesBundle(LONG_CHANNELS, "long", channelOf);
                              const std::string clips = longAnimationClips(keys, n);
                              const std::string bundlePath = folder.write("long.gpb", bundle);
                              const std::string clipsPath = folder.write("long.animation", clips);
                              Load load;
                              load.bytes = bundle.size() + clips.size();
                              load.run = [bundlePath, clipsPath, n, order] {
                                  Scene* scene = loadBundleScene(bundlePath);
                                  Node* target = scene ? scene->findNode("n0") : nullptr;
                                  Animation* animation = target ? target->getAnimation("long") : nullptr;
                                  if (animation)
                                      animation->createClips(clipsPath.c_str());
                                  // Guards what follows: when it is false the order below is asked
                                  // for 0 clips and the frames are skipped, so a null animation is
                                  // not touched.
                                  const bool made = animation && animation->getClipCount() == n;
                                  for (unsigned int i : inOrder(made ? n : 0, order))
                                      animation->getClip(i)->play();
                                  AnimationController* controller = Game::getInstance()->getAnimationController();
                                  // Two updates of 10 ms, the distance between two keys, move each
                                  // clip on while leaving it running, as it repeats without end.
                                  for (unsigned int frame = 0; made && frame < 2; ++frame)
                                      controller->update(10.0f);
                                  // Read before the release, to show that clips were still running
                                  // when the scene went.
                                  const bool playing = made && controller->getState() == AnimationController::RUNNING;
                                  if (scene)
                                      scene->release();
                                  // The controller is the game's and outlives the scene; it is
                                  // idle only if no clip of the released scene is left running.
                                  return playing && controller->getState() == AnimationController::IDLE;
                              };
                              return load;
                          }});
    }
    // Timed listeners go after those of their own time: every one at one time, or each later than the one before,
    // used to be placed by a walk of those before it.
    for (const bool rising : {false, true})
    {
        shapes.push_back({reader,
                          rising ? "timed listeners of one clip, each later than the last, added"
                                 : "timed listeners of one clip at one time, added",
                          "listeners", 5000, Needs::NOTHING, [rising](unsigned int n, const Folder&) {
                              Load load;
                              load.run = [n, rising] {
                                  Node* node = Node::create("target");
                                  unsigned long times[2] = {0, 1000};
                                  float values[2] = {0.0f, 1.0f};
                                  AnimationClip* clip = node->createAnimation("timed", Transform::ANIMATE_TRANSLATE_X,
                                                                              2, times, values, Curve::LINEAR)
                                                            ->getClip();
                                  AnimationClip::Listener* listener = nullptr;
                                  // Rising times are 0, 1, 2 and so on, each belonging at the end;
                                  // otherwise all share 500, the middle of the 1,000 ms. Walking
                                  // past those before it would cost 12,497,500 steps for 5,000
                                  // listeners.
                                  for (unsigned int i = 0; i < n; ++i)
                                      clip->addListener(listener, rising ? i : 500);
                                  node->release();
                                  return true;
                              };
                              return load;
                          }});
    }
}

}
}
