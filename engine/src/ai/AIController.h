#ifndef GAMEPLAY_AICONTROLLER_H_
#define GAMEPLAY_AICONTROLLER_H_

namespace gameplay
{

/**
 * Runs the game's AI agents and delivers their messages: the game creates it
 * at start-up, updates it every running frame after physics, pauses and
 * resumes it with itself and finalizes it at shutdown.
 *
 * This is the first form of the class, not a mock: it has the life cycle and
 * the paused flag; agents and their message queue come with the AI agents.
 */
class AIController
{
public:
    /** Not paused, no agents, no queued messages. */
    AIController();

    virtual ~AIController();

    /** Does nothing: the controller needs no set-up. */
    virtual void initialize();

    /** Releases every agent and frees every queued message. */
    virtual void finalize();

    /** Stops update() from doing anything until resume(). */
    virtual void pause();

    /** Lets update() run again. */
    virtual void resume();

    /** Unless paused, delivers the due messages and updates the enabled agents. */
    virtual void update(float elapsedTime);

private:
    AIController(const AIController&) = delete;
    AIController& operator=(const AIController&) = delete;

    bool _paused;
};

}

#endif
