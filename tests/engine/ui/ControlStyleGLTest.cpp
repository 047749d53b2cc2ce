/*
 * Builds test controls through make() or initialize(), changes them, and compares their getters
 * with the values in the fixture's theme. The styles Control, FocusOnly and Panel are shared by
 * pointer until a look change gives a control its own copy, so tests check ownsStyle(), pointer
 * identity and the theme's reference count as well as values. Order matters: percentages are read
 * after updateLayout(), and the drawn skin and effective opacity after update(). Dirty bits are
 * cleared just before a step whose effect on them is measured. Log and script output is captured
 * by local recorders that must exist before the call they watch.
 */
#include "ui/Control.h"
#include "ui/Form.h"
#include "ui/ThemeImage.h"
#include "ui/ThemeSkin.h"
#include "ui/ThemeStyle.h"
#include "ui/ThemeStyleOverlay.h"
#include "animation/AnimationValue.h"
#include "graphics/Font.h"

#include "ControlFixture.h"
#include "LogCapture.h"
#include "ScriptCallRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// A control built from a description over a theme: how it picks its style,
// reads its keys, keeps its look changes to a copy of the style, and which
// overlay shows each state.

using gameplay::AnimationValue;
using gameplay::Control;
using gameplay::Font;
using gameplay::Rectangle;
using gameplay::Theme;
using gameplay::Vector2;
using gameplay::Vector4;
using gameplay::test::adopt;
using gameplay::test::LogCapture;
using gameplay::test::Released;
using gameplay::test::ScriptCallRecorder;
using gameplay::test::TestContainer;
using gameplay::test::TestControl;
using Style = gameplay::Theme::Style;
using Strings = std::vector<std::string>;

