/*
 * Loads small theme texts and checks the styles that come out of them, then changes those styles,
 * copies of them and a control that uses them. A helper puts shared sprites in front of a test's
 * own style text, loads the result as one theme and hands back a single style, whose overlay slots
 * are then compared by pointer as well as by value. Identity matters because one overlay may fill
 * several slots, while a copy must not share its overlays with the style it came from. Log
 * captures are made before the theme is loaded, and warnings are compared as whole ordered lists,
 * so an extra, lost or reordered warning fails a test too.
 */
#include "ui/Theme.h"
#include "ui/ThemeImage.h"
#include "ui/ThemeImageList.h"
#include "ui/ThemeSkin.h"
#include "ui/ThemeStyle.h"
#include "ui/ThemeStyleOverlay.h"
#include "animation/AnimationValue.h"
#include "graphics/Font.h"

#include "LogCapture.h"
#include "PropertiesText.h"
#include "TestControls.h"
#include "ThemeFixture.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

// Styles read from theme files: which overlay fills which slot, what a state
// takes from the normal one, copies, the opacity property, and overlays
// without the sprites their operations concern.

using gameplay::Font;
using gameplay::Rectangle;
using gameplay::Theme;
using gameplay::Vector4;
using gameplay::test::LogCapture;
using Overlay = gameplay::Theme::Style::Overlay;
using Style = gameplay::Theme::Style;
using Strings = std::vector<std::string>;

namespace
{

// Sprites and a font for the styles below to name.
const char* const SPRITES = R"(
    skin frame
    {
        border
        {
            top = 2
            bottom = 2
            left = 2
            right = 2
        }
        region = 0, 0, 16, 16
        color = #336699ff
    }
    skin other
    {
        region = 32, 0, 16, 16
    }
    imageList marks
    {
        image dot
        {
            region = 64, 0, 8, 8
            color = #ff000080
        }
    }
    imageList otherMarks
    {
    }
    image pointer
    {
        region = 80, 0, 8, 8
    }
)";

// Adds two helpers to the theme fixture: one goes from style text to a loaded style, the other
// flattens a style's slots into a vector that can be compared in one expectation.
class ThemeStyleTest : public gameplay::test::ThemeFixture
{
protected:
    /** The style of that id from a theme of the sprites above and the text given. */
    Style* style(const std::string& styles, const char* id = "s")
    {
        // The sprites come first in the text, so a style can name frame, other, marks, otherMarks
        // and pointer without declaring them.
        Theme* theme = load(SPRITES + styles);
        // ASSERT_NE returns without a value and so does not compile in a function that returns
        // one. The failure is recorded here, null goes back, and the caller's own ASSERT_NE stops
        // the test.
        EXPECT_NE(theme, nullptr);
        return theme ? theme->getStyle(id) : nullptr;
    }

    // Lists the overlays in slot order: normal, focus, active, disabled, hover. An empty slot
    // stays in the list as null, so the positions never shift. The pointers are borrowed and add
    // no references.
    static std::vector<Overlay*> slots(const Style* style)
    {
        std::vector<Overlay*> out;
        // The position in the result equals the slot's enum value, which lets tests write
        // o[Style::OVERLAY_HOVER]. OVERLAY_MAX is the bound and not a slot.
        for (int slot = Style::OVERLAY_NORMAL; slot < Style::OVERLAY_MAX; ++slot)
            out.push_back(style->getOverlay(static_cast<Style::OverlayType>(slot)));
        return out;
    }
};

// A style with only stateNormal shows the fallback rule for absent states: focus and disabled
// point at the very same overlay object, while active and hover are left null rather than filled.
TEST_F(ThemeStyleTest, FocusAndDisabledShareTheNormalOverlayWhenAbsentActiveAndHoverStayEmpty)
{
    Style* s = style(R"(
    style s
    {
        stateNormal
        {
            skin = frame
        }
    }
)");
    ASSERT_NE(s, nullptr);
    Overlay* normal = s->getOverlay(Style::OVERLAY_NORMAL);
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(slots(s), (std::vector<Overlay*>{normal, normal, nullptr, normal, nullptr}));
    // One reference for each slot that holds the overlay: normal, focus and disabled.
    EXPECT_EQ(normal->getRefCount(), 3u);
    // The bound itself is accepted as an argument and gives null.
    EXPECT_EQ(s->getOverlay(Style::OVERLAY_MAX), nullptr);
    EXPECT_STREQ(s->getId(), "s");
    EXPECT_EQ(s->getTheme(), themes.back());
}

