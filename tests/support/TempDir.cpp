/*
 * Creates a uniquely named folder, points the engine's resource path at it, and undoes both on
 * destruction. Each object restores the path it found, so overlapping ones must be destroyed in
 * reverse order of creation.
 */
#include "TempDir.h"
#include "core/FileSystem.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace gameplay
{
namespace test
{

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "gameplay-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real name afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("TempDir: mkdtemp failed");
    _path = pattern + "/";
    _previousResourcePath = FileSystem::getResourcePath();
    FileSystem::setResourcePath(_path.c_str());
}

TempDir::~TempDir()
{
    FileSystem::setResourcePath(_previousResourcePath.c_str());
    // With an error code remove_all reports failure without a filesystem_error, which must not
    // leave a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
}

std::string TempDir::write(const std::string& relativePath, const std::string& content) const
{
    const std::filesystem::path full = std::filesystem::path(_path) / relativePath;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // Also catches a failed open, since writing to an unopened stream sets its error state.
    if (!out)
        throw std::runtime_error("TempDir: cannot write " + full.string());
    return full.string();
}

std::string TempDir::rewrite(const std::string& relativePath, const std::string& content) const
{
    const std::filesystem::path full = std::filesystem::path(_path) / relativePath;
    // Read before the write changes it; this throws when the file does not exist. Two quick
    // rewrites end two seconds past the first time, whatever the clock says.
    const std::filesystem::file_time_type before = std::filesystem::last_write_time(full);
    write(relativePath, content);
    std::filesystem::last_write_time(full, before + std::chrono::seconds(1));
    return full.string();
}

std::string TempDir::mkdir(const std::string& relativePath) const
{
    const std::filesystem::path full = std::filesystem::path(_path) / relativePath;
    std::filesystem::create_directories(full);
    return full.string();
}

}
}
