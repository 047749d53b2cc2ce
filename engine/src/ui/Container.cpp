// Containers, in this order: layout and scrolling helpers; construction and reading a description;
// the child list (add, insert, remove, take from a former parent, z order); focus moves among children,
// in order and spatially; update, measuring to the children and layout; drawing; the scroll animation
// property; scrolling (settings, scroll bars, drag and throw, wheel, clamping, the per-frame update).
#include "ui/Container.h"
#include "animation/AnimationClip.h"
#include "animation/AnimationValue.h"
#include "app/Game.h"
#include "core/Logger.h"
#include "core/Properties.h"
#include "graphics/SpriteBatch.h"
#include "math/Curve.h"
#include "ui/AbsoluteLayout.h"
#include "ui/ControlFactory.h"
#include "ui/FiniteNumber.h"
#include "ui/FlowLayout.h"
#include "ui/Form.h"
#include "ui/ThemeImage.h"
#include "ui/VerticalLayout.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace gameplay
{

namespace
{

const char* const FADE_OUT_ID = "scrollbar-fade-out";
const unsigned long FADE_OUT_DURATION = 1500;

// Drags shorter than this, on both axes, do not count as scrolling (a press may still click).
const int SCROLL_THRESHOLD = 10;

// A release later than this after the last move leaves the content still.
const double THROW_WINDOW = 100.0;

// Velocities below this, in pixels per second, stop a coasting content.
const float MIN_VELOCITY = 100.0f;

// A wheel notch moves the content as far as the wheel's speed goes in this time: 40 pixels at the default speed.
const float WHEEL_NOTCH_SECONDS = 0.1f;

const struct
{
    const char* name;
    Container::Scroll value;
} SCROLL_NAMES[] = {
    {"SCROLL_NONE", Container::SCROLL_NONE},
    {"SCROLL_HORIZONTAL", Container::SCROLL_HORIZONTAL},
    {"SCROLL_VERTICAL", Container::SCROLL_VERTICAL},
    {"SCROLL_BOTH", Container::SCROLL_BOTH},
};

Layout::Type getLayoutType(const char* name)
{
    std::string upper = name ? name : "";
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "LAYOUT_VERTICAL")
        return Layout::LAYOUT_VERTICAL;
    if (upper == "LAYOUT_FLOW")
        return Layout::LAYOUT_FLOW;
    return Layout::LAYOUT_ABSOLUTE;
}

float regionWidth(const Theme::ThemeImage* image)
{
    return image ? image->getRegion().width : 0.0f;
}

float regionHeight(const Theme::ThemeImage* image)
{
    return image ? image->getRegion().height : 0.0f;
}

}

/**
 * The children as they are when a walk starts, each held by a reference:
 * what a child does during the walk (its update raising events whose
 * listeners add or remove children) cannot pull the vector from under it.
 */
class Container::Children
{
public:
    explicit Children(const std::vector<Control*>& controls) : _controls(controls)
    {
        for (Control* control : _controls)
            control->addRef();
    }

    ~Children()
    {
        for (Control* control : _controls)
            control->release();
    }

    std::vector<Control*>::const_iterator begin() const { return _controls.begin(); }
    std::vector<Control*>::const_iterator end() const { return _controls.end(); }

private:
    Children(const Children&) = delete;
    Children& operator=(const Children&) = delete;

    const std::vector<Control*> _controls;
};

Container::Container()
    : _layout(nullptr), _activeControl(nullptr), _scrollBarTopCap(nullptr), _scrollBarVertical(nullptr),
      _scrollBarBottomCap(nullptr), _scrollBarLeftCap(nullptr), _scrollBarHorizontal(nullptr),
      _scrollBarRightCap(nullptr), _scroll(SCROLL_NONE), _scrollBarsAutoHide(false), _scrollBarOpacity(1.0f),
      _scrolling(false), _scrollingStartX(0), _scrollingStartY(0), _scrollingRecordX(0), _scrollingRecordY(0),
      _scrollingLastX(0), _scrollingLastY(0), _scrollingStartTimeX(0.0), _scrollingStartTimeY(0.0),
      _scrollingLastTime(0.0), _scrollingFriction(1.0f), _scrollWheelSpeed(400.0f), _scrollingRight(false),
      _scrollingDown(false), _draggingVerticalBar(false), _draggingHorizontalBar(false),
      _scrollBarOpacityClip(nullptr), _zIndexDefault(0), _inZOrder(true), _largestFocus(0),
      _largestFocusKnown(true), _lastFrameTime(0.0), _totalWidth(0.0f),
      _totalHeight(0.0f), _scrollWheelRequiresFocus(false), _sizedByChildren(0), _stacksToContent(0), _room(0.0f),
      _rowWidth(0.0f), _rowsFit(false)
{
}

Container::~Container()
{
    // The input forgets this container before its children's reactions run: none may find it there.
    Form::controlDisposed(this);
    // A child something else keeps (a game's menu to show again) leaves the input as a removed one does, with
    // its events; the others forget themselves as they go.
    std::vector<Control*> children;
    children.swap(_controls);
    _activeControl = nullptr;
    for (Control* control : children)
    {
        if (control->_parent == this)
            control->_parent = nullptr;
        if (control->getRefCount() > 1)
            Form::controlRemoved(control);
        control->release();
    }
    if (_layout)
        _layout->release();
}

Container* Container::create(const char* id, Theme::Style* style, Layout::Type layoutType)
{
    Container* container = new Container();
    container->setId(id);
    container->_layout = createLayout(layoutType);
    container->initialize("Container", style, nullptr);
    return container;
}

Control* Container::create(Theme::Style* style, Properties* properties)
{
    Container* container = new Container();
    container->initialize("Container", style, properties);
    return container;
}

Layout* Container::createLayout(Layout::Type type)
{
    switch (type)
    {
    case Layout::LAYOUT_FLOW:
        return FlowLayout::create();
    case Layout::LAYOUT_VERTICAL:
        return VerticalLayout::create();
    default:
        return AbsoluteLayout::create();
    }
}

