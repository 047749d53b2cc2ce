#ifndef GAMEPLAY_AICONTROLLER_H_
#define GAMEPLAY_AICONTROLLER_H_

#include <deque>
#include <vector>

namespace gameplay
{

class AIAgent;
class AIMessage;

/**
 * The game's hub for AI: it keeps the agents of the nodes that carry one,
 * updates the enabled ones every running frame, and carries messages from a
 * sender to one agent (by id) or to all of them, at once or after a delay.
 *
 * The game creates it at start-up, updates it every running frame after
 * physics, pauses and resumes it with itself and finalizes it at shutdown.
 * Agents join and leave its list through Node::setAgent. Both lists put the
 * newest first.
 *
 * Listeners and scripts may attach, detach, add and remove agents and send
 * messages while the controller is walking its lists: a walk skips agents
 * removed during it, and agents added and messages queued during it wait for
 * the next one.
 */
class AIController
{
public:
    /** Not paused, no agents, no queued messages. */
    AIController();

    /** Releases whatever finalize() did not. */
    virtual ~AIController();

    /** Does nothing: the controller needs no set-up. */
    virtual void initialize();

    /**
     * Releases every agent and destroys every queued message. Called during
     * an update, the update delivers no more messages and updates no more
     * agents.
     */
    virtual void finalize();

    /** Stops update() from doing anything until resume(); messages sent without delay still arrive. */
    virtual void pause();

    /** Lets update() run again. */
    virtual void resume();

    /**
     * Unless paused: delivers every queued message whose delivery time is at
     * or before the current game time, then updates every enabled agent
     * with elapsedTime in milliseconds.
     *
     * Under an engine call that a script made, once a script function has
     * raised no other is called until the call returns (ScriptController::
     * CallErrors): the messages not yet delivered then, and the agents a
     * broadcast has not reached, wait for the next update.
     */
    virtual void update(float elapsedTime);

    /**
     * Takes ownership of the message. With a positive delay (milliseconds)
     * it is queued until Game::getGameTime() + delay. Otherwise it is
     * delivered now: to the agent whose id is the receiver (a warning when
     * there is none), or, for an empty receiver, to each agent in list order
     * until one handles it. Then it is destroyed. Null does nothing.
     */
    void sendMessage(AIMessage* message, float delay = 0);

    /** The first listed agent whose id is id, or null. */
    AIAgent* findAgent(const char* id) const;

    /** Puts the agent at the head of the list with a new reference; an agent already listed stays as it is. */
    void addAgent(AIAgent* agent);

    /** Takes the agent out of the list and releases the list's reference; an agent not listed is ignored. */
    void removeAgent(AIAgent* agent);

private:
    AIController(const AIController&) = delete;
    AIController& operator=(const AIController&) = delete;

    /** Delivers a message now and destroys it, or keeps it for the next update (see update). */
    void deliver(AIMessage* message);

    /**
     * Offers a message to agents in order, those still listed, until one
     * handles it, then destroys it; keeps it with the agents not reached
     * when a script error is pending, ahead of the broadcasts kept before
     * when it was one of them (held).
     */
    void broadcast(AIMessage* message, const std::vector<AIAgent*>& agents, bool held = false);

    /**
     * The listed agents in order, for a walk over them that ends with
     * endWalk. Until the outermost walk ends, agents that leave the list
     * keep the list's reference (letGo), so every agent of a walk lives
     * through it; a walk tells them by their controller link. The order is
     * kept between frames and made again only after the list changed, in
     * own when an outer walk still reads the kept one.
     */
    const std::vector<AIAgent*>& beginWalk(std::vector<AIAgent*>& own);
    void endWalk();

    /** Releases the list's reference to an agent that has left it, after the walks under way. */
    void letGo(AIAgent* agent);

    /** Releases every agent and destroys every queued message. */
    void clear();

    bool _paused;
    AIMessage* _firstMessage;
    // Taken from the queue by an update and not yet delivered.
    AIMessage* _due;
    AIAgent* _firstAgent;
    // The agent list as an array for walks, valid unless _listChanged.
    std::vector<AIAgent*> _listed;
    bool _listChanged;
    // Walks under way, and the agents that left the list meanwhile.
    unsigned int _walks;
    std::vector<AIAgent*> _leaving;
    // Broadcasts that a pending script error stopped, oldest first, each with
    // the agents (held) it has still to be offered to.
    struct HeldBroadcast
    {
        AIMessage* message;
        std::vector<AIAgent*> agents;
    };
    std::deque<HeldBroadcast> _held;
};

}

#endif
