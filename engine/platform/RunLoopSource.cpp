// The sources the event loop performs each time it wakes, listed per loop.
#include "RunLoopSource.h"

#include <algorithm>

namespace gameplay
{
namespace platform
{

void RunLoopSources::add(RunLoopSource* source)
{
    if (source && std::find(_sources.begin(), _sources.end(), source) == _sources.end())
        _sources.push_back(source);
}

void RunLoopSources::remove(RunLoopSource* source)
{
    _sources.erase(std::remove(_sources.begin(), _sources.end(), source), _sources.end());
}

void RunLoopSources::performAll()
{
    // Walks a copy, since perform() may change _sources; a source added meanwhile first runs on
    // the next call.
    const std::vector<RunLoopSource*> sources = _sources;
    for (RunLoopSource* source : sources)
    {
        // An earlier source may have removed this one, and perhaps destroyed it, so its address is
        // looked up before use.
        if (std::find(_sources.begin(), _sources.end(), source) != _sources.end())
            source->perform();
    }
}

}
}
