// Terrains: reading a terrain definition (height map, size, patches, layers), the patches and their
// materials, height queries and drawing.
#include "scene/Terrain.h"

#include "core/FileSystem.h"
#include "core/Logger.h"
#include "core/Properties.h"
#include "graphics/Material.h"
#include "scene/HeightField.h"
#include "scene/Node.h"
#include "scene/TerrainPatch.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace gameplay
{

// Also the key for the layer limit warning: addLayer compares the terrain's material path with
// this text, so a definition that names this same path is treated like one that names none.
const char* const Terrain::DEFAULT_MATERIAL_PATH = "res/materials/terrain.material";

namespace
{

// A path value as the definition gives it: found beside the definition when
// it is relative to it, else as written (the reader then reports a missing
// file). Empty when the key is absent.
std::string pathOf(Properties* properties, const char* name)
{
    std::string path;
    if (!properties->getPath(name, &path))
        path = properties->getString(name, "");
    return path;
}

// A size or scale that is not finite would make every vertex, and the bounds, NaN.
bool isFinite(const Vector3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A RAW grid side that converts to unsigned without loss of meaning.
bool isGridSide(float value)
{
    // NaN fails both comparisons, so it is refused too. 4294967296 is 2^32, the first value that
    // no longer fits an unsigned int; converting it would be undefined. A fraction passes and is
    // cut off by the cast: 257.9 becomes 257.
    return value >= 0.0f && value < 4294967296.0f;
}

// The height map of a definition: its "heightmap" namespace (PNG, RAW or
// R16) or property (PNG only). *refused tells a definition in error from a
// file the height-field reader could not read (null without it).
HeightField* readHeightField(Properties* terrain, const std::string& name, bool* refused)
{
    *refused = true;
    Properties* heightmap = terrain->getNamespace("heightmap", true);
    if (!heightmap)
        heightmap = terrain->getNamespace("heightmap", false);

    // Once a heightmap namespace is found, each branch below returns, so a "heightmap" property
    // beside it is not looked at.
    if (heightmap)
    {
        const std::string path = pathOf(heightmap, "path");
        if (path.empty())
        {
            GP_WARN_AS("create", "No 'path' property supplied in heightmap section of terrain definition: %s",
                       name.c_str());
            return nullptr;
        }
        const std::string extension = FileSystem::getExtension(path.c_str());
        if (extension == ".PNG")
        {
            *refused = false;
            return HeightField::createFromImage(path.c_str(), 0.0f, 1.0f);
        }
        if (extension == ".RAW" || extension == ".R16")
        {
            Vector2 size;
            // RAW data has no header to give its dimensions, so the definition must. The sides are
            // checked before the casts below, which are undefined for a negative or too large
            // float.
            if (!heightmap->getVector2("size", &size) || !isGridSide(size.x) || !isGridSide(size.y))
            {
                GP_WARN_AS("create",
                           "Invalid or missing 'size' attribute in heightmap defintion of terrain definition: %s",
                           name.c_str());
                return nullptr;
            }
            *refused = false;
            return HeightField::createFromRAW(path.c_str(), static_cast<unsigned int>(size.x),
                                              static_cast<unsigned int>(size.y), 0.0f, 1.0f);
        }
        GP_WARN_AS("create", "Unsupported heightmap format ('%s') in terrain definition: %s", path.c_str(),
                   name.c_str());
        return nullptr;
    }

    const std::string path = pathOf(terrain, "heightmap");
    if (path.empty())
    {
        GP_WARN_AS("create", "No 'heightmap' property supplied in terrain definition: %s", name.c_str());
        return nullptr;
    }
    const std::string extension = FileSystem::getExtension(path.c_str());
    if (extension == ".PNG")
    {
        *refused = false;
        return HeightField::createFromImage(path.c_str(), 0.0f, 1.0f);
    }
    if (extension == ".RAW" || extension == ".R16")
    {
        GP_WARN_AS("create", "RAW heightmaps must be specified inside a heightmap block with width and height "
                             "properties.");
        return nullptr;
    }
    GP_WARN_AS("create", "Unsupported 'heightmap' format ('%s') in terrain definition: %s.", path.c_str(),
               name.c_str());
    return nullptr;
}

// A blend channel from its first character: G or 1 green, B or 2 blue, A or 3 alpha, anything else red.
int blendChannelOf(const char* channel)
{
    // The cast to unsigned char is needed because toupper is undefined for negative char values. A
    // null or empty channel gives '\0' and so red. For example "green" gives 'G' and 1, while "2"
    // gives 2.
    switch (std::toupper(static_cast<unsigned char>(channel ? channel[0] : '\0')))
    {
    case 'G':
    case '1':
        return 1;
    case 'B':
    case '2':
        return 2;
    case 'A':
    case '3':
        return 3;
    default:
        return 0;
    }
}

}

// The inverse world matrix starts out dirty, so the first getInverseWorldMatrix computes it and
// _heightScale before either is used.
Terrain::Terrain()
    : _heightfield(nullptr), _node(nullptr), _localScale(Vector3::one()), _normalMap(nullptr),
      _flags(FRUSTUM_CULLING | LEVEL_OF_DETAIL), _heightScale(1.0f), _dirtyBits(DIRTY_INVERSE_WORLD),
      _layerLimitWarned(false)
{
}

Terrain::~Terrain()
{
    // Unlinked first, so that the node does not go on notifying a terrain that is being destroyed.
    Transform::relink(_node, static_cast<Node*>(nullptr), this);
    for (TerrainPatch* patch : _patches)
        delete patch;
    if (_normalMap)
        _normalMap->release();
    // Gives up the reference that create took over from its caller.
    if (_heightfield)
        _heightfield->release();
}

Terrain* Terrain::create(const char* path)
{
    std::unique_ptr<Properties> properties(Properties::create(path));
    if (!properties)
    {
        GP_WARN("Failed to properties for terrain: %s", path ? path : "");
        return nullptr;
    }
    // The definition is needed only while the terrain is built, so the Properties can go when this
    // returns. The path serves as the name in the messages.
    return create(properties.get(), std::string(path));
}

Terrain* Terrain::create(Properties* properties)
{
    if (!properties)
    {
        GP_WARN("Failed to properties for terrain: %s", "");
        return nullptr;
    }
    // The caller keeps the properties. The name is taken before the next overload steps into a
    // child namespace, so for the unnamed root of a file the messages carry an empty name.
    return create(properties, std::string(properties->getNamespace()));
}

// Turns a definition into the arguments of the last overload: reads the height map, checks the
// values, replaces unusable ones by defaults and derives the scale per grid cell. The height field
// belongs to this method until that final call, so an early return has to release it.
Terrain* Terrain::create(Properties* properties, const std::string& name)
{
    Properties* terrain = properties;
    // An unnamed namespace is the root of a whole file; the terrain is then its first child. The
    // rewind makes that hold even if the cursor was moved by earlier reading.
    if (!*terrain->getNamespace())
    {
        terrain->rewind();
        terrain = terrain->getNextNamespace();
    }
    if (!terrain)
    {
        GP_WARN("Invalid terrain definition.");
        return nullptr;
    }

    bool refused = false;
    HeightField* heightfield = readHeightField(terrain, name, &refused);
    // Only a definition in error ends the load here. When the reader failed instead, the remaining
    // values are still read, so a bad size is reported as well, and the null height field is
    // handled after them.
    if (!heightfield && refused)
        return nullptr;

    Vector3 size;
    const char* sizeText = terrain->getString("size");
    if (sizeText && !terrain->getVector3("size", &size))
    {
        GP_WARN("Invalid 'size' value ('%s') in terrain definition: %s", sizeText, name.c_str());
        // Zero stands for "no size given", so an unreadable size falls through to the default
        // computed from the grid.
        size = Vector3::zero();
    }
    if (!isFinite(size))
    {
        GP_ERROR("Terrain 'size' (%g, %g, %g) must be finite in terrain definition: %s", size.x, size.y, size.z,
                 name.c_str());
        if (heightfield)
            heightfield->release();
        return nullptr;
    }
    int patchSize = terrain->getInt("patchSize");
    int detailLevels = terrain->getInt("detailLevels");
    float skirtScale = terrain->getFloat("skirtScale");
    const std::string normalMap = pathOf(terrain, "normalMap");
    const std::string material = pathOf(terrain, "material");

    if (!heightfield)
    {
        GP_WARN("Failed to read heightfield heights for terrain definition: %s", name.c_str());
        return nullptr;
    }

    const unsigned int columns = heightfield->getColumnCount();
    const unsigned int rows = heightfield->getRowCount();
    // The default is one unit per grid point across, and a height of 0.3 times the mean side. A
    // grid of 257 by 129 gives 257 wide, 57.9 high (193 * 0.3) and 129 deep.
    if (size.isZero())
        size.set(static_cast<float>(columns), (columns + rows) * 0.5f * 0.3f, static_cast<float>(rows));
    if (patchSize <= 0 || static_cast<unsigned int>(patchSize) > columns ||
        static_cast<unsigned int>(patchSize) > rows)
    {
        // The largest patch that fits both sides, but at most 32: a grid of 20 columns and 100
        // rows gets 20.
        patchSize = static_cast<int>(std::min(std::min(columns, 32u), rows));
    }
    detailLevels = std::max(detailLevels, 1);
    // Written as a negated comparison so that NaN becomes 0 as well as negative values.
    if (!(skirtScale > 0.0f))
        skirtScale = 0.0f;
    // A field one point wide has no cells; its cell size is then the whole size.
    const float cellsX = columns > 1 ? columns - 1.0f : 1.0f;
    const float cellsZ = rows > 1 ? rows - 1.0f : 1.0f;
    // The size is spread over the cells, not the points: 257 columns have 256 cells, so a width of
    // 512 gives a scale of 2. The height is not divided, because the height map is read with a
    // range of 0 to 1.
    const Vector3 localScale(size.x / cellsX, size.y, size.z / cellsZ);

    // Passes the height field's reference on. The definition goes along because its layers can be
    // added only once the patches exist.
    return create(heightfield, localScale, static_cast<unsigned int>(patchSize),
                  static_cast<unsigned int>(detailLevels), skirtScale, normalMap.c_str(), material.c_str(), terrain);
}

// Takes over the caller's reference on the height field, which is released even when the scale is
// refused. Without a definition the terrain starts with no layers; addLayer can add them later.
Terrain* Terrain::create(HeightField* heightfield, const Vector3& scale, unsigned int patchSize,
                         unsigned int detailLevels, float skirtScale, const char* normalMapPath,
                         const char* materialPath)
{
    return create(heightfield, scale, patchSize, detailLevels, skirtScale, normalMapPath, materialPath, nullptr);
}

// The common end of the create overloads. The order matters: the terrain's own fields are set
// before any patch is handed the terrain, the patches exist before the layers are spread over
// them, and the materials are updated last, when the layers are in place.
Terrain* Terrain::create(HeightField* heightfield, const Vector3& scale, unsigned int patchSize,
                         unsigned int detailLevels, float skirtScale, const char* normalMapPath,
                         const char* materialPath, Properties* definition)
{
    if (!heightfield)
    {
        GP_WARN("A terrain needs a height field.");
        return nullptr;
    }
    if (!isFinite(scale))
    {
        GP_ERROR("Terrain scale (%g, %g, %g) must be finite.", scale.x, scale.y, scale.z);
        heightfield->release();
        return nullptr;
    }

    Terrain* terrain = new Terrain();
    terrain->_heightfield = heightfield;
    terrain->_materialPath = materialPath && *materialPath ? materialPath : DEFAULT_MATERIAL_PATH;
    terrain->_localScale = scale;
    // The middle of the grid in cells, 128 for 257 columns. It mirrors the xOffset and zOffset
    // given to the patches, so getHeight and the patches agree on where the terrain's origin lies.
    terrain->_gridCentre.set((heightfield->getColumnCount() - 1.0f) * 0.5f, (heightfield->getRowCount() - 1.0f) * 0.5f);
    if (normalMapPath && *normalMapPath)
        terrain->_normalMap = Texture::Sampler::create(normalMapPath, true);

    // Levels step 1, 2, 4, ...: beyond the limit the step would overflow.
    if (detailLevels > MAX_DETAIL_LEVELS)
    {
        GP_WARN("Terrain of %u levels of detail exceeds the limit of %u; %u are built.", detailLevels,
                MAX_DETAIL_LEVELS, MAX_DETAIL_LEVELS);
        detailLevels = MAX_DETAIL_LEVELS;
    }
    // The step of the coarsest level: 3 levels give steps 1, 2 and 4, so 4. Zero levels count as
    // one, which keeps the shift from going negative.
    const unsigned int maxStep = 1u << (std::max(detailLevels, 1u) - 1);

    // A grid without cells in one direction (one or no row or column) has no patches.
    const unsigned int columns = heightfield->getColumnCount();
    const unsigned int rows = heightfield->getRowCount();
    // This test must guard the loops: with no rows, rows - 1 wraps round to the largest unsigned
    // value, and the loop would run towards it.
    if (columns >= 2 && rows >= 2)
    {
        // Patches of no cells would never reach the grid's end.
        if (patchSize == 0)
            patchSize = std::min(std::min(columns, 32u), rows);
        const float xOffset = (columns - 1) * -0.5f;
        const float zOffset = (rows - 1) * -0.5f;
        const float* heights = heightfield->getArray();
        unsigned int row = 0;
        // Each patch begins on the row where the previous one ended, so neighbours share their
        // edge points and leave no gap. With 100 rows and a patch size of 32 the ranges are 0-32,
        // 32-64, 64-96 and 96-99; the last is simply shorter.
        for (unsigned int z1 = 0, z2 = 0; z2 != rows - 1; z1 = z2, ++row)
        {
            // Added in 64 bits, since a huge patchSize could wrap the sum round and put the end
            // before the start.
            z2 = static_cast<unsigned int>(std::min(uint64_t(z1) + patchSize, uint64_t(rows - 1)));
            unsigned int column = 0;
            for (unsigned int x1 = 0, x2 = 0; x2 != columns - 1; x1 = x2, ++column)
            {
                x2 = static_cast<unsigned int>(std::min(uint64_t(x1) + patchSize, uint64_t(columns - 1)));
                // The index passed is the place the patch is about to take in _patches, so it
                // matches getPatch. Patches are stored row by row.
                TerrainPatch* patch =
                    TerrainPatch::create(terrain, static_cast<unsigned int>(terrain->_patches.size()), row, column,
                                         heights, columns, rows, x1, z1, x2, z2, xOffset, zOffset, maxStep,
                                         skirtScale);
                // The first patch's box starts the terrain's box, so that the default box is not
                // merged in.
                if (terrain->_patches.empty())
                    terrain->_boundingBox = patch->getBoundingBox(false);
                else
                    terrain->_boundingBox.merge(patch->getBoundingBox(false));
                terrain->_patches.push_back(patch);
            }
        }
    }

    if (definition)
        terrain->addLayers(definition);

    for (TerrainPatch* patch : terrain->_patches)
        patch->updateMaterial();
    return terrain;
}

// Adds the definition's "layer" namespaces in file order. A layer without an index takes the one
// after the previous layer's, starting at 0: an index of 5 followed by two layers without gives 5,
// 6 and 7. A layer that fails is logged and the rest are still read.
void Terrain::addLayers(Properties* definition)
{
    int index = -1;
    // getNextNamespace works from a cursor in the properties, so the walk has to start from the
    // beginning whatever was read before.
    definition->rewind();
    while (Properties* layer = definition->getNextNamespace())
    {
        if (std::strcmp(layer->getNamespace(), "layer") != 0)
            continue;
        // The next index is counted in 64 bits: after INT_MAX there is none.
        const long long next = layer->exists("index") ? layer->getInt("index") : static_cast<long long>(index) + 1;

        std::string texturePath;
        Vector2 repeat = Vector2::one();
        if (Properties* texture = layer->getNamespace("texture", true, false))
        {
            texturePath = pathOf(texture, "path");
            if (texture->exists("repeat"))
                texture->getVector2("repeat", &repeat);
        }
        std::string blendPath;
        int channel = 0;
        if (Properties* blend = layer->getNamespace("blend", true, false))
        {
            blendPath = pathOf(blend, "path");
            channel = blendChannelOf(blend->getString("channel"));
        }
        // -1 means every row, and likewise for columns below; a layer that gives neither covers
        // the whole terrain.
        const int row = layer->exists("row") ? layer->getInt("row") : -1;
        const int column = layer->exists("column") ? layer->getInt("column") : -1;

        // Reached only when the previous index was INT_MAX and this layer has none of its own. The
        // index stays as it is, so a later layer with its own index can still be added.
        if (next > INT_MAX)
        {
            GP_WARN_AS("create", "Failed to load terrain layer: %s", texturePath.c_str());
            continue;
        }
        // Stored before the attempt, so a layer that fails still uses up its index and those after
        // it keep their numbers.
        index = static_cast<int>(next);
        if (!addLayer(index, texturePath.empty() ? nullptr : texturePath.c_str(), repeat,
                      blendPath.empty() ? nullptr : blendPath.c_str(), channel, row, column))
        {
            GP_WARN_AS("create", "Failed to load terrain layer: %s", texturePath.c_str());
        }
    }
}

Node* Terrain::getNode() const
{
    return _node;
}

bool Terrain::isFlagSet(Flags flag) const
{
    return (_flags & flag) == static_cast<unsigned int>(flag);
}

void Terrain::setFlag(Flags flag, bool on)
{
    const unsigned int bits = static_cast<unsigned int>(flag);
    if (on)
    {
        // Leaves before the patches are marked, so setting a flag that is already on causes no
        // material work.
        if (_flags & bits)
            return;
        _flags |= bits;
    }
    else
    {
        if ((_flags & bits) != bits)
            return;
        _flags &= ~bits;
    }
    // The patches' shader defines follow the debug flag.
    if (bits & DEBUG_PATCHES)
    {
        for (TerrainPatch* patch : _patches)
            patch->_dirtyBits |= TerrainPatch::DIRTY_MATERIAL;
    }
}

unsigned int Terrain::getPatchCount() const
{
    return static_cast<unsigned int>(_patches.size());
}

TerrainPatch* Terrain::getPatch(unsigned int index) const
{
    // The terrain keeps ownership: its destructor deletes the patches, so the pointer must not
    // outlive the terrain. An index past the end gives null.
    return index < _patches.size() ? _patches[index] : nullptr;
}

const BoundingBox& Terrain::getBoundingBox() const
{
    return _boundingBox;
}

// Computed on demand and cached until markTransformDirty sets the bit again. _heightScale is
// refreshed in the same step, so code that uses it must call this first. Without a node the world
// matrix is the identity.
const Matrix& Terrain::getInverseWorldMatrix() const
{
    if (_dirtyBits & DIRTY_INVERSE_WORLD)
    {
        _dirtyBits &= ~DIRTY_INVERSE_WORLD;
        Matrix world = _node ? _node->getWorldMatrix() : Matrix::identity();
        // Including the local scale makes the inverse lead from world space to grid cells, not
        // just to the node's space.
        world.scale(_localScale);
        world.invert(&_inverseWorldMatrix);
        Vector3 scale(Vector3::one());
        if (_node)
            _node->getWorldMatrix().getScale(&scale);
        // Only scales enter here. A stored height of 0.5 with a local scale of 60 and a node scale
        // of 2 comes out as 60; the node's own y position is not added.
        _heightScale = scale.y * _localScale.y;
    }
    return _inverseWorldMatrix;
}

float Terrain::getHeight(float x, float z) const
{
    // The point (x, 0, z) in grid cells from the terrain's centre; its y does not matter.
    const float* m = getInverseWorldMatrix().m;
    // Elements 0, 8 and 12 are the x row of a column-major matrix. With 257 columns, a local scale
    // of 2 and no node, x = 10 gives 128 + 0.5 * 10 = column 133.
    const float column = _gridCentre.x + m[0] * x + m[8] * z + m[12];
    const float row = _gridCentre.y + m[2] * x + m[10] * z + m[14];
    return _heightfield->getHeight(column, row) * _heightScale;
}

// Adds the layer to each patch that the row and column select. One patch failing makes the result
// false, but the others still get the layer. When no patch matches, the result is true.
bool Terrain::addLayer(int index, const char* texturePath, const Vector2& textureRepeat, const char* blendPath,
                       int blendChannel, int row, int column)
{
    if (!texturePath || !*texturePath)
        return false;
    if (!std::isfinite(textureRepeat.x) || !std::isfinite(textureRepeat.y))
    {
        GP_ERROR("Terrain layer repeat (%g, %g) of '%s' must be finite.", textureRepeat.x, textureRepeat.y,
                 texturePath);
        return false;
    }
    bool result = true;
    size_t mostLayers = 0;
    for (TerrainPatch* patch : _patches)
    {
        const bool rowMatches = row == -1 || static_cast<unsigned int>(row) == patch->_row;
        const bool columnMatches = column == -1 || static_cast<unsigned int>(column) == patch->_column;
        if (rowMatches && columnMatches &&
            !patch->addLayer(index, texturePath, textureRepeat, blendPath, blendChannel))
        {
            result = false;
        }
        // Counts the patches that were not selected too, so the limit is checked against the
        // fullest patch of the terrain.
        mostLayers = std::max(mostLayers, patch->_layers.size());
    }
    // The default material's shader blends a fixed number of layers; the rest would vanish unseen.
    if (mostLayers > DEFAULT_MATERIAL_LAYERS && !_layerLimitWarned && _materialPath == DEFAULT_MATERIAL_PATH)
    {
        // Set so that the warning appears once per terrain rather than for each further layer.
        _layerLimitWarned = true;
        GP_WARN("A terrain patch has %zu layers; the default terrain material draws the first %u and ignores the "
                "rest.",
                mostLayers, DEFAULT_MATERIAL_LAYERS);
    }
    return result;
}

unsigned int Terrain::draw(bool wireframe)
{
    // Besides saving work, this protects the front() calls below, which are undefined on an empty
    // vector.
    if (_patches.empty())
        return 0;
    // The camera and its frustum are looked up once, through the first patch, and shared by the
    // whole loop.
    Camera* camera = _patches.front()->activeCamera();
    const Frustum* frustum = _patches.front()->cullingFrustum(camera);
    unsigned int drawn = 0;
    for (TerrainPatch* patch : _patches)
        drawn += patch->draw(camera, frustum, wireframe);
    return drawn;
}

HeightField* Terrain::getHeightField() const
{
    return _heightfield;
}

const Vector3& Terrain::getLocalScale() const
{
    return _localScale;
}

Material* Terrain::createPatchMaterial(Material::PassCallback callback, void* cookie)
{
    // The file is read on the first call and kept, so the patches do not each read it again. If
    // reading fails, null is passed on to createFromUrl and the next call tries again.
    if (!_material)
        _material.reset(Properties::create(_materialPath.c_str()));
    // The material of a whole file is its first namespace, which moves the file's cursor.
    if (_material)
        _material->rewind();
    return Material::createFromUrl(_materialPath.c_str(), _material.get(), callback, cookie);
}

const char* Terrain::getMaterialPath() const
{
    return _materialPath.c_str();
}

Texture::Sampler* Terrain::getNormalMap() const
{
    return _normalMap;
}

// Only marks things stale, so several moves between two queries cost one recomputation of the
// inverse. The patches' bounds are marked too, since they depend on the same transform.
void Terrain::markTransformDirty()
{
    _dirtyBits |= DIRTY_INVERSE_WORLD;
    for (TerrainPatch* patch : _patches)
        patch->_dirtyBits |= TerrainPatch::DIRTY_BOUNDS;
}

void Terrain::transformChanged(Transform* transform, long cookie)
{
    (void)transform;
    (void)cookie;
    markTransformDirty();
}

void Terrain::setNode(Node* node)
{
    // False means there is nothing to update. Otherwise _node is already the new node when the
    // patches are bound to it below.
    if (!Transform::relink(_node, node, this, 0))
        return;
    for (TerrainPatch* patch : _patches)
        patch->setNodeBinding(_node);
    markTransformDirty();
}

}
