#ifndef GAMEPLAY_TEST_SCRIPTCALLRECORDER_H_
#define GAMEPLAY_TEST_SCRIPTCALLRECORDER_H_

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace gameplay
{

class ScriptController;

namespace test
{

/**
 * Stands in for the script functions of a script controller while it lives
 * and records every call with its arguments decoded by the signature, so a
 * test can see what a script would have received:
 *
 *     ScriptCallRecorder calls(controller);
 *     controller->keyEvent(Keyboard::KEY_PRESS, 'a');
 *     EXPECT_EQ(calls.texts(), std::vector<std::string>{"onKey(0,97)"});
 *
 * Arguments read as text: integers and enumeration values in decimal, bools
 * as true/false, numbers as printed by a stream, strings as they are, objects
 * and pointers through pointerText().
 */
class ScriptCallRecorder
{
public:
    struct Call
    {
        std::string function;
        std::string signature;
        std::vector<std::string> arguments;
    };

    explicit ScriptCallRecorder(ScriptController* controller);
    ~ScriptCallRecorder();

    const std::vector<Call>& calls() const { return _calls; }

    /** Each call as "function(arg,arg,...)". */
    std::vector<std::string> texts() const;

    /** Makes a script function give result from now on (false otherwise). */
    void setResult(const std::string& function, bool result) { _results[function] = result; }

    /** Runs action with the function's name during every call, after recording it. */
    void onCall(std::function<void(const std::string&)> action) { _action = std::move(action); }

    void clear() { _calls.clear(); }

    static std::string pointerText(const void* pointer);

private:
    ScriptCallRecorder(const ScriptCallRecorder&) = delete;
    ScriptCallRecorder& operator=(const ScriptCallRecorder&) = delete;

    ScriptController* _controller;
    std::vector<Call> _calls;
    std::map<std::string, bool> _results;
    std::function<void(const std::string&)> _action;
};

}
}

#endif
