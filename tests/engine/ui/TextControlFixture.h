#ifndef GAMEPLAY_TEST_TEXTCONTROLFIXTURE_H_
#define GAMEPLAY_TEST_TEXTCONTROLFIXTURE_H_

#include "core/Properties.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/Label.h"
#include "ui/RadioButton.h"
#include "ui/TextBox.h"
#include "ui/Theme.h"
#include "ui/ThemeStyle.h"

#include "MathPrint.h"
#include "PropertiesText.h"
#include "TestControls.h"
#include "ThemeFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace gameplay
{
namespace test
{

/**
 * A text control with its layout and drawing steps opened, and the fields
 * they leave behind:
 *
 *     Released<TextProbe<CheckBox>> box(make<CheckBox>("CheckBox"));
 *     box->layout();
 */
template <class Base>
class TextProbe : public Probe<Base>
{
public:
    using Base::drawImages;
    using Base::drawText;

    /** The form's per-frame steps for a control standing alone: update, then lay out. */
    void layout()
    {
        this->update(0.0f);
        this->updateLayout(Vector2::zero());
    }

    const Rectangle& textBounds() const { return this->_textBounds; }
    Font* font() const { return this->_font; }
    const Vector4& textColor() const { return this->_textColor; }
};

/** Enters a probe radio button into the class-wide list, as create does. */
class RadioProbe : public TextProbe<RadioButton>
{
public:
    using RadioButton::enlist;
};

/**
 * A running game with the engine's theme (res/ui/default.theme, fonts from
 * res/Font.gpb) and a form to draw into; themes of a test's own go through
 * ThemeFixture::load.
 */
class TextControlFixture : public ThemeFixture
{
protected:
    TextControlFixture() : ThemeFixture(256, 128) {}

    void SetUp() override
    {
        ThemeFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        engine = Theme::create("res/ui/default.theme");
        ASSERT_NE(engine, nullptr);
        form.reset(new TestForm());
    }

    void TearDown() override
    {
        form.reset();
        if (engine)
            engine->release();
        ThemeFixture::TearDown();
    }

    /** A probe of T initialised as its create does, from description (the body of one namespace) when given. */
    template <class T>
    Released<TextProbe<T>> make(const char* typeName, Theme::Style* style = nullptr, const std::string& description = "")
    {
        Released<TextProbe<T>> control(new TextProbe<T>());
        initialize(control.get(), typeName, style, description);
        return control;
    }

    /** A radio button probe in the class-wide list. */
    Released<RadioProbe> makeRadio(const char* group, Theme::Style* style = nullptr)
    {
        Released<RadioProbe> button(new RadioProbe());
        initialize(button.get(), "RadioButton", style ? style : engine->getStyle("RadioButton"), "");
        button->setGroupId(group);
        RadioProbe::enlist(button.get());
        return button;
    }

    /** Parses "type id { ... }" text and returns its first namespace; the text stays owned by the fixture. */
    Properties* description(const std::string& text)
    {
        descriptions.push_back(parseProperties(text));
        Properties* root = descriptions.back().get();
        return root ? root->getNextNamespace() : nullptr;
    }

    Rectangle screen() const { return Rectangle(0, 0, float(gl.width()), float(gl.height())); }

    Theme* engine = nullptr;
    Released<TestForm> form;
    std::vector<std::unique_ptr<Properties>> descriptions;

private:
    template <class P>
    void initialize(P* control, const char* typeName, Theme::Style* style, const std::string& text)
    {
        if (!style)
            style = engine->getStyle(typeName);
        control->initialize(typeName, style, text.empty() ? nullptr : description("control\n{\n" + text + "\n}\n"));
    }
};

}
}

#endif
