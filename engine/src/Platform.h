#ifndef GAMEPLAY_PLATFORM_H_
#define GAMEPLAY_PLATFORM_H_

#include <cstddef>
#include <string>

namespace gameplay
{

/**
 * Services the engine asks of the operating system.
 *
 * This is the first form of the class: it holds only what the file system
 * needs; the window, clock and input come with the platform layer.
 */
class Platform
{
public:
    /**
     * Asks the user for a file (mode 0 opens, any other value saves).
     * Returns the chosen path, or "" when cancelled or when no dialog can be shown.
     */
    static std::string showFileDialog(size_t mode, const char* title, const char* filterDescription,
                                      const char* filterExtensions, const char* initialDirectory);

private:
    Platform() = delete;
};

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
