#ifndef GAMEPLAY_RECENTBUNDLES_H_
#define GAMEPLAY_RECENTBUNDLES_H_

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>

namespace gameplay
{

class Bundle;

/**
 * The bundles one load reads from, by path, each held (with its reference
 * table) until the load ends, so that urls naming a bundle read its table
 * once however they take turns. Only the files of the most recently used few
 * stay open: a file naming thousands of bundles would run out of the
 * process's file descriptors, and the C library closes a file in time of the
 * files open. A bundle used again opens its file again and reads only its
 * header. A pinned bundle keeps its file open until the load ends; so does a
 * bundle someone else holds too.
 */
class RecentBundles
{
public:
    explicit RecentBundles(size_t kept = 32);
    ~RecentBundles();

    RecentBundles(const RecentBundles&) = delete;
    RecentBundles& operator=(const RecentBundles&) = delete;

    /**
     * The bundle at path with its file open, opened by Bundle::create the
     * first time (and again when its file changed since); valid until the
     * next call. Null (Bundle::create logs why) when it cannot be read.
     */
    Bundle* open(const std::string& path, bool pinned = false);

private:
    struct Entry
    {
        Bundle* bundle;
        bool pinned;
        // Whether it is in _openFiles, and where.
        bool listed;
        std::list<Entry*>::iterator place;
    };

    // Puts entry first among the open files, and closes the files of those past the few kept.
    void use(Entry& entry);

    size_t _kept;
    std::unordered_map<std::string, Entry> _bundles;
    // The unpinned bundles whose files are open, most recently used first.
    std::list<Entry*> _openFiles;
};

}

#endif
