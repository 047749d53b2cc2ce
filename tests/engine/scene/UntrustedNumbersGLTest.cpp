/*
 * Runs a table of calls, each with one number the scene must refuse, and checks both the outcome
 * and the exact error text. A row's function makes the call and returns true if nothing came of
 * it; the loop at the end then compares the errors logged during that row with the row's own list.
 * Some rows pass the number through a file's text and others straight from C++, so both ways in
 * are covered. The particle rows share one emitter, which the first of them to run creates and the
 * fixture releases after the test.
 */
#include "scene/HeightField.h"
#include "scene/Node.h"
#include "scene/ParticleEmitter.h"
#include "scene/Terrain.h"
#include "scene/TerrainPatch.h"

#include "LogCapture.h"
#include "PropertiesText.h"
#include "TerrainAccess.h"
#include "TerrainFixture.h"

#include <functional>
#include <limits>
#include <string>
#include <vector>

// Numbers from files and callers that the scene cannot use, one table: animation key times
// below 0, a particle frame of no finite length, a terrain size, scale or layer repeat that is
// not finite. Each is refused with an error naming the value; nothing is made of it.

using namespace gameplay;
using gameplay::test::LogCapture;

namespace
{

class UntrustedNumbersTest : public gameplay::test::TerrainFixture
{
protected:
    void TearDown() override
    {
        // Both pointers stay null if no particle row ran, so each is tested before its release.
        if (emitter)
            emitter->release();
        if (node)
            node->release();
    }

    // An emitter of 10 living particles on a node, started.
    ParticleEmitter* livingEmitter()
    {
        // 64 bytes: 4 by 4 pixels of four bytes each, all 255.
        const std::vector<unsigned char> white(4 * 4 * 4, 255);
        const std::string sheet = pathOf("sheet.png");
        PngWriter::write(sheet.c_str(), 4, 4, white.data());
        // Overwrites both members without releasing what they held, so call this only while
        // emitter is null, as the rows do by testing it first.
        emitter = ParticleEmitter::create(sheet.c_str(), ParticleEmitter::BLEND_TRANSPARENT, 10);
        node = Node::create("fire");
        node->setParticleEmitter(emitter);
        emitter->start();
        // Fills the emitter to the 10 it was created for, so that particle 0 exists when a row
        // reads its energy.
        emitter->emitOnce(10);
        return emitter;
    }

    LogCapture log;
    ParticleEmitter* emitter = nullptr;
    Node* node = nullptr;
};

}

TEST_F(UntrustedNumbersTest, NumbersThatCannotBeUsedAreRefusedByName)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The terrain size errors end with this path.
    const std::string definition = pathOf("test.terrain");
    struct Case
    {
        const char* what;
        // Runs the case; true when nothing was made of the number.
        std::function<bool()> run;
        // The full list in order: one error too many fails the row just as a missing one does.
        std::vector<std::string> errors;
    } cases[] = {
        {"key times below 0 from a file",
         [&] {
             Node* target = Node::create("target");
             auto file = test::parseProperties("animation turn\n{\nproperty = ANIMATE_TRANSLATE_X\nkeyCount = 2\n"
                                               "keyTimes = -200 -100\nkeyValues = 0 1\ncurve = LINEAR\n}\n");
             // Both keys are negative, yet one error is expected, naming -200: the first bad key
             // ends the attempt.
             const bool refused = !target->createAnimation("turn", file->getNextNamespace());
             target->release();
             return refused;
         },
         {"createAnimation -- Key time '-200' of animation 'turn' is negative; key times count milliseconds from "
          "0."}},
        {"a key time below 0 after one at 0",
         [&] {
             Node* target = Node::create("target");
             // The first key is valid here, so a check of the first key alone would let -5
             // through.
             auto file = test::parseProperties("animation turn\n{\nproperty = ANIMATE_TRANSLATE_X\nkeyCount = 3\n"
                                               "keyTimes = 0 -5 100\nkeyValues = 0 1 2\ncurve = LINEAR\n}\n");
             const bool refused = !target->createAnimation("turn", file->getNextNamespace());
             target->release();
             return refused;
         },
         {"createAnimation -- Key time '-5' of animation 'turn' is negative; key times count milliseconds from 0."}},
        {"a particle frame of no length",
         [&] {
             ParticleEmitter* fire = emitter ? emitter : livingEmitter();
             // The count alone would not show that the particles had aged, so the energy of one is
             // compared too.
             const std::vector<long> before = {static_cast<long>(fire->getParticlesCount()),
                                               fire->getParticles()[0].energy};
             fire->update(nan);
             return before == std::vector<long>{static_cast<long>(fire->getParticlesCount()),
                                                fire->getParticles()[0].energy};
         },
         {"update -- Elapsed time nan is not a finite number; the frame is ignored."}},
        {"an endless particle frame",
         [&] {
             ParticleEmitter* fire = emitter ? emitter : livingEmitter();
             // A frame that took endless time as real would outlast every particle, and the count
             // would drop from 10.
             const unsigned int count = fire->getParticlesCount();
             fire->update(inf);
             return fire->getParticlesCount() == count;
         },
         {"update -- Elapsed time inf is not a finite number; the frame is ignored."}},
        {"an endless terrain size",
         [&] { return !load("terrain\n{\nheightmap = heights.png\nsize = inf, 10, 100\n}\n"); },
         {"create -- Terrain 'size' (inf, 10, 100) must be finite in terrain definition: " + definition}},
        {"a terrain size too large for a float",
         [&] { return !load("terrain\n{\nheightmap = heights.png\nsize = 100, 1e39, 100\n}\n"); },
         {"create -- Terrain 'size' (100, inf, 100) must be finite in terrain definition: " + definition}},
        {"a terrain scale that is no number",
         [&] { return !keep(Terrain::create(field(4, 4), Vector3(1, nan, 1))); },
         {"create -- Terrain scale (1, nan, 1) must be finite."}},
        {"a layer repeat that is no number, from a file",
         [&] {
             // Unlike a bad size, a bad repeat costs only the layer: the terrain must still load,
             // with patch 0 left without layers.
             Terrain* terrain = load("terrain\n{\nheightmap = heights.png\nlayer\n{\ntexture\n{\npath = red.png\n"
                                     "repeat = nan, 4\n}\n}\n}\n");
             return terrain && TerrainPatchAccess::layers(terrain->getPatch(0)).empty();
         },
         {"addLayer -- Terrain layer repeat (nan, 4) of '" + pathOf("red.png") + "' must be finite."}},
        {"an endless layer repeat",
         [&] {
             Terrain* terrain = keep(Terrain::create(field(4, 4)));
             return !terrain->addLayer(0, pathOf("red.png").c_str(), Vector2(1, -inf)) &&
                    TerrainPatchAccess::layers(terrain->getPatch(0)).empty();
         },
         {"addLayer -- Terrain layer repeat (1, -inf) of '" + pathOf("red.png") + "' must be finite."}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Drops what earlier rows logged. Anything livingEmitter() logs comes after this and
        // counts against the row that called it.
        log.clear();
        // EXPECT rather than ASSERT, so a failing row still has its errors compared and the later
        // rows still run.
        EXPECT_TRUE(c.run());
        EXPECT_EQ(log.errors(), c.errors);
    }
}
