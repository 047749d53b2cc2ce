// Particle emitters, in this order: random helpers; construction and reading a particle file; start,
// stop, emitting, the per-frame update and sprite animation; drawing as camera-facing quads; cloning;
// texture and blending; sprite frames; the emission settings' setters and getters; the node.
#include "scene/ParticleEmitter.h"

#include "core/Logger.h"
#include "core/Properties.h"
#include "graphics/SpriteBatch.h"
#include "graphics/Texture.h"
#include "math/Vector2.h"
#include "scene/Camera.h"
#include "scene/Node.h"
#include "scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

namespace gameplay
{

namespace
{

// rand() scaled into [0, 1).
const double RANDOM_SCALE = 4.656613e-10;

// Updates gather elapsed time until a step is at least this long.
const double UPDATE_STEP_MS = 8.0;

// Sprite batches index their vertices with 16 bits and a joined quad takes
// six indices, so more particles than this are drawn in several batches.
const unsigned int QUADS_PER_BATCH = 8192;

// The largest sprite batch capacity an emitter asks for: room for one such batch.
const unsigned int MAX_BATCH_CAPACITY = 6 * QUADS_PER_BATCH;

// Stands in when a particle file gives 0 for 'particleCountMax'.
const unsigned int DEFAULT_PARTICLE_COUNT_MAX = 100;
// In particles per second. It replaces an 'emissionRate' of 0 from a file, and the constructor
// derives its 100 ms interval from it.
const unsigned int DEFAULT_EMISSION_RATE = 10;

float random01()
{
    return static_cast<float>(std::rand() * RANDOM_SCALE);
}

// Linear mix of the two bounds: 2 and 6 with a draw of 0.25 give 3. Nothing orders the bounds, so
// a min above max still yields a value between them. A draw is used up even when both are equal.
float randomRange(float min, float max)
{
    return min + random01() * (max - min);
}

// One draw per component, x first.
void randomVector(const Vector3& base, const Vector3& variance, Vector3* dst)
{
    // The draw is stretched from 0..1 to -1..1, so the variance is the largest distance to either
    // side of the base. Base 5, variance 2 and a draw of 0.75 give 5 + 2 * 0.5 = 6. The points
    // fill a box, unlike those of randomVectorInEllipsoid.
    dst->x = base.x + variance.x * (2.0f * random01() - 1.0f);
    dst->y = base.y + variance.y * (2.0f * random01() - 1.0f);
    dst->z = base.z + variance.z * (2.0f * random01() - 1.0f);
}

void randomColor(const Vector4& base, const Vector4& variance, Vector4* dst)
{
    dst->x = base.x + variance.x * (2.0f * random01() - 1.0f);
    dst->y = base.y + variance.y * (2.0f * random01() - 1.0f);
    dst->z = base.z + variance.z * (2.0f * random01() - 1.0f);
    dst->w = base.w + variance.w * (2.0f * random01() - 1.0f);
}

// Rejection sampling: points are drawn in the cube from -1 to 1 until one lies within the unit
// sphere, which keeps the density even. The sphere fills about 52% of the cube, so about two
// rounds are needed on average, and the number of rand() calls varies. Scaling afterwards turns
// the sphere into the ellipsoid, with scale as its half-axes; a scale of 0 flattens that axis.
void randomVectorInEllipsoid(const Vector3& center, const Vector3& scale, Vector3* dst)
{
    Vector3 v;
    do
    {
        v.x = 2.0f * random01() - 1.0f;
        v.y = 2.0f * random01() - 1.0f;
        v.z = 2.0f * random01() - 1.0f;
    } while (v.lengthSquared() > 1.0f);
    dst->x = center.x + v.x * scale.x;
    dst->y = center.y + v.y * scale.y;
    dst->z = center.z + v.z * scale.z;
}

// Whole milliseconds, held inside the range of long (NaN counts as 0), so
// extreme file values cannot make the conversion undefined.
long wholeMilliseconds(double ms)
{
    // A power of two, 2^63 for a 64-bit long, because a double holds it exactly. The largest long
    // itself would be rounded up to this value, so comparing against that would be misleading;
    // hence also >= below.
    const double limit = std::ldexp(1.0, std::numeric_limits<long>::digits);
    if (std::isnan(ms))
        return 0;
    if (ms >= limit)
        return std::numeric_limits<long>::max();
    if (ms <= -limit)
        return std::numeric_limits<long>::min();
    // The cast cuts toward zero: 83.3 becomes 83 and -0.9 becomes 0.
    return static_cast<long>(ms);
}

// A file's count that is used as a size: 0 to limit.
bool isCountWithin(int value, unsigned int limit)
{
    // The sign is tested first, since the cast would turn -1 into 4294967295 with a 32-bit int.
    return value >= 0 && static_cast<unsigned int>(value) <= limit;
}

}

// Allocates the particle array at once but no sprite batch, so an emitter cannot draw until
// setTexture has succeeded; the create functions and clone check for that. The frame count starts
// at 1 because it is used as a divisor and a modulus. Nothing here checks particleCountMax, so
// callers do it first.
ParticleEmitter::ParticleEmitter(unsigned int particleCountMax)
    : _particleCountMax(particleCountMax), _particleCount(0), _particles(new Particle[particleCountMax]),
      _particleCapacity(particleCountMax), _emissionRate(DEFAULT_EMISSION_RATE), _started(false), _ellipsoid(false),
      _sizeStartMin(1.0f), _sizeStartMax(1.0f), _sizeEndMin(1.0f), _sizeEndMax(1.0f), _energyMin(1000),
      _energyMax(1000), _colorStart(Vector4::zero()), _colorStartVar(Vector4::zero()), _colorEnd(Vector4::one()),
      _colorEndVar(Vector4::zero()), _position(Vector3::zero()), _positionVar(Vector3::zero()),
      _velocity(Vector3::zero()), _velocityVar(Vector3::one()), _acceleration(Vector3::zero()),
      _accelerationVar(Vector3::zero()), _rotationPerParticleSpeedMin(0.0f), _rotationPerParticleSpeedMax(0.0f),
      _rotationSpeedMin(0.0f), _rotationSpeedMax(0.0f), _rotationAxis(Vector3::zero()),
      _rotationAxisVar(Vector3::zero()), _rotation(Matrix::identity()), _spriteBatch(nullptr),
      _spriteTextureBlending(BLEND_TRANSPARENT), _spriteTextureWidth(0.0f), _spriteTextureHeight(0.0f),
      _spriteTextureWidthRatio(0.0f), _spriteTextureHeightRatio(0.0f), _spriteAnimated(false), _spriteLooped(false),
      _spriteFrameCount(1), _spriteFrameRandomOffset(0), _spriteFrameDuration(0), _spriteFrameDurationSecs(0.0f),
      _spritePercentPerFrame(0.0f), _node(nullptr), _orbitPosition(false), _orbitVelocity(false),
      _orbitAcceleration(false), _timePerEmission(1000.0f / DEFAULT_EMISSION_RATE), _emitTime(0.0f),
      _timeRunning(0.0)
{
}

// The batch is a plain owning pointer and needs the delete; the particle array frees itself. The
// node is not owned and is left alone.
ParticleEmitter::~ParticleEmitter()
{
    delete _spriteBatch;
}

// Loads the file and passes the particle namespace to the Properties overload. That overload
// copies the values into the emitter, so the Properties object can go when this function returns.
ParticleEmitter* ParticleEmitter::create(const char* url)
{
    std::unique_ptr<Properties> properties(Properties::create(url));
    if (!properties)
    {
        GP_ERROR("Failed to create particle emitter from file.");
        return nullptr;
    }
    // An unnamed top level is only a wrapper, so its first nested namespace is taken instead. If
    // there is none, space becomes null, and the overload called below reports that.
    Properties* space = properties.get();
    if (!*space->getNamespace())
        space = space->getNextNamespace();
    return create(space);
}

// Works in three stages: read all values, check those used as sizes or rates, then create the
// emitter and pass the values to its setters. Because nothing is created before the checks pass,
// the error returns have nothing to release. The caller keeps the Properties object, though its
// namespace position is moved.
ParticleEmitter* ParticleEmitter::create(Properties* properties)
{
    if (!properties || std::strcmp(properties->getNamespace(), "particle") != 0)
    {
        GP_ERROR("Properties object must be non-null and have namespace equal to 'particle'.");
        return nullptr;
    }
    // The first nested namespace, even when the caller has walked them already.
    properties->rewind();
    Properties* sprite = properties->getNextNamespace();
    if (!sprite || std::strcmp(sprite->getNamespace(), "sprite") != 0)
    {
        GP_ERROR("Failed to load particle emitter: required namespace 'sprite' is missing.");
        return nullptr;
    }
    std::string texturePath;
    if (!sprite->getPath("path", &texturePath))
    {
        GP_ERROR("Failed to load particle emitter: required image file path ('path') is missing.");
        return nullptr;
    }

    // A missing or unknown blending name does not fail the load; it falls back to transparent
    // blending.
    const TextureBlending textureBlending = getTextureBlendingFromString(sprite->getString("blending"));
    const int spriteWidth = sprite->getInt("width");
    const int spriteHeight = sprite->getInt("height");
    const bool spriteAnimated = sprite->getBool("animated");
    const bool spriteLooped = sprite->getBool("looped");
    const int spriteFrameCount = sprite->getInt("frameCount");
    const int spriteFrameRandomOffset = sprite->getInt("frameRandomOffset");
    const float spriteFrameDuration = sprite->getFloat("frameDuration");

    int particleCountMax = properties->getInt("particleCountMax");
    // Zero means the default here and for the rate below, so a file cannot ask for an emitter
    // without particles or emission; code can, through setParticleCountMax and setEmissionRate.
    if (particleCountMax == 0)
        particleCountMax = static_cast<int>(DEFAULT_PARTICLE_COUNT_MAX);
    int emissionRate = properties->getInt("emissionRate");
    if (emissionRate == 0)
        emissionRate = static_cast<int>(DEFAULT_EMISSION_RATE);
    const bool ellipsoid = properties->getBool("ellipsoid");
    const float sizeStartMin = properties->getFloat("sizeStartMin");
    const float sizeStartMax = properties->getFloat("sizeStartMax");
    const float sizeEndMin = properties->getFloat("sizeEndMin");
    const float sizeEndMax = properties->getFloat("sizeEndMax");
    const long energyMin = properties->getLong("energyMin");
    const long energyMax = properties->getLong("energyMax");
    Vector4 colorStart, colorStartVar, colorEnd, colorEndVar;
    properties->getVector4("colorStart", &colorStart);
    properties->getVector4("colorStartVar", &colorStartVar);
    properties->getVector4("colorEnd", &colorEnd);
    properties->getVector4("colorEndVar", &colorEndVar);
    Vector3 position, positionVar, velocity, velocityVar, acceleration, accelerationVar;
    properties->getVector3("position", &position);
    properties->getVector3("positionVar", &positionVar);
    properties->getVector3("velocity", &velocity);
    properties->getVector3("velocityVar", &velocityVar);
    properties->getVector3("acceleration", &acceleration);
    properties->getVector3("accelerationVar", &accelerationVar);
    const float rotationPerParticleSpeedMin = properties->getFloat("rotationPerParticleSpeedMin");
    const float rotationPerParticleSpeedMax = properties->getFloat("rotationPerParticleSpeedMax");
    const float rotationSpeedMin = properties->getFloat("rotationSpeedMin");
    const float rotationSpeedMax = properties->getFloat("rotationSpeedMax");
    Vector3 rotationAxis, rotationAxisVar;
    properties->getVector3("rotationAxis", &rotationAxis);
    properties->getVector3("rotationAxisVar", &rotationAxisVar);
    const bool orbitPosition = properties->getBool("orbitPosition");
    const bool orbitVelocity = properties->getBool("orbitVelocity");
    const bool orbitAcceleration = properties->getBool("orbitAcceleration");

    // Both are sizes: a negative one would wrap to a huge allocation.
    if (!isCountWithin(particleCountMax, PARTICLE_COUNT_LIMIT))
    {
        GP_ERROR("Failed to load particle emitter: 'particleCountMax' must be from 0 to %u, not %d.",
                 PARTICLE_COUNT_LIMIT, particleCountMax);
        return nullptr;
    }
    if (!isCountWithin(spriteFrameCount, SPRITE_FRAME_COUNT_LIMIT))
    {
        GP_ERROR("Failed to load particle emitter: 'frameCount' must be from 0 to %u, not %d.",
                 SPRITE_FRAME_COUNT_LIMIT, spriteFrameCount);
        return nullptr;
    }
    // A rate below zero would wrap to billions of particles a second.
    const unsigned int rateLimit = static_cast<unsigned int>(std::numeric_limits<int>::max());
    if (!isCountWithin(emissionRate, rateLimit))
    {
        GP_ERROR("Failed to load particle emitter: 'emissionRate' must be from 0 to %u, not %d.", rateLimit,
                 emissionRate);
        return nullptr;
    }

    // This overload also loads the texture, which sets the texture size that setSpriteFrameCoords
    // needs further down.
    ParticleEmitter* emitter =
        create(texturePath.c_str(), textureBlending, static_cast<unsigned int>(particleCountMax));
    if (!emitter)
    {
        GP_ERROR("Failed to create particle emitter.");
        return nullptr;
    }
    emitter->setEmissionRate(static_cast<unsigned int>(emissionRate));
    emitter->setEllipsoid(ellipsoid);
    emitter->setSize(sizeStartMin, sizeStartMax, sizeEndMin, sizeEndMax);
    emitter->setEnergy(energyMin, energyMax);
    emitter->setColor(colorStart, colorStartVar, colorEnd, colorEndVar);
    emitter->setPosition(position, positionVar);
    emitter->setVelocity(velocity, velocityVar);
    emitter->setAcceleration(acceleration, accelerationVar);
    emitter->setRotationPerParticle(rotationPerParticleSpeedMin, rotationPerParticleSpeedMax);
    emitter->setRotation(rotationSpeedMin, rotationSpeedMax, rotationAxis, rotationAxisVar);
    emitter->setSpriteAnimated(spriteAnimated);
    emitter->setSpriteLooped(spriteLooped);
    emitter->setSpriteFrameRandomOffset(spriteFrameRandomOffset);
    emitter->setSpriteFrameDuration(wholeMilliseconds(spriteFrameDuration));
    // Replaces the single whole-texture frame that setTexture installed. A count, width or height
    // of 0 is allowed and filled in there.
    emitter->setSpriteFrameCoords(static_cast<unsigned int>(spriteFrameCount), spriteWidth, spriteHeight);
    emitter->setOrbit(orbitPosition, orbitVelocity, orbitAcceleration);
    return emitter;
}

// The common end of the other create functions. On success the caller receives the reference that
// comes with construction and gives it up with release().
ParticleEmitter* ParticleEmitter::create(const char* texturePath, TextureBlending textureBlending,
                                         unsigned int particleCountMax)
{
    if (particleCountMax > PARTICLE_COUNT_LIMIT)
    {
        GP_ERROR("Particle count %u is above the limit of %u.", particleCountMax, PARTICLE_COUNT_LIMIT);
        return nullptr;
    }
    // The second argument asks for mipmaps; setTexture later picks the filter by whether the
    // texture really has them.
    Texture* texture = Texture::create(texturePath, true);
    if (!texture)
    {
        GP_ERROR("Failed to create texture for particle emitter.");
        return nullptr;
    }
    ParticleEmitter* emitter = new ParticleEmitter(particleCountMax);
    emitter->setTexture(texture, textureBlending);
    // Gives up the reference obtained from Texture::create, now that setTexture is done with the
    // pointer. This must come after setTexture and on the failure path too, which is why it
    // precedes the check.
    texture->release();
    // A texture the sprite batch refuses (one without area) leaves nothing to draw with.
    if (!emitter->_spriteBatch)
    {
        emitter->release();
        return nullptr;
    }
    return emitter;
}

// Accepts each mode with or without the BLEND_ prefix. The comparison is case sensitive, and null
// or an unknown name yields BLEND_TRANSPARENT without a message.
ParticleEmitter::TextureBlending ParticleEmitter::getTextureBlendingFromString(const char* str)
{
    if (!str)
        return BLEND_TRANSPARENT;
    if (std::strcmp(str, "BLEND_OPAQUE") == 0 || std::strcmp(str, "OPAQUE") == 0)
        return BLEND_OPAQUE;
    if (std::strcmp(str, "BLEND_TRANSPARENT") == 0 || std::strcmp(str, "TRANSPARENT") == 0)
        return BLEND_TRANSPARENT;
    if (std::strcmp(str, "BLEND_ADDITIVE") == 0 || std::strcmp(str, "ADDITIVE") == 0)
        return BLEND_ADDITIVE;
    if (std::strcmp(str, "BLEND_MULTIPLIED") == 0 || std::strcmp(str, "MULTIPLIED") == 0)
        return BLEND_MULTIPLIED;
    return BLEND_TRANSPARENT;
}

// Clears the time gathered toward the next update step but keeps _emitTime, so a partly elapsed
// emission interval carries over from an earlier run. Living particles stay.
void ParticleEmitter::start()
{
    _started = true;
    _timeRunning = 0.0;
}

// Ends emission only. Particles already alive go on moving and ageing in update until their energy
// runs out, provided a node is set.
void ParticleEmitter::stop()
{
    _started = false;
}

bool ParticleEmitter::isStarted() const
{
    return _started;
}

// Decides whether update does any work. A stopped emitter stays active until its last particle
// dies, but without a node it counts as inactive at once and its particles freeze.
bool ParticleEmitter::isActive() const
{
    return _started || (_node && _particleCount > 0);
}

// Appends up to count new particles after the living ones, filling each from the current settings.
// It does not look at _started, so it also works as a single burst on a stopped emitter. A count
// above the free room is cut without a message: with a maximum of 100 and 95 alive, a request for
// 20 adds 5.
void ParticleEmitter::emitOnce(unsigned int count)
{
    if (!_node)
        return;
    // The maximum may have been lowered below the living count.
    const unsigned int room = _particleCount < _particleCountMax ? _particleCountMax - _particleCount : 0;
    count = std::min(count, room);
    if (count == 0)
        return;

    // Rotation and scale only: the translation is added to the position.
    Matrix world = _node->getWorldMatrix();
    Vector3 translation;
    world.getTranslation(&translation);
    world.m[12] = 0.0f;
    world.m[13] = 0.0f;
    world.m[14] = 0.0f;

    for (unsigned int i = 0; i < count; ++i)
    {
        Particle& p = _particles[_particleCount];

        // Each particle draws its own values once, here. Later changes to the settings therefore
        // affect only particles emitted afterwards.
        randomColor(_colorStart, _colorStartVar, &p.colorStart);
        randomColor(_colorEnd, _colorEndVar, &p.colorEnd);
        p.color = p.colorStart;

        // Energy is the lifetime in milliseconds. The mix is done in double because subtracting
        // two extreme long values could overflow, and float would lose whole milliseconds in large
        // ones.
        const double energy =
            static_cast<double>(_energyMin) +
            static_cast<double>(random01()) * (static_cast<double>(_energyMax) - static_cast<double>(_energyMin));
        p.energyStart = p.energy = wholeMilliseconds(energy);

        p.sizeStart = p.size = randomRange(_sizeStartMin, _sizeStartMax);
        p.sizeEnd = randomRange(_sizeEndMin, _sizeEndMax);
        p.rotationPerParticleSpeed = randomRange(_rotationPerParticleSpeedMin, _rotationPerParticleSpeedMax);
        // A random part of one second's turn, so particles emitted together do not all start at
        // the same angle. With a speed of 0 the angle is 0 and stays there.
        p.angle = p.rotationPerParticleSpeed * random01();
        p.rotationSpeed = randomRange(_rotationSpeedMin, _rotationSpeedMax);

        if (_ellipsoid)
            randomVectorInEllipsoid(_position, _positionVar, &p.position);
        else
            randomVector(_position, _positionVar, &p.position);
        randomVector(_velocity, _velocityVar, &p.velocity);
        randomVector(_acceleration, _accelerationVar, &p.acceleration);
        randomVector(_rotationAxis, _rotationAxisVar, &p.rotationAxis);

        // The orbit flags turn and scale a drawn vector with the node. Without the flag the vector
        // keeps the world's axes, however the node is turned.
        if (_orbitPosition)
            world.transformVector(&p.position);
        if (_orbitVelocity)
            world.transformVector(&p.velocity);
        if (_orbitAcceleration)
            world.transformVector(&p.acceleration);
        // The same condition as in update: without a speed and an axis the rotation is never
        // applied, so transforming the axis would be wasted.
        if (p.rotationSpeed != 0.0f && !p.rotationAxis.isZero())
            world.transformVector(&p.rotationAxis);

        // Added whether or not the position orbits. From here on the particle lives in world
        // space, so moving the node later does not drag it along.
        p.position += translation;
        // Modulo the frame count too: the offset may exceed the frames.
        p.frame = _spriteFrameRandomOffset != 0
                      ? static_cast<unsigned int>(std::rand()) % _spriteFrameRandomOffset % _spriteFrameCount
                      : 0;
        p.timeOnCurrentFrame = 0.0f;
        ++_particleCount;
    }
}

// Takes milliseconds. Short calls are added up until a step is due; then one step emits new
// particles, and ages and moves all of them by the whole gathered time. Emission comes first, so
// new particles are already aged by this step, and one whose energy does not outlast it vanishes
// without being drawn.
void ParticleEmitter::update(float elapsedTime)
{
    if (!isActive())
        return;
    // Every particle's energy, place and the emission count would become NaN.
    if (!std::isfinite(elapsedTime))
    {
        GP_ERROR("Elapsed time %g is not a finite number; the frame is ignored.", elapsedTime);
        return;
    }

    _timeRunning += elapsedTime;
    if (_timeRunning < UPDATE_STEP_MS)
        return;
    // The step uses all the gathered time rather than a fixed 8 ms: calls of 5 and 5 ms make one
    // step of 10 ms. A long frame is therefore one long step, not several short ones.
    const double dt = _timeRunning;
    _timeRunning = 0.0;

    if (_started && _emissionRate != 0 && _node)
    {
        _emitTime += static_cast<float>(dt);
        // At 10 particles a second the interval is 100 ms. With 250 ms gathered this is 2.5: two
        // particles are emitted, and fmod keeps 50 ms for the next one.
        const double emissions = static_cast<double>(_emitTime) / _timePerEmission;
        if (emissions >= 1.0)
        {
            if (_timePerEmission >= 1.0f)
                _emitTime = std::fmod(_emitTime, _timePerEmission);
            // Whatever does not fit below the maximum is not emitted anyway.
            emitOnce(emissions < _particleCountMax ? static_cast<unsigned int>(emissions) : _particleCountMax);
        }
    }

    // Speeds, accelerations and rotation speeds are per second, while energy counts milliseconds.
    const float seconds = static_cast<float>(dt * 0.001);
    for (unsigned int i = 0; i < _particleCount; ++i)
    {
        Particle& p = _particles[i];
        p.energy = wholeMilliseconds(static_cast<double>(p.energy) - dt);
        // Tested before the division by energyStart below. A step is at least 8 ms, so a particle
        // that gets past this check began with a positive energy.
        if (p.energy < 1)
        {
            // The last particle takes the slot and waits for the next step.
            if (i != _particleCount - 1)
                p = _particles[_particleCount - 1];
            --_particleCount;
            continue;
        }

        if (p.rotationSpeed != 0.0f && !p.rotationAxis.isZero())
        {
            // Rotates the velocity and acceleration, not the position, so the path curves while
            // the particle keeps its place. _rotation is scratch space, overwritten for each
            // rotating particle; its value means nothing between steps.
            Matrix::createRotation(p.rotationAxis, p.rotationSpeed * seconds, &_rotation);
            _rotation.transformVector(&p.velocity);
            _rotation.transformVector(&p.acceleration);
        }

        // Velocity is advanced first and the new value moves the position, so the order affects
        // the path. From rest with an acceleration of 10, a step of 0.1 s gives a velocity of 1
        // and a move of 0.1.
        p.velocity += p.acceleration * seconds;
        p.position += p.velocity * seconds;
        p.angle += p.rotationPerParticleSpeed * seconds;

        // Runs from just above 0 toward 1 as the energy falls: 500 left of 2000 gives 0.75. Colour
        // and size are then computed afresh from their start and end values, so no rounding error
        // builds up over the steps.
        const float lifeUsed = 1.0f - static_cast<float>(p.energy) / static_cast<float>(p.energyStart);
        p.color = p.colorStart + (p.colorEnd - p.colorStart) * lifeUsed;
        p.size = p.sizeStart + (p.sizeEnd - p.sizeStart) * lifeUsed;

        if (_spriteAnimated)
            animateSprite(p, lifeUsed, seconds);
    }
}

// Moves a particle on by at most one frame per update step. Without looping, the frames are spread
// evenly over the whole life and the last one stays; with looping, each frame lasts
// _spriteFrameDurationSecs and the sequence wraps to frame 0.
void ParticleEmitter::animateSprite(Particle& p, float lifeUsed, float seconds) const
{
    if (!_spriteLooped)
    {
        // The share of life at which this frame is due. With 4 frames each takes 0.25, so frame 1
        // begins at 0.25 and gives way to frame 2 at 0.5. A particle that was given frame 2 at
        // random keeps it until 0.75.
        const float frameStart = _spritePercentPerFrame * static_cast<float>(p.frame);
        // In this mode the field holds a share of life, not seconds as in the looped mode below.
        p.timeOnCurrentFrame = lifeUsed - frameStart;
        // The frame count is at least 1, so subtracting 1 cannot wrap; with a single frame the
        // test simply fails.
        if (p.frame < _spriteFrameCount - 1 && _spritePercentPerFrame <= lifeUsed - frameStart)
            ++p.frame;
        return;
    }
    p.timeOnCurrentFrame += seconds;
    if (p.timeOnCurrentFrame >= _spriteFrameDurationSecs)
    {
        // The excess is carried over instead of being reset to 0, so the average pace holds: with
        // 0.1 s frames, reaching 0.12 s leaves 0.02 s for the next frame.
        p.timeOnCurrentFrame -= _spriteFrameDurationSecs;
        if (++p.frame >= _spriteFrameCount)
            p.frame = 0;
    }
}

// Returns 0 when there is no node, scene or active camera, or when a stopped emitter has no
// particles. Otherwise it returns 1, even if a started emitter has nothing to draw yet or several
// batches were needed.
unsigned int ParticleEmitter::draw()
{
    if (!_node)
        return 0;
    Scene* scene = _node->getScene();
    Camera* camera = scene ? scene->getActiveCamera() : nullptr;
    if (!camera)
        return 0;
    if (_particleCount == 0)
        return _started ? 1 : 0;

    // A camera without a node looks down -z from the origin, so its axes are the world's.
    Vector3 right = Vector3::unitX();
    Vector3 up = Vector3::unitY();
    if (Node* eye = camera->getNode())
    {
        const Matrix& eyeWorld = eye->getWorldMatrix();
        eyeWorld.getRightVector(&right);
        eyeWorld.getUpVector(&up);
    }

    // Particle positions are already in world space, so view and projection suffice; including the
    // node's world matrix would apply its transform twice.
    _spriteBatch->setProjectionMatrix(_node->getViewProjectionMatrix());
    const Vector2 pivot(0.5f, 0.5f);
    const float* coords = _spriteTextureCoords.data();
    // Each round is a full start and finish of the batch: 20000 particles are drawn as 8192, 8192
    // and 3616.
    for (unsigned int first = 0; first < _particleCount; first += QUADS_PER_BATCH)
    {
        const unsigned int end = std::min(_particleCount, first + QUADS_PER_BATCH);
        _spriteBatch->start();
        for (unsigned int i = first; i < end; ++i)
        {
            const Particle& p = _particles[i];
            // Four floats per frame, so frame 3 begins at index 12. There is no bounds check:
            // emitOnce, animateSprite and setFrameCount together keep p.frame below the frame
            // count.
            const float* uv = coords + 4 * static_cast<size_t>(p.frame);
            _spriteBatch->draw(p.position, right, up, p.size, p.size, uv[0], uv[1], uv[2], uv[3], p.color, pivot,
                               p.angle);
        }
        _spriteBatch->finish();
    }
    return 1;
}

// Copies the settings but not the state: the copy is stopped, has no node and no particles, and
// gets a sprite batch of its own. Returns null if that batch cannot be created. A setting added to
// the class must be added here too.
ParticleEmitter* ParticleEmitter::clone()
{
    ParticleEmitter* copy = new ParticleEmitter(_particleCountMax);
    copy->setTexture(getTexture(), _spriteTextureBlending);
    if (!copy->_spriteBatch)
    {
        copy->release();
        return nullptr;
    }
    copy->setEmissionRate(_emissionRate);
    // Needed when the rate is 0: setEmissionRate then leaves the interval alone, and the copy
    // would keep the constructor's 100 ms.
    copy->_timePerEmission = _timePerEmission;
    copy->_ellipsoid = _ellipsoid;
    copy->setSize(_sizeStartMin, _sizeStartMax, _sizeEndMin, _sizeEndMax);
    copy->setEnergy(_energyMin, _energyMax);
    copy->setColor(_colorStart, _colorStartVar, _colorEnd, _colorEndVar);
    copy->setPosition(_position, _positionVar);
    copy->setVelocity(_velocity, _velocityVar);
    copy->setAcceleration(_acceleration, _accelerationVar);
    copy->setRotationPerParticle(_rotationPerParticleSpeedMin, _rotationPerParticleSpeedMax);
    copy->setRotation(_rotationSpeedMin, _rotationSpeedMax, _rotationAxis, _rotationAxisVar);
    // Must follow setTexture, which resets the copy to one frame covering the whole texture.
    // Copying the finished coordinates also keeps frames that were set by rectangle or directly.
    copy->setSpriteTexCoords(_spriteFrameCount, _spriteTextureCoords.data());
    copy->_spriteAnimated = _spriteAnimated;
    copy->_spriteLooped = _spriteLooped;
    copy->_spriteFrameRandomOffset = _spriteFrameRandomOffset;
    copy->setSpriteFrameDuration(_spriteFrameDuration);
    copy->setOrbit(_orbitPosition, _orbitVelocity, _orbitAcceleration);
    return copy;
}

// Loads the image and hands it to the overload below. If loading fails, the current texture,
// blending and frames all stay.
void ParticleEmitter::setTexture(const char* path, TextureBlending textureBlending)
{
    Texture* texture = Texture::create(path, true);
    if (!texture)
    {
        GP_WARN("Failed set new texture on particle emitter: %s", path ? path : "");
        return;
    }
    setTexture(texture, textureBlending);
    texture->release();
}

// Builds a new sprite batch, since the batch is tied to its texture. Any failure returns before a
// member is changed, so the old batch remains usable; callers that need to know must look at
// _spriteBatch. On success earlier sprite frames are lost, and custom ones have to be set again
// afterwards. The caller's reference to the texture is not released here.
void ParticleEmitter::setTexture(Texture* texture, TextureBlending textureBlending)
{
    if (!texture)
    {
        GP_ERROR("Texture must not be null.");
        return;
    }
    SpriteBatch* batch = SpriteBatch::create(texture, nullptr, std::min(_particleCountMax, MAX_BATCH_CAPACITY));
    if (!batch)
    {
        GP_ERROR("Failed to create sprite batch for particle emitter.");
        return;
    }
    // Without mipmaps a mipmapping filter would leave the texture incomplete (drawn black).
    batch->getSampler()->setFilterMode(texture->isMipmapped() ? Texture::LINEAR_MIPMAP_LINEAR : Texture::LINEAR,
                                       Texture::LINEAR);
    // Stored before the old batch goes: its destructor never finds it still the emitter's.
    delete std::exchange(_spriteBatch, batch);

    // Particles are hidden by what is in front of them but do not hide one another.
    RenderState::StateBlock* state = _spriteBatch->getStateBlock();
    // The depth and blend states belong to the batch, so a new one needs them set again.
    state->setDepthWrite(false);
    state->setDepthTest(true);
    setTextureBlending(textureBlending);

    // The size and its reciprocals must be stored before setSpriteFrameCoords, which uses them to
    // turn pixels into texture coordinates.
    _spriteTextureWidth = static_cast<float>(texture->getWidth());
    _spriteTextureHeight = static_cast<float>(texture->getHeight());
    _spriteTextureWidthRatio = 1.0f / _spriteTextureWidth;
    _spriteTextureHeightRatio = 1.0f / _spriteTextureHeight;

    Rectangle whole(_spriteTextureWidth, _spriteTextureHeight);
    setSpriteFrameCoords(1, &whole);
}

// Null when there is no sprite batch. No reference is added for the caller.
Texture* ParticleEmitter::getTexture() const
{
    Texture::Sampler* sampler = _spriteBatch ? _spriteBatch->getSampler() : nullptr;
    return sampler ? sampler->getTexture() : nullptr;
}

// Sets the batch's blend factors and records the mode. Without a batch only the record changes;
// setTexture does not read it but takes a mode of its own.
void ParticleEmitter::setTextureBlending(TextureBlending textureBlending)
{
    RenderState::StateBlock* state = _spriteBatch ? _spriteBatch->getStateBlock() : nullptr;
    switch (textureBlending)
    {
    case BLEND_OPAQUE:
        if (state)
            state->setBlend(false);
        break;
    case BLEND_TRANSPARENT:
        if (state)
        {
            state->setBlend(true);
            // Source times alpha plus target times the rest: a source of 1 with alpha 0.25 over
            // 0.5 gives 0.25 + 0.375 = 0.625.
            state->setBlendSrc(RenderState::BLEND_SRC_ALPHA);
            state->setBlendDst(RenderState::BLEND_ONE_MINUS_SRC_ALPHA);
        }
        break;
    case BLEND_ADDITIVE:
        if (state)
        {
            state->setBlend(true);
            // The target is kept in full, so overlapping particles brighten: the same values give
            // 0.25 + 0.5 = 0.75.
            state->setBlendSrc(RenderState::BLEND_SRC_ALPHA);
            state->setBlendDst(RenderState::BLEND_ONE);
        }
        break;
    case BLEND_MULTIPLIED:
        if (state)
        {
            state->setBlend(true);
            // The source is dropped and the target is scaled by its colour: 0.5 over 0.8 gives
            // 0.4. The source's alpha has no influence on the colour.
            state->setBlendSrc(RenderState::BLEND_ZERO);
            state->setBlendDst(RenderState::BLEND_SRC_COLOR);
        }
        break;
    default:
        GP_ERROR("Unsupported texture blending mode (%d).", static_cast<int>(textureBlending));
        break;
    }
    _spriteTextureBlending = textureBlending;
}

ParticleEmitter::TextureBlending ParticleEmitter::getTextureBlending() const
{
    return _spriteTextureBlending;
}

// Cuts the texture into a grid of equal frames, numbered from left to right and then downwards,
// and passes the rectangles to the overload below. Sizes are in pixels.
void ParticleEmitter::setSpriteFrameCoords(unsigned int frameCount, int width, int height)
{
    // A missing count or size means one frame covering the whole texture.
    if (frameCount == 0)
        frameCount = 1;
    if (width < 1)
        width = static_cast<int>(_spriteTextureWidth);
    if (height < 1)
        height = static_cast<int>(_spriteTextureHeight);
    if (frameCount > SPRITE_FRAME_COUNT_LIMIT || width < 1 || height < 1)
    {
        GP_ERROR("Cannot cut %u frames of %d x %d pixels (at most %u frames).", frameCount, width, height,
                 SPRITE_FRAME_COUNT_LIMIT);
        return;
    }

    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // Only whole cells count, so a strip left over at the right or bottom is ignored. A 256 x 128
    // texture with 64 x 64 frames has 4 columns and 2 rows, and frame 5 lies at x 64, y 64.
    const unsigned int columns = static_cast<unsigned int>(_spriteTextureWidth / w);
    const unsigned int rows = static_cast<unsigned int>(_spriteTextureHeight / h);
    // Sized by the requested count, not by the grid. Frames for which the grid has no cell keep a
    // default-constructed Rectangle.
    std::vector<Rectangle> frames(frameCount);
    unsigned int i = 0;
    for (unsigned int row = 0; row < rows && i < frameCount; ++row)
    {
        for (unsigned int column = 0; column < columns && i < frameCount; ++column)
            frames[i++] = Rectangle(static_cast<float>(column) * w, static_cast<float>(row) * h, w, h);
    }
    setSpriteFrameCoords(frameCount, frames.data());
}

// Converts pixel rectangles to texture coordinates, four floats per frame. The caller keeps the
// array; its contents are only read.
void ParticleEmitter::setSpriteFrameCoords(unsigned int frameCount, Rectangle* frameCoords)
{
    if (frameCount == 0 || frameCount > SPRITE_FRAME_COUNT_LIMIT || !frameCoords)
    {
        GP_ERROR("Sprite frames need 1 to %u rectangles (given %u%s).", SPRITE_FRAME_COUNT_LIMIT, frameCount,
                 frameCoords ? "" : ", none there");
        return;
    }
    std::vector<float> coords(4 * static_cast<size_t>(frameCount));
    for (unsigned int i = 0; i < frameCount; ++i)
    {
        const Rectangle& r = frameCoords[i];
        float* uv = &coords[4 * static_cast<size_t>(i)];
        uv[0] = r.x * _spriteTextureWidthRatio;
        // Pixel rows count from the top but v runs upwards, hence the flip. In a 256 x 128
        // texture, a 64 x 32 frame at x 64, y 32 gets u from 0.25 to 0.5 and v from 0.75 down to
        // 0.5.
        uv[1] = 1.0f - r.y * _spriteTextureHeightRatio;
        uv[2] = uv[0] + r.width * _spriteTextureWidthRatio;
        uv[3] = uv[1] - r.height * _spriteTextureHeightRatio;
    }
    // The new table goes in before the count changes, and both change together, so no frame below
    // the count points past the table's end.
    _spriteTextureCoords.swap(coords);
    setFrameCount(frameCount);
}

// Takes finished coordinates in the order left, top, right, bottom, with 4 * frameCount floats
// readable at texCoords. The pointer must not refer to this emitter's own table, because
// vector::assign does not allow a source within itself.
void ParticleEmitter::setSpriteTexCoords(unsigned int frameCount, float* texCoords)
{
    if (frameCount == 0 || frameCount > SPRITE_FRAME_COUNT_LIMIT || !texCoords)
    {
        GP_ERROR("Sprite frames need 1 to %u sets of coordinates (given %u%s).", SPRITE_FRAME_COUNT_LIMIT,
                 frameCount, texCoords ? "" : ", none there");
        return;
    }
    _spriteTextureCoords.assign(texCoords, texCoords + 4 * static_cast<size_t>(frameCount));
    setFrameCount(frameCount);
}

// Must be called whenever the coordinate table is replaced. frameCount has to be at least 1, as it
// is a divisor and a modulus here; both callers reject 0.
void ParticleEmitter::setFrameCount(unsigned int frameCount)
{
    _spriteFrameCount = frameCount;
    _spritePercentPerFrame = 1.0f / static_cast<float>(frameCount);
    // Living particles keep a frame that exists.
    for (unsigned int i = 0; i < _particleCount; ++i)
        _particles[i].frame %= frameCount;
}

// Measured from frame 0, so frames of differing widths are not reflected. It needs a coordinate
// table, which exists once setTexture has succeeded.
int ParticleEmitter::getSpriteWidth() const
{
    return static_cast<int>(std::fabs(_spriteTextureWidth * (_spriteTextureCoords[2] - _spriteTextureCoords[0])));
}

int ParticleEmitter::getSpriteHeight() const
{
    // fabs is needed because v falls from the top edge to the bottom one, which makes the
    // difference negative for frames cut from pixels.
    return static_cast<int>(std::fabs(_spriteTextureHeight * (_spriteTextureCoords[3] - _spriteTextureCoords[1])));
}

unsigned int ParticleEmitter::getSpriteFrameCount() const
{
    return _spriteFrameCount;
}

// Raising the maximum beyond the capacity moves the living particles to a larger array. Lowering
// it frees nothing and kills nothing: the surplus particles live out their time, and emitOnce adds
// none until the count is below the new maximum. A value above the limit changes nothing.
void ParticleEmitter::setParticleCountMax(unsigned int max)
{
    if (max > PARTICLE_COUNT_LIMIT)
    {
        GP_ERROR("Particle count %u is above the limit of %u.", max, PARTICLE_COUNT_LIMIT);
        return;
    }
    if (max > _particleCapacity)
    {
        std::unique_ptr<Particle[]> particles(new Particle[max]);
        // Only the first _particleCount entries are alive; the rest are overwritten by emitOnce
        // before use. The copy must finish before the assignment below frees the old array.
        std::copy(_particles.get(), _particles.get() + _particleCount, particles.get());
        _particles = std::move(particles);
        _particleCapacity = max;
        const unsigned int capacity = std::min(max, MAX_BATCH_CAPACITY);
        // The batch is only ever enlarged, and no further than the cap, since draw splits larger
        // counts into several batches.
        if (_spriteBatch && _spriteBatch->getCapacity() < capacity)
            _spriteBatch->setCapacity(capacity);
    }
    _particleCountMax = max;
}

unsigned int ParticleEmitter::getParticleCountMax() const
{
    return _particleCountMax;
}

// The number alive now, which can exceed the maximum after that has been lowered.
unsigned int ParticleEmitter::getParticlesCount() const
{
    return _particleCount;
}

// Stores the rate with its interval in milliseconds: 40 a second makes 25 ms. The two belong
// together, since update tests the rate but counts by the interval.
void ParticleEmitter::setEmissionRate(unsigned int rate)
{
    _emissionRate = rate;
    // A rate of 0 only stops emission.
    if (rate != 0)
        _timePerEmission = 1000.0f / static_cast<float>(rate);
}

unsigned int ParticleEmitter::getEmissionRate() const
{
    return _emissionRate;
}

// Lifetimes in milliseconds. The bounds are not checked; a particle that draws 0 or less is
// removed by the next update step.
void ParticleEmitter::setEnergy(long energyMin, long energyMax)
{
    _energyMin = energyMin;
    _energyMax = energyMax;
}

long ParticleEmitter::getEnergyMin() const { return _energyMin; }
long ParticleEmitter::getEnergyMax() const { return _energyMax; }

// Each particle draws one start and one end size from these ranges, and update moves between the
// two over its life.
void ParticleEmitter::setSize(float startMin, float startMax, float endMin, float endMax)
{
    _sizeStartMin = startMin;
    _sizeStartMax = startMax;
    _sizeEndMin = endMin;
    _sizeEndMax = endMax;
}

float ParticleEmitter::getSizeStartMin() const { return _sizeStartMin; }
float ParticleEmitter::getSizeStartMax() const { return _sizeStartMax; }
float ParticleEmitter::getSizeEndMin() const { return _sizeEndMin; }
float ParticleEmitter::getSizeEndMax() const { return _sizeEndMax; }

void ParticleEmitter::setColor(const Vector4& start, const Vector4& startVariance, const Vector4& end,
                               const Vector4& endVariance)
{
    _colorStart = start;
    _colorStartVar = startVariance;
    _colorEnd = end;
    _colorEndVar = endVariance;
}

// These and the other vector getters return references to the members, so a held reference shows
// later changes and is valid only as long as the emitter.
const Vector4& ParticleEmitter::getColorStart() const { return _colorStart; }
const Vector4& ParticleEmitter::getColorStartVariance() const { return _colorStartVar; }
const Vector4& ParticleEmitter::getColorEnd() const { return _colorEnd; }
const Vector4& ParticleEmitter::getColorEndVariance() const { return _colorEndVar; }

// The variance is the half-size of the box around the position, or the half-axes of the ellipsoid
// when setEllipsoid is on.
void ParticleEmitter::setPosition(const Vector3& position, const Vector3& positionVariance)
{
    _position = position;
    _positionVar = positionVariance;
}

const Vector3& ParticleEmitter::getPosition() const { return _position; }
const Vector3& ParticleEmitter::getPositionVariance() const { return _positionVar; }

void ParticleEmitter::setVelocity(const Vector3& velocity, const Vector3& velocityVariance)
{
    _velocity = velocity;
    _velocityVar = velocityVariance;
}

const Vector3& ParticleEmitter::getVelocity() const { return _velocity; }
const Vector3& ParticleEmitter::getVelocityVariance() const { return _velocityVar; }

void ParticleEmitter::setAcceleration(const Vector3& acceleration, const Vector3& accelerationVariance)
{
    _acceleration = acceleration;
    _accelerationVar = accelerationVariance;
}

const Vector3& ParticleEmitter::getAcceleration() const { return _acceleration; }
const Vector3& ParticleEmitter::getAccelerationVariance() const { return _accelerationVar; }

// Spins the quad about its centre as it faces the camera; the path is not affected. setRotation is
// the one that bends the path.
void ParticleEmitter::setRotationPerParticle(float speedMin, float speedMax)
{
    _rotationPerParticleSpeedMin = speedMin;
    _rotationPerParticleSpeedMax = speedMax;
}

float ParticleEmitter::getRotationPerParticleSpeedMin() const { return _rotationPerParticleSpeedMin; }
float ParticleEmitter::getRotationPerParticleSpeedMax() const { return _rotationPerParticleSpeedMax; }

// Turns each particle's velocity and acceleration about its own axis, drawn from axis and
// variance. A drawn speed of 0 or a zero axis switches this off for that particle.
void ParticleEmitter::setRotation(float speedMin, float speedMax, const Vector3& axis, const Vector3& axisVariance)
{
    _rotationSpeedMin = speedMin;
    _rotationSpeedMax = speedMax;
    _rotationAxis = axis;
    _rotationAxisVar = axisVariance;
}

float ParticleEmitter::getRotationSpeedMin() const { return _rotationSpeedMin; }
float ParticleEmitter::getRotationSpeedMax() const { return _rotationSpeedMax; }
const Vector3& ParticleEmitter::getRotationAxis() const { return _rotationAxis; }
const Vector3& ParticleEmitter::getRotationAxisVariance() const { return _rotationAxisVar; }

void ParticleEmitter::setEllipsoid(bool ellipsoid) { _ellipsoid = ellipsoid; }
bool ParticleEmitter::isEllipsoid() const { return _ellipsoid; }

// Read only when a particle is emitted, so a change leaves living particles as they are.
void ParticleEmitter::setOrbit(bool orbitPosition, bool orbitVelocity, bool orbitAcceleration)
{
    _orbitPosition = orbitPosition;
    _orbitVelocity = orbitVelocity;
    _orbitAcceleration = orbitAcceleration;
}

bool ParticleEmitter::getOrbitPosition() const { return _orbitPosition; }
bool ParticleEmitter::getOrbitVelocity() const { return _orbitVelocity; }
bool ParticleEmitter::getOrbitAcceleration() const { return _orbitAcceleration; }

void ParticleEmitter::setSpriteAnimated(bool animated) { _spriteAnimated = animated; }
bool ParticleEmitter::isSpriteAnimated() const { return _spriteAnimated; }

void ParticleEmitter::setSpriteLooped(bool looped) { _spriteLooped = looped; }
bool ParticleEmitter::isSpriteLooped() const { return _spriteLooped; }

void ParticleEmitter::setSpriteFrameRandomOffset(int maxOffset)
{
    _spriteFrameRandomOffset = static_cast<unsigned int>(maxOffset);
}

int ParticleEmitter::getSpriteFrameRandomOffset() const
{
    return static_cast<int>(_spriteFrameRandomOffset);
}

// Takes milliseconds and keeps the seconds beside them for animateSprite. It matters only for
// looped sprites; at 0 a looped sprite moves on one frame in every update step.
void ParticleEmitter::setSpriteFrameDuration(long duration)
{
    _spriteFrameDuration = duration;
    _spriteFrameDurationSecs = static_cast<float>(duration) / 1000.0f;
}

long ParticleEmitter::getSpriteFrameDuration() const
{
    return _spriteFrameDuration;
}

Node* ParticleEmitter::getNode() const
{
    return _node;
}

// Stores the pointer without taking ownership. Without a node nothing is emitted or drawn, though
// a started emitter still ages its living particles. Particles are in world space, so a new node
// changes where later ones appear, not the living ones.
void ParticleEmitter::setNode(Node* node)
{
    _node = node;
}

}
