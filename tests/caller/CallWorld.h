#ifndef GAMEPLAY_CALLER_CALLWORLD_H_
#define GAMEPLAY_CALLER_CALLWORLD_H_

#include <string>
#include <vector>

namespace gameplay
{
namespace caller
{

/** A global a program's lines use, and the class (registered name) of what it holds; empty: anything. */
struct CallVariable
{
    std::string name;
    std::string className;
};

/**
 * The small world every program starts from: a scene with models, a skin and
 * its joints, bodies and a constraint, a form of controls, an AI agent, a
 * camera, a light, an animation, a terrain, the game's controllers and a few
 * values, made by script lines that keep each object in a global.
 */
struct CallWorld
{
    std::vector<std::string> lines;
    std::vector<CallVariable> variables;

    /** The engine's world. */
    static CallWorld standard();

    /**
     * Writes the files the world's lines and the programs' paths name into folder (ending with '/'):
     * a bundle, property files, a font, a form, and a theme made from the engine's (in resources).
     */
    static bool writeFiles(const std::string& folder, const std::string& resources);

    /** The paths a program passes where a call takes a file or a url. */
    static const std::vector<std::string>& paths();
};

}
}

#endif
