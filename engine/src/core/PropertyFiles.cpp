// The property files one load reads, each read once and kept until the load ends.
#include "core/PropertyFiles.h"

#include "core/Logger.h"
#include "core/Properties.h"

#include <vector>

namespace gameplay
{

PropertyFiles::PropertyFiles()
{
}

PropertyFiles::~PropertyFiles()
{
}

Properties* PropertyFiles::file(const std::string& path)
{
    const auto read = _files.find(path);
    if (read != _files.end())
        return read->second.get();
    if (path.empty())
    {
        GP_ERROR_AS("create", "Attempting to create a Properties object from an empty URL!");
        return nullptr;
    }
    Properties* root = Properties::readFile(path);
    if (root)
        _files.emplace(path, std::unique_ptr<Properties>(root));
    return root;
}

Properties* PropertyFiles::create(const std::string& url)
{
    std::string path;
    std::vector<std::string> namespacePath;
    splitPropertiesUrl(url, &path, &namespacePath);
    // The whole file would be the caller's, its variables included; a url without a file reads nothing.
    if (namespacePath.empty() || path.empty())
        return Properties::create(url.c_str());
    Properties* root = file(path);
    if (!root)
        return nullptr;
    const Properties* selected = getPropertiesFromNamespacePath(root, namespacePath);
    if (!selected)
    {
        GP_WARN_AS("create", "Failed to load properties from url '%s'.", url.c_str());
        return nullptr;
    }
    return Properties::detachedCopy(*selected, path);
}

}
