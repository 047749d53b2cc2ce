#ifndef GAMEPLAY_PLATFORM_RUNLOOPSOURCE_H_
#define GAMEPLAY_PLATFORM_RUNLOOPSOURCE_H_

#include <vector>

namespace gameplay
{
namespace platform
{

/**
 * Work the application's event loop does besides delivering events: while
 * the loop runs, it calls perform() on its own thread each time it wakes, and
 * wakes at least every few milliseconds while a source is scheduled.
 * perform() must not wait.
 */
class RunLoopSource
{
public:
    virtual ~RunLoopSource() = default;

    virtual void perform() = 0;
};

/** The sources an event loop performs, in the order they were added; each at most once. */
class RunLoopSources
{
public:
    void add(RunLoopSource* source);
    void remove(RunLoopSource* source);
    bool empty() const { return _sources.empty(); }
    const std::vector<RunLoopSource*>& list() const { return _sources; }

    /** Performs each source once; a source may add or remove sources meanwhile. */
    void performAll();

private:
    std::vector<RunLoopSource*> _sources;
};

}
}

#endif