void Container::initialize(const char* typeName, Theme::Style* style, Properties* properties)
{
    Control::initialize(typeName, style, properties);

    if (properties)
    {
        Properties* layoutSpace = properties->getNamespace("layout", true, false);
        const Layout::Type type =
            getLayoutType(layoutSpace ? layoutSpace->getString("type") : properties->getString("layout"));
        if (_layout)
            _layout->release();
        _layout = createLayout(type);
        if (layoutSpace)
        {
            if (type == Layout::LAYOUT_VERTICAL)
                static_cast<VerticalLayout*>(_layout)->setSpacing(layoutSpace->getInt("spacing"));
            else if (type == Layout::LAYOUT_FLOW)
                static_cast<FlowLayout*>(_layout)->setSpacing(layoutSpace->getInt("horizontalSpacing"),
                                                              layoutSpace->getInt("verticalSpacing"));
        }

        if (properties->exists("scroll"))
            setScroll(getScroll(properties->getString("scroll")));
        _scrollBarsAutoHide = properties->getBool("scrollBarsAutoHide", false);
        if (_scrollBarsAutoHide)
            _scrollBarOpacity = 0.0f;
        _scrollWheelRequiresFocus = properties->getBool("scrollWheelRequiresFocus", false);
        if (properties->exists("scrollingFriction"))
            setScrollingFriction(properties->getFloat("scrollingFriction"));
        if (properties->exists("scrollWheelSpeed"))
            setScrollWheelSpeed(properties->getFloat("scrollWheelSpeed"));

        createChildControls(properties);

        if (const char* active = properties->getString("activeControl"))
        {
            for (Control* control : _controls)
            {
                if (std::strcmp(control->getId(), active) == 0)
                {
                    _activeControl = control;
                    break;
                }
            }
        }
    }

    if (!_layout)
        _layout = AbsoluteLayout::create();
}

void Container::createChildControls(Properties* properties)
{
    ControlFactory* factory = ControlFactory::getInstance();
    // One sort at the end puts the children where a sort after each would.
    properties->rewind();
    while (Properties* space = properties->getNextNamespace())
    {
        Control* control = factory->createControl(space->getNamespace(), _style, space);
        if (!control)
            continue;
        if (canHold(control, "addControl") && control->_parent != this)
            takeControl(control);
        control->release();
    }
    sortControlsByZIndex();
}

Container::Scroll Container::getScroll(const char* scroll)
{
    if (!scroll)
        return SCROLL_NONE;
    for (const auto& entry : SCROLL_NAMES)
    {
        if (std::strcmp(scroll, entry.name) == 0)
            return entry.value;
    }
    GP_ERROR("Failed to get corresponding scroll state for unsupported value '%s'.", scroll);
    return SCROLL_NONE;
}

bool Container::canHold(Control* control, const char* function) const
{
    if (!control)
    {
        GP_ERROR_AS(function, "Container '%s' cannot hold a null control.", _id.c_str());
        return false;
    }
    if (control == this || isChild(control))
    {
        GP_ERROR_AS(function, "Container '%s' cannot hold control '%s', which is itself or one of its ancestors.",
                    _id.c_str(), control->getId());
        return false;
    }
    return true;
}

bool Container::takeFromFormerParent(Control* control, const char* function)
{
    Container* former = control->_parent;
    if (!former)
        return true;
    former->removeControl(control);
    // Its leaving the input tells it FOCUS_LOST and RELEASE, whose reactions may have placed it elsewhere (it
    // stays there) or made it an ancestor of this container.
    return !control->_parent && canHold(control, function);
}

unsigned int Container::addControl(Control* control)
{
    if (!canHold(control, "addControl"))
        return UINT_MAX;
    if (control->_parent == this)
    {
        const auto found = std::find(_controls.begin(), _controls.end(), control);
        return static_cast<unsigned int>(found - _controls.begin());
    }
    // Held through its former parent letting go, even when that parent held the only reference; the reactions
    // to its leaving may release this container too.
    const RefHold held(control);
    const RefHold self(this);
    if (!takeFromFormerParent(control, "addControl"))
        return UINT_MAX;

    // A sort only when the control does not already come last in z order: adding many controls one by one
    // stays linear.
    takeControl(control);
    if (_inZOrder)
        return static_cast<unsigned int>(_controls.size() - 1);
    sortControlsByZIndex();

    const auto found = std::find(_controls.begin(), _controls.end(), control);
    return static_cast<unsigned int>(found - _controls.begin());
}

void Container::takeControl(Control* control)
{
    if (control->getZIndex() == -1)
        control->setZIndex(_zIndexDefault++);
    // The children are scanned for the largest focus index only when it is not known and the control takes the
    // next one.
    if (control->getFocusIndex() == -1)
    {
        const int largestFocus = largestFocusIndex();
        control->setFocusIndex(largestFocus < MAX_FOCUS_INDEX ? largestFocus + 1 : MAX_FOCUS_INDEX);
    }

    control->addRef();
    if (!_controls.empty() && _controls.back()->getZIndex() > control->getZIndex())
        _inZOrder = false;
    _controls.push_back(control);
    control->_parent = this;
    _largestFocus = std::max(_largestFocus, control->getFocusIndex());
    // It is measured against its new parent, whose layout and size take it in.
    control->setLayoutDirty();
}

int Container::largestFocusIndex()
{
    if (!_largestFocusKnown)
    {
        _largestFocus = 0;
        for (const Control* child : _controls)
            _largestFocus = std::max(_largestFocus, child->getFocusIndex());
        _largestFocusKnown = true;
    }
    return _largestFocus;
}

void Container::focusIndexChanged(int before, int now)
{
    if (now >= _largestFocus)
        _largestFocus = now;
    else if (before >= _largestFocus)
        _largestFocusKnown = false;
}

void Container::insertControl(Control* control, unsigned int index)
{
    if (!canHold(control, "insertControl") || control->_parent == this)
        return;
    const RefHold held(control);
    const RefHold self(this);
    if (!takeFromFormerParent(control, "insertControl"))
        return;
    control->addRef();
    const size_t place = std::min(static_cast<size_t>(index), _controls.size());
    _controls.insert(_controls.begin() + static_cast<std::ptrdiff_t>(place), control);
    control->_parent = this;
    _largestFocus = std::max(_largestFocus, control->getFocusIndex());
    control->setLayoutDirty();
    const int z = control->getZIndex();
    if ((place > 0 && _controls[place - 1]->getZIndex() > z) ||
        (place + 1 < _controls.size() && z > _controls[place + 1]->getZIndex()))
        _inZOrder = false;
}

void Container::removeControl(unsigned int index)
{
    if (index >= _controls.size())
        return;
    Control* control = _controls[index];
    _controls.erase(_controls.begin() + index);
    control->_parent = nullptr;
    if (control->getFocusIndex() >= _largestFocus)
        _largestFocusKnown = false;
    if (_activeControl == control)
        _activeControl = nullptr;
    // Its room in the layout, the size and the scroll extent is free.
    setDirty(DIRTY_BOUNDS);
    // This container's reference keeps it through the reactions to its leaving.
    Form::controlRemoved(control);
    control->release();
}

void Container::removeControl(const char* id)
{
    if (!id)
        return;
    for (size_t i = 0; i < _controls.size(); ++i)
    {
        if (std::strcmp(_controls[i]->getId(), id) == 0)
        {
            removeControl(static_cast<unsigned int>(i));
            return;
        }
    }
}

