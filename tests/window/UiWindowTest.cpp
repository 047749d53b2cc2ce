// The UI demo in a window: a scripted user clicks, drags, types, tabs and
// scrolls through the demo form, then clicks beside it; another types a line
// longer than the text box, turns the wheel over the slider and drags the
// list. What the controls report, what reaches the game and what the
// screenshots show must follow.
#include "GameProcess.h"
#include "ScreenPicture.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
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

// The marker's box for the slider's value after the drag: its centre under the pointer, at x 200.
const Box SLIDER_END{190, 154, 210, 178};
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
    "35 wheel 140 300 -1\n"   // one notch towards the user over the list: 40 pixels down it
    "40 wheel 140 300 -3\n"   // three more: down to its end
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
    // The real pointer goes to the screen's far corner, off the demo's window centred on the screen: the
    // event its place under the new window makes, late on a busy machine, would reach a control the
    // script is dragging. (The display runs with -noreset, so the pointer stays there without a client.)
    void SetUp() override { ASSERT_EQ(std::system("xdotool mousemove 1279 1023"), 0); }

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

// The lines after the first one equal to line; none when it is not there.
std::vector<std::string> uiLinesAfter(const std::vector<std::string>& lines, const std::string& line)
{
    const auto found = std::find(lines.begin(), lines.end(), line);
    return found == lines.end() ? std::vector<std::string>() : std::vector<std::string>(found + 1, lines.end());
}

// The numbers after the id in a report line such as "caret text 24 200".
std::vector<float> uiNumbersOf(const std::string& line)
{
    std::istringstream words(line);
    std::string kind;
    std::string id;
    words >> kind >> id;
    std::vector<float> numbers;
    for (float number; words >> number;)
        numbers.push_back(number);
    return numbers;
}

// The centre of the pixels near a colour inside a box; (-1, -1) when there are none.
std::pair<double, double> uiCentreOfNear(const gameplay::Image& image, const Box& box, Rgb colour)
{
    double sumX = 0.0;
    double sumY = 0.0;
    int count = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
        {
            if (isNear(image, x, y, colour))
            {
                // The centre of the pixel.
                sumX += x + 0.5;
                sumY += y + 0.5;
                ++count;
            }
        }
    return count ? std::make_pair(sumX / count, sumY / count) : std::make_pair(-1.0, -1.0);
}

}

