// A terrain patch: its levels of detail with skirts, its layers and materials, culling and level choice.
#include "scene/TerrainPatch.h"

#include "app/Game.h"
#include "core/Logger.h"
#include "graphics/Material.h"
#include "graphics/MaterialParameter.h"
#include "graphics/Mesh.h"
#include "graphics/MeshPart.h"
#include "graphics/Pass.h"
#include "math/BoundingSphere.h"
#include "math/Rectangle.h"
#include "math/Vector3.h"
#include "scene/Model.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "scene/Terrain.h"
#include "scene/TerrainAutoBindingResolver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <locale>
#include <sstream>

namespace gameplay
{

namespace
{

// Names a patch to the terrain's resolver while its materials are built or bound.
class CurrentPatch
{
public:
    explicit CurrentPatch(unsigned int index)
    {
        TerrainAutoBindingResolver::setCurrentPatchIndex(static_cast<int>(index));
    }
    // Ending a guard names no patch at all rather than the one named before it, so guards must not
    // be nested: an inner one would leave the rest of the outer scope without a current patch.
    ~CurrentPatch() { TerrainAutoBindingResolver::setCurrentPatchIndex(-1); }

    CurrentPatch(const CurrentPatch&) = delete;
    CurrentPatch& operator=(const CurrentPatch&) = delete;
};

// One grid line of a level; a skirt line repeats the first or last line,
// hung below it (edge -1 at the low end, +1 at the high end).
struct GridLine
{
    unsigned int position;
    int edge;
};

// The lines from first to last every step, the last one exactly last, with
// skirt lines before the first and after the last when asked.
std::vector<GridLine> gridLines(unsigned int first, unsigned int last, unsigned int segments, unsigned int step,
                                bool skirts)
{
    std::vector<GridLine> lines;
    lines.reserve(segments + 3);
    if (skirts)
        lines.push_back({first, -1});
    for (unsigned int k = 0; k <= segments; ++k)
        lines.push_back({std::min(first + k * step, last), 0});
    if (skirts)
        lines.push_back({last, 1});
    return lines;
}

// The uniforms of the default terrain material that only some variants of its
// shaders have. Passes compiled without them lose their auto-bindings, so
// binding a pass reports no missing uniform.
const char* const LAYER_MAPS_UNIFORM = "u_surfaceLayerMaps";
const char* const NORMAL_MAP_UNIFORM = "u_normalMap";
const char* const ROW_UNIFORM = "u_row";
const char* const COLUMN_UNIFORM = "u_column";

}

// Only the index is compared, so two layers of one index count as the same entry, and addLayer has
// to remove the old one before it inserts the new.
bool TerrainPatch::LayerCompare::operator()(const Layer* a, const Layer* b) const
{
    return a->index < b->index;
}

// Everything starts dirty, so materials, world bounds and level are worked out on first use. No
// camera is linked until selectLevel is given one.
TerrainPatch::TerrainPatch(Terrain* terrain, unsigned int index, unsigned int row, unsigned int column)
    : _terrain(terrain), _index(index), _row(row), _column(column), _camera(nullptr), _level(0),
      _dirtyBits(DIRTY_MATERIAL | DIRTY_BOUNDS | DIRTY_LEVEL)
{
}

TerrainPatch::~TerrainPatch()
{
    // A script may keep a level's material: it must not stay bound to the terrain's node, which it does not hold.
    setNodeBinding(nullptr);
    for (Model* model : _levels)
        model->release();
    // removeLayer erases the entry from the set, so the loop takes the first one afresh each time
    // instead of holding an iterator.
    while (!_layers.empty())
        removeLayer(*_layers.begin());
    Camera::relink(_camera, nullptr, this);
}

// Builds one level for each power of two up to maxStep, finest first: a maxStep of 8 gives steps
// 1, 2, 4 and 8. The patch's bounds come from the finest level, which samples every grid point. An
// empty grid range leaves the patch without levels, and draw then returns 0.
TerrainPatch* TerrainPatch::create(Terrain* terrain, unsigned int index, unsigned int row, unsigned int column,
                                   const float* heights, unsigned int width, unsigned int height, unsigned int x1,
                                   unsigned int z1, unsigned int x2, unsigned int z2, float xOffset, float zOffset,
                                   unsigned int maxStep, float verticalSkirtSize)
{
    TerrainPatch* patch = new TerrainPatch(terrain, index, row, column);
    for (unsigned int step = 1; step <= maxStep; step *= 2)
        patch->addLOD(heights, width, height, x1, z1, x2, z2, xOffset, zOffset, step, verticalSkirtSize);
    if (!patch->_levels.empty())
        patch->_bounds = patch->_levels.front()->getMesh()->getBoundingBox();
    return patch;
}

// Appends one level that samples every step-th grid line of x1 to x2 and z1 to z2, both ends
// included. width and height are those of the whole height field, since heights is indexed by row
// across all of it.
void TerrainPatch::addLOD(const float* heights, unsigned int width, unsigned int height, unsigned int x1,
                          unsigned int z1, unsigned int x2, unsigned int z2, float xOffset, float zOffset,
                          unsigned int step, float verticalSkirtSize)
{
    // The cell count is rounded up so that a remainder still gets its own, shorter segment: 10
    // cells at step 4 give (10 + 3) / 4 = 3.
    const unsigned int nx = step == 1 ? x2 - x1 : (x2 - x1 + step - 1) / step;
    const unsigned int nz = step == 1 ? z2 - z1 : (z2 - z1 + step - 1) / step;
    if (nx == 0 || nz == 0)
        return;
    const bool skirts = verticalSkirtSize > 0.0f;
    const std::vector<GridLine> xLines = gridLines(x1, x2, nx, step, skirts);
    const std::vector<GridLine> zLines = gridLines(z1, z2, nz, step, skirts);
    const unsigned int cx = static_cast<unsigned int>(xLines.size());
    const unsigned int cz = static_cast<unsigned int>(zLines.size());

    const Vector3& scale = _terrain->getLocalScale();
    // Vertex normals are stored only when the terrain has no normal map, the same test by which
    // passDefines adds NORMAL_MAP. The vertex layout is fixed here, so the terrain's normal map
    // must be settled before its patches are created.
    const bool normals = !_terrain->getNormalMap();
    // The row offset is computed in 64 bits, because z * width could overflow 32 bits on a very
    // large field.
    auto point = [&](unsigned int x, unsigned int z) {
        return Vector3(scale.x * (x + xOffset), scale.y * heights[uint64_t(z) * width + x],
                       scale.z * (z + zOffset));
    };

    const unsigned int floats = normals ? 8 : 5;
    std::vector<float> vertices(uint64_t(cx) * cz * floats);
    float* out = vertices.data();
    // The box grows from ground vertices only. Skirt vertices are left out, so they affect neither
    // culling nor the choice of level.
    BoundingBox box;
    bool boxEmpty = true;
    for (const GridLine& zLine : zLines)
    {
        for (const GridLine& xLine : xLines)
        {
            const unsigned int x = xLine.position;
            const unsigned int z = zLine.position;
            const Vector3 center = point(x, z);
            Vector3 position = center;
            // A skirt vertex keeps the x and z of its edge point and only drops, forming a wall
            // that hides the cracks between neighbouring patches drawn at different levels. The
            // skirt size is in height-field units, hence the scaling by scale.y.
            if (xLine.edge || zLine.edge)
            {
                position.y -= scale.y * verticalSkirtSize;
            }
            else if (boxEmpty)
            {
                box.set(position, position);
                boxEmpty = false;
            }
            else
            {
                box.min.set(std::min(box.min.x, position.x), std::min(box.min.y, position.y),
                            std::min(box.min.z, position.z));
                box.max.set(std::max(box.max.x, position.x), std::max(box.max.y, position.y),
                            std::max(box.max.z, position.z));
            }
            *out++ = position.x;
            *out++ = position.y;
            *out++ = position.z;

            if (normals)
            {
                // Neighbours one step away, or the point itself at the field's edge.
                const Vector3 left = x >= step ? point(x - step, z) : center;
                // Neighbours are read from the whole field, not just this patch, so two patches
                // get equal normals along their shared edge at the same step. The sum is widened
                // so that it cannot wrap round.
                const Vector3 right = uint64_t(x) + step < width ? point(x + step, z) : center;
                const Vector3 up = z >= step ? point(x, z - step) : center;
                const Vector3 down = uint64_t(z) + step < height ? point(x, z + step) : center;
                const Vector3 l = center - left;
                const Vector3 r = center - right;
                const Vector3 u = center - up;
                const Vector3 d = center - down;
                // Sums the normals of the four quadrants around the point. On flat ground with
                // unit cells each product is (0, -1, 0), the sum is (0, -4, 0), and the negated,
                // normalised result is (0, 1, 0). At the field's edge the missing neighbour's
                // difference is zero, so its two products add nothing.
                Vector3 a, b, c, e;
                Vector3::cross(d, l, &a);
                Vector3::cross(l, u, &b);
                Vector3::cross(r, d, &c);
                Vector3::cross(u, r, &e);
                Vector3 normal = -(a + b + c + e);
                normal.normalize();
                *out++ = normal.x;
                *out++ = normal.y;
                *out++ = normal.z;
            }

            // Coordinates run over the whole terrain, not the patch, so textures continue from one
            // patch to the next. t falls as z grows.
            float s = static_cast<float>(x) / width;
            float t = 1.0f - static_cast<float>(z) / height;
            // Skirt vertices share their edge point's x and z, so without this shift the wall
            // would have the same coordinates from top to bottom and show smeared texels. At a
            // corner only s is shifted.
            if (xLine.edge)
                s += xLine.edge * verticalSkirtSize / width;
            else if (zLine.edge)
                t += zLine.edge * verticalSkirtSize / height;
            *out++ = s;
            *out++ = t;
        }
    }

    // The elements must be listed in the order in which the loop above wrote the floats: position,
    // normal if there is one, then texture coordinates.
    VertexFormat::Element elements[3];
    unsigned int elementCount = 0;
    elements[elementCount++] = VertexFormat::Element(VertexFormat::POSITION, 3);
    if (normals)
        elements[elementCount++] = VertexFormat::Element(VertexFormat::NORMAL, 3);
    elements[elementCount++] = VertexFormat::Element(VertexFormat::TEXCOORD0, 2);
    const unsigned int vertexCount = cx * cz;
    Mesh* mesh = Mesh::createMesh(VertexFormat(elements, elementCount), vertexCount, false);
    mesh->setPrimitiveType(Mesh::TRIANGLE_STRIP);
    mesh->setVertexData(vertices.data(), 0, vertexCount);
    mesh->setBoundingBox(box);
    const Vector3 center = box.getCenter();
    mesh->setBoundingSphere(BoundingSphere(center, center.distance(box.max)));

    // One strip over all rows: each row pair runs the other way than the
    // last, joined by two degenerate triangles.
    const uint64_t indexCount = 2 * (uint64_t(cz - 1) * cx + cz) - 4;
    // This only warns; the level is still built with all its indices.
    if (indexCount > 65535)
    {
        GP_WARN("Index count of %d for terrain patch exceeds the limit of 65535. Please specifiy a smaller patch size.",
                static_cast<int>(indexCount));
    }
    std::vector<uint32_t> indices;
    indices.reserve(indexCount);
    for (unsigned int j = 0; j + 1 < cz; ++j)
    {
        for (unsigned int i = 0; i < cx; ++i)
        {
            // Even row pairs run left to right with a on the upper row j; odd ones run right to
            // left with a on row j + 1, which keeps all triangles facing the same way. For 3 by 3
            // vertices the strip is 0 3 1 4 2 5, then 5 8 as the join, then 8 5 7 4 6 3: 14
            // indices, as indexCount says.
            const uint32_t a = j % 2 == 0 ? j * cx + i : (j + 2) * cx - 1 - i;
            const uint32_t b = j % 2 == 0 ? (j + 1) * cx + i : (j + 1) * cx - 1 - i;
            if (i == 0 && j > 0)
            {
                indices.push_back(indices.back());
                indices.push_back(a);
            }
            indices.push_back(a);
            indices.push_back(b);
        }
    }

    // Sixteen bits hold the indices of up to 65,536 vertices; larger levels need 32.
    const bool wide = vertexCount > 65536;
    MeshPart* part = mesh->addPart(Mesh::TRIANGLE_STRIP, wide ? Mesh::INDEX32 : Mesh::INDEX16,
                                   static_cast<unsigned int>(indexCount));
    if (wide)
    {
        part->setIndexData(indices.data(), 0, 0);
    }
    else
    {
        // Narrowing loses nothing, as the largest index here is at most 65535.
        const std::vector<uint16_t> narrow(indices.begin(), indices.end());
        part->setIndexData(narrow.data(), 0, 0);
    }

    Model* model = Model::create(mesh);
    mesh->release();
    // The position in _levels gives the step: level k samples every 2^k-th grid line, so a higher
    // number is coarser.
    _levels.push_back(model);
}

// Each level has a material of its own, so the number of levels is the answer even before any
// material is built.
unsigned int TerrainPatch::getMaterialCount() const
{
    return static_cast<unsigned int>(_levels.size());
}

// Null when the terrain has no node, the node is in no scene, or the scene has no active camera;
// callers have to handle that.
Camera* TerrainPatch::activeCamera() const
{
    Node* node = _terrain->getNode();
    Scene* scene = node ? node->getScene() : nullptr;
    return scene ? scene->getActiveCamera() : nullptr;
}

// An index of -1 stands for the level the active camera calls for, or level 0 without a camera,
// and is remembered in _level. No material is built here: the result is what updateMaterial last
// set, and null for an index out of range.
Material* TerrainPatch::getMaterial(int index)
{
    if (index == -1)
    {
        Camera* camera = activeCamera();
        index = camera ? selectLevel(camera) : 0;
        _level = index;
    }
    if (index < 0 || static_cast<size_t>(index) >= _levels.size())
        return nullptr;
    return _levels[index]->getMaterial();
}

const BoundingBox& TerrainPatch::getBoundingBox(bool worldSpace) const
{
    if (!worldSpace)
        return _bounds;
    if (_dirtyBits & DIRTY_BOUNDS)
    {
        // The world box is always rebuilt from the local one, so repeated moves do not inflate it.
        // Without a node the two are the same.
        _dirtyBits &= ~DIRTY_BOUNDS;
        _worldBounds = _bounds;
        if (Node* node = _terrain->getNode())
            _worldBounds.transform(node->getWorldMatrix());
    }
    return _worldBounds;
}

bool TerrainPatch::addLayer(int index, const char* texturePath, const Vector2& textureRepeat, const char* blendPath,
                            int blendChannel)
{
    // The layers are ordered by index: a file of many layers finds each one's place without a walk of them.
    Layer probe{index, -1, Vector2::one(), -1, 0};
    const auto same = _layers.find(&probe);
    // The old layer goes first, so the new one can reuse the sampler slots it frees. It stays
    // removed if the new texture fails to load.
    if (same != _layers.end())
        removeLayer(*same);

    const int textureIndex = texturePath ? addSampler(texturePath) : -1;
    if (textureIndex < 0)
        return false;
    // A blend map that is not given or cannot be loaded leaves -1, and the layer is still added.
    const int blendIndex = blendPath && *blendPath ? addSampler(blendPath) : -1;

    _layers.insert(new Layer{index, textureIndex, textureRepeat, blendIndex, blendChannel});
    _dirtyBits |= DIRTY_MATERIAL;
    return true;
}

// Returns the slot holding the texture, sharing one between layers that use the same texture
// object, or -1 if it cannot be loaded. Each use takes one sampler reference and one count, which
// releaseSampler gives back.
int TerrainPatch::addSampler(const char* path)
{
    Texture* texture = Texture::create(path, true);
    if (!texture)
        return -1;

    for (size_t i = 0; i < _samplers.size(); ++i)
    {
        Sampler& slot = _samplers[i];
        if (slot.sampler && slot.sampler->getTexture() == texture)
        {
            texture->release();
            slot.sampler->addRef();
            ++slot.uses;
            return static_cast<int>(i);
        }
    }

    Texture::Sampler* sampler = Texture::Sampler::create(texture);
    texture->release();
    sampler->setWrapMode(Texture::REPEAT, Texture::REPEAT);
    sampler->setFilterMode(Texture::LINEAR_MIPMAP_LINEAR, Texture::LINEAR);
    // Layers store slot numbers, so slots never move: a freed one stays as a null entry until a
    // new texture fills it. With slots 0, 1 and 2 in use, freeing 1 leaves 2 where it is, and the
    // next new texture goes into 1.
    for (size_t i = 0; i < _samplers.size(); ++i)
    {
        if (!_samplers[i].sampler)
        {
            _samplers[i] = Sampler{sampler, 1};
            return static_cast<int>(i);
        }
    }
    _samplers.push_back(Sampler{sampler, 1});
    return static_cast<int>(_samplers.size() - 1);
}

// Materials hold references to the samplers too (their layer-map
// parameters), so the slot counts its layers itself rather than trusting
// the sampler's reference count.
void TerrainPatch::releaseSampler(int slot)
{
    Sampler& entry = _samplers[slot];
    entry.sampler->release();
    if (--entry.uses == 0)
        entry.sampler = nullptr;
}

void TerrainPatch::removeLayer(Layer* layer)
{
    releaseSampler(layer->textureIndex);
    if (layer->blendIndex >= 0)
        releaseSampler(layer->blendIndex);
    // The set finds the entry by reading the layer's index, so the layer must be erased before it
    // is deleted.
    _layers.erase(layer);
    delete layer;
    _dirtyBits |= DIRTY_MATERIAL;
}

bool TerrainPatch::updateMaterial()
{
    if (!(_dirtyBits & DIRTY_MATERIAL))
        return true;
    // Cleared before the work, so a material that fails to load is not tried again on every draw;
    // draw then finds a level without a material and returns 0.
    _dirtyBits &= ~DIRTY_MATERIAL;

    // The materials let go of below may live on in a script: none stays bound to the terrain's node.
    setNodeBinding(nullptr);
    // Made after setNodeBinding, whose own guard resets the current patch to -1 when it returns.
    // It must last through the loop, where building and binding look up this patch's values.
    CurrentPatch current(_index);
    for (Model* model : _levels)
    {
        Material* material = _terrain->createPatchMaterial(&TerrainPatch::passCallback, this);
        if (!material)
        {
            GP_WARN("Failed to load material for terrain patch: %s", _terrain->getMaterialPath());
            // No level keeps an outdated material: the patch stays undrawn until the next change.
            for (Model* level : _levels)
                level->setMaterial(nullptr);
            return false;
        }
        material->setNodeBinding(_terrain->getNode());
        model->setMaterial(material);
        material->release();
    }
    return true;
}

// Binds the materials of all levels to node, or unbinds them when it is null. Levels without a
// material are passed over.
void TerrainPatch::setNodeBinding(Node* node)
{
    CurrentPatch current(_index);
    for (Model* model : _levels)
    {
        if (Material* material = model->getMaterial())
            material->setNodeBinding(node);
    }
}

// The cookie is the patch that updateMaterial handed to createPatchMaterial.
std::string TerrainPatch::passCallback(Pass* pass, void* cookie)
{
    return static_cast<TerrainPatch*>(cookie)->passDefines(pass);
}

// Writes the defines that fit a pass's shaders to this patch, separated by semicolons, and drops
// the auto-bindings of uniforms which that variant lacks.
std::string TerrainPatch::passDefines(Pass* pass) const
{
    std::ostringstream defines;
    // The classic locale keeps a point as the decimal sign; a comma would turn a repeat of 0.5
    // into two arguments of vec2.
    defines.imbue(std::locale::classic());
    defines << "LAYER_COUNT " << _layers.size() << ";SAMPLER_COUNT " << _samplers.size();

    if (_terrain->isFlagSet(Terrain::DEBUG_PATCHES))
    {
        defines << ";DEBUG_PATCHES";
        pass->getParameter(ROW_UNIFORM)->setValue(static_cast<float>(_row));
        pass->getParameter(COLUMN_UNIFORM)->setValue(static_cast<float>(_column));
    }
    else
    {
        pass->setParameterAutoBinding(ROW_UNIFORM, static_cast<const char*>(nullptr));
        pass->setParameterAutoBinding(COLUMN_UNIFORM, static_cast<const char*>(nullptr));
    }
    if (_terrain->getNormalMap())
        defines << ";NORMAL_MAP";
    else
        pass->setParameterAutoBinding(NORMAL_MAP_UNIFORM, static_cast<const char*>(nullptr));
    if (_layers.empty())
        pass->setParameterAutoBinding(LAYER_MAPS_UNIFORM, static_cast<const char*>(nullptr));

    // Layers are numbered by their place in index order, not by the index itself: layers 3 and 7
    // become 0 and 1. The lowest is the base and gets no blend defines. If layer 7 uses texture
    // slot 1 and the red channel of slot 2, it adds TEXTURE_INDEX_1 1, BLEND_INDEX_1 2 and
    // BLEND_CHANNEL_1 0.
    int i = 0;
    for (const Layer* layer : _layers)
    {
        defines << ";TEXTURE_INDEX_" << i << " " << layer->textureIndex << ";TEXTURE_REPEAT_" << i << " vec2("
                << layer->textureRepeat.x << "," << layer->textureRepeat.y << ")";
        if (i > 0)
        {
            defines << ";BLEND_INDEX_" << i << " " << layer->blendIndex << ";BLEND_CHANNEL_" << i << " "
                    << layer->blendChannel;
        }
        ++i;
    }
    return defines.str();
}

int TerrainPatch::selectLevel(Camera* camera)
{
    // A change of camera makes the remembered level stale, since it was measured through the
    // previous one.
    if (Camera::relink(_camera, camera, this))
        _dirtyBits |= DIRTY_LEVEL;

    if (!_terrain->isFlagSet(Terrain::LEVEL_OF_DETAIL) || _levels.empty())
        return 0;
    if (!(_dirtyBits & DIRTY_LEVEL))
        return _level;
    _dirtyBits &= ~DIRTY_LEVEL;

    const Game* game = Game::getInstance();
    const float width = game ? static_cast<float>(game->getWidth()) : 0.0f;
    const float height = game ? static_cast<float>(game->getHeight()) : 0.0f;
    const Rectangle viewport(0.0f, 0.0f, width, height);
    Vector3 corners[8];
    getBoundingBox(true).getCorners(corners);
    // Collects the screen rectangle around the eight projected corners, starting from infinities
    // so that the first corner sets every side.
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const Vector3& corner : corners)
    {
        float x, y;
        camera->project(viewport, corner, &x, &y);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }

