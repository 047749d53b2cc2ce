#ifndef GAMEPLAY_SLIDER_H_
#define GAMEPLAY_SLIDER_H_

#include "ui/Label.h"

#include <string>

namespace gameplay
{

/**
 * A label with a value between a minimum and a maximum, drawn as a track
 * with two end caps and a marker, and optionally the value as text. The
 * value follows a pointer pressed or dragged along the track (the marker's
 * centre under the pointer), the wheel (a tenth of the range per notch, or
 * a step when that is more, with focus, unless a container around it
 * would scroll on the wheel: one whose content is larger than its view on
 * the wheel's axis), the left and right arrows and the x axis of a
 * gamepad's second stick; every change raises VALUE_CHANGED.
 *
 *     slider volume
 *     {
 *         style = Slider
 *         min = 0
 *         max = 100
 *         step = 5
 *         value = 50
 *         valueTextVisible = true
 *         valueTextPrecision = 0
 *     }
 */
class Slider : public Label
{
public:
    /** The most digits the value text shows after the point. */
    static constexpr unsigned int MAX_VALUE_TEXT_PRECISION = 32;

    /** A new slider with that id in style, or the default theme's "Slider" style. */
    static Slider* create(const char* id, Theme::Style* style);

    /** A new slider from a description namespace. */
    static Slider* create(Theme::Style* style, Properties* properties);

    /**
     * The setters of min, max, step and value refuse a number that is not
     * finite with a warning, keeping theirs. Each value they take starts the
     * wheel's sum of parts of notches again from the value.
     */
    void setMin(float min);
    float getMin() const;
    void setMax(float max);
    float getMax() const;

    /** A step of 0 or less means no snapping. */
    void setStep(float step);
    float getStep() const;

    /**
     * Clamps value to [min, max] (max when min is above max), stores it and
     * raises VALUE_CHANGED when it differs, then rebuilds the value text
     * while it is visible.
     */
    void setValue(float value);
    float getValue() const;

    /** The text follows the value from the next setValue on. */
    void setValueTextVisible(bool visible);
    bool isValueTextVisible() const;

    void setValueTextAlignment(Font::Justify alignment);
    Font::Justify getValueTextAlignment() const;

    /** Digits after the point, at most MAX_VALUE_TEXT_PRECISION. */
    void setValueTextPrecision(unsigned int precision);
    unsigned int getValueTextPrecision() const;

    const char* getType() const override;

    /** Refuses a mask holding TEXT_CHANGED, with an error. */
    void addListener(Listener* listener, int eventFlags) override;

    bool touchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex) override;
    bool keyEvent(Keyboard::KeyEvent evt, int key) override;
    bool mouseEvent(Mouse::MouseEvent evt, int x, int y, int wheelDelta) override;
    bool gamepadEvent(Gamepad::GamepadEvent evt, Gamepad* gamepad, unsigned int analogIndex) override;

protected:
    Slider();
    ~Slider() override;

    /** Also moves the value while the gamepad stick is off centre, by the same amount every frame. */
    void update(float elapsedTime) override;

    /** Also takes the state's track, caps and marker. */
    void updateState(State state) override;

    /** Also finds the track height; an auto-sized height makes room for the track and the value text. */
    void measure() override;

    /** Track, caps and marker, centred in the band the texts leave; 4, or 0 without all four images. */
    unsigned int drawImages(Form* form, const Rectangle& clip) override;

    /** The label's text, then the value text while it is visible. */
    unsigned int drawText(Form* form, const Rectangle& clip) override;

    /** Also reads the slider's keys, then sets the value read. */
    void initialize(const char* typeName, Theme::Style* style, Properties* properties) override;

    /** setValue without restarting the wheel's sum: the wheel's own move keeps its unsnapped sum. */
    void moveValue(float value);

    /** The wheel's unsnapped sum starts again from the value. */
    void restartWheelSum();

    /** v on the nearest multiple of the step; v itself without a step or when the multiple is out of reach. */
    float snap(float v) const;

    /** value within [min, max]: min below it, else the smaller of max and value. */
    float clamp(float value) const;

    /**
     * Where x (from the control's left edge) puts the marker's centre along
     * the track, in [0, 1]: the marker's centre follows the pointer from
     * half a marker inside the content's left edge to half a marker inside
     * its right edge.
     */
    float pointerRatio(int x) const;

    float _min;
    float _max;
    float _step;
    float _value;
    float _gamepadDelta;
    Theme::ThemeImage* _minImage;
    Theme::ThemeImage* _maxImage;
    Theme::ThemeImage* _trackImage;
    Theme::ThemeImage* _markerImage;
    bool _valueTextVisible;
    Font::Justify _valueTextAlignment;
    unsigned int _valueTextPrecision;
    std::string _valueText;
    float _trackHeight;
    float _gamepadValue;
    // The unsnapped value the wheel moves, so that parts of a notch add up to a step; the value whenever anything
    // else sets the value, the range or the step.
    float _wheelValue;
};

}

#endif
