#ifndef GAMEPLAY_MEMORYSTREAM_H_
#define GAMEPLAY_MEMORYSTREAM_H_

#include "core/Stream.h"

#include <memory>

namespace gameplay
{

/**
 * A read-only stream over its own copy of a byte buffer.
 *
 * Lets text assets (property files and the like) be read from memory with the
 * same code that reads them from files; it behaves like a FileStream opened
 * with "rb" on a file holding the same bytes.
 */
class MemoryStream : public Stream
{
public:
    ~MemoryStream() override;

    /** Copies size bytes from data. Returns null when data is null and size is not 0. */
    static MemoryStream* create(const void* data, size_t size);

    /**
     * Reads the rest of stream, from its position to its end, into a new
     * memory stream. Returns null when stream is null, its length is unknown
     * (a pipe) or it gives fewer bytes than it said it had; stream is then
     * put back where it was, as far as it can seek.
     */
    static MemoryStream* readFrom(Stream* stream);

    bool canRead() override;
    bool canWrite() override;
    bool canSeek() override;
    void close() override;
    size_t read(void* ptr, size_t size, size_t count) override;
    char* readLine(char* str, int num) override;
    /** Always 0: the stream is read-only. */
    size_t write(const void* ptr, size_t size, size_t count) override;
    bool eof() override;
    size_t length() override;
    long position() override;
    /** Fails (and moves nothing) for a target before the start or past the end. */
    bool seek(long offset, int origin) override;
    bool rewind() override;

private:
    MemoryStream(std::unique_ptr<char[]> data, size_t size);

    std::unique_ptr<char[]> _data;
    size_t _size;
    size_t _position;
    bool _open;
};

}

#endif
