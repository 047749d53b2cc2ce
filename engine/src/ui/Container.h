#ifndef GAMEPLAY_CONTAINER_H_
#define GAMEPLAY_CONTAINER_H_

#include "ui/Control.h"
#include "ui/Layout.h"

#include <vector>

namespace gameplay
{

class AnimationClip;

/**
 * A control that holds other controls: it owns them (one reference each),
 * keeps them in one order for drawing and hit testing (by zIndex under the
 * absolute layout, as added under the others), lets its layout place them,
 * moves the focus among them, and passes the frame's update, layout and
 * drawing on to them. It can size itself to its children and scroll content
 * larger than itself: by drag and throw, the wheel, and scroll bars that may
 * fade out while the content rests.
 *
 * A description's nested namespaces become children through the control
 * factory, with this container's style as their default style:
 *
 *     container list
 *     {
 *         size = 200, 300
 *         scroll = SCROLL_VERTICAL
 *         scrollBarsAutoHide = true
 *         layout
 *         {
 *             type = LAYOUT_VERTICAL
 *             spacing = 4
 *         }
 *         container row
 *         {
 *             layout = LAYOUT_FLOW
 *         }
 *         activeControl = row
 *     }
 */
class Container : public Control
{
    friend class Control;
    friend class Form;
    friend class FlowLayout;

public:
    /** Which way a scroll container moves its content: bit 1 horizontally, bit 2 vertically. */
    enum Scroll
    {
        SCROLL_NONE = 0,
        SCROLL_HORIZONTAL = 0x01,
        SCROLL_VERTICAL = 0x02,
        SCROLL_BOTH = SCROLL_HORIZONTAL | SCROLL_VERTICAL
    };

    /** Focus moves: spatial (UP ... RIGHT) or by focus index (NEXT, PREVIOUS). */
    enum FocusDirection
    {
        UP = 0x01,
        DOWN = 0x02,
        LEFT = 0x04,
        RIGHT = 0x08,
        NEXT = 0x10,
        PREVIOUS = 0x20
    };

    /** The scroll bars' opacity, one component. */
    static constexpr int ANIMATE_SCROLLBAR_OPACITY = 8;

    /** A new container with that id (null is ""), the layout of that type and the default theme's "Container" style unless style is given. */
    static Container* create(const char* id, Theme::Style* style, Layout::Type layoutType = Layout::LAYOUT_ABSOLUTE);

    /** A container from a description; the control factory's creator. One reference for the caller. */
    static Control* create(Theme::Style* style, Properties* properties);

    /**
     * The mode of "SCROLL_NONE", "SCROLL_HORIZONTAL", "SCROLL_VERTICAL" or
     * "SCROLL_BOTH" (exact names); SCROLL_NONE for null, and for any other
     * name after logging it.
     */
    static Scroll getScroll(const char* scroll);

    /**
     * Retains control and becomes its parent, taking it from its former
     * parent. A control without a zIndex gets the next default one (0, 1,
     * ...), one without a focus index one more than the largest among the
     * children. Returns the control's index; a control already here keeps
     * its place. Null, this container and its ancestors are refused with an
     * error and give UINT_MAX; so is a control that a reaction to its leaving
     * the former parent (see removeControl) placed elsewhere, where it stays.
     */
    unsigned int addControl(Control* control);

    /**
     * Retains control and inserts it before index (appended when index is
     * past the end), taking it from its former parent; no zIndex or focus
     * index is given and nothing is sorted. A child stays where it is; null,
     * this container and its ancestors are refused with an error, and a
     * control a reaction to its leaving placed elsewhere stays there.
     */
    void insertControl(Control* control, unsigned int index);

    /**
     * The child leaves: it has no parent any more, stops being the active
     * control, and it and everything inside it leave the input as hidden
     * ones do (presses end with RELEASE, no CLICK; a focus inside is dropped
     * with FOCUS_LOST); then its reference is released. Nothing for an index
     * past the end, an id no direct child has (exact comparison) or a
     * control that is not a child.
     */
    void removeControl(unsigned int index);
    void removeControl(const char* id);
    void removeControl(Control* control);

