/*
 * Exercises ZenityFilePanel::show without a real dialog, by putting a script named zenity first on
 * the PATH. A test sets the script's output and exit status through answer(), calls show(), then
 * reads back through arguments() what the script recorded, so the order of these calls matters.
 * The environment belongs to the whole process, so the fixture puts PATH back and removes its own
 * variables after each test.
 */
#include "ZenityFilePanel.h"

#include "LogCapture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <vector>

using gameplay::platform::FilePanelRequest;
using gameplay::platform::ZenityFilePanel;
using gameplay::test::LogCapture;
using gameplay::test::TempDir;

namespace
{

// Stands in for zenity: records its arguments one per line, prints the
// answer given in the environment and exits with the given status.
const char* FAKE_ZENITY = "#!/bin/sh\n"
                          "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$FAKE_ZENITY_ARGS\"\n"
                          "printf '%s\\n' \"$FAKE_ZENITY_ANSWER\"\n"
                          "exit \"$FAKE_ZENITY_STATUS\"\n";

class ZenityFilePanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* path = std::getenv("PATH");
        // getenv gives null for an unset PATH, which a std::string can't be built from. The copy
        // is also needed because setenv below may invalidate the pointer.
        _savedPath = path ? path : "";
        const std::string script = temp.write("bin/zenity", FAKE_ZENITY);
        // The script is run as a program, so it needs its execute bit.
        chmod(script.c_str(), 0755);
        _argsFile = temp.path() + "args.txt";
        // The script's folder comes first, so it hides a zenity installed on the machine.
        setenv("PATH", (temp.path() + "bin:/usr/bin:/bin").c_str(), 1);
        setenv("FAKE_ZENITY_ARGS", _argsFile.c_str(), 1);
        answer("", 0);
    }

    void TearDown() override
    {
        setenv("PATH", _savedPath.c_str(), 1);
        unsetenv("FAKE_ZENITY_ARGS");
        unsetenv("FAKE_ZENITY_ANSWER");
        unsetenv("FAKE_ZENITY_STATUS");
    }

    void answer(const std::string& output, int status)
    {
        setenv("FAKE_ZENITY_ANSWER", output.c_str(), 1);
        setenv("FAKE_ZENITY_STATUS", std::to_string(status).c_str(), 1);
    }

    // The script truncates its file at each run, so this gives the latest run only. An argument
    // containing a newline would come back as several lines.
    std::vector<std::string> arguments() const
    {
        std::ifstream in(_argsFile);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    TempDir temp;

private:
    std::string _savedPath;
    std::string _argsFile;
};

}

TEST_F(ZenityFilePanelTest, OpenPassesEachSettingAsOneArgumentUntouchedByAShell)
{
    FilePanelRequest request;
    request.mode = FilePanelRequest::OPEN;
    // Quotes, the semicolon, $HOME, backticks and the star would each be changed or acted on by a
    // shell.
    request.title = "Pick a \"map\"; echo $HOME `id` *";
    request.allowedExtension = "png";
    request.directory = "/res/my textures";
    answer("/res/my textures/a b.png", 0);

    EXPECT_EQ("/res/my textures/a b.png", ZenityFilePanel::show(request));
    const std::vector<std::string> expected = {
        "--file-selection",
        "--title=Pick a \"map\"; echo $HOME `id` *",
        "--file-filter=*.png",
        "--filename=/res/my textures/",
    };
    EXPECT_EQ(expected, arguments());
}

TEST_F(ZenityFilePanelTest, SaveAddsTheAllowedExtensionWhenTheNameLacksIt)
{
    struct Row
    {
        std::string extension;
        std::string chosen;
        std::string result;
    } rows[] = {
        {"png", "/tmp/shot", "/tmp/shot.png"},
        {"png", "/tmp/shot.png", "/tmp/shot.png"},
        {"png", "/tmp/shot.jpg", "/tmp/shot.jpg.png"},
        {"", "/tmp/shot", "/tmp/shot"},
    };
    for (const Row& row : rows)
    {
        FilePanelRequest request;
        request.mode = FilePanelRequest::SAVE;
        request.allowedExtension = row.extension;
        answer(row.chosen, 0);
        EXPECT_EQ(row.result, ZenityFilePanel::show(request)) << row.chosen;
        EXPECT_EQ("--save", arguments().at(1));
    }
}

TEST_F(ZenityFilePanelTest, CancelGivesEmptyQuietlyAndFailureGivesEmptyWithAWarning)
{
    FilePanelRequest request;
    {
        // The block ends this capture before the second one starts.
        LogCapture log;
        answer("", 1);
        EXPECT_EQ("", ZenityFilePanel::show(request));
        EXPECT_TRUE(log.warnings().empty());
    }
    LogCapture log;
    // Status 1 counts as a cancel, while 5 is reported; the output is the same.
    answer("", 5);
    EXPECT_EQ("", ZenityFilePanel::show(request));
    EXPECT_EQ(std::vector<std::string>{"show -- zenity failed with exit status 5."}, log.warnings());
}

TEST_F(ZenityFilePanelTest, WithoutZenityOnThePathThereIsNoPanel)
{
    // PATH holds just an empty folder, so an installed zenity isn't found either.
    setenv("PATH", temp.mkdir("empty").c_str(), 1);
    LogCapture log;
    EXPECT_EQ("", ZenityFilePanel::show(FilePanelRequest()));
    EXPECT_EQ(std::vector<std::string>{"show -- No file panel can be shown: zenity is not on the PATH."},
              log.warnings());
}
