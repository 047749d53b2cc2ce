// Terrain definitions from arbitrary property text: each of the first
// namespaces goes to Terrain::create, and every terrain made is put on a node
// of a scene, drawn with its flags switched, asked for heights and given one
// more layer, on an off-screen context (Mesa's software renderer).
//
// Files are the one thing not left to the input: every path key names one of
// the terrain fixture's files (height maps, layer textures, blend map) in the
// target's folder, and the material is the engine's own (or one that does not
// exist). Patches narrower than 8 cells are widened to 8, so one input cannot
// ask for tens of thousands of materials. The shader variants the patches
// compile are kept for later inputs: compiling them is most of the time.
#include "FuzzLog.h"
#include "FuzzGL.h"
#include "SceneEye.h"
#include "TerrainFiles.h"

#include "core/FileSystem.h"
#include "core/MemoryStream.h"
#include "core/Properties.h"
#include "graphics/Effect.h"
#include "graphics/Material.h"
#include "graphics/Pass.h"
#include "graphics/RenderState.h"
#include "graphics/Technique.h"
#include "scene/Camera.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "scene/Terrain.h"
#include "scene/TerrainPatch.h"

#include <algorithm>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace gameplay;

namespace
{

const char* const FILES[] = {"heights.png", "heights.raw", "heights.r16", "red.png", "blue.png", "halves.png"};

// What the target keeps alive across inputs: the context, the fixture files, a scene with a camera.
struct World
{
    World()
    {
        fuzz::startGL(gl, dir, 16);
        test::TerrainFiles::write(dir->path());
        // The default material and its shaders are the build's.
        FileSystem::setResourcePath(GAMEPLAY_FUZZ_RESOURCE_DIR);
        RenderState::createDefaultStateBlock();
        // Made here so the effect cache outlives the world, which releases its effects at exit.
        if (Effect* plain = Effect::createFromFile("res/shaders/terrain.vert", "res/shaders/terrain.frag",
                                                   "LAYER_COUNT 0;SAMPLER_COUNT 0"))
            effects.push_back(plain);

        scene = Scene::create("fuzz");
        test::addEye(scene, 60.0f, 0.5f, 500.0f, Vector3(0.0f, 60.0f, 10.0f), -1.3f);
    }

    ~World()
    {
        for (Effect* effect : effects)
            effect->release();
        scene->release();
    }

    std::string file(const char* value) const
    {
        for (const char* name : FILES)
        {
            if (value && std::strcmp(value, name) == 0)
                return dir->path() + name;
        }
        return dir->path() + FILES[(value ? std::strlen(value) : 0) % (sizeof(FILES) / sizeof(FILES[0]))];
    }

    // Holds the effects of terrain's materials, up to a limit.
    void keepEffects(const Terrain* terrain)
    {
        for (unsigned int i = 0; i < terrain->getPatchCount() && effects.size() < MAX_EFFECTS; ++i)
        {
            TerrainPatch* patch = terrain->getPatch(i);
            for (unsigned int level = 0; level < patch->getMaterialCount(); ++level)
            {
                Material* material = patch->getMaterial(static_cast<int>(level));
                Technique* technique = material ? material->getTechnique() : nullptr;
                Pass* pass = technique && technique->getPassCount() ? technique->getPassByIndex(0) : nullptr;
                Effect* effect = pass ? pass->getEffect() : nullptr;
                if (effect && std::find(effects.begin(), effects.end(), effect) == effects.end())
                {
                    effect->addRef();
                    effects.push_back(effect);
                }
            }
        }
    }

    static const size_t MAX_EFFECTS = 256;

    std::unique_ptr<test::GLContext> gl;
    std::unique_ptr<test::TempDir> dir;
    Scene* scene = nullptr;
    std::vector<Effect*> effects;
};

// Points every file key at the fixture and keeps patches at 8 cells or more.
void confine(const World& world, Properties* properties, int depth)
{
    if (depth > Properties::MAX_NESTING_DEPTH)
        return;
    properties->rewind();
    while (const char* name = properties->getNextProperty())
    {
        const char* value = properties->getString();
        if (std::strcmp(name, "path") == 0 || std::strcmp(name, "heightmap") == 0 ||
            std::strcmp(name, "normalMap") == 0)
        {
            properties->setString(nullptr, world.file(value).c_str());
        }
        else if (std::strcmp(name, "material") == 0)
        {
            const bool absent = value && std::strcmp(value, "absent.material") == 0;
            properties->setString(nullptr, absent ? "absent.material" : Terrain::DEFAULT_MATERIAL_PATH);
        }
        else if (std::strcmp(name, "patchSize") == 0)
        {
            const int size = properties->getInt();
            if (size > 0 && size < 8)
                properties->setString(nullptr, "8");
        }
    }
    while (Properties* child = properties->getNextNamespace())
        confine(world, child, depth + 1);
}

void exercise(World& world, Terrain* terrain)
{
    Node* node = world.scene->addNode("ground");
    node->setTerrain(terrain);
    for (float x : {-100.0f, -3.5f, 0.0f, 17.25f})
        (void)terrain->getHeight(x, x * 0.5f);
    terrain->draw();
    world.keepEffects(terrain);
    terrain->setFlag(Terrain::DEBUG_PATCHES, true);
    terrain->setFlag(static_cast<Terrain::Flags>(Terrain::FRUSTUM_CULLING | Terrain::LEVEL_OF_DETAIL), false);
    terrain->draw(true);
    terrain->addLayer(7, world.file("red.png").c_str(), Vector2(2.0f, 2.0f), world.file("halves.png").c_str(), 3, 0);
    node->translate(1.0f, 2.0f, 3.0f);
    terrain->draw();
    world.keepEffects(terrain);
    (void)node->getBoundingSphere();
    world.scene->removeNode(node);
}

// Made before the first input, so that its shader compile is not charged to it.
World* world = nullptr;

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::silenceLog();
    static World instance;
    world = &instance;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{

    std::unique_ptr<MemoryStream> stream(MemoryStream::create(data, size));
    std::unique_ptr<Properties> root(Properties::createFromStream(stream.get()));
    if (!root)
        __builtin_trap();
    confine(*world, root.get(), 0);

    // The root itself (its first namespace is the definition) and the first top-level namespaces.
    std::vector<Properties*> candidates{root.get()};
    root->rewind();
    while (Properties* child = root->getNextNamespace())
    {
        if (candidates.size() < 3)
            candidates.push_back(child);
    }
    for (Properties* candidate : candidates)
    {
        Terrain* terrain = Terrain::create(candidate);
        if (!terrain)
            continue;
        exercise(*world, terrain);
        terrain->release();
    }
    return 0;
}
