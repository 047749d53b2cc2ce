// Forms, in this order: hit helpers; construction, the registered list and the frame's update and layout;
// node attachment and drawing; input state (focus, and what happens when controls are hidden, removed or
// disposed); pointers (form coordinates, the control under a pointer, the ten contact slots); keys and
// gamepads (focus dispatch, focus moves and scrolling by stick).
#include "ui/Form.h"
#include "app/Game.h"
#include "app/Platform.h"
#include "core/Logger.h"
#include "core/Properties.h"
#include "graphics/SpriteBatch.h"
#include "math/Plane.h"
#include "math/Ray.h"
#include "math/Vector3.h"
#include "scene/Camera.h"
#include "scene/Node.h"
#include "scene/Scene.h"
#include "ui/Theme.h"
#include "ui/ThemeStyle.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>

namespace gameplay
{

namespace
{

const unsigned int CONTACT_SLOTS = 10;

// A held direction moves the focus again only after this long, in milliseconds.
const double FOCUS_REPEAT_DELAY = 300.0;

// A stick beyond this moves the focus or scrolls.
const float STICK_THRESHOLD = 0.75f;

// Scrolling speed of a stick pushed all the way, in pixels per second.
const float STICK_SCROLL_SPEED = 500.0f;

// The forms in registration order; a form is here from its initialisation to its destruction.
std::vector<Form*> _forms;

// The input state. None of these pointers holds a reference: a control forgets itself here when it goes.
Control* _activeControls[CONTACT_SLOTS] = {};
Control* _focusControl = nullptr;
// The control a pad's select press began on, and that pad (only compared; forgotten when it leaves the registry).
Control* _padPress = nullptr;
const Gamepad* _padPressPad = nullptr;
bool _shiftKeyDown = false;
double _lastFocusMove = 0.0;
// The container a pad's stick scrolls; stopped when the stick lets go, the pad goes or the focus moves on.
Container* _stickScroller = nullptr;

// The focus move asked for last; target and root (the top of the target's tree when asked for) are held.
struct FocusRequest
{
    Control* target;
    Control* root;
    bool reveal;
    bool pending;
};
FocusRequest _focusRequest = {};

// Whether a focus move is telling its listeners; set for the life of the outermost setFocusControl.
bool _focusMoving = false;

struct FocusMove
{
    FocusMove() { _focusMoving = true; }
    ~FocusMove() { _focusMoving = false; }
    FocusMove(const FocusMove&) = delete;
    FocusMove& operator=(const FocusMove&) = delete;
};

// A clip without area (a control wholly outside its parent's view, a form off the screen) is hit nowhere.
bool hits(const Rectangle& clip, int x, int y)
{
    return clip.width > 0.0f && clip.height > 0.0f && clip.contains(static_cast<float>(x), static_cast<float>(y));
}

// Whether input can reach control: it and every ancestor are visible and enabled.
bool reachable(const Control* control)
{
    return control->isVisibleInHierarchy() && control->isEnabledInHierarchy();
}

// Whether gamepad is still in the registry: focus reactions may remove a pad the form is reading.
bool registered(const Gamepad* gamepad)
{
    for (unsigned int index = 0; index < Gamepad::getGamepadCount(); ++index)
    {
        if (Gamepad::getGamepad(index, false) == gamepad)
            return true;
    }
    return false;
}

// The top of the tree holding control: its form, or the topmost container.
Control* rootOf(Control* control)
{
    while (Container* parent = control->getParent())
        control = parent;
    return control;
}

// The control and its ancestors as they are when an event comes, held. The
// event goes up that chain, to each while it is still the parent of the one
// before (stillAbove): a reaction that moves a control never sends the event
// up a chain it did not start in.
std::vector<Control*> bubbleChain(Control* control, RefHold& held)
{
    std::vector<Control*> chain;
    for (; control; control = control->getParent())
        chain.push_back(held.hold(control));
    return chain;
}

bool stillAbove(const std::vector<Control*>& chain, size_t i)
{
    return i == 0 || chain[i - 1]->getParent() == chain[i];
}

}

Form::Form()
    : _node(nullptr), _batched(true)
{
}

Form::~Form()
{
    const auto found = std::find(_forms.begin(), _forms.end(), this);
    if (found != _forms.end())
        _forms.erase(found);
}

Form* Form::create(const char* url)
{
    std::unique_ptr<Properties> properties(Properties::create(url));
    if (!properties)
    {
        GP_WARN_AS("create", "Failed to load properties file for Form.");
        return nullptr;
    }
    Properties* space = properties.get();
    if (std::strlen(space->getNamespace()) == 0)
        space = space->getNextNamespace();
    if (!space || std::strcmp(space->getNamespace(), "form") != 0)
    {
        GP_WARN_AS("create", "Invalid properties file for form: %s", url ? url : "");
        return nullptr;
    }

    // Only a reference Theme::create gave is released below, even when it is the default theme's file.
    Theme* created = nullptr;
    std::string themePath;
    if (space->exists("theme") && space->getPath("theme", &themePath))
        created = Theme::create(themePath.c_str());
    Theme* theme = created ? created : Theme::getDefault();

    Theme::Style* style = nullptr;
    if (theme)
    {
        style = theme->getStyle(space->getString("style", "Form"));
        if (!style)
            style = theme->getEmptyStyle();
    }

    Form* form = new Form();
    form->_batched = space->getBool("batchingEnabled", true);
    form->initialize("Form", style, space);

    // The controls hold references of their own on their styles' theme.
    if (created)
        created->release();
    return form;
}

Form* Form::create(const char* id, Theme::Style* style, Layout::Type layoutType)
{
    Form* form = new Form();
    form->setId(id);
    form->_layout = createLayout(layoutType);
    form->initialize("Form", style, nullptr);
    return form;
}

Form* Form::getForm(const char* id)
{
    if (!id)
        return nullptr;
    for (Form* form : _forms)
    {
        if (std::strcmp(form->getId(), id) == 0)
            return form;
    }
    return nullptr;
}

void Form::initialize(const char* typeName, Theme::Style* style, Properties* properties)
{
    Container::initialize(typeName, style, properties);
    _forms.push_back(this);
    layOut();
}

void Form::layOut()
{
    // Bounded, so a layout whose sizes feed back on each other cannot hold the frame.
    const int MAX_PASSES = 16;
    for (int pass = 0; pass < MAX_PASSES && updateLayout(Vector2::zero()); ++pass)
    {
    }
}

void Form::update(float elapsedTime)
{
    Container::update(elapsedTime);
    layOut();
}

void Form::updateAll(float elapsedTime)
{
    pollGamepads();
    // Updates raise events whose scripts may create or release forms: walk a held copy.
    std::vector<Form*> forms(_forms);
    for (Form* form : forms)
        form->addRef();
    for (Form* form : forms)
    {
        if (form->isEnabled() && form->isVisible())
            form->update(elapsedTime);
    }
    for (Form* form : forms)
        form->release();
}

void Form::dispatchResizeEvent(unsigned int, unsigned int)
{
    // Sizes and positions given as fractions of the window must be measured again, not only redrawn.
    for (Form* form : _forms)
    {
        form->setDirty(DIRTY_BOUNDS | DIRTY_STATE);
        form->setChildrenDirty(DIRTY_BOUNDS | DIRTY_STATE, true);
    }
}

void Form::setNode(Node* node)
{
    // The node is not held: only one that holds the form (Node::setForm) tells it when it goes.
    if (node && node->getForm() != this)
    {
        GP_ERROR("Form '%s' is drawn on the node that holds it; give it to the node with Node::setForm.", getId());
        return;
    }
    // A node that holds it and is not named could not be found by the next node given it, and would keep it too.
    if (!node && _node && _node->getForm() == this)
    {
        GP_ERROR("Form '%s' is held by node '%s'; take it off with Node::setForm.", getId(), _node->getId());
        return;
    }
    _node = node;
}

Node* Form::getNode() const
{
    return _node;
}

unsigned int Form::draw()
{
    if (!_visible || _absoluteClipBounds.width == 0.0f || _absoluteClipBounds.height == 0.0f)
        return 0;

    if (_node)
    {
        // Form pixels are local units, y upwards from the bottom edge: (x, y) lands at (x, h - y, 0).
        Matrix flip;
        Matrix::createScale(1.0f, -1.0f, 1.0f, &flip);
        Matrix down;
        Matrix::createTranslation(0.0f, -_absoluteClipBounds.height, 0.0f, &down);
        _projection = _node->getViewProjectionMatrix() * (_node->getWorldMatrix() * flip * down);
    }
    else
    {
        Game* game = Game::getInstance();
        const Rectangle viewport = game ? game->getViewport() : Rectangle();
        if (game)
            game->clear(Game::CLEAR_DEPTH, Vector4::zero(), 1.0f, 0);
        Matrix::createOrthographicOffCenter(0.0f, viewport.width, viewport.height, 0.0f, 0.0f, 1.0f, &_projection);
    }

    const unsigned int count = Container::draw(this, _absoluteClipBounds);
    if (!_batched)
        return count;
    // Finished in the order started; a batch finished here cannot be restarted by a later control.
    const std::vector<SpriteBatch*> batches = std::move(_batches);
    _batches.clear();
    for (SpriteBatch* batch : batches)
        batch->finish();
    return static_cast<unsigned int>(batches.size());
}

bool Form::isBatchingEnabled() const
{
    return _batched;
}

void Form::setBatchingEnabled(bool enabled)
{
    _batched = enabled;
}

void Form::startBatch(SpriteBatch* batch)
{
    if (!batch || batch->isStarted())
        return;
    batch->setProjectionMatrix(_projection);
    batch->start();
    if (_batched)
        _batches.push_back(batch);
}

void Form::finishBatch(SpriteBatch* batch)
{
    if (batch && !_batched)
        batch->finish();
}

const char* Form::getType() const
{
    return "form";
}

bool Form::isForm() const
{
    return true;
}

// --- Input state -------------------------------------------------------------

Control* Form::getActiveControl(unsigned int contactIndex)
{
    return contactIndex < CONTACT_SLOTS ? _activeControls[contactIndex] : nullptr;
}

Control* Form::getFocusControl()
{
    return _focusControl;
}

void Form::clearFocus()
{
    setFocusControl(nullptr);
}

bool Form::takesFocus(const Control* control)
{
    return control->_canFocus && reachable(control);
}

void Form::setFocusControl(Control* control, bool reveal)
{
    // A move asked for while another is telling its listeners replaces that one: the loop below, already
    // running further up the stack, carries it out once the listener returns.
    hold(_focusRequest.target, control);
    hold(_focusRequest.root, control ? rootOf(control) : nullptr);
    _focusRequest.reveal = reveal;
    _focusRequest.pending = true;
    if (_focusMoving)
        return;

    // Everything told of the move, and the tree each target was in when asked for, are held to the end.
    RefHold held;
    const FocusMove move;
    // The control last told FOCUS_GAINED that still has the focus.
    Control* holder = held.hold(_focusControl);
    std::vector<const Control*> gained;
    while (_focusRequest.pending)
    {
        _focusRequest.pending = false;
        Control* target = held.hold(_focusRequest.target);
        Control* root = held.hold(_focusRequest.root);
        drop(_focusRequest.target);
        drop(_focusRequest.root);
        reveal = _focusRequest.reveal;

        // Each control hears FOCUS_GAINED at most once a move: reactions sending the focus back and forth
        // between controls end with it where it is.
        if (target != holder && std::find(gained.begin(), gained.end(), target) != gained.end())
        {
            target = holder;
            root = holder ? rootOf(holder) : nullptr;
        }
        if (target == holder && (!holder || takesFocus(holder)))
        {
            _focusControl = holder;
            continue;
        }

        // The state first: FOCUS_LOST's reactions see where the focus is going.
        _focusControl = target;
        if (Control* leaving = holder)
        {
            holder = nullptr;
            leaving->setDirty(DIRTY_STATE);
            leaving->notifyListeners(Control::Listener::FOCUS_LOST);
            // A reaction sent the focus elsewhere: this target was never told anything.
            if (_focusRequest.pending)
                continue;
        }
        // The reactions may have removed, hidden or disabled the target, or taken its focus away.
        if (target && (rootOf(target) != root || !takesFocus(target)))
            target = nullptr;
        _focusControl = target;
        if (!target)
            continue;

        gained.push_back(target);
        holder = target;
        target->setDirty(DIRTY_STATE);
        if (Container* parent = target->_parent)
        {
            parent->_activeControl = target;
            if (reveal)
                scrollIntoView(target);
        }
        target->notifyListeners(Control::Listener::FOCUS_GAINED);
        // A reaction that removed it took the focus from it without a word.
        if (_focusControl != holder)
            holder = nullptr;
    }
}

void Form::scrollIntoView(Control* control)
{
    Container* parent = control->_parent;
    if (parent->_scroll == SCROLL_NONE || parent->_contentBounds.isEmpty())
        return;
    // The parent shows [-scroll, -scroll + content size] of its content, on each axis.
    const Rectangle& bounds = control->_bounds;
    const Rectangle& content = parent->_contentBounds;
    Vector2 scroll = parent->_scrollPosition;
    if (bounds.x < -scroll.x)
        scroll.x = -bounds.x;
    else if (bounds.x + bounds.width > -scroll.x + content.width)
        scroll.x = -(bounds.x + bounds.width - content.width);
    if (bounds.y < -scroll.y)
        scroll.y = -bounds.y;
    else if (bounds.y + bounds.height > -scroll.y + content.height)
        scroll.y = -(bounds.y + bounds.height - content.height);
    if (scroll.x == parent->_scrollPosition.x && scroll.y == parent->_scrollPosition.y)
        return;
    parent->_scrollPosition = scroll;
    parent->setScrollDirty();
}

void Form::controlHiddenOrDisabled(Control* control, State former)
{
    leaveInput(control, former);
}

void Form::controlRemoved(Control* control)
{
    leaveInput(control, control->_state);
}

void Form::leaveInput(Control* control, State former)
{
    RefHold held;
    held.hold(control);
    const auto inside = [control](const Control* each) { return each == control || each->isChild(control); };

    // The state first, in every control inside: the reactions below find every press there ended. A control
    // left pressed or hovered would keep that look wherever it is shown next.
    std::vector<Control*> left;
    std::vector<Control*> released;
    const auto leave = [&](Control* each, bool pressed) {
        if (std::find(left.begin(), left.end(), each) == left.end())
            left.push_back(held.hold(each));
        if (pressed && std::find(released.begin(), released.end(), each) == released.end())
            released.push_back(each);
    };
    if (_padPress && inside(_padPress))
    {
        leave(_padPress, true);
        _padPress = nullptr;
        _padPressPad = nullptr;
    }
    for (Control*& slot : _activeControls)
    {
        if (!slot || !inside(slot))
            continue;
        leave(slot, (slot == control ? former : slot->_state) == ACTIVE);
        slot = nullptr;
    }
    if (std::find(left.begin(), left.end(), control) == left.end())
        left.push_back(control);
    for (Control* each : left)
    {
        if (each->_state == ACTIVE || each->_state == HOVER)
        {
            each->_state = NORMAL;
            each->setDirty(DIRTY_STATE);
        }
    }

    // A drag or a stick inside follows a contact whose release will not reach it here.
    std::vector<Control*> tracking;
    std::vector<Control*> walk(1, control);
    while (!walk.empty())
    {
        Control* each = walk.back();
        walk.pop_back();
        if (each->_scrollContactIndex >= 0)
            tracking.push_back(held.hold(each));
        if (each->isContainer())
        {
            const std::vector<Control*>& children = static_cast<Container*>(each)->_controls;
            walk.insert(walk.end(), children.begin(), children.end());
        }
    }
    for (Control* each : tracking)
    {
        // An earlier one's reaction may have let go already.
        if (each->_scrollContactIndex < 0)
            continue;
        if (each->isContainer())
            static_cast<Container*>(each)->letGoOfContact();
        else
            each->touchEvent(Touch::TOUCH_RELEASE, 0, 0, static_cast<unsigned int>(each->_scrollContactIndex));
    }

    for (Control* each : released)
        each->notifyListeners(Control::Listener::RELEASE);
    if (_focusControl && inside(_focusControl))
        setFocusControl(nullptr);
}

void Form::controlDisposed(Control* control)
{
    // Nothing is told: the control is being destroyed. What it held (a container's surviving children) has left
    // through controlRemoved.
    if (_focusControl == control)
        _focusControl = nullptr;
    for (Control*& slot : _activeControls)
    {
        if (slot == control)
            slot = nullptr;
    }
    if (_padPress == control)
    {
        _padPress = nullptr;
        _padPressPad = nullptr;
    }
    if (_stickScroller == control)
        _stickScroller = nullptr;
}

// --- Pointers ----------------------------------------------------------------

bool Form::screenToForm(Control* control, int* x, int* y)
{
    Form* form = control->getTopLevelForm();
    if (!form)
        return false;
    if (!form->_node)
        return true;
    Vector3 point;
    if (!form->projectPoint(*x, *y, &point))
        return false;
    *x = toCoordinate(point.x);
    *y = toCoordinate(form->_absoluteBounds.height - static_cast<float>(toCoordinate(point.y)));
    return true;
}

bool Form::projectPoint(int x, int y, Vector3* point) const
{
    Scene* scene = _node->getScene();
    Camera* camera = scene ? scene->getActiveCamera() : nullptr;
    Game* game = Game::getInstance();
    if (!camera || !game)
        return false;

    Vector3 normal = _node->getForwardVectorWorld();
    normal.normalize();
    const Plane plane(normal, -normal.dot(_node->getTranslationWorld()));
    Ray ray;
    camera->pickRay(game->getViewport(), static_cast<float>(x), static_cast<float>(y), &ray);
    const float distance = ray.intersects(plane);
    if (distance == static_cast<float>(Ray::INTERSECTS_NONE))
        return false;

    const Vector3 hit = ray.getOrigin() + ray.getDirection() * distance;
    Matrix inverse;
    if (!_node->getWorldMatrix().invert(&inverse))
        return false;
    inverse.transformPoint(hit, point);
    return true;
}

Control* Form::findInputControl(int* x, int* y)
{
    // The form registered last is on top.
    for (auto it = _forms.rbegin(); it != _forms.rend(); ++it)
    {
        Form* form = *it;
        if (!form || !form->isEnabled() || !form->isVisible())
            continue;
        int formX = *x;
        int formY = *y;
        if (!screenToForm(form, &formX, &formY))
            continue;
        if (Control* control = findControl(form, formX, formY))
        {
            *x = formX;
            *y = formY;
            return control;
        }
        // A consuming form hides the forms below it, also where it has no control.
        if (form->_consumeInputEvents && hits(form->_absoluteClipBounds, formX, formY))
            return nullptr;
    }
    return nullptr;
}

Control* Form::findControl(Control* control, int x, int y)
{
    if (!control->isVisible() || !control->isEnabled())
        return nullptr;
    Control* found = nullptr;
    if (control->_consumeInputEvents && hits(control->_absoluteClipBounds, x, y))
        found = control;
    if (control->isContainer())
    {
        // Later children are drawn over earlier ones.
        for (Control* child : static_cast<Container*>(control)->_controls)
        {
            if (Control* inside = findControl(child, x, y))
                found = inside;
        }
    }
    return found;
}

Control* Form::handlePointerPressRelease(int* x, int* y, bool pressed, unsigned int contactIndex, RefHold& held)
{
    if (contactIndex >= CONTACT_SLOTS)
        return nullptr;
    Control*& slot = _activeControls[contactIndex];
    if (pressed)
    {
        Control* control = held.hold(findInputControl(x, y));
        if (!control)
            return nullptr;
        // The pad holds it pressed: the pointer begins no press of its own there (no second PRESS), and its
        // release ends none; the pad's release ends the one press.
        if (control == _padPress)
        {
            if (slot != control)
                leaveSlot(contactIndex);
            return control;
        }
        if (slot != control || control->_state != ACTIVE)
        {
            if (slot != control)
                leaveSlot(contactIndex);
            // Contacts that hovered it leave it: a pressed control is held by the contacts pressing it.
            if (!pressedElsewhere(control, contactIndex))
                std::replace(std::begin(_activeControls), std::end(_activeControls), control,
                             static_cast<Control*>(nullptr));
            slot = control;
            control->_state = ACTIVE;
            control->setDirty(DIRTY_STATE);
        }
        control->notifyListeners(Control::Listener::PRESS);
        return control;
    }

    // A pointer's release ends only a press a pointer began, never the pad's.
    if (slot && slot->_state == ACTIVE && slot != _padPress)
    {
        Control* control = held.hold(slot);
        screenToForm(control, x, y);
        control->setDirty(DIRTY_STATE);
        control->_state = NORMAL;
        slot = nullptr;
        control->notifyListeners(Control::Listener::RELEASE);
        // A release that ends a drag of the content is no click, nor one on a control its RELEASE's reactions
        // took out of the input.
        if (reachable(control) && control->getTopLevelForm() && hits(control->_absoluteClipBounds, *x, *y) &&
            (!control->_parent || !control->_parent->isScrolling()))
            control->notifyListeners(Control::Listener::CLICK);
        return control;
    }
    return held.hold(handlePointerMove(x, y, contactIndex, false));
}

bool Form::pressedElsewhere(const Control* control, unsigned int contactIndex)
{
    if (control->_state != ACTIVE)
        return false;
    if (control == _padPress)
        return true;
    for (unsigned int index = 0; index < CONTACT_SLOTS; ++index)
    {
        if (index != contactIndex && _activeControls[index] == control)
            return true;
    }
    return false;
}

void Form::leaveSlot(unsigned int contactIndex)
{
    Control* control = _activeControls[contactIndex];
    _activeControls[contactIndex] = nullptr;
    if (!control || pressedElsewhere(control, contactIndex))
        return;
    control->_state = NORMAL;
    control->setDirty(DIRTY_STATE);
}

Control* Form::handlePointerMove(int* x, int* y, unsigned int contactIndex, bool pressedFirst)
{
    if (contactIndex >= CONTACT_SLOTS)
        return nullptr;
    Control*& slot = _activeControls[contactIndex];
    // A control a pointer pressed follows it wherever it goes.
    if (pressedFirst && slot && slot->_state == ACTIVE && slot != _padPress)
    {
        screenToForm(slot, x, y);
        return slot;
    }

    Control* control = findInputControl(x, y);
    if (control && slot == control && control->_state == HOVER)
        return control;
    leaveSlot(contactIndex);
    // Passing over a control another contact presses leaves it pressed.
    if (!control || pressedElsewhere(control, contactIndex))
        return control;
    slot = control;
    control->_state = HOVER;
    control->setDirty(DIRTY_STATE);
    return control;
}

bool Form::dispatchTouchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex)
{
    return dispatchPointerEvent(false, evt, x, y, static_cast<int>(contactIndex));
}

