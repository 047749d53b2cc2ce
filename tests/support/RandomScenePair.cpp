/*
 * Draws a random test case from a seed: a scene description, the bundles its entries read by url
 * and an animation file, all held as plain data until they are written. generate builds the
 * bundles first, since entries take their urls from them and scene animations take targets from
 * the entries; addRigs then adds large skeletons with a dice of its own. write turns the data into
 * files through bundleBytes, sceneText and animationText. smaller returns copies of a pair, each
 * simplified by one edit, while partCount measures a pair and outline prints it. Nodes and entries
 * are addressed by one depth-first index, so countTree, which bounds it, and editAt, which
 * resolves it, must count the same items.
 */
#include "RandomScenePair.h"

#include "HostileBundles.h"
#include "TempDir.h"

#include "math/Matrix.h"
#include "math/Vector3.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <set>

namespace gameplay
{
namespace test
{

const char* const RandomScenePair::MESH_ID = "m";
const char* const RandomScenePair::SCENE_ID = "s";
const char* const RandomScenePair::ANIMATIONS_ID = "anims";
const char* const RandomScenePair::SCENE_PATH = "s.scene";
// sceneText puts this path into the urls of the scene's animations and write uses it as the file
// name, so both have to go on using the one constant.
const char* const RandomScenePair::ANIMATION_PATH = "res/moves.animation";

namespace
{

using BNode = BundleWriter::Node;
using Entry = RandomScenePair::Entry;

// Few ids, some the beginning of others, so that records, skins and entries meet each other's ids and
// prefixes take several.
const char* const RECORD_IDS[] = {"a", "a1", "a2", "ab", "b", "b1", "b2", "c", "c1", "d"};
// The entries' own ids: the records' first letters and some no record has.
const char* const ENTRY_IDS[] = {"a", "a1", "b", "b1", "c", "e", "e1", "f", "f1", "g"};
const char* const TAG_NAMES[] = {"kind", "team"};

// Unsigned draws the same on every platform: the distributions of the standard library may differ.
class Dice
{
public:
    explicit Dice(uint32_t seed) : _engine(seed) {}

    // The result lies in 0 to n - 1. For n of 0 it is 0 and the engine does not advance, so such a
    // call leaves the later draws as they were.
    uint32_t below(uint32_t n) { return n == 0 ? 0 : static_cast<uint32_t>(_engine() % n); }
    // Costs one draw whatever the percentage. Adding or removing a call therefore shifts
    // everything drawn after it from the same dice.
    bool chance(uint32_t percent) { return below(100) < percent; }

    template <class T, size_t N>
    const T& pick(const T (&items)[N])
    {
        return items[below(N)];
    }

