#ifndef GAMEPLAY_BENCH_SCALING_SHAPES_H_
#define GAMEPLAY_BENCH_SCALING_SHAPES_H_

// The shapes the scaling benchmark feeds the readers: for each, a maker that
// writes a valid file (or files) of a given size and returns the load to time.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gameplay
{
namespace scaling
{

/** What a shape's process must set up before its files are made. */
enum class Needs
{
    NOTHING,
    // Mesa's software renderer on an off-screen context, the build's resources.
    GL,
    // GL and a headless game (its physics, AI and animation controllers, its viewport).
    GAME
};

/** One load (and walk) of files made before the clock starts. */
struct Load
{
    /** The bytes of the files the load reads. */
    uint64_t bytes = 0;
    /** Loads, walks and frees everything; false when the load did not give what was written. */
    std::function<bool()> run;
    /** What the maker kept for run (a loaded scene for a walk), freed after the last run. */
    std::function<void()> release;
};

/**
 * A folder of the process's own for the files of one size, removed with
 * everything in it when the process ends. Paths are absolute, so the
 * engine's resource path stays the build folder (shaders, the font).
 */
class Folder
{
public:
    explicit Folder(const std::string& path) : _path(path) {}

    /** Writes a file of that name; returns its absolute path. */
    std::string write(const std::string& name, const std::string& bytes) const;

    std::string path(const std::string& name) const { return _path + name; }

private:
    std::string _path;
};

struct Shape
{
    /** The reader, as the table groups the rows. */
    std::string reader;
    /** What grows. */
    std::string name;
    /** What the size counts. */
    std::string unit;
    /** The size of the small file; the large one is 8 times it. */
    unsigned int small;
    Needs needs;
    /** Writes the files of size n into the folder and returns their load. */
    std::function<Load(unsigned int n, const Folder& folder)> make;
};

void addPropertyShapes(std::vector<Shape>& shapes);
void addMaterialShapes(std::vector<Shape>& shapes);
void addAnimationShapes(std::vector<Shape>& shapes);
void addParticleShapes(std::vector<Shape>& shapes);
void addPhysicsShapes(std::vector<Shape>& shapes);
void addBundleShapes(std::vector<Shape>& shapes);
void addSceneFileShapes(std::vector<Shape>& shapes);
void addTmxShapes(std::vector<Shape>& shapes);
void addThemeShapes(std::vector<Shape>& shapes);
void addFormShapes(std::vector<Shape>& shapes);
void addFontShapes(std::vector<Shape>& shapes);
void addAgentShapes(std::vector<Shape>& shapes);
void addWalkShapes(std::vector<Shape>& shapes);

/**
 * Writes bytes as name into the folder; each load makes an object (a Ref) from the file's path with
 * create, hands it to check when there is one and releases it.
 */
template <class Create, class Check>
Load refLoad(const Folder& folder, const std::string& name, const std::string& bytes, Create create, Check check)
{
    const std::string path = folder.write(name, bytes);
    Load load;
    load.bytes = bytes.size();
    load.run = [path, create, check] {
        auto* object = create(path.c_str());
        const bool ok = object && check(object);
        if (object)
            object->release();
        return ok;
    };
    return load;
}

/** "<prefix><i>". */
inline std::string id(const char* prefix, unsigned int i)
{
    return prefix + std::to_string(i);
}

}
}

#endif
