#ifndef GAMEPLAY_FILESTAMP_H_
#define GAMEPLAY_FILESTAMP_H_

#include <cstdint>

namespace gameplay
{

/**
 * What tells one state of a file from another: which file its path names,
 * its size and the times it was last written and changed. A stamp taken
 * before a file is read differs from one taken after the file is written
 * again or replaced; on a file system whose times are coarser than the
 * writes, and that does not make them finer once they have been looked at,
 * a write in the same tick of its clock may not show. Internal to the
 * engine: gameplay.h does not include it.
 */
class FileStamp
{
public:
    /** The stamp of the file at path (resolved as FileSystem::open resolves it) now; unknown when there is none. */
    static FileStamp of(const char* path);

    /** False when the path named no file a stamp could be taken of: such a stamp matches none. */
    bool isKnown() const { return _known; }

    bool operator==(const FileStamp& other) const;
    bool operator!=(const FileStamp& other) const { return !(*this == other); }

private:
    bool _known = false;
    uint64_t _device = 0;
    uint64_t _inode = 0;
    uint64_t _size = 0;
    int64_t _writtenNs = 0;
    int64_t _changedNs = 0;
};

}

#endif
