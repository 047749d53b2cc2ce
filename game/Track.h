#ifndef TRACK_H_
#define TRACK_H_

#include "VisualComponent.h"

#include <vector>

/**
 * One coloured copy of a track line, drawn as a thick line strip just above
 * the ground. The level makes five copies of every line (colours 0 to 4,
 * the materials "Track0" to "Track4" of "res/Materials.material") and shows
 * the one that says how far the player is from the line.
 *
 * The node stays at the origin, so the points are world positions.
 */
class Track : public VisualComponent
{
public:
    /** The points are copied; the line lies at z = 0.1. */
    Track(MainGame* game, const std::vector<gameplay::Vector2>& points, int colourIndex);

    /** Sets the line width for this and every later line drawing to 5. */
    void update(float elapsedTime) override;

    const std::vector<gameplay::Vector2>& getPoints() const;

private:
    std::vector<gameplay::Vector2> _points;
};

#endif
