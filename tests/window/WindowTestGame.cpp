// A tiny game for the window tests: it clears to a known colour and reports
// what it sees on standard output, one line per fact, for the test to read.
#include "gameplay.h"

#include <cstdarg>
#include <cstdio>
#include <thread>

using namespace gameplay;

// Engine callbacks become lines of text through report, and the tests match them by prefix and
// exact numbers, so a change of wording or format breaks them. The constructor stores a thread id
// that initialize compares with its own, and render counts frames from 1.
class WindowTestGame : public Game
{
public:
    // The static object below is built before main, so this id is the main thread's.
    WindowTestGame() : _mainThread(std::this_thread::get_id())
    {
    }

    void keyEvent(Keyboard::KeyEvent evt, int key) override
    {
        report("key %d %d", static_cast<int>(evt), key);
    }

    bool mouseEvent(Mouse::MouseEvent evt, int x, int y, int wheelDelta) override
    {
        report("mouse %d %d %d %d", static_cast<int>(evt), x, y, wheelDelta);
        // False leaves the click unconsumed, so the same press also arrives as a touch; the tests
        // expect both lines.
        return false;
    }

    void touchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex) override
    {
        report("touch %d %d %d %u", static_cast<int>(evt), x, y, contactIndex);
    }

protected:
    void initialize() override
    {
        GLint samples = 0;
        GL_ASSERT(glGetIntegerv(GL_SAMPLES, &samples));
        report("first-frame offmain=%d running=%d size=%ux%u multisampling=%d samples=%d",
               std::this_thread::get_id() != _mainThread ? 1 : 0, getState() == RUNNING ? 1 : 0, getWidth(),
               getHeight(), isMultiSampling() ? 1 : 0, samples);
    }

    void finalize() override
    {
        // The window test expects this line to be absent after a close.
        report("finalize");
    }

    void update(float) override
    {
    }

    void render(float) override
    {
        ++_frames;
        // In 8 bits the colour is 0.2, 0.4 and 0.6 times 255: the 51 102 153 the tests expect.
        clear(CLEAR_COLOR_DEPTH, 0.2f, 0.4f, 0.6f, 1.0f, 1.0f, 0);
        report("frame %u %.3f", _frames, Platform::getAbsoluteTime());
        if (_frames == 3)
        {
            unsigned char pixel[4] = {0, 0, 0, 0};
            GL_ASSERT(glReadPixels(static_cast<GLint>(getWidth() / 2), static_cast<GLint>(getHeight() / 2), 1, 1,
                                   GL_RGBA, GL_UNSIGNED_BYTE, pixel));
            report("pixel %d %d %d", pixel[0], pixel[1], pixel[2]);
        }
    }

private:
    static void report(const char* format, ...) __attribute__((format(printf, 1, 2)))
    {
        va_list args;
        va_start(args, format);
        std::vprintf(format, args);
        va_end(args);
        std::printf("\n");
        // Piped output is block-buffered, so without the flush a waiting reader would see lines
        // late.
        std::fflush(stdout);
    }

    std::thread::id _mainThread;
    unsigned int _frames = 0;
};

static WindowTestGame game;
