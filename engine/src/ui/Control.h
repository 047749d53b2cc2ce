#ifndef GAMEPLAY_CONTROL_H_
#define GAMEPLAY_CONTROL_H_

#include "core/ListenerWalk.h"
#include "animation/AnimationTarget.h"
#include "core/Ref.h"
#include "core/ScriptTarget.h"
#include "graphics/Font.h"
#include "input/Gamepad.h"
#include "input/Keyboard.h"
#include "input/Mouse.h"
#include "input/Touch.h"
#include "math/Rectangle.h"
#include "math/Vector2.h"
#include "math/Vector4.h"
#include "ui/ThemeStyle.h"

#include <climits>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace gameplay
{

class AnimationValue;
class Container;
class Form;
class Properties;
class SpriteBatch;

/**
 * Base of every element of the user interface: its bounds (pixels or
 * fractions of the parent's content area), its per-state look from a theme
 * style, its listeners and script callbacks, its animatable position, size
 * and opacity, and the layout and drawing steps the form runs every frame.
 *
 * A control's look is never changed in the theme's shared style: the first
 * look change made through a control copies the style for that control
 * alone. State changes and bounds changes set dirty bits; the next update
 * re-applies the state's look and the next layout step recomputes the
 * rectangles, so unchanged controls cost nothing.
 *
 * Controls are made by the factory or a form from a description, or by a
 * derived class's create; initialize reads the description's keys:
 *
 *     button ok
 *     {
 *         style = Button
 *         position = 10, 50%
 *         size = 120, 40
 *         alignment = ALIGN_BOTTOM_RIGHT
 *         stateHover
 *         {
 *             opacity = 0.8
 *         }
 *         margin
 *         {
 *             right = 8
 *         }
 *     }
 */
class Control : public Ref, public AnimationTarget, public ScriptTarget
{
    friend class Container;
    friend class Form;

public:
    /**
     * Bit values, so a look can be set for several states at once. FOCUS is
     * never stored by the form: getState reports HOVER as FOCUS while the
     * control holds the focus.
     */
    enum State
    {
        NORMAL = 0x01,
        FOCUS = 0x02,
        ACTIVE = 0x04,
        DISABLED = 0x08,
        HOVER = 0x10
    };

    /**
     * Placement inside the parent's content area: a horizontal and a vertical bit.
     * The values are Font::Justify's, so a control's alignment and a text's convert
     * into each other unchanged.
     */
    enum Alignment
    {
        ALIGN_LEFT = Font::ALIGN_LEFT,
        ALIGN_HCENTER = Font::ALIGN_HCENTER,
        ALIGN_RIGHT = Font::ALIGN_RIGHT,
        ALIGN_TOP = Font::ALIGN_TOP,
        ALIGN_VCENTER = Font::ALIGN_VCENTER,
        ALIGN_BOTTOM = Font::ALIGN_BOTTOM,
        ALIGN_TOP_LEFT = Font::ALIGN_TOP_LEFT,
        ALIGN_VCENTER_LEFT = Font::ALIGN_VCENTER_LEFT,
        ALIGN_BOTTOM_LEFT = Font::ALIGN_BOTTOM_LEFT,
        ALIGN_TOP_HCENTER = Font::ALIGN_TOP_HCENTER,
        ALIGN_VCENTER_HCENTER = Font::ALIGN_VCENTER_HCENTER,
        ALIGN_BOTTOM_HCENTER = Font::ALIGN_BOTTOM_HCENTER,
        ALIGN_TOP_RIGHT = Font::ALIGN_TOP_RIGHT,
        ALIGN_VCENTER_RIGHT = Font::ALIGN_VCENTER_RIGHT,
        ALIGN_BOTTOM_RIGHT = Font::ALIGN_BOTTOM_RIGHT
    };

    /** Which dimensions follow the content: bit 1 the width, bit 2 the height. */
    enum AutoSize
    {
        AUTO_SIZE_NONE = 0x00,
        AUTO_SIZE_WIDTH = 0x01,
        AUTO_SIZE_HEIGHT = 0x02,
        AUTO_SIZE_BOTH = AUTO_SIZE_WIDTH | AUTO_SIZE_HEIGHT
    };

    /** Told what happens to a control; not owned by it. */
    class Listener
    {
    public:
        /** Bit values, combinable in registration masks. */
        enum EventType
        {
            PRESS = 0x01,
            RELEASE = 0x02,
            CLICK = 0x04,
            VALUE_CHANGED = 0x08,
            TEXT_CHANGED = 0x10,
            MIDDLE_CLICK = 0x20,
            RIGHT_CLICK = 0x40,
            FOCUS_GAINED = 0x200,
            FOCUS_LOST = 0x400
        };

        virtual ~Listener() = default;

        virtual void controlEvent(Control* control, EventType evt) = 0;
    };

    /** Animatable properties: x and y, x, y, width and height, width, height (pixels), the opacity. */
    static constexpr int ANIMATE_POSITION = 1;
    static constexpr int ANIMATE_POSITION_X = 2;
    static constexpr int ANIMATE_POSITION_Y = 3;
    static constexpr int ANIMATE_SIZE = 4;
    static constexpr int ANIMATE_SIZE_WIDTH = 5;
    static constexpr int ANIMATE_SIZE_HEIGHT = 6;
    static constexpr int ANIMATE_OPACITY = 7;

    /** Every state's bit: the mask the look setters use when none is given. */
    static constexpr unsigned char STATE_ALL = NORMAL | FOCUS | ACTIVE | DISABLED | HOVER;

    /**
     * The alignment of one of the fifteen names "ALIGN_LEFT" ...
     * "ALIGN_BOTTOM_RIGHT", compared exactly; ALIGN_TOP_LEFT for null, and
     * for any other name after logging it.
     */
    static Alignment getAlignment(const char* alignment);

    const char* getId() const;

    /** Null sets the empty id. */
    void setId(const char* id);

    /** Pixel bounds relative to the parent's content area, as the last measure computed them. */
    float getX() const;
    float getY() const;
    float getWidth() const;
    float getHeight() const;

    /** Whether the coordinate is a fraction of the parent's content size. */
    bool isXPercentage() const;
    bool isYPercentage() const;
    bool isWidthPercentage() const;
    bool isHeightPercentage() const;

    /**
     * Sets the coordinate as pixels, or as a fraction of the parent's content
     * size when percentage is true (0.5 is half). Nothing changes when both
     * the value and the kind are the current ones. A coordinate the
     * alignment places keeps its pixels until the alignment goes.
     */
    void setX(float x, bool percentage = false);
    void setY(float y, bool percentage = false);

    /**
     * As setX; also switches that dimension's auto-size off, even when
     * nothing else changes, and then the bounds become dirty.
     */
    void setWidth(float width, bool percentage = false);
    void setHeight(float height, bool percentage = false);

    /**
     * Pixel position; each coordinate is written when it differs or was a
     * fraction (its pixels too, unless the alignment places it), and then
     * the bounds become dirty.
     */
    void setPosition(float x, float y);

    /** Pixel size: setWidth and setHeight. */
    void setSize(float width, float height);

    /** setPosition, then setSize. */
    void setBounds(const Rectangle& bounds);

    const Rectangle& getBounds() const;

    /** The visible part of the control, in its own coordinates. */
    const Rectangle& getClipBounds() const;

    /** The control's rectangle on the screen. */
    const Rectangle& getAbsoluteBounds() const;

    /** The content area (inside border and padding) cut to the parent's clip, on the screen. */
    const Rectangle& getClip() const;

    Alignment getAlignment() const;
    void setAlignment(Alignment alignment);

    AutoSize getAutoSize() const;
    void setAutoSize(AutoSize mode);

    bool isVisible() const;

    /**
     * Hiding ends every press and hover on this control or inside it (a
     * pressed control hears RELEASE, no CLICK) and drops a focus inside it,
     * with FOCUS_LOST.
     */
    void setVisible(bool visible);

    /** This control and every ancestor are visible. */
    bool isVisibleInHierarchy() const;

    bool canFocus() const;
    void setCanFocus(bool canFocus);

    /** Whether the form's focus control is this control. */
    bool hasFocus() const;

    /** True unless the state is DISABLED. */
    bool isEnabled() const;

    /** This control and every ancestor are enabled. */
    bool isEnabledInHierarchy() const;

    /** The state, HOVER read as FOCUS while the control holds the focus. */
    State getState() const;

    /** Whether input that reaches this control stops here; a control without it is transparent to pointers. */
    void setConsumeInputEvents(bool consume);
    bool getConsumeInputEvents() const;

    /** Drawing and hit order among siblings; -1 until a container assigns one. */
    int getZIndex() const;

    /** On a change the parent sorts its children again. */
    void setZIndex(int zIndex);

    /**
     * Focus traversal order among siblings; -1 until a container assigns
     * one, negative excludes. INT_MAX becomes INT_MAX - 1, with a warning:
     * the container gives the next control one more than the largest.
     */
    int getFocusIndex() const;
    void setFocusIndex(int focusIndex);

    Theme::Style* getStyle() const;

    /**
     * Uses style, shared with the theme, from now on, holding a reference on
     * its theme instead of the old style's; a style the control owned is
     * deleted. A style its theme does not hold (another control's own copy)
     * is copied for this control. The state's look is taken from the new
     * style at once. Refuses null with an error and keeps the current style.
     */
    void setStyle(Theme::Style* style);

    /** The theme of the control's style; null without a style. */
    Theme* getTheme() const;

    Container* getParent() const;

    /** True when control is an ancestor of this control at any depth; false for itself and for null. */
    bool isChild(Control* control) const;

    /** The topmost ancestor (or this control) when it is a form, else null. */
    Form* getTopLevelForm() const;

    /**
     * Look setters. Each copies the style for this control first (see the
     * class comment), then sets the value on the overlay of every state in
     * the mask (Control::State bits) that the style has. A number that is
     * not finite (the opacity, a side, a region's or a colour's part) is
     * refused with a warning: each overlay keeps its own.
     */
    void setOpacity(float opacity, unsigned char states = STATE_ALL);

    /** Also makes the bounds dirty. */
    void setBorder(float top, float bottom, float left, float right, unsigned char states = STATE_ALL);

    /** In atlas pixels. */
    void setSkinRegion(const Rectangle& region, unsigned char states = STATE_ALL);
    void setSkinColor(const Vector4& color, unsigned char states = STATE_ALL);
    void setImageRegion(const char* id, const Rectangle& region, unsigned char states = STATE_ALL);
    void setImageColor(const char* id, const Vector4& color, unsigned char states = STATE_ALL);
    void setCursorRegion(const Rectangle& region, unsigned char states = STATE_ALL);
    void setCursorColor(const Vector4& color, unsigned char states = STATE_ALL);

    /**
     * The font and its size make the bounds dirty unless the auto-size mode
     * is AUTO_SIZE_NONE; the control takes a new font at once.
     */
    void setFont(Font* font, unsigned char states = STATE_ALL);
    void setFontSize(unsigned int fontSize, unsigned char states = STATE_ALL);
    void setTextColor(const Vector4& color, unsigned char states = STATE_ALL);
    void setTextAlignment(Font::Justify alignment, unsigned char states = STATE_ALL);
    void setTextRightToLeft(bool rightToLeft, unsigned char states = STATE_ALL);

    /**
     * Look getters read the overlay getOverlay gives for the state. Without
     * a style they give the values of a bare overlay: opacity 1, no border,
     * sprite regions empty, skin colour white, image and cursor colours
     * (0, 0, 0, 0), no font, size 0, white text, top left, left to right.
     */
    float getOpacity(State state = NORMAL) const;
    const Theme::SideRegions& getBorder(State state = NORMAL) const;
    const Rectangle& getSkinRegion(State state = NORMAL) const;
    const Vector4& getSkinColor(State state = NORMAL) const;
    const Rectangle& getImageRegion(const char* id, State state = NORMAL) const;
    const Vector4& getImageColor(const char* id, State state = NORMAL) const;
    const Theme::UVs& getImageUVs(const char* id, State state = NORMAL) const;
    const Rectangle& getCursorRegion(State state = NORMAL) const;
    const Vector4& getCursorColor(State state = NORMAL) const;
    const Theme::UVs& getCursorUVs(State state = NORMAL) const;
    Font* getFont(State state = NORMAL) const;
    unsigned int getFontSize(State state = NORMAL) const;
    const Vector4& getTextColor(State state = NORMAL) const;
    Font::Justify getTextAlignment(State state = NORMAL) const;
    bool getTextRightToLeft(State state = NORMAL) const;

    /** Style-level sides: each copies the style first and makes the bounds dirty. */
    void setMargin(float top, float bottom, float left, float right);
    void setPadding(float top, float bottom, float left, float right);

    /** The style's margin and padding; no sides without a style. */
    const Theme::SideRegions& getMargin() const;
    const Theme::SideRegions& getPadding() const;

    /**
     * Registers listener for each of PRESS, RELEASE, CLICK, VALUE_CHANGED
     * and TEXT_CHANGED set in eventFlags, after any earlier registration of
     * it. The other bits register nothing: FOCUS_GAINED and FOCUS_LOST reach
     * the control's own hook and its script callbacks only.
     */
    virtual void addListener(Listener* listener, int eventFlags);

    /** Removes every registration of listener; null, or a control without listeners, changes nothing. */
    virtual void removeListener(Listener* listener);

    /**
     * 2 for ANIMATE_POSITION and ANIMATE_SIZE, 1 for the other ids above,
     * and all bits set (no components) for any other id.
     */
    unsigned int getAnimationPropertyComponentCount(int propertyId) const override;

    /** Position and size from the pixel bounds (also for a fractional coordinate), the effective opacity. */
    void getAnimationPropertyValue(int propertyId, AnimationValue* value) override;

    /**
     * Blends from the current value towards value's by blendWeight and sets
     * the result, keeping each coordinate's kind (a fraction stays a
     * fraction). A size switches auto-size off like setWidth; the opacity
     * goes to every state.
     */
    void setAnimationPropertyValue(int propertyId, AnimationValue* value, float blendWeight = 1.0f) override;

    /** Input entry points, with x and y relative to the control; true when the control consumed the event. */
    virtual bool touchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex);
    virtual bool keyEvent(Keyboard::KeyEvent evt, int key);
    virtual bool mouseEvent(Mouse::MouseEvent evt, int x, int y, int wheelDelta);
    virtual bool gamepadEvent(Gamepad::GamepadEvent evt, Gamepad* gamepad, unsigned int analogIndex);

    /**
     * Moves between NORMAL and DISABLED; nothing when already so. Disabling
     * ends, as hiding does, every press and hover on this control or inside
     * it and drops a focus inside it, after the state is written.
     */
    virtual void setEnabled(bool enabled);

    /**
     * Asks the form to make this the focus control; false when it already
     * has it or cannot take it (it does not take the focus, or it or an
     * ancestor is hidden or disabled).
     */
    virtual bool setFocus();

    virtual bool isContainer() const;

    /** The type name of the control, as form files name it. */
    virtual const char* getType() const;

protected:
    enum DirtyBits
    {
        DIRTY_BOUNDS = 0x01,
        DIRTY_STATE = 0x02
    };

    /** Bits of _boundsBits: which relative coordinates are fractions. */
    enum BoundsBits
    {
        BOUNDS_X_PERCENTAGE_BIT = 0x01,
        BOUNDS_Y_PERCENTAGE_BIT = 0x02,
        BOUNDS_WIDTH_PERCENTAGE_BIT = 0x04,
        BOUNDS_HEIGHT_PERCENTAGE_BIT = 0x08
    };

    Control();
    ~Control() override;

    /** Per frame: re-applies the state's look when its bit is set, and the opacity times the parent's. */
    virtual void update(float elapsedTime);

    /** Clears the state bit and takes the skin of the state's overlay. */
    virtual void updateState(State state);

    /**
     * The local pixel bounds from the relative bounds, against the parent's
     * content area (the game's viewport without a parent); a size in
     * fractions is taken of that area less the margins the control keeps
     * there (keepsMargins), and a fraction of an area smaller than nothing
     * is 0. Auto-size is left to the derived
     * controls; the alignment follows their measure. A size in fractions
     * whose content is measured (measuresContent) starts at 0 for the
     * derived measure to size, and takes its fraction after it.
     */
    virtual void measure();

    /** The screen rectangles from the bounds, the parent's content area and clip, and offset (the parent's scroll). */
    virtual void updateAbsoluteBounds(const Vector2& offset);

    /**
     * The layout step: re-applies the state's look when its bit is set; when
     * the bounds bit is set, measures and places the control, then a
     * container lays out its children against the new rectangles and, when
     * one of them changed, measures itself again if it was placed or its
     * size, layout or scroll extent follows its children (see
     * Container::followsChildren). True when any screen rectangle of the control
     * or a child changed, so the caller can run the step once more.
     */
    bool updateLayout(const Vector2& offset);

    /** Skin, images and text, cut to clip (the parent's clip); the number of sprites and text runs. 0 when hidden. */
    virtual unsigned int draw(Form* form, const Rectangle& clip);

    /**
     * The current skin over the absolute bounds in nine parts, with the
     * current state's border: corners keep their size, edges stretch one
     * way, the centre both. Parts on a side whose border is 0 are left out;
     * a skin without a border is one sprite. 0 without a form or a skin.
     */
    virtual unsigned int drawSkin(Form* form, const Rectangle& clip);

    /** Nothing in the base class. */
    virtual unsigned int drawImages(Form* form, const Rectangle& clip);
    virtual unsigned int drawText(Form* form, const Rectangle& clip);

    /**
     * Chooses the style and reads the description's keys (the class
     * comment shows them). Without properties: style, or the default
     * theme's style named typeName. With properties: the style named by
     * "style" (typeName by default) in style's theme, or the current style
     * when style is null. Whatever is not found falls back to the theme's
     * empty style. Derived classes call it before reading their own keys.
     */
    virtual void initialize(const char* typeName, Theme::Style* style, Properties* properties);

    /** The control's own hook, first in every notification; nothing in the base class. */
    virtual void controlEvent(Listener::EventType evt);

    /**
     * Tells the control (controlEvent), then the listeners registered for
     * evt, then the script functions of "controlEvent". The control holds a
     * reference meanwhile, so a listener may release it. The listeners called
     * are those registered when the notification starts and still registered
     * when their turn comes: one added meanwhile is called from the next event
     * on, and one removed meanwhile is not called (it may be gone).
     */
    void notifyListeners(Listener::EventType evt);

    /** Appends listener to the list of one event; no duplicate check. */
    void addListenerForEvent(Listener* listener, Listener::EventType eventType);

    /**
     * Replaces a shared style by this control's own copy, once, and marks the
     * state dirty so the next update draws the copy's skin. Nothing without
     * a style.
     */
    void ensureOwnStyle();

    /**
     * The overlay that shows a state: its own, else the normal one; ACTIVE
     * and HOVER fall back to the focus overlay first while the control holds
     * the focus. Null without a style.
     */
    Theme::Style::Overlay* getOverlay(State state) const;

    /** The skin of the state's overlay; null without one. */
    Theme::Skin* getSkin(State state) const;

    /** The image of that id in the state's image list, else the theme's empty image; null without a style. */
    Theme::ThemeImage* getImage(const char* id, State state) const;

    /** ORs in dirty bits. */
    void setDirty(int bits);

    /** Bounds-dirty, and the parent too: the change moves what the parent's layout and size make of it. */
    void setLayoutDirty();

    /** Whether a wheel turn over the control would move the content of a container around it. */
    bool wheelScrollsAncestor() const;

    /**
     * Write the pixel value, and the relative value unless it is a fraction,
     * which stays for when the size stops following the content; nothing
     * becomes dirty. For measure, where they say the size came from the
     * content.
     */
    void setWidthInternal(float width);
    void setHeightInternal(float height);

    /**
     * Whether the measure sizes the control to its content on any of axes
     * (AUTO_SIZE_WIDTH, AUTO_SIZE_HEIGHT or both): its size follows the
     * content there, or it is a fraction of a parent that counts the size
     * the content asks for (one whose size follows its children there).
     * Derived measures size the content on these axes.
     */
    bool measuresContent(AutoSize axes) const;

    /**
     * The integer part of a pointer coordinate in pixels, kept within 2^29
     * either way so that the difference of two (a drag) is an int too; 0 for
     * NaN. Coordinates computed from bounds and projections pass through it.
     */
    static int toCoordinate(float value);

    /** Hand a sprite batch to the form around the control's own drawing. */
    static void startBatch(Form* form, SpriteBatch* batch);
    static void finishBatch(Form* form, SpriteBatch* batch);

    std::string _id;
    unsigned int _boundsBits;
    Rectangle _relativeBounds;
    Rectangle _bounds;
    Rectangle _clipBounds;
    Rectangle _absoluteBounds;
    Rectangle _absoluteClipBounds;
    Rectangle _contentBounds;
    Rectangle _clip;
    int _dirtyBits;
    bool _consumeInputEvents;
    Alignment _alignment;
    AutoSize _autoSize;
    // Event type -> listeners in registration order; null while nobody listens.
    std::map<Listener::EventType, std::vector<ListenerEntry<Listener*>>>* _listeners;
    Theme::Style* _style;
    bool _visible;
    // The effective opacity: the state's times the parent's, as of the last update.
    float _opacity;
    int _zIndex;
    int _scrollContactIndex;
    int _focusIndex;
    bool _canFocus;
    State _state;
    Container* _parent;
    bool _styleOwned;
    Theme::Skin* _skin;
    // On an axis sized in fractions whose content the last measure sized: the size the content asked for, which
    // a parent sized to its children counts for the control whatever the fraction makes of it.
    float _naturalWidth;
    float _naturalHeight;
    // Axes (AutoSize bits) the last measure sized to the content, and those whose fraction it has yet to take.
    unsigned char _contentSized;
    unsigned char _fractionPending;

private:
    // The largest focus index: one more than any index still fits in an int, as a container's next one must.
    static constexpr int MAX_FOCUS_INDEX = INT_MAX - 1;

    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    // Clears the bounds bit, measures, aligns and places the control; true when a screen rectangle changed (then
    // a container marks its children bounds-dirty) or the bounds came out other than they stood.
    bool place(const Vector2& offset);

    // Unless the alignment is ALIGN_TOP_LEFT, moves the measured bounds to their place inside the parent's area,
    // with the style's margin; on an axis the parent scrolls, never before the content's start.
    void align();

    // Once the content is measured, an axis sized in fractions whose content was measured keeps what the content
    // asked for as the natural size, then takes its fraction of the parent's content area (less the margins it
    // keeps there); it keeps the content's size instead where that size follows the content, or where a parent
    // whose size follows its children stacks them on that axis. Nothing for other axes, or a second time in one
    // measure.
    void takeFraction(AutoSize axis);

    // Whether the alignment or the parent's layout places the control by its margins on that axis: then they are
    // room it keeps, and a fraction of the parent is taken of its content area less them.
    bool keepsMargins(bool across) const;

    // The area, across or down, that a size given as a fraction of one area wide or high is taken of: less the
    // margins the control keeps there (keepsMargins), never below 0.
    float fractionArea(bool across, float area) const;

    // The width the parent leaves the control from where it stands (the game's viewport without a parent): what a
    // flow container whose width follows its children may take at most.
    float offeredWidth() const;

    // The overlays of the states in mask, normal first; only those the style has.
    std::vector<Theme::Style::Overlay*> collectOverlays(unsigned char states) const;

    // Copies the style for this control, then applies change to the overlays of states.
    void changeLook(unsigned char states, const std::function<void(Theme::Style::Overlay*)>& change);

    // changeLook with given (sides, a region or a colour) checked once, refusing the parts that are not finite
    // with a warning as function: set gets given with each refused part taken from what get gives the overlay.
    template <typename T, typename Get, typename Set>
    void changeParts(const char* function, const char* name, const T& given, unsigned char states, const Get& get,
                     const Set& set);

    // Applies the look keys of a description namespace to the overlays of states.
    void initializeStyleProperties(Properties* properties, unsigned char states);

    // Takes style (a copy of it when its theme does not hold it) and a reference on its theme, then lets the
    // old style go as the destructor would.
    void takeStyle(Theme::Style* style);

    // Releases the style's theme and deletes the style when owned.
    void releaseStyle();

    // Bounds setters shared by x, y, width and height; pixel, when given, takes a pixel value at once.
    void setCoordinate(float* relative, float* pixel, unsigned int bit, float value, bool percentage);

    // Whether the alignment places the control across (x) or down (y), whatever its coordinate says.
    bool alignedAcross() const;
    bool alignedDown() const;
};

}

#endif