bool Form::dispatchMouseEvent(Mouse::MouseEvent evt, int x, int y, int wheelDelta)
{
    return dispatchPointerEvent(true, evt, x, y, wheelDelta);
}

bool Form::dispatchPointerEvent(bool mouse, int evt, int x, int y, int param)
{
    if (mouse && Platform::isMouseCaptured())
        return false;

    const bool press = evt == Touch::TOUCH_PRESS ||
                       (mouse && (evt == Mouse::MOUSE_PRESS_MIDDLE_BUTTON || evt == Mouse::MOUSE_PRESS_RIGHT_BUTTON));
    // The mouse always uses slot 0.
    const unsigned int contactIndex = mouse ? 0u : static_cast<unsigned int>(param);
    const bool move = mouse ? evt == Mouse::MOUSE_MOVE : evt == Touch::TOUCH_MOVE;

    RefHold held;
    int formX = x;
    int formY = y;
    Control* target = nullptr;
    if (evt == Touch::TOUCH_PRESS || evt == Touch::TOUCH_RELEASE)
        target = handlePointerPressRelease(&formX, &formY, evt == Touch::TOUCH_PRESS, contactIndex, held);
    else if (move)
        target = held.hold(handlePointerMove(&formX, &formY, contactIndex, true));
    if (!target)
    {
        formX = x;
        formY = y;
        target = held.hold(findInputControl(&formX, &formY));
    }

    if (!target)
    {
        if (press)
            setFocusControl(nullptr);
        return false;
    }

    if (press)
        pressFocus(target);

    const std::vector<Control*> chain = bubbleChain(target, held);
    for (size_t i = 0; i < chain.size() && stillAbove(chain, i); ++i)
    {
        if (offerPointerEvent(chain[i], mouse, evt, formX, formY, param))
            return true;
    }
    return false;
}

