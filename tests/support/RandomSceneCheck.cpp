/*
 * Checks the engine's scene loading against the walked load, which serves as the reference, and
 * collects what differs as faults. loadable() first trims a pair until the reference accepts it or
 * no further cut is possible. check() then writes the pair out, reports the reference tree,
 * compares two engine loads with it and with each other, and ends with a file that must fail to
 * load. Both keep a LogCapture while they run, so a caller must not hold one of its own.
 */
#include "RandomSceneCheck.h"

#include "LogCapture.h"
#include "SceneIds.h"
#include "SceneTreeReport.h"
#include "TempDir.h"
#include "WalkedSceneLoad.h"

#include "scene/Scene.h"

#include <algorithm>
#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace gameplay
{
namespace test
{

namespace
{

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : "; ") + line;
    return text;
}

// The seed a SeedNote names, for the sanitizers' last words.
uint32_t notedSeed = 0;

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's death callback takes no arguments, so the seed has to come from a global.
void noteSeed()
{
    std::fprintf(stderr, "The fault above came from the random scene pair of seed %u.\n", notedSeed);
}
#endif

}

const char* const RandomSceneCheck::TOO_BIG = "skipped (too big for the reference)";

RandomScenePair RandomSceneCheck::loadable(RandomScenePair pair, bool* tooBig)
{
    LogCapture quiet;
    if (tooBig)
        *tooBig = false;
    // Each refusal takes one part out, and costs a load up to it: the loads share the budget of one.
    uint64_t budget = WalkedSceneLoad::NODE_BUDGET;
    // Each round that goes on has removed an animation, a url or an entry, so the pair shrinks and
    // the loop ends.
    for (;;)
    {
        TempDir folder;
        pair.write(folder);
        WalkedSceneLoad walked(pair, budget);
        if (walked.scene())
            return pair;
        const WalkedSceneLoad::Rejection& rejection = walked.rejection();
        if (rejection.tooBig)
        {
            if (tooBig)
                *tooBig = true;
            return pair;
        }
        // The min keeps the unsigned budget from wrapping: with 100 left and 130 visited it
        // becomes 0.
        budget -= std::min(budget, walked.visited());
        if (rejection.animation >= 0)
        {
            pair.sceneAnimations.erase(pair.sceneAnimations.begin() + rejection.animation);
            continue;
        }
        RandomScenePair::Entry* entry = pair.entryAt(rejection.entry);
        if (!entry)
            return pair;
        // The url is tried first and the entry keeps its place and children. Only if the same
        // entry is refused again, now without a url, is it taken out whole.
        if (!entry->url.empty())
        {
            entry->url.clear();
            continue;
        }
        // A node of its own that cannot go below its parent: the entry goes.
        std::vector<size_t> parentPath = rejection.entry;
        // The path holds one child index per level, so dropping the last gives the parent: {2, 0,
        // 1} becomes {2, 0}. When no parent is found, the entry is erased from the pair's
        // top-level list.
        parentPath.pop_back();
        RandomScenePair::Entry* parent = pair.entryAt(parentPath);
        std::vector<RandomScenePair::Entry>& list = parent ? parent->children : pair.entries;
        list.erase(list.begin() + static_cast<long>(rejection.entry.back()));
    }
    // A main scene that does not load is left for the check to report.
    return pair;
}

RandomScenePair RandomSceneCheck::loadable(uint32_t seed, bool* tooBig)
{
    return loadable(RandomScenePair::generate(seed), tooBig);
}

bool RandomSceneCheck::tooBig(const std::vector<Fault>& faults)
{
    return faults.size() == 1 && faults.front().kind == TOO_BIG;
}

