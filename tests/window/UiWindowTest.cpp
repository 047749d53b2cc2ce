// The UI demo in a window: a scripted user clicks, drags, types, tabs and
// scrolls through the demo form, then clicks beside it. What the controls
// report, what reaches the game and what the screenshots show must follow.
#include "GameProcess.h"
#include "ScreenPicture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace picture;

namespace
{

// The theme's accent: check marks, slider markers, selected radio buttons and focus borders.
const Rgb ACCENT{0x2f, 0x6f, 0xed};
// The theme's text colour.
const Rgb INK{0x1f, 0x29, 0x33};

// Window pixels of the demo form's controls: demo.form's positions plus the
// form's content origin at 14, 14.
const Box BUTTON{14, 46, 134, 82};
const Box CHECK_MARK{150, 50, 180, 78};
const Box SLIDER_START{16, 154, 40, 178};
// Inside the text box's frame.
const Box TEXT{20, 194, 188, 222};
const Box OK{202, 190, 274, 226};
const Box LIST{14, 234, 274, 384};
const Box PICTURE{294, 14, 374, 94};
const Box STICK{290, 154, 386, 250};
// The free right part of the window.
const Box BESIDE{400, 0, 640, 480};

// The marker's box for the slider's value after the drag: 186 of 232 usable pixels.
const Box SLIDER_END{200, 154, 228, 178};
// The list's last row, a checked box, once the list is scrolled to its end.
const Box LAST_ROW_MARK{24, 334, 60, 374};

// Frames of the script and of the screenshots (20 ms each).
const char* const SCRIPT =
    "10 mousedown 74 64\n"    // the button
    "11 mouseup 74 64\n"
    "14 mousedown 212 64\n"   // the check box
    "15 mouseup 212 64\n"
    "18 mousedown 40 166\n"   // the slider, dragged to the right
    "19 drag 120 166\n"
    "20 drag 200 166\n"
    "21 mouseup 200 166\n"
    "24 mousedown 100 208\n"  // into the text box, then "hi"
    "25 mouseup 100 208\n"
    "27 keydown 4\n"
    "28 keydown 34\n"
    "30 keydown 48\n"         // TAB
    "31 mousemove 238 208\n"  // onto the focused button: a hovered focus control shows its focus look
    "35 wheel 140 300 -1\n"   // towards the user over the list: down to its end
    "52 mousedown 520 300\n"  // beside the form
    "53 mouseup 520 300\n";
const unsigned int BEFORE = 8;
const unsigned int TABBED = 32;
const unsigned int SCROLLED = 50;
const unsigned int AFTER = 55;
const unsigned int LAST_FRAME = 56;

class UiWindow : public ::testing::Test
{
protected:
    ImagePtr shot(unsigned int frame) const
    {
        return loadImage(files.path() + "screenshot-" + std::to_string(frame) + ".png");
    }

