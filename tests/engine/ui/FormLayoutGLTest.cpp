#include "ui/Form.h"

#include "EngineThemeFixture.h"
#include "LayoutCheck.h"
#include "TestControls.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// Forms on the engine's theme, changed between frames: one frame after any
// change, every control stands where a complete layout of the form puts it.

using gameplay::Form;
using gameplay::Rectangle;
using gameplay::test::FormCase;
using gameplay::test::GeneratedCase;
using gameplay::test::LayoutCheck;

namespace
{

class FormLayoutTest : public gameplay::test::EngineThemeFixture
{
protected:
    FormLayoutTest() : EngineThemeFixture(64, 64) {}

    void SetUp() override
    {
        EngineThemeFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        game->setViewport(Rectangle(0.0f, 0.0f, 800.0f, 600.0f));
    }
};

const Rectangle& bounds(Form* form, const char* id)
{
    static const Rectangle none;
    const gameplay::Control* control = form->getControl(id);
    EXPECT_NE(control, nullptr) << id;
    return control ? control->getBounds() : none;
}

// The right and bottom edges of a control, with its margin, in its parent's content area.
float rightEdge(Form* form, const char* id)
{
    const gameplay::Control* control = form->getControl(id);
    return bounds(form, id).right() + (control ? control->getMargin().right : 0.0f);
}

float bottomEdge(Form* form, const char* id)
{
    const gameplay::Control* control = form->getControl(id);
    return bounds(form, id).bottom() + (control ? control->getMargin().bottom : 0.0f);
}

// The engine's theme: a form's content starts inside a 6-pixel border and an 8-pixel padding, a container's
// inside a 6-pixel border and a 4-pixel padding; a button keeps a margin of 2 on every side.
const float FORM_FRAME = 14.0f;
const float CONTAINER_FRAME = 10.0f;
const float BUTTON_MARGIN = 2.0f;

// Each control is drawn whole: it has a size, and all of it shows through its ancestors' clips.
void expectDrawnWhole(Form* form, std::initializer_list<const char*> ids)
{
    for (const char* id : ids)
    {
        const Rectangle& whole = bounds(form, id);
        EXPECT_GT(whole.width, 0) << id;
        EXPECT_GT(whole.height, 0) << id;
        const gameplay::Control* control = form->getControl(id);
        if (control)
        {
            EXPECT_EQ(control->getClipBounds(), Rectangle(0, 0, whole.width, whole.height)) << id;
        }
    }
}

// A menu: a vertical container sized to its children at 20, 20 in a 500 x 400 form, holding buttons; then
// what follows the menu in the form.
std::string menuForm(const std::string& buttons, const std::string& after = "")
{
    return "form form\n{\n    theme = res/ui/default.theme\n    size = 500, 400\n    container menu\n    {\n"
           "        position = 20, 20\n        layout = LAYOUT_VERTICAL\n" +
           buttons + "    }\n" + after + "}\n";
}

// A toolbar: a flow container sized to its children holding eight buttons of 90 x 30 in a 500 x 400 form,
// inside a container sized to its children when inBar is set.
std::string toolbarForm(bool inBar)
{
    std::string text = "form form\n{\n    theme = res/ui/default.theme\n    size = 500, 400\n";
    text += inBar ? "container bar\n{\n" : "";
    text += "container toolbar\n{\n    layout = LAYOUT_FLOW\n";
    for (int i = 1; i <= 8; ++i)
        text += "    button b" + std::to_string(i) + "\n    {\n        size = 90, 30\n        text = Tool\n    }\n";
    text += inBar ? "}\n}\n}\n" : "}\n}\n";
    return text;
}

// A strip 300 x 80 in a 500 x 400 form that scrolls across only, holding a flow toolbar sized to its children
// of ten buttons of 90 x 30.
std::string stripForm()
{
    std::string text = "form form\n{\n    theme = res/ui/default.theme\n    size = 500, 400\n"
                       "container strip\n{\n    size = 300, 80\n    scroll = SCROLL_HORIZONTAL\n"
                       "container toolbar\n{\n    layout = LAYOUT_FLOW\n";
    for (int i = 1; i <= 10; ++i)
        text += "    button b" + std::to_string(i) + "\n    {\n        size = 90, 30\n        text = Tool\n    }\n";
    return text + "}\n}\n}\n";
}

// Small forms, each checked after loading and after each step's frame against a complete layout of it and
// for a sound one, then against the places the rules give. The last rows are forms the random check below
// found and shrank.
TEST_F(FormLayoutTest, OneFrameAfterAChangeEveryControlStandsWhereACompleteLayoutPutsIt)
{
    const std::string scoreForm = R"(form form
{
    theme = res/ui/default.theme
    size = 500, 500
    label score
    {
        text = Score: 12345
        autoSize = AUTO_SIZE_BOTH
        alignment = ALIGN_TOP_RIGHT
    }
    button next
    {
        text = Next level
        autoSize = AUTO_SIZE_BOTH
        alignment = ALIGN_BOTTOM_RIGHT
    }
}
)";
    const float scoreArea = 500 - 2 * FORM_FRAME;
    const auto scoreOnTheEdge = [scoreArea](Form* f) {
        EXPECT_EQ(rightEdge(f, "score"), scoreArea);
        EXPECT_EQ(bounds(f, "score").y, 0);
        EXPECT_EQ(rightEdge(f, "next"), scoreArea);
        EXPECT_EQ(bottomEdge(f, "next"), scoreArea);
    };
    const std::string panelForm = R"(form form
{
    theme = res/ui/default.theme
    size = 500, 400
    container panel
    {
        position = 20, 20
        autoSize = AUTO_SIZE_BOTH
        label title
        {
            autoSize = AUTO_SIZE_BOTH
            alignment = ALIGN_HCENTER
            text = Paused
        }
    }
}
)";
    const std::string hiddenForm = R"(form form
{
    theme = res/ui/default.theme
    size = 400, 400
    container box
    {
        label a
        {
            size = 60, 20
            visible = false
        }
        label b
        {
            size = 80, 30
            alignment = ALIGN_HCENTER
        }
    }
}
)";
    const std::string demoList = R"(form form
{
    theme = res/ui/default.theme
    size = 400, 480
    container list
    {
        position = 0, 220
        size = 260, 150
        layout = LAYOUT_VERTICAL
        scroll = SCROLL_VERTICAL
        label item1
        {
            size = 220, 30
            text = Item 1
        }
        label item2
        {
            size = 220, 30
            text = Item 2
        }
        label item3
        {
            size = 220, 30
            text = Item 3
        }
        label item4
        {
            size = 220, 30
            text = Item 4
        }
        label item5
        {
            size = 220, 30
            text = Item 5
        }
        label item6
        {
            size = 220, 30
            text = Item 6
        }
        checkBox last
        {
            size = 220, 26
            text = Last
            checked = true
        }
    }
}
)";
    struct Row
    {
        const char* what;
        std::string form;
        std::vector<std::vector<std::string>> steps;
        std::function<void(Form*)> check;
    };
    const Row rows[] = {
        {"a label and a button sized to their texts and aligned right, on load", scoreForm, {}, scoreOnTheEdge},
        {"the same after the label's text grows", scoreForm, {{"text score Score: 1234567890"}}, scoreOnTheEdge},
        {"the same after it shrinks", scoreForm, {{"text score Score: 1234567890"}, {"text score Score: 1"}},
         scoreOnTheEdge},
        {"a fixed vertical list whose label a CLICK reaction makes two lines",
         R"(form form
{
    theme = res/ui/default.theme
    size = 400, 400
    container list
    {
        size = 300, 200
        layout = LAYOUT_VERTICAL
        label a
        {
            text = One
        }
        label b
        {
            text = Two
        }
    }
    button go
    {
        position = 0, 250
        size = 100, 40
        text = Go
    }
}
)",
         {{"onClick go text a One\nand more"}, {"click go"}},
         [](Form* f) {
             EXPECT_EQ(bounds(f, "a").height, 32);
             EXPECT_EQ(bounds(f, "b").y, 32);
         }},
        {"a fixed vertical menu with a group sized to its content before a button",
         R"(form form
{
    theme = res/ui/default.theme
    size = 400, 400
    container menu
    {
        size = 300, 300
        layout = LAYOUT_VERTICAL
        container group
        {
            layout = LAYOUT_VERTICAL
            label title
            {
                text = Options
            }
            label hint
            {
                text = Pick one
            }
        }
        button start
        {
            text = Start
        }
    }
}
)",
         {{"text hint Pick one of them\nor none"}},
         [](Form* f) {
             EXPECT_EQ(bounds(f, "group").height, CONTAINER_FRAME * 2 + 16 * 3);
             EXPECT_EQ(bounds(f, "start").y, bounds(f, "group").bottom() + f->getControl("start")->getMargin().top);
         }},
        {"a flow row of buttons sized to their texts before a label",
         R"(form form
{
    theme = res/ui/default.theme
    size = 400, 400
    container page
    {
        size = 300, 300
        layout = LAYOUT_VERTICAL
        container row
        {
            width = 280
            autoSize = AUTO_SIZE_HEIGHT
            layout = LAYOUT_FLOW
            button one
            {
                text = First choice
            }
            button two
            {
                text = Second choice
            }
            button three
            {
                text = Third
            }
        }
        label tail
        {
            text = Tail
        }
    }
}
)",
         {},
         [](Form* f) {
             // The third button opens a second row.
             EXPECT_GT(bounds(f, "three").y, bounds(f, "one").y);
             EXPECT_EQ(bounds(f, "tail").y, bounds(f, "row").bottom());
         }},
        {"a flow list sized, then sized to its labels' height, in a vertical form, before a label",
         R"(form form
{
    theme = res/ui/default.theme
    size = 400, 400
    layout = LAYOUT_VERTICAL
    container list
    {
        layout = LAYOUT_FLOW
        label a
        {
            text = Alpha
        }
        label b
        {
            text = Beta
        }
        label c
        {
            text = Gamma
        }
        label d
        {
            text = Delta
        }
    }
    label tail
    {
        text = tail
    }
}
)",
         {{"size list 300 200", "autoSize list HEIGHT"}},
         [](Form* f) {
             EXPECT_EQ(bounds(f, "list").height, CONTAINER_FRAME * 2 + 16);
             EXPECT_EQ(bounds(f, "tail").y, bounds(f, "list").bottom());
         }},
        {"the demo's scrolling list after its first row takes the height of its text", demoList,
         {{"autoSize item1 HEIGHT", "text item1 First"}, {"scrollTo list 0 -1000"}},
         [](Form* f) {
             EXPECT_EQ(bounds(f, "item2").y, 16);
             // Scrolled to its end, the list's last row is at the bottom of its view.
             const gameplay::Control* last = f->getControl("last");
             const gameplay::Container* list = static_cast<gameplay::Container*>(f->getControl("list"));
             ASSERT_TRUE(last && list);
             EXPECT_EQ(bottomEdge(f, "last"), 196);
             // The view less the horizontal bar's 6-pixel band, which it keeps whichever way it scrolls.
             const float view = 150 - CONTAINER_FRAME * 2 - 6;
             EXPECT_EQ(list->getScrollPosition().y, view - 196);
         }},
        {"a form sized to its height, aligned bottom centre, holding a check box 30% wide sized to its text",
         R"(form form
{
    theme = res/ui/default.theme
    size = 400, 300
    autoSize = AUTO_SIZE_HEIGHT
    alignment = ALIGN_BOTTOM_HCENTER
    layout = LAYOUT_FLOW
    checkBox box
    {
        size = 30%, 20
        autoSize = AUTO_SIZE_BOTH
        text = Check
    }
    checkBox twin
    {
        text = Check this
    }
}
)",
         {{"text box Check this"}},
         [](Form* f) {
             // The size that follows the text wins over the fraction; the form stands on the window's bottom.
             EXPECT_EQ(bounds(f, "box").width, bounds(f, "twin").width);
             EXPECT_EQ(f->getBounds().bottom(), 600);
             EXPECT_EQ(f->getBounds().x, 200);
         }},
        // A container sized to its children holds each visible child with its own size. A child sized in
        // fractions of it counts the size its content asks for; on an axis the layout stacks, it keeps that size,
        // so those after it stay inside.
        {"a vertical container sized to its children's height, a child half its height among them",
         R"(form form
{
    theme = res/ui/default.theme
    size = 400, 400
    container column
    {
        width = 200
        autoSize = AUTO_SIZE_HEIGHT
        layout = LAYOUT_VERTICAL
        label a
        {
            size = 100, 20
        }
        container half
        {
            size = 100, 50%
        }
        label b
        {
            size = 100, 20
        }
    }
}
)",
         {{"size a 100 30"}},
         [](Form* f) {
             // The empty container's content asks for its own frame.
             EXPECT_EQ(bounds(f, "half").height, CONTAINER_FRAME * 2);
             EXPECT_EQ(bounds(f, "b").y, 30 + CONTAINER_FRAME * 2);
             EXPECT_EQ(bounds(f, "column").height, CONTAINER_FRAME * 2 + bounds(f, "b").bottom());
             expectDrawnWhole(f, {"a", "half", "b"});
         }},
        {"a vertical container a whole of the height of a container sized to its children, a child half its height "
         "among them",
         R"(form form
{
    theme = res/ui/default.theme
    size = 400, 400
    container outer
    {
        container column
        {
            width = 200
            height = 100%
            layout = LAYOUT_VERTICAL
            label a
            {
                size = 100, 50%
                text = Top
            }
            label b
            {
                size = 100, 100
                text = Bottom
            }
        }
    }
}
)",
         {},
         [](Form* f) {
             // The column's height follows its children, so it stacks them as one sized to them does.
             EXPECT_EQ(bounds(f, "a").height, 16);
             EXPECT_EQ(bounds(f, "b").y, 16);
             EXPECT_EQ(bounds(f, "column").height, 116 + CONTAINER_FRAME * 2);
             expectDrawnWhole(f, {"column", "a", "b"});
         }},
        {"a container sized to its children, one of them aligned bottom right",
         R"(form form
{
    theme = res/ui/default.theme
    size = 400, 400
    container box
    {
        label a
        {
            size = 50, 20
        }
        label b
        {
            size = 80, 40
            alignment = ALIGN_BOTTOM_RIGHT
        }
    }
}
)",
         {{"size a 60 30"}},
         [](Form* f) {
             EXPECT_EQ(bounds(f, "box"), Rectangle(0, 0, 80 + CONTAINER_FRAME * 2, 40 + CONTAINER_FRAME * 2));
             EXPECT_EQ(bounds(f, "b"), Rectangle(0, 0, 80, 40));
             expectDrawnWhole(f, {"a", "b"});
         }},
        // Alignment moves a child inside a container sized to its children, which holds its size and margins.
        {"a panel sized to its children around a title centred across", panelForm, {},
         [](Form* f) {
             EXPECT_EQ(bounds(f, "panel").width, bounds(f, "title").width + CONTAINER_FRAME * 2);
             EXPECT_EQ(bounds(f, "panel").height, bounds(f, "title").height + CONTAINER_FRAME * 2);
             EXPECT_EQ(bounds(f, "title").x, 0);
             expectDrawnWhole(f, {"panel", "title"});
         }},
        {"the same after the title's text grows", panelForm, {{"text title Game paused"}},
         [](Form* f) {
             EXPECT_EQ(bounds(f, "panel").width, bounds(f, "title").width + CONTAINER_FRAME * 2);
             expectDrawnWhole(f, {"panel", "title"});
         }},
        {"a menu sized to its children of buttons centred across",
         menuForm("        button play\n        {\n            size = 200, 40\n            alignment = ALIGN_HCENTER\n"
                  "            text = Play\n        }\n        button quit\n        {\n            size = 200, 40\n"
                  "            alignment = ALIGN_HCENTER\n            text = Quit\n        }\n"),
         {{"size quit 240 40"}},
         [](Form* f) {
             EXPECT_EQ(bounds(f, "menu").width, 240 + BUTTON_MARGIN * 2 + CONTAINER_FRAME * 2);
             EXPECT_EQ(bounds(f, "play").x, 22);
             EXPECT_EQ(bounds(f, "quit").x, BUTTON_MARGIN);
             EXPECT_EQ(bounds(f, "quit").y, bounds(f, "play").bottom() + BUTTON_MARGIN * 2);
             expectDrawnWhole(f, {"menu", "play", "quit"});
         }},
        {"a row sized to its children's height around a label centred down",
         R"(form form
{
    theme = res/ui/default.theme
    size = 500, 400
    container row
    {
        position = 20, 20
        width = 300
        autoSize = AUTO_SIZE_HEIGHT
        label volume
        {
            autoSize = AUTO_SIZE_BOTH
            alignment = ALIGN_VCENTER_LEFT
            text = Volume
        }
    }
}
)",
         {},
         [](Form* f) {
             EXPECT_EQ(bounds(f, "row").height, 16 + CONTAINER_FRAME * 2);
             EXPECT_EQ(bounds(f, "volume").y, 0);
             expectDrawnWhole(f, {"row", "volume"});
         }},
        // A child sized in fractions of a container sized to its children takes its fraction of what the
        // children's content asked for.
        {"a menu sized to its children of buttons a whole of its width",
         menuForm("        button play\n        {\n            size = 100%, 40\n            text = Play\n        }\n"
                  "        button options\n        {\n            size = 100%, 40\n            text = Options\n"
                  "        }\n",
                  // The size of a button sized to the longest text.
                  "    button longest\n    {\n        position = 20, 300\n        text = Play the game\n    }\n"),
         {{"text play Play the game"}},
         [](Form* f) {
             // The menu holds the longest text with both margins; a whole of its width less the margins is that.
             const float content = bounds(f, "menu").width - CONTAINER_FRAME * 2;
             EXPECT_EQ(content, BUTTON_MARGIN * 2 + bounds(f, "longest").width);
             EXPECT_EQ(bounds(f, "play").width, bounds(f, "longest").width);
             EXPECT_EQ(bounds(f, "options").width, bounds(f, "longest").width);
             EXPECT_EQ(rightEdge(f, "play"), content);
             expectDrawnWhole(f, {"menu", "play", "options"});
         }},
        {"a child placed at half the width of a container sized to its children",
         R"(form form
{
    theme = res/ui/default.theme
    size = 400, 400
    container box
    {
        label a
        {
            position = 50%, 10
            size = 60, 20
        }
    }
}
)",
         {},
         [](Form* f) {
             EXPECT_EQ(bounds(f, "box"), Rectangle(0, 0, 120 + CONTAINER_FRAME * 2, 30 + CONTAINER_FRAME * 2));
             EXPECT_EQ(bounds(f, "a"), Rectangle(60, 10, 60, 20));
             expectDrawnWhole(f, {"box", "a"});
         }},
        {"a container sized to its children, all of them hidden",
         hiddenForm,
         {{"visible b 0"}},
         [](Form* f) { EXPECT_EQ(bounds(f, "box"), Rectangle(0, 0, CONTAINER_FRAME * 2, CONTAINER_FRAME * 2)); }},
        {"the same after one is shown again", hiddenForm,
         {{"visible b 0"}, {"visible a 1"}},
         [](Form* f) {
             EXPECT_EQ(bounds(f, "box"), Rectangle(0, 0, 60 + CONTAINER_FRAME * 2, 20 + CONTAINER_FRAME * 2));
             expectDrawnWhole(f, {"box", "a"});
         }},
        // A flow container sized across takes at most the width its parent offers and wraps the rest.
        {"a toolbar of eight buttons in a flow container sized across, in a 500-pixel form", toolbarForm(false), {},
         [](Form* f) {
             // The form's 472 pixels of content less the toolbar's frame hold rows of four buttons with their
             // margins; the toolbar is as wide as those rows.
             const float row = 4 * (90 + BUTTON_MARGIN * 2);
             EXPECT_EQ(bounds(f, "toolbar").width, row - BUTTON_MARGIN + CONTAINER_FRAME * 2);
             EXPECT_EQ(bounds(f, "b5").x, BUTTON_MARGIN);
             EXPECT_GT(bounds(f, "b5").y, bounds(f, "b4").y);
             expectDrawnWhole(f, {"toolbar", "b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8"});
         }},
        // The room a form offers reaches the toolbar through a container sized to its children.
        {"the same inside a container sized to its children, after the form narrows", toolbarForm(true),
         {{"size form 300 400"}},
         [](Form* f) {
             EXPECT_EQ(bounds(f, "toolbar").width, 2 * (90 + BUTTON_MARGIN * 2) - BUTTON_MARGIN + CONTAINER_FRAME * 2);
             EXPECT_GT(bounds(f, "b3").y, bounds(f, "b2").y);
             expectDrawnWhole(f, {"bar", "toolbar", "b1", "b2", "b3", "b4", "b5", "b6", "b7", "b8"});
         }},
        // A parent that scrolls across offers no width to wrap at: the rows it would wrap could lie below it,
        // where it cannot scroll.
        {"a toolbar sized to its children in a strip that scrolls across only", stripForm(), {},
         [](Form* f) {
             for (int i = 1; i <= 10; ++i)
             {
                 const std::string id = "b" + std::to_string(i);
                 EXPECT_EQ(bounds(f, id.c_str()).y, BUTTON_MARGIN) << id;
             }
             EXPECT_EQ(bounds(f, "toolbar").width, 10 * (90 + BUTTON_MARGIN * 2) - BUTTON_MARGIN + CONTAINER_FRAME * 2);
             // Scrolled to each button, the button shows whole.
             auto* strip = static_cast<gameplay::Container*>(f->getControl("strip"));
             ASSERT_NE(strip, nullptr);
             for (int i = 1; i <= 10; ++i)
             {
                 const std::string id = "b" + std::to_string(i);
                 strip->setScrollPosition(gameplay::Vector2(-(bounds(f, id.c_str()).x + CONTAINER_FRAME), 0));
                 f->update(0.0f);
                 expectDrawnWhole(f, {id.c_str()});
             }
         }},
        {"a flow container sized to its children that fit in one row",
         R"(form form
{
    theme = res/ui/default.theme
    size = 400, 400
    container row
    {
        layout = LAYOUT_FLOW
        label a
        {
            size = 60, 20
        }
        label b
        {
            size = 60, 20
        }
        label c
        {
            size = 60, 20
        }
    }
}
)",
         {{"add row label d size=60,20"}},
         [](Form* f) {
             EXPECT_EQ(bounds(f, "row"), Rectangle(0, 0, 240 + CONTAINER_FRAME * 2, 20 + CONTAINER_FRAME * 2));
             EXPECT_EQ(bounds(f, "d"), Rectangle(180, 0, 60, 20));
         }},
        {"a container drawing a thicker border while hovered",
         R"(form form
{
    theme = res/ui/default.theme
    size = 400, 300
    container box
    {
        size = 200, 100
        layout = LAYOUT_FLOW
        label a
        {
            size = 90, 20
        }
        label b
        {
            size = 90, 10
        }
        label c
        {
            size = 40, 20
            alignment = ALIGN_BOTTOM_RIGHT
        }
    }
}
)",
         {{"border box 20 20 20 20 16"}, {"hover box"}},
         [](Form* f) {
             // The hover border is drawn over the content, which stays inside the normal border.
             EXPECT_EQ(f->getControl("box")->getState(), gameplay::Control::HOVER);
             EXPECT_EQ(bounds(f, "b"), Rectangle(0, 20, 90, 10));
             EXPECT_EQ(bounds(f, "c"), Rectangle(140, 60, 40, 20));
         }},
        // Found by the random forms.
        {"a container moved into an empty sibling sized to its children",
         R"(form form
{
    theme = res/ui/default.theme
    container box7
    {
    }
    container box12
    {
    }
}
)",
         {{"move box7 box12"}},
         [](Form* f) { EXPECT_EQ(bounds(f, "box12").width, CONTAINER_FRAME * 4); }},
        {"an aligned button in a flow container sized to its children, after a wide image",
         R"(form form
{
    theme = res/ui/default.theme
    container box2
    {
        size = 78, 25
        container box3
        {
            layout = LAYOUT_FLOW
            image image4
            {
                path = res/ui/default.png
            }
            radioButton radioButton5
            {
                alignment = ALIGN_LEFT
            }
        }
    }
}
)",
         {},
         [](Form* f) { EXPECT_EQ(bounds(f, "box3").width, bounds(f, "image4").width + CONTAINER_FRAME * 2); }},
        {"a control aligned bottom right in a form sized to its children",
         R"(form form
{
    theme = res/ui/default.theme
    image image3
    {
    }
}
)",
         {{"size image3 274 0"}, {"alignment image3 ALIGN_BOTTOM_RIGHT"}},
         [](Form* f) { EXPECT_EQ(f->getBounds().width, 274 + FORM_FRAME * 2); }},
        {"a button placed, then aligned, in a flow container sized to its children",
         R"(form form
{
    theme = res/ui/default.theme
}
)",
         {{"add form container box2 layout=LAYOUT_FLOW", "add box2 button button3 text=Score:1"},
          {"size form 79 161"},
          {"position button3 193 168", "alignment button3 ALIGN_LEFT"}},
         // An aligned child counts with its margins.
         [](Form* f) {
             EXPECT_EQ(bounds(f, "box2").width,
                       rightEdge(f, "button3") + CONTAINER_FRAME * 2);
         }},
        {"a scroll position given to a container that does not scroll",
         R"(form form
{
    theme = res/ui/default.theme
    container box2
    {
        image image3
        {
        }
    }
}
)",
         {{"scrollTo box2 -149 -105"}},
         [](Form* f) {
             EXPECT_EQ(static_cast<gameplay::Container*>(f->getControl("box2"))->getScrollPosition(),
                       gameplay::Vector2::zero());
         }},
        // A scrolling container's bars keep a band of its own area: where the container reaches past its parent,
        // the parent's edge cuts it, not the band.
        {"a container that scrolls both ways reaching past its parent's right and bottom edges",
         R"(form form
{
    theme = res/ui/default.theme
    size = 400, 300
    container box
    {
        position = 250, 150
        size = 200, 200
        scroll = SCROLL_BOTH
        label a
        {
            size = 170, 160
            text = Wide
        }
    }
}
)",
         {},
         [](Form* f) {
             // The form's content area ends at 14 + 372 across and 14 + 272 down; the label starts at the box's
             // content, 10 pixels inside it.
             const gameplay::Control* a = f->getControl("a");
             ASSERT_NE(a, nullptr);
             EXPECT_EQ(a->getClipBounds(), Rectangle(0, 0, 372 - 250 - CONTAINER_FRAME, 272 - 150 - CONTAINER_FRAME));
             EXPECT_EQ(f->getControl("box")->getClip().right(), f->getClip().right());
             EXPECT_EQ(f->getControl("box")->getClip().bottom(), f->getClip().bottom());
         }},
        {"an image aligned bottom right, wider than a form that scrolls across",
         R"(form form
{
    theme = res/ui/default.theme
    scroll = SCROLL_HORIZONTAL
    image image2
    {
        alignment = ALIGN_BOTTOM_RIGHT
        path = res/ui/default.png
    }
}
)",
         {{"size form 12% 423"}},
         [](Form* f) {
             // Scrolling reaches from the content's start on: the image starts there, not before it. Down, where
             // the form does not scroll, it stands on the bottom as aligned.
             EXPECT_EQ(bounds(f, "image2").x, 0);
             EXPECT_EQ(bottomEdge(f, "image2"), 423 - FORM_FRAME * 2 - 6);
         }},
        {"a flow container sized across after two controls in a flow form of given width that scrolls down",
         R"(form form
{
    theme = res/ui/default.theme
    size = 518, 71%
    layout = LAYOUT_FLOW
    scroll = SCROLL_VERTICAL
    textBox textBox1
    {
        text = OK
    }
    checkBox checkBox2
    {
        size = 124, 93
        margin
        {
            top = 3
            bottom = 2
            left = 10
            right = 1
        }
    }
    container box4
    {
        layout = LAYOUT_FLOW
        joystick joystick5
        {
            size = 30, 117
        }
        radioButton radioButton6
        {
            height = 50
            text = A longer line of text
        }
    }
}
)",
         {},
         [](Form* f) {
             // The form's rows end where its vertical bar's band begins: the container that would reach under
             // the band starts the next row.
             const float content = 518 - FORM_FRAME * 2 - 6;
             EXPECT_EQ(bounds(f, "box4").x, 0);
             EXPECT_LE(rightEdge(f, "box4"), content);
             expectDrawnWhole(f, {"box4", "radioButton6"});
         }},
        {"a form that stops scrolling after scrolling to a focus",
         R"(form form
{
    theme = res/ui/default.theme
    style = Button
}
)",
         {{"scroll form VERTICAL"},
          {"add form radioButton radioButton1 size=126,94 text=Added", "focus form"},
          {"scroll form NONE"}},
         [](Form* f) { EXPECT_EQ(f->getControl("radioButton1")->getClipBounds().y, 0); }},
        {"a container's width set to the fraction it had while it followed the content",
         R"(form form
{
    theme = res/ui/default.theme
    container box13
    {
        size = 47%, 2
        autoSize = AUTO_SIZE_BOTH
    }
}
)",
         {{"width box13 47%"}},
         // The form, sized to its children, counts what the empty container's content asks for: its frame.
         [](Form* f) { EXPECT_FLOAT_EQ(bounds(f, "box13").width, CONTAINER_FRAME * 2 * 0.47f); }},
        {"a radio button's width set to the fraction it had while it followed the text",
         R"(form form
{
    theme = res/ui/default.theme
    radioButton radioButton3
    {
        size = 71%, 33
        autoSize = AUTO_SIZE_WIDTH
    }
}
)",
         {{"width radioButton3 71%"}},
         [](Form* f) {
             const float content = f->getBounds().width - FORM_FRAME * 2;
             EXPECT_GT(content, 0);
             EXPECT_FLOAT_EQ(bounds(f, "radioButton3").width, content * 0.71f);
         }},
        // A fraction of a content area smaller than nothing is nothing: a check box's width, which holds its
        // image as wide as it is high, still holds its text.
        {"a check box a whole of the height of a form sized across only, which has none",
         R"(form form
{
    theme = res/ui/default.theme
    autoSize = AUTO_SIZE_WIDTH
    checkBox checkBox1
    {
        autoHeight = true
        text = x
    }
}
)",
         {},
         [](Form* f) {
             EXPECT_EQ(bounds(f, "checkBox1").height, 0);
             EXPECT_GT(bounds(f, "checkBox1").width, 0);
             EXPECT_EQ(f->getBounds().width, bounds(f, "checkBox1").right() + FORM_FRAME * 2);
         }},
        {"a radio button 90% of the height of a container sized across, smaller than its padding",
         R"(form form
{
    theme = res/ui/default.theme
    container box7
    {
        autoSize = AUTO_SIZE_WIDTH
        padding
        {
            top = 4
            bottom = 12
            left = 0
            right = 3
        }
        radioButton radioButton9
        {
            height = 90%
            text = x
        }
    }
}
)",
         {},
         [](Form* f) {
             EXPECT_EQ(bounds(f, "radioButton9").height, 0);
             EXPECT_GT(bounds(f, "radioButton9").width, 0);
         }},
        {"a flow container sized across, with no height, holding a radio button a whole of it before a container",
         R"(form form
{
    theme = res/ui/default.theme
    container box4
    {
        autoSize = AUTO_SIZE_WIDTH
        layout = LAYOUT_FLOW
        radioButton radioButton6
        {
            autoHeight = true
        }
        container box7
        {
        }
    }
}
)",
         {},
         [](Form* f) {
             // Nothing pushes the container back over the radio button.
             EXPECT_EQ(bounds(f, "box7").x, rightEdge(f, "radioButton6"));
             EXPECT_EQ(bounds(f, "box4").width, bounds(f, "box7").right() + CONTAINER_FRAME * 2);
         }},
        {"a check box with a look of its own, sized to its text, a fraction high, losing its font",
         R"(form form
{
    theme = res/ui/default.theme
    slider slider1
    {
        height = 73
    }
    checkBox checkBox2
    {
        size = 285, 69%
        margin
        {
            top = 12
            bottom = 12
            left = 3
            right = 9
        }
    }
}
)",
         {{"autoSize checkBox2 BOTH"}, {"font checkBox2 0"}},
         // Without a font the check image is the content: 20 pixels inside a padding of 2 above and below.
         [](Form* f) { EXPECT_EQ(bounds(f, "checkBox2").height, 24); }},
        // A container's layout decides what it offers its children (a flow keeps their margins out of it), so a
        // flow container sized to its children measures again when its parent's layout changes.
        {"a flow container sized to its children, with a fraction-wide child, when the form's layout turns absolute",
         R"(form form
{
    theme = res/ui/default.theme
    size = 41%, 9%
    layout = LAYOUT_FLOW
    container box1
    {
        margin
        {
            top = 4
            bottom = 2
            left = 5
            right = 7
        }
        layout = LAYOUT_FLOW
        slider slider2
        {
        }
        slider slider3
        {
        }
        button button5
        {
            size = 146, 1
        }
    }
}
)",
         {{"add box1 label label7 size=65%,21 text=Score:1", "add box1 textBox textBox8 size=29,41% text=Added"},
          {"layout form ABSOLUTE"}},
         [](Form* f) {
             EXPECT_EQ(bounds(f, "box1").width, 294);
             EXPECT_EQ(bounds(f, "textBox8").x, 245);
         }},
        {"a flow container sized to its children, with a fraction-high image, when the form's flow turns absolute",
         R"(form form
{
    theme = res/ui/default.theme
    size = 492, 410
    layout
    {
        type = LAYOUT_FLOW
        spacing = 6
        horizontalSpacing = 6
        verticalSpacing = 1
    }
    container box3
    {
        margin
        {
            top = 4
            bottom = 9
            left = 1
            right = 2
        }
        layout = LAYOUT_FLOW
        container box4
        {
            label label7
            {
                position = 122, 111
                size = 246, 56
            }
        }
        image image16
        {
            size = 48, 62%
        }
    }
}
)",
         {{"layout form ABSOLUTE"}},
         [](Form* f) {
             EXPECT_EQ(bounds(f, "box3").width, 462);
             EXPECT_EQ(bounds(f, "image16").x, 394);
         }},
    };
    LayoutCheck check(files);
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        std::string failure;
        Form* form = check.load(FormCase{row.form, row.steps}, &failure);
        ASSERT_NE(form, nullptr);
        const gameplay::test::Released<Form> held(form);
        EXPECT_EQ(failure, "");
        row.check(form);
    }
}

