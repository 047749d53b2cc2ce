#ifndef GAMEPLAY_STREAM_H_
#define GAMEPLAY_STREAM_H_

#include <cstddef>
#include <cstdio>

namespace gameplay
{

/**
 * A byte stream the engine reads and writes files through.
 *
 * A stream belongs to whoever opened it, who deletes it; deleting closes it.
 * Operations on a closed stream return their neutral value (0, null, false,
 * -1 for position, true for eof) and do nothing.
 */
class Stream
{
public:
    virtual ~Stream() {}

    virtual bool canRead() = 0;
    virtual bool canWrite() = 0;
    virtual bool canSeek() = 0;

    /** Closes the stream for good. */
    virtual void close() = 0;

    /** Reads up to count items of size bytes; returns the number of whole items read. */
    virtual size_t read(void* ptr, size_t size, size_t count) = 0;

    /**
     * Reads at most num - 1 characters, stopping after a newline (which is kept),
     * and NUL-terminates. Returns str, or null when nothing could be read.
     */
    virtual char* readLine(char* str, int num) = 0;

    /** Writes count items of size bytes; returns the number of whole items written. */
    virtual size_t write(const void* ptr, size_t size, size_t count) = 0;

    virtual bool eof() = 0;

    /** Total length in bytes; 0 when the stream cannot seek. */
    virtual size_t length() = 0;

    /** Current position in bytes; -1 when closed. */
    virtual long position() = 0;

    /** Moves the position; origin is SEEK_SET, SEEK_CUR or SEEK_END. */
    virtual bool seek(long offset, int origin) = 0;

    /** Moves back to the start; false when the stream cannot seek. */
    virtual bool rewind() = 0;

protected:
    Stream() {}

private:
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
};

}

#endif
