#ifndef GAMEPLAY_TERRAIN_H_
#define GAMEPLAY_TERRAIN_H_

#include "core/Ref.h"
#include "graphics/Texture.h"
#include "math/BoundingBox.h"
#include "math/Matrix.h"
#include "math/Vector2.h"
#include "math/Vector3.h"
#include "scene/Transform.h"

#include <memory>
#include <string>
#include <vector>

namespace gameplay
{

class HeightField;
class Material;
class Node;
class Pass;
class Properties;
class TerrainPatch;

/**
 * A height-field landscape attached to a node: a grid of heights cut into
 * square patches that share their edge lines, each with prebuilt levels of
 * detail, textured by layers of tiling textures mixed through blend maps.
 *
 * In the terrain's own space the grid is centred on the origin: grid point
 * (x, z) lies at localScale * (x - (columns - 1) / 2, height, z - (rows - 1) / 2).
 * The node places, turns and scales the whole terrain on top of that.
 *
 * A terrain definition is a property file whose terrain namespace holds
 * "heightmap" (a PNG path, or a namespace with "path" and, for RAW and R16
 * files, "size"), "size", "patchSize", "detailLevels", "skirtScale",
 * "normalMap", "material" and any number of "layer" namespaces. Problems with
 * a definition are warnings and give null; a layer or normal map that cannot
 * be loaded only loses that layer or map.
 */
class Terrain : public Ref, public Transform::Listener
{
    friend class Node;
    friend class TerrainPatch;

public:
    enum Flags
    {
        DEBUG_PATCHES = 1,
        FRUSTUM_CULLING = 2,
        LEVEL_OF_DETAIL = 8
    };

    /** The largest number of levels of detail; more are refused with a warning. */
    static const unsigned int MAX_DETAIL_LEVELS = 16;

    /** The material of every patch unless a definition or the caller names another. */
    static const char* const DEFAULT_MATERIAL_PATH;

    /** The layers a patch of the default material blends; addLayer warns once when a patch has more. */
    static const unsigned int DEFAULT_MATERIAL_LAYERS = 8;

    /** A terrain from a definition file; "file#namespace" names a namespace of it. */
    static Terrain* create(const char* path);

    /**
     * A terrain from a definition already read (the caller keeps it); its
     * namespace name stands for the definition in messages.
     */
    static Terrain* create(Properties* properties);

    /**
     * A terrain of heightfield, taking over the caller's reference to it.
     * scale is the size of one grid cell in x and z and the height multiplier
     * in y; null, with an error, when it is not finite. A patchSize of 0 cuts patches of the default size (32 cells, or
     * the grid's side when smaller); detailLevels is at least 1 and at most
     * MAX_DETAIL_LEVELS. A normal map that cannot be loaded is left out; a
     * null or empty materialPath means DEFAULT_MATERIAL_PATH.
     */
    static Terrain* create(HeightField* heightfield, const Vector3& scale = Vector3::one(),
                           unsigned int patchSize = 32, unsigned int detailLevels = 1, float skirtScale = 0.0f,
                           const char* normalMapPath = nullptr, const char* materialPath = nullptr);

    /** The attached node; null when free. */
    Node* getNode() const;

    /** True when every bit of flag is set. */
    bool isFlagSet(Flags flag) const;

    /**
     * Switching on changes nothing when any bit of flag is set already;
     * switching off changes nothing unless every bit of flag is set.
     */
    void setFlag(Flags flag, bool on);

    unsigned int getPatchCount() const;

    /** Row by row, each row from low x to high x; null past the count. */
    TerrainPatch* getPatch(unsigned int index) const;

    /** The union of the patches' bounds in the terrain's own space. */
    const BoundingBox& getBoundingBox() const;

    /**
     * The ground height under the world position (x, z): bilinear between
     * grid points, the nearest edge's height outside the grid.
     */
    float getHeight(float x, float z) const;

    /**
     * Gives every patch matching row and column (-1 matches all) the layer:
     * a tiling texture repeated textureRepeat times across the terrain,
     * mixed in through a channel (0 red to 3 alpha) of the blend map when
     * there is one. A layer of the same index is replaced. False without a
     * texture path, with an error for a repeat that is not finite, or when a
     * matching patch cannot load the texture.
     */
    bool addLayer(int index, const char* texturePath, const Vector2& textureRepeat = Vector2::one(),
                  const char* blendPath = nullptr, int blendChannel = 0, int row = -1, int column = -1);

    /** Draws every patch; returns how many were drawn (culled ones count 0). */
    unsigned int draw(bool wireframe = false);

    /** The heights, for the physics height-field shape. */
    HeightField* getHeightField() const;

    /** The cell size in x and z and the height multiplier in y, applied before the node's scale. */
    const Vector3& getLocalScale() const;

    /** The material path every patch loads. */
    const char* getMaterialPath() const;

    /** The normal map; null when there is none. */
    Texture::Sampler* getNormalMap() const;

    void transformChanged(Transform* transform, long cookie) override;

private:
    Terrain();
    ~Terrain() override;

    Terrain(const Terrain&) = delete;
    Terrain& operator=(const Terrain&) = delete;

    // Reads a definition namespace; name stands for it in messages.
    static Terrain* create(Properties* properties, const std::string& name);

    // The height-field form, with the definition namespace whose layers to read (or null).
    static Terrain* create(HeightField* heightfield, const Vector3& scale, unsigned int patchSize,
                           unsigned int detailLevels, float skirtScale, const char* normalMapPath,
                           const char* materialPath, Properties* definition);

    void addLayers(Properties* definition);

    // A patch's material: the material file is read by the first patch that asks and kept for the others
    // (a level's material file may hold every material of the level). Null, logged, when it cannot be made.
    Material* createPatchMaterial(std::string (*callback)(Pass* pass, void* cookie), void* cookie);

    // Called by Node::setTerrain.
    void setNode(Node* node);

    const Matrix& getInverseWorldMatrix() const;

    // Dirties the inverse world matrix and every patch's world bounds.
    void markTransformDirty();

    enum DirtyBits
    {
        DIRTY_INVERSE_WORLD = 1
    };

    std::string _materialPath;
    // What the material path names, read once; null until a patch asks, and while it cannot be read.
    std::unique_ptr<Properties> _material;
    HeightField* _heightfield;
    Node* _node;
    Vector3 _localScale;
    std::vector<TerrainPatch*> _patches;
    Texture::Sampler* _normalMap;
    unsigned int _flags;
    mutable Matrix _inverseWorldMatrix;
    // The node's world scale in y times localScale.y, kept with the inverse world matrix.
    mutable float _heightScale;
    // The grid coordinates of the terrain's centre.
    Vector2 _gridCentre;
    mutable unsigned int _dirtyBits;
    BoundingBox _boundingBox;
    // Whether addLayer has warned of more layers than the default material draws.
    bool _layerLimitWarned;
};

}

#endif
