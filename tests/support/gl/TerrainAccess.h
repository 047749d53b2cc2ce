#ifndef GAMEPLAY_TEST_TERRAINACCESS_H_
#define GAMEPLAY_TEST_TERRAINACCESS_H_

#include "graphics/Mesh.h"
#include "scene/Camera.h"
#include "scene/Model.h"
#include "scene/TerrainPatch.h"

#include <string>
#include <vector>

namespace gameplay
{

/** What the terrain tests read of a patch beyond its public operations. */
struct TerrainPatchAccess
{
    static unsigned int row(const TerrainPatch* patch) { return patch->_row; }
    static unsigned int column(const TerrainPatch* patch) { return patch->_column; }

    /** The mesh of a level, finest first. */
    static Mesh* mesh(const TerrainPatch* patch, unsigned int level) { return patch->_levels[level]->getMesh(); }

    static std::vector<TerrainPatch::Layer> layers(const TerrainPatch* patch)
    {
        std::vector<TerrainPatch::Layer> result;
        for (const TerrainPatch::Layer* layer : patch->_layers)
            result.push_back(*layer);
        return result;
    }

    /** The texture of each sampler slot; null for an empty slot. */
    static std::vector<Texture*> slots(const TerrainPatch* patch)
    {
        std::vector<Texture*> result;
        for (const TerrainPatch::Sampler& slot : patch->_samplers)
            result.push_back(slot.sampler ? slot.sampler->getTexture() : nullptr);
        return result;
    }

    /** The defines the patch gives a pass of its material. */
    static std::string defines(const TerrainPatch* patch, Pass* pass) { return patch->passDefines(pass); }

    static bool updateMaterial(TerrainPatch* patch) { return patch->updateMaterial(); }

    static int selectLevel(TerrainPatch* patch, Camera* camera) { return patch->selectLevel(camera); }
};

}

#endif
