/*
 * Exercises the particle emitter through its public interface and compares counts, particle
 * fields, texture coordinates, GL state and logged messages with values worked out by hand. The
 * fixture writes a white sprite sheet and builds a scene with a camera and one node. Most tests
 * then take an emitter from plain() or load(), attach it to a node, emit by emitOnce() or by
 * start() and update(), and read the particle array back. Attaching comes before emitting, because
 * an emitter without a node produces nothing. Time is passed in milliseconds, and updates shorter
 * than 8 ms are gathered until they add up to a step, which explains many of the step lengths
 * below. An EmitterPtr holds one reference and a node holds another, so an emitter outlives
 * whichever lets go first.
 */
#include "core/FileSystem.h"
#include "graphics/MeshBatch.h"
#include "graphics/PngWriter.h"
#include "graphics/RenderState.h"
#include "graphics/SpriteBatch.h"
#include "graphics/Texture.h"
#include "scene/Camera.h"
#include "scene/Node.h"
#include "scene/ParticleEmitter.h"
#include "scene/Scene.h"

#include "DrawingFixture.h"
#include "GLDrawRecorder.h"
#include "LogCapture.h"
#include "MathExpect.h"
#include "SceneEye.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Particle emitters on the CPU side: files, emission, ageing, frames and the
// faults the emitter guards against. Drawing to pixels is ParticleDrawTest's.

using gameplay::Camera;
using gameplay::Node;
using gameplay::ParticleEmitter;
using gameplay::Rectangle;
using gameplay::RenderState;
using gameplay::Scene;
using gameplay::Texture;
using gameplay::Vector3;
using gameplay::Vector4;
using gameplay::test::DrawCall;
using gameplay::test::DrawRecorder;
using gameplay::test::expectVector;
using gameplay::test::LogCapture;
using Strings = std::vector<std::string>;
using Particle = ParticleEmitter::Particle;

namespace
{

// Deleter for unique_ptr that gives back one reference instead of destroying the object. An
// emitter still attached to a node therefore survives the end of its EmitterPtr, and the node's
// reference keeps it alive.
struct Release
{
    void operator()(gameplay::Ref* ref) const
    {
        // A unique_ptr does not call its deleter for null, so this check matters only when the
        // functor is called directly.
        if (ref)
            ref->release();
    }
};
using EmitterPtr = std::unique_ptr<ParticleEmitter, Release>;

// One random value as the emitter draws it.
float nextRandom()
{
    // The product is formed in double and then narrowed to float. Each call consumes exactly one
    // std::rand() value, so the order of calls decides which value a field receives.
    return static_cast<float>(std::rand() * 4.656613e-10);
}

// Compares channel by channel within 1e-5, since colours are built by float arithmetic. The label
// in what tells apart several colours checked in one test.
void expectColor(const Vector4& expected, const Vector4& actual, const std::string& what = "")
{
    EXPECT_NEAR(expected.x, actual.x, 1e-5f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-5f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-5f) << what;
    EXPECT_NEAR(expected.w, actual.w, 1e-5f) << what;
}

// Copies one frame's four floats in the order left u, top v, right u, bottom v. Frame 3 starts at
// float 12. The top of the picture is v = 1, so a frame covering the whole texture reads {0, 1, 1,
// 0}. The frame number is not checked here and must be below the emitter's frame count.
std::vector<float> frameCoords(const ParticleEmitter& emitter, unsigned int frame)
{
    const float* uv = emitter.getSpriteTexCoords() + 4 * frame;
    return {uv[0], uv[1], uv[2], uv[3]};
}

// A scene with a camera looking down -z from (0, 0, 10) and a node "fire" for emitters;
// the sprite sheet is a 128 x 64 PNG in the test's own folder.
class ParticleEmitterTest : public gameplay::test::DrawingFixture
{
protected:
    // A skip or fatal failure inside the base SetUp() returns only from that function, so it has
    // to be asked about here before anything is created. The scene then stays null, which
    // TearDown() allows for.
    void SetUp() override
    {
        DrawingFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Written under the bare name that particleFile() puts into its text, so the two names
        // have to stay the same.
        sheet = png("sheet.png", 128, 64);

        scene = Scene::create("particles");
        gameplay::test::addEye(scene, 60.0f, 0.5f, 100.0f, Vector3(0.0f, 0.0f, 10.0f), 0.0f);
        // Borrowed from the scene: the fixture never releases the node itself, and it must not be
        // used once the scene is gone.
        node = scene->addNode("fire");
    }

    // GoogleTest runs this even after a skipped or failed SetUp(), hence the null check. A test's
    // local EmitterPtrs are gone by now, so an emitter still on the node is held by the node alone
    // and goes with it.
    void TearDown() override
    {
        if (scene)
            scene->release();
    }

    // A white, opaque PNG of that size in the test's folder; its full path.
    std::string png(const std::string& name, int width, int height)
    {
        // The cast comes first so that the whole product is computed in size_t. The sheet of 128 x
        // 64 pixels needs 32768 bytes, four channels of 255 for each pixel.
        const std::vector<unsigned char> white(static_cast<size_t>(width) * height * 4, 255);
        const std::string path = files.path() + name;
        EXPECT_TRUE(gameplay::PngWriter::write(path.c_str(), width, height, white.data()));
        return path;
    }

    // A particle file over the sheet with the sprite's and the particle's own keys.
    std::string particleFile(const std::string& spriteKeys, const std::string& particleKeys = "")
    {
        // Both arguments are pasted in as they are, so several keys need newlines between them.
        // Each call overwrites the same fire.particle, so an emitter has to be created from it
        // before the next call.
        return files.write("fire.particle", "particle fire\n{\n    sprite\n    {\n        path = sheet.png\n" +
                                                spriteKeys + "\n    }\n" + particleKeys + "\n}\n");
    }

    // Writes the file and creates the emitter in one go. The result is null when creation fails,
    // so callers assert on it before use.
    EmitterPtr load(const std::string& spriteKeys, const std::string& particleKeys = "")
    {
        return EmitterPtr(ParticleEmitter::create(particleFile(spriteKeys, particleKeys).c_str()));
    }

    // An emitter on the sheet whose particles are born at the node at rest, in white, living 1 s.
    EmitterPtr plain(unsigned int particleCountMax = 100)
    {
        // Variances are set to zero so that births are predictable. The lifetime of 1000 ms and
        // the size of 1 are not set here but are the emitter's own defaults, and many expected
        // numbers below depend on them.
        EmitterPtr emitter(ParticleEmitter::create(sheet.c_str(), ParticleEmitter::BLEND_TRANSPARENT,
                                                   particleCountMax));
        if (emitter)
        {
            emitter->setVelocity(Vector3::zero(), Vector3::zero());
            emitter->setColor(Vector4::one(), Vector4::zero(), Vector4::one(), Vector4::zero());
        }
        return emitter;
    }

    // Steps as updates of the given lengths.
    static void run(ParticleEmitter& emitter, const std::vector<float>& steps)
    {
        // Each length goes in as an update of its own. Adding them up would change results,
        // because an unlooped animation moves by at most one frame per step.
        for (float step : steps)
            emitter.update(step);
    }

