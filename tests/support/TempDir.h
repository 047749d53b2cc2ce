#ifndef GAMEPLAY_TEST_TEMPDIR_H_
#define GAMEPLAY_TEST_TEMPDIR_H_

#include <string>

namespace gameplay
{
namespace test
{

/**
 * A fresh folder under the system's temporary directory (TMPDIR when set;
 * scripts/fuzz.sh sets it to a folder in memory), removed with all its
 * content when the object goes. Also sets the engine's resource path to
 * it for its lifetime (restoring the previous one), so relative paths in a
 * test resolve inside it.
 */
class TempDir
{
public:
    TempDir();
    ~TempDir();

    /** The folder's path, ending with '/'. */
    const std::string& path() const { return _path; }

    /** Writes a file (creating parent folders) relative to the folder; returns its full path. */
    std::string write(const std::string& relativePath, const std::string& content) const;

    /**
     * Writes a file that exists again, in place, and sets its time of last write a second past the one it
     * had: a write that the file system's times tell from the one before, however coarse their ticks.
     */
    std::string rewrite(const std::string& relativePath, const std::string& content) const;

    /** Creates a folder (and its parents) relative to the folder; returns its full path. */
    std::string mkdir(const std::string& relativePath) const;

private:
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string _path;
    std::string _previousResourcePath;
};

}
}

#endif
