#ifndef GAMEPLAY_RECENTBUNDLES_H_
#define GAMEPLAY_RECENTBUNDLES_H_

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>

namespace gameplay
{

class Bundle;

/**
 * The bundles one load reads from, by path: a bundle stays open while it is
 * among the most recently opened few, so urls naming one bundle read its
 * reference table once, while a file naming thousands of bundles keeps only
 * a few files open (each bundle holds its file open: the process's file
 * descriptors run out, and the C library closes a file in time of the files
 * open). A pinned bundle stays open until the load ends.
 */
class RecentBundles
{
public:
    explicit RecentBundles(size_t kept = 32);
    ~RecentBundles();

    RecentBundles(const RecentBundles&) = delete;
    RecentBundles& operator=(const RecentBundles&) = delete;

    /**
     * The bundle at path, opened by Bundle::create unless it is open here
     * already; valid until the next call. Null (Bundle::create logs why) when
     * it cannot be read.
     */
    Bundle* open(const std::string& path, bool pinned = false);

private:
    using Entry = std::pair<std::string, Bundle*>;

    size_t _kept;
    // Most recently opened first.
    std::list<Entry> _recent;
    std::unordered_map<std::string, std::list<Entry>::iterator> _byPath;
    std::unordered_map<std::string, Bundle*> _pinned;
};

}

#endif
