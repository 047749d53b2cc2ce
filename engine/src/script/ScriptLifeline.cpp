// Lifelines of objects inside an owner that may free them: cut by the owner, emptying every script
// object and watched value that pointed at them.
#include "script/ScriptLifeline.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace gameplay
{

namespace
{

// A watched value: how it forgets an object, and the objects it is listed under.
struct Watch
{
    void (*forget)(void*, const void*);
    std::vector<const void*> objects;
};

// Made on first use and never freed: an owner may cut a lifeline while the
// process ends (a pad deleted after static destruction has begun).
struct Lifelines
{
    // The lifelines of the objects scripts have held, by the object's address; each holds its lifeline once.
    std::unordered_map<const void*, ScriptLifeline*> byObject;
    std::unordered_map<void*, Watch> watched;
    // The watched values that point at each object.
    std::unordered_map<const void*, std::unordered_set<void*>> watchers;
    // The objects whose destructors are running, the innermost last: a destructor's guard ends before the
    // destructor that freed its object does.
    std::vector<const void*> dying;
};

Lifelines& lifelines()
{
    static Lifelines* all = new Lifelines();
    return *all;
}

}

ScriptLifeline::ScriptLifeline(const void* object) : _object(object), _holders(1)
{
}

ScriptLifeline* ScriptLifeline::hold(const void* object)
{
    Lifelines& all = lifelines();
    // Never listed: the address is free for the next object once the destructor is done.
    if (!all.dying.empty() && std::find(all.dying.begin(), all.dying.end(), object) != all.dying.end())
        return new ScriptLifeline(nullptr);
    ScriptLifeline*& lifeline = all.byObject[object];
    if (!lifeline)
        lifeline = new ScriptLifeline(object);
    ++lifeline->_holders;
    return lifeline;
}

void ScriptLifeline::release()
{
    if (--_holders == 0)
        delete this;
}

// Takes value off the lists of the objects it was listed under.
static void unlist(Lifelines& all, void* value, const Watch& watch)
{
    for (const void* object : watch.objects)
    {
        const auto found = all.watchers.find(object);
        if (found == all.watchers.end())
            continue;
        found->second.erase(value);
        if (found->second.empty())
            all.watchers.erase(found);
    }
}

// Lists value under each object given, once.
static void list(Lifelines& all, void* value, Watch& watch, const void* const* objects, size_t count)
{
    watch.objects.clear();
    for (size_t i = 0; i < count; ++i)
    {
        const void* object = objects[i];
        if (!object || std::find(watch.objects.begin(), watch.objects.end(), object) != watch.objects.end())
            continue;
        watch.objects.push_back(object);
        all.watchers[object].insert(value);
    }
}

// Whether the objects given (nulls aside) are the ones value is listed under.
static bool listedUnder(const Watch& watch, const void* const* objects, size_t count)
{
    const void* const* end = objects + count;
    for (const void* listed : watch.objects)
    {
        if (std::find(objects, end, listed) == end)
            return false;
    }
    for (const void* const* object = objects; object != end; ++object)
    {
        if (*object && std::find(watch.objects.begin(), watch.objects.end(), *object) == watch.objects.end())
            return false;
    }
    return true;
}

// Lists value under the objects given in place of those it was listed under. Mostly they are the same (a
// field read, a call that wrote nothing into the value): the lists then stay as they are.
static void relist(Lifelines& all, void* value, Watch& watch, const void* const* objects, size_t count)
{
    if (listedUnder(watch, objects, count))
        return;
    unlist(all, value, watch);
    list(all, value, watch, objects, count);
}

void ScriptLifeline::cut(const void* object)
{
    Lifelines& all = lifelines();
    if (!all.byObject.empty())
    {
        const auto found = all.byObject.find(object);
        if (found != all.byObject.end())
        {
            ScriptLifeline* lifeline = found->second;
            all.byObject.erase(found);
            lifeline->_object = nullptr;
            lifeline->release();
        }
    }
    if (all.watchers.empty())
        return;
    const auto listed = all.watchers.find(object);
    if (listed == all.watchers.end())
        return;
    // Taken out first: what forget does cannot change the list being walked.
    const std::unordered_set<void*> values = std::move(listed->second);
    all.watchers.erase(listed);
    for (void* value : values)
    {
        const auto watched = all.watched.find(value);
        if (watched == all.watched.end())
            continue;
        std::vector<const void*>& objects = watched->second.objects;
        objects.erase(std::remove(objects.begin(), objects.end(), object), objects.end());
        watched->second.forget(value, object);
    }
}

void ScriptLifeline::watch(void* value, void (*forget)(void*, const void*), const void* const* objects,
                           size_t count)
{
    Lifelines& all = lifelines();
    Watch& watch = all.watched[value];
    watch.forget = forget;
    relist(all, value, watch, objects, count);
}

void ScriptLifeline::retarget(void* value, const void* const* objects, size_t count)
{
    Lifelines& all = lifelines();
    const auto found = all.watched.find(value);
    if (found == all.watched.end())
        return;
    relist(all, value, found->second, objects, count);
}

void ScriptLifeline::unwatch(void* value)
{
    Lifelines& all = lifelines();
    const auto found = all.watched.find(value);
    if (found == all.watched.end())
        return;
    unlist(all, value, found->second);
    all.watched.erase(found);
}

ScriptLifeline::Dying::Dying(const void* object) : _object(object)
{
    cut(object);
    lifelines().dying.push_back(object);
}

ScriptLifeline::Dying::~Dying()
{
    std::vector<const void*>& dying = lifelines().dying;
    if (!dying.empty() && dying.back() == _object)
        dying.pop_back();
}

}
