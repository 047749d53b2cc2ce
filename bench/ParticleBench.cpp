// Particle emitters with 10,000 living particles that turn about their axes
// and loop through sprite frames:
// - update, beside a hand loop doing the same arithmetic on a plain array of
//   the same particles (the floor for this work on the CPU);
// - draw, beside 10,000 direct SpriteBatch::draw calls of the same quads on a
//   batch of the same texture and state.
// Both draw on an off-screen context of Mesa's software renderer; the quads
// are specks, so the time is the CPU's, not the rasteriser's.

#include "core/FileSystem.h"
#include "graphics/PngWriter.h"
#include "graphics/RenderState.h"
#include "graphics/SpriteBatch.h"
#include "math/Matrix.h"
#include "scene/Camera.h"
#include "scene/Node.h"
#include "scene/ParticleEmitter.h"
#include "scene/Scene.h"

#include "GLBenchWorld.h"
#include "SceneEye.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace gameplay;

namespace
{

// Used as the emitter's capacity, the number emitted, the batch's size argument and the bound of
// the loops over raw particle arrays, so ready() insists that this many particles exist.
const unsigned int PARTICLE_COUNT = 10000;
const unsigned int FRAME_COUNT = 4;
const float STEP_MS = 16.0f;

// The fixture the four benchmarks share through world(). The constructor returns early at the
// first failed step and leaves the later members null, which ready() reports as false and the
// destructor copes with.
struct ParticleWorld
{
    ParticleWorld()
    {
        if (!bench::startGL())
            return;

        // mkdtemp overwrites the six trailing X characters in place, so the template has to be a
        // writable string that ends in them.
        std::string folder = (std::filesystem::temp_directory_path() / "gameplay-bench-XXXXXX").string();
        if (!mkdtemp(folder.data()))
            return;
        // Set only once the directory exists; an empty string tells the destructor there is
        // nothing to delete.
        directory = folder;
        const std::string sheet = folder + "/sheet.png";
        const std::vector<unsigned char> pixels(8 * 8 * 4, 255);
        if (!PngWriter::write(sheet.c_str(), 8, 8, pixels.data()))
            return;

        scene = Scene::create("bench");
        test::addEye(scene, 45.0f, 0.5f, 100.0f, Vector3(0.0f, 0.0f, 20.0f), 0.0f);
        Node* node = scene->addNode("fire");

        emitter = ParticleEmitter::create(sheet.c_str(), ParticleEmitter::BLEND_ADDITIVE, PARTICLE_COUNT);
        if (!emitter)
            return;
        // Long lives, so no particle dies while the benchmark runs.
        emitter->setEnergy(1000000000L, 2000000000L);
        emitter->setSize(0.01f, 0.02f, 0.02f, 0.04f);
        emitter->setColor(Vector4(1, 0.5f, 0, 1), Vector4(0.1f, 0.1f, 0.1f, 0), Vector4(0, 0, 0, 0), Vector4::zero());
        emitter->setPosition(Vector3::zero(), Vector3(8, 8, 2));
        emitter->setVelocity(Vector3(0, 0.001f, 0), Vector3(0.001f, 0.001f, 0.001f));
        emitter->setAcceleration(Vector3::zero(), Vector3(0.0001f, 0.0001f, 0.0001f));
        emitter->setRotationPerParticle(-1.0f, 1.0f);
        emitter->setRotation(0.5f, 2.0f, Vector3(0, 1, 0), Vector3(0.2f, 0.2f, 0.2f));
        // Four frames of 4 x 4 pixels fill the 8 x 8 sheet exactly.
        emitter->setSpriteFrameCoords(FRAME_COUNT, 4, 4);
        emitter->setSpriteAnimated(true);
        emitter->setSpriteLooped(true);
        // The hand loop's frameSeconds of 0.05 is this same 50 ms; change both together or the two
        // updates stop doing equal work.
        emitter->setSpriteFrameDuration(50);
        emitter->setSpriteFrameRandomOffset(FRAME_COUNT);
        node->setParticleEmitter(emitter);
        // A fixed seed before emission, so values taken from std::rand repeat from run to run.
        std::srand(1);
        emitter->emitOnce(PARTICLE_COUNT);

        // The same texture, state and projection for the direct calls.
        batch.reset(SpriteBatch::create(emitter->getTexture(), nullptr, PARTICLE_COUNT));
        RenderState::StateBlock* state = batch->getStateBlock();
        // Depth is tested but not written, so overlapping quads do not hide one another and each
        // adds its light.
        state->setDepthWrite(false);
        state->setDepthTest(true);
        state->setBlendSrc(RenderState::BLEND_SRC_ALPHA);
        state->setBlendDst(RenderState::BLEND_ONE);
    }

    ~ParticleWorld()
    {
        batch.reset();
        if (emitter)
            emitter->release();
        if (scene)
            scene->release();
        RenderState::releaseDefaultStateBlock();
        if (!directory.empty())
        {
            // With an error code, a failed removal is reported there instead of thrown, and an
            // exception leaving a destructor would end the program.
            std::error_code ignored;
            std::filesystem::remove_all(directory, ignored);
        }
    }

    bool ready() const { return emitter && batch && emitter->getParticlesCount() == PARTICLE_COUNT; }

