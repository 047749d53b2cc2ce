#include "scene/SceneLoader.h"

#include <gtest/gtest.h>

using gameplay::SceneLoader;

namespace
{

TEST(SceneLoaderTest, SplitUrl)
{
    struct Case
    {
        const char* url;
        const char* file;
        const char* id;
    } cases[] = {
        {"scripts/a.lua#onMove", "scripts/a.lua", "onMove"},
        {"res/s.scene#node#child", "res/s.scene#node", "child"}, // the last '#' splits
        {"onMove", "", "onMove"},                                 // no '.': all id
        {"file#id", "", "file#id"},                               // no '.', so the '#' does not split
        {"a.onMove", "a.onMove", ""},                             // '.' without '#': all file
        {"a.lua#", "a.lua", ""},
        {".#x", ".", "x"},
        {"#x.y", "", "x.y"},
    };
    for (const Case& c : cases)
    {
        std::string file = "old";
        std::string id = "old";
        SceneLoader::splitUrl(c.url, &file, &id);
        EXPECT_EQ(c.file, file) << c.url;
        EXPECT_EQ(c.id, id) << c.url;
    }
}

TEST(SceneLoaderTest, EmptyUrlLeavesBothPartsAlone)
{
    std::string file = "f";
    std::string id = "i";
    SceneLoader::splitUrl("", &file, &id);
    EXPECT_EQ("f", file);
    EXPECT_EQ("i", id);
}

}
