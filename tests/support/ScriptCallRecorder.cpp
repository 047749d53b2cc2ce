#include "ScriptCallRecorder.h"

#include "script/ScriptController.h"

#include <cassert>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <sstream>

namespace gameplay
{
namespace test
{

namespace
{
// The controller takes a plain function pointer, so the active recorder is global.
ScriptCallRecorder* active = nullptr;
std::vector<ScriptCallRecorder::Call>* activeCalls = nullptr;
const std::map<std::string, bool>* activeResults = nullptr;
const std::function<void(const std::string&)>* activeAction = nullptr;

bool record(const char* function, const char* signature, va_list* list)
{
    ScriptCallRecorder::Call call;
    call.function = function ? function : "";
    call.signature = signature ? signature : "";
    for (const char* s = signature; s && *s; ++s)
    {
        std::ostringstream text;
        switch (*s)
        {
        case '<':
            text << ScriptCallRecorder::pointerText(va_arg(*list, void*));
            s = std::strchr(s, '>');
            break;
        case '[':
            text << va_arg(*list, int);
            s = std::strchr(s, ']');
            break;
        case 'b':
            text << (va_arg(*list, int) ? "true" : "false");
            break;
        case 'c':
        case 'h':
        case 'i':
            text << va_arg(*list, int);
            break;
        case 'l':
            text << va_arg(*list, long);
            break;
        case 'd':
        case 'f':
            text << va_arg(*list, double);
            break;
        case 'p':
            text << ScriptCallRecorder::pointerText(va_arg(*list, void*));
            break;
        case 's':
        {
            const char* string = va_arg(*list, const char*);
            text << (string ? string : "(null)");
            break;
        }
        case 'u':
            text << va_arg(*list, unsigned int);
            ++s;
            break;
        default:
            assert(false && "signature entry the recorder does not know");
        }
        call.arguments.push_back(text.str());
        if (!s)
            break;
    }
    activeCalls->push_back(call);

    std::map<std::string, bool>::const_iterator result = activeResults->find(call.function);
    if (*activeAction)
        (*activeAction)(call.function);
    return result != activeResults->end() && result->second;
}
}

ScriptCallRecorder::ScriptCallRecorder(ScriptController* controller) : _controller(controller)
{
    assert(active == nullptr && "one ScriptCallRecorder at a time");
    active = this;
    activeCalls = &_calls;
    activeResults = &_results;
    activeAction = &_action;
    _controller->setHostFunction(&record);
}

ScriptCallRecorder::~ScriptCallRecorder()
{
    _controller->setHostFunction(nullptr);
    active = nullptr;
}

std::vector<std::string> ScriptCallRecorder::texts() const
{
    std::vector<std::string> texts;
    for (const Call& call : _calls)
    {
        std::string text = call.function + "(";
        for (size_t i = 0; i < call.arguments.size(); ++i)
            text += (i ? "," : "") + call.arguments[i];
        texts.push_back(text + ")");
    }
    return texts;
}

std::string ScriptCallRecorder::pointerText(const void* pointer)
{
    std::ostringstream text;
    text << "@" << std::hex << reinterpret_cast<std::uintptr_t>(pointer);
    return text.str();
}

}
}