void Form::pressFocus(Control* control)
{
    // A control that cannot take the focus leaves it where it is: handing it on to an ancestor, which would
    // pass it to a child of its own, would move the focus somewhere the pointer is not and scroll the list
    // being pressed to it. A container keeps a focus inside it and otherwise takes the focus itself.
    if (!takesFocus(control) || _focusControl == control)
        return;
    // Its PRESS's reactions took it out of its form: the focus does not follow it there.
    if (!control->getTopLevelForm())
        return;
    if (control->isContainer() && _focusControl && _focusControl->isChild(control))
        return;
    // What the pointer pressed is where the pointer is: scrolling it into view would slide it from under it.
    setFocusControl(control, false);
}

bool Form::offerPointerEvent(Control* control, bool mouse, int evt, int x, int y, int param)
{
    const int localX = toCoordinate(static_cast<float>(x) - control->_absoluteBounds.x);
    const int localY = toCoordinate(static_cast<float>(y) - control->_absoluteBounds.y);

    bool consumed = false;
    if (mouse)
    {
        consumed = control->mouseEvent(static_cast<Mouse::MouseEvent>(evt), localX, localY, param);
        if (!consumed)
        {
            // The left button and moves reach touch handlers as contact 0.
            if (evt == Mouse::MOUSE_PRESS_LEFT_BUTTON)
                consumed = control->touchEvent(Touch::TOUCH_PRESS, localX, localY, 0);
            else if (evt == Mouse::MOUSE_RELEASE_LEFT_BUTTON)
                consumed = control->touchEvent(Touch::TOUCH_RELEASE, localX, localY, 0);
            else if (evt == Mouse::MOUSE_MOVE)
                consumed = control->touchEvent(Touch::TOUCH_MOVE, localX, localY, 0);
        }
    }
    else
    {
        consumed = control->touchEvent(static_cast<Touch::TouchEvent>(evt), localX, localY,
                                       static_cast<unsigned int>(param));
    }

    if (!consumed)
    {
        // Only the nearest scrollable container scrolls.
        for (Control* scroller = control; scroller; scroller = scroller->_parent)
        {
            if (!scroller->isContainer() || static_cast<Container*>(scroller)->_scroll == SCROLL_NONE)
                continue;
            Container* container = static_cast<Container*>(scroller);
            const int scrollX = toCoordinate(static_cast<float>(x) - container->_absoluteBounds.x);
            const int scrollY = toCoordinate(static_cast<float>(y) - container->_absoluteBounds.y);
            if (mouse)
                consumed = container->scrollMouseEvent(static_cast<Mouse::MouseEvent>(evt), scrollX, scrollY, param);
            else
                consumed = container->scrollTouchEvent(static_cast<Touch::TouchEvent>(evt), scrollX, scrollY,
                                                       static_cast<unsigned int>(param));
            break;
        }
    }
    return consumed || control->_consumeInputEvents;
}

