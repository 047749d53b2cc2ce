#include "Platform.h"

#include <cstdarg>
#include <cstdio>
#include <strings.h>

namespace gameplay
{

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