// Checks inheritance value by value. A state that leaves a value out, or gives one that cannot be
// used, gets the normal overlay's value for it, while the values it does give replace the normal
// ones singly.
TEST_F(ThemeStyleTest, OtherStatesTakeWhatTheyLeaveOutFromTheNormalOverlay)
{
    LogCapture log;
    // stateHover stands before stateNormal on purpose: hover must still inherit the normal values,
    // so the order of the states in the file must not matter.
    Style* s = style(R"(
    style s
    {
        stateHover
        {
            textColor = #00ff00ff
        }
        stateNormal
        {
            skin = frame
            imageList = marks
            cursor = pointer
            font = res/Font.gpb
            fontSize = 20
            textColor = #ff0000ff
            textAlignment = ALIGN_VCENTER_HCENTER
            rightToLeft = true
            opacity = 0.75
        }
        stateFocus
        {
            font = res/Missing.gpb
            textColor = #12
            skin = nothing
            fontSize = 12
        }
        stateActive
        {
            skin = other
            imageList = otherMarks
            rightToLeft = false
        }
    }
)");
    ASSERT_NE(s, nullptr);
    const std::vector<Overlay*> o = slots(s);
    Overlay* normal = o[Style::OVERLAY_NORMAL];
    // The rows below compare fonts with this one, and null would equal null, so the test stops
    // here if the font did not load. The captured log is printed to tell why.
    ASSERT_NE(normal->getFont(), nullptr) << log.text();
    EXPECT_EQ(normal->getTextColor(), Vector4(1, 0, 0, 1));
    EXPECT_EQ(normal->getFontSize(), 20u);
    EXPECT_EQ(normal->getTextAlignment(), Font::ALIGN_VCENTER_HCENTER);
    EXPECT_TRUE(normal->getTextRightToLeft());
    EXPECT_EQ(normal->getOpacity(), 0.75f);

    // What one slot is expected to hold where the states differ. Cursor, font, alignment and
    // opacity are not in the row because they must match the normal overlay in every slot checked.
    struct Row
    {
        Style::OverlayType slot;
        const char* skin;
        const char* imageList;
        Vector4 textColor;
        unsigned int fontSize;
        bool rightToLeft;
    };
    // Hover changes only the colour, so its size stays 20. Focus gives a usable size of 12 beside
    // three unusable values, so 12 is taken and the rest falls back. Disabled is absent from the
    // file and repeats the normal values.
    const Row rows[] = {
        {Style::OVERLAY_HOVER, "frame", "marks", Vector4(0, 1, 0, 1), 20, true},
        // A font that does not load, a colour that does not parse and an unknown skin: the normal ones.
        {Style::OVERLAY_FOCUS, "frame", "marks", Vector4(1, 0, 0, 1), 12, true},
        {Style::OVERLAY_ACTIVE, "other", "otherMarks", Vector4(1, 0, 0, 1), 20, false},
        {Style::OVERLAY_DISABLED, "frame", "marks", Vector4(1, 0, 0, 1), 20, true},
    };
    for (const Row& row : rows)
    {
        const Overlay* overlay = o[row.slot];
        ASSERT_NE(overlay, nullptr) << row.slot;
        // Skins and image lists are told apart by id, since the states name different ones. Cursor
        // and font are compared by pointer below: an inherited one is the same object as the
        // normal overlay's.
        EXPECT_STREQ(overlay->getSkin()->getId(), row.skin) << row.slot;
        EXPECT_STREQ(overlay->getImageList()->getId(), row.imageList) << row.slot;
        EXPECT_EQ(overlay->getCursor(), normal->getCursor()) << row.slot;
        EXPECT_EQ(overlay->getFont(), normal->getFont()) << row.slot;
        EXPECT_EQ(overlay->getTextColor(), row.textColor) << row.slot;
        EXPECT_EQ(overlay->getFontSize(), row.fontSize) << row.slot;
        EXPECT_EQ(overlay->getTextAlignment(), Font::ALIGN_VCENTER_HCENTER) << row.slot;
        EXPECT_EQ(overlay->getTextRightToLeft(), row.rightToLeft) << row.slot;
        EXPECT_EQ(overlay->getOpacity(), 0.75f) << row.slot;
    }
    // Only the disabled slot shares the normal overlay; the states given have their own.
    EXPECT_EQ(o[Style::OVERLAY_DISABLED], normal);
    // A state present in the file gets an overlay object of its own even though most of its values
    // are inherited, so changing it later does not change the normal one.
    EXPECT_NE(o[Style::OVERLAY_HOVER], normal);
    EXPECT_NE(o[Style::OVERLAY_FOCUS], normal);
}

// With no stateNormal in the file the style still has a normal overlay, with white text, no font,
// no skin and full opacity. Hover inherits from that overlay, which is why its text is white too.
TEST_F(ThemeStyleTest, WithoutStateNormalTheTextIsWhiteAndThereIsNoFont)
{
    Style* s = style(R"(
    style s
    {
        stateHover
        {
            opacity = 0.5
        }
    }
)");
    ASSERT_NE(s, nullptr);
    const Overlay* normal = s->getOverlay(Style::OVERLAY_NORMAL);
    EXPECT_EQ(normal->getTextColor(), Vector4::one());
    EXPECT_EQ(normal->getFont(), nullptr);
    EXPECT_EQ(normal->getSkin(), nullptr);
    EXPECT_EQ(normal->getTextAlignment(), Font::ALIGN_TOP_LEFT);
    EXPECT_EQ(normal->getOpacity(), 1.0f);
    const Overlay* hover = s->getOverlay(Style::OVERLAY_HOVER);
    ASSERT_NE(hover, nullptr);
    EXPECT_EQ(hover->getTextColor(), Vector4::one());
    EXPECT_EQ(hover->getOpacity(), 0.5f);
}