void Container::removeControl(Control* control)
{
    const auto found = std::find(_controls.begin(), _controls.end(), control);
    if (found != _controls.end())
        removeControl(static_cast<unsigned int>(found - _controls.begin()));
}

Control* Container::getControl(unsigned int index) const
{
    return index < _controls.size() ? _controls[index] : nullptr;
}

Control* Container::getControl(const char* id) const
{
    if (!id)
        return nullptr;
    for (Control* control : _controls)
    {
        if (std::strcmp(control->getId(), id) == 0)
            return control;
        if (control->isContainer())
        {
            if (Control* found = static_cast<Container*>(control)->getControl(id))
                return found;
        }
    }
    return nullptr;
}

unsigned int Container::getControlCount() const
{
    return static_cast<unsigned int>(_controls.size());
}

const std::vector<Control*>& Container::getControls() const
{
    return _controls;
}

void Container::setLayout(Layout::Type type)
{
    if (_layout && _layout->getType() == type)
        return;
    if (_layout)
        _layout->release();
    _layout = createLayout(type);
    setDirty(DIRTY_BOUNDS);
    // What the children are offered follows the layout (a flow keeps their margins out of it): they measure again.
    setChildrenDirty(DIRTY_BOUNDS, false);
}

Layout* Container::getLayout()
{
    return _layout;
}

Control* Container::getActiveControl() const
{
    return _activeControl;
}

void Container::setActiveControl(Control* control)
{
    if (!control || control->_parent != this)
        return;
    _activeControl = control;
    Control* focus = Form::getFocusControl();
    // The control's own rules decide: a container takes the focus inside itself, a control that cannot take it declines.
    if (focus && focus != control && focus->isChild(this))
        control->setFocus();
}

Animation* Container::getAnimation(const char* id) const
{
    for (const Control* control : _controls)
    {
        if (Animation* animation = control->AnimationTarget::getAnimation(id))
            return animation;
        if (control->isContainer())
        {
            if (Animation* animation = static_cast<const Container*>(control)->getAnimation(id))
                return animation;
        }
    }
    return nullptr;
}

void Container::setChildrenDirty(int bits, bool recursive)
{
    for (Control* control : _controls)
    {
        control->setDirty(bits);
        if (recursive && control->isContainer())
            static_cast<Container*>(control)->setChildrenDirty(bits, true);
    }
}

void Container::sortControlsByZIndex()
{
    // Also called when a child's z index changed: the order is known again only after a sort.
    if (_layout && _layout->getType() != Layout::LAYOUT_ABSOLUTE)
    {
        _inZOrder = false;
        return;
    }
    std::stable_sort(_controls.begin(), _controls.end(),
                     [](const Control* a, const Control* b) { return a->getZIndex() < b->getZIndex(); });
    _inZOrder = true;
}

bool Container::isContainer() const
{
    return true;
}

const char* Container::getType() const
{
    return "container";
}

bool Container::isForm() const
{
    return false;
}

bool Container::setFocus()
{
    Control* focus = Form::getFocusControl();
    if (focus && (focus == this || focus->isChild(this)))
        return true;
    if (_activeControl && _activeControl->setFocus())
        return true;
    const Children children(_controls);
    for (Control* control : children)
    {
        if (control->_parent == this && control->setFocus())
            return true;
    }
    return Control::setFocus();
}

bool Container::isFocusCandidate(const Control* control)
{
    if (control->getFocusIndex() < 0 || !control->isEnabled() || !control->isVisible())
        return false;
    if (control->canFocus())
        return true;
    if (!control->isContainer())
        return false;
    for (const Control* child : static_cast<const Container*>(control)->_controls)
    {
        if (isFocusCandidate(child))
            return true;
    }
    return false;
}

bool Container::shiftFocus(FocusDirection direction)
{
    Visited visited;
    return shiftFocus(direction, &visited);
}

bool Container::shiftFocus(FocusDirection direction, Visited* visited)
{
    switch (direction)
    {
    case UP:
    case DOWN:
    case LEFT:
    case RIGHT:
        return shiftFocusSpatially(direction, visited);
    case NEXT:
    case PREVIOUS:
        return shiftFocusInOrder(direction, visited);
    default:
        return false;
    }
}

bool Container::focusPicked(Control* picked, FocusDirection direction, Visited* visited)
{
    if (!picked->isContainer())
        return picked->setFocus();
    Container* container = static_cast<Container*>(picked);
    // A container this move has been through already gives nothing more.
    if (std::find(visited->begin(), visited->end(), container) != visited->end())
        return false;
    if (container->shiftFocus(direction, visited))
        return true;
    return container->setFocus();
}

bool Container::shiftFocusInOrder(FocusDirection direction, Visited* visited)
{
    if (std::find(visited->begin(), visited->end(), this) != visited->end())
        return false;
    visited->push_back(this);

    const bool next = direction == NEXT;
    Control* focus = Form::getFocusControl();
    if (focus && focus->isChild(this))
    {
        Control* reference = nullptr;
        if (focus->_parent == this)
        {
            reference = focus;
        }
        else
        {
            for (Control* control : _controls)
            {
                if (focus->isChild(control))
                {
                    reference = control;
                    break;
                }
            }
        }
        if (reference)
        {
            const int from = reference->getFocusIndex();
            Control* picked = nullptr;
            int best = next ? INT_MAX : INT_MIN;
            int candidates = 0;
            for (Control* control : _controls)
            {
                if (!isFocusCandidate(control))
                    continue;
                ++candidates;
                const int index = control->getFocusIndex();
                if (next ? (index > from && index < best) : (index < from && index > best))
                {
                    picked = control;
                    best = index;
                }
            }
            if (picked && focusPicked(picked, direction, visited))
                return true;
            if (_parent && _parent->shiftFocus(direction, visited))
                return true;
            if (candidates < 2)
                return false;
        }
    }

    Control* picked = nullptr;
    int best = next ? INT_MAX : INT_MIN;
    for (Control* control : _controls)
    {
        if (!isFocusCandidate(control))
            continue;
        const int index = control->getFocusIndex();
        if (next ? index < best : index > best)
        {
            picked = control;
            best = index;
        }
    }
    return picked && focusPicked(picked, direction, visited);
}

