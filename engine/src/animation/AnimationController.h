#ifndef GAMEPLAY_ANIMATIONCONTROLLER_H_
#define GAMEPLAY_ANIMATIONCONTROLLER_H_

#include <list>

namespace gameplay
{

class AnimationClip;

/**
 * Runs the animation clips that are playing: the game creates one at
 * start-up, updates it every running frame before physics and AI, pauses and
 * resumes it with itself and finalizes it at shutdown.
 *
 * Stopped until initialize(); idle with no clips; running while clips are
 * scheduled; paused while the game is paused; stopped again after finalize().
 *
 * This is the first form of the class, not a mock: it has the state machine
 * and the list of running clips. Clips schedule themselves when they start
 * playing; scheduling, stepping and releasing them come with the clips.
 */
class AnimationController
{
public:
    enum State
    {
        RUNNING = 0,
        IDLE = 1,
        PAUSED = 2,
        STOPPED = 3
    };

    /** Stopped, no clips. */
    AnimationController();

    /** Frees the list; the clips' references are given back by finalize(), not here. */
    virtual ~AnimationController();

    /** Becomes idle. */
    virtual void initialize();

    /** Releases every running clip and becomes stopped. */
    virtual void finalize();

    /** Becomes paused; the clips keep their places. */
    virtual void pause();

    /** Becomes running when clips are scheduled, else idle. */
    virtual void resume();

    State getState() const;

    /** Stops every running clip; they leave the list on the next update. */
    void stopAllAnimations();

    /** Steps every running clip by elapsedTime milliseconds; nothing unless running. */
    virtual void update(float elapsedTime);

private:
    AnimationController(const AnimationController&) = delete;
    AnimationController& operator=(const AnimationController&) = delete;

    State _state;
    // In scheduling order; the controller holds one reference on each entry.
    std::list<AnimationClip*> _runningClips;
};

}

#endif
