// A stream over a stdio file; directories are refused when opened.
#include "core/FileStream.h"

#include <cstring>
#include <sys/stat.h>

namespace gameplay
{

FileStream::FileStream(FILE* file, bool canRead, bool canWrite)
    : _file(file), _canRead(canRead), _canWrite(canWrite)
{
}

FileStream::~FileStream()
{
    close();
}

FileStream* FileStream::create(const char* filePath, const char* mode)
{
    if (!filePath || !mode)
        return nullptr;
    FILE* file = fopen(filePath, mode);
    if (!file)
        return nullptr;

    // fopen succeeds on a directory here; reading it would fail later in odd ways.
    struct stat status;
    if (fstat(fileno(file), &status) != 0 || S_ISDIR(status.st_mode))
    {
        // No FileStream owns the handle yet, so it has to be closed here or it would leak.
        fclose(file);
        return nullptr;
    }
    // The flags come from the letters of the mode alone: "rb" gives a stream that only reads, "wb"
    // one that only writes.
    return new FileStream(file, strchr(mode, 'r') != nullptr, strchr(mode, 'w') != nullptr);
}

bool FileStream::canRead()
{
    return _file && _canRead;
}

bool FileStream::canWrite()
{
    return _file && _canWrite;
}

bool FileStream::canSeek()
{
    return _file != nullptr;
}

void FileStream::close()
{
    if (_file)
        fclose(_file);
    // The null marks the stream as closed: the other methods test for it, and a second close, such
    // as the destructor's after an explicit one, does nothing.
    _file = nullptr;
}

size_t FileStream::read(void* ptr, size_t size, size_t count)
{
    if (!_file)
        return 0;
    // The result counts whole items, not bytes; the two agree only when size is 1.
    return fread(ptr, size, count, _file);
}

char* FileStream::readLine(char* str, int num)
{
    if (!_file)
        return nullptr;
    return fgets(str, num, _file);
}

size_t FileStream::write(const void* ptr, size_t size, size_t count)
{
    if (!_file)
        return 0;
    return fwrite(ptr, size, count, _file);
}

bool FileStream::eof()
{
    if (!_file || feof(_file))
        return true;
    // feof turns true only after a read has run past the end, so the position is compared too: in
    // a 10-byte file, position 10 is already the end.
    return static_cast<size_t>(position()) >= length();
}

size_t FileStream::length()
{
    if (!canSeek())
        return 0;
    // The size is measured by seeking to the end, so the position is saved first and restored
    // below; without that, a call between two reads would lose the reader's place.
    const long here = position();
    size_t len = 0;
    if (seek(0, SEEK_END))
    {
        const long end = position();
        len = end > 0 ? static_cast<size_t>(end) : 0;
    }
    seek(here, SEEK_SET);
    return len;
}

long FileStream::position()
{
    if (!_file)
        return -1;
    return ftell(_file);
}

bool FileStream::seek(long offset, int origin)
{
    return _file && fseek(_file, offset, origin) == 0;
}

bool FileStream::rewind()
{
    // The C rewind reports no result, so true here means only that the file was open.
    if (!canSeek())
        return false;
    ::rewind(_file);
    return true;
}

}
