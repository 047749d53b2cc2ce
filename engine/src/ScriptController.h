#ifndef GAMEPLAY_SCRIPTCONTROLLER_H_
#define GAMEPLAY_SCRIPTCONTROLLER_H_

#include <cstdarg>

namespace gameplay
{

/**
 * Runs the game's scripts and calls script functions by name.
 *
 * This is the first form of the class: it accepts calls and runs nothing,
 * because the script engine is not part of the build yet.
 */
class ScriptController
{
public:
    ScriptController();
    ~ScriptController();

    /**
     * Calls the global script function with one script value per entry of the
     * signature, taken from the arguments in order. Returns nothing.
     */
    void executeFunction(const char* function, const char* signature, ...);

    /** As above, with an argument list already started; the list is consumed. */
    void executeFunction(const char* function, const char* signature, va_list* list);
};

}

#endif
