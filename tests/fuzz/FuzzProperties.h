#ifndef GAMEPLAY_FUZZ_FUZZPROPERTIES_H_
#define GAMEPLAY_FUZZ_FUZZPROPERTIES_H_

// Property text from a fuzzer's bytes, and the parts of it a target feeds on.
#include "core/MemoryStream.h"
#include "core/Properties.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace gameplay
{
namespace fuzz
{

/** The bytes read as a property file. The reader never fails on text, so a null result traps. */
inline std::unique_ptr<Properties> readProperties(const uint8_t* data, size_t size)
{
    std::unique_ptr<MemoryStream> stream(MemoryStream::create(data, size));
    std::unique_ptr<Properties> root(Properties::createFromStream(stream.get()));
    if (!root)
        __builtin_trap();
    return root;
}

/** The root itself (a nameless namespace) and its first three top-level namespaces. */
inline std::vector<Properties*> candidateNamespaces(Properties* root)
{
    std::vector<Properties*> candidates{root};
    root->rewind();
    while (Properties* child = root->getNextNamespace())
    {
        if (candidates.size() < 4)
            candidates.push_back(child);
    }
    return candidates;
}

/**
 * Calls visit(properties, name) for every property of the tree, namespace by
 * namespace from the root down, with the namespace's cursor on it, so visit
 * may read or replace its value.
 */
template <class Visit>
void visitProperties(Properties* properties, Visit visit, int depth = 0)
{
    if (depth > Properties::MAX_NESTING_DEPTH)
        return;
    properties->rewind();
    while (const char* name = properties->getNextProperty())
        visit(properties, name);
    while (Properties* child = properties->getNextNamespace())
        visitProperties(child, visit, depth + 1);
}

}
}

#endif
