// The terrain's auto-binding names resolved for the patch being bound.
#include "scene/TerrainAutoBindingResolver.h"

#include "graphics/MaterialParameter.h"
#include "scene/Node.h"
#include "scene/Terrain.h"
#include "scene/TerrainPatch.h"

#include <cstring>
#include <vector>

namespace gameplay
{

// Constant-initialised, so it holds -1 before any constructor runs.
static int currentPatchIndex = -1;

// Registered before main: the resolver list is made on first use, so the
// order in which static objects start does not matter.
static TerrainAutoBindingResolver resolver;

int TerrainAutoBindingResolver::getCurrentPatchIndex()
{
    return currentPatchIndex;
}

void TerrainAutoBindingResolver::setCurrentPatchIndex(int index)
{
    currentPatchIndex = index;
}

bool TerrainAutoBindingResolver::resolveBinding(const char* autoBinding, Node* node, MaterialParameter* parameter)
{
    const bool layerMaps = std::strcmp(autoBinding, "TERRAIN_LAYER_MAPS") == 0;
    const bool normalMap = std::strcmp(autoBinding, "TERRAIN_NORMAL_MAP") == 0;
    const bool row = std::strcmp(autoBinding, "TERRAIN_ROW") == 0;
    const bool column = std::strcmp(autoBinding, "TERRAIN_COLUMN") == 0;
    if (!layerMaps && !normalMap && !row && !column)
        return false;

    Terrain* terrain = node ? node->getTerrain() : nullptr;
    if (!terrain)
        return true;
    if (normalMap)
    {
        if (terrain->getNormalMap())
            parameter->setValue(terrain->getNormalMap());
        return true;
    }

    const TerrainPatch* patch = currentPatchIndex >= 0 ? terrain->getPatch(currentPatchIndex) : nullptr;
    if (!patch)
        return true;
    if (layerMaps)
    {
        if (!patch->_layers.empty())
        {
            std::vector<const Texture::Sampler*> samplers;
            samplers.reserve(patch->_samplers.size());
            for (const TerrainPatch::Sampler& slot : patch->_samplers)
                samplers.push_back(slot.sampler);
            // Copied: the patch's slots change with its layers.
            parameter->setSamplerArray(samplers.data(), static_cast<unsigned int>(samplers.size()), true);
        }
        return true;
    }
    parameter->setValue(static_cast<float>(row ? patch->_row : patch->_column));
    return true;
}

}