// --- Keys and gamepads -------------------------------------------------------

bool Form::dispatchKeyEvent(Keyboard::KeyEvent evt, int key)
{
    if (key == Keyboard::KEY_ESCAPE)
        return false;
    if (key == Keyboard::KEY_SHIFT)
    {
        if (evt == Keyboard::KEY_PRESS)
            _shiftKeyDown = true;
        else if (evt == Keyboard::KEY_RELEASE)
            _shiftKeyDown = false;
    }

    RefHold held;
    if (evt == Keyboard::KEY_CHAR && key == Keyboard::KEY_TAB && _focusControl && _focusControl->_parent)
    {
        Container* parent = static_cast<Container*>(held.hold(_focusControl->_parent));
        if (parent->shiftFocus(_shiftKeyDown ? PREVIOUS : NEXT))
            return true;
    }

    const std::vector<Control*> chain = bubbleChain(_focusControl, held);
    for (size_t i = 0; i < chain.size() && stillAbove(chain, i); ++i)
    {
        Control* control = chain[i];
        if (!control->isEnabled() || !control->isVisible())
            continue;
        if (control->keyEvent(evt, key))
            return true;
    }
    return false;
}

bool Form::dispatchGamepadEvent(Gamepad::GamepadEvent evt, Gamepad* gamepad, unsigned int analogIndex)
{
    if (!gamepad)
        return false;
    const bool select = gamepad->isButtonDown(Gamepad::BUTTON_A) || gamepad->isButtonDown(Gamepad::BUTTON_X);
    // Letting go of select ends the press this pad began, wherever the focus went since.
    if (evt == Gamepad::BUTTON_EVENT && !select && _padPress && gamepad == _padPressPad)
    {
        endPadPress(true);
        return true;
    }
    if (!_focusControl)
        return false;

    RefHold held;
    Control* focus = held.hold(_focusControl);
    // A disabled or hidden focus is not pressed, nor one a press holds already.
    if (evt == Gamepad::BUTTON_EVENT && select && !_padPress && focus->_state != ACTIVE && reachable(focus))
    {
        // Slot 0 shows the pad's press, unless the mouse presses something there.
        Control*& slot = _activeControls[0];
        if (!slot || slot->_state != ACTIVE)
        {
            leaveSlot(0);
            slot = focus;
        }
        _padPress = focus;
        _padPressPad = gamepad;
        focus->_state = ACTIVE;
        focus->setDirty(DIRTY_STATE);
        focus->notifyListeners(Control::Listener::PRESS);
        return true;
    }

    const std::vector<Control*> chain = bubbleChain(focus, held);
    for (size_t i = 0; i < chain.size() && stillAbove(chain, i); ++i)
    {
        Control* control = chain[i];
        if (!control->isEnabled() || !control->isVisible())
            continue;
        if (control->gamepadEvent(evt, gamepad, analogIndex))
            return true;
        // A reaction removed the pad: no one else may be handed it, the game included.
        if (!registered(gamepad))
            return true;
    }
    return false;
}

