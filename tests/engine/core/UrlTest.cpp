/*
 * Checks how a url is divided into a file part and an id part, which are written through two
 * pointers. Any url in the table sets both parts, even when one comes out empty, while an empty
 * url writes neither.
 */
#include "core/Url.h"

#include <gtest/gtest.h>

#include <string>

using gameplay::splitUrl;

namespace
{

TEST(UrlTest, SplitUrl)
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
        // Both start with text, so a part expected to be empty proves that splitUrl cleared it.
        std::string file = "old";
        std::string id = "old";
        splitUrl(c.url, &file, &id);
        EXPECT_EQ(c.file, file) << c.url;
        EXPECT_EQ(c.id, id) << c.url;
    }
}

TEST(UrlTest, EmptyUrlLeavesBothPartsAlone)
{
    std::string file = "f";
    std::string id = "i";
    splitUrl("", &file, &id);
    EXPECT_EQ("f", file);
    EXPECT_EQ("i", id);
}

}
