#ifndef GAMEPLAY_CONTROLFACTORY_H_
#define GAMEPLAY_CONTROLFACTORY_H_

#include "ui/Theme.h"

#include <map>
#include <string>

namespace gameplay
{

class Control;
class Properties;

/**
 * The process-wide table that makes controls by type name: containers turn
 * each nested namespace of a description into a child through it. Names are
 * compared upper-cased, so "checkBox", "CheckBox" and "CHECKBOX" are one
 * type. It knows the standard controls (label, button, check box, radio
 * button, container, slider, text box, joystick, image); the game may
 * register types of its own. There is no type for forms.
 */
class ControlFactory
{
public:
    /** Makes a control with one reference for the caller, or null. */
    typedef Control* (*ControlActivator)(Theme::Style* style, Properties* properties);

    /** The factory, made with the standard types on the first call. */
    static ControlFactory* getInstance();

    /** Deletes the factory and its table; the next getInstance has the standard types only. The game's shutdown calls it. */
    static void finalize();

    /** Registers activator under typeName; false, changing nothing, when the name is taken (standard types too). */
    bool registerCustomControl(const char* typeName, ControlActivator activator);

    /** Removes the type, standard ones included; nothing when it is not registered. */
    void unregisterCustomControl(const char* typeName);

    /** A new control of that type from properties with style as the default style; null, silently, for an unknown type. */
    Control* createControl(const char* typeName, Theme::Style* style, Properties* properties);

private:
    ControlFactory();
    ControlFactory(const ControlFactory&) = delete;
    ControlFactory& operator=(const ControlFactory&) = delete;

    static std::string upperCase(const char* name);

    std::map<std::string, ControlActivator> _registeredControls;
};

}

#endif
