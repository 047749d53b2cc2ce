#ifndef GAMEPLAY_FILESTREAM_H_
#define GAMEPLAY_FILESTREAM_H_

#include "core/Stream.h"

#include <cstdio>

namespace gameplay
{

/** A stream over a buffered file (stdio). */
class FileStream : public Stream
{
public:
    ~FileStream() override;

    /**
     * Opens a file with an fopen mode; the stream can read when the mode has
     * 'r' and write when it has 'w'. Returns null when the file cannot be
     * opened or names a directory.
     */
    static FileStream* create(const char* filePath, const char* mode);

    bool canRead() override;
    bool canWrite() override;
    bool canSeek() override;
    void close() override;
    size_t read(void* ptr, size_t size, size_t count) override;
    char* readLine(char* str, int num) override;
    size_t write(const void* ptr, size_t size, size_t count) override;
    bool eof() override;
    size_t length() override;
    long position() override;
    bool seek(long offset, int origin) override;
    bool rewind() override;

private:
    FileStream(FILE* file, bool canRead, bool canWrite);

    FILE* _file;
    bool _canRead;
    bool _canWrite;
};

}

#endif
