// The bundles one load reads, held until it ends, with only the latest few files kept open.
#include "scene/RecentBundles.h"

#include "scene/Bundle.h"

namespace gameplay
{

// Zero is raised to 1 because use() lists an entry before trimming, so a limit of 0 would close
// the file just asked for.
RecentBundles::RecentBundles(size_t kept) : _kept(kept > 0 ? kept : 1)
{
}

RecentBundles::~RecentBundles()
{
    for (auto& entry : _bundles)
        entry.second.bundle->release();
}

Bundle* RecentBundles::open(const std::string& path, bool pinned)
{
    const auto found = _bundles.find(path);
    if (found == _bundles.end())
    {
        Bundle* bundle = Bundle::create(path.c_str());
        if (!bundle)
            return nullptr;
        // The list keeps pointers to entries, which stay valid because an unordered_map never
        // moves its elements, even when it rehashes.
        Entry& entry = _bundles.emplace(path, Entry{bundle, pinned, false, {}}).first->second;
        if (!pinned)
            use(entry);
        return bundle;
    }

    Entry& entry = found->second;
    if (pinned && !entry.pinned)
    {
        entry.pinned = true;
        // Off the list, the entry is out of reach of the trimming in use(); later unpinned calls
        // leave it pinned.
        if (entry.listed)
            _openFiles.erase(entry.place);
        entry.listed = false;
    }
    if (!entry.bundle->isFileOpen() && !entry.bundle->reopenFile())
    {
        // Changed or gone since: read afresh, or not at all.
        Bundle* bundle = Bundle::create(path.c_str());
        if (!bundle)
            return nullptr;
        // Released only once the replacement exists, so a failed read leaves the entry a bundle
        // for the destructor to release.
        entry.bundle->release();
        entry.bundle = bundle;
    }
    if (!entry.pinned)
        use(entry);
    return entry.bundle;
}

void RecentBundles::use(Entry& entry)
{
    if (entry.listed)
    {
        // Splicing relinks the element, so entry.place stays valid.
        _openFiles.splice(_openFiles.begin(), _openFiles, entry.place);
        return;
    }
    _openFiles.push_front(&entry);
    entry.place = _openFiles.begin();
    entry.listed = true;
    // With _kept at 2, opening A, B, then C gives C, B, A, and A is dropped.
    while (_openFiles.size() > _kept)
    {
        Entry* last = _openFiles.back();
        _openFiles.pop_back();
        last->listed = false;
        // Another holder may be reading it.
        if (last->bundle->getRefCount() == 1)
            last->bundle->closeFile();
    }
}

}
