#ifndef GAMEPLAY_PARTICLEEMITTER_H_
#define GAMEPLAY_PARTICLEEMITTER_H_

#include "core/Ref.h"
#include "math/Matrix.h"
#include "math/Rectangle.h"
#include "math/Vector3.h"
#include "math/Vector4.h"

#include <memory>
#include <vector>

namespace gameplay
{

class Node;
class Properties;
class SpriteBatch;
class Texture;

/**
 * A particle system run on the CPU and drawn as camera-facing quads of one
 * texture through one sprite batch.
 *
 * While started it emits particles at a steady rate from the node it is
 * attached to (Node::setParticleEmitter); each gets random starting values
 * from the emitter's ranges and variances, moves, spins, fades and animates
 * its sprite frames over its lifetime. A stopped emitter lets its living
 * particles run out. Random values come from the C library's rand(), which
 * the engine never seeds: a game that wants other sequences seeds it.
 *
 * Emitting, updating with emission and drawing need the emitter to be on a
 * node, and drawing needs the active camera of that node's scene; without
 * them those steps do nothing.
 */
class ParticleEmitter : public Ref
{
    friend class Node;

public:
    // A fixed type, so a value outside the list (from a script or a cast) is still
    // well defined and can be refused.
    enum TextureBlending : int
    {
        BLEND_OPAQUE = 0,
        BLEND_TRANSPARENT = 1,
        BLEND_ADDITIVE = 2,
        BLEND_MULTIPLIED = 3
    };

    /** One particle, as the emitter stores it. Times are milliseconds, speeds per second. */
    struct Particle
    {
        Vector3 position;
        Vector3 velocity;
        Vector3 acceleration;
        Vector4 colorStart;
        Vector4 colorEnd;
        Vector4 color;
        float rotationPerParticleSpeed;
        Vector3 rotationAxis;
        float rotationSpeed;
        float angle;
        long energyStart;
        long energy;
        float sizeStart;
        float sizeEnd;
        float size;
        unsigned int frame;
        float timeOnCurrentFrame;
    };

    /** Most particles an emitter may hold; larger counts are refused. */
    static const unsigned int PARTICLE_COUNT_LIMIT = 1000000;

    /** Most sprite frames an emitter may have; larger counts are refused. */
    static const unsigned int SPRITE_FRAME_COUNT_LIMIT = 65536;

    /**
     * An emitter from a particle file ("file" or "file#id"): the file's top
     * namespace when it has a name, else its first one. Null after logging.
     */
    static ParticleEmitter* create(const char* url);

    /**
     * An emitter from a "particle" namespace whose first nested namespace is
     * "sprite" with the texture's "path". A "particleCountMax" or
     * "frameCount" below 0 or above the limits is refused; a "frameCount"
     * of 0 counts as 1, and a frame "width" or "height" below 1 as the
     * texture's. Null after logging.
     */
    static ParticleEmitter* create(Properties* properties);

    /**
     * A stopped emitter over the texture at texturePath (loaded with
     * mipmaps) with one frame covering it. Null after logging when the
     * texture does not load or the count is above PARTICLE_COUNT_LIMIT.
     */
    static ParticleEmitter* create(const char* texturePath, TextureBlending textureBlending,
                                   unsigned int particleCountMax);

    /**
     * "BLEND_OPAQUE" or "OPAQUE", "BLEND_TRANSPARENT" or "TRANSPARENT",
     * "BLEND_ADDITIVE" or "ADDITIVE", "BLEND_MULTIPLIED" or "MULTIPLIED",
     * exactly so; any other name (or null) gives BLEND_TRANSPARENT.
     */
    static TextureBlending getTextureBlendingFromString(const char* str);

    /** Starts emitting; the time gathered towards the next update step starts over. */
    void start();

    /** Stops emitting; the living particles run out their energy. */
    void stop();

    bool isStarted() const;

    /** Started, or on a node with particles alive. */
    bool isActive() const;

    /**
     * Emits up to count particles at once, as many as fit below the
     * maximum. Nothing without a node.
     */
    void emitOnce(unsigned int count);

