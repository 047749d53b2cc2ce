#ifndef GAMEPLAY_SPRITEBATCH_H_
#define GAMEPLAY_SPRITEBATCH_H_

#include "math/Matrix.h"
#include "math/Rectangle.h"
#include "graphics/RenderState.h"
#include "graphics/Texture.h"
#include "math/Vector2.h"
#include "math/Vector3.h"
#include "math/Vector4.h"

namespace gameplay
{

class Effect;
class Material;
class MaterialParameter;
class MeshBatch;

/**
 * Draws many textured, tinted quads of one texture with one draw call per
 * frame.
 *
 * Call start(), any number of draw() calls and finish(). Positions are pixels
 * with the origin at the top left of the game's viewport and y growing
 * downwards (the projection taken at creation; setProjectionMatrix changes
 * it). Texture rectangles are in texture pixels measured from the top of the
 * picture, and become v = 1 - y / height because rows are stored bottom first.
 * Without an effect of its own a batch uses the engine's sprite shaders
 * "res/shaders/sprite.vert" and ".frag", shared through the effect cache.
 * The rotated forms give v1 to the bottom corners, so at angle 0 they show the
 * texture rectangle mirrored top to bottom compared with the plain forms;
 * callers rely on that.
 */
class SpriteBatch
{
public:
    /** One vertex as the batch stores it: POSITION 3, TEXCOORD0 2, COLOR 4. */
    struct QuadVertex
    {
        float x, y, z;
        float u, v;
        float r, g, b, a;
    };

    /**
     * A batch over the texture; a null effect means the engine's sprite
     * effect. initialCapacity 0 means 128 sprites. Null, after logging, when
     * the texture is null or has no area, the effect cannot be loaded, or it
     * has no sampler2D uniform.
     */
    static SpriteBatch* create(Texture* texture, Effect* effect = nullptr, unsigned int initialCapacity = 0);

    /** Loads the texture (not mipmapped) first; null when it cannot be loaded. */
    static SpriteBatch* create(const char* texturePath, Effect* effect = nullptr, unsigned int initialCapacity = 0);

    virtual ~SpriteBatch();

    /** Empties the batch. */
    void start();

    bool isStarted() const;

    /** Draws every quad added since start(). */
    void finish();

    /** The mesh batch's capacity: a triangle strip of capacity + 2 vertices and as many indices. */
    unsigned int getCapacity() const;

    /** Resizes the mesh batch (see MeshBatch::setCapacity); it also grows by itself as quads are added. */
    void setCapacity(unsigned int capacity);

    void draw(const Rectangle& dst, const Rectangle& src, const Vector4& color = Vector4::one());
    void draw(const Vector3& dst, const Rectangle& src, const Vector2& scale, const Vector4& color = Vector4::one());
    void draw(const Vector3& dst, const Rectangle& src, const Vector2& scale, const Vector4& color,
              const Vector2& rotationPoint, float rotationAngle);
    void draw(const Vector3& dst, float width, float height, float u1, float v1, float u2, float v2,
              const Vector4& color, const Vector2& rotationPoint, float rotationAngle, bool positionIsCenter = false);

    /** A quad in 3D centred on position, spanned by right and forward (used as given). */
    void draw(const Vector3& position, const Vector3& right, const Vector3& forward, float width, float height,
              float u1, float v1, float u2, float v2, const Vector4& color, const Vector2& rotationPoint,
              float rotationAngle);

    void draw(float x, float y, float width, float height, float u1, float v1, float u2, float v2,
              const Vector4& color);

    /** Drops the quad silently when it lies wholly outside clip. */
    void draw(float x, float y, float width, float height, float u1, float v1, float u2, float v2,
              const Vector4& color, const Rectangle& clip);

    void draw(float x, float y, float z, float width, float height, float u1, float v1, float u2, float v2,
              const Vector4& color, bool positionIsCenter = false);

    /** rotationPoint is relative to the quad: (0, 0) its top left, (1, 1) its bottom right. */
    void draw(float x, float y, float z, float width, float height, float u1, float v1, float u2, float v2,
              const Vector4& color, const Vector2& rotationPoint, float rotationAngle, bool positionIsCenter = false);

    void draw(float x, float y, float z, float width, float height, float u1, float v1, float u2, float v2,
              const Vector4& color, const Rectangle& clip);

    /** Adds prepared vertices and strip indices unchanged. */
    void draw(const QuadVertex* vertices, unsigned int vertexCount, const unsigned short* indices,
              unsigned int indexCount);

    /** Writes the four vertices of the plain quad at z 0 into out[0..3] without drawing. */
    static void writeQuad(float x, float y, float width, float height, float u1, float v1, float u2, float v2,
                          const Vector4& color, QuadVertex* out);

    /** As above after clipping; writes nothing when the quad lies wholly outside clip. */
    static void writeQuad(float x, float y, float width, float height, float u1, float v1, float u2, float v2,
                          const Vector4& color, const Rectangle& clip, QuadVertex* out);

    /** The sampler of the batch's texture, for changing wrap and filter modes. */
    Texture::Sampler* getSampler() const;

    /** The material's state block (blending is on). */
    RenderState::StateBlock* getStateBlock() const;

    Material* getMaterial() const;

    void setProjectionMatrix(const Matrix& matrix);

    const Matrix& getProjectionMatrix() const;

    /** The mesh batch the quads go to; for tests and tools that inspect them. */
    const MeshBatch* getMeshBatch() const { return _batch; }

    /**
     * Clips a quad and its texture rectangle to clip, in place. False when the
     * quad lies wholly outside (touching edges count as inside).
     */
    static bool clipQuad(const Rectangle& clip, float& x, float& y, float& width, float& height, float& u1,
                         float& v1, float& u2, float& v2);

private:
    SpriteBatch();
    SpriteBatch(const SpriteBatch&) = delete;
    SpriteBatch& operator=(const SpriteBatch&) = delete;

    MeshBatch* _batch;
    Texture::Sampler* _sampler;
    bool _customEffect;
    // The engine's sprite effect, one reference of our own; null for a custom effect.
    Effect* _defaultEffect;
    // The material's parameter bound to this batch's projection, held: the batch takes the binding back.
    MaterialParameter* _projection;
    float _textureWidthRatio;
    float _textureHeightRatio;
    Matrix _projectionMatrix;
};

}

#endif
