#ifndef GAMEPLAY_GAME_H_
#define GAMEPLAY_GAME_H_

#include "input/Gamepad.h"
#include "input/Gesture.h"
#include "input/Keyboard.h"
#include "input/Mouse.h"
#include "math/Rectangle.h"
#include "app/TimeListener.h"
#include "input/Touch.h"
#include "math/Vector4.h"

#include <queue>
#include <string>
#include <vector>

namespace gameplay
{

class AIController;
class AnimationController;
class AudioController;
class AudioListener;
class PhysicsController;
class Properties;
class ScriptController;

/**
 * The game object: the single instance a game derives from, supplying
 * initialize, finalize, update and render.
 *
 * It owns the frame loop, the game clock and its pauses, the frame rate,
 * the viewport and the cached clear values, the configuration ("game.config"),
 * the time events and the engine's controllers. The platform calls run()
 * once when the GL context is ready and frame() once per display refresh,
 * and delivers input to the event hooks through its dispatch. The platform
 * serialises frames and input with its game lock; the game has no lock.
 */
class Game
{
    friend class Platform;

public:
    enum State
    {
        UNINITIALIZED = 0,
        RUNNING = 1,
        PAUSED = 2
    };

    /** The OpenGL buffer bits. */
    enum ClearFlags
    {
        CLEAR_COLOR = 0x4000,
        CLEAR_DEPTH = 0x100,
        CLEAR_STENCIL = 0x400,
        CLEAR_COLOR_DEPTH = CLEAR_COLOR | CLEAR_DEPTH,
        CLEAR_COLOR_STENCIL = CLEAR_COLOR | CLEAR_STENCIL,
        CLEAR_DEPTH_STENCIL = CLEAR_DEPTH | CLEAR_STENCIL,
        CLEAR_COLOR_DEPTH_STENCIL = CLEAR_COLOR | CLEAR_DEPTH | CLEAR_STENCIL
    };

    virtual ~Game();

    /** The most recently constructed game; null when none exists. */
    static Game* getInstance();

    /** The platform clock in milliseconds; the origin is arbitrary. */
    static double getAbsoluteTime();

    /**
     * The absolute time less the time spent paused. It keeps advancing during
     * a pause and falls back at resume() to where the pause began.
     */
    static double getGameTime();

    static void setVsync(bool enable);
    static bool isVsync();

    // --- Life cycle and loop ----------------------------------------------

    /**
     * Loads the configuration, takes the display size and starts the game.
     * Returns 0 when it runs, -1 (changing nothing) when it was already
     * started, -2 after an orderly shutdown when start-up failed, and -3
     * (logged, changing nothing) when a script that shut the game down
     * outside a frame asks for it before it has returned. A game run again
     * after its shutdown is a first run again: its scripts load anew, and
     * its first frame calls initialize() and the scripts' "initialize".
     */
    int run();

    /**
     * One frame: time events, then updates and rendering as the state allows.
     * Nothing once the shutdown has begun; a shutdown asked for during the
     * frame ends it after the step that asked for it, and takes effect as
     * the frame returns.
     */
    void frame();

    /** Pauses the game and the controllers; nests, and counts even before run(). */
    void pause();

    /** Ends one pause; the game runs again when the last one ends. Nothing unless paused. */
    void resume();

    /** Ends the process at once with status 0; no shutdown runs. */
    void exit();

    State getState() const;

    /** True once the first frame of the run has called initialize(); false again after the shutdown. */
    bool isInitialized() const;

    bool canExit() const;

    // --- Surface and drawing ----------------------------------------------

    unsigned int getWidth() const;
    unsigned int getHeight() const;
    float getAspectRatio() const;

    const Rectangle& getViewport() const;

    /** Stores the rectangle and sets the GL viewport to it, truncating each value. */
    void setViewport(const Rectangle& viewport);

    /**
     * Clears the buffers named by flags with one GL call. The clear values
     * are cached so GL hears of them only when they change; a depth clear
     * always turns depth writes back on.
     */
    void clear(ClearFlags flags, const Vector4& clearColor, float clearDepth, int clearStencil);
    void clear(ClearFlags flags, float red, float green, float blue, float alpha, float clearDepth,
               int clearStencil);

    /** Frames counted in the last completed second of running frames. */
    unsigned int getFrameRate() const;

    // --- Services ---------------------------------------------------------

    /** The configuration, loaded first when needed; null while "game.config" exists but does not load. */
    Properties* getConfig() const;

    AnimationController* getAnimationController() const;
    AudioController* getAudioController() const;
    PhysicsController* getPhysicsController() const;
    AIController* getAIController() const;

    /** Null before start-up. */
    ScriptController* getScriptController() const;

    /** The single audio listener, made on the first call. */
    AudioListener* getAudioListener();

    /**
     * Calls listener->timeEvent(.., cookie) once timeOffset ms of game time have
     * passed. Logs an error and schedules nothing when timeOffset is NaN or infinite.
     */
    void schedule(float timeOffset, TimeListener* listener, void* cookie = nullptr);

    /**
     * Calls a script function ("file#function" or a bare name) once timeOffset ms
     * of game time have passed; refuses a NaN or infinite timeOffset as above.
     */
    void schedule(float timeOffset, const char* function);

    /**
     * Calls a script function and presents the result: one frame drawn
     * outside the loop. Nothing once the shutdown has begun.
     */
    void renderOnce(const char* function);

    /**
     * Updates the controllers and the scripts without rendering, timed by its
     * own previous call. Nothing once the shutdown has begun.
     */
    void updateOnce();

    void getArguments(int* argc, char*** argv) const;