// An empty stateNormal is not the same as a missing one: the text colour then defaults to opaque
// black, where a style without the namespace gets white. The size is 0 and the opacity 1.
TEST_F(ThemeStyleTest, AStateNormalReadsItsOwnDefaults)
{
    Style* s = style(R"(
    style s
    {
        stateNormal
        {
        }
    }
)");
    ASSERT_NE(s, nullptr);
    const Overlay* normal = s->getOverlay(Style::OVERLAY_NORMAL);
    EXPECT_EQ(normal->getTextColor(), Vector4(0, 0, 0, 1));
    EXPECT_EQ(normal->getFont(), nullptr);
    EXPECT_EQ(normal->getFontSize(), 0u);
    EXPECT_FALSE(normal->getTextRightToLeft());
    EXPECT_EQ(normal->getOpacity(), 1.0f);
}

// A negative "fontSize" would become a size of about four billion: the theme and a control's description
// refuse it with a warning and keep the size they had.
TEST_F(ThemeStyleTest, NegativeFontSizesAreRefusedWhereverTheyAreRead)
{
    // Must exist before the theme is loaded, because the first three warnings come from loading
    // it.
    LogCapture log;
    Style* s = style(R"(
    style s
    {
        stateNormal
        {
            fontSize = -3
        }
        stateHover
        {
            fontSize = -5
        }
        stateActive
        {
            fontSize = 14
        }
    }
    style sized
    {
        stateNormal
        {
            fontSize = 20
        }
        stateHover
        {
            fontSize = -5
        }
    }
)");
    ASSERT_NE(s, nullptr);
    const Style* sized = s->getTheme()->getStyle("sized");
    EXPECT_EQ(s->getOverlay(Style::OVERLAY_NORMAL)->getFontSize(), 0u);
    EXPECT_EQ(s->getOverlay(Style::OVERLAY_HOVER)->getFontSize(), 0u);
    EXPECT_EQ(s->getOverlay(Style::OVERLAY_ACTIVE)->getFontSize(), 14u);
    EXPECT_EQ(sized->getOverlay(Style::OVERLAY_HOVER)->getFontSize(), 20u);

    // The parsed text is a root that holds the "control" namespace, and getNextNamespace() below
    // steps into it. The unique_ptr owns the root and keeps it alive while the control reads from
    // it.
    std::unique_ptr<gameplay::Properties> description(gameplay::test::parseProperties(
        "control\n{\n    fontSize = -7\n    stateFocus\n    {\n        fontSize = -9\n    }\n}\n"));
    gameplay::test::Released<gameplay::test::TestControl> control(new gameplay::test::TestControl());
    control->initialize("sized", s->getTheme()->getStyle("sized"), description->getNextNamespace());
    EXPECT_EQ(control->getFontSize(gameplay::Control::NORMAL), 20u);
    EXPECT_EQ(control->getFontSize(gameplay::Control::FOCUS), 20u);
    // Both sizes in the description were refused, so nothing was left to override and the control
    // still uses the theme's style instead of a copy of its own.
    EXPECT_FALSE(control->ownsStyle());

    const std::string refused = "readFontSize -- Property 'fontSize' is negative ";
    // The messages come in reading order: "s" normal and hover, "sized" hover, then the control's
    // own size and its focus state. Each names the size that remains, which is 0 for the first two
    // and 20 for the rest.
    EXPECT_EQ(log.warnings(), (Strings{refused + "(-3); the font size stays 0.",
                                       refused + "(-5); the font size stays 0.",
                                       refused + "(-5); the font size stays 20.",
                                       refused + "(-7); the font size stays 20.",
                                       refused + "(-9); the font size stays 20."}));
}

// Repeated namespaces: the later margin and the later stateActive count, so top is 1 and not 9,
// and the active opacity is 0.125 and not 0.5. Unknown namespaces are skipped together with what
// they contain.
TEST_F(ThemeStyleTest, MarginsPaddingsAndLaterStatesWinUnknownNamespacesAreIgnored)
{
    Style* s = style(R"(
    style s
    {
        margin
        {
            top = 9
        }
        stateNormal
        {
            opacity = 0.25
        }
        stateBogus
        {
            opacity = 0.5
        }
        extra
        {
            stateHover
            {
                opacity = 0.5
            }
        }
        margin
        {
            top = 1
            bottom = 2
            left = 3
            right = 4
        }
        padding
        {
            right = 7
        }
        stateActive
        {
            opacity = 0.5
        }
        stateActive
        {
            opacity = 0.125
        }
    }
)");
    ASSERT_NE(s, nullptr);
    const Overlay* normal = s->getOverlay(Style::OVERLAY_NORMAL);
    // The last entry, hover, is null: the stateHover nested in "extra" must not be picked up. The
    // const_casts are there because "normal" points to const while the vector holds plain
    // pointers.
    EXPECT_EQ(slots(s), (std::vector<Overlay*>{const_cast<Overlay*>(normal), const_cast<Overlay*>(normal),
                                               s->getOverlay(Style::OVERLAY_ACTIVE), const_cast<Overlay*>(normal),
                                               nullptr}));
    EXPECT_EQ(normal->getOpacity(), 0.25f);
    ASSERT_NE(s->getOverlay(Style::OVERLAY_ACTIVE), nullptr);
    EXPECT_EQ(s->getOverlay(Style::OVERLAY_ACTIVE)->getOpacity(), 0.125f);
    const Theme::SideRegions& margin = s->getMargin();
    EXPECT_EQ((std::vector<float>{margin.top, margin.bottom, margin.left, margin.right}),
              (std::vector<float>{1, 2, 3, 4}));
    // Only right is given, so the other three sides of the padding are 0.
    const Theme::SideRegions& padding = s->getPadding();
    EXPECT_EQ((std::vector<float>{padding.top, padding.bottom, padding.left, padding.right}),
              (std::vector<float>{0, 0, 0, 7}));
}