bool Container::shiftFocusSpatially(FocusDirection direction, Visited* visited)
{
    Control* focus = Form::getFocusControl();
    if (!focus)
        return false;
    if (std::find(visited->begin(), visited->end(), this) != visited->end())
        return false;
    visited->push_back(this);

    const Rectangle& from = focus->getAbsoluteBounds();
    Vector2 start;
    switch (direction)
    {
    case UP:
        start.set(from.x + from.width * 0.5f, from.y);
        break;
    case DOWN:
        start.set(from.x + from.width * 0.5f, from.bottom());
        break;
    case LEFT:
        start.set(from.x, from.y + from.height * 0.5f);
        break;
    default:
        start.set(from.right(), from.y + from.height * 0.5f);
        break;
    }

    Control* picked = nullptr;
    float best = std::numeric_limits<float>::max();
    for (Control* control : _controls)
    {
        if (!isFocusCandidate(control))
            continue;
        const Rectangle& bounds = control->getAbsoluteBounds();
        Vector2 target;
        bool facing = false;
        switch (direction)
        {
        case UP:
            target.set(bounds.x + bounds.width * 0.5f, bounds.bottom());
            facing = target.y <= start.y;
            break;
        case DOWN:
            target.set(bounds.x + bounds.width * 0.5f, bounds.y);
            facing = target.y >= start.y;
            break;
        case LEFT:
            target.set(bounds.right(), bounds.y + bounds.height * 0.5f);
            facing = target.x <= start.x;
            break;
        default:
            target.set(bounds.x, bounds.y + bounds.height * 0.5f);
            facing = target.x >= start.x;
            break;
        }
        if (!facing)
            continue;
        const float distance = start.distance(target);
        if (distance < best)
        {
            picked = control;
            best = distance;
        }
    }

    if (picked)
        return focusPicked(picked, direction, visited);
    return _parent && _parent->shiftFocusSpatially(direction, visited);
}

void Container::update(float elapsedTime)
{
    Control::update(elapsedTime);
    const Children children(_controls);
    for (Control* control : children)
    {
        if (control->_parent == this)
            control->update(elapsedTime);
    }
}

void Container::updateState(State state)
{
    Control::updateState(state);
    const bool horizontal = (_scroll & SCROLL_HORIZONTAL) != 0;
    const bool vertical = (_scroll & SCROLL_VERTICAL) != 0;
    _scrollBarLeftCap = horizontal ? getImage("scrollBarLeftCap", state) : nullptr;
    _scrollBarHorizontal = horizontal ? getImage("horizontalScrollBar", state) : nullptr;
    _scrollBarRightCap = horizontal ? getImage("scrollBarRightCap", state) : nullptr;
    _scrollBarTopCap = vertical ? getImage("scrollBarTopCap", state) : nullptr;
    _scrollBarVertical = vertical ? getImage("verticalScrollBar", state) : nullptr;
    _scrollBarBottomCap = vertical ? getImage("scrollBarBottomCap", state) : nullptr;
}

void Container::measure()
{
    Control::measure();
    const unsigned char sizedBefore = _sizedByChildren;
    const unsigned char stacksBefore = _stacksToContent;
    const float roomBefore = _room;
    const Layout::Type type = _layout ? _layout->getType() : Layout::LAYOUT_ABSOLUTE;
    _sizedByChildren = 0;
    _stacksToContent = 0;
    if (measuresContent(AUTO_SIZE_WIDTH))
        _sizedByChildren |= AUTO_SIZE_WIDTH;
    if (measuresContent(AUTO_SIZE_HEIGHT))
        _sizedByChildren |= AUTO_SIZE_HEIGHT;
    // Where the size follows the children, whether the container's own auto size names the axis or it is a
    // fraction of a container sized to its children, the stack holds each child at the size it counted.
    if ((_sizedByChildren & AUTO_SIZE_WIDTH) && type == Layout::LAYOUT_FLOW)
        _stacksToContent |= AUTO_SIZE_WIDTH;
    if ((_sizedByChildren & AUTO_SIZE_HEIGHT) && type != Layout::LAYOUT_ABSOLUTE)
        _stacksToContent |= AUTO_SIZE_HEIGHT;

    // The frame around the content area: the normal border, the padding and the bands the bars keep.
    const Theme::SideRegions& border = getBorder(NORMAL);
    const Theme::SideRegions& padding = getPadding();
    const float bandAcross = (_scroll & SCROLL_VERTICAL) ? regionWidth(getImage("verticalScrollBar", NORMAL)) : 0.0f;
    const float bandDown = (_scroll & SCROLL_HORIZONTAL) ? regionHeight(getImage("horizontalScrollBar", NORMAL)) : 0.0f;
    const float frameAcross = border.left + border.right + padding.left + padding.right + bandAcross;
    const float frameDown = border.top + border.bottom + padding.top + padding.bottom + bandDown;

    // The width first: a flow's rows, and so the height, follow it.
    const float offered = std::max(0.0f, offeredWidth() - frameAcross);
    float children = 0.0f;
    if (_sizedByChildren & AUTO_SIZE_WIDTH)
    {
        children = childrenWidth(offered);
        setWidthInternal(frameAcross + children);
    }
    takeFraction(AUTO_SIZE_WIDTH);
    // Where the width follows the children, theirs is what this one offers them, which does not follow them. A
    // container that scrolls across sets no limit: rows wrapped at its view would lie below it, where it may not
    // scroll, and across it reaches them all.
    if (_scroll & SCROLL_HORIZONTAL)
        _room = std::numeric_limits<float>::infinity();
    else
        _room = (_sizedByChildren & AUTO_SIZE_WIDTH) ? offered : std::max(0.0f, _bounds.width - frameAcross);
    _rowsFit = (_sizedByChildren & AUTO_SIZE_WIDTH) != 0;
    if (_rowsFit && _bounds.width == frameAcross + children)
        _rowWidth = children;
    else if (_rowsFit)
        _rowWidth = _bounds.width - frameAcross;
    else
        _rowWidth = _bounds.width - frameAcross;

    if (_sizedByChildren & AUTO_SIZE_HEIGHT)
        setHeightInternal(frameDown + childrenHeight());
    takeFraction(AUTO_SIZE_HEIGHT);

    if (_layout)
        _layout->update(this);
    // The children measure against what this measure found: a change reaches them in this pass.
    if (_sizedByChildren != sizedBefore || _stacksToContent != stacksBefore || _room != roomBefore)
        setChildrenDirty(DIRTY_BOUNDS, false);
}

float Container::countedWidth(const Control* control)
{
    return control->isWidthPercentage() ? control->_naturalWidth : control->_bounds.width;
}

float Container::countedHeight(const Control* control)
{
    return control->isHeightPercentage() ? control->_naturalHeight : control->_bounds.height;
}

float Container::childEnd(const Control* control, bool across, const float* placed)
{
    const Theme::SideRegions& margin = control->getMargin();
    const float size = across ? countedWidth(control) : countedHeight(control);
    if (across ? control->alignedAcross() : control->alignedDown())
        return across ? margin.left + size + margin.right : margin.top + size + margin.bottom;
    if (placed)
        return *placed + size;
    const float given = across ? control->_relativeBounds.x : control->_relativeBounds.y;
    if (!(across ? control->isXPercentage() : control->isYPercentage()))
        return given + size;
    // At a fraction p of the extent, the child ends inside it when the extent is size / (1 - p); from p = 1 on
    // it starts outside, where its place puts it.
    return given < 1.0f ? size / (1.0f - given) : 0.0f;
}

