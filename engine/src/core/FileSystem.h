#ifndef GAMEPLAY_FILESYSTEM_H_
#define GAMEPLAY_FILESYSTEM_H_

#include "core/Stream.h"

#include <cstdio>
#include <string>
#include <vector>

namespace gameplay
{

class Properties;

/**
 * Every file the engine reads goes through here.
 *
 * Relative paths are looked up under the resource path ("./" until the
 * platform sets it), which is put in front by plain concatenation. A path
 * "@name" stands for the path of the resource alias name.
 */
class FileSystem
{
public:
    /** Mode bits of open(). */
    enum StreamMode
    {
        OPEN_READ = 1,
        OPEN_WRITE = 2
    };

    /** Stores the resource path; it should end with '/'. Null stores "". */
    static void setResourcePath(const char* path);

    static const char* getResourcePath();

    /** Adds the aliases of every top-level namespace of a property file. A file that does not load adds nothing. */
    static void loadResourceAliases(const char* aliasFilePath);

    /**
     * Adds each property of the namespace as an alias (name -> value), from its
     * first property whatever its cursor; a name already present is overwritten.
     */
    static void loadResourceAliases(Properties* properties);

    /** Returns the alias's path for "@name" when that alias exists, otherwise path unchanged. */
    static const char* resolvePath(const char* path);

    /** True when something (a file or a directory) exists at the path. */
    static bool fileExists(const char* filePath);

    /**
     * Opens a file; with OPEN_WRITE it is created or truncated.
     * Returns null, without logging, when it cannot be opened or is a directory.
     */
    static Stream* open(const char* path, size_t mode = OPEN_READ);

    /** fopen of the full path; null on failure. */
    static FILE* openFile(const char* filePath, const char* mode);

    /**
     * Reads a whole file into a new NUL-terminated buffer that the caller
     * deletes with delete[]. Returns null and logs when it cannot be read.
     */
    static char* readAll(const char* filePath, int* fileSize = nullptr);

    /** Appends the names of the regular files in a folder under the resource path; false when it cannot be opened. */
    static bool listFiles(const char* dirPath, std::vector<std::string>& files);

    static bool isAbsolutePath(const char* filePath);

    /** The folder part of a path with a trailing '/': "res/a.material" gives "res/", "a.material" gives "./". */
    static std::string getDirectoryName(const char* path);

    /** The text from the last '.' on, upper-cased: "res/tex.png" gives ".PNG"; "" without a '.'. */
    static std::string getExtension(const char* path);

    /** Resources are plain files here, so there is nothing to extract. */
    static void createFileFromAsset(const char* path);

    /** Asks the platform's file dialog (mode 0 opens, any other saves); "" when cancelled or unavailable. */
    static std::string showFileDialog(size_t mode, const char* title, const char* filterDescription,
                                      const char* filterExtensions, const char* initialDirectory);

private:
    friend class FileStamp;

    FileSystem() = delete;

    static std::string getFullPath(const char* path);
};

}

#endif