    /**
     * Advances by elapsedTime milliseconds. Time is gathered until 8 ms have
     * passed, then one step of that length emits (when started and on a
     * node) and moves every living particle.
     */
    void update(float elapsedTime);

    /**
     * Draws the living particles facing the active camera of the node's
     * scene. Returns 1 when it drew, or when it is started with nothing
     * alive; 0 when stopped and empty, or without a node or an active camera.
     */
    unsigned int draw();

    /**
     * A stopped, empty and unattached emitter with the same texture, blending,
     * maximum and settings, frames included.
     */
    ParticleEmitter* clone();

    /**
     * Loads the texture (mipmapped) and sets it as below; when it does not
     * load, warns and keeps the current texture.
     */
    void setTexture(const char* path, TextureBlending textureBlending);

    /**
     * Draws with the texture from now on, through a new sprite batch that
     * tests depth but does not write it, with the blending given and one
     * frame covering the whole texture. Null is refused with an error.
     */
    void setTexture(Texture* texture, TextureBlending textureBlending);

    Texture* getTexture() const;

    /**
     * Sets the batch's blend state; an unknown value logs an error and leaves
     * the state alone (the value is still stored).
     */
    void setTextureBlending(TextureBlending textureBlending);
    TextureBlending getTextureBlending() const;

    /**
     * Cuts the texture into cells of width x height pixels, row by row from
     * the top left, and takes the first frameCount cells as frames (frames
     * past the last cell are empty). A frameCount of 0 counts as 1, a width
     * or height below 1 as the texture's.
     */
    void setSpriteFrameCoords(unsigned int frameCount, int width, int height);

    /**
     * Frames from rectangles in texture pixels, measured from the top left.
     * A count of 0 or null rectangles is refused with an error.
     */
    void setSpriteFrameCoords(unsigned int frameCount, Rectangle* frameCoords);

    /**
     * Frames as u1, v1, u2, v2 per frame, taken as they are. A count of 0
     * or null coordinates is refused with an error.
     */
    void setSpriteTexCoords(unsigned int frameCount, float* texCoords);

    /** Frame 0's width and height in texture pixels. */
    int getSpriteWidth() const;
    int getSpriteHeight() const;

    unsigned int getSpriteFrameCount() const;

    /**
     * Sets the maximum; above the storage the storage and the sprite batch
     * grow, keeping the living particles. Above PARTICLE_COUNT_LIMIT it logs
     * an error and changes nothing.
     */
    void setParticleCountMax(unsigned int max);
    unsigned int getParticleCountMax() const;

    unsigned int getParticlesCount() const;

    /** Particles per second; 0 stops emission and keeps the time between emissions. */
    void setEmissionRate(unsigned int rate);
    unsigned int getEmissionRate() const;

    /** Lifetime range in milliseconds. */
    void setEnergy(long energyMin, long energyMax);
    long getEnergyMin() const;
    long getEnergyMax() const;

    void setSize(float startMin, float startMax, float endMin, float endMax);
    float getSizeStartMin() const;
    float getSizeStartMax() const;
    float getSizeEndMin() const;
    float getSizeEndMax() const;

    void setColor(const Vector4& start, const Vector4& startVariance, const Vector4& end,
                  const Vector4& endVariance);
    const Vector4& getColorStart() const;
    const Vector4& getColorStartVariance() const;
    const Vector4& getColorEnd() const;
    const Vector4& getColorEndVariance() const;

    /** Where particles are born, relative to the node. */
    void setPosition(const Vector3& position, const Vector3& positionVariance);
    const Vector3& getPosition() const;
    const Vector3& getPositionVariance() const;

    /** Units per second. */
    void setVelocity(const Vector3& velocity, const Vector3& velocityVariance);
    const Vector3& getVelocity() const;
    const Vector3& getVelocityVariance() const;

    /** Units per second squared. */
    void setAcceleration(const Vector3& acceleration, const Vector3& accelerationVariance);
    const Vector3& getAcceleration() const;
    const Vector3& getAccelerationVariance() const;