float Container::childrenWidth(float room) const
{
    const Layout::Type type = _layout ? _layout->getType() : Layout::LAYOUT_ABSOLUTE;
    float extent = 0.0f;
    if (type == Layout::LAYOUT_FLOW)
    {
        // The rows as wide as the room lets them be, each holding at least one child.
        static_cast<const FlowLayout*>(_layout)->arrange(
            this, room, true,
            [](const Control* control) { return Vector2(countedWidth(control), countedHeight(control)); },
            [&extent](Control* control, float x, float, const Vector2&) {
                extent = std::max(extent, childEnd(control, true, &x));
            });
        return extent;
    }
    for (const Control* control : _controls)
    {
        if (!control->isVisible())
            continue;
        if (type != Layout::LAYOUT_VERTICAL)
        {
            extent = std::max(extent, childEnd(control, true, nullptr));
            continue;
        }
        // The vertical layout places each child at its left margin. A fraction of the width is taken of the
        // content area less both margins, so one whose right margin is held too holds what its content asks for.
        const Theme::SideRegions& margin = control->getMargin();
        const float right = control->isWidthPercentage() && !control->alignedAcross() ? margin.right : 0.0f;
        extent = std::max(extent, childEnd(control, true, &margin.left) + right);
    }
    return extent;
}

float Container::childrenHeight() const
{
    const Layout::Type type = _layout ? _layout->getType() : Layout::LAYOUT_ABSOLUTE;
    float extent = 0.0f;
    if (type == Layout::LAYOUT_FLOW)
    {
        static_cast<const FlowLayout*>(_layout)->arrange(
            this, _rowWidth, _rowsFit,
            [](const Control* control) { return Vector2(control->getWidth(), countedHeight(control)); },
            [&extent](Control* control, float, float y, const Vector2&) {
                extent = std::max(extent, childEnd(control, false, &y));
            });
        return extent;
    }
    if (type == Layout::LAYOUT_VERTICAL)
    {
        static_cast<const VerticalLayout*>(_layout)->arrange(
            this, [](const Control* control) { return countedHeight(control); },
            [&extent](Control* control, float, float y, float) {
                extent = std::max(extent, childEnd(control, false, &y));
            });
        return extent;
    }
    for (const Control* control : _controls)
    {
        if (control->isVisible())
            extent = std::max(extent, childEnd(control, false, nullptr));
    }
    return extent;
}

float Container::rowWidth() const
{
    return _rowWidth;
}

bool Container::rowsFitTheEdge() const
{
    return _rowsFit;
}

bool Container::followsChildren() const
{
    return _autoSize != AUTO_SIZE_NONE || _sizedByChildren != 0 || _scroll != SCROLL_NONE ||
           (_layout && _layout->getType() != Layout::LAYOUT_ABSOLUTE);
}

bool Container::layoutChildren()
{
    bool changed = false;
    const Children children(_controls);
    for (Control* control : children)
    {
        if (control->_parent == this && control->isVisible() && control->updateLayout(_scrollPosition))
            changed = true;
    }
    return changed;
}

void Container::updateAbsoluteBounds(const Vector2& offset)
{
    Control::updateAbsoluteBounds(offset);
    // The bands of the normal state's bars, as the border is the normal one: the content does not move when
    // another state shows other bars.
    if (_scroll & SCROLL_HORIZONTAL)
        _contentBounds.height -= regionHeight(getImage("horizontalScrollBar", NORMAL));
    if (_scroll & SCROLL_VERTICAL)
        _contentBounds.width -= regionWidth(getImage("verticalScrollBar", NORMAL));
    // The bands are cut from the container's own area, not from what its parent's clip left of it: where the
    // parent's edge cuts the container first, the content shows up to that edge.
    if (_scroll != SCROLL_NONE)
        Rectangle::intersect(_contentBounds, _clip, &_clip);
    updateScroll();
}

unsigned int Container::draw(Form* form, const Rectangle& clip)
{
    if (!_visible)
        return 0;
    unsigned int count = Control::draw(form, clip);

    const Children children(_controls);
    for (Control* control : children)
    {
        if (control->_parent == this && control->_absoluteClipBounds.intersects(_absoluteClipBounds))
            count += control->draw(form, _clip);
    }

    if (_scroll == SCROLL_NONE || !(_scrollBarOpacity > 0.0f) || !form || !_style)
        return count;
    SpriteBatch* batch = _style->getTheme()->getSpriteBatch();
    if (!batch)
        return count;

    // The bars lie inside the container's own rectangle: what its parent's clip leaves of that cuts them too.
    const Rectangle& barClip = _absoluteClipBounds;
    const float alpha = _scrollBarOpacity * _opacity;
    auto sprite = [&](const Theme::ThemeImage* image, float x, float y, float width, float height) {
        Vector4 color = image->getColor();
        color.w *= alpha;
        const Theme::UVs& uvs = image->getUVs();
        batch->draw(x, y, width, height, uvs.u1, uvs.v1, uvs.u2, uvs.v2, color, barClip);
    };

    startBatch(form, batch);
    if ((_scroll & SCROLL_VERTICAL) && _scrollBarBounds.height > 0.0f && _scrollBarTopCap && _scrollBarVertical &&
        _scrollBarBottomCap)
    {
        const Rectangle& top = _scrollBarTopCap->getRegion();
        const Rectangle& bottom = _scrollBarBottomCap->getRegion();
        const float x = _contentBounds.right() + (_absoluteBounds.right() - _contentBounds.right()) * 0.5f -
                        top.width * 0.5f;
        const float y = _contentBounds.y + _scrollBarBounds.y;
        const float middle = std::max(0.0f, _scrollBarBounds.height - top.height - bottom.height);
        sprite(_scrollBarTopCap, x, y, top.width, top.height);
        sprite(_scrollBarVertical, x, y + top.height, top.width, middle);
        sprite(_scrollBarBottomCap, x, y + top.height + middle, top.width, bottom.height);
        count += 3;
    }
    if ((_scroll & SCROLL_HORIZONTAL) && _scrollBarBounds.width > 0.0f && _scrollBarLeftCap &&
        _scrollBarHorizontal && _scrollBarRightCap)
    {
        const Rectangle& left = _scrollBarLeftCap->getRegion();
        const Rectangle& right = _scrollBarRightCap->getRegion();
        const float x = _contentBounds.x + _scrollBarBounds.x;
        const float y = _contentBounds.bottom() + (_absoluteBounds.bottom() - _contentBounds.bottom()) * 0.5f -
                        left.height * 0.5f;
        const float middle = std::max(0.0f, _scrollBarBounds.width - left.width - right.width);
        sprite(_scrollBarLeftCap, x, y, left.width, left.height);
        sprite(_scrollBarHorizontal, x + left.width, y, middle, left.height);
        sprite(_scrollBarRightCap, x + left.width + middle, y, right.width, left.height);
        count += 3;
    }
    finishBatch(form, batch);
    return count;
}

