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
 * compared upper-cased, so "container", "Container" and "CONTAINER" are one
 * type. The game may register types of its own.
 *
 * This is the first form of the class, not a mock: it knows labels,
 * buttons, check boxes, radio buttons, containers and text boxes; sliders,
 * joysticks and images join when they come.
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
