#ifndef GAMEPLAY_CONTROLFACTORY_H_
#define GAMEPLAY_CONTROLFACTORY_H_

namespace gameplay
{

/**
 * The process-wide table that makes controls by type name.
 *
 * This is the first form of the class, not a mock: no control type is
 * registered yet, so there is no factory to delete at shutdown.
 */
class ControlFactory
{
public:
    /** Deletes the factory and its table of creators; the game's shutdown calls it. */
    static void finalize();

private:
    ControlFactory() = delete;
};

}

#endif