unsigned int Container::getAnimationPropertyComponentCount(int propertyId) const
{
    if (propertyId == ANIMATE_SCROLLBAR_OPACITY)
        return 1;
    return Control::getAnimationPropertyComponentCount(propertyId);
}

void Container::getAnimationPropertyValue(int propertyId, AnimationValue* value)
{
    if (propertyId == ANIMATE_SCROLLBAR_OPACITY)
        value->setFloat(0, _scrollBarOpacity);
    else
        Control::getAnimationPropertyValue(propertyId, value);
}

void Container::setAnimationPropertyValue(int propertyId, AnimationValue* value, float blendWeight)
{
    if (propertyId == ANIMATE_SCROLLBAR_OPACITY)
    {
        const float opacity = Curve::lerp(blendWeight, _scrollBarOpacity, value->getFloat(0));
        if (!refusesNumber("setAnimationPropertyValue", "Container", _id.c_str(), "scroll bar opacity", opacity))
            _scrollBarOpacity = opacity;
    }
    else
        Control::setAnimationPropertyValue(propertyId, value, blendWeight);
}

void Container::setScroll(Scroll scroll)
{
    if (scroll == _scroll)
        return;
    _scroll = scroll;
    if (_scroll != SCROLL_NONE)
    {
        setCanFocus(true);
    }
    else
    {
        _scrollPosition.set(0.0f, 0.0f);
        // The drag's release will not be offered to a container that does not scroll.
        letGoOfContact();
    }
    // The content moves with the position, and with the bands its bars keep beside it.
    setDirty(DIRTY_STATE);
    setScrollDirty();
}

Container::Scroll Container::getScroll() const
{
    return _scroll;
}

void Container::setScrollBarsAutoHide(bool autoHide)
{
    if (autoHide == _scrollBarsAutoHide)
        return;
    _scrollBarsAutoHide = autoHide;
    setDirty(DIRTY_BOUNDS | DIRTY_STATE);
}

bool Container::isScrollBarsAutoHide() const
{
    return _scrollBarsAutoHide;
}

const Vector2& Container::getScrollPosition() const
{
    return _scrollPosition;
}

void Container::setScrollPosition(const Vector2& scrollPosition)
{
    // A NaN position would stay, past every clamp, and move every child with it.
    const Vector2 position =
        finiteParts("setScrollPosition", "Container", _id.c_str(), "scroll position", scrollPosition, _scrollPosition);
    // An axis the mode does not scroll stays at its start (a container that does not scroll has no scroll step
    // to clamp it); the content's extent bounds the others at the next layout.
    const Vector2 kept((_scroll & SCROLL_HORIZONTAL) ? position.x : 0.0f, (_scroll & SCROLL_VERTICAL) ? position.y : 0.0f);
    if (kept == _scrollPosition)
        return;
    _scrollPosition = kept;
    // The content moves at the next layout.
    setScrollDirty();
}

void Container::setScrollingFriction(float friction)
{
    if (!refusesNumber("setScrollingFriction", "Container", _id.c_str(), "scrolling friction", friction))
        _scrollingFriction = friction;
}

float Container::getScrollingFriction() const
{
    return _scrollingFriction;
}

void Container::setScrollWheelSpeed(float speed)
{
    // A notch moves the content by it: a NaN would stay in the scroll position, past every clamp.
    if (!refusesNumber("setScrollWheelSpeed", "Container", _id.c_str(), "scroll wheel speed", speed))
        _scrollWheelSpeed = speed;
}

float Container::getScrollWheelSpeed() const
{
    return _scrollWheelSpeed;
}

void Container::setScrollWheelRequiresFocus(bool required)
{
    _scrollWheelRequiresFocus = required;
}

bool Container::getScrollWheelRequiresFocus() const
{
    return _scrollWheelRequiresFocus;
}

void Container::showScrollBars()
{
    if (_scrollBarOpacityClip && _scrollBarOpacityClip->isPlaying())
    {
        _scrollBarOpacityClip->stop();
        _scrollBarOpacityClip = nullptr;
    }
    _scrollBarOpacity = 1.0f;
}

void Container::setScrollDirty()
{
    setDirty(DIRTY_BOUNDS);
    setChildrenDirty(DIRTY_BOUNDS, true);
}

bool Container::isScrolling() const
{
    if (_scrolling && (std::abs(_scrollingLastX - _scrollingStartX) > SCROLL_THRESHOLD ||
                       std::abs(_scrollingLastY - _scrollingStartY) > SCROLL_THRESHOLD))
        return true;
    return _parent && _parent->isScrolling();
}

void Container::stopScrolling()
{
    for (Container* container = this; container; container = container->_parent)
    {
        container->_scrollingVelocity.set(0.0f, 0.0f);
        container->_scrolling = false;
        container->setDirty(DIRTY_BOUNDS);
    }
}

void Container::letGoOfContact()
{
    _scrollContactIndex = -1;
    _scrolling = false;
    _draggingVerticalBar = false;
    _draggingHorizontalBar = false;
    _scrollingVelocity.set(0.0f, 0.0f);
}

void Container::startScrolling(float x, float y, bool resetTime)
{
    // Both or neither, as a stick gives them.
    if (refusedParts("startScrolling", "Container", _id.c_str(), "speed", Vector2(x, y)))
        return;
    _scrollingVelocity.set(-x, y);
    _scrolling = true;
    showScrollBars();
    setDirty(DIRTY_BOUNDS);
    if (resetTime)
        _lastFrameTime = Game::getAbsoluteTime();
}

Vector2 Container::visibleSize() const
{
    // Both bars are taken off whichever the mode, as the content area's reductions do for the enabled ones; the
    // normal state's border and bars, as the content area's.
    const Theme::SideRegions& border = getBorder(NORMAL);
    const Theme::SideRegions& padding = getPadding();
    return Vector2(_absoluteBounds.width - border.left - border.right - padding.left - padding.right -
                       regionWidth(getImage("verticalScrollBar", NORMAL)),
                   _absoluteBounds.height - border.top - border.bottom - padding.top - padding.bottom -
                       regionHeight(getImage("horizontalScrollBar", NORMAL)));
}

bool Container::wheelScrolls() const
{
    const Vector2 visible = visibleSize();
    if (_scroll & SCROLL_VERTICAL)
        return _totalHeight > visible.y;
    if (_scroll & SCROLL_HORIZONTAL)
        return _totalWidth > visible.x;
    return false;
}

