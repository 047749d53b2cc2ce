#ifndef GAMEPLAY_LISTENERWALK_H_
#define GAMEPLAY_LISTENERWALK_H_

#include <cstddef>

namespace gameplay
{

/**
 * Walks a list of listeners that the listeners it calls may grow: those in
 * it when the walk starts, then those they added, but not those that the
 * added ones add (they wait for the next walk), so a listener that adds
 * itself again cannot keep a walk going for ever. size() reads the list's
 * length now (0 once the list is gone); call(i) tells entry i and says
 * whether to go on.
 */
template <typename Size, typename Call>
void walkListeners(Size size, Call call)
{
    const std::size_t first = size();
    std::size_t end = first;
    for (std::size_t i = 0; i < end && i < size(); ++i)
    {
        if (!call(i))
            return;
        if (i + 1 == first)
            end = size();
    }
}

}

#endif
