#include "ui/Control.h"
#include "ui/Form.h"
#include "ui/ThemeSkin.h"
#include "app/Game.h"

#include "ControlFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Where a control lands inside its parent and how its nine-part skin is
// drawn. The fixture's skins are red on their border and green inside, over
// a blue frame, so each probe shows which part covers a pixel.

using gameplay::Control;
using gameplay::Game;
using gameplay::Rectangle;
using gameplay::Vector2;
using gameplay::test::adopt;
using gameplay::test::Released;
using gameplay::test::TestContainer;
using gameplay::test::TestControl;
using gameplay::test::TestForm;

namespace
{

struct PixelProbe
{
    int x, y;
    char colour; // 'r' border, 'g' inside, 'b' nothing drawn
};

class ControlDrawTest : public gameplay::test::ControlFixture
{
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        form.reset(new TestForm());
    }

    void TearDown() override { form.reset(); }

    // Clears to blue, lays the control out at the root, updates and draws it; the sprites it reports.
    unsigned int drawAlone(TestControl* control, const Rectangle& clip = Rectangle(0, 0, 128, 96))
    {
        game->clear(Game::CLEAR_COLOR, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0);
        control->updateLayout(Vector2::zero());
        control->update(0.0f);
        return control->draw(form.get(), clip);
    }

    // Which of red, green and blue is strongest at a pixel from the top left.
    char colourAt(int x, int y) const
    {
        const gameplay::test::GLContext::Pixel p = at(unsigned(x), unsigned(y));
        if (p.r > p.g && p.r > p.b)
            return 'r';
        if (p.g > p.r && p.g > p.b)
            return 'g';
        return p.b > p.r && p.b > p.g ? 'b' : '?';
    }

    // Checks each probe; on a miss the picture is saved as "ControlDraw_<what>.png" in the build folder.
    void expectProbes(const std::vector<PixelProbe>& probes, const std::string& what)
    {
        std::string missed;
        for (const PixelProbe& probe : probes)
        {
            const char found = colourAt(probe.x, probe.y);
            if (found != probe.colour)
                missed += " (" + std::to_string(probe.x) + ", " + std::to_string(probe.y) + ") " + found +
                          " instead of " + probe.colour;
        }
        if (!missed.empty())
            ADD_FAILURE() << what << ":" << missed << "\n" << savePicture("ControlDraw_" + what);
    }

    Released<TestForm> form;
};

TEST_F(ControlDrawTest, SkinIsDrawnInThePartsItsBorderHas)
{
    const struct
    {
        const char* skin;
        unsigned int sprites;
        std::vector<PixelProbe> probes;
    } rows[] = {
        {"plain", 1, {{11, 11, 'g'}, {30, 25, 'g'}, {48, 38, 'g'}, {9, 9, 'b'}, {50, 40, 'b'}}},
        // Top-left, top, left and centre: the centre runs to the right and bottom edges.
        {"topLeft", 4, {{11, 10, 'r'}, {30, 11, 'r'}, {49, 10, 'r'}, {10, 25, 'r'}, {30, 25, 'g'}, {47, 30, 'g'}}},
        {"framed",
         9,
         {{11, 10, 'r'}, {30, 10, 'r'}, {12, 25, 'r'}, {47, 25, 'r'}, {30, 37, 'r'}, {49, 39, 'r'}, {30, 25, 'g'}}},
        {"thick", 9, {{15, 25, 'r'}, {30, 15, 'r'}, {44, 25, 'r'}, {30, 34, 'r'}, {30, 25, 'g'}}},
    };
    for (const auto& row : rows)
    {
        Released<TestControl> control =
            make(std::string("skin = ") + row.skin + "\nposition = 10, 10\nsize = 40, 30\n", "Control");
        EXPECT_EQ(drawAlone(control.get()), row.sprites) << row.skin;
        expectProbes(row.probes, row.skin);
    }
}

