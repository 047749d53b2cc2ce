#ifndef GAMEPLAY_TEST_SCRIPTCALLRECORDER_H_
#define GAMEPLAY_TEST_SCRIPTCALLRECORDER_H_

#include <functional>
#include <map>
#include <string>
#include <vector>

struct lua_State;

namespace gameplay
{

class ScriptController;

namespace test
{

/**
 * While it lives, every global that a controller's scripts do not define
 * reads as a callable Lua table that records its calls, and whose unknown
 * fields do the same ("ui.onClick"): a test sees what a script function
 * would have received, through the real call path.
 *
 *     ScriptCallRecorder calls(controller);
 *     controller->keyEvent(Keyboard::KEY_PRESS, 'a');
 *     EXPECT_EQ(calls.texts(), std::vector<std::string>{"onKey(KEY_PRESS,KEY_A)"});
 *
 * Arguments read as the script sees them (valueText). Functions the scripts
 * do define run as usual. The recorder sits in the metatable of the
 * globals table and puts the previous metatable back when it goes, if the
 * controller's state is still open.
 */
class ScriptCallRecorder
{
public:
    struct Call
    {
        std::string function;
        std::vector<std::string> arguments;
    };

    explicit ScriptCallRecorder(ScriptController* controller);
    ~ScriptCallRecorder();

    const std::vector<Call>& calls() const { return _calls; }

    /** Each call as "function(arg,arg,...)". */
    std::vector<std::string> texts() const;

    /** Makes a recorded function return result from now on (false otherwise). */
    void setResult(const std::string& function, bool result) { _results[function] = result; }

    /** Runs action with every call after recording it, before its result is chosen. */
    void onCall(std::function<void(const Call&)> action) { _action = std::move(action); }

    void clear() { _calls.clear(); }

    /**
     * A script value as text: nil, true and false, numbers as Lua prints them
     * ("16.5", "97"), strings as they are (enumeration values arrive as their
     * names), a userdata as the registry name of its metatable or
     * "userdata", anything else as its type name.
     */
    static std::string valueText(lua_State* state, int index);

private:
    ScriptCallRecorder(const ScriptCallRecorder&) = delete;
    ScriptCallRecorder& operator=(const ScriptCallRecorder&) = delete;

    static int lookUp(lua_State* state);
    static int record(lua_State* state);

    ScriptController* _controller;
    lua_State* _state;
    int _previousMetatable;
    std::vector<Call> _calls;
    std::map<std::string, bool> _results;
    std::function<void(const Call&)> _action;
};

}
}

#endif