    std::string directory;
    Scene* scene = nullptr;
    ParticleEmitter* emitter = nullptr;
    std::unique_ptr<SpriteBatch> batch;
};

// Builds the fixture on the first call and keeps it until the program exits, so the particles
// carry over from one benchmark to the next: updates by the emitter benchmark change what later
// ones start from.
ParticleWorld& world()
{
    static ParticleWorld instance;
    bench::sharedGL();
    return instance;
}

void BM_ParticleEmitterUpdate(benchmark::State& state)
{
    ParticleWorld& w = world();
    if (!w.ready())
    {
        state.SkipWithError("no GL context or emitter");
        return;
    }
    for (auto _ : state)
    {
        w.emitter->update(STEP_MS);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * PARTICLE_COUNT);
}
BENCHMARK(BM_ParticleEmitterUpdate)->Unit(benchmark::kMicrosecond);

// The same particles in a plain array, stepped by a loop written for them alone.
void BM_ParticleHandLoopUpdate(benchmark::State& state)
{
    ParticleWorld& w = world();
    if (!w.ready())
    {
        state.SkipWithError("no GL context or emitter");
        return;
    }
    // Steps a copy, so the emitter's own particles stay as they were for the draw benchmarks.
    std::vector<ParticleEmitter::Particle> particles(w.emitter->getParticles(),
                                                     w.emitter->getParticles() + PARTICLE_COUNT);
    const float frameSeconds = 0.05f;
    Matrix rotation;
    for (auto _ : state)
    {
        // Energy starts between 1e9 and 2e9, where neighbouring floats are 64 or more apart;
        // taking 16 away in float would be lost to rounding, so the subtraction is done in double.
        const double dt = STEP_MS;
        const float seconds = static_cast<float>(dt * 0.001);
        for (ParticleEmitter::Particle& p : particles)
        {
            p.energy = static_cast<long>(static_cast<double>(p.energy) - dt);
            Matrix::createRotation(p.rotationAxis, p.rotationSpeed * seconds, &rotation);
            rotation.transformVector(&p.velocity);
            rotation.transformVector(&p.acceleration);
            // Velocity is turned and accelerated first and position then uses the new value;
            // swapping the steps would give different paths.
            p.velocity += p.acceleration * seconds;
            p.position += p.velocity * seconds;
            p.angle += p.rotationPerParticleSpeed * seconds;
            // Runs from 0 at birth to 1 at zero energy. The division relies on energyStart being
            // non-zero, which the billion set as the shortest life ensures.
            const float lifeUsed = 1.0f - static_cast<float>(p.energy) / static_cast<float>(p.energyStart);
            p.color = p.colorStart + (p.colorEnd - p.colorStart) * lifeUsed;
            p.size = p.sizeStart + (p.sizeEnd - p.sizeStart) * lifeUsed;
            p.timeOnCurrentFrame += seconds;
            // One test per step is enough because 0.016 s is shorter than a frame. From zero, the
            // fourth step reaches 0.064, moves to the next frame and carries 0.014 over; a step
            // longer than 0.05 would need a loop.
            if (p.timeOnCurrentFrame >= frameSeconds)
            {
                p.timeOnCurrentFrame -= frameSeconds;
                if (++p.frame >= FRAME_COUNT)
                    p.frame = 0;
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * PARTICLE_COUNT);
}
BENCHMARK(BM_ParticleHandLoopUpdate)->Unit(benchmark::kMicrosecond);

// Neither draw benchmark calls update, so both draw the particles frozen where the earlier
// benchmarks left them.
void BM_ParticleEmitterDraw(benchmark::State& state)
{
    ParticleWorld& w = world();
    if (!w.ready())
    {
        state.SkipWithError("no GL context or emitter");
        return;
    }
    for (auto _ : state)
    {
        w.emitter->draw();
        // Waits for the queued GL work to complete, so each iteration pays for its own drawing.
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * PARTICLE_COUNT);
}
BENCHMARK(BM_ParticleEmitterDraw)->Unit(benchmark::kMicrosecond);

// The same quads through SpriteBatch::draw, one call each, facing the same camera.
void BM_SpriteBatchDirectDraw(benchmark::State& state)
{
    ParticleWorld& w = world();
    if (!w.ready())
    {
        state.SkipWithError("no GL context or emitter");
        return;
    }
    const ParticleEmitter::Particle* particles = w.emitter->getParticles();
    const float* coords = w.emitter->getSpriteTexCoords();
    Node* node = w.emitter->getNode();
    const Matrix& eyeWorld = w.scene->getActiveCamera()->getNode()->getWorldMatrix();
    // The camera stays still during the run, so its axes are read once, outside the timed loop.
    Vector3 right, up;
    eyeWorld.getRightVector(&right);
    eyeWorld.getUpVector(&up);
    const Vector2 pivot(0.5f, 0.5f);
    for (auto _ : state)
    {
        w.batch->setProjectionMatrix(node->getViewProjectionMatrix());
        w.batch->start();
        for (unsigned int i = 0; i < PARTICLE_COUNT; ++i)
        {
            const ParticleEmitter::Particle& p = particles[i];
            // Each frame has four consecutive floats, so frame 2 starts at index 8.
            const float* uv = coords + 4 * p.frame;
            w.batch->draw(p.position, right, up, p.size, p.size, uv[0], uv[1], uv[2], uv[3], p.color, pivot,
                          p.angle);
        }
        w.batch->finish();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * PARTICLE_COUNT);
}
BENCHMARK(BM_SpriteBatchDirectDraw)->Unit(benchmark::kMicrosecond);

}
