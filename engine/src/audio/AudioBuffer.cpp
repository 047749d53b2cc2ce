// A WAV or Ogg Vorbis file decoded whole into one OpenAL buffer, shared by path; the WAV chunk
// reader checks every size against the bytes left.
#include "audio/AudioBuffer.h"

#include "core/FileSystem.h"
#include "audio/openal.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace gameplay
{

// Live buffers by their file's path (one each); no references held.
static std::unordered_map<std::string, AudioBuffer*> __buffers;

// Takes over an OpenAL buffer that is already filled; the destructor deletes it. The constructor
// leaves __buffers alone, so create() has to register the new object itself.
AudioBuffer::AudioBuffer(const char* path, unsigned int buffer)
    : _filePath(path), _alBuffer(buffer)
{
}

AudioBuffer::~AudioBuffer()
{
    // The entry must go before the object does, or a later create() would call addRef() on freed
    // memory. Comparing the pointer as well as the path means an object removes no entry but its
    // own.
    const auto it = __buffers.find(_filePath);
    if (it != __buffers.end() && it->second == this)
        __buffers.erase(it);

    if (_alBuffer)
    {
        AL_CHECK(alDeleteBuffers(1, &_alBuffer), "alDeleteBuffers(1, &_alBuffer): %d");
        _alBuffer = 0;
    }
}

AudioBuffer* AudioBuffer::create(const char* path)
{
    if (!path)
    {
        GP_ERROR("Failed to load audio file %s.", "(null)");
        return nullptr;
    }
    // The key is the path string exactly as given: "a/x.wav" and "a/./x.wav" are decoded into two
    // buffers. A hit returns before the context check below and without touching the file.
    const auto cached = __buffers.find(path);
    if (cached != __buffers.end())
    {
        cached->second->addRef();
        return cached->second;
    }

    if (!alHasContext())
    {
        GP_ERROR("Failed to load audio file %s; there is no OpenAL context (no audio device is open).", path);
        return nullptr;
    }

    ALuint alBuffer = 0;
    AL_CHECK(alGenBuffers(1, &alBuffer), "alGenBuffers(1, &alBuffer): %d");
    if (AL_LAST_ERROR())
        return nullptr;

    // The unique_ptr keeps ownership through both loaders and deletes the stream on every way out,
    // including after loadOgg() has closed it.
    std::unique_ptr<Stream> stream(FileSystem::open(path));
    bool loaded = false;
    if (!stream || !stream->canRead())
    {
        GP_ERROR("Failed to load audio file %s.", path);
    }
    else
    {
        // Twelve bytes is the size of a RIFF header, so loadWav() carries on from the first chunk.
        // An Ogg file has no such header, which is why loadOgg() rewinds first.
        char header[12];
        if (stream->read(header, 1, sizeof(header)) != sizeof(header))
            GP_ERROR("Invalid header for audio file %s.", path);
        else if (memcmp(header, "RIFF", 4) == 0)
            loaded = loadWav(stream.get(), alBuffer);
        else if (memcmp(header, "OggS", 4) == 0)
            loaded = loadOgg(stream.get(), alBuffer);
        else
            GP_ERROR("Unsupported audio file: %s", path);
    }

    // No AudioBuffer owns the OpenAL name yet, so it has to be deleted by hand here. Nothing has
    // been put in __buffers either: a path that failed is tried afresh on the next call.
    if (!loaded)
    {
        AL_CHECK(alDeleteBuffers(1, &alBuffer), "alDeleteBuffers(1, &alBuffer): %d");
        return nullptr;
    }

    AudioBuffer* buffer = new AudioBuffer(path, alBuffer);
    __buffers.emplace(buffer->_filePath, buffer);
    return buffer;
}

// Bytes between the stream's position and its end.
static uint64_t bytesRemaining(Stream* stream)
{
    // A failed position query, or a position past the end, counts as nothing left; without that
    // test the unsigned subtraction would wrap to a huge size.
    const long position = stream->position();
    const uint64_t length = stream->length();
    if (position < 0 || static_cast<uint64_t>(position) > length)
        return 0;
    return length - static_cast<uint64_t>(position);
}

// Works from the last byte down, so the first byte ends up lowest: 44 AC 00 00 (hex) becomes
// 0xAC44, which is 44100. A count above 4 would push the upper bytes out of the result.
static uint32_t readLE(const unsigned char* bytes, int count)
{
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

// Reads a little-endian number of count bytes; false on a short read.
static bool readLE(Stream* stream, int count, uint32_t* value)
{
    unsigned char bytes[4];
    if (stream->read(bytes, 1, count) != static_cast<size_t>(count))
        return false;
    *value = readLE(bytes, count);
    return true;
}

// Moves past size bytes, and the pad byte that follows an odd-sized chunk
// when the file has it; false when the chunk runs past the end.
static bool skipChunk(Stream* stream, uint64_t size)
{
    const uint64_t remaining = bytesRemaining(stream);
    if (size > remaining)
        return false;
    // RIFF chunks are padded to an even length. With size 5 and 20 bytes left it moves 6; with
    // size 5 and exactly 5 left, the pad is absent and it moves 5.
    const uint64_t skip = (size & 1) && size < remaining ? size + 1 : size;
    return stream->seek(static_cast<long>(skip), SEEK_CUR);
}

// Reads strictly forward: the format fields in file order, any format extension, then chunk after
// chunk until "data". The order of the reads is the file layout, so none of them can be moved or
// dropped.
bool AudioBuffer::loadWav(Stream* stream, unsigned int buffer)
{
    unsigned char chunk[8];
    if (stream->read(chunk, 1, 8) != 8 || memcmp(chunk, "fmt ", 4) != 0)
    {
        GP_ERROR("Failed to verify the magic value for the wave file format.");
        return false;
    }
    // The fields read below take 16 bytes: 2 for the format tag, 2 for channels, 4 for frequency,
    // 6 skipped and 2 for bits. A shorter chunk would make them run into the next one.
    const uint32_t formatSize = readLE(chunk + 4, 4);
    if (formatSize < 16)
    {
        GP_ERROR("Failed to read the wave file's format chunk; it has %u bytes, at least 16 are needed.",
                 static_cast<unsigned int>(formatSize));
        return false;
    }

    uint32_t value;
    if (!readLE(stream, 2, &value) || value != 1)
    {
        GP_ERROR("Unsupported audio file format (must be a valid PCM format).");
        return false;
    }
    uint32_t channels;
    if (!readLE(stream, 2, &channels))
    {
        GP_ERROR("Failed to read the wave file's channel count.");
        return false;
    }
    uint32_t frequency;
    if (!readLE(stream, 4, &frequency))
    {
        GP_ERROR("Failed to read the wave file's sample frequency.");
        return false;
    }
    // Four bytes of byte rate and two of block size; the frame size is worked out from channels
    // and bits instead.
    unsigned char ignored[6];
    if (stream->read(ignored, 1, 6) != 6)
    {
        GP_ERROR("Failed to read past the wave file's block size and bytes-per-second.");
        return false;
    }
    uint32_t bits;
    if (!readLE(stream, 2, &bits))
    {
        GP_ERROR("Failed to read the wave file's bit depth.");
        return false;
    }

    // Channel counts other than 1 and 2 leave format at 0, which is no OpenAL format, so
    // alBufferData refuses it at the end.
    ALenum format = 0;
    if (bits == 8)
        format = channels == 1 ? AL_FORMAT_MONO8 : channels == 2 ? AL_FORMAT_STEREO8 : 0;
    else if (bits == 16)
        format = channels == 1 ? AL_FORMAT_MONO16 : channels == 2 ? AL_FORMAT_STEREO16 : 0;
    else
    {
        GP_ERROR("Incompatible wave file format: (%d, %d)", static_cast<int>(channels), static_cast<int>(bits));
        return false;
    }

    // For example, a format chunk of 18 bytes has 2 left over here; they must be passed for the
    // loop to start on a chunk id.
    if (formatSize > 16 && !skipChunk(stream, formatSize - 16u))
    {
        GP_ERROR("Failed to read extension size from wave file.");
        return false;
    }

    // Each pass uses up at least the 8 bytes of a chunk's id and size, or returns, so the loop
    // ends even on a damaged file.
    for (;;)
    {
        if (stream->eof())
        {
            GP_ERROR("Failed to load wave file; file appears to have no data.");
            return false;
        }
        // The fifth byte stays zero, so the id can be printed with %s.
        char id[5] = {};
        if (stream->read(id, 1, 4) != 4)
        {
            GP_ERROR("Failed to read next section type from wave file.");
            return false;
        }

        uint32_t size;
        if (memcmp(id, "data", 4) == 0)
        {
            if (!readLE(stream, 4, &size))
            {
                GP_ERROR("Failed to read size of data section from wave file.");
                return false;
            }
            // The size comes from the file: it must fit in what is left before anything is allocated.
            if (size > bytesRemaining(stream))
            {
                GP_ERROR("Failed to load wave file; file is missing data.");
                return false;
            }
            std::unique_ptr<char[]> data(new char[size ? size : 1]);
            if (stream->read(data.get(), 1, size) != size)
            {
                GP_ERROR("Failed to load wave file; file is missing data.");
                return false;
            }
            // OpenAL refuses a part frame at the end.
            const uint32_t frameSize = channels * (bits / 8);
            // With 16-bit stereo a frame is 4 bytes, so a size of 10 is cut to 8. The test for 0
            // avoids a division by zero when the file gives 0 channels.
            const uint32_t dataSize = frameSize ? size - size % frameSize : size;
            AL_CHECK(alBufferData(buffer, format, data.get(), static_cast<ALsizei>(dataSize),
                                  static_cast<ALsizei>(frequency)),
                     "alBufferData(buffer, format, data, dataSize, frequency): %d");
            return AL_LAST_ERROR() == AL_NO_ERROR;
        }

        if (!readLE(stream, 4, &size))
        {
            GP_ERROR("Failed to read size of '%s' chunk from wave file.", id);
            return false;
        }
        if (!skipChunk(stream, size))
        {
            GP_ERROR("Failed to seek past '%s' chunk in wave file.", id);
            return false;
        }
    }
}

static size_t readOgg(void* ptr, size_t size, size_t count, void* source)
{
    return static_cast<Stream*>(source)->read(ptr, size, count);
}

static int seekOgg(void* source, ogg_int64_t offset, int origin)
{
    return static_cast<Stream*>(source)->seek(static_cast<long>(offset), origin) ? 0 : -1;
}

// Called by ov_clear(). It closes the stream but does not delete it, since create() still owns the
// object.
static int closeOgg(void* source)
{
    static_cast<Stream*>(source)->close();
    return 0;
}

static long tellOgg(void* source)
{
    return static_cast<Stream*>(source)->position();
}

bool AudioBuffer::loadOgg(Stream* stream, unsigned int buffer)
{
    stream->rewind();

    OggVorbis_File file;
    const ov_callbacks callbacks = {readOgg, seekOgg, closeOgg, tellOgg};
    if (ov_open_callbacks(stream, &file, nullptr, 0, callbacks) < 0)
    {
        GP_ERROR("Failed to open ogg file.");
        return false;
    }

    const vorbis_info* info = ov_info(&file, -1);
    if (!info)
    {
        ov_clear(&file);
        GP_ERROR("Failed to open ogg file.");
        return false;
    }
    // Copied out because ov_clear() frees what info points to, and channels is still printed after
    // it.
    const int channels = info->channels;
    const long rate = info->rate;
    if (channels != 1 && channels != 2)
    {
        ov_clear(&file);
        GP_ERROR("Failed to read ogg file; %d channels are not supported, only 1 or 2.", channels);
        return false;
    }
    const int frameSize = channels * 2;
    const ALenum format = channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;

    // The frame count comes from the file's last granule position: sized in
    // 64 bits, and the block grows with what is decoded rather than trusting it.
    const ogg_int64_t frames = ov_pcm_total(&file, -1);
    // alBufferData and ov_read take int sizes, so the byte count must fit in one: stereo has 4
    // bytes a frame, which allows up to 536870911 frames.
    if (frames <= 0 || frames > INT_MAX / frameSize)
    {
        ov_clear(&file);
        GP_ERROR("Filed to read ogg file; unable to read any data.");
        return false;
    }
    const size_t blockSize = static_cast<size_t>(frames) * static_cast<size_t>(frameSize);

    // Starts at 1 MiB at most and doubles when full, capped at blockSize: 3000000 bytes are
    // reached through 1048576, 2097152 and 3000000.
    std::vector<char> block(std::min<size_t>(blockSize, 1u << 20));
    size_t done = 0;
    int section = 0;
    while (done < blockSize)
    {
        if (done == block.size())
            block.resize(std::min(blockSize, block.size() * 2));
        // Asks for little-endian, 2-byte, signed samples, matching the 16-bit formats chosen
        // above. One call may return far less than the room offered, hence the loop.
        const long result = ov_read(&file, block.data() + done, static_cast<int>(block.size() - done), 0, 2, 1,
                                    &section);
        if (result < 0)
        {
            ov_clear(&file);
            GP_ERROR("Failed to read ogg file; file is missing data.");
            return false;
        }
        if (result == 0)
            break;
        done += static_cast<size_t>(result);
    }
    // A short decode hands over only the whole frames it produced.
    done -= done % static_cast<size_t>(frameSize);
    if (done == 0)
    {
        ov_clear(&file);
        GP_ERROR("Filed to read ogg file; unable to read any data.");
        return false;
    }

    AL_CHECK(alBufferData(buffer, format, block.data(), static_cast<ALsizei>(done), static_cast<ALsizei>(rate)),
             "alBufferData(buffer, format, data, data_size, info->rate): %d");
    ov_clear(&file);
    return AL_LAST_ERROR() == AL_NO_ERROR;
}

}