// Follows nan and infinities through three ways in: the theme file, the setters of a control, and
// the setters of the style and its overlay. In each case the refusal is per component: the finite
// numbers given beside the bad one still take effect.
TEST_F(ThemeStyleTest, NumbersThatAreNotFiniteAreRefusedWithAWarningAndTheValueKept)
{
    // The second margin namespace replaces the first except for its refused top; a 1e39 reads as infinite.
    LogCapture log;
    // 1e39 is above the largest float, about 3.4e38, which is why it counts as infinite. Each
    // sprite and style below has at least one good number next to a bad one, so a refusal of the
    // whole value would show.
    Style* s = style(R"(
    skin bad
    {
        border
        {
            top = 3
            left = nan
            right = 1e39
        }
        region = 0, nan, 16, 16
    }
    imageList badMarks
    {
        image dot
        {
            region = 1, 2, inf, 4
        }
    }
    image badPointer
    {
        region = -inf, 0, 8, 8
    }
    style s
    {
        margin
        {
            top = 5
            left = 6
        }
        margin
        {
            top = nan
            bottom = 2
        }
        padding
        {
            left = 1
            right = -inf
        }
        stateNormal
        {
            skin = bad
            imageList = badMarks
            cursor = badPointer
            opacity = nan
        }
        stateHover
        {
            opacity = inf
        }
        stateActive
        {
            opacity = 0.5
        }
    }
)");
    ASSERT_NE(s, nullptr);
    // Puts the sides in the order top, bottom, left, right, the same order the border, margin and
    // padding setters take them in.
    auto sides = [](const Theme::SideRegions& regions) {
        return std::vector<float>{regions.top, regions.bottom, regions.left, regions.right};
    };
    Overlay* normal = s->getOverlay(Style::OVERLAY_NORMAL);
    ASSERT_NE(normal->getSkin(), nullptr);
    // Top is the 3 given; bottom was not given, and left and right were refused, so these three
    // stay at the starting 0.
    EXPECT_EQ(sides(normal->getBorder()), (std::vector<float>{3, 0, 0, 0}));
    EXPECT_EQ(normal->getSkinRegion(), Rectangle(0, 0, 16, 16));
    EXPECT_EQ(normal->getImageRegion("dot"), Rectangle(1, 2, 0, 4));
    EXPECT_EQ(normal->getCursorRegion(), Rectangle(0, 0, 8, 8));
    // Top keeps the 5 of the first margin because the second one's nan was refused, and bottom is
    // the new 2. Left is 0 and not 6: the second margin does not mention it, and that resets it.
    EXPECT_EQ(sides(s->getMargin()), (std::vector<float>{5, 2, 0, 0}));
    EXPECT_EQ(sides(s->getPadding()), (std::vector<float>{0, 0, 1, 0}));
    EXPECT_EQ(normal->getOpacity(), 1.0f);
    EXPECT_EQ(s->getOverlay(Style::OVERLAY_HOVER)->getOpacity(), 1.0f) << "the normal overlay's";
    EXPECT_EQ(s->getOverlay(Style::OVERLAY_ACTIVE)->getOpacity(), 0.5f);
    const std::string refused = " is not a finite number; it is left as it was.";
    // The normal state's opacity is reported before the margin and padding although it comes after
    // them in the file: stateNormal is read ahead of the rest, so that other states can inherit
    // from it. Hover's opacity comes last.
    EXPECT_EQ(log.warnings(), (Strings{"create -- Skin 'bad' border left nan" + refused,
                                       "create -- Skin 'bad' border right inf" + refused,
                                       "create -- Skin 'bad' region y nan" + refused,
                                       "create -- Image 'dot' region width inf" + refused,
                                       "create -- Image 'badPointer' region x -inf" + refused,
                                       "create -- Style 's' opacity nan" + refused,
                                       "create -- Style 's' margin top nan" + refused,
                                       "create -- Style 's' padding right -inf" + refused,
                                       "create -- Style 's' opacity inf" + refused}));

    // The setters of a control, then those of the style and the overlay it copied from.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Infinity is tried with both signs, since a check for nan or for one sign alone would let the
    // other through.
    const float inf = std::numeric_limits<float>::infinity();
    gameplay::test::Released<gameplay::test::TestControl> control(new gameplay::test::TestControl());
    control->setId("c");
    control->setStyle(s);
    // Drops the warnings from loading, so the list checked below holds only those of the setters.
    log.clear();
    control->setMargin(nan, 1, 2, 3);
    control->setPadding(4, -inf, 5, 6);
    control->setBorder(inf, 7, 8, 9);
    control->setOpacity(nan);
    EXPECT_EQ(sides(control->getMargin()), (std::vector<float>{5, 1, 2, 3}));
    EXPECT_EQ(sides(control->getPadding()), (std::vector<float>{4, 0, 5, 6}));
    // The control's setters reach several states, and a refused part keeps what that state had.
    // For opacity this is 1 in normal and 0.5 in active, so the two must not be levelled to one
    // value.
    for (gameplay::Control::State state : {gameplay::Control::NORMAL, gameplay::Control::ACTIVE})
    {
        EXPECT_EQ(sides(control->getBorder(state)), (std::vector<float>{3, 7, 8, 9})) << state;
        EXPECT_EQ(control->getOpacity(state), state == gameplay::Control::NORMAL ? 1.0f : 0.5f) << state;
    }
    // The style still has its loaded values here. The refused bottom stays 2, from the file, and
    // not the 1 given to the control, so the control's setters worked on a copy.
    s->setMargin(1, nan, 2, 3);
    s->setPadding(inf, 1, 1, 1);
    normal->setBorder(1, 1, -inf, 1);
    normal->setOpacity(inf);
    EXPECT_EQ(sides(s->getMargin()), (std::vector<float>{1, 2, 2, 3}));
    EXPECT_EQ(sides(s->getPadding()), (std::vector<float>{0, 1, 1, 1}));
    EXPECT_EQ(sides(normal->getBorder()), (std::vector<float>{1, 1, 0, 1}));
    EXPECT_EQ(normal->getOpacity(), 1.0f);
    // One warning for each call, also where a control's setter covers several states.
    EXPECT_EQ(log.warnings(), (Strings{"setMargin -- Control 'c' margin top nan" + refused,
                                       "setPadding -- Control 'c' padding bottom -inf" + refused,
                                       "setBorder -- Control 'c' border top inf" + refused,
                                       "setOpacity -- Control 'c' opacity nan" + refused,
                                       "setMargin -- Style 's' margin bottom nan" + refused,
                                       "setPadding -- Style 's' padding top inf" + refused,
                                       "setBorder -- Skin 'bad' border left -inf" + refused,
                                       "setOpacity -- Overlay opacity inf" + refused}));

    // Regions and colours, of the control (its own copy) and of the style's overlay: the part refused is kept.
    using V = std::vector<float>;
    // Rectangles and colours become plain float vectors, so that one row type can hold the
    // expected parts of either and a failure prints the numbers.
    auto parts = [](const Rectangle& r) { return V{r.x, r.y, r.width, r.height}; };
    auto colour = [](const Vector4& c) { return V{c.x, c.y, c.z, c.w}; };
    // Size of one atlas pixel in texture coordinates, which the overlay's region setters need as
    // factors. The control's setters do without them.
    const float tw = 1.0f / ATLAS_WIDTH;
    const float th = 1.0f / ATLAS_HEIGHT;
    gameplay::AnimationValue nanOpacity(1);
    nanOpacity.setFloat(0, nan);
    // One setter call with a single bad component. After "set" has run, "get" must give "kept",
    // and the log must hold just "warning" followed by the common ending.
    struct Row
    {
        std::function<void()> set;
        std::function<V()> get;
        V kept;
        std::string warning;
    };
    // Region y shows the rule: the control's "dot" was loaded as 1, 2, 0, 4, and setting 4, -inf,
    // 6, 7 gives 4, 2, 6, 7. No property of one object is set twice, so each refused part goes
    // back to the loaded value or its default. The overlay's rows keep file values such as width
    // 16, which the control's rows would have changed if the two shared sprites.
    const Row rows[] = {
        {[&] { control->setSkinRegion(Rectangle(nan, 1, 2, 3)); }, [&] { return parts(control->getSkinRegion()); },
         V{0, 1, 2, 3}, "setSkinRegion -- Control 'c' skin region x nan"},
        {[&] { control->setSkinColor(Vector4(0.5f, inf, 0.5f, 1)); }, [&] { return colour(control->getSkinColor()); },
         V{0.5f, 1, 0.5f, 1}, "setSkinColor -- Control 'c' skin colour green inf"},
        {[&] { control->setImageRegion("dot", Rectangle(4, -inf, 6, 7)); },
         [&] { return parts(control->getImageRegion("dot")); }, V{4, 2, 6, 7},
         "setImageRegion -- Control 'c' image region y -inf"},
        {[&] { control->setImageColor("dot", Vector4(nan, 0, 0, 0)); },
         [&] { return colour(control->getImageColor("dot")); }, V{1, 0, 0, 0},
         "setImageColor -- Control 'c' image colour red nan"},
        {[&] { control->setCursorRegion(Rectangle(1, 1, nan, 1)); }, [&] { return parts(control->getCursorRegion()); },
         V{1, 1, 8, 1}, "setCursorRegion -- Control 'c' cursor region width nan"},
        {[&] { control->setCursorColor(Vector4(0, 0, 0, -inf)); }, [&] { return colour(control->getCursorColor()); },
         V{0, 0, 0, 1}, "setCursorColor -- Control 'c' cursor colour alpha -inf"},
        {[&] { control->setTextColor(Vector4(inf, 0.5f, 0.5f, 0.5f)); },
         [&] { return colour(control->getTextColor()); }, V{0, 0.5f, 0.5f, 0.5f},
         "setTextColor -- Control 'c' text colour red inf"},
        {[&] { normal->setSkinRegion(Rectangle(2, 2, inf, 2), tw, th); },
         [&] { return parts(normal->getSkinRegion()); }, V{2, 2, 16, 2},
         "setSkinRegion -- Skin 'bad' region width inf"},
        {[&] { normal->setSkinColor(Vector4(0, 0, nan, 0)); }, [&] { return colour(normal->getSkinColor()); },
         V{0, 0, 1, 0}, "setSkinColor -- Skin 'bad' colour blue nan"},
        {[&] { normal->setImageRegion("dot", Rectangle(3, 3, 3, nan), tw, th); },
         [&] { return parts(normal->getImageRegion("dot")); }, V{3, 3, 3, 4},
         "setImageRegion -- Image 'dot' region height nan"},
        {[&] { normal->setImageColor("dot", Vector4(0, -inf, 0, 0)); },
         [&] { return colour(normal->getImageColor("dot")); }, V{0, 1, 0, 0},
         "setImageColor -- Image 'dot' colour green -inf"},
        {[&] { normal->setCursorRegion(Rectangle(inf, 5, 5, 5), tw, th); },
         [&] { return parts(normal->getCursorRegion()); }, V{0, 5, 5, 5},
         "setCursorRegion -- Image 'badPointer' region x inf"},
        {[&] { normal->setCursorColor(Vector4(nan, 0, 0, 0)); }, [&] { return colour(normal->getCursorColor()); },
         V{1, 0, 0, 0}, "setCursorColor -- Image 'badPointer' colour red nan"},
        {[&] { normal->setTextColor(Vector4(1, 1, 1, nan)); }, [&] { return colour(normal->getTextColor()); },
         V{1, 1, 1, 1}, "setTextColor -- Overlay text colour alpha nan"},
        // The animated opacity goes through the setter.
        {[&] { normal->setAnimationPropertyValue(Overlay::ANIMATE_OPACITY, &nanOpacity); },
         [&] { return V{normal->getOpacity()}; }, V{1}, "setOpacity -- Overlay opacity nan"},
    };
    for (const Row& row : rows)
    {
        // Cleared for each row, so that exactly one warning is expected and none carries over.
        log.clear();
        row.set();
        EXPECT_EQ(row.get(), row.kept) << row.warning;
        EXPECT_EQ(log.warnings(), Strings{row.warning + refused});
    }
    // The texture coordinates follow the regions kept.
    for (const Overlay* overlay : {normal, control->getOverlay(gameplay::Control::NORMAL)})
    {
        // The sum is a short test of all four coordinates: a nan or an infinity in any of them
        // makes the sum nan or infinite as well.
        for (const Theme::UVs& uvs : {overlay->getSkinUVs(Theme::Skin::CENTER), overlay->getImageUVs("dot"),
                                      overlay->getCursorUVs()})
            EXPECT_TRUE(std::isfinite(uvs.u1 + uvs.v1 + uvs.u2 + uvs.v2));
    }
}