    // The list must hold an item: for an empty one below gives 0 and items[0] does not exist.
    // Callers test for empty lists first or pass lists that are filled by construction.
    template <class T>
    const T& pick(const std::vector<T>& items)
    {
        return items[below(static_cast<uint32_t>(items.size()))];
    }

private:
    std::mt19937 _engine;
};

// Compares exactly, so a matrix that differs from the identity by a rounding error counts as a
// transform, both in nodeOutline and in the edit of smaller that resets transforms.
bool isIdentity(const float* m)
{
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    return std::equal(m, m + 16, identity);
}

// Translation in whole units, a turn about one axis by a multiple of 30 degrees, a positive scale.
void randomTransform(Dice& dice, float* out)
{
    Matrix m;
    // Each part is -3 to 3. The cast to int comes before the subtraction because a draw of 0 minus
    // 3 would wrap to a huge number in unsigned arithmetic.
    Matrix::createTranslation(static_cast<float>(static_cast<int>(dice.below(7)) - 3),
                              static_cast<float>(static_cast<int>(dice.below(7)) - 3),
                              static_cast<float>(static_cast<int>(dice.below(7)) - 3), &m);
    // Radians, in twelfths of a full turn: a draw of 3 gives 3 * pi / 6, which is 90 degrees, and
    // the largest draw, 11, gives 330.
    const float angle = static_cast<float>(dice.below(12)) * 3.14159265f / 6.0f;
    switch (dice.below(3))
    {
    case 0:
        m.rotateX(angle);
        break;
    case 1:
        m.rotateY(angle);
        break;
    default:
        m.rotateZ(angle);
        break;
    }
    static const float scales[] = {1.0f, 2.0f, 0.5f};
    m.scale(dice.pick(scales));
    std::copy(m.m, m.m + 16, out);
}

// A record tree; no record repeats the id of a record around it (which a reader takes for a record
// containing itself).
BNode randomNode(Dice& dice, unsigned int depth, std::vector<std::string>& around)
{
    BNode node;
    // Draws again until the id differs from those of all enclosing records. The loop ends because
    // around holds at most three ids here, one for each level above, out of ten to choose from.
    // Siblings may still share an id.
    do
        node.id = dice.pick(RECORD_IDS);
    while (std::find(around.begin(), around.end(), node.id) != around.end());
    node.type = dice.chance(40) ? BundleWriter::JOINT : BundleWriter::PLAIN_NODE;
    if (dice.chance(50))
        randomTransform(dice, node.transform);
    if (dice.chance(30))
    {
        node.model.mesh = RandomScenePair::MESH_ID;
        // Marks the model only. The joints are named by skinModels once the whole bundle exists,
        // since a skin may refer to a node that is drawn later.
        node.model.skinned = dice.chance(60);
    }
    if (dice.chance(10))
        node.camera.type = BundleWriter::PERSPECTIVE;
    around.push_back(node.id);
    // A root gets 0 to 3 children, nodes at depths 1 and 2 get 0 to 2, and depth 3 gets none. A
    // tree thus has at most four levels and 1 + 3 + 6 + 12 = 22 nodes.
    const unsigned int children = depth < 3 ? dice.below(depth == 0 ? 4 : 3) : 0;
    for (unsigned int i = 0; i < children; ++i)
        node.children.push_back(randomNode(dice, depth + 1, around));
    // Undoes the push, so that around again lists just the ancestors. Without it siblings would
    // exclude each other's ids, and randomBundle could not pass the same list to one tree after
    // another.
    around.pop_back();
    return node;
}

// Visits every item of a list of trees (records or entries, const or not), parents before their children.
template <class List, class Visit>
void forEachNode(List& nodes, const Visit& visit)
{
    for (auto& node : nodes)
    {
        visit(node);
        forEachNode(node.children, visit);
    }
}

// File is deduced as const or not, so one walk serves skinModels, which changes the nodes, and
// partCount, which only reads them.
template <class File, class Visit>
void forEachBundleNode(File& bundle, const Visit& visit)
{
    forEachNode(bundle.records, visit);
    forEachNode(bundle.scene, visit);
}

// Skins name joints anywhere in their bundle, now and then a plain node or an id no record has.
void skinModels(Dice& dice, RandomScenePair::BundleFile& bundle)
{
    std::vector<std::string> joints;
    std::vector<std::string> plain;
    // A first pass over the bundle gathers the ids by type, and the second one picks from them; in
    // a single pass a skin could name only joints that come before it. An id borne by several
    // nodes is listed as often and so is picked more often.
    forEachBundleNode(bundle, [&](BNode& node) {
        (node.type == BundleWriter::JOINT ? joints : plain).push_back(node.id);
    });
    forEachBundleNode(bundle, [&](BNode& node) {
        if (!node.model.skinned)
            return;
        const unsigned int count = 1 + dice.below(3);
        // Drawn once for the whole skin, which then has either one pose for each joint or none.
        // The edit in smaller that takes out a joint relies on this when it erases the pose at the
        // same index.
        const bool poses = dice.chance(50);
        for (unsigned int i = 0; i < count; ++i)
        {
            // 0 to 7 asks for a joint, 8 for a plain node and 9 leaves "zz". In a bundle without
            // joints 0 to 7 fall through to the plain nodes; in one without plain nodes 8 leaves
            // "zz" too.
            const uint32_t kind = dice.below(10);
            std::string id = "zz";
            if (kind < 8 && !joints.empty())
                id = dice.pick(joints);
            else if (kind < 9 && !plain.empty())
                id = dice.pick(plain);
            node.model.skin.joints.push_back("#" + id);
            if (poses)
            {
                std::array<float, 16> pose = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
                pose[12] = static_cast<float>(dice.below(3));
                node.model.skin.inverseBindPoses.push_back(pose);
            }
        }
    });
}

// Channels of translation, x scale or rotation on nodes of the given ids, two or three keys each.
void animate(Dice& dice, RandomScenePair::BundleFile& bundle, const std::vector<std::string>& targets)
{
    if (targets.empty())
        return;
    const unsigned int count = dice.below(3);
    for (unsigned int i = 0; i < count; ++i)
    {
        BundleWriter::Animation animation;
        // At most two animations are drawn, so the two names are enough to keep the ids in a
        // bundle distinct. A larger count would need more names.
        animation.id = i == 0 ? "spin" : "sway";
        const unsigned int channels = 1 + dice.below(2);
        for (unsigned int c = 0; c < channels; ++c)
        {
            BundleWriter::AnimationChannel channel;
            channel.target = dice.pick(targets);
            static const struct
            {
                uint32_t attribute;
                unsigned int components;
            } properties[] = {{9, 3}, {2, 1}, {8, 4}};
            const auto& property = dice.pick(properties);
            channel.attribute = property.attribute;
            const unsigned int keys = 2 + dice.below(2);
            for (unsigned int k = 0; k < keys; ++k)
            {
                channel.keyTimes.push_back(k * 500);
                // The values of all keys lie in one flat list, components of them for each key.
                // Three components give 0 1 2 for the first key and 1 2 3 for the second;
                // attribute 8 keeps 0 0 1 in front and gives 0 0 1 3, then 0 0 1 4.
                for (unsigned int v = 0; v < property.components; ++v)
                    channel.keyValues.push_back(property.attribute == 8 && v < 3 ? (v == 2 ? 1.0f : 0.0f)
                                                                                  : static_cast<float>(k + v));
            }
            animation.channels.push_back(channel);
        }
        bundle.animations.push_back(animation);
    }
}

// The main bundle always has a scene, with 1 to 4 top-level nodes, and may have no records. Any
// other bundle has at least one record and a scene in about one case of five. Either way there is
// at least one node, so randomUrl finds an id to name and animate a target.
RandomScenePair::BundleFile randomBundle(Dice& dice, const std::string& path, bool main)
{
    RandomScenePair::BundleFile bundle;
    bundle.path = path;
    bundle.hasScene = main || dice.chance(20);
    std::vector<std::string> around;
    const unsigned int records = (main ? 0 : 1) + dice.below(main ? 3 : 4);
    for (unsigned int i = 0; i < records; ++i)
        bundle.records.push_back(randomNode(dice, 0, around));
    const unsigned int top = bundle.hasScene ? 1 + dice.below(4) : 0;
    for (unsigned int i = 0; i < top; ++i)
        bundle.scene.push_back(randomNode(dice, 0, around));
    // Runs after both lists are filled, as skins name joints from the records and the scene alike.
    skinModels(dice, bundle);
    // A scene's animations must find their targets in it: its top-level records are always read (a nested one
    // naming a node read before is passed over). A node load passes over channels of nodes it did not make.
    std::vector<std::string> targets;
    if (bundle.hasScene)
    {
        for (const BNode& node : bundle.scene)
            targets.push_back(node.id);
    }
    else
    {
        forEachBundleNode(bundle, [&](const BNode& node) { targets.push_back(node.id); });
    }
    animate(dice, bundle, targets);
    if (bundle.hasScene && dice.chance(30))
        forEachNode(bundle.scene, [&](const BNode& node) {
            // The test for an empty id takes the first node visited, so a camera is named whenever
            // this walk runs; each later node replaces it with a chance of 30 in 100. The id is
            // taken whether or not its node has a camera.
            if (bundle.activeCamera.empty() || dice.chance(30))
                bundle.activeCamera = node.id;
        });
    return bundle;
}

// A skeleton of count joints "<prefix><i>", the root "<prefix>0" first: each joint hangs below one of the
// few made just before it that is less than 24 deep, so that the rig has limbs and chains, as a character's
// has. Its ids, the root's first, go to ids.
BNode randomRig(Dice& dice, const std::string& prefix, unsigned int count, std::vector<std::string>& ids)
{
    // The joints are made in a flat list with the index of each one's parent beside it, and are
    // put together as a tree at the end. count must be at least 1, because the root is returned in
    // any case; addRigs asks for 50 to 200.
    std::vector<BNode> joints(count);
    std::vector<unsigned int> parents(count, 0);
    std::vector<unsigned int> depths(count, 0);
    for (unsigned int i = 0; i < count; ++i)
    {
        joints[i].id = prefix + std::to_string(i);
        joints[i].type = BundleWriter::JOINT;
        if (dice.chance(50))
            randomTransform(dice, joints[i].transform);
        ids.push_back(joints[i].id);
        if (i == 0)
            continue;
        // One of the up to six joints just before this one: joint 10 gets a parent from 4 to 9,
        // and joint 1 can only get 0. A parent's index is therefore always lower than its child's,
        // which the assembly below depends on.
        unsigned int parent = i - 1 - dice.below(std::min(i, 6u));
        // Climbs until the parent's depth is at most 22, which puts the new joint at 23 or less.
        // The root has depth 0, so the climb ends.
        while (depths[parent] >= 23)
            parent = parents[parent];
        parents[i] = parent;
        depths[i] = depths[parent] + 1;
    }
    // Children before their parents take them: every child comes after its parent.
    for (unsigned int i = count - 1; i > 0; --i)
        joints[parents[i]].children.insert(joints[parents[i]].children.begin(), std::move(joints[i]));
    // An element of a vector is not moved implicitly on return; without the move the whole tree
    // would be copied.
    return std::move(joints[0]);
}

// A node skinned to a rig of those joints: all of them, or the root and some others, in order or shuffled, as
// one character's meshes name their rig. Now and then of a record's id: urls by prefix then take it, each with
// its rig, and records of its id meet it.
BNode rigSkinned(Dice& dice, const std::vector<std::string>& joints)
{
    BNode node;
    node.id = dice.chance(30) ? std::string(dice.pick(RECORD_IDS)) : "mesh" + std::to_string(dice.below(4));
    node.type = dice.chance(10) ? BundleWriter::JOINT : BundleWriter::PLAIN_NODE;
    node.model.mesh = RandomScenePair::MESH_ID;
    node.model.skinned = true;
    std::vector<std::string> named = joints;
    if (dice.chance(40))
    {
        // Holds the dice by reference, so copies of the predicate that the algorithm makes draw
        // from the same sequence. The range starts behind the first id, which keeps the root in
        // the skin and the list from becoming empty.
        const auto dropped = [&dice](const std::string&) { return dice.chance(50); };
        named.erase(std::remove_if(named.begin() + 1, named.end(), dropped), named.end());
    }
    if (dice.chance(30))
    {
        // A Fisher-Yates shuffle of everything but the root: at i = 5 the item changes places with
        // one of 1 to 5, perhaps itself. With one or two names left the loop does not run.
        for (size_t i = named.size() - 1; i > 1; --i)
            std::swap(named[i], named[1 + dice.below(static_cast<uint32_t>(i))]);
    }
    // One draw for the whole skin, as in skinModels, so that poses and joints stay equal in number
    // or there are no poses.
    const bool poses = dice.chance(50);
    for (const std::string& id : named)
    {
        node.model.skin.joints.push_back("#" + id);
        if (poses)
        {
            std::array<float, 16> pose = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            pose[13] = static_cast<float>(dice.below(3));
            node.model.skin.inverseBindPoses.push_back(pose);
        }
    }
    return node;
}

// The joint of a rig tree that a walk from its root meets at index (of count), depth first. A model hung in
// the rig before is passed over: one hung below a model of its own id would be a record that holds itself,
// which the reader rightly refuses.
BNode& rigJointAt(BNode& root, unsigned int index)
{
    // A stack in place of recursion; the last child pushed is the first taken, so siblings are met
    // from last to first. index must be below the number of joints, since nothing else ends the
    // loop. The reference holds until a list on the way to the joint changes.
    std::vector<BNode*> pending = {&root};
    for (;;)
    {
        BNode* node = pending.back();
        pending.pop_back();
        // Skipped before index is counted down, so models hung here earlier do not shift the
        // numbering, and 0 to count - 1 still reach exactly the joints of the rig.
        if (node->model.skinned)
            continue;
        if (index-- == 0)
            return *node;
        for (BNode& child : node->children)
            pending.push_back(&child);
    }
}

// Names a node that some bundle has, whole or by prefix: "ab" may become "ab*" or "a*". Bundles
// other than the main one need their path in front, as in "res/b1.gpb#a". The pair must have a
// bundle already, which is why generate calls this after making them.
std::string randomUrl(Dice& dice, const RandomScenePair& pair)
{
    const RandomScenePair::BundleFile& bundle = pair.bundles[dice.below(static_cast<uint32_t>(pair.bundles.size()))];
    std::vector<std::string> ids;
    forEachBundleNode(bundle, [&](const BNode& node) { ids.push_back(node.id); });
    if (ids.empty())
        return "";
    std::string id = dice.pick(ids);
    if (dice.chance(30))
        id = dice.chance(50) ? id + "*" : id.substr(0, 1) + "*";
    if (bundle.path != pair.mainPath)
        return bundle.path + "#" + id;
    // The main bundle by id alone (the scene's nodes, renamed ones too) or by its path.
    if (dice.chance(40))
        return bundle.path + "#" + id;
    // About 18 of 100 urls into the main bundle end here: the 60 that got past the path above,
    // times 0.3. These may name an id that only an entry has.
    if (dice.chance(30))
        return std::string(dice.pick(ENTRY_IDS)) + (dice.chance(30) ? "*" : "");
    return id;
}

// number is shared by all entries of the pair and goes up before the children are made, so the "n"
// tags are unique and run depth first, a parent before its children.
Entry randomEntry(Dice& dice, const RandomScenePair& pair, unsigned int depth, unsigned int& number)
{
    Entry entry;
    entry.id = dice.pick(ENTRY_IDS);
    if (dice.chance(55))
        entry.url = randomUrl(dice, pair);
    const unsigned int transforms = dice.below(3);
    for (unsigned int i = 0; i < transforms; ++i)
    {
        switch (dice.below(3))
        {
        case 0:
            // x is -2 to 2, y is 0 to 2 and z is 1; draws of 0 and 0 give "-2, 0, 1". The cast to
            // int is what lets x fall below zero.
            entry.transforms.push_back({"translate", std::to_string(static_cast<int>(dice.below(5)) - 2) + ", " +
                                                         std::to_string(dice.below(3)) + ", 1"});
            break;
        case 1:
            // 30 to 330 in steps of 30; adding 1 to the draw rules out a turn by nothing.
            entry.transforms.push_back({"rotate", "0, 0, 1, " + std::to_string(30 * (1 + dice.below(11)))});
            break;
        default:
            entry.transforms.push_back({"scale", dice.chance(50) ? "2, 2, 2" : "1, 0.5, 1"});
            break;
        }
    }
    // Every entry marks its nodes, so that a node an entry stood for is found again in the tree.
    entry.tags.push_back({"n", std::to_string(number++)});
    if (dice.chance(30))
        entry.tags.push_back({dice.pick(TAG_NAMES), dice.chance(50) ? "red" : "blue"});
    // Entries at depths 0 and 1 may have one or two children and those at depth 2 have none, so
    // there are at most three levels. At depth 2 the chance is not drawn at all.
    const unsigned int children = depth < 2 && dice.chance(35) ? 1 + dice.below(2) : 0;
    for (unsigned int i = 0; i < children; ++i)
        entry.children.push_back(randomEntry(dice, pair, depth + 1, number));
    return entry;
}

// Needs the entries in place, as half of the scene's animations aim at one of the top-level ones.
// The animations of the file come first, because those of the scene refer to them by id.
void randomAnimations(Dice& dice, RandomScenePair& pair)
{
    static const struct
    {
        const char* property;
        unsigned int components;
    } properties[] = {{"ANIMATE_TRANSLATE_X", 1}, {"ANIMATE_SCALE", 3}, {"ANIMATE_TRANSLATE", 3}};
    const unsigned int count = dice.below(3);
    for (unsigned int i = 0; i < count; ++i)
    {
        RandomScenePair::AnimationSpec spec;
        spec.id = i == 0 ? "slide" : "grow";
        const auto& property = dice.pick(properties);
        spec.property = property.property;
        const unsigned int keys = 2 + dice.below(3);
        for (unsigned int k = 0; k < keys; ++k)
        {
            spec.keyTimes.push_back(k * 250);
            // All components of a key get the same value, 1 for the first key and 2 for the
            // second, so a scale animation does not pass through zero.
            for (unsigned int v = 0; v < property.components; ++v)
                spec.keyValues.push_back(static_cast<float>(k + 1));
        }
        spec.frameCount = 30;
        const unsigned int clips = dice.below(4);
        for (unsigned int c = 0; c < clips; ++c)
        {
            const int begin = static_cast<int>(dice.below(20));
            // The end is at most 19 + 10 = 29, which stays below the frameCount of 30. A draw of 0
            // gives a clip that ends on the frame where it begins.
            spec.clips.push_back({"c" + std::to_string(c), {begin, begin + static_cast<int>(dice.below(11))}});
        }
        pair.animationFile.push_back(spec);
    }
    // Without an animation in the file there is nothing a scene animation could refer to, and pick
    // needs a list that is not empty.
    if (pair.animationFile.empty())
        return;
    const unsigned int made = dice.below(3);
    for (unsigned int i = 0; i < made; ++i)
    {
        RandomScenePair::SceneAnimation animation;
        animation.id = i == 0 ? "walk" : "run";
        animation.target = dice.chance(50) && !pair.entries.empty() ? dice.pick(pair.entries).id
                                                                    : dice.pick(RECORD_IDS);
        animation.animation = dice.pick(pair.animationFile).id;
        pair.sceneAnimations.push_back(animation);
    }
}

// %g gives up to six significant digits and no trailing zeros: 2.0 becomes "2" and 0.5 stays
// "0.5". The matrices in an outline are therefore rounded, while the small whole numbers used as
// key values come out exactly.
std::string floatText(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

// Children are written before the closing brace of their parent, so the nesting of the braces is
// the nesting of the entries. The url line and the tags block are left out when empty.
void entryText(const Entry& entry, std::string& text)
{
    text += "node " + entry.id + "\n{\n";
    if (!entry.url.empty())
        text += "url = " + entry.url + "\n";
    for (const auto& transform : entry.transforms)
        text += transform.first + " = " + transform.second + "\n";
    if (!entry.tags.empty())
    {
        text += "tags\n{\n";
        for (const auto& tag : entry.tags)
            text += tag.first + " = " + tag.second + "\n";
        text += "}\n";
    }
    for (const Entry& child : entry.children)
        entryText(child, text);
    text += "}\n";
}

// keyCount is taken from keyTimes, so keyValues has to hold that many times the number of
// components of the property, as randomAnimations fills it.
std::string animationText(const std::vector<RandomScenePair::AnimationSpec>& specs)
{
    std::string text;
    for (const RandomScenePair::AnimationSpec& spec : specs)
    {
        text += "animation " + spec.id + "\n{\nproperty = " + spec.property + "\nkeyCount = " +
                std::to_string(spec.keyTimes.size()) + "\nkeyTimes =";
        for (unsigned int time : spec.keyTimes)
            text += " " + std::to_string(time);
        text += "\nkeyValues =";
        for (float value : spec.keyValues)
            text += " " + floatText(value);
        text += "\ncurve = LINEAR\nframeCount = " + std::to_string(spec.frameCount) + "\n";
        for (const auto& clip : spec.clips)
            text += "clip " + clip.first + "\n{\nbegin = " + std::to_string(clip.second.first) +
                    "\nend = " + std::to_string(clip.second.second) + "\n}\n";
        text += "}\n";
    }
    return text;
}

// One line for each node, two spaces further in for each level, for example "  a joint model skin
// #b (poses)". The transform is printed just when it differs from the identity.
void nodeOutline(const BNode& node, const std::string& indent, std::string& text)
{
    text += indent + node.id + (node.type == BundleWriter::JOINT ? " joint" : "");
    if (!isIdentity(node.transform))
    {
        text += " [";
        for (int i = 0; i < 16; ++i)
            text += (i ? " " : "") + floatText(node.transform[i]);
        text += "]";
    }
    if (node.camera.type != BundleWriter::NO_CAMERA)
        text += " camera";
    if (!node.model.mesh.empty())
    {
        text += " model";
        if (node.model.skinned)
        {
            text += " skin";
            for (const std::string& joint : node.model.skin.joints)
                text += " " + joint;
            if (!node.model.skin.inverseBindPoses.empty())
                text += " (poses)";
        }
    }
    text += "\n";
    for (const BNode& child : node.children)
        nodeOutline(child, indent + "  ", text);
}

// An edit gets the list and a place in it, not the item, so that it can erase or replace the item.
// It returns false when it had nothing to change, and smaller then drops that copy.
template <class T>
using Edit = std::function<bool(std::vector<T>&, size_t)>;

// Calls edit on the list holding the index-th item of the trees (depth first) and the item's place in it;
// reached tells whether there were that many, the result whether edit changed anything.
template <class T>
bool editAt(std::vector<T>& list, size_t& index, const Edit<T>& edit, bool& reached)
{
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (index == 0)
        {
            reached = true;
            return edit(list, i);
        }
        // index is shared by the whole recursion and counts down over items passed. For the trees
        // a(b, c), d and index 2: a leaves 1, b leaves 0, and at c the edit is called with the
        // children of a and place 1.
        --index;
        const bool changed = editAt(list[i].children, index, edit, reached);
        // The walk has to stop here: index is still 0 after the edit, so going on would edit the
        // next item as well.
        if (reached)
            return changed;
    }
    return false;
}

// The same over every node list of the pair: each bundle's records, then its scene.
bool editNode(RandomScenePair& pair, size_t index, const Edit<BNode>& edit)
{
    // index carries on from one list into the next, so an index runs over all nodes of the pair,
    // in the order in which smaller adds up nodeCount.
    bool reached = false;
    for (RandomScenePair::BundleFile& bundle : pair.bundles)
    {
        for (std::vector<BNode>* list : {&bundle.records, &bundle.scene})
        {
            const bool changed = editAt(*list, index, edit, reached);
            if (reached)
                return changed;
        }
    }
    return false;
}

bool editEntry(RandomScenePair& pair, size_t index, const Edit<Entry>& edit)
{
    bool reached = false;
    return editAt(pair.entries, index, edit, reached);
}

// Takes an item out of its list, its children in its place; false when it has none.
template <class T>
bool liftChildren(std::vector<T>& list, size_t i)
{
    if (list[i].children.empty())
        return false;
    // The children are moved out first because the erase destroys the item that holds them. Put
    // back at the same place they keep their order: lifting a in a(b, c), d gives b, c, d.
    std::vector<T> children = std::move(list[i].children);
    list.erase(list.begin() + static_cast<long>(i));
    list.insert(list.begin() + static_cast<long>(i), children.begin(), children.end());
    return true;
}

// Takes the item with everything below it, and always counts as a change.
template <class T>
bool eraseAt(std::vector<T>& list, size_t i)
{
    list.erase(list.begin() + static_cast<long>(i));
    return true;
}

// Counts the items at every depth, which is the number of indexes that editAt can reach.
template <class T>
size_t countTree(const std::vector<T>& list)
{
    size_t count = list.size();
    for (const T& item : list)
        count += countTree(item.children);
    return count;
}

// The bundle path of a url ("" for the main scene by id).
std::string urlFile(const std::string& url)
{
    // "res/b1.gpb#a" gives "res/b1.gpb", while "a1" and "b*" have neither a dot nor a '#' and give
    // an empty string.
    const size_t hash = url.rfind('#');
    return url.find('.') == std::string::npos || hash == std::string::npos ? std::string() : url.substr(0, hash);
}

// Clears matching urls but keeps the entries, whose transforms, tags and children remain. Entries
// at every depth are looked at.
void dropUrls(std::vector<Entry>& entries, const std::function<bool(const std::string&)>& drop)
{
    for (Entry& entry : entries)
    {
        if (!entry.url.empty() && drop(entry.url))
            entry.url.clear();
        dropUrls(entry.children, drop);
    }
}

// Rigs of 50 to 200 joints in some bundles, with the models skinned to them: beside the rig, as a record or
// a node of the scene, or inside it (a weapon in a hand); now and then two rigs in one bundle whose models
// each hang in the other; and entries reading a rig's node. Drawn with a dice of their own, after the rest
// of the pair, which is as it would be without them.
void addRigs(uint32_t seed, RandomScenePair& pair)
{
    // Unsigned arithmetic wraps, so every seed gives a valid one here; 0 gives 40503. Draws added
    // to this function leave those of generate unchanged.
    Dice dice(seed * 2654435761u + 40503u);
    // Goes on with the "n" tags where randomEntry stopped: entries numbered 0 to N - 1 make N the
    // next one.
    unsigned int number = 0;
    forEachNode(pair.entries, [&number](const Entry&) { ++number; });
    for (RandomScenePair::BundleFile& bundle : pair.bundles)
    {
        if (!dice.chance(30))
            continue;
        const unsigned int rigs = dice.chance(20) ? 2 : 1;
        // The trees stay outside the bundle until all models are hung, since a model may go inside
        // either rig. The prefixes "j" and "k" keep the ids of two rigs in one bundle apart.
        std::vector<BNode> trees;
        std::vector<std::vector<std::string>> ids(rigs);
        for (unsigned int r = 0; r < rigs; ++r)
            trees.push_back(randomRig(dice, r == 0 ? "j" : "k", 50 + dice.below(151), ids[r]));
        for (unsigned int r = 0; r < rigs; ++r)
        {
            const unsigned int skins = 1 + dice.below(3);
            for (unsigned int k = 0; k < skins; ++k)
            {
                BNode skinned = rigSkinned(dice, ids[r]);
                // 0 and 1 hang the model inside its rig, 2 to 5 make it a record and 6 to 9 a node
                // of the scene. In a bundle without a scene 2 to 9 all make records, because a
                // scene list would not be written.
                const uint32_t place = dice.below(10);
                if (place < 2)
                    rigJointAt(trees[r], dice.below(static_cast<uint32_t>(ids[r].size()))).children.push_back(skinned);
                else if (place < 6 || !bundle.hasScene)
                    bundle.records.push_back(skinned);
                else
                    bundle.scene.push_back(skinned);
            }
        }
        // Each rig holds a model skinned to the other: a ring the file describes.
        if (rigs == 2 && dice.chance(50))
        {
            for (unsigned int r = 0; r < 2; ++r)
                rigJointAt(trees[r], dice.below(static_cast<uint32_t>(ids[r].size())))
                    .children.push_back(rigSkinned(dice, ids[1 - r]));
        }
        // Placed last because the trees are moved away here; what follows uses their ids alone.
        for (BNode& tree : trees)
            (bundle.hasScene && dice.chance(50) ? bundle.scene : bundle.records).push_back(std::move(tree));
        if (!dice.chance(60))
            continue;
        Entry entry;
        entry.id = dice.pick(ENTRY_IDS);
        std::string id = dice.pick(ids[dice.below(rigs)]);
        // A prefix takes some ten joints of a rig, each read with what it holds.
        if (dice.chance(30))
            id += "*";
        // In the main bundle the id alone will do half of the time, as in randomUrl; nodes of
        // other bundles need the path.
        entry.url = bundle.path == pair.mainPath && dice.chance(50) ? id : bundle.path + "#" + id;
        entry.tags.push_back({"n", std::to_string(number++)});
        pair.entries.push_back(entry);
    }
}

}

// The order of the steps matters: urls are drawn from the bundles, animation targets from the
// entries, and addRigs comes last so that the rest is drawn as if it did not exist. About one pair
// in five has no main bundle, and mainPath then stays empty.
RandomScenePair RandomScenePair::generate(uint32_t seed)
{
    Dice dice(seed);
    RandomScenePair pair;
    if (dice.chance(80))
    {
        pair.mainPath = "res/main.gpb";
        pair.bundles.push_back(randomBundle(dice, pair.mainPath, true));
    }
    // There is always at least one such bundle, so the list that randomUrl picks from is not empty
    // even without a main bundle.
    const unsigned int others = 1 + dice.below(2);
    for (unsigned int i = 0; i < others; ++i)
        pair.bundles.push_back(randomBundle(dice, "res/b" + std::to_string(i + 1) + ".gpb", false));
    const unsigned int entries = 1 + dice.below(6);
    unsigned int number = 0;
    for (unsigned int i = 0; i < entries; ++i)
        pair.entries.push_back(randomEntry(dice, pair, 0, number));
    randomAnimations(dice, pair);
    // The id is picked from the two lists without a check that the pair uses it, so it may name
    // nothing.
    if (dice.chance(30))
        pair.activeCamera = dice.chance(50) ? dice.pick(ENTRY_IDS) : dice.pick(RECORD_IDS);
    addRigs(seed, pair);
    return pair;
}

// Every bundle gets the one mesh that all models name, even when none of its nodes has a model.
// The scene is written by hasScene, so nodes in bundle.scene count for nothing without that flag.
std::string RandomScenePair::bundleBytes(const BundleFile& bundle)
{
    BundleWriter writer;
    writer.addMesh(MESH_ID, pointsMesh(3));
    for (const BNode& record : bundle.records)
        writer.addNode(record);
    if (bundle.hasScene)
    {
        const float ambient[3] = {0, 0, 0};
        writer.addScene(SCENE_ID, bundle.scene, bundle.activeCamera, ambient);
    }
    if (!bundle.animations.empty())
        writer.addAnimations(ANIMATIONS_ID, bundle.animations);
    return writer.bytes();
}

// Without a main bundle there is no path line, and the entries then reach nodes through urls that
// carry a path. Each scene animation refers into the animation file, as in
// "res/moves.animation#slide".
std::string RandomScenePair::sceneText() const
{
    std::string text = "scene random\n{\n";
    if (!mainPath.empty())
        text += "path = " + mainPath + "\n";
    if (!activeCamera.empty())
        text += "activeCamera = " + activeCamera + "\n";
    for (const Entry& entry : entries)
        entryText(entry, text);
    if (!sceneAnimations.empty())
    {
        text += "animations\n{\n";
        for (const SceneAnimation& animation : sceneAnimations)
            text += "animation " + animation.id + "\n{\nurl = " + ANIMATION_PATH + "#" + animation.animation +
                    "\ntarget = " + animation.target + "\n}\n";
        text += "}\n";
    }
    return text + "}\n";
}

// The animation file is written even if it holds no animation, and is then empty.
void RandomScenePair::write(const TempDir& folder) const
{
    for (const BundleFile& bundle : bundles)
        folder.write(bundle.path, bundleBytes(bundle));
    folder.write(ANIMATION_PATH, animationText(animationFile));
    folder.write(SCENE_PATH, sceneText());
}

// Returns every pair that is one edit away from this one; edits are not combined, so a caller that
// wants a smaller pair still has to call this again on a result. Indexes are taken from this pair
// and fit the copies, as each edit starts from an unchanged copy.
std::vector<RandomScenePair> RandomScenePair::smaller() const
{
    std::vector<RandomScenePair> pairs;
    // The copy is made before it is known whether the edit applies, so an edit that returns false
    // costs a copy too. The edit runs at once, which is why the lambdas below may hold loop
    // variables by reference.
    const auto tryEdit = [&](const std::function<bool(RandomScenePair&)>& edit) {
        RandomScenePair copy = *this;
        if (edit(copy))
            pairs.push_back(std::move(copy));
    };

    // Whole files and entries first, then single records and keys.
    for (size_t b = 0; b < bundles.size(); ++b)
    {
        tryEdit([b](RandomScenePair& pair) {
            // Copied, because the erase on the next line destroys the bundle that holds it.
            const std::string path = pair.bundles[b].path;
            pair.bundles.erase(pair.bundles.begin() + static_cast<long>(b));
            const bool main = path == pair.mainPath;
            if (main)
                pair.mainPath.clear();
            // Urls into the lost bundle are cleared so that none points at a file that is no
            // longer written. When it was the main one, urls by id alone go as well: losing
            // "res/main.gpb" clears both "res/main.gpb#a" and "a*".
            dropUrls(pair.entries, [&](const std::string& url) {
                const std::string file = urlFile(url);
                return file == path || (main && file.empty());
            });
            return true;
        });
    }
    const size_t entryCount = countTree(entries);
    for (const Edit<Entry>& edit : {Edit<Entry>(eraseAt<Entry>), Edit<Entry>(liftChildren<Entry>)})
    {
        for (size_t e = 0; e < entryCount; ++e)
            tryEdit([e, &edit](RandomScenePair& pair) { return editEntry(pair, e, edit); });
    }
    size_t nodeCount = 0;
    for (const BundleFile& bundle : bundles)
        nodeCount += countTree(bundle.records) + countTree(bundle.scene);
    const std::vector<Edit<BNode>> nodeEdits = {
        eraseAt<BNode>,
        liftChildren<BNode>,
        [](std::vector<BNode>& list, size_t i) {
            if (list[i].model.mesh.empty())
                return false;
            list[i].model = BundleWriter::Model();
            return true;
        },
        [](std::vector<BNode>& list, size_t i) {
            if (!list[i].model.skinned)
                return false;
            // The skin is emptied along with the flag, since partCount adds up the joints of a
            // skin whether or not the model is marked as skinned.
            list[i].model.skinned = false;
            list[i].model.skin = BundleWriter::Skin();
            return true;
        },
        [](std::vector<BNode>& list, size_t i) {
            if (list[i].model.skin.inverseBindPoses.empty())
                return false;
            list[i].model.skin.inverseBindPoses.clear();
            return true;
        },
        [](std::vector<BNode>& list, size_t i) {
            if (isIdentity(list[i].transform))
                return false;
            std::fill(list[i].transform, list[i].transform + 16, 0.0f);
            // Steps of 5 hit 0, 5, 10 and 15, the diagonal of the matrix. The result passes
            // isIdentity, so this edit does not apply to the same node again.
            for (int k = 0; k < 16; k += 5)
                list[i].transform[k] = 1.0f;
            return true;
        },
        [](std::vector<BNode>& list, size_t i) {
            if (list[i].type != BundleWriter::JOINT)
                return false;
            list[i].type = BundleWriter::PLAIN_NODE;
            return true;
        },
        [](std::vector<BNode>& list, size_t i) {
            if (list[i].camera.type == BundleWriter::NO_CAMERA)
                return false;
            list[i].camera = BundleWriter::Camera();
            return true;
        },
    };
    for (const Edit<BNode>& edit : nodeEdits)
    {
        for (size_t n = 0; n < nodeCount; ++n)
            tryEdit([n, &edit](RandomScenePair& pair) { return editNode(pair, n, edit); });
    }
    // Single joints of skins.
    for (size_t n = 0; n < nodeCount; ++n)
    {
        // Three places cover the skins made by skinModels. In the longer skin of a rig, erasing
        // one moves the next into reach, so calling smaller on the results gets to the others in
        // turn.
        for (size_t j = 0; j < 3; ++j)
        {
            tryEdit([n, j](RandomScenePair& pair) {
                return editNode(pair, n, [j](std::vector<BNode>& list, size_t i) {
                    BundleWriter::Skin& skin = list[i].model.skin;
                    // A skin keeps its last joint; the edit above that takes away the whole skin
                    // deals with that case.
                    if (!list[i].model.skinned || skin.joints.size() < 2 || j >= skin.joints.size())
                        return false;
                    skin.joints.erase(skin.joints.begin() + static_cast<long>(j));
                    // The pose at the same index goes too, or the remaining poses would belong to
                    // the wrong joints.
                    if (!skin.inverseBindPoses.empty())
                        skin.inverseBindPoses.erase(skin.inverseBindPoses.begin() + static_cast<long>(j));
                    return true;
                });
            });
        }
    }
    for (size_t b = 0; b < bundles.size(); ++b)
    {
        for (size_t a = 0; a < bundles[b].animations.size(); ++a)
        {
            tryEdit([b, a](RandomScenePair& pair) {
                std::vector<BundleWriter::Animation>& animations = pair.bundles[b].animations;
                animations.erase(animations.begin() + static_cast<long>(a));
                return true;
            });
            for (size_t c = 0; c < bundles[b].animations[a].channels.size(); ++c)
            {
                tryEdit([b, a, c](RandomScenePair& pair) {
                    auto& channels = pair.bundles[b].animations[a].channels;
                    // An animation is not left without channels; removing it whole is an edit of
                    // its own, just above.
                    if (channels.size() < 2)
                        return false;
                    channels.erase(channels.begin() + static_cast<long>(c));
                    return true;
                });
            }
        }
    }
    // Single keys of the entries.
    for (size_t e = 0; e < entryCount; ++e)
    {
        tryEdit([e](RandomScenePair& pair) {
            return editEntry(pair, e, [](std::vector<Entry>& list, size_t i) {
                if (list[i].url.empty())
                    return false;
                list[i].url.clear();
                return true;
            });
        });
        // randomEntry makes at most two transforms and two tags, so four places reach all of them,
        // and places past the end return false. The "n" tag can go like any other.
        for (size_t k = 0; k < 4; ++k)
        {
            tryEdit([e, k](RandomScenePair& pair) {
                return editEntry(pair, e, [k](std::vector<Entry>& list, size_t i) {
                    if (k >= list[i].transforms.size())
                        return false;
                    list[i].transforms.erase(list[i].transforms.begin() + static_cast<long>(k));
                    return true;
                });
            });
            tryEdit([e, k](RandomScenePair& pair) {
                return editEntry(pair, e, [k](std::vector<Entry>& list, size_t i) {
                    if (k >= list[i].tags.size())
                        return false;
                    list[i].tags.erase(list[i].tags.begin() + static_cast<long>(k));
                    return true;
                });
            });
        }
    }
    tryEdit([](RandomScenePair& pair) {
        // Read before the clearing, so that a pair without an active camera gives no copy
        // identical to itself.
        const bool had = !pair.activeCamera.empty();
        pair.activeCamera.clear();
        return had;
    });
    for (size_t b = 0; b < bundles.size(); ++b)
    {
        tryEdit([b](RandomScenePair& pair) {
            const bool had = !pair.bundles[b].activeCamera.empty();
            pair.bundles[b].activeCamera.clear();
            return had;
        });
    }
    for (size_t a = 0; a < sceneAnimations.size(); ++a)
    {
        tryEdit([a](RandomScenePair& pair) {
            pair.sceneAnimations.erase(pair.sceneAnimations.begin() + static_cast<long>(a));
            return true;
        });
    }
    for (size_t a = 0; a < animationFile.size(); ++a)
    {
        tryEdit([a](RandomScenePair& pair) {
            // Copied before the erase, because the scene animations that play this one are then
            // found by it and removed too; they would otherwise refer to an id that the file no
            // longer has.
            const std::string id = pair.animationFile[a].id;
            pair.animationFile.erase(pair.animationFile.begin() + static_cast<long>(a));
            pair.sceneAnimations.erase(std::remove_if(pair.sceneAnimations.begin(), pair.sceneAnimations.end(),
                                                      [&id](const SceneAnimation& s) { return s.animation == id; }),
                                       pair.sceneAnimations.end());
            return true;
        });
        for (size_t c = 0; c < animationFile[a].clips.size(); ++c)
        {
            tryEdit([a, c](RandomScenePair& pair) {
                auto& clips = pair.animationFile[a].clips;
                clips.erase(clips.begin() + static_cast<long>(c));
                return true;
            });
        }
    }
    return pairs;
}

// Counts bundles, nodes and entries at every depth, animations of all three kinds and joints named
// by skins. Transforms, tags, urls, cameras, poses, channels and clips do not count, so a result
// of smaller can have the same count as the pair it came from.
size_t RandomScenePair::partCount() const
{
    size_t count = bundles.size() + countTree(entries) + sceneAnimations.size() + animationFile.size();
    for (const BundleFile& bundle : bundles)
    {
        count += countTree(bundle.records) + countTree(bundle.scene) + bundle.animations.size();
        forEachBundleNode(bundle, [&count](const BNode& node) { count += node.model.skin.joints.size(); });
    }
    return count;
}

// Shows the bundles as indented trees, followed by the scene file as write would store it. The
// animation file is added only if it holds something.
std::string RandomScenePair::outline() const
{
    std::string text;
    for (const BundleFile& bundle : bundles)
    {
        text += bundle.path + (bundle.activeCamera.empty() ? "" : " (active camera " + bundle.activeCamera + ")") +
                ":\n";
        for (const BNode& record : bundle.records)
            nodeOutline(record, "  ", text);
        if (bundle.hasScene)
        {
            text += "  scene " + std::string(SCENE_ID) + ":\n";
            for (const BNode& node : bundle.scene)
                nodeOutline(node, "    ", text);
        }
        for (const BundleWriter::Animation& animation : bundle.animations)
        {
            text += "  animation " + animation.id + ":";
            for (const BundleWriter::AnimationChannel& channel : animation.channels)
                text += " " + channel.target + "/" + std::to_string(channel.attribute) + " (" +
                        std::to_string(channel.keyTimes.size()) + " keys)";
            text += "\n";
        }
    }
    text += std::string(SCENE_PATH) + ":\n" + sceneText();
    if (!animationFile.empty())
        text += std::string(ANIMATION_PATH) + ":\n" + animationText(animationFile);
    return text;
}

// The path has one index for each level: {1, 0} is the first child of the second entry. An empty
// path or an index out of range gives null. The pointer holds until a list of entries along the
// path changes.
RandomScenePair::Entry* RandomScenePair::entryAt(const std::vector<size_t>& path)
{
    std::vector<Entry>* list = &entries;
    Entry* entry = nullptr;
    for (size_t index : path)
    {
        if (index >= list->size())
            return nullptr;
        entry = &(*list)[index];
        list = &entry->children;
    }
    return entry;
}

// The set makes the names distinct and sorted, whatever the order of the entries.
std::vector<std::string> RandomScenePair::tagNames() const
{
    std::set<std::string> names;
    forEachNode(entries, [&names](const Entry& entry) {
        for (const auto& tag : entry.tags)
            names.insert(tag.first);
    });
    return std::vector<std::string>(names.begin(), names.end());
}

// Ids from the bundles and from the scene's animations block, distinct and sorted. Those of the
// animation file itself are left out.
std::vector<std::string> RandomScenePair::animationIds() const
{
    std::set<std::string> ids;
    for (const BundleFile& bundle : bundles)
    {
        for (const BundleWriter::Animation& animation : bundle.animations)
            ids.insert(animation.id);
    }
    for (const SceneAnimation& animation : sceneAnimations)
        ids.insert(animation.id);
    return std::vector<std::string>(ids.begin(), ids.end());
}

}
}
