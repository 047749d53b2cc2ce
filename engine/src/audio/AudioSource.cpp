// A playable sound on a shared buffer: creation from a file or a property namespace, playback state,
// gain, pitch and looping, and the node whose position it follows.
#include "audio/AudioSource.h"

#include "audio/AudioBuffer.h"
#include "audio/AudioController.h"
#include "scene/Node.h"
#include "scene/NodeCloneContext.h"
#include "core/Properties.h"
#include "audio/openal.h"

#include <cstring>
#include <string>

namespace gameplay
{

// Takes over the OpenAL source and one reference to buffer, which must not be null; create() and
// clone() each obtain that reference beforehand. The defaults are sent to OpenAL at once so that
// the fields and the source agree from the start.
AudioSource::AudioSource(AudioBuffer* buffer, unsigned int source)
    : _alSource(source), _buffer(buffer), _looped(false), _gain(1.0f), _pitch(1.0f), _node(nullptr)
{
    AL_CHECK(alSourcei(_alSource, AL_BUFFER, static_cast<ALint>(buffer->_alBuffer)),
             "alSourcei(_alSource, AL_BUFFER, buffer->_alBuffer): %d");
    AL_CHECK(alSourcei(_alSource, AL_LOOPING, _looped), "alSourcei(_alSource, AL_LOOPING, _looped): %d");
    AL_CHECK(alSourcef(_alSource, AL_PITCH, _pitch), "alSourcef(_alSource, AL_PITCH, _pitch): %d");
    AL_CHECK(alSourcef(_alSource, AL_GAIN, _gain), "alSourcef(_alSource, AL_GAIN, _gain): %d");
    AL_CHECK(alSourcefv(_alSource, AL_VELOCITY, &_velocity.x),
             "alSourcefv(_alSource, AL_VELOCITY, (const ALfloat*)&_velocity): %d");
}

AudioSource::~AudioSource()
{
    // A copy a clone linked to a node that does not hold it still listens to that node.
    Transform::relink(_node, static_cast<Node*>(nullptr), this);
    // The source goes before the buffer reference: OpenAL refuses to delete a buffer still
    // attached to a source, and release() may be the one that destroys the AudioBuffer.
    if (_alSource)
    {
        AL_CHECK(alDeleteSources(1, &_alSource), "alDeleteSources(1, &_alSource): %d");
        _alSource = 0;
    }
    if (_buffer)
    {
        _buffer->release();
        _buffer = nullptr;
    }
    // The set holds bare pointers, so a source left in it would be used after its end by the next
    // pause() or resume() of the controller.
    if (AudioController* controller = AudioController::getInstance())
        controller->_playingSources.erase(this);
}

AudioSource* AudioSource::create(const char* url)
{
    return create(url, 0);
}

AudioSource* AudioSource::create(Properties* properties)
{
    return create(properties, 0);
}

// Calls itself through the properties overload: a property file at depth 0 hands its namespace on
// with depth 1, and the path found there comes back here with depth 1. A name with ".audio"
// anywhere in it is read as a property file, not as sound.
AudioSource* AudioSource::create(const char* url, int depth)
{
    if (url && strstr(url, ".audio"))
    {
        // A property file may name another; a cycle would otherwise recurse without end.
        if (depth >= MAX_AUDIO_FILE_DEPTH)
        {
            GP_ERROR("Failed to create audio source from '%s'; audio property files nest more than %d deep.", url,
                     MAX_AUDIO_FILE_DEPTH);
            return nullptr;
        }
        Properties* properties = Properties::create(url);
        if (!properties)
        {
            GP_ERROR("Failed to create audio source from .audio file.");
            return nullptr;
        }
        // A file's root may have no namespace name of its own, in which case its first child is
        // taken. If there is none, audio is null and the overload below rejects it.
        Properties* audio = strlen(properties->getNamespace()) > 0 ? properties : properties->getNextNamespace();
        AudioSource* source = create(audio, depth + 1);
        // Deleted only after create() has finished, because audio can be this very object.
        delete properties;
        return source;
    }

    // AudioBuffer::create() makes the same check, but only after its cache lookup; a cached buffer
    // would get past it and alGenSources would run without a context.
    if (!alHasContext())
    {
        GP_ERROR("Failed to create audio source for %s; there is no OpenAL context (no audio device is open).",
                 url ? url : "(null)");
        return nullptr;
    }
    AudioBuffer* buffer = AudioBuffer::create(url);
    if (!buffer)
        return nullptr;

    ALuint alSource = 0;
    AL_CHECK(alGenSources(1, &alSource), "alGenSources(1, &alSource): %d");
    if (AL_LAST_ERROR())
    {
        // No AudioSource exists yet to give back the reference that AudioBuffer::create() added.
        buffer->release();
        return nullptr;
    }
    return new AudioSource(buffer, alSource);
}

AudioSource* AudioSource::create(Properties* properties, int depth)
{
    if (!properties || strcmp(properties->getNamespace(), "audio") != 0)
    {
        GP_ERROR("Failed to load audio source from properties object: must be non-null object and have namespace "
                 "equal to 'audio'.");
        return nullptr;
    }

    std::string path;
    if (!properties->getPath("path", &path))
    {
        GP_ERROR("Audio file failed to load; the file path was not specified.");
        return nullptr;
    }

    // The depth is passed on unchanged, as only opening a property file counts as a level.
    AudioSource* audio = create(path.c_str(), depth);
    if (!audio)
    {
        GP_ERROR("Audio file '%s' failed to load properly.", path.c_str());
        return nullptr;
    }

    // Applied after the inner source is complete, so the outermost namespace wins: if it says gain
    // 0.5 and names a property file with gain 0.8, the result is 0.5. A setting it leaves out
    // keeps the inner value.
    if (properties->exists("looped"))
        audio->setLooped(properties->getBool("looped"));
    if (properties->exists("gain"))
        audio->setGain(properties->getFloat("gain"));
    if (properties->exists("pitch"))
        audio->setPitch(properties->getFloat("pitch"));
    Vector3 velocity;
    if (properties->getVector3("velocity", &velocity))
        audio->setVelocity(velocity);
    return audio;
}

// Being a set, _playingSources takes a source once however often it is played. A sound that ends
// by itself is not removed; pause(), stop() or the destructor does that.
void AudioSource::play()
{
    AL_CHECK(alSourcePlay(_alSource), "alSourcePlay(_alSource): %d");
    if (AudioController* controller = AudioController::getInstance())
        controller->_playingSources.insert(this);
}

void AudioSource::pause()
{
    AL_CHECK(alSourcePause(_alSource), "alSourcePause(_alSource): %d");
    // The controller pausing the game keeps the source, to play it again at resume.
    AudioController* controller = AudioController::getInstance();
    if (controller && controller->_pausingSource != this)
        controller->_playingSources.erase(this);
}

// Does nothing for a source that is stopped, finished or not yet played. AudioController::resume()
// relies on this when it walks its whole set.
void AudioSource::resume()
{
    if (getState() == PAUSED)
        play();
}

void AudioSource::stop()
{
    AL_CHECK(alSourceStop(_alSource), "alSourceStop(_alSource): %d");
    if (AudioController* controller = AudioController::getInstance())
        controller->_playingSources.erase(this);
}

// Leaves the playing set alone. A rewound source reports INITIAL, so the controller's resume()
// passes over it.
void AudioSource::rewind()
{
    AL_CHECK(alSourceRewind(_alSource), "alSourceRewind(_alSource): %d");
}

// Asks OpenAL each time instead of keeping a field, since a sound that reaches its end changes
// state without any call here. An error counts as INITIAL.
AudioSource::State AudioSource::getState() const
{
    ALint state = AL_INITIAL;
    AL_CHECK(alGetSourcei(_alSource, AL_SOURCE_STATE, &state), "alGetSourcei(_alSource, AL_SOURCE_STATE, &state): %d");
    if (AL_LAST_ERROR())
        return INITIAL;
    switch (state)
    {
    case AL_PLAYING:
        return PLAYING;
    case AL_PAUSED:
        return PAUSED;
    case AL_STOPPED:
        return STOPPED;
    default:
        return INITIAL;
    }
}

bool AudioSource::isLooped() const
{
    return _looped;
}

// Sets OpenAL and the field together, as the gain, pitch and velocity setters do: the getters and
// clone() read the fields, and OpenAL is not asked.
void AudioSource::setLooped(bool looped)
{
    AL_CHECK(alSourcei(_alSource, AL_LOOPING, looped ? AL_TRUE : AL_FALSE),
             "alSourcei(_alSource, AL_LOOPING, (looped) ? AL_TRUE : AL_FALSE): %d");
    _looped = looped;
}

float AudioSource::getGain() const
{
    return _gain;
}

void AudioSource::setGain(float gain)
{
    AL_CHECK(alSourcef(_alSource, AL_GAIN, gain), "alSourcef(_alSource, AL_GAIN, gain): %d");
    _gain = gain;
}

float AudioSource::getPitch() const
{
    return _pitch;
}

void AudioSource::setPitch(float pitch)
{
    AL_CHECK(alSourcef(_alSource, AL_PITCH, pitch), "alSourcef(_alSource, AL_PITCH, pitch): %d");
    _pitch = pitch;
}

const Vector3& AudioSource::getVelocity() const
{
    return _velocity;
}

void AudioSource::setVelocity(const Vector3& velocity)
{
    AL_CHECK(alSourcefv(_alSource, AL_VELOCITY, &velocity.x),
             "alSourcefv(_alSource, AL_VELOCITY, (ALfloat*)&velocity): %d");
    _velocity = velocity;
}

void AudioSource::setVelocity(float x, float y, float z)
{
    setVelocity(Vector3(x, y, z));
}

Node* AudioSource::getNode() const
{
    return _node;
}

void AudioSource::setNode(Node* node)
{
    // The position is sent straight away, as otherwise the source would stay at its old place
    // until the node next moved. Unbinding sends nothing, so the last position remains in OpenAL.
    if (Transform::relink(_node, node, this) && _node)
        transformChanged(_node, 0);
}

void AudioSource::transformChanged(Transform* transform, long /*cookie*/)
{
    // A node being destroyed tells its listeners one last time; its list goes with it.
    if (_node && transform == _node && _node->getRefCount() == 0)
        _node = nullptr;
    if (!_node)
        return;
    // Only the position follows the node; velocity is left to setVelocity().
    const Vector3 translation = _node->getTranslationWorld();
    AL_CHECK(alSourcefv(_alSource, AL_POSITION, &translation.x),
             "alSourcefv(_alSource, AL_POSITION, (const ALfloat*)&translation.x): %d");
}

// The copy shares the decoded buffer but has an OpenAL source of its own, so the two play
// independently. Looping, gain, pitch and velocity are copied; the playback state is not, and the
// copy starts out unplayed.
AudioSource* AudioSource::clone(NodeCloneContext& context) const
{
    if (!alHasContext())
    {
        GP_ERROR("Failed to clone audio source; there is no OpenAL context (no audio device is open).");
        return nullptr;
    }
    ALuint alSource = 0;
    AL_CHECK(alGenSources(1, &alSource), "alGenSources(1, &alSource): %d");
    if (AL_LAST_ERROR())
        return nullptr;

    // This reference belongs to the new source, whose destructor releases it.
    _buffer->addRef();
    AudioSource* audio = new AudioSource(_buffer, alSource);
    audio->setLooped(_looped);
    audio->setGain(_gain);
    audio->setPitch(_pitch);
    audio->setVelocity(_velocity);
    if (_node)
    {
        // The copy follows the clone of this source's node, not the original. When the context
        // knows no clone of it, the copy is left without a node.
        if (Node* node = context.findClonedNode(_node))
            audio->setNode(node);
    }
    return audio;
}

}
