// Controls from arbitrary property text over the engine's own theme: each of
// the first namespaces initialises one control inside a container inside a
// form (its keys, state namespaces, margin and padding), and a second one
// straight in the form. The tree is then updated, laid out and drawn on an
// off-screen context (Mesa's software renderer), moved through its states,
// focus and enabling, animated, restyled and released.
//
// Each of those namespaces also becomes a container tree of its own through
// the control factory (layouts, spacing, scroll keys, nested containers, and
// "control" namespaces as leaves), which is laid out, drawn, given a few
// scroll touches, a bar click and wheel steps, walked by every focus move and
// pruned.
//
// Each namespace also makes one of the text controls (label, button, check
// box, radio button, text box: by the namespace's name, else by the input's
// last byte), once through its creator and once opened for the form's steps,
// and feeds it keys and touches: typing, the editing keys with and without
// control, Return while pressed, touches inside and outside, and a text
// shortened under the caret.
//
// Each namespace also goes through the control factory by its name (else by
// the input's last byte, among the standard types): sliders, image controls,
// joysticks and the rest, whole trees where the namespace makes a container.
// Every control of the tree gets pointer, key, wheel and gamepad-stick input
// and its own setters (values, ranges, precisions, pictures and regions,
// knob and base sizes), drawn in each state between.
//
// The input is also written as a ".form" file and loaded with Form::create,
// as it stands and, when that gives no form, inside a "form" namespace; the
// form gets a few pointer and key events through the form layer's dispatch
// (presses, drags, releases, wheel steps, touches in and beyond the contact
// slots, TAB with and without shift, typing), is updated with the other
// forms and drawn.
//
// A running game without a window supplies the viewport fractions measure
// against. Inputs that name a theme, a font or a picture by an absolute path
// or one that climbs out of the build folder, or a listener in a script
// file, are skipped: they would read the machine's files.
#include "FuzzLog.h"
#include "FuzzThemeWorld.h"
#include "FuzzProperties.h"
#include "TestControls.h"

#include "animation/AnimationValue.h"
#include "core/FileSystem.h"
#include "core/Properties.h"
#include "graphics/RenderState.h"
#include "input/Gamepad.h"
#include "math/Truncate.h"
#include "ui/Container.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ControlFactory.h"
#include "ui/Form.h"
#include "ui/ImageControl.h"
#include "ui/JoystickControl.h"
#include "ui/Label.h"
#include "ui/RadioButton.h"
#include "ui/Slider.h"
#include "ui/TextBox.h"
#include "ui/Theme.h"
#include "ui/ThemeStyle.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace gameplay;
using test::Released;
using test::TestContainer;
using test::TestControl;
using test::TestForm;

namespace
{

const unsigned int SIZE = 64;

// The largest pointer coordinate the target derives from a control's bounds: far beyond any screen, and room
// left for the offsets added to it.
const int POINTER_LIMIT = 1 << 29;

// What the target keeps alive across inputs: the context, the game, the engine's theme and a pad.
struct World : fuzz::ThemeWorld
{
    World() : ThemeWorld(SIZE)
    {
        pad = Gamepad::add(1, 4, 2, 0, 0x1, 0x2, "Fuzz", "Pad");
        ControlFactory::getInstance()->registerCustomControl("control", &createLeaf);
    }

    static Control* createLeaf(Theme::Style* style, Properties* properties)
    {
        TestControl* control = new TestControl();
        control->initialize("Button", style, properties);
        return control;
    }

