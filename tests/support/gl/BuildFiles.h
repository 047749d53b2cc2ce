#ifndef GAMEPLAY_TEST_BUILDFILES_H_
#define GAMEPLAY_TEST_BUILDFILES_H_

#include "core/FileSystem.h"
#include "core/Stream.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

namespace gameplay
{
namespace test
{

/** Copies a file of the build's resource folder into folder, at the same relative path. */
inline void copyBuildFile(const TempDir& folder, const std::string& path)
{
    const std::string from = std::string(GAMEPLAY_TEST_RESOURCE_DIR) + path;
    std::unique_ptr<Stream> in(FileSystem::open(from.c_str()));
    ASSERT_TRUE(in) << from;
    std::string bytes(in->length(), '\0');
    in->read(&bytes[0], 1, bytes.size());
    folder.write(path, bytes);
}

/** Copies the engine's shaders of these names into folder's res/shaders/, for a folder made the resource path. */
inline void copyEngineShaders(const TempDir& folder, std::initializer_list<const char*> names)
{
    for (const char* shader : names)
        copyBuildFile(folder, std::string("res/shaders/") + shader);
}

/**
 * Copies what a form on the engine's theme reads (the theme, its atlas, the
 * font, the sprite and font shaders) into folder at the same paths, for a
 * folder made the resource path: a form there names "res/ui/default.theme".
 */
inline void copyEngineTheme(const TempDir& folder)
{
    for (const char* path : {"res/ui/default.theme", "res/ui/default.png", "res/Font.gpb"})
        copyBuildFile(folder, path);
    copyEngineShaders(folder, {"sprite.vert", "sprite.frag", "font.vert", "font.frag"});
}

}
}

#endif
