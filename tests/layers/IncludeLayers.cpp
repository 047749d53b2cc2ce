// Checks the include lines between the subsystem folders of a source tree
// against the layer order a page states, so that the page and the code cannot
// drift apart:
//
//     include_layers <source folder> <page>
//
// The page's "## Layers" section lists the folders bottom first, one a line
// ("1. `core`: ..."), and a table whose rows ("| `core` | `app` | why |")
// allow one folder to include one above it. A folder may include any folder
// below it. The check fails on an include of a folder above that no row
// allows, on a row that no include needs (or that allows an include of a
// folder below, which needs none), and on a folder the order does not list.
// Files directly in the source folder (gameplay.h) belong to no layer.
//
// An include is read for the file it names, found as the compiler finds it
// with the source folder as an include root, so "../ui/Form.h" and
// <ui/Form.h> count as includes of `ui`; each is a problem of its own too
// (include lines name the folder: "ui/Form.h"), and so is an include of a file
// directly in the source folder from a folder (gameplay.h includes them all).

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace
{

struct Page
{
    std::vector<std::string> order;
    std::set<std::pair<std::string, std::string>> allowed;
};

// The order and the allowed pairs of the page's "## Layers" section; false when the page cannot be read.
bool readPage(const std::string& path, Page* page)
{
    std::ifstream in(path);
    if (!in)
    {
        std::printf("include_layers -- cannot read the page '%s'.\n", path.c_str());
        return false;
    }
    const std::regex layer(R"(^\d+\. `([a-z]+)`)");
    const std::regex row(R"(^\| `([a-z]+)` \| `([a-z]+)` \|)");
    bool inside = false;
    std::string line;
    while (std::getline(in, line))
    {
        if (line.rfind("## ", 0) == 0)
        {
            inside = line == "## Layers";
            continue;
        }
        if (!inside)
            continue;
        std::smatch match;
        if (std::regex_search(line, match, layer))
            page->order.push_back(match[1]);
        else if (std::regex_search(line, match, row))
            page->allowed.insert({match[1], match[2]});
    }
    if (page->order.empty())
    {
        std::printf("include_layers -- the page '%s' has no \"## Layers\" section listing the folders "
                    "(\"1. `core`: ...\").\n",
                    path.c_str());
        return false;
    }
    return true;
}

struct Include
{
    std::string file;
    int line;
    std::string from;
    std::string to;
};

// What an include line names, resolved as the compiler does with the source folder as an include
// root: "name" beside the including file first, then under the root; <name> under the root. Empty
// when it names no file of the tree (a system or platform header).
std::string resolve(const fs::path& root, const fs::path& file, bool quoted, const std::string& name)
{
    std::error_code error;
    std::vector<fs::path> candidates;
    if (quoted)
        candidates.push_back(file.parent_path() / name);
    candidates.push_back(root / name);
    for (const fs::path& candidate : candidates)
    {
        if (!fs::is_regular_file(candidate, error))
            continue;
        const fs::path relative = fs::relative(candidate, root, error).lexically_normal();
        if (!error && !relative.empty() && *relative.begin() != "..")
            return relative.generic_string();
    }
    return "";
}

// Every include line of the tree's files that names a file of one of the tree's folders, however it
// is spelled ("ui/Form.h", <ui/Form.h>, "../ui/Form.h"); one spelled otherwise than "<folder>/...",
// and one of a file directly in the tree (gameplay.h, which includes every folder), is a problem.
std::vector<Include> readIncludes(const fs::path& root, const std::set<std::string>& folders, int* problems)
{
    const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Include> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
    {
        const fs::path& path = entry.path();
        if (!entry.is_regular_file() || (path.extension() != ".h" && path.extension() != ".cpp"))
            continue;
        const fs::path relative = fs::relative(path, root);
        if (std::distance(relative.begin(), relative.end()) < 2)
            continue;
        const std::string from = relative.begin()->string();
        std::ifstream in(path);
        std::string text;
        int number = 0;
        while (std::getline(in, text))
        {
            ++number;
            std::smatch match;
            if (!std::regex_search(text, match, include))
                continue;
            const bool quoted = match[1] == "\"";
            const std::string name = match[2];
            std::string target = resolve(root, path, quoted, name);
            if (target.empty() && quoted && folders.count(name.substr(0, name.find('/'))))
                target = name;
            if (target.empty())
                continue;
            const std::string spelled = (quoted ? "\"" : "<") + name + (quoted ? "\"" : ">");
            const size_t slash = target.find('/');
            if (slash == std::string::npos)
            {
                std::printf("%s:%d includes %s, which lies in no folder and so in no layer: include the headers "
                            "the file needs by their folders.\n",
                            relative.generic_string().c_str(), number, spelled.c_str());
                ++*problems;
                continue;
            }
            if (!quoted || name != target)
            {
                std::printf("%s:%d includes %s: name it \"%s\", by its folder.\n", relative.generic_string().c_str(),
                            number, spelled.c_str(), target.c_str());
                ++*problems;
            }
            const std::string to = target.substr(0, slash);
            if (folders.count(to) && to != from)
                found.push_back({relative.generic_string(), number, from, to});
        }
    }
    std::sort(found.begin(), found.end(),
              [](const Include& a, const Include& b) { return std::tie(a.file, a.line) < std::tie(b.file, b.line); });
    return found;
}

}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::printf("usage: include_layers <source folder> <page>\n");
        return 2;
    }
    const fs::path root = argv[1];
    const std::string pagePath = argv[2];
    Page page;
    if (!readPage(pagePath, &page))
        return 1;
    std::error_code error;
    if (!fs::is_directory(root, error))
    {
        std::printf("include_layers -- '%s' is not a folder.\n", argv[1]);
        return 1;
    }

    int problems = 0;
    std::map<std::string, size_t> rank;
    for (size_t i = 0; i < page.order.size(); ++i)
    {
        if (!rank.insert({page.order[i], i}).second)
        {
            std::printf("'%s' stands twice in the layer order of %s.\n", page.order[i].c_str(), pagePath.c_str());
            ++problems;
        }
    }
    std::set<std::string> folders;
    for (const fs::directory_entry& entry : fs::directory_iterator(root))
    {
        if (!entry.is_directory())
            continue;
        const std::string name = entry.path().filename().string();
        folders.insert(name);
        if (!rank.count(name))
        {
            std::printf("The folder '%s' is not in the layer order of %s.\n", name.c_str(), pagePath.c_str());
            ++problems;
        }
    }
    for (const std::string& name : page.order)
    {
        if (!folders.count(name))
        {
            std::printf("The layer order of %s names '%s', which is no folder of %s.\n", pagePath.c_str(),
                        name.c_str(), argv[1]);
            ++problems;
        }
    }

    const std::vector<Include> includes = readIncludes(root, folders, &problems);
    std::map<std::pair<std::string, std::string>, int> upward;
    for (const Include& include : includes)
    {
        if (!rank.count(include.from) || !rank.count(include.to) || rank[include.to] < rank[include.from])
            continue;
        const std::pair<std::string, std::string> pair(include.from, include.to);
        ++upward[pair];
        if (!page.allowed.count(pair))
        {
            std::printf("%s:%d includes '%s/...': '%s' is above '%s' and %s allows no include of it there.\n",
                        include.file.c_str(), include.line, include.to.c_str(), include.to.c_str(),
                        include.from.c_str(), pagePath.c_str());
            ++problems;
        }
    }
    for (const auto& pair : page.allowed)
    {
        if (rank.count(pair.first) && rank.count(pair.second) && rank[pair.second] < rank[pair.first])
        {
            std::printf("%s allows '%s' to include '%s', which is below it and needs no exception.\n",
                        pagePath.c_str(), pair.first.c_str(), pair.second.c_str());
            ++problems;
        }
        else if (!upward.count(pair))
        {
            std::printf("%s allows '%s' to include '%s', but no file of '%s' does: drop the row.\n",
                        pagePath.c_str(), pair.first.c_str(), pair.second.c_str(), pair.first.c_str());
            ++problems;
        }
    }

    if (problems > 0)
    {
        std::printf("include_layers: %d problem%s.\n", problems, problems == 1 ? "" : "s");
        return 1;
    }
    size_t up = 0;
    for (const auto& entry : upward)
        up += static_cast<size_t>(entry.second);
    std::printf("include_layers: %zu include lines between the folders; %zu of them go up, through the %zu "
                "pairs the page allows.\n",
                includes.size(), up, page.allowed.size());
    return 0;
}
