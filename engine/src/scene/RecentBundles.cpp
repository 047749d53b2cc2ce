#include "scene/RecentBundles.h"

#include "scene/Bundle.h"

namespace gameplay
{

RecentBundles::RecentBundles(size_t kept) : _kept(kept > 0 ? kept : 1)
{
}

RecentBundles::~RecentBundles()
{
    for (Entry& entry : _recent)
        entry.second->release();
    for (auto& pinned : _pinned)
        pinned.second->release();
}

Bundle* RecentBundles::open(const std::string& path, bool pinned)
{
    const auto held = _pinned.find(path);
    if (held != _pinned.end())
        return held->second;

    const auto recent = _byPath.find(path);
    if (recent != _byPath.end())
    {
        Bundle* bundle = recent->second->second;
        if (pinned)
        {
            _pinned.emplace(path, bundle);
            _recent.erase(recent->second);
            _byPath.erase(recent);
        }
        else
        {
            _recent.splice(_recent.begin(), _recent, recent->second);
        }
        return bundle;
    }

    Bundle* bundle = Bundle::create(path.c_str());
    if (!bundle)
        return nullptr;
    if (pinned)
    {
        _pinned.emplace(path, bundle);
        return bundle;
    }
    if (_recent.size() == _kept)
    {
        _byPath.erase(_recent.back().first);
        _recent.back().second->release();
        _recent.pop_back();
    }
    _recent.emplace_front(path, bundle);
    _byPath.emplace(path, _recent.begin());
    return bundle;
}

}
