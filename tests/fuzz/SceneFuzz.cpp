// Scene files from memory: arbitrary text through the property reader and the
// scene-file reader, over a folder of the target's own: a main scene bundle
// of generated models with its material file, a bundle of parts to stitch by
// prefix, a property file of cameras, lights and materials and one of
// animations. Both bundles hold animations objects. Materials are
// made for real on an off-screen GL context (Mesa's software renderer).
//
// A headless game runs beside it, so collision objects and the "physics"
// namespace reach a live physics controller; the world steps a few frames
// after each load, with the scene's bodies and constraints in it.
//
// Inputs stay inside that folder: text with a '/' is passed over (no path can
// leave it, and no url reaches a namespace path), and every shader key is
// pointed at the target's own shaders (ShaderConfinement.h).
#include "FuzzGL.h"
#include "FuzzGame.h"
#include "FuzzLog.h"
#include "GLContext.h"
#include "ShaderConfinement.h"
#include "TempDir.h"

#include "BundleWriter.h"
#include "Props.h"
#include "Shapes.h"

#include "core/MemoryStream.h"
#include "core/Properties.h"
#include "graphics/RenderState.h"
#include "math/Vector3.h"
#include "physics/PhysicsController.h"
#include "scene/Scene.h"
#include "scene/SceneLoader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace gameplay
{

struct SceneLoaderAccess
{
    static Scene* load(Properties* properties, const std::string& path)
    {
        SceneLoader loader;
        return loader.loadInternal(properties, path);
    }
};

}

using namespace gameplay;

namespace
{

const char* const VERTEX = "attribute vec3 a_position;\n"
                           "uniform mat4 u_worldViewProjectionMatrix;\n"
                           "void main() { gl_Position = u_worldViewProjectionMatrix * vec4(a_position, 1.0); }\n";
const char* const FRAGMENT = "uniform vec4 u_color;\nvoid main() { gl_FragColor = u_color; }\n";

const char* const MATERIALS = "material lit\n{\nu_worldViewProjectionMatrix = WORLD_VIEW_PROJECTION_MATRIX\n"
                              "u_color = 1, 0, 0, 1\ntechnique\n{\npass\n{\nvertexShader = fx.vert\n"
                              "fragmentShader = fx.frag\n}\n}\n}\n";

const std::string OBJECTS = std::string("camera wide\n{\ntype = PERSPECTIVE\nfieldOfView = 70\n}\n"
                            "camera flat\n{\ntype = ORTHOGRAPHIC\nzoomX = 10\nzoomY = 5\n}\n"
                            "light lamp\n{\ntype = POINT\ncolor = 1, 1, 0\nrange = 4\n}\n"
                            "light sun\n{\ntype = DIRECTIONAL\ncolor = 1, 1, 1\n}\n") +
                            MATERIALS;

const char* const ANIMATIONS = "animation slide\n{\nproperty = ANIMATE_TRANSLATE\nkeyCount = 3\n"
                               "keyTimes = 0 500 1000\nkeyValues = 0 0 0 1 0 0 1 1 0\ncurve = LINEAR\n"
                               "repeatCount = INDEFINITE\nframeCount = 30\nclip half\n{\nbegin = 0\nend = 15\n}\n}\n"
                               "animation fade\n{\nproperty = ANIMATE_SCALE_X\nkeyCount = 2\nkeyTimes = 0 200\n"
                               "keyValues = 1 2\ncurve = LINEAR\n}\n";

BundleWriter::Node modelNode(const std::string& id, const std::string& mesh, float x)
{
    BundleWriter::Node node;
    node.id = id;
    node.transform[12] = x;
    node.model.mesh = mesh;
    node.model.materials = {"lit"};
    return node;
}

// What the target keeps alive across inputs: the context and its folder.
struct World
{
    World()
    {
        fuzz::startGL(gl, dir, 8);
        dir->write("fx.vert", VERTEX);
        dir->write("fx.frag", FRAGMENT);
        dir->write("other/fx.frag", FRAGMENT);
        dir->write("scene.material", MATERIALS);
        dir->write("objects.props", OBJECTS);
        RenderState::createDefaultStateBlock();

        const models::Color grey(0.5f, 0.5f, 0.5f);
        BundleWriter main;
        main.addMesh("carMesh", models::car(2, 1, 0.8f).toRecord());
        main.addMesh("treeMesh", models::tree(2, grey, grey).toRecord());
        BundleWriter::Node car = modelNode("car", "carMesh", 0);
        car.children.resize(1);
        car.children[0].id = "driver";
        car.children[0].camera.type = BundleWriter::PERSPECTIVE;
        BundleWriter::Node lamp;
        lamp.id = "lamp";
        lamp.light.type = BundleWriter::POINT;
        const float ambient[3] = {0.2f, 0.2f, 0.2f};
        main.addScene("level", {car, modelNode("tree1", "treeMesh", 3), modelNode("tree2", "treeMesh", 6), lamp},
                      "driver", ambient);
        // The car and the lamp move together in one animation.
        BundleWriter::AnimationChannel drive;
        drive.target = "car";
        drive.attribute = 10;
        drive.keyTimes = {0, 1000};
        drive.keyValues = {0, 5};
        BundleWriter::AnimationChannel glow = drive;
        glow.target = "lamp";
        glow.attribute = 11;
        main.addAnimations("moves", {{"drive", {drive, glow}}});
        dir->write("scene.gpb", main.bytes());

        BundleWriter parts;
        parts.addMesh("wheelMesh", models::cylinder(0.3f, 0.2f, 8, grey).toRecord());
        parts.addNode(modelNode("wheel1", "wheelMesh", 1));
        parts.addNode(modelNode("wheel2", "wheelMesh", 2));
        parts.addNode(modelNode("wheelCap", "wheelMesh", 3));
        BundleWriter::AnimationChannel spin;
        spin.target = "wheel1";
        spin.attribute = 8;
        spin.keyTimes = {0, 500};
        spin.keyValues = {0, 0, 0, 1, 0, 0, 1, 0};
        parts.addAnimations("spins", {{"spin", {spin}}});
        dir->write("parts.gpb", parts.bytes());
        dir->write("anims.props", ANIMATIONS);
    }

    std::unique_ptr<test::GLContext> gl;
    std::unique_ptr<test::TempDir> dir;
};

}

// The game starts before any input, as the leak check expects, and before the
// folder, since it points the resource path at its own.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("ALSOFT_DRIVERS", "null", 1);
    static fuzz::FuzzGame game;
    game.run();
    if (!game.getPhysicsController())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = (fuzz::silenceLog(), true);
    (void)quiet;
    static World world;

    if (std::memchr(data, '/', size))
        return 0;
    std::unique_ptr<MemoryStream> stream(MemoryStream::create(data, size));
    std::unique_ptr<Properties> root(Properties::createFromStream(stream.get()));
    if (!root)
        __builtin_trap();
    fuzz::confineShaders(root.get());

    Scene* scene = SceneLoaderAccess::load(root.get(), "fuzz.scene");
    if (scene)
    {
        for (int frame = 0; frame < 3; ++frame)
            Game::getInstance()->getPhysicsController()->update(16.0f);
        scene->release();
    }
    Game::getInstance()->getPhysicsController()->setGravity(Vector3(0.0f, -9.8f, 0.0f));
    return 0;
}