void Form::endPadPress(bool click)
{
    RefHold held;
    Control* pressed = held.hold(_padPress);
    _padPress = nullptr;
    _padPressPad = nullptr;
    if (!pressed)
        return;
    if (_activeControls[0] == pressed)
        _activeControls[0] = nullptr;
    if (pressed->_state == ACTIVE && !pressedElsewhere(pressed, CONTACT_SLOTS))
    {
        pressed->_state = NORMAL;
        pressed->setDirty(DIRTY_STATE);
    }
    pressed->notifyListeners(Control::Listener::RELEASE);
    if (click && pressed == _focusControl && takesFocus(pressed))
        pressed->notifyListeners(Control::Listener::CLICK);
}

void Form::gamepadRemoved(Gamepad* gamepad)
{
    if (_padPress && _padPressPad == gamepad)
        endPadPress(false);
}

void Form::pollGamepads()
{
    Gamepad* gamepad = Gamepad::getGamepadCount() > 0 ? Gamepad::getGamepad(0, true) : nullptr;
    if (gamepad)
        pollGamepad(gamepad);
    else
        stickScrolls(nullptr);
}

void Form::stickScrolls(Container* scroller)
{
    if (_stickScroller && _stickScroller != scroller)
        _stickScroller->stopScrolling();
    _stickScroller = scroller;
}