// Copying a style splits what its slots shared. Normal, focus and disabled are one overlay in the
// theme's style but three in the copy, each with its own skin, image list and cursor; an empty
// slot stays empty.
TEST_F(ThemeStyleTest, ACopyGivesEverySlotItsOwnOverlayAndSprites)
{
    Style* s = style(R"(
    style s
    {
        stateNormal
        {
            skin = frame
            imageList = marks
            cursor = pointer
            font = res/Font.gpb
        }
        stateHover
        {
            opacity = 0.5
        }
    }
)");
    ASSERT_NE(s, nullptr);
    const Overlay* normal = s->getOverlay(Style::OVERLAY_NORMAL);
    // Taken before the copy is made, as the base for counting the references it adds and gives
    // back.
    const unsigned int fontReferences = normal->getFont()->getRefCount();
    {
        // The inner block ends the copy's life before the last check, which needs its references
        // to be gone.
        Style copy(*s);
        const std::vector<Overlay*> o = slots(&copy);
        ASSERT_NE(o[Style::OVERLAY_NORMAL], nullptr);
        ASSERT_NE(o[Style::OVERLAY_FOCUS], nullptr);
        ASSERT_NE(o[Style::OVERLAY_DISABLED], nullptr);
        EXPECT_EQ(o[Style::OVERLAY_ACTIVE], nullptr);
        ASSERT_NE(o[Style::OVERLAY_HOVER], nullptr);
        EXPECT_EQ(o[Style::OVERLAY_HOVER]->getOpacity(), 0.5f);
        for (Style::OverlayType slot : {Style::OVERLAY_NORMAL, Style::OVERLAY_FOCUS, Style::OVERLAY_DISABLED})
        {
            const Overlay* overlay = o[slot];
            EXPECT_NE(overlay, normal) << slot;
            // Held by its own slot alone, where the theme's overlay is held by three.
            EXPECT_EQ(overlay->getRefCount(), 1u) << slot;
            EXPECT_NE(overlay->getSkin(), normal->getSkin()) << slot;
            // The sprites are different objects with equal contents, so pointers are compared for
            // difference and colours for equality.
            EXPECT_EQ(overlay->getSkinColor(), normal->getSkinColor()) << slot;
            EXPECT_NE(overlay->getImageList(), normal->getImageList()) << slot;
            EXPECT_NE(overlay->getImageList()->getImage("dot"), normal->getImageList()->getImage("dot")) << slot;
            EXPECT_EQ(overlay->getImageColor("dot"), normal->getImageColor("dot")) << slot;
            EXPECT_NE(overlay->getCursor(), normal->getCursor()) << slot;
            // The font is the exception: it is shared by reference and not duplicated.
            EXPECT_EQ(overlay->getFont(), normal->getFont()) << slot;
        }
        EXPECT_NE(o[Style::OVERLAY_NORMAL], o[Style::OVERLAY_FOCUS]);
        EXPECT_NE(o[Style::OVERLAY_FOCUS], o[Style::OVERLAY_DISABLED]);
        // Four overlays of the copy hold the font: normal, focus, disabled and hover, which
        // inherited it. Active is empty and adds none.
        EXPECT_EQ(normal->getFont()->getRefCount(), fontReferences + 4);

        // A change to the copy leaves the theme's style alone.
        o[Style::OVERLAY_NORMAL]->setSkinColor(Vector4(0, 0, 0, 1));
        o[Style::OVERLAY_NORMAL]->setImageColor("dot", Vector4(0, 0, 1, 1));
        copy.setMargin(5, 5, 5, 5);
        // The skin's colour from the file, #336699ff: 0x33 is 51, and 51 / 255 is 0.2; 0x66 gives
        // 0.4 and 0x99 gives 0.6.
        EXPECT_EQ(normal->getSkinColor(), Vector4(0.2f, 0.4f, 0.6f, 1));
        // From #ff000080: the alpha 0x80 is 128, so the exact value is 128 / 255 and not 0.5.
        EXPECT_EQ(normal->getImageColor("dot"), Vector4(1, 0, 0, 128.0f / 255.0f));
        EXPECT_EQ(s->getMargin().top, 0.0f);
    }
    // The destroyed copy has released its four references to the font.
    EXPECT_EQ(normal->getFont()->getRefCount(), fontReferences);
}

