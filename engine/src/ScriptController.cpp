/*
 * Packs variadic call arguments into a va_list for the pointer overload.
 */
#include "ScriptController.h"

namespace gameplay
{

ScriptController::ScriptController()
{
}

ScriptController::~ScriptController()
{
}

void ScriptController::executeFunction(const char* function, const char* signature, ...)
{
    va_list list;
    va_start(list, signature);
    // The exact va_list* match outranks the ellipsis, so this never recurses.
    executeFunction(function, signature, &list);
    va_end(list);
}

void ScriptController::executeFunction(const char*, const char*, va_list*)
{
}

}
