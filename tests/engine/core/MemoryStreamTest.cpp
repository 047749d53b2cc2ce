/*
 * Pins down how an in-memory, read-only stream answers at its edges: null data, short buffers,
 * partial items, seeks outside the data and calls after close. A test usually drives one stream
 * through several calls, so later expectations depend on the position the earlier ones left. The
 * last test gives readFrom a stream double that overstates its length or hides its position, to
 * show that it takes the whole rest or nothing.
 */
#include "core/MemoryStream.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

using gameplay::MemoryStream;

namespace
{

// The caller owns the stream. The text may be a temporary because create copies the bytes, and the
// size leaves out the string's closing NUL, so "abc" makes 3 bytes.
std::unique_ptr<MemoryStream> streamOf(const std::string& text)
{
    return std::unique_ptr<MemoryStream>(MemoryStream::create(text.data(), text.size()));
}

}

TEST(MemoryStreamTest, CreateCopiesTheBytesAndRefusesNullData)
{
    char source[] = "abc";
    std::unique_ptr<MemoryStream> stream(MemoryStream::create(source, 3));
    // Changing the source after create tells a copy from a kept pointer, which would read "Xbc"
    // below.
    source[0] = 'X';
    char read[4] = {};
    ASSERT_EQ(3u, stream->read(read, 1, 3));
    EXPECT_STREQ("abc", read);

    // Null data is refused only when bytes are claimed for it; with size 0 it gives a usable
    // stream that is already at its end.
    EXPECT_EQ(nullptr, MemoryStream::create(nullptr, 5));
    std::unique_ptr<MemoryStream> empty(MemoryStream::create(nullptr, 0));
    ASSERT_NE(nullptr, empty);
    EXPECT_TRUE(empty->eof());
    EXPECT_EQ(0u, empty->length());
}

TEST(MemoryStreamTest, ReadLineKeepsNewlineStopsAtBufferAndEnd)
{
    auto stream = streamOf("ab\ncdefg");
    char line[8];
    ASSERT_NE(nullptr, stream->readLine(line, sizeof(line)));
    EXPECT_STREQ("ab\n", line);
    // num - 1 characters at most, like fgets.
    ASSERT_NE(nullptr, stream->readLine(line, 4));
    EXPECT_STREQ("cde", line);
    ASSERT_NE(nullptr, stream->readLine(line, sizeof(line)));
    EXPECT_STREQ("fg", line);
    EXPECT_TRUE(stream->eof());
    EXPECT_EQ(nullptr, stream->readLine(line, sizeof(line)));
    stream->rewind();
    // A buffer of one byte has room for the terminator alone, so the answer is null although the
    // rewound stream has data.
    EXPECT_EQ(nullptr, stream->readLine(line, 1));
}

TEST(MemoryStreamTest, ReadReturnsWholeItemsOnly)
{
    auto stream = streamOf("0123456789");
    char buffer[16];
    // Ten bytes hold two whole items of 4, so 8 bytes are consumed. The 2 left over cannot fill
    // another item, and asking for one must not move the position.
    EXPECT_EQ(2u, stream->read(buffer, 4, 3));
    EXPECT_EQ(8, stream->position());
    EXPECT_EQ(0u, stream->read(buffer, 4, 1));
    EXPECT_EQ(8, stream->position());
    // A size * count that would overflow must not.
    EXPECT_EQ(2u, stream->read(buffer, 1, SIZE_MAX));
}

TEST(MemoryStreamTest, SeekStaysWithinTheBuffer)
{
    // Position 10, one past the last byte, is a legal target, while 11 and -1 are not. A refused
    // seek must leave the position at 4. LONG_MAX from position 4 would overflow a long if simply
    // added.
    struct Case
    {
        long offset;
        int origin;
        bool ok;
        long position;
    };
    // Each case starts at position 4 of 10 bytes.
    const Case cases[] = {
        {0, SEEK_SET, true, 0},      {10, SEEK_SET, true, 10},   {11, SEEK_SET, false, 4},
        {-1, SEEK_SET, false, 4},    {-4, SEEK_CUR, true, 0},    {-5, SEEK_CUR, false, 4},
        {6, SEEK_CUR, true, 10},     {0, SEEK_END, true, 10},    {-10, SEEK_END, true, 0},
        {1, SEEK_END, false, 4},     {LONG_MIN, SEEK_CUR, false, 4}, {LONG_MAX, SEEK_CUR, false, 4},
        {0, 12345, false, 4},
    };
    for (const Case& c : cases)
    {
        auto stream = streamOf("0123456789");
        ASSERT_TRUE(stream->seek(4, SEEK_SET));
        EXPECT_EQ(c.ok, stream->seek(c.offset, c.origin)) << c.offset << " from " << c.origin;
        EXPECT_EQ(c.position, stream->position()) << c.offset << " from " << c.origin;
    }
}

