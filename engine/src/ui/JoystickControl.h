#ifndef GAMEPLAY_JOYSTICKCONTROL_H_
#define GAMEPLAY_JOYSTICKCONTROL_H_

#include "ui/Control.h"
#include "math/Vector2.h"

namespace gameplay
{

/**
 * An on-screen analog stick. It tracks one touch from the moment it lands:
 * the touch's offset from the base's centre, limited to a radius, divided by
 * the radius is the value (x to the right, y up, each normally in -1 .. 1).
 * It draws the "outer" image of its state as the base and the "inner" image
 * as the knob, centred on the base at rest and under the touch (the base's
 * centre plus the offset) while held. An absolute joystick sits centred in its
 * bounds; a relative one is drawn only while touched, with its base under
 * the touch. A virtual gamepad takes the value as its stick at getIndex.
 *
 *     joystick left
 *     {
 *         style = Joystick
 *         size = 200, 200
 *         radius = 48
 *         relative = true
 *         outerRegion = 128, 128
 *         index = 0
 *     }
 */
class JoystickControl : public Control
{
public:
    /** A joystick with that id in style, or the default theme's "Joystick"; it warns, and draws nothing, having no sizes. */
    static JoystickControl* create(const char* id, Theme::Style* style);

    /**
     * A joystick from a description namespace; "radius" is expected (one that
     * is not finite leaves 1, with a warning).
     */
    static JoystickControl* create(Theme::Style* style, Properties* properties);

    /** The value of the stick. */
    const Vector2& getValue() const;

    /** Which stick of a virtual gamepad this is. */
    int getIndex() const;

    void setRelative(bool relative);
    bool isRelative() const;

    /**
     * The size the knob is drawn at; the setter does nothing for a joystick
     * without one, the getter gives zero. A part that is not finite is
     * refused with a warning and kept.
     */
    void setInnerRegionSize(const Vector2& size);
    const Vector2& getInnerRegionSize() const;

    /** The same for the base; the base's placement keeps its former size. */
    void setOuterRegionSize(const Vector2& size);
    const Vector2& getOuterRegionSize() const;

    const char* getType() const override;

    /** Refuses a mask holding TEXT_CHANGED, with an error. */
    void addListener(Listener* listener, int eventFlags) override;

    /** Tracks the first touch pressed on it; other touches are not consumed. */
    bool touchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex) override;

protected:
    JoystickControl();
    ~JoystickControl() override;

    /** Base and knob through the theme's batch, in the images' own colours; the number drawn. */
    unsigned int drawImages(Form* form, const Rectangle& clip) override;

    /** Also reads "radius", "relative", "innerRegion", "outerRegion" and "index". */
    void initialize(const char* typeName, Theme::Style* style, Properties* properties) override;

    /** Limits the displacement to the radius, derives the value and raises VALUE_CHANGED when it changed. */
    void updateValue();

    /** An absolute base's top-left corner: the base centred in the control's clip, where it is drawn. */
    void placeAbsoluteBase();

    /** The displacement of a touch at (x, y), from the control's top-left corner, from the base's centre; y up. */
    Vector2 displacementOf(float x, float y) const;

    /**
     * Where the knob is drawn, in screen coordinates: centred on the base at
     * rest, and on the base's centre plus the displacement while touched.
     * Empty without a knob size.
     */
    Rectangle knobRegion() const;

    float _radius;
    bool _relative;
    // The base's size and its top-left corner in screen coordinates: under the touch in relative mode, centred in
    // the clip in absolute mode.
    Rectangle _screenRegion;
    Vector2 _value;
    Vector2 _displacement;
    Vector2* _innerSize;
    Vector2* _outerSize;
    int _index;
};

}

#endif
