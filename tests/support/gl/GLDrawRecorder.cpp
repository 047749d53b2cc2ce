/*
 * Stands between the code under test and libGL for two draw calls, noting each with the innermost
 * live recorder before passing it on. Recorders form a stack through _previous, so they must be
 * destroyed in the reverse order of their creation.
 */
#include "GLDrawRecorder.h"

#include <dlfcn.h>

#include <cstdlib>

namespace gameplay
{
namespace test
{

namespace
{

DrawRecorder* current = nullptr;

template <class Function>
Function realEntry(const char* name)
{
    // RTLD_NEXT finds the next definition after this program's own; a plain lookup could return
    // the replacement, which would then call itself.
    void* entry = dlsym(RTLD_NEXT, name);
    if (!entry)
        std::abort();
    return reinterpret_cast<Function>(entry);
}

}

DrawRecorder::DrawRecorder() : _previous(current)
{
    current = this;
}

DrawRecorder::~DrawRecorder()
{
    current = _previous;
}

void DrawRecorder::record(const DrawCall& call)
{
    if (current)
        current->_calls.push_back(call);
}

std::ostream& operator<<(std::ostream& out, const DrawCall& call)
{
    return out << "{mode 0x" << std::hex << call.mode << std::dec << ", first " << call.first << ", count "
               << call.count << ", type 0x" << std::hex << call.indexType << std::dec << "}";
}

}
}

// The engine links against these instead of libGL's, which they call.
extern "C" void glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    using Entry = void (*)(GLenum, GLint, GLsizei);
    // Looked up once, at the first call.
    static const Entry real = gameplay::test::realEntry<Entry>("glDrawArrays");
    gameplay::test::DrawRecorder::record({mode, first, count, 0});
    real(mode, first, count);
}

extern "C" void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    using Entry = void (*)(GLenum, GLsizei, GLenum, const void*);
    static const Entry real = gameplay::test::realEntry<Entry>("glDrawElements");
    // With an element buffer bound, the indices pointer is a byte offset into it.
    gameplay::test::DrawRecorder::record({mode, reinterpret_cast<intptr_t>(indices), count, type});
    real(mode, count, type, indices);
}
