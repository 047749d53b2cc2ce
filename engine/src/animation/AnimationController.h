#ifndef GAMEPLAY_ANIMATIONCONTROLLER_H_
#define GAMEPLAY_ANIMATIONCONTROLLER_H_

#include <cstddef>
#include <vector>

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
 * Clips schedule themselves when they start playing and leave when they
 * finish; each update applies every running clip inside one transform batch,
 * so each moved transform is notified once, after all of them.
 */
class AnimationController
{
    // An animation that goes takes all its playing clips off at once.
    friend class Animation;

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

    /**
     * Releases every running clip, which stops playing without an END event,
     * and becomes stopped. Called by a listener during an update, the update
     * finishes the clip it is stepping and steps none of the others.
     */
    virtual void finalize();

    /** Becomes paused; the clips keep their places. */
    virtual void pause();

    /** Becomes running when clips are scheduled, else idle. */
    virtual void resume();

    State getState() const;

    /** Stops every running clip; they leave the list on the next update. */
    void stopAllAnimations();

    /**
     * Steps every running clip by elapsedTime milliseconds; nothing unless
     * running, and nothing but a warning when a listener asks for it inside
     * an update. A clip asked to restart ends (END) and begins again (BEGIN)
     * in the same update; finished clips leave. A clip a listener starts
     * during the update begins on the next one, so each update ends.
     */
    virtual void update(float elapsedTime);

    /** Appends clip, retained; the controller runs again if it had no clips. Called by a clip that starts. */
    void schedule(AnimationClip* clip);

    /** Removes and releases clip; idle when no clips are left. Called by an animation that goes. */
    void unschedule(AnimationClip* clip);

private:
    AnimationController(const AnimationController&) = delete;
    AnimationController& operator=(const AnimationController&) = delete;

    /** Steps the clip of entry; mayRestart: a restart it makes is begun again in this update. */
    void step(std::size_t entry, float elapsedTime, bool mayRestart);

    /**
     * unschedule() of each of clips, in one walk of the list: taking each
     * off by itself would close up the list once per clip.
     */
    void unschedule(const std::vector<AnimationClip*>& clips);

    State _state;
    // In scheduling order; the controller holds one reference on each entry.
    // During an update unscheduled entries are blanked rather than erased,
    // so the walk keeps its place; the blanks go when it ends.
    std::vector<AnimationClip*> _runningClips;
    // During an update: the entries restarts moved, begun after the others.
    std::vector<std::size_t> _restartedEntries;
    bool _updating;
};

}

#endif
