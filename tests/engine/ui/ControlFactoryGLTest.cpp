/*
 * Builds controls from short text descriptions through the factory singleton and checks what comes
 * back: type, id, reference count, children or text. The fixture's make wraps a body in a
 * namespace, hands it to the factory with the theme's Label style and takes over the returned
 * reference. The table of creators outlives a single test, so a type registered or removed in one
 * would still be so in the next; TearDown drops the factory to prevent that. Log captures tell a
 * quiet refusal from a reported one.
 */
#include "ui/Container.h"
#include "ui/ControlFactory.h"
#include "ui/Control.h"
#include "ui/Label.h"

#include "LogCapture.h"
#include "TextControlFixture.h"

#include <gtest/gtest.h>

#include <string>

// The control factory: the standard types by any spelling of their names,
// nothing for forms or unknown names, custom types and their removal, and a
// fresh table after finalize.

using gameplay::Container;
using gameplay::Control;
using gameplay::ControlFactory;
using gameplay::Label;
using gameplay::Properties;
using gameplay::Theme;
using gameplay::test::LogCapture;
using gameplay::test::Released;

namespace
{

class ControlFactoryTest : public gameplay::test::TextControlFixture
{
protected:
    void TearDown() override
    {
        ControlFactory::finalize();
        TextControlFixture::TearDown();
    }

    /** What the factory makes of a namespace named name, with the engine's Label style as the default. */
    Released<Control> make(const char* name, const std::string& body = "radius = 10")
    {
        // The text for a label comes out as "label c", then the body in braces, so the control's
        // id is c. The factory looks its creator up by the name argument, not by this namespace.
        Properties* properties = description(std::string(name) + " c\n{\n" + body + "\n}\n");
        return Released<Control>(
            ControlFactory::getInstance()->createControl(name, engine->getStyle("Label"), properties));
    }

    /** A made-up type: a label whose text says so. */
    static Control* gauge(Theme::Style* style, Properties* properties)
    {
        // The result is a real Label, which is what makes the casts to Label in the tests below
        // valid.
        Label* label = Label::create(style, properties);
        label->setText("gauge");
        return label;
    }
};

TEST_F(ControlFactoryTest, StandardTypesByAnySpellingOfTheirNames)
{
    struct Row
    {
        const char* name;
        const char* type;
    };
    const Row rows[] = {
        {"label", "label"},       {"Button", "button"},           {"BUTTON", "button"},
        {"checkBox", "checkBox"}, {"RadioButton", "radioButton"}, {"slider", "slider"},
        {"TextBox", "textBox"},   {"joystick", "joystick"},       {"Image", "image"},
        {"container", "container"},
    };
    for (const Row& row : rows)
    {
        // A new capture for each row ties a stray message to the spelling that caused it.
        LogCapture log;
        Released<Control> control(make(row.name));
        ASSERT_NE(control, nullptr) << row.name;
        EXPECT_STREQ(control->getType(), row.type) << row.name;
        EXPECT_STREQ(control->getId(), "c") << row.name;
        EXPECT_EQ(control->getRefCount(), 1u) << row.name;
        EXPECT_TRUE(log.errors().empty() && log.warnings().empty()) << row.name << ": " << log.text();
    }
    EXPECT_EQ(ControlFactory::getInstance(), ControlFactory::getInstance());
}

TEST_F(ControlFactoryTest, AContainerDescriptionNamesEveryControl)
{
    LogCapture log;
    // Eleven children are described, in mixed spellings. The form and the unregistered gauge come
    // last and must leave no child, not even a null entry.
    Released<Control> tree(make("container", R"(
    layout = LAYOUT_VERTICAL
    label title
    {
        text = Settings
    }
    Button ok
    {
        text = OK
    }
    CHECKBOX sound
    {
        checked = true
    }
    radioButton easy
    {
        group = level
    }
    slider volume
    {
        max = 10
        value = 4
    }
    textBox name
    {
        text = Ann
    }
    joystick stick
    {
        radius = 20
    }
    image logo
    {
        srcRegion = 0, 0, 8, 8
    }
    container inner
    {
        slider nested
        {
        }
    }
    form sub
    {
    }
    gauge unknown
    {
    }
)"));
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(tree->isContainer());
    const std::vector<Control*>& children = static_cast<Container*>(tree.get())->getControls();
    std::string types;
    for (Control* child : children)
        types += std::string(child->getType()) + " ";
    EXPECT_EQ(types, "label button checkBox radioButton slider textBox joystick image container ");
    // The container is the last child because the two descriptions after it made nothing.
    Container* inner = static_cast<Container*>(children.back());
    ASSERT_EQ(inner->getControls().size(), 1u);
    EXPECT_STREQ(inner->getControls()[0]->getId(), "nested");
    EXPECT_TRUE(log.errors().empty() && log.warnings().empty()) << log.text();
}

TEST_F(ControlFactoryTest, FormsAndUnknownNamesMakeNothingSilently)
{
    LogCapture log;
    // A name has to match as a whole: an extra letter or a trailing space is enough to miss,
    // although case is ignored.
    for (const char* name : {"form", "Form", "gauge", "", "labels", "label "})
        EXPECT_EQ(make(name), nullptr) << "'" << name << "'";
    EXPECT_EQ(ControlFactory::getInstance()->createControl(nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(log.text(), "");
}

TEST_F(ControlFactoryTest, CustomTypesAreAddedButNeverReplaceATakenName)
{
    ControlFactory* factory = ControlFactory::getInstance();
    EXPECT_FALSE(factory->registerCustomControl("label", &gauge)) << "a standard type";
    // The default body sets no text, so a standard label is empty here; had gauge taken over the
    // name, the text would read "gauge".
    Released<Control> label(make("Label"));
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(static_cast<Label*>(label.get())->getText(), "") << "the standard creator stays";

    EXPECT_TRUE(factory->registerCustomControl("Gauge", &gauge));
    // Taken names are compared without regard to case, so this is the same entry as the line
    // before.
    EXPECT_FALSE(factory->registerCustomControl("GAUGE", &gauge));
    Released<Control> made(make("gAuGe"));
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(static_cast<Label*>(made.get())->getText(), "gauge");
    factory->unregisterCustomControl("gauge");
    EXPECT_EQ(make("Gauge"), nullptr);
    // Removing a name that is already gone has to be harmless; getting past this call is the
    // check.
    factory->unregisterCustomControl("gauge");
}

TEST_F(ControlFactoryTest, UnregisteredStandardTypesComeBackAfterFinalize)
{
    // Standard types can be removed by the same call as custom ones, in any spelling, and the
    // button stays available.
    ControlFactory::getInstance()->unregisterCustomControl("LABEL");
    EXPECT_EQ(make("label"), nullptr);
    EXPECT_NE(make("button"), nullptr);
    ControlFactory::finalize();
    // The second call finds no factory left and must cope with that. The next getInstance builds a
    // new table with the standard types in it.
    ControlFactory::finalize();
    Released<Control> label(make("Label"));
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->getType(), "label");
}

}