TEST_F(ControlDrawTest, NothingIsDrawnHiddenWithoutAFormOrAreaAndSpritesAreCutToTheClip)
{
    Released<TestControl> control = make("skin = framed\nposition = 10, 10\nsize = 40, 30\n", "Control");
    control->setVisible(false);
    EXPECT_EQ(drawAlone(control.get()), 0u);
    expectProbes({{30, 25, 'b'}, {11, 10, 'b'}}, "hidden");

    control->setVisible(true);
    control->updateLayout(Vector2::zero());
    EXPECT_EQ(control->drawSkin(nullptr, Rectangle(0, 0, 128, 96)), 0u);
    control->setWidth(0);
    EXPECT_EQ(drawAlone(control.get()), 0u);

    control->setWidth(40);
    drawAlone(control.get(), Rectangle(0, 0, 30, 96));
    expectProbes({{20, 25, 'g'}, {40, 25, 'b'}, {47, 25, 'b'}}, "clipped");
}

TEST_F(ControlDrawTest, StateChangeAloneReskinsAtTheNextUpdateWithoutMeasuring)
{
    Released<TestControl> control = make("position = 10, 10\nsize = 40, 30\n", "Control");
    EXPECT_EQ(drawAlone(control.get()), 9u); // the normal "framed" skin
    const int measured = control->measureCount;

    control->setEnabled(false);
    EXPECT_EQ(control->dirtyBits(), 2);
    EXPECT_EQ(control->currentSkin(), control->getSkin(Control::NORMAL));
    control->update(0.0f);
    EXPECT_EQ(control->currentSkin(), control->getSkin(Control::DISABLED));
    EXPECT_FALSE(control->updateLayout(Vector2::zero()));
    EXPECT_EQ(control->measureCount, measured);
    EXPECT_EQ(drawAlone(control.get()), 4u); // "topLeft"
    EXPECT_EQ(control->measureCount, measured);
}

TEST_F(ControlDrawTest, ContentKeepsTheNormalBorderWhileAThickerFocusBorderIsDrawn)
{
    Released<TestControl> control = make("position = 10, 10\nsize = 40, 30\ncanFocus = true\n", "Control");
    control->setState(Control::HOVER);
    ASSERT_TRUE(control->setFocus());
    ASSERT_EQ(control->getState(), Control::FOCUS);

    EXPECT_EQ(drawAlone(control.get()), 9u);
    // Normal border (top 2, bottom 4, left 3, right 5) and padding (2, 2, 1, 1).
    EXPECT_EQ(control->contentBounds(), Rectangle(14, 14, 30, 20));
    // The focus skin's 6-pixel band covers x = 14, inside the content.
    expectProbes({{14, 25, 'r'}, {30, 14, 'r'}, {30, 25, 'g'}}, "focus");
}

TEST_F(ControlDrawTest, AlignmentUsesTheMarginAndTheParentsNormalBorderAndPadding)
{
    // Parent "Panel": padding (3, 5, 7, 9), normal border (2, 4, 3, 5), hover border 6; 200 x 100, so its
    // area is 176 x 86, hovered or not: the child does not move when the parent draws its hover border.
    // Child "Control": margin (1, 2, 3, 4), 40 x 20.
    const struct
    {
        const char* alignment;
        bool parentHovered;
        float x, y;
    } rows[] = {
        {"ALIGN_TOP_LEFT", false, 5, 6},       {"ALIGN_LEFT", false, 3, 6},
        {"ALIGN_TOP", false, 5, 1},            {"ALIGN_BOTTOM_RIGHT", false, 132, 64},
        {"ALIGN_VCENTER_HCENTER", false, 68, 33}, {"ALIGN_BOTTOM_RIGHT", true, 132, 64},
        {"ALIGN_BOTTOM_LEFT", true, 3, 64},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::string(row.alignment) + (row.parentHovered ? ", parent hovered" : ""));
        Released<TestContainer> parent(new TestContainer());
        parent->initialize("Panel", style("Panel"), nullptr);
        parent->setBounds(Rectangle(0, 0, 200, 100));
        parent->updateLayout(Vector2::zero());
        if (row.parentHovered)
            parent->setState(Control::HOVER);
        TestControl* child = adopt(
            parent.get(),
            make(std::string("position = 5, 6\nsize = 40, 20\nalignment = ") + row.alignment, "Control")
                .release());
        child->updateLayout(Vector2::zero());
        EXPECT_EQ(child->getBounds(), Rectangle(row.x, row.y, 40, 20));
        // The parent's content starts inside its normal border and padding, whatever its state.
        EXPECT_EQ(child->getAbsoluteBounds(), Rectangle(10 + row.x, 5 + row.y, 40, 20));
    }
}

}