    /** The child at index; null when index is not below the count. */
    Control* getControl(unsigned int index) const;

    /** Depth first: each child, else the search inside it; null when none has the id or id is null. */
    Control* getControl(const char* id) const;

    unsigned int getControlCount() const;

    const std::vector<Control*>& getControls() const;

    /** A layout of another type replaces the current one and the bounds become dirty. */
    void setLayout(Layout::Type type);

    /** Null until the container is initialised or given a layout. */
    Layout* getLayout();

    /** The child that last held the focus inside this container; null when none. */
    Control* getActiveControl() const;

    /**
     * Makes a child the active control (anything else is ignored); when the
     * focus lies inside this container, it moves to that child.
     */
    void setActiveControl(Control* control);

    /** The animation with that id of a child, searched depth first like getControl; null when none. */
    Animation* getAnimation(const char* id = nullptr) const;

    /** Sets dirty bits on every child, and inside child containers too when recursive. */
    void setChildrenDirty(int bits, bool recursive);

    /**
     * Lays out every visible child, offset by the scroll position. True when
     * any child's rectangles changed.
     */
    bool layoutChildren();

    /**
     * Moves the focus from the form's focus control: NEXT and PREVIOUS by
     * focus index through the tree, wrapping at the top; UP, DOWN, LEFT and
     * RIGHT to the nearest control that way. Each container is visited at
     * most once per move. False when the focus did not move.
     */
    bool shiftFocus(FocusDirection direction);

    /**
     * Takes the focus: true when it already lies inside, else the active
     * control's, the first child's that accepts, or this container's own.
     */
    bool setFocus() override;

    /**
     * A mode other than SCROLL_NONE also lets the container take focus;
     * SCROLL_NONE puts the content back at (0, 0) and ends a drag.
     */
    void setScroll(Scroll scroll);
    Scroll getScroll() const;

    /** Fade the bars out while the content rests. */
    void setScrollBarsAutoHide(bool autoHide);
    bool isScrollBarsAutoHide() const;

    /**
     * The offset of the content: 0 or negative once clamped. Setting keeps
     * an axis the mode does not scroll at 0, and the content moves there at
     * the next layout, within its extent. This setter and those of the
     * friction, the wheel speed
     * and startScrolling refuse numbers that are not finite with a warning,
     * keeping their own (startScrolling both or neither).
     */
    const Vector2& getScrollPosition() const;
    void setScrollPosition(const Vector2& scrollPosition);

    /** How fast a thrown content slows down; 1 by default. */
    void setScrollingFriction(float friction);
    float getScrollingFriction() const;

    /**
     * How fast the wheel scrolls, in pixels per second: one notch moves the
     * content as far as this goes in a tenth of a second, 40 pixels at the
     * default 400, and a part of a notch that part of it.
     */
    void setScrollWheelSpeed(float speed);
    float getScrollWheelSpeed() const;

    /** Stored and reported only. */
    void setScrollWheelRequiresFocus(bool required);
    bool getScrollWheelRequiresFocus() const;

    /** A drag of this container has moved more than 10 pixels from its start, or an ancestor is scrolling. */
    bool isScrolling() const;

    /** Stops the motion of this container and every ancestor. */
    void stopScrolling();

    /**
     * Scrolls with velocity (-x, y) pixels per second until stopped, showing
     * the bars; a gamepad stick drives it. resetTime restarts the frame
     * clock now.
     */
    void startScrolling(float x, float y, bool resetTime = true);

    /**
     * Drag scrolling by a touch contact, x and y relative to the container:
     * the content follows the contact on the axes it scrolls and is thrown
     * on a quick release; nothing without a scroll mode. One contact at a
     * time. Never consumes the event.
     */
    bool scrollTouchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex);