TEST_F(ThemeStyleTest, OpacityIsAnimationPropertyOne)
{
    Style* s = style("    style s\n    {\n    }\n");
    ASSERT_NE(s, nullptr);
    Overlay* overlay = s->getOverlay(Style::OVERLAY_NORMAL);
    EXPECT_EQ(overlay->getAnimationPropertyComponentCount(Overlay::ANIMATE_OPACITY), 1u);
    // An id that is not a property is answered with -1 turned into unsigned, the largest value, so
    // callers must not use the count without checking it.
    EXPECT_EQ(overlay->getAnimationPropertyComponentCount(2), static_cast<unsigned int>(-1));

    gameplay::AnimationValue value(1);
    value.setFloat(0, 0.0f);
    // The last argument is a blend weight between the present value and the new one. The opacity
    // starts at 1, so half way to 0 gives 1 * 0.5 + 0 * 0.5 = 0.5.
    overlay->setAnimationPropertyValue(Overlay::ANIMATE_OPACITY, &value, 0.5f);
    EXPECT_FLOAT_EQ(overlay->getOpacity(), 0.5f);
    // At full weight this would set the opacity to 0 if the unknown id were taken for a property;
    // it is ignored and 0.5 remains.
    overlay->setAnimationPropertyValue(7, &value, 1.0f);
    EXPECT_FLOAT_EQ(overlay->getOpacity(), 0.5f);

    gameplay::AnimationValue read(1);
    overlay->getAnimationPropertyValue(Overlay::ANIMATE_OPACITY, &read);
    EXPECT_FLOAT_EQ(read.getFloat(0), 0.5f);
}

