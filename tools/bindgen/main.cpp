// bindgen: writes the engine's script bindings from its headers.
//
//   bindgen HEADER SOURCE_ROOT LIST ANNOTATIONS OUTPUT_DIR [-- CLANG_ARGS...]
//
// HEADER (engine/src/gameplay.h) is parsed once with CLANG_ARGS; headers are
// named relative to SOURCE_ROOT. LIST names the classes, enumerations and
// functions to bind, ANNOTATIONS what the headers cannot say (BindingList.h).
// Files in OUTPUT_DIR are rewritten only when they change; generated files
// that are no longer made are removed. What is not bound is reported on
// standard output, one line each.
#include "BindingList.h"
#include "BindingWriter.h"
#include "HeaderReader.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{

bool readFile(const std::string& path, std::string& text)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream contents;
    contents << file.rdbuf();
    text = contents.str();
    return true;
}

}

int main(int argc, char** argv)
{
    if (argc < 6)
    {
        fprintf(stderr, "usage: bindgen HEADER SOURCE_ROOT LIST ANNOTATIONS OUTPUT_DIR [-- CLANG_ARGS...]\n");
        return 2;
    }
    std::vector<std::string> clangArgs;
    for (int i = 6; i < argc; ++i)
    {
        if (i == 6 && std::string(argv[i]) == "--")
            continue;
        clangArgs.push_back(argv[i]);
    }

    std::string listText, annotationText, error;
    if (!readFile(argv[3], listText) || !readFile(argv[4], annotationText))
    {
        fprintf(stderr, "bindgen: cannot read '%s' or '%s'\n", argv[3], argv[4]);
        return 1;
    }
    bindgen::BindingList list;
    bindgen::HeaderModel model;
    bindgen::Bindings bindings;
    if (!bindgen::readBindingList(listText, annotationText, list, error) ||
        !bindgen::readHeaders(argv[1], argv[2], clangArgs, model, error) ||
        !bindgen::writeBindings(model, list, bindings, error))
    {
        fprintf(stderr, "bindgen: %s\n", error.c_str());
        return 1;
    }

    namespace fs = std::filesystem;
    const fs::path output(argv[5]);
    std::error_code code;
    fs::create_directories(output, code);
    for (const auto& file : bindings.files)
    {
        const fs::path path = output / file.first;
        std::string existing;
        if (readFile(path.string(), existing) && existing == file.second)
            continue;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << file.second;
        if (!out)
        {
            fprintf(stderr, "bindgen: cannot write '%s'\n", path.string().c_str());
            return 1;
        }
    }
    for (const auto& entry : fs::directory_iterator(output, code))
    {
        const std::string name = entry.path().filename().string();
        if (name.rfind("lua_", 0) == 0 && !bindings.files.count(name))
            fs::remove(entry.path(), code);
    }
    for (const std::string& line : bindings.report)
        printf("%s\n", line.c_str());
    return 0;
}
