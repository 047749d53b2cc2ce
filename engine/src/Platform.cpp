#include "Platform.h"

#include <cstdarg>
#include <cstdio>
#include <strings.h>

namespace gameplay
{

std::string Platform::showFileDialog(size_t, const char*, const char*, const char*, const char*)
{
    // No windowing system is attached yet, so there is no dialog to show.
    return "";
}

void print(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
}

int strcmpnocase(const char* a, const char* b)
{
    return strcasecmp(a, b);
}

}