std::vector<RandomSceneCheck::Fault> RandomSceneCheck::check(const RandomScenePair& pair, std::string* trees)
{
    std::vector<Fault> faults;
    TempDir folder;
    pair.write(folder);
    LogCapture log;
    const std::vector<std::string> tagNames = pair.tagNames();
    const std::vector<std::string> animationIds = pair.animationIds();

    SceneTreeReport walkedReport;
    {
        WalkedSceneLoad walked(pair);
        // Returned alone, before anything else is recorded, because tooBig() looks for exactly one
        // fault of this kind.
        if (walked.rejection().tooBig)
            return {{TOO_BIG, walked.rejection().reason}};
        if (!walked.scene())
        {
            faults.push_back({"refused", "the walked load refuses the pair: " + walked.rejection().reason + " (" +
                                             joined(log.errors()) + ")"});
            return faults;
        }
        walkedReport = reportSceneTree(walked.scene(), tagNames, animationIds);
        if (trees)
            *trees = "walked load:\n" + walkedReport.text;
        for (const std::string& fault : walkedReport.faults)
            faults.push_back({"walked tree", fault});
        for (const std::string& lost : walked.lostNodes())
            faults.push_back({"lost node", lost});
    }
    // Drops what the walked load logged, so that the errors and warnings gathered after the loop
    // come from the engine's loads alone.
    log.clear();

    std::string firstText;
    // The first load is held against the walked tree, the second only against the first. A fault
    // in the second therefore points to something that carried over between loads, not to a wrong
    // tree repeated.
    for (int load = 0; load < 2; ++load)
    {
        Scene* scene = Scene::load(RandomScenePair::SCENE_PATH);
        if (!scene)
        {
            faults.push_back({"load failed", "the load fails: " + joined(log.errors())});
            return faults;
        }
        const SceneTreeReport report = reportSceneTree(scene, tagNames, animationIds);
        if (load == 0)
        {
            for (const std::string& fault : report.faults)
                faults.push_back({"tree", fault});
            for (const std::string& fault : indexFaults(scene))
                faults.push_back({"index", fault});
            if (report.text != walkedReport.text)
                faults.push_back({"not walked", "the load differs from the walked load at " +
                                                    firstDifference(walkedReport.text, report.text)});
            firstText = report.text;
            if (trees)
                *trees += "load:\n" + report.text;
        }
        else if (report.text != firstText)
        {
            faults.push_back({"not again", "a second load differs from the first at " +
                                               firstDifference(firstText, report.text)});
        }
        // As a game lets go of a level: whatever the file's skins hold of each other, the load's nodes go.
        const std::vector<std::string> left = releaseScene(scene);
        // Names still left after the release stand for nodes something else keeps alive; the count
        // and the first name go into the fault.
        if (!left.empty())
            faults.push_back({"kept after release", std::to_string(left.size()) +
                                                        " nodes the load made outlive its scene, the first '" +
                                                        left.front() + "'"});
    }
    for (const std::string& error : log.errors())
        faults.push_back({"logged", "the load logs an error: " + error});
    for (const std::string& warning : log.warnings())
        faults.push_back({"logged", "the load logs a warning: " + warning});

    // The same file with a last entry that fails: the load lets go of everything it built (the sanitizers
    // see what it does not), and says why.
    std::string failing = pair.sceneText();
    // The last closing brace ends the scene's namespace, so inserting before it makes this the
    // scene's last entry, reached after the others have been read.
    failing.insert(failing.rfind('}'), "node zz\n{\nurl = res/missing.gpb#x\n}\n");
    folder.write("fails.scene", failing);
    log.clear();
    if (Scene* scene = Scene::load("fails.scene"))
    {
        faults.push_back({"failing load", "a load whose last entry fails gives a scene"});
        releaseModels(scene);
        scene->release();
    }
    const std::vector<std::string> expected = {
        "applyNodeUrls -- Failed to load GPB file 'res/missing.gpb' for node stitching."};
    // Compares the whole list, so an extra error counts as a fault just as a missing or
    // differently worded one does.
    if (log.errors() != expected)
        faults.push_back({"failing load", "a load whose last entry fails logs: " + joined(log.errors())});
    return faults;
}

RandomSceneCheck::SeedNote::SeedNote(uint32_t seed)
{
    // Notes must not overlap: a second one replaces the seed, and its end removes the callback for
    // the first as well.
    notedSeed = seed;
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(noteSeed);
#endif
}

RandomSceneCheck::SeedNote::~SeedNote()
{
#if defined(__SANITIZE_ADDRESS__)
    // Without this, a later fault outside the note's life would be blamed on this seed.
    __sanitizer_set_death_callback(nullptr);
#endif
}

}
}
