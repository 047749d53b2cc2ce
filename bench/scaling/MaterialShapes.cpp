// Material files, loaded with Material::create on the engine's own shaders, and a
// level's material file that the patches of a terrain take their material from.

#include "core/FileSystem.h"
#include "graphics/Material.h"
#include "graphics/MaterialParameter.h"
#include "graphics/PngWriter.h"
#include "graphics/Technique.h"
#include "scene/HeightField.h"
#include "scene/Terrain.h"
#include "scene/TerrainPatch.h"

#include "Shapes.h"

#include <memory>
#include <string>
#include <vector>

namespace gameplay
{
namespace scaling
{

namespace
{

// One complete pass block, pasted into every technique below. All passes name the same two shader
// files, so a larger n adds passes but no further shader sources.
const char* const PASS = "        pass\n        {\n            vertexShader = res/shaders/colored.vert\n"
                         "            fragmentShader = res/shaders/colored.frag\n        }\n";

// Loads the material file, hands the material to check, releases it.
Load materialLoad(const Folder& folder, const std::string& text, uint64_t otherBytes,
                  std::function<bool(Material*)> check)
{
    // The text is written and counted by refLoad; otherBytes is added afterwards for input that
    // lies outside the material file.
    Load load = refLoad(
        folder, "shape.material", text, [](const char* path) { return Material::create(path); }, check);
    load.bytes += otherBytes;
    return load;
}

}

void addMaterialShapes(std::vector<Shape>& shapes)
{
    const char* reader = "materials";
    shapes.push_back({reader, "parameters of one material, the last read by name", "parameters", 2000, Needs::GL,
                      [](unsigned int n, const Folder& folder) {
                          std::string text = "material big\n{\n";
                          for (unsigned int i = 0; i < n; ++i)
                              text += "    " + id("u_value", i) + " = 1, 0.5, 0.25, 1\n";
                          // The first literal is made a std::string because two character pointers
                          // cannot be joined with +.
                          text += std::string("    technique\n    {\n") + PASS + "    }\n}\n";
                          // The count shows that no parameter was dropped or merged, and the
                          // lookup by name asks for the one written last. With n = 0 the name
                          // would be built from a wrapped index, so n must be at least 1.
                          return materialLoad(folder, text, 0, [n](Material* material) {
                              return material->getParameterCount() == n &&
                                     material->getParameter(id("u_value", n - 1).c_str()) != nullptr;
                          });
                      }});
    shapes.push_back({reader, "techniques of one material", "techniques", 300, Needs::GL,
                      [](unsigned int n, const Folder& folder) {
                          std::string text = "material big\n{\n    u_diffuseColor = 1, 0, 0, 1\n";
                          // The techniques have distinct ids and one pass each, so techniques and
                          // passes grow together, while the single parameter stays at the material
                          // level.
                          for (unsigned int i = 0; i < n; ++i)
                              text += "    technique " + id("t", i) + "\n    {\n" + PASS + "    }\n";
                          text += "}\n";
                          return materialLoad(folder, text, 0, [n](Material* material) {
                              return material->getTechniqueCount() == n &&
                                     material->getTechnique(id("t", n - 1).c_str()) != nullptr;
                          });
                      }});
    shapes.push_back({reader, "passes of one technique", "passes", 300, Needs::GL, [](unsigned int n, const Folder& folder) {
                          std::string text = "material big\n{\n    technique\n    {\n";
                          // The same block is repeated inside one technique without an id, which
                          // the check then fetches without a name. It tests the technique for null
                          // before asking for its passes.
                          for (unsigned int i = 0; i < n; ++i)
                              text += PASS;
                          text += "    }\n}\n";
                          return materialLoad(folder, text, 0, [n](Material* material) {
                              return material->getTechnique() && material->getTechnique()->getPassCount() == n;
                          });
                      }});
    shapes.push_back({reader, "samplers on textures of their own", "samplers", 200, Needs::GL,
                      [](unsigned int n, const Folder& folder) {
                          // 4 x 4 pixels of 4 bytes each make 64 bytes. The samplers get the same
                          // picture content but a file each, so no two of them share a path.
                          const std::vector<unsigned char> pixels(4 * 4 * 4, 200);
                          std::string text = "material big\n{\n";
                          for (unsigned int i = 0; i < n; ++i)
                          {
                              // The picture is written while the text is built, so it exists
                              // before the material that names its path is loaded.
                              const std::string png = folder.path(id("t", i) + ".png");
                              PngWriter::write(png.c_str(), 4, 4, pixels.data());
                              text += "    sampler " + id("u_texture", i) + "\n    {\n        path = " + png +
                                      "\n        wrapS = CLAMP\n        wrapT = CLAMP\n        minFilter = LINEAR\n"
                                      "        magFilter = LINEAR\n    }\n";
                          }
                          text += std::string("    technique\n    {\n") + PASS + "    }\n}\n";
                          // The pictures are counted at 80 bytes per sampler, 16,000 for n = 200,
                          // on top of the material text.
                          return materialLoad(folder, text, n * 80u, [n](Material* material) {
                              return material->getParameterCount() == n;
                          });
                      }});
    // A row of n terrain patches, two levels each, whose material is one of a level's material file holding a
    // material of about 1.6 KB for each patch besides it: 256 patches over 410 KB at 8x.
    shapes.push_back({reader, "terrain patches sharing a level material file", "patches", 32, Needs::GL,
                      [](unsigned int n, const Folder& folder) {
                          // The buffer is owned here and freed with delete[]. If the file can't be
                          // read the pointer is null and the text starts empty, so it then holds
                          // no material named ground.
                          std::unique_ptr<char[]> own(FileSystem::readAll(Terrain::DEFAULT_MATERIAL_PATH));
                          std::string text = own ? own.get() : "";
                          const size_t name = text.find("material terrain");
                          // The 16 characters of "material terrain" are replaced, which renames
                          // that material to ground, the id asked for at the end of the path. Only
                          // its first occurrence changes.
                          if (name != std::string::npos)
                              text.replace(name, 16, "material ground");
                          for (unsigned int i = 0; i < n; ++i)
                          {
                              // These materials are filler that no patch asks for: 40 parameters
                              // and a technique each. They make the file grow with n along with
                              // the number of patches.
                              text += "material " + id("wall", i) + "\n{\n";
                              for (unsigned int k = 0; k < 40; ++k)
                                  text += "    " + id("u_value", k) + " = 1, 0.5, 0.25, 1\n";
                              text += std::string("    technique\n    {\n") + PASS + "    }\n}\n";
                          }
                          // The part after # selects one material of the file by its id. It is
                          // added to the path after writing, so it isn't part of the file's name.
                          const std::string path = folder.write("level.material", text) + "#ground";
                          Load load;
                          load.bytes = text.size();
                          load.run = [n, path] {
                              // Neighbouring patches share their edge samples, so n patches of 4
                              // cells need 4 * n + 1 columns: 129 for n = 32. Five rows give a
                              // single row of patches.
                              HeightField* field = HeightField::create(4 * n + 1, 5);
                              Terrain* terrain = Terrain::create(field, Vector3::one(), 4, 2, 0.0f, nullptr, path.c_str());
                              bool ok = terrain && terrain->getPatchCount() == n;
                              // The loop tests ok first, so it is skipped when the terrain is null
                              // or has the wrong number of patches, and it stops at the first
                              // patch without a material.
                              for (unsigned int i = 0; ok && i < n; ++i)
                                  ok = terrain->getPatch(i)->getMaterial(1) != nullptr;
                              // The release doesn't depend on ok, so a terrain that fails the
                              // checks is released too.
                              if (terrain)
                                  terrain->release();
                              return ok;
                          };
                          return load;
                      }});
}

}
}
