// Material files from memory: arbitrary text through the property reader and
// the material loader, then every pass bound to a node of a scene, so values,
// auto-bindings, samplers and render state all reach GL (an off-screen
// context on Mesa's software renderer).
//
// Shader paths are the one thing not left to the input (ShaderConfinement.h).
#include "FuzzLog.h"
#include "FuzzProperties.h"
#include "GLContext.h"
#include "SceneEye.h"
#include "ShaderConfinement.h"
#include "TempDir.h"
#include "FuzzGL.h"

#include "core/FileSystem.h"
#include "core/Properties.h"
#include "graphics/Image.h"
#include "graphics/Material.h"
#include "graphics/Pass.h"
#include "graphics/PngWriter.h"
#include "graphics/RenderState.h"
#include "graphics/Technique.h"
#include "scene/Camera.h"
#include "scene/Node.h"
#include "scene/Scene.h"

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

const char* const VERTEX = "attribute vec3 a_position;\n"
                           "uniform mat4 u_worldViewProjectionMatrix;\n"
                           "uniform vec3 u_vector;\n"
                           "uniform float u_float;\n"
                           "void main() { gl_Position = u_worldViewProjectionMatrix * vec4(a_position + u_vector * "
                           "u_float, 1.0); }\n";
const char* const FRAGMENT = "uniform sampler2D u_texture;\n"
                             "uniform vec4 u_color;\n"
                             "#ifdef TINT\n"
                             "uniform vec2 u_tint;\n"
                             "#endif\n"
                             "void main() { gl_FragColor = u_color * texture2D(u_texture, vec2(0.5))\n"
                             "#ifdef TINT\n"
                             " * u_tint.x\n"
                             "#endif\n"
                             "; }\n";

// What the target keeps alive across inputs: the context, its files, a scene to bind to.
struct World
{
    World()
    {
        fuzz::startGL(gl, dir, 8);
        dir->write("fx.vert", VERTEX);
        dir->write("fx.frag", FRAGMENT);
        dir->write("other/fx.frag", FRAGMENT);
        const unsigned char white[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                                         255, 255, 255, 255, 255, 255, 255, 255};
        PngWriter::write((dir->path() + "white.png").c_str(), 2, 2, white);
        RenderState::createDefaultStateBlock();

        scene = Scene::create("fuzz");
        test::addEye(scene, 60.0f, 0.5f, 50.0f, Vector3::zero(), 0.0f);
        scene->setAmbientColor(0.1f, 0.2f, 0.3f);
        node = scene->addNode("model");
        node->setTranslation(1.0f, 2.0f, -5.0f);
    }

    std::unique_ptr<test::GLContext> gl;
    std::unique_ptr<test::TempDir> dir;
    Scene* scene = nullptr;
    Node* node = nullptr;
};

std::string extraDefines(Pass* pass, void* cookie)
{
    (void)cookie;
    return std::strlen(pass->getId()) % 2 ? "TINT" : "";
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = (fuzz::silenceLog(), true);
    (void)quiet;
    static World world;

    std::unique_ptr<Properties> root = fuzz::readProperties(data, size);
    fuzz::confineShaders(root.get());

    // The root itself is never a material.
    const std::vector<Properties*> candidates = fuzz::candidateNamespaces(root.get());
    for (size_t i = 0; i < candidates.size(); ++i)
    {
        Material* material = Material::create(candidates[i], i % 2 ? &extraDefines : nullptr, nullptr);
        if (!material)
            continue;
        material->setNodeBinding(world.node);
        for (unsigned int t = 0; t < material->getTechniqueCount(); ++t)
        {
            Technique* technique = material->getTechniqueByIndex(t);
            for (unsigned int p = 0; p < technique->getPassCount(); ++p)
            {
                technique->getPassByIndex(p)->bind();
                technique->getPassByIndex(p)->unbind();
            }
        }
        material->setNodeBinding(nullptr);
        material->release();
    }
    return 0;
}
