#ifndef GAMEPLAY_MODELS_SHAPES_H_
#define GAMEPLAY_MODELS_SHAPES_H_

#include "ProceduralMesh.h"

#include <vector>

namespace gameplay
{
namespace models
{

// Basic solids. All are in the game's world frame (Z up); sizes are world
// units, angles radians. Each comes with normals, its colour on every vertex
// and texture coordinates: a box face or cap spans (0,0) to (1,1), a round
// side wraps u once around and runs v from bottom to top.

/** A box of that size centred on the origin; flat faces. */
ProceduralMesh box(const Vec3& size, const Color& color);

/**
 * A cylinder standing on z = 0 along +Z, closed by flat caps; smooth sides
 * of segments facets (at least 3).
 */
ProceduralMesh cylinder(float radius, float height, unsigned int segments, const Color& color);

/** A cone with its base disc on z = 0 and its apex at (0, 0, height); smooth sides. */
ProceduralMesh cone(float radius, float height, unsigned int segments, const Color& color);

/** A smooth sphere centred on the origin, rings from pole to pole (at least 2), segments around (at least 3). */
ProceduralMesh sphere(float radius, unsigned int rings, unsigned int segments, const Color& color);

/** The upper half of a sphere standing on z = 0, open below; rings from the top to the rim (at least 1). */
ProceduralMesh dome(float radius, unsigned int rings, unsigned int segments, const Color& color);

/**
 * Flat ground in the z = 0 plane facing +Z, width along X and depth along Y,
 * centred on the origin: columns by rows cells, each with its own vertices,
 * texture coordinates (0,0) to (1,1) and colour, the two colours alternating
 * like a chequerboard (the cell at the -X, -Y corner has the first).
 */
ProceduralMesh groundGrid(float width, float depth, unsigned int columns, unsigned int rows, const Color& first,
                          const Color& second);

/**
 * A flat strip of that width at height z, facing +Z, whose centre line runs
 * through the points of the ground-plane polyline; corners are mitred (a
 * mitre reaches at most twice the half width) and points that repeat the one
 * before are passed over. closed joins the last point back to the first. u
 * runs from 0 on the right edge to 1 on the left (seen along the way), v is
 * the distance along the centre line divided by the width. Empty for fewer
 * than two distinct points.
 */
ProceduralMesh roadStrip(const std::vector<Vec2>& points, float width, float z, const Color& color,
                         bool closed = false);

}
}

#endif