TEST_F(UiWindow, ScriptedInputReachesTheControlsAndOnlyWhatTheyLeaveReachesTheGame)
{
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

    // One notch moves the list 40 pixels; three more take it to its end, 46 pixels further: its 206
    // pixels of rows in a view of 120.
    EXPECT_EQ(startingWith(withForm, "scroll "),
              (std::vector<std::string>{"scroll list 0 0", "scroll list 0 -40", "scroll list 0 -86"}))
        << joined(withForm);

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

// The text box's one line of 16 pixels at y 200, inside its frame and padding from x 24 to 184. An 'h'
// rises above the top of an 'm' (rows 201 to 204), and only the caret reaches below the baseline (rows
// 213 to 215).
const Box UI_TEXT_LINE{24, 200, 184, 216};
const int UI_ASCENDERS_TOP = 201;
const int UI_X_HEIGHT_TOP = 205;
const int UI_BASELINE = 213;
// The joystick's base is centred in its 96-pixel square from (290, 154).
const double UI_STICK_CENTRE_X = 338.0;
const double UI_STICK_CENTRE_Y = 202.0;

TEST_F(UiWindow, ALongLineTheWheelTheListAndTheKnobBehaveAsAPersonExpects)
{
    // Fifteen m then fifteen h: thirty characters, far wider than the box. Apple key codes: 46 is M, 4 is
    // H, 115 HOME.
    std::string script = "10 mousedown 100 208\n" // into the text box
                         "11 mouseup 100 208\n";
    for (int i = 0; i < 30; ++i)
        script += std::to_string(13 + i) + " keydown " + (i < 15 ? "46" : "4") + "\n";
    script += "46 keydown 115\n"        // HOME
              "50 mousedown 16 166\n"   // the slider, left of its track: it keeps its minimum and takes the focus
              "51 mouseup 16 166\n"
              "53 wheel 140 166 1\n"    // one notch away from the user
              "56 mousedown 100 280\n"  // the list's second row
              "58 drag 100 265\n"       // and up from there
              "59 drag 100 250\n"
              "60 drag 100 240\n"
              "67 mouseup 100 240\n";
    const unsigned int atRest = 8;
    const unsigned int typed = 45;
    const unsigned int home = 48;
    const std::string input = files.write("input.txt", script);
    window::GameProcess game(UI_DEMO,
                             {"GAMEPLAY_RESOURCE_PATH=" UI_DEMO_RESOURCES, "GAMEPLAY_FIXED_FRAME_MS=20",
                              "GAMEPLAY_INPUT_SCRIPT=" + input, "GAMEPLAY_SCREENSHOT_DIR=" + files.path(),
                              "GAMEPLAY_SCREENSHOT_FRAMES=" + std::to_string(atRest) + "," + std::to_string(typed) +
                                  "," + std::to_string(home),
                              "GAMEPLAY_EXIT_AFTER_FRAMES=70"},
                             files.path() + "log.txt");
    ASSERT_TRUE(game.started());
    ASSERT_EQ(game.waitExit(120), 0) << log();
    const std::vector<std::string> lines = afterTheForm(game.lines());
    ASSERT_FALSE(lines.empty()) << joined(game.lines()) << log();

    // Nothing but the wheel moves the slider: a tenth of its range for the notch. A press on a row
    // that cannot take the focus leaves it on the slider, and the drag from the row is no click.
    std::vector<std::string> events{"control text PRESS", "control text FOCUS_GAINED", "control text RELEASE",
                                    "control text CLICK"};
    events.insert(events.end(), 30, "control text TEXT_CHANGED");
    events.insert(events.end(), {"control slider PRESS", "control text FOCUS_LOST", "control slider FOCUS_GAINED",
                                 "control slider RELEASE", "control slider CLICK", "control slider VALUE_CHANGED",
                                 "control item2 PRESS", "control item2 RELEASE"});
    EXPECT_EQ(startingWith(lines, "control "), events) << joined(lines);
    EXPECT_EQ(startingWith(lines, "value "), (std::vector<std::string>{"value slider 0", "value slider 10"}));

    // The press leaves the list where it was; the drag moves it with the pointer.
    EXPECT_EQ(startingWith(uiLinesAfter(lines, "control item2 PRESS"), "scroll ").front(), "scroll list 0 -15")
        << joined(lines);
    const std::vector<float> dragged = uiNumbersOf(startingWith(lines, "scroll ").back());
    ASSERT_EQ(dragged.size(), 2u);
    EXPECT_LE(dragged[1], -40.0f);

    // The caret on the line inside the box whatever was typed, at its right end after the last
    // character, at its start after HOME.
    const std::vector<std::string> carets = startingWith(lines, "caret ");
    ASSERT_GE(carets.size(), 3u);
    for (const std::string& caret : carets)
    {
        const std::vector<float> at = uiNumbersOf(caret);
        ASSERT_EQ(at.size(), 2u) << caret;
        EXPECT_TRUE(at[0] >= UI_TEXT_LINE.left && at[0] <= UI_TEXT_LINE.right && at[1] == UI_TEXT_LINE.top) << caret;
    }
    EXPECT_GE(uiNumbersOf(carets[carets.size() - 2])[0], UI_TEXT_LINE.right - 4) << joined(carets);
    EXPECT_EQ(carets.back(), "caret text 24 200");

    ImagePtr rest = shot(atRest);
    ImagePtr end = shot(typed);
    ImagePtr start = shot(home);
    ASSERT_TRUE(rest && end && start);

    // After typing: the last characters, every one an h, up to the caret at the right end of the line.
    const int rightEnd = UI_TEXT_LINE.right - 8;
    EXPECT_GT(countDark(*end, Box{UI_TEXT_LINE.left, UI_ASCENDERS_TOP, rightEnd, UI_X_HEIGHT_TOP}), 20);
    EXPECT_GT(countDark(*end, Box{UI_TEXT_LINE.left, UI_X_HEIGHT_TOP, rightEnd, UI_BASELINE}), 100);
    EXPECT_EQ(countDark(*end, Box{UI_TEXT_LINE.left, UI_BASELINE, rightEnd, UI_TEXT_LINE.bottom}), 0);
    EXPECT_GE(countDark(*end, Box{rightEnd, UI_BASELINE, UI_TEXT_LINE.right, UI_TEXT_LINE.bottom}), 4)
        << "the caret";
    EXPECT_EQ(countDark(*end, Box{UI_TEXT_LINE.right, UI_TEXT_LINE.top - 4, UI_TEXT_LINE.right + 10,
                                  UI_TEXT_LINE.bottom + 4}),
              0)
        << "nothing past the text area";

    // After HOME: the first characters, all m, from the line's start, where the caret is.
    EXPECT_EQ(countDark(*start, Box{UI_TEXT_LINE.left + 2, UI_ASCENDERS_TOP, UI_TEXT_LINE.right, UI_X_HEIGHT_TOP}),
              0);
    EXPECT_GT(countDark(*start, Box{UI_TEXT_LINE.left, UI_X_HEIGHT_TOP, UI_TEXT_LINE.left + 20, UI_BASELINE}), 10);
    EXPECT_GT(countDark(*start, Box{UI_TEXT_LINE.left, UI_X_HEIGHT_TOP, UI_TEXT_LINE.right, UI_BASELINE}), 150);
    EXPECT_GE(countDark(*start, Box{UI_TEXT_LINE.left - 4, UI_BASELINE, UI_TEXT_LINE.left + 2, UI_TEXT_LINE.bottom}),
              2)
        << "the caret";

    // The knob at rest is centred on the base.
    const std::pair<double, double> knob = uiCentreOfNear(*rest, STICK, ACCENT);
    EXPECT_NEAR(knob.first, UI_STICK_CENTRE_X, 1.0);
    EXPECT_NEAR(knob.second, UI_STICK_CENTRE_Y, 1.0);
}
