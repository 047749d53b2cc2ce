#ifndef GAMEPLAY_TEST_ENGINETHEMEFIXTURE_H_
#define GAMEPLAY_TEST_ENGINETHEMEFIXTURE_H_

#include "ui/Theme.h"

#include "DrawingFixture.h"
#include "LogCapture.h"

#include <string>

namespace gameplay
{
namespace test
{

/**
 * A running game over a GL context of the given size with the engine's own
 * theme loaded from the build's resources; loadLog holds what loading it
 * logged. The theme is released after the test.
 */
class EngineThemeFixture : public DrawingFixture
{
protected:
    static constexpr const char* THEME_PATH = "res/ui/default.theme";

    EngineThemeFixture(unsigned int width, unsigned int height) : DrawingFixture(width, height) {}

    void SetUp() override
    {
        DrawingFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        LogCapture log;
        theme = Theme::create(THEME_PATH);
        loadLog = log.text();
        ASSERT_NE(theme, nullptr) << loadLog;
    }

    void TearDown() override
    {
        if (theme)
            theme->release();
    }

    Theme* theme = nullptr;
    std::string loadLog;
};

}
}

#endif