unsigned long environmentNumber(const char* name, unsigned long fallback)
{
    const char* value = std::getenv(name);
    return value && value[0] ? std::strtoul(value, nullptr, 10) : fallback;
}

// Random forms, each changed step by step. A long run: GAMEPLAY_LAYOUT_SEED (the first seed), GAMEPLAY_LAYOUT_FORMS
// (how many) or GAMEPLAY_LAYOUT_MINUTES (run on until then). Failing forms are counted; the first
// GAMEPLAY_LAYOUT_SHRINK of them (1 by default) are shrunk to a few controls and printed as rows of the layout
// table, the others named by their seeds.
TEST_F(FormLayoutTest, RandomFormsStandWhereACompleteLayoutPutsThemAfterEveryFrame)
{
    const unsigned long first = environmentNumber("GAMEPLAY_LAYOUT_SEED", 1);
    const unsigned long minutes = environmentNumber("GAMEPLAY_LAYOUT_MINUTES", 0);
    const unsigned long forms = environmentNumber("GAMEPLAY_LAYOUT_FORMS", minutes ? ~0ul : 3000);
    const unsigned long shrinks = environmentNumber("GAMEPLAY_LAYOUT_SHRINK", 1);
    const auto start = std::chrono::steady_clock::now();
    LayoutCheck check(files);
    unsigned long failures = 0;
    unsigned long ran = 0;
    unsigned long changes = 0;
    std::string seeds;
    for (unsigned long seed = first; seed - first < forms; ++seed)
    {
        if (minutes && std::chrono::steady_clock::now() - start > std::chrono::minutes(minutes))
            break;
        const GeneratedCase made = gameplay::test::generateFormCase(static_cast<std::uint32_t>(seed));
        ++ran;
        for (const auto& step : made.steps)
            changes += step.size();
        const std::string failure = check.run(made.toCase());
        if (failure.empty())
            continue;
        if (failures++ >= shrinks)
        {
            seeds += " " + std::to_string(seed);
            continue;
        }
        const GeneratedCase shrunk = gameplay::test::shrinkFormCase(
            made, [&check](const FormCase& c) { return check.failsInChild(c); });
        ADD_FAILURE() << "seed " << seed << ": " << failure << "\nshrunk: " << check.run(shrunk.toCase()) << "\n"
                      << shrunk.asTableRow();
    }
    EXPECT_EQ(failures, 0u) << "failing seeds beyond the shrunk ones:" << seeds;
    std::printf("%lu forms from seed %lu, %lu changes, %lu failing\n", ran, first, changes, failures);
}

}
