#ifndef GAMEPLAY_TEST_GLDRAWRECORDER_H_
#define GAMEPLAY_TEST_GLDRAWRECORDER_H_

#include "graphics/gl.h"

#include <cstdint>
#include <ostream>
#include <vector>

namespace gameplay
{
namespace test
{

/** One glDrawArrays (first, no type) or glDrawElements (byte offset, index type) call. */
struct DrawCall
{
    GLenum mode;
    intptr_t first;
    GLsizei count;
    GLenum indexType;

    bool operator==(const DrawCall& o) const
    {
        return mode == o.mode && first == o.first && count == o.count && indexType == o.indexType;
    }
};

std::ostream& operator<<(std::ostream& out, const DrawCall& call);

/**
 * Records the draw calls the code under test makes while it lives.
 *
 * The test program defines glDrawArrays and glDrawElements itself, so the
 * engine's calls land there; they are recorded and passed on to libGL's
 * (found with dlsym), so drawing still happens.
 *
 *     DrawRecorder draws;
 *     model->draw(true);
 *     EXPECT_EQ(draws.calls(), (std::vector<DrawCall>{{GL_LINE_LOOP, 0, 3, 0}}));
 */
class DrawRecorder
{
public:
    DrawRecorder();
    ~DrawRecorder();

    const std::vector<DrawCall>& calls() const { return _calls; }

    /** Called by the interposed GL entry points. */
    static void record(const DrawCall& call);

private:
    DrawRecorder(const DrawRecorder&) = delete;
    DrawRecorder& operator=(const DrawRecorder&) = delete;

    std::vector<DrawCall> _calls;
    DrawRecorder* _previous;
};

}
}

#endif
