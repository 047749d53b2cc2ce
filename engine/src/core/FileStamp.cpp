// Takes a file's stamp (identity, size, write and change times) to tell its states apart.
#include "core/FileStamp.h"

#include "core/FileSystem.h"

#include <sys/stat.h>

namespace gameplay
{

FileStamp FileStamp::of(const char* path)
{
    // Every early return hands back this default stamp, whose _known is still false, so a null
    // path, a missing file and a directory all give an unknown stamp.
    FileStamp stamp;
    struct stat status;
    if (!path || stat(FileSystem::getFullPath(path).c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return stamp;
    stamp._known = true;
    stamp._device = static_cast<uint64_t>(status.st_dev);
    stamp._inode = static_cast<uint64_t>(status.st_ino);
    stamp._size = static_cast<uint64_t>(status.st_size);
    // Seconds and nanoseconds are folded into one count, so 2 s and 5 ns become 2000000005.
    stamp._writtenNs = static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    stamp._changedNs = static_cast<int64_t>(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
    return stamp;
}

bool FileStamp::operator==(const FileStamp& other) const
{
    // An unknown stamp equals nothing, not even itself, so two failed lookups are never taken for
    // an unchanged file.
    return _known && other._known && _device == other._device && _inode == other._inode && _size == other._size &&
           _writtenNs == other._writtenNs && _changedNs == other._changedNs;
}

}
