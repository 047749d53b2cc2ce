// The user interface in a window: a form with every standard control on the
// engine's theme, over a game that sees whatever the form lets through. It
// reports on standard output, one line per fact, for the window test to read:
//
//     control <id> <EVENT>              an event of a control (PRESS, FOCUS_GAINED, ...)
//     game key <event> <key>            a key the form did not consume
//     game mouse <event> <x> <y> <wheel>
//     game touch <event> <x> <y> <contact>
//     value <id> <value>                a slider's value, whenever it changed
//     scroll <id> <x> <y>               a scrolling container's scroll position, whenever it changed
//     caret <id> <x> <y>                where a text box draws its caret, in window pixels, whenever it moved
//
// The last three are looked at once a frame, before the forms are updated.
//
// Run it with GAMEPLAY_RESOURCE_PATH naming ui-demo/ in the build folder
// (the fixture beside this file, with the engine's res/).
#include "gameplay.h"

#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>

using namespace gameplay;

namespace
{

const char* const FORM_URL = "demo.form";
// Listeners registered in code hear PRESS to TEXT_CHANGED only; focus
// events reach scripts, so one script function reports them all.
const char* const EVENT_FUNCTION = "demo.lua#controlEvent";

void report(const char* format, ...) __attribute__((format(printf, 1, 2)));

void report(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    std::printf("\n");
    std::fflush(stdout);
}

// The control and everything inside it report their events.
void reportEvents(Control* control)
{
    control->addScriptCallback("controlEvent", EVENT_FUNCTION);
    if (!control->isContainer())
        return;
    for (Control* child : static_cast<Container*>(control)->getControls())
        reportEvents(child);
}

// What the window test reads of control besides its events, as a report line; empty for none.
std::string factOf(Control* control)
{
    char line[160] = "";
    const std::string type = control->getType();
    if (type == "slider")
    {
        std::snprintf(line, sizeof(line), "value %s %g", control->getId(), static_cast<Slider*>(control)->getValue());
    }
    else if (type == "textBox")
    {
        Vector2 caret;
        static_cast<TextBox*>(control)->getCaretPosition(&caret);
        std::snprintf(line, sizeof(line), "caret %s %g %g", control->getId(), caret.x, caret.y);
    }
    else if (control->isContainer() && static_cast<Container*>(control)->getScroll() != Container::SCROLL_NONE)
    {
        const Vector2& position = static_cast<Container*>(control)->getScrollPosition();
        std::snprintf(line, sizeof(line), "scroll %s %g %g", control->getId(), position.x, position.y);
    }
    return line;
}

}

class UiDemo : public Game
{
public:
    void keyEvent(Keyboard::KeyEvent evt, int key) override
    {
        report("game key %d %d", static_cast<int>(evt), key);
    }

    bool mouseEvent(Mouse::MouseEvent evt, int x, int y, int wheelDelta) override
    {
        report("game mouse %d %d %d %d", static_cast<int>(evt), x, y, wheelDelta);
        return false;
    }

    void touchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex) override
    {
        report("game touch %d %d %d %u", static_cast<int>(evt), x, y, contactIndex);
    }

protected:
    void initialize() override
    {
        _form = Form::create(FORM_URL);
        if (!_form)
        {
            report("no form");
            return;
        }
        reportEvents(_form);
        report("form %s", _form->getId());
    }

    void finalize() override
    {
        if (_form)
            _form->release();
        _form = nullptr;
    }

    // The forms are updated by the game loop; this reports what changed in them.
    void update(float) override
    {
        if (_form)
            reportFacts(_form);
    }

    void render(float) override
    {
        clear(CLEAR_COLOR_DEPTH, 0.35f, 0.15f, 0.25f, 1.0f, 1.0f, 0);
        if (_form)
            _form->draw();
    }

private:
    void reportFacts(Control* control)
    {
        const std::string fact = factOf(control);
        std::string& last = _facts[control->getId()];
        if (fact != last)
        {
            report("%s", fact.c_str());
            last = fact;
        }
        if (!control->isContainer())
            return;
        for (Control* child : static_cast<Container*>(control)->getControls())
            reportFacts(child);
    }

    Form* _form = nullptr;
    // The last fact reported of each control, by id.
    std::map<std::string, std::string> _facts;
};

static UiDemo game;
