#ifndef GAMEPLAY_VIEW_H_
#define GAMEPLAY_VIEW_H_

#include "EventHandler.h"
#include "app/TestHooks.h"

#include <memory>
#include <mutex>

namespace gameplay
{

namespace platform
{
class Application;
class DisplayLink;
struct Frame;
class Window;
}

class Game;
class ViewInput;
class WindowConfig;

/**
 * The game's window and OpenGL view: owns the window with its context and the
 * frame clock, runs Game::run on the main thread and then every frame on the
 * frame thread, and forwards the window's events (input to ViewInput, close
 * and resize to the game).
 *
 * On the fixed clock of the test hooks the frames follow each other without
 * waiting for the display: game time does not follow the wall clock then.
 *
 * Frames and every input dispatch run under one recursive game lock, so input
 * never lands in the middle of a frame; the window's context lock is taken
 * only inside it. The context is current on one thread at a time: the frame
 * thread holds it for a frame, the main thread around each dispatch.
 */
class View : public platform::EventHandler
{
public:
    /**
     * Makes the window for config with the largest sample count the system
     * accepts, halving it after each refusal down to none, and stores whether
     * multisampling is on in Platform. Returns null and logs when even a
     * single-sampled format is refused. The context is current on the
     * calling thread afterwards.
     */
    static View* create(platform::Application& application, const WindowConfig& config, ViewInput& input,
                        Game* game);

    /** Stops and joins the frame thread, then closes the window. Call on the main thread, without the game lock. */
    ~View() override;

    /** The one lock around frames and input; never destroyed, so exit() is safe from any thread while it is held. */
    static std::recursive_mutex& gameLock();

    /** Starts the game (Game::run), shows the window and starts the frame clock. Main thread, once. */
    void prepareOpenGL();

    /** One frame; the frame clock's callback. */
    void update();

    /** Input goes to ViewInput under the game lock with the context current; close and resize are handled here. */
    void handleEvent(const platform::Event& event) override;

    /** The user closes the window: the process ends at once with status 0, without the game's orderly shutdown. */
    void windowWillClose();

    /** The window changed size: the drawable's new size becomes the display size and the game hears of it. */
    void windowDidResize();

    /** Stops the frame clock without waiting for a frame under way; any thread. */
    void haltDisplayRenderer();

    /** Stops the frame clock and waits for the frame thread to end. Main thread, without the game lock. */
    void stopFrameThread();

    /** The context must be current on the calling thread. */
    bool setSwapInterval(int interval);
    /** Presents what was drawn; the context must be current on the calling thread. */
    void flush();
    platform::Frame getFrame() const;
    void getDrawableSize(int* width, int* height) const;

    /** Installs the test hooks the process was started with; before prepareOpenGL. */
    void setTestHooks(const TestHooks& hooks) { _hooks = hooks; }

    /** Frames run so far. */
    unsigned int frameCount() const { return _frameCount; }

    platform::Window& window() const { return *_window; }

private:
    View(platform::Application& application, std::unique_ptr<platform::Window> window, ViewInput& input, Game* game,
         const std::string& title);
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    void dispatchInput(const platform::Event& event);

    platform::Application& _application;
    std::unique_ptr<platform::Window> _window;
    ViewInput& _input;
    Game* _game;
    std::string _title;
    // Deleted only by an orderly stop on the main thread, never by exit(), so
    // the frame thread is not joined by a static destructor.
    platform::DisplayLink* _displayLink = nullptr;
    TestHooks _hooks;
    unsigned int _frameCount = 0;
};

}

#endif