    // Full path of the sheet, for creating emitters directly from the picture.
    std::string sheet;
    // The fixture's own reference, given back in TearDown().
    Scene* scene = nullptr;
    Node* node = nullptr;
};

// ---- File and setup -------------------------------------------------------

TEST_F(ParticleEmitterTest, FileWithoutCountOrRateGives100ParticlesAt10PerSecond)
{
    // An absent key and an explicit zero must lead to the same defaults, so both spellings go
    // through the same checks.
    for (const char* keys : {"", "particleCountMax = 0\nemissionRate = 0"})
    {
        EmitterPtr emitter = load("", keys);
        ASSERT_NE(emitter, nullptr) << keys;
        EXPECT_EQ(emitter->getParticleCountMax(), 100u) << keys;
        EXPECT_EQ(emitter->getEmissionRate(), 10u) << keys;
        EXPECT_EQ(emitter->getTextureBlending(), ParticleEmitter::BLEND_TRANSPARENT);

        // 100 ms between emissions: 99 ms emit nothing, 8 more emit one.
        emitter->setEnergy(10000, 10000);
        // Without a node the emitter would stay empty however long it is updated, and the counts
        // below would say nothing about the rate.
        node->setParticleEmitter(emitter.get());
        emitter->start();
        emitter->update(99.0f);
        EXPECT_EQ(emitter->getParticlesCount(), 0u) << keys;
        // One more millisecond would complete the 100 ms interval, but an update that short is
        // only gathered. With 8 ms a step really runs: 99 + 8 = 107 ms, which is one emission with
        // 7 ms left over.
        emitter->update(8.0f);
        EXPECT_EQ(emitter->getParticlesCount(), 1u) << keys;
        // Drops the node's reference, so the next round starts from a bare node and this emitter
        // ends with its EmitterPtr.
        node->setParticleEmitter(nullptr);
    }
}

// Gives the keys values that differ from one another where possible, so that a key read into the
// wrong setting shows up as a wrong number.
TEST_F(ParticleEmitterTest, EveryKeyOfTheFileReachesTheEmitter)
{
    // 64 x 16 pixels hold exactly four frames of 16 x 16 in one row, matching frameCount = 4 in
    // the file.
    png("strip.png", 64, 16);
    const std::string file = files.write("all.particle", R"(
particle all
{
    sprite
    {
        path = strip.png
        blending = ADDITIVE
        width = 16
        height = 16
        animated = true
        looped = true
        frameCount = 4
        frameRandomOffset = 3
        frameDuration = 125.75
    }
    particleCountMax = 40
    emissionRate = 25
    ellipsoid = true
    sizeStartMin = 0.5
    sizeStartMax = 1.5
    sizeEndMin = 2
    sizeEndMax = 3
    energyMin = 700
    energyMax = 900
    colorStart = 1, 0.5, 0.25, 1
    colorStartVar = 0.1, 0.1, 0.1, 0
    colorEnd = 0, 0, 0, 0
    colorEndVar = 0, 0.2, 0, 0
    position = 1, 2, 3
    positionVar = 0.5, 0.5, 0.5
    velocity = 0, 4, 0
    velocityVar = 1, 0, 1
    acceleration = 0, -9.8, 0
    accelerationVar = 0, 1, 0
    rotationPerParticleSpeedMin = -1
    rotationPerParticleSpeedMax = 1
    rotationSpeedMin = 2
    rotationSpeedMax = 3
    rotationAxis = 0, 1, 0
    rotationAxisVar = 0.1, 0, 0.1
    orbitPosition = true
    orbitVelocity = false
    orbitAcceleration = true
}
)");
    LogCapture log;
    EmitterPtr emitter(ParticleEmitter::create(file.c_str()));
    ASSERT_NE(emitter, nullptr) << log.text();
    // The whole log has to be empty, not just the errors: a key that is merely warned about would
    // fail here as well.
    EXPECT_EQ(log.text(), "");

    EXPECT_EQ(emitter->getTextureBlending(), ParticleEmitter::BLEND_ADDITIVE);
    EXPECT_EQ(emitter->getTexture()->getWidth(), 64u);
    EXPECT_EQ(emitter->getSpriteFrameCount(), 4u);
    EXPECT_EQ(emitter->getSpriteWidth(), 16);
    EXPECT_EQ(emitter->getSpriteHeight(), 16);
    // The last of four frames runs from 48 / 64 = 0.75 to 1 across and covers the full height.
    EXPECT_EQ(frameCoords(*emitter, 3), (std::vector<float>{0.75f, 1.0f, 1.0f, 0.0f}));
    EXPECT_TRUE(emitter->isSpriteAnimated());
    EXPECT_TRUE(emitter->isSpriteLooped());
    EXPECT_EQ(emitter->getSpriteFrameRandomOffset(), 3);
    // 125.75 loses its fraction: the duration is kept in whole milliseconds and cut off, not
    // rounded to 126.
    EXPECT_EQ(emitter->getSpriteFrameDuration(), 125);

    EXPECT_EQ(emitter->getParticleCountMax(), 40u);
    EXPECT_EQ(emitter->getEmissionRate(), 25u);
    EXPECT_TRUE(emitter->isEllipsoid());
    // Exact comparison works here because 0.5, 1.5, 2 and 3 have exact float representations. The
    // colours and vectors holding values such as 0.1 go through the tolerant helpers instead.
    EXPECT_EQ(emitter->getSizeStartMin(), 0.5f);
    EXPECT_EQ(emitter->getSizeStartMax(), 1.5f);
    EXPECT_EQ(emitter->getSizeEndMin(), 2.0f);
    EXPECT_EQ(emitter->getSizeEndMax(), 3.0f);
    EXPECT_EQ(emitter->getEnergyMin(), 700);
    EXPECT_EQ(emitter->getEnergyMax(), 900);
    expectColor(Vector4(1, 0.5f, 0.25f, 1), emitter->getColorStart());
    expectColor(Vector4(0.1f, 0.1f, 0.1f, 0), emitter->getColorStartVariance());
    expectColor(Vector4(0, 0, 0, 0), emitter->getColorEnd());
    expectColor(Vector4(0, 0.2f, 0, 0), emitter->getColorEndVariance());
    expectVector(Vector3(1, 2, 3), emitter->getPosition());
    expectVector(Vector3(0.5f, 0.5f, 0.5f), emitter->getPositionVariance());
    expectVector(Vector3(0, 4, 0), emitter->getVelocity());
    expectVector(Vector3(1, 0, 1), emitter->getVelocityVariance());
    expectVector(Vector3(0, -9.8f, 0), emitter->getAcceleration());
    expectVector(Vector3(0, 1, 0), emitter->getAccelerationVariance());
    EXPECT_EQ(emitter->getRotationPerParticleSpeedMin(), -1.0f);
    EXPECT_EQ(emitter->getRotationPerParticleSpeedMax(), 1.0f);
    EXPECT_EQ(emitter->getRotationSpeedMin(), 2.0f);
    EXPECT_EQ(emitter->getRotationSpeedMax(), 3.0f);
    expectVector(Vector3(0, 1, 0), emitter->getRotationAxis());
    expectVector(Vector3(0.1f, 0, 0.1f), emitter->getRotationAxisVariance());
    EXPECT_TRUE(emitter->getOrbitPosition());
    EXPECT_FALSE(emitter->getOrbitVelocity());
    EXPECT_TRUE(emitter->getOrbitAcceleration());
    // Loading neither starts the emitter nor attaches it; both are left to the caller.
    EXPECT_FALSE(emitter->isStarted());
    EXPECT_EQ(emitter->getNode(), nullptr);
}

// Needs no fixture, because the lookup is a static function that touches neither a scene nor GL.
// Matching is by the whole, case-sensitive name, with or without the BLEND_ prefix: one trailing
// space or a lower-case spelling already falls back to transparent, as do empty and null names.
TEST(ParticleEmitterBlendingNames, ExactNamesOnlyAndTransparentOtherwise)
{
    struct Row
    {
        const char* name;
        ParticleEmitter::TextureBlending blending;
    };
    const Row rows[] = {
        {"BLEND_OPAQUE", ParticleEmitter::BLEND_OPAQUE},
        {"OPAQUE", ParticleEmitter::BLEND_OPAQUE},
        {"BLEND_TRANSPARENT", ParticleEmitter::BLEND_TRANSPARENT},
        {"TRANSPARENT", ParticleEmitter::BLEND_TRANSPARENT},
        {"BLEND_ADDITIVE", ParticleEmitter::BLEND_ADDITIVE},
        {"ADDITIVE", ParticleEmitter::BLEND_ADDITIVE},
        {"BLEND_MULTIPLIED", ParticleEmitter::BLEND_MULTIPLIED},
        {"MULTIPLIED", ParticleEmitter::BLEND_MULTIPLIED},
        {"additive", ParticleEmitter::BLEND_TRANSPARENT},
        {"Opaque", ParticleEmitter::BLEND_TRANSPARENT},
        {"BLEND_ADDITIVE ", ParticleEmitter::BLEND_TRANSPARENT},
        {"", ParticleEmitter::BLEND_TRANSPARENT},
        {nullptr, ParticleEmitter::BLEND_TRANSPARENT},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ParticleEmitter::getTextureBlendingFromString(row.name), row.blending)
            << (row.name ? row.name : "null");
}

// Each row breaks one requirement of the file and names the message that must end the log. A
// sprite namespace that is present but not first counts as missing, and a path to a file that does
// not exist is reported like an absent path. Counts are checked at both ends of their range:
// 1000001 and -1 are refused for particles, 65537 and -2 for frames.
TEST_F(ParticleEmitterTest, FilesThatCannotMakeAnEmitterSayWhy)
{
    // A file that exists but cannot be decoded gets past the path check and fails later, when the
    // texture is made. That is why its row expects two errors instead of one.
    files.write("notes.png", "not a picture");
    struct Row
    {
        const char* name;
        std::string text;
        // The last errors logged, in order.
        Strings lastErrors;
    };
    // The valid sprite block shared by those rows whose fault lies elsewhere, so that nothing but
    // the intended fault can stop the load.
    const std::string sprite = "    sprite\n    {\n        path = sheet.png\n    }\n";
    const Row rows[] = {
        {"another namespace", "emitter fire\n{\n" + sprite + "}\n",
         {"create -- Properties object must be non-null and have namespace equal to 'particle'."}},
        {"no namespace at all", "particleCountMax = 3\n",
         {"create -- Properties object must be non-null and have namespace equal to 'particle'."}},
        {"no sprite", "particle fire\n{\n    particleCountMax = 3\n}\n",
         {"create -- Failed to load particle emitter: required namespace 'sprite' is missing."}},
        {"sprite second", "particle fire\n{\n    extra\n    {\n    }\n" + sprite + "}\n",
         {"create -- Failed to load particle emitter: required namespace 'sprite' is missing."}},
        {"no path", "particle fire\n{\n    sprite\n    {\n        blending = OPAQUE\n    }\n}\n",
         {"create -- Failed to load particle emitter: required image file path ('path') is missing."}},
        {"missing picture", "particle fire\n{\n    sprite\n    {\n        path = gone.png\n    }\n}\n",
         {"create -- Failed to load particle emitter: required image file path ('path') is missing."}},
        {"not a picture", "particle fire\n{\n    sprite\n    {\n        path = notes.png\n    }\n}\n",
         {"create -- Failed to create texture for particle emitter.", "create -- Failed to create particle emitter."}},
        {"negative particle count", "particle fire\n{\n" + sprite + "    particleCountMax = -1\n}\n",
         {"create -- Failed to load particle emitter: 'particleCountMax' must be from 0 to 1000000, not -1."}},
        {"huge particle count", "particle fire\n{\n" + sprite + "    particleCountMax = 1000001\n}\n",
         {"create -- Failed to load particle emitter: 'particleCountMax' must be from 0 to 1000000, not 1000001."}},
        {"negative emission rate", "particle fire\n{\n" + sprite + "    emissionRate = -5\n}\n",
         {"create -- Failed to load particle emitter: 'emissionRate' must be from 0 to 2147483647, not -5."}},
        {"negative frame count",
         "particle fire\n{\n    sprite\n    {\n        path = sheet.png\n        frameCount = -2\n    }\n}\n",
         {"create -- Failed to load particle emitter: 'frameCount' must be from 0 to 65536, not -2."}},
        {"huge frame count",
         "particle fire\n{\n    sprite\n    {\n        path = sheet.png\n        frameCount = 65537\n    }\n}\n",
         {"create -- Failed to load particle emitter: 'frameCount' must be from 0 to 65536, not 65537."}},
    };
    for (const Row& row : rows)
    {
        const std::string file = files.write("bad.particle", row.text);
        // Made anew for each row, so that errors from the row before cannot satisfy this one.
        LogCapture log;
        EmitterPtr emitter(ParticleEmitter::create(file.c_str()));
        EXPECT_EQ(emitter, nullptr) << row.name;
        const Strings errors = log.errors();
        // This has to be an ASSERT: with fewer errors than expected, the iterator arithmetic below
        // would step in front of the vector's beginning.
        ASSERT_GE(errors.size(), row.lastErrors.size()) << row.name << "\n" << log.text();
        // Only the tail is compared, since lower layers may log errors of their own before the
        // emitter reports its failure.
        EXPECT_EQ(Strings(errors.end() - static_cast<long>(row.lastErrors.size()), errors.end()), row.lastErrors)
            << row.name;
    }

    LogCapture log;
    EXPECT_EQ(ParticleEmitter::create((files.path() + "none.particle").c_str()), nullptr);
    ASSERT_FALSE(log.errors().empty());
    EXPECT_EQ(log.errors().back(), "create -- Failed to create particle emitter from file.");
    log.clear();
    // A bare nullptr would fit both the path and the Properties overload, so the cast picks one.
    EXPECT_EQ(ParticleEmitter::create(static_cast<gameplay::Properties*>(nullptr)), nullptr);
    EXPECT_EQ(log.errors(),
              Strings{"create -- Properties object must be non-null and have namespace equal to 'particle'."});
}

// Reads one integer of GL state. The value starts at 0 because GL leaves the variable untouched
// when it rejects the name.
GLint glInteger(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Checks the modes through GL itself: binding the batch's state block applies it, and the queries
// then read what the driver holds. Depth is tested so that solid objects can hide particles, and
// not written so that particles do not cut holes into one another.
TEST_F(ParticleEmitterTest, BlendingModesSetTheBatchStateAndDepthIsTestedNotWritten)
{
    struct Row
    {
        ParticleEmitter::TextureBlending blending;
        GLboolean blend;
        GLint src, dst;
    };
    const Row rows[] = {
        {ParticleEmitter::BLEND_OPAQUE, GL_FALSE, GL_ONE, GL_ZERO},
        {ParticleEmitter::BLEND_TRANSPARENT, GL_TRUE, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {ParticleEmitter::BLEND_ADDITIVE, GL_TRUE, GL_SRC_ALPHA, GL_ONE},
        {ParticleEmitter::BLEND_MULTIPLIED, GL_TRUE, GL_ZERO, GL_SRC_COLOR},
    };
    for (const Row& row : rows)
    {
        EmitterPtr emitter(ParticleEmitter::create(sheet.c_str(), row.blending, 10));
        ASSERT_NE(emitter, nullptr);
        EXPECT_EQ(emitter->getTextureBlending(), row.blending);
        emitter->getSpriteBatch()->getStateBlock()->bind();
        EXPECT_EQ(glIsEnabled(GL_BLEND), row.blend) << row.blending;
        // With blending disabled the factors have no effect on the picture, so the opaque row's
        // factors are not compared.
        if (row.blend)
        {
            EXPECT_EQ(glInteger(GL_BLEND_SRC_RGB), row.src) << row.blending;
            EXPECT_EQ(glInteger(GL_BLEND_DST_RGB), row.dst) << row.blending;
        }
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << row.blending;
        // Starts as GL_TRUE, the opposite of what is expected, so a query that wrote nothing would
        // fail the check.
        GLboolean depthWrite = GL_TRUE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
        EXPECT_FALSE(depthWrite) << row.blending;
    }

    // Switching back and forth on one emitter lands on the same states.
    EmitterPtr emitter = plain();
    // Opaque turns blending off, so the next mode has to turn it on again as well as set its
    // factors. The checks after the bind cover both.
    emitter->setTextureBlending(ParticleEmitter::BLEND_OPAQUE);
    emitter->setTextureBlending(ParticleEmitter::BLEND_MULTIPLIED);
    emitter->getSpriteBatch()->getStateBlock()->bind();
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(glInteger(GL_BLEND_DST_RGB), GL_SRC_COLOR);

    // An unknown mode is reported and leaves the state alone, though it is kept.
    LogCapture log;
    emitter->setTextureBlending(static_cast<ParticleEmitter::TextureBlending>(7));
    EXPECT_EQ(log.errors(), Strings{"setTextureBlending -- Unsupported texture blending mode (7)."});
    EXPECT_EQ(emitter->getTextureBlending(), static_cast<ParticleEmitter::TextureBlending>(7));
    emitter->getSpriteBatch()->getStateBlock()->bind();
    // These are still the multiplied mode's factors, set before the unknown mode was asked for.
    EXPECT_EQ(glInteger(GL_BLEND_SRC_RGB), GL_ZERO);
    EXPECT_EQ(glInteger(GL_BLEND_DST_RGB), GL_SRC_COLOR);
}

// A failed change must be all or nothing: after a missing file or a null texture, the old texture
// stays in use. A successful change replaces the frames too, because coordinates cut for one
// picture mean nothing on another of a different size.
TEST_F(ParticleEmitterTest, TexturesAreMipmappedAndAMissingOneKeepsTheOld)
{
    EmitterPtr emitter = plain();
    // Borrowed for comparing after the failed change; the emitter holds the reference.
    Texture* texture = emitter->getTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->isMipmapped());
    EXPECT_EQ(emitter->getSpriteBatch()->getSampler()->getMinFilter(), Texture::LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(emitter->getSpriteBatch()->getSampler()->getMagFilter(), Texture::LINEAR);

    LogCapture log;
    emitter->setTexture("missing.png", ParticleEmitter::BLEND_ADDITIVE);
    // A missing picture is a warning here, while a null texture further down is an error. The
    // additive mode passed along with the missing file is not taken over either.
    EXPECT_EQ(log.warnings(), Strings{"setTexture -- Failed set new texture on particle emitter: missing.png"});
    EXPECT_EQ(emitter->getTexture(), texture);
    EXPECT_EQ(emitter->getTextureBlending(), ParticleEmitter::BLEND_TRANSPARENT);

    // A new texture brings one frame covering it.
    emitter->setSpriteFrameCoords(8, 32, 32);
    // The emitter has eight frames at this point, so a count of one afterwards shows that the old
    // list was dropped. The new frame is the full 256 x 32 pixels.
    emitter->setTexture(png("wide.png", 256, 32).c_str(), ParticleEmitter::BLEND_OPAQUE);
    EXPECT_EQ(emitter->getTexture()->getWidth(), 256u);
    EXPECT_EQ(emitter->getSpriteFrameCount(), 1u);
    EXPECT_EQ(emitter->getSpriteWidth(), 256);
    EXPECT_EQ(emitter->getSpriteHeight(), 32);
    EXPECT_EQ(frameCoords(*emitter, 0), (std::vector<float>{0, 1, 1, 0}));

    // One without mipmaps would be incomplete under a mipmapping filter and draw black.
    const std::vector<unsigned char> pixels(16, 255);
    Texture* plainTexture = Texture::create(Texture::RGBA, 2, 2, pixels.data());
    emitter->setTexture(plainTexture, ParticleEmitter::BLEND_OPAQUE);
    // The emitter's own reference keeps the texture alive after this, so the pointer can still be
    // compared below.
    plainTexture->release();
    EXPECT_EQ(emitter->getTexture(), plainTexture);
    EXPECT_EQ(emitter->getSpriteBatch()->getSampler()->getMinFilter(), Texture::LINEAR);

    log.clear();
    emitter->setTexture(static_cast<Texture*>(nullptr), ParticleEmitter::BLEND_OPAQUE);
    EXPECT_EQ(log.errors(), Strings{"setTexture -- Texture must not be null."});
    EXPECT_EQ(emitter->getTexture(), plainTexture);
}

// ---- Emitting and updating ------------------------------------------------

TEST_F(ParticleEmitterTest, UpdatesGatherEightMillisecondsBeforeAStep)
{
    EmitterPtr emitter = plain();
    emitter->setEmissionRate(100);
    node->setParticleEmitter(emitter.get());
    emitter->start();

    // At 100 per second a particle is due every 10 ms. These 5 ms are below the 8 ms threshold, so
    // nothing happens yet.
    emitter->update(5.0f);
    EXPECT_EQ(emitter->getParticlesCount(), 0u);
    // One 10 ms step: its emission is aged by the whole step.
    emitter->update(5.0f);
    ASSERT_EQ(emitter->getParticlesCount(), 1u);
    // 1000 - 10 = 990: the particle born in this step has also been aged by the full 10 ms.
    EXPECT_EQ(emitter->getParticles()[0].energy, 990);

    // Stopping ends emission but not ageing, so from here on the energy shows exactly when a step
    // runs. 7 ms are gathered, and 1 ms more completes the 8 that take 990 to 982.
    emitter->stop();
    emitter->update(7.0f);
    EXPECT_EQ(emitter->getParticles()[0].energy, 990);
    emitter->update(1.0f);
    EXPECT_EQ(emitter->getParticles()[0].energy, 982);

    // Starting over drops the time gathered so far.
    emitter->update(7.0f);
    // With the earlier 7 ms kept, the next 7 would make 14 and run a step down to 968. The energy
    // staying at 982 shows that start() emptied the gathered time.
    emitter->start();
    // One per second puts the next emission far away, so the first particle remains the one being
    // watched.
    emitter->setEmissionRate(1);
    emitter->update(7.0f);
    EXPECT_EQ(emitter->getParticles()[0].energy, 982);
}

TEST_F(ParticleEmitterTest, EmissionKeepsTheTimeTowardsTheNextParticle)
{
    EmitterPtr emitter = plain();
    node->setParticleEmitter(emitter.get());
    emitter->start();
    // At 10 per second 250 ms emit 2 and keep 50 ms: 49 more are not enough, 8 after them are.
    emitter->update(250.0f);
    EXPECT_EQ(emitter->getParticlesCount(), 2u);
    emitter->update(49.0f);
    EXPECT_EQ(emitter->getParticlesCount(), 2u);
    emitter->update(8.0f);
    // Nothing dies in between, since 250 + 49 + 8 = 307 ms is well within the lifetime of 1000 ms.
    // The count is therefore the number emitted.
    EXPECT_EQ(emitter->getParticlesCount(), 3u);
}

// A burst needs a node but no start(). A request beyond the free room is cut down rather than
// refused: 90 + 50 gives 100, and a burst on a full emitter adds nothing.
TEST_F(ParticleEmitterTest, EmitOnceFillsUpToTheMaximum)
{
    EmitterPtr emitter = plain(100);
    node->setParticleEmitter(emitter.get());
    emitter->emitOnce(90);
    EXPECT_EQ(emitter->getParticlesCount(), 90u);
    emitter->emitOnce(50);
    EXPECT_EQ(emitter->getParticlesCount(), 100u);
    emitter->emitOnce(1);
    EXPECT_EQ(emitter->getParticlesCount(), 100u);
}

TEST_F(ParticleEmitterTest, ParticlesAgeAndFadeByTheShareOfLifeUsed)
{
    EmitterPtr emitter = plain();
    emitter->setColor(Vector4(1.0f, 0.0f, 0.5f, 1.0f), Vector4::zero(), Vector4(0.0f, 1.0f, 0.5f, 0.0f),
                      Vector4::zero());
    emitter->setSize(2.0f, 2.0f, 6.0f, 6.0f);
    node->setParticleEmitter(emitter.get());
    emitter->emitOnce(1);
    // Refers straight into the emitter's storage, so the same particle can be read again after
    // update(). This holds as long as the particle lives and the storage is not grown.
    const Particle& p = emitter->getParticles()[0];
    EXPECT_EQ(p.energyStart, 1000);
    expectColor(Vector4(1.0f, 0.0f, 0.5f, 1.0f), p.color);
    EXPECT_EQ(p.size, 2.0f);

    emitter->update(250.0f);
    // A quarter of the life is used, so every value has moved a quarter of the way to its end: red
    // from 1 to 0.75, green from 0 to 0.25, size from 2 to 2 + 0.25 * (6 - 2) = 3.
    EXPECT_EQ(p.energy, 750);
    expectColor(Vector4(0.75f, 0.25f, 0.5f, 0.75f), p.color);
    EXPECT_FLOAT_EQ(p.size, 3.0f);
}

// Fixes the order in which a birth consumes random numbers. The same seed is used twice: once for
// the emitter, then for a replay that computes each field by hand. An extra, missing or moved draw
// in the emitter shifts every value after it. The node has no transform, so positions and axes can
// be compared as they were drawn.
TEST_F(ParticleEmitterTest, NewParticlesDrawTheirRandomValuesInOrder)
{
    EmitterPtr emitter = plain();
    emitter->setColor(Vector4(0.5f, 0.5f, 0.5f, 0.5f), Vector4(0.1f, 0.2f, 0.3f, 0.4f),
                      Vector4(0.2f, 0.2f, 0.2f, 0.2f), Vector4(0.05f, 0.06f, 0.07f, 0.08f));
    emitter->setEnergy(500, 1500);
    emitter->setSize(1.0f, 2.0f, 3.0f, 5.0f);
    emitter->setRotationPerParticle(-2.0f, 2.0f);
    emitter->setRotation(1.0f, 4.0f, Vector3(0, 1, 0), Vector3(0.1f, 0.2f, 0.3f));
    emitter->setPosition(Vector3(1, 2, 3), Vector3(0.5f, 1.5f, 2.5f));
    emitter->setVelocity(Vector3(4, 5, 6), Vector3(1, 2, 3));
    emitter->setAcceleration(Vector3(-1, -2, -3), Vector3(3, 2, 1));
    emitter->setSpriteFrameCoords(4, 32, 32);
    emitter->setSpriteFrameRandomOffset(3);
    node->setParticleEmitter(emitter.get());

    std::srand(42);
    emitter->emitOnce(1);
    const Particle& p = emitter->getParticles()[0];

    // Seeding again is possible because the particle already exists; reading its fields later
    // draws nothing.
    std::srand(42);
    // Maps a random value from 0..1 to base - variance up to base + variance, while ranged maps it
    // to min..max. Each call takes one value.
    auto varied = [](float base, float variance) { return base + variance * (2.0f * nextRandom() - 1.0f); };
    auto ranged = [](float min, float max) { return min + nextRandom() * (max - min); };
    Vector4 colorStart, colorEnd;
    // One assignment per channel is deliberate. As arguments of a single constructor call the
    // draws would happen in an order C++ does not specify, and the replay would depend on the
    // compiler.
    colorStart.x = varied(0.5f, 0.1f);
    colorStart.y = varied(0.5f, 0.2f);
    colorStart.z = varied(0.5f, 0.3f);
    colorStart.w = varied(0.5f, 0.4f);
    colorEnd.x = varied(0.2f, 0.05f);
    colorEnd.y = varied(0.2f, 0.06f);
    colorEnd.z = varied(0.2f, 0.07f);
    colorEnd.w = varied(0.2f, 0.08f);
    // Computed in double and then truncated to whole milliseconds. A float sum or rounding could
    // differ from the emitter's result by one.
    const long energy = static_cast<long>(500.0 + nextRandom() * 1000.0);
    const float sizeStart = ranged(1.0f, 2.0f);
    const float sizeEnd = ranged(3.0f, 5.0f);
    const float spin = ranged(-2.0f, 2.0f);
    // The starting angle takes a second random value on top of the one for the spin speed, so both
    // draws have to stay, in this order.
    const float angle = spin * nextRandom();
    const float rotationSpeed = ranged(1.0f, 4.0f);
    Vector3 position, velocity, acceleration, axis;
    position.x = varied(1, 0.5f);
    position.y = varied(2, 1.5f);
    position.z = varied(3, 2.5f);
    velocity.x = varied(4, 1);
    velocity.y = varied(5, 2);
    velocity.z = varied(6, 3);
    acceleration.x = varied(-1, 3);
    acceleration.y = varied(-2, 2);
    acceleration.z = varied(-3, 1);
    axis.x = varied(0, 0.1f);
    axis.y = varied(1, 0.2f);
    axis.z = varied(0, 0.3f);
    // The frame uses the raw integer, not the scaled value: an offset of 3 gives 0, 1 or 2. It is
    // the last draw of a birth.
    const unsigned int frame = static_cast<unsigned int>(std::rand()) % 3;

    expectColor(colorStart, p.colorStart, "colorStart");
    expectColor(colorStart, p.color, "color");
    expectColor(colorEnd, p.colorEnd, "colorEnd");
    EXPECT_EQ(p.energyStart, energy);
    EXPECT_EQ(p.energy, energy);
    EXPECT_FLOAT_EQ(p.sizeStart, sizeStart);
    EXPECT_FLOAT_EQ(p.size, sizeStart);
    EXPECT_FLOAT_EQ(p.sizeEnd, sizeEnd);
    EXPECT_FLOAT_EQ(p.rotationPerParticleSpeed, spin);
    EXPECT_FLOAT_EQ(p.angle, angle);
    EXPECT_FLOAT_EQ(p.rotationSpeed, rotationSpeed);
    expectVector(position, p.position);
    expectVector(velocity, p.velocity);
    expectVector(acceleration, p.acceleration);
    expectVector(axis, p.rotationAxis);
    EXPECT_EQ(p.frame, frame);
    EXPECT_EQ(p.timeOnCurrentFrame, 0.0f);
}

TEST_F(ParticleEmitterTest, EllipsoidPositionsStayInsideTheVariance)
{
    EmitterPtr emitter = plain(200);
    emitter->setEllipsoid(true);
    emitter->setPosition(Vector3(1, 2, 3), Vector3(2, 4, 8));
    node->setParticleEmitter(emitter.get());
    // A fixed seed keeps the same C library's positions the same from run to run, which the lower
    // bound at the end relies on.
    std::srand(7);
    emitter->emitOnce(200);
    float farthest = 0.0f;
    for (unsigned int i = 0; i < emitter->getParticlesCount(); ++i)
    {
        const Vector3& q = emitter->getParticles()[i].position;
        // Dividing each offset by its variance turns the ellipsoid into a unit sphere. The
        // particle is inside when the sum of the squares is at most 1, apart from a small
        // allowance for rounding.
        const float dx = (q.x - 1) / 2, dy = (q.y - 2) / 4, dz = (q.z - 3) / 8;
        const float d = dx * dx + dy * dy + dz * dz;
        EXPECT_LE(d, 1.0f + 1e-5f) << i;
        farthest = std::max(farthest, d);
    }
    // A box would put corners out to 3; the ellipsoid's filling reaches near its surface.
    EXPECT_GT(farthest, 0.8f);
}

TEST_F(ParticleEmitterTest, TheNodePlacesAndTurnsNewParticles)
{
    // With all three set, the point (1, 0, 0) is doubled to (2, 0, 0), turned to (0, 2, 0) and
    // moved to (1, 4, 3). Without orbiting only the translation is added, giving (2, 2, 3).
    // Velocity, acceleration and axis are directions, so the translation never enters them.
    node->setTranslation(1.0f, 2.0f, 3.0f);
    node->rotateZ(static_cast<float>(M_PI / 2));
    node->setScale(2.0f);
    struct Row
    {
        const char* name;
        bool orbitPosition, orbitVelocity, orbitAcceleration;
        float rotationSpeed;
        Vector3 position, velocity, acceleration, axis;
    };
    // The node turns x into y and doubles; the axis turns with it whenever it is used.
    const Row rows[] = {
        {"no orbit", false, false, false, 1.0f, {2, 2, 3}, {1, 0, 0}, {1, 0, 0}, {0, 2, 0}},
        {"position", true, false, false, 1.0f, {1, 4, 3}, {1, 0, 0}, {1, 0, 0}, {0, 2, 0}},
        {"velocity", false, true, false, 1.0f, {2, 2, 3}, {0, 2, 0}, {1, 0, 0}, {0, 2, 0}},
        {"acceleration", false, false, true, 1.0f, {2, 2, 3}, {1, 0, 0}, {0, 2, 0}, {0, 2, 0}},
        {"no rotation", true, true, true, 0.0f, {1, 4, 3}, {0, 2, 0}, {0, 2, 0}, {1, 0, 0}},
    };
    for (const Row& row : rows)
    {
        // Names the row in each failure message, including those raised inside expectVector().
        SCOPED_TRACE(row.name);
        EmitterPtr emitter = plain();
        emitter->setPosition(Vector3(1, 0, 0), Vector3::zero());
        emitter->setVelocity(Vector3(1, 0, 0), Vector3::zero());
        emitter->setAcceleration(Vector3(1, 0, 0), Vector3::zero());
        // A speed of zero leaves the axis unused, and the last row expects it unturned at (1, 0,
        // 0) even with all orbit flags set.
        emitter->setRotation(row.rotationSpeed, row.rotationSpeed, Vector3(1, 0, 0), Vector3::zero());
        emitter->setOrbit(row.orbitPosition, row.orbitVelocity, row.orbitAcceleration);
        // Replaces the emitter of the row before, whose last reference goes here.
        node->setParticleEmitter(emitter.get());
        emitter->emitOnce(1);
        const Particle& p = emitter->getParticles()[0];
        expectVector(row.position, p.position);
        expectVector(row.velocity, p.velocity);
        expectVector(row.acceleration, p.acceleration);
        expectVector(row.axis, p.rotationAxis);
    }
}

TEST_F(ParticleEmitterTest, ParticlesMoveSpinAndTurnAboutTheirAxis)
{
    EmitterPtr emitter = plain();
    emitter->setVelocity(Vector3(1, 0, 0), Vector3::zero());
    emitter->setAcceleration(Vector3(0, 2, 0), Vector3::zero());
    emitter->setRotationPerParticle(2.0f, 2.0f);
    node->setParticleEmitter(emitter.get());
    emitter->emitOnce(1);
    const Particle& p = emitter->getParticles()[0];
    // The angle at birth is the spin speed times a random value, so it is recorded and only the
    // change is checked.
    const float angle = p.angle;
    emitter->update(500.0f);
    // The velocity takes the acceleration first, then moves the particle.
    expectVector(Vector3(1, 1, 0), p.velocity);
    // In one step of 0.5 s the velocity becomes (1, 1, 0) and the move is 0.5 times that. Moving
    // first would have left y at 0.
    expectVector(Vector3(0.5f, 0.5f, 0), p.position);
    // 2 radians per second over half a second add 1 radian.
    EXPECT_FLOAT_EQ(p.angle, angle + 1.0f);

    // Half a turn a second about z: after half a second the velocity points along y.
    EmitterPtr turning = plain();
    turning->setVelocity(Vector3(1, 0, 0), Vector3::zero());
    turning->setRotation(static_cast<float>(M_PI), static_cast<float>(M_PI), Vector3(0, 0, 1), Vector3::zero());
    node->setParticleEmitter(turning.get());
    turning->emitOnce(1);
    turning->update(500.0f);
    const Particle& q = turning->getParticles()[0];
    expectVector(Vector3(0, 1, 0), q.velocity);
    // The position follows the velocity after its turn: 0.5 s along y. Moving before turning would
    // have given (0.5, 0, 0).
    expectVector(Vector3(0, 0.5f, 0), q.position);
}

// ---- Frames ---------------------------------------------------------------

TEST_F(ParticleEmitterTest, FramesAreCutRowByRowFromTheTopLeft)
{
    EmitterPtr emitter = plain();
    emitter->setSpriteFrameCoords(8, 32, 32);
    EXPECT_EQ(emitter->getSpriteFrameCount(), 8u);
    // The 128 x 64 sheet holds four columns and two rows of 32-pixel cells. Frame 0 spans 32 / 128
    // = 0.25 across and the upper half in v, from 1 down to 0.5. Frame 4 is the first of the
    // second row.
    EXPECT_EQ(frameCoords(*emitter, 0), (std::vector<float>{0.0f, 1.0f, 0.25f, 0.5f}));
    EXPECT_EQ(frameCoords(*emitter, 3), (std::vector<float>{0.75f, 1.0f, 1.0f, 0.5f}));
    EXPECT_EQ(frameCoords(*emitter, 4), (std::vector<float>{0.0f, 0.5f, 0.25f, 0.0f}));
    EXPECT_EQ(frameCoords(*emitter, 7), (std::vector<float>{0.75f, 0.5f, 1.0f, 0.0f}));
    EXPECT_EQ(emitter->getSpriteWidth(), 32);
    EXPECT_EQ(emitter->getSpriteHeight(), 32);

    // Frames past the last cell are empty.
    emitter->setSpriteFrameCoords(10, 32, 32);
    // Left equals right and top equals bottom, so the frame has no area, yet its entry exists and
    // can be indexed.
    EXPECT_EQ(frameCoords(*emitter, 9), (std::vector<float>{0.0f, 1.0f, 0.0f, 1.0f}));

    // Pixels are counted from the top-left corner, while v runs upwards. The first rectangle spans
    // 16 / 128 = 0.125 to 48 / 128 = 0.375 in u, and 1 - 8 / 64 = 0.875 to 1 - 24 / 64 = 0.625 in
    // v.
    Rectangle frames[2] = {Rectangle(16, 8, 32, 16), Rectangle(0, 0, 128, 64)};
    emitter->setSpriteFrameCoords(2, frames);
    EXPECT_EQ(frameCoords(*emitter, 0), (std::vector<float>{0.125f, 0.875f, 0.375f, 0.625f}));
    EXPECT_EQ(frameCoords(*emitter, 1), (std::vector<float>{0.0f, 1.0f, 1.0f, 0.0f}));

    float coords[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    // Coordinates given directly are taken as they are, without any conversion or flip.
    emitter->setSpriteTexCoords(1, coords);
    EXPECT_EQ(emitter->getSpriteFrameCount(), 1u);
    EXPECT_EQ(frameCoords(*emitter, 0), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
}

// Four frames of 100 ms make a cycle of 400 ms. The rows probe both sides of the boundaries: frame
// 3 lasts from 300 to 399 ms, and 400 ms is back at frame 0.
TEST_F(ParticleEmitterTest, LoopedFramesChangeEveryFrameDuration)
{
    struct Row
    {
        std::vector<float> steps;
        unsigned int frame;
    };
    // The names give the total time: six steps of 50 ms make 300, a seventh 350, and one of 49 or
    // 50 on top 399 or 400.
    const std::vector<float> to300(6, 50.0f);
    std::vector<float> to350 = to300, to399, to400;
    to350.push_back(50.0f);
    to399 = to350;
    to399.push_back(49.0f);
    to400 = to350;
    to400.push_back(50.0f);
    const Row rows[] = {
        {{50.0f}, 0}, {{50.0f, 50.0f}, 1}, {to300, 3}, {to350, 3}, {to399, 3}, {to400, 0},
    };
    for (const Row& row : rows)
    {
        EmitterPtr emitter = plain();
        emitter->setEnergy(100000, 100000);
        emitter->setSpriteFrameCoords(4, 32, 32);
        emitter->setSpriteAnimated(true);
        emitter->setSpriteLooped(true);
        emitter->setSpriteFrameDuration(100);
        node->setParticleEmitter(emitter.get());
        emitter->emitOnce(1);
        run(*emitter, row.steps);
        EXPECT_EQ(emitter->getParticles()[0].frame, row.frame) << row.steps.size() << " steps";
    }
}

// Without looping, the life of 1000 ms is shared out over four frames, 250 ms each. After 900 ms
// the time would call for frame 3, but each step advances by one at most, so the particle catches
// up over the following 8 ms steps and then stays on the last frame.
TEST_F(ParticleEmitterTest, UnloopedFramesSpreadOverTheLifetimeOneStepAtATime)
{
    struct Row
    {
        std::vector<float> steps;
        unsigned int frame;
    };
    const Row rows[] = {
        {{200.0f}, 0},
        {{250.0f}, 1},
        // Nine tenths of the life in one step still moves one frame only.
        {{900.0f}, 1},
        {{900.0f, 8.0f}, 2},
        {{900.0f, 8.0f, 8.0f}, 3},
        {{900.0f, 8.0f, 8.0f, 8.0f}, 3},
    };
    for (const Row& row : rows)
    {
        EmitterPtr emitter = plain();
        emitter->setSpriteFrameCoords(4, 32, 32);
        emitter->setSpriteAnimated(true);
        node->setParticleEmitter(emitter.get());
        emitter->emitOnce(1);
        run(*emitter, row.steps);
        EXPECT_EQ(emitter->getParticles()[0].frame, row.frame) << row.steps.size() << " steps";
    }
}

// ---- Lifecycle ------------------------------------------------------------

TEST_F(ParticleEmitterTest, AStoppedEmitterRunsUntilItsLastParticleDies)
{
    EmitterPtr emitter = plain();
    node->setParticleEmitter(emitter.get());
    // Energy settings apply to later births only, so this makes one particle of 20 ms, and the
    // change below leaves it alone.
    emitter->setEnergy(20, 20);
    emitter->emitOnce(1);
    emitter->setEnergy(100, 100);
    emitter->emitOnce(2);
    EXPECT_FALSE(emitter->isStarted());
    EXPECT_TRUE(emitter->isActive());

    // The first dies; the last takes its slot and waits for the next step.
    emitter->update(30.0f);
    // The first particle fell to 20 - 30 = -10 and was removed. The loop then went on to the next
    // slot, so the particle moved into the gap kept its 100 while its neighbour aged to 70.
    ASSERT_EQ(emitter->getParticlesCount(), 2u);
    EXPECT_EQ(emitter->getParticles()[0].energy, 100);
    EXPECT_EQ(emitter->getParticles()[1].energy, 70);
    emitter->update(30.0f);
    EXPECT_EQ(emitter->getParticles()[0].energy, 70);
    EXPECT_TRUE(emitter->isActive());

    // Both die in this step, but the one moved into the first slot is not looked at again.
    emitter->update(70.0f);
    ASSERT_EQ(emitter->getParticlesCount(), 1u);
    // The first slot reached 70 - 70 = 0 and died. The other particle, still at 40 from the step
    // before, was moved there without being aged.
    EXPECT_EQ(emitter->getParticles()[0].energy, 40);
    EXPECT_TRUE(emitter->isActive());
    emitter->update(40.0f);
    // 40 - 40 = 0: reaching zero exactly is enough to die. With no particles left and no emission
    // started, the emitter is no longer active.
    EXPECT_EQ(emitter->getParticlesCount(), 0u);
    EXPECT_FALSE(emitter->isActive());
}

// Sets values away from the defaults before cloning, so that a setting the clone fails to carry
// over would show. What belongs to the running emitter, namely its particles, started flag and
// node, must not be copied.
TEST_F(ParticleEmitterTest, ACloneIsStoppedEmptyAndUnattachedWithTheSameSettings)
{
    EmitterPtr emitter(ParticleEmitter::create(sheet.c_str(), ParticleEmitter::BLEND_ADDITIVE, 30));
    ASSERT_NE(emitter, nullptr);
    emitter->setEmissionRate(40);
    emitter->setEllipsoid(true);
    emitter->setSize(1, 2, 3, 4);
    emitter->setEnergy(300, 400);
    emitter->setColor(Vector4(1, 0, 0, 1), Vector4(0.1f, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0.1f, 0, 0));
    emitter->setPosition(Vector3(1, 2, 3), Vector3(4, 5, 6));
    emitter->setVelocity(Vector3(7, 8, 9), Vector3(1, 1, 1));
    emitter->setAcceleration(Vector3(0, -1, 0), Vector3(0, 0.5f, 0));
    emitter->setRotationPerParticle(-1, 1);
    emitter->setRotation(2, 3, Vector3(0, 1, 0), Vector3(0.5f, 0, 0));
    emitter->setSpriteFrameCoords(8, 32, 32);
    emitter->setSpriteAnimated(true);
    emitter->setSpriteLooped(true);
    emitter->setSpriteFrameRandomOffset(5);
    emitter->setSpriteFrameDuration(80);
    emitter->setOrbit(true, false, true);
    node->setParticleEmitter(emitter.get());
    emitter->start();
    emitter->update(100.0f);
    // Guards the test itself: at 40 per second 100 ms emit four particles, so an empty clone
    // really means that living ones were left out.
    ASSERT_GT(emitter->getParticlesCount(), 0u);

    EmitterPtr copy(emitter->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->isStarted());
    EXPECT_FALSE(copy->isActive());
    EXPECT_EQ(copy->getParticlesCount(), 0u);
    EXPECT_EQ(copy->getNode(), nullptr);
    // The caller holds the clone's only reference, which the EmitterPtr takes over.
    EXPECT_EQ(copy->getRefCount(), 1u);

    EXPECT_EQ(copy->getTexture(), emitter->getTexture());
    // The texture can be shared, but the batch holds the blend state and the vertices. With a
    // common batch, changing one emitter's mode would change the other's too.
    EXPECT_NE(copy->getSpriteBatch(), emitter->getSpriteBatch());
    EXPECT_EQ(copy->getTextureBlending(), ParticleEmitter::BLEND_ADDITIVE);
    EXPECT_EQ(copy->getParticleCountMax(), 30u);
    EXPECT_EQ(copy->getEmissionRate(), 40u);
    EXPECT_TRUE(copy->isEllipsoid());
    EXPECT_EQ(copy->getSizeEndMax(), 4.0f);
    EXPECT_EQ(copy->getEnergyMin(), 300);
    EXPECT_EQ(copy->getEnergyMax(), 400);
    expectColor(emitter->getColorEndVariance(), copy->getColorEndVariance());
    expectVector(emitter->getPositionVariance(), copy->getPositionVariance());
    expectVector(emitter->getVelocity(), copy->getVelocity());
    expectVector(emitter->getAccelerationVariance(), copy->getAccelerationVariance());
    EXPECT_EQ(copy->getRotationPerParticleSpeedMin(), -1.0f);
    EXPECT_EQ(copy->getRotationSpeedMax(), 3.0f);
    expectVector(emitter->getRotationAxisVariance(), copy->getRotationAxisVariance());
    EXPECT_EQ(copy->getSpriteFrameCount(), 8u);
    EXPECT_EQ(frameCoords(*copy, 7), frameCoords(*emitter, 7));
    EXPECT_TRUE(copy->isSpriteAnimated());
    EXPECT_TRUE(copy->isSpriteLooped());
    EXPECT_EQ(copy->getSpriteFrameRandomOffset(), 5);
    EXPECT_EQ(copy->getSpriteFrameDuration(), 80);
    EXPECT_TRUE(copy->getOrbitPosition());
    EXPECT_FALSE(copy->getOrbitVelocity());
    EXPECT_TRUE(copy->getOrbitAcceleration());
}

// Reproducible particles depend on the program keeping control of the seed. After loading,
// starting and cloning, the next value must still be the first of the sequence, so none of the
// three may seed or draw. No particle is born here, as births do draw.
TEST_F(ParticleEmitterTest, TheEngineNeverSeedsTheRandomNumbers)
{
    std::srand(1234);
    const int first = std::rand();
    std::srand(1234);
    EmitterPtr emitter = load("frameCount = 2", "emissionRate = 5");
    ASSERT_NE(emitter, nullptr);
    emitter->start();
    EmitterPtr copy(emitter->clone());
    EXPECT_EQ(std::rand(), first);
}

// ---- Faults the emitter guards against --------------------------------------

TEST_F(ParticleEmitterTest, RateZeroStopsEmissionUntilARateIsSetAgain)
{
    EmitterPtr emitter = plain();
    node->setParticleEmitter(emitter.get());
    emitter->start();
    emitter->setEmissionRate(0);
    EXPECT_EQ(emitter->getEmissionRate(), 0u);
    emitter->update(1000.0f);
    EXPECT_EQ(emitter->getParticlesCount(), 0u);
    // A started emitter counts as active even when it has no particles and a rate of zero.
    EXPECT_TRUE(emitter->isActive());

    emitter->setEmissionRate(20);
    emitter->update(100.0f);
    // At 20 per second 100 ms give two particles. The second spent at rate zero was not saved up,
    // or there would be many more.
    EXPECT_EQ(emitter->getParticlesCount(), 2u);
}

TEST_F(ParticleEmitterTest, MissingFrameCountOrSizeMeansOneFrameCoveringTheTexture)
{
    struct Row
    {
        const char* spriteKeys;
        unsigned int frames;
        int width, height;
        std::vector<float> lastFrame;
    };
    // A missing, zero or negative size falls back to that side of the texture, each side on its
    // own. With two frames 64 wide, the height becomes 64 and the last frame is the right half.
    // With four frames 16 high, the width becomes 128, and the last frame is the bottom row, from
    // v = 0.25 to 0.
    const Row rows[] = {
        {"", 1, 128, 64, {0, 1, 1, 0}},
        {"frameCount = 0\nwidth = 0\nheight = 0", 1, 128, 64, {0, 1, 1, 0}},
        {"frameCount = 1\nwidth = -5\nheight = -7", 1, 128, 64, {0, 1, 1, 0}},
        {"width = 32\nheight = 32", 1, 32, 32, {0, 1, 0.25f, 0.5f}},
        {"frameCount = 2\nwidth = 64", 2, 64, 64, {0.5f, 1, 1, 0}},
        {"frameCount = 4\nheight = 16", 4, 128, 16, {0, 0.25f, 1, 0}},
    };
    for (const Row& row : rows)
    {
        LogCapture log;
        EmitterPtr emitter = load(row.spriteKeys);
        ASSERT_NE(emitter, nullptr) << row.spriteKeys << "\n" << log.text();
        EXPECT_EQ(log.text(), "") << row.spriteKeys;
        EXPECT_EQ(emitter->getSpriteFrameCount(), row.frames) << row.spriteKeys;
        EXPECT_EQ(emitter->getSpriteWidth(), row.width) << row.spriteKeys;
        EXPECT_EQ(emitter->getSpriteHeight(), row.height) << row.spriteKeys;
        // The last frame is the telling one, since a wrong column or row count shifts it the
        // furthest.
        EXPECT_EQ(frameCoords(*emitter, row.frames - 1), row.lastFrame) << row.spriteKeys;
    }

    // The same holds in code.
    EmitterPtr emitter = plain();
    emitter->setSpriteFrameCoords(0, 0, 0);
    EXPECT_EQ(emitter->getSpriteFrameCount(), 1u);
    EXPECT_EQ(frameCoords(*emitter, 0), (std::vector<float>{0, 1, 1, 0}));
}

TEST_F(ParticleEmitterTest, CountsAboveTheLimitsAreRefusedInCodeToo)
{
    LogCapture log;
    EXPECT_EQ(ParticleEmitter::create(sheet.c_str(), ParticleEmitter::BLEND_OPAQUE, 1000001), nullptr);
    EXPECT_EQ(log.errors(), Strings{"create -- Particle count 1000001 is above the limit of 1000000."});

    EmitterPtr emitter = plain(10);
    log.clear();
    emitter->setParticleCountMax(1000001);
    EXPECT_EQ(log.errors(), Strings{"setParticleCountMax -- Particle count 1000001 is above the limit of 1000000."});
    // A refused maximum leaves the old one in force, so the emitter remains usable.
    EXPECT_EQ(emitter->getParticleCountMax(), 10u);

    // Frame lists that would be empty, or too long, are refused and the frames kept.
    emitter->setSpriteFrameCoords(2, 64, 64);
    log.clear();
    emitter->setSpriteFrameCoords(0, static_cast<Rectangle*>(nullptr));
    emitter->setSpriteTexCoords(0, nullptr);
    emitter->setSpriteFrameCoords(65537, 1, 1);
    EXPECT_EQ(log.errors(), (Strings{"setSpriteFrameCoords -- Sprite frames need 1 to 65536 rectangles (given 0, "
                                     "none there).",
                                     "setSpriteTexCoords -- Sprite frames need 1 to 65536 sets of coordinates "
                                     "(given 0, none there).",
                                     "setSpriteFrameCoords -- Cannot cut 65537 frames of 1 x 1 pixels (at most "
                                     "65536 frames)."}));
    // All three refused calls left the two frames cut above untouched.
    EXPECT_EQ(emitter->getSpriteFrameCount(), 2u);
}

// The random offset of 10 is larger than the four frames, so an unbounded result would index past
// the texture coordinates. Drawing afterwards reads the coordinates of each newborn's frame.
TEST_F(ParticleEmitterTest, NewbornFramesStayBelowTheFrameCount)
{
    EmitterPtr emitter = plain(200);
    emitter->setSpriteFrameCoords(4, 32, 32);
    emitter->setSpriteFrameRandomOffset(10);
    node->setParticleEmitter(emitter.get());
    std::srand(11);
    emitter->emitOnce(200);
    unsigned int highest = 0;
    for (unsigned int i = 0; i < emitter->getParticlesCount(); ++i)
        highest = std::max(highest, emitter->getParticles()[i].frame);
    // Equality checks two things at once: no frame is above 3, and over 200 births the last frame
    // does turn up.
    EXPECT_EQ(highest, 3u);
    EXPECT_EQ(emitter->draw(), 1u);
}

TEST_F(ParticleEmitterTest, LivingParticlesKeepAFrameThatExistsWhenTheFramesChange)
{
    EmitterPtr emitter = plain();
    emitter->setSpriteFrameCoords(8, 32, 32);
    emitter->setSpriteFrameRandomOffset(8);
    node->setParticleEmitter(emitter.get());
    std::srand(5);
    emitter->emitOnce(50);
    // Frames 3 to 7 disappear here while living particles may still be showing them, so those have
    // to be moved to a frame below 3 before the next draw.
    emitter->setSpriteFrameCoords(3, 32, 32);
    for (unsigned int i = 0; i < emitter->getParticlesCount(); ++i)
        EXPECT_LT(emitter->getParticles()[i].frame, 3u) << i;
    EXPECT_EQ(emitter->draw(), 1u);
}

TEST_F(ParticleEmitterTest, RaisingTheMaximumGrowsTheStorageAndKeepsTheLiving)
{
    EmitterPtr emitter = plain(10);
    emitter->setEnergy(2000, 2000);
    // Spreads the particles out, so that a mixed-up or lost entry shows up as a wrong position.
    emitter->setPosition(Vector3::zero(), Vector3(5, 5, 5));
    node->setParticleEmitter(emitter.get());
    std::srand(3);
    emitter->emitOnce(10);
    // A copy by value, because growing may move the storage and a pointer taken before would then
    // dangle.
    const std::vector<Particle> before(emitter->getParticles(), emitter->getParticles() + 10);

    emitter->setParticleCountMax(30);
    EXPECT_EQ(emitter->getParticleCountMax(), 30u);
    // The batch has to grow along with the particle storage, as every particle needs its quad
    // there.
    EXPECT_GE(emitter->getSpriteBatch()->getCapacity(), 30u);
    ASSERT_EQ(emitter->getParticlesCount(), 10u);
    for (unsigned int i = 0; i < 10; ++i)
        expectVector(before[i].position, emitter->getParticles()[i].position);
    emitter->emitOnce(25);
    // 10 + 25 would be 35, so the new maximum of 30 cuts the burst short.
    EXPECT_EQ(emitter->getParticlesCount(), 30u);
    emitter->update(10.0f);
    EXPECT_EQ(emitter->draw(), 1u);

    // Lowered below the living count, the maximum stops emission until they die.
    emitter->setParticleCountMax(5);
    emitter->emitOnce(3);
    // Lowering the maximum kills nobody: all 30 stay, and the burst of 3 adds none.
    EXPECT_EQ(emitter->getParticlesCount(), 30u);
    // One long update is not enough, since a particle moved into a dead one's slot is skipped for
    // that step. The count falls 30, 15, 7, 3, 1, 0, so five updates do it; the limit of ten keeps
    // a failure from looping forever.
    for (int i = 0; i < 10 && emitter->getParticlesCount() > 0; ++i)
        emitter->update(3000.0f);
    EXPECT_EQ(emitter->getParticlesCount(), 0u);
    emitter->start();
    emitter->update(1000.0f);
    // A second at the default rate asks for ten particles, but the maximum is now 5.
    EXPECT_EQ(emitter->getParticlesCount(), 5u);
}

TEST_F(ParticleEmitterTest, WithoutANodeOrAnActiveCameraNothingHappens)
{
    EmitterPtr emitter = plain();
    emitter->setEnergy(100000, 100000);
    emitter->emitOnce(5);
    EXPECT_EQ(emitter->getParticlesCount(), 0u);
    // Starting is allowed without a node. The flag stays set, so emission begins once the emitter
    // is attached below, without another start().
    emitter->start();
    emitter->update(1000.0f);
    EXPECT_EQ(emitter->getParticlesCount(), 0u);
    EXPECT_EQ(emitter->draw(), 0u);

    // On a node outside any scene it emits, but has no camera to draw from.
    Node* loose = Node::create("loose");
    loose->setParticleEmitter(emitter.get());
    emitter->update(1000.0f);
    // Ten is one second's worth at 10 per second: the second spent without a node has not been
    // saved up.
    EXPECT_EQ(emitter->getParticlesCount(), 10u);
    EXPECT_EQ(emitter->draw(), 0u);

    // In a scene without an active camera neither.
    Scene* dark = Scene::create("dark");
    dark->addNode(loose);
    EXPECT_EQ(emitter->draw(), 0u);

    // A camera without a node looks down -z: the quads lie in the x-y plane.
    Camera* camera = Camera::createPerspective(60.0f, 1.0f, 0.5f, 100.0f);
    dark->setActiveCamera(camera);
    EXPECT_EQ(emitter->draw(), 1u);
    // Looks at the vertices left in the batch by the draw above. The first of a quad is its lower
    // left corner and the fourth its upper right, half a unit from the particle for the default
    // size of 1.
    const auto* v = reinterpret_cast<const gameplay::SpriteBatch::QuadVertex*>(
        emitter->getSpriteBatch()->getMeshBatch()->getVertices());
    EXPECT_FLOAT_EQ(v[0].x, -0.5f);
    EXPECT_FLOAT_EQ(v[0].y, -0.5f);
    EXPECT_FLOAT_EQ(v[3].x, 0.5f);
    EXPECT_FLOAT_EQ(v[3].y, 0.5f);
    EXPECT_FLOAT_EQ(v[3].z, 0.0f);

    // The test created the camera, the node and the scene, so it gives back its own reference to
    // each, whatever references they hold to one another.
    camera->release();
    loose->release();
    dark->release();
}

// Indices are 16 bits wide, so one batch cannot address the vertices of 20000 quads. The emitter
// splits them over several GL calls but still reports a single draw.
TEST_F(ParticleEmitterTest, MoreParticlesThanOneBatchIndexesAreDrawnInSeveralBatches)
{
    EmitterPtr emitter = plain(20000);
    emitter->setSize(0.01f, 0.01f, 0.01f, 0.01f);
    emitter->setEnergy(100000, 100000);
    node->setParticleEmitter(emitter.get());
    emitter->emitOnce(20000);
    LogCapture log;
    // Has to exist before draw(), since it collects the GL calls made while it is alive.
    DrawRecorder draws;
    EXPECT_EQ(emitter->draw(), 1u);
    EXPECT_EQ(log.text(), "");
    // 8192 quads a batch: four indices each, joined by two repeated ones. The
    // indices are in client memory, so only the counts are compared.
    std::vector<GLsizei> counts;
    for (const DrawCall& call : draws.calls())
    {
        EXPECT_EQ(call.mode, static_cast<GLenum>(GL_TRIANGLE_STRIP));
        EXPECT_EQ(call.indexType, static_cast<GLenum>(GL_UNSIGNED_SHORT));
        counts.push_back(call.count);
    }
    // A batch of n quads takes 4n + 2(n - 1) indices. 8192 quads need 49150, twice, and the
    // remaining 20000 - 16384 = 3616 quads need 21694.
    EXPECT_EQ(counts, (std::vector<GLsizei>{49150, 49150, 21694}));
}

// ---- On nodes -----------------------------------------------------------

TEST_F(ParticleEmitterTest, NodesHoldTheirEmitterAndLinkIt)
{
    EmitterPtr a = plain();
    EmitterPtr b = plain();
    Node* first = Node::create("first");
    Node* second = Node::create("second");
    struct Row
    {
        const char* step;
        // The actions capture by reference and see the variables as they are when run. The
        // expected pointers beside them are copied when the table is built, while both nodes still
        // exist.
        std::function<void()> act;
        Node* nodeOfA;
        unsigned int refsOfA;
        Node* nodeOfB;
        unsigned int refsOfB;
        ParticleEmitter* onFirst;
        ParticleEmitter* onSecond;
    };
    const Row rows[] = {
        {"attach", [&] { first->setParticleEmitter(a.get()); }, first, 2, nullptr, 1, a.get(), nullptr},
        {"attach again", [&] { first->setParticleEmitter(a.get()); }, first, 2, nullptr, 1, a.get(), nullptr},
        {"replace", [&] { first->setParticleEmitter(b.get()); }, nullptr, 1, first, 2, b.get(), nullptr},
        {"move to another node", [&] { second->setParticleEmitter(b.get()); }, nullptr, 1, second, 2, nullptr,
         b.get()},
        {"detach", [&] { second->setParticleEmitter(nullptr); }, nullptr, 1, nullptr, 1, nullptr, nullptr},
        {"attach to both", [&] {
             first->setParticleEmitter(a.get());
             second->setParticleEmitter(b.get());
         },
         first, 2, second, 2, a.get(), b.get()},
        {"release the node", [&] {
             first->release();
             // Marks the node as gone, so that the loop skips asking it for its emitter.
             first = nullptr;
         },
         nullptr, 1, second, 2, nullptr, b.get()},
    };
    for (const Row& row : rows)
    {
        row.act();
        // The emitter's link back to its node is checked together with the reference count,
        // because each change of owner has to update both. Attaching the same emitter again must
        // not count twice, and moving it has to clear the node it came from.
        EXPECT_EQ(a->getNode(), row.nodeOfA) << row.step;
        EXPECT_EQ(a->getRefCount(), row.refsOfA) << row.step;
        EXPECT_EQ(b->getNode(), row.nodeOfB) << row.step;
        EXPECT_EQ(b->getRefCount(), row.refsOfB) << row.step;
        if (first)
        {
            EXPECT_EQ(first->getParticleEmitter(), row.onFirst) << row.step;
        }
        EXPECT_EQ(second->getParticleEmitter(), row.onSecond) << row.step;
    }
    second->release();
    // The emitter outlives its node, so the link back must be cleared or it would dangle.
    EXPECT_EQ(b->getNode(), nullptr);
    EXPECT_EQ(b->getRefCount(), 1u);
}

// Cloning a node clones its emitter instead of sharing it, since an emitter links back to a single
// node. The original has to stay attached and running.
TEST_F(ParticleEmitterTest, ACloneOfANodeCarriesAStoppedEmptyCopyOfItsEmitter)
{
    EmitterPtr emitter = plain();
    emitter->setEmissionRate(50);
    node->setParticleEmitter(emitter.get());
    emitter->start();
    emitter->update(100.0f);
    ASSERT_GT(emitter->getParticlesCount(), 0u);

    Node* copy = node->clone();
    ParticleEmitter* copied = copy->getParticleEmitter();
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, emitter.get());
    EXPECT_EQ(copied->getNode(), copy);
    // The copied node holds the only reference, so releasing that node below also ends the copied
    // emitter.
    EXPECT_EQ(copied->getRefCount(), 1u);
    EXPECT_FALSE(copied->isStarted());
    EXPECT_EQ(copied->getParticlesCount(), 0u);
    EXPECT_EQ(copied->getEmissionRate(), 50u);
    EXPECT_EQ(emitter->getNode(), node);
    EXPECT_TRUE(emitter->isStarted());
    copy->release();
}

TEST_F(ParticleEmitterTest, TheVisibleIteratorReturnsEmitterNodesWhereverTheyAre)
{
    // Both behind the camera, out of its frustum: only the emitter makes one visible.
    Node* behind = scene->addNode("behind");
    // The camera stands at z = 10 and looks towards -z, so z = 50 is behind it. Both nodes share
    // this place, which leaves the emitter as the one difference between them.
    behind->setTranslation(0.0f, 0.0f, 50.0f);
    Node* emitting = scene->addNode("emitting");
    emitting->setTranslation(0.0f, 0.0f, 50.0f);
    EmitterPtr emitter = plain();
    emitting->setParticleEmitter(emitter.get());

    Strings visible;
    // Restarts the walk, which getNext() then continues node by node until it returns null.
    scene->reset();
    for (Node* n = scene->getNext(); n; n = scene->getNext())
        visible.push_back(n->getId());
    // The node called behind is missing, while emitting is returned from the same place. The fire
    // node has no emitter in this test and lies in view at the origin.
    EXPECT_EQ(visible, (Strings{"eye", "fire", "emitting"}));
}

}

// ---- In scene files -----------------------------------------------------

TEST_F(ParticleEmitterTest, SceneFilesAttachEmittersByUrlAndInline)
{
    // Particle urls are found under the resource folder, which becomes the test's own, with the sprite shaders.
    copyEngineShaders(files, {"sprite.vert", "sprite.frag"});
    // The picture's path is relative to the particle file's own folder, while the sprite written
    // inside the scene below names res/spark.png.
    files.write("res/fire.particle", "particle fire\n{\nsprite\n{\npath = spark.png\n}\nemissionRate = 20\n}\n");
    png("res/spark.png", 4, 4);
    // The three nodes cover a reference to a file, an emitter written in place, and one lacking
    // its sprite, which must fail without taking the level with it.
    files.write("level.scene", "scene level\n{\n"
                               "node torch\n{\nparticle = res/fire.particle\n}\n"
                               "node sparks\n{\n"
                               "    particle\n    {\n"
                               "        sprite\n        {\n            path = res/spark.png\n        }\n"
                               "        particleCountMax = 7\n"
                               "    }\n}\n"
                               "node smoke\n{\nparticle\n{\nemissionRate = 5\n}\n}\n"
                               "}\n");
    gameplay::FileSystem::setResourcePath(files.path().c_str());

    LogCapture log;
    Scene* level = Scene::load("level.scene");
    // Set back before the assertion below, which would leave the function on failure and leave
    // later tests looking for resources in this test's folder.
    gameplay::FileSystem::setResourcePath(GAMEPLAY_TEST_RESOURCE_DIR);
    ASSERT_NE(level, nullptr) << log.text();

    Node* torch = level->findNode("torch");
    ASSERT_NE(torch, nullptr);
    ParticleEmitter* fromFile = torch->getParticleEmitter();
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(fromFile->getNode(), torch);
    EXPECT_EQ(fromFile->getRefCount(), 1u) << "the node holds the only reference";
    EXPECT_EQ(fromFile->getEmissionRate(), 20u);
    ASSERT_NE(fromFile->getTexture(), nullptr);
    // Four pixels wide is the size of spark.png, so the texture really came from the picture named
    // in the particle file.
    EXPECT_EQ(fromFile->getTexture()->getWidth(), 4u);

    Node* sparks = level->findNode("sparks");
    ASSERT_NE(sparks, nullptr);
    ParticleEmitter* written = sparks->getParticleEmitter();
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->getNode(), sparks);
    EXPECT_EQ(written->getRefCount(), 1u);
    EXPECT_EQ(written->getParticleCountMax(), 7u);

    // A namespace that makes no emitter leaves its node bare; the load goes on.
    Node* smoke = level->findNode("smoke");
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(smoke->getParticleEmitter(), nullptr);
    // The broken emitter is the only error of the whole load, so the other two nodes were read
    // without complaint.
    EXPECT_EQ(log.errors(), (Strings{"create -- Failed to load particle emitter: required namespace 'sprite' is missing."}));
    level->release();
}
