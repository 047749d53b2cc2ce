#ifndef LEVELGEN_LEVELBUILDER_H_
#define LEVELGEN_LEVELBUILDER_H_

#include <string>

/**
 * Builds what the race loads for one level from its TMX map, read with the
 * game's own map reader, into one folder:
 *
 *   <name>.gpb       the ground (the map and a margin around it), the road,
 *                    a strip 10 units wide laid along every track line the
 *                    race reads, with the same snapping to whole tiles, and,
 *                    when the map asks for them, a ring of hills beyond the
 *                    margin; its scene carries the level's ambient colour;
 *   <name>.material  the materials those models name ("ground", "road",
 *                    "hills"), the bundle's own material file;
 *   <name>.scene     the level scene over the bundle.
 *
 * The map's properties choose the ground's texture, the colours and the
 * hills (LevelStyle).
 */
class LevelBuilder
{
public:
    /**
     * Builds the level of the map at mapPath into outputFolder (which must
     * exist); folder is where the level lives inside the resource folder
     * ("res/L1"), its last part the level's name. False with a message when
     * the map cannot be read, its style is malformed or a file cannot be
     * written.
     */
    bool build(const std::string& mapPath, const std::string& outputFolder, const std::string& folder);

    /** Why the last build failed; empty after a success. */
    const std::string& getError() const { return _error; }

private:
    bool fail(const std::string& message);

    std::string _error;
};

#endif