    // --- Platform forwarders ----------------------------------------------

    bool isGestureSupported(Gesture::GestureEvent evt);
    void registerGesture(Gesture::GestureEvent evt);
    void unregisterGesture(Gesture::GestureEvent evt);
    bool isGestureRegistered(Gesture::GestureEvent evt);
    bool hasMouse();
    bool isMouseCaptured();
    void setMouseCaptured(bool captured);
    bool isCursorVisible();
    void setCursorVisible(bool visible);
    bool isMultiTouch() const;
    void setMultiTouch(bool enabled);
    bool isMultiSampling() const;
    void setMultiSampling(bool enabled);
    bool hasAccelerometer() const;
    void getAccelerometerValues(float* pitch, float* roll);
    void getSensorValues(float* accelX, float* accelY, float* accelZ, float* gyroX, float* gyroY, float* gyroZ);
    void displayKeyboard(bool display);
    bool launchURL(const char* url) const;

    // --- Gamepad registry -------------------------------------------------

    unsigned int getGamepadCount() const;
    Gamepad* getGamepad(unsigned int index, bool preferPhysical = true) const;

    // --- Event hooks; the defaults do nothing -----------------------------

    virtual void keyEvent(Keyboard::KeyEvent evt, int key);
    virtual void touchEvent(Touch::TouchEvent evt, int x, int y, unsigned int contactIndex);

    /** Returns true when the game consumed the event; then the scripts do not see it. */
    virtual bool mouseEvent(Mouse::MouseEvent evt, int x, int y, int wheelDelta);

    virtual void resizeEvent(unsigned int width, unsigned int height);
    virtual void gestureSwipeEvent(int x, int y, int direction);
    virtual void gesturePinchEvent(int x, int y, float scale);
    virtual void gestureLongTapEvent(int x, int y, float duration);
    virtual void gestureTapEvent(int x, int y);
    virtual void gestureDragEvent(int x, int y);
    virtual void gestureDropEvent(int x, int y);
    virtual void gamepadEvent(Gamepad::GamepadEvent evt, Gamepad* gamepad);

    /**
     * Marks a frame, a frame drawn or updated outside the loop, an input
     * event or a controller's own walk (an update, a ray test, whoever runs
     * it) as under way. A shutdown asked for meanwhile (by a listener, a
     * script, a time event) waits until the outermost one returns: the loops
     * still on the stack belong to what the shutdown frees. A null game
     * marks nothing. The engine's own; a game has no need of it.
     */
    class Step
    {
    public:
        explicit Step(Game* game);
        ~Step();

    private:
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

        Game* _game;
    };

protected:
    Game();

    /**
     * Make the controllers start-up installs, one at a time in the engine's
     * order; the game owns what they return. A game may supply its own, as
     * the test game does to record the order in which the engine drives them.
     */
    virtual AnimationController* createAnimationController();
    virtual AudioController* createAudioController();
    virtual PhysicsController* createPhysicsController();
    virtual AIController* createAIController();

    /** Called by the first frame, before the scripts' "initialize" callbacks. */
    virtual void initialize() = 0;

    /** Called by the orderly shutdown, before the scripts' "finalize" callbacks. */
    virtual void finalize() = 0;

    /** elapsedTime in milliseconds; 0 while paused. */
    virtual void update(float elapsedTime) = 0;

    /** elapsedTime in milliseconds; 0 while paused. */
    virtual void render(float elapsedTime) = 0;

private:
    /** A time event: due at a game time, handed back to its listener with the cookie. */
    struct TimeEvent
    {
        TimeEvent(double time, TimeListener* listener, void* cookie, unsigned long long serial);

        // Reversed, so the priority queue keeps the earliest event on top.
        bool operator<(const TimeEvent& other) const;

        double time;
        TimeListener* listener;
        void* cookie;
        // Counts the events scheduled: a pass fires only those scheduled before it began.
        unsigned long long serial;
    };

    /** Calls a script function with the lateness of its time event. */
    class ScriptListener final : public TimeListener
    {
    public:
        explicit ScriptListener(const std::string& function);
        void timeEvent(long timeDiff, void* cookie) override;

    private:
        std::string _function;
    };

    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    bool startup();
    void shutdown();
    void tearDown();

    void loadConfig() const;
    void fireTimeEvents(double frameTime);

    bool _initialized;
    State _state;
    unsigned int _pausedCount;
    double _frameLastFPS;
    unsigned int _frameCount;
    unsigned int _frameRate;
    unsigned int _width;
    unsigned int _height;
    Rectangle _viewport;
    Vector4 _clearColor;
    float _clearDepth;
    int _clearStencil;
    mutable Properties* _properties;
    AnimationController* _animationController;
    AudioController* _audioController;
    PhysicsController* _physicsController;
    AIController* _aiController;
    AudioListener* _audioListener;
    std::priority_queue<TimeEvent, std::vector<TimeEvent>>* _timeEvents;
    // Time events scheduled so far.
    unsigned long long _timeEventsScheduled;
    ScriptController* _scriptController;
    std::vector<ScriptListener*>* _scriptListeners;

    // The game time of the previous running frame, and of the previous updateOnce.
    double _previousFrameTime;
    bool _framesStarted;
    double _previousUpdateOnceTime;
    bool _updateOnceStarted;
    // Set when the shutdown (or the game's destruction) begins, until the next start-up: no frame runs meanwhile.
    bool _shutdownBegun;
    // Steps under way, and a shutdown asked for during them that waits for the outermost to return.
    unsigned int _steps;
    bool _shutdownPending;
};

}

#endif
