// Particle files from arbitrary property text: each namespace that makes an
// emitter is attached to a node of a scene with a camera, started, updated
// for a few fixed steps, emitted from once, drawn (an off-screen context on
// Mesa's software renderer), stopped, run out and cloned.
//
// The sprite's "path" is the one thing not left to the input: every "path" is
// pointed at the target's own picture. Particle counts the emitter accepts
// but that only make a run slow are brought down to a few thousand; counts it
// refuses (negative or above its limit) are left as they are.
#include "FuzzGL.h"
#include "FuzzLog.h"
#include "FuzzProperties.h"
#include "GLContext.h"
#include "SceneEye.h"
#include "TempDir.h"

#include "core/Properties.h"
#include "graphics/PngWriter.h"
#include "graphics/RenderState.h"
#include "graphics/SpriteBatch.h"
#include "graphics/Texture.h"
#include "scene/Node.h"
#include "scene/ParticleEmitter.h"
#include "scene/Scene.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace gameplay;

namespace
{

const int MANY_PARTICLES = 4096;

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What the target keeps alive across inputs: the context, its files, a scene to emit in.
struct World
{
    World()
    {
        fuzz::startGL(gl, dir, 16);
        for (const char* shader : {"sprite.vert", "sprite.frag"})
        {
            const std::string source = readFile(std::string(GAMEPLAY_SHADER_DIR) + shader);
            if (source.empty())
                std::abort();
            dir->write(std::string("res/shaders/") + shader, source);
        }
        // Four frames of 2 x 1 pixels in two rows.
        const unsigned char pixels[4 * 2 * 4] = {255, 0,   0,   255, 0,   255, 0,   255, 0,   0,   255,
                                                 255, 255, 255, 0,   128, 255, 0,   255, 255, 0,   255,
                                                 255, 64,  128, 128, 128, 255, 0,   0,   0,   0};
        if (!PngWriter::write((dir->path() + "sprite.png").c_str(), 4, 2, pixels))
            std::abort();
        RenderState::createDefaultStateBlock();
        // Held for the whole run, so the picture and the sprite shaders stay
        // cached instead of being loaded and compiled again for every input.
        Texture* texture = Texture::create("sprite.png", true);
        keeper.reset(SpriteBatch::create(texture));
        if (texture)
            texture->release();
        if (!keeper)
            std::abort();

        scene = Scene::create("fuzz");
        test::addEye(scene, 60.0f, 0.5f, 50.0f, Vector3(0.0f, 0.0f, 10.0f), 0.0f);
        node = scene->addNode("fire");
        node->setTranslation(0.5f, -0.25f, 1.0f);
        node->rotateY(0.5f);
    }

    std::unique_ptr<test::GLContext> gl;
    std::unique_ptr<test::TempDir> dir;
    std::unique_ptr<SpriteBatch> keeper;
    Scene* scene = nullptr;
    Node* node = nullptr;
};

// Points a "path" at the target's picture and brings a large accepted count down.
void confine(Properties* properties, const char* name)
{
    if (std::strcmp(name, "path") == 0)
    {
        const char* value = properties->getString();
        if (!value || std::strcmp(value, "sprite.png") != 0)
            properties->setString(nullptr, "sprite.png");
    }
    else if (std::strcmp(name, "particleCountMax") == 0)
    {
        const int count = properties->getInt();
        if (count > MANY_PARTICLES && count <= static_cast<int>(ParticleEmitter::PARTICLE_COUNT_LIMIT))
            properties->setString(nullptr, "4096");
    }
}

void exercise(ParticleEmitter* emitter, Node* node)
{
    node->setParticleEmitter(emitter);
    emitter->start();
    for (float step : {5.0f, 16.0f, 16.0f, 250.0f, 1000.0f})
        emitter->update(step);
    emitter->emitOnce(8);
    emitter->draw();
    emitter->stop();
    emitter->update(33.0f);
    emitter->draw();
    ParticleEmitter* copy = emitter->clone();
    if (copy)
    {
        copy->emitOnce(2);
        copy->release();
    }
    node->setParticleEmitter(nullptr);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = (fuzz::silenceLog(), true);
    (void)quiet;
    static World world;

    std::unique_ptr<Properties> root = fuzz::readProperties(data, size);
    fuzz::visitProperties(root.get(), &confine);

    // The root itself is never a particle namespace.
    for (Properties* candidate : fuzz::candidateNamespaces(root.get()))
    {
        std::srand(static_cast<unsigned int>(size));
        ParticleEmitter* emitter = ParticleEmitter::create(candidate);
        if (!emitter)
            continue;
        exercise(emitter, world.node);
        emitter->release();
    }
    return 0;
}
