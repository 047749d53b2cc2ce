#include "core/MemoryStream.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

using gameplay::MemoryStream;

namespace
{

std::unique_ptr<MemoryStream> streamOf(const std::string& text)
{
    return std::unique_ptr<MemoryStream>(MemoryStream::create(text.data(), text.size()));
}

}

TEST(MemoryStreamTest, CreateCopiesTheBytesAndRefusesNullData)
{
    char source[] = "abc";
    std::unique_ptr<MemoryStream> stream(MemoryStream::create(source, 3));
    source[0] = 'X';
    char read[4] = {};
    ASSERT_EQ(3u, stream->read(read, 1, 3));
    EXPECT_STREQ("abc", read);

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
    EXPECT_EQ(nullptr, stream->readLine(line, 1));
}

TEST(MemoryStreamTest, ReadReturnsWholeItemsOnly)
{
    auto stream = streamOf("0123456789");
    char buffer[16];
    EXPECT_EQ(2u, stream->read(buffer, 4, 3));
    EXPECT_EQ(8, stream->position());
    EXPECT_EQ(0u, stream->read(buffer, 4, 1));
    EXPECT_EQ(8, stream->position());
    // A size * count that would overflow must not.
    EXPECT_EQ(2u, stream->read(buffer, 1, SIZE_MAX));
}

TEST(MemoryStreamTest, SeekStaysWithinTheBuffer)
{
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
