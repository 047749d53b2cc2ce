// Textured, tinted quads of one texture in pixel coordinates, drawn with one call per frame;
// the plain, rotated and clipped draw forms.
#include "graphics/SpriteBatch.h"

#include "graphics/Effect.h"
#include "app/Game.h"
#include "core/Logger.h"
#include "graphics/Material.h"
#include "graphics/MaterialParameter.h"
#include "graphics/MeshBatch.h"
#include "graphics/VertexFormat.h"
#include "script/ScriptLifeline.h"

namespace gameplay
{

namespace
{

const char* const SPRITE_VSH = "res/shaders/sprite.vert";
const char* const SPRITE_FSH = "res/shaders/sprite.frag";

// Initial capacity, in sprites, when the caller gives none.
const unsigned int DEFAULT_CAPACITY = 128;
const unsigned int GROW_SIZE = 1024;

// Every quad is one strip of its own four vertices; the mesh batch joins them.
const unsigned short QUAD_INDICES[4] = {0, 1, 2, 3};

// The colour's x, y, z, w become red, green, blue, alpha. Every quad-building form goes through
// here, so a new vertex field has to be filled in this place.
void setVertex(SpriteBatch::QuadVertex& v, float x, float y, float z, float u, float tv, const Vector4& color)
{
    v.x = x;
    v.y = y;
    v.z = z;
    v.u = u;
    v.v = tv;
    v.r = color.x;
    v.g = color.y;
    v.b = color.z;
    v.a = color.w;
}

}

// Leaves an empty shell: create() fills in the mesh batch, sampler, ratios and projection before
// anyone else sees the object, and the drawing methods use _batch without a null check.
SpriteBatch::SpriteBatch()
    : _batch(nullptr), _sampler(nullptr), _customEffect(false), _defaultEffect(nullptr), _projection(nullptr),
      _textureWidthRatio(0.0f), _textureHeightRatio(0.0f)
{
}

SpriteBatch::~SpriteBatch()
{
    // A particle emitter frees its batch when it takes another texture.
    const ScriptLifeline::Dying dying(this);
    // A script may keep the material, or the parameter: it must not call this batch after it goes.
    if (_projection)
    {
        _projection->forgetInstance(this);
        _projection->release();
    }
    // The mesh batch holds the material, whose pass holds the effect: it goes first.
    delete _batch;
    if (_sampler)
        _sampler->release();
    // Our own reference on the cached sprite effect; the cache forgets it when the last holder lets go.
    if (_defaultEffect)
        _defaultEffect->release();
}

SpriteBatch* SpriteBatch::create(const char* texturePath, Effect* effect, unsigned int initialCapacity)
{
    Texture* texture = Texture::create(texturePath, false);
    if (!texture)
        return nullptr;
    SpriteBatch* batch = create(texture, effect, initialCapacity);
    // Dropped whether or not the batch was made, so a failed create leaves no extra reference
    // behind.
    texture->release();
    return batch;
}

// Does all checks that can fail before the batch object exists, so each early return only has to
// undo the default effect's reference. The projection is bound last because the binding needs the
// batch's address.
SpriteBatch* SpriteBatch::create(Texture* texture, Effect* effect, unsigned int initialCapacity)
{
    if (!texture)
    {
        GP_ERROR("Texture must not be null.");
        return nullptr;
    }
    // The texture ratios divide by the size.
    if (texture->getWidth() == 0 || texture->getHeight() == 0)
    {
        GP_ERROR("Texture has no area (%u x %u).", texture->getWidth(), texture->getHeight());
        return nullptr;
    }

    const bool customEffect = effect != nullptr;
    Effect* defaultEffect = nullptr;
    if (!customEffect)
    {
        // Each batch takes its own reference from the effect cache, so no batch
        // depends on how many others (or other holders) share the effect.
        defaultEffect = Effect::createFromFile(SPRITE_VSH, SPRITE_FSH, nullptr);
        if (!defaultEffect)
        {
            GP_ERROR("Unable to load sprite effect.");
            return nullptr;
        }
        effect = defaultEffect;
    }

    Uniform* samplerUniform = nullptr;
    const unsigned int uniformCount = effect->getUniformCount();
    // The first 2D sampler in the effect's own order receives the texture, so a custom effect may
    // give it any name. Further samplers are not set here.
    for (unsigned int i = 0; i < uniformCount; ++i)
    {
        Uniform* uniform = effect->getUniform(i);
        if (uniform && uniform->getType() == GL_SAMPLER_2D)
        {
            samplerUniform = uniform;
            break;
        }
    }
    if (!samplerUniform)
    {
        GP_ERROR("No uniform of type GL_SAMPLER_2D found in sprite effect.");
        // Only a reference taken in this method is given back; an effect passed in remains the
        // caller's.
        if (defaultEffect)
            defaultEffect->release();
        return nullptr;
    }

    Material* material = Material::create(effect);
    if (!material)
    {
        GP_ERROR("Failed to create material for sprite batch.");
        if (defaultEffect)
            defaultEffect->release();
        return nullptr;
    }
    RenderState::StateBlock* state = material->getStateBlock();
    // Ordinary alpha blending: a fragment of value 1.0 and alpha 0.25 over 0.2 gives 0.25 + 0.75 *
    // 0.2 = 0.4. The result depends on what is already drawn, so the order in which quads are
    // added matters where they overlap.
    state->setBlend(true);
    state->setBlendSrc(RenderState::BLEND_SRC_ALPHA);
    state->setBlendDst(RenderState::BLEND_ONE_MINUS_SRC_ALPHA);

    // The reference from this call is not released here: it passes to _sampler and the destructor
    // gives it back.
    Texture::Sampler* sampler = Texture::Sampler::create(texture);
    material->getParameter(samplerUniform->getName())->setValue(sampler);

    // Order and sizes must match the QuadVertex fields that setVertex() fills: three floats of
    // position, two of texture coordinates, four of colour. Changing one side alone would make the
    // vertex data be misread.
    const VertexFormat::Element elements[] = {VertexFormat::Element(VertexFormat::POSITION, 3),
                                              VertexFormat::Element(VertexFormat::TEXCOORD0, 2),
                                              VertexFormat::Element(VertexFormat::COLOR, 4)};
    VertexFormat format(elements, 3);
    MeshBatch* meshBatch =
        MeshBatch::create(format, Mesh::TRIANGLE_STRIP, material, true,
                          initialCapacity > 0 ? initialCapacity : DEFAULT_CAPACITY, GROW_SIZE);
    // The mesh batch now holds the material, so the pointer can still be used below for the
    // projection parameter.
    material->release();

    SpriteBatch* batch = new SpriteBatch();
    batch->_batch = meshBatch;
    batch->_sampler = sampler;
    batch->_customEffect = customEffect;
    batch->_defaultEffect = defaultEffect;
    // Factors from texture pixels to texture coordinates: with a texture 256 wide, a source x of
    // 64 becomes 64 / 256 = 0.25.
    batch->_textureWidthRatio = 1.0f / static_cast<float>(texture->getWidth());
    batch->_textureHeightRatio = 1.0f / static_cast<float>(texture->getHeight());

    // Pixels, origin at the top left of the viewport, y down.
    Game* game = Game::getInstance();
    // The viewport is read once, here. After a resize, or when there was no game at creation, the
    // owner has to call setProjectionMatrix().
    if (game)
    {
        const Rectangle& viewport = game->getViewport();
        Matrix::createOrthographicOffCenter(0, viewport.width, viewport.height, 0, 0, 1, &batch->_projectionMatrix);
    }

    MaterialParameter* projection = material->getParameter("u_projectionMatrix");
    // Binds the getter rather than a copy of the matrix, so a later setProjectionMatrix() reaches
    // the shader without touching the parameter again.
    projection->bindValue(batch, &SpriteBatch::getProjectionMatrix);
    projection->markTakenBack();
    // Keeps the parameter alive for the destructor, which must still be able to cut its link to
    // this batch even if the material has let go of it.
    projection->addRef();
    batch->_projection = projection;
    return batch;
}

void SpriteBatch::start()
{
    _batch->start();
}

bool SpriteBatch::isStarted() const
{
    return _batch->isStarted();
}

// The draw forms only add geometry; this is the one place that issues the draw. The batch is
// closed first, then drawn whole, so material and projection changes made between two quads cannot
// apply to just one of them.
void SpriteBatch::finish()
{
    _batch->finish();
    _batch->draw();
}

unsigned int SpriteBatch::getCapacity() const
{
    return _batch->getCapacity();
}

void SpriteBatch::setCapacity(unsigned int capacity)
{
    _batch->setCapacity(capacity);
}

void SpriteBatch::draw(const Rectangle& dst, const Rectangle& src, const Vector4& color)
{
    const float u1 = _textureWidthRatio * src.x;
    const float v1 = 1.0f - _textureHeightRatio * src.y;
    const float u2 = u1 + _textureWidthRatio * src.width;
    const float v2 = v1 - _textureHeightRatio * src.height;
    draw(dst.x, dst.y, 0.0f, dst.width, dst.height, u1, v1, u2, v2, color, false);
}

// Despite its name, scale is the size of the drawn quad, not a factor on the source size: (32, 16)
// draws 32 by 16 whatever src measures.
void SpriteBatch::draw(const Vector3& dst, const Rectangle& src, const Vector2& scale, const Vector4& color)
{
    const float u1 = _textureWidthRatio * src.x;
    const float v1 = 1.0f - _textureHeightRatio * src.y;
    const float u2 = u1 + _textureWidthRatio * src.width;
    const float v2 = v1 - _textureHeightRatio * src.height;
    draw(dst.x, dst.y, dst.z, scale.x, scale.y, u1, v1, u2, v2, color, false);
}

// Goes through the rotating form, which puts v1 on the corners at y + height. The same source
// rectangle therefore appears upside down compared with the unrotated forms, even at angle zero.
void SpriteBatch::draw(const Vector3& dst, const Rectangle& src, const Vector2& scale, const Vector4& color,
                       const Vector2& rotationPoint, float rotationAngle)
{
    const float u1 = _textureWidthRatio * src.x;
    const float v1 = 1.0f - _textureHeightRatio * src.y;
    const float u2 = u1 + _textureWidthRatio * src.width;
    const float v2 = v1 - _textureHeightRatio * src.height;
    draw(dst.x, dst.y, dst.z, scale.x, scale.y, u1, v1, u2, v2, color, rotationPoint, rotationAngle, false);
}

void SpriteBatch::draw(const Vector3& dst, float width, float height, float u1, float v1, float u2, float v2,
                       const Vector4& color, const Vector2& rotationPoint, float rotationAngle, bool positionIsCenter)
{
    draw(dst.x, dst.y, dst.z, width, height, u1, v1, u2, v2, color, rotationPoint, rotationAngle, positionIsCenter);
}

// Builds a quad in space, centred on position and spanned by right and forward. These should be
// unit vectors, since their length multiplies width and height.
void SpriteBatch::draw(const Vector3& position, const Vector3& right, const Vector3& forward, float width,
                       float height, float u1, float v1, float u2, float v2, const Vector4& color,
                       const Vector2& rotationPoint, float rotationAngle)
{
    const Vector3 r = right * (0.5f * width);
    const Vector3 f = forward * (0.5f * height);
    // With position (10, 0, 10), right (1, 0, 0), forward (0, 0, 1), width 4 and height 2, the
    // corners are p0 (8, 0, 9), p1 (12, 0, 9), p2 (8, 0, 11) and p3 (12, 0, 11).
    Vector3 p0 = position - r - f;
    Vector3 p1 = position + r - f;
    Vector3 p2 = p0 + forward * height;
    Vector3 p3 = p1 + forward * height;

    // The rotation point is a fraction of the size: (0, 0) is p0, (0.5, 0.5) the centre, (1, 1) is
    // p3. It is computed before the loop because the loop moves p0.
    const Vector3 pivot = p0 + right * (width * rotationPoint.x) + forward * (height * rotationPoint.y);
    Vector3 axis;
    // The axis is perpendicular to both edges, so the quad turns within its own plane.
    Vector3::cross(right, forward, &axis);
    Matrix rotation;
    Matrix::createRotation(axis, rotationAngle, &rotation);
    Vector3* points[4] = {&p0, &p1, &p2, &p3};
    for (Vector3* p : points)
    {
        // The matrix turns about the origin, so each corner is rotated as an offset from the pivot
        // and then put back.
        Vector3 direction = *p - pivot;
        rotation.transformVector(&direction);
        *p = pivot + direction;
    }

    QuadVertex v[4];
    setVertex(v[0], p0.x, p0.y, p0.z, u1, v1, color);
    setVertex(v[1], p1.x, p1.y, p1.z, u2, v1, color);
    setVertex(v[2], p2.x, p2.y, p2.z, u1, v2, color);
    setVertex(v[3], p3.x, p3.y, p3.z, u2, v2, color);
    _batch->add(v, 4, QUAD_INDICES, 4);
}

void SpriteBatch::draw(float x, float y, float width, float height, float u1, float v1, float u2, float v2,
                       const Vector4& color)
{
    draw(x, y, 0.0f, width, height, u1, v1, u2, v2, color, false);
}

void SpriteBatch::draw(float x, float y, float width, float height, float u1, float v1, float u2, float v2,
                       const Vector4& color, const Rectangle& clip)
{
    draw(x, y, 0.0f, width, height, u1, v1, u2, v2, color, clip);
}

// The plain form that the unrotated and clipped ones end in. Corners go top left, bottom left, top
// right, bottom right, so the strip's two triangles share the diagonal from bottom left to top
// right; v1 belongs to the edge at y.
void SpriteBatch::draw(float x, float y, float z, float width, float height, float u1, float v1, float u2, float v2,
                       const Vector4& color, bool positionIsCenter)
{
    // Turns a centre into the top left corner: x 100 with width 40 becomes 80.
    if (positionIsCenter)
    {
        x -= 0.5f * width;
        y -= 0.5f * height;
    }
    QuadVertex v[4];
    setVertex(v[0], x, y, z, u1, v1, color);
    setVertex(v[1], x, y + height, z, u1, v2, color);
    setVertex(v[2], x + width, y, z, u2, v1, color);
    setVertex(v[3], x + width, y + height, z, u2, v2, color);
    _batch->add(v, 4, QUAD_INDICES, 4);
}

void SpriteBatch::draw(float x, float y, float z, float width, float height, float u1, float v1, float u2, float v2,
                       const Vector4& color, const Vector2& rotationPoint, float rotationAngle, bool positionIsCenter)
{
    if (positionIsCenter)
    {
        x -= 0.5f * width;
        y -= 0.5f * height;
    }
    Vector2 a(x, y);
    Vector2 b(x + width, y);
    Vector2 c(x, y + height);
    Vector2 d(x + width, y + height);
    // Taken after the centring shift, as a fraction of the size: (0.5, 0.5) turns the quad about
    // its middle whichever way the position was given.
    const Vector2 pivot(x + width * rotationPoint.x, y + height * rotationPoint.y);
    a.rotate(pivot, rotationAngle);
    b.rotate(pivot, rotationAngle);
    c.rotate(pivot, rotationAngle);
    d.rotate(pivot, rotationAngle);

    // v1 goes to the corners at y + height: callers rely on this mirroring.
    QuadVertex v[4];
    setVertex(v[0], c.x, c.y, z, u1, v1, color);
    setVertex(v[1], a.x, a.y, z, u1, v2, color);
    setVertex(v[2], d.x, d.y, z, u2, v1, color);
    setVertex(v[3], b.x, b.y, z, u2, v2, color);
    _batch->add(v, 4, QUAD_INDICES, 4);
}

void SpriteBatch::draw(float x, float y, float z, float width, float height, float u1, float v1, float u2, float v2,
                       const Vector4& color, const Rectangle& clip)
{
    // clipQuad() changes these by-value parameters in place, so the draw below sees the cut quad
    // and the caller's values stay as they were. A quad outside the clip adds nothing.
    if (clipQuad(clip, x, y, width, height, u1, v1, u2, v2))
        draw(x, y, z, width, height, u1, v1, u2, v2, color, false);
}

// Passes the geometry on unchecked. The indices must describe a triangle strip, the primitive the
// mesh batch was created with, and count from the first vertex given here.
void SpriteBatch::draw(const QuadVertex* vertices, unsigned int vertexCount, const unsigned short* indices,
                       unsigned int indexCount)
{
    _batch->add(vertices, vertexCount, indices, indexCount);
}

// Fills four vertices without adding them to the batch, in the corner order of the plain draw form
// and at z 0. The caller provides room for four and can hand them to the vertex array form of
// draw() later.
void SpriteBatch::writeQuad(float x, float y, float width, float height, float u1, float v1, float u2, float v2,
                            const Vector4& color, QuadVertex* out)
{
    setVertex(out[0], x, y, 0.0f, u1, v1, color);
    setVertex(out[1], x, y + height, 0.0f, u1, v2, color);
    setVertex(out[2], x + width, y, 0.0f, u2, v1, color);
    setVertex(out[3], x + width, y + height, 0.0f, u2, v2, color);
}

void SpriteBatch::writeQuad(float x, float y, float width, float height, float u1, float v1, float u2, float v2,
                            const Vector4& color, const Rectangle& clip, QuadVertex* out)
{
    // For a quad outside the clip, out keeps its earlier contents.
    if (clipQuad(clip, x, y, width, height, u1, v1, u2, v2))
        writeQuad(x, y, width, height, u1, v1, u2, v2, color, out);
}

// Cuts the quad to the clip and moves the texture coordinates by the same share, so the visible
// part of the image stays in place. Returns false, changing nothing, when the two lie apart. A
// quad that merely touches an edge returns true with a width or height of zero.
bool SpriteBatch::clipQuad(const Rectangle& clip, float& x, float& y, float& width, float& height, float& u1,
                           float& v1, float& u2, float& v2)
{
    // Touching edges are kept.
    if (clip.x > x + width || x > clip.x + clip.width || clip.y > y + height || y > clip.y + clip.height)
        return false;

    // Signed extents: v2 is below v1 for quads made from pixel rectangles, and the shares below
    // work in either direction.
    float uvWidth = u2 - u1;
    float uvHeight = v2 - v1;

    // An empty quad keeps its texture coordinates: there is no share of it to cut.
    if (x < clip.x)
    {
        const float d = clip.x - x;
        if (width != 0.0f)
        {
            // Quad x 0, width 100, u from 0 to 1, clip from 10 to 50: part is 10 / 100 = 0.1, so
            // u1 becomes 0.1, uvWidth 0.9, x 10 and width 90.
            const float part = d / width * uvWidth;
            u1 += part;
            uvWidth -= part;
        }
        x = clip.x;
        width -= d;
    }
    if (y < clip.y)
    {
        const float d = clip.y - y;
        if (height != 0.0f)
        {
            // With v from 1 to 0, height 40 and 10 cut off the top, part is -0.25: v1 drops to
            // 0.75 and uvHeight becomes -0.75.
            const float part = d / height * uvHeight;
            v1 += part;
            uvHeight -= part;
        }
        y = clip.y;
        height -= d;
    }
    // Must follow the left cut, as it works on the remaining width and uvWidth. Continuing that
    // example, 50 of 90 lie beyond the clip, u2 falls by 0.9 * 50 / 90 to 0.5, and width ends at
    // 40.
    const float clipRight = clip.x + clip.width;
    if (x + width > clipRight)
    {
        const float over = x + width - clipRight;
        if (width != 0.0f)
            u2 -= uvWidth * (over / width);
        width = clipRight - x;
    }
    const float clipBottom = clip.y + clip.height;
    if (y + height > clipBottom)
    {
        const float over = y + height - clipBottom;
        if (height != 0.0f)
            v2 -= uvHeight * (over / height);
        height = clipBottom - y;
    }
    return true;
}

// No reference is added: a caller that keeps the sampler beyond the batch's life must take its
// own.
Texture::Sampler* SpriteBatch::getSampler() const
{
    return _sampler;
}

// This is the block create() set up for alpha blending, so callers can replace that here. It is
// shared by all quads of the batch.
RenderState::StateBlock* SpriteBatch::getStateBlock() const
{
    return _batch->getMaterial()->getStateBlock();
}

Material* SpriteBatch::getMaterial() const
{
    return _batch->getMaterial();
}

// Copies the matrix, so the caller's may change or go afterwards. Quads already added but not yet
// drawn are drawn with the new one too.
void SpriteBatch::setProjectionMatrix(const Matrix& matrix)
{
    _projectionMatrix = matrix;
}

// Also the getter the projection parameter is bound to, so it has to return the member itself and
// not a temporary.
const Matrix& SpriteBatch::getProjectionMatrix() const
{
    return _projectionMatrix;
}

}