// A style without states has a normal overlay with no skin, image list or cursor. The setters must
// then do nothing instead of using a null sprite, and the getters must still return something
// usable.
TEST_F(ThemeStyleTest, OverlaysWithoutTheirSpritesGiveEmptyValuesAndIgnoreSetters)
{
    Style* s = style("    style s\n    {\n    }\n");
    ASSERT_NE(s, nullptr);
    Overlay* overlay = s->getOverlay(Style::OVERLAY_NORMAL);
    overlay->setBorder(1, 2, 3, 4);
    overlay->setSkinColor(Vector4(1, 0, 0, 1));
    overlay->setSkinRegion(Rectangle(1, 2, 3, 4), 1, 1);
    overlay->setImageRegion("dot", Rectangle(1, 2, 3, 4), 1, 1);
    overlay->setImageColor("dot", Vector4(1, 0, 0, 1));
    overlay->setCursorRegion(Rectangle(1, 2, 3, 4), 1, 1);
    overlay->setCursorColor(Vector4(1, 0, 0, 1));

    const Theme::SideRegions& border = overlay->getBorder();
    EXPECT_EQ((std::vector<float>{border.top, border.bottom, border.left, border.right}),
              (std::vector<float>{0, 0, 0, 0}));
    // The empty colours differ: without a skin the answer is opaque white, but without an image or
    // a cursor it is all zero, which is transparent.
    EXPECT_EQ(overlay->getSkinColor(), Vector4::one());
    EXPECT_EQ(overlay->getSkinRegion(), Rectangle());
    EXPECT_EQ(overlay->getSkinUVs(Theme::Skin::CENTER).u2, 0.0f);
    EXPECT_EQ(overlay->getImageColor("dot"), Vector4::zero());
    EXPECT_EQ(overlay->getImageRegion("dot"), Rectangle());
    EXPECT_EQ(overlay->getImageUVs("dot").v1, 0.0f);
    EXPECT_EQ(overlay->getCursorColor(), Vector4::zero());
    EXPECT_EQ(overlay->getCursorRegion(), Rectangle());
    EXPECT_EQ(overlay->getCursorUVs().v1, 0.0f);
}

