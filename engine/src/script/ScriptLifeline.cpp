#include "script/ScriptLifeline.h"

#include <unordered_map>

namespace gameplay
{

namespace
{

// Made on first use and never freed: an owner may cut a lifeline while the
// process ends (a pad deleted after static destruction has begun).
struct Lifelines
{
    // The lifelines of the objects scripts have held, by the object's address; each holds its lifeline once.
    std::unordered_map<const void*, ScriptLifeline*> byObject;
    std::unordered_map<void*, void (*)(void*, const void*)> watched;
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
    ScriptLifeline*& lifeline = lifelines().byObject[object];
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
    for (const auto& value : all.watched)
        value.second(value.first, object);
}

void ScriptLifeline::watch(void* value, void (*forget)(void*, const void*))
{
    lifelines().watched[value] = forget;
}

void ScriptLifeline::unwatch(void* value)
{
    lifelines().watched.erase(value);
}

}
