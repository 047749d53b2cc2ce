#ifndef RACER_TEST_GAMEFOLDER_H_
#define RACER_TEST_GAMEFOLDER_H_

#include <filesystem>
#include <string>

/**
 * A resource folder for the game at root: links to everything in the
 * game's res/ folder (gameRoot + "res") but its first level, whose folder
 * res/L1 the caller fills; the caller writes or links game.config too.
 * Returns root's res/L1.
 */
inline std::filesystem::path gameFolderWithoutFirstLevel(const std::filesystem::path& root,
                                                         const std::string& gameRoot)
{
    namespace fs = std::filesystem;
    fs::create_directories(root / "res");
    for (const fs::directory_entry& entry : fs::directory_iterator(gameRoot + "res"))
    {
        if (entry.path().filename() != "L1")
            fs::create_symlink(entry.path(), root / "res" / entry.path().filename());
    }
    return root / "res" / "L1";
}

#endif
