#include "script/ScriptWrapper.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace gameplay
{

void ScriptWrapper::fail(lua_State* state, const char* name, const Attempt& attempt, std::initializer_list<int> counts)
{
    std::string message;
    if (attempt.emptySelf && !attempt.failedType)
    {
        message = std::string("The '") + attempt.emptySelf + "' object is empty: it was released or handed over.";
    }
    else if (attempt.failedType)
    {
        message = "Failed to convert parameter " + std::to_string(attempt.failedParameter) + " to type '" +
                  attempt.failedType + "'" + (attempt.failedReason ? std::string(": ") + attempt.failedReason : "") +
                  ".";
    }
    else if (attempt.countMatched)
    {
        message = std::string(name) + " - Failed to match the given parameters to a valid function signature.";
    }
    else
    {
        // Every accepted count: "2", "2 or 3", "1, 2 or 3".
        std::vector<int> accepted(counts);
        std::sort(accepted.begin(), accepted.end());
        accepted.erase(std::unique(accepted.begin(), accepted.end()), accepted.end());
        message = "Invalid number of parameters (expected ";
        for (size_t i = 0; i < accepted.size(); ++i)
        {
            if (i > 0)
                message += i + 1 == accepted.size() ? " or " : ", ";
            message += std::to_string(accepted[i]);
        }
        message += ").";
    }
    lua_pushlstring(state, message.data(), message.size());
    lua_error(state);
    // lua_error unwinds to the protected call and never returns.
    std::abort();
}

}
