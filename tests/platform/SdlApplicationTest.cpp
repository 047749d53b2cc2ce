// SDL's start on a display that is configured but never answers: no X server is needed.
#include "SdlApplication.h"

#include "LogCapture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

using gameplay::platform::Backoff;
using gameplay::platform::SdlApplication;
using gameplay::test::LogCapture;
using std::chrono::milliseconds;

namespace
{

/** Sets an environment variable (null unsets it) and puts the old value back when it goes. */
class ScopedVariable
{
public:
    ScopedVariable(const char* name, const char* value) : _name(name)
    {
        const char* old = std::getenv(name);
        _had = old != nullptr;
        _old = old ? old : "";
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

    ~ScopedVariable()
    {
        if (_had)
            setenv(_name.c_str(), _old.c_str(), 1);
        else
            unsetenv(_name.c_str());
    }

private:
    std::string _name;
    std::string _old;
    bool _had;
};

/** A display number no local X server listens on. */
std::string silentDisplay()
{
    struct stat info;
    int number = 4093;
    while (stat(("/tmp/.X11-unix/X" + std::to_string(number)).c_str(), &info) == 0)
        ++number;
    return ":" + std::to_string(number);
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

}

// Any other driver would give an application that shows nothing anywhere.
TEST(SdlApplication, ADisplayThatNeverAnswersFailsAfterTheRetriesInsteadOfFallingBack)
{
    const std::string display = silentDisplay();
    ScopedVariable displayVariable("DISPLAY", display.c_str());
    ScopedVariable driverVariable("SDL_VIDEODRIVER", nullptr);
    std::chrono::steady_clock::time_point now{};
    int pauses = 0;
    const Backoff connecting(
        milliseconds(300), milliseconds(100), milliseconds(100), [&] { return now; },
        [&](milliseconds pause) {
            ++pauses;
            now += pause;
        });

    LogCapture log;
    std::unique_ptr<SdlApplication> app = SdlApplication::create(connecting);
    EXPECT_FALSE(app) << "started on " << (SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "nothing");
    EXPECT_EQ(3, pauses);
    const std::vector<std::string> warnings = log.warnings();
    const std::vector<std::string> errors = log.errors();
    ASSERT_EQ(1u, warnings.size()) << log.text();
    ASSERT_EQ(1u, errors.size()) << log.text();
    EXPECT_TRUE(startsWith(warnings[0], "create -- Waiting up to 0.3 s for the X display '" + display + "': "))
        << warnings[0];
    EXPECT_TRUE(startsWith(errors[0], "create -- No connection to the X display '" + display + "' in 0.3 s: "))
        << errors[0];
    EXPECT_EQ(nullptr, SDL_GetHint(SDL_HINT_VIDEODRIVER)) << "the driver was forced for the start only";

    // The failed start leaves nothing behind: the next may try again.
    ScopedVariable dummy("SDL_VIDEODRIVER", "dummy");
    EXPECT_TRUE(SdlApplication::create(connecting));
}

TEST(SdlApplication, ADriverAskedForIsUsedEvenWithADisplay)
{
    const std::string display = silentDisplay();
    ScopedVariable displayVariable("DISPLAY", display.c_str());
    ScopedVariable driverVariable("SDL_VIDEODRIVER", "dummy");
    LogCapture log;
    std::unique_ptr<SdlApplication> app = SdlApplication::create();
    ASSERT_TRUE(app) << log.text();
    EXPECT_STREQ("dummy", SDL_GetCurrentVideoDriver());
    EXPECT_EQ("", log.text());
}