    // A level per tenth-fold shrink of the area covered; a patch seen exactly
    // edge-on covers nothing and takes the coarsest.
    const int last = static_cast<int>(_levels.size()) - 1;
    const float area = (maxY - minY) * (maxX - minX);
    _level = last;
    if (area > 0.0f && std::isfinite(area))
    {
        // With a 1000 by 1000 view and three levels, a tenth of the view is 100,000 pixels. A
        // patch covering 200,000 gives 0.5 and level 0, one covering 60,000 gives 1.67 and level
        // 1, and one covering 50,000 or less keeps level 2. Comparing before the cast keeps huge
        // quotients from overflowing the int.
        const float quotient = (width * height / 10.0f) / area;
        if (quotient < static_cast<float>(last))
            _level = static_cast<int>(quotient);
    }
    return _level;
}

// Null means no culling. Otherwise the pointer refers to the camera's own frustum.
const Frustum* TerrainPatch::cullingFrustum(Camera* camera) const
{
    return camera && _terrain->isFlagSet(Terrain::FRUSTUM_CULLING) ? &camera->getFrustum() : nullptr;
}

unsigned int TerrainPatch::draw(bool wireframe)
{
    Camera* camera = activeCamera();
    return draw(camera, cullingFrustum(camera), wireframe);
}

unsigned int TerrainPatch::draw(Camera* camera, const Frustum* frustum, bool wireframe)
{
    if (!camera)
        return 0;
    // Culling comes before updateMaterial, so a patch out of view does not have its materials
    // built until it is first seen.
    if (frustum && !getBoundingBox(true).intersects(*frustum))
        return 0;
    if (!updateMaterial())
        return 0;
    const int level = selectLevel(camera);
    // The size test also covers a patch without levels, for which selectLevel returns 0.
    if (static_cast<size_t>(level) >= _levels.size() || !_levels[level]->getMaterial())
        return 0;
    return _levels[level]->draw(wireframe);
}

// Only marks the level stale; selectLevel measures again when next asked, so several camera
// changes between draws cost one measurement.
void TerrainPatch::cameraChanged(Camera* camera)
{
    (void)camera;
    _dirtyBits |= DIRTY_LEVEL;
}

}
