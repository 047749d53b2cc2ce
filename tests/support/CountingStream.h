#ifndef GAMEPLAY_TEST_COUNTINGSTREAM_H_
#define GAMEPLAY_TEST_COUNTINGSTREAM_H_

#include "core/MemoryStream.h"
#include "core/Stream.h"

#include <cstdint>
#include <memory>
#include <string>

namespace gameplay
{
namespace test
{

/** What a reader did with a CountingStream: its seeks, and the bytes it read. */
struct StreamCounts
{
    uint64_t seeks = 0;
    uint64_t bytes = 0;
};

/** A stream over a copy of bytes that counts the seeks made on it and the bytes read from it. */
class CountingStream : public Stream
{
public:
    CountingStream(const std::string& bytes, StreamCounts* counts)
        : _stream(MemoryStream::create(bytes.data(), bytes.size())), _counts(counts)
    {
    }
    bool canRead() override { return true; }
    bool canWrite() override { return false; }
    bool canSeek() override { return true; }
    void close() override { _stream->close(); }
    size_t read(void* ptr, size_t size, size_t count) override
    {
        const size_t read = _stream->read(ptr, size, count);
        _counts->bytes += uint64_t(read) * size;
        return read;
    }
    char* readLine(char* str, int num) override { return _stream->readLine(str, num); }
    size_t write(const void*, size_t, size_t) override { return 0; }
    bool eof() override { return _stream->eof(); }
    size_t length() override { return _stream->length(); }
    long position() override { return _stream->position(); }
    bool seek(long offset, int origin) override
    {
        ++_counts->seeks;
        return _stream->seek(offset, origin);
    }
    bool rewind() override { return _stream->rewind(); }

private:
    std::unique_ptr<MemoryStream> _stream;
    StreamCounts* _counts;
};

}
}

#endif