TEST(MemoryStreamTest, ReadOnlyAndNeutralOnceClosed)
{
    auto stream = streamOf("abc");
    EXPECT_TRUE(stream->canRead());
    EXPECT_TRUE(stream->canSeek());
    EXPECT_FALSE(stream->canWrite());
    EXPECT_EQ(0u, stream->write("x", 1, 1));
    EXPECT_EQ(3u, stream->length());
    EXPECT_FALSE(stream->eof());

    // Closing turns the answers neutral: a loop that reads until eof ends, and -1 tells a closed
    // stream from one at position 0.
    stream->close();
    char buffer[4];
    EXPECT_FALSE(stream->canRead());
    EXPECT_FALSE(stream->canSeek());
    EXPECT_TRUE(stream->eof());
    EXPECT_EQ(0u, stream->length());
    EXPECT_EQ(-1, stream->position());
    EXPECT_EQ(0u, stream->read(buffer, 1, 1));
    EXPECT_EQ(nullptr, stream->readLine(buffer, sizeof(buffer)));
    EXPECT_FALSE(stream->seek(0, SEEK_SET));
    EXPECT_FALSE(stream->rewind());
}

namespace
{

// A stream that says it holds more than it gives, or that cannot tell where it is (a pipe).
class UnreliableStream : public gameplay::Stream
{
public:
    // The claimed length is reported as given while reads come from the real text. Without a known
    // position, position gives -1 and both seek and rewind fail.
    UnreliableStream(const std::string& text, size_t claimedLength, bool knowsPosition)
        : _inner(MemoryStream::create(text.data(), text.size())), _claimed(claimedLength), _knows(knowsPosition)
    {
    }
    bool canRead() override { return true; }
    bool canWrite() override { return false; }
    bool canSeek() override { return _knows; }
    void close() override {}
    size_t read(void* ptr, size_t size, size_t count) override { return _inner->read(ptr, size, count); }
    char* readLine(char* str, int num) override { return _inner->readLine(str, num); }
    size_t write(const void*, size_t, size_t) override { return 0; }
    bool eof() override { return _inner->eof(); }
    size_t length() override { return _claimed; }
    long position() override { return _knows ? _inner->position() : -1; }
    bool seek(long offset, int origin) override { return _knows && _inner->seek(offset, origin); }
    bool rewind() override { return _knows && _inner->rewind(); }

private:
    std::unique_ptr<MemoryStream> _inner;
    size_t _claimed;
    bool _knows;
};

}

TEST(MemoryStreamTest, ReadFromTakesTheRestOfAStreamOrNothing)
{
    std::unique_ptr<MemoryStream> source = streamOf("key = value\nother = 2\n");
    char skipped[4] = {};
    ASSERT_EQ(4u, source->read(skipped, 1, 4));
    std::unique_ptr<MemoryStream> rest(MemoryStream::readFrom(source.get()));
    ASSERT_NE(nullptr, rest);
    // The text has 22 bytes and "key " took 4, so the copy starts at the current position and
    // holds the other 18.
    EXPECT_EQ(18u, rest->length());
    char text[19] = {};
    ASSERT_EQ(18u, rest->read(text, 1, 18));
    EXPECT_STREQ("= value\nother = 2\n", text);
    EXPECT_TRUE(source->eof());

    // A source already at its end gives an empty stream; null is kept for failure.
    std::unique_ptr<MemoryStream> empty(MemoryStream::readFrom(source.get()));
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0u, empty->length());

    EXPECT_EQ(nullptr, MemoryStream::readFrom(nullptr));
    UnreliableStream pipe("abc", 3, false);
    EXPECT_EQ(nullptr, MemoryStream::readFrom(&pipe));

    // It gives 3 of the 10 bytes it claims: nothing comes of it, and it is put back to be read as it is.
    UnreliableStream shortOne("abc", 10, true);
    EXPECT_EQ(nullptr, MemoryStream::readFrom(&shortOne));
    EXPECT_EQ(0, shortOne.position());
}
