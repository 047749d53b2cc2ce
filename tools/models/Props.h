#ifndef GAMEPLAY_MODELS_PROPS_H_
#define GAMEPLAY_MODELS_PROPS_H_

#include "ProceduralMesh.h"

#include <cstdint>

namespace gameplay
{
namespace models
{

// Things of a racing level, made of the basic solids (Shapes.h), each one
// mesh with vertex colours. All stand on z = 0 (Z up) and are centred on
// the Z axis; a transform places them.

/** The colours of a car. */
struct CarColors
{
    Color body{0.8f, 0.1f, 0.1f};
    Color cabin{0.2f, 0.25f, 0.3f};
    Color wheels{0.08f, 0.08f, 0.08f};
};

/**
 * A car of boxes on four wheel cylinders, its front towards +Y: length along
 * Y, width along X (wheels included) and height along Z, wheels touching
 * z = 0.
 */
ProceduralMesh car(float length, float width, float height, const CarColors& colors = CarColors());

/** A tree of that height: a trunk cylinder under a cone of leaves. */
ProceduralMesh tree(float height, const Color& trunk, const Color& leaves);

/** A conifer of that height: a trunk cylinder under three stacked cones of leaves, widest at the bottom. */
ProceduralMesh pine(float height, const Color& trunk, const Color& leaves);

/** A low bush about size across: three faceted, squashed balls of leaves, the middle one highest. */
ProceduralMesh bush(float size, const Color& leaves);

/**
 * A cactus of that height: an upright column with two bent arms, one each
 * side along X, that rise from its middle.
 */
ProceduralMesh cactus(float height, const Color& color);

/**
 * A faceted rock about size across and half as high, its bottom flat on
 * z = 0; seed picks its shape (the same seed gives the same rock).
 */
ProceduralMesh rock(float size, uint32_t seed, const Color& color);

/**
 * A house: walls of width (X) by depth (Y) by wallHeight, under a gabled
 * roof whose ridge runs along X, roofHeight above the walls.
 */
ProceduralMesh house(float width, float depth, float wallHeight, float roofHeight, const Color& walls,
                     const Color& roof);

/**
 * A barn: walls of width (X) by depth (Y) by wallHeight under a gambrel roof
 * (steep lower slopes, shallow upper ones) whose ridge runs along Y,
 * roofHeight above the walls; a door on its -Y end stands out a little.
 */
ProceduralMesh barn(float width, float depth, float wallHeight, float roofHeight, const Color& walls,
                    const Color& roof, const Color& door);

/**
 * A ring of low hills around a rectangle of halfWidth by halfDepth about the
 * origin: its foot follows the rectangle, it rises outward to a crest reach
 * beyond it and falls back to the ground as far again outside. The crest is
 * between about half of height and height high, varying along the ring as
 * seed picks. segmentsPerSide columns along each side; flat faces that all
 * look up, so the ring is seen from inside and from above.
 */
ProceduralMesh hillRing(float halfWidth, float halfDepth, float reach, float height, unsigned int segmentsPerSide,
                        uint32_t seed, const Color& color);

/**
 * A gate to drive through along Y: two square posts at the ends of its width
 * (X) and a banner across their tops, height tall in all.
 */
ProceduralMesh gate(float width, float height, const Color& posts, const Color& banner);

}
}

#endif
