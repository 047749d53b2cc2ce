#ifndef GAMEPLAY_TERRAINPATCH_H_
#define GAMEPLAY_TERRAINPATCH_H_

#include "graphics/Texture.h"
#include "math/BoundingBox.h"
#include "math/Vector2.h"
#include "scene/Camera.h"

#include <set>
#include <string>
#include <vector>

namespace gameplay
{

class Material;
class Model;
class Node;
class Pass;
class Terrain;

/**
 * One rectangular piece of a terrain: a mesh per level of detail (the grid
 * sampled every 1, 2, 4, ... cells, with skirts hung below the edges when the
 * terrain asks for them), the texture layers drawn on it with the samplers
 * they share, and a material per level built with shader defines that
 * describe those layers.
 *
 * At draw time the patch culls itself against the active camera's frustum
 * and picks the level from the area it covers on screen: the finest while it
 * covers more than a tenth of the window, one level coarser for each further
 * tenth-fold shrink. Made and deleted by its terrain.
 */
class TerrainPatch : public Camera::Listener
{
    friend class Terrain;
    friend class TerrainAutoBindingResolver;
    friend struct TerrainPatchAccess;

public:
    /** One texture layer; the slots index the patch's sampler list. */
    struct Layer
    {
        int index;
        int textureIndex;
        Vector2 textureRepeat;
        // -1 without a blend map.
        int blendIndex;
        int blendChannel;
    };

    /** Orders layers by index, ascending; indices are unique within a patch. */
    struct LayerCompare
    {
        bool operator()(const Layer* a, const Layer* b) const;
    };

    ~TerrainPatch() override;

    /** The number of levels of detail. */
    unsigned int getMaterialCount() const;

    /**
     * The material of a level; -1 means the level the active camera of the
     * terrain node's scene calls for (level 0 without one). Null for a level
     * the patch does not have or whose material could not be built.
     */
    Material* getMaterial(int index = -1);

    /** The finest level's bounds in the terrain's space, or placed by the terrain's node. */
    const BoundingBox& getBoundingBox(bool worldSpace) const;

    /**
     * Adds the layer, replacing one of the same index. False, adding nothing,
     * when the texture cannot be loaded; a blend map that cannot be loaded
     * leaves the layer without one.
     */
    bool addLayer(int index, const char* texturePath, const Vector2& textureRepeat, const char* blendPath,
                  int blendChannel);

    /**
     * Draws the level the active camera calls for; 0 when culled, when the
     * terrain has no node, scene or active camera, or when the materials
     * cannot be built. Otherwise what Model::draw returns.
     */
    unsigned int draw(bool wireframe);

    void cameraChanged(Camera* camera) override;

private:
    TerrainPatch(Terrain* terrain, unsigned int index, unsigned int row, unsigned int column);

    TerrainPatch(const TerrainPatch&) = delete;
    TerrainPatch& operator=(const TerrainPatch&) = delete;

    // Builds every level; bounds come from the finest.
    static TerrainPatch* create(Terrain* terrain, unsigned int index, unsigned int row, unsigned int column,
                                const float* heights, unsigned int width, unsigned int height, unsigned int x1,
                                unsigned int z1, unsigned int x2, unsigned int z2, float xOffset, float zOffset,
                                unsigned int maxStep, float verticalSkirtSize);

    // One level sampling every step cells; none when the patch is narrower than one step.
    void addLOD(const float* heights, unsigned int width, unsigned int height, unsigned int x1, unsigned int z1,
                unsigned int x2, unsigned int z2, float xOffset, float zOffset, unsigned int step,
                float verticalSkirtSize);

    // The slot of a sampler of the texture at path, shared with the layers
    // that use it already; -1 when the texture cannot be loaded.
    int addSampler(const char* path);

    // Drops one use of the sampler in slot; the last use empties the slot.
    void releaseSampler(int slot);

    void removeLayer(Layer* layer);

    // Rebuilds the level materials when they are marked dirty; false when one cannot be made.
    bool updateMaterial();

    // Binds every level's material to node, for the terrain's resolver.
    void setNodeBinding(Node* node);

    // The defines of every pass of this patch's materials.
    static std::string passCallback(Pass* pass, void* cookie);
    std::string passDefines(Pass* pass) const;

    // The level for camera, from the projected area of the world bounds.
    int selectLevel(Camera* camera);

    // The active camera of the terrain node's scene, or null.
    Camera* activeCamera() const;

    // Draws for camera, the active one, culled against frustum unless it is
    // null; the terrain looks both up once for all its patches.
    unsigned int draw(Camera* camera, const Frustum* frustum, bool wireframe);

    // The frustum to cull against with camera; null when the terrain does not cull.
    const Frustum* cullingFrustum(Camera* camera) const;

    enum DirtyBits
    {
        DIRTY_MATERIAL = 1,
        DIRTY_BOUNDS = 2,
        DIRTY_LEVEL = 4
    };

    struct Sampler
    {
        Texture::Sampler* sampler;
        // The layers using it; the slot empties when the last one goes.
        unsigned int uses;
    };

    Terrain* _terrain;
    unsigned int _index;
    unsigned int _row;
    unsigned int _column;
    std::vector<Model*> _levels;
    std::set<Layer*, LayerCompare> _layers;
    std::vector<Sampler> _samplers;
    BoundingBox _bounds;
    mutable BoundingBox _worldBounds;
    Camera* _camera;
    int _level;
    mutable unsigned int _dirtyBits;
};

}

#endif
