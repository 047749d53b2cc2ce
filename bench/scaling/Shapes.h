#ifndef GAMEPLAY_BENCH_SCALING_SHAPES_H_
#define GAMEPLAY_BENCH_SCALING_SHAPES_H_

// The shapes the scaling benchmark feeds the readers: for each, a maker that
// writes a valid file (or files) of a given size and returns the load to time.

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <utility>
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
    /** When set, called before each run, outside its time and count: makes what that run lets go of. */
    std::function<void()> prepare;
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
void addSkinShapes(std::vector<Shape>& shapes);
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

/**
 * The sizes every shape that names a skeleton, a rig or a subtree runs at: one joint, and the joints of
 * ordinary character rigs. A bound inside a reader that a small skeleton stays under would hide a square
 * that a real one shows.
 */
const unsigned int RIG_SIZES[] = {1, 70, 200};

/** A shape's small size over rigs of joints joints: fewer over the largest, whose large size would take long. */
inline unsigned int overRigs(unsigned int small, unsigned int joints)
{
    return joints > 70 ? small * 2 / 5 : small;
}

/** "one joint", "70 joints" and the like, for a shape's name. */
inline std::string countOf(unsigned int count, const char* what)
{
    return count == 1 ? std::string("one ") + what : std::to_string(count) + " " + what + "s";
}

/** "one joint", "rigs of 70 joints" and the like. */
inline std::string rigsOf(unsigned int joints)
{
    return joints == 1 ? countOf(1, "joint") : "rigs of " + countOf(joints, "joint");
}

/**
 * The orders every shape that removes or releases many things runs in: a
 * list that finds what leaves by searching from one end is linear in one of
 * the first two and quadratic in the third.
 */
enum class Order
{
    JOINING,
    REVERSE,
    RANDOM
};

const Order ORDERS[] = {Order::JOINING, Order::REVERSE, Order::RANDOM};

/** "in joining order" and the like, for a shape's name. */
inline const char* orderName(Order order)
{
    return order == Order::JOINING ? "in joining order" : order == Order::REVERSE ? "in reverse order"
                                                                                    : "in a seeded random order";
}

/** 0 to count - 1 in that order; the random order is the same at every run of a size. */
inline std::vector<unsigned int> inOrder(unsigned int count, Order order)
{
    std::vector<unsigned int> indices(count);
    for (unsigned int i = 0; i < count; ++i)
        indices[i] = order == Order::REVERSE ? count - 1 - i : i;
    if (order == Order::RANDOM)
    {
        // Drawn here, not by std::shuffle, whose draws the standard leaves to the library.
        std::mt19937 random(count);
        for (unsigned int i = count; i > 1; --i)
            std::swap(indices[i - 1], indices[random() % i]);
    }
    return indices;
}

/** "<prefix><i>". */
inline std::string id(const char* prefix, unsigned int i)
{
    return prefix + std::to_string(i);
}

}
}

#endif
