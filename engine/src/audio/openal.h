#ifndef GAMEPLAY_OPENAL_H_
#define GAMEPLAY_OPENAL_H_

/*
 * The engine's only door to OpenAL: only the audio files include it, and no
 * other file includes OpenAL headers.
 *
 * Every AL call goes through AL_CHECK: it drains the errors left pending by
 * earlier calls, makes the call, reads the error once into
 * gameplay::alLastError and logs a non-zero one in the engine's "%s -- " form
 * under the calling function's name, with the message given for that call
 * (its "%d" receives the code).
 *
 * Without a current context every alGetError() answers AL_INVALID_OPERATION
 * and every call fails, so AL_CHECK then makes no call at all and only sets
 * alLastError to AL_INVALID_OPERATION: with no audio device the game keeps
 * running, silent. The drain is bounded for the same reason.
 */

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include "core/Logger.h"

namespace gameplay
{

/** The error read after the last AL_CHECK call; AL_NO_ERROR when it succeeded. */
inline ALenum alLastError = AL_NO_ERROR;

/** The most pending errors drained before a call; a real context never holds more than one. */
constexpr int AL_MAX_PENDING_ERRORS = 8;

/** True when a context is current, so that AL calls can succeed. */
inline bool alHasContext()
{
    return alcGetCurrentContext() != nullptr;
}

/** Reads pending AL errors until there are none, at most AL_MAX_PENDING_ERRORS times; returns how many it read. */
inline int alDrainErrors()
{
    int count = 0;
    while (count < AL_MAX_PENDING_ERRORS && alGetError() != AL_NO_ERROR)
        ++count;
    return count;
}

}

/**
 * Makes one guarded AL call (a statement), logging a failure with message,
 * a printf format whose one "%d" receives the error code.
 */
#define AL_CHECK(al_code, message)                                                    \
    do                                                                                \
    {                                                                                 \
        if (!gameplay::alHasContext())                                                \
        {                                                                             \
            gameplay::alLastError = AL_INVALID_OPERATION;                             \
            break;                                                                    \
        }                                                                             \
        gameplay::alDrainErrors();                                                    \
        al_code;                                                                      \
        gameplay::alLastError = alGetError();                                         \
        if (gameplay::alLastError != AL_NO_ERROR)                                     \
            GP_ERROR(message, static_cast<int>(gameplay::alLastError));               \
    } while (0)

/** The error of the last AL_CHECK call. */
#define AL_LAST_ERROR() (gameplay::alLastError)

#endif
