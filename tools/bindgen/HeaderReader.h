#ifndef BINDGEN_HEADERREADER_H_
#define BINDGEN_HEADERREADER_H_

#include "ScriptModel.h"

#include <string>
#include <vector>

namespace bindgen
{

/**
 * Parses one header (the engine's gameplay.h) with libclang and records
 * every class, enumeration and free function declared in namespace
 * gameplay. Headers are named relative to sourceRoot (the folder the
 * engine's includes start from). Returns false with error set when the
 * header does not parse cleanly.
 */
bool readHeaders(const std::string& header, const std::string& sourceRoot, const std::vector<std::string>& clangArgs,
                 HeaderModel& model, std::string& error);

}

#endif
