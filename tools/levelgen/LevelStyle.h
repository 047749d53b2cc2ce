#ifndef LEVELGEN_LEVELSTYLE_H_
#define LEVELGEN_LEVELSTYLE_H_

#include <string>
#include <vector>

namespace Tmx
{
class TmxProperties;
}

/**
 * How a level looks, from its map's own properties:
 *
 *   ground   "grass", "sand", "snow" or "autumn": the ground's texture;
 *   ambient  "r,g,b": the level scene's ambient colour (it also tints the sky);
 *   light    "r,g,b": the light on the ground, the road and the hills;
 *   hills    "r,g,b": a ring of hills of that colour around the map.
 *
 * Each colour component is a number from 0 to 1. An absent property keeps
 * its default; other properties are not looked at.
 */
class LevelStyle
{
public:
    /** The grounds a map may name, each with its texture res/textures/ground-<name>.png. */
    static const std::vector<std::string>& getGroundNames();

    /**
     * Reads the properties; false, with a message naming fileName, the
     * property and its value, when a ground is unknown or a colour malformed.
     * The style is then left as it was.
     */
    bool read(const Tmx::TmxProperties& properties, const std::string& fileName);

    /** Why the last read failed; empty after a success. */
    const std::string& getError() const { return _error; }

    const std::string& getGround() const { return _ground; }
    /** The ground's texture in the resource folder. */
    std::string getGroundTexture() const;
    const float* getAmbient() const { return _ambient; }
    const float* getLight() const { return _light; }
    bool hasHills() const { return _hasHills; }
    const float* getHills() const { return _hills; }

    /** Three numbers from 0 to 1 separated by commas, spaces around them allowed. */
    static bool parseColor(const std::string& text, float out[3]);

private:
    std::string _error;
    std::string _ground = "grass";
    float _ambient[3] = {0.45f, 0.45f, 0.45f};
    float _light[3] = {0.6f, 0.6f, 0.6f};
    bool _hasHills = false;
    float _hills[3] = {0.0f, 0.0f, 0.0f};
};

#endif