namespace
{

// The order matters: LookSettersWriteTheMaskedOverlaysOfTheCopy pairs this array by index with its
// list of expected opacities, so reordering one without the other breaks that test.
const Control::State STATES[] = {Control::NORMAL, Control::FOCUS, Control::ACTIVE, Control::DISABLED, Control::HOVER};

// Adds nothing of its own; the theme, the game, the files, style() and make() come from the
// fixture. GoogleTest constructs a new instance for each test, so members set in one test do not
// carry into the next.
class ControlStyleTest : public gameplay::test::ControlFixture
{
};

// Each row is one way into initialize(): a null or non-null style combined with a null or non-null
// description. The last row shows that a name in the description needs a given style to be looked
// up: without one the result is EMPTY_STYLE, although the second row finds Panel through its type
// name.
TEST_F(ControlStyleTest, StyleIsChosenFromTheDescriptionTheGivenStyleAndTheDefaultTheme)
{
    const struct
    {
        const char* what;
        // False passes a null description. True with an empty text still passes a real, empty
        // namespace, and that difference decides the result: with FocusOnly given, null keeps
        // FocusOnly while an empty namespace selects the type's style, Control.
        bool withProperties;
        const char* description;
        const char* given;
        const char* typeName;
        const char* chosen;
    } rows[] = {
        {"given, no description", false, "", "FocusOnly", "Control", "FocusOnly"},
        {"nothing: the type's style of the default theme", false, "", nullptr, "Panel", "Panel"},
        {"nothing, unknown type", false, "", nullptr, "Slider", "EMPTY_STYLE"},
        {"the type's style in the given style's theme", true, "", "FocusOnly", "Control", "Control"},
        {"named by the description", true, "style = Panel", "FocusOnly", "Control", "Panel"},
        {"named but missing", true, "style = Nope", "FocusOnly", "Control", "EMPTY_STYLE"},
        {"description without a style object", true, "style = Panel", nullptr, "Control", "EMPTY_STYLE"},
    };
    // Taken before any control exists, as the base for the leak check: one more while a row's
    // control lives, and back to this number once the loop has destroyed the last one.
    const unsigned int references = theme->getRefCount();
    for (const auto& row : rows)
    {
        Released<TestControl> control(new TestControl());
        // The text is wrapped in a namespace because initialize() takes the first namespace under
        // the root, not the root. As locals die in reverse order, root goes before control, so the
        // control has to manage without its description by then.
        std::unique_ptr<gameplay::Properties> root =
            gameplay::test::parseProperties("control\n{\n" + std::string(row.description) + "\n}\n");
        control->initialize(row.typeName, row.given ? style(row.given) : nullptr,
                            row.withProperties ? root->getNextNamespace() : nullptr);
        // An assertion rather than an expectation, because the next check dereferences the style.
        ASSERT_NE(control->getStyle(), nullptr) << row.what;
        EXPECT_STREQ(control->getStyle()->getId(), row.chosen) << row.what;
        // Compares pointers, which the id check above cannot replace: a copy could carry the same
        // id but would not be the theme's own object.
        EXPECT_EQ(control->getStyle(), style(row.chosen)) << row.what;
        EXPECT_EQ(control->getTheme(), theme);
        EXPECT_FALSE(control->ownsStyle()) << row.what;
        EXPECT_EQ(theme->getRefCount(), references + 1) << row.what;
    }
    EXPECT_EQ(theme->getRefCount(), references);
}

// Each row builds one control in a fresh 200 x 100 parent and checks it after layout, so a
// percentage has a known result: 30% of the width is 60, 50% of the height is 50.
TEST_F(ControlStyleTest, DescriptionKeysSetTheModel)
{
    struct Row
    {
        const char* description;
        std::function<void(TestControl*)> check;
        // Empty unless a row sets it, so a row without a third value also requires that building
        // the control logs no error.
        Strings errors = {};
    };
    // Some rows pin down how values are parsed. AUTO_SIZE_NONE beside a width still gives
    // AUTO_SIZE_HEIGHT, and an unknown mode gives AUTO_SIZE_BOTH without an error. Lower case
    // works for auto_size_height, whereas align_left is refused with an error and leaves
    // ALIGN_TOP_LEFT.
    const Row rows[] = {
        {"x = 50%",
         [](TestControl* c) {
             EXPECT_TRUE(c->isXPercentage());
             EXPECT_EQ(c->relativeBounds().x, 0.5f);
             EXPECT_EQ(c->getX(), 100.0f); // half the parent's 200-pixel content width
         }},
        {"position = 10, 20\nx = 1\ny = 2",
         [](TestControl* c) {
             // A complete position wins over the separate keys, so x = 1 and y = 2 have no effect.
             EXPECT_EQ(c->getX(), 10.0f);
             EXPECT_EQ(c->getY(), 20.0f);
         }},
        {"position = 10\nx = 5\ny = 25%",
         [](TestControl* c) {
             // A position with a single number is not taken, so x and y are read instead: 5 as
             // pixels, and 25% of the parent's height of 100, which is 25.
             EXPECT_EQ(c->getX(), 5.0f);
             EXPECT_TRUE(c->isYPercentage());
             EXPECT_EQ(c->getY(), 25.0f);
         }},
        {"size = 30%, 40\nwidth = 9",
         [](TestControl* c) {
             // size wins over width here: 30% of 200 is 60, not 9. With both dimensions given, no
             // auto-sizing is left.
             EXPECT_TRUE(c->isWidthPercentage());
             EXPECT_FLOAT_EQ(c->getWidth(), 60.0f);
             EXPECT_EQ(c->getHeight(), 40.0f);
             EXPECT_EQ(c->getAutoSize(), Control::AUTO_SIZE_NONE);
         }},
        {"width = 12\nheight = 50%",
         [](TestControl* c) {
             EXPECT_EQ(c->getBounds(), Rectangle(0, 0, 12, 50));
             EXPECT_EQ(c->getAutoSize(), Control::AUTO_SIZE_NONE);
         }},
        {"autoWidth = true\nautoSize = AUTO_SIZE_BOTH",
         [](TestControl* c) {
             // autoWidth acts as a width of 100%, hence the relative 1.0 and 200 pixels. The
             // autoSize mode is still stored and does not change that width.
             EXPECT_TRUE(c->isWidthPercentage());
             EXPECT_EQ(c->relativeBounds().width, 1.0f);
             EXPECT_EQ(c->getWidth(), 200.0f);
             EXPECT_EQ(c->getAutoSize(), Control::AUTO_SIZE_BOTH);
         }},
        {"height = 30\nautoHeight = true",
         [](TestControl* c) {
             // autoHeight overrides the 30 pixels and fills the parent's 100. No width was given,
             // so the width stays auto-sized.
             EXPECT_TRUE(c->isHeightPercentage());
             EXPECT_EQ(c->getHeight(), 100.0f);
             EXPECT_EQ(c->getAutoSize(), Control::AUTO_SIZE_WIDTH);
         }},
        {"autoSize = auto_size_height", [](TestControl* c) { EXPECT_EQ(c->getAutoSize(), Control::AUTO_SIZE_HEIGHT); }},
        {"width = 10\nautoSize = AUTO_SIZE_WIDTH",
         [](TestControl* c) { EXPECT_EQ(c->getAutoSize(), Control::AUTO_SIZE_WIDTH); }},
        {"width = 10\nautoSize = AUTO_SIZE_NONE",
         [](TestControl* c) { EXPECT_EQ(c->getAutoSize(), Control::AUTO_SIZE_HEIGHT); }},
        {"autoSize = sideways", [](TestControl* c) { EXPECT_EQ(c->getAutoSize(), Control::AUTO_SIZE_BOTH); }},
        {"alignment = ALIGN_BOTTOM_RIGHT",
         [](TestControl* c) { EXPECT_EQ(c->getAlignment(), Control::ALIGN_BOTTOM_RIGHT); }},
        {"alignment = align_left",
         [](TestControl* c) { EXPECT_EQ(c->getAlignment(), Control::ALIGN_TOP_LEFT); },
         {"getAlignment -- Failed to get corresponding control alignment for unsupported value 'align_left'."}},
        {"consumeInputEvents = false\nvisible = false\nzIndex = 4\nfocusIndex = 2\ncanFocus = true",
         [](TestControl* c) {
             EXPECT_FALSE(c->getConsumeInputEvents());
             EXPECT_FALSE(c->isVisible());
             EXPECT_EQ(c->getZIndex(), 4);
             EXPECT_EQ(c->getFocusIndex(), 2);
             EXPECT_TRUE(c->canFocus());
         }},
        {"enabled = false",
         [](TestControl* c) {
             EXPECT_EQ(c->getState(), Control::DISABLED);
             EXPECT_TRUE(c->getConsumeInputEvents());
             EXPECT_TRUE(c->isVisible());
             // Without indexes of its own, the container gives the first ones.
             EXPECT_EQ(c->getZIndex(), 0);
             EXPECT_EQ(c->getFocusIndex(), 1);
             EXPECT_FALSE(c->canFocus());
         }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.description);
        // A new parent for each row keeps the indexes predictable: the row without index keys
        // expects z-index 0 and focus index 1, which a container already holding controls might
        // not hand out.
        Released<TestContainer> parent(new TestContainer());
        parent->setBounds(Rectangle(0, 0, 200, 100));
        // The parent is laid out before the child exists, so that its content size is there when
        // the child's percentages are resolved.
        parent->updateLayout(Vector2::zero());
        LogCapture log;
        Released<TestControl> made = make(row.description, "Control");
        // release() makes the local holder give up the control as it passes to the parent, so the
        // holder does not release it a second time at the end of the row.
        TestControl* control = adopt(parent.get(), made.release());
        control->updateLayout(Vector2::zero());
        row.check(control);
        EXPECT_EQ(log.errors(), row.errors);
        // No look key: the control shares the theme's style.
        EXPECT_EQ(control->getStyle(), style("Control"));
    }
}

TEST_F(ControlStyleTest, NamespaceIdAndListenerKeyReachTheControl)
{
    // Declared before the controls are initialized, so it is in place when the listener key is
    // read and when the clicks are sent.
    ScriptCallRecorder scripts(game->getScriptController());
    // Two namespaces in sequence: the first has an id and a listener, the second has neither. The
    // two getNextNamespace() calls below take them in this order, so they cannot be swapped.
    std::unique_ptr<gameplay::Properties> root = gameplay::test::parseProperties(
        "button okButton\n{\n    listener = onOk\n}\nbutton\n{\n}\n");
    Released<TestControl> named(new TestControl());
    // An id set beforehand shows both outcomes: a namespace with an id replaces it, one without
    // leaves it alone.
    named->setId("before");
    named->initialize("Control", style("Control"), root->getNextNamespace());
    Released<TestControl> unnamed(new TestControl());
    unnamed->setId("kept");
    unnamed->initialize("Control", style("Control"), root->getNextNamespace());
    EXPECT_STREQ(named->getId(), "okButton");
    EXPECT_STREQ(unnamed->getId(), "kept");

    named->notifyListeners(Control::Listener::CLICK);
    // Clicked as well, to show that the listener belongs to the named control: two clicks must
    // produce a single script call.
    unnamed->notifyListeners(Control::Listener::CLICK);
    ASSERT_EQ(scripts.calls().size(), 1u);
    EXPECT_EQ(scripts.calls()[0].function, "onOk");
}

TEST_F(ControlStyleTest, LookKeysChangeOnlyTheControlsOwnCopy)
{
    // Made from the same style without look keys, this is the baseline. A write that reached the
    // shared style instead of the copy would show up here as a hover opacity of 0.5 instead of
    // 0.6.
    Released<TestControl> sibling = make("", "Control");
    Released<TestControl> control = make("stateHover\n{\n    opacity = 0.5\n}\n", "Control");
    EXPECT_TRUE(control->ownsStyle());
    EXPECT_NE(control->getStyle(), style("Control"));
    EXPECT_EQ(control->getTheme(), theme);
    EXPECT_EQ(control->getOpacity(Control::HOVER), 0.5f);
    for (Control::State state : {Control::NORMAL, Control::FOCUS, Control::ACTIVE, Control::DISABLED})
        EXPECT_EQ(control->getOpacity(state), sibling->getOpacity(state)) << state;

    EXPECT_FALSE(sibling->ownsStyle());
    EXPECT_EQ(sibling->getOpacity(Control::HOVER), 0.6f);
    EXPECT_EQ(style("Control")->getOverlay(Style::OVERLAY_HOVER)->getOpacity(), 0.6f);
}

TEST_F(ControlStyleTest, LookKeysApplyToEveryStateOrToTheirStateNamespace)
{
    // Built from the resource directory, so that loading the font does not depend on the directory
    // the test runs in.
    const std::string font = std::string(GAMEPLAY_TEST_RESOURCE_DIR) + "res/Font.gpb";
    // Top-level keys go to the overlays of the five states, and a state's namespace then overrides
    // them: the font size is 12 except for 30 when disabled, the opacity 0.3 except for 0.25 when
    // focused. The odd capitals in statedisabled and STATEFOCUS show that those names match
    // regardless of case. The opacity of 0.9 inside layout must not leak into the control.
    Released<TestControl> control = make("skin = plain\n"
                                         "imageList = icons\n"
                                         "cursor = pointer\n"
                                         "font = " + font + "\n"
                                         "fontSize = 12\n"
                                         "textColor = #ff000080\n"
                                         "textAlignment = ALIGN_HCENTER\n"
                                         "rightToLeft = true\n"
                                         "opacity = 0.3\n"
                                         "statedisabled\n{\n    fontSize = 30\n    skin = thick\n}\n"
                                         "STATEFOCUS\n{\n    opacity = 0.25\n}\n"
                                         "margin\n{\n    left = 5\n}\n"
                                         "padding\n{\n    top = 1\n    bottom = 2\n    left = 3\n    right = 4\n}\n"
                                         "layout\n{\n    opacity = 0.9\n}\n",
                                         "FocusOnly");
    ASSERT_TRUE(control->ownsStyle());
    for (Control::State state : STATES)
    {
        SCOPED_TRACE(state);
        const bool disabled = state == Control::DISABLED;
        ASSERT_NE(control->getSkin(state), nullptr);
        // The region tells the two skins apart: plain starts at x = 0 in the atlas and thick, set
        // for the disabled state alone, at x = 48.
        EXPECT_EQ(control->getSkin(state)->getRegion(), Rectangle(disabled ? 48 : 0, 0, 16, 16));
        EXPECT_EQ(control->getImageRegion("star", state), Rectangle(0, 16, 8, 8));
        EXPECT_EQ(control->getCursorRegion(state), Rectangle(8, 16, 4, 4));
        ASSERT_NE(control->getFont(state), nullptr);
        EXPECT_EQ(control->getFontSize(state), disabled ? 30u : 12u);
        // In #ff000080 the last pair is the alpha: hexadecimal 80 is 128, so 128 / 255.
        EXPECT_EQ(control->getTextColor(state), Vector4(1.0f, 0.0f, 0.0f, 128.0f / 255.0f));
        EXPECT_EQ(control->getTextAlignment(state), Font::ALIGN_HCENTER);
        EXPECT_TRUE(control->getTextRightToLeft(state));
        EXPECT_FLOAT_EQ(control->getOpacity(state), state == Control::FOCUS ? 0.25f : 0.3f);
    }
    // The margin namespace names one side, and the top stays at zero.
    EXPECT_EQ(control->getMargin().left, 5.0f);
    EXPECT_EQ(control->getMargin().top, 0.0f);
    const Theme::SideRegions& padding = control->getPadding();
    // Packing the four sides into a Vector4 compares them in one check, in the order top, bottom,
    // left, right on both sides.
    EXPECT_EQ(Vector4(padding.top, padding.bottom, padding.left, padding.right), Vector4(1, 2, 3, 4));
    // The theme's style is as it was.
    EXPECT_EQ(style("FocusOnly")->getOverlay(Style::OVERLAY_NORMAL)->getSkin(), nullptr);
    EXPECT_EQ(style("FocusOnly")->getMargin().left, 0.0f);
}

TEST_F(ControlStyleTest, FontThatDoesNotLoadLeavesTheControlWithoutOne)
{
    // Capturing starts before make(), because the font is loaded while the control is being built.
    LogCapture log;
    Released<TestControl> control = make("font = res/missing.gpb\n", "Control");
    for (Control::State state : STATES)
        EXPECT_EQ(control->getFont(state), nullptr) << state;
    // Both messages are expected, in this order: first the file that cannot be opened, then the
    // bundle that fails because of it.
    EXPECT_EQ(log.warnings(), (Strings{"create -- Failed to open file 'res/missing.gpb'.",
                                       "create -- Failed to load font bundle 'res/missing.gpb'."}));
}

TEST_F(ControlStyleTest, OverlayOfEachStateFallsBackAsDocumented)
{
    const struct
    {
        const char* style;
        Control::State state;
        bool focused;
        float opacity;
    } rows[] = {
        // Every state has its own overlay: focus changes nothing.
        {"Control", Control::NORMAL, false, 1.0f},   {"Control", Control::FOCUS, false, 0.9f},
        {"Control", Control::ACTIVE, false, 0.8f},   {"Control", Control::ACTIVE, true, 0.8f},
        {"Control", Control::DISABLED, false, 0.7f}, {"Control", Control::HOVER, false, 0.6f},
        {"Control", Control::HOVER, true, 0.6f},     {"Control", static_cast<Control::State>(3), false, 1.0f},
        // No active or hover overlay: the focus one while focused, else the normal one.
        {"FocusOnly", Control::NORMAL, true, 0.1f},  {"FocusOnly", Control::FOCUS, false, 0.2f},
        {"FocusOnly", Control::ACTIVE, false, 0.1f}, {"FocusOnly", Control::ACTIVE, true, 0.2f},
        {"FocusOnly", Control::HOVER, false, 0.1f},  {"FocusOnly", Control::HOVER, true, 0.2f},
        {"FocusOnly", Control::DISABLED, true, 0.1f}, {"FocusOnly", static_cast<Control::State>(0), true, 0.1f},
    };
    for (const auto& row : rows)
    {
        Released<TestControl> control = make("", row.style);
        // Has to come before setFocus(): a control described without canFocus does not accept
        // focus.
        control->setCanFocus(true);
        if (row.focused)
            control->setFocus();
        EXPECT_FLOAT_EQ(control->getOpacity(row.state), row.opacity)
            << row.style << " state " << row.state << (row.focused ? " focused" : "");
    }
}

TEST_F(ControlStyleTest, NullStyleIsRefusedAndAnotherStyleReplacesTheOwnCopy)
{
    Released<TestControl> control = make("opacity = 0.4\n", "Control");
    control->setId("ok");
    Style* own = control->getStyle();
    ASSERT_TRUE(control->ownsStyle());
    // Starting from zero lets the check after the refused call prove that a null style marks
    // nothing as changed.
    control->clearDirtyBits();

    LogCapture log;
    control->setStyle(nullptr);
    EXPECT_EQ(log.errors(), Strings{"setStyle -- Attempting to set a null style on control 'ok'; it keeps its style."});
    EXPECT_EQ(control->getStyle(), own);
    EXPECT_EQ(control->dirtyBits(), 0);
    EXPECT_FLOAT_EQ(control->getOpacity(), 0.4f);

    // The control's own reference is already counted here. Moving from the copy to a style of the
    // same theme must leave the number as it is.
    const unsigned int references = theme->getRefCount();
    // Makes the control pick up the copy's skin, so that the next line really has a cached pointer
    // to drop.
    control->update(0.0f);
    control->setStyle(style("Panel")); // the copy is deleted; sanitizers watch the skin it held
    EXPECT_EQ(control->getStyle(), style("Panel"));
    EXPECT_FALSE(control->ownsStyle());
    EXPECT_EQ(theme->getRefCount(), references);
    // Bit 1 is the one the bounds table in the setter test checks: a new style may change the
    // size, so the layout has to be redone.
    EXPECT_EQ(control->dirtyBits() & 1, 1);
    // The hover state followed by an update proves that the skin now comes from Panel and not from
    // the deleted copy.
    control->setState(Control::HOVER);
    control->update(0.0f);
    EXPECT_EQ(control->currentSkin(), style("Panel")->getOverlay(Style::OVERLAY_HOVER)->getSkin());
}

// The steps share one control and build on each other. The first setter creates the copy, later
// ones write to the same copy, and the closing checks read what the table rows left behind.
TEST_F(ControlStyleTest, LookSettersWriteTheMaskedOverlaysOfTheCopy)
{
    Released<TestControl> control = make("", "Control");
    control->setOpacity(0.5f, Control::ACTIVE | Control::HOVER);
    EXPECT_TRUE(control->ownsStyle());
    // Follows the order of STATES: ACTIVE and HOVER, at indexes 2 and 4, take the 0.5 from the
    // mask, while the others keep the theme's 1.0, 0.9 and 0.7.
    const float opacities[] = {1.0f, 0.9f, 0.5f, 0.7f, 0.5f};
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(control->getOpacity(STATES[i]), opacities[i]) << STATES[i];

    // Regions are atlas pixels; the texture coordinates follow the 64 x 32 atlas.
    control->setSkinRegion(Rectangle(16, 8, 32, 16), Control::NORMAL);
    EXPECT_EQ(control->getSkinRegion(), Rectangle(16, 8, 32, 16));
    // The centre begins 3 pixels in from the region's left edge and 2 down from its top: u1 is 19
    // / 64 and v1 is 1 - 10 / 32 = 0.6875, as v runs upwards while atlas rows run downwards.
    const Theme::UVs& centre = control->getSkin(Control::NORMAL)->getUVs(Theme::Skin::CENTER);
    EXPECT_FLOAT_EQ(centre.u1, (16.0f + 3.0f) / 64.0f);
    EXPECT_FLOAT_EQ(centre.v1, 1.0f - (8.0f + 2.0f) / 32.0f);
    // The region was set for NORMAL alone, so the focus overlay keeps its own.
    EXPECT_EQ(control->getSkinRegion(Control::FOCUS), Rectangle(48, 0, 16, 16));

    control->setImageRegion("star", Rectangle(4, 4, 8, 8));
    control->setImageColor("star", Vector4(0, 0, 1, 1));
    EXPECT_EQ(control->getImageRegion("star"), Rectangle(4, 4, 8, 8));
    EXPECT_EQ(control->getImageColor("star"), Vector4(0, 0, 1, 1));
    // The right edge of the new region is 4 + 8 = 12 pixels, out of an atlas width of 64.
    EXPECT_FLOAT_EQ(control->getImageUVs("star").u2, 12.0f / 64.0f);
    EXPECT_EQ(control->getImage("star", Control::NORMAL)->getRegion(), Rectangle(4, 4, 8, 8));
    // An unknown image id gives the theme's empty image rather than null.
    EXPECT_EQ(control->getImage("missing", Control::NORMAL), theme->getEmptyImage());
    // Without a state argument the setter reaches other states too, which reading back DISABLED
    // shows.
    control->setSkinColor(Vector4(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(control->getSkinColor(Control::DISABLED), Vector4(0.5f, 0.5f, 0.5f, 1));
    control->setTextColor(Vector4(0, 1, 0, 1), Control::FOCUS);
    EXPECT_EQ(control->getTextColor(Control::FOCUS), Vector4(0, 1, 0, 1));
    EXPECT_NE(control->getTextColor(Control::NORMAL), Vector4(0, 1, 0, 1));
    control->setTextAlignment(Font::ALIGN_BOTTOM_RIGHT, Control::NORMAL);
    EXPECT_EQ(control->getTextAlignment(), Font::ALIGN_BOTTOM_RIGHT);
    control->setTextRightToLeft(true, Control::HOVER);
    EXPECT_TRUE(control->getTextRightToLeft(Control::HOVER));
    EXPECT_FALSE(control->getTextRightToLeft(Control::ACTIVE));

    // Which setters move the bounds.
    const struct
    {
        const char* what;
        std::function<void(Control*)> set;
        Control::AutoSize mode;
        // Whether bit 1 is expected after the setter. Border, margin and padding set it even
        // without auto-sizing. Font and font size set it in the auto-sized rows alone, where the
        // text decides a dimension.
        bool dirty;
    } rows[] = {
        {"border", [](Control* c) { c->setBorder(1, 2, 3, 4); }, Control::AUTO_SIZE_NONE, true},
        {"margin", [](Control* c) { c->setMargin(9, 8, 7, 6); }, Control::AUTO_SIZE_NONE, true},
        {"padding", [](Control* c) { c->setPadding(9, 8, 7, 6); }, Control::AUTO_SIZE_NONE, true},
        {"font size, no auto-size", [](Control* c) { c->setFontSize(9); }, Control::AUTO_SIZE_NONE, false},
        {"font size, auto width", [](Control* c) { c->setFontSize(9); }, Control::AUTO_SIZE_WIDTH, true},
        {"font, auto height", [](Control* c) { c->setFont(nullptr); }, Control::AUTO_SIZE_HEIGHT, true},
        {"font, no auto-size", [](Control* c) { c->setFont(nullptr); }, Control::AUTO_SIZE_NONE, false},
        {"opacity", [](Control* c) { c->setOpacity(0.1f); }, Control::AUTO_SIZE_BOTH, false},
        {"cursor", [](Control* c) { c->setCursorRegion(Rectangle(1, 1, 1, 1)); }, Control::AUTO_SIZE_BOTH, false},
    };
    for (const auto& row : rows)
    {
        control->setAutoSize(row.mode);
        // Cleared after the mode is set and before the setter runs, so a bit left by setAutoSize()
        // or by the previous row is not counted as this row's.
        control->clearDirtyBits();
        row.set(control.get());
        EXPECT_EQ((control->dirtyBits() & 1) == 1, row.dirty) << row.what;
    }
    // The sides are passed as top, bottom, left, right: setBorder(1, 2, 3, 4) gives right = 4,
    // setMargin(9, 8, 7, 6) bottom = 8 and setPadding(9, 8, 7, 6) left = 7.
    EXPECT_EQ(control->getBorder(Control::HOVER).right, 4.0f);
    EXPECT_EQ(control->getMargin().bottom, 8.0f);
    EXPECT_EQ(control->getPadding().left, 7.0f);
    // None of it reached the theme.
    EXPECT_EQ(style("Control")->getOverlay(Style::OVERLAY_NORMAL)->getBorder().right, 5.0f);
    EXPECT_EQ(style("Control")->getMargin().bottom, 2.0f);
    EXPECT_EQ(style("Control")->getPadding().left, 1.0f);
}

TEST_F(ControlStyleTest, AnimatedOpacityReachesEveryOverlayOfTheCopy)
{
    Released<TestControl> control = make("", "Control");
    AnimationValue value(1);
    value.setFloat(0, 0.4f);
    // With a blend weight of 1 the value replaces the opacity outright, so the states read 0.4
    // whatever the theme gave them.
    control->setAnimationPropertyValue(Control::ANIMATE_OPACITY, &value, 1.0f);
    for (Control::State state : STATES)
        EXPECT_FLOAT_EQ(control->getOpacity(state), 0.4f) << state;
    EXPECT_FLOAT_EQ(style("Control")->getOverlay(Style::OVERLAY_HOVER)->getOpacity(), 0.6f);

    // Half way from the effective opacity (1 before any update) to 0.
    value.setFloat(0, 0.0f);
    // 1 + (0 - 1) * 0.5 = 0.5. Blending from the stored 0.4 instead would give 0.2, so the result
    // shows which opacity is the starting point.
    control->setAnimationPropertyValue(Control::ANIMATE_OPACITY, &value, 0.5f);
    EXPECT_FLOAT_EQ(control->getOpacity(Control::ACTIVE), 0.5f);
}

TEST_F(ControlStyleTest, UpdateTakesTheStatesSkinAndMultipliesOpacityDownTheTree)
{
    Released<TestContainer> parent(new TestContainer());
    parent->initialize("Control", style("Control"), nullptr);
    TestControl* child = adopt(parent.get(), make("", "Control").release());
    parent->setOpacity(0.5f);
    child->setState(Control::HOVER);

    // setState() alone does not fetch a skin; that waits for update().
    EXPECT_EQ(child->currentSkin(), nullptr);
    // The parent must be updated first, because the child multiplies its own opacity by the
    // parent's effective one: 0.6 * 0.5 = 0.3. In the reverse order it would still see the
    // parent's initial 1.
    parent->update(0.0f);
    child->update(0.0f);
    EXPECT_FLOAT_EQ(parent->effectiveOpacity(), 0.5f);
    EXPECT_FLOAT_EQ(child->effectiveOpacity(), 0.6f * 0.5f);
    EXPECT_EQ(child->currentSkin(), style("Control")->getOverlay(Style::OVERLAY_HOVER)->getSkin());
    // Bit 2 marks a look change that is still to be picked up, and update() clears it.
    EXPECT_EQ(child->dirtyBits() & 2, 0);
}


TEST_F(ControlStyleTest, StyleChangesShowAtTheNextUpdate)
{
    Released<TestControl> control = make("", "Control");
    control->update(0.0f);
    // Kept so that the skin drawn later can be told apart from the theme's: same style, but a
    // different object once the copy exists.
    Theme::Skin* shared = style("Control")->getOverlay(Style::OVERLAY_NORMAL)->getSkin();
    EXPECT_EQ(control->currentSkin(), shared);

    // The first own change copies the style; the copy's skin is drawn from the next update on.
    control->setSkinColor(Vector4(1, 0, 0, 1));
    EXPECT_EQ(control->dirtyBits() & 2, 2);
    control->update(0.0f);
    EXPECT_EQ(control->currentSkin(), control->getSkin(Control::NORMAL));
    EXPECT_NE(control->currentSkin(), shared);
    EXPECT_EQ(control->currentSkin()->getColor(), Vector4(1, 0, 0, 1));

    // A new style drops the copy and its skin at once.
    control->setStyle(style("FocusOnly"));
    EXPECT_EQ(control->currentSkin(), nullptr);
    // The normal overlay of FocusOnly has no skin, so zero sprites are drawn.
    EXPECT_EQ(control->draw(nullptr, Rectangle(0, 0, 128, 96)), 0u);
}

// A control may hold the last reference on its theme; moving to another style of that theme keeps it alive.
TEST_F(ControlStyleTest, ControlHoldingTheLastReferenceMovesWithinItsTheme)
{
    // The theme is written for this test so that no fixture object holds a reference to it, and
    // its count can really drop to one.
    files.write("res/ui/other.theme", "theme\n{\n    texture = atlas.png\n    style A\n    {\n    }\n"
                                      "    style B\n    {\n    }\n}\n");
    Theme* other = Theme::create("res/ui/other.theme");
    ASSERT_NE(other, nullptr);
    Released<TestControl> control(new TestControl());
    control->initialize("A", other->getStyle("A"), nullptr);
    // Gives the control its own copy, so the move to B also has to delete a style that belongs to
    // this theme.
    control->setOpacity(0.5f);
    // Drops the reference from create(). What remains is the control's, as the next line asserts.
    other->release();
    ASSERT_EQ(control->getTheme()->getRefCount(), 1u);

    // B belongs to the theme that the control alone keeps alive. If setStyle() let go of the old
    // theme before taking hold of the new style's, the count would reach zero and B would be
    // destroyed in the middle of the call.
    control->setStyle(control->getTheme()->getStyle("B"));
    ASSERT_NE(control->getTheme(), nullptr);
    EXPECT_STREQ(control->getStyle()->getId(), "B");
    // Still exactly one: the move neither leaked a reference nor gave up the last one.
    EXPECT_EQ(control->getTheme()->getRefCount(), 1u);
}

}