    /** Spin of each sprite in its own plane, radians per second. */
    void setRotationPerParticle(float speedMin, float speedMax);
    float getRotationPerParticleSpeedMin() const;
    float getRotationPerParticleSpeedMax() const;

    /** Turning of each particle's velocity and acceleration about an axis, radians per second. */
    void setRotation(float speedMin, float speedMax, const Vector3& axis, const Vector3& axisVariance);
    float getRotationSpeedMin() const;
    float getRotationSpeedMax() const;
    const Vector3& getRotationAxis() const;
    const Vector3& getRotationAxisVariance() const;

    /** Positions drawn inside an ellipsoid of the position variance instead of a box. */
    void setEllipsoid(bool ellipsoid);
    bool isEllipsoid() const;

    /** Which generated vectors turn and scale with the node. */
    void setOrbit(bool orbitPosition, bool orbitVelocity, bool orbitAcceleration);
    bool getOrbitPosition() const;
    bool getOrbitVelocity() const;
    bool getOrbitAcceleration() const;

    void setSpriteAnimated(bool animated);
    bool isSpriteAnimated() const;

    /** Looped frames change every frame duration; otherwise they are spread over the lifetime. */
    void setSpriteLooped(bool looped);
    bool isSpriteLooped() const;

    /** Newborn particles start at a random frame below this (0: frame 0). */
    void setSpriteFrameRandomOffset(int maxOffset);
    int getSpriteFrameRandomOffset() const;

    /** Milliseconds per frame of a looped animation. */
    void setSpriteFrameDuration(long duration);
    long getSpriteFrameDuration() const;

    Node* getNode() const;

    // Read access for tests and tools.
    const Particle* getParticles() const { return _particles.get(); }
    const float* getSpriteTexCoords() const { return _spriteTextureCoords.data(); }
    SpriteBatch* getSpriteBatch() const { return _spriteBatch; }

private:
    explicit ParticleEmitter(unsigned int particleCountMax);

    ~ParticleEmitter() override;

    ParticleEmitter(const ParticleEmitter&) = delete;
    ParticleEmitter& operator=(const ParticleEmitter&) = delete;

    // Called by the node as it attaches or lets go of the emitter.
    void setNode(Node* node);

    // Wraps the living particles' frames into a new frame count.
    void setFrameCount(unsigned int frameCount);

    void animateSprite(Particle& particle, float p, float seconds) const;

    unsigned int _particleCountMax;
    unsigned int _particleCount;
    std::unique_ptr<Particle[]> _particles;
    unsigned int _particleCapacity;
    unsigned int _emissionRate;
    bool _started;
    bool _ellipsoid;
    float _sizeStartMin;
    float _sizeStartMax;
    float _sizeEndMin;
    float _sizeEndMax;
    long _energyMin;
    long _energyMax;
    Vector4 _colorStart;
    Vector4 _colorStartVar;
    Vector4 _colorEnd;
    Vector4 _colorEndVar;
    Vector3 _position;
    Vector3 _positionVar;
    Vector3 _velocity;
    Vector3 _velocityVar;
    Vector3 _acceleration;
    Vector3 _accelerationVar;
    float _rotationPerParticleSpeedMin;
    float _rotationPerParticleSpeedMax;
    float _rotationSpeedMin;
    float _rotationSpeedMax;
    Vector3 _rotationAxis;
    Vector3 _rotationAxisVar;
    Matrix _rotation;
    SpriteBatch* _spriteBatch;
    TextureBlending _spriteTextureBlending;
    float _spriteTextureWidth;
    float _spriteTextureHeight;
    float _spriteTextureWidthRatio;
    float _spriteTextureHeightRatio;
    std::vector<float> _spriteTextureCoords;
    bool _spriteAnimated;
    bool _spriteLooped;
    unsigned int _spriteFrameCount;
    unsigned int _spriteFrameRandomOffset;
    long _spriteFrameDuration;
    float _spriteFrameDurationSecs;
    float _spritePercentPerFrame;
    Node* _node;
    bool _orbitPosition;
    bool _orbitVelocity;
    bool _orbitAcceleration;
    float _timePerEmission;
    float _emitTime;
    double _timeRunning;
};

}

#endif
