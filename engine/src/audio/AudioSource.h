#ifndef GAMEPLAY_AUDIOSOURCE_H_
#define GAMEPLAY_AUDIOSOURCE_H_

#include "core/Ref.h"
#include "scene/Transform.h"
#include "math/Vector3.h"

namespace gameplay
{

class AudioBuffer;
class Node;
class NodeCloneContext;
class Properties;

/**
 * One playable sound: an OpenAL source on a shared AudioBuffer, with its own
 * looping, gain, pitch and velocity, optionally attached to a node whose
 * world position it takes whenever the node moves.
 *
 * While it plays it is in the audio controller's playing set, so the game's
 * pause and resume pause and resume it. A source that a node carries is
 * retained by the node; the source does not retain its node.
 */
class AudioSource : public Ref, public Transform::Listener
{
    friend class Node;

public:
    /** The playback state; the values are the ones scripts see. */
    enum State
    {
        INITIAL = 0,
        PLAYING = 1,
        PAUSED = 2,
        STOPPED = 3
    };

    /**
     * A source from a WAV or Ogg Vorbis file, or from an ".audio" property
     * file ("file.audio" takes its first namespace, "file.audio#id" the one
     * with that id) whose "path" may name another ".audio" file, at most
     * MAX_AUDIO_FILE_DEPTH deep. Returns null and logs on failure, and when
     * no audio device is open.
     */
    static AudioSource* create(const char* url);

    /**
     * A source from an "audio" namespace: "path" (required), "looped" (only
     * the exact text "true" loops), "gain", "pitch", "velocity" ("x,y,z").
     * Returns null and logs on failure.
     */
    static AudioSource* create(Properties* properties);

    /** The longest chain of ".audio" files naming one another that create() follows. */
    static constexpr int MAX_AUDIO_FILE_DEPTH = 4;

    /** Plays from the start, or from where it was paused; joins the playing set. */
    void play();

    /** Pauses and leaves the playing set (unless the controller is pausing it for the game). */
    void pause();

    /** Plays again when paused; nothing otherwise. */
    void resume();

    /** Stops and leaves the playing set. */
    void stop();

    /** Back to the start, state INITIAL; the playing set is unchanged. */
    void rewind();

    /** OpenAL's state of the source; INITIAL when it cannot be read. */
    State getState() const;

    // Each setter stores its value even when OpenAL refuses it.
    bool isLooped() const;
    void setLooped(bool looped);
    float getGain() const;
    void setGain(float gain);
    float getPitch() const;
    void setPitch(float pitch);
    const Vector3& getVelocity() const;
    void setVelocity(const Vector3& velocity);
    void setVelocity(float x, float y, float z);

    /** The node the source follows, or null. */
    Node* getNode() const;

    /** Sends the node's world translation as the source position. */
    void transformChanged(Transform* transform, long cookie) override;

    /**
     * A new source on the same buffer with the same settings, attached to the
     * copy of its node when the context holds one. Null and logs on failure.
     */
    AudioSource* clone(NodeCloneContext& context) const;

private:
    AudioSource(AudioBuffer* buffer, unsigned int source);

    ~AudioSource() override;

    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    static AudioSource* create(const char* url, int depth);

    static AudioSource* create(Properties* properties, int depth);

    // Follows node's transform (null: none); called by Node when it attaches or lets go of the source.
    void setNode(Node* node);

    unsigned int _alSource;
    AudioBuffer* _buffer;
    bool _looped;
    float _gain;
    float _pitch;
    Vector3 _velocity;
    Node* _node;
};

}

#endif