    /**
     * The left button drags like a touch, or pages (a fifth of the content)
     * and drags on the bars; the wheel moves the content up or down by its
     * notches (see setScrollWheelSpeed), or sideways when it scrolls only
     * that way. Nothing moves without a scroll mode. Never consumes the
     * event.
     */
    bool scrollMouseEvent(Mouse::MouseEvent evt, int x, int y, int wheelDelta);

    bool isContainer() const override;

    const char* getType() const override;

    /** Adds ANIMATE_SCROLLBAR_OPACITY (1 component) to the control's properties. */
    unsigned int getAnimationPropertyComponentCount(int propertyId) const override;
    void getAnimationPropertyValue(int propertyId, AnimationValue* value) override;
    void setAnimationPropertyValue(int propertyId, AnimationValue* value, float blendWeight = 1.0f) override;

    /** Whether this is a form, the top of a control tree. */
    virtual bool isForm() const;

protected:
    Container();

    /**
     * Releases every child, clearing its parent link first, and the layout;
     * a child that lives on leaves the input as a removed one does.
     */
    ~Container() override;

    /** The control's update, then each child's. */
    void update(float elapsedTime) override;

    /** The control's, then the scroll-bar images of the state. */
    void updateState(State state) override;

    /**
     * The control's measure; then each dimension sized to the children
     * (auto-sized, or a fraction of a parent sized to its children) holds
     * every visible child with its own size: a child aligned on that axis
     * with its margins, one placed at a fraction p of it as if it were
     * 1 / (1 - p) times as large (none from p = 1 on), one sized in
     * fractions of it with the size its content asks for, which it then
     * takes its fraction of (or, on an axis its layout stacks the children,
     * keeps; under the vertical layout, such a child's right margin counts
     * too). A flow container's width is that of its rows wrapped at the
     * width its parent offers, each row holding at least one child; the
     * height then holds the rows. Nothing a child counts follows the
     * container's own size, so none feeds back into it. Then the layout
     * places the children. A container that scrolls across offers its
     * children no width limit.
     */
    void measure() override;

    /**
     * The control's rectangles less the bands of the scroll bars, cut from
     * the content area before the parent's clip, then the scroll step.
     */
    void updateAbsoluteBounds(const Vector2& offset) override;

    /** Skin, the children that touch the container's visible area, the scroll bars. */
    unsigned int draw(Form* form, const Rectangle& clip) override;

    /** The control's keys, then "layout", the scroll keys, the children and "activeControl". */
    void initialize(const char* typeName, Theme::Style* style, Properties* properties) override;

    /** Under the absolute layout, orders the children by ascending zIndex, equal ones as they were. */
    void sortControlsByZIndex();

    /**
     * The scroll step of a frame, on the game's absolute clock: moves the
     * content by its velocity, slows a thrown content, clamps it to the
     * content's extent, places the bars and starts their fade-out at rest.
     */
    void updateScroll();

