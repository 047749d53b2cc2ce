#ifndef GAMEPLAY_TEST_PROPERTIESTEXT_H_
#define GAMEPLAY_TEST_PROPERTIESTEXT_H_

#include "core/MemoryStream.h"
#include "core/Properties.h"

#include <memory>
#include <string>

namespace gameplay
{
namespace test
{

/** Reads property-file text from memory, as a file's root namespace (no file, no directory). */
inline std::unique_ptr<Properties> parseProperties(const std::string& text)
{
    std::unique_ptr<MemoryStream> stream(MemoryStream::create(text.data(), text.size()));
    return std::unique_ptr<Properties>(Properties::createFromStream(stream.get()));
}

}
}

#endif
