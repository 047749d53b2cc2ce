#ifndef GAMEPLAY_PLATFORM_H_
#define GAMEPLAY_PLATFORM_H_

namespace gameplay
{

/** Formats printf-style and writes the result to standard error; the logger's default output. */
void print(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

/** Case-insensitive comparison: negative, 0 when equal, positive. */
int strcmpnocase(const char* a, const char* b);

}

#endif