    Layout* _layout;
    std::vector<Control*> _controls;
    Control* _activeControl;
    Theme::ThemeImage* _scrollBarTopCap;
    Theme::ThemeImage* _scrollBarVertical;
    Theme::ThemeImage* _scrollBarBottomCap;
    Theme::ThemeImage* _scrollBarLeftCap;
    Theme::ThemeImage* _scrollBarHorizontal;
    Theme::ThemeImage* _scrollBarRightCap;
    Scroll _scroll;
    Rectangle _scrollBarBounds;
    Vector2 _scrollPosition;
    bool _scrollBarsAutoHide;
    float _scrollBarOpacity;
    bool _scrolling;
    int _scrollingStartX;
    int _scrollingStartY;
    int _scrollingRecordX;
    int _scrollingRecordY;
    int _scrollingLastX;
    int _scrollingLastY;
    double _scrollingStartTimeX;
    double _scrollingStartTimeY;
    double _scrollingLastTime;
    Vector2 _scrollingVelocity;
    float _scrollingFriction;
    float _scrollWheelSpeed;
    bool _scrollingRight;
    bool _scrollingDown;
    bool _draggingVerticalBar;
    bool _draggingHorizontalBar;
    // Held by its animation on this container; null until the first fade-out and after a press stops it.
    AnimationClip* _scrollBarOpacityClip;
    int _zIndexDefault;
    // Whether the children are known to be in z order, so that one added after the others needs no sort.
    bool _inZOrder;
    int _largestFocus;
    bool _largestFocusKnown;
    double _lastFrameTime;
    float _totalWidth;
    float _totalHeight;
    bool _scrollWheelRequiresFocus;
    // As the last measure found them, for the children's measures: the axes (AutoSize bits) whose size follows
    // the children, those of them on which the layout stacks the children, the width the children may reach
    // (the content area's, or where the width follows them, what the parent offers less the frame; infinite
    // where the container scrolls across), and the width of a flow layout's rows, with whether a child ending
    // on their edge stays in its row.
    unsigned char _sizedByChildren;
    unsigned char _stacksToContent;
    float _room;
    float _rowWidth;
    bool _rowsFit;

private:
    class Children;
    typedef std::vector<const Container*> Visited;

    static Layout* createLayout(Layout::Type type);

    // Whether the measure reads the children's sizes: the container sizes itself to them, its layout places
    // them by their sizes (flow and vertical), or it scrolls over their extent. Such a container measures again
    // whenever a child's rectangles change.
    bool followsChildren() const;

    // What the measure counts for a child: its size, or on an axis sized in fractions, what its content asks for.
    static float countedWidth(const Control* control);
    static float countedHeight(const Control* control);

    // Where a child ends on one axis, across or down, with its counted size: past its margins where it is
    // aligned there; else from *placed, where a layout places it; else from its own place.
    static float childEnd(const Control* control, bool across, const float* placed);

    // The extent of the visible children on one axis, as the measure counts them; room caps a flow's rows.
    float childrenWidth(float room) const;
    float childrenHeight() const;

    // The width of a flow layout's rows, and whether a child that ends on their edge stays in its row.
    float rowWidth() const;
    bool rowsFitTheEdge() const;

    // Null, this container and its ancestors cannot become children.
    bool canHold(Control* control, const char* function) const;

    void createChildControls(Properties* properties);

    // addControl's taking of a control that may join (checked), without the sort: the
    // caller sorts.
    void takeControl(Control* control);
    // The largest focus index among the children (0 for none), kept between adds while it is known.
    int largestFocusIndex();
    // A child's focus index changed from before.
    void focusIndexChanged(int before, int now);

    static bool isFocusCandidate(const Control* control);
    bool shiftFocus(FocusDirection direction, Visited* visited);
    bool shiftFocusInOrder(FocusDirection direction, Visited* visited);
    bool shiftFocusSpatially(FocusDirection direction, Visited* visited);
    // Moves the focus into a child picked by a move: inside it when it is a container, else onto it.
    bool focusPicked(Control* picked, FocusDirection direction, Visited* visited);

    // The content area's size less both bars' images, of the normal state.
    Vector2 visibleSize() const;

    // Whether a wheel turn moves the content: the mode scrolls the axis the wheel moves (down, or sideways where
    // it scrolls only that way) and the content is larger than the view there, as the last scroll step measured.
    bool wheelScrolls() const;

    // Keeps the scroll position within the content's extent, as the last scroll step measured it, for a view of
    // that size, and at 0 on an axis the mode does not scroll; the motion stops on each axis it clamps.
    void clampScrollPosition(const Vector2& visible);

    // Takes control out of its former parent, if any; false when the reactions to its leaving placed it
    // elsewhere or made it unfit for this container (logged under function).
    bool takeFromFormerParent(Control* control, const char* function);

    // The contact dragging the content is let go at once, without a throw: its release will not come here.
    void letGoOfContact();

    // Shows the bars at full opacity, stopping a fade-out.
    void showScrollBars();
    void setScrollDirty();
};

}

#endif
