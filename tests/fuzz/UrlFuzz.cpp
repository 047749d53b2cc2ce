// Property urls with namespace paths ("file#a/b"): the first line of the
// input is the url, the rest is the file "a.props" it may name. The url goes
// through Properties::create (splitting, reading the file, walking the path,
// detaching the namespace) and splitUrl, which scene files and script
// callbacks split their urls with; what comes back is read through and copied.
//
// Input with ".." or a url starting with '/' is passed over, so every url
// stays inside the target's folder.
#include "FuzzLog.h"
#include "TempDir.h"

#include "core/FileSystem.h"
#include "core/Properties.h"
#include "core/Url.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace gameplay;

namespace
{

size_t walk(Properties* properties)
{
    size_t total = 0;
    properties->rewind();
    while (const char* name = properties->getNextProperty())
    {
        const char* value = properties->getString();
        total += name[0] + (value ? value[0] : 0);
    }
    while (Properties* child = properties->getNextNamespace())
        total += walk(child) + child->getNamespace()[0] + child->getId()[0];
    return total;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = (fuzz::silenceLog(), true);
    (void)quiet;
    static test::TempDir dir;
    static bool inFolder = (FileSystem::setResourcePath(dir.path().c_str()), true);
    (void)inFolder;

    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t newline = input.find('\n');
    const std::string url = input.substr(0, newline);
    if (url.empty() || url[0] == '/' || input.find("..") != std::string::npos ||
        url.find('\0') != std::string::npos)
        return 0;
    dir.write("a.props", newline == std::string::npos ? std::string() : input.substr(newline + 1));

    std::string file;
    std::vector<std::string> path;
    splitPropertiesUrl(url, &file, &path);
    std::string sceneFile;
    std::string id;
    splitUrl(url, &sceneFile, &id);

    std::unique_ptr<Properties> properties(Properties::create(url.c_str()));
    if (properties)
    {
        volatile size_t sink = walk(properties.get()) + path.size() + id.size();
        Properties copy(*properties);
        std::string resolved;
        sink = walk(&copy) + properties->getPath("path", &resolved);
        (void)sink;
    }
    return 0;
}