    Gamepad* pad = nullptr;
};

// True when a "font", "path" or "theme" value would reach outside the build folder or a "listener" names a script file.
bool readsOtherFiles(Properties* root)
{
    bool outside = false;
    fuzz::visitProperties(root, [&outside](Properties* properties, const char* name) {
        const char* value = properties->getString();
        if (!value)
            return;
        const bool file =
            std::strcmp(name, "font") == 0 || std::strcmp(name, "path") == 0 || std::strcmp(name, "theme") == 0;
        if (file && (value[0] == '/' || value[0] == '@' || std::strstr(value, "..")))
            outside = true;
        if (std::strcmp(name, "listener") == 0 && std::strchr(value, '#'))
            outside = true;
    });
    return outside;
}

const Control::State STATES[] = {Control::NORMAL, Control::FOCUS, Control::ACTIVE, Control::DISABLED,
                                 Control::HOVER};

// Reads everything the control offers for each state.
float readLook(TestControl* control)
{
    float sink = control->getX() + control->getY() + control->getWidth() + control->getHeight();
    for (Control::State state : STATES)
    {
        sink += control->getOpacity(state) + control->getBorder(state).left + control->getSkinRegion(state).width;
        sink += control->getSkinColor(state).x + control->getImageRegion("checked", state).x;
        sink += control->getImageColor("marker", state).y + control->getImageUVs("track", state).u1;
        sink += control->getCursorRegion(state).y + control->getCursorColor(state).z + control->getCursorUVs(state).v1;
        sink += float(control->getFontSize(state)) + control->getTextColor(state).w;
        sink += control->getFont(state) ? 1.0f : 0.0f;
        sink += float(control->getTextAlignment(state)) + (control->getTextRightToLeft(state) ? 1.0f : 0.0f);
        sink += control->getImage("checked", state) ? 1.0f : 0.0f;
    }
    return sink + control->getMargin().top + control->getPadding().right;
}

// Lays the tree out (twice more when it moved), updates and draws every control in it.
void frame(TestForm* form, TestContainer* container, const std::vector<TestControl*>& controls)
{
    form->update(0.016f);
    container->update(0.016f);
    for (TestControl* control : controls)
        control->update(0.016f);
    for (int pass = 0; pass < 3 && form->updateLayout(Vector2::zero()); ++pass)
    {
    }
    const Rectangle& clip = form->getClip();
    form->draw(form, clip);
    container->draw(form, container->getClip());
    for (TestControl* control : controls)
        control->draw(form, control->getParent() ? control->getParent()->getClip() : clip);
}

void exercise(World& world, TestForm* form, TestContainer* container, const std::vector<TestControl*>& controls,
              uint8_t choice)
{
    frame(form, container, controls);
    for (TestControl* control : controls)
    {
        volatile float sink = readLook(control);
        (void)sink;
        control->setState(Control::HOVER);
        control->setFocus();
        control->setConsumeInputEvents(!control->getConsumeInputEvents());
    }
    frame(form, container, controls);

    AnimationValue value(2);
    for (TestControl* control : controls)
    {
        for (int id = 0; id <= 8; ++id)
        {
            control->getAnimationPropertyValue(id, &value);
            value.setFloat(0, value.getFloat(0) * 0.5f + 1.0f);
            value.setFloat(1, value.getFloat(1) * 0.5f + 1.0f);
            control->setAnimationPropertyValue(id, &value, (choice & 1) ? 1.0f : 0.5f);
        }
        control->setState(Control::ACTIVE);
        control->setEnabled(choice & 2);
    }
    container->setEnabled(false);
    frame(form, container, controls);

    for (TestControl* control : controls)
    {
        control->setStyle(nullptr);
        control->setStyle(world.theme->getStyle((choice & 4) ? "Label" : "CheckBox"));
        control->setVisible(false);
    }
    container->setVisible(false);
    frame(form, container, controls);
}


// The form's steps on any control the factory makes, reached through pointers to Control's members.
class Steps : public Control
{
public:
    static void advance(Control* control) { (control->*(&Steps::update))(0.016f); }
    static void layOut(Control* control)
    {
        advance(control);
        (control->*(&Steps::updateLayout))(Vector2::zero());
    }
    static unsigned int paint(Control* control, Form* form)
    {
        return (control->*(&Steps::draw))(form, form->getClip());
    }
    static void enter(Control* control, State state)
    {
        control->*(&Steps::_state) = state;
        (control->*(&Steps::setDirty))(DIRTY_STATE);
    }
};

// Every control of a tree, depth first, the root first.
void collectTree(Control* control, std::vector<Control*>* controls)
{
    controls->push_back(control);
    if (!control->isContainer())
        return;
    for (Control* child : static_cast<Container*>(control)->getControls())
        collectTree(child, controls);
}

// The setters of the value controls, with values from the input's bytes (NaN, huge and negative ones included).
void setValues(Control* control, uint8_t byte)
{
    static const float VALUES[] = {0.0f, 1.0f, -3.5f, 1e30f, -1e38f, 2.5e-7f, 100.0f, std::nanf("")};
    const float v = VALUES[byte % 8];
    const float w = VALUES[(byte / 8) % 8];
    if (std::strcmp(control->getType(), "slider") == 0)
    {
        Slider* slider = static_cast<Slider*>(control);
        switch (byte % 5)
        {
        case 0:
            slider->setMin(v);
            break;
        case 1:
            slider->setMax(w);
            break;
        case 2:
            slider->setStep(v);
            break;
        case 3:
            slider->setValueTextPrecision(byte * 0x1010101u);
            slider->setValueTextVisible(byte & 1);
            break;
        default:
            // Any value the enumeration can hold, odd combinations included.
            slider->setValueTextAlignment(static_cast<Font::Justify>(byte & 0x7F));
            break;
        }
        slider->setValue(w);
    }
    else if (std::strcmp(control->getType(), "image") == 0)
    {
        ImageControl* image = static_cast<ImageControl*>(control);
        if (byte % 7 == 0)
            image->setImage((byte & 8) ? "res/ui/default.png" : "res/ui/none.png");
        image->setRegionSrc(v, w, v, w);
        image->setRegionDst(Rectangle(w, v, float(byte % 50), float(byte % 30)));
    }
    else if (std::strcmp(control->getType(), "joystick") == 0)
    {
        JoystickControl* stick = static_cast<JoystickControl*>(control);
        stick->setRelative(byte & 1);
        stick->setInnerRegionSize(Vector2(v, w));
        stick->setOuterRegionSize(Vector2(w, float(byte % 40)));
    }
}

// Pointer, keys, wheel and the second stick, as the form would route them, chosen by the input's bytes.
void feedValues(World& world, Control* control, TestForm* form, const uint8_t* data, size_t size)
{
    const size_t count = size < 32 ? size : 32;
    for (size_t i = 0; i < count; ++i)
    {
        const uint8_t byte = data[i];
        const int x = int(byte % 90) - 10;
        const int y = int(byte / 2) - 20;
        const unsigned int contact = (byte / 64) % 2;
        switch (byte % 8)
        {
        case 0:
            control->touchEvent(Touch::TOUCH_PRESS, x, y, contact);
            break;
        case 1:
            Steps::enter(control, (byte & 8) ? Control::ACTIVE : Control::NORMAL);
            control->touchEvent(Touch::TOUCH_MOVE, x, y, contact);
            break;
        case 2:
            control->touchEvent(Touch::TOUCH_RELEASE, x, y, contact);
            break;
        case 3:
            control->keyEvent((byte & 8) ? Keyboard::KEY_RELEASE : Keyboard::KEY_PRESS,
                              (byte & 16) ? Keyboard::KEY_LEFT_ARROW : Keyboard::KEY_RIGHT_ARROW);
            break;
        case 4:
            control->setFocus();
            control->mouseEvent(Mouse::MOUSE_WHEEL, x, y, int(byte % 7) - 3);
            break;
        case 5:
            world.pad->setJoystickValue(1, float(int(byte % 21) - 10) / 10.0f, 0.5f);
            control->gamepadEvent(Gamepad::JOYSTICK_EVENT, world.pad, (byte & 8) ? 1 : 0);
            break;
        case 6:
            setValues(control, byte);
            break;
        default:
            Steps::enter(control, STATES[(byte / 8) % 5]);
            break;
        }
        Steps::advance(control);
        if (i % 4 == 3)
        {
            Steps::layOut(control);
            Steps::paint(control, form);
        }
    }
}

// What the factory makes of space: by its name, else a standard type chosen by choice; then fed and drawn.
void exerciseFactory(World& world, Properties* space, const uint8_t* data, size_t size, uint8_t choice)
{
    static const char* const TYPES[] = {"label",  "button",  "checkBox", "radioButton", "container",
                                        "slider", "textBox", "joystick", "image"};
    ControlFactory* factory = ControlFactory::getInstance();
    Theme::Style* style = world.theme->getStyle((choice & 32) ? "Slider" : "Container");
    space->rewind();
    Control* made = factory->createControl(space->getNamespace(), style, space);
    if (!made)
    {
        space->rewind();
        made = factory->createControl(TYPES[choice % 9], style, space);
    }
    if (!made)
        return;
    Released<TestForm> form(new TestForm());
    form->initialize("Form", world.theme->getStyle("Form"), nullptr);
    form->setBounds(Rectangle(0.0f, 0.0f, float(SIZE), float(SIZE)));
    form->addControl(made);
    made->release();

    std::vector<Control*> tree;
    collectTree(made, &tree);
    for (Control* control : tree)
    {
        control->addRef();
        Steps::layOut(control);
        Steps::paint(control, form.get());
        feedValues(world, control, form.get(), data, size);
        for (Control::State state : STATES)
        {
            Steps::enter(control, state);
            Steps::layOut(control);
            Steps::paint(control, form.get());
        }
    }
    form->update(0.016f);
    form->updateLayout(Vector2::zero());
    form->draw(form.get(), form->getClip());
    for (Control* control : tree)
        control->release();
}

// Every container of a tree, depth first.
void collectContainers(Container* container, std::vector<Container*>* containers)
{
    containers->push_back(container);
    for (Control* control : container->getControls())
    {
        if (control->isContainer())
            collectContainers(static_cast<Container*>(control), containers);
    }
}

void layOutAndDraw(TestForm* form)
{
    form->update(0.016f);
    for (int pass = 0; pass < 3 && form->updateLayout(Vector2::zero()); ++pass)
    {
    }
    form->draw(form, form->getClip());
}

// A tree read from space by the factory, in its own form: scrolled, focused and pruned.
void exerciseTree(World& world, Properties* space, uint8_t choice)
{
    Released<TestForm> form(new TestForm());
    form->initialize("Form", world.theme->getStyle("Form"), nullptr);
    form->setBounds(Rectangle(0.0f, 0.0f, float(SIZE), float(SIZE)));
    Control* made = Container::create(world.theme->getStyle("Container"), space);
    form->addControl(made);
    made->release();
    layOutAndDraw(form.get());

    std::vector<Container*> containers;
    collectContainers(static_cast<Container*>(made), &containers);
    for (Container* container : containers)
    {
        // Bounds may be huge, infinite or NaN (a width of 1e10 is a valid description): the points derived
        // from them are clamped as the engine clamps its own, so that only the engine can stop the target.
        const Rectangle& bounds = container->getAbsoluteBounds();
        const int x = truncateWithin(bounds.width * 0.5f, POINTER_LIMIT);
        const int y = truncateWithin(bounds.height * 0.5f, POINTER_LIMIT);
        const int right = truncateWithin(bounds.width, POINTER_LIMIT) - 5;
        container->scrollTouchEvent(Touch::TOUCH_PRESS, x, y, 0);
        container->scrollTouchEvent(Touch::TOUCH_MOVE, x + 7, y - 40, 0);
        container->scrollTouchEvent(Touch::TOUCH_RELEASE, x + 7, y - 40, 0);
        container->scrollMouseEvent(Mouse::MOUSE_PRESS_LEFT_BUTTON, right, 2, 0);
        container->scrollMouseEvent(Mouse::MOUSE_MOVE, right, 30, 0);
        container->scrollMouseEvent(Mouse::MOUSE_RELEASE_LEFT_BUTTON, right, 30, 0);
        container->scrollMouseEvent(Mouse::MOUSE_WHEEL, x, y, (choice & 1) ? 2 : -3);
    }
    layOutAndDraw(form.get());

    static const Container::FocusDirection DIRECTIONS[] = {Container::NEXT, Container::DOWN, Container::RIGHT,
                                                           Container::PREVIOUS, Container::UP, Container::LEFT};
    form->setFocus();
    for (Container::FocusDirection direction : DIRECTIONS)
    {
        Control* focus = Form::getFocusControl();
        Container* parent = focus ? focus->getParent() : nullptr;
        if (parent)
            parent->shiftFocus(direction);
    }
    for (Container* container : containers)
    {
        volatile bool scrolling = container->isScrolling();
        (void)scrolling;
        container->getControl("a");
        container->getAnimation("scrollbar-fade-out");
        container->setChildrenDirty(1, true);
    }
    layOutAndDraw(form.get());

    // Prune from the deepest container up, each dropping its first child.
    for (auto it = containers.rbegin(); it != containers.rend(); ++it)
    {
        (*it)->stopScrolling();
        (*it)->removeControl(0u);
        if (choice & 2)
            (*it)->setScroll(Container::SCROLL_NONE);
    }
    layOutAndDraw(form.get());
}

// A text control with the form's steps, whatever its type.
struct TextControl
{
    Control* control;
    std::function<void()> update;
    std::function<void(TestForm*)> draw;
    std::function<void(Control::State)> setState;
};

// Enters probe radio buttons into the class-wide list, as the creators do.
class FuzzRadio : public test::Probe<RadioButton>
{
public:
    static void enter(RadioButton* button) { enlist(button); }
};

template <class T>
TextControl openText(TestContainer* container, const char* typeName, Theme::Style* style, Properties* space)
{
    test::Probe<T>* probe = test::adopt(container, new test::Probe<T>());
    space->rewind();
    probe->initialize(typeName, style, space);
    return TextControl{probe, [probe] { probe->update(0.016f); },
                       [probe](TestForm* form) { probe->draw(form, form->getClip()); },
                       [probe](Control::State state) { probe->setState(state); }};
}

// The type by the namespace's name, else by choice; the creator's control goes into the container too.
TextControl makeText(TestContainer* container, Properties* space, Theme::Style* style, uint8_t choice)
{
    static const char* const NAMES[] = {"label", "button", "checkBox", "radioButton", "textBox"};
    int type = choice % 5;
    for (int i = 0; i < 5; ++i)
    {
        if (std::strcmp(space->getNamespace(), NAMES[i]) == 0)
            type = i;
    }
    space->rewind();
    switch (type)
    {
    case 0:
        container->addControl(Released<Label>(Label::create(style, space)).get());
        return openText<Label>(container, "Label", style, space);
    case 1:
        container->addControl(Released<Button>(Button::create(style, space)).get());
        return openText<Button>(container, "Button", style, space);
    case 2:
        container->addControl(Released<CheckBox>(CheckBox::create(style, space)).get());
        return openText<CheckBox>(container, "CheckBox", style, space);
    case 3:
    {
        container->addControl(Released<RadioButton>(RadioButton::create(style, space)).get());
        TextControl opened = openText<RadioButton>(container, "RadioButton", style, space);
        FuzzRadio::enter(static_cast<RadioButton*>(opened.control));
        return opened;
    }
    default:
        container->addControl(Released<TextBox>(TextBox::create(style, space)).get());
        return openText<TextBox>(container, "TextBox", style, space);
    }
}

// Keys and touches as the form would deliver them, chosen by the input's bytes.
void feed(const TextControl& text, TestForm* form, const uint8_t* data, size_t size)
{
    static const int KEYS[] = {Keyboard::KEY_BACKSPACE, Keyboard::KEY_DELETE, Keyboard::KEY_LEFT_ARROW,
                               Keyboard::KEY_RIGHT_ARROW, Keyboard::KEY_HOME, Keyboard::KEY_END,
                               Keyboard::KEY_RETURN, Keyboard::KEY_TAB, Keyboard::KEY_UP_ARROW};
    Control* control = text.control;
    const size_t count = size < 24 ? size : 24;
    for (size_t i = 0; i < count; ++i)
    {
        const uint8_t byte = data[size - 1 - i];
        switch (byte % 6)
        {
        case 0:
            control->keyEvent(Keyboard::KEY_CHAR, byte);
            break;
        case 1:
            control->keyEvent(Keyboard::KEY_PRESS, Keyboard::KEY_CTRL);
            break;
        case 2:
            control->keyEvent(Keyboard::KEY_RELEASE, Keyboard::KEY_CTRL);
            break;
        case 3:
            control->keyEvent((byte & 8) ? Keyboard::KEY_RELEASE : Keyboard::KEY_PRESS, KEYS[(byte / 16) % 9]);
            break;
        case 4:
            control->touchEvent((byte & 8) ? Touch::TOUCH_MOVE : Touch::TOUCH_PRESS, int(byte % 80) - 8,
                                int(byte / 3) - 20, 0);
            break;
        default:
            // Shorter than before, under the caret.
            static_cast<Label*>(control)->setText(std::string(byte % 4, 'w').c_str());
            break;
        }
        if (i % 8 == 7)
        {
            text.update();
            text.draw(form);
        }
    }
}

// Loads text as a form file from the target's folder; null when it is no form.
Form* loadForm(World& world, const std::string& text)
{
    const std::string path = world.dir->path() + "input.form";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    return Form::create(path.c_str());
}

// Pointer and key events as the platform hands them to the form layer, chosen by the input's bytes.
void route(Form* form, const uint8_t* data, size_t size)
{
    static const Mouse::MouseEvent MOUSE[] = {Mouse::MOUSE_PRESS_LEFT_BUTTON, Mouse::MOUSE_MOVE,
                                              Mouse::MOUSE_RELEASE_LEFT_BUTTON, Mouse::MOUSE_WHEEL,
                                              Mouse::MOUSE_PRESS_RIGHT_BUTTON};
    static const Touch::TouchEvent TOUCH[] = {Touch::TOUCH_PRESS, Touch::TOUCH_MOVE, Touch::TOUCH_RELEASE};
    const size_t count = size < 24 ? size : 24;
    for (size_t i = 0; i < count; ++i)
    {
        const uint8_t byte = data[(i * 7) % size];
        const int x = int(byte % 90) - 10;
        const int y = int((byte * 5) % 90) - 10;
        switch (byte % 4)
        {
        case 0:
        case 1:
            Form::dispatchMouseEvent(MOUSE[(byte / 4) % 5], x, y, int(byte % 5) - 2);
            break;
        case 2:
            // Contact 10 is beyond the slots: it still reaches the control under it.
            Form::dispatchTouchEvent(TOUCH[(byte / 4) % 3], x, y, (byte / 16) % 11);
            break;
        default:
            switch ((byte / 4) % 4)
            {
            case 0:
                Form::dispatchKeyEvent((byte & 64) ? Keyboard::KEY_PRESS : Keyboard::KEY_RELEASE, Keyboard::KEY_SHIFT);
                break;
            case 1:
                Form::dispatchKeyEvent(Keyboard::KEY_CHAR, Keyboard::KEY_TAB);
                break;
            case 2:
                Form::dispatchKeyEvent(Keyboard::KEY_PRESS, (byte & 64) ? Keyboard::KEY_BACKSPACE : Keyboard::KEY_RETURN);
                break;
            default:
                Form::dispatchKeyEvent(Keyboard::KEY_CHAR, 'a' + byte % 26);
                break;
            }
            break;
        }
        if (i % 6 == 5)
        {
            Form::updateAll(0.016f);
            form->draw();
        }
    }
    Form::dispatchKeyEvent(Keyboard::KEY_RELEASE, Keyboard::KEY_SHIFT);
    Form::dispatchMouseEvent(Mouse::MOUSE_RELEASE_LEFT_BUTTON, -100, -100, 0);
    Form::updateAll(0.016f);
    form->draw();
}

// The input as a form file, loaded, fed events, updated and drawn.
void exerciseForm(World& world, const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Form* form = loadForm(world, text);
    if (!form)
        form = loadForm(world, "form\n{\n" + text + "\n}\n");
    if (!form)
        return;
    form->draw();
    if (size > 0)
        route(form, data, size);
    form->release();
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = (fuzz::silenceLog(), true);
    (void)quiet;
    static World world;

    std::unique_ptr<Properties> root = fuzz::readProperties(data, size);
    if (readsOtherFiles(root.get()))
        return 0;
    const uint8_t choice = size > 0 ? data[size - 1] : 0;

    exerciseForm(world, data, size);

    Released<TestForm> form(new TestForm());
    form->initialize("Form", world.theme->getStyle("Form"), nullptr);
    form->setBounds(Rectangle(0.0f, 0.0f, float(SIZE), float(SIZE)));
    TestContainer* container = test::adopt(form.get(), new TestContainer());
    container->initialize("Container", world.theme->getStyle("Container"), nullptr);
    container->setBounds(Rectangle(0.1f, 0.1f, 0.8f, 0.8f));
    container->setX(0.1f, true);
    container->setWidth(0.8f, true);

    std::vector<TestControl*> controls;
    std::vector<TextControl> texts;
    for (Properties* space : fuzz::candidateNamespaces(root.get()))
    {
        const char* typeName = space->getNamespace()[0] ? space->getNamespace() : "Button";
        // With a style object the description's "style" is looked up in the engine's theme; without
        // one the control falls back to the default theme.
        Theme::Style* style = (choice & 8) ? nullptr : world.theme->getStyle("Button");
        TestControl* inner = test::adopt(container, new TestControl());
        inner->initialize(typeName, style, space);
        TestControl* outer = test::adopt(form.get(), new TestControl());
        outer->initialize(typeName, world.theme->getStyle("Label"), space);
        controls.push_back(inner);
        controls.push_back(outer);
        texts.push_back(makeText(container, space, style, choice));
    }
    for (const TextControl& text : texts)
    {
        text.update();
        form->updateLayout(Vector2::zero());
        text.draw(form.get());
        text.setState((choice & 16) ? Control::ACTIVE : Control::NORMAL);
        text.control->setFocus();
        text.update();
        feed(text, form.get(), data, size);
        form->updateLayout(Vector2::zero());
        text.update();
        text.draw(form.get());
    }
    exercise(world, form.get(), container, controls, choice);

    for (Properties* space : fuzz::candidateNamespaces(root.get()))
    {
        exerciseTree(world, space, choice);
        exerciseFactory(world, space, data, size, choice);
    }
    return 0;
}
