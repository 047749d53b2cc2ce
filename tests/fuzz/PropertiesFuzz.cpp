// Feeds arbitrary bytes to the property reader and reads back everything it built.
#include "FuzzLog.h"
#include "core/MemoryStream.h"
#include "core/Properties.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace
{

// Recurses depth first and folds the first byte of each string it meets into a sum, so every value
// is really read; the sum itself means nothing.
size_t walk(gameplay::Properties* properties)
{
    size_t total = 0;
    properties->rewind();
    while (const char* name = properties->getNextProperty())
    {
        const char* value = properties->getString();
        const char* byName = properties->getString(name);
        // A null value counts as 0 here instead of being dereferenced.
        total += (value ? value[0] : 0) + (byName ? byName[0] : 0) + properties->exists(name);
    }
    total += properties->getNamespace("", false, true) != nullptr;
    while (gameplay::Properties* child = properties->getNextNamespace())
        total += walk(child) + child->getNamespace()[0] + child->getId()[0];
    return total;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The comma expression runs once, on the first input, and later calls skip it.
    static bool quiet = (gameplay::fuzz::silenceLog(), true);
    (void)quiet;

    std::unique_ptr<gameplay::MemoryStream> stream(gameplay::MemoryStream::create(data, size));
    std::unique_ptr<gameplay::Properties> properties(gameplay::Properties::createFromStream(stream.get()));
    if (!properties)
        __builtin_trap();
    // The volatile store keeps the compiler from dropping the reads.
    volatile size_t sink = walk(properties.get());
    (void)sink;

    // The two sums are not compared, so a bad copy shows only as a crash or sanitizer report.
    gameplay::Properties copy(*properties);
    sink = walk(&copy);
    return 0;
}