bool Form::pollGamepad(Gamepad* gamepad)
{
    if (!_focusControl)
    {
        stickScrolls(nullptr);
        return false;
    }

    RefHold held;
    Control* focus = held.hold(_focusControl);
    Container* parent = static_cast<Container*>(held.hold(focus->_parent));
    Container* scroller = nullptr;
    if (focus->isContainer() && static_cast<Container*>(focus)->_scroll != SCROLL_NONE)
        scroller = static_cast<Container*>(focus);
    else if (parent && parent->_scroll != SCROLL_NONE)
        scroller = parent;

    const double now = Game::getAbsoluteTime();
    bool directionHeld = false;
    bool scrolled = false;
    if (gamepad->isButtonDown(Gamepad::BUTTON_A) || gamepad->isButtonDown(Gamepad::BUTTON_X))
    {
        _lastFocusMove = 0.0;
    }
    else
    {
        const unsigned int joysticks = gamepad->getJoystickCount();
        Vector2 stick;
        if (joysticks > 0)
            gamepad->getJoystickValues(0, &stick);
        if (parent)
        {
            const double sinceLastMove = now - _lastFocusMove;
            const bool twoSticks = joysticks >= 2;
            const struct
            {
                bool held;
                FocusDirection direction;
            } directions[] = {
                {gamepad->isButtonDown(Gamepad::BUTTON_UP) || (twoSticks && stick.y > STICK_THRESHOLD), UP},
                {gamepad->isButtonDown(Gamepad::BUTTON_DOWN) || (twoSticks && stick.y < -STICK_THRESHOLD), DOWN},
                {gamepad->isButtonDown(Gamepad::BUTTON_LEFT) || (twoSticks && stick.x < -STICK_THRESHOLD), LEFT},
                {gamepad->isButtonDown(Gamepad::BUTTON_RIGHT) || (twoSticks && stick.x > STICK_THRESHOLD), RIGHT},
            };
            for (const auto& entry : directions)
            {
                if (!entry.held)
                    continue;
                directionHeld = true;
                if (sinceLastMove > FOCUS_REPEAT_DELAY && parent->shiftFocus(entry.direction))
                    _lastFocusMove = now;
                if (!registered(gamepad))
                    break;
            }
        }

        if (scroller && joysticks > 0 && registered(gamepad))
        {
            Vector2 scroll = stick;
            if (joysticks >= 2)
                gamepad->getJoystickValues(1, &scroll);
            if (std::fabs(scroll.x) > STICK_THRESHOLD || std::fabs(scroll.y) > STICK_THRESHOLD)
            {
                scroller->startScrolling(scroll.x * STICK_SCROLL_SPEED, scroll.y * STICK_SCROLL_SPEED,
                                         _stickScroller != scroller);
                scrolled = true;
            }
        }

        // The next press moves at once.
        if (!directionHeld)
            _lastFocusMove = 0.0;
    }

    // Held here: the scroller is stopped, or kept, before the poll lets go of it.
    stickScrolls(scrolled ? scroller : nullptr);
    return directionHeld || scrolled;
}

}