    std::string log() const
    {
        std::ifstream in(files.path() + "log.txt");
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    gameplay::test::TempDir files;
};

// Pixels darker than mid-grey in every channel: the theme's text, antialiased, on a light ground.
int countDark(const gameplay::Image& image, const Box& box)
{
    // Images keep the bottom row first.
    const unsigned int bpp = image.getFormat() == gameplay::Image::RGBA ? 4 : 3;
    int count = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
        {
            const unsigned int row = image.getHeight() - 1 - static_cast<unsigned int>(y);
            const unsigned char* p = image.getPixels() + (row * image.getWidth() + static_cast<unsigned int>(x)) * bpp;
            count += p[0] < 128 && p[1] < 128 && p[2] < 128 ? 1 : 0;
        }
    return count;
}

// The lines after the one that says the form is loaded: before it, the game has all the input.
std::vector<std::string> afterTheForm(const std::vector<std::string>& lines)
{
    const auto form = std::find(lines.begin(), lines.end(), "form demo");
    return form == lines.end() ? std::vector<std::string>() : std::vector<std::string>(form + 1, lines.end());
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

std::vector<std::string> startingWith(const std::vector<std::string>& lines, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& line : lines)
    {
        if (line.compare(0, prefix.size(), prefix) == 0)
            found.push_back(line);
    }
    return found;
}

}

TEST_F(UiWindow, ScriptedInputReachesTheControlsAndOnlyWhatTheyLeaveReachesTheGame)
{
    // The window opens centred on the screen, under the X server's pointer: a motion event of the
    // real pointer arriving during the scripted drag would move the slider too. Into a corner with it.
    ASSERT_EQ(std::system("xdotool mousemove 0 0"), 0);
    const std::string script = files.write("input.txt", SCRIPT);
    window::GameProcess game(UI_DEMO,
                             {"GAMEPLAY_RESOURCE_PATH=" UI_DEMO_RESOURCES, "GAMEPLAY_FIXED_FRAME_MS=20",
                              "GAMEPLAY_INPUT_SCRIPT=" + script, "GAMEPLAY_SCREENSHOT_DIR=" + files.path(),
                              "GAMEPLAY_SCREENSHOT_FRAMES=" + std::to_string(BEFORE) + "," + std::to_string(TABBED) +
                                  "," + std::to_string(SCROLLED) + "," + std::to_string(AFTER),
                              "GAMEPLAY_EXIT_AFTER_FRAMES=" + std::to_string(LAST_FRAME)},
                             files.path() + "log.txt");
    ASSERT_TRUE(game.started());
    ASSERT_EQ(game.waitExit(120), 0) << log();
    ASSERT_EQ(startingWith(game.lines(), "form "), std::vector<std::string>{"form demo"})
        << joined(game.lines()) << log();

    // A press gives the focus after PRESS; a check box changes its value before its CLICK is heard;
    // TAB moves the focus from the text box to the button after it; a press beside the form clears it.
    EXPECT_EQ(startingWith(game.lines(), "control "), (std::vector<std::string>{
                                                          "control button PRESS",
                                                          "control button FOCUS_GAINED",
                                                          "control button RELEASE",
                                                          "control button CLICK",
                                                          "control check PRESS",
                                                          "control button FOCUS_LOST",
                                                          "control check FOCUS_GAINED",
                                                          "control check RELEASE",
                                                          "control check VALUE_CHANGED",
                                                          "control check CLICK",
                                                          "control slider PRESS",
                                                          "control check FOCUS_LOST",
                                                          "control slider FOCUS_GAINED",
                                                          "control slider VALUE_CHANGED",
                                                          "control slider VALUE_CHANGED",
                                                          "control slider VALUE_CHANGED",
                                                          "control slider RELEASE",
                                                          "control slider CLICK",
                                                          "control text PRESS",
                                                          "control slider FOCUS_LOST",
                                                          "control text FOCUS_GAINED",
                                                          "control text RELEASE",
                                                          "control text CLICK",
                                                          "control text TEXT_CHANGED",
                                                          "control text TEXT_CHANGED",
                                                          "control text FOCUS_LOST",
                                                          "control ok FOCUS_GAINED",
                                                          "control ok FOCUS_LOST",
                                                      }));

    // Pointer input over the form never reaches the game (the real pointer may move before the form is
    // there), the press and release beside it do (the
    // game leaves the mouse events, so they come again as touches). The text box consumes no keys,
    // so the game sees them; the TAB character that moved the focus it does not.
    const std::vector<std::string> withForm = afterTheForm(game.lines());
    EXPECT_EQ(startingWith(withForm, "game mouse "),
              (std::vector<std::string>{"game mouse 0 520 300 0", "game mouse 1 520 300 0"}));
    EXPECT_EQ(startingWith(withForm, "game touch "),
              (std::vector<std::string>{"game touch 0 520 300 0", "game touch 1 520 300 0"}));
    EXPECT_EQ(startingWith(withForm, "game key "),
              (std::vector<std::string>{"game key 0 104", "game key 2 104", "game key 0 105", "game key 2 105",
                                        "game key 0 9"}));

    ImagePtr before = shot(BEFORE);
    ImagePtr tabbed = shot(TABBED);
    ImagePtr scrolled = shot(SCROLLED);
    ImagePtr after = shot(AFTER);
    ASSERT_TRUE(before && tabbed && scrolled && after);
    ASSERT_EQ(before->getWidth(), 640u);
    ASSERT_EQ(before->getHeight(), 480u);

    // The picture and the joystick show from the start; nothing of the theme beside the form.
    EXPECT_GT(countNear(*before, PICTURE, ACCENT), 1000);
    EXPECT_GT(countNear(*before, STICK, ACCENT), 300);
    EXPECT_EQ(countNear(*before, BESIDE, ACCENT) + countNear(*before, BESIDE, INK), 0);
    EXPECT_EQ(countNear(*after, BESIDE, ACCENT) + countNear(*after, BESIDE, INK), 0);

    // The check mark.
    EXPECT_LT(countNear(*before, CHECK_MARK, ACCENT), 20);
    EXPECT_GT(countNear(*tabbed, CHECK_MARK, ACCENT), 150);

    // The slider's marker went from the start of the track to where the drag ended.
    EXPECT_GT(countNear(*before, SLIDER_START, ACCENT), 150);
    EXPECT_EQ(countNear(*before, SLIDER_END, ACCENT), 0);
    EXPECT_LT(countNear(*tabbed, SLIDER_START, ACCENT), 20);
    EXPECT_GT(countNear(*tabbed, SLIDER_END, ACCENT), 150);

    // The typed text, without the caret once the focus left.
    EXPECT_EQ(countDark(*before, TEXT), 0);
    EXPECT_GT(countDark(*tabbed, TEXT), 15);

    // The focused button's border under the pointer, gone once the press beside the form cleared the
    // focus; the button pressed first keeps no focus look.
    EXPECT_EQ(countNear(*before, OK, ACCENT), 0);
    EXPECT_GT(countNear(*tabbed, OK, ACCENT), 150);
    EXPECT_EQ(countNear(*after, OK, ACCENT), 0);
    EXPECT_EQ(countNear(*tabbed, BUTTON, ACCENT), 0);

    // The list's last row shows once the wheel scrolled the list to its end; the rows stay inside the list.
    EXPECT_EQ(countNear(*tabbed, LAST_ROW_MARK, ACCENT), 0);
    EXPECT_GT(countNear(*scrolled, LAST_ROW_MARK, ACCENT), 150);
    EXPECT_EQ(countNear(*scrolled, Box{LIST.left, LIST.bottom, LIST.right, LIST.bottom + 12}, ACCENT), 0);
}

// Closing the window ends the process at once, without the orderly shutdown,
// while the demo's script holds a form and a scene: under the sanitizers the
// process still ends cleanly, releasing nothing into engine lists already gone.
TEST_F(UiWindow, ClosingTheWindowEndsTheGameCleanlyWhileAScriptHoldsObjects)
{
    const std::string script = files.write("input.txt", "10 close\n");
    window::GameProcess game(UI_DEMO,
                             {"GAMEPLAY_RESOURCE_PATH=" UI_DEMO_RESOURCES, "GAMEPLAY_FIXED_FRAME_MS=20",
                              "GAMEPLAY_INPUT_SCRIPT=" + script},
                             files.path() + "log.txt");
    ASSERT_TRUE(game.started());
    ASSERT_EQ(game.waitExit(120), 0) << log();
    EXPECT_EQ(startingWith(game.lines(), "form "), std::vector<std::string>{"form demo"}) << log();
    EXPECT_EQ(log().find("ERROR: AddressSanitizer"), std::string::npos) << log();
}
