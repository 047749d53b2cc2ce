#ifndef GAMEPLAY_TERRAINAUTOBINDINGRESOLVER_H_
#define GAMEPLAY_TERRAINAUTOBINDINGRESOLVER_H_

#include "graphics/RenderState.h"

namespace gameplay
{

/**
 * The terrain's auto-binding names, for the materials of terrain patches:
 * TERRAIN_LAYER_MAPS (the patch's sampler slots), TERRAIN_NORMAL_MAP (the
 * terrain's normal map), TERRAIN_ROW and TERRAIN_COLUMN (the patch's place, as
 * floats).
 *
 * The values are set once, when a patch's materials are bound to the
 * terrain's node; the patch names itself as the current patch meanwhile. The
 * four names count as handled even when there is nothing to set. One
 * instance is registered for the whole program.
 */
class TerrainAutoBindingResolver : public RenderState::AutoBindingResolver
{
public:
    bool resolveBinding(const char* autoBinding, Node* node, MaterialParameter* parameter) override;

    /** The index of the patch whose materials are being built or bound; -1 when none. */
    static int getCurrentPatchIndex();

    /** Names the patch for the bindings that follow; -1 when done. */
    static void setCurrentPatchIndex(int index);
};

}

#endif
