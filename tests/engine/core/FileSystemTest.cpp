/*
 * Checks resource aliases, path helpers, whole-file reads, directory listing and file streams.
 * Tests that work with files on disk create a TempDir first, because the relative names they use
 * are found inside it. Aliases are shared state: one static call loads them and another resolves
 * them, with no object in between. Expected values sit in small tables where many inputs go
 * through one function.
 */
#include "core/FileStream.h"
#include "core/FileSystem.h"

#include "LogCapture.h"
#include "PropertiesText.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using gameplay::FileStream;
using gameplay::FileSystem;
using gameplay::Properties;
using gameplay::Stream;
using gameplay::test::LogCapture;
using gameplay::test::parseProperties;
using gameplay::test::TempDir;

namespace
{

// Reads in blocks of up to 64 bytes. The element size is 1, so read() returns a byte count: a
// short last block is appended at its true length, and 0 ends the loop. The stream must not be
// null and stays the caller's to delete.
std::string readWhole(Stream* stream)
{
    std::string text;
    char buffer[64];
    size_t n;
    while ((n = stream->read(buffer, 1, sizeof(buffer))) > 0)
        text.append(buffer, n);
    return text;
}

TEST(FileSystemTest, ResolvePathCases)
{
    TempDir dir;
    dir.write("aliases.config", "aliases\n{\n    tex = res/textures\n    abs = /abs\n}\n");
    FileSystem::loadResourceAliases("aliases.config");

    // Only '@' followed by a known name is replaced. A lone '@', an unknown name and a plain path
    // come back unchanged.
    struct Case
    {
        const char* path;
        const char* resolved;
    } cases[] = {
        {"@tex", "res/textures"}, {"@", "@"}, {"@missing", "@missing"}, {"plain/file.txt", "plain/file.txt"},
        {"@abs", "/abs"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.resolved, FileSystem::resolvePath(c.path)) << c.path;
}

TEST(FileSystemTest, AliasesOpenUnderTheResourcePathEvenWhenAbsolute)
{
    TempDir dir;
    // The alias targets are files here, so their content proves which one was opened. The alias
    // /abs must lead to the file abs inside the temporary directory, not to the root of the disk,
    // and an unknown alias opens the file that literally bears its name, '@' included.
    dir.write("res/textures", "texture bytes");
    dir.write("abs", "absolute alias");
    dir.write("@missing", "literal name");
    dir.write("aliases.config", "aliases\n{\n    tex = res/textures\n    abs = /abs\n}\n");
    FileSystem::loadResourceAliases("aliases.config");

    struct Case
    {
        const char* path;
        const char* content;
    } cases[] = {{"@tex", "texture bytes"}, {"@abs", "absolute alias"}, {"@missing", "literal name"}};
    for (const Case& c : cases)
    {
        std::unique_ptr<Stream> stream(FileSystem::open(c.path));
        ASSERT_NE(nullptr, stream) << c.path;
        EXPECT_EQ(c.content, readWhole(stream.get())) << c.path;
    }
}

TEST(FileSystemTest, LaterAliasOfTheSameNameWins)
{
    TempDir dir;
    // Within one file the later namespace replaces the earlier value, and a file loaded afterwards
    // replaces both.
    dir.write("a.config", "first\n{\n    same = one\n}\nsecond\n{\n    same = two\n}\n");
    FileSystem::loadResourceAliases("a.config");
    EXPECT_STREQ("two", FileSystem::resolvePath("@same"));

    dir.write("b.config", "third\n{\n    same = three\n}\n");
    FileSystem::loadResourceAliases("b.config");
    EXPECT_STREQ("three", FileSystem::resolvePath("@same"));
}

TEST(FileSystemTest, ANamespaceGivesAllItsAliasesWhereverItsCursorStood)
{
    std::unique_ptr<Properties> config =
        parseProperties("aliases\n{\n    first = one\n    second = two\n    third = three\n}\n");
    Properties* aliases = config->getNamespace("aliases", true);
    ASSERT_NE(nullptr, aliases);
    // Someone read the namespace before: its cursor stands after "first".
    ASSERT_STREQ("first", aliases->getNextProperty());
    FileSystem::loadResourceAliases(aliases);
    // This alias would be lost if loading went on from the cursor; the check on the third shows
    // that the end is reached as well.
    EXPECT_STREQ("one", FileSystem::resolvePath("@first"));
    EXPECT_STREQ("three", FileSystem::resolvePath("@third"));
}

TEST(FileSystemTest, RootPropertiesAndMissingFilesAddNoAliases)
{
    TempDir dir;
    dir.write("root.config", "outside = somewhere\n");
    FileSystem::loadResourceAliases("root.config");
    FileSystem::loadResourceAliases("no-such.config");
    // The only key stands outside any namespace and so defines no alias, which leaves the path as
    // it was.
    EXPECT_STREQ("@outside", FileSystem::resolvePath("@outside"));
}

TEST(FileSystemTest, FileExists)
{
    TempDir dir;
    dir.write("present.txt", "x");
    dir.mkdir("folder");
    EXPECT_TRUE(FileSystem::fileExists("present.txt"));
    // Folders count as existing too, unlike in open() and readAll(), which refuse them.
    EXPECT_TRUE(FileSystem::fileExists("folder"));
    EXPECT_TRUE(FileSystem::fileExists(dir.path().c_str()));
    EXPECT_FALSE(FileSystem::fileExists("absent.txt"));
}

TEST(FileSystemTest, GetExtension)
{
    // The extension is everything from the last dot on, in upper case. Slashes play no part: the
    // only dot in res.dir/file is in the folder's name, so the result is .DIR/FILE.
    struct Case
    {
        const char* path;
        const char* extension;
    } cases[] = {
        {"res/tex.png", ".PNG"}, {"res.dir/file", ".DIR/FILE"}, {"noextension", ""}, {"a.b.Gpb", ".GPB"},
        {"trailing.", "."}, {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.extension, FileSystem::getExtension(c.path)) << c.path;
}

TEST(FileSystemTest, GetDirectoryName)
{
    // The results match POSIX dirname() with a slash added: for /a it gives '/', hence '//', and
    // for res/ it gives '.', hence './'. Empty and null paths give an empty string.
    struct Case
    {
        const char* path;
        const char* directory;
    } cases[] = {
        {"res/materials/car.material", "res/materials/"}, {"car.material", "./"}, {"/a", "//"}, {"", ""},
        {nullptr, ""}, {"res/", "./"}, {"/abs/dir/file", "/abs/dir/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.directory, FileSystem::getDirectoryName(c.path)) << (c.path ? c.path : "(null)");
}

TEST(FileSystemTest, IsAbsolutePath)
{
    EXPECT_TRUE(FileSystem::isAbsolutePath("/x"));
    EXPECT_FALSE(FileSystem::isAbsolutePath("x/y"));
    // Empty and null paths are accepted and count as not absolute.
    EXPECT_FALSE(FileSystem::isAbsolutePath(""));
    EXPECT_FALSE(FileSystem::isAbsolutePath(nullptr));
}

TEST(FileSystemTest, ReadAll)
{
    TempDir dir;
    dir.write("empty.txt", "");
    // The explicit length keeps the zero byte in the middle; built from the bare literal, the
    // string would end after ab.
    dir.write("text.txt", std::string("ab\0cd", 5));

    int size = -1;
    // The caller owns the buffer and frees it with delete[], hence the array form of unique_ptr.
    std::unique_ptr<char[]> empty(FileSystem::readAll("empty.txt", &size));
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(0, size);
    // An empty file is no failure: the result is a buffer with just the closing zero, and the size
    // is 0.
    EXPECT_EQ('\0', empty[0]);

    std::unique_ptr<char[]> text(FileSystem::readAll("text.txt", &size));
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(5, size);
    EXPECT_EQ(std::string("ab\0cd", 5), std::string(text.get(), 5));
    // readAll adds a zero byte after the data and does not count it: the size is 5 and the zero
    // sits at index 5.
    EXPECT_EQ('\0', text[5]);

    std::unique_ptr<char[]> noSize(FileSystem::readAll("text.txt"));
    EXPECT_NE(nullptr, noSize);
}

TEST(FileSystemTest, ReadAllFailures)
{
    TempDir dir;
    dir.mkdir("folder");
    struct Case
    {
        const char* path;
        const char* error;
    } cases[] = {
        {"missing.txt", "readAll -- Failed to load file: missing.txt"},
        {"folder", "readAll -- Failed to load file: folder"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        int size = 42;
        EXPECT_EQ(nullptr, FileSystem::readAll(c.path, &size)) << c.path;
        // A failed read leaves the caller's size alone, so only the null result tells of the
        // failure.
        EXPECT_EQ(42, size);
        EXPECT_EQ(std::vector<std::string>{c.error}, log.errors());
    }
}

TEST(FileSystemTest, OpenRefusesDirectoriesAndMissingFilesSilently)
{
    TempDir dir;
    dir.mkdir("folder");
    LogCapture log;
    EXPECT_EQ(nullptr, FileSystem::open("folder"));
    EXPECT_EQ(nullptr, FileSystem::open("missing"));
    // On Linux fopen can open a directory for reading, so create() has to refuse it by a check of
    // its own.
    EXPECT_EQ(nullptr, FileStream::create(dir.path().c_str(), "rb"));
    EXPECT_TRUE(log.messages().empty());
}

TEST(FileSystemTest, OpenForWritingCreatesTheFile)
{
    TempDir dir;
    {
        // The inner scope destroys the stream, which closes the file and flushes its data before
        // readAll opens it again.
        std::unique_ptr<Stream> out(FileSystem::open("new.bin", FileSystem::OPEN_WRITE));
        ASSERT_NE(nullptr, out);
        EXPECT_TRUE(out->canWrite());
        EXPECT_FALSE(out->canRead());
        // Like fwrite, write() counts elements and not bytes: one element of 5 bytes returns 1.
        EXPECT_EQ(1u, out->write("hello", 5, 1));
    }
    int size = 0;
    std::unique_ptr<char[]> data(FileSystem::readAll("new.bin", &size));
    ASSERT_NE(nullptr, data);
    EXPECT_EQ("hello", std::string(data.get(), size));

    FILE* file = FileSystem::openFile("new.bin", "rb");
    ASSERT_NE(nullptr, file);
    fclose(file);
    EXPECT_EQ(nullptr, FileSystem::openFile("missing.bin", "rb"));
}

TEST(FileSystemTest, ListFilesNamesRegularFilesOnlyAndAppends)
{
    TempDir dir;
    dir.write("textures/a.png", "a");
    dir.write("textures/b.png", "b");
    dir.mkdir("textures/sub");

    std::vector<std::string> files = {"kept"};
    ASSERT_TRUE(FileSystem::listFiles("textures", files));
    // Directory entries come in no fixed order, so the new names are sorted, while the entry that
    // was there before stays in front.
    std::sort(files.begin() + 1, files.end());
    EXPECT_EQ((std::vector<std::string>{"kept", "a.png", "b.png"}), files);

    std::vector<std::string> none;
    EXPECT_FALSE(FileSystem::listFiles("nowhere", none));
    EXPECT_TRUE(none.empty());
}

TEST(FileStreamTest, CapabilitiesFollowTheModeAndCloseEndsEverything)
{
    TempDir dir;
    const std::string path = dir.write("data.txt", "line one\nline two");

    // The flags describe what the stream reports, not what stdio would permit: r+b counts as
    // readable only, and ab as neither.
    struct Case
    {
        const char* mode;
        bool canRead;
        bool canWrite;
    } cases[] = {{"rb", true, false}, {"r", true, false}, {"r+b", true, false}, {"ab", false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        std::unique_ptr<FileStream> stream(FileStream::create(path.c_str(), c.mode));
        ASSERT_NE(nullptr, stream);
        EXPECT_EQ(c.canRead, stream->canRead());
        EXPECT_EQ(c.canWrite, stream->canWrite());
        EXPECT_TRUE(stream->canSeek());

        stream->close();
        // The preset text shows that reads on a closed stream leave the buffer untouched.
        char buffer[16] = "unchanged";
        EXPECT_FALSE(stream->canRead());
        EXPECT_FALSE(stream->canWrite());
        EXPECT_FALSE(stream->canSeek());
        // A closed stream reports its end, so a loop that runs until eof() stops.
        EXPECT_TRUE(stream->eof());
        EXPECT_EQ(-1, stream->position());
        EXPECT_EQ(0u, stream->length());
        EXPECT_EQ(0u, stream->read(buffer, 1, 4));
        EXPECT_EQ(nullptr, stream->readLine(buffer, sizeof(buffer)));
        EXPECT_EQ(0u, stream->write("x", 1, 1));
        EXPECT_FALSE(stream->seek(0, SEEK_SET));
        EXPECT_FALSE(stream->rewind());
        EXPECT_STREQ("unchanged", buffer);
        // A second close must do nothing, and the destructor then meets a stream that is already
        // closed.
        stream->close();
    }
}

TEST(FileStreamTest, ReadLineSeekAndEndOfFile)
{
    TempDir dir;
    const std::string path = dir.write("data.txt", "line one\nline two");
    std::unique_ptr<FileStream> stream(FileStream::create(path.c_str(), "rb"));
    ASSERT_NE(nullptr, stream);
    // The first line has 9 bytes with its line break and the second has 8, 17 in all.
    EXPECT_EQ(17u, stream->length());

    char buffer[32];
    ASSERT_NE(nullptr, stream->readLine(buffer, sizeof(buffer)));
    EXPECT_STREQ("line one\n", buffer);
    EXPECT_EQ(9, stream->position());
    EXPECT_FALSE(stream->eof());

    // A short buffer takes num - 1 characters.
    ASSERT_NE(nullptr, stream->readLine(buffer, 5));
    EXPECT_STREQ("line", buffer);
    ASSERT_NE(nullptr, stream->readLine(buffer, sizeof(buffer)));
    EXPECT_STREQ(" two", buffer);
    // The position test reports the end before the stdio indicator is set.
    EXPECT_TRUE(stream->eof());
    // At the end readLine returns null, not an empty string.
    EXPECT_EQ(nullptr, stream->readLine(buffer, sizeof(buffer)));

    // Three bytes back from the end is 17 - 3 = 14.
    EXPECT_TRUE(stream->seek(-3, SEEK_END));
    EXPECT_EQ(14, stream->position());
    EXPECT_TRUE(stream->rewind());
    EXPECT_EQ(0, stream->position());
    // A target before the start of the file is refused.
    EXPECT_FALSE(stream->seek(-100, SEEK_SET));
}

}