// Works on a copy of the style, so the theme's sprites stay as loaded and can be compared with at
// the end. Regions are given in atlas pixels, and the texture coordinates are checked against a
// 256 by 128 atlas.
TEST_F(ThemeStyleTest, SpriteSettersChangeTheOverlaysOwnSprites)
{
    Style* s = style(R"(
    style s
    {
        stateNormal
        {
            skin = frame
            imageList = marks
            cursor = pointer
        }
    }
)");
    ASSERT_NE(s, nullptr);
    Style copy(*s);
    Overlay* overlay = copy.getOverlay(Style::OVERLAY_NORMAL);
    const float tw = 1.0f / ATLAS_WIDTH;
    const float th = 1.0f / ATLAS_HEIGHT;

    // A new border shows only once the region is set again.
    const float centreBefore = overlay->getSkinUVs(Theme::Skin::CENTER).u1;
    // setBorder stores the sides only. The nine areas of the skin are worked out when the region
    // is set, so a caller that changes both must set the region last.
    overlay->setBorder(4, 4, 8, 8);
    EXPECT_EQ(overlay->getBorder().left, 8.0f);
    EXPECT_EQ(overlay->getSkinUVs(Theme::Skin::CENTER).u1, centreBefore);
    overlay->setSkinRegion(Rectangle(128, 64, 32, 32), tw, th);
    EXPECT_EQ(overlay->getSkinRegion(), Rectangle(128, 64, 32, 32));
    // The centre starts after the left border: 128 + 8 = 136 pixels of 256.
    EXPECT_FLOAT_EQ(overlay->getSkinUVs(Theme::Skin::CENTER).u1, 136.0f / 256);
    // The lower edge of the centre is 64 + 32 - 4 = 92 pixels from the top. V runs upwards from
    // the bottom of the texture, so it is 1 - 92 / 128.
    EXPECT_FLOAT_EQ(overlay->getSkinUVs(Theme::Skin::CENTER).v2, 1.0f - 92.0f / 128);

    overlay->setImageRegion("dot", Rectangle(0, 64, 16, 16), tw, th);
    EXPECT_EQ(overlay->getImageRegion("dot"), Rectangle(0, 64, 16, 16));
    // An image has no border, so its own edges count: v1 is 1 - 64 / 128 = 0.5, and u2 is (0 + 16)
    // / 256 = 0.0625.
    EXPECT_FLOAT_EQ(overlay->getImageUVs("dot").v1, 0.5f);
    EXPECT_FLOAT_EQ(overlay->getImageUVs("dot").u2, 0.0625f);

    overlay->setCursorRegion(Rectangle(128, 0, 128, 128), tw, th);
    overlay->setCursorColor(Vector4(0, 1, 0, 1));
    // The region begins at half the atlas width, 128 / 256, and reaches down the full height, so
    // v2 is 1 - 128 / 128 = 0.
    EXPECT_FLOAT_EQ(overlay->getCursorUVs().u1, 0.5f);
    EXPECT_FLOAT_EQ(overlay->getCursorUVs().v2, 0.0f);
    EXPECT_EQ(overlay->getCursorColor(), Vector4(0, 1, 0, 1));
    EXPECT_EQ(s->getOverlay(Style::OVERLAY_NORMAL)->getCursorColor(), Vector4::one());

    // The same skin again changes nothing; another one is held instead.
    Theme::Skin* skin = overlay->getSkin();
    const unsigned int references = skin->getRefCount();
    overlay->setSkin(skin);
    EXPECT_EQ(skin->getRefCount(), references);
    // Null is allowed and takes the skin away. The overlay gives up its reference, so the pointer
    // "skin" is not used after this.
    overlay->setSkin(nullptr);
    EXPECT_EQ(overlay->getSkin(), nullptr);
}

// A theme whose file has no styles still supplies one. It is made on the first request, returned
// again on later ones, and can then be found by its id like a style from a file.
TEST_F(ThemeStyleTest, TheEmptyStyleIsMadeOnceWithOneOverlayInThreeSlots)
{
    Theme* theme = load("");
    ASSERT_NE(theme, nullptr);
    Style* empty = theme->getEmptyStyle();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(theme->getEmptyStyle(), empty);
    EXPECT_EQ(theme->getStyle("EMPTY_STYLE"), empty);
    EXPECT_STREQ(empty->getId(), "EMPTY_STYLE");
    Overlay* overlay = empty->getOverlay(Style::OVERLAY_NORMAL);
    ASSERT_NE(overlay, nullptr);
    // The same slot pattern as a file style with only stateNormal: active and hover are null, the
    // other three share one overlay.
    EXPECT_EQ(slots(empty), (std::vector<Overlay*>{overlay, overlay, nullptr, overlay, nullptr}));
    EXPECT_EQ(overlay->getRefCount(), 3u);
    EXPECT_EQ(overlay->getTextColor(), Vector4::one());
    EXPECT_EQ(empty->getMargin().left, 0.0f);

    // A file's own "EMPTY_STYLE" is the one given.
    Theme* own = load("    style EMPTY_STYLE\n    {\n        stateNormal\n        {\n        }\n    }\n", "own.theme");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->getEmptyStyle(), own->getStyle("EMPTY_STYLE"));
    // Black text proves that the file's style was returned: its empty stateNormal defaults to
    // black, while a made one has white text.
    EXPECT_EQ(own->getEmptyStyle()->getOverlay(Style::OVERLAY_NORMAL)->getTextColor(), Vector4(0, 0, 0, 1));
}

}
