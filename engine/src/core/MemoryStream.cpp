// A read-only stream over its own copy of a buffer, behaving as a FileStream opened "rb".
#include "core/MemoryStream.h"

#include <cstring>

namespace gameplay
{

// Takes over the buffer without copying it; create() and readFrom() make the copy first. From here
// on _position never exceeds _size, which the subtractions in read(), readLine() and seek() rely
// on.
MemoryStream::MemoryStream(std::unique_ptr<char[]> data, size_t size)
    : _data(std::move(data)), _size(size), _position(0), _open(true)
{
}

MemoryStream::~MemoryStream()
{
}

MemoryStream* MemoryStream::create(const void* data, size_t size)
{
    if (!data && size != 0)
        return nullptr;
    // An empty stream still gets one byte, so _data is non-null while the stream is open.
    std::unique_ptr<char[]> copy(new char[size > 0 ? size : 1]);
    if (size > 0)
        memcpy(copy.get(), data, size);
    return new MemoryStream(std::move(copy), size);
}

MemoryStream* MemoryStream::readFrom(Stream* stream)
{
    if (!stream)
        return nullptr;
    const long position = stream->position();
    const size_t length = stream->length();
    // A negative position must be ruled out before the cast, and one past the end before the
    // subtraction below, which would wrap to a huge size.
    if (position < 0 || static_cast<size_t>(position) > length)
        return nullptr;
    const size_t size = length - static_cast<size_t>(position);
    std::unique_ptr<char[]> data(new char[size > 0 ? size : 1]);
    // With an item size of 1 the result counts bytes, so a short read shows up as a mismatch.
    if (size > 0 && stream->read(data.get(), 1, size) != size)
    {
        // Left where it was, so the caller may still read the stream itself.
        stream->seek(position, SEEK_SET);
        return nullptr;
    }
    return new MemoryStream(std::move(data), size);
}

bool MemoryStream::canRead()
{
    return _open;
}

bool MemoryStream::canWrite()
{
    return false;
}

bool MemoryStream::canSeek()
{
    return _open;
}

void MemoryStream::close()
{
    _open = false;
    // Frees the bytes at once; a second close() changes nothing.
    _data.reset();
    _size = 0;
    _position = 0;
}

size_t MemoryStream::read(void* ptr, size_t size, size_t count)
{
    if (!_open || !ptr || size == 0 || count == 0)
        return 0;
    // Whole items only, like fread; the division keeps size * count from overflowing.
    // Readers often take one byte at a time, so that case skips the division.
    const size_t available = _size - _position;
    // With 10 bytes left and a size of 4 this gives 2 items: 8 bytes are copied and the last 2
    // stay unread, so eof() is still false.
    size_t items = size == 1 ? available : available / size;
    if (items > count)
        items = count;
    const size_t bytes = items * size;
    memcpy(ptr, _data.get() + _position, bytes);
    _position += bytes;
    return items;
}

char* MemoryStream::readLine(char* str, int num)
{
    // A num below 2 has no room for a character plus the NUL.
    if (!_open || !str || num < 2 || _position >= _size)
        return nullptr;
    size_t take = _size - _position;
    if (take > static_cast<size_t>(num - 1))
        take = static_cast<size_t>(num - 1);
    const char* start = _data.get() + _position;
    // Searches only what fits in str, so a longer line comes back in pieces. For "ab\ncd" and a
    // num of 10, take drops from 5 to 3, newline included.
    const void* newline = memchr(start, '\n', take);
    if (newline)
        take = static_cast<const char*>(newline) - start + 1;
    memcpy(str, start, take);
    str[take] = '\0';
    _position += take;
    return str;
}

size_t MemoryStream::write(const void*, size_t, size_t)
{
    return 0;
}

bool MemoryStream::eof()
{
    // True as soon as the last byte is consumed, whereas feof() needs a read to fail first.
    return !_open || _position >= _size;
}

size_t MemoryStream::length()
{
    return _open ? _size : 0;
}

long MemoryStream::position()
{
    return _open ? static_cast<long>(_position) : -1;
}

bool MemoryStream::seek(long offset, int origin)
{
    if (!_open)
        return false;
    size_t base;
    switch (origin)
    {
    case SEEK_SET:
        base = 0;
        break;
    case SEEK_CUR:
        base = _position;
        break;
    case SEEK_END:
        base = _size;
        break;
    default:
        return false;
    }
    // Unsigned distances, so no offset (LONG_MIN included) can overflow.
    if (offset < 0)
    {
        // For an offset of -3 the cast wraps and the subtraction from 0 gives 3.
        const unsigned long long back = 0ULL - static_cast<unsigned long long>(offset);
        if (back > base)
            return false;
        _position = base - static_cast<size_t>(back);
    }
    else
    {
        // Landing exactly on _size is allowed.
        if (static_cast<unsigned long long>(offset) > _size - base)
            return false;
        _position = base + static_cast<size_t>(offset);
    }
    return true;
}

bool MemoryStream::rewind()
{
    if (!_open)
        return false;
    _position = 0;
    return true;
}

}
