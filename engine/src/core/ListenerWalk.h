#ifndef GAMEPLAY_LISTENERWALK_H_
#define GAMEPLAY_LISTENERWALK_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace gameplay
{

/** A mark for an entry added to a listener list now: later entries have larger marks. */
inline uint64_t nextListenerMark()
{
    static uint64_t last = 0;
    return ++last;
}

/** An entry of a listener list: what is listed, with the mark it was added with. */
template <class T>
struct ListenerEntry
{
    explicit ListenerEntry(const T& value) : value(value), added(nextListenerMark()) {}

    T value;
    uint64_t added;
};

/**
 * Walks a list of listener entries that the listeners it calls may change:
 * each entry that was in the list when the walk began, and is still in it
 * when its turn comes, is called once, in order; entries added meanwhile
 * wait for the next walk. A listener may remove entries (its own, the next)
 * and add them, or let the list go.
 *
 * The entries are appended only, each with an `added` mark taken when it was
 * (nextListenerMark), so the marks grow along the list; list() gives the list
 * as it is now (a pointer to a vector), null once it is gone. call(entry) gets
 * a copy of the entry and says whether to go on. The entry after the one
 * called last is where it was unless entries before it went, and then found
 * again by its mark: the walk costs the entries it passes.
 */
template <class List, class Call>
void walkListeners(List list, Call call)
{
    auto* entries = list();
    if (!entries || entries->empty())
        return;
    const uint64_t last = entries->back().added;
    uint64_t called = 0;
    std::size_t next = 0;
    while ((entries = list()) != nullptr)
    {
        if (next > entries->size() || (next > 0 && (*entries)[next - 1].added != called))
        {
            const auto after = std::upper_bound(entries->begin(), entries->end(), called,
                                                [](uint64_t mark, const auto& entry) { return mark < entry.added; });
            next = static_cast<std::size_t>(after - entries->begin());
        }
        if (next >= entries->size() || (*entries)[next].added > last)
            return;
        const auto entry = (*entries)[next];
        called = entry.added;
        ++next;
        if (!call(entry))
            return;
    }
}

}

#endif
