#ifndef GAMEPLAY_TEST_BUNDLEBYTES_H_
#define GAMEPLAY_TEST_BUNDLEBYTES_H_

#include "core/MemoryStream.h"
#include "scene/Bundle.h"

#include "BundleWriter.h"

#include <string>
#include <utility>
#include <vector>

namespace gameplay
{
namespace test
{

/** A bundle read from bytes in memory, under name; null when its header or table is refused. */
inline Bundle* fromBytes(const std::string& bytes, const char* name = "b.gpb")
{
    return Bundle::create(MemoryStream::create(bytes.data(), bytes.size()), name);
}

/** A plain node record with an identity transform and these children. */
inline BundleWriter::Node node(const std::string& id, std::vector<BundleWriter::Node> children = {})
{
    BundleWriter::Node n;
    n.id = id;
    n.children = std::move(children);
    return n;
}

}
}

#endif
