#ifndef GAMEPLAY_TEST_UIGAMEFIXTURE_H_
#define GAMEPLAY_TEST_UIGAMEFIXTURE_H_

#include "ui/ControlFactory.h"
#include "ui/Form.h"
#include "ui/Theme.h"

#include "LogCapture.h"
#include "TestGame.h"

#include <gtest/gtest.h>

namespace gameplay
{
namespace test
{

/**
 * A running game for control tests without GL: the default theme is made
 * quietly before the test, and the focus and the control factory are
 * cleared after it, so no test leaves them to the next.
 */
class UiGameFixture : public GameFixture
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(run(), 0);
        // Without GL the built-in default theme complains once when it is first made.
        LogCapture log;
        Theme::getDefault();
    }

    void TearDown() override
    {
        Form::clearFocus();
        ControlFactory::finalize();
    }
};

}
}

#endif
