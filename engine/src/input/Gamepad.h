#ifndef GAMEPLAY_GAMEPAD_H_
#define GAMEPLAY_GAMEPAD_H_

#include "math/Vector2.h"

#include <string>

namespace gameplay
{

class Button;
class Container;
class Form;
class JoystickControl;

/**
 * One game pad, physical or virtual, in a process-wide registry.
 *
 * A physical pad stands for a HID device: the platform adds it when the
 * device connects, feeds its buttons, sticks and triggers every frame and
 * removes it when the device goes. A virtual pad is built from a form whose
 * on-screen joysticks and buttons act as the pad's sticks and buttons; a pad
 * is virtual exactly when it has a form. Virtual pads are added during
 * start-up, so they come first in the registry.
 *
 * Registry changes and setters run under the platform's game lock.
 */
class Gamepad
{
public:
    enum GamepadEvent
    {
        CONNECTED_EVENT = 0,
        DISCONNECTED_EVENT = 1,
        BUTTON_EVENT = 2,
        JOYSTICK_EVENT = 3,
        TRIGGER_EVENT = 4
    };

    /** A button; also its bit number in a physical pad's button mask. */
    enum ButtonMapping
    {
        BUTTON_A = 0,
        BUTTON_B = 1,
        BUTTON_C = 2,
        BUTTON_X = 3,
        BUTTON_Y = 4,
        BUTTON_Z = 5,
        BUTTON_MENU1 = 6,
        BUTTON_MENU2 = 7,
        BUTTON_MENU3 = 8,
        BUTTON_MENU4 = 9,
        BUTTON_L1 = 10,
        BUTTON_L2 = 11,
        BUTTON_L3 = 12,
        BUTTON_R1 = 13,
        BUTTON_R2 = 14,
        BUTTON_R3 = 15,
        BUTTON_UP = 16,
        BUTTON_DOWN = 17,
        BUTTON_LEFT = 18,
        BUTTON_RIGHT = 19
    };

    /** The handle every virtual pad carries. */
    static constexpr unsigned int VIRTUAL_HANDLE = 0x7FFFFFFF;

    /**
     * Creates a physical pad, appends it to the registry and tells the game's
     * gamepadEvent hook (only the game) that it connected. Null strings leave
     * the names empty.
     */
    static Gamepad* add(unsigned int handle, unsigned int buttonCount, unsigned int joystickCount,
                        unsigned int triggerCount, unsigned int vendorId, unsigned int productId,
                        const char* vendorString, const char* productString);

    /**
     * Creates a virtual pad from a form file, appends it and tells the game it
     * connected. Returns null and logs when the form cannot be loaded; such a
     * pad would otherwise pass for a physical one.
     */
    static Gamepad* add(const char* formPath);

    /**
     * Removes every pad with the handle, in registry order: each leaves the
     * registry, the game's gamepadEvent hook hears DISCONNECTED_EVENT, then it
     * is deleted. Nothing happens when no pad has the handle.
     */
    static void remove(unsigned int handle);

    /** As above for one pad; nothing when it is not registered. */
    static void remove(Gamepad* gamepad);

    /** Deletes every registered pad without telling anyone; the game's shutdown calls it. */
    static void clear();

    static unsigned int getGamepadCount();

    /**
     * Returns the pad at index, or null when index is out of range. With
     * preferPhysical the index counts from the first physical pad, so index 0
     * is the first physical pad when virtual pads come first; when that runs
     * past the registry the pad at index is returned only if it is virtual.
     */
    static Gamepad* getGamepad(unsigned int index, bool preferPhysical = true);

    /** Updates every pad registered when the call starts; called once per frame. */
    static void updateInternal(float elapsedTime);

    /**
     * Maps a button name, short ("A", "MENU1", "L2") or full ("BUTTON_A"), to
     * its button; case-sensitive. Logs a warning and returns BUTTON_A for any
     * other text.
     */
    static ButtonMapping getButtonMappingFromString(const char* string);

    unsigned int getHandle() const;
    unsigned int getButtonCount() const;
    unsigned int getJoystickCount() const;
    unsigned int getTriggerCount() const;
    unsigned int getVendorId() const;
    unsigned int getProductId() const;
    const char* getVendorString() const;
    const char* getProductString() const;

    /** The form of a virtual pad; null for a physical one. */
    Form* getForm() const;

    bool isVirtual() const;

    /** Reads the device state of a physical pad; a virtual pad's form updates with the other forms. */
    void update(float elapsedTime);

    /** Draws the form of a virtual pad when it is enabled. */
    void draw();

    /** For a virtual pad: the button's control is pressed and still in the pad's form. */
    bool isButtonDown(ButtonMapping mapping) const;

    /**
     * Writes the stick's values; writes nothing when index is not below the
     * joystick count. An unbound stick of a virtual pad reads (0, 0), and so
     * does one whose control has been removed from the pad's form.
     */
    void getJoystickValues(unsigned int index, Vector2* outValues) const;

    /** The trigger's value in 0 .. 1; 0 for a virtual pad or an index out of range. */
    float getTriggerValue(unsigned int index) const;

    // Fed by the platform from the device. Each dispatches a gamepad event
    // through the platform only when the stored value changes (a NaN always
    // counts as a change). Indexes 2 and above are ignored.
    void setButtons(unsigned int buttons);
    void setJoystickValue(unsigned int index, float x, float y);
    void setTriggerValue(unsigned int index, float value);

    virtual ~Gamepad();

private:
    // Its poll feeds a pad event by event, and a handler may remove the pad.
    friend class GamepadDevices;

    static constexpr unsigned int MAX_STICKS = 2;
    static constexpr unsigned int MAX_TRIGGERS = 2;
    static constexpr unsigned int BUTTON_SLOTS = 20;

    Gamepad(unsigned int handle, unsigned int buttonCount, unsigned int joystickCount,
            unsigned int triggerCount, unsigned int vendorId, unsigned int productId,
            const char* vendorString, const char* productString);
    explicit Gamepad(Form* form);
    Gamepad(const Gamepad&) = delete;
    Gamepad& operator=(const Gamepad&) = delete;

    void bindControls(Container* container);

    /** Whether gamepad is in the registry: a handler of a pad's events may remove it. */
    static bool isRegistered(const Gamepad* gamepad);

    unsigned int _handle;
    unsigned int _buttonCount;
    unsigned int _joystickCount;
    unsigned int _triggerCount;
    unsigned int _vendorId;
    unsigned int _productId;
    std::string _vendorString;
    std::string _productString;
    Form* _form;
    // The bound controls, one reference each: a script may remove them from the form.
    JoystickControl* _uiJoysticks[MAX_STICKS];
    Button* _uiButtons[BUTTON_SLOTS];
    unsigned int _buttons;
    Vector2 _joysticks[MAX_STICKS];
    float _triggers[MAX_TRIGGERS];
};

}

#endif
