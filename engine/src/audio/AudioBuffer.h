#ifndef GAMEPLAY_AUDIOBUFFER_H_
#define GAMEPLAY_AUDIOBUFFER_H_

#include "core/Ref.h"
#include "core/Stream.h"

#include <string>

namespace gameplay
{

/**
 * The decoded sound of one WAV or Ogg Vorbis file in one OpenAL buffer.
 *
 * Buffers are shared by path: create() returns the live buffer of the same
 * path string with one more reference. The cache holds no reference; a
 * buffer leaves it when its last reference is released. Files are decoded
 * whole when the buffer is made; nothing is streamed.
 */
class AudioBuffer : public Ref
{
    friend class AudioSource;

public:
    /**
     * The buffer of path (a WAV or Ogg Vorbis file, told apart by its first
     * four bytes) with one reference added for the caller. Returns null and
     * logs when the file cannot be read or decoded, or when there is no
     * current OpenAL context.
     */
    static AudioBuffer* create(const char* path);

    /**
     * Fills the OpenAL buffer from a RIFF stream standing just after its
     * 12-byte header: a "fmt " chunk first, then chunks up to the first
     * "data" one. PCM, 8 or 16 bits. Returns false and logs on failure.
     */
    static bool loadWav(Stream* stream, unsigned int buffer);

    /**
     * Fills the OpenAL buffer with the whole decoded Ogg Vorbis stream (read
     * from its start) as 16-bit mono or stereo samples, and closes the stream.
     * Returns false and logs on failure.
     */
    static bool loadOgg(Stream* stream, unsigned int buffer);

private:
    AudioBuffer(const char* path, unsigned int buffer);

    ~AudioBuffer() override;

    AudioBuffer(const AudioBuffer&) = delete;
    AudioBuffer& operator=(const AudioBuffer&) = delete;

    std::string _filePath;
    unsigned int _alBuffer;
};

}

#endif
