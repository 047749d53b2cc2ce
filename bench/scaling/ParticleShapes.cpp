// Particle files, loaded with ParticleEmitter::create, alone and through a scene file.

#include "graphics/PngWriter.h"
#include "scene/Node.h"
#include "scene/ParticleEmitter.h"
#include "scene/Scene.h"

#include "SceneFiles.h"

#include <string>
#include <vector>

namespace gameplay
{
namespace scaling
{

namespace
{

// A sheet of side x side pixels of one-pixel frames.
std::string writeSheet(const Folder& folder, int side)
{
    const std::string path = folder.path("sheet.png");
    // The cast comes first so that the product is worked out as size_t, not int. Four bytes a
    // pixel, all 255, make an opaque white sheet: 1,024 bytes at side 16, 262,144 at side 256.
    const std::vector<unsigned char> pixels(static_cast<size_t>(side) * side * 4, 255);
    PngWriter::write(path.c_str(), side, side, pixels.data());
    return path;
}

std::string particleFile(const std::string& sheet, unsigned int particles, unsigned int frames)
{
    // Only the sheet's path and the two counts vary; the other settings are the same for the three
    // shapes below. A frame is one pixel wide and high, so the sheet's area bounds frameCount: 256
    // at side 16, 65,536 at side 256.
    return "particle fire\n{\n    sprite\n    {\n        path = " + sheet +
           "\n        blending = ADDITIVE\n        width = 1\n        height = 1\n        animated = true\n"
           "        frameCount = " + std::to_string(frames) + "\n    }\n    particleCountMax = " +
           std::to_string(particles) +
           "\n    emissionRate = 40\n    sizeStartMin = 0.5\n    sizeStartMax = 1\n    energyMin = 200\n"
           "    energyMax = 900\n    colorStart = 1, 0.5, 0, 1\n    velocity = 0, 2, 0\n}\n";
}

Load particleLoad(const Folder& folder, const std::string& text)
{
    return refLoad(
        folder, "shape.particle", text, [](const char* path) { return ParticleEmitter::create(path); },
        [](ParticleEmitter*) { return true; });
}

}

void addParticleShapes(std::vector<Shape>& shapes)
{
    const char* reader = "particles";
    shapes.push_back({reader, "particles of one emitter", "particles", 20000, Needs::GL,
                      [](unsigned int n, const Folder& folder) {
                          return particleLoad(folder, particleFile(writeSheet(folder, 16), n, 4));
                      }});
    shapes.push_back({reader, "sprite frames of one emitter", "frames", 8000, Needs::GL,
                      [](unsigned int n, const Folder& folder) {
                          // The sheet is 256 pixels a side because 8,000 one-pixel frames don't
                          // fit in the 256 pixels of the smaller sheet. The particle count is held
                          // at 100 so that only the frames grow.
                          return particleLoad(folder, particleFile(writeSheet(folder, 256), 100, n));
                      }});
    shapes.push_back({reader, "emitters of a scene file sharing one particle file", "emitters", 500, Needs::GL,
                      [](unsigned int n, const Folder& folder) {
                          // Files are written from the inside out: the sheet's path goes into the
                          // particle file, whose path goes into the scene's n entries.
                          const std::string particle = particleFile(writeSheet(folder, 16), 100, 4);
                          const std::string particlePath = folder.write("fire.particle", particle);
                          std::string text = "scene sparks\n{\n";
                          for (unsigned int i = 0; i < n; ++i)
                              text += "    node " + id("n", i) + "\n    {\n        particle = " + particlePath + "\n    }\n";
                          text += "}\n";
                          const std::string path = folder.write("shape.scene", text);
                          Load load;
                          load.bytes = text.size() + particle.size();
                          // path and n are captured by value because run is called after this
                          // function has returned and its locals are gone.
                          load.run = [path, n] {
                              Scene* scene = Scene::load(path.c_str());
                              // n must be at least 1, since n - 1 wraps on an unsigned 0; at 500
                              // the node looked for is n499. The answer goes into made before the
                              // release, which may free the node along with its scene.
                              Node* last = scene ? scene->findNode(id("n", n - 1).c_str()) : nullptr;
                              const bool made = last && last->getParticleEmitter();
                              if (scene)
                                  scene->release();
                              return made;
                          };
                          return load;
                      }});
}

}
}
