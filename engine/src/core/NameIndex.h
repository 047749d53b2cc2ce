#ifndef GAMEPLAY_NAMEINDEX_H_
#define GAMEPLAY_NAMEINDEX_H_

#include <cstddef>
#include <string_view>
#include <unordered_map>

namespace gameplay
{

/**
 * Finds the first entry of a name in a list that only grows, without a walk
 * of the list once it is long: each lookup takes in the entries appended
 * since the one before. An entry's name must neither change nor move while it
 * is listed; after any change other than an append, reset() the index.
 */
class NameIndex
{
public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    /** Lists shorter than this are walked: that costs less than hashing the key. */
    static constexpr size_t WALKED_BELOW = 16;

    /**
     * The position of the first entry whose name is key; npos when none.
     * nameOf(entry) gives the name as a reference to text the entry keeps.
     */
    template <typename List, typename NameOf>
    size_t find(const List& list, std::string_view key, NameOf nameOf)
    {
        if (list.size() < WALKED_BELOW)
            return walk(list, key, nameOf);
        // A repeated name keeps its first position.
        for (; _taken < list.size(); ++_taken)
            _first.emplace(nameOf(list[_taken]), _taken);
        const auto found = _first.find(key);
        return found == _first.end() ? npos : found->second;
    }

    /** The same answer by a walk of the list, for a list that keeps no index. */
    template <typename List, typename NameOf>
    static size_t walk(const List& list, std::string_view key, NameOf nameOf)
    {
        for (size_t i = 0; i < list.size(); ++i)
        {
            if (std::string_view(nameOf(list[i])) == key)
                return i;
        }
        return npos;
    }

    void reset()
    {
        _first.clear();
        _taken = 0;
    }

private:
    std::unordered_map<std::string_view, size_t> _first;
    size_t _taken = 0;
};

}

#endif