void Container::clampScrollPosition(const Vector2& visible)
{
    // An axis the mode does not scroll stays at its start, whatever moved it (a drag, a stick, a focus brought
    // into view).
    if (!(_scroll & SCROLL_HORIZONTAL))
    {
        _scrollPosition.x = 0.0f;
        _scrollingVelocity.x = 0.0f;
    }
    if (!(_scroll & SCROLL_VERTICAL))
    {
        _scrollPosition.y = 0.0f;
        _scrollingVelocity.y = 0.0f;
    }
    if (-_scrollPosition.x > _totalWidth - visible.x)
    {
        _scrollPosition.x = -(_totalWidth - visible.x);
        _scrollingVelocity.x = 0.0f;
    }
    if (-_scrollPosition.y > _totalHeight - visible.y)
    {
        _scrollPosition.y = -(_totalHeight - visible.y);
        _scrollingVelocity.y = 0.0f;
    }
    if (_scrollPosition.x > 0.0f)
    {
        _scrollPosition.x = 0.0f;
        _scrollingVelocity.x = 0.0f;
    }
    if (_scrollPosition.y > 0.0f)
    {
        _scrollPosition.y = 0.0f;
        _scrollingVelocity.y = 0.0f;
    }
}

void Container::updateScroll()
{
    if (_scroll == SCROLL_NONE)
        return;

    const double now = Game::getAbsoluteTime();
    if (_lastFrameTime == 0.0)
        _lastFrameTime = now;
    const double elapsed = now - _lastFrameTime;
    _lastFrameTime = now;

    _totalWidth = 0.0f;
    _totalHeight = 0.0f;
    for (const Control* control : _controls)
    {
        // A hidden child takes no room.
        if (!control->isVisible())
            continue;
        const Rectangle& bounds = control->getBounds();
        const Theme::SideRegions& margin = control->getMargin();
        _totalWidth = std::max(_totalWidth, bounds.x + bounds.width + margin.right);
        _totalHeight = std::max(_totalHeight, bounds.y + bounds.height + margin.bottom);
    }

    const Vector2 visible = visibleSize();
    const float visibleWidth = visible.x;
    const float visibleHeight = visible.y;

    const Vector2 previous = _scrollPosition;
    // A drag places the content at each move: held still, it stays where the last move put it.
    const bool dragged = _scrollContactIndex >= 0;
    if (!dragged && (_scrollingVelocity.x != 0.0f || _scrollingVelocity.y != 0.0f))
    {
        const float dt = static_cast<float>(elapsed * 0.001);
        _scrollPosition += _scrollingVelocity * dt;
        if (!_scrolling)
        {
            // A long frame would turn the factor negative and throw the content backwards.
            const float factor = std::min(1.0f, std::max(0.0f, dt * _scrollingFriction * -5.0f + 1.0f));
            _scrollingVelocity *= factor;
            if (std::fabs(_scrollingVelocity.x) < MIN_VELOCITY)
                _scrollingVelocity.x = 0.0f;
            if (std::fabs(_scrollingVelocity.y) < MIN_VELOCITY)
                _scrollingVelocity.y = 0.0f;
        }
    }

    clampScrollPosition(visible);

    // A bar needs content larger than a visible area that has room at all (a container smaller than its border
    // and padding has none); without content there is nothing to divide by.
    const bool horizontalBar = visibleWidth > 0.0f && _totalWidth > visibleWidth;
    const bool verticalBar = visibleHeight > 0.0f && _totalHeight > visibleHeight;
    _scrollBarBounds.set(horizontalBar ? visibleWidth * (-_scrollPosition.x / _totalWidth) : 0.0f,
                         verticalBar ? visibleHeight * (-_scrollPosition.y / _totalHeight) : 0.0f,
                         horizontalBar ? visibleWidth / _totalWidth * visibleWidth : 0.0f,
                         verticalBar ? visibleHeight / _totalHeight * visibleHeight : 0.0f);

    if (!_scrolling && _scrollingVelocity.x == 0.0f && _scrollingVelocity.y == 0.0f && _scrollBarsAutoHide &&
        _scrollBarOpacity == 1.0f)
    {
        _scrollBarOpacity = 0.99f;
        if (!_scrollBarOpacityClip)
        {
            // One fade-out animation per container, kept by this target, replayed each time.
            Animation* animation = AnimationTarget::getAnimation(FADE_OUT_ID);
            if (!animation)
            {
                float from = _scrollBarOpacity;
                float to = 0.0f;
                animation = createAnimationFromTo(FADE_OUT_ID, ANIMATE_SCROLLBAR_OPACITY, &from, &to,
                                                  Curve::QUADRATIC_IN_OUT, FADE_OUT_DURATION);
            }
            _scrollBarOpacityClip = animation ? animation->getClip() : nullptr;
        }
        if (_scrollBarOpacityClip)
            _scrollBarOpacityClip->play();
    }

    // Moving content needs the next frame's step too; content at rest, or held still, does not lay its subtree
    // out again.
    if (_scrollPosition != previous || (!dragged && (_scrollingVelocity.x != 0.0f || _scrollingVelocity.y != 0.0f)))
        setScrollDirty();
}

