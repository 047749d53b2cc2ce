// The resource path and its aliases, path resolution, and opening, reading and listing files.
#include "core/FileSystem.h"
#include "core/FileStream.h"
#include "core/Logger.h"
#include "app/Platform.h"
#include "core/Properties.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <libgen.h>
#include <map>
#include <memory>
#include <sys/stat.h>

namespace gameplay
{

namespace
{

std::string& resourcePath()
{
    // A local static is built on first use, so the path is ready even for code that runs during
    // static initialisation.
    static std::string path = "./";
    return path;
}

std::map<std::string, std::string>& aliases()
{
    static std::map<std::string, std::string> table;
    return table;
}

}

void FileSystem::setResourcePath(const char* path)
{
    resourcePath() = path ? path : "";
}

const char* FileSystem::getResourcePath()
{
    // The pointer refers to the stored string, so a later setResourcePath may invalidate it.
    return resourcePath().c_str();
}

void FileSystem::loadResourceAliases(const char* aliasFilePath)
{
    Properties* properties = Properties::create(aliasFilePath);
    if (!properties)
        return;
    // Only the top-level namespaces are visited; the overload reads the properties of each but
    // does not descend into namespaces nested in it.
    while (Properties* space = properties->getNextNamespace())
        loadResourceAliases(space);
    delete properties;
}

void FileSystem::loadResourceAliases(Properties* properties)
{
    // Whoever read the namespace before may have left its cursor anywhere.
    properties->rewind();
    while (const char* name = properties->getNextProperty())
    {
        const char* path = properties->getString();
        // The table keeps its own copy of the text, so the aliases outlive the Properties object,
        // which the file overload deletes once it is done. A null value is stored as an empty
        // path.
        aliases()[name] = path ? path : "";
    }
}

const char* FileSystem::resolvePath(const char* path)
{
    // A lone "@" names no alias and is returned as it came.
    if (path && path[0] == '@' && path[1] != '\0')
    {
        // The lookup is made once: an alias whose value is itself "@other" gives that text, not
        // the path of other. The returned pointer belongs to the table and holds until that alias
        // is overwritten.
        auto found = aliases().find(path + 1);
        if (found != aliases().end())
            return found->second.c_str();
    }
    return path;
}

std::string FileSystem::getFullPath(const char* path)
{
    // The path must not be null, since it is concatenated below; callers test for that first. With
    // resource path "./", "res/a.png" becomes "./res/a.png", while "/tmp/a.png" stays as it is.
    if (isAbsolutePath(path))
        return path;
    // The resource path goes in front of an alias's value even when that value is absolute.
    return resourcePath() + resolvePath(path);
}

bool FileSystem::fileExists(const char* filePath)
{
    struct stat status;
    return filePath && stat(getFullPath(filePath).c_str(), &status) == 0;
}

Stream* FileSystem::open(const char* path, size_t mode)
{
    if (!path)
        return nullptr;
    // OPEN_WRITE decides alone: with both bits set the file is still opened as "wb", which empties
    // it and gives a stream that cannot read.
    return FileStream::create(getFullPath(path).c_str(), (mode & OPEN_WRITE) ? "wb" : "rb");
}

FILE* FileSystem::openFile(const char* filePath, const char* mode)
{
    if (!filePath || !mode)
        return nullptr;
    return fopen(getFullPath(filePath).c_str(), mode);
}

char* FileSystem::readAll(const char* filePath, int* fileSize)
{
    // The stream is owned here, so every return below closes it; the buffer is a plain pointer and
    // needs its own delete[] on failure.
    std::unique_ptr<Stream> stream(open(filePath));
    if (!stream)
    {
        GP_ERROR("Failed to load file: %s", filePath);
        return nullptr;
    }

    // A stream without a known position (a pipe, say) has no size to allocate for.
    const bool lengthKnown = stream->position() >= 0;
    const size_t size = lengthKnown ? stream->length() : 0;
    // The size is reported through an int, so a file larger than INT_MAX is refused before
    // anything is allocated.
    if (!lengthKnown || size > static_cast<size_t>(INT_MAX))
    {
        GP_ERROR("Failed to read complete contents of file '%s' (amount read vs. file size: %u < %u).",
                 filePath, 0u, static_cast<unsigned int>(size));
        return nullptr;
    }

    // The extra byte holds the terminator, so an empty file gives a valid empty string rather than
    // null.
    char* buffer = new char[size + 1];
    // With an item size of 1 the result is a byte count and can be compared with size directly.
    const size_t read = stream->read(buffer, 1, size);
    if (read != size)
    {
        GP_ERROR("Failed to read complete contents of file '%s' (amount read vs. file size: %u < %u).",
                 filePath, static_cast<unsigned int>(read), static_cast<unsigned int>(size));
        delete[] buffer;
        return nullptr;
    }
    buffer[size] = '\0';
    if (fileSize)
        *fileSize = static_cast<int>(size);
    return buffer;
}

bool FileSystem::listFiles(const char* dirPath, std::vector<std::string>& files)
{
    std::string directory = resourcePath();
    // The folder name is appended as it stands: aliases are not resolved, and an absolute path
    // also ends up under the resource path. With "./" and "res" the folder opened is "./res/.".
    if (dirPath && dirPath[0] != '\0')
        directory += dirPath;
    directory += "/.";

    DIR* dir = opendir(directory.c_str());
    if (!dir)
        return false;
    while (struct dirent* entry = readdir(dir))
    {
        const std::string path = directory + "/" + entry->d_name;
        struct stat status;
        // stat follows links, so a link to a folder is left out, as are "." and "..", and a link
        // whose target is gone is skipped. Names are added after those already in files, in the
        // order readdir gives them.
        if (stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode))
            files.push_back(entry->d_name);
    }
    closedir(dir);
    return true;
}

bool FileSystem::isAbsolutePath(const char* filePath)
{
    return filePath && filePath[0] == '/';
}

std::string FileSystem::getDirectoryName(const char* path)
{
    if (!path || path[0] == '\0')
        return "";
    // dirname may modify its argument.
    std::string copy(path);
    // The result of dirname may point into copy, so it is turned into a string of its own before
    // copy goes away.
    return std::string(dirname(copy.data())) + "/";
}

std::string FileSystem::getExtension(const char* path)
{
    const char* dot = path ? strrchr(path, '.') : nullptr;
    if (!dot)
        return "";
    std::string extension(dot);
    // toupper is defined only for unsigned char values and EOF, so each char is cast first; a byte
    // above 127 could otherwise be passed as a negative number.
    for (char& c : extension)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return extension;
}

void FileSystem::createFileFromAsset(const char*)
{
}

std::string FileSystem::showFileDialog(size_t mode, const char* title, const char* filterDescription,
                                       const char* filterExtensions, const char* initialDirectory)
{
    return Platform::showFileDialog(mode, title, filterDescription, filterExtensions, initialDirectory);
}

}