bool Container::scrollTouchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex)
{
    // Scripts call this too: a container that does not scroll is not moved, any int may come, and the drag takes
    // differences of them.
    if (_scroll == SCROLL_NONE)
        return false;
    x = toCoordinate(static_cast<float>(x));
    y = toCoordinate(static_cast<float>(y));
    switch (evt)
    {
    case Touch::TOUCH_PRESS:
    {
        if (_scrollContactIndex != -1)
            break;
        const bool moving = _scrollingVelocity.x != 0.0f || _scrollingVelocity.y != 0.0f;
        _scrollContactIndex = static_cast<int>(contactIndex);
        _scrollingStartX = _scrollingRecordX = _scrollingLastX = x;
        _scrollingStartY = _scrollingRecordY = _scrollingLastY = y;
        _scrollingVelocity.set(0.0f, 0.0f);
        _scrolling = true;
        _scrollingStartTimeX = 0.0;
        _scrollingStartTimeY = 0.0;
        showScrollBars();
        if (moving)
            setDirty(DIRTY_BOUNDS);
        break;
    }
    case Touch::TOUCH_MOVE:
    {
        if (!_scrolling || _scrollContactIndex < 0 || contactIndex != static_cast<unsigned int>(_scrollContactIndex))
            break;
        const double now = Game::getAbsoluteTime();
        int dx = x - _scrollingLastX;
        int dy = y - _scrollingLastY;
        if (_draggingVerticalBar)
        {
            // The thumb moves over the container's height while the content moves over its own.
            const float height = _absoluteBounds.height;
            dy = height != 0.0f ? toCoordinate(static_cast<float>(dy) * _totalHeight / height) : 0;
            _scrollingVelocity.set(0.0f, static_cast<float>(-dy));
            _scrollPosition.y -= static_cast<float>(dy);
        }
        else if (_draggingHorizontalBar)
        {
            const float width = _absoluteBounds.width;
            dx = width != 0.0f ? toCoordinate(static_cast<float>(dx) * _totalWidth / width) : 0;
            _scrollingVelocity.set(static_cast<float>(-dx), 0.0f);
            _scrollPosition.x -= static_cast<float>(dx);
        }
        else
        {
            _scrollingVelocity.set(static_cast<float>(dx), static_cast<float>(dy));
            _scrollPosition.x += static_cast<float>(dx);
            _scrollPosition.y += static_cast<float>(dy);
        }
        _scrollingLastX = x;
        _scrollingLastY = y;
        if ((dx > 0) != _scrollingRight)
        {
            _scrollingRecordX = x;
            _scrollingRight = dx > 0;
            _scrollingStartTimeX = now;
        }
        if ((dy > 0) != _scrollingDown)
        {
            _scrollingRecordY = y;
            _scrollingDown = dy > 0;
            _scrollingStartTimeY = now;
        }
        if (_scrollingStartTimeX == 0.0)
            _scrollingStartTimeX = now;
        if (_scrollingStartTimeY == 0.0)
            _scrollingStartTimeY = now;
        _scrollingLastTime = now;
        // The move has placed the content already; the next scroll step must not move it again by the time since the last one.
        _lastFrameTime = now;
        setScrollDirty();
        break;
    }
    case Touch::TOUCH_RELEASE:
    {
        if (_scrollContactIndex < 0 || contactIndex != static_cast<unsigned int>(_scrollContactIndex))
            break;
        _scrollContactIndex = -1;
        _scrolling = false;
        const double now = Game::getAbsoluteTime();
        if (now - _scrollingLastTime > THROW_WINDOW)
        {
            _scrollingVelocity.set(0.0f, 0.0f);
            _draggingVerticalBar = false;
            _draggingHorizontalBar = false;
            break;
        }
        const double tx = (now - _scrollingStartTimeX) * 0.001;
        const double ty = (now - _scrollingStartTimeY) * 0.001;
        float vx = static_cast<float>(_scrollingLastX - _scrollingRecordX);
        float vy = static_cast<float>(_scrollingLastY - _scrollingRecordY);
        if (tx > 0.0)
            vx = static_cast<float>(vx / tx);
        if (ty > 0.0)
            vy = static_cast<float>(vy / ty);
        if (_draggingVerticalBar)
        {
            const float height = _absoluteBounds.height;
            _scrollingVelocity.set(0.0f, height != 0.0f ? -vy * _totalHeight / height : 0.0f);
        }
        else if (_draggingHorizontalBar)
        {
            const float width = _absoluteBounds.width;
            _scrollingVelocity.set(width != 0.0f ? -vx * _totalWidth / width : 0.0f, 0.0f);
        }
        else
        {
            _scrollingVelocity.set(vx, vy);
        }
        _draggingVerticalBar = false;
        _draggingHorizontalBar = false;
        setDirty(DIRTY_BOUNDS);
        break;
    }
    default:
        break;
    }
    return false;
}

bool Container::scrollMouseEvent(Mouse::MouseEvent evt, int x, int y, int wheelDelta)
{
    if (_scroll == SCROLL_NONE)
        return false;
    switch (evt)
    {
    case Mouse::MOUSE_PRESS_LEFT_BUTTON:
    {
        bool paged = false;
        if (_scrollBarVertical)
        {
            const float band = _absoluteBounds.right() - _contentBounds.right();
            const float width = regionWidth(_scrollBarVertical);
            const Rectangle bar(band * 0.5f + (_absoluteBounds.width - band) - width * 0.5f,
                                _contentBounds.y - _absoluteBounds.y + _scrollBarBounds.y, width,
                                _scrollBarBounds.height);
            const float px = static_cast<float>(x);
            const float py = static_cast<float>(y);
            if (px >= bar.x && px <= bar.right())
            {
                if (py < bar.y)
                {
                    _scrollPosition.y += _totalHeight / 5.0f;
                    paged = true;
                }
                else if (py > bar.bottom())
                {
                    _scrollPosition.y -= _totalHeight / 5.0f;
                    paged = true;
                }
                else
                {
                    _draggingVerticalBar = true;
                }
            }
        }
        if (_scrollBarHorizontal)
        {
            const float band = _absoluteBounds.bottom() - _contentBounds.bottom();
            const float height = regionHeight(_scrollBarHorizontal);
            const Rectangle bar(_contentBounds.x - _absoluteBounds.x + _scrollBarBounds.x,
                                band * 0.5f + (_absoluteBounds.height - band) - height * 0.5f,
                                _scrollBarBounds.width, height);
            const float px = static_cast<float>(x);
            const float py = static_cast<float>(y);
            if (py >= bar.y && py <= bar.bottom())
            {
                if (px < bar.x)
                {
                    _scrollPosition.x += _totalWidth / 5.0f;
                    paged = true;
                }
                else if (px > bar.right())
                {
                    _scrollPosition.x -= _totalWidth / 5.0f;
                    paged = true;
                }
                else
                {
                    _draggingHorizontalBar = true;
                }
            }
        }
        if (paged)
            setScrollDirty();
        return scrollTouchEvent(Touch::TOUCH_PRESS, x, y, 0);
    }
    case Mouse::MOUSE_RELEASE_LEFT_BUTTON:
        return scrollTouchEvent(Touch::TOUCH_RELEASE, x, y, 0);
    case Mouse::MOUSE_MOVE:
        return scrollTouchEvent(Touch::TOUCH_MOVE, x, y, 0);
    case Mouse::MOUSE_WHEEL:
    {
        _draggingVerticalBar = false;
        _draggingHorizontalBar = false;
        _scrolling = false;
        // The content moves at once, within its extent as the last step measured it, a part of a notch that
        // part of the distance; a throw still coasting stops so that the notch moves it exactly. The wheel
        // moves the content down, or sideways where it scrolls only that way.
        const float notches = static_cast<float>(wheelDelta) / static_cast<float>(Mouse::WHEEL_DELTA_PER_NOTCH);
        const float distance = notches * _scrollWheelSpeed * WHEEL_NOTCH_SECONDS;
        if (_scroll & SCROLL_VERTICAL)
        {
            _scrollingVelocity.y = 0.0f;
            _scrollPosition.y += distance;
        }
        else
        {
            _scrollingVelocity.x = 0.0f;
            _scrollPosition.x += distance;
        }
        clampScrollPosition(visibleSize());
        showScrollBars();
        setScrollDirty();
        return false;
    }
    default:
        return false;
    }
}

}
